// METAR in the window: Copy as METAR (the weather shown, on the clipboard) and Set from
// METAR (a pasted report, written to the station it names or to the weather shown).
#pragma once

// IDM_COPY_METAR and IDM_SET_METAR.
void CopyMetarCommand();
void SetMetarCommand();
