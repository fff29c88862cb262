// nimbrel-weather winds, grib and show --winds: the runs and hours fetched against the fake HTTP
// (the newest run whose files are there, a step back on each 404, four at most), how a failed
// call ends the command, the table and the CSV of a committed answer (tests/grib/fixtures/
// gfs-like.grib2: the service's answer for 44N to 50N, 4W to 2E, run 2026-12-13 12Z, hour 3), a
// file's listing, and a report's lists with the file's winds aloft above it.
#include "cli/winds_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/weather_command.h"
#include "platform/fake/fake_http.h"
#include "tests/cli/command_run.h"

namespace {

// Finds the checkout's root by cutting this test's own relative path off the end of __FILE__, so
// the fixtures can be opened from any working directory; if __FILE__ is exactly that relative
// path, the root is the empty string and the paths stay relative.
std::string CheckoutDir() {
    const std::string file = __FILE__;
    const std::string tail = "tests/cli/winds_command_test.cpp";
    return file.substr(0, file.size() - tail.size());
}

// Every expected message and table header that names the file embeds this same path, so it has to
// be built exactly as the command will print it.
const std::string ANSWER_FILE = CheckoutDir() + "tests/grib/fixtures/gfs-like.grib2";

// Reads the whole file as bytes and gives back an empty string when the file cannot be opened, so
// an unreadable fixture shows up as an empty reply body rather than as a crash.
std::string FileText(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        // fread is called in 4096-byte chunks until it returns 0, at the end of the file or on a
        // read error; the binary mode keeps the GRIB2 bytes unchanged.
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
        std::fclose(f);
    }
    return text;
}

// Runs the real entry point in-process: argv gets the program name first, and both streams append
// to the returned run's Out and Err, so each test sees exactly what the command wrote and its
// status.
CommandRun Nimbrel(const std::vector<std::string>& arguments) {
    CommandRun run;
    std::vector<const char*> argv = {"nimbrel-weather"};
    // These pointers point into the caller's strings, which stay alive for the whole call because
    // arguments is held by reference until RunWeatherCommand returns.
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    const CommandStream out{AppendToString, &run.Out};
    const CommandStream err{AppendToString, &run.Err};
    run.Status = RunWeatherCommand(static_cast<int>(argv.size()), argv.data(), out, err);
    return run;
}

// The clock of the fetches: at 12:00Z the newest published run is 06Z (out at 10:30Z).
CommandRun Winds(std::vector<std::string> arguments) {
    // Takes the arguments by value, so the caller's list is not changed, and puts the subcommand
    // in front of them.
    arguments.insert(arguments.begin(), "winds");
    // A fixed --now goes last so every fetch test reasons from the same clock; because it comes
    // last, a test of an option left without its value must call Nimbrel directly, or --now would
    // be taken as that value.
    arguments.insert(arguments.end(), {"--now", "2026-12-13T12:00Z"});
    return Nimbrel(arguments);
}

// A reply whose body is the committed fixture, with the status left at FakeHttpReply's default;
// the fetch tests use it as the successful answer for any hour.
FakeHttpReply HourAnswer() {
    FakeHttpReply reply;
    reply.Body = FileText(ANSWER_FILE);
    return reply;
}

// A reply with a status and an optional body and no transport failure, for 404s, server errors and
// malformed 200s.
FakeHttpReply Answered(int32_t status, const std::string& body = "") {
    FakeHttpReply reply;
    reply.Status = status;
    reply.Body = body;
    return reply;
}

// A call that got no HTTP answer at all, carrying only the failure code such as HTTP_TIMED_OUT or
// HTTP_CANNOT_CONNECT.
FakeHttpReply NoAnswer(uint8_t failure) {
    FakeHttpReply reply;
    reply.Failure = failure;
    return reply;
}

// The part of a URL that names the run and the hour.
std::string RunAndHour(const std::string& url) {
    // Takes the text from "dir=%2Fgfs." up to the next "&var_". For example,
    // "...dir=%2Fgfs.20261213%2F06%2Fatmos&file=gfs.t06z.pgrb2.0p25.f009&var_..." gives
    // "dir=%2Fgfs.20261213%2F06%2Fatmos&file=gfs.t06z.pgrb2.0p25.f009".
    const size_t at = url.find("dir=%2Fgfs.");
    const size_t end = url.find("&var_", at);
    // When either marker is missing, the whole URL comes back, so a failed comparison prints the
    // full request instead of a fragment.
    return at == std::string::npos || end == std::string::npos ? url : url.substr(at, end - at);
}

