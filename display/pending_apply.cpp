#include "display/pending_apply.h"

#include <cstdio>
#include <cstring>

#include "display/connection.h"
#include "display/error_box.h"
#include "display/keeping_menu.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "display/undo_steps.h"
#include "display/weather_lists.h"
#include "editing/keep_dialogs.h"
#include "editing/keep_texts.h"
#include "link/request_batch.h"
#include "platform/dialog.h"
#include "platform/ui.h"
#include "resources/menu_ids.h"

PendingApply Pending;

const PendingTransition PENDING_TRANSITIONS[] = {
    {PENDING_NONE, PENDING_FILE_READ, PENDING_CONFIRMATION},
    {PENDING_NONE, PENDING_TARGET_ASKED, PENDING_TARGET},
    {PENDING_CONFIRMATION, PENDING_NOT_READY, PENDING_CONNECTION},
    {PENDING_CONFIRMATION, PENDING_CANCELLED, PENDING_NONE},
    {PENDING_CONFIRMATION, PENDING_TARGET_ASKED, PENDING_TARGET},
    {PENDING_CONFIRMATION, PENDING_DROPPED, PENDING_NONE},
    {PENDING_CONNECTION, PENDING_CONNECTED, PENDING_CONFIRMATION},
    {PENDING_CONNECTION, PENDING_DROPPED, PENDING_NONE},
    {PENDING_TARGET, PENDING_TARGET_LATE, PENDING_TARGET},
    {PENDING_TARGET, PENDING_TARGET_SHOWN, PENDING_WRITE},
    {PENDING_TARGET, PENDING_DROPPED, PENDING_NONE},
    {PENDING_WRITE, PENDING_WRITE_BUSY, PENDING_TARGET},
    {PENDING_WRITE, PENDING_TARGET_LATE, PENDING_TARGET},
    {PENDING_WRITE, PENDING_WRITTEN, PENDING_NONE},
    {PENDING_WRITE, PENDING_DROPPED, PENDING_NONE},
};
const size_t PENDING_TRANSITION_COUNT = sizeof PENDING_TRANSITIONS / sizeof PENDING_TRANSITIONS[0];

PendingPhase PendingNext(PendingPhase from, PendingEvent event) {
    for (const PendingTransition& t : PENDING_TRANSITIONS)
        if (t.From == from && t.Event == event) return t.To;
    return from;
}

