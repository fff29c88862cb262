// nimbrel-weather run as a function: the golden output of show over a small fixture, the
// problems check prints, exit statuses and usage errors, and the example files of the
// documentation, which are made by writing blocks built here.
#include "cli/weather_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "cli/report_lists.h"
#include "display/row_format.h"
#include "tests/cli/command_run.h"
#include "weather/metar.h"
#include "weather/weather_file.h"

namespace {

// The checkout, from this file's own path.
std::string SourceDir() {
    // __FILE__ is expected to end in this file's path from the checkout root, so cutting those 34
    // characters off leaves the root with its trailing slash. For example,
    // "/src/nimbrel/tests/cli/weather_command_test.cpp" gives "/src/nimbrel/". The EXPECT fails
    // the test when the build gives a __FILE__ that ends otherwise.
    const std::string file = __FILE__;
    const std::string tail = "tests/cli/weather_command_test.cpp";
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
    return file.substr(0, file.size() - tail.size());
}

// The fixture lies beside this source file. Its text is read again by several tests below and
// edited in memory to make bad or bare variants.
const std::string FIXTURE = SourceDir() + "tests/cli/weather_command_fixture.nwx";

// What a command reads from standard input: the rest of a string.
struct StringInput {
    // The whole text the command may read.
    std::string Text;
    // Count of bytes already handed out, from 0 up to Text.size().
    size_t At = 0;
};

// Hands out the next bytes of the string, at most size of them, and moves At past them. It returns
// 0 once all are given, which the command takes as the end of input. For example, 10 bytes read
// with size 4 come as 4, 4, 2 and then 0.
size_t ReadString(void* context, char* buffer, size_t size) {
    auto* input = static_cast<StringInput*>(context);
    const size_t n = std::min(size, input->Text.size() - input->At);
    std::memcpy(buffer, input->Text.data() + input->At, n);
    input->At += n;
    return n;
}

// Runs the command in this process as main would: argv[0] is the program name and the arguments
// follow. Standard output and error are collected into the returned CommandRun. Standard input is
// the given string, so the default empty string ends at the first read.
CommandRun Command(std::vector<std::string> arguments, const std::string& input = "") {
    CommandRun run;
    std::vector<const char*> argv = {"nimbrel-weather"};
    // The pointers refer into `arguments`, which lives until the command returns.
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    const CommandStream out{AppendToString, &run.Out};
    const CommandStream err{AppendToString, &run.Err};
    // Both `in` and `stdinput` live on this frame, so the command may read them only during this
    // call.
    StringInput in{input};
    const CommandInput stdinput{ReadString, &in};
    run.Status = RunWeatherCommand(static_cast<int>(argv.size()), argv.data(), out, err, &stdinput);
    return run;
}

// A file that cannot be opened reads as an empty string, just as an empty file does. Binary mode
// keeps every byte, line ends included, so comparisons are exact.
std::string ReadFile(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
        std::fclose(file);
    }
    return text;
}

// Writes the text to a file under the test temporary folder and returns its path. The name may
// include a subfolder, which must already exist. A failed open records a test failure but the path
// is still returned.
std::string TempFile(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return path;
}

// ---- METAR -------------------------------------------------------------------------

constexpr const char* FOG_REPORT = "LSZH 261250Z 00000KT 0150 FG VV001 05/05 Q1025";

// The surface values are row 0 of the Visibility, Temperature and Winds lists, on calm
// weather at the report's station and the elevation given.
TEST(NimbrelWeatherMetar, ShowPrintsTheListsOfAReport) {
    // The report has no position, so only the elevation given places its station.
    const CommandRun run = Command({"show", "--metar", FOG_REPORT, "--elevation-ft", "1417"});
    EXPECT_EQ(run.Status, COMMAND_OK);
    EXPECT_EQ(run.Err, "");
    const std::string out = run.Out;
    // QNH 1025 comes straight from the report's Q1025.
    EXPECT_NE(out.find("Pressure\tQNH\tDrift\n0\t1025.0mb"), std::string::npos) << out;
    EXPECT_NE(out.find("Visibility\tFrom\tTo\tRange\n0\t"), std::string::npos) << out;
    EXPECT_NE(out.find("\t0.1sm (145m)\n"), std::string::npos) << out;  // 150 m at the surface
    // The surface temperature row sits at the 1417 ft elevation given on the command line.
    EXPECT_NE(out.find("Temperature\tAlt\tDay\tVar\tDew\n0\t1417ft\t5C (41F)\t"), std::string::npos) << out;
    EXPECT_NE(out.find("\t5C (41F)\n\nCloud"), std::string::npos) << out;  // the dew point
    EXPECT_NE(out.find("Winds\tTo\tSpeed\tDir\tGust\tTurb\tShear\tVar\tGap\n0\t"), std::string::npos);
    // The ICAO comes from the report, the latitude and longitude cells stay empty, and the
    // altitude is the elevation given.
    EXPECT_NE(out.find("Station\tICAO\tLatitude\tLongitude\tAltitude\tDep Rwys\tArr Rwys\n0\tLSZH\t\t\t1417"),
              std::string::npos)
        << out;
}