// The expected CSV at 47.13N 1.37W, one row per level from 925 down to 100 hPa. The fetch tests
// reuse it because every hour they serve is this same fixture.
const char* const CSV =
    "level_hpa,height_ft,direction_deg,speed_kt,temperature_c,dewpoint_c\n"
    "925,2401,237,7,6.9,2.7\n"
    "850,4671,230,8,2.4,-2.8\n"
    "700,9749,221,10,-7.7,-14.9\n"
    "600,13651,223,12,-15.5,-23.9\n"
    "500,18123,242,22,-24.3,-34.0\n"
    "400,23393,257,55,-34.8,-45.6\n"
    "300,29869,262,95,-47.7,-59.5\n"
    "250,33794,262,102,-55.5,-67.7\n"
    "200,38419,261,95,-56.9,-70.5\n"
    "150,44101,258,77,-56.9,-72.4\n"
    "100,51601,253,56,-56.9,-75.1\n";

class WindsCommand : public testing::Test {
protected:
    // Clears the fake's queued Replies and recorded Calls before each test; tests that run the
    // command twice reset it again themselves between runs.
    void SetUp() override { FakeHttpReset(); }
};

// The fixture's fields are smooth functions of the place (tests/grib/fixtures/make_fixtures.c,
// value(), its longitudes 0..360); at 47.13N 1.37W they give, worked out from the formulas:
// 925 hPa 2401 ft (the geopotential height in feet, as printed), a wind from 237 at 7.2 kt,
// 6.93 C, dew point 2.66 C; 250 hPa 33794 ft, from 262 at 101.7 kt, -55.48 C, -67.74 C; 100 hPa
// 51600 ft. The grid's bilinear values round to the same.
TEST_F(WindsCommand, AFileAsATableAndAsCsv) {
    const CommandRun csv = Nimbrel({"winds", "47.13", "-1.37", "--file", ANSWER_FILE, "--format", "csv"});
    EXPECT_EQ(csv.Status, COMMAND_OK) << csv.Err;
    EXPECT_EQ(csv.Out, CSV);
    EXPECT_EQ(csv.Err, "");

    const CommandRun table = Nimbrel({"winds", "47.13", "-1.37", "--file", ANSWER_FILE});
    EXPECT_EQ(table.Status, COMMAND_OK) << table.Err;
    // The valid time 15:00Z is the run's 12Z plus hour 3, and a negative longitude is printed as
    // west (1.37W).
    EXPECT_EQ(table.Out, "Winds aloft at 47.13N 1.37W on 2026-12-13 15:00Z, from " + ANSWER_FILE +
                             " (model run 2026-12-13 12Z, hour 3)\n"
                             "  Level    Height  Wind from   Speed  Temperature  Dew point\n"
                             "925 hPa   2401 ft    237 deg    7 kt        6.9 C      2.7 C\n"
                             "850 hPa   4671 ft    230 deg    8 kt        2.4 C     -2.8 C\n"
                             "700 hPa   9749 ft    221 deg   10 kt       -7.7 C    -14.9 C\n"
                             "600 hPa  13651 ft    223 deg   12 kt      -15.5 C    -23.9 C\n"
                             "500 hPa  18123 ft    242 deg   22 kt      -24.3 C    -34.0 C\n"
                             "400 hPa  23393 ft    257 deg   55 kt      -34.8 C    -45.6 C\n"
                             "300 hPa  29869 ft    262 deg   95 kt      -47.7 C    -59.5 C\n"
                             "250 hPa  33794 ft    262 deg  102 kt      -55.5 C    -67.7 C\n"
                             "200 hPa  38419 ft    261 deg   95 kt      -56.9 C    -70.5 C\n"
                             "150 hPa  44101 ft    258 deg   77 kt      -56.9 C    -72.4 C\n"
                             "100 hPa  51601 ft    253 deg   56 kt      -56.9 C    -75.1 C\n");
    EXPECT_TRUE(FakeHttp.Calls.empty());
}

