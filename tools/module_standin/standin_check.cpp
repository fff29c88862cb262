// module_standin_check.exe: proves the stand-in program across processes. It starts
// module_standin.exe from its own folder with a log, plays the program's side of the
// batch exchange against it, throws every fault switch, and ends it. Prints one line
// per check; the exit code is the number of failed checks.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "common/simulator_window.h"
#include "link/batch_codec.h"
#include "tools/module_standin/batch_tools.h"
#include "tools/module_standin/hostile.h"
#include "tools/module_standin/standin_control.h"
#include "weather/exchange.h"

namespace {

constexpr DWORD TIMEOUT_MS = 2000;

// Raised only by Check; main prints it and returns it.
int Failures;
// Both ids are registered by name at the top of main, before any batch or control message is sent.
UINT IpcMessage;
UINT ControlMessage;
// NameAtom, Mapping and View are all set by OpenSection and all reset by CloseSection, so the
// section can be opened, closed and opened again.
ATOM NameAtom;
HANDLE Mapping;
uint8_t* View;
// Byte offset in View where the next record goes: Begin sets it to 0, Read and Write move it past
// each record, and Send writes the terminator there.
uint32_t Cursor;

void Check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++Failures;
}

// Gives the first top-level window of the simulator class, or null when there is none.
HWND FindStandin() { return FindWindowExA(nullptr, nullptr, SIMULATOR_WINDOW_CLASS, nullptr); }

// Waits up to timeoutMs for the first FS98MAIN window to differ from `previous`.
HWND WaitForWindowOtherThan(HWND previous, DWORD timeoutMs) {
    // The elapsed time is taken as an unsigned DWORD difference, so it stays right even if the
    // tick count wraps during the wait.
    const DWORD start = GetTickCount();
    for (;;) {
        HWND found = FindStandin();
        if (found != previous) return found;
        // On time-out it returns `previous` itself, so callers compare the result with what they
        // passed in, not with null.
        if (GetTickCount() - start >= timeoutMs) return previous;
        Sleep(10);
    }
}

bool OpenSection() {
    char name[64];
    // The same name string names both the atom and the section; the atom is then passed as wParam
    // with every batch in Send.
    std::snprintf(name, sizeof name, "FsasmLib:IPC:%lX:%X", GetCurrentProcessId(), 1u);
    NameAtom = GlobalAddAtomA(name);
    Mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SIMULATOR_SECTION_SIZE, name);
    // GetLastError is read at once because ERROR_ALREADY_EXISTS comes with a valid handle; a
    // section that is already there is refused, so its old contents never reach a check. On
    // failure, whatever was set is left for CloseSection to release.
    const DWORD error = GetLastError();
    if (NameAtom == 0 || Mapping == nullptr || error == ERROR_ALREADY_EXISTS) return false;
    // Size 0 maps the whole section, writable.
    View = static_cast<uint8_t*>(MapViewOfFile(Mapping, FILE_MAP_WRITE, 0, 0, 0));
    return View != nullptr;
}

// Each part is released only if set and then zeroed, so a second call does nothing and OpenSection
// may follow.
void CloseSection() {
    if (View != nullptr) UnmapViewOfFile(View);
    if (Mapping != nullptr) CloseHandle(Mapping);
    if (NameAtom != 0) GlobalDeleteAtom(NameAtom);
    View = nullptr;
    Mapping = nullptr;
    NameAtom = 0;
}