TEST(NimbrelWeatherMetar, ReportsFromStandardInputOneALine) {
    // Four lines of input. The first ends in CRLF, the second is a NIL report, the third is blank
    // and the last has no final newline.
    const CommandRun run = Command({"show", "--metar", "-"}, std::string(FOG_REPORT) +
                                                                 "\r\n"
                                                                 "EGLL 261250Z NIL\n"
                                                                 "\n"
                                                                 "KJFK 261251Z 31012KT 10SM SKC 20/05 A3001");
    // One report that cannot be read makes the status a failure, yet the reports around it are
    // still printed.
    EXPECT_EQ(run.Status, COMMAND_BAD_INPUT);  // one report could not be read
    std::vector<std::string> comments;
    // Collects each "# " line up to its newline. The three found show that the blank line is
    // skipped and that the \r of the CRLF is not echoed.
    for (size_t at = 0; (at = run.Out.find("# ", at)) != std::string::npos; at++)
        comments.push_back(run.Out.substr(at, run.Out.find('\n', at) - at));
    EXPECT_EQ(comments, (std::vector<std::string>{std::string("# ") + FOG_REPORT, "# EGLL 261250Z NIL",
                                                  "# KJFK 261251Z 31012KT 10SM SKC 20/05 A3001"}));
    // Each report read is followed by its six lists; the one refused by its error.
    size_t lists = 0;
    // Each report that was read ends in a Station list. Counting its header counts the reports
    // turned into lists: two, the fog and the KJFK report.
    for (size_t at = 0; (at = run.Out.find("\nStation\tICAO", at)) != std::string::npos; at++) lists++;
    EXPECT_EQ(lists, 2u);
    // The refused report goes to standard error only, and it appears once.
    EXPECT_EQ(run.Err, "error: not a report that can be read: EGLL 261250Z NIL\n");
}

TEST(NimbrelWeatherMetar, SaveWritesTheReportsWeatherAndMetarReadsItBack) {
    const std::string path = testing::TempDir() + "fog.nwx";
    // Removes any file from an earlier run, so that the save writes it new.
    std::remove(path.c_str());
    const CommandRun save = Command({"save", "--metar", FOG_REPORT, "--elevation-ft", "1417", "-o", path});
    EXPECT_EQ(save.Status, COMMAND_OK) << save.Err;
    // The file shows as the report does.
    EXPECT_EQ(Command({"show", path}).Out,
              Command({"show", "--metar", FOG_REPORT, "--elevation-ft", "1417"}).Out);
    const CommandRun metar = Command({"metar", path, "--time", "261250"});
    EXPECT_EQ(metar.Status, COMMAND_OK) << metar.Err;
    // The report rebuilt from the file has no FG, the only difference from the report that was
    // saved.
    EXPECT_EQ(metar.Out, "LSZH 261250Z 00000KT 0150 VV001 05/05 Q1025\n");
}

// ---- save over an existing file ---------------------------------------------------

// A folder of its own for each case, so that what a save leaves behind can be listed.
std::string FreshFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / name;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    EXPECT_FALSE(error) << folder.string() << ": " << error.message();
    return folder.string();
}

// Sorted, so the list compares equal whatever order the directory gives. A folder that cannot be
// listed yields an empty list, because the iterator made with an error is the end iterator.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// This report has gusts, variable wind, two cloud layers and negative temperatures. Its saved file
// is checked below to be over 1024 bytes.
constexpr const char* RAIN_REPORT = "EGLL 261250Z 27015G25KT 240V300 0800 -RA BKN004 OVC010 M03/M05 Q0998";

TEST(NimbrelWeatherSave, ReplacesAnExistingFileWholeAndLeavesNothingElse) {
    const std::string folder = FreshFolder("save-replaces");
    const std::string path = folder + "/weather.nwx";
    const std::string reference = folder + "/reference.nwx";
    // A save to a scratch name gives the exact bytes the save must produce. The scratch file is
    // removed so that it does not show in the listing.
    ASSERT_EQ(Command({"save", "--metar", FOG_REPORT, "-o", reference}).Status, COMMAND_OK);
    const std::string fresh = ReadFile(reference);
    std::remove(reference.c_str());
    // Longer than the new text: nothing of it may remain at the end.
    TempFile("save-replaces/weather.nwx", std::string(3 * fresh.size(), 'x'));
    ASSERT_EQ(FilesIn(folder), std::vector<std::string>{"weather.nwx"});

    const CommandRun save = Command({"save", "--metar", FOG_REPORT, "-o", path});
    EXPECT_EQ(save.Status, COMMAND_OK) << save.Err;
    EXPECT_EQ(ReadFile(path), fresh);
    // Only the target remains, so the save leaves no temporary or backup file behind.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"weather.nwx"});
}

TEST(NimbrelWeatherSave, AFileThatCannotBeReplacedIsReportedAndNothingIsLeftBeside) {
    // A folder where the file should go: the new text cannot take its place.
    const std::string folder = FreshFolder("save-onto-folder");
    const std::string path = folder + "/weather.nwx";
    // The folder is made non-empty, holding kept.txt, so that the save cannot simply remove it.
    std::filesystem::create_directory(path);
    TempFile("save-onto-folder/weather.nwx/kept.txt", "kept");

    const CommandRun save = Command({"save", "--metar", FOG_REPORT, "-o", path});
    EXPECT_EQ(save.Status, COMMAND_BAD_INPUT);
    // The message begins with the path and ": ".
    EXPECT_EQ(save.Err.rfind(path + ": ", 0), 0u) << save.Err;
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"weather.nwx"});
    // The folder in the file's place and its contents are untouched.
    EXPECT_EQ(FilesIn(path), std::vector<std::string>{"kept.txt"});
}

