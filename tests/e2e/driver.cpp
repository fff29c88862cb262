// nimbrel_driver: works a running nimbrel.exe from outside, as a user's tools would,
// through window messages only. One run carries out one or more commands separated
// by "+", prints one line per observation and stops at the first command that fails
// (exit code 1; 2 for a usage error).
//
//   title                                  the main window's title
//   wait-title TEXT SECONDS                until the title is TEXT
//   wait-title-has TEXT SECONDS            until the title holds TEXT
//   connect-time TEXT SECONDS              until a simulator window appears, then until the
//                                          title is TEXT; prints the time between the two
//   lists                                  every list: place, headers, row count, first cell
//   rows HEADER                            every row of the list headed HEADER, all cells
//   wait-rows HEADER MIN SECONDS           until that list holds at least MIN rows
//   wait-count HEADER N SECONDS            until it holds exactly N rows
//   wait-cell HEADER ROW COLUMN TEXT SECONDS   until that cell reads TEXT (TEXT* : begins with)
//   key HEADER ROW enter|insert|delete|tab marks ROW (-1: the last) and sends the key
//   chord HEADER KEYS                      presses KEYS (ctrl+s, ...) as real key strokes with
//                                          the main window in front and the focus on the list
//                                          HEADER (- : where the program has it)
//   keys CHORD...                          presses each CHORD (alt+e, f, ...) in turn as real
//                                          key strokes, the main window in front, the focus
//                                          where the program has it: a menu opened by one
//                                          chord takes the next
//   press-every PERIOD_MS SECONDS STOPFILE CHORD...
//                                          presses the chords as keys does, again every
//                                          PERIOD_MS until SECONDS are over or STOPFILE
//                                          exists (a user choosing File > Refresh again
//                                          and again); prints how many rounds it pressed
//   mark HEADER ROW                        marks ROW focused and selected (as the arrow keys do)
//   marks HEADER                           the rows that carry the focus and the selection marks
//   dialog CAPTION SECONDS [ID|ID=TEXT]... [hold=MS] ok|cancel
//                                          waits for the dialog, prints the named fields,
//                                          sets those given a text, presses the button
//                                          and waits until the dialog has gone
//   confirm yes|no SECONDS                 answers the delete confirmation box
//   no-box CAPTION MS                      checks that no window CAPTION opens within MS
//   command ID                             posts a menu command to the main window
//   close                                  posts WM_CLOSE
//   rect                                   the main window's outer rectangle
//   move X Y WIDTH HEIGHT                  moves and sizes the main window
//   focus                                  the header of the list that has the keyboard focus
//   control COMMAND ARGUMENT               a fault switch of the module stand-in
//   wait-simulator SECONDS                 until a simulator window exists
//   wait-gone SECONDS                      until the main window has gone
//   wait-dialog CAPTION SECONDS            waits for the dialog and leaves it open
//   post-quit                              posts WM_QUIT to the program's thread
//   post-destroy                           posts WM_DESTROY to the main window
//   sleep MS
//   empty-window MS                        shows a window with an empty list for MS: the
//                                          baseline of a window program under Wine
//   switch-away MS                         activates a window of the driver's own for MS,
//                                          then the main window again (a user switching programs)
//   minimize-restore MS                    minimizes the main window, restores it after MS
//   take-sections COUNT SECONDS [STOPFILE] holds the sections FsasmLib:IPC:<program pid>:1..COUNT
//                                          for SECONDS (or until STOPFILE exists), as another
//                                          program could
//   error-box SECONDS                      waits for the box "Nimbrel Error": its text, owner,
//                                          whether the main window takes input, where the
//                                          keyboard focus is, how many such boxes are open
//   error-box-ok SECONDS                   presses OK on that box
//   probe-responsive SECONDS PERIOD_MS TIMEOUT_MS [STOPFILE [PAUSEFILE]]
//                                          sends WM_NULL to the main window every PERIOD_MS
//                                          until SECONDS are over (or STOPFILE exists), none
//                                          while PAUSEFILE exists; prints every probe not
//                                          answered within TIMEOUT_MS, then the count and
//                                          the longest wait
//   check-printable TIMEOUT_MS             reads the title and every cell of every list, each
//                                          message bounded by TIMEOUT_MS, and prints every
//                                          text with a byte outside printable ASCII (as \xNN)
//   tab-wait SECONDS                       posts Tab to the focused list and prints how long
//                                          the program took to move the focus on
//   widths                                 every header and cell of every list: its column's
//                                          width and the text's width (LVM_GETSTRINGWIDTH)
//   dialog-offset CAPTION SECONDS HEADER   the dialog's place from the client origin of the
//                                          list HEADER, and its size; leaves it open
//   close-all COUNT SECONDS                until COUNT main windows have shown their first
//                                          title; moves each to a place of its own, then
//                                          posts WM_CLOSE to all at once
//   file-dialog CAPTION SECONDS PATH       fills the file name of the Open or Save dialog
//                                          CAPTION with PATH (a Windows path) and presses OK
//   click CAPTION SECONDS ID               clicks the button ID of the dialog CAPTION
//   type CAPTION SECONDS ID TEXT           replaces the text of field ID of the dialog CAPTION
//                                          as a paste does (a multi-line field hears of it)
//   clipboard                              the clipboard's text
//   drop PATH                              drops the file PATH on the main window
//                                          (WM_DROPFILES, its DROPFILES block placed in the
//                                          program's memory)
//   side-view FILE                         the side view pane's place on the screen and the
//                                          shapes the side view's geometry gives for the
//                                          weather file FILE (a Windows path) in a pane of its
//                                          size at the screen's DPI, in screen pixels, and
//                                          a point of the plot's sky with no layer near it
//   side-click X Y [double]                clicks (or double-clicks) the side view pane at the
//                                          screen point X Y with the real mouse (SendInput)
//   hover X Y                              moves the mouse onto the screen point X Y as a
//                                          user does (SendInput), the main window in front
//   tooltip SECONDS                        until a tooltip of the program shows a text: the
//                                          text, a line at a time ("tooltip none" if none)
//   row-visible HEADER ROW                 whether the row lies wholly inside the list's client
//                                          area (above its scroll bar)
// List texts travel through buffers placed in the program's own memory, since list
// view messages carry pointers.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
// clang-format on

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/simulator_window.h"
#include "sideview/side_view_geometry.h"
#include "tools/module_standin/standin_control.h"
#include "weather/weather_file.h"

namespace {

constexpr int POLL_MS = 20;
constexpr int TEXT_MAX = 256;
constexpr int REMOTE_SIZE = 4096;
constexpr int REMOTE_TEXT_OFFSET = 1024;

HWND MainWindow() { return FindWindowExA(nullptr, nullptr, "Nimbrel", nullptr); }
// The main window, or null after saying "no main window".
HWND FoundMainWindow() {
    HWND main = MainWindow();
    if (main == nullptr) std::printf("no main window\n");
    return main;
}
HWND SimulatorWindow() { return FindWindowExA(nullptr, nullptr, SIMULATOR_WINDOW_CLASS, nullptr); }

// Milliseconds left until deadline (a GetTickCount value), never below 0.
int MsLeft(DWORD deadline) {
    int left = static_cast<int>(deadline - GetTickCount());
    return left > 0 ? left : 0;
}

DWORD DeadlineAfterSeconds(const char* seconds) {
    return GetTickCount() + static_cast<DWORD>(std::atoi(seconds)) * 1000;
}

struct Remote {
    HANDLE Process = nullptr;
    char* Base = nullptr;  // in the target
};

bool OpenRemote(HWND window, Remote* remote) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    remote->Process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (remote->Process == nullptr) return false;
    remote->Base =
        static_cast<char*>(VirtualAllocEx(remote->Process, nullptr, REMOTE_SIZE, MEM_COMMIT, PAGE_READWRITE));
    return remote->Base != nullptr;
}

void CloseRemote(Remote* remote) {
    if (remote->Base) VirtualFreeEx(remote->Process, remote->Base, 0, MEM_RELEASE);
    if (remote->Process) CloseHandle(remote->Process);
    remote->Base = nullptr;
    remote->Process = nullptr;
}

// Header text and width of a column; false past the last column.
bool ColumnHeader(HWND list, Remote* remote, int index, char* text, int* width) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = remote->Base + REMOTE_TEXT_OFFSET;
    column.cchTextMax = TEXT_MAX;
    text[0] = 0;
    char zero[TEXT_MAX] = {};
    WriteProcessMemory(remote->Process, remote->Base + REMOTE_TEXT_OFFSET, zero, sizeof zero, nullptr);
    if (!WriteProcessMemory(remote->Process, remote->Base, &column, sizeof column, nullptr)) return false;
    if (!SendMessageA(list, LVM_GETCOLUMNA, index, reinterpret_cast<LPARAM>(remote->Base))) return false;
    LVCOLUMNA answer = {};
    ReadProcessMemory(remote->Process, remote->Base, &answer, sizeof answer, nullptr);
    ReadProcessMemory(remote->Process, remote->Base + REMOTE_TEXT_OFFSET, text, TEXT_MAX - 1, nullptr);
    text[TEXT_MAX - 1] = 0;
    *width = answer.cx;
    return true;
}

