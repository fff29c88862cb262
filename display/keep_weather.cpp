/*
 * Carries the weather-keeping commands: saving and opening weather files, undo and redo of written
 * weather, and copying weather as a METAR report or setting it from one. A file, or a report for
 * another station, goes through Keep.Pending in phases. It is first confirmed in the apply dialog,
 * then its target is requested, then refreshes are watched through KeepRefreshed and WatchTarget
 * until the target is shown. Finally a posted IDM_KEEP_CONTINUE lets WritePending write it. Every
 * write goes through WriteBack, which records an undo step only when the module took the write,
 * and a ConnectionMark taken before each dialog stops a write after a reconnection.
 */
#include "display/keep_weather.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "display/connection.h"
#include "display/error_box.h"
#include "display/placement_store.h"
#include "display/refresh.h"
#include "display/row_format.h"
#include "display/shell.h"
#include "display/weather_lists.h"
#include "editing/edit_controller.h"
#include "editing/edit_dialog.h"
#include "editing/keep_dialogs.h"
#include "editing/keep_texts.h"
#include "link/request_batch.h"
#include "platform/dialog.h"
#include "platform/ui.h"
#include "resources/menu_ids.h"

// The settings key under which the last folder of the file dialogs is kept, stored encoded.
const char* const WEATHER_FOLDER_KEY = "WeatherFolder";

KeepState Keep;

