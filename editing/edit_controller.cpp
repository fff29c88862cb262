#include "editing/edit_controller.h"

#include "editing/edit_dialog.h"
#include "editing/layer_edit.h"
#include "link/request_batch.h"
#include "platform/dialog.h"
#include "platform/ui.h"

namespace {

// Each dialog opens over the list that follows the edited one; the last one, which has
// none, over the main window.
WindowHandle DialogPlaceBy(const EditContext& context, ListKind list) {
    if (list + 1 < LIST_COUNT && context.Lists[list + 1] != 0) return context.Lists[list + 1];
    return context.Owner;
}

bool ConfirmDelete(const EditContext& context) {
    return PlatformMessageBox(context.Owner, "Delete selected entry?", "Confirm delete!",
                              PLATFORM_MB_YESNO | PLATFORM_MB_ICONQUESTION) == PLATFORM_IDYES;
}

void ChooseSource(const EditContext& context, const StationRequest& accepted, EditOutcome& outcome) {
    *context.Request = accepted;
    const uint8_t* icao = context.Request->Bytes + SRQ_ICAO;
    outcome.SourceChosen = true;
    if (icao[0] == 0) {
        outcome.NewMode = MODE_AIRCRAFT;
        return;
    }
    outcome.NewMode = IcaoIsGlob(icao) ? MODE_GLOBAL : IcaoIsFourSpaces(icao) ? MODE_LOCATION : MODE_STATION;
    QueueStationRequest(*context.Request);
    if (outcome.NewMode == MODE_STATION) QueueRunwayRequest(*context.Request);
}

void DeleteEntry(const EditContext& context, ListKind list, int32_t row, int32_t rowCount,
                 EditOutcome& outcome) {
    if (!DeleteAllowed(*context.Block, list, row, rowCount)) return;
    if (!ConfirmDelete(context)) return;
    DeleteLayer(*context.Block, list, row);
    QueueWriteBack(*context.Block);
    outcome.WroteBack = true;
}

void EditEntry(const EditContext& context, ListKind list, int32_t row, bool insert, EditOutcome& outcome) {
    EditSession session;
    session.EditedList = list;
    session.EditedRow = row;
    session.InsertFlag = insert;
    session.ListWindow = context.Lists[list];
    session.Request = *context.Request;
    int result = PlatformRunDialog(EditTemplateName(list), context.Owner, DialogPlaceBy(context, list),
                                   EditDialogHooks, &session);
    // A dialog that could not be shown read nothing: there is nothing to apply.
    if (result != PLATFORM_DIALOG_OK) return;
    if (list == LIST_STATION) {
        ChooseSource(context, session.Request, outcome);
        return;
    }
    if (insert)
        InsertLayer(*context.Block, list, row, session.EditRecord);
    else
        ReplaceLayer(*context.Block, list, row, session.EditRecord);
    // Written back even when the array was full or the row held no entry.
    QueueWriteBack(*context.Block);
    outcome.WroteBack = true;
}

}  // namespace

EditOutcome RunEditAction(const EditContext& context, ListKind list, EditAction action, int32_t row) {
    EditOutcome outcome{false, false, false, MODE_NO_WEATHER};
    if (IsListKind(list)) {
        int32_t rowCount = PlatformListRowCount(context.Lists[list]);
        switch (action) {
            case ACTION_EDIT:
                EditEntry(context, list, row, false, outcome);
                break;
            case ACTION_INSERT:
                // The Pressure list has its one record only: an insertion there is an edit.
                EditEntry(context, list, row, list != LIST_PRESSURE, outcome);
                break;
            case ACTION_DELETE:
                DeleteEntry(context, list, row, rowCount, outcome);
                break;
            default:
                break;
        }
    }
    // The closing exchange runs whatever happened: an empty batch when nothing was queued.
    outcome.Delivered = LinkProcess() != 0;
    return outcome;
}

bool EditActionAllowed(ListKind list, EditAction action, WeatherMode shownMode, const WeatherBlock& block) {
    if (!IsListKind(list)) return false;
    if (action != ACTION_EDIT && action != ACTION_INSERT && action != ACTION_DELETE) return false;
    if (list == LIST_STATION) return action == ACTION_EDIT;
    return shownMode == MODE_GLOBAL || shownMode == MODE_STATION ||
           (shownMode == MODE_AIRCRAFT && IcaoIsGlob(BlockIcao(block)));
}

void SendClearAll() {
    QueueClearAll();
    LinkProcess();
}

void SendGlobal() {
    QueueGlobal();
    LinkProcess();
}