void CellText(HWND list, Remote* remote, int row, int column, char* text) {
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = remote->Base + REMOTE_TEXT_OFFSET;
    item.cchTextMax = TEXT_MAX;
    char zero[TEXT_MAX] = {};
    text[0] = 0;
    WriteProcessMemory(remote->Process, remote->Base + REMOTE_TEXT_OFFSET, zero, sizeof zero, nullptr);
    if (!WriteProcessMemory(remote->Process, remote->Base, &item, sizeof item, nullptr)) return;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(remote->Base));
    ReadProcessMemory(remote->Process, remote->Base + REMOTE_TEXT_OFFSET, text, TEXT_MAX - 1, nullptr);
    text[TEXT_MAX - 1] = 0;
}

int RowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

// The list of the main window whose first column is headed header.
HWND FindList(HWND main, Remote* remote, const char* header) {
    for (HWND list = FindWindowExA(main, nullptr, "SysListView32", nullptr); list != nullptr;
         list = FindWindowExA(main, list, "SysListView32", nullptr)) {
        char text[TEXT_MAX];
        int width = 0;
        if (ColumnHeader(list, remote, 0, text, &width) && std::strcmp(text, header) == 0) return list;
    }
    return nullptr;
}

// Opens the main window's memory and finds the list; prints why when it cannot.
HWND ReachList(const char* header, Remote* remote, bool quiet = false) {
    HWND main = MainWindow();
    if (main == nullptr) {
        if (!quiet) std::printf("no main window\n");
        return nullptr;
    }
    if (!OpenRemote(main, remote)) {
        if (!quiet) std::printf("cannot reach the program's memory\n");
        CloseRemote(remote);
        return nullptr;
    }
    HWND list = FindList(main, remote, header);
    if (list == nullptr) {
        if (!quiet) std::printf("no list %s\n", header);
        CloseRemote(remote);
    }
    return list;
}

void PrintRow(HWND list, Remote* remote, int row, int columns) {
    std::printf("row %d [", row);
    for (int c = 0; c < columns; c++) {
        char text[TEXT_MAX];
        CellText(list, remote, row, c, text);
        std::printf("%s%s", c ? "|" : "", text);
    }
    std::printf("]\n");
}

int ColumnCount(HWND list, Remote* remote) {
    int columns = 0;
    char text[TEXT_MAX];
    int width = 0;
    while (columns < 32 && ColumnHeader(list, remote, columns, text, &width)) columns++;
    return columns;
}

int Title(int, char*[]) {
    HWND main = FoundMainWindow();
    if (main == nullptr) return 1;
    char title[TEXT_MAX] = {};
    GetWindowTextA(main, title, sizeof title);
    std::printf("title [%s]\n", title);
    return 0;
}

bool TitleIs(const char* expected, char* title) {
    title[0] = 0;
    HWND main = MainWindow();
    return main != nullptr && GetWindowTextA(main, title, TEXT_MAX) >= 0 && std::strcmp(title, expected) == 0;
}

// Waits until the title is text (whole) or holds it; prints the title either way.
int WaitForTitle(const char* text, const char* seconds, bool whole) {
    const DWORD start = GetTickCount();
    const DWORD deadline = DeadlineAfterSeconds(seconds);
    char title[TEXT_MAX] = {};
    for (;;) {
        title[0] = 0;
        HWND main = MainWindow();
        if (main != nullptr) GetWindowTextA(main, title, TEXT_MAX);
        if (whole ? std::strcmp(title, text) == 0 : std::strstr(title, text) != nullptr) break;
        if (MsLeft(deadline) == 0) {
            std::printf(whole ? "title [%s], not [%s]\n" : "title [%s], without [%s]\n", title, text);
            return 1;
        }
        Sleep(POLL_MS);
    }
    std::printf("title [%s] after %lu ms\n", title, static_cast<unsigned long>(GetTickCount() - start));
    return 0;
}

int WaitTitle(int, char* argv[]) { return WaitForTitle(argv[0], argv[1], true); }

// wait-title-has TEXT SECONDS: a part of the title is enough where the rest changes (a
// status with the time of day).
int WaitTitleHas(int, char* argv[]) { return WaitForTitle(argv[0], argv[1], false); }

// Polls tightly: the time between the simulator's window and the title is a figure.
int ConnectTime(int, char* argv[]) {
    DWORD deadline = DeadlineAfterSeconds(argv[1]);
    while (SimulatorWindow() == nullptr) {
        if (MsLeft(deadline) == 0) {
            std::printf("no simulator window\n");
            return 1;
        }
        Sleep(2);
    }
    DWORD appeared = GetTickCount();
    char title[TEXT_MAX] = {};
    while (!TitleIs(argv[0], title)) {
        if (MsLeft(deadline) == 0) {
            std::printf("title [%s], not [%s]\n", title, argv[0]);
            return 1;
        }
        Sleep(2);
    }
    std::printf("title [%s]\nconnect-ms %lu\n", title, static_cast<unsigned long>(GetTickCount() - appeared));
    return 0;
}

int Lists(int, char*[]) {
    HWND main = MainWindow();
    Remote remote;
    if (main == nullptr || !OpenRemote(main, &remote)) {
        std::printf("cannot reach the main window\n");
        CloseRemote(&remote);
        return 1;
    }
    int lists = 0;
    for (HWND list = FindWindowExA(main, nullptr, "SysListView32", nullptr); list != nullptr;
         list = FindWindowExA(main, list, "SysListView32", nullptr)) {
        lists++;
        RECT r;
        GetWindowRect(list, &r);
        POINT origin = {r.left, r.top};
        ScreenToClient(main, &origin);
        std::printf("list at %ld,%ld size %ldx%ld columns", origin.x, origin.y, r.right - r.left,
                    r.bottom - r.top);
        char text[TEXT_MAX];
        int width = 0;
        for (int c = 0; c < 16 && ColumnHeader(list, &remote, c, text, &width); c++)
            std::printf(" %s:%d", text, width);
        int rows = RowCount(list);
        std::printf(" rows %d", rows);
        if (rows > 0) {
            CellText(list, &remote, 0, 0, text);
            std::printf(" first [%s]", text);
        }
        std::printf("\n");
    }
    CloseRemote(&remote);
    std::printf("lists %d\n", lists);
    return 0;
}

int Rows(int, char* argv[]) {
    Remote remote;
    HWND list = ReachList(argv[0], &remote);
    if (list == nullptr) return 1;
    int columns = ColumnCount(list, &remote);
    int rows = RowCount(list);
    for (int row = 0; row < rows; row++) PrintRow(list, &remote, row, columns);
    std::printf("rows %s %d\n", argv[0], rows);
    CloseRemote(&remote);
    return 0;
}

// Waits until the row count passes test (exact or at least).
int WaitRowCount(const char* header, int wanted, bool exact, const char* seconds) {
    DWORD deadline = DeadlineAfterSeconds(seconds);
    int rows = -1;
    for (;;) {
        Remote remote;
        HWND list = ReachList(header, &remote, true);
        if (list != nullptr) {
            rows = RowCount(list);
            CloseRemote(&remote);
            if (exact ? rows == wanted : rows >= wanted) {
                std::printf("rows %s %d\n", header, rows);
                return 0;
            }
        }
        if (MsLeft(deadline) == 0) break;
        Sleep(POLL_MS);
    }
    std::printf("rows %s %d, not %s%d\n", header, rows, exact ? "" : "at least ", wanted);
    return 1;
}

int WaitRows(int, char* argv[]) { return WaitRowCount(argv[0], std::atoi(argv[1]), false, argv[2]); }
int WaitCount(int, char* argv[]) { return WaitRowCount(argv[0], std::atoi(argv[1]), true, argv[2]); }

// Exact, or a prefix when pattern ends with '*'.
bool TextMatches(const char* text, const char* pattern) {
    size_t length = std::strlen(pattern);
    if (length > 0 && pattern[length - 1] == '*') return std::strncmp(text, pattern, length - 1) == 0;
    return std::strcmp(text, pattern) == 0;
}

int WaitCell(int, char* argv[]) {
    int row = std::atoi(argv[1]);
    int column = std::atoi(argv[2]);
    DWORD deadline = DeadlineAfterSeconds(argv[4]);
    char text[TEXT_MAX] = {};
    for (;;) {
        Remote remote;
        HWND list = ReachList(argv[0], &remote, true);
        if (list != nullptr) {
            CellText(list, &remote, row, column, text);
            CloseRemote(&remote);
            if (TextMatches(text, argv[3])) {
                std::printf("cell %s %d %d [%s]\n", argv[0], row, column, text);
                return 0;
            }
        }
        if (MsLeft(deadline) == 0) break;
        Sleep(POLL_MS);
    }
    std::printf("cell %s %d %d [%s], not [%s]\n", argv[0], row, column, text, argv[3]);
    return 1;
}

int KeyCode(const char* name) {
    if (std::strcmp(name, "enter") == 0) return VK_RETURN;
    if (std::strcmp(name, "insert") == 0) return VK_INSERT;
    if (std::strcmp(name, "delete") == 0) return VK_DELETE;
    if (std::strcmp(name, "tab") == 0) return VK_TAB;
    return 0;
}

// Marks the row focused and selected, as moving to it with the arrow keys does.
bool MarkRow(HWND list, Remote* remote, int row) {
    LVITEMA item = {};
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    item.state = LVIS_FOCUSED | LVIS_SELECTED;
    return WriteProcessMemory(remote->Process, remote->Base, &item, sizeof item, nullptr) &&
           SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote->Base));
}

int Mark(int, char* argv[]) {
    Remote remote;
    HWND list = ReachList(argv[0], &remote);
    if (list == nullptr) return 1;
    const int row = std::atoi(argv[1]);
    const bool marked = MarkRow(list, &remote, row);
    CloseRemote(&remote);
    std::printf("row %d of %s %s\n", row, argv[0], marked ? "marked" : "not marked");
    return marked ? 0 : 1;
}

