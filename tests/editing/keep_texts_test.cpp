// The texts and small decisions of keeping weather: file and folder names, the target
// station typed, the confirmation's question, the suggested target, the settings value of
// a folder, and the warnings of a METAR report.
#include "editing/keep_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// FileBaseName accepts both backslash and forward slash as separators and returns the whole text
// when there is none. FolderOfPath keeps the backslash after a drive ("C:\\a.nwx" gives "C:\\"),
// refuses a path with no folder, and refuses a folder too long for the 16-byte buffer: "C:\\A very
// long folder" needs 21 characters plus the terminator.
TEST(KeepTexts, FileAndFolderOfAPath) {
    EXPECT_STREQ(FileBaseName("C:\\Weather\\fog-egll.nwx"), "fog-egll.nwx");
    EXPECT_STREQ(FileBaseName("Z:/tmp/a.nwx"), "a.nwx");
    EXPECT_STREQ(FileBaseName("plain.nwx"), "plain.nwx");
    char folder[16];
    EXPECT_TRUE(FolderOfPath("C:\\Weather\\a.nwx", folder, sizeof folder));
    EXPECT_STREQ(folder, "C:\\Weather");
    EXPECT_TRUE(FolderOfPath("C:\\a.nwx", folder, sizeof folder));
    EXPECT_STREQ(folder, "C:\\");
    EXPECT_FALSE(FolderOfPath("a.nwx", folder, sizeof folder));
    EXPECT_FALSE(FolderOfPath("C:\\A very long folder\\a.nwx", folder, sizeof folder));
}

TEST(KeepTexts, TargetStationsAsTyped) {
    struct Case {
        const char* Typed;
        const char* Icao;  // null: refused
    };
    // Surrounding spaces are trimmed and letters uppercased; one to four characters are kept, and
    // a shorter code is padded with zero bytes ("K" fills the rest with three zeros). Empty,
    // blank, five-character, inner-space and hyphenated texts are refused.
    const Case cases[] = {
        {"EGLL", "EGLL"}, {" egll ", "EGLL"}, {"W55", "W55\0"},   {"GLOB", "GLOB"},   {"K", "K\0\0\0"},
        {"", nullptr},    {"   ", nullptr},   {"EGLLX", nullptr}, {"EG LL", nullptr}, {"EG-L", nullptr},
    };
    for (const Case& c : cases) {
        // Prefilled with 9s, so an accepted text must overwrite all four bytes, padding included.
        uint8_t icao[4] = {9, 9, 9, 9};
        EXPECT_EQ(ReadTargetStation(c.Typed, icao), c.Icao != nullptr) << c.Typed;
        if (c.Icao) {
            EXPECT_EQ(std::memcmp(icao, c.Icao, 4), 0) << c.Typed;
        }
    }
}

// The target "glob" is recognised in lower case too and turns the question into the global
// wording; an empty target turns it into a request to type the station.
TEST(KeepTexts, TheQuestionNamesWhatWillChange) {
    char text[KEEP_TEXT_SIZE];
    ComposeApplyQuestion("EGLL", "fog-egll.nwx", text, sizeof text);
    EXPECT_STREQ(text, "Replace the weather at EGLL with the weather in fog-egll.nwx?");
    ComposeApplyQuestion("glob", "calm.nwx", text, sizeof text);
    EXPECT_STREQ(text, "Replace the global weather with the weather in calm.nwx?");
    ComposeApplyQuestion("", "calm.nwx", text, sizeof text);
    EXPECT_STREQ(text, "Type the station whose weather calm.nwx replaces (GLOB for the global weather).");
}

