#include "link/request_batch.h"

#include <cstdio>
#include <cstring>

#include "common/simulator_window.h"
#include "link/batch_codec.h"

const char* const LINK_MESSAGE_NAME = SIMULATOR_MESSAGE_NAME;
const char* const LINK_SECTION_NAME_FORMAT = "FsasmLib:IPC:%X:%X";

LinkState Link;

static const char* const TEXT_ATOM_FAILURE = "can't create atom for mapped filename";
static const char* const TEXT_SECTION_FAILURE = "can't create file mapping";
static const char* const TEXT_VIEW_FAILURE = "can't get a view of the mapped file";

void FormatSectionName(char* out, uint32_t outSize, uint32_t processId, uint32_t number) {
    if (outSize == 0) return;
    std::snprintf(out, outSize, LINK_SECTION_NAME_FORMAT, static_cast<unsigned>(processId),
                  static_cast<unsigned>(number));
}

static void StartBatch() {
    Link.Cursor = 0;
    Link.ReadCount = 0;
    Link.BatchRefused = false;
}

static int FailOpen(int32_t code, const char* text) {
    if (Link.Reporter.ReportFailure != nullptr)
        Link.Reporter.ReportFailure(Link.Reporter.Context, code, text);
    LinkClose();
    return 0;
}

// True while the atom still names the section: another program can delete a global atom,
// and the number may then come to name something else.
static bool AtomNamesSection() {
    if (Link.NameAtom == 0) return false;
    char name[LINK_SECTION_NAME_CAPACITY];
    return PlatformGetAtomName(Link.NameAtom, name, sizeof name) != 0 &&
           std::strcmp(name, Link.SectionName) == 0;
}

// Adds the atom again when it no longer names the section; a lost atom is not ours to
// delete any more. If the table refuses, the next exchange after a failure tries again.
static void RenewAtom() {
    if (AtomNamesSection()) return;
    const uint16_t atom = PlatformAddAtom(Link.SectionName);
    if (atom != 0) Link.NameAtom = atom;
}

// Creates the named section and its atom. A section of that name that exists already
// belongs to someone else, and the module must not be sent it: the next numbers are tried,
// each once, before the failure is reported.
static int CreateSection(uint32_t sectionSize) {
    for (uint32_t number = 1; number <= static_cast<uint32_t>(LINK_MAX_CREATE_ATTEMPTS); number++) {
        FormatSectionName(Link.SectionName, sizeof Link.SectionName, PlatformProcessId(), number);
        if (Link.NameAtom == 0) {
            Link.NameAtom = PlatformAddAtom(Link.SectionName);
            if (Link.NameAtom == 0) return FailOpen(0, TEXT_ATOM_FAILURE);
        }
        uint32_t lastError = 0;
        Link.Mapping = PlatformCreateSection(Link.SectionName, sectionSize, &lastError);
        if (Link.Mapping == 0) return FailOpen(static_cast<int32_t>(lastError), TEXT_SECTION_FAILURE);
        if (lastError != PLATFORM_ERROR_ALREADY_EXISTS) {
            Link.ViewSize = sectionSize;
            return 1;
        }
        PlatformCloseSection(Link.Mapping);
        Link.Mapping = 0;
        PlatformDeleteAtom(Link.NameAtom);
        Link.NameAtom = 0;
    }
    return FailOpen(static_cast<int32_t>(PLATFORM_ERROR_ALREADY_EXISTS), TEXT_SECTION_FAILURE);
}

// Room for records: the section, or the copy kept for retries if that is smaller.
static uint32_t BatchLimit() {
    return Link.ViewSize < LINK_MAX_BATCH_SIZE ? Link.ViewSize : LINK_MAX_BATCH_SIZE;
}

int LinkOpen(WindowHandle target, uint32_t sectionSize, uint32_t timeoutMs) {
    if (Link.View != nullptr) return 0;
    Link.TargetWindow = target;
    Link.TimeoutMs = timeoutMs;
    if (Link.MessageId == 0) {
        Link.MessageId = PlatformRegisterMessage(LINK_MESSAGE_NAME);
        if (Link.MessageId == 0) return 0;
    }
    if (Link.Mapping == 0) {
        if (!CreateSection(sectionSize)) return 0;
    } else {
        // Detached: the section is still held and is only mapped again; its atom may have
        // been lost meanwhile.
        RenewAtom();
    }
    uint32_t lastError = 0;
    Link.View = PlatformMapSection(Link.Mapping, &lastError);
    if (Link.View == nullptr) return FailOpen(static_cast<int32_t>(lastError), TEXT_VIEW_FAILURE);
    Link.FailedExchanges = 0;
    Link.Openings++;
    StartBatch();
    return 1;
}

