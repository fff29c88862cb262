// Weather files in the window: Save Weather As and Open Weather (also a file dropped on the
// window or named on the command line, through OpenWeatherPath).
#pragma once

extern const char* const WEATHER_FOLDER_KEY;  // "WeatherFolder", in the settings file

// IDM_SAVE_WEATHER and IDM_OPEN_WEATHER.
void SaveWeatherCommand();
void OpenWeatherCommand();
// A weather file chosen, dropped on the window or named on the command line: read now (a
// bad file is told at once), confirmed once connected, then written to the source chosen.
void OpenWeatherPath(const char* path);
