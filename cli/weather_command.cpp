#include "cli/weather_command.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "display/row_format.h"

namespace {

constexpr const char* PROGRAM = "nimbrel-weather";
constexpr size_t LINE_SIZE = 1024;  // a list's widest line: 12 cells of at most 64 characters

// The lists in the order show prints them.
constexpr ListKind SHOW_ORDER[LIST_COUNT] = {LIST_PRESSURE, LIST_VISIBILITY, LIST_TEMPERATURE,
                                             LIST_CLOUD,    LIST_WINDS,      LIST_STATION};

// The one file a command has open at a time; a megabyte is too much for the stack.
struct WeatherCommandState {
    WeatherFileBuffer File;
    WeatherFileReport Report;
};
WeatherCommandState CommandState;

void Put(const CommandStream& stream, const char* text) {
    stream.Write(stream.Context, text, std::strlen(text));
}

void Print(const CommandStream& stream, const char* format, ...) {
    char line[LINE_SIZE];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (written < 0) return;
    const size_t size =
        static_cast<size_t>(written) < sizeof line ? static_cast<size_t>(written) : sizeof line - 1;
    stream.Write(stream.Context, line, size);
}

constexpr const char* HELP =
    "Usage: nimbrel-weather COMMAND [ARGUMENTS]\n"
    "\n"
    "Works with Nimbrel weather files (.nwx) away from the simulator.\n"
    "\n"
    "Commands:\n"
    "  show FILE        print the six lists of FILE as the window shows them\n"
    "  check FILE...    check weather files; print each problem as FILE:LINE: message\n"
    "\n"
    "Options:\n"
    "  --help           print this help and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 bad input, 2 usage error.\n";

int UsageError(const CommandStream& err, const char* format, ...) {
    char message[LINE_SIZE];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    Print(err, "%s: %s\nTry 'nimbrel-weather --help'.\n", PROGRAM, message);
    return COMMAND_USAGE;
}

constexpr int MAX_FILES = 256;

// The file arguments of a command: options refused, "--" ending the options so that a
// file may begin with '-'. Returns their number, or -1 after a usage error.
int CollectFiles(const char* command, int argc, const char* const* argv, const char* files[MAX_FILES],
                 const CommandStream& err) {
    int count = 0;
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        if (!optionsEnded && std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && argument[0] == '-' && argument[1] != '\0') {
            UsageError(err, "%s: unknown option %s", command, argument);
            return -1;
        } else if (count == MAX_FILES) {
            UsageError(err, "%s: more than %d files", command, MAX_FILES);
            return -1;
        } else {
            files[count++] = argument;
        }
    }
    return count;
}

void PrintProblems(const char* fileName, const WeatherFileReport& report, const CommandStream& stream) {
    char line[LINE_SIZE];
    const int32_t kept = report.Count < WEATHER_FILE_MAX_PROBLEMS ? report.Count : WEATHER_FILE_MAX_PROBLEMS;
    for (int32_t i = 0; i < kept; ++i) {
        FormatWeatherFileProblem(fileName, report.Problems[i], line, sizeof line);
        Put(stream, line);
        Put(stream, "\n");
    }
    if (report.Count > kept) {
        Print(stream, "%s: %d more problems not shown\n", fileName, static_cast<int>(report.Count - kept));
    }
}

int RunShow(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err) {
    const char* files[MAX_FILES];
    const int count = CollectFiles("show", argc, argv, files, err);
    if (count < 0) return COMMAND_USAGE;
    if (count != 1) return UsageError(err, "%s", count == 0 ? "show: no FILE given" : "show: takes one FILE");
    WeatherBlock block;
    WeatherFileSource source;
    if (!OpenWeatherFile(files[0], CommandState.File, block, source, CommandState.Report)) {
        PrintProblems(files[0], CommandState.Report, err);
        return COMMAND_BAD_INPUT;
    }
    PrintWeatherLists(block, out);
    return COMMAND_OK;
}

