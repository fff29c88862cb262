/*
 * Runs nimbrel-weather's sub-commands: RunWeatherCommand answers --help and --version, then finds
 * the command in COMMANDS and hands it the arguments after its name. show, check and metar open
 * weather files into the static CommandState (the file's bytes and its problem report); since
 * every command reuses it, a file's problems are printed before the next one is opened. The METAR
 * commands read their options through ParseMetarOptions, whose flags say which options each
 * command takes, and turn a report into a block through BlockOfReport; save then writes that block
 * through the same buffer and replaces the output file whole. Every command returns COMMAND_OK,
 * COMMAND_BAD_INPUT or COMMAND_USAGE as the process's exit status.
 */
#include "cli/weather_command.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cli/fetch_command.h"
#include "common/char_class.h"
#include "display/row_format.h"
#include "platform/file_replace.h"
#include "weather/metar.h"

namespace {

constexpr const char* PROGRAM = "nimbrel-weather";
constexpr size_t LINE_SIZE = COMMAND_LINE_SIZE;

// The one file a command has open at a time; a megabyte is too much for the stack.
struct WeatherCommandState {
    // Also the buffer save encodes the new file into before it replaces the output.
    WeatherFileBuffer File;
    WeatherFileReport Report;
};
WeatherCommandState CommandState;

// Printed to out with status OK for --help, and to err with a usage status when no command is
// given.
constexpr const char* HELP =
    "Usage: nimbrel-weather COMMAND [ARGUMENTS]\n"
    "\n"
    "Works with Nimbrel weather files (.nwx) away from the simulator.\n"
    "\n"
    "Commands:\n"
    "  show FILE        print the six lists of FILE as the window shows them\n"
    "  show --metar REPORT [--elevation-ft N | --over-block HEX]\n"
    "                   print the six lists of the weather REPORT gives, applied to calm\n"
    "                   weather at the report's station at N feet (default 0); REPORT \"-\"\n"
    "                   reads one report a line from standard input; --over-block HEX\n"
    "                   applies it to that whole block instead (as the window writes it)\n"
    "  show --block HEX print the six lists of a whole weather block given as 2048 hex\n"
    "                   digits, byte 0 first (as the module stand-in logs a block)\n"
    "  check FILE...    check weather files; print each problem as FILE:LINE: message\n"
    "  metar FILE [--time DDHHMM]\n"
    "                   print the weather of FILE as a METAR report (time: now, UTC)\n"
    "  save --metar REPORT [--elevation-ft N] -o FILE\n"
    "                   write the weather REPORT gives as a weather file\n"
    "  fetch ICAO... [--at TIME] [--source TEMPLATE] [--show]\n"
    "  fetch --around LAT LON --radius NM [--at TIME] [--source TEMPLATE] [--show]\n"
    "                   print the newest METAR report of each station (or of the stations\n"
    "                   around a point) from the weather service; --at a past UTC time\n"
    "                   (2014-09-26T21:00Z, 15 days back at most); --source the URL\n"
    "                   template of another service or mirror; --show their six lists\n"
    "\n"
    "Options:\n"
    "  --help           print this help and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 bad input, 2 usage error.\n"
    "fetch: 0 reports found, 1 none found, 2 network or usage error.\n";

constexpr int MAX_FILES = 256;

// The file arguments of a command: options refused, "--" ending the options so that a
// file may begin with '-'. Returns their number, or -1 after a usage error.
int CollectFiles(const char* command, int argc, const char* const* argv, const char* files[MAX_FILES],
                 const CommandStream& err) {
    // After "--" every argument is a file, a second "--" too; a lone "-" is a file even before it.
    // "check -- -a.nwx b.nwx" gives two files; a file beyond MAX_FILES is a usage error rather
    // than being dropped.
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
    // Report.Count counts every problem, but only the first WEATHER_FILE_MAX_PROBLEMS are kept;
    // the rest are only counted, so 5 problems beyond the kept ones give one "5 more problems not
    // shown" line.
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

// Goes on through every file after a bad one; the status becomes COMMAND_BAD_INPUT once any file
// fails. The problems are check's own output, so they go to out, not err.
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

// The options of the METAR commands.
struct MetarOptions {
    const char* Report = nullptr;     // --metar
    int32_t ElevationFeet = 0;        // --elevation-ft
    const char* Output = nullptr;     // -o
    const char* Time = nullptr;       // --time
    const char* OverBlock = nullptr;  // --over-block, for show --metar
    const char* File = nullptr;       // the one plain argument
};

// The whole text must be the number: "12ft" stops strtol at 'f' and is refused. The range is
// inclusive and checked on the long before the cast, so "30001" is refused, not narrowed.
bool ReadWholeNumber(const char* text, int32_t low, int32_t high, int32_t* value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < low || number > high) return false;
    *value = static_cast<int32_t>(number);
    return true;
}

// Reads the options a command allows (a null name: not allowed). Returns false after a
// usage error.
bool ParseMetarOptions(const char* command, int argc, const char* const* argv, bool takesReport,
                       bool takesOutput, bool takesTime, bool takesFile, MetarOptions* options,
                       const CommandStream& err) {
    // An option given as the last argument, with no value after it, falls to the
    // unexpected-argument error. A repeated option keeps its last value; only the plain FILE
    // refuses a second one.
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (takesReport && std::strcmp(argument, "--metar") == 0 && hasValue) {
            options->Report = argv[++i];
        } else if (takesReport && std::strcmp(argument, "--elevation-ft") == 0 && hasValue) {
            // Up to the highest station a block's elevation can hold, and the lowest land.
            if (!ReadWholeNumber(argv[++i], -1500, 30000, &options->ElevationFeet)) {
                UsageError(err, "%s: --elevation-ft takes whole feet from -1500 to 30000", command);
                return false;
            }
        } else if (takesReport && !takesOutput && std::strcmp(argument, "--over-block") == 0 && hasValue) {
            options->OverBlock = argv[++i];
        } else if (takesOutput && std::strcmp(argument, "-o") == 0 && hasValue) {
            options->Output = argv[++i];
        } else if (takesTime && std::strcmp(argument, "--time") == 0 && hasValue) {
            options->Time = argv[++i];
        } else if (takesFile && options->File == nullptr && (argument[0] != '-' || argument[1] == '\0')) {
            options->File = argument;
        } else {
            UsageError(err, "%s: unexpected argument %s", command, argument);
            return false;
        }
    }
    return true;
}