#ifndef _WIN32
// A save that stops partway through writing leaves the file it was to replace as it was.
// The child process that saves may write files of a few hundred bytes only, less than a
// weather file: its write fails there (SIGXFSZ ignored), or the system ends it (SIGXFSZ
// as it comes) as a power cut or a kill would.
TEST(NimbrelWeatherSave, AWriteThatStopsPartwayKeepsTheOldFile) {
    // Files of the child may grow to 512 bytes at most, well under the size of a weather file.
    constexpr rlim_t SIZE_LIMIT = 512;
    const struct {
        const char* Name;
        bool Killed;
    } cases[] = {{"write-fails", false}, {"killed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string folder = FreshFolder(std::string("save-stops-") + c.Name);
        const std::string path = folder + "/weather.nwx";
        // The old file is saved from the larger rain report. The new save writes the fog report
        // over it.
        ASSERT_EQ(Command({"save", "--metar", RAIN_REPORT, "-o", path}).Status, COMMAND_OK);
        const std::string old = ReadFile(path);
        ASSERT_GT(old.size(), 2 * SIZE_LIMIT);  // the new file, of the same layout, is as large

        // The child's CommandRun is in its own memory, so its standard error text comes back to
        // the parent through this pipe.
        int errors[2];
        ASSERT_EQ(pipe(errors), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // In the child. Past the limit, a write fails with EFBIG when SIGXFSZ is ignored. With the
        // default action, the signal ends the process.
        if (child == 0) {
            close(errors[0]);
            const rlimit limit{SIZE_LIMIT, SIZE_LIMIT};
            // Exit codes 100 and 101 mark a failed setup in the child. They match neither expected
            // outcome, so the parent's checks fail.
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
            signal(SIGXFSZ, c.Killed ? SIG_DFL : SIG_IGN);
            const CommandRun save = Command({"save", "--metar", FOG_REPORT, "-o", path});
            if (write(errors[1], save.Err.data(), save.Err.size()) < 0) _exit(101);
            // _exit ends the child without running exit handlers or the test framework's teardown.
            // The parent alone reports results.
            _exit(save.Status);
        }
        // The parent closes its write end, so the read loop sees end of file once the child's end
        // is closed at its exit.
        close(errors[1]);
        std::string err;
        char chunk[512];
        ssize_t got;
        while ((got = read(errors[0], chunk, sizeof chunk)) > 0) err.append(chunk, static_cast<size_t>(got));
        close(errors[0]);
        int status = 0;
        // Reaps the child and gets its status for the two cases below.
        ASSERT_EQ(waitpid(child, &status, 0), child);

        const std::string after = ReadFile(path);
        // In both cases, the file at the path still holds every old byte.
        EXPECT_TRUE(after == old) << "the old file of " << old.size() << " bytes now has " << after.size();
        if (c.Killed) {
            // Only the write-fails case checks the folder listing. A process killed partway may
            // leave a partial file beside the target.
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), COMMAND_BAD_INPUT);
            EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << err;
            // The strerror text of EFBIG appears in the message.
            EXPECT_NE(err.find(std::strerror(EFBIG)), std::string::npos) << err;
            EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"weather.nwx"});
        }
    }
}
#endif

TEST(NimbrelWeatherMetar, AFileOfTheGlobalWeatherOrAPositionNamesNoStation) {
    // This example file has the global source, as set in EXAMPLES below.
    const CommandRun run =
        Command({"metar", SourceDir() + "docs/examples/calm-and-clear.nwx", "--time", "010000"});
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
    // With no station named, the report begins with ZZZZ and the block's time.
    EXPECT_EQ(run.Out.substr(0, 12), "ZZZZ 010000Z");
    // Calm, clear and beyond 10 km where metres are reported.
    EXPECT_NE(run.Out.find(" 00000KT CAVOK "), std::string::npos) << run.Out;
}

// ---- show -------------------------------------------------------------------------

TEST(NimbrelWeatherShow, PrintsTheSixListsAsTheWindowShowsThem) {
    // The comparison is exact, so any change to a list header, a cell format or the blank lines
    // between lists fails here.
    const CommandRun run = Command({"show", FIXTURE});
    EXPECT_EQ(run.Status, COMMAND_OK);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out,
              "Pressure\tQNH\tDrift\n"
              "0\t1013.2mb (29.92\")\t-1.5mb\n"
              "\n"
              "Visibility\tFrom\tTo\tRange\n"
              "0\t-328ft\t4921ft\t0.5sm (805m)\n"
              "1\t4921ft\t19685ft\t6.2sm\n"
              "\n"
              "Temperature\tAlt\tDay\tVar\tDew\n"
              "0\t0ft\t15C (59F)\t10C (18F)\t-40C (-39F)\n"
              "1\t215010ft\t-10C (15F)\t0C (0F)\t0C (32F)\n"
              "\n"
              "Cloud\tFrom\tTo\tDev\tCover\tType\tTurb\tIce\tPrecip\tPrRate\tPrBase\tTopShape\n"
              "0\t984ft\t2297ft\t197ft\t8/8\t8\t1\t2\tRain\t3\t-328ft\t4\n"
              "1\t24606ft\t25591ft\t0ft\t3/8\t1\t0\t0\t7\t0\t0ft\t0\n"
              "\n"
              "Winds\tTo\tSpeed\tDir\tGust\tTurb\tShear\tVar\tGap\n"
              "0\t1969ft\t10kn\t90T\t15kn\t1\t0\t10\t492ft\n"
              "1\t9843ft\t10kn\t360T\t15kn\t0\t3\t0\t0ft\n"
              "\n"
              "Station\tICAO\tLatitude\tLongitude\tAltitude\tDep Rwys\tArr Rwys\n"
              "0\tEGLL\tN51 28.65\tW000 27.68\t82\t\t\n"
              "\n");
}