TEST_F(WindsCommand, AFileHoldsOneHourAndAPlace) {
    // --at within half an hour of the file's 15:00Z is that hour.
    const CommandRun near = Nimbrel(
        {"winds", "47.13", "-1.37", "--file", ANSWER_FILE, "--at", "2026-12-13T15:20Z", "--format", "csv"});
    // 15:20Z is 20 minutes from the file's 15:00Z, so the output is the same as with no --at.
    EXPECT_EQ(near.Status, COMMAND_OK) << near.Err;
    EXPECT_EQ(near.Out, CSV);
    const CommandRun far =
        Nimbrel({"winds", "47.13", "-1.37", "--file", ANSWER_FILE, "--at", "2026-12-13T18:00Z"});
    // 18:00Z is three hours off the file's one hour, and that is refused as a usage error, not as
    // bad input.
    EXPECT_EQ(far.Status, COMMAND_USAGE);
    EXPECT_EQ(far.Out, "");
    EXPECT_NE(
        far.Err.find("holds 2026-12-13 15:00Z; --at 2026-12-13T18:00Z is not within half an hour of it"),
        std::string::npos)
        << far.Err;
    // 10N 10E lies outside the file's 44N to 50N, 4W to 2E area, which gives COMMAND_BAD_INPUT and
    // the exact message below.
    const CommandRun outside = Nimbrel({"winds", "10", "10", "--file", ANSWER_FILE});
    EXPECT_EQ(outside.Status, COMMAND_BAD_INPUT);
    EXPECT_EQ(outside.Err,
              "nimbrel-weather: " + ANSWER_FILE +
                  " has no winds aloft at 10.00N 10.00E (outside its area, or without a level's fields)\n");
    const CommandRun missing = Nimbrel({"winds", "47", "-1", "--file", "no-such-file.grib2"});
    EXPECT_EQ(missing.Status, COMMAND_BAD_INPUT);
    // rfind at position 0 is a prefix check, because the rest of the message is the system's
    // reason for the failed open.
    EXPECT_EQ(missing.Err.rfind("no-such-file.grib2: cannot open the file: ", 0), 0u) << missing.Err;
    // Fields of several forecast times have no one time to read them at, here or under a report.
    const std::string times = CheckoutDir() + "tests/grib/fixtures/scan-modes.grib2";
    // Both runs in this list are executed before the loop starts, and the loop then checks each
    // one.
    for (const CommandRun& run : {Nimbrel({"winds", "47", "-1", "--file", times}),
                                  Nimbrel({"show", "--metar", "LFRN 131500Z 24008KT 9999 07/03 Q1019",
                                           "--winds", times, "--at", "47", "-1"})}) {
        EXPECT_EQ(run.Status, COMMAND_BAD_INPUT);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err,
                  times + ": holds fields of several forecast times; winds aloft reads a file of one\n");
    }
}