namespace {

// Scratch room of the commands, too large for the stack; nothing in it outlives one command.
struct KeepBuffers {
    // The file's bytes as read, before ReadWeatherFile parses them.
    WeatherFileBuffer File;
    // The text that WriteWeatherFile builds for a save.
    char Text[WEATHER_FILE_TEXT_CAPACITY];
    // The problems of the last file read; only the first is spelled out to the user.
    WeatherFileReport Report;
    // The METAR dialog's state, reset by each Set from METAR command.
    MetarSession Metar;
};
KeepBuffers Buffers;

constexpr size_t MESSAGE_SIZE = ERROR_MESSAGE_CAPACITY;

// snprintf that may cut its text short: messages and labels are cut to fit their boxes.
void Compose(char* out, size_t outSize, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(out, outSize, format, arguments);
    va_end(arguments);
}

// Needs both a link to a window and a refresh that did not find the simulator unconnected.
bool Connected() { return Connection.SimulatorWindow != 0 && Refresh.ShownMode != MODE_NOT_CONNECTED; }

bool ShowsWeather() {
    return Refresh.ShownMode != MODE_NOT_CONNECTED && Refresh.ShownMode != MODE_NO_WEATHER;
}

// With AutoRefresh on, every tick refreshes anyway. Otherwise the refresh-due timer is started so
// that a refresh follows within its period.
void RefreshSoon() {
    if (!Connection.AutoRefresh)
        PlatformStartTimer(Shell.MainWindow, TIMER_REFRESH_DUE, REFRESH_DUE_PERIOD_MS);
}

// The steps every write of this file ends with, as an edit's closing steps: a refresh
// follows, and the list the user works in gets the focus back.
void CloseCommand() {
    RefreshSoon();
    UpdateKeepMenu();
    EnterList(LIST_CURRENT);
}

// The history belongs to one simulator: a simulator started anew (a new window) has its
// own weather, which the steps of the last one must never be written into.
void ForgetOtherSimulatorsSteps() {
    // Nothing is forgotten while not connected, or while the window is the one the history already
    // belongs to.
    if (Connection.SimulatorWindow == 0 || Connection.SimulatorWindow == Keep.HistorySimulator) return;
    UndoHistoryClear(Keep.History);
    Keep.HistorySimulator = Connection.SimulatorWindow;
}

// Writes body (bytes 8 to 1023 of after) through the edit's write-back path. Only a
// write the module took becomes a step, and the shown block takes it as an edit's would.
bool WriteBack(const WeatherBlock& before, const WeatherBlock& after, const UndoSourceKey& source,
               const char* label) {
    // The write counts as delivered only when LinkProcess returns non-zero after the write-back is
    // queued.
    bool delivered = false;
    {
        const BusySpell busy;
        QueueWriteBack(after);
        delivered = LinkProcess() != 0;
        if (delivered) {
            ForgetOtherSimulatorsSteps();
            if (label != nullptr) UndoRecord(Keep.History, source, label, before, after);
            // Only the body is copied into the shown block, so its first WEATHER_BODY_OFFSET bytes
            // stay as last read.
            std::memcpy(Exchange.CurrentBlock.Bytes + WEATHER_BODY_OFFSET, after.Bytes + WEATHER_BODY_OFFSET,
                        WEATHER_BODY_SIZE);
        }
        // Cleared whether or not the write was delivered, as RequestTarget also clears it before a
        // new source is read.
        Refresh.LastStamp = 0;
    }
    // Runs after the busy scope has ended, so the focus goes back to the list only once the
    // exchange is over.
    CloseCommand();
    return delivered;
}

void ShowProblem(const char* text) { ShowError(Shell.MainWindow, 0, text); }

// The connection a write began on, before a dialog's loop in which ticks may drop the link
// and open it anew, to a restarted simulator perhaps: the block in memory is then the old
// simulator's, and a write would replace the new one's weather.
ConnectionMark MarkConnection() { return {Connection.SimulatorWindow, Link.Openings}; }

// The link's openings count also catches a link closed and reopened to the same window, which a
// window compare alone would miss.
bool ConnectionHolds(const ConnectionMark& mark) {
    return Link.View != nullptr && Connection.SimulatorWindow != 0 &&
           Connection.SimulatorWindow == mark.Simulator && Link.Openings == mark.Openings;
}

void TellNotWritten(const char* what) {
    char message[MESSAGE_SIZE];
    Compose(message, sizeof message,
            "the connection to the simulator changed meanwhile: the weather of %s was not written", what);
    ShowProblem(message);
}

// The glob target keys the global weather's history. Any other target keys a station's history by
// its four ICAO bytes.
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

// Asks the module for the target's weather, as the Station dialog does; the next
// refresh reads it.
void RequestTarget(const uint8_t target[4]) {
    {
        const BusySpell busy;
        // Cleared first, so nothing of an earlier request is left in the request's other fields.
        std::memset(Exchange.Request.Bytes, 0, sizeof Exchange.Request.Bytes);
        std::memcpy(Exchange.Request.Bytes + SRQ_ICAO, target, 4);
        const bool global = IcaoIsGlob(target);
        Refresh.CurrentMode = global ? MODE_GLOBAL : MODE_STATION;
        // Nothing shown is the target's until the refresh that reads it.
        Refresh.ShownMode = MODE_NO_WEATHER;
        Refresh.LastStamp = 0;
        QueueStationRequest(Exchange.Request);
        // Runways are requested for a station target only.
        if (!global) QueueRunwayRequest(Exchange.Request);
        LinkProcess();
        // From here each refresh reaches WatchTarget through KeepRefreshed, which counts refreshes
        // from 0.
        Keep.Pending.Phase = PENDING_TARGET;
        Keep.Pending.Refreshes = 0;
    }
    CloseCommand();
}

void ConfirmPendingFile() {
    PendingApply& pending = Keep.Pending;
    if (pending.Phase != PENDING_CONFIRMATION || pending.Kind != PENDING_FILE) return;
    // Not connected, or a dialog of an edit is up: the next refresh that can asks again.
    if (!Connected() || Shell.Busy) {
        pending.Phase = PENDING_CONNECTION;
        return;
    }
    ApplySession session;
    session.FileName = pending.FileName;
    // The dialog proposes a target built from the file's source and the mode now shown.
    SuggestTarget(pending.FileSource, pending.FileBlock, Refresh.ShownMode, Exchange.Request,
                  session.SuggestedTarget);
    pending.Connection = MarkConnection();
    int result = PLATFORM_DIALOG_CANCEL;
    {
        const BusySpell busy;
        result = PlatformRunTextDialog(APPLY_TEMPLATE, Shell.MainWindow, ApplyDialogHooks, &session);
    }
    // Cancelling drops the pending file altogether and gives the list the focus back.
    if (result != PLATFORM_DIALOG_OK) {
        pending.Phase = PENDING_NONE;
        EnterList(LIST_CURRENT);
        return;
    }
    if (!ConnectionHolds(pending.Connection)) {
        pending.Phase = PENDING_NONE;
        TellNotWritten(pending.FileName);
        return;
    }
    // The target chosen in the dialog is the one requested and later written.
    std::memcpy(pending.Target, session.Target, 4);
    RequestTarget(pending.Target);
}

// The target counts as shown when the mode matches its kind, the block carries a non-zero
// timestamp, and the block's ICAO bytes are the target's.
bool TargetShown(const PendingApply& pending) {
    const bool global = IcaoIsGlob(pending.Target);
    return Refresh.ShownMode == (global ? MODE_GLOBAL : MODE_STATION) &&
           LoadU32(Exchange.CurrentBlock.Bytes + OFS_TIMESTAMP) != 0 &&
           std::memcmp(Exchange.CurrentBlock.Bytes + OFS_ICAO, pending.Target, 4) == 0;
}

// Compares with what the request asks now, so a request for another source made since then cancels
// this apply.
bool TargetStillAsked(const PendingApply& pending) {
    return std::memcmp(Exchange.Request.Bytes + SRQ_ICAO, pending.Target, 4) == 0;
}

const char* PendingWhat(const PendingApply& pending) {
    return pending.Kind == PENDING_FILE ? pending.FileName : "the report";
}

void WritePending() {
    PendingApply& pending = Keep.Pending;
    if (pending.Phase != PENDING_WRITE) return;
    if (Shell.Busy) {
        // A dialog's loop ran the post: the target is watched again, and the first refresh
        // after the busy spell that shows it posts the write anew.
        pending.Phase = PENDING_TARGET;
        pending.Refreshes = 0;
        RefreshSoon();
        return;
    }
    // Cleared before the checks, so every return below leaves nothing pending unless it sets the
    // phase back to PENDING_TARGET.
    pending.Phase = PENDING_NONE;
    if (!ConnectionHolds(pending.Connection)) {
        TellNotWritten(PendingWhat(pending));
        return;
    }
    // The user asked for another source since the post: nothing is written.
    if (!TargetStillAsked(pending)) return;
    // The shown weather may have changed since the post; the target is watched again instead of
    // written.
    if (!TargetShown(pending)) {
        pending.Phase = PENDING_TARGET;
        RefreshSoon();
        return;
    }
    // The write starts from the shown block, so only the body the file brings, or the fields
    // MetarApply sets, differ from what the module has.
    const WeatherBlock before = Exchange.CurrentBlock;
    WeatherBlock after = before;
    // Cut by the history at a whole character.
    char label[KEEP_FILE_NAME_SIZE + 8];
    if (pending.Kind == PENDING_FILE) {
        std::memcpy(after.Bytes + WEATHER_BODY_OFFSET, pending.FileBlock.Bytes + WEATHER_BODY_OFFSET,
                    WEATHER_BODY_SIZE);
        // The module replaces the weather of the source the body names; the file's station
        // and place are not the target's.
        KeepStationPlace(before, after);
        Compose(label, sizeof label, "Open %s", pending.FileName);
    } else {
        MetarApply(pending.Report, &after);
        std::snprintf(label, sizeof label, "Set from METAR");
    }
    WriteBack(before, after, TargetKey(pending.Target), label);
}

// Runs for each refresh while the phase is PENDING_TARGET. The write is not done here, inside the
// refresh, but posted as a command.
void WatchTarget() {
    PendingApply& pending = Keep.Pending;
    // The user asked for another source meanwhile: the apply is dropped.
    if (!TargetStillAsked(pending)) {
        pending.Phase = PENDING_NONE;
        return;
    }
    if (!ConnectionHolds(pending.Connection)) {
        pending.Phase = PENDING_NONE;
        TellNotWritten(PendingWhat(pending));
        return;
    }
    if (TargetShown(pending)) {
        pending.Phase = PENDING_WRITE;
        PlatformPostCommand(Shell.MainWindow, IDM_KEEP_CONTINUE);
        return;
    }
    // Gives the target PENDING_REFRESH_LIMIT refreshes to arrive. With a limit of 5, the fifth
    // refresh without it ends the apply.
    if (++pending.Refreshes < PENDING_REFRESH_LIMIT) {
        // The refresh-due timer keeps refreshing while AutoRefresh is off.
        if (!Connection.AutoRefresh)
            PlatformStartTimer(Shell.MainWindow, TIMER_REFRESH_DUE, REFRESH_DUE_PERIOD_MS);
        return;
    }
    pending.Phase = PENDING_NONE;
    char station[5];
    StationText(pending.Target, station);
    char message[MESSAGE_SIZE];
    const char* what = PendingWhat(pending);
    // A window still in MODE_NO_WEATHER, as RequestTarget left it, gets the message that the
    // simulator does not know the station.
    if (Refresh.ShownMode == MODE_NO_WEATHER)
        Compose(message, sizeof message,
                "the simulator has no weather for the station %s (it does not know it): the weather of %s "
                "was not written",
                station, what);
    else
        Compose(message, sizeof message,
                "the weather of the station %s did not arrive: the weather of %s was not written", station,
                what);
    ShowProblem(message);
}

// The stored value is encoded, with room for three bytes per path byte. A value that cannot be
// decoded gives an empty folder.
void LoadFolder(char* out, size_t outSize) {
    char value[FILE_PATH_CAPACITY * 3];
    LoadSettingsValue(WEATHER_FOLDER_KEY, value, sizeof value);
    if (!DecodeSettingsText(value, out, outSize)) out[0] = 0;
}

// The folder is stored only when it could be split off the path and encoded; otherwise the stored
// one stays.
void SaveFolderOf(const char* path) {
    char folder[FILE_PATH_CAPACITY];
    char value[FILE_PATH_CAPACITY * 3];
    if (FolderOfPath(path, folder, sizeof folder) && EncodeSettingsText(folder, value, sizeof value))
        SaveSettingsValue(WEATHER_FOLDER_KEY, value);
}

// The suggested name follows the source: a station gives its ICAO text, and any kind other than
// station, global or location is named as the aircraft.
void SuggestedFileName(const WeatherFileSource& source, char* out, size_t outSize) {
    switch (source.Kind) {
        case WEATHER_SOURCE_STATION: {
            char station[5];
            StationText(reinterpret_cast<const uint8_t*>(source.Icao), station);
            std::snprintf(out, outSize, "%s.nwx", station);
            break;
        }
        case WEATHER_SOURCE_GLOBAL:
            std::snprintf(out, outSize, "global.nwx");
            break;
        case WEATHER_SOURCE_LOCATION:
            std::snprintf(out, outSize, "location.nwx");
            break;
        default:
            std::snprintf(out, outSize, "aircraft.nwx");
            break;
    }
}

// The file dialog and the write; a message for the user when a chosen file was not saved.
void SaveShownWeather(const WeatherFileSource& source, bool& chosen, bool& saved,
                      char (&message)[MESSAGE_SIZE]) {
    char folder[FILE_PATH_CAPACITY], name[32], path[FILE_PATH_CAPACITY];
    LoadFolder(folder, sizeof folder);
    SuggestedFileName(source, name, sizeof name);
    chosen = PlatformChooseSaveFile(Shell.MainWindow, "Save Weather As", folder, name, path, sizeof path);
    if (chosen) {
        SaveFolderOf(path);
        size_t length = 0;
        char reason[WEATHER_FILE_MESSAGE_SIZE] = {};
        // The file text is built first and then written. Each step's reason goes into message, and
        // saved is set only when both steps succeed.
        if (!WriteWeatherFile(Exchange.CurrentBlock, source, FileSectionCellText, Buffers.Text,
                              sizeof Buffers.Text, length, reason, sizeof reason))
            Compose(message, sizeof message, "%s: %s", FileBaseName(path), reason);
        else if (!PlatformWriteFile(path, Buffers.Text, length, reason, sizeof reason))
            Compose(message, sizeof message, "%s: cannot write the file: %s", FileBaseName(path), reason);
        else
            saved = true;
    }
}

void SaveWeatherCommand() {
    WeatherFileSource source;
    // No save while busy, or when the shown mode has no file source.
    if (Shell.Busy || !WeatherFileSourceFor(Refresh.ShownMode, Exchange.Request, source)) return;
    // The block shown when the command came is the one saved: no refresh runs meanwhile.
    bool chosen = false, saved = false;
    char message[MESSAGE_SIZE] = {};
    {
        const BusySpell busy;
        SaveShownWeather(source, chosen, saved, message);
    }
    // A cancelled dialog shows nothing; a message is shown only for a chosen file that was not
    // saved.
    if (chosen && !saved) ShowProblem(message);
    EnterList(LIST_CURRENT);
}

void OpenWeatherCommand() {
    if (Shell.Busy) return;
    char folder[FILE_PATH_CAPACITY], path[FILE_PATH_CAPACITY];
    bool chosen = false;
    {
        const BusySpell busy;
        LoadFolder(folder, sizeof folder);
        chosen = PlatformChooseOpenFile(Shell.MainWindow, "Open Weather", folder, path, sizeof path);
    }
    if (!chosen) {
        EnterList(LIST_CURRENT);
        return;
    }
    // The folder is remembered as soon as a file is chosen, even if reading the file fails.
    SaveFolderOf(path);
    OpenWeatherPath(path);
}

void UndoCommand(bool redo) {
    // Offered only where the shown weather is editable, the same test UpdateKeepMenu uses for the
    // menu.
    if (Shell.Busy || !ShownWeatherEditable()) return;
    // Done first, so a step of an earlier simulator is never applied to a new one's weather.
    ForgetOtherSimulatorsSteps();
    const UndoSourceKey source = ShownSourceKey(Refresh.ShownMode, Exchange.Request, Exchange.CurrentBlock);
    const UndoStep* step = redo ? RedoNext(Keep.History, source) : UndoNext(Keep.History, source);
    if (step == nullptr) {
        UpdateKeepMenu();
        return;
    }
    const WeatherBlock before = Exchange.CurrentBlock;
    WeatherBlock after;
    // Refused when the shown weather has changed since the step. The user is told, and nothing is
    // overwritten.
    if (!UndoStepApply(*step, redo, before, after)) {
        char station[5], message[MESSAGE_SIZE];
        StationText(Exchange.Request.Bytes + SRQ_ICAO, station);
        const char* verb = redo ? "Redo" : "Undo";
        if (source.Kind == UNDO_SOURCE_STATION)
            Compose(message, sizeof message, "The weather at %s has changed since; %s would overwrite it",
                    station, verb);
        else
            Compose(message, sizeof message, "The %s weather has changed since; %s would overwrite it",
                    source.Kind == UNDO_SOURCE_GLOBAL ? "global" : "shown", verb);
        ShowProblem(message);
        return;
    }
    // Undo is a write-back as any other; the history moves only when the module took it.
    if (WriteBack(before, after, source, nullptr)) {
        // WriteBack was given no label, so it recorded no new step; only now is the history's
        // position moved, and only after delivery.
        if (redo)
            RedoCommit(Keep.History, source);
        else
            UndoCommit(Keep.History, source);
        UpdateKeepMenu();
    }
}

void CopyMetarCommand() {
    if (Shell.Busy || !ShowsWeather()) return;
    char report[METAR_TEXT_SIZE];
    // When the block cannot be encoded, nothing is copied and no message is shown.
    if (!MetarEncode(Exchange.CurrentBlock, MetarTimeFromUnix(PlatformUnixTime()), report, sizeof report))
        return;
    if (!PlatformSetClipboardText(Shell.MainWindow, report)) ShowProblem("the clipboard could not be opened");
}

void ShownSourceName(char* out, size_t outSize) {
    char station[5];
    switch (Refresh.ShownMode) {
        case MODE_STATION:
            StationText(Exchange.Request.Bytes + SRQ_ICAO, station);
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

void SetMetarCommand() {
    if (Shell.Busy || !Connected()) return;
    MetarSession& session = Buffers.Metar;
    // Reset, so nothing of the last report's session remains.
    session = MetarSession{};
    session.ShownEditable = ShownWeatherEditable();
    ShownSourceName(session.ShownName, sizeof session.ShownName);
    const ConnectionMark connection = MarkConnection();
    // Taken before the dialog, so the source the user saw can be compared with the one shown after
    // the dialog's loop.
    const UndoSourceKey shownSource =
        ShownSourceKey(Refresh.ShownMode, Exchange.Request, Exchange.CurrentBlock);
    int result = PLATFORM_DIALOG_CANCEL;
    {
        const BusySpell busy;
        result = PlatformRunTextDialog(METAR_TEMPLATE, Shell.MainWindow, MetarDialogHooks, &session);
    }
    // A cancel, or a report that did not decode, writes nothing.
    if (result != PLATFORM_DIALOG_OK || !session.Decoded) {
        EnterList(LIST_CURRENT);
        return;
    }
    if (!ConnectionHolds(connection)) {
        TellNotWritten("the report");
        return;
    }
    uint8_t named[4] = {};
    const bool namesStation = ReadTargetStation(session.Report.Station, named);
    // The report's own station, when the window shows it already, is the shown source.
    const bool namedIsShown = namesStation && Refresh.ShownMode == MODE_STATION &&
                              std::memcmp(Exchange.Request.Bytes + SRQ_ICAO, named, 4) == 0;
    if (session.ToShown || namedIsShown) {
        const UndoSourceKey source =
            ShownSourceKey(Refresh.ShownMode, Exchange.Request, Exchange.CurrentBlock);
        // The source shown when the dialog opened is the one the user meant.
        if (!ShownWeatherEditable() || !SameUndoSource(source, shownSource)) {
            TellNotWritten("the report");
            return;
        }
        const WeatherBlock before = Exchange.CurrentBlock;
        WeatherBlock after = before;
        MetarApply(session.Report, &after);
        WriteBack(before, after, source, "Set from METAR");
        return;
    }
    // A report that names no station, and was not meant for the shown source, is dropped without a
    // message.
    if (!namesStation) return;
    PendingApply& pending = Keep.Pending;
    pending = PendingApply{};
    pending.Kind = PENDING_METAR;
    pending.Report = session.Report;
    // The mark from before the dialog, so a reconnection during the dialog is caught when the
    // target is written.
    pending.Connection = connection;
    std::memcpy(pending.Target, named, 4);
    RequestTarget(pending.Target);
}

// Keep.Menu caches what the menu shows. Until Known is set every item is written; after that, only
// changed ones are.
void SetItem(uint32_t id, bool enabled, bool& shown) {
    if (Keep.Menu.Known && shown == enabled) return;
    shown = enabled;
    PlatformEnableMenuItem(Shell.MainWindow, id, enabled);
}

void SetItemText(uint32_t id, const char* text, char* shown, size_t shownSize) {
    if (Keep.Menu.Known && std::strcmp(shown, text) == 0) return;
    std::snprintf(shown, shownSize, "%s", text);
    PlatformSetMenuItemText(Shell.MainWindow, id, text);
}

}  // namespace

void ResetKeepState() {
    UndoHistoryClear(Keep.History);
    Keep.HistorySimulator = 0;
    Keep.Pending = PendingApply{};
    Keep.Menu = KeepMenuState{};
}

// Keys the history by source: a station by the request's ICAO, a location by its exact latitude
// and longitude bits, and the aircraft only when its block names the global weather. Other modes
// keep the default key.
UndoSourceKey ShownSourceKey(WeatherMode mode, const StationRequest& request, const WeatherBlock& block) {
    UndoSourceKey key;
    switch (mode) {
        case MODE_STATION:
            key.Kind = UNDO_SOURCE_STATION;
            std::memcpy(key.Icao, request.Bytes + SRQ_ICAO, RequestIcaoLength(request));
            break;
        case MODE_GLOBAL:
            key.Kind = UNDO_SOURCE_GLOBAL;
            break;
        case MODE_LOCATION:
            key.Kind = UNDO_SOURCE_LOCATION;
            // The raw bits are stored, so that keys compare as plain integers.
            key.LatitudeBits = LoadU64(request.Bytes + SRQ_LATITUDE);
            key.LongitudeBits = LoadU64(request.Bytes + SRQ_LONGITUDE);
            break;
        case MODE_AIRCRAFT:
            // The global weather in force at the aircraft is the global weather: one history.
            if (IcaoIsGlob(block.Bytes + OFS_ICAO)) key.Kind = UNDO_SOURCE_GLOBAL;
            break;
        default:
            break;
    }
    return key;
}

bool ShownWeatherEditable() {
    // The Pressure list's edit test stands for the whole shown weather.
    return EditActionAllowed(LIST_PRESSURE, ACTION_EDIT, Refresh.ShownMode, Exchange.CurrentBlock);
}

// For example, ACTION_DELETE gives "Delete" followed by the list's caption. A missing caption
// still leaves the verb and a space.
void EditStepLabel(ListKind list, EditAction action, char* out, size_t outSize) {
    const char* caption = EditTemplateCaption(list);
    // An insertion in the Pressure list is an edit of its one record.
    const bool insert = action == ACTION_INSERT && list != LIST_PRESSURE;
    const char* verb = action == ACTION_DELETE ? "Delete" : insert ? "Insert" : "Edit";
    std::snprintf(out, outSize, "%s %s", verb, caption ? caption : "");
}

// The step is keyed by the source of the block as it was before the edit.
void RecordEditStep(ListKind list, EditAction action, const WeatherBlock& before, const WeatherBlock& after) {
    char label[UNDO_LABEL_SIZE];
    EditStepLabel(list, action, label, sizeof label);
    ForgetOtherSimulatorsSteps();
    UndoRecord(Keep.History, ShownSourceKey(Refresh.ShownMode, Exchange.Request, before), label, before,
               after);
    UpdateKeepMenu();
}

void OpenWeatherPath(const char* path) {
    if (path == nullptr || path[0] == 0) return;
    const char* name = FileBaseName(path);
    char message[MESSAGE_SIZE];
    char reason[WEATHER_FILE_MESSAGE_SIZE] = {};
    // A negative size means the read failed, and reason then holds why.
    const int64_t size =
        PlatformReadFile(path, Buffers.File.Bytes, sizeof Buffers.File.Bytes, reason, sizeof reason);
    if (size < 0) {
        Compose(message, sizeof message, "%s: cannot open the file: %s", name, reason);
        ShowProblem(message);
        return;
    }
    WeatherFileReport& report = Buffers.Report;
    WeatherBlock block;
    WeatherFileSource source;
    if (!ReadWeatherFile(Buffers.File.Bytes, static_cast<size_t>(size), block, source, report)) {
        char first[MESSAGE_SIZE];
        if (report.Count > 0)
            FormatWeatherFileProblem(name, report.Problems[0], first, sizeof first);
        else
            Compose(first, sizeof first, "%s: not a weather file", name);
        // Only the first problem is spelled out; three problems give the first followed by "(and 2
        // more problems)".
        if (report.Count > 1)
            Compose(message, sizeof message, "%s (and %d more problems)", first,
                    static_cast<int>(report.Count - 1));
        else
            Compose(message, sizeof message, "%s", first);
        ShowProblem(message);
        return;
    }
    PendingApply& pending = Keep.Pending;
    pending = PendingApply{};
    pending.Kind = PENDING_FILE;
    pending.FileBlock = block;
    pending.FileSource = source;
    // Only the base name is kept, cut to fit FileName.
    std::snprintf(pending.FileName, sizeof pending.FileName, "%s", name);
    pending.Phase = PENDING_CONFIRMATION;
    // Confirmation is asked at once. When not connected or busy, it waits in PENDING_CONNECTION
    // for a later refresh.
    ConfirmPendingFile();
}

// Moves a pending apply forward. A file waiting for a connection is confirmed through a posted
// command, and a target being watched is checked.
void KeepRefreshed() {
    ForgetOtherSimulatorsSteps();
    switch (Keep.Pending.Phase) {
        case PENDING_CONNECTION:
            // Not inside the refresh: the confirmation is a dialog of its own.
            if (Connected()) {
                Keep.Pending.Phase = PENDING_CONFIRMATION;
                PlatformPostCommand(Shell.MainWindow, IDM_KEEP_CONTINUE);
            }
            break;
        case PENDING_TARGET:
            WatchTarget();
            break;
        default:
            break;
    }
    UpdateKeepMenu();
}

// Returns false for any id this file does not handle, so the caller can handle it.
bool KeepCommand(uintptr_t id) {
    switch (id) {
        case IDM_OPEN_WEATHER:
            OpenWeatherCommand();
            return true;
        case IDM_SAVE_WEATHER:
            SaveWeatherCommand();
            return true;
        case IDM_UNDO:
            UndoCommand(false);
            return true;
        case IDM_REDO:
            UndoCommand(true);
            return true;
        case IDM_COPY_METAR:
            CopyMetarCommand();
            return true;
        case IDM_SET_METAR:
            SetMetarCommand();
            return true;
        case IDM_KEEP_CONTINUE:
            // One command serves both posted phases. A confirmation ends in PENDING_TARGET or
            // PENDING_NONE, so it never runs on into the write.
            if (Keep.Pending.Phase == PENDING_CONFIRMATION) ConfirmPendingFile();
            if (Keep.Pending.Phase == PENDING_WRITE) WritePending();
            return true;
        default:
            return false;
    }
}

void UpdateKeepMenu() {
    // Without a main window there is no menu to set.
    if (Shell.MainWindow == 0) return;
    const bool editable = ShownWeatherEditable();
    const UndoSourceKey source = ShownSourceKey(Refresh.ShownMode, Exchange.Request, Exchange.CurrentBlock);
    // Undo and redo offer a step only where the shown weather is editable.
    const UndoStep* undo = editable ? UndoNext(Keep.History, source) : nullptr;
    const UndoStep* redo = editable ? RedoNext(Keep.History, source) : nullptr;
    char text[UNDO_ITEM_TEXT_SIZE];
    UndoItemText(undo, false, text, sizeof text);
    SetItemText(IDM_UNDO, text, Keep.Menu.UndoText, sizeof Keep.Menu.UndoText);
    UndoItemText(redo, true, text, sizeof text);
    SetItemText(IDM_REDO, text, Keep.Menu.RedoText, sizeof Keep.Menu.RedoText);
    SetItem(IDM_UNDO, undo != nullptr, Keep.Menu.UndoEnabled);
    SetItem(IDM_REDO, redo != nullptr, Keep.Menu.RedoEnabled);
    WeatherFileSource ignored;
    SetItem(IDM_SAVE_WEATHER, WeatherFileSourceFor(Refresh.ShownMode, Exchange.Request, ignored),
            Keep.Menu.SaveEnabled);
    SetItem(IDM_COPY_METAR, ShowsWeather(), Keep.Menu.CopyEnabled);
    SetItem(IDM_SET_METAR, Connected(), Keep.Menu.SetMetarEnabled);
    // From now on, only changes reach the menu.
    Keep.Menu.Known = true;
}