namespace {

void Move(PendingEvent event) { Pending.Phase = PendingNext(Pending.Phase, event); }

const char* PendingWhat(const PendingApply& pending) {
    return pending.Kind == PENDING_FILE ? pending.FileName : "the report";
}

void Drop(bool tellLinkChanged) {
    Move(PENDING_DROPPED);
    if (tellLinkChanged) TellNotWritten(PendingWhat(Pending));
}

UndoSourceKey TargetKey(const uint8_t target[4]) {
    UndoSourceKey key;
    if (IcaoIsGlob(target)) {
        key.Kind = UNDO_SOURCE_GLOBAL;
    } else {
        key.Kind = UNDO_SOURCE_STATION;
        std::memcpy(key.Icao, target, 4);
    }
    return key;
}

// Asks the module for the target's weather, as the Station dialog does; the next refresh
// reads it.
void RequestTarget() {
    {
        const BusySpell busy;
        std::memset(Exchange.Request.Bytes, 0, sizeof Exchange.Request.Bytes);
        std::memcpy(Exchange.Request.Bytes + SRQ_ICAO, Pending.Target, 4);
        const bool global = IcaoIsGlob(Pending.Target);
        Refresh.CurrentMode = global ? MODE_GLOBAL : MODE_STATION;
        // Nothing shown is the target's until the refresh that reads it.
        Refresh.ShownMode = MODE_NO_WEATHER;
        Refresh.LastStamp = 0;
        QueueStationRequest(Exchange.Request);
        if (!global) QueueRunwayRequest(Exchange.Request);
        LinkProcess();
        Move(PENDING_TARGET_ASKED);
        Pending.Refreshes = 0;
    }
    CloseKeepingCommand();
}

void ConfirmFile() {
    // Not connected, or a dialog of an edit is up: the next refresh that can asks again.
    if (!KeepConnected() || Shell.Busy) {
        Move(PENDING_NOT_READY);
        return;
    }
    ApplySession session;
    session.FileName = Pending.FileName;
    SuggestTarget(Pending.FileSource, Pending.FileBlock, Refresh.ShownMode, Exchange.Request,
                  session.SuggestedTarget);
    Pending.Connection = MarkConnection();
    int result = PLATFORM_DIALOG_CANCEL;
    {
        const BusySpell busy;
        result = PlatformRunTextDialog(APPLY_TEMPLATE, Shell.MainWindow, ApplyDialogHooks, &session);
    }
    if (result != PLATFORM_DIALOG_OK) {
        Move(PENDING_CANCELLED);
        EnterList(LIST_CURRENT);
        return;
    }
    if (!ConnectionHolds(Pending.Connection)) {
        Drop(true);
        return;
    }
    std::memcpy(Pending.Target, session.Target, 4);
    RequestTarget();
}

// The block shown is the target's, read from the module.
bool TargetShown(const uint8_t target[4], WeatherMode shownMode, const WeatherBlock& block) {
    const bool global = IcaoIsGlob(target);
    return shownMode == (global ? MODE_GLOBAL : MODE_STATION) && BlockTimeStamp(block) != 0 &&
           std::memcmp(block.Bytes + OFS_ICAO, target, 4) == 0;
}

// The window still asks for the target (the user chose no other source meanwhile).
bool TargetStillAsked(const uint8_t target[4], const StationRequest& request) {
    return std::memcmp(request.Bytes + SRQ_ICAO, target, 4) == 0;
}

// The target's block with the pending weather in it, and the step's label.
void PendingBlock(const PendingApply& pending, const WeatherBlock& target, WeatherBlock& after, char* label,
                  size_t labelSize) {
    after = target;
    if (pending.Kind == PENDING_FILE) {
        std::memcpy(after.Bytes + WEATHER_BODY_OFFSET, pending.FileBlock.Bytes + WEATHER_BODY_OFFSET,
                    WEATHER_BODY_SIZE);
        // The module replaces the weather of the source the body names; the file's station
        // and place are not the target's.
        KeepStationPlace(target, after);
        Compose(label, labelSize, "Open %s", pending.FileName);
    } else {
        MetarApply(pending.Report, &after);
        ApplyReportAddition(pending.Addition, pending.Report, &after);
        std::snprintf(label, labelSize, "Set from METAR");
    }
}

void Write() {
    if (Shell.Busy) {
        // A dialog's loop ran the post: the target is watched again, and the first refresh
        // after the busy spell that shows it posts the write anew.
        Move(PENDING_WRITE_BUSY);
        Pending.Refreshes = 0;
        RefreshSoon();
        return;
    }
    if (!ConnectionHolds(Pending.Connection)) return Drop(true);
    // The user asked for another source since the post: nothing is written.
    if (!TargetStillAsked(Pending.Target, Exchange.Request)) return Drop(false);
    if (!TargetShown(Pending.Target, Refresh.ShownMode, Exchange.CurrentBlock)) {
        Move(PENDING_TARGET_LATE);
        RefreshSoon();
        return;
    }
    Move(PENDING_WRITTEN);
    const WeatherBlock before = Exchange.CurrentBlock;
    WeatherBlock after;
    char label[KEEP_FILE_NAME_SIZE + 8];  // cut by the history at a whole character
    PendingBlock(Pending, before, after, label, sizeof label);
    if (WriteBack(after)) RecordStep(TargetKey(Pending.Target), label, before, after);
    CloseKeepingCommand();
}

void TellTargetMissing() {
    char station[5], message[ERROR_MESSAGE_CAPACITY];
    StationText(Pending.Target, station);
    if (Refresh.ShownMode == MODE_NO_WEATHER)
        Compose(message, sizeof message,
                "the simulator has no weather for the station %s (it does not know it): the weather of %s "
                "was not written",
                station, PendingWhat(Pending));
    else
        Compose(message, sizeof message,
                "the weather of the station %s did not arrive: the weather of %s was not written", station,
                PendingWhat(Pending));
    ShowProblem(message);
}

void WatchTarget() {
    // The user asked for another source meanwhile: the apply is dropped.
    if (!TargetStillAsked(Pending.Target, Exchange.Request)) return Drop(false);
    if (!ConnectionHolds(Pending.Connection)) return Drop(true);
    if (TargetShown(Pending.Target, Refresh.ShownMode, Exchange.CurrentBlock)) {
        Move(PENDING_TARGET_SHOWN);
        PlatformPostCommand(Shell.MainWindow, IDM_KEEP_CONTINUE);
        return;
    }
    if (++Pending.Refreshes < PENDING_REFRESH_LIMIT) {
        Move(PENDING_TARGET_LATE);
        RefreshSoon();  // the refresh-due timer keeps refreshing while AutoRefresh is off
        return;
    }
    Drop(false);
    TellTargetMissing();
}

}  // namespace

void BeginPendingFile(const WeatherBlock& block, const WeatherFileSource& source, const char* fileName) {
    Pending = PendingApply{};
    Pending.Kind = PENDING_FILE;
    Pending.FileBlock = block;
    Pending.FileSource = source;
    std::snprintf(Pending.FileName, sizeof Pending.FileName, "%s", fileName);
    Move(PENDING_FILE_READ);
    ConfirmFile();
}

void BeginPendingReport(const MetarReport& report, const uint8_t target[4], const ConnectionMark& connection,
                        const ReportAddition& addition) {
    Pending = PendingApply{};
    Pending.Kind = PENDING_METAR;
    Pending.Report = report;
    Pending.Addition = addition;
    Pending.Connection = connection;
    std::memcpy(Pending.Target, target, 4);
    RequestTarget();
}

void PendingRefreshed() {
    switch (Pending.Phase) {
        case PENDING_CONNECTION:
            // Not inside the refresh: the confirmation is a dialog of its own.
            if (KeepConnected()) {
                Move(PENDING_CONNECTED);
                PlatformPostCommand(Shell.MainWindow, IDM_KEEP_CONTINUE);
            }
            break;
        case PENDING_TARGET:
            WatchTarget();
            break;
        default:
            break;
    }
}

void PendingContinue() {
    if (Pending.Phase == PENDING_CONFIRMATION && Pending.Kind == PENDING_FILE) ConfirmFile();
    if (Pending.Phase == PENDING_WRITE) Write();
}
