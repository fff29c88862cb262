// Real weather at one station: the prompt prefilled with the station shown, one fetch on the
// fake worker, the Set from METAR dialog opened with the report and its age, and OK writing it
// as a pasted report is written (one Undo step, to the station it names); a fetch that brings
// no report opens the dialog saying why, and nothing is written.
#include <cstring>
#include <string>

#include "display/pending_apply.h"
#include "resources/dialog_ids.h"
#include "tests/realweather_window/real_weather_fixture.h"
#include "weather/metar.h"

namespace {

class RealWeatherTest : public RealWeatherFixture {
protected:
    // The prompt and the dialog after it answer OK; Typing, when set, types into both.
    void AnswerDialogsWith(int result) {
        FakeFiles.Result = result;
        FakeFiles.Typing = nullptr;
    }
    const FakeTextDialogRun& LastDialog() const { return FakeFiles.TextDialogs.back(); }
};

TEST_F(RealWeatherTest, TheShownStationsReportOpensTheMetarDialogWithItsAgeAndOkWritesOneStep) {
    ShowStation("EGLL");
    AnswerDialogsWith(PLATFORM_DIALOG_OK);
    RealWeatherCommand();
    ASSERT_EQ(FakeFiles.TextDialogs.size(), 1u);
    EXPECT_EQ(LastDialog().TemplateName, "REALWX");
    EXPECT_EQ(LastDialog().OpenedTexts.at(IDC_REALWX_STATION), "EGLL");
    EXPECT_EQ(LastDialog().OpenedTexts.at(IDC_REALWX_NOTE), "The latest report of EGLL.");
    ASSERT_TRUE(FakeHttp.FetchPending);
    EXPECT_STREQ(FakeHttp.PendingRequest.Url,
                 "https://aviationweather.gov/api/data/metar?ids=EGLL&format=raw");
    EXPECT_EQ(std::string(FakeHttp.PendingRequest.UserAgent).rfind("Nimbrel/", 0), 0u);
    EXPECT_TRUE(Bodies.empty());

    // Garbage and an older report around it: the newest report of the station is offered.
    Answer(
        Reports("<p>\nMETAR EGLL 151020Z 24008KT 9999 FEW030 17/09 Q1018\n"
                "METAR EGLL 151038Z 24008KT 9999 FEW030 18/09 Q1019\n\x01\x02garbage\n"));
    ASSERT_EQ(FakeFiles.TextDialogs.size(), 2u);
    const FakeTextDialogRun& dialog = LastDialog();
    EXPECT_EQ(dialog.TemplateName, "SETMETAR");
    EXPECT_EQ(dialog.OpenedTexts.at(IDC_METAR_REPORT), "EGLL 151038Z 24008KT 9999 FEW030 18/09 Q1019");
    EXPECT_EQ(dialog.OpenedTexts.at(IDC_METAR_WARNINGS),
              "Observed 12 minutes ago (10:38Z), from aviationweather.gov.\r\nNo warnings.");
    EXPECT_TRUE(dialog.Accepted);
    ASSERT_EQ(Bodies.size(), 1u);
    EXPECT_EQ(ModelQnh("EGLL"), MetarQnhFromTenths(10190));
    EXPECT_EQ(MenuText(IDM_UNDO), "&Undo Set from METAR\tCtrl+Z");
    EXPECT_EQ(StationFetch.Phase, STATION_FETCH_IDLE);
}

TEST_F(RealWeatherTest, AFetchWithoutAReportSaysWhyAndWritesNothing) {
    struct Case {
        const char* Name;
        FakeHttpReply Reply;
        const char* Note;
    };
    FakeHttpReply serverError = Reports("");
    serverError.Status = 500;
    const Case cases[] = {
        {"timed out", Failure(HTTP_TIMED_OUT),
         "Could not reach aviationweather.gov: timed out. Nothing was set."},
        {"server error", serverError,
         "aviationweather.gov answered with an error (HTTP 500). Nothing was set."},
        {"html", Reports("<html><body>Bad gateway</body></html>\n"),
         "aviationweather.gov sent no reports (an error page or garbage): nothing was read. Nothing was "
         "set."},
        {"other station", Reports("KJFK 151051Z 31010KT 10SM FEW250 24/12 A3002\n"),
         "aviationweather.gov has no recent report of EGLL: nothing was set."},
        {"too old", Reports("EGLL 150520Z 24008KT 9999 FEW030 12/09 Q1019\n"),
         "aviationweather.gov has no recent report of EGLL: nothing was set."},
        {"empty", Reports(""), "aviationweather.gov has no recent report of EGLL: nothing was set."},
    };
    ShowStation("EGLL");
    for (const Case& c : cases) {
        AnswerDialogsWith(PLATFORM_DIALOG_OK);
        RealWeatherCommand();
        ASSERT_TRUE(FakeHttp.FetchPending) << c.Name;
        Answer(c.Reply);
        const FakeTextDialogRun& dialog = LastDialog();
        EXPECT_EQ(dialog.TemplateName, "SETMETAR") << c.Name;
        EXPECT_EQ(dialog.OpenedTexts.at(IDC_METAR_REPORT), "") << c.Name;
        EXPECT_EQ(dialog.OpenedTexts.at(IDC_METAR_WARNINGS), c.Note) << c.Name;
        EXPECT_FALSE(dialog.ClosingEnabled.at(1)) << c.Name << ": OK grayed";
        EXPECT_FALSE(dialog.Accepted) << c.Name;
        // The same station again: past its minute.
        Advance(FETCH_SAME_URL_SECONDS);
    }
    EXPECT_TRUE(Bodies.empty());
    EXPECT_EQ(MenuText(IDM_UNDO), "&Undo\tCtrl+Z");
    EXPECT_TRUE(Fake.MessageBoxes.empty());
}

// An answer that ended inside a line (no line feed, no length to tell it whole): the end of
// a report may read as other weather ("18/0" for "18/09"), so the station's report the
// answer ended inside is not offered, and the dialog says why; after the minute a fresh
// Ctrl+R asks again. A whole report before another station's cut line is offered as usual.
TEST_F(RealWeatherTest, AReportTheAnswerEndedInsideIsNotOffered) {
    ShowStation("EGLL");
    AnswerDialogsWith(PLATFORM_DIALOG_OK);
    // The prompt's OK; the dialog with the report is cancelled.
    FakeFiles.Typing = [](FakeFilesState& files, void*) {
        files.Result = files.Texts.count(IDC_METAR_REPORT) != 0 ? PLATFORM_DIALOG_CANCEL : PLATFORM_DIALOG_OK;
    };
    struct Case {
        const char* Name;
        const char* Body;
        const char* Report;  // offered; "" for none
        const char* Note;    // how the note begins
    };
    const Case cases[] = {
        {"its only line", "EGLL 151038Z 24008KT 9999 FEW030 18/0", "",
         "aviationweather.gov: the answer ended inside EGLL's report; nothing was set."},
        {"after another station's",
         "KJFK 151051Z 31010KT 10SM FEW250 24/12 A3002\nMETAR EGLL 151038Z 24008KT 99", "",
         "aviationweather.gov: the answer ended inside EGLL's report; nothing was set."},
        {"another station's", "EGLL 151038Z 24008KT 9999 FEW030 18/09 Q1019\nKJFK 151051Z 3101",
         "EGLL 151038Z 24008KT 9999 FEW030 18/09 Q1019", "Observed "},
    };
    for (const Case& c : cases) {
        RealWeatherCommand();
        ASSERT_TRUE(FakeHttp.FetchPending) << c.Name;
        FakeHttpReply reply = Reports(c.Body);
        reply.BodyComplete = false;
        Answer(reply);
        const FakeTextDialogRun& dialog = LastDialog();
        EXPECT_EQ(dialog.OpenedTexts.at(IDC_METAR_REPORT), c.Report) << c.Name;
        const std::string note = dialog.OpenedTexts.at(IDC_METAR_WARNINGS);
        EXPECT_EQ(note.rfind(c.Note, 0), 0u) << c.Name << ": " << note;
        EXPECT_EQ(StationFetch.Answered, c.Report[0] != 0) << c.Name << ": only a whole report is kept";
        Advance(FETCH_SAME_URL_SECONDS);
    }
    EXPECT_TRUE(Bodies.empty()) << "every dialog cancelled";
}

TEST_F(RealWeatherTest, ATypedStationAtAPastTimeGoesToTheStationTheReportNames) {
    ShowStation("EGLL");
    AnswerDialogsWith(PLATFORM_DIALOG_OK);
    FakeFiles.Typing = [](FakeFilesState& files, void*) {
        if (files.Texts.count(IDC_REALWX_STATION) == 0) return;  // the Set from METAR dialog: as opened
        files.Texts[IDC_REALWX_STATION] = "ksea";
        files.Texts[IDC_REALWX_TIME] = "2024-06-14 18:00";
    };
    RealWeatherCommand();
    EXPECT_EQ(FakeFiles.TextDialogs.back().ClosingTexts.at(IDC_REALWX_NOTE),
              "The report of KSEA as it was at 2024-06-14 18:00Z.");
    ASSERT_TRUE(FakeHttp.FetchPending);
    EXPECT_STREQ(FakeHttp.PendingRequest.Url,
                 "https://aviationweather.gov/api/data/metar?ids=KSEA&format=raw&date=20240614_1800");
    // Reports of then are judged against then: a day old is not too old.
    Answer(Reports("KSEA 141753Z 18012KT 9999 FEW040 14/08 Q1016\n"));
    const FakeTextDialogRun& dialog = LastDialog();
    EXPECT_EQ(dialog.TemplateName, "SETMETAR");
    EXPECT_EQ(dialog.OpenedTexts.at(IDC_METAR_WARNINGS),
              "Observed 2024-06-14 17:53Z, 7 minutes before the time asked, from aviationweather.gov.\r\n"
              "No warnings.");
    // The station the report names is not the one shown: asked for, then written.
    EXPECT_EQ(Pending.Phase, PENDING_TARGET);
    Tick();
    ASSERT_EQ(Bodies.size(), 1u);
    EXPECT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10160));
    EXPECT_EQ(MenuText(IDM_UNDO), "&Undo Set from METAR\tCtrl+Z");
}

