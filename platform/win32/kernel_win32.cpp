// Kernel services on Win32.
#include <windows.h>

#include "platform/kernel.h"

// The platform's error code must equal Win32's because PlatformCreateSection hands back
// GetLastError as it is, and callers compare it with PLATFORM_ERROR_ALREADY_EXISTS.
static_assert(PLATFORM_ERROR_ALREADY_EXISTS == ERROR_ALREADY_EXISTS);

uint32_t PlatformRegisterMessage(const char* name) { return RegisterWindowMessageA(name); }

uint16_t PlatformAddAtom(const char* name) { return GlobalAddAtomA(name); }

void PlatformDeleteAtom(uint16_t atom) { GlobalDeleteAtom(atom); }

uint32_t PlatformGetAtomName(uint16_t atom, char* out, uint32_t outSize) {
    // A zero-size buffer is left untouched and gives 0. Otherwise out holds an empty string
    // whenever the atom's name cannot be read.
    if (outSize == 0) return 0;
    out[0] = '\0';
    const UINT length = GlobalGetAtomNameA(atom, out, static_cast<int>(outSize));
    if (length == 0) out[0] = '\0';
    return length;
}

SectionHandle PlatformCreateSection(const char* name, uint32_t size, uint32_t* lastError) {
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    *lastError = GetLastError();
    return reinterpret_cast<SectionHandle>(section);
}

void PlatformCloseSection(SectionHandle section) { CloseHandle(reinterpret_cast<HANDLE>(section)); }

uint8_t* PlatformMapSection(SectionHandle section, uint32_t* lastError) {
    // An offset and size of 0 map the whole section.
    void* view = MapViewOfFile(reinterpret_cast<HANDLE>(section), FILE_MAP_WRITE, 0, 0, 0);
    *lastError = view != nullptr ? 0 : GetLastError();
    return static_cast<uint8_t*>(view);
}

void PlatformUnmapSection(uint8_t* view) { UnmapViewOfFile(view); }

bool PlatformSendMessageTimeout(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                                uint32_t timeoutMs, intptr_t* result) {
    DWORD_PTR answer = 0;
    // SMTO_ABORTIFHUNG gives up early on a hung receiver. On a time-out or failure, false is
    // returned and result is left as it was.
    LRESULT sent =
        SendMessageTimeoutA(reinterpret_cast<HWND>(window), message, static_cast<WPARAM>(wparam),
                            static_cast<LPARAM>(lparam), SMTO_BLOCK | SMTO_ABORTIFHUNG, timeoutMs, &answer);
    if (sent == 0) return false;
    *result = static_cast<intptr_t>(answer);
    return true;
}

void PlatformSleep(uint32_t milliseconds) { Sleep(milliseconds); }

uint32_t PlatformTickCount() { return GetTickCount(); }

namespace {

// The count of the 32-bit tick's wraps, for a Windows without GetTickCount64 (XP): the
// window's timers read the clock every second, far inside the tick's 49.7 days.
struct MonotonicClockState {
    bool Started;
    uint32_t LastTick;
    int64_t Wraps;
};
MonotonicClockState MonotonicClock;

}  // namespace

int64_t PlatformMonotonicMs() {
    using TickCount64 = ULONGLONG(WINAPI*)();
    // Looked up once. GetTickCount64 is absent on XP, which leaves this nullptr and takes the
    // counting path below.
    static const TickCount64 tickCount64 = reinterpret_cast<TickCount64>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64")));
    if (tickCount64 != nullptr) return static_cast<int64_t>(tickCount64());
    const uint32_t tick = GetTickCount();
    // A tick smaller than the last one means the counter wrapped. For example, last 0xFFFFFF00 and
    // now 0x100 gives Wraps 1 and a result of 2^32 + 256.
    if (MonotonicClock.Started && tick < MonotonicClock.LastTick) ++MonotonicClock.Wraps;
    MonotonicClock.Started = true;
    MonotonicClock.LastTick = tick;
    return (MonotonicClock.Wraps << 32) + tick;
}

uint64_t PlatformThreadCpuMicroseconds() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    // Kernel and user time are summed; for example, 15,625,000 units of 100 ns become 1,562,500
    // µs. A failed query gives 0.
    const uint64_t k = (uint64_t{kernel.dwHighDateTime} << 32) | kernel.dwLowDateTime;
    const uint64_t u = (uint64_t{user.dwHighDateTime} << 32) | user.dwLowDateTime;
    return (k + u) / 10;  // counted in 100 ns
}

uint32_t PlatformProcessId() { return GetCurrentProcessId(); }

WindowHandle PlatformFindTopLevelWindow(const char* className) {
    // A null parent searches top-level windows; any title matches, and the first window of that
    // class is returned.
    return reinterpret_cast<WindowHandle>(FindWindowExA(nullptr, nullptr, className, nullptr));
}
