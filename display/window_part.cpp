/*
 * Holds the one installed window part; installing again replaces it.
 */
#include "display/window_part.h"

WindowPartState WindowParts;

void InstallWindowPart(const WindowPart* part) { WindowParts.Installed = part; }
