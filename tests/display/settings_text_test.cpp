// Reading and setting one value in the text of a settings file: every other byte stays.
#include "display/settings_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs MergeValue on a copy of the text into a static buffer, so each call overwrites the last
// result and the string is copied out before returning; capacity may be set below the buffer's
// size to test refusal when the output would not fit.
std::string Merge(const std::string& text, const char* section = "Settings", const char* key = "MainWindow",
                  const char* value = "[1,2,3,4]", size_t capacity = SETTINGS_TEXT_CAPACITY) {
    static char out[SETTINGS_TEXT_CAPACITY];
    size_t length = 0;
    if (!MergeSettingValue(text.data(), text.size(), section, key, value, out, capacity, &length))
        return "<refused>";
    return std::string(out, length);
}

// The buffer starts as "<untouched>", yet a failed read is expected to yield "<missing:>", so on
// failure the reader must leave an empty string in the buffer; size may be smaller than the real
// 80 bytes to test cutting.
std::string Read(const std::string& text, const char* section = "Settings", const char* key = "MainWindow",
                 size_t size = 80) {
    char out[80] = "<untouched>";
    if (!ReadSettingValue(text.data(), text.size(), section, key, out, size))
        return "<missing:" + std::string(out) + ">";
    return out;
}

// Why names the case in SCOPED_TRACE, so a failure says which rule broke.
struct MergeCase {
    const char* Why;
    std::string Text;
    std::string Expected;
};

// Each case states the exact output bytes: the merge touches only the key's line or adds one line
// or section, and keeps the text's own line ends, comments, spacing, mark and other sections.
TEST(SettingsText, MergeSetsOneLineAndKeepsEveryOtherByte) {
    const MergeCase cases[] = {
        {"no file", "", "[Settings]\r\nMainWindow=[1,2,3,4]\r\n"},
        {"the value replaced", "[Settings]\r\nMainWindow=[9,9,9,9]\r\n",
         "[Settings]\r\nMainWindow=[1,2,3,4]\r\n"},
        {"other programs' sections, comments, blanks and spacing kept",
         "; top comment\r\n[Other Tool]\r\nSetting = kept  as written \r\n\r\n[Settings]\r\nOther=1\r\n"
         "MainWindow=[9,9,9,9]\r\nMore=2\r\n\r\n[Later]\r\nAlso=kept\r\n",
         "; top comment\r\n[Other Tool]\r\nSetting = kept  as written \r\n\r\n[Settings]\r\nOther=1\r\n"
         "MainWindow=[1,2,3,4]\r\nMore=2\r\n\r\n[Later]\r\nAlso=kept\r\n"},
        {"names without regard to case and blanks", "[ settings ]\r\n  mainwindow  =  old \r\nx=1\r\n",
         "[ settings ]\r\nMainWindow=[1,2,3,4]\r\nx=1\r\n"},
        {"added after the section's last line, before its blank lines",
         "[Settings]\r\nOther=1\r\n\r\n\r\n[Later]\r\nAlso=kept\r\n",
         "[Settings]\r\nOther=1\r\nMainWindow=[1,2,3,4]\r\n\r\n\r\n[Later]\r\nAlso=kept\r\n"},
        {"added under a section that ends the text without a break", "[Settings]",
         "[Settings]\r\nMainWindow=[1,2,3,4]\r\n"},
        {"added after a comment of the section", "[Settings]\r\n;MainWindow=[0,0,0,0]\r\n",
         "[Settings]\r\n;MainWindow=[0,0,0,0]\r\nMainWindow=[1,2,3,4]\r\n"},
        {"section appended after a last line without a break", "[Other]\r\nA=1",
         "[Other]\r\nA=1\r\n\r\n[Settings]\r\nMainWindow=[1,2,3,4]\r\n"},
        {"section appended after a blank last line", "[Other]\r\nA=1\r\n\r\n",
         "[Other]\r\nA=1\r\n\r\n[Settings]\r\nMainWindow=[1,2,3,4]\r\n"},
        {"the text's own line ends", "[Other]\nA=1\n", "[Other]\nA=1\n\n[Settings]\nMainWindow=[1,2,3,4]\n"},
        {"the key in another section or before any is not ours",
         "MainWindow=x\r\n[Other]\r\nMainWindow=y\r\n",
         "MainWindow=x\r\n[Other]\r\nMainWindow=y\r\n\r\n[Settings]\r\nMainWindow=[1,2,3,4]\r\n"},
        {"the first section of the name", "[Settings]\r\nA=1\r\n[Settings]\r\nMainWindow=old\r\n",
         "[Settings]\r\nA=1\r\nMainWindow=[1,2,3,4]\r\n[Settings]\r\nMainWindow=old\r\n"},
        {"the first line of the key", "[Settings]\r\nMainWindow=a\r\nMainWindow=b\r\n",
         "[Settings]\r\nMainWindow=[1,2,3,4]\r\nMainWindow=b\r\n"},
        {"a UTF-8 byte-order mark kept", "\xEF\xBB\xBF[Settings]\r\nMainWindow=old\r\n",
         "\xEF\xBB\xBF[Settings]\r\nMainWindow=[1,2,3,4]\r\n"},
        {"UTF-8 names and values of others kept", "[\xCE\xA9]\r\n\xCE\xBA=\xCF\x84\r\n",
         "[\xCE\xA9]\r\n\xCE\xBA=\xCF\x84\r\n\r\n[Settings]\r\nMainWindow=[1,2,3,4]\r\n"},
        {"a section line without its bracket", "[Settings\r\nMainWindow=old\r\n",
         "[Settings\r\nMainWindow=[1,2,3,4]\r\n"},
    };
    // Every merged text is also read back, so merge and read agree on the section and key they
    // match.
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const std::string merged = Merge(c.Text);
        EXPECT_EQ(merged, c.Expected);
        EXPECT_EQ(Read(merged), "[1,2,3,4]") << "the reader finds what was written";
    }
}