TEST(NimbrelWeatherShow, EmptyListsAndCellsKeepTheirPlaces) {
    // No upper visibility, no layers: headers and the rows that always exist only. A
    // station with no position leaves its two cells empty.
    const std::string file = ReadFile(FIXTURE);
    // Keeps the fixture up to [visibility] and from [block] on. Between them it puts one surface
    // visibility row of zeros and empty temperature, cloud and wind sections.
    std::string bare = file.substr(0, file.find("[visibility]")) +
                       "[visibility]\nsurface from=0 to=0 range=0\n[temperature]\n[cloud]\n[winds]\n" +
                       file.substr(file.find("[block]"));
    // 18 and 21 are the lengths of the replaced texts "latitude = 51.4775" and "longitude =
    // -0.461389".
    bare.replace(bare.find("latitude = 51.4775"), 18, "latitude = 0");
    bare.replace(bare.find("longitude = -0.461389"), 21, "longitude = -0.0");
    const CommandRun run = Command({"show", TempFile("weather_command_bare.nwx", bare)});
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
    // Visibility row 0 is printed even with all zeros. The other lists keep their headers with no
    // rows.
    EXPECT_EQ(run.Out,
              "Pressure\tQNH\tDrift\n"
              "0\t1013.2mb (29.92\")\t-1.5mb\n"
              "\n"
              "Visibility\tFrom\tTo\tRange\n"
              "0\t0ft\t0ft\t0.0sm (0m)\n"
              "\n"
              "Temperature\tAlt\tDay\tVar\tDew\n"
              "\n"
              "Cloud\tFrom\tTo\tDev\tCover\tType\tTurb\tIce\tPrecip\tPrRate\tPrBase\tTopShape\n"
              "\n"
              "Winds\tTo\tSpeed\tDir\tGust\tTurb\tShear\tVar\tGap\n"
              "\n"
              "Station\tICAO\tLatitude\tLongitude\tAltitude\tDep Rwys\tArr Rwys\n"
              "0\tEGLL\t\t\t82\t\t\n"
              "\n");
}

TEST(NimbrelWeatherShow, ABadFilePrintsItsProblemsAndNoLists) {
    std::string file = ReadFile(FIXTURE);
    file.replace(file.find("cover=8"), 7, "cover=800");
    const std::string path = TempFile("weather_command_bad.nwx", file);
    const CommandRun run = Command({"show", path});
    EXPECT_EQ(run.Status, COMMAND_BAD_INPUT);
    // A file with problems prints nothing to standard output: the problems go to standard error
    // with the path and line, as path:line: text.
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, path + ":28: cover=800 is out of range: expected 0 to 255 eighths\n");
}

// ---- show --block -----------------------------------------------------------------

// A block as the module stand-in logs it: two hex digits a byte, byte 0 first.
std::string BlockHex(const WeatherBlock& block, bool lower = false) {
    // Byte 0 first, two digits per byte, upper case unless `lower` is set.
    std::string hex;
    // Two digits and the terminator that snprintf writes.
    char pair[3];
    for (uint32_t i = 0; i < WEATHER_BLOCK_SIZE; ++i) {
        std::snprintf(pair, sizeof pair, lower ? "%02x" : "%02X", block.Bytes[i]);
        hex += pair;
    }
    return hex;
}

// The lists of a block given as hex are those of the same block read from a file, or made
// from a report: a test compares what the module holds with what show --metar prints.
TEST(NimbrelWeatherShowBlock, PrintsTheListsOfTheBlockAsShowDoes) {
    auto file = std::make_unique<WeatherFileBuffer>();
    auto report = std::make_unique<WeatherFileReport>();
    WeatherBlock block{};
    WeatherFileSource source{};
    // The fixture read as a block, compared below with the same block given as hex.
    ASSERT_TRUE(OpenWeatherFile(FIXTURE.c_str(), *file, block, source, *report));
    const std::string shown = Command({"show", FIXTURE}).Out;
    // Upper and lower case hex digits are both accepted and give the same lists.
    for (const bool lower : {false, true}) {
        const CommandRun run = Command({"show", "--block", BlockHex(block, lower)});
        EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out, shown);
    }

    std::string ignored;
    WeatherBlock fog{};
    // The report made into a block at elevation 1417. The messages it writes go to a string that
    // is not checked.
    ASSERT_TRUE(BlockOfReport(FOG_REPORT, 1417, &fog, CommandStream{AppendToString, &ignored}));
    EXPECT_EQ(Command({"show", "--block", BlockHex(fog)}).Out,
              Command({"show", "--metar", FOG_REPORT, "--elevation-ft", "1417"}).Out);
}