void Begin() { Cursor = 0; }
// Queues a read record at Cursor and returns where in View the reply data will land; from Cursor 0
// the data starts at READ_HEAD_SIZE, and Cursor moves past the `size` bytes kept for it.
uint32_t Read(uint32_t offset, uint32_t size) {
    EncodeReadRecord(View + Cursor, offset, size, 0);
    const uint32_t data = Cursor + READ_HEAD_SIZE;
    Cursor = data + size;
    return data;
}
// A write record is its header followed by `size` bytes copied from source.
void Write(uint32_t offset, uint32_t size, const void* source) {
    EncodeWriteRecord(View + Cursor, offset, size, source);
    Cursor += WRITE_HEAD_SIZE + size;
}
// StoreU16 lays the value out in the codec's byte order before it is queued as a 2-byte write.
void WriteWord(uint32_t offset, uint16_t value) {
    uint8_t word[2];
    StoreU16(word, value);
    Write(offset, 2, word);
}
// Sends the queued batch once; false when the send failed or timed out.
bool Send(HWND window, LRESULT* result) {
    // The terminator is written at Cursor without moving it; right after Begin the batch holds
    // only the terminator, which is the empty batch.
    EncodeTerminator(View + Cursor);
    DWORD_PTR answer = 0;
    // SMTO_BLOCK holds this thread until the reply or TIMEOUT_MS; `sent` is zero on time-out or
    // failure, and the result is only worth reading when this returns true.
    const LRESULT sent =
        SendMessageTimeoutA(window, IpcMessage, NameAtom, 0, SMTO_BLOCK, TIMEOUT_MS, &answer);
    *result = static_cast<LRESULT>(answer);
    return sent != 0;
}
LRESULT Control(HWND window, uint32_t command, uint32_t argument) {
    return SendMessageA(window, ControlMessage, command, argument);
}

// A refresh in the station mode: request and runway request, then both reads.
void QueueStation(const char* icao4, uint32_t* block, uint32_t* runways) {
    // Both requests start zero-filled; memcpy copies exactly four bytes, so icao4 must point to at
    // least four characters. The ICAO goes at SRQ_ICAO in the station request and at byte 4 in the
    // runway request.
    uint8_t request[STATION_REQUEST_SIZE] = {};
    std::memcpy(request + SRQ_ICAO, icao4, 4);
    uint8_t runwayRequest[RUNWAY_REQUEST_SIZE] = {};
    std::memcpy(runwayRequest + 4, icao4, 4);
    // The two requests are queued before the reads of their replies, all in one batch.
    Begin();
    Write(AREA_STATION_REQUEST, sizeof request, request);
    Write(AREA_RUNWAY_REQUEST, sizeof runwayRequest, runwayRequest);
    *block = Read(AREA_REQUESTED_WEATHER, WEATHER_BLOCK_SIZE);
    *runways = Read(AREA_RUNWAY_REPLY, RUNWAY_REPLY_SIZE);
}

// Reads line by line with strstr and gives false when the file cannot be opened. fgets keeps the
// newline, which lets a caller match text at a line's end; a line over 511 characters is read in
// pieces, so text split between pieces is not found.
bool LogContains(const char* path, const char* text) {
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f) != nullptr) found = std::strstr(line, text) != nullptr;
    std::fclose(f);
    return found;
}

// Filled by main from the executable's path cut at its last backslash.
char Folder[MAX_PATH];  // the check's own, where the stand-in lies

// Starts module_standin.exe with these arguments and waits for its window.
HWND StartStandin(const char* arguments, PROCESS_INFORMATION* process) {
    // CreateProcessA may modify the command line, so it is built in this writable buffer; the
    // quotes keep a folder with spaces whole.
    char commandLine[4 * MAX_PATH];
    std::snprintf(commandLine, sizeof commandLine, "\"%s\\module_standin.exe\" %s", Folder, arguments);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    *process = PROCESS_INFORMATION{};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        process)) {
        std::printf("FAIL cannot start %s\n", commandLine);
        return nullptr;
    }
    return WaitForWindowOtherThan(nullptr, 10000);
}