int Marks(int, char* argv[]) {
    Remote remote;
    HWND list = ReachList(argv[0], &remote);
    if (list == nullptr) return 1;
    CloseRemote(&remote);
    const LRESULT focused = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
    const LRESULT selected = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    std::printf("marks %s focused %d selected %d\n", argv[0], static_cast<int>(focused),
                static_cast<int>(selected));
    return 0;
}

int Key(int, char* argv[]) {
    int key = KeyCode(argv[2]);
    if (key == 0) {
        std::printf("unknown key %s\n", argv[2]);
        return 2;
    }
    Remote remote;
    HWND list = ReachList(argv[0], &remote);
    if (list == nullptr) return 1;
    int row = std::atoi(argv[1]);
    if (row < 0) row = RowCount(list) - 1;
    LVITEMA item = {};
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    item.state = LVIS_FOCUSED | LVIS_SELECTED;
    bool marked = WriteProcessMemory(remote.Process, remote.Base, &item, sizeof item, nullptr) &&
                  SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote.Base));
    CloseRemote(&remote);
    if (!marked) {
        std::printf("row %d of %s not marked\n", row, argv[0]);
        return 1;
    }
    UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    PostMessageA(list, WM_KEYDOWN, key, 1 | (scan << 16));
    PostMessageA(list, WM_KEYUP, key, 1 | (scan << 16) | 0xC0000000u);
    std::printf("key %s to %s row %d\n", argv[2], argv[0], row);
    return 0;
}

// A key of a chord: a letter or digit, or a name KeyCode knows.
int ChordKeyCode(const char* name, size_t length) {
    if (length == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    char word[16] = {};
    if (length >= sizeof word) return 0;
    std::memcpy(word, name, length);
    if (std::strcmp(word, "ctrl") == 0) return VK_CONTROL;
    if (std::strcmp(word, "shift") == 0) return VK_SHIFT;
    if (std::strcmp(word, "alt") == 0) return VK_MENU;
    if (std::strcmp(word, "down") == 0) return VK_DOWN;
    if (std::strcmp(word, "up") == 0) return VK_UP;
    return KeyCode(word);
}

void AddKey(INPUT* inputs, int* count, int key, bool up) {
    INPUT& input = inputs[(*count)++];
    input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(key);
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
}

// Whether the program's keyboard focus is on the list (null: anywhere in the main window).
bool FocusOn(HWND main, HWND list) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info) && info.hwndFocus != nullptr &&
           (list == nullptr ? GetAncestor(info.hwndFocus, GA_ROOT) == main : info.hwndFocus == list);
}

// Brings the main window to the foreground with the keyboard focus on the list (null: where
// the program has it); true when both hold. It waits up to 5 s: under Wine the main window
// takes no input for about 2 s after a dialog has closed.
bool FocusForKeys(HWND main, HWND list) {
    const DWORD target = GetWindowThreadProcessId(main, nullptr);
    const DWORD own = GetCurrentThreadId();
    // Sharing the program's input state lets this thread place its focus, as a click would.
    const bool attached = AttachThreadInput(own, target, TRUE) != FALSE;
    SetForegroundWindow(main);
    if (list != nullptr) SetFocus(list);
    if (attached) AttachThreadInput(own, target, FALSE);
    const DWORD deadline = GetTickCount() + 5000;
    while (GetForegroundWindow() != main || !FocusOn(main, list)) {
        if (MsLeft(deadline) == 0) return false;
        Sleep(POLL_MS);
    }
    return true;
}

// The keys of a chord such as ctrl+s, at most four; false for a key not known.
bool ReadChord(const char* chord, int (&keys)[4], int* count) {
    *count = 0;
    for (const char* word = chord; *word != 0;) {
        const char* end = std::strchr(word, '+');
        const size_t length = end != nullptr ? static_cast<size_t>(end - word) : std::strlen(word);
        const int key = ChordKeyCode(word, length);
        if (key == 0 || *count == 4) return false;
        keys[(*count)++] = key;
        word += length + (end != nullptr ? 1 : 0);
    }
    return true;
}

// Presses the keys in order and releases them in reverse; the key events SendInput took.
UINT PressChord(const int (&keys)[4], int count, int* inputCount) {
    INPUT inputs[8];
    *inputCount = 0;
    for (int i = 0; i < count; i++) AddKey(inputs, inputCount, keys[i], false);
    for (int i = count - 1; i >= 0; i--) AddKey(inputs, inputCount, keys[i], true);
    return SendInput(static_cast<UINT>(*inputCount), inputs, sizeof(INPUT));
}

// chord HEADER KEYS: real key strokes, as a user types them: the main window in the
// foreground, the keyboard focus on the list HEADER (- : where it is), then each key of
// KEYS (as ctrl+s) pressed in order and released in reverse through SendInput. A posted
// key would carry no Ctrl, and the program's shortcuts read the keyboard's state.
int Chord(int, char* argv[]) {
    int keys[4] = {};
    int count = 0;
    if (!ReadChord(argv[1], keys, &count)) {
        std::printf("chord: cannot press %s\n", argv[1]);
        return 2;
    }
    if (count == 0) {
        std::printf("chord: no keys\n");
        return 2;
    }
    HWND main = FoundMainWindow();
    if (main == nullptr) return 1;
    HWND list = nullptr;
    if (std::strcmp(argv[0], "-") != 0) {
        Remote remote;
        list = ReachList(argv[0], &remote);
        if (list == nullptr) return 1;
        CloseRemote(&remote);
    }
    if (!FocusForKeys(main, list)) {
        std::printf("chord %s not pressed: main window in front %s, focus on %s %s\n", argv[1],
                    GetForegroundWindow() == main ? "yes" : "no", list != nullptr ? argv[0] : "the window",
                    FocusOn(main, list) ? "yes" : "no");
        return 1;
    }
    int inputCount = 0;
    const UINT sent = PressChord(keys, count, &inputCount);
    std::printf("chord %s to %s: %u of %d key events\n", argv[1],
                list != nullptr ? argv[0] : "the main window", sent, inputCount);
    return sent == static_cast<UINT>(inputCount) ? 0 : 1;
}

// keys CHORD...: each chord as chord presses it, one after the other, with a pause between
// them so that a menu the one opens is tracking before the next arrives (Alt+E, then F).
int Keys(int words, char* argv[]) {
    HWND main = FoundMainWindow();
    if (main == nullptr) return 1;
    for (int w = 0; w < words; w++) {
        int keys[4] = {};
        int count = 0;
        if (!ReadChord(argv[w], keys, &count)) {
            std::printf("keys: cannot press %s\n", argv[w]);
            return 2;
        }
        // The first chord needs the window in front; later ones go to the menu it opened.
        if (w == 0 && !FocusForKeys(main, nullptr)) {
            std::printf("keys %s not pressed: main window in front %s\n", argv[w],
                        GetForegroundWindow() == main ? "yes" : "no");
            return 1;
        }
        int inputCount = 0;
        const UINT sent = PressChord(keys, count, &inputCount);
        std::printf("keys %s: %u of %d key events\n", argv[w], sent, inputCount);
        if (sent != static_cast<UINT>(inputCount)) return 1;
        Sleep(150);
    }
    return 0;
}

// press-every PERIOD_MS SECONDS STOPFILE CHORD...: a user pressing the same menu keys again
// and again (Alt+F, R: Refresh): each round brings the main window to the front and presses
// the chords as keys does, a round every PERIOD_MS until SECONDS are over or STOPFILE exists.
// A round whose window would not come to the front within its wait is counted and skipped.
int PressEvery(int words, char* argv[]) {
    const DWORD period = static_cast<DWORD>(std::atoi(argv[0]));
    const DWORD deadline = DeadlineAfterSeconds(argv[1]);
    const char* stopFile = argv[2];
    constexpr int MAX_CHORDS = 4;
    int keys[MAX_CHORDS][4] = {};
    int counts[MAX_CHORDS] = {};
    const int chords = words - 3;
    if (chords > MAX_CHORDS) {
        std::printf("press-every: at most %d chords\n", MAX_CHORDS);
        return 2;
    }
    for (int c = 0; c < chords; c++) {
        if (!ReadChord(argv[3 + c], keys[c], &counts[c]) || counts[c] == 0) {
            std::printf("press-every: cannot press %s\n", argv[3 + c]);
            return 2;
        }
    }
    unsigned rounds = 0, skipped = 0;
    while (MsLeft(deadline) > 0 && GetFileAttributesA(stopFile) == INVALID_FILE_ATTRIBUTES) {
        const DWORD started = GetTickCount();
        HWND main = MainWindow();
        if (main == nullptr) break;
        if (!FocusForKeys(main, nullptr)) {
            ++skipped;
            continue;
        }
        for (int c = 0; c < chords; c++) {
            int inputCount = 0;
            PressChord(keys[c], counts[c], &inputCount);
            Sleep(150);  // the menu the chord opened is tracking before the next one comes
        }
        ++rounds;
        const int rest = static_cast<int>(started + period - GetTickCount());
        if (rest > 0) Sleep(static_cast<DWORD>(rest));
    }
    std::printf("pressed %u rounds, %u skipped\n", rounds, skipped);
    return rounds > 0 ? 0 : 1;
}

HWND WaitTopLevel(const char* caption, DWORD deadline) {
    for (;;) {
        HWND window = FindWindowExA(nullptr, nullptr, "#32770", caption);
        if (window != nullptr && IsWindowVisible(window)) return window;
        if (MsLeft(deadline) == 0) return nullptr;
        Sleep(POLL_MS);
    }
}

