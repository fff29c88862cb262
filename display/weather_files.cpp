/*
 * Carries out Save Weather As and Open Weather. The last folder used is stored encoded in the
 * settings and offered to each file dialog. Saving writes the current block of the shown source to
 * the chosen path. Opening reads the file into one shared scratch buffer and parses it. A good
 * block goes to BeginPendingFile; a read failure, or the first parse problem with a count of the
 * rest, is shown to the user. The scratch state is shared by the commands and holds nothing from
 * one command to the next.
 */
#include "display/weather_files.h"

#include <cstdio>
#include <cstring>

#include "display/error_box.h"
#include "display/pending_apply.h"
#include "display/placement_store.h"
#include "display/refresh.h"
#include "display/row_format.h"
#include "display/shell.h"
#include "display/weather_lists.h"
#include "display/weather_write.h"
#include "editing/keep_texts.h"
#include "platform/files.h"
#include "weather/weather_file.h"

const char* const WEATHER_FOLDER_KEY = "WeatherFolder";

namespace {

constexpr size_t MESSAGE_SIZE = ERROR_MESSAGE_CAPACITY;

// The commands' scratch room, too large for the stack; nothing in it outlives one command.
struct FileScratchState {
    WeatherFileBuffer File;
    char Text[WEATHER_FILE_TEXT_CAPACITY];
    WeatherFileReport Report;
};
FileScratchState FileScratch;

void LoadFolder(char* out, size_t outSize) {
    // Three times the path's room for the encoded text; a value that does not decode leaves out as
    // an empty folder.
    char value[FILE_PATH_CAPACITY * 3];
    LoadSettingsValue(WEATHER_FOLDER_KEY, value, sizeof value);
    if (!DecodeSettingsText(value, out, outSize)) out[0] = 0;
}

void SaveFolderOf(const char* path) {
    char folder[FILE_PATH_CAPACITY];
    char value[FILE_PATH_CAPACITY * 3];
    // The folder is stored only when both taking it from the path and encoding it fit; otherwise
    // the setting keeps its old value.
    if (FolderOfPath(path, folder, sizeof folder) && EncodeSettingsText(folder, value, sizeof value))
        SaveSettingsValue(WEATHER_FOLDER_KEY, value);
}

void SuggestedFileName(const WeatherFileSource& source, char* out, size_t outSize) {
    switch (source.Kind) {
        case WEATHER_SOURCE_STATION: {
            char station[5];
            // The station's code from the source's Icao bytes names the file, with the ".nwx"
            // suffix after it.
            StationText(reinterpret_cast<const uint8_t*>(source.Icao), station);
            std::snprintf(out, outSize, "%s.nwx", station);
            break;
        }
        case WEATHER_SOURCE_GLOBAL:
            std::snprintf(out, outSize, "global.nwx");
            break;
        case WEATHER_SOURCE_LOCATION:
            std::snprintf(out, outSize, "location.nwx");
            break;
        // Every kind not named above, the aircraft's among them, gets the aircraft's name.
        default:
            std::snprintf(out, outSize, "aircraft.nwx");
            break;
    }
}

// The file dialog and the write; a message for the user when a chosen file was not saved.
// The file dialog and the write; a message for the user when a chosen file was not saved.
void SaveShownWeather(const WeatherFileSource& source, bool& chosen, bool& saved,
                      char (&message)[MESSAGE_SIZE]) {
    char folder[FILE_PATH_CAPACITY], name[32], path[FILE_PATH_CAPACITY];
    LoadFolder(folder, sizeof folder);
    SuggestedFileName(source, name, sizeof name);
    chosen = PlatformChooseSaveFile(Shell.MainWindow, "Save Weather As", folder, name, path, sizeof path);
    // A cancelled dialog leaves chosen false and message empty, so the caller shows nothing.
    if (chosen) {
        // The folder is remembered as soon as a path is chosen, even when the write then fails.
        SaveFolderOf(path);
        size_t length = 0;
        char reason[WEATHER_FILE_MESSAGE_SIZE] = {};
        // The file's text is built in the scratch buffer first. A failure to build it and a
        // failure to write it each get their own message, led by the file's name. saved turns true
        // only when both succeed.
        if (!WriteWeatherFile(Exchange.CurrentBlock, source, FileSectionCellText, FileScratch.Text,
                              sizeof FileScratch.Text, length, reason, sizeof reason))
            Compose(message, sizeof message, "%s: %s", FileBaseName(path), reason);
        else if (!PlatformWriteFile(path, FileScratch.Text, length, reason, sizeof reason))
            Compose(message, sizeof message, "%s: cannot write the file: %s", FileBaseName(path), reason);
        else
            saved = true;
    }
}

}  // namespace