// Refused are text with nul bytes, a key with '=', a leading blank or no name, a section with ']',
// and a value holding a line break of either kind.
TEST(SettingsText, MergeRefusesWhatItCannotWriteSoundly) {
    // The length argument keeps the embedded nul bytes; without it the string would end at the
    // first one.
    const std::string utf16("[\0S\0]\0\r\0\n\0", 10);
    EXPECT_EQ(Merge(utf16), "<refused>") << "UTF-16 is left alone";
    EXPECT_EQ(Merge("[Settings]\r\n", "Settings", "Main=Window"), "<refused>");
    EXPECT_EQ(Merge("[Settings]\r\n", "Settings", " MainWindow"), "<refused>");
    EXPECT_EQ(Merge("[Settings]\r\n", "Settings", ""), "<refused>");
    EXPECT_EQ(Merge("[Settings]\r\n", "Set]tings"), "<refused>");
    EXPECT_EQ(Merge("[Settings]\r\n", "Settings", "MainWindow", "[1,2]\r\n[Evil]"), "<refused>");
    EXPECT_EQ(Merge("[Settings]\r\n", "Settings", "MainWindow", "[1,2]\n"), "<refused>");

    const std::string text = "[Settings]\r\nMainWindow=old\r\n";
    // The output is 12 bytes of section line plus 22 of key line, 34 in all; 33 is refused and 34
    // accepted, so no terminating nul is counted in the capacity.
    const size_t needed = std::string("[Settings]\r\nMainWindow=[1,2,3,4]\r\n").size();
    EXPECT_EQ(Merge(text, "Settings", "MainWindow", "[1,2,3,4]", needed - 1), "<refused>");
    EXPECT_EQ(Merge(text, "Settings", "MainWindow", "[1,2,3,4]", needed),
              "[Settings]\r\nMainWindow=[1,2,3,4]\r\n");
    // An empty value is written, though an empty key is refused.
    EXPECT_EQ(Merge("", "Settings", "MainWindow", ""), "[Settings]\r\nMainWindow=\r\n") << "an empty value";
}

// Only the first section of the name is searched: a key in a later section of the same name is
// missing; names match without regard to case, blanks around the value are dropped, and a value
// with a nul byte counts as missing.
TEST(SettingsText, ReadFindsTheFirstKeyOfTheFirstSection) {
    struct Case {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"[Settings]\r\nMainWindow=[100,50,905,594]\r\n", "[100,50,905,594]"},
        {"[settings]\nmainwindow = [1,2,3,4]  \n", "[1,2,3,4]"},
        {"[Settings]\r\nMainWindow=\r\n", ""},
        {"[Settings]\r\nMainWindow=a\r\nMainWindow=b\r\n[Settings]\r\nMainWindow=c\r\n", "a"},
        {"[Settings]\r\nA=1\r\n[Settings]\r\nMainWindow=c\r\n", "<missing:>"},
        {"[Other]\r\nMainWindow=x\r\n", "<missing:>"},
        {"MainWindow=x\r\n", "<missing:>"},
        {"", "<missing:>"},
        {"\xEF\xBB\xBF[Settings]\r\nMainWindow=m\r\n", "m"},
        {std::string("[Settings]\r\nMainWindow=a\0b\r\n", 28), "<missing:>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.Text), c.Expected) << c.Text;
}

// A value longer than the buffer is cut to size minus one characters and still read successfully.
TEST(SettingsText, ReadCutsALongValueToItsBuffer) {
    const std::string text = "[Settings]\r\nMainWindow=" + std::string(100, '7') + "\r\n";
    EXPECT_EQ(Read(text, "Settings", "MainWindow", 80), std::string(79, '7'));
    // A one-byte buffer holds only the terminator, giving an empty value rather than a failure.
    EXPECT_EQ(Read(text, "Settings", "MainWindow", 1), "");
}

}  // namespace
