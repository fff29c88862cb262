// nimbrel-weather fetch against the fake HTTP: the URLs its arguments make, the User-Agent,
// how each kind of answer ends the command (status and message), and the arguments it
// refuses before asking anything.
#include "cli/fetch_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/weather_command.h"
#include "platform/fake/fake_http.h"
#include "realweather/report_answer.h"
#include "tests/cli/command_run.h"

namespace {

// The service's clock in the tests: the hour of the reports below.
const std::vector<std::string> NOW = {"--now", "2014-09-26T21:35Z"};

// Runs the command in-process as "nimbrel-weather fetch" followed by the arguments, and collects
// both streams into the returned run. NOW is appended unless withNow is false, so every check
// against the service's clock sees 2014-09-26T21:35Z.
CommandRun Fetch(std::vector<std::string> arguments, bool withNow = true) {
    if (withNow) arguments.insert(arguments.end(), NOW.begin(), NOW.end());
    CommandRun run;
    std::vector<const char*> argv = {"nimbrel-weather", "fetch"};
    // The c_str pointers stay valid because arguments outlives the RunWeatherCommand call below.
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    const CommandStream out{AppendToString, &run.Out};
    const CommandStream err{AppendToString, &run.Err};
    run.Status = RunWeatherCommand(static_cast<int>(argv.size()), argv.data(), out, err);
    return run;
}

// Sets only the body; status and every other field keep FakeHttpReply's defaults.
FakeHttpReply Ok(const std::string& body) {
    FakeHttpReply reply;
    reply.Body = body;
    return reply;
}

// An HTTP answer with the given status, optional body and optional Retry-After text. The 429 cases
// use that text to decide the waiting message.
FakeHttpReply Status(int32_t status, const std::string& body = "", const std::string& retryAfter = "") {
    FakeHttpReply reply;
    reply.Status = status;
    reply.Body = body;
    reply.RetryAfter = retryAfter;
    return reply;
}

// A 200 whose transfer may have been cut: no length, no line feed at its end.
FakeHttpReply Cut(const std::string& body) {
    FakeHttpReply reply = Ok(body);
    reply.BodyComplete = false;
    return reply;
}

// A transport failure code in place of an answer, such as HTTP_TIMED_OUT or HTTP_TLS_UNAVAILABLE.
FakeHttpReply Failure(uint8_t failure) {
    FakeHttpReply reply;
    reply.Failure = failure;
    return reply;
}

// These are reports of the 26th. EGLL's 21:20Z is newer than EGLL_OLDER's 20:50Z, and all three
// lie within three hours of NOW.
constexpr const char* EGLL = "EGLL 262120Z 24008KT 9999 FEW030 14/09 Q1019";
constexpr const char* KJFK = "KJFK 262051Z 05009KT 10SM FEW250 21/12 A3018";
constexpr const char* EGLL_OLDER = "EGLL 262050Z 24009KT 9999 FEW030 15/09 Q1019";

class FetchCommand : public testing::Test {
protected:
    // Clears the queued replies and recorded calls so that no test sees another's traffic.
    void SetUp() override { FakeHttpReset(); }
};

// The ids are upper-cased and duplicates dropped: "kjfk EGLL KJFK ZZZZ" is sent as
// ids=KJFK,EGLL,ZZZZ in one call. Output follows the order asked, not the answer's. Only EGLL's
// newest report is kept. A missing station is named on stderr but still ends with COMMAND_OK.
TEST_F(FetchCommand, PrintsTheNewestReportOfEachStationInTheOrderAsked) {
    FakeHttp.Replies = {Ok(std::string("METAR ") + EGLL + "\nMETAR " + EGLL_OLDER + "\nMETAR " + KJFK +
                           "\nMETAR LFPG 262130Z 22005KT CAVOK 16/10 Q1020\n")};
    const CommandRun run = Fetch({"kjfk", "EGLL", "KJFK", "ZZZZ"});
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
    EXPECT_EQ(run.Out, std::string(KJFK) + "\n" + EGLL + "\n");  // LFPG was not asked for
    EXPECT_EQ(run.Err, "nimbrel-weather: no report of ZZZZ\n");
    ASSERT_EQ(FakeHttp.Calls.size(), 1u);
    EXPECT_EQ(FakeHttp.Calls[0].Url,
              "https://aviationweather.gov/api/data/metar?ids=KJFK,EGLL,ZZZZ&format=raw");
    EXPECT_EQ(FakeHttp.Calls[0].UserAgent, "Nimbrel/" NIMBREL_VERSION_STRING " (nimbrel-weather)");
    EXPECT_EQ(FakeHttp.Calls[0].TimeLimitMs, 0u);  // the default 15 s
    // The body size the request allows must be at least HTTP_BODY_LIMIT.
    EXPECT_GE(FakeHttp.Calls[0].BodySize, HTTP_BODY_LIMIT);
}

// The --source template gets {ids} filled in, and --at is added as date=YYYYMMDD_HHMM. A
// --time-limit-ms of 2000 reaches the request unchanged.
TEST_F(FetchCommand, AskedTimeSourceAndShortLimitReachTheRequest) {
    FakeHttp.Replies = {Ok(std::string(EGLL_OLDER) + "\n")};
    const CommandRun run =
        Fetch({"EGLL", "--at", "2014-09-26T21:00Z", "--source",
               "http://127.0.0.1:8080/api/data/metar?ids={ids}&format=raw", "--time-limit-ms", "2000"});
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
    EXPECT_EQ(run.Out, std::string(EGLL_OLDER) + "\n");
    ASSERT_EQ(FakeHttp.Calls.size(), 1u);
    EXPECT_EQ(FakeHttp.Calls[0].Url,
              "http://127.0.0.1:8080/api/data/metar?ids=EGLL&format=raw&date=20140926_2100");
    EXPECT_EQ(FakeHttp.Calls[0].TimeLimitMs, 2000u);
}

// 801 ids split into calls of 400, 400 and 1, so the URLs hold 399, 399 and 0 commas. The third
// call asks for A800 alone. The replies are used in call order, and the 204s give no output.
TEST_F(FetchCommand, ManyStationsTakeSeveralCallsOfAtMost400) {
    std::vector<std::string> arguments;
    for (int i = 0; i < 801; ++i) {
        char id[5];
        std::snprintf(id, sizeof id, "A%03d", i);
        arguments.push_back(id);
    }
    FakeHttp.Replies = {Status(204), Ok("A401 262120Z 24008KT 9999 FEW030 14/09 Q1019\n"), Status(204)};
    const CommandRun run = Fetch(arguments);
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err.substr(0, 200);
    EXPECT_EQ(run.Out, "A401 262120Z 24008KT 9999 FEW030 14/09 Q1019\n");
    ASSERT_EQ(FakeHttp.Calls.size(), 3u);
    const size_t commas[] = {399, 399, 0};
    for (size_t call = 0; call < 3; ++call) {
        const std::string& url = FakeHttp.Calls[call].Url;
        EXPECT_EQ(static_cast<size_t>(std::count(url.begin(), url.end(), ',')), commas[call]) << call;
    }
    EXPECT_NE(FakeHttp.Calls[2].Url.find("ids=A800&"), std::string::npos);
}

// A 60-mile circle at longitude 179.5 crosses the 180th meridian, so two boxes are asked for.
// Their answers are printed in call order.
TEST_F(FetchCommand, AroundAskForTheBoxesOfTheCircle) {
    FakeHttp.Replies = {Ok(std::string(EGLL) + "\n"), Ok(std::string(KJFK) + "\n")};
    // Across the 180th meridian: two boxes, both answers printed.
    const CommandRun run = Fetch({"--around", "0", "179.5", "--radius", "60"});
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
    EXPECT_EQ(run.Out, std::string(EGLL) + "\n" + KJFK + "\n");
    ASSERT_EQ(FakeHttp.Calls.size(), 2u);
    EXPECT_NE(FakeHttp.Calls[0].Url.find("?bbox="), std::string::npos) << FakeHttp.Calls[0].Url;

    FakeHttpReset();
    FakeHttp.Replies = {Ok(std::string(EGLL) + "\n")};
    const CommandRun one = Fetch(
        {"--around", "51.47", "-0.46", "--radius", "30", "--source", "http://127.0.0.1:1/m?bbox={bbox}"});
    EXPECT_EQ(one.Status, COMMAND_OK) << one.Err;
    ASSERT_EQ(FakeHttp.Calls.size(), 1u);
    // The 30-mile radius around 51.47 gives latitudes 50.97 to 51.97, half a degree each way. The
    // longitude span around -0.46 is wider.
    EXPECT_EQ(FakeHttp.Calls[0].Url, "http://127.0.0.1:1/m?bbox=50.97,-1.27,51.97,0.35");
}

// The service gives 400 reports an answer at most: a box whose answer reaches that is asked
// again in quarters, and every station found is printed; one too small to split says what it
// may have left out.
TEST_F(FetchCommand, AnAreaAnswerAtTheServicesCapIsAskedAgainInQuarters) {
    std::string full;
    for (int i = 0; i < REPORT_ANSWER_CAP; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "Q%03d 262120Z 24008KT 9999 FEW030 14/09 Q1019\n", i);
        full += line;
    }
    FakeHttp.Replies = {Ok(full), Ok(std::string(EGLL) + "\n"), Ok(""), Ok(""), Ok("")};
    const CommandRun run = Fetch({"--around", "51.47", "-0.46", "--radius", "30"});
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
    EXPECT_EQ(FakeHttp.Calls.size(), 5u);
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), REPORT_ANSWER_CAP + 1);
    EXPECT_NE(run.Out.find(EGLL), std::string::npos);
    EXPECT_EQ(run.Err.find("not asked"), std::string::npos) << run.Err;

    FakeHttpReset();
    FakeHttp.Replies = {Ok(full)};
    const CommandRun small = Fetch({"--around", "51.47", "-0.46", "--radius", "8"});
    EXPECT_EQ(small.Status, COMMAND_OK) << small.Err;
    EXPECT_EQ(FakeHttp.Calls.size(), 1u);
    EXPECT_NE(small.Err.find("some stations 0 nm or more away were not asked (the service gives at most 400 "
                             "reports an answer)"),
              std::string::npos)
        << small.Err;
}

