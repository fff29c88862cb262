// What a typed value becomes in its record field: a result beyond what the field can hold
// is clamped to the nearest value it holds, never wrapped; every value inside stays as
// read. A position beyond the globe fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/byte_order.h"
#include "editing/edit_dialog.h"
#include "editing/parse_field.h"
#include "platform/fake/fake_dialog.h"
#include "resources/dialog_ids.h"
#include "weather/weather_block.h"

namespace {

// How ReadField reads a record field back: two bytes unsigned, two bytes signed, or a single
// unsigned byte.
enum Storage { U16, I16, U8 };

// One typed text for one dialog control, together with where its value lands in the record and the
// width used to read it back.
struct TypedCase {
    ListKind List;
    int32_t ControlId;
    uint32_t Offset;  // in the record
    Storage Type;
    const char* Text;
    int32_t Stored;  // as the field reads it
};

// Any type other than U16 and I16 falls to the default branch and reads a single byte. So a U8
// field can only read back 0 to 255.
int32_t ReadField(const uint8_t* record, uint32_t offset, Storage type) {
    switch (type) {
        case U16:
            return LoadU16(record + offset);
        case I16:
            return LoadI16(record + offset);
        default:
            return record[offset];
    }
}

class TypedValueTest : public ::testing::Test {
protected:
    // FakeDialog is shared state, so it is reset before and after each test. Without this, fields
    // or results from one test would carry over into the next.
    void SetUp() override { FakeDialogReset(); }
    void TearDown() override { FakeDialogReset(); }
};

// Conversions truncate rather than round. For example, "4095.93" mb times 16 is 65534.88 and is
// stored as 65534. "4096" gives 65536, which clamps to 65535. "215000" ft gives exactly 65532 m.
// "215100" ft gives 65562.48 m, which clamps. "-2048mb" times 16 is exactly -32768, the signed
// floor. "655.36" miles is 65536 hundredths, so it clamps to 65535.
TEST_F(TypedValueTest, ResultsBeyondTheFieldAreClampedAndValuesInsideKept) {
    const TypedCase cases[] = {
        // Knots, unsigned.
        {LIST_WINDS, IDC_WND_SPEED, WND_SPEED, U16, "70000", 65535},
        {LIST_WINDS, IDC_WND_SPEED, WND_SPEED, U16, "65536", 65535},
        {LIST_WINDS, IDC_WND_SPEED, WND_SPEED, U16, "65535", 65535},
        {LIST_WINDS, IDC_WND_SPEED, WND_SPEED, U16, "-1", 0},
        {LIST_WINDS, IDC_WND_SPEED, WND_SPEED, U16, "4464", 4464},
        {LIST_WINDS, IDC_WND_GUST, WND_GUST, U16, "99999", 65535},  // speed 0: the excess is all of it
        // Feet into unsigned metres.
        {LIST_CLOUD, IDC_CLD_DEVIATION, CLD_DEVIATION, U16, "-10", 0},
        {LIST_CLOUD, IDC_CLD_DEVIATION, CLD_DEVIATION, U16, "215000", 65532},
        {LIST_CLOUD, IDC_CLD_DEVIATION, CLD_DEVIATION, U16, "215100", 65535},
        {LIST_VISIBILITY, IDC_VIS_UPPER_ALTITUDE, VIS_UPPER_ALTITUDE, U16, "99999999999999999999", 65535},
        {LIST_WINDS, IDC_WND_GAP_ABOVE, WND_GAP_ABOVE, U16, "-1000", 0},
        {LIST_TEMPERATURE, IDC_TMP_ALTITUDE, TMP_ALTITUDE, U16, "-10", 0},
        // Feet into signed metres.
        {LIST_VISIBILITY, IDC_VIS_LOWER_ALTITUDE, VIS_LOWER_ALTITUDE, I16, "99999999999999999999", 32767},
        {LIST_VISIBILITY, IDC_VIS_LOWER_ALTITUDE, VIS_LOWER_ALTITUDE, I16, "-99999999999999999999", -32768},
        {LIST_VISIBILITY, IDC_VIS_LOWER_ALTITUDE, VIS_LOWER_ALTITUDE, I16, "-328", -99},
        {LIST_CLOUD, IDC_CLD_PRECIP_BASE, CLD_PRECIP_BASE, I16, "-500", -151},
        {LIST_CLOUD, IDC_CLD_PRECIP_BASE, CLD_PRECIP_BASE, I16, "107600", 32767},
        // Hundredths of a mile.
        {LIST_VISIBILITY, IDC_VIS_RANGE, VIS_RANGE, U16, "655.35", 65535},
        {LIST_VISIBILITY, IDC_VIS_RANGE, VIS_RANGE, U16, "655.36", 65535},
        {LIST_VISIBILITY, IDC_VIS_RANGE, VIS_RANGE, U16, "70000.", 65535},
        {LIST_VISIBILITY, IDC_VIS_RANGE, VIS_RANGE, U16, "99999999", 65535},
        // Sixteenths of a millibar.
        {LIST_PRESSURE, IDC_PRS_QNH, PRS_QNH, U16, "4096", 65535},
        {LIST_PRESSURE, IDC_PRS_QNH, PRS_QNH, U16, "4095.93", 65534},
        {LIST_PRESSURE, IDC_PRS_QNH, PRS_QNH, U16, "1013.2", 16211},
        {LIST_PRESSURE, IDC_PRS_QNH, PRS_QNH, U16, "-29.92", 0},
        {LIST_PRESSURE, IDC_PRS_DRIFT, PRS_DRIFT, I16, "3000mb", 32767},
        {LIST_PRESSURE, IDC_PRS_DRIFT, PRS_DRIFT, I16, "-3000mb", -32768},
        {LIST_PRESSURE, IDC_PRS_DRIFT, PRS_DRIFT, I16, "-2048mb", -32768},
        {LIST_PRESSURE, IDC_PRS_DRIFT, PRS_DRIFT, I16, "-1.50", -270},
        // Degrees Celsius, signed.
        {LIST_TEMPERATURE, IDC_TMP_DAY, TMP_DAY, I16, "4294967296", 32767},
        {LIST_TEMPERATURE, IDC_TMP_DAY, TMP_DAY, I16, "-4294967296", -32768},
        {LIST_TEMPERATURE, IDC_TMP_DAY, TMP_DAY, I16, "32768", 32767},
        {LIST_TEMPERATURE, IDC_TMP_DAY, TMP_DAY, I16, "-32768", -32768},
        {LIST_TEMPERATURE, IDC_TMP_DAY, TMP_DAY, I16, "-40F", -39},
        {LIST_TEMPERATURE, IDC_TMP_DEW_POINT, TMP_DEW_POINT, I16, "99999F", 32767},
        {LIST_TEMPERATURE, IDC_TMP_DAY_NIGHT_VARIATION, TMP_DAY_NIGHT_VARIATION, I16, "99999F", 32767},
        // Directions keep their remainder modulo 360.
        {LIST_WINDS, IDC_WND_DIRECTION, WND_DIRECTION, U16, "99999999999", 23119},
        {LIST_WINDS, IDC_WND_VARIANCE, WND_VARIANCE, U16, "-1", 65353},
        // One-byte fields.
        {LIST_CLOUD, IDC_CLD_COVER, CLD_COVER, U8, "99999999999", 8},
        {LIST_CLOUD, IDC_CLD_PRECIP_TYPE, CLD_PRECIP_TYPE, U8, "Snow", 2},
        {LIST_WINDS, IDC_WND_SHEAR, WND_SHEAR, U8, "-7", 0},
    };
    // Each case starts from a fresh session, so no earlier case's record or fields can affect the
    // next.
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "list " << c.List << " field " << c.ControlId << " '" << c.Text << "'");
        EditSession session;
        session.EditedList = c.List;
        // As an insert, the session has no stored record to fall back on. The accept therefore
        // reads the typed control, and every other field is read as empty.
        session.InsertFlag = true;
        // The whole field map is replaced, so only this one control holds text.
        FakeDialog.Fields = {{c.ControlId, c.Text}};
        // The value is checked straight in the session's EditRecord. No block, list or write is
        // involved.
        AcceptEditDialog(FAKE_DIALOG, session);
        EXPECT_EQ(c.Stored, ReadField(session.EditRecord, c.Offset, c.Type));
    }
}

