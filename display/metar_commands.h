// METAR in the window: Copy as METAR (the weather shown, on the clipboard) and Set from
// METAR (a pasted report, written to the station it names or to the weather shown).
#pragma once

#include <cstddef>

#include "editing/keep_dialogs.h"
#include "weather/exchange.h"

// IDM_COPY_METAR and IDM_SET_METAR.
void CopyMetarCommand();
void SetMetarCommand();

// Runs a Set from METAR dialog on the session (prefilled or empty) and writes its report as
// Set from METAR does: to the station it names, or to the weather shown when chosen.
void RunMetarSessionAndWrite(MetarSession& session);
// "EGLL", "the global weather", "the aircraft (global weather)", "the weather shown".
void ShownSourceName(WeatherMode shownMode, const StationRequest& request, char* out, size_t outSize);