// Order of choice: a station file names its own station and a global file gives "GLOB", whatever
// the mode. An aircraft file takes the station in the block's OFS_ICAO. When that is four spaces,
// the mode decides: Station mode shows the request's station, Global mode "GLOB", Location mode
// nothing. The out buffer holds four characters and a terminator.
TEST(KeepTexts, TheSuggestedTargetComesFromTheFileFirst) {
    WeatherBlock block{};
    StationRequest shown{};
    std::memcpy(shown.Bytes + SRQ_ICAO, "KJFK", 4);
    WeatherFileSource station{WEATHER_SOURCE_STATION, {'L', 'S', 'Z', 'H'}, 0, 0};
    WeatherFileSource global{WEATHER_SOURCE_GLOBAL, {}, 0, 0};
    WeatherFileSource aircraft{WEATHER_SOURCE_AIRCRAFT, {}, 0, 0};
    char out[5];
    SuggestTarget(station, block, MODE_AIRCRAFT, shown, out);
    EXPECT_STREQ(out, "LSZH");
    SuggestTarget(global, block, MODE_STATION, shown, out);
    EXPECT_STREQ(out, "GLOB");
    // The aircraft's file: the station its block names; none: what the window shows.
    std::memcpy(block.Bytes + OFS_ICAO, "KSEA", 4);
    SuggestTarget(aircraft, block, MODE_STATION, shown, out);
    EXPECT_STREQ(out, "KSEA");
    std::memcpy(block.Bytes + OFS_ICAO, "    ", 4);
    SuggestTarget(aircraft, block, MODE_STATION, shown, out);
    EXPECT_STREQ(out, "KJFK");
    SuggestTarget(aircraft, block, MODE_GLOBAL, shown, out);
    EXPECT_STREQ(out, "GLOB");
    SuggestTarget(aircraft, block, MODE_LOCATION, shown, out);
    EXPECT_STREQ(out, "");
}

// The encoded value must be printable ASCII only (0x20 to 0x7E) and must decode back to the exact
// bytes. The example shows the scheme: each byte outside that range becomes %XX in upper-case hex,
// and '%' itself becomes %25.
TEST(KeepTexts, AFolderTravelsThroughTheSettingsFileAsAscii) {
    const char* folders[] = {"C:\\Weather", "C:\\Users\\J\xC3\xB6rg\\Wetter 100%",
                             "D:\\\xE6\xB0\x97\xE8\xB1\xA1"};
    for (const char* folder : folders) {
        char value[256], back[256];
        ASSERT_TRUE(EncodeSettingsText(folder, value, sizeof value));
        for (const char* p = value; *p; p++) EXPECT_TRUE(*p >= 0x20 && *p < 0x7F) << value;
        ASSERT_TRUE(DecodeSettingsText(value, back, sizeof back));
        EXPECT_STREQ(back, folder);
    }
    char value[64];
    EncodeSettingsText("J\xC3\xB6rg 100%", value, sizeof value);
    EXPECT_STREQ(value, "J%C3%B6rg 100%25");
    char back[64];
    // A value that was never written by us (a cut escape, a NUL) reads as no folder.
    EXPECT_FALSE(DecodeSettingsText("C:\\%C", back, sizeof back));
    EXPECT_FALSE(DecodeSettingsText("C:\\%00x", back, sizeof back));
    // Four escaped bytes need 12 characters plus the terminator, which does not fit in 6, so
    // encoding reports failure.
    EXPECT_FALSE(EncodeSettingsText("\xC3\xB6\xC3\xB6", value, 6));
}

TEST(KeepTexts, MetarWarningsOneALine) {
    struct Case {
        const char* Report;
        const char* Warnings;
    };
    const Case cases[] = {
        {"", ""},
        {"EGLL 151050Z 24008KT 9999 FEW030 18/09 Q1019", "No warnings."},
        {"EGLL 151050Z 24008KT 9999 FEW02 XX/XX Q1019", "FEW02: unreadable group\r\nXX/XX: unreadable group"},
        {"EGLL 151050Z NIL", "A NIL report: it holds no weather to set."},
        {"HELLO WORLD",
         "Not a report: no station identifier found.\r\nHELLO: no report group after the station: not a "
         "report"},
    };
    for (const Case& c : cases) {
        MetarReport report;
        const bool decoded = MetarDecode(c.Report, std::strlen(c.Report), &report) == 1;
        char text[KEEP_TEXT_SIZE];
        // Passing both the decode result and whether the input was empty lets the formatter give
        // an empty text for an empty box and a warning for text that is not a report. Several
        // warnings are joined with CRLF.
        FormatMetarWarnings(report, decoded, c.Report[0] == 0, text, sizeof text);
        EXPECT_STREQ(text, c.Warnings) << c.Report;
    }
}

}  // namespace