// Each case writes into the middle of four bytes. The 0xA5 bytes on either side catch any write
// wider than the storage. A kind other than FIELD_INTEGER, such as 10 or a latitude, must return
// false and leave all four bytes as they were.
TEST(StoreFieldTextTest, WritesItsWidthOnlyAndNothingForKindsWithoutAWord) {
    struct Case {
        FieldStorage Storage;
        const char* Text;
        int32_t Kind;
        uint8_t Expected[4];  // a guard byte on each side
    };
    const Case cases[] = {
        {STORAGE_BYTE, "300", FIELD_INTEGER, {0xA5, 0xFF, 0xA5, 0xA5}},
        {STORAGE_BYTE, "-3", FIELD_INTEGER, {0xA5, 0x00, 0xA5, 0xA5}},
        {STORAGE_UNSIGNED16, "70000", FIELD_INTEGER, {0xA5, 0xFF, 0xFF, 0xA5}},
        {STORAGE_SIGNED16, "-70000", FIELD_INTEGER, {0xA5, 0x00, 0x80, 0xA5}},
        {STORAGE_SIGNED16, "-2", FIELD_INTEGER, {0xA5, 0xFE, 0xFF, 0xA5}},
        {STORAGE_UNSIGNED16, "123", 10, {0xA5, 0xA5, 0xA5, 0xA5}},
        {STORAGE_UNSIGNED16, "N53 21.45", FIELD_LATITUDE, {0xA5, 0xA5, 0xA5, 0xA5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        uint8_t bytes[4] = {0xA5, 0xA5, 0xA5, 0xA5};
        bool stored = StoreFieldText(c.Text, c.Kind, c.Storage, bytes + 1);
        EXPECT_EQ(stored, c.Kind == FIELD_INTEGER);
        EXPECT_EQ(0, std::memcmp(c.Expected, bytes, sizeof bytes));
    }
    // A null destination makes the call return false instead of writing.
    EXPECT_FALSE(StoreFieldText("5", FIELD_INTEGER, STORAGE_BYTE, nullptr));
}

// One position text, whether it must parse, and the exact double it must give.
struct PositionValueCase {
    const char* Text;
    int32_t Kind;
    bool Valid;
    double Expected;
};

// Minutes may be negative as long as the total stays on the globe. Latitude accepts -5400 minutes
// (90 degrees) but not -5401. Longitude accepts -10800 minutes but not -10861. Degree 180 with
// positive minutes still reads, for example "E180 30" gives 180.5.
TEST(PositionRangeTest, APositionBeyondTheGlobeFailsLikeSixtyMinutes) {
    constexpr double PER_MINUTE = 0.016666666666666666;
    const PositionValueCase cases[] = {
        {"N53 -99999", FIELD_LATITUDE, false, 0},
        {"S53 -99999", FIELD_LATITUDE, false, 0},
        {"N00 -5401", FIELD_LATITUDE, false, 0},
        {"N00 -5400", FIELD_LATITUDE, true, -5400 * PER_MINUTE},
        {"N53 -10", FIELD_LATITUDE, true, -10 * PER_MINUTE + 53},
        {"N89 59.99", FIELD_LATITUDE, true, 59.99 * PER_MINUTE + 89},
        {"S89 59.99", FIELD_LATITUDE, true, -(59.99 * PER_MINUTE + 89)},
        {"E000 -99999", FIELD_LONGITUDE, false, 0},
        {"W010 -99999", FIELD_LONGITUDE, false, 0},
        {"E000 -10861", FIELD_LONGITUDE, false, 0},
        {"E000 -10800", FIELD_LONGITUDE, true, -10800 * PER_MINUTE},
        // The last degree with its minutes reads as it always did.
        {"E180 30", FIELD_LONGITUDE, true, 180.5},
        {"W180 59.99", FIELD_LONGITUDE, true, -(59.99 * PER_MINUTE + 180)},
    };
    for (const PositionValueCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // EvaluateFieldText reports what would be stored without writing anything. Its Store kind
        // separates a failed position from a valid one.
        FieldValue value = EvaluateFieldText(c.Text, c.Kind);
        if (!c.Valid) {
            EXPECT_EQ(FIELD_STORE_NOTHING, value.Store);
            // The 7.5 sentinel shows that a failing parse leaves the output double untouched,
            // besides returning 0.
            double position = 7.5;
            EXPECT_EQ(0u, ParseFieldText(c.Text, c.Kind, nullptr, &position));
            EXPECT_EQ(7.5, position);
        } else {
            EXPECT_EQ(FIELD_STORE_POSITION, value.Store);
            // An exact double comparison holds because the expectation is built the same way as
            // the parse: degrees plus minutes times PER_MINUTE, with the sign applied to the whole
            // value for S and W.
            EXPECT_EQ(c.Expected, value.Position);
        }
    }
}

}  // namespace