// 15:30Z seen at 12:00Z: the newest run, 06Z, has no hour 9 yet (404); the run before, 00Z,
// gives hours 15 and 16, one request each, and the profile lies halfway between them.
TEST_F(WindsCommand, TheTwoHoursOfTheNewestRunThatHasThem) {
    // Replies are used in order. At 12:00Z the newest run is 06Z, and 15:30Z is 9.5 hours after
    // it, so hours 9 and 10 are needed; the 404 on hour 9 moves the fetch to 00Z, where 15.5 hours
    // gives hours 15 and 16.
    FakeHttp.Replies = {Answered(404, "<html><title>404 Not Found</title></html>"), HourAnswer(),
                        HourAnswer()};
    const CommandRun run = Winds({"47.13", "-1.37", "--at", "2026-12-13T15:30Z", "--format", "csv"});
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
    EXPECT_EQ(run.Out, CSV);  // both hours are the fixture: halfway is the fixture
    EXPECT_EQ(run.Err, "");
    // Exactly three calls: after the 404 on 06Z hour 9, hour 10 of that run is never asked for.
    ASSERT_EQ(FakeHttp.Calls.size(), 3u);
    EXPECT_EQ(RunAndHour(FakeHttp.Calls[0].Url),
              "dir=%2Fgfs.20261213%2F06%2Fatmos&file=gfs.t06z.pgrb2.0p25.f009");
    EXPECT_EQ(RunAndHour(FakeHttp.Calls[1].Url),
              "dir=%2Fgfs.20261213%2F00%2Fatmos&file=gfs.t00z.pgrb2.0p25.f015");
    EXPECT_EQ(RunAndHour(FakeHttp.Calls[2].Url),
              "dir=%2Fgfs.20261213%2F00%2Fatmos&file=gfs.t00z.pgrb2.0p25.f016");
    // The grid cell around the point, and every level.
    for (const FakeHttpCall& call : FakeHttp.Calls) {
        // Each request goes to the 1-hourly 0.25-degree filter service, with the subregion as the
        // grid cell around the point.
        EXPECT_EQ(call.Url.rfind("https://nomads.ncep.noaa.gov/cgi-bin/filter_gfs_0p25_1hr.pl?", 0), 0u);
        // 47.13 lies between 47.00 and 47.25, and -1.37 between -1.50 and -1.25, which are the
        // cell's edges on the 0.25-degree grid.
        EXPECT_NE(call.Url.find("&toplat=47.25&leftlon=-1.50&rightlon=-1.25&bottomlat=47.00"),
                  std::string::npos)
            << call.Url;
        EXPECT_NE(call.Url.find("&lev_925_mb=on&lev_850_mb=on&lev_700_mb=on"), std::string::npos) << call.Url;
        EXPECT_EQ(call.UserAgent, "Nimbrel/" NIMBREL_VERSION_STRING " (nimbrel-weather)");
        EXPECT_EQ(call.TimeLimitMs, 0u);
        EXPECT_GE(call.BodySize, HTTP_BODY_LIMIT);
    }

    // A second run in the same test needs its own reset, since SetUp clears the fake only once per
    // test.
    FakeHttpReset();
    FakeHttp.Replies = {Answered(404), HourAnswer(), HourAnswer()};
    const CommandRun table = Winds({"47.13", "-1.37", "--at", "2026-12-13T15:30Z"});
    // When two hours are blended, the header names the run and both hours instead of a single one.
    EXPECT_EQ(
        table.Out.substr(0, table.Out.find('\n')),
        "Winds aloft at 47.13N 1.37W on 2026-12-13 15:30Z, from the model run of 2026-12-13 00Z (hours 15 "
        "and 16)");
}

TEST_F(WindsCommand, OnTheHourOneRequestAndWithoutAtNow) {
    FakeHttp.Replies = {HourAnswer()};
    // 15:00Z is exactly hour 9 of the 06Z run, so one hour is enough and only one request is made.
    const CommandRun hour = Winds({"47.13", "-1.37", "--at", "2026-12-13T15:00Z"});
    EXPECT_EQ(hour.Status, COMMAND_OK) << hour.Err;
    ASSERT_EQ(FakeHttp.Calls.size(), 1u);
    EXPECT_EQ(RunAndHour(FakeHttp.Calls[0].Url),
              "dir=%2Fgfs.20261213%2F06%2Fatmos&file=gfs.t06z.pgrb2.0p25.f009");
    EXPECT_EQ(
        hour.Out.substr(0, hour.Out.find('\n')),
        "Winds aloft at 47.13N 1.37W on 2026-12-13 15:00Z, from the model run of 2026-12-13 06Z (hour 9)");

    FakeHttpReset();
    FakeHttp.Replies = {HourAnswer()};
    // With no --at, the time is --now, 12:00Z, which is hour 6 of the 06Z run.
    const CommandRun now = Winds({"47.13", "-1.37", "--time-limit-ms", "2000"});
    EXPECT_EQ(now.Status, COMMAND_OK) << now.Err;
    ASSERT_EQ(FakeHttp.Calls.size(), 1u);
    EXPECT_EQ(RunAndHour(FakeHttp.Calls[0].Url),
              "dir=%2Fgfs.20261213%2F06%2Fatmos&file=gfs.t06z.pgrb2.0p25.f006");
    EXPECT_EQ(FakeHttp.Calls[0].TimeLimitMs, 2000u);
}