// Each report is printed as "# " followed by its raw text, then exactly what show --metar prints
// for that text.
TEST_F(FetchCommand, ShowPrintsTheListsOfEachReport) {
    FakeHttp.Replies = {Ok(std::string("METAR ") + EGLL + "\n")};
    const CommandRun run = Fetch({"EGLL", "--show"});
    EXPECT_EQ(run.Status, COMMAND_OK) << run.Err;
    // The same text as show --metar - prints for the report.
    CommandRun show;
    const CommandStream out{AppendToString, &show.Out};
    const CommandStream err{AppendToString, &show.Err};
    const char* argv[] = {"nimbrel-weather", "show", "--metar", EGLL};
    EXPECT_EQ(RunWeatherCommand(4, argv, out, err), COMMAND_OK);
    EXPECT_EQ(run.Out, std::string("# ") + EGLL + "\n" + show.Out);
}

// Each answer that brings no report, and how it ends the command.
TEST_F(FetchCommand, AnswersWithoutReportsEndWithAStatusAndAMessage) {
    // Every case makes exactly one call and prints nothing on stdout. Answers that hold no usable
    // report end with COMMAND_BAD_INPUT. Refusals, service errors and transport failures end with
    // COMMAND_USAGE.
    struct Case {
        const char* Name;
        FakeHttpReply Reply;
        int Status;
        const char* Message;
    };
    // "old" is a 16:20Z report, over five hours before NOW's 21:35Z, so it is counted as left out
    // before the missing station is named.
    const Case cases[] = {
        {"204", Status(204), COMMAND_BAD_INPUT, "nimbrel-weather: no report of EGLL\n"},
        {"empty 200", Ok(""), COMMAND_BAD_INPUT, "nimbrel-weather: no report of EGLL\n"},
        {"old", Ok("EGLL 261620Z 24008KT 9999 FEW030 14/09 Q1019\n"), COMMAND_BAD_INPUT,
         "nimbrel-weather: 1 reports older than 3 hours left out\nnimbrel-weather: no report of EGLL\n"},
        {"html", Ok("<!DOCTYPE html>\n<html><body>Service Unavailable</body></html>\n"), COMMAND_USAGE,
         "nimbrel-weather: aviationweather.gov answered with no reports but: <!DOCTYPE html>\n"},
        {"400", Status(400, "Bad request: bad station\n"), COMMAND_USAGE,
         "nimbrel-weather: aviationweather.gov refused the request (HTTP 400): Bad request: bad station\n"},
        {"429", Status(429, "Too Many Requests\n", "120"), COMMAND_USAGE,
         "nimbrel-weather: aviationweather.gov: too many requests (HTTP 429); it asks to wait 120 s\n"},
        {"429 bare", Status(429, "Too Many Requests\n"), COMMAND_USAGE,
         "nimbrel-weather: aviationweather.gov: too many requests (HTTP 429); wait at least 60 s\n"},
        {"500", Status(500, "Internal Server Error\n"), COMMAND_USAGE,
         "nimbrel-weather: aviationweather.gov answered HTTP 500: Internal Server Error\n"},
        {"timed out", Failure(HTTP_TIMED_OUT), COMMAND_USAGE,
         "nimbrel-weather: could not reach aviationweather.gov: timed out\n"},
        {"refused", Failure(HTTP_CANNOT_CONNECT), COMMAND_USAGE,
         "nimbrel-weather: could not reach aviationweather.gov: connection refused\n"},
        {"too large", Failure(HTTP_TOO_LARGE), COMMAND_USAGE,
         "nimbrel-weather: could not reach aviationweather.gov: the answer is larger than 2 MB\n"},
        {"cut short", Failure(HTTP_CUT_SHORT), COMMAND_USAGE,
         "nimbrel-weather: aviationweather.gov: the answer was cut short: nothing was read\n"},
        {"only a cut line", Cut("EGLL 262120Z VRB03KT 9999 FEW041 17/1"), COMMAND_USAGE,
         "nimbrel-weather: aviationweather.gov: the answer ended inside its only line, which may be cut: "
         "EGLL 262120Z VRB03KT 9999 FEW041 17/1\n"},
        {"no TLS", Failure(HTTP_TLS_UNAVAILABLE), COMMAND_USAGE,
         "nimbrel-weather: could not reach aviationweather.gov: secure connections (TLS) are not available\n"
         "nimbrel-weather: name an http:// mirror of the service with --source\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty fake, so the single queued reply and the call count
        // belong to that case alone.
        FakeHttpReset();
        FakeHttp.Replies = {c.Reply};
        const CommandRun run = Fetch({"EGLL"});
        EXPECT_EQ(run.Status, c.Status) << c.Name;
        EXPECT_EQ(run.Out, "") << c.Name;
        EXPECT_EQ(run.Err, c.Message) << c.Name;
        EXPECT_EQ(FakeHttp.Calls.size(), 1u) << c.Name;
    }
}

// An answer that may be cut after a whole line: the whole lines are printed, the last one
// (KJFK's "26/11" come as "26/1") is not.
TEST_F(FetchCommand, ALastLineThatMayBeCutIsLeftOut) {
    // The first line ends in a line feed and is printed. The unterminated KJFK line may be cut, so
    // it is dropped and KJFK is reported missing, still with COMMAND_OK.
    FakeHttp.Replies = {
        Cut("EGLL 262120Z VRB03KT 9999 FEW041 17/12 Q1026\nKJFK 262051Z 01008KT 10SM FEW060 26/1")};
    const CommandRun run = Fetch({"EGLL", "KJFK"});
    EXPECT_EQ(run.Status, COMMAND_OK);
    EXPECT_EQ(run.Out, "EGLL 262120Z VRB03KT 9999 FEW041 17/12 Q1026\n");
    EXPECT_EQ(run.Err, "nimbrel-weather: no report of KJFK\n");
}

// 1200 ids B000 to B999 and then C000 to C199 would need three calls. The second one times out, so
// no third call is made. The output of the first call is kept and the status becomes
// COMMAND_USAGE.
TEST_F(FetchCommand, AFailedCallEndsTheRunAfterTheCallsBeforeIt) {
    std::vector<std::string> arguments;
    for (int i = 0; i < 1200; ++i) {
        char id[5];
        std::snprintf(id, sizeof id, "B%03d", i % 1000);
        // i / 1000 is 0 or 1, turning the first letter into B or C so that all 1200 ids stay
        // distinct.
        id[0] = static_cast<char>('B' + i / 1000);
        arguments.push_back(id);
    }
    FakeHttp.Replies = {Ok("B001 262120Z 24008KT 9999 FEW030 14/09 Q1019\n"), Failure(HTTP_TIMED_OUT)};
    const CommandRun run = Fetch(arguments);
    EXPECT_EQ(run.Status, COMMAND_USAGE);
    EXPECT_EQ(run.Out, "B001 262120Z 24008KT 9999 FEW030 14/09 Q1019\n");
    EXPECT_NE(run.Err.find("could not reach aviationweather.gov: timed out"), std::string::npos);
    EXPECT_EQ(FakeHttp.Calls.size(), 2u);
}

// Arguments refused before anything is asked.
TEST_F(FetchCommand, UsageErrorsAskNothing) {
    // Each argument list must fail with the "fetch: " usage prefix before any request. Examples
    // are mixing ids with --around, a {bbox} template for ids, or an {ids} template for an area.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"EG1"},
        {"1GLL"},
        {"EGLLX"},
        {"EGLL", "--around", "51", "0", "--radius", "20"},
        {"--around", "51", "0"},
        {"--radius", "20"},
        {"--around", "91", "0", "--radius", "20"},
        {"--around", "51", "x", "--radius", "20"},
        {"--around", "51", "0", "--radius", "-1"},
        {"EGLL", "--at", "2014-09-26 21:00"},
        {"EGLL", "--at", "2014-02-30T21:00Z"},
        {"EGLL", "--at", "2014-09-10T21:00Z"},  // more than 15 days before now
        {"EGLL", "--at", "2014-09-27T21:00Z"},  // after now
        {"EGLL", "--source", "ftp://example.org/{ids}"},
        {"EGLL", "--source", "http://127.0.0.1/m?bbox={bbox}"},
        {"--around", "51", "0", "--radius", "20", "--source", "http://127.0.0.1/m?ids={ids}"},
        {"EGLL", "--time-limit-ms", "0"},
        {"EGLL", "--frob"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        FakeHttpReset();
        const CommandRun run = Fetch(arguments);
        std::string joined;
        for (const std::string& a : arguments) joined += a + " ";
        EXPECT_EQ(run.Status, COMMAND_USAGE) << joined;
        EXPECT_NE(run.Err.find("nimbrel-weather: fetch: "), std::string::npos) << joined << run.Err;
        EXPECT_EQ(FakeHttp.Calls.size(), 0u) << joined;
    }
    // NOW is 2014-09-26T21:35Z, so 2014-09-10T21:00Z lies sixteen days back, past the service's
    // fifteen.
    const CommandRun old = Fetch({"EGLL", "--at", "2014-09-10T21:00Z"});
    EXPECT_NE(old.Err.find("--at 2014-09-10T21:00Z is more than 15 days ago; the service keeps 15 days"),
              std::string::npos)
        << old.Err;
}

// Accepts "T…Z" with or without seconds and "YYYYMMDD_HHMM". 21:00:30 gives 30 seconds more than
// 21:00. 29 February is accepted in 2016 but not 2015. Hour 24, minute 60, a missing Z, unpadded
// fields and times before 1970 are all refused.
TEST(ReadUtcTime, TakesTheThreeFormsAndRefusesTheRest) {
    struct Case {
        const char* Text;
        bool Read;
        int64_t Seconds;
    };
    const Case cases[] = {
        {"2014-09-26T21:00Z", true, 1411765200},
        {"2014-09-26T21:00:30Z", true, 1411765230},
        {"20140926_2100", true, 1411765200},
        {"2016-02-29T00:00Z", true, 1456704000},
        {"2015-02-29T00:00Z", false, 0},
        {"2014-09-26T24:00Z", false, 0},
        {"2014-09-26T21:60Z", false, 0},
        {"2014-09-26T21:00", false, 0},
        {"2014-9-26T21:00Z", false, 0},
        {"", false, 0},
        {"20140926_21000", false, 0},
        {"1969-12-31T23:59Z", false, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 makes a successful read that wrote nothing fail the comparison.
        int64_t seconds = -1;
        EXPECT_EQ(ReadUtcTime(c.Text, &seconds), c.Read) << c.Text;
        if (c.Read) {
            EXPECT_EQ(seconds, c.Seconds) << c.Text;
        }
    }
}

}  // namespace
