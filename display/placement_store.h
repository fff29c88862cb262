// The main window's placement in the settings file "Nimbrel.ini", section
// "Settings". The file lives in the user's application-data folder under "Nimbrel";
// a file left in the Windows directory by an older version is read until the
// first save creates the new one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel.h"

extern const char* const SETTINGS_FILE_NAME;    // "Nimbrel.ini"
extern const char* const SETTINGS_FOLDER_NAME;  // "Nimbrel"
extern const char* const SETTINGS_SECTION;      // "Settings"
// Paths are UTF-8: a folder of MAX_PATH (260) UTF-16 units takes up to three bytes each.
constexpr size_t SETTINGS_PATH_CAPACITY = 1024;

// The settings file in the application-data folder, and its folder. False when unknown.
bool SettingsFilePath(char* out, size_t outSize);
bool SettingsFolderPath(char* out, size_t outSize);
// The settings file in the Windows directory. False when unknown.
bool LegacySettingsFilePath(char* out, size_t outSize);

// 1 when values holds x, y, width and height of a placement that the user can reach: a
// positive size, and a caption that meets the work area of a monitor attached now; 0
// otherwise (values may be partly written).
int LoadWindowPlacement(int32_t values[4], const char* key);
// Stores the window's outer rectangle under key; failures are silent.
void SaveWindowPlacement(WindowHandle window, const char* key);

// Another value of the "Settings" section (the folder of the last weather file): "" when
// missing. Saving creates the file where the placement goes; failures are silent.
void LoadSettingsValue(const char* key, char* out, size_t outSize);
void SaveSettingsValue(const char* key, const char* value);
