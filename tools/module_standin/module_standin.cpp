// The module stand-in: a top-level window of the simulator's class that answers the
// request batch message over the stand-in's weather model, so Nimbrel can run and be
// tested without a simulator. Fault switches arrive through the control message
// (standin_control.h); --log FILE records every batch.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/simulator_window.h"
#include "link/request_batch.h"
#include "tools/module_standin/batch_tools.h"
#include "tools/module_standin/hostile.h"
#include "tools/module_standin/module_contract.h"
#include "tools/module_standin/standin_control.h"
#include "tools/module_standin/weather_model.h"
#include "weather/exchange.h"

namespace {

constexpr const char* WINDOW_TITLE = "Nimbrel module stand-in";
constexpr UINT_PTR TICK_TIMER = 1;
constexpr UINT TICK_TIMER_MS = 250;
constexpr UINT MSG_RESTART = WM_APP + 1;
constexpr UINT MSG_VANISH = WM_APP + 2;
constexpr UINT MSG_HANG = WM_APP + 3;  // wParam: milliseconds without taking messages
constexpr DWORD FLIP_MS = 100;         // how long a size keeps changing after a hostile answer
constexpr uint32_t MAX_HANG_MS = 120000;

// Each window runs on a thread of its own, so that taking an old window down after a
// restart (hiding a window can take seconds under X without a window manager) never
// holds up the new one. The lock guards everything below it.
CRITICAL_SECTION Lock;
HANDLE QuitEvent;    // set when the window is closed for good
HANDLE WindowReady;  // set by a window thread once its window exists (or failed)
HWND RetiringWindow;

ModuleSpace Space;
StandinOptions Options;
HINSTANCE Instance;
HWND MainWindow;
UINT IpcMessage;
UINT ControlMessage;
FILE* Log;

uint32_t Batches;
uint32_t AcceptedBatches;
uint32_t FailNext;
uint32_t LateNext;
uint32_t LateMs = STANDIN_DEFAULT_LATE_MS;
StandinCorruption CorruptKind = CORRUPT_NONE;
uint32_t CorruptIndex;
char LastSection[64] = "-";
HostileState Hostile;
uint32_t HostileMask = HOSTILE_ALL;
uint32_t HostileSeedOption;          // --hostile: on from the first batch
StandinStationTable LoadedStations;  // --stations
const char* StationsPath;
uint32_t HeldLatitude;  // STANDIN_AIRCRAFT_LATITUDE, until STANDIN_PLACE_AIRCRAFT

// A record size that keeps changing for a while after the answer, on a thread of its
// own with its own view: a module that still writes while the program walks the batch.
struct SizeFlip {
    volatile LONG Running;
    char Section[64];
    uint32_t At;  // the record's start
    uint32_t Sizes[2];
};
SizeFlip Flip;

bool OpenWindow();
void LogLine(const char* text);

// One line with a source's whole block in hex, so a test can read back exactly what the
// model holds: "<what> ICAO stamp=N block=<2048 hex digits>".
void LogBlock(const char* what, const WeatherBlock& block) {
    static char line[64 + 2 * WEATHER_BLOCK_SIZE];
    char icao[5] = {};
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = block.Bytes[OFS_ICAO + i];
        icao[i] = c >= 0x21 && c < 0x7F ? static_cast<char>(c) : (c == 0 ? '\0' : '?');
    }
    int at = std::snprintf(line, sizeof line, "%s %s stamp=%u block=", what, icao[0] != 0 ? icao : "-",
                           LoadU32(block.Bytes + OFS_TIMESTAMP));
    static const char DIGITS[] = "0123456789ABCDEF";
    for (uint32_t i = 0; i < WEATHER_BLOCK_SIZE && at + 2 < static_cast<int>(sizeof line); ++i) {
        line[at++] = DIGITS[block.Bytes[i] >> 4];
        line[at++] = DIGITS[block.Bytes[i] & 15];
    }
    line[at] = '\0';
    LogLine(line);
}

// After a batch that wrote weather back: the source that took the last body, as it is now.
void LogWriteBack(uint32_t writeBacksBefore) {
    if (Model.WriteBacks == writeBacksBefore) return;
    const WeatherBlock& block = Model.LastWriteBack >= 0 ? Model.Stations[Model.LastWriteBack] : Model.Global;
    LogBlock("written", block);
}