void SaveWeatherCommand() {
    WeatherFileSource source;
    if (Shell.Busy || !WeatherFileSourceFor(Refresh.ShownMode, Exchange.Request, source)) return;
    // The block shown when the command came is the one saved: no refresh runs meanwhile.
    bool chosen = false, saved = false;
    char message[MESSAGE_SIZE] = {};
    {
        // Busy lasts only for the dialog and the write: EnterList does nothing while Busy, so the
        // problem and the refocus come after the block ends.
        const BusySpell busy;
        SaveShownWeather(source, chosen, saved, message);
    }
    if (chosen && !saved) ShowProblem(message);
    // The current list gets the focus back whether or not the file was saved.
    EnterList(LIST_CURRENT);
}

void OpenWeatherCommand() {
    if (Shell.Busy) return;
    char folder[FILE_PATH_CAPACITY], path[FILE_PATH_CAPACITY];
    bool chosen = false;
    {
        const BusySpell busy;
        LoadFolder(folder, sizeof folder);
        chosen = PlatformChooseOpenFile(Shell.MainWindow, "Open Weather", folder, path, sizeof path);
    }
    // A cancelled dialog only refocuses the current list; a chosen path has its folder stored and
    // is read.
    if (!chosen) {
        EnterList(LIST_CURRENT);
        return;
    }
    SaveFolderOf(path);
    OpenWeatherPath(path);
}

void OpenWeatherPath(const char* path) {
    if (path == nullptr || path[0] == 0) return;
    const char* name = FileBaseName(path);
    char message[MESSAGE_SIZE];
    char reason[WEATHER_FILE_MESSAGE_SIZE] = {};
    // A negative size is a read failure, with reason filled in; otherwise it is the count of bytes
    // read into the scratch buffer.
    const int64_t size =
        PlatformReadFile(path, FileScratch.File.Bytes, sizeof FileScratch.File.Bytes, reason, sizeof reason);
    if (size < 0) {
        Compose(message, sizeof message, "%s: cannot open the file: %s", name, reason);
        ShowProblem(message);
        return;
    }
    WeatherFileReport& report = FileScratch.Report;
    WeatherBlock block;
    WeatherFileSource source;
    if (!ReadWeatherFile(FileScratch.File.Bytes, static_cast<size_t>(size), block, source, report)) {
        char first[MESSAGE_SIZE];
        // Only the first problem is spelled out. With none recorded, the file is just called not a
        // weather file. For example, a Count of 3 gives the first problem followed by "(and 2 more
        // problems)".
        if (report.Count > 0)
            FormatWeatherFileProblem(name, report.Problems[0], first, sizeof first);
        else
            Compose(first, sizeof first, "%s: not a weather file", name);
        if (report.Count > 1)
            Compose(message, sizeof message, "%s (and %d more problems)", first,
                    static_cast<int>(report.Count - 1));
        else
            Compose(message, sizeof message, "%s", first);
        ShowProblem(message);
        return;
    }
    // Nothing is written here: the block, its source and the file's name are handed to
    // BeginPendingFile.
    BeginPendingFile(block, source, name);
}
