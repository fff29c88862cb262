/*
 * Tests that FormatErrorMessage writes "Error: text" when the code is 0 and "Error N reported:
 * text" otherwise, cut to fit the buffer. They also test that ShowError shows an OK warning box
 * and then gives the focus back to the shell's current list. The ShowErrorTest fixture resets the
 * global Shell and the fake UI around each test and gives each weather list the handle 10 + its
 * index, so FakeListOf can find it. Each focus test sets CurrentList, rows and Busy before calling
 * ShowError.
 */
#include "display/error_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/shell.h"
#include "platform/fake/fake_ui.h"

namespace {

// One row of the table: the code, the text (which may be null) and the exact string expected.
struct MessageCase {
    int32_t Code;
    const char* Text;
    const char* Expected;
};

TEST(ErrorMessage, TwoForms) {
    // The INT32_MIN case checks that the most negative code prints in full, and the null case
    // checks that a null text prints as nothing.
    const MessageCase cases[] = {
        {0, "can't create file mapping", "Error: can't create file mapping"},
        {5, "can't create file mapping", "Error 5 reported: can't create file mapping"},
        {-5, "x", "Error -5 reported: x"},
        {INT32_MIN, "x", "Error -2147483648 reported: x"},
        {0, "", "Error: "},
        {0, nullptr, "Error: "},
    };
    for (const MessageCase& c : cases) {
        char out[ERROR_MESSAGE_CAPACITY];
        FormatErrorMessage(out, sizeof out, c.Code, c.Text);
        EXPECT_STREQ(out, c.Expected);
    }
}

TEST(ErrorMessage, LongTextsAreCutTo255Characters) {
    std::string longText(400, 'a');
    // The buffer is 16 bytes larger than the capacity and filled with 'z', so any byte written
    // past the fixed capacity would show even though sizeof out is passed.
    char out[ERROR_MESSAGE_CAPACITY + 16];
    std::memset(out, 'z', sizeof out);
    FormatErrorMessage(out, sizeof out, 7, longText.c_str());
    EXPECT_EQ(std::strlen(out), 255u);
    EXPECT_EQ(std::string(out, 18), "Error 7 reported: ");
    EXPECT_EQ(out[ERROR_MESSAGE_CAPACITY], 'z');  // nothing written past the capacity

    // Four bytes hold three characters and the terminator, so "Error: text" becomes "Err".
    char tiny[4];
    FormatErrorMessage(tiny, sizeof tiny, 0, "text");
    EXPECT_STREQ(tiny, "Err");
    FormatErrorMessage(tiny, 0, 0, "text");  // no room: nothing written, no crash
}

class ShowErrorTest : public testing::Test {
protected:
    void SetUp() override {
        Shell = ShellState{};
        FakeUiReset();
        // Each handle 10 + i is nonzero, because a zero entry is how a list that was never created
        // is set up later in these tests.
        for (int i = 0; i < LIST_COUNT; i++) Shell.WeatherLists[i] = static_cast<WindowHandle>(10 + i);
    }
    void TearDown() override {
        Shell = ShellState{};
        FakeUiReset();
    }
    static void AddRows(WindowHandle list, int count) {
        for (int i = 0; i < count; i++) FakeListOf(list)->Rows.push_back({"cell"});
    }
};

TEST_F(ShowErrorTest, ShowsAWarningBoxWithOk) {
    ShowError(Shell.MainWindow, 5, "can't create file mapping");
    ASSERT_EQ(Fake.MessageBoxes.size(), 1u);
    // Shell.MainWindow is zero after the reset in SetUp, so the box has no owner.
    EXPECT_EQ(Fake.MessageBoxes[0].Owner, 0u);
    EXPECT_EQ(Fake.MessageBoxes[0].Text, "Error 5 reported: can't create file mapping");
    EXPECT_EQ(Fake.MessageBoxes[0].Title, "Nimbrel Error");
    EXPECT_EQ(Fake.MessageBoxes[0].Style, PLATFORM_MB_OK | PLATFORM_MB_ICONEXCLAMATION);

    ShowError(42, 0, "list");
    ASSERT_EQ(Fake.MessageBoxes.size(), 2u);
    EXPECT_EQ(Fake.MessageBoxes[1].Owner, 42u);
    EXPECT_EQ(Fake.MessageBoxes[1].Text, "Error: list");
}

TEST_F(ShowErrorTest, RefocusesTheCurrentListOnItsFocusedRow) {
    Shell.CurrentList = LIST_TEMPERATURE;
    WindowHandle list = Shell.WeatherLists[LIST_TEMPERATURE];
    AddRows(list, 4);
    FakeListOf(list)->FocusedRow = 2;
    ShowError(0, 0, "x");
    EXPECT_EQ(Fake.Focus, list);
    EXPECT_EQ(FakeListOf(list)->FocusedRow, 2);
    EXPECT_EQ(FakeListOf(list)->SelectedRow, 2);
    EXPECT_EQ(Shell.CurrentList, LIST_TEMPERATURE);
}

TEST_F(ShowErrorTest, WithoutAFocusedRowMarksTheFirst) {
    Shell.CurrentList = LIST_WINDS;
    WindowHandle list = Shell.WeatherLists[LIST_WINDS];
    AddRows(list, 3);
    ShowError(0, 0, "x");
    EXPECT_EQ(Fake.Focus, list);
    EXPECT_EQ(FakeListOf(list)->FocusedRow, 0);
    EXPECT_EQ(FakeListOf(list)->SelectedRow, 0);
}

TEST_F(ShowErrorTest, AListWithoutRowsGetsTheFocusOnly) {
    Shell.CurrentList = LIST_CLOUD;
    ShowError(0, 0, "x");
    EXPECT_EQ(Fake.Focus, Shell.WeatherLists[LIST_CLOUD]);
    // -1 in both marks means no row is marked.
    EXPECT_EQ(FakeListOf(Shell.WeatherLists[LIST_CLOUD])->SelectedRow, -1);
    EXPECT_EQ(FakeListOf(Shell.WeatherLists[LIST_CLOUD])->FocusedRow, -1);
}

TEST_F(ShowErrorTest, LeavesTheFocusAloneWithoutAListOrWhileBusy) {
    struct Case {
        int32_t List;
        bool Busy;
        bool Created;
    };
    const Case cases[] = {
        {-1, false, true},        {LIST_PRESSURE, true, true},   {LIST_COUNT, false, true},
        {INT32_MIN, false, true}, {LIST_PRESSURE, false, false},  // a list never created
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.List << " busy " << c.Busy);
        // SetUp runs again for each case, so every case starts with a fresh shell and no boxes,
        // which is why exactly one message box is expected.
        SetUp();
        AddRows(Shell.WeatherLists[LIST_PRESSURE], 2);
        if (!c.Created) Shell.WeatherLists[LIST_PRESSURE] = 0;
        Shell.CurrentList = static_cast<ListKind>(c.List);
        Shell.Busy = c.Busy;
        ShowError(0, 3, "x");
        EXPECT_EQ(Fake.MessageBoxes.size(), 1u);
        EXPECT_TRUE(Fake.FocusLog.empty());
        // The list is found by its handle from SetUp, 10 + LIST_PRESSURE, because in one case the
        // shell's own entry was zeroed.
        EXPECT_EQ(FakeListOf(10 + LIST_PRESSURE)->SelectedRow, -1);
        EXPECT_EQ(Shell.CurrentList, c.List);
    }
}

}  // namespace