void LogLine(const char* text) {
    if (Log == nullptr) return;
    std::fprintf(Log, "%s\n", text);
    std::fflush(Log);
}

// The section's size as mapped, at most the size the program creates.
uint32_t ViewSize(const void* view) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(view, &info, sizeof info) == 0) return 0;
    return info.RegionSize < SIMULATOR_SECTION_SIZE ? static_cast<uint32_t>(info.RegionSize)
                                                    : SIMULATOR_SECTION_SIZE;
}

DWORD WINAPI FlipThread(void*) {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, Flip.Section);
    uint8_t* view =
        mapping != nullptr
            ? static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0))
            : nullptr;
    if (view != nullptr && Flip.At + READ_HEAD_SIZE <= SIMULATOR_SECTION_SIZE) {
        uint8_t* size = view + Flip.At + 8;
        const DWORD start = GetTickCount();
        // Stops as soon as the record is no longer the one answered: the program has
        // queued its next batch, which is not ours to touch.
        for (uint32_t k = 0; GetTickCount() - start < FLIP_MS; ++k) {
            const uint32_t now = LoadU32(size);
            if (LoadU32(view + Flip.At) != RECORD_READ || (now != Flip.Sizes[0] && now != Flip.Sizes[1]))
                break;
            StoreU32(size, Flip.Sizes[k & 1]);
        }
        const uint32_t last = LoadU32(size);
        if (LoadU32(view + Flip.At) == RECORD_READ && (last == Flip.Sizes[0] || last == Flip.Sizes[1]))
            StoreU32(size, Flip.Sizes[0]);
    }
    if (view != nullptr) UnmapViewOfFile(view);
    if (mapping != nullptr) CloseHandle(mapping);
    InterlockedExchange(&Flip.Running, 0);
    return 0;
}

void StartSizeFlip(const char* section, uint32_t at, uint32_t original, uint32_t other) {
    if (InterlockedCompareExchange(&Flip.Running, 1, 0) != 0) return;
    std::snprintf(Flip.Section, sizeof Flip.Section, "%s", section);
    Flip.At = at;
    Flip.Sizes[0] = original;
    Flip.Sizes[1] = other;
    HANDLE thread = CreateThread(nullptr, 0, FlipThread, nullptr, 0, nullptr);
    if (thread == nullptr) {
        InterlockedExchange(&Flip.Running, 0);
        return;
    }
    CloseHandle(thread);
}

// A batch in the hostile mode: the next plan decides the weather areas, how the batch
// is carried out, how the answer is spoilt and what the window does afterwards. The
// batch is logged as received, then one "hostile" line names what was done.
int AnswerHostileBatch(uint32_t number, const char* name, uint8_t* view, uint32_t size, uint32_t* lateMs) {
    const bool resent = HostileIsResent(Hostile, view, size);
    const HostilePlan plan = HostileNextPlan(Hostile);
    HostileApplyContent(Hostile, plan, Space);
    const int answer = HostileCarryOut(plan, view, size, Space, ModelOnWrite, nullptr);
    LogBatch(Log, number, name, view, size, answer, resent ? "hostile resent" : "hostile");

    uint32_t flipAt = 0;
    uint32_t flipOriginal = 0;
    const bool flip = plan.Fault == FAULT_RECORD_FIELD && plan.Variant == FIELD_SIZE_FLIPPED &&
                      FindRecord(view, size, plan.Index, &flipAt) && LoadU32(view + flipAt) == RECORD_READ;
    if (flip) flipOriginal = LoadU32(view + flipAt + 8);
    const bool spoilt = HostileSpoilAnswer(Hostile, plan, view, size);
    // Only a spoilt head makes a resent section differ from what the program wrote; data
    // cleared or bytes behind the terminator leave every record the program's own.
    HostileTrackSection(Hostile, view, size, (spoilt && plan.Fault == FAULT_RECORD_FIELD) || resent);
    if (flip && spoilt) StartSizeFlip(name, flipAt, flipOriginal, plan.Value);

    char line[160];
    HostileDescribe(plan, line, sizeof line);
    char stamped[200];
    // The tick lines the log up with what a test saw at the same moment.
    std::snprintf(stamped, sizeof stamped, "%s%s tick=%lu", line, spoilt ? " spoilt" : "",
                  static_cast<unsigned long>(GetTickCount()));
    LogLine(stamped);
    *lateMs = plan.Fault == FAULT_LATE ? plan.Value : 0;
    if (plan.Fault == FAULT_RESTART) PostMessageA(MainWindow, MSG_RESTART, 0, 0);
    if (plan.Fault == FAULT_HANG) PostMessageA(MainWindow, MSG_HANG, plan.Value, 0);
    return answer;
}