// --over-block: the report merged into a whole block, as the window writes a report to a
// station that has weather: what the report says replaces the surface, the rest is kept.
TEST(NimbrelWeatherShowBlock, AReportOverABlockKeepsWhatTheReportDoesNotSay) {
    std::string ignored;
    WeatherBlock calm{};
    // A calm block for the station at its elevation. The report over it must show as the report
    // alone does.
    MetarDefaultBlock("LSZH", 1417, &calm);
    EXPECT_EQ(Command({"show", "--metar", FOG_REPORT, "--over-block", BlockHex(calm)}).Out,
              Command({"show", "--metar", FOG_REPORT, "--elevation-ft", "1417"}).Out);

    auto file = std::make_unique<WeatherFileBuffer>();
    auto report = std::make_unique<WeatherFileReport>();
    WeatherBlock block{};
    WeatherFileSource source{};
    ASSERT_TRUE(OpenWeatherFile(FIXTURE.c_str(), *file, block, source, *report));
    const CommandRun run = Command({"show", "--metar", FOG_REPORT, "--over-block", BlockHex(block)});
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
    // QNH comes from the report, while the drift of -1.5mb is kept from the fixture.
    EXPECT_NE(run.Out.find("Pressure\tQNH\tDrift\n0\t1025.0mb (30.27\")\t-1.5mb\n"), std::string::npos)
        << run.Out;
    // The surface range comes from the report, and upper visibility row 1 is kept as it is in the
    // fixture.
    EXPECT_NE(run.Out.find("\t0.1sm (145m)\n1\t4921ft\t19685ft\t6.2sm\n"), std::string::npos) << run.Out;
    // The surface temperature and dew point come from the report, and upper temperature row 1 is
    // kept.
    EXPECT_NE(run.Out.find("\t5C (41F)\n1\t215010ft\t-10C (15F)\t"), std::string::npos) << run.Out;
    // Upper wind row 1 is kept unchanged.
    EXPECT_NE(run.Out.find("1\t9843ft\t10kn\t360T\t15kn\t0\t3\t0\t0ft\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Station\tICAO\tLatitude\tLongitude\tAltitude\tDep Rwys\tArr Rwys\n0\t"),
              std::string::npos);
    // The station's position and altitude of 82 stay those of the fixture, not the report's.
    EXPECT_NE(run.Out.find("\tN51 28.65\tW000 27.68\t82\t\t\n"), std::string::npos) << run.Out;
}

TEST(NimbrelWeatherShowBlock, AnythingButOneWholeBlockIsRefused) {
    // One whole block of zeros: 2 hex digits for each of the WEATHER_BLOCK_SIZE bytes.
    const std::string whole(2 * WEATHER_BLOCK_SIZE, '0');
    const std::string tryHelp = "\nTry 'nimbrel-weather --help'.\n";
    const std::string length = "error: --block: a block is 2048 hex digits (1024 bytes), not ";
    struct Case {
        std::vector<std::string> Arguments;
        int Status;
        std::string Err;
    };
    const Case cases[] = {
        {{"show", "--block", whole.substr(1)}, COMMAND_BAD_INPUT, length + "2047\n"},
        {{"show", "--block", whole + "0"}, COMMAND_BAD_INPUT, length + "more than 2048\n"},
        {{"show", "--block", whole + std::string(5000, 'F')}, COMMAND_BAD_INPUT, length + "more than 2048\n"},
        {{"show", "--block", ""}, COMMAND_BAD_INPUT, length + "0\n"},
        {{"show", "--block", whole.substr(0, 99) + "g" + whole.substr(100)},
         COMMAND_BAD_INPUT,
         "error: --block: digit 100 is no hex digit\n"},
        {{"show", "--block", " " + whole.substr(1)},
         COMMAND_BAD_INPUT,
         "error: --block: digit 1 is no hex digit\n"},
        {{"show", "--block"},
         COMMAND_USAGE,
         "nimbrel-weather: show: --block takes one HEX block and nothing else" + tryHelp},
        {{"show", "--block", whole, FIXTURE},
         COMMAND_USAGE,
         "nimbrel-weather: show: --block takes one HEX block and nothing else" + tryHelp},
        {{"show", FIXTURE, "--block", whole},
         COMMAND_USAGE,
         "nimbrel-weather: show: --block takes one HEX block and nothing else" + tryHelp},
        {{"show", "--metar", FOG_REPORT, "--over-block", whole.substr(2)},
         COMMAND_BAD_INPUT,
         length + "2046\n"},
        {{"show", "--metar", "-", "--over-block", whole},
         COMMAND_USAGE,
         "nimbrel-weather: show: --over-block takes one REPORT, not -" + tryHelp},
        {{"show", "--metar", "EGLL", "--over-block", whole},
         COMMAND_BAD_INPUT,
         "error: not a report that can be read: EGLL\n"},
    };
    for (const Case& c : cases) {
        // Blocks are long, so the trace shows at most 40 characters of the third argument.
        SCOPED_TRACE(c.Arguments.size() > 2 ? c.Arguments[2].substr(0, 40) : "no block");
        const CommandRun run = Command(c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        // None of these cases prints anything to standard output.
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, c.Err);
    }
}

// ---- check ------------------------------------------------------------------------