bool WaitClosed(HWND window, int ms) {
    DWORD deadline = GetTickCount() + static_cast<DWORD>(ms);
    while (IsWindow(window)) {
        if (MsLeft(deadline) == 0) return false;
        Sleep(POLL_MS);
    }
    return true;
}

void PressButton(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// dialog CAPTION SECONDS [ID|ID=TEXT]... [hold=MS] ok|cancel; argc counts from CAPTION.
int Dialog(int argc, char* argv[]) {
    const char* button = argv[argc - 1];
    int buttonId = std::strcmp(button, "ok") == 0 ? IDOK : std::strcmp(button, "cancel") == 0 ? IDCANCEL : 0;
    if (buttonId == 0) {
        std::printf("dialog: the last word must be ok or cancel\n");
        return 2;
    }
    HWND dialog = WaitTopLevel(argv[0], DeadlineAfterSeconds(argv[1]));
    if (dialog == nullptr) {
        std::printf("no dialog [%s]\n", argv[0]);
        return 1;
    }
    std::printf("dialog [%s]\n", argv[0]);
    int hold = 0;
    for (int i = 2; i < argc - 1; i++) {
        if (std::strncmp(argv[i], "hold=", 5) == 0) {
            hold = std::atoi(argv[i] + 5);
            continue;
        }
        const char* equals = std::strchr(argv[i], '=');
        int id = std::atoi(argv[i]);
        HWND field = GetDlgItem(dialog, id);
        if (field == nullptr) {
            std::printf("no field %d\n", id);
            return 1;
        }
        char text[TEXT_MAX] = {};
        SendMessageA(field, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        std::printf("field %d [%s]%s\n", id, text, IsWindowEnabled(field) ? "" : " locked");
        if (equals != nullptr) SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(equals + 1));
    }
    std::fflush(stdout);
    if (hold > 0) Sleep(hold);
    PressButton(dialog, buttonId);
    if (!WaitClosed(dialog, 10000)) {
        std::printf("dialog still open\n");
        return 1;
    }
    std::printf("dialog closed by %s\n", button);
    return 0;
}

int WaitDialog(int, char* argv[]) {
    if (WaitTopLevel(argv[0], DeadlineAfterSeconds(argv[1])) == nullptr) {
        std::printf("no dialog [%s]\n", argv[0]);
        return 1;
    }
    std::printf("dialog [%s] open\n", argv[0]);
    return 0;
}

// Ends the program's message loops the way a shutdown or another program can: the quit
// message reaches whatever loop runs, a modal dialog's included.
int PostQuit(int, char*[]) {
    HWND main = MainWindow();
    DWORD thread = main != nullptr ? GetWindowThreadProcessId(main, nullptr) : 0;
    if (thread == 0 || !PostThreadMessageA(thread, WM_QUIT, 0, 0)) {
        std::printf("no quit posted\n");
        return 1;
    }
    std::printf("quit posted\n");
    return 0;
}

// A message box's message: its last static text that is not empty (the icon is one too).
void MessageBoxText(HWND box, char (&text)[TEXT_MAX]) {
    text[0] = 0;
    for (HWND child = FindWindowExA(box, nullptr, "Static", nullptr); child != nullptr;
         child = FindWindowExA(box, child, "Static", nullptr)) {
        char candidate[TEXT_MAX] = {};
        GetWindowTextA(child, candidate, sizeof candidate);
        if (candidate[0] != 0) std::memcpy(text, candidate, sizeof text);
    }
}

int Confirm(int, char* argv[]) {
    int id = std::strcmp(argv[0], "yes") == 0 ? IDYES : std::strcmp(argv[0], "no") == 0 ? IDNO : 0;
    if (id == 0) {
        std::printf("confirm: yes or no\n");
        return 2;
    }
    HWND box = WaitTopLevel("Confirm delete!", DeadlineAfterSeconds(argv[1]));
    if (box == nullptr) {
        std::printf("no confirmation box\n");
        return 1;
    }
    char text[TEXT_MAX];
    MessageBoxText(box, text);
    std::printf("box [Confirm delete!] text [%s]\n", text);
    std::fflush(stdout);
    PressButton(box, id);
    if (!WaitClosed(box, 10000)) {
        std::printf("box still open\n");
        return 1;
    }
    std::printf("box answered %s\n", argv[0]);
    return 0;
}

int NoBox(int, char* argv[]) {
    DWORD deadline = GetTickCount() + static_cast<DWORD>(std::atoi(argv[1]));
    HWND window = WaitTopLevel(argv[0], deadline);
    if (window != nullptr) {
        std::printf("window [%s] opened\n", argv[0]);
        PressButton(window, IDCANCEL);
        return 1;
    }
    std::printf("no window [%s]\n", argv[0]);
    return 0;
}

int PostToMain(UINT message, WPARAM first) {
    HWND main = FoundMainWindow();
    if (main == nullptr) return 1;
    return PostMessageA(main, message, first, 0) ? 0 : 1;
}

int Command(int, char* argv[]) {
    std::printf("command %s\n", argv[0]);
    return PostToMain(WM_COMMAND, static_cast<WPARAM>(std::atoi(argv[0])));
}

int Close(int, char*[]) { return PostToMain(WM_CLOSE, 0); }
int PostDestroy(int, char*[]) { return PostToMain(WM_DESTROY, 0); }

int Rect(int, char*[]) {
    HWND main = MainWindow();
    RECT r;
    if (main == nullptr || !GetWindowRect(main, &r)) {
        std::printf("no main window\n");
        return 1;
    }
    std::printf("rect %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return 0;
}

int Move(int, char* argv[]) {
    HWND main = FoundMainWindow();
    if (main == nullptr) return 1;
    int x = std::atoi(argv[0]), y = std::atoi(argv[1]), width = std::atoi(argv[2]),
        height = std::atoi(argv[3]);
    if (!SetWindowPos(main, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE)) {
        std::printf("move refused\n");
        return 1;
    }
    return Rect(0, argv);
}

int Focus(int, char*[]) {
    HWND main = MainWindow();
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (main == nullptr || !GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info)) {
        std::printf("no thread information\n");
        return 1;
    }
    char className[64] = {};
    if (info.hwndFocus != nullptr) GetClassNameA(info.hwndFocus, className, sizeof className);
    if (std::strcmp(className, "SysListView32") != 0) {
        std::printf("focus [%s]\n", className);
        return 0;
    }
    Remote remote;
    char header[TEXT_MAX] = {};
    int width = 0;
    if (OpenRemote(main, &remote)) ColumnHeader(info.hwndFocus, &remote, 0, header, &width);
    CloseRemote(&remote);
    std::printf("focus list [%s]\n", header);
    return 0;
}

int Control(int, char* argv[]) {
    HWND simulator = SimulatorWindow();
    if (simulator == nullptr) {
        std::printf("no simulator window\n");
        return 1;
    }
    UINT message = RegisterWindowMessageA(STANDIN_CONTROL_MESSAGE);
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(simulator, message, static_cast<WPARAM>(std::atoi(argv[0])),
                             static_cast<LPARAM>(std::atoi(argv[1])), SMTO_NORMAL, 10000, &answer)) {
        std::printf("control %s %s: no answer\n", argv[0], argv[1]);
        return 1;
    }
    std::printf("control %s %s answer %lu\n", argv[0], argv[1], static_cast<unsigned long>(answer));
    return answer != 0 ? 0 : 1;
}

int WaitSimulator(int, char* argv[]) {
    DWORD deadline = DeadlineAfterSeconds(argv[0]);
    while (SimulatorWindow() == nullptr) {
        if (MsLeft(deadline) == 0) {
            std::printf("no simulator window\n");
            return 1;
        }
        Sleep(POLL_MS);
    }
    std::printf("simulator window\n");
    return 0;
}

int WaitGone(int, char* argv[]) {
    DWORD deadline = DeadlineAfterSeconds(argv[0]);
    while (MainWindow() != nullptr) {
        if (MsLeft(deadline) == 0) {
            std::printf("main window still there\n");
            return 1;
        }
        Sleep(POLL_MS);
    }
    std::printf("main window gone\n");
    return 0;
}

int SleepMs(int, char* argv[]) {
    Sleep(static_cast<DWORD>(std::atoi(argv[0])));
    return 0;
}

int EmptyWindow(int, char* argv[]) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND window = CreateWindowA("STATIC", "baseline", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 905, 594,
                                nullptr, nullptr, instance, nullptr);
    CreateWindowA(WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 400, 300, window, nullptr,
                  instance, nullptr);
    DWORD deadline = GetTickCount() + static_cast<DWORD>(std::atoi(argv[0]));
    MSG message;
    while (static_cast<int32_t>(deadline - GetTickCount()) > 0) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(POLL_MS);
    }
    DestroyWindow(window);
    return 0;
}

// A window procedure that leaves everything to the default: the driver's "other program".
LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

void PumpFor(int ms) {
    DWORD deadline = GetTickCount() + static_cast<DWORD>(ms);
    MSG message;
    while (MsLeft(deadline) > 0) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(POLL_MS);
    }
}