// One batch: the atom names the section. The section is opened per batch and closed
// again, so that holding it never keeps a closed link's section alive.
LRESULT AnswerBatch(WPARAM atomParameter) {
    const uint32_t number = ++Batches;
    char name[256];
    char note[64];
    const UINT length =
        atomParameter <= 0xFFFF ? GlobalGetAtomNameA(static_cast<ATOM>(atomParameter), name, sizeof name) : 0;
    if (length == 0) {
        std::snprintf(note, sizeof note, "batch %u name=? answer=0 no-atom", number);
        LogLine(note);
        return 0;
    }
    std::snprintf(LastSection, sizeof LastSection, "%s", name);
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name);
    uint8_t* view =
        mapping != nullptr
            ? static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0))
            : nullptr;
    if (view == nullptr) {
        std::snprintf(note, sizeof note, "batch %u name=%s answer=0 no-section", number, name);
        LogLine(note);
        if (mapping != nullptr) CloseHandle(mapping);
        return 0;
    }
    const uint32_t size = ViewSize(view);

    int answer = 0;
    note[0] = '\0';
    const uint32_t writeBacksBefore = Model.WriteBacks;
    if (Hostile.On) {
        uint32_t lateMs = 0;
        answer = AnswerHostileBatch(number, name, view, size, &lateMs);
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        if (answer == 1) ++AcceptedBatches;
        if (lateMs > 0) Sleep(lateMs);  // inside the send: the answer comes late
        InvalidateRect(MainWindow, nullptr, TRUE);
        return answer;
    }
    if (FailNext > 0) {
        --FailNext;
        std::snprintf(note, sizeof note, "refused");
    } else {
        answer = ModuleProcessBatch(view, size, Space, ModelOnWrite, nullptr);
        if (answer == 0) std::snprintf(note, sizeof note, "malformed");
    }
    LogBatch(Log, number, name, view, size, answer, note);
    LogWriteBack(writeBacksBefore);
    if (answer == 1 && CorruptKind != CORRUPT_NONE) {
        const int done = CorruptRecord(view, size, CorruptKind, CorruptIndex);
        std::snprintf(note, sizeof note, "corrupted kind=%u record=%u done=%d", CorruptKind, CorruptIndex,
                      done);
        LogLine(note);
        CorruptKind = CORRUPT_NONE;
    }
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    if (answer == 1) ++AcceptedBatches;
    if (LateNext > 0) {
        --LateNext;
        std::snprintf(note, sizeof note, "late %u ms", LateMs);
        LogLine(note);
        Sleep(LateMs);
    }
    InvalidateRect(MainWindow, nullptr, TRUE);
    return answer;
}