TEST_F(RealWeatherTest, TheFetchWaitsForAFollowFetchAndTheDialogForTheWindowToBeFree) {
    FollowSetOn(true);
    Tick();
    ASSERT_TRUE(FakeHttp.FetchPending);
    const std::string followUrl = FakeHttp.PendingRequest.Url;

    AnswerDialogsWith(PLATFORM_DIALOG_OK);
    RealWeatherCommand();  // KSEA, the station the aircraft's weather names
    EXPECT_EQ(StationFetch.Phase, STATION_FETCH_WAITING);
    EXPECT_EQ(FakeHttp.PendingRequest.Url, followUrl);

    // The follow answer frees the worker: the station's fetch goes at once.
    Answer(Reports("KSEA 151030Z 18012KT 9999 FEW040 14/08 Q1016\n"));
    EXPECT_EQ(Follow.Phase, FOLLOW_WRITING);
    ASSERT_EQ(StationFetch.Phase, STATION_FETCH_IN_FLIGHT);
    EXPECT_STREQ(FakeHttp.PendingRequest.Url,
                 "https://aviationweather.gov/api/data/metar?ids=KSEA&format=raw");

    // Its answer comes while a dialog is up: the Set from METAR dialog waits for a free tick.
    const size_t dialogs = FakeFiles.TextDialogs.size();
    Shell.Busy = true;
    Answer(Reports("KSEA 151045Z 20015KT 6000 BKN020 12/09 Q1012\n"));
    EXPECT_EQ(FakeFiles.TextDialogs.size(), dialogs);
    EXPECT_EQ(StationFetch.Phase, STATION_FETCH_READY);
    Shell.Busy = false;
    Tick();
    ASSERT_EQ(FakeFiles.TextDialogs.size(), dialogs + 1);
    EXPECT_EQ(LastDialog().OpenedTexts.at(IDC_METAR_REPORT), "KSEA 151045Z 20015KT 6000 BKN020 12/09 Q1012");
}