int SwitchAway(int, char* argv[]) {
    HWND main = FoundMainWindow();
    if (main == nullptr) return 1;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "NimbrelDriverOther";
    RegisterClassA(&windowClass);
    HWND other = CreateWindowA("NimbrelDriverOther", "other program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50,
                               50, 300, 200, nullptr, nullptr, instance, nullptr);
    SetForegroundWindow(other);
    SetActiveWindow(other);
    PumpFor(std::atoi(argv[0]));
    std::printf("other program active: %s\n", GetForegroundWindow() == other ? "yes" : "no");
    SetForegroundWindow(main);
    PumpFor(500);
    std::printf("main window active again: %s\n", GetForegroundWindow() == main ? "yes" : "no");
    DestroyWindow(other);
    return 0;
}

int MinimizeRestore(int, char* argv[]) {
    HWND main = FoundMainWindow();
    if (main == nullptr) return 1;
    ShowWindowAsync(main, SW_MINIMIZE);
    Sleep(static_cast<DWORD>(std::atoi(argv[0])));
    std::printf("minimized: %s\n", IsIconic(main) ? "yes" : "no");
    ShowWindowAsync(main, SW_RESTORE);
    Sleep(500);
    std::printf("restored: %s\n", IsIconic(main) ? "no" : "yes");
    return 0;
}

int TakeSections(int words, char* argv[]) {
    HWND main = MainWindow();
    DWORD pid = 0;
    if (main == nullptr || GetWindowThreadProcessId(main, &pid) == 0) {
        std::printf("no main window\n");
        return 1;
    }
    const int count = std::atoi(argv[0]);
    int taken = 0;
    for (int number = 1; number <= count; number++) {
        char name[64];
        std::snprintf(name, sizeof name, "FsasmLib:IPC:%lX:%X", static_cast<unsigned long>(pid),
                      static_cast<unsigned>(number));
        if (CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SIMULATOR_SECTION_SIZE,
                               name) != nullptr)
            taken++;
    }
    std::printf("sections taken %d of %d\n", taken, count);
    std::fflush(stdout);
    // Held until the time is over or the stop file exists: killing the Wine launcher of
    // this program does not always end the program itself.
    DWORD deadline = DeadlineAfterSeconds(argv[1]);
    while (MsLeft(deadline) > 0) {
        if (words > 2 && GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES) break;
        Sleep(POLL_MS);
    }
    std::printf("sections released\n");
    return 0;
}

struct ErrorBoxes {
    HWND First;
    int Count;
};

BOOL CALLBACK CountErrorBox(HWND window, LPARAM context) {
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    auto* boxes = reinterpret_cast<ErrorBoxes*>(context);
    if (IsWindowVisible(window) && std::strcmp(caption, "Nimbrel Error") == 0) {
        if (boxes->First == nullptr) boxes->First = window;
        boxes->Count++;
    }
    return TRUE;
}

int ErrorBox(int, char* argv[]) {
    HWND box = WaitTopLevel("Nimbrel Error", DeadlineAfterSeconds(argv[0]));
    if (box == nullptr) {
        std::printf("no error box\n");
        return 1;
    }
    char text[TEXT_MAX];
    MessageBoxText(box, text);
    HWND main = MainWindow();
    HWND owner = GetWindow(box, GW_OWNER);
    ErrorBoxes boxes = {nullptr, 0};
    EnumWindows(CountErrorBox, reinterpret_cast<LPARAM>(&boxes));
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    const char* focus = "none";
    if (GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info) && info.hwndFocus != nullptr)
        focus = GetAncestor(info.hwndFocus, GA_ROOT) == box ? "box" : "elsewhere";
    std::printf("error box [%s] owner %s\n", text,
                owner == nullptr ? "none"
                : owner == main  ? "main"
                                 : "other");
    std::printf("main window %s\n", main != nullptr && IsWindowEnabled(main) ? "enabled" : "disabled");
    std::printf("focus in %s\n", focus);
    std::printf("error boxes %d\n", boxes.Count);
    return 0;
}

int ErrorBoxOk(int, char* argv[]) {
    HWND box = WaitTopLevel("Nimbrel Error", DeadlineAfterSeconds(argv[0]));
    if (box == nullptr) {
        std::printf("no error box\n");
        return 1;
    }
    PressButton(box, IDOK);
    if (!WaitClosed(box, 10000)) {
        std::printf("error box still open\n");
        return 1;
    }
    std::printf("error box closed\n");
    return 0;
}

// ---- checks against a program under attack ------------------------------------------
// These never block on the program: every message to it has a time-out, so they go on
// reporting while it hangs.

bool SendTimed(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeoutMs, LRESULT* result) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window, message, wparam, lparam, SMTO_NORMAL, timeoutMs, &answer)) return false;
    *result = static_cast<LRESULT>(answer);
    return true;
}

int ProbeResponsive(int words, char* argv[]) {
    const DWORD start = GetTickCount();
    const DWORD deadline = DeadlineAfterSeconds(argv[0]);
    const DWORD period = static_cast<DWORD>(std::atoi(argv[1]));
    const DWORD timeout = static_cast<DWORD>(std::atoi(argv[2]));
    const char* stopFile = words > 3 ? argv[3] : nullptr;
    // While a scenario takes a screenshot: the capture holds the X server, and a program
    // whose X calls wait meanwhile is slowed by the harness, not by itself.
    const char* pauseFile = words > 4 ? argv[4] : nullptr;
    unsigned probes = 0, slow = 0, paused = 0;
    DWORD longest = 0, longestAt = 0;
    // A stall: from the first probe of a row that went unanswered until the window
    // answered again. The time-out caps each wait; a stall shows how long it really was.
    DWORD stallStart = 0, longestStall = 0, longestStallAt = 0;
    bool stalled = false;
    bool gone = false;
    while (MsLeft(deadline) > 0) {
        if (stopFile != nullptr && GetFileAttributesA(stopFile) != INVALID_FILE_ATTRIBUTES) break;
        if (pauseFile != nullptr && GetFileAttributesA(pauseFile) != INVALID_FILE_ATTRIBUTES) {
            ++paused;
            stalled = false;  // a stall's length is unknown across the pause
            Sleep(period);
            continue;
        }
        HWND main = MainWindow();
        const DWORD sent = GetTickCount();
        if (main == nullptr) {
            std::printf("probe at %.1f s: no main window\n", (sent - start) / 1000.0);
            gone = true;
            break;
        }
        LRESULT ignored = 0;
        const bool answered = SendTimed(main, WM_NULL, 0, 0, timeout, &ignored);
        const DWORD waited = GetTickCount() - sent;
        ++probes;
        if (waited > longest) {
            longest = waited;
            longestAt = sent - start;
        }
        const DWORD now = GetTickCount();
        if (!answered && !stalled) {
            stalled = true;
            stallStart = sent;
        }
        const DWORD stall = stalled ? now - stallStart : waited;
        if (stall > longestStall) {
            longestStall = stall;
            longestStallAt = (stalled ? stallStart : sent) - start;
        }
        if (answered) stalled = false;
        if (!answered || waited > timeout) {
            ++slow;
            std::printf("slow probe at %.1f s (tick %lu): %lu ms%s\n", (sent - start) / 1000.0,
                        static_cast<unsigned long>(sent), static_cast<unsigned long>(waited),
                        answered ? "" : " (no answer)");
            std::fflush(stdout);
        }
        const int rest = static_cast<int>(sent + period - GetTickCount());
        if (rest > 0) Sleep(static_cast<DWORD>(rest));
    }
    std::printf("probes %u slow %u longest-ms %lu at %.1f s longest-stall-ms %lu at %.1f s paused %u\n",
                probes, slow, static_cast<unsigned long>(longest), longestAt / 1000.0,
                static_cast<unsigned long>(longestStall), longestStallAt / 1000.0, paused);
    return slow == 0 && !gone ? 0 : 1;
}

// The bytes of text outside printable ASCII (0x20 to 0x7E); 0 when there are none.
int NonPrintable(const char* text) {
    int bad = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
        bad += *c < 0x20 || *c > 0x7E;
    return bad;
}

// The text with every byte outside printable ASCII written as \xNN, so a line shows
// exactly what was read.
void PrintEscaped(const char* text) {
    std::printf("[");
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        if (*c < 0x20 || *c > 0x7E || *c == '\\') {
            std::printf("\\x%02X", *c);
        } else {
            std::putchar(*c);
        }
    }
    std::printf("]");
}

// Reads a list view item or column text into text through the program's memory.
bool RemoteTextTimed(HWND list, Remote* remote, UINT message, WPARAM index, const void* request, size_t size,
                     DWORD timeoutMs, char* text) {
    char zero[TEXT_MAX] = {};
    text[0] = 0;
    WriteProcessMemory(remote->Process, remote->Base + REMOTE_TEXT_OFFSET, zero, sizeof zero, nullptr);
    if (!WriteProcessMemory(remote->Process, remote->Base, request, size, nullptr)) return false;
    LRESULT result = 0;
    if (!SendTimed(list, message, index, reinterpret_cast<LPARAM>(remote->Base), timeoutMs, &result))
        return false;
    ReadProcessMemory(remote->Process, remote->Base + REMOTE_TEXT_OFFSET, text, TEXT_MAX - 1, nullptr);
    text[TEXT_MAX - 1] = 0;
    return message != LVM_GETCOLUMNA || result != 0;
}

