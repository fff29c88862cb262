/*
 * Checks the ParseField forms that read a dialog control: each reads the control's text through
 * the fake dialog and writes the parsed value only into a destination of the width the field kind
 * takes, whether a two-byte word, a single byte or a double for positions. The fake dialog is
 * reset before and after each test, so field texts and the read log do not carry over.
 */
#include "editing/parse_field_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/byte_order.h"
#include "platform/fake/fake_dialog.h"

namespace {

constexpr int32_t FIELD_A = 101;

class ParseFieldDialogTest : public testing::Test {
protected:
    void SetUp() override { FakeDialogReset(); }
    void TearDown() override { FakeDialogReset(); }
};

TEST_F(ParseFieldDialogTest, ReadsTheFieldIntoEachDestinationWidth) {
    FakeDialog.Fields[FIELD_A] = "1000";
    // The third byte is a guard; the check on word[2] proves only two bytes were written, and the
    // read log shows exactly one read of the field.
    uint8_t word[3] = {0, 0, 0x77};
    ParseField(FAKE_DIALOG, FIELD_A, word, FIELD_FEET);
    EXPECT_EQ(LoadU16(word), 305);
    EXPECT_EQ(word[2], 0x77);
    EXPECT_EQ(FakeDialog.Reads, std::vector<int32_t>{FIELD_A});

    // The one-byte form takes the low byte and touches nothing next to it.
    FakeDialog.Fields[FIELD_A] = "9";
    uint8_t bytes[2] = {0x55, 0x66};
    // FieldClampedTo(8) caps the typed 9 at 8.
    ParseFieldByte(FAKE_DIALOG, FIELD_A, bytes, FieldClampedTo(8));
    EXPECT_EQ(bytes[0], 8);
    EXPECT_EQ(bytes[1], 0x66);
    FakeDialog.Fields[FIELD_A] = "Snow";
    ParseFieldByte(FAKE_DIALOG, FIELD_A, bytes, FIELD_PRECIPITATION);
    EXPECT_EQ(bytes[0], 2);

    FakeDialog.Fields[FIELD_A] = "W002 04.32";
    double position = 0.0;
    // The return value flags the longitude, W makes the value negative, and minutes count as
    // sixtieths of a degree.
    EXPECT_EQ(ParseField(FAKE_DIALOG, FIELD_A, &position, FIELD_LONGITUDE), POSITION_LONGITUDE_BIT);
    EXPECT_EQ(position, -(4.32 * 0.016666666666666666 + 2));
}

TEST_F(ParseFieldDialogTest, DestinationsThatDoNotFitTheKindStayUntouched) {
    FakeDialog.Fields[FIELD_A] = "N53 21.45";
    uint8_t word[2] = {0x11, 0x22};
    ParseField(FAKE_DIALOG, FIELD_A, word, FIELD_LATITUDE);
    ParseFieldByte(FAKE_DIALOG, FIELD_A, word, FIELD_LATITUDE);
    EXPECT_EQ(word[0], 0x11);
    EXPECT_EQ(word[1], 0x22);

    double position = 3.0;
    // A double destination given a non-position kind returns 0 and keeps its old value.
    EXPECT_EQ(ParseField(FAKE_DIALOG, FIELD_A, &position, FIELD_INTEGER), 0u);
    EXPECT_EQ(position, 3.0);
}

// Only the first 64 characters are read, so the trailing 7 is dropped and the 64 zeros parse as 0.
TEST_F(ParseFieldDialogTest, ReadsAtMost64Characters) {
    FakeDialog.Fields[FIELD_A] = std::string(64, '0') + "7";
    uint8_t word[2] = {0xFF, 0xFF};
    ParseField(FAKE_DIALOG, FIELD_A, word, FIELD_INTEGER);
    EXPECT_EQ(LoadU16(word), 0);
}

}  // namespace
