// The edit controller: Edit, Insert and Delete on a list, which of them a list allows in
// which mode, and the Clear All and Global exchanges. It gets what it works on from the
// shell through an EditContext and tells the shell what happened through an EditOutcome.
#pragma once

#include <cstdint>

#include "platform/kernel.h"
#include "weather/exchange.h"
#include "weather/list_kind.h"
#include "weather/weather_block.h"

struct EditContext {
    WindowHandle Owner;         // the main window: owns the dialogs and the confirmation box
    const WindowHandle* Lists;  // the six list windows, by ListKind
    WeatherBlock* Block;        // the block shown: changed in place and written back
    StationRequest* Request;    // the request in force: replaced by an accepted Station dialog
    // The mode shown with Block, read again before the write-back: the block may stop
    // being editable while the dialog or the box is open.
    const WeatherMode* ShownMode;
};

struct EditOutcome {
    bool WroteBack = false;     // the block's body and the write-back command were queued and sent
    bool Delivered = false;     // the closing exchange succeeded: the module took what was sent
    bool SourceChosen = false;  // the Station dialog chose a new source: NewMode
    WeatherMode NewMode = MODE_NO_WEATHER;
    // OK or Yes came, but the block was no longer one the edit may write (the link was
    // dropped or opened anew meanwhile, or the block shown is not editable any more):
    // nothing was changed or sent.
    bool Discarded = false;
};

// Edit, Insert or Delete on row (the row the entry steps marked) of list: the dialog or
// the confirmation, the change of the block, the write-back, and the closing exchange.
// Only a dialog ended by its OK is applied, only to a block still editable, and only over
// the opening of the link the action started on. The caller holds Busy around it.
EditOutcome RunEditAction(const EditContext& context, ListKind list, EditAction action, int32_t row);

// Whether action (Edit, Insert or Delete) acts in list while the window shows block, for
// which the last refresh decided shownMode: the Station dialog opens in every mode; the
// weather can be changed for a station, for the global weather, and at the aircraft while
// the global weather is in force there.
bool EditActionAllowed(ListKind list, EditAction action, WeatherMode shownMode, const WeatherBlock& block);

// The two commands' exchanges: queue the sequence and send it. The caller holds Busy.
void SendClearAll();
void SendGlobal();