int CheckPrintable(int, char* argv[]) {
    const DWORD timeout = static_cast<DWORD>(std::atoi(argv[0]));
    HWND main = MainWindow();
    Remote remote;
    if (main == nullptr || !OpenRemote(main, &remote)) {
        std::printf("cannot reach the main window\n");
        CloseRemote(&remote);
        return 1;
    }
    int bad = 0, cells = 0, unanswered = 0, lists = 0;
    char title[TEXT_MAX] = {};
    GetWindowTextA(main, title, sizeof title);
    if (NonPrintable(title) > 0) {
        ++bad;
        std::printf("bad title ");
        PrintEscaped(title);
        std::printf("\n");
    }
    for (HWND list = FindWindowExA(main, nullptr, "SysListView32", nullptr); list != nullptr;
         list = FindWindowExA(main, list, "SysListView32", nullptr)) {
        ++lists;
        char header[TEXT_MAX] = "?";
        int columns = 0;
        for (; columns < 32; ++columns) {
            LVCOLUMNA column = {};
            column.mask = LVCF_TEXT;
            column.pszText = remote.Base + REMOTE_TEXT_OFFSET;
            column.cchTextMax = TEXT_MAX;
            char text[TEXT_MAX];
            if (!RemoteTextTimed(list, &remote, LVM_GETCOLUMNA, columns, &column, sizeof column, timeout,
                                 text))
                break;
            if (columns == 0) std::memcpy(header, text, sizeof header);
        }
        LRESULT rows = 0;
        if (columns == 0 || !SendTimed(list, LVM_GETITEMCOUNT, 0, 0, timeout, &rows)) {
            ++unanswered;
            continue;
        }
        for (int row = 0; row < rows; ++row) {
            for (int c = 0; c < columns; ++c) {
                LVITEMA item = {};
                item.iSubItem = c;
                item.pszText = remote.Base + REMOTE_TEXT_OFFSET;
                item.cchTextMax = TEXT_MAX;
                char text[TEXT_MAX];
                if (!RemoteTextTimed(list, &remote, LVM_GETITEMTEXTA, row, &item, sizeof item, timeout,
                                     text)) {
                    ++unanswered;
                    continue;
                }
                ++cells;
                if (NonPrintable(text) == 0) continue;
                ++bad;
                std::printf("bad cell %s %d %d ", header, row, c);
                PrintEscaped(text);
                std::printf("\n");
            }
        }
    }
    CloseRemote(&remote);
    std::printf("printable lists %d cells %d bad %d unanswered %d\n", lists, cells, bad, unanswered);
    return bad == 0 ? 0 : 1;
}

// Posts Tab to the window that has the keyboard focus in the program's thread and waits
// until the focus has moved. It only posts and reads the thread's state, so a program
// that takes no message does not hold the driver up: the wait is the program's.
int TabWait(int, char* argv[]) {
    HWND main = MainWindow();
    DWORD thread = main != nullptr ? GetWindowThreadProcessId(main, nullptr) : 0;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (thread == 0 || !GetGUIThreadInfo(thread, &info) || info.hwndFocus == nullptr) {
        std::printf("no focused window\n");
        return 1;
    }
    const HWND before = info.hwndFocus;
    const DWORD start = GetTickCount();
    const DWORD deadline = DeadlineAfterSeconds(argv[0]);
    UINT scan = MapVirtualKeyA(VK_TAB, MAPVK_VK_TO_VSC);
    PostMessageA(before, WM_KEYDOWN, VK_TAB, 1 | (scan << 16));
    PostMessageA(before, WM_KEYUP, VK_TAB, 1 | (scan << 16) | 0xC0000000u);
    for (;;) {
        if (GetGUIThreadInfo(thread, &info) && info.hwndFocus != nullptr && info.hwndFocus != before) {
            std::printf("tab handled after %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));
            return 0;
        }
        if (MsLeft(deadline) == 0) {
            std::printf("tab not handled within %s s\n", argv[0]);
            return 1;
        }
        Sleep(POLL_MS / 2);
    }
}

// ---- DPI, dialogs' places and several instances.

// Width in pixels of text in the list's own font; the text travels through the target.
int StringWidth(HWND list, Remote* remote, const char* text) {
    char buffer[TEXT_MAX] = {};
    std::strncpy(buffer, text, TEXT_MAX - 1);
    if (!WriteProcessMemory(remote->Process, remote->Base + REMOTE_TEXT_OFFSET, buffer, sizeof buffer,
                            nullptr))
        return -1;
    return static_cast<int>(SendMessageA(list, LVM_GETSTRINGWIDTHA, 0,
                                         reinterpret_cast<LPARAM>(remote->Base + REMOTE_TEXT_OFFSET)));
}

// The DPI the program's main window works in, where the system can tell (looked up at run
// time: the call is newer than the oldest Windows the driver runs on).
int WindowDpi(HWND window) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    HMODULE user = GetModuleHandleA("user32.dll");
    auto call = user ? reinterpret_cast<GetDpiForWindowCall>(
                           reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")))
                     : nullptr;
    return call ? static_cast<int>(call(window)) : 0;
}

// Lines "width HEADER COLUMN ROW COLUMN-WIDTH TEXT-WIDTH [TEXT]"; ROW is h for the header.
int Widths(int, char*[]) {
    HWND main = MainWindow();
    Remote remote;
    if (main == nullptr || !OpenRemote(main, &remote)) {
        std::printf("cannot reach the main window\n");
        CloseRemote(&remote);
        return 1;
    }
    HDC screen = GetDC(nullptr);
    std::printf("dpi window %d screen %d\n", WindowDpi(main), GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    for (HWND list = FindWindowExA(main, nullptr, "SysListView32", nullptr); list != nullptr;
         list = FindWindowExA(main, list, "SysListView32", nullptr)) {
        char name[TEXT_MAX];
        int width = 0;
        if (!ColumnHeader(list, &remote, 0, name, &width)) continue;
        int columns = ColumnCount(list, &remote);
        int rows = RowCount(list);
        for (int c = 0; c < columns; c++) {
            char text[TEXT_MAX];
            ColumnHeader(list, &remote, c, text, &width);
            std::printf("width %s %d h %d %d [%s]\n", name, c, width, StringWidth(list, &remote, text), text);
            for (int row = 0; row < rows; row++) {
                CellText(list, &remote, row, c, text);
                std::printf("width %s %d %d %d %d [%s]\n", name, c, row, width,
                            StringWidth(list, &remote, text), text);
            }
        }
    }
    CloseRemote(&remote);
    return 0;
}

int DialogOffset(int, char* argv[]) {
    HWND dialog = WaitTopLevel(argv[0], DeadlineAfterSeconds(argv[1]));
    if (dialog == nullptr) {
        std::printf("no dialog [%s]\n", argv[0]);
        return 1;
    }
    Remote remote;
    HWND list = ReachList(argv[2], &remote);
    if (list == nullptr) return 1;
    CloseRemote(&remote);
    RECT box;
    GetWindowRect(dialog, &box);
    POINT origin = {0, 0};
    ClientToScreen(list, &origin);
    std::printf("dialog-offset %ld %ld size %ld %ld\n", box.left - origin.x, box.top - origin.y,
                box.right - box.left, box.bottom - box.top);
    return 0;
}

struct MainWindows {
    HWND Windows[32];
    int Count;
    int Titled;  // those whose title shows the first refresh has run
};

BOOL CALLBACK CollectMainWindow(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<MainWindows*>(data);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, "Nimbrel") != 0 || found->Count >= 32) return TRUE;
    found->Windows[found->Count++] = window;
    char title[TEXT_MAX] = {};
    GetWindowTextA(window, title, sizeof title);
    if (std::strncmp(title, "Cumora: ", 8) == 0) found->Titled++;
    return TRUE;
}

int CloseAll(int, char* argv[]) {
    int wanted = std::atoi(argv[0]);
    DWORD deadline = DeadlineAfterSeconds(argv[1]);
    MainWindows found = {};
    for (;;) {
        found = {};
        EnumWindows(CollectMainWindow, reinterpret_cast<LPARAM>(&found));
        if (found.Titled >= wanted) break;
        if (MsLeft(deadline) == 0) {
            std::printf("%d main windows with a title, not %d\n", found.Titled, wanted);
            return 1;
        }
        Sleep(POLL_MS);
    }
    // Each window to a place of its own first, so that every instance has a new placement to store.
    for (int i = 0; i < found.Count; i++)
        SetWindowPos(found.Windows[i], nullptr, 20 + 24 * i, 20 + 16 * i, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int i = 0; i < found.Count; i++) PostMessageA(found.Windows[i], WM_CLOSE, 0, 0);
    std::printf("closed %d\n", found.Count);
    return 0;
}

// ---- keeping and restoring weather ---------------------------------------------------

// UTF-8 of a Windows text, for printing.
void PrintWide(const wchar_t* text) {
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8 - 1, nullptr, nullptr);
    std::printf("%s", utf8);
}

struct FileNameSearch {
    HWND Preferred;
    HWND Any;
};

BOOL CALLBACK FindFileNameEdit(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<FileNameSearch*>(context);
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpiA(className, "Edit") != 0 || !IsWindowVisible(window)) return TRUE;
    const int id = GetDlgCtrlID(window);
    const int parentId = GetDlgCtrlID(GetParent(window));
    if ((id == 0x480 || parentId == 0x47C) && search->Preferred == nullptr) search->Preferred = window;
    if (search->Any == nullptr) search->Any = window;
    return TRUE;
}

BOOL CALLBACK PrintChild(HWND window, LPARAM) {
    char className[32] = {}, text[64] = {};
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, text, sizeof text);
    std::printf("  child id=0x%X class=%s visible=%d text=[%s]\n", GetDlgCtrlID(window), className,
                IsWindowVisible(window) ? 1 : 0, text);
    return TRUE;
}