// Ends a stand-in through its control channel, as a test would.
void Vanish(HWND window, PROCESS_INFORMATION& process) {
    Control(window, STANDIN_VANISH, 0);
    if (WaitForSingleObject(process.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

// A stand-in over a short list of stations, the aircraft placed among them: the stations
// are answered, a write-back to one is logged whole, the aircraft moves on command.
void CheckLoadedStations() {
    char listPath[MAX_PATH + 32];
    std::snprintf(listPath, sizeof listPath, "%s\\module_standin_check_stations.csv", Folder);
    char logPath[MAX_PATH + 32];
    std::snprintf(logPath, sizeof logPath, "%s\\module_standin_check_stations.log", Folder);
    // The old log is deleted so LogContains only sees this run.
    DeleteFileA(logPath);
    FILE* list = std::fopen(listPath, "wb");
    if (list == nullptr) {
        Check(false, "the list of stations can be written");
        return;
    }
    // Five heading lines, a column header and three rows. LOWI's latitude 91.5 is off the globe,
    // and the closing check expects two stations loaded, one malformed, and LOWI unknown.
    std::fputs(
        "No errors\nNo warnings\n3 ms\ndata source=metars\n3 results\n"
        "raw_text,station_id,latitude,longitude,elevation_m\n"
        "LFSB 262130Z 03004KT CAVOK 14/09 Q1021,LFSB,47.6,7.52,271.0\n"
        "LOWI 262120Z 24003KT 9999 FEW040 15/07 Q1019,LOWI,91.5,11.35,581.0\n"
        "EGLL 262120Z 22006KT 9999 SCT040 16/10 Q1017,EGLL,51.48,-0.45,24.0\n",
        list);
    std::fclose(list);

    char arguments[3 * MAX_PATH];
    std::snprintf(arguments, sizeof arguments,
                  "--tick-ms 0 --stations \"%s\" --aircraft 47.58,7.55 --log \"%s\"", listPath, logPath);
    PROCESS_INFORMATION process;
    const HWND window = StartStandin(arguments, &process);
    Check(window != nullptr, "loaded stations: the stand-in starts with --stations and --aircraft");
    if (window == nullptr) {
        // A null hProcess means CreateProcess failed; otherwise the window never came and the
        // process is killed.
        if (process.hProcess != nullptr) TerminateProcess(process.hProcess, 1);
        return;
    }
    LRESULT result = 0;
    Begin();
    uint32_t aircraft = Read(AREA_AIRCRAFT_WEATHER, WEATHER_BLOCK_SIZE);
    bool ok = Send(window, &result);
    Check(ok && result == 1 && std::memcmp(View + aircraft + OFS_ICAO, "LFSB", 4) == 0 &&
              LoadF64(View + aircraft + OFS_LATITUDE) == 47.58 &&
              LoadF64(View + aircraft + OFS_LONGITUDE) == 7.55,
          "loaded stations: the aircraft is where --aircraft put it, at the nearest station's weather");

    uint32_t block = 0, runways = 0;
    QueueStation("LFSB", &block, &runways);
    ok = Send(window, &result);
    WeatherBlock station;
    // The block is copied out of View because the next batch reuses the same bytes.
    std::memcpy(station.Bytes, View + block, WEATHER_BLOCK_SIZE);
    // The elevation 271.0 from the list is expected as 271 multiplied by 65536.
    Check(ok && result == 1 && BlockTimeStamp(station) != 0 && BlockLatitude(station) == 47.6 &&
              BlockElevation(station) == 271 * 65536,
          "loaded stations: a loaded station is answered with its place");

    // Only the pressure record is changed; the body sent back begins WEATHER_BODY_OFFSET bytes
    // into the block.
    StorePressureRecord(station.Bytes + OFS_PRESSURE, {16336, 0});
    Begin();
    Write(AREA_WEATHER_BODY, WEATHER_BODY_SIZE, station.Bytes + WEATHER_BODY_OFFSET);
    // The command word follows the body in the same batch.
    WriteWord(AREA_WEATHER_COMMAND, COMMAND_WRITE_BACK);
    ok = Send(window, &result);
    Check(ok && result == 1, "loaded stations: a write-back to a loaded station is answered 1");

    // The first control sets the latitude and the second gives the longitude and places the
    // aircraft; StandinDegreesArgument turns degrees into the integer argument, and 1 means
    // accepted.
    Check(Control(window, STANDIN_AIRCRAFT_LATITUDE, StandinDegreesArgument(51.5)) == 1 &&
              Control(window, STANDIN_PLACE_AIRCRAFT, StandinDegreesArgument(-0.5)) == 1,
          "control: place the aircraft");
    Begin();
    aircraft = Read(AREA_AIRCRAFT_WEATHER, WEATHER_BLOCK_SIZE);
    ok = Send(window, &result);
    Check(ok && result == 1 && std::memcmp(View + aircraft + OFS_ICAO, "EGLL", 4) == 0 &&
              LoadF64(View + aircraft + OFS_LATITUDE) == 51.5 &&
              LoadF64(View + aircraft + OFS_LONGITUDE) == -0.5,
          "the aircraft moves where the control put it");
    // Latitude 95 is refused at placing time with 2, whatever longitude is given.
    Check(Control(window, STANDIN_AIRCRAFT_LATITUDE, StandinDegreesArgument(95.0)) == 1 &&
              Control(window, STANDIN_PLACE_AIRCRAFT, 0) == 2,
          "control: a place off the globe is refused");
    // LOWI was dropped at loading, so its dump answers 2.
    Check(Control(window, STANDIN_DUMP_STATION, StandinIcaoArgument("LFSB")) == 1 &&
              Control(window, STANDIN_DUMP_STATION, StandinIcaoArgument("LOWI")) == 2,
          "control: dump a loaded station; a skipped one is unknown");
    // Vanish waits for the process to end, so the log is complete before it is read below.
    Vanish(window, process);
    DeleteFileA(listPath);

    Check(LogContains(logPath, "stations 2 malformed 1 ") && LogContains(logPath, "written LFSB stamp=") &&
              LogContains(logPath, "station LFSB stamp=") &&
              LogContains(logPath, "aircraft 51.500000 -0.500000") &&
              LogContains(logPath, "station LOWI unknown"),
          "loaded stations: the log holds the loading, the written block and the dump");
}

}  // namespace

int main() {
    // RegisterWindowMessage gives the same id for the same name in every process, which is how
    // both sides agree on the message.
    IpcMessage = RegisterWindowMessageA(SIMULATOR_MESSAGE_NAME);
    ControlMessage = RegisterWindowMessageA(STANDIN_CONTROL_MESSAGE);
    if (FindStandin() != nullptr) {
        std::printf("FAIL a window of class FS98MAIN is open already\n");
        return 1;
    }

    char* folder = Folder;
    // A result of 0 means the path could not be read; the path is cut at its last backslash to
    // keep only the folder.
    const DWORD length = GetModuleFileNameA(nullptr, folder, sizeof Folder);
    char* slash = std::strrchr(folder, '\\');
    if (length == 0 || slash == nullptr) return 1;
    *slash = '\0';
    char logPath[MAX_PATH + 32];
    std::snprintf(logPath, sizeof logPath, "%s\\module_standin_check.log", folder);
    DeleteFileA(logPath);
    char arguments[2 * MAX_PATH];
    // Late answers come 2300 ms after the batch, 300 ms past the 2000 ms time-out in Send.
    std::snprintf(arguments, sizeof arguments, "--tick-ms 0 --late-ms 2300 --log \"%s\"", logPath);
    PROCESS_INFORMATION process;
    HWND window = StartStandin(arguments, &process);
    // A null hProcess means CreateProcess failed and there is nothing to end.
    if (process.hProcess == nullptr) return 1;
    Check(window != nullptr, "the stand-in opens a window of class FS98MAIN");
    Check(OpenSection(), "the section is created");
    if (window == nullptr || View == nullptr) {
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    // Counts every batch sent, the refused, late and malformed ones included, for the batch-count
    // check later.
    uint32_t sent = 0;
    LRESULT result = 0;
    uint32_t block = 0, runways = 0;

    QueueStation("EGLL", &block, &runways);
    bool ok = Send(window, &result);
    ++sent;
    Check(ok && result == 1, "a station refresh is answered 1");
    Check(std::memcmp(View + block + OFS_ICAO, "EGLL", 4) == 0 && LoadU32(View + block + OFS_TIMESTAMP) != 0,
          "the requested area holds the station's weather");
    Check(std::memcmp(View + runways, "EGLL", 4) == 0 && View[runways + 8] == 27 && View[runways + 9] == 2,
          "the runway reply names the station and its runways");

    Begin();
    // Only the terminator is sent.
    ok = Send(window, &result);
    ++sent;
    Check(ok && result == 1, "an empty batch is answered 1");

    // The argument is how many following batches are refused.
    Check(Control(window, STANDIN_FAIL_NEXT, 2) == 1, "control: fail the next 2");
    for (int i = 0; i < 2; ++i) {
        QueueStation("LFPG", &block, &runways);
        ok = Send(window, &result);
        ++sent;
        Check(ok && result == 0, "a refused batch is answered 0");
        Check(LoadU32(View + block + OFS_TIMESTAMP) == 0, "a refused batch is not carried out");
    }
    QueueStation("LFPG", &block, &runways);
    ok = Send(window, &result);
    ++sent;
    Check(ok && result == 1 && std::memcmp(View + block + OFS_ICAO, "LFPG", 4) == 0,
          "the batch after the refused ones is carried out");

    Check(Control(window, STANDIN_LATE_NEXT, 1) == 1, "control: answer the next one late");
    Begin();
    ok = Send(window, &result);
    ++sent;
    Check(!ok, "a late answer misses the time-out");
    Sleep(200);
    Begin();
    ok = Send(window, &result);
    ++sent;
    Check(ok && result == 1, "the retry after a late answer succeeds");

    Check(Control(window, STANDIN_CORRUPT_NEXT, StandinCorruptArgument(CORRUPT_TYPE, 2)) == 1,
          "control: corrupt record 2 of the next answer");
    QueueStation("EGLL", &block, &runways);
    ok = Send(window, &result);
    ++sent;
    uint32_t at = 0;
    Check(ok && result == 1 && LoadU32(View + 60) == CORRUPT_TYPE_VALUE,
          "the corrupted answer carries the bad type at record 2");
    // FindRecord is expected to fail to reach record 2 in the corrupted answer.
    Check(!FindRecord(View, SIMULATOR_SECTION_SIZE, 2, &at), "the walk stops at the corrupted record");

    Begin();
    // The batch's first word is 9, and Cursor is moved past it so the terminator follows.
    StoreU32(View, 9);  // no such record type
    Cursor = 4;
    ok = Send(window, &result);
    ++sent;
    Check(ok && result == 0, "a malformed batch is answered 0");

    // The global weather, changed and written back.
    QueueStation("GLOB", &block, &runways);
    // The GLOB request reads back the global weather block.
    ok = Send(window, &result);
    ++sent;
    WeatherBlock global;
    std::memcpy(global.Bytes, View + block, WEATHER_BLOCK_SIZE);
    const uint32_t oldStamp = BlockTimeStamp(global);
    StorePressureRecord(global.Bytes + OFS_PRESSURE, {16000, 3});
    Begin();
    Write(AREA_WEATHER_BODY, WEATHER_BODY_SIZE, global.Bytes + WEATHER_BODY_OFFSET);
    WriteWord(AREA_WEATHER_COMMAND, COMMAND_WRITE_BACK);
    block = Read(AREA_REQUESTED_WEATHER, WEATHER_BLOCK_SIZE);
    // If the GLOB request failed, the write-back is not sent and the check below fails.
    ok = ok && Send(window, &result);
    ++sent;
    Check(ok && result == 1 && LoadU16(View + block + OFS_PRESSURE) == 16000 &&
              LoadU32(View + block + OFS_TIMESTAMP) != oldStamp,
          "a write-back replaces the global weather with a new stamp");

    CloseSection();
    Check(OpenSection(), "the section can be created again under the same name");

    // The count includes the batch that missed its time-out.
    Check(Control(window, STANDIN_QUERY_BATCHES, 0) == static_cast<LRESULT>(sent), "the batch count matches");

    // The hostile mode, without the behaviours that would hold this check up (a hang,
    // a new window, late answers), switched on and off at run time.
    Check(Control(window, STANDIN_HOSTILE_MASK,
                  HOSTILE_ALL & ~(HOSTILE_HANG | HOSTILE_RESTART | HOSTILE_LATE)) == 1,
          "control: hostile mask without hang, restart and late answers");
    Check(Control(window, STANDIN_HOSTILE, 42) == 1, "control: hostile mode on, seed 42");
    // With 120 batches, more than 60 must be answered 1 and at least one with another value.
    constexpr int HOSTILE_BATCHES = 120;
    int answeredOne = 0, answeredOther = 0, unanswered = 0, foreignWeather = 0;
    for (int i = 0; i < HOSTILE_BATCHES; ++i) {
        Begin();
        block = Read(AREA_AIRCRAFT_WEATHER, WEATHER_BLOCK_SIZE);
        ok = Send(window, &result);
        if (!ok) {
            ++unanswered;
        } else if (result == 1) {
            ++answeredOne;
            foreignWeather += std::memcmp(View + block + OFS_ICAO, "KSEA", 4) != 0;
        } else {
            ++answeredOther;
        }
    }
    Check(unanswered == 0, "hostile without late answers: every batch answered in time");
    Check(answeredOne > HOSTILE_BATCHES / 2 && answeredOther > 0, "hostile: mostly answers 1, some others");
    Check(foreignWeather > 0, "hostile: weather areas other than the stand-in's own weather");
    Check(Control(window, STANDIN_QUERY_HOSTILE, 0) == HOSTILE_BATCHES, "hostile: every batch counted");
    Check(Control(window, STANDIN_HOSTILE, 0) == 1 && Control(window, STANDIN_QUERY_HOSTILE, 0) == 0,
          "control: hostile mode off");
    Begin();
    block = Read(AREA_AIRCRAFT_WEATHER, WEATHER_BLOCK_SIZE);
    ok = Send(window, &result);
    Check(ok && result == 1 && std::memcmp(View + block + OFS_ICAO, "KSEA", 4) == 0 &&
              LoadU32(View + block + OFS_TIMESTAMP) != 0 &&
              LoadU32(View + block + OFS_TIMESTAMP) < 0xF0000000u,
          "hostile off: answered 1 with the stand-in's own weather again");
    Check(Control(window, STANDIN_HOSTILE_MASK, HOSTILE_ALL) == 1,
          "control: hostile mask back to everything");

    Check(Control(window, STANDIN_RESTART, 0) == 1, "control: restart");
    // Gives the old window back if no new one shows up within 1 s, which fails the check below.
    HWND restarted = WaitForWindowOtherThan(window, 1000);
    Check(restarted != nullptr && restarted != window, "a new window is found at once after a restart");
    QueueStation("KDEN", &block, &runways);
    ok = Send(restarted, &result);
    Check(ok && result == 1 && std::memcmp(View + block + OFS_ICAO, "KDEN", 4) == 0,
          "the new window answers at once");

    Check(Control(restarted, STANDIN_VANISH, 0) == 1, "control: vanish");
    // The process handle from the first start is still the one awaited, so the restart is expected
    // to stay within the same process.
    Check(WaitForSingleObject(process.hProcess, 5000) == WAIT_OBJECT_0, "the stand-in ends at once");
    // It starts at 1 so a failed GetExitCodeProcess fails the check.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    Check(exitCode == 0, "with exit code 0");
    Check(FindStandin() == nullptr, "its window is gone");
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseSection();

    Check(LogContains(logPath, "batch 1 name=FsasmLib:IPC:") && LogContains(logPath, "answer=0 refused") &&
              LogContains(logPath, "read offset=0xCC00 size=1024") &&
              LogContains(logPath, "write offset=0xD000 size=8 data=00000000454") &&
              LogContains(logPath, "corrupted kind=1 record=2 done=1") && LogContains(logPath, "vanish"),
          "the log holds the batches, their records and the faults");
    // Finding "hostile 120" but not "hostile 121" shows exactly 120 hostile batches were logged.
    Check(LogContains(logPath, "control 12 42") && LogContains(logPath, "hostile 1 fault=") &&
              LogContains(logPath, "hostile 120 fault=") && !LogContains(logPath, "hostile 121 fault=") &&
              LogContains(logPath, " hostile\n") && LogContains(logPath, "fault=record-field"),
          "the log names every hostile batch and what was done");

    Check(OpenSection(), "the section is created for the loaded stations");
    if (View != nullptr) CheckLoadedStations();
    CloseSection();

    std::printf("%d failed\n", Failures);
    return Failures;
}
