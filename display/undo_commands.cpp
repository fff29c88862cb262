#include "display/undo_commands.h"

#include "display/error_box.h"
#include "display/keeping_menu.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "display/undo_steps.h"
#include "display/weather_lists.h"
#include "display/weather_write.h"
#include "editing/keep_texts.h"
#include "weather/exchange.h"

namespace {

void TellChangedSince(const UndoSourceKey& source, bool redo) {
    char station[5], message[ERROR_MESSAGE_CAPACITY];
    StationText(source.Icao, station);
    const char* verb = redo ? "Redo" : "Undo";
    if (source.Kind == UNDO_SOURCE_STATION)
        Compose(message, sizeof message, "The weather at %s has changed since; %s would overwrite it",
                station, verb);
    else
        Compose(message, sizeof message, "The %s weather has changed since; %s would overwrite it",
                source.Kind == UNDO_SOURCE_GLOBAL ? "global" : "shown", verb);
    ShowProblem(message);
}

}  // namespace

void UndoCommand(bool redo) {
    if (Shell.Busy) return;
    // What changed since is judged against what the simulator holds now: the block read last
    // may be a second old, or older with AutoRefresh off.
    RefreshWeather();
    if (!ShownWeatherEditable(Refresh.ShownMode, Exchange.CurrentBlock)) return;
    ForgetOtherSimulatorsSteps();
    const UndoSourceKey source = ShownSourceKey(Refresh.ShownMode, Exchange.Request, Exchange.CurrentBlock);
    const UndoStep* step = redo ? RedoNext(UndoSteps.History, source) : UndoNext(UndoSteps.History, source);
    if (step == nullptr) {
        UpdateKeepingMenu();
        return;
    }
    WeatherBlock after;
    if (!UndoStepApply(*step, redo, Exchange.CurrentBlock, after)) {
        TellChangedSince(source, redo);
        return;
    }
    // Undo is a write-back as any other; the history moves only when the module took it.
    if (WriteBack(after)) {
        if (redo)
            RedoCommit(UndoSteps.History, source);
        else
            UndoCommit(UndoSteps.History, source);
    }
    CloseKeepingCommand();
}

void RecordEditStep(ListKind list, EditAction action, const WeatherBlock& before, const WeatherBlock& after) {
    char label[UNDO_LABEL_SIZE];
    EditStepLabel(list, action, label, sizeof label);
    RecordStep(ShownSourceKey(Refresh.ShownMode, Exchange.Request, before), label, before, after);
    UpdateKeepingMenu();
}
