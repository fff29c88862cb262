// The side view's paints timed for the scenarios: with NIMBREL_SIDE_VIEW_TIMES naming a file,
// each paint appends its time to it, and a paint of a picture with more shapes than any
// before also draws it many times over, whole and a kind of shape at a time; a paint of
// parts is checked against the whole picture.
#include <cstdio>

#include "platform/kernel.h"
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
void MeasureDrawings(HDC memory, bool focused) {
    const int width = Pixels.Width, height = Pixels.Height;
    const RECT all = {0, 0, width, height};
    char line[160];
    LARGE_INTEGER start, drawn;
    const uint64_t cpuBefore = PlatformThreadCpuMicroseconds();
    QueryPerformanceCounter(&start);
    for (int i = 0; i < MEASURED_DRAWINGS; i++) DrawPicture(memory, &all, 1, focused);
    QueryPerformanceCounter(&drawn);
    const uint64_t cpuAfter = PlatformThreadCpuMicroseconds();
    std::snprintf(line, sizeof line, "drawing shapes %d size %dx%d dpi %d cpu_us %.1f wall_us %.1f\r\n",
                  static_cast<int>(SidePane.Layout.Count), width, height, static_cast<int>(SidePane.Size.Dpi),
                  static_cast<double>(cpuAfter - cpuBefore) / MEASURED_DRAWINGS,
                  Microseconds(start, drawn) / MEASURED_DRAWINGS);
    AppendPaintTime(line);
    for (int kind = -1; kind <= SHAPE_NO_WEATHER; kind++) {
        const uint32_t only = kind < 0 ? 0 : 1u << kind;
        const uint64_t before = PlatformThreadCpuMicroseconds();
        QueryPerformanceCounter(&start);
        for (int i = 0; i < MEASURED_KIND_DRAWINGS; i++) DrawPicture(memory, &all, 1, focused, only);
        QueryPerformanceCounter(&drawn);
        std::snprintf(line, sizeof line, "kind %d cpu_us %.1f wall_us %.1f\r\n", kind,
                      static_cast<double>(PlatformThreadCpuMicroseconds() - before) / MEASURED_KIND_DRAWINGS,
                      Microseconds(start, drawn) / MEASURED_KIND_DRAWINGS);
        AppendPaintTime(line);
    }
    // The canvas shows the whole picture again: later paints draw only parts of it.
    DrawPicture(memory, &all, 1, focused);
}

// The canvas after drawing parts against the whole picture drawn anew: a part too small
// for what changed, or a drawing that differs when cut, leaves pixels that differ. The copy
// is made once, for the timed runs only.
void CheckParts(HDC memory, bool focused) {
    static uint32_t* copy = nullptr;
    static size_t copySize = 0;
    const size_t pixels = static_cast<size_t>(Pixels.Width) * static_cast<size_t>(Pixels.Height);
    if (copySize < pixels) {
        if (copy != nullptr) VirtualFree(copy, 0, MEM_RELEASE);
        copy = static_cast<uint32_t*>(
            VirtualAlloc(nullptr, pixels * 4, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        copySize = copy != nullptr ? pixels : 0;
        if (copy == nullptr) return;
    }
    GdiFlush();
    for (size_t i = 0; i < pixels; i++) copy[i] = Pixels.Bits[i];
    const RECT all = {0, 0, Pixels.Width, Pixels.Height};
    DrawPicture(memory, &all, 1, focused);
    GdiFlush();
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < pixels; i++)
        if (copy[i] != Pixels.Bits[i] && differ++ == 0) first = i;
    char line[96];
    std::snprintf(line, sizeof line, "parts check differ %d first %d,%d\r\n", static_cast<int>(differ),
                  differ > 0 ? static_cast<int>(first % Pixels.Width) : -1,
                  differ > 0 ? static_cast<int>(first / Pixels.Width) : -1);
    AppendPaintTime(line);
}

}  // namespace

bool TimingPaints() {
    // Read once: the environment does not change while the program runs.
    static const bool wanted = GetEnvironmentVariableA(PAINT_TIMES_VARIABLE, nullptr, 0) > 0;
    return wanted;
}

void LogPaint(HDC memory, bool focused, const SideViewParts& drawn, LARGE_INTEGER start,
              LARGE_INTEGER drawnAt, LARGE_INTEGER shown) {
    int64_t pixels = 0;
    for (int32_t i = 0; i < drawn.Count; i++)
        pixels += static_cast<int64_t>(drawn.Parts[i].Right - drawn.Parts[i].Left) *
                  (drawn.Parts[i].Bottom - drawn.Parts[i].Top);
    char line[160];
    std::snprintf(line, sizeof line, "paint shapes %d draw_us %.0f blit_us %.0f parts %d pixels %lld\r\n",
                  static_cast<int>(SidePane.Layout.Count), Microseconds(start, drawnAt),
                  Microseconds(drawnAt, shown), static_cast<int>(drawn.Count),
                  static_cast<long long>(pixels));
    AppendPaintTime(line);
    const bool whole = drawn.Count == 1 && drawn.Parts[0].Right - drawn.Parts[0].Left == Pixels.Width &&
                       drawn.Parts[0].Bottom - drawn.Parts[0].Top == Pixels.Height;
    if (drawn.Count > 0 && !whole) CheckParts(memory, focused);
    if (SidePane.Layout.Count > MeasuredShapes && SidePane.Layout.Plot.Right > SidePane.Layout.Plot.Left) {
        MeasuredShapes = SidePane.Layout.Count;
        MeasureDrawings(memory, focused);
    }
}

}  // namespace side_view_window
