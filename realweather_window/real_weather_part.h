// Real weather's part of the main window (display/window_part.h): at the window's creation
// following's settings are read and its item checked, and the real-weather timer starts; the
// real-weather commands, that timer and the fetch worker's answers come here.
#pragma once

#include "display/window_part.h"

extern const WindowPart REAL_WEATHER_PART;