int FileDialog(int, char* argv[]) {
    HWND dialog = WaitTopLevel(argv[0], DeadlineAfterSeconds(argv[1]));
    if (dialog == nullptr) {
        std::printf("no file dialog [%s]\n", argv[0]);
        return 1;
    }
    // The file name: the dialog's visible Edit (in the combo box 0x47C, or 0x480).
    FileNameSearch search = {nullptr, nullptr};
    EnumChildWindows(dialog, FindFileNameEdit, reinterpret_cast<LPARAM>(&search));
    HWND name = search.Preferred != nullptr ? search.Preferred : search.Any;
    if (name == nullptr) {
        std::printf("no file name field; children:\n");
        EnumChildWindows(dialog, PrintChild, 0);
        return 1;
    }
    wchar_t path[1024] = {};
    MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, path, 1024);
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path));
    std::printf("file dialog [%s] file [%s]\n", argv[0], argv[2]);
    std::fflush(stdout);
    PressButton(dialog, IDOK);
    if (!WaitClosed(dialog, 10000)) {
        std::printf("file dialog still open\n");
        return 1;
    }
    std::printf("file dialog closed\n");
    return 0;
}

// The control argv[2] of the window titled argv[0], waited for up to argv[1] seconds;
// null, said as "no WHAT ID in [TITLE]", when either is missing.
HWND WaitDialogItem(char* argv[], const char* what) {
    HWND dialog = WaitTopLevel(argv[0], DeadlineAfterSeconds(argv[1]));
    HWND item = dialog != nullptr ? GetDlgItem(dialog, std::atoi(argv[2])) : nullptr;
    if (item == nullptr) std::printf("no %s %s in [%s]\n", what, argv[2], argv[0]);
    return item;
}

int Click(int, char* argv[]) {
    HWND button = WaitDialogItem(argv, "button");
    if (button == nullptr) return 1;
    SendMessageA(button, BM_CLICK, 0, 0);
    std::printf("clicked %s%s\n", argv[2], IsWindowEnabled(button) ? "" : " (disabled)");
    return 0;
}

int Type(int, char* argv[]) {
    HWND field = WaitDialogItem(argv, "field");
    if (field == nullptr) return 1;
    wchar_t text[1024] = {};
    MultiByteToWideChar(CP_UTF8, 0, argv[3], -1, text, 1024);
    SendMessageW(field, EM_SETSEL, 0, -1);
    SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
    std::printf("typed %s [%s]\n", argv[2], argv[3]);
    return 0;
}

int Clipboard(int, char*[]) {
    if (!OpenClipboard(nullptr)) {
        std::printf("no clipboard\n");
        return 1;
    }
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t* text = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    std::printf("clipboard [");
    if (text != nullptr) PrintWide(text);
    std::printf("]\n");
    if (text != nullptr) GlobalUnlock(data);
    CloseClipboard();
    return text != nullptr ? 0 : 1;
}

// A DROPFILES block as the shell makes it: the header, then the wide path and two NULs.
int Drop(int, char* argv[]) {
    HWND main = MainWindow();
    Remote remote;
    if (main == nullptr || !OpenRemote(main, &remote)) {
        std::printf("no main window\n");
        CloseRemote(&remote);
        return 1;
    }
    char block[REMOTE_SIZE] = {};
    DROPFILES* header = reinterpret_cast<DROPFILES*>(block);
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    wchar_t* path = reinterpret_cast<wchar_t*>(block + sizeof(DROPFILES));
    const int room = static_cast<int>((sizeof block - sizeof(DROPFILES)) / sizeof(wchar_t)) - 2;
    MultiByteToWideChar(CP_UTF8, 0, argv[0], -1, path, room);
    // The program frees the drop (DragFinish): the block is not freed here.
    const bool placed = WriteProcessMemory(remote.Process, remote.Base, block, sizeof block, nullptr);
    const bool posted = placed && PostMessageA(main, WM_DROPFILES, reinterpret_cast<WPARAM>(remote.Base), 0);
    CloseHandle(remote.Process);
    std::printf("drop [%s] %s\n", argv[0], posted ? "posted" : "failed");
    return posted ? 0 : 1;
}

HWND SideViewPane() {
    HWND main = MainWindow();
    return main != nullptr ? FindWindowExA(main, nullptr, "NimbrelSideView", nullptr) : nullptr;
}

const char* const SHAPE_NAMES[] = {"tick",          "label", "haze",       "wind-band", "cloud",
                                   "precipitation", "icing", "turbulence", "freezing",  "temperature",
                                   "dew-point",     "barb",  "caption",    "no-weather"};

// Kept out of the stack: the layout is about 19 KB.
SideViewLayout SideLayout;

int SideView(int, char* argv[]) {
    HWND pane = SideViewPane();
    if (pane == nullptr) {
        std::printf("no side view\n");
        return 1;
    }
    static char text[WEATHER_FILE_MAX_SIZE + 1];
    FILE* file = std::fopen(argv[0], "rb");
    const size_t size = file != nullptr ? std::fread(text, 1, WEATHER_FILE_MAX_SIZE, file) : 0;
    if (file != nullptr) std::fclose(file);
    static WeatherBlock block;
    static WeatherFileReport report;
    WeatherFileSource source;
    if (size == 0 || !ReadWeatherFile(text, size, block, source, report)) {
        std::printf("cannot read the weather file %s\n", argv[0]);
        return 1;
    }
    RECT client;
    GetClientRect(pane, &client);
    POINT origin = {0, 0};
    ClientToScreen(pane, &origin);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    BuildSideView(block, {client.right, client.bottom, dpi}, &SideLayout);
    std::printf("pane %ld %ld %ld %ld dpi %d visible %d\n", origin.x, origin.y, client.right, client.bottom,
                dpi, IsWindowVisible(pane) ? 1 : 0);
    const SideRect& plot = SideLayout.Plot;
    std::printf("plot %ld %ld %ld %ld\n", origin.x + plot.Left, origin.y + plot.Top, origin.x + plot.Right,
                origin.y + plot.Bottom);
    for (int32_t i = 0; i < SideLayout.Count; i++) {
        const SideShape& shape = SideLayout.Shapes[i];
        std::printf("shape %d %s %d %d %ld %ld %ld %ld %ld %ld %ld %ld\n", static_cast<int>(i),
                    SHAPE_NAMES[shape.Kind], static_cast<int>(shape.List), static_cast<int>(shape.Row),
                    origin.x + shape.Box.Left, origin.y + shape.Box.Top, origin.x + shape.Box.Right,
                    origin.y + shape.Box.Bottom, origin.x + shape.From.X, origin.y + shape.From.Y,
                    origin.x + shape.To.X, origin.y + shape.To.Y);
    }
    // Sky: down the plot's middle, the middle of the first run of points with no layer
    // within SKY_MARGIN pixels around them, where the mouse finds nothing to tell of.
    constexpr int32_t SKY_MARGIN = 4;
    const int32_t middle = (plot.Left + plot.Right) / 2;
    int32_t runTop = -1, runBottom = -1;
    for (int32_t y = plot.Top + SKY_MARGIN; y < plot.Bottom - SKY_MARGIN; y++) {
        bool empty = true;
        for (int32_t dy = -SKY_MARGIN; dy <= SKY_MARGIN && empty; dy++)
            for (int32_t dx = -SKY_MARGIN; dx <= SKY_MARGIN && empty; dx++) {
                ListKind list = LIST_NONE;
                int32_t row = -1;
                empty = !SideViewHitTest(SideLayout, middle + dx, y + dy, &list, &row);
            }
        if (empty) {
            if (runTop < 0) runTop = y;
            runBottom = y;
        } else if (runTop >= 0) {
            break;
        }
    }
    if (runTop >= 0) std::printf("sky %ld %ld\n", origin.x + middle, origin.y + (runTop + runBottom) / 2);
    return 0;
}

// The real mouse moved onto the screen point x y through SendInput, as a user's hand moves
// it (a posted WM_MOUSEMOVE would leave the cursor elsewhere, and the pane goes by where the
// cursor is). Two moves, the last onto the point, so the window under it hears of the mouse
// there even when the cursor already stood on it. The moves SendInput took; the cursor is
// then at the point (waited for up to 2 s) or cursor says where it is.
UINT MoveMouseTo(int x, int y, POINT* cursor) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const int steps[2][2] = {{x > 0 ? x - 1 : x + 1, y}, {x, y}};
    UINT sent = 0;
    for (const auto& step : steps) {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        // Absolute moves run 0 to 65535 over the screen: the ceiling lands on the pixel itself.
        input.mi.dx = static_cast<LONG>((static_cast<long long>(step[0]) * 65536 + width - 1) / width);
        input.mi.dy = static_cast<LONG>((static_cast<long long>(step[1]) * 65536 + height - 1) / height);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        sent += SendInput(1, &input, sizeof input);
        Sleep(50);
    }
    const DWORD deadline = GetTickCount() + 2000;
    while (GetCursorPos(cursor) && (cursor->x != x || cursor->y != y) && MsLeft(deadline) > 0) Sleep(POLL_MS);
    return sent;
}

bool OnScreen(const char* verb, int x, int y) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (x >= 0 && y >= 0 && x < width && y < height) return true;
    std::printf("%s: %d %d is off the %dx%d screen\n", verb, x, y, width, height);
    return false;
}