void LinkRead(uint32_t offset, uint32_t size, void* destination) {
    if (Link.View == nullptr || Link.BatchRefused) return;
    if (Link.ReadCount >= LINK_MAX_PENDING_READS ||
        !RecordFits(Link.Cursor, ReadRecordLength(size), BatchLimit())) {
        Link.BatchRefused = true;
        return;
    }
    PendingRead& read = Link.Reads[Link.ReadCount];
    read.Destination = static_cast<uint8_t*>(destination);
    read.RecordOffset = Link.Cursor;
    read.Offset = offset;
    read.Size = size;
    Link.ReadCount++;
    EncodeReadRecord(Link.View + Link.Cursor, offset, size, static_cast<uint32_t>(Link.ReadCount));
    Link.Cursor += static_cast<uint32_t>(ReadRecordLength(size));
}

void LinkWrite(uint32_t offset, uint32_t size, const void* source) {
    if (Link.View == nullptr || Link.BatchRefused) return;
    if (!RecordFits(Link.Cursor, WriteRecordLength(size), BatchLimit())) {
        Link.BatchRefused = true;
        return;
    }
    EncodeWriteRecord(Link.View + Link.Cursor, offset, size, source);
    Link.Cursor += static_cast<uint32_t>(WriteRecordLength(size));
}

// One exchange. Its tries share one time-out: a try starts only while the exchange has
// lasted less than it, and waits at most what is left of it, so a hung or slow module
// holds the thread for about one time-out (plus one pause), not ten. After a failed
// exchange the next ones make one try each until one succeeds (see FailedExchanges).
int LinkProcess() {
    if (Link.View == nullptr) return 0;
    // A batch with a refused record would do only part of what its caller asked.
    if (Link.BatchRefused || !RecordFits(Link.Cursor, 0, BatchLimit())) {
        StartBatch();
        return 0;
    }
    const uint32_t batchEnd = Link.Cursor;
    EncodeTerminator(Link.View + batchEnd);
    const uint32_t batchLength = batchEnd + TERMINATOR_SIZE;
    std::memcpy(Link.QueuedBatch, Link.View, batchLength);
    Link.Cursor = 0;
    if (Link.FailedExchanges > 0) RenewAtom();
    const int tries = Link.FailedExchanges == 0 ? LINK_TRIES : 1;
    const uint32_t start = PlatformTickCount();
    for (int attempt = 1; attempt <= tries; attempt++) {
        const uint32_t elapsed = PlatformTickCount() - start;
        if (attempt > 1) {
            if (elapsed >= Link.TimeoutMs) break;
            // The module may have left anything in the section; it gets the batch as queued.
            std::memcpy(Link.View, Link.QueuedBatch, batchLength);
        }
        intptr_t result = 0;
        // Every read must come back: a read left out would keep its old data, shown as new.
        if (PlatformSendMessageTimeout(Link.TargetWindow, Link.MessageId, Link.NameAtom, 0,
                                       Link.TimeoutMs - elapsed, &result) &&
            result == 1 &&
            CountAnsweredReads(Link.View, batchEnd, Link.Reads, Link.ReadCount) == Link.ReadCount &&
            DeliverReads(Link.View, batchEnd, Link.Reads, Link.ReadCount) == Link.ReadCount) {
            Link.FailedExchanges = 0;
            StartBatch();
            return 1;
        }
        PlatformSleep(LINK_RETRY_PAUSE_MS);
    }
    if (Link.FailedExchanges < UINT32_MAX) Link.FailedExchanges++;
    StartBatch();
    return 0;
}

void LinkDetach() {
    Link.TargetWindow = 0;
    Link.FailedExchanges = 0;
    if (Link.View != nullptr) {
        PlatformUnmapSection(Link.View);
        Link.View = nullptr;
    }
    StartBatch();
}

void LinkClose() {
    Link.TargetWindow = 0;
    Link.MessageId = 0;
    if (Link.NameAtom != 0) {
        // A lost atom's number may name another program's atom by now.
        if (AtomNamesSection()) PlatformDeleteAtom(Link.NameAtom);
        Link.NameAtom = 0;
    }
    if (Link.View != nullptr) {
        PlatformUnmapSection(Link.View);
        Link.View = nullptr;
    }
    if (Link.Mapping != 0) {
        PlatformCloseSection(Link.Mapping);
        Link.Mapping = 0;
    }
    Link.ViewSize = 0;
    Link.SectionName[0] = '\0';
    Link.FailedExchanges = 0;
    StartBatch();
}
