/*
 * Copy as METAR encodes the block shown, stamped with the current time, and puts the text on the
 * clipboard. Set from METAR runs a dialog on a session and then writes its decoded report in one
 * of two ways: into the shown block directly, with an undo step, or through the pending apply for
 * the station the report names. The connection mark and the shown source are taken before the
 * dialog opens and checked after it closes, so changes made while it was up are caught.
 */
#include "display/metar_commands.h"

#include <cstdio>
#include <cstring>

#include "display/keeping_menu.h"
#include "display/pending_apply.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "display/undo_steps.h"
#include "display/weather_lists.h"
#include "display/weather_write.h"
#include "editing/keep_dialogs.h"
#include "editing/keep_texts.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "weather/metar.h"

namespace {

// The dialog's session, too large for the stack; nothing in it outlives one command.
MetarSession MetarScratch;

}  // namespace

void ShownSourceName(WeatherMode shownMode, const StationRequest& request, char* out, size_t outSize) {
    // Sized for a four-byte station code and its terminator.
    char station[5];
    switch (shownMode) {
        case MODE_STATION:
            StationText(request.Bytes + SRQ_ICAO, station);
            std::snprintf(out, outSize, "%s", station);
            break;
        case MODE_GLOBAL:
            std::snprintf(out, outSize, "the global weather");
            break;
        case MODE_AIRCRAFT:
            std::snprintf(out, outSize, "the aircraft (global weather)");
            break;
        default:
            std::snprintf(out, outSize, "the weather shown");
            break;
    }
}

void CopyMetarCommand() {
    if (Shell.Busy || !ShowsWeather()) return;
    char report[METAR_TEXT_SIZE];
    if (!MetarEncode(Exchange.CurrentBlock, MetarTimeFromUnix(PlatformUnixTime()), report, sizeof report))
        return;
    if (!PlatformSetClipboardText(Shell.MainWindow, report)) ShowProblem("the clipboard could not be opened");
}

void SetMetarCommand() {
    if (Shell.Busy || !KeepConnected()) return;
    // Reset so that no earlier command's report or choices carry into this dialog.
    MetarScratch = MetarSession{};
    RunMetarSessionAndWrite(MetarScratch);
}

void RunMetarSessionAndWrite(MetarSession& session) {
    if (Shell.Busy || !KeepConnected()) return;
    session.ShownEditable = ShownWeatherEditable(Refresh.ShownMode, Exchange.CurrentBlock);
    ShownSourceName(Refresh.ShownMode, Exchange.Request, session.ShownName, sizeof session.ShownName);
    // Both marks are taken before the dialog, because refreshes may change the connection or the
    // source while it runs.
    const ConnectionMark connection = MarkConnection();
    const UndoSourceKey shownSource =
        ShownSourceKey(Refresh.ShownMode, Exchange.Request, Exchange.CurrentBlock);
    int result = PLATFORM_DIALOG_CANCEL;
    {
        // Busy stays set while the dialog's loop runs, so posted pending writes and other commands
        // hold back.
        const BusySpell busy;
        result = PlatformRunTextDialog(METAR_TEMPLATE, Shell.MainWindow, MetarDialogHooks, &session);
    }
    // On Cancel or an undecoded report, the focus returns to the current list.
    if (result != PLATFORM_DIALOG_OK || !session.Decoded) {
        EnterList(LIST_CURRENT);
        return;
    }
    if (!ConnectionHolds(connection)) {
        TellNotWritten("the report");
        return;
    }
    uint8_t named[4] = {};
    // For example, if the window shows EGLL and the report names EGLL, the report goes straight to
    // the shown block instead of through the pending apply.
    const bool namesStation = ReadTargetStation(session.Report.Station, named);
    // The report's own station, when the window shows it already, is the shown source.
    const bool namedIsShown = namesStation && Refresh.ShownMode == MODE_STATION &&
                              std::memcmp(Exchange.Request.Bytes + SRQ_ICAO, named, 4) == 0;
    if (session.ToShown || namedIsShown) {
        const UndoSourceKey source =
            ShownSourceKey(Refresh.ShownMode, Exchange.Request, Exchange.CurrentBlock);
        // The source shown when the dialog opened is the one the user meant.
        if (!SameUndoSource(source, shownSource)) {
            TellNotWritten("the report");
            return;
        }
        // A shown block that is not editable is left alone without a message.
        if (!ShownWeatherEditable(Refresh.ShownMode, Exchange.CurrentBlock)) return;
        const WeatherBlock before = Exchange.CurrentBlock;
        WeatherBlock after = before;
        MetarApply(session.Report, &after);
        ApplyReportAddition(session.Addition, session.Report, &after);
        // An undo step is recorded only when the module accepted the write.
        if (WriteBack(after)) RecordStep(source, "Set from METAR", before, after);
        CloseKeepingCommand();
        return;
    }
    // A report that names no station and was not aimed at the shown weather is not written.
    if (!namesStation) return;
    // The pending apply requests the named station and writes only after a refresh shows its
    // weather.
    BeginPendingReport(session.Report, named, connection, session.Addition);
}