TEST(NimbrelWeatherCheck, PrintsEveryProblemOfEveryFileAndNothingForGoodOnes) {
    std::string file = ReadFile(FIXTURE);
    std::string two = file;
    // 15 is the length of "qnh = 1013.1875". The value 1013.2 lies between sixteenths: 1013.1875
    // is 16211/16 and 1013.25 is 16212/16.
    two.replace(two.find("qnh = 1013.1875"), 15, "qnh = 1013.2");
    // A second gust on the wind line that already has one.
    two.replace(two.find("gap=150"), 7, "gap=150 gust=1");
    const std::string bad = TempFile("weather_command_two.nwx", two);
    const std::string missing = testing::TempDir() + "weather_command_missing.nwx";
    // Removed so that the third file surely does not exist.
    std::remove(missing.c_str());

    const CommandRun good = Command({"check", FIXTURE});
    EXPECT_EQ(good.Status, COMMAND_OK);
    EXPECT_EQ(good.Out, "");
    EXPECT_EQ(good.Err, "");

    const CommandRun run = Command({"check", FIXTURE, bad, missing});
    EXPECT_EQ(run.Status, COMMAND_BAD_INPUT);
    // For check, problems go to standard output in argument order, each as path:line. The file
    // that cannot be opened gives the path and the system's error text.
    EXPECT_EQ(run.Out,
              bad +
                  ":16: qnh = 1013.2 is not a whole number of 1/16 mb: the nearest are 1013.1875 and "
                  "1013.25\n" +
                  bad + ":33: gust appears a second time on this line\n" + missing +
                  ": cannot open the file: No such file or directory\n");
    // Standard error stays empty even when check fails.
    EXPECT_EQ(run.Err, "");
}

TEST(NimbrelWeatherCheck, ManyProblemsEndWithACount) {
    std::string file = ReadFile(FIXTURE);
    std::string bad;
    for (int i = 0; i < 40; ++i) bad += "x" + std::to_string(i) + " = 1\n";
    // 15 is the length of "timestamp = 42\n". The 40 unknown keys are put right after it.
    file.replace(file.find("timestamp = 42\n"), 15, "timestamp = 42\n" + bad);
    const std::string path = TempFile("weather_command_many.nwx", file);
    const CommandRun run = Command({"check", path});
    EXPECT_EQ(run.Status, COMMAND_BAD_INPUT);
    size_t lines = 0;
    for (char c : run.Out) lines += c == '\n';
    // The output has WEATHER_FILE_MAX_PROBLEMS lines of problems and one line more that gives the
    // count of the rest.
    EXPECT_EQ(lines, static_cast<size_t>(WEATHER_FILE_MAX_PROBLEMS) + 1);
    EXPECT_NE(run.Out.find(path + ": 8 more problems not shown\n"), std::string::npos) << run.Out;
}

// ---- usage ------------------------------------------------------------------------

TEST(NimbrelWeatherUsage, ExitStatusesAndMessages) {
    const std::string help = Command({"--help"}).Out;
    EXPECT_EQ(help.rfind("Usage: nimbrel-weather COMMAND [ARGUMENTS]\n", 0), 0u);
    EXPECT_NE(help.find("  show FILE "), std::string::npos);
    EXPECT_NE(help.find("  check FILE... "), std::string::npos);
    struct Case {
        std::vector<std::string> Arguments;
        int Status;
        std::string Out;
        std::string Err;
    };
    const std::string tryHelp = "\nTry 'nimbrel-weather --help'.\n";
    const Case cases[] = {
        {{}, COMMAND_USAGE, "", help},
        {{"--help"}, COMMAND_OK, help, ""},
        {{"-h"}, COMMAND_OK, help, ""},
        {{"show", "--help"}, COMMAND_OK, help, ""},
        {{"--version"}, COMMAND_OK, "nimbrel-weather 1.0.0 (weather file format 1)\n", ""},
        {{"frob"}, COMMAND_USAGE, "", "nimbrel-weather: unknown command frob" + tryHelp},
        {{"--frob"}, COMMAND_USAGE, "", "nimbrel-weather: unknown option --frob" + tryHelp},
        {{"show"}, COMMAND_USAGE, "", "nimbrel-weather: show: no FILE given" + tryHelp},
        {{"show", FIXTURE, FIXTURE}, COMMAND_USAGE, "", "nimbrel-weather: show: takes one FILE" + tryHelp},
        {{"show", "--metar", "EGLL"}, COMMAND_BAD_INPUT, "", "error: not a report that can be read: EGLL\n"},
        {{"show", "--metar"},
         COMMAND_USAGE,
         "",
         "nimbrel-weather: show: unexpected argument --metar" + tryHelp},
        {{"show", "--metar", "EGLL 261250Z 00000KT CAVOK 15/10 Q1013", "--elevation-ft", "high"},
         COMMAND_USAGE,
         "",
         "nimbrel-weather: show: --elevation-ft takes whole feet from -1500 to 30000" + tryHelp},
        {{"metar"}, COMMAND_USAGE, "", "nimbrel-weather: metar: no FILE given" + tryHelp},
        {{"metar", FIXTURE, "--time", "321200"},
         COMMAND_USAGE,
         "",
         "nimbrel-weather: metar: --time takes DDHHMM (day 01-31, hour 00-23, minute 00-59)" + tryHelp},
        {{"save", "--metar", "EGLL 261250Z 00000KT CAVOK 15/10 Q1013"},
         COMMAND_USAGE,
         "",
         "nimbrel-weather: save: -o FILE is missing" + tryHelp},
        {{"check"}, COMMAND_USAGE, "", "nimbrel-weather: check: no FILE given" + tryHelp},
        {{"check", FIXTURE, "-q"}, COMMAND_USAGE, "", "nimbrel-weather: check: unknown option -q" + tryHelp},
        {{"check", "--", "-q"},
         COMMAND_BAD_INPUT,
         "-q: cannot open the file: No such file or directory\n",
         ""},
        {{"check", "--", "--help"},
         COMMAND_BAD_INPUT,
         "--help: cannot open the file: No such file or directory\n",
         ""},
    };
    for (const Case& c : cases) {
        std::string line;
        // The trace shows the arguments joined by spaces, each followed by one.
        for (const std::string& a : c.Arguments) line += a + " ";
        SCOPED_TRACE(line);
        const CommandRun run = Command(c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, c.Err);
    }
}