// A whole block as hex digits, two a byte, byte 0 first, either case, nothing else. False
// (and why, on err) for any other text.
bool ReadBlockHex(const char* text, WeatherBlock* block, const CommandStream& err) {
    constexpr size_t BLOCK_DIGITS = 2 * WEATHER_BLOCK_SIZE;
    size_t digits = 0;
    // Walks one digit past a block at most: the text may be of any length.
    while (digits <= BLOCK_DIGITS && text[digits] != '\0') {
        if (HexDigitValue(text[digits]) < 0) {
            Print(err, "error: --block: digit %d is no hex digit\n", static_cast<int>(digits + 1));
            return false;
        }
        ++digits;
    }
    if (digits != BLOCK_DIGITS) {
        Print(err, "error: --block: a block is %d hex digits (%d bytes), not %s%d\n",
              static_cast<int>(BLOCK_DIGITS), static_cast<int>(WEATHER_BLOCK_SIZE),
              digits > BLOCK_DIGITS ? "more than " : "",
              static_cast<int>(digits > BLOCK_DIGITS ? BLOCK_DIGITS : digits));
        return false;
    }
    // The first digit of each pair is the high half: "A5" gives the byte 0xA5.
    for (uint32_t i = 0; i < WEATHER_BLOCK_SIZE; ++i)
        block->Bytes[i] =
            static_cast<uint8_t>(HexDigitValue(text[2 * i]) << 4 | HexDigitValue(text[2 * i + 1]));
    return true;
}

// show --block HEX: the lists of a block as the module holds it, so that a test can set what
// the module holds beside what show --metar makes of the same report.
int RunShowBlock(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err) {
    // RunShowAny passes every argument after "show", so "--block" must be the first and the HEX
    // the only other one.
    if (argc != 2 || std::strcmp(argv[0], "--block") != 0)
        return UsageError(err, "show: --block takes one HEX block and nothing else");
    static WeatherBlock block;
    if (!ReadBlockHex(argv[1], &block, err)) return COMMAND_BAD_INPUT;
    PrintWeatherLists(block, out);
    return COMMAND_OK;
}

constexpr size_t REPORT_LINE_SIZE = 4096;