LRESULT Control(WPARAM command, LPARAM argument) {
    const uint32_t value = static_cast<uint32_t>(argument);
    char line[96];
    std::snprintf(line, sizeof line, "control %u %u", static_cast<uint32_t>(command), value);
    LogLine(line);
    switch (command) {
        case STANDIN_FAIL_NEXT:
            FailNext = value;
            break;
        case STANDIN_LATE_NEXT:
            LateNext = value;
            break;
        case STANDIN_CORRUPT_NEXT:
            CorruptKind = static_cast<StandinCorruption>(value & 0xFF);
            CorruptIndex = value >> 8;
            break;
        case STANDIN_RESTART:
            PostMessageA(MainWindow, MSG_RESTART, 0, 0);
            break;
        case STANDIN_VANISH:
            PostMessageA(MainWindow, MSG_VANISH, 0, 0);
            break;
        case STANDIN_AIRCRAFT_GLOBAL:
            ModelSetAircraftOnGlobal(Space, value != 0);
            break;
        case STANDIN_CHANGE_AIRCRAFT:
            ModelChangeAircraftWeather(Space);
            break;
        case STANDIN_RESET: {
            const uint32_t tick = Model.TickIntervalMs;
            ModelReset(Space, Options);
            Model.TickIntervalMs = tick;
            break;
        }
        case STANDIN_QUERY_BATCHES:
            return static_cast<LRESULT>(Batches);
        case STANDIN_SET_TICK_MS:
            Model.TickIntervalMs = value;
            break;
        case STANDIN_SET_LATE_MS:
            LateMs = value;
            break;
        case STANDIN_HOSTILE:
            HostileStart(Hostile, value, HostileMask);
            // Back to the model's weather in the areas, whatever the last hostile batch left.
            ModelPublish(Space);
            break;
        case STANDIN_HOSTILE_MASK:
            HostileMask = value & HOSTILE_ALL;
            if (Hostile.On) HostileStart(Hostile, Hostile.Seed, HostileMask);
            break;
        case STANDIN_QUERY_HOSTILE:
            return static_cast<LRESULT>(Hostile.Batch);
        case STANDIN_HANG_WINDOW:
            // Posted, so that the sender of the control message gets its answer first.
            PostMessageA(MainWindow, MSG_HANG, value < MAX_HANG_MS ? value : MAX_HANG_MS, 0);
            break;
        case STANDIN_AIRCRAFT_LATITUDE:
            HeldLatitude = value;
            break;
        case STANDIN_PLACE_AIRCRAFT: {
            const double latitude = StandinArgumentDegrees(HeldLatitude);
            const double longitude = StandinArgumentDegrees(value);
            const bool placed = ModelPlaceAircraft(Space, latitude, longitude);
            std::snprintf(line, sizeof line, "aircraft %.6f %.6f%s", latitude, longitude,
                          placed ? "" : " refused");
            LogLine(line);
            InvalidateRect(MainWindow, nullptr, TRUE);
            return placed ? 1 : 2;
        }
        case STANDIN_DUMP_STATION: {
            uint8_t icao[4];
            StoreU32(icao, value);
            const int station = FindStation(icao);
            if (station < 0) {
                char shown[5] = {};
                for (int i = 0; i < 4; ++i)
                    shown[i] = icao[i] >= 0x21 && icao[i] < 0x7F ? static_cast<char>(icao[i]) : '?';
                std::snprintf(line, sizeof line, "station %s unknown", shown);
                LogLine(line);
                return 2;
            }
            LogBlock("station", Model.Stations[station]);
            return 1;
        }
        case STANDIN_NUDGE_LISTS:
            Model.NudgeListMask = value;
            Model.LastNudgeMs = GetTickCount();
            break;
        default:
            return 0;
    }
    InvalidateRect(MainWindow, nullptr, TRUE);
    return 1;
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const uint8_t* aircraft = Space.Bytes + AREA_AIRCRAFT_WEATHER + OFS_ICAO;
    const uint8_t* requested = Space.Bytes + AREA_REQUESTED_WEATHER + OFS_ICAO;
    char lines[3][160];
    std::snprintf(lines[0], sizeof lines[0], "Batches %u, accepted %u, last section %s", Batches,
                  AcceptedBatches, LastSection);
    std::snprintf(lines[1], sizeof lines[1], "Aircraft %.4s (stamp %u), requested %.4s (stamp %u)",
                  aircraft[0] != 0 ? reinterpret_cast<const char*>(aircraft) : "----",
                  LoadU32(Space.Bytes + AREA_AIRCRAFT_WEATHER + OFS_TIMESTAMP),
                  requested[0] != 0 ? reinterpret_cast<const char*>(requested) : "----",
                  LoadU32(Space.Bytes + AREA_REQUESTED_WEATHER + OFS_TIMESTAMP));
    if (Hostile.On) {
        std::snprintf(lines[2], sizeof lines[2], "Write-backs %u, commands %u; hostile seed %u, batch %u",
                      Model.WriteBacks, Model.Commands, Hostile.Seed, Hostile.Batch);
    } else {
        std::snprintf(lines[2], sizeof lines[2],
                      "Write-backs %u, commands %u; faults: fail %u, late %u, corrupt %u", Model.WriteBacks,
                      Model.Commands, FailNext, LateNext, CorruptKind);
    }
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < 3; ++i)
        TextOutA(dc, 8, 6 + 18 * i, lines[i], static_cast<int>(std::strlen(lines[i])));
    EndPaint(window, &paint);
}

DWORD WINAPI WindowThread(void*);

LRESULT Locked(LRESULT (*handler)(WPARAM, LPARAM), WPARAM wparam, LPARAM lparam) {
    EnterCriticalSection(&Lock);
    const LRESULT result = handler(wparam, lparam);
    LeaveCriticalSection(&Lock);
    return result;
}