TEST_F(WindsCommand, StepsBackFourRunsAtMost) {
    // Six replies are queued, but only five calls should happen: the newest run plus four steps
    // back, so the sixth reply is never used.
    FakeHttp.Replies = {Answered(404, "Not Found"), Answered(404, "Not Found"), Answered(404, "Not Found"),
                        Answered(404, "Not Found"), Answered(404, "Not Found"), HourAnswer()};
    const CommandRun run = Winds({"47.13", "-1.37", "--at", "2026-12-13T15:30Z"});
    EXPECT_EQ(run.Status, COMMAND_USAGE);
    EXPECT_EQ(run.Out, "");
    // stderr gives the last 404's body and then names the range of runs tried, from 06Z on the
    // 13th back to 06Z on the 12th.
    EXPECT_EQ(run.Err,
              "nimbrel-weather: nomads.ncep.noaa.gov answered HTTP 404: Not Found\n"
              "nimbrel-weather: no run from 2026-12-13 06Z back to 2026-12-12 06Z has the hours asked\n");
    // Each step back is six hours earlier, so the hour asked for grows by six: 9, 15, 21, 27 and
    // 33 all land on 15:30Z.
    const char* const asked[] = {"20261213%2F06%2Fatmos&file=gfs.t06z.pgrb2.0p25.f009",
                                 "20261213%2F00%2Fatmos&file=gfs.t00z.pgrb2.0p25.f015",
                                 "20261212%2F18%2Fatmos&file=gfs.t18z.pgrb2.0p25.f021",
                                 "20261212%2F12%2Fatmos&file=gfs.t12z.pgrb2.0p25.f027",
                                 "20261212%2F06%2Fatmos&file=gfs.t06z.pgrb2.0p25.f033"};
    ASSERT_EQ(FakeHttp.Calls.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(RunAndHour(FakeHttp.Calls[i].Url), std::string("dir=%2Fgfs.") + asked[i]) << i;

    // A 404 of the second hour (a run still being published) steps back too.
    FakeHttpReset();
    // 06Z hour 9 answers but hour 10 gets a 404, so the fetch moves to 00Z hours 15 and 16, which
    // makes four calls with the third being f015.
    FakeHttp.Replies = {HourAnswer(), Answered(404), HourAnswer(), HourAnswer()};
    const CommandRun second = Winds({"47.13", "-1.37", "--at", "2026-12-13T15:30Z", "--format", "csv"});
    EXPECT_EQ(second.Status, COMMAND_OK) << second.Err;
    ASSERT_EQ(FakeHttp.Calls.size(), 4u);
    EXPECT_EQ(RunAndHour(FakeHttp.Calls[2].Url),
              "dir=%2Fgfs.20261213%2F00%2Fatmos&file=gfs.t00z.pgrb2.0p25.f015");
}

TEST_F(WindsCommand, AFailedCallEndsTheCommandAndSaysWhy) {
    // Each case pairs the queued replies with the exact stderr expected: only the first line of a
    // body is quoted, a 400 is reported as refused, a 200 without GRIB2 data is described, and a
    // body of six bytes is too short to read.
    const struct {
        std::vector<FakeHttpReply> Replies;
        const char* Err;
    } cases[] = {
        {{NoAnswer(HTTP_TIMED_OUT)}, "nimbrel-weather: could not reach nomads.ncep.noaa.gov: timed out\n"},
        {{NoAnswer(HTTP_CANNOT_CONNECT)},
         "nimbrel-weather: could not reach nomads.ncep.noaa.gov: connection refused\n"},
        {{Answered(500, "Internal Server Error\nmore")},
         "nimbrel-weather: nomads.ncep.noaa.gov answered HTTP 500: Internal Server Error\n"},
        {{Answered(503, "busy")}, "nimbrel-weather: nomads.ncep.noaa.gov answered HTTP 503: busy\n"},
        {{Answered(400, "bad subregion")},
         "nimbrel-weather: nomads.ncep.noaa.gov refused the request (HTTP 400): bad subregion\n"},
        {{Answered(200, "<!DOCTYPE html>\n<p>data file is not present</p>")},
         "nimbrel-weather: nomads.ncep.noaa.gov answered with no GRIB2 data but: <!DOCTYPE html>\n"},
        {{Answered(200, "")}, "nimbrel-weather: nomads.ncep.noaa.gov answered with no data (HTTP 200)\n"},
        {{Answered(204)}, "nimbrel-weather: nomads.ncep.noaa.gov answered with no data (HTTP 204)\n"},
        {{Answered(200, "GRIB\x01\x02")},
         "nimbrel-weather: nomads.ncep.noaa.gov's answer could not be read: message 1 (byte 0): the file "
         "ends inside the message's first 16 bytes\n"},
        {{HourAnswer(), NoAnswer(HTTP_TIMED_OUT)},
         "nimbrel-weather: could not reach nomads.ncep.noaa.gov: timed out\n"},
    };
    for (const auto& c : cases) {
        FakeHttpReset();
        FakeHttp.Replies = c.Replies;
        const CommandRun run = Winds({"47.13", "-1.37", "--at", "2026-12-13T15:30Z"});
        // Every failed call ends with COMMAND_USAGE and prints nothing on stdout.
        EXPECT_EQ(run.Status, COMMAND_USAGE) << c.Err;
        EXPECT_EQ(run.Out, "") << c.Err;
        EXPECT_EQ(run.Err, c.Err);
        // As many calls as replies: none of these failures leads to a retry or a step back, and
        // that includes the timeout on the second hour in the last case. Only the 404s of the test
        // above make the command step back.
        EXPECT_EQ(FakeHttp.Calls.size(), c.Replies.size()) << c.Err;
    }
}

TEST_F(WindsCommand, ASourceOfOurOwnAndTimesRefusedBeforeAsking) {
    FakeHttp.Replies = {HourAnswer()};
    const CommandRun run =
        Winds({"47.13", "-1.37", "--at", "2026-12-13T15:00Z", "--source",
               "http://127.0.0.1:8080/gfs/{date}/{hour}/f{fhour}?b={south},{west},{north},{east}"});
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
    ASSERT_EQ(FakeHttp.Calls.size(), 1u);
    EXPECT_EQ(FakeHttp.Calls[0].Url, "http://127.0.0.1:8080/gfs/20261213/06/f009?b=47.00,-1.50,47.25,-1.25");

    FakeHttpReset();
    // Each of these is refused before any fetch. For example, 2026-12-02T11:00Z is more than 10
    // days before the fixed 12:00Z on the 13th, and 06Z on the 13th plus 120 hours is 06:00Z on
    // the 18th, so 07:00Z on the 18th is past it.
    const struct {
        std::vector<std::string> Arguments;
        const char* Err;
    } refused[] = {
        {{"47", "-1", "--at", "2026-12-02T11:00Z"}, "winds: --at 2026-12-02T11:00Z is more than 10 days ago"},
        {{"47", "-1", "--at", "2026-12-18T07:00Z"},
         "winds: --at 2026-12-18T07:00Z is past the newest run's last forecast hour (2026-12-18 06:00Z)"},
        {{"47", "-1", "--source", "http://h/{fhour}"},
         "winds: --source http://h/{fhour} is no source of the model"},
        {{"47", "-1", "--source", "http://h/{fhour}", "--file", "x.grib2"},
         "--file and --source do not go together"},
        {{"47"}, "winds: give LAT LON"},
        {{"95", "0"}, "winds: give LAT LON"},
        {{"47", "-1", "3"}, "winds: takes LAT LON once"},
        {{"47", "-1", "--format", "xml"}, "winds: --format takes csv or table"},
        {{"47", "-1", "--at", "yesterday"}, "winds: --at takes a UTC time"},
        {{"47", "-1", "--frob", "1"}, "winds: unexpected argument --frob"},
    };
    for (const auto& c : refused) {
        const CommandRun r = Winds(c.Arguments);
        EXPECT_EQ(r.Status, COMMAND_USAGE) << c.Err;
        // The message is looked for inside stderr, so the expected text can leave out the
        // "nimbrel-weather: " prefix.
        EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
    // An option last, without its value.
    for (const char* option : {"--file", "--at", "--source"}) {
        // Nimbrel is called directly so the option really is the last argument, with no --now
        // after it to be taken as its value.
        const CommandRun r = Nimbrel({"winds", "47", "-1", option});
        EXPECT_EQ(r.Status, COMMAND_USAGE);
        EXPECT_EQ(r.Err.rfind(std::string("nimbrel-weather: winds: ") + option + " takes a value\n", 0), 0u)
            << r.Err;
    }
    // No case in this test made an HTTP call after the reset, whatever it was refused for.
    EXPECT_TRUE(FakeHttp.Calls.empty());
}

TEST(GribCommand, ListsEveryFieldAndWhatWindsAloftFinds) {
    // The grib listing prints one numbered line per field, giving its name, level, run with hour,
    // grid, area and packing, and then a summary of which levels winds aloft can use.
    const CommandRun run = Nimbrel({"grib", ANSWER_FILE});
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n') + 1),
              "1  UGRD 925 hPa  2026-12-13 12Z +3 h  0.25 deg 25 x 25, 44.00N 4.00W to 50.00N 2.00E  "
              "complex, spatial "
              "differencing order 2\n");
    EXPECT_NE(run.Out.find(
                  "\n55  HGT 100 hPa  2026-12-13 12Z +3 h  0.25 deg 25 x 25, 44.00N 4.00W to 50.00N 2.00E  "
                  "complex, spatial differencing order 2\nwinds aloft: 11 of 11 levels\n"),
              std::string::npos)
        << run.Out;
    // 56 newlines: 55 field lines and the one summary line, with nothing else printed.
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 56);

    // Several fields in one message are numbered within it; missing points are counted.
    const CommandRun several = Nimbrel({"grib", CheckoutDir() + "tests/grib/fixtures/several-fields.grib2"});
    EXPECT_EQ(several.Status, COMMAND_OK) << several.Err;
    EXPECT_EQ(several.Out.rfind("1.1  TMP 300 hPa  2026-12-13 12Z +12 h  0.5 deg 9 x 7", 0), 0u)
        << several.Out;
    EXPECT_NE(several.Out.find("\n2  TMP 300 hPa"), std::string::npos);
    EXPECT_NE(
        several.Out.find("winds aloft: 1 of 11 levels; nothing of 925, 850, 700, 600, 500, 400, 250, 200, "
                         "150, 100 hPa\n"),
        std::string::npos)
        << several.Out;
    // Only the count line is checked here; the status of this run is not.
    const CommandRun missing = Nimbrel({"grib", CheckoutDir() + "tests/grib/fixtures/missing.grib2"});
    EXPECT_NE(missing.Out.find(" points without a value"), std::string::npos) << missing.Out;
}