// Ctrl+R and following share one schedule: a 429 either way holds both, the calls of either
// count, and the same URL goes out at most once a minute.
TEST_F(RealWeatherTest, AWaitTheServiceAskedForHoldsTheCommandAndFollowingAlike) {
    ShowStation("EGLL");
    const char* const egllUrl = "https://aviationweather.gov/api/data/metar?ids=EGLL&format=raw";
    FakeHttpReply tooMany = Reports("");
    tooMany.Status = 429;
    tooMany.RetryAfter = "300";

    // Following is told to wait 5 minutes: the command does not call, and says until when.
    FollowSetOn(true);
    Tick();
    ASSERT_TRUE(FakeHttp.FetchPending);
    Answer(tooMany);
    FollowSetOn(false);
    AnswerDialogsWith(PLATFORM_DIALOG_OK);
    RealWeatherCommand();
    EXPECT_FALSE(FakeHttp.FetchPending);
    EXPECT_EQ(LastDialog().TemplateName, "SETMETAR");
    EXPECT_EQ(LastDialog().OpenedTexts.at(IDC_METAR_WARNINGS),
              "aviationweather.gov asked to wait (too many requests). Ask again at 10:55Z or later. Nothing "
              "was set.");
    EXPECT_FALSE(LastDialog().Accepted);
    EXPECT_EQ(StationFetch.Phase, STATION_FETCH_IDLE);

    // Its time come, the command calls; its own 429 holds following.
    Advance(300);
    RealWeatherCommand();
    ASSERT_TRUE(FakeHttp.FetchPending);
    EXPECT_STREQ(FakeHttp.PendingRequest.Url, egllUrl);
    EXPECT_EQ(Follow.Schedule.CallCount, 2) << "the command's call counts toward the rate";
    tooMany.RetryAfter = "120";
    Answer(tooMany);
    EXPECT_EQ(LastDialog().OpenedTexts.at(IDC_METAR_WARNINGS),
              "aviationweather.gov asks to wait: too many requests (HTTP 429). Nothing was set.");
    FollowSetOn(true);
    Tick();
    EXPECT_FALSE(FakeHttp.FetchPending);
    Advance(119);
    Tick();
    EXPECT_FALSE(FakeHttp.FetchPending);
    Advance(1);
    Tick();
    ASSERT_TRUE(FakeHttp.FetchPending);
    Answer(Reports(""));

    // A failure answering the command rests following's calls, not the user's next ask.
    RealWeatherCommand();
    ASSERT_TRUE(FakeHttp.FetchPending);
    Answer(Failure(HTTP_TIMED_OUT));
    EXPECT_EQ(LastDialog().OpenedTexts.at(IDC_METAR_WARNINGS),
              "Could not reach aviationweather.gov: timed out. Nothing was set.");
    EXPECT_EQ(FetchNextCallAt(Follow.Schedule, nullptr, TickNow()), TickNow() + FETCH_FAILURE_WAIT_SECONDS);
    FakeFiles.Typing = [](FakeFilesState& files, void*) {
        if (files.Texts.count(IDC_REALWX_STATION) != 0) files.Texts[IDC_REALWX_STATION] = "KSEA";
    };
    RealWeatherCommand();
    EXPECT_TRUE(FakeHttp.FetchPending);
}