// ---- the example files ------------------------------------------------------------

uint16_t Circle(double degrees) {
    // A 16-bit fraction of a full turn, 65536 steps for 360 degrees. For example, 90 gives 16384,
    // 270 gives 49152, and 360 gives 65536, which the mask turns to 0.
    return static_cast<uint16_t>(std::lround(degrees * 65536.0 / 360.0) & 0xFFFF);
}

// Writes the fields of a zeroed block through the store functions. Each list method also stores
// that list's count, so rows must be added in ascending order.
struct ExampleBuilder {
    WeatherBlock Block{};

    void Station(const char* icao, double latitude, double longitude, int32_t elevationMetres) {
        // Exactly four bytes, with no terminator.
        std::memcpy(Block.Bytes + OFS_ICAO, icao, 4);
        StoreF64(Block.Bytes + OFS_LATITUDE, latitude);
        StoreF64(Block.Bytes + OFS_LONGITUDE, longitude);
        // The elevation is stored with 16 fraction bits: 432 m becomes 432 × 65536 = 28311552.
        StoreI32(Block.Bytes + OFS_ELEVATION, elevationMetres * 65536);
    }
    void Pressure(double millibars, int16_t driftSixteenths) {
        // Millibars are stored in sixteenths: 1031.25 becomes 16500. The drift is given in
        // sixteenths already.
        StorePressureRecord(Block.Bytes + OFS_PRESSURE,
                            {static_cast<uint16_t>(std::lround(millibars * 16)), driftSixteenths});
    }
    void Visibility(int32_t row, int16_t from, uint16_t to, uint16_t range) {
        // The arguments come as from, to, range, while the record takes to, from, range.
        StoreVisibilityLayer(VisibilitySlot(Block, row), {to, from, range, 0});
        // Row 0 is the surface. The upper count becomes the row number, so after rows 1 and 2 it
        // is 2.
        if (row > 0) StoreI32(Block.Bytes + OFS_UPPER_VISIBILITY_COUNT, row);
    }
    void Temperature(int32_t k, uint16_t altitude, int16_t day, int16_t variation, int16_t dew) {
        StoreTemperatureLayer(TemperatureAt(Block, k), {altitude, day, variation, dew});
        // The count becomes k+1. Adding a lower k after a higher one would shrink the count and
        // hide the higher layer.
        StoreI32(Block.Bytes + OFS_TEMPERATURE_COUNT, k + 1);
    }
    void Cloud(int32_t k, const CloudLayer& layer) {
        StoreCloudLayer(CloudAt(Block, k), layer);
        StoreI32(Block.Bytes + OFS_CLOUD_COUNT, k + 1);
    }
    void Wind(int32_t k, uint16_t to, uint16_t speed, double direction, uint16_t gust, uint8_t turbulence,
              uint8_t shear, double variance, uint16_t gap) {
        StoreWindLayer(WindAt(Block, k),
                       {to, speed, gust, Circle(direction), turbulence, shear, Circle(variance), 0, gap});
        // The count becomes k+1, as for the other lists.
        StoreI32(Block.Bytes + OFS_WIND_COUNT, k + 1);
    }
};

// Winter fog at Zurich: a shallow saturated layer under an inversion, snow grains, calm.
WeatherBlock FogAtAStation() {
    ExampleBuilder b;
    // Elevation 432 m, the same figure as the lowest temperature altitude below.
    b.Station("LSZH", 47.4647, 8.5492, 432);
    StoreU32(b.Block.Bytes + OFS_TIMESTAMP, 1187);
    b.Pressure(1031.25, 0);
    b.Visibility(0, 0, 732, 6);
    b.Visibility(1, 732, 2432, 1000);
    b.Visibility(2, 2432, 12432, 3000);
    b.Temperature(0, 432, -3, 2, -3);
    b.Temperature(1, 732, -4, 1, -5);
    b.Temperature(2, 1232, 2, 0, -8);
    b.Temperature(3, 3432, -10, 0, -20);
    b.Temperature(4, 9432, -45, 0, -55);
    b.Cloud(0, {732, 432, 30, 8, 8, 0, 1, 432, 2, 1, 0, 0});
    b.Wind(0, 932, 2, 70, 0, 0, 0, 30, 150);
    b.Wind(1, 3432, 8, 250, 0, 0, 0, 5, 150);
    b.Wind(2, 9432, 35, 270, 0, 1, 0, 5, 0);
    return b.Block;
}

