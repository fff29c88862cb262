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

// The opening of the link an action started on. The dialog and the box run nested loops
// in which ticks may drop the link and open it anew, to a restarted simulator perhaps;
// the block in memory is then the old simulator's, and writing it would replace the new
// one's weather.
struct LinkMark {
    bool Open;
    uint32_t Openings;
};

LinkMark MarkLink() { return {Link.View != nullptr, Link.Openings}; }

// The block may be written: still editable as shown, over the link opening the action
// started on.
bool MayWriteBack(const EditContext& context, ListKind list, EditAction action, const LinkMark& mark) {
    if (context.ShownMode == nullptr || !EditActionAllowed(list, action, *context.ShownMode, *context.Block))
        return false;
    return mark.Open && Link.View != nullptr && Link.Openings == mark.Openings;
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
                 const LinkMark& mark, EditOutcome& outcome) {
    if (!DeleteAllowed(*context.Block, list, row, rowCount)) return;
    if (!ConfirmDelete(context)) return;
    if (!MayWriteBack(context, list, ACTION_DELETE, mark)) {
        outcome.Discarded = true;
        return;
    }
    DeleteLayer(*context.Block, list, row);
    QueueWriteBack(*context.Block);
    outcome.WroteBack = true;
}

void EditEntry(const EditContext& context, ListKind list, int32_t row, bool insert, const LinkMark& mark,
               EditOutcome& outcome) {
    EditSession session;
    BeginEditSession(session, list, row, insert, context.Lists[list], *context.Block, *context.Request);
    int result = PlatformRunDialog(EditTemplateName(list), context.Owner, DialogPlaceBy(context, list),
                                   EditDialogHooks, &session);
    // Only the OK reads the fields. A dialog that could not be shown, or whose loop ended
    // otherwise (a WM_QUIT ends it with the OK result), read nothing: nothing to apply.
    if (result != PLATFORM_DIALOG_OK || !session.Accepted) return;
    if (list == LIST_STATION) {
        ChooseSource(context, session.Request, outcome);
        return;
    }
    if (!MayWriteBack(context, list, insert ? ACTION_INSERT : ACTION_EDIT, mark)) {
        outcome.Discarded = true;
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
    EditOutcome outcome;
    const LinkMark mark = MarkLink();
    if (IsListKind(list)) {
        int32_t rowCount = PlatformListRowCount(context.Lists[list]);
        switch (action) {
            case ACTION_EDIT:
                EditEntry(context, list, row, false, mark, outcome);
                break;
            case ACTION_INSERT:
                // The Pressure list has its one record only: an insertion there is an edit.
                EditEntry(context, list, row, list != LIST_PRESSURE, mark, outcome);
                break;
            case ACTION_DELETE:
                DeleteEntry(context, list, row, rowCount, mark, outcome);
                break;
            default:
                break;
        }
    }
    // The closing exchange runs whatever happened: an empty batch when nothing was queued,
    // harmless also to a simulator the link was opened to meanwhile.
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