TEST(GribCommand, AFileThatDoesNotReadSaysWhy) {
    const std::string notGrib = CheckoutDir() + "tests/cli/weather_command_fixture.nwx";
    const CommandRun run = Nimbrel({"grib", notGrib});
    EXPECT_EQ(run.Status, COMMAND_BAD_INPUT);
    EXPECT_EQ(run.Out, "");
    // A file that is not GRIB2 is refused at its first message with the byte offset, as bad input.
    EXPECT_EQ(run.Err, notGrib + ": message 1 (byte 0): no \"GRIB\" where a message should begin\n");
    const CommandRun missing = Nimbrel({"grib", "no-such-file.grib2"});
    EXPECT_EQ(missing.Status, COMMAND_BAD_INPUT);
    EXPECT_EQ(missing.Err.rfind("no-such-file.grib2: cannot open the file: ", 0), 0u) << missing.Err;
    // No file, two files, or an unknown option are all usage errors.
    EXPECT_EQ(Nimbrel({"grib"}).Status, COMMAND_USAGE);
    EXPECT_EQ(Nimbrel({"grib", "a.grib2", "b.grib2"}).Status, COMMAND_USAGE);
    EXPECT_EQ(Nimbrel({"grib", "--frob"}).Status, COMMAND_USAGE);
}