// A cold front crossing the coast: a line of storms, heavy rain, a veering, gusting wind.
// The cirrus ahead of it has been deleted: its slot beyond the count is kept as a spare.
WeatherBlock AFrontalLine() {
    ExampleBuilder b;
    // Four spaces: this example names no station. Its source in EXAMPLES is a location at the same
    // latitude and longitude.
    b.Station("    ", 53.5, 5.0, 0);
    StoreU32(b.Block.Bytes + OFS_TIMESTAMP, 5021);
    b.Pressure(996.5, -2);
    b.Visibility(0, 0, 1000, 150);
    b.Visibility(1, 1000, 6000, 600);
    b.Visibility(2, 6000, 12000, 2000);
    b.Temperature(0, 0, 14, 3, 13);
    b.Temperature(1, 1500, 5, 0, 3);
    b.Temperature(2, 5000, -18, 0, -20);
    b.Temperature(3, 9000, -43, 0, -48);
    b.Cloud(0, {9500, 400, 300, 6, 10, 4, 2, 0, 1, 5, 8, 0});
    b.Cloud(1, {3000, 600, 150, 8, 8, 2, 1, 0, 1, 3, 2, 0});
    b.Cloud(2, {9500, 9000, 100, 4, 1, 0, 0, 0, 0, 0, 0, 0});
    // Cloud(2) set the count to 3. Setting it back to 2 leaves the third layer's bytes in their
    // slot, outside the count.
    StoreI32(b.Block.Bytes + OFS_CLOUD_COUNT, 2);
    b.Wind(0, 600, 28, 260, 17, 3, 2, 20, 100);
    b.Wind(1, 2000, 40, 270, 0, 2, 1, 10, 150);
    b.Wind(2, 6000, 55, 280, 0, 1, 0, 5, 150);
    b.Wind(3, 11000, 90, 285, 0, 1, 0, 5, 0);
    return b.Block;
}

// High pressure over the whole world: no cloud, fifty miles of visibility, no wind.
WeatherBlock CalmAndClear() {
    ExampleBuilder b;
    b.Station("GLOB", 0.0, 0.0, 0);
    StoreU32(b.Block.Bytes + OFS_TIMESTAMP, 77);
    b.Pressure(1030.0, 0);
    b.Visibility(0, 0, 1500, 5000);
    b.Temperature(0, 0, 18, 12, 2);
    b.Temperature(1, 3000, 2, 0, -15);
    b.Temperature(2, 11000, -56, 0, -70);
    // A single wind layer up to 11000, with zero speed and direction.
    b.Wind(0, 11000, 0, 0, 0, 0, 0, 0, 0);
    return b.Block;
}

// One documented example: the file name under docs/examples, the function that builds its block,
// and the source written with it.
struct Example {
    const char* File;
    WeatherBlock (*Build)();
    WeatherFileSource Source;
};
// One example of each source kind: a station with its ICAO, a location with latitude and
// longitude, and the global weather.
const Example EXAMPLES[] = {
    {"fog-at-a-station.nwx", FogAtAStation, {WEATHER_SOURCE_STATION, {'L', 'S', 'Z', 'H'}, 0.0, 0.0}},
    {"frontal-line.nwx", AFrontalLine, {WEATHER_SOURCE_LOCATION, {}, 53.5, 5.0}},
    {"calm-and-clear.nwx", CalmAndClear, {WEATHER_SOURCE_GLOBAL, {}, 0.0, 0.0}},
};

// The files in docs/examples are what the writer makes of these blocks, window texts
// included. NIMBREL_WRITE_EXAMPLES=1 writes them anew after a change of the format.
TEST(WeatherFileExamples, AreWhatTheWriterMakesAndReadBack) {
    // Any value of the variable turns rewriting on, even "0" or an empty one.
    const bool rewrite = std::getenv("NIMBREL_WRITE_EXAMPLES") != nullptr;
    // Static, so these are reused by every example and kept off the stack.
    static WeatherFileBuffer buffer;
    static WeatherFileReport report;
    for (const Example& example : EXAMPLES) {
        SCOPED_TRACE(example.File);
        const std::string path = SourceDir() + "docs/examples/" + example.File;
        const WeatherBlock block = example.Build();
        char message[WEATHER_FILE_MESSAGE_SIZE];
        if (rewrite) {
            // The rewrite happens before the comparison below, so a rewritten file compares equal
            // to the text.
            ASSERT_TRUE(SaveWeatherFile(path.c_str(), block, example.Source, FileSectionCellText, buffer,
                                        message, sizeof message))
                << message;
        }
        static char text[WEATHER_FILE_TEXT_CAPACITY];
        size_t length = 0;
        // The same writer in memory. The file on disk must match its output byte for byte.
        ASSERT_TRUE(WriteWeatherFile(block, example.Source, FileSectionCellText, text, sizeof text, length,
                                     message, sizeof message));
        EXPECT_EQ(ReadFile(path), std::string(text, length))
            << "run with NIMBREL_WRITE_EXAMPLES=1 to write anew";

        WeatherBlock opened;
        WeatherFileSource source;
        // On failure, the first problem the reader found is shown.
        ASSERT_TRUE(OpenWeatherFile(path.c_str(), buffer, opened, source, report))
            << report.Problems[0].Message;
        // Only the body, WEATHER_BODY_SIZE bytes from WEATHER_BODY_OFFSET, must come back
        // unchanged. Bytes outside it are not compared.
        EXPECT_EQ(std::memcmp(opened.Bytes + WEATHER_BODY_OFFSET, block.Bytes + WEATHER_BODY_OFFSET,
                              WEATHER_BODY_SIZE),
                  0);
        EXPECT_EQ(source.Kind, example.Source.Kind);
        // Each example file also passes check with no problems.
        EXPECT_EQ(Command({"check", path}).Status, COMMAND_OK);
    }
}

}  // namespace
