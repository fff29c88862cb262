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
#include "weather/weather_block.h"

// Cells are read into buffers of this size; fields hold at most FIELD_TEXT_LIMIT characters.
constexpr int PREFILL_CELL_SIZE = 63;
constexpr size_t EDIT_CAPTION_SIZE = 64;
constexpr int EDIT_MAX_FIELDS = 11;  // the Cloud dialog's
constexpr int STATION_LATITUDE_PREFILL = 0;
constexpr int STATION_LONGITUDE_PREFILL = 1;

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
    // What an Edit opened with, so that OK keeps what the user left alone: the entry of
    // the edited row as stored (none for the closing row), and the text each field was
    // prefilled with, by the dialog's field order (the Station dialog: its two positions).
    bool HasStoredRecord = false;
    uint8_t StoredRecord[EDIT_RECORD_SIZE] = {};
    bool Prefilled = false;
    char PrefillTexts[EDIT_MAX_FIELDS][PREFILL_CELL_SIZE] = {};
};

// The session of one dialog on row of list: its inputs, the request in force, and on an
// Edit the row's entry as block stores it.
void BeginEditSession(EditSession& session, ListKind list, int32_t row, bool insert, WindowHandle listWindow,
                      const WeatherBlock& block, const StationRequest& request);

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
// of its list; the text set goes to shown (at most shownSize - 1 characters) when given.
void PrefillField(DialogHandle dialog, const EditSession& session, int32_t controlId, int32_t column,
                  char* shown = nullptr, size_t shownSize = 0);

// The dialog's initialisation: caption, prefill on Edit, locks.
void OpenEditDialog(DialogHandle dialog, EditSession& session);
// OK: fills the EditRecord, or for the Station dialog the request and PositionValid, and
// marks the session accepted. A field whose text is still its prefill keeps the stored
// value it was shown from, bit for bit; only the fields the user changed are read.
void AcceptEditDialog(DialogHandle dialog, EditSession& session);

// The hooks of every edit dialog; their context is the EditSession.
extern const DialogHooks EditDialogHooks;