// The report's surface rows stay; the model's levels above the station follow them.
TEST(ShowWinds, AReportWithTheWindsAloftOfAFileAboveIt) {
    const std::string report = "LFRN 131500Z 24008KT 9999 FEW030 07/03 Q1019";
    // --elevation-ft gives the station's height, which the temperature rows below print as the
    // surface row's altitude.
    const CommandRun run = Nimbrel({"show", "--metar", report, "--elevation-ft", "121", "--winds",
                                    ANSWER_FILE, "--at", "47.13", "-1.37"});
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
    const std::string winds = run.Out.substr(run.Out.find("Winds\t"));
    // Row 0 is the report's own 240/08. In these numbers each model row's top lies about halfway
    // to the next level's height, for example (4671 + 9749) / 2 = 7210 against 7211 ft, and the
    // top row goes as far above 100 hPa as that halfway step below it: 51601 + 3750 = 55351.
    EXPECT_EQ(winds.substr(0, winds.find("\n\n") + 1),
              "Winds\tTo\tSpeed\tDir\tGust\tTurb\tShear\tVar\tGap\n"
              "0\t2090ft\t8kn\t240T\t0kn\t0\t0\t0\t0ft\n"
              "1\t3537ft\t7kn\t237T\t0kn\t0\t0\t0\t0ft\n"
              "2\t7211ft\t8kn\t230T\t0kn\t0\t0\t0\t0ft\n"
              "3\t11699ft\t10kn\t221T\t0kn\t0\t0\t0\t0ft\n"
              "4\t15889ft\t12kn\t223T\t0kn\t0\t0\t0\t0ft\n"
              "5\t20758ft\t22kn\t242T\t0kn\t0\t0\t0\t0ft\n"
              "6\t26631ft\t55kn\t257T\t0kn\t0\t0\t0\t0ft\n"
              "7\t31831ft\t95kn\t262T\t0kn\t0\t0\t0\t0ft\n"
              "8\t36106ft\t102kn\t262T\t0kn\t0\t0\t0\t0ft\n"
              "9\t41260ft\t95kn\t261T\t0kn\t0\t0\t0\t0ft\n"
              "10\t47851ft\t77kn\t258T\t0kn\t0\t0\t0\t0ft\n"
              "11\t55351ft\t56kn\t253T\t0kn\t0\t0\t0\t0ft\n");
    const std::string temperatures = run.Out.substr(run.Out.find("Temperature\t"));
    // Row 0 is the report's 07/03 at the 121 ft elevation, and the next rows are the 925 and 850
    // hPa levels with their temperatures rounded, so 6.9 C prints as 7C and 2.7 C as 3C.
    EXPECT_EQ(temperatures.substr(0, temperatures.find("\n3\t") + 1),
              "Temperature\tAlt\tDay\tVar\tDew\n"
              "0\t121ft\t7C (45F)\t0C (0F)\t3C (37F)\n"
              "1\t2402ft\t7C (45F)\t0C (0F)\t3C (37F)\n"
              "2\t4672ft\t2C (36F)\t0C (0F)\t-3C (28F)\n");

    const CommandRun outside =
        Nimbrel({"show", "--metar", report, "--winds", ANSWER_FILE, "--at", "10", "10"});
    EXPECT_EQ(outside.Status, COMMAND_BAD_INPUT);
    EXPECT_EQ(outside.Out, "");
    // Under show, the message starts with "error: " and leaves out the parenthesised reason that
    // the winds command gives.
    EXPECT_EQ(outside.Err, "error: " + ANSWER_FILE + " has no winds aloft at 10.00N 10.00E\n");
    // --winds without --at, --at without --winds, a latitude of 91, and "-" as the report given
    // together with --winds are each refused as usage errors.
    EXPECT_EQ(Nimbrel({"show", "--metar", report, "--winds", ANSWER_FILE}).Status, COMMAND_USAGE);
    EXPECT_EQ(Nimbrel({"show", "--metar", report, "--at", "47", "-1"}).Status, COMMAND_USAGE);
    EXPECT_EQ(Nimbrel({"show", "--metar", report, "--winds", ANSWER_FILE, "--at", "91", "0"}).Status,
              COMMAND_USAGE);
    EXPECT_EQ(Nimbrel({"show", "--metar", "-", "--winds", ANSWER_FILE, "--at", "47", "-1"}).Status,
              COMMAND_USAGE);
}

}  // namespace