// One report a line from in: "# " and the report, then its lists; a report that cannot
// be read gives its "# " line and its errors on err.
int ShowReportsFromInput(const CommandInput& in, int32_t elevationFeet, const CommandStream& out,
                         const CommandStream& err) {
    static char line[REPORT_LINE_SIZE];
    size_t length = 0;
    bool truncated = false;
    int status = COMMAND_OK;
    // Trailing carriage returns and spaces are trimmed, so CRLF input reads as LF input; empty
    // lines print nothing. A line cut short is still echoed after "# " with its first part, then
    // reported; a failed line makes the status COMMAND_BAD_INPUT but reading goes on.
    auto finishLine = [&]() {
        while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == ' ')) length--;
        line[length] = '\0';
        if (length > 0) {
            Print(out, "# %s\n", line);
            WeatherBlock block;
            if (truncated) {
                Print(err, "error: a line longer than %d characters\n",
                      static_cast<int>(REPORT_LINE_SIZE - 1));
                status = COMMAND_BAD_INPUT;
            } else if (BlockOfReport(line, elevationFeet, &block, err)) {
                PrintWeatherLists(block, out);
            } else {
                status = COMMAND_BAD_INPUT;
            }
        }
        length = 0;
        truncated = false;
    };
    char buffer[4096];
    for (;;) {
        const size_t got = in.Read(in.Context, buffer, sizeof buffer);
        if (got == 0) break;
        for (size_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                finishLine();
            } else if (length + 1 < REPORT_LINE_SIZE) {
                line[length++] = buffer[i];
            } else {
                truncated = true;
            }
        }
    }
    // A last line without a newline is handled here; after a final newline length is 0 and nothing
    // is printed.
    finishLine();
    return status;
}

int RunShowMetar(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
                 const CommandInput* in) {
    MetarOptions options;
    if (!ParseMetarOptions("show", argc, argv, true, false, false, false, &options, err))
        return COMMAND_USAGE;
    if (options.Report == nullptr) return UsageError(err, "show: --metar takes a REPORT");
    // "-" reads many reports, so it cannot go with --over-block, which applies one report to one
    // block.
    if (std::strcmp(options.Report, "-") == 0) {
        if (options.OverBlock != nullptr)
            return UsageError(err, "show: --over-block takes one REPORT, not -");
        if (in == nullptr) return UsageError(err, "show: no standard input to read reports from");
        return ShowReportsFromInput(*in, options.ElevationFeet, out, err);
    }
    WeatherBlock block;
    if (options.OverBlock != nullptr) {
        // The report merged into the weather a station had, as the window writes it there.
        if (!ReadBlockHex(options.OverBlock, &block, err) || !ApplyReport(options.Report, &block, err))
            return COMMAND_BAD_INPUT;
    } else if (!BlockOfReport(options.Report, options.ElevationFeet, &block, err)) {
        return COMMAND_BAD_INPUT;
    }
    PrintWeatherLists(block, out);
    return COMMAND_OK;
}

// Exactly six characters, read two at a time through a NUL-ended copy: "261530" is day 26, 15:30.
// Days are checked only against 1 to 31, not against a month.
bool ReadTime(const char* text, MetarTime* time) {
    if (std::strlen(text) != 6) return false;
    int32_t day = 0, hour = 0, minute = 0;
    char part[3] = {};
    std::memcpy(part, text, 2);
    if (!ReadWholeNumber(part, 1, 31, &day)) return false;
    std::memcpy(part, text + 2, 2);
    if (!ReadWholeNumber(part, 0, 23, &hour)) return false;
    std::memcpy(part, text + 4, 2);
    if (!ReadWholeNumber(part, 0, 59, &minute)) return false;
    *time = {static_cast<uint8_t>(day), static_cast<uint8_t>(hour), static_cast<uint8_t>(minute)};
    return true;
}

