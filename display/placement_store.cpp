/*
 * Builds the settings paths, and reads and writes the window placement and other keys of the
 * settings section through the platform's profile-string calls. A read uses the application-data
 * file when that file exists, and otherwise the file in the Windows directory. Both save functions
 * write only to the application-data file and create its folder first. Loading a placement parses
 * the stored text and then checks it against the work areas of the monitors attached now.
 */
#include "display/placement_store.h"

#include <cstdio>

#include "display/placement.h"
#include "platform/ui.h"

const char* const SETTINGS_FILE_NAME = "Nimbrel.ini";
const char* const SETTINGS_FOLDER_NAME = "Nimbrel";
const char* const SETTINGS_SECTION = "Settings";

// False when snprintf fails or the joined path did not fit, so callers never go on with a cut
// path.
static bool JoinPath(char* out, size_t outSize, const char* directory, const char* name) {
    int n = std::snprintf(out, outSize, "%s\\%s", directory, name);
    return n > 0 && static_cast<size_t>(n) < outSize;
}

bool SettingsFolderPath(char* out, size_t outSize) {
    char appData[SETTINGS_PATH_CAPACITY];
    if (!PlatformAppDataDirectory(appData, sizeof appData)) return false;
    return JoinPath(out, outSize, appData, SETTINGS_FOLDER_NAME);
}

bool SettingsFilePath(char* out, size_t outSize) {
    char folder[SETTINGS_PATH_CAPACITY];
    return SettingsFolderPath(folder, sizeof folder) && JoinPath(out, outSize, folder, SETTINGS_FILE_NAME);
}

bool LegacySettingsFilePath(char* out, size_t outSize) {
    char windows[SETTINGS_PATH_CAPACITY];
    return PlatformWindowsDirectory(windows, sizeof windows) &&
           JoinPath(out, outSize, windows, SETTINGS_FILE_NAME);
}

int LoadWindowPlacement(int32_t values[4], const char* key) {
    char path[SETTINGS_PATH_CAPACITY];
    bool found = SettingsFilePath(path, sizeof path) && PlatformFileExists(path);
    // When the application-data path is unknown or its file is missing, the legacy path overwrites
    // path. Nothing is loaded only when the legacy path is unknown too.
    if (!found && !LegacySettingsFilePath(path, sizeof path)) return 0;
    char value[PLACEMENT_VALUE_CAPACITY];
    // The result of the read is not checked: ParsePlacementValue alone decides whether value holds
    // a placement.
    PlatformReadProfileString(path, SETTINGS_SECTION, key, value, sizeof value);
    if (!ParsePlacementValue(value, values)) return 0;
    PlatformRect monitors[PLATFORM_MAX_MONITORS];
    int count = PlatformMonitorWorkAreas(monitors, PLATFORM_MAX_MONITORS);
    // A count above the array size is clamped, so the copy stays inside both arrays. A negative
    // count skips the loop, and PlacementReachable then finds no area and returns 0.
    if (count > PLATFORM_MAX_MONITORS) count = PLATFORM_MAX_MONITORS;
    ScreenRect workAreas[PLATFORM_MAX_MONITORS];
    for (int i = 0; i < count; i++)
        workAreas[i] = {monitors[i].Left, monitors[i].Top, monitors[i].Right, monitors[i].Bottom};
    return PlacementReachable(values, PlatformCaptionHeight(), workAreas, count);
}

void SaveWindowPlacement(WindowHandle window, const char* key) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (!PlatformWindowRect(window, &left, &top, &right, &bottom)) return;
    char value[PLACEMENT_VALUE_CAPACITY];
    // The sizes are taken in 64 bits: a rectangle from the system is not trusted to be sane.
    const int32_t width = static_cast<int32_t>(int64_t{right} - left);
    const int32_t height = static_cast<int32_t>(int64_t{bottom} - top);
    if (!FormatPlacementValue(value, sizeof value, left, top, width, height)) return;
    char folder[SETTINGS_PATH_CAPACITY], path[SETTINGS_PATH_CAPACITY];
    // Both paths are built before anything is created, so a failure leaves the disk untouched. The
    // folder has to exist before the profile write.
    if (!SettingsFolderPath(folder, sizeof folder) || !SettingsFilePath(path, sizeof path)) return;
    if (!PlatformEnsureDirectory(folder)) return;
    PlatformWriteProfileString(path, SETTINGS_SECTION, key, value);
}

void LoadSettingsValue(const char* key, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    // Emptied first, so an unknown path or a missing file leaves "" for the caller.
    out[0] = 0;
    char path[SETTINGS_PATH_CAPACITY];
    bool found = SettingsFilePath(path, sizeof path) && PlatformFileExists(path);
    if (!found && !LegacySettingsFilePath(path, sizeof path)) return;
    PlatformReadProfileString(path, SETTINGS_SECTION, key, out, static_cast<int>(outSize));
}

void SaveSettingsValue(const char* key, const char* value) {
    char folder[SETTINGS_PATH_CAPACITY], path[SETTINGS_PATH_CAPACITY];
    if (!SettingsFolderPath(folder, sizeof folder) || !SettingsFilePath(path, sizeof path)) return;
    if (!PlatformEnsureDirectory(folder)) return;
    PlatformWriteProfileString(path, SETTINGS_SECTION, key, value);
}