TEST_F(RealWeatherTest, TheSameQuestionWithinAMinuteIsAnsweredFromTheLastCallOrWaitsForIt) {
    ShowStation("EGLL");
    AnswerDialogsWith(PLATFORM_DIALOG_OK);
    const std::string report = "EGLL 151038Z 24008KT 9999 FEW030 18/09 Q1019\n";
    const char* const REPORT_TEXT = "EGLL 151038Z 24008KT 9999 FEW030 18/09 Q1019";
    RealWeatherCommand();
    ASSERT_TRUE(FakeHttp.FetchPending);
    Answer(Reports(report));
    EXPECT_EQ(LastDialog().OpenedTexts.at(IDC_METAR_REPORT), REPORT_TEXT);

    // Asked again 50 seconds later (to set it anew, or after a Cancel): the report comes from
    // the last answer, and nothing is called.
    Advance(50);
    RealWeatherCommand();
    EXPECT_FALSE(FakeHttp.FetchPending);
    EXPECT_EQ(LastDialog().TemplateName, "SETMETAR");
    EXPECT_EQ(LastDialog().OpenedTexts.at(IDC_METAR_REPORT), REPORT_TEXT);
    EXPECT_EQ(LastDialog().OpenedTexts.at(IDC_METAR_WARNINGS),
              "Observed 12 minutes ago (10:38Z), from aviationweather.gov.\r\nNo warnings.");
    EXPECT_EQ(StationFetch.Phase, STATION_FETCH_IDLE);

    // Past the minute the service is asked again; its answer, without the report, is kept for
    // nothing: 57 seconds later the call waits 3 seconds, without a word.
    Advance(10);
    RealWeatherCommand();
    ASSERT_TRUE(FakeHttp.FetchPending);
    Answer(Reports(""));
    Advance(57);
    const size_t dialogs = FakeFiles.TextDialogs.size();
    RealWeatherCommand();
    EXPECT_FALSE(FakeHttp.FetchPending);
    EXPECT_EQ(StationFetch.Phase, STATION_FETCH_WAITING);
    EXPECT_EQ(FakeFiles.TextDialogs.size(), dialogs + 1) << "the prompt only";
    for (int second = 0; second < 2; ++second) {
        Advance(1);
        Tick();
        EXPECT_FALSE(FakeHttp.FetchPending) << second;
    }
    Advance(1);
    Tick();
    ASSERT_TRUE(FakeHttp.FetchPending);
    Answer(Reports(""));
    EXPECT_EQ(LastDialog().OpenedTexts.at(IDC_METAR_REPORT), "");

    // 10 seconds later: 50 to wait, said in the dialog.
    Advance(10);
    RealWeatherCommand();
    EXPECT_FALSE(FakeHttp.FetchPending);
    EXPECT_EQ(
        LastDialog().OpenedTexts.at(IDC_METAR_WARNINGS),
        "aviationweather.gov is asked for the same report at most once a minute, and 100 times a minute "
        "in all. Ask again at 10:53Z or later. Nothing was set.");
    EXPECT_EQ(StationFetch.Phase, STATION_FETCH_IDLE);
    // Another station is not held by it.
    FakeFiles.Typing = [](FakeFilesState& files, void*) {
        if (files.Texts.count(IDC_REALWX_STATION) != 0) files.Texts[IDC_REALWX_STATION] = "KSEA";
    };
    RealWeatherCommand();
    EXPECT_TRUE(FakeHttp.FetchPending);
}

}  // namespace