int RunMetar(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
             const CommandInput*) {
    MetarOptions options;
    if (!ParseMetarOptions("metar", argc, argv, false, false, true, true, &options, err))
        return COMMAND_USAGE;
    if (options.File == nullptr) return UsageError(err, "metar: no FILE given");
    // The current time, converted by MetarTimeFromUnix, unless --time replaces it.
    MetarTime time = MetarTimeFromUnix(static_cast<int64_t>(std::time(nullptr)));
    if (options.Time != nullptr && !ReadTime(options.Time, &time))
        return UsageError(err, "metar: --time takes DDHHMM (day 01-31, hour 00-23, minute 00-59)");
    WeatherBlock block;
    WeatherFileSource source;
    if (!OpenWeatherFile(options.File, CommandState.File, block, source, CommandState.Report)) {
        PrintProblems(options.File, CommandState.Report, err);
        return COMMAND_BAD_INPUT;
    }
    // A position or the global weather has no station to name: the report says ZZZZ.
    if (source.Kind == WEATHER_SOURCE_LOCATION || source.Kind == WEATHER_SOURCE_GLOBAL)
        StoreGlobIcao(block.Bytes + OFS_ICAO);
    char report[METAR_TEXT_SIZE];
    if (!MetarEncode(block, time, report, sizeof report)) {
        Print(err, "%s: the weather does not fit a report\n", options.File);
        return COMMAND_BAD_INPUT;
    }
    Print(out, "%s\n", report);
    return COMMAND_OK;
}

int RunSave(int argc, const char* const* argv, const CommandStream&, const CommandStream& err,
            const CommandInput*) {
    MetarOptions options;
    if (!ParseMetarOptions("save", argc, argv, true, true, false, false, &options, err)) return COMMAND_USAGE;
    // save reads no standard input, so "-" is refused as a REPORT.
    if (options.Report == nullptr || std::strcmp(options.Report, "-") == 0)
        return UsageError(err, "save: --metar takes one REPORT");
    if (options.Output == nullptr) return UsageError(err, "save: -o FILE is missing");
    WeatherBlock block;
    if (!BlockOfReport(options.Report, options.ElevationFeet, &block, err)) return COMMAND_BAD_INPUT;
    WeatherFileSource source{};
    // The file names the station the decoded report put in the block.
    source.Kind = WEATHER_SOURCE_STATION;
    std::memcpy(source.Icao, block.Bytes + OFS_ICAO, 4);
    char message[WEATHER_FILE_MESSAGE_SIZE];
    size_t length = 0;
    // Into a new file that then takes the old one's place: a save cut short keeps the old file.
    if (!WriteWeatherFile(block, source, FileSectionCellText, CommandState.File.Bytes,
                          sizeof CommandState.File.Bytes, length, message, sizeof message) ||
        !PlatformReplaceFileWhole(options.Output, CommandState.File.Bytes, length, message, sizeof message)) {
        Print(err, "%s: %s\n", options.Output, message);
        return COMMAND_BAD_INPUT;
    }
    return COMMAND_OK;
}

int RunShowAny(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
               const CommandInput* in) {
    // The first "--metar" or "--block" before "--" picks the form; "show -- --metar" shows a file
    // named "--metar".
    for (int i = 0; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--metar") == 0) return RunShowMetar(argc, argv, out, err, in);
        if (std::strcmp(argv[i], "--block") == 0) return RunShowBlock(argc, argv, out, err);
    }
    return RunShow(argc, argv, out, err);
}

// Adapts RunCheck to the signature the COMMANDS table needs.
int RunCheckCommand(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
                    const CommandInput*) {
    return RunCheck(argc, argv, out, err);
}

// Sub-commands; each takes the arguments after its name.
struct Command {
    const char* Name;
    int (*Run)(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
               const CommandInput* in);
};
constexpr Command COMMANDS[] = {
    {"show", RunShowAny}, {"check", RunCheckCommand}, {"metar", RunMetar},
    {"save", RunSave},    {"fetch", RunFetchCommand},
};

}  // namespace

int RunWeatherCommand(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
                      const CommandInput* in) {
    // With no command the help goes to err, as a usage error.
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
    // --version counts only as the first argument.
    if (std::strcmp(first, "--version") == 0) {
        Print(out, "%s %s (weather file format %d)\n", PROGRAM, NIMBREL_WEATHER_VERSION,
              static_cast<int>(WEATHER_FILE_VERSION));
        return COMMAND_OK;
    }
    for (const Command& command : COMMANDS) {
        // argv + 2 skips the program name and the command name.
        if (std::strcmp(first, command.Name) == 0) return command.Run(argc - 2, argv + 2, out, err, in);
    }
    if (first[0] == '-') return UsageError(err, "unknown option %s", first);
    return UsageError(err, "unknown command %s", first);
}
