// The side view's paints timed for the scenarios: with NIMBREL_SIDE_VIEW_TIMES naming a file,
// each paint appends its time to it, and a paint of a picture with more shapes than any
// before also draws it many times over, whole and a kind of shape at a time.
#include <cstdio>

#include "platform/win32/side_view_internal.h"

namespace side_view_window {

namespace {

const char* const PAINT_TIMES_VARIABLE = "NIMBREL_SIDE_VIEW_TIMES";
constexpr int MEASURED_DRAWINGS = 300;
constexpr int MEASURED_KIND_DRAWINGS = 100;  // of each kind alone, for the breakdown

int32_t MeasuredShapes = 0;  // the most shapes a measured drawing had

double Microseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart > 0 ? (to.QuadPart - from.QuadPart) * 1e6 / frequency.QuadPart : 0.0;
}

// Thread CPU time in 100 ns units.
uint64_t ThreadCpu() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    return (static_cast<uint64_t>(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
           (static_cast<uint64_t>(user.dwHighDateTime) << 32 | user.dwLowDateTime);
}

void AppendPaintTime(const char* line) {
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(PAINT_TIMES_VARIABLE, path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(lstrlenA(line)), &written, nullptr);
    CloseHandle(file);
}

// One drawing is below the thread clock's tick: many of them are measured together; then
// where the time goes, the background alone and each kind of shape over it.
void MeasureDrawings(HDC memory, int width, int height, bool focused) {
    char line[160];
    LARGE_INTEGER start, drawn;
    const uint64_t cpuBefore = ThreadCpu();
    QueryPerformanceCounter(&start);
    for (int i = 0; i < MEASURED_DRAWINGS; i++) DrawPicture(memory, width, height, focused);
    QueryPerformanceCounter(&drawn);
    const uint64_t cpuAfter = ThreadCpu();
    std::snprintf(line, sizeof line, "drawing shapes %d size %dx%d dpi %d cpu_us %.1f wall_us %.1f\r\n",
                  static_cast<int>(SidePane.Layout.Count), width, height, static_cast<int>(SidePane.Size.Dpi),
                  (cpuAfter - cpuBefore) / 10.0 / MEASURED_DRAWINGS,
                  Microseconds(start, drawn) / MEASURED_DRAWINGS);
    AppendPaintTime(line);
    for (int kind = -1; kind <= SHAPE_NO_WEATHER; kind++) {
        const uint32_t only = kind < 0 ? 0 : 1u << kind;
        const uint64_t before = ThreadCpu();
        QueryPerformanceCounter(&start);
        for (int i = 0; i < MEASURED_KIND_DRAWINGS; i++) DrawPicture(memory, width, height, focused, only);
        QueryPerformanceCounter(&drawn);
        std::snprintf(line, sizeof line, "kind %d cpu_us %.1f wall_us %.1f\r\n", kind,
                      (ThreadCpu() - before) / 10.0 / MEASURED_KIND_DRAWINGS,
                      Microseconds(start, drawn) / MEASURED_KIND_DRAWINGS);
        AppendPaintTime(line);
    }
}

}  // namespace

bool PaintTimesWanted() { return GetEnvironmentVariableA(PAINT_TIMES_VARIABLE, nullptr, 0) > 0; }

void LogPaint(HDC memory, int width, int height, bool focused, LARGE_INTEGER start, LARGE_INTEGER drawn,
              LARGE_INTEGER shown) {
    char line[160];
    std::snprintf(line, sizeof line, "paint shapes %d draw_us %.0f blit_us %.0f\r\n",
                  static_cast<int>(SidePane.Layout.Count), Microseconds(start, drawn),
                  Microseconds(drawn, shown));
    AppendPaintTime(line);
    if (SidePane.Layout.Count > MeasuredShapes && SidePane.Layout.Plot.Right > SidePane.Layout.Plot.Left) {
        MeasuredShapes = SidePane.Layout.Count;
        MeasureDrawings(memory, width, height, focused);
    }
}

}  // namespace side_view_window
