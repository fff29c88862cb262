// The six edit dialogs' logic: caption, prefill from the list's cells, locked fields,
// and the read-back on OK into the EditRecord or the StationRequest. The platform runs
// the dialog window and calls EditDialogHooks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editing/layer_edit.h"
#include "platform/dialog.h"
#include "platform/kernel.h"
#include "weather/exchange.h"
#include "weather/list_kind.h"

// One edit in progress: what its dialog edits and what the dialog read back. The edit
// controller makes one per dialog and hands it to the dialog's hooks as their context,
// so nothing of an edit outlives it.
struct EditSession {
    ListKind EditedList = LIST_VISIBILITY;  // which template, prefill and read-back
    int32_t EditedRow = 0;                  // the row edited, or before which a new entry goes
    bool InsertFlag = false;                // a new entry (fields start empty) rather than the selected one
    WindowHandle ListWindow = 0;            // the edited list: its cells prefill the fields
    // One layer record as the dialog read it, at offset 0; bytes no field fills stay 0.
    uint8_t EditRecord[EDIT_RECORD_SIZE] = {};
    // The Station dialog's request: the one in force when the dialog opens (its position
    // prefills the fields), the one to send once accepted.
    StationRequest Request{};
    uint32_t PositionValid = 0;  // position bits the Station dialog's OK stored
    // The dialog's OK read the fields. A dialog can end with the OK result without it (a
    // WM_QUIT in its loop): then nothing above was read and nothing may be applied.
    bool Accepted = false;
};

// Cells are read into buffers of this size; fields hold at most FIELD_TEXT_LIMIT characters.
constexpr int PREFILL_CELL_SIZE = 63;
constexpr size_t EDIT_CAPTION_SIZE = 64;

// "VISEDIT" ... "WNDEDIT" by ListKind; null for a list that has none.
const char* EditTemplateName(ListKind list);
// The template's own caption ("Wind Layer"); null for a list that has none.
const char* EditTemplateCaption(ListKind list);
// "Edit " or "Insert " followed by the template's caption; false when it does not fit.
bool ComposeEditCaption(ListKind list, bool insert, char* out, size_t outSize);

// The field text a cell prefills, by list and column: the leading number, a Temperature
// 'C', the drift's "mb", the Cloud precipitation as one digit, the station identifier whole.
void PrefillText(ListKind list, int32_t column, const char* cell, char* out, size_t outSize);
// A position as the Station dialog shows it ("N53 21.45", "W002 4.32"), written so that
// it reads back: minutes that round to 60.00 carry into the degrees.
void FormatPositionField(double degrees, bool latitude, char* out, size_t outSize);

// Fills one field of the open dialog from the cell of the session's EditedRow in column
// of its list.
void PrefillField(DialogHandle dialog, const EditSession& session, int32_t controlId, int32_t column);

// The dialog's initialisation: caption, prefill on Edit, locks.
void OpenEditDialog(DialogHandle dialog, EditSession& session);
// OK: fills the EditRecord, or for the Station dialog the request and PositionValid, and
// marks the session accepted.
void AcceptEditDialog(DialogHandle dialog, EditSession& session);

// The hooks of every edit dialog; their context is the EditSession.
extern const DialogHooks EditDialogHooks;
