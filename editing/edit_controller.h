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
};

struct EditOutcome {
    bool WroteBack;     // the block's body and the write-back command were queued and sent
    bool Delivered;     // the closing exchange succeeded: the module took what was sent
    bool SourceChosen;  // the Station dialog chose a new source: NewMode
    WeatherMode NewMode;
};

// Edit, Insert or Delete on row (the row the entry steps marked) of list: the dialog or
// the confirmation, the change of the block, the write-back, and the closing exchange.
// The caller holds Busy around it.
EditOutcome RunEditAction(const EditContext& context, ListKind list, EditAction action, int32_t row);

// Whether action (Edit, Insert or Delete) acts in list while the window shows shownMode
// with block: the Station dialog opens in every mode; the weather can be changed for a
// station, for the global weather, and at the aircraft while the global weather is in
// force there.
bool EditActionAllowed(ListKind list, EditAction action, WeatherMode shownMode, const WeatherBlock& block);

// The two commands' exchanges: queue the sequence and send it. The caller holds Busy.
void SendClearAll();
void SendGlobal();