int RunCheck(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err) {
    const char* files[MAX_FILES];
    const int count = CollectFiles("check", argc, argv, files, err);
    if (count < 0) return COMMAND_USAGE;
    if (count == 0) return UsageError(err, "check: no FILE given");
    int status = COMMAND_OK;
    for (int i = 0; i < count; ++i) {
        WeatherBlock block;
        WeatherFileSource source;
        if (!OpenWeatherFile(files[i], CommandState.File, block, source, CommandState.Report)) {
            PrintProblems(files[i], CommandState.Report, out);
            status = COMMAND_BAD_INPUT;
        }
    }
    return status;
}

// Sub-commands; each takes the arguments after its name.
struct Command {
    const char* Name;
    int (*Run)(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err);
};
constexpr Command COMMANDS[] = {
    {"show", RunShow},
    {"check", RunCheck},
};

}  // namespace

bool WindowCellText(const WeatherBlock& block, WeatherFileSection section, int32_t row, int32_t column,
                    char* out, size_t outSize) {
    ListKind kind;
    switch (section) {
        case WFILE_SECTION_STATION:
            kind = LIST_STATION;
            break;
        case WFILE_SECTION_PRESSURE:
            kind = LIST_PRESSURE;
            break;
        case WFILE_SECTION_VISIBILITY:
            kind = LIST_VISIBILITY;
            break;
        case WFILE_SECTION_TEMPERATURE:
            kind = LIST_TEMPERATURE;
            break;
        case WFILE_SECTION_CLOUD:
            kind = LIST_CLOUD;
            break;
        case WFILE_SECTION_WINDS:
            kind = LIST_WINDS;
            break;
        default:
            return false;
    }
    // A file holds no runways, and the columns that show them are not asked for.
    static const RunwayBuffer NO_RUNWAYS{};
    static const StationRequest NO_REQUEST{};
    return FormatCell(block, NO_RUNWAYS, NO_REQUEST, kind, row, column, out, outSize);
}

void PrintWeatherLists(const WeatherBlock& block, const CommandStream& out) {
    // A file holds no runway reply: one that names a station no request names leaves the
    // runway cells empty, as the window does for a reply of another station.
    RunwayBuffer runways{};
    std::memset(runways.Bytes + RWY_ICAO, 0xFF, 4);
    const StationRequest request{};
    char cell[CELL_TEXT_SIZE];
    for (const ListKind kind : SHOW_ORDER) {
        const ListColumns& columns = LIST_COLUMNS[kind];
        for (int32_t c = 0; c < columns.Count; ++c) {
            if (c > 0) Put(out, "\t");
            Put(out, columns.Columns[c].Header);
        }
        Put(out, "\n");
        const int32_t rows = ListLayerRows(block, kind);
        for (int32_t row = 0; row < rows; ++row) {
            Print(out, "%d", static_cast<int>(row));
            for (int32_t c = 1; c < columns.Count; ++c) {
                Put(out, "\t");
                if (FormatCell(block, runways, request, kind, row, c, cell, sizeof cell)) Put(out, cell);
            }
            Put(out, "\n");
        }
        Put(out, "\n");
    }
}

int RunWeatherCommand(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err) {
    if (argc < 2) {
        Put(err, HELP);
        return COMMAND_USAGE;
    }
    const char* first = argv[1];
    // --help anywhere before "--" wins, so that "nimbrel-weather show --help" helps.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Put(out, HELP);
            return COMMAND_OK;
        }
    }
    if (std::strcmp(first, "--version") == 0) {
        Print(out, "%s %s (weather file format %d)\n", PROGRAM, NIMBREL_WEATHER_VERSION,
              static_cast<int>(WEATHER_FILE_VERSION));
        return COMMAND_OK;
    }
    for (const Command& command : COMMANDS) {
        if (std::strcmp(first, command.Name) == 0) return command.Run(argc - 2, argv + 2, out, err);
    }
    if (first[0] == '-') return UsageError(err, "unknown option %s", first);
    return UsageError(err, "unknown command %s", first);
}