// side-click X Y [double]: the real left button pressed and let go (twice for a double-click,
// within the system's double-click time) at the screen point X Y, the main window in front,
// as a user clicks: a pane covered by another window, or one whose class takes no
// double-clicks, fails it.
int SideClick(int words, char* argv[]) {
    HWND pane = SideViewPane();
    HWND main = FoundMainWindow();
    if (pane == nullptr || main == nullptr) {
        std::printf("no side view\n");
        return 1;
    }
    const int x = std::atoi(argv[0]), y = std::atoi(argv[1]);
    if (!OnScreen("side-click", x, y)) return 2;
    const bool inFront = FocusForKeys(main, nullptr);
    POINT cursor = {};
    UINT sent = MoveMouseTo(x, y, &cursor);
    // Before the clicks: a double-click opens a dialog over the pane.
    const bool onPane = WindowFromPoint(cursor) == pane;
    const bool twice = words > 2 && std::strcmp(argv[2], "double") == 0;
    INPUT clicks[4] = {};
    const int presses = twice ? 4 : 2;
    for (int i = 0; i < presses; i++) {
        clicks[i].type = INPUT_MOUSE;
        clicks[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    }
    sent += SendInput(static_cast<UINT>(presses), clicks, sizeof(INPUT));
    // Answered once the clicks are handled.
    SendMessageA(pane, WM_NULL, 0, 0);
    Sleep(50);
    SendMessageA(pane, WM_NULL, 0, 0);
    POINT client = cursor;
    ScreenToClient(pane, &client);
    std::printf("%s %ld %ld: %u of %d inputs, main window in front %s, over the side view %s\n",
                twice ? "double-clicked" : "clicked", client.x, client.y, sent, 2 + presses,
                inFront ? "yes" : "no", onPane ? "yes" : "no");
    return sent == static_cast<UINT>(2 + presses) && onPane ? 0 : 1;
}

// hover X Y: the real mouse moved onto the screen point X Y through SendInput (MoveMouseTo),
// the main window in front.
int Hover(int, char* argv[]) {
    HWND main = FoundMainWindow();
    if (main == nullptr) return 1;
    const bool inFront = FocusForKeys(main, nullptr);
    const int x = std::atoi(argv[0]), y = std::atoi(argv[1]);
    if (!OnScreen("hover", x, y)) return 2;
    POINT cursor = {};
    const UINT sent = MoveMouseTo(x, y, &cursor);
    HWND under = WindowFromPoint(cursor);
    const bool onPane = under != nullptr && under == SideViewPane();
    std::printf(
        "hover %d %d: %u of 2 moves, main window in front %s, cursor at %ld %ld, over the side view %s\n", x,
        y, sent, inFront ? "yes" : "no", cursor.x, cursor.y, onPane ? "yes" : "no");
    return sent == 2 && cursor.x == x && cursor.y == y ? 0 : 1;
}

struct TipSearch {
    DWORD Process;
    HWND Found;
    char Text[2048];
};

// The first visible tooltip window of the program that has a text.
BOOL CALLBACK FindShownTip(HWND window, LPARAM data) {
    TipSearch* search = reinterpret_cast<TipSearch*>(data);
    char name[64] = {};
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->Process || !IsWindowVisible(window)) return TRUE;
    if (GetClassNameA(window, name, sizeof name) == 0 || lstrcmpiA(name, TOOLTIPS_CLASSA) != 0) return TRUE;
    // The tip's text is the control's own: GetWindowText would read an empty caption.
    DWORD_PTR length = 0;
    search->Text[0] = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof search->Text, reinterpret_cast<LPARAM>(search->Text),
                             SMTO_ABORTIFHUNG, 1000, &length) ||
        length == 0)
        return TRUE;
    search->Text[sizeof search->Text - 1] = 0;
    search->Found = window;
    return FALSE;
}

// tooltip SECONDS: until one of the program's tooltips shows a text (up to SECONDS): the
// wait, then the text a line at a time; "tooltip none" when none did.
int Tooltip(int, char* argv[]) {
    HWND main = FoundMainWindow();
    if (main == nullptr) return 1;
    static TipSearch search;
    search = {};
    GetWindowThreadProcessId(main, &search.Process);
    const DWORD start = GetTickCount();
    const DWORD deadline = DeadlineAfterSeconds(argv[0]);
    for (;;) {
        search.Found = nullptr;
        EnumWindows(FindShownTip, reinterpret_cast<LPARAM>(&search));
        if (search.Found != nullptr) break;
        if (MsLeft(deadline) == 0) {
            std::printf("tooltip none in %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));
            return 0;
        }
        Sleep(POLL_MS);
    }
    RECT place;
    GetWindowRect(search.Found, &place);
    std::printf("tooltip after %lu ms at %ld,%ld size %ldx%ld\n",
                static_cast<unsigned long>(GetTickCount() - start), place.left, place.top,
                place.right - place.left, place.bottom - place.top);
    for (char* line = search.Text; *line != 0;) {
        char* end = line;
        while (*end != 0 && *end != '\r' && *end != '\n') end++;
        const char next = *end;
        *end = 0;
        std::printf("tip [%s]\n", line);
        line = end + (next == 0 ? 0 : 1);
        if (next == '\r' && *line == '\n') line++;
    }
    return 0;
}

int RowVisible(int, char* argv[]) {
    Remote remote;
    HWND list = ReachList(argv[0], &remote);
    if (list == nullptr) return 1;
    RECT row = {};
    row.left = LVIR_BOUNDS;
    WriteProcessMemory(remote.Process, remote.Base, &row, sizeof row, nullptr);
    const bool found =
        SendMessageA(list, LVM_GETITEMRECT, std::atoi(argv[1]), reinterpret_cast<LPARAM>(remote.Base));
    ReadProcessMemory(remote.Process, remote.Base, &row, sizeof row, nullptr);
    CloseRemote(&remote);
    RECT client;
    GetClientRect(list, &client);
    const bool inside = found && row.top >= 0 && row.bottom <= client.bottom;
    std::printf("row-visible %s %s %s row %ld-%ld client %ld\n", argv[0], argv[1], inside ? "yes" : "no",
                row.top, row.bottom, client.bottom);
    return 0;
}

struct CommandEntry {
    const char* Name;
    int MinArgs;  // words after the name
    int MaxArgs;  // -1: any number
    int (*Run)(int words, char* argv[]);
};

const CommandEntry COMMANDS[] = {
    {"title", 0, 0, Title},
    {"wait-title", 2, 2, WaitTitle},
    {"wait-title-has", 2, 2, WaitTitleHas},
    {"connect-time", 2, 2, ConnectTime},
    {"lists", 0, 0, Lists},
    {"rows", 1, 1, Rows},
    {"wait-rows", 3, 3, WaitRows},
    {"wait-count", 3, 3, WaitCount},
    {"wait-cell", 5, 5, WaitCell},
    {"key", 3, 3, Key},
    {"chord", 2, 2, Chord},
    {"keys", 1, -1, Keys},
    {"press-every", 4, -1, PressEvery},
    {"mark", 2, 2, Mark},
    {"marks", 1, 1, Marks},
    {"dialog", 3, -1, Dialog},
    {"confirm", 2, 2, Confirm},
    {"no-box", 2, 2, NoBox},
    {"command", 1, 1, Command},
    {"close", 0, 0, Close},
    {"rect", 0, 0, Rect},
    {"move", 4, 4, Move},
    {"focus", 0, 0, Focus},
    {"control", 2, 2, Control},
    {"wait-simulator", 1, 1, WaitSimulator},
    {"wait-gone", 1, 1, WaitGone},
    {"wait-dialog", 2, 2, WaitDialog},
    {"post-quit", 0, 0, PostQuit},
    {"post-destroy", 0, 0, PostDestroy},
    {"sleep", 1, 1, SleepMs},
    {"empty-window", 1, 1, EmptyWindow},
    {"switch-away", 1, 1, SwitchAway},
    {"minimize-restore", 1, 1, MinimizeRestore},
    {"take-sections", 2, 3, TakeSections},
    {"error-box", 1, 1, ErrorBox},
    {"error-box-ok", 1, 1, ErrorBoxOk},
    {"probe-responsive", 3, 5, ProbeResponsive},
    {"check-printable", 1, 1, CheckPrintable},
    {"tab-wait", 1, 1, TabWait},
    {"widths", 0, 0, Widths},
    {"dialog-offset", 3, 3, DialogOffset},
    {"close-all", 2, 2, CloseAll},
    {"file-dialog", 3, 3, FileDialog},
    {"click", 3, 3, Click},
    {"type", 4, 4, Type},
    {"clipboard", 0, 0, Clipboard},
    {"drop", 1, 1, Drop},
    {"side-view", 1, 1, SideView},
    {"side-click", 2, 3, SideClick},
    {"hover", 2, 2, Hover},
    {"tooltip", 1, 1, Tooltip},
    {"row-visible", 2, 2, RowVisible},
};

// Runs argv[0] with its argc - 1 words.
int RunOne(int argc, char* argv[]) {
    for (const CommandEntry& entry : COMMANDS) {
        if (std::strcmp(entry.Name, argv[0]) != 0) continue;
        int words = argc - 1;
        if (words < entry.MinArgs || (entry.MaxArgs >= 0 && words > entry.MaxArgs)) {
            std::printf("%s: wrong number of words\n", argv[0]);
            return 2;
        }
        return entry.Run(words, argv + 1);
    }
    std::printf("unknown command %s\n", argv[0]);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: nimbrel_driver COMMAND [WORDS]... [+ COMMAND [WORDS]...]...\n");
        return 2;
    }
    int start = 1;
    while (start < argc) {
        int end = start;
        while (end < argc && std::strcmp(argv[end], "+") != 0) end++;
        if (end > start) {
            int result = RunOne(end - start, argv + start);
            std::fflush(stdout);
            if (result != 0) return result;
        }
        start = end + 1;
    }
    return 0;
}
