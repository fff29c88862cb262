// The request batch link: records queued into a shared section and handed to the
// module with one synchronous message; read data delivered after the answer.
#pragma once

#include <cstdint>

#include "link/batch_codec.h"
#include "platform/kernel.h"

constexpr int LINK_TRIES = 10;
constexpr uint32_t LINK_RETRY_PAUSE_MS = 200;
constexpr uint32_t LINK_DEFAULT_TIMEOUT_MS = 1500;
constexpr int LINK_MAX_PENDING_READS = 16;
// Section numbers tried, from 1, while another program holds the name: each number once.
constexpr int LINK_MAX_CREATE_ATTEMPTS = 8;
// The largest batch: the section the program opens. A copy is kept so that a retry sends
// the batch as queued, whatever the module left in the section.
constexpr uint32_t LINK_MAX_BATCH_SIZE = 32700;
constexpr uint32_t LINK_SECTION_NAME_CAPACITY = 40;

extern const char* const LINK_MESSAGE_NAME;         // "FsasmLib:IPC"
extern const char* const LINK_SECTION_NAME_FORMAT;  // "FsasmLib:IPC:%X:%X"

// How the link tells the user that it could not be opened: the shell installs a
// reporter (its error box); the link itself knows no window. code is the system's
// error number, 0 for none.
struct LinkReporter {
    void (*ReportFailure)(void* context, int32_t code, const char* text);
    void* Context;
};

// The one link of the process. `LinkClose(); Link = LinkState{};` is the state at start.
struct LinkState {
    WindowHandle TargetWindow = 0;
    uint32_t MessageId = 0;
    uint16_t NameAtom = 0;
    SectionHandle Mapping = 0;
    uint8_t* View = nullptr;  // non-null: the link is open
    uint32_t ViewSize = 0;
    char SectionName[LINK_SECTION_NAME_CAPACITY] = {};  // what the atom must name
    uint32_t Cursor = 0;                                // offset of the next record in the view
    uint32_t TimeoutMs = 0;  // set by LinkOpen; 0 before, so that the state lies in uninitialised data
    PendingRead Reads[LINK_MAX_PENDING_READS] = {};
    int ReadCount = 0;
    bool BatchRefused = false;  // a record did not fit: the next LinkProcess sends nothing and fails
    // Successful LinkOpen calls: whoever waited across ticks tells a link opened anew,
    // perhaps to another simulator, from the one it started on.
    uint32_t Openings = 0;
    LinkReporter Reporter = {nullptr, nullptr};  // none: failures are not reported
    // Exchanges failed in a row since the last success or opening. While it is not 0 an
    // exchange makes one try: a module that failed a whole exchange is not helped by ten,
    // and each of them can hold the window for a time-out.
    uint32_t FailedExchanges = 0;
    uint8_t QueuedBatch[LINK_MAX_BATCH_SIZE] = {};  // the batch as queued, for the retries
};

extern LinkState Link;

int LinkOpen(WindowHandle target, uint32_t sectionSize, uint32_t timeoutMs);
void LinkRead(uint32_t offset, uint32_t size, void* destination);
void LinkWrite(uint32_t offset, uint32_t size, const void* source);
int LinkProcess();
void LinkDetach();
void LinkClose();

// Formats the section name for a process id and a section number ("FsasmLib:IPC:FF:1" for
// 255 and 1).
void FormatSectionName(char* out, uint32_t outSize, uint32_t processId, uint32_t number = 1);