LRESULT AnswerBatchHandler(WPARAM wparam, LPARAM) { return AnswerBatch(wparam); }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == IpcMessage && IpcMessage != 0) return Locked(AnswerBatchHandler, wparam, lparam);
    if (message == ControlMessage && ControlMessage != 0) return Locked(Control, wparam, lparam);
    switch (message) {
        case WM_CREATE:
            SetTimer(window, TICK_TIMER, TICK_TIMER_MS, nullptr);
            return 0;
        case WM_TIMER: {
            EnterCriticalSection(&Lock);
            if (wparam == TICK_TIMER && ModelTick(Space, GetTickCount()))
                InvalidateRect(window, nullptr, TRUE);
            if (wparam == TICK_TIMER && ModelNudgeTick(Space, GetTickCount()))
                InvalidateRect(window, nullptr, TRUE);
            LeaveCriticalSection(&Lock);
            return 0;
        }
        case WM_PAINT:
            EnterCriticalSection(&Lock);
            Paint(window);
            LeaveCriticalSection(&Lock);
            return 0;
        case MSG_RESTART: {
            // The new window first: it lies on top, so whoever looks for the first window of
            // the class finds it at once, while this thread takes the old one down.
            EnterCriticalSection(&Lock);
            RetiringWindow = window;
            LeaveCriticalSection(&Lock);
            // The first window set the event too, with no one waiting: that signal must not
            // count for the new window, or the old one goes before the new one is there.
            ResetEvent(WindowReady);
            HANDLE thread = CreateThread(nullptr, 0, WindowThread, nullptr, 0, nullptr);
            if (thread == nullptr) {
                SetEvent(QuitEvent);
                return 0;
            }
            CloseHandle(thread);
            // Messages the new window sends this one (while it is created) are taken as they come.
            const DWORD start = GetTickCount();
            while (GetTickCount() - start < 10000 &&
                   MsgWaitForMultipleObjects(1, &WindowReady, FALSE, 100, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
                MSG sent;
                PeekMessageA(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            }
            DestroyWindow(window);
            return 0;
        }
        case MSG_HANG: {
            // The thread takes no message at all meanwhile, as a simulator stuck in a load.
            char line[64];
            std::snprintf(line, sizeof line, "hang begins tick=%lu",
                          static_cast<unsigned long>(GetTickCount()));
            EnterCriticalSection(&Lock);
            LogLine(line);
            LeaveCriticalSection(&Lock);
            Sleep(static_cast<DWORD>(wparam));
            std::snprintf(line, sizeof line, "hang ends tick=%lu",
                          static_cast<unsigned long>(GetTickCount()));
            EnterCriticalSection(&Lock);
            LogLine(line);
            LeaveCriticalSection(&Lock);
            return 0;
        }
        case MSG_VANISH:
            // Gone at once, window and all, as a crashed simulator would be.
            EnterCriticalSection(&Lock);
            LogLine("vanish");
            if (Log != nullptr) std::fclose(Log);
            ExitProcess(0);
        case WM_DESTROY:
            KillTimer(window, TICK_TIMER);
            PostQuitMessage(0);
            EnterCriticalSection(&Lock);
            if (window != RetiringWindow) SetEvent(QuitEvent);
            LeaveCriticalSection(&Lock);
            return 0;
        default:
            return DefWindowProcA(window, message, wparam, lparam);
    }
}

DWORD WINAPI WindowThread(void*) {
    EnterCriticalSection(&Lock);
    const bool opened = OpenWindow();
    LeaveCriticalSection(&Lock);
    SetEvent(WindowReady);
    if (!opened) {
        SetEvent(QuitEvent);
        return 1;
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

bool OpenWindow() {
    RECT work{0, 0, 1280, 800};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int width = 460, height = 110;
    MainWindow =
        CreateWindowExA(0, SIMULATOR_WINDOW_CLASS, WINDOW_TITLE, WS_OVERLAPPEDWINDOW, work.right - width - 8,
                        work.bottom - height - 8, width, height, nullptr, nullptr, Instance, nullptr);
    if (MainWindow == nullptr) return false;
    ShowWindow(MainWindow, SW_SHOWNOACTIVATE);
    char line[64];
    std::snprintf(line, sizeof line, "window %p", static_cast<void*>(MainWindow));
    LogLine(line);
    return true;
}

bool ParseNumber(const char* text, uint32_t* value) {
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0') return false;
    *value = static_cast<uint32_t>(parsed);
    return true;
}

// "LAT,LON" in degrees, north and east positive.
bool ParsePosition(const char* text, double* latitude, double* longitude) {
    char* end = nullptr;
    *latitude = std::strtod(text, &end);
    if (end == text || *end != ',') return false;
    const char* rest = end + 1;
    *longitude = std::strtod(rest, &end);
    return end != rest && *end == '\0';
}

bool ParseArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(a, "--aircraft-global") == 0) {
            Options.AircraftOnGlobal = true;
        } else if (std::strcmp(a, "--log") == 0 && hasValue) {
            Log = std::fopen(argv[++i], "a");
            if (Log == nullptr) return false;
        } else if (std::strcmp(a, "--tick-ms") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], &Options.TickIntervalMs)) return false;
        } else if (std::strcmp(a, "--late-ms") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], &LateMs)) return false;
        } else if (std::strcmp(a, "--seed") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], &Options.Seed)) return false;
        } else if (std::strcmp(a, "--hostile") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], &HostileSeedOption)) return false;
        } else if (std::strcmp(a, "--stations") == 0 && hasValue) {
            StationsPath = argv[++i];
        } else if (std::strcmp(a, "--aircraft") == 0 && hasValue) {
            if (!ParsePosition(argv[++i], &Options.AircraftLatitude, &Options.AircraftLongitude))
                return false;
            Options.AircraftPlaced = true;
        } else if (std::strcmp(a, "--hostile-mask") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], &HostileMask)) return false;
            HostileMask &= HOSTILE_ALL;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Instance = instance;
    Options = StandinDefaultOptions();
    if (!ParseArguments(__argc, __argv)) {
        MessageBoxA(
            nullptr,
            "Usage: module_standin [--log FILE] [--aircraft-global] [--tick-ms N] [--late-ms N] [--seed N] "
            "[--hostile SEED] [--hostile-mask MASK] [--stations FILE.csv] [--aircraft LAT,LON]",
            WINDOW_TITLE, MB_OK | MB_ICONWARNING);
        return 2;
    }
    if (StationsPath != nullptr) {
        const bool loaded = StationTableLoadFile(LoadedStations, StationsPath);
        char line[160];
        std::snprintf(
            line, sizeof line, "stations %d malformed %u repeated %u over-capacity %u no-elevation %u%s",
            LoadedStations.Count, LoadedStations.Malformed, LoadedStations.Repeated,
            LoadedStations.OverCapacity, LoadedStations.WithoutElevation, loaded ? "" : " unreadable");
        LogLine(line);
        if (!loaded) {
            MessageBoxA(nullptr, "The stations file cannot be read or has no header line.", WINDOW_TITLE,
                        MB_OK | MB_ICONWARNING);
            return 2;
        }
        Options.LoadedStations = &LoadedStations;
    }
    if (Options.AircraftPlaced &&
        !(std::fabs(Options.AircraftLatitude) <= 90.0 && std::fabs(Options.AircraftLongitude) <= 180.0)) {
        MessageBoxA(nullptr, "--aircraft takes LAT,LON in degrees.", WINDOW_TITLE, MB_OK | MB_ICONWARNING);
        return 2;
    }
    ModelReset(Space, Options);
    HostileStart(Hostile, HostileSeedOption, HostileMask);

    IpcMessage = RegisterWindowMessageA(SIMULATOR_MESSAGE_NAME);
    ControlMessage = RegisterWindowMessageA(STANDIN_CONTROL_MESSAGE);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = SIMULATOR_WINDOW_CLASS;
    InitializeCriticalSection(&Lock);
    QuitEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    WindowReady = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (IpcMessage == 0 || ControlMessage == 0 || QuitEvent == nullptr || WindowReady == nullptr ||
        RegisterClassA(&windowClass) == 0)
        return 1;
    HANDLE first = CreateThread(nullptr, 0, WindowThread, nullptr, 0, nullptr);
    if (first == nullptr) return 1;
    CloseHandle(first);

    WaitForSingleObject(QuitEvent, INFINITE);
    EnterCriticalSection(&Lock);
    const bool failed = MainWindow == nullptr;
    LogLine("exit");
    if (Log != nullptr) std::fclose(Log);
    Log = nullptr;
    LeaveCriticalSection(&Lock);
    return failed ? 1 : 0;
}
