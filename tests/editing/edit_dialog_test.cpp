// The edit dialogs' logic over the fake dialog: captions, prefill from the list cells,
// locks, the OK read-back with the gust rule, and the station request.
#include "editing/edit_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "resources/dialog_ids.h"
#include "tests/editing/editing_fixture.h"

namespace {

using Fields = std::map<int32_t, std::string>;

// Fixture for tests that open or confirm a dialog. Each case that opens one goes through Open, so
// the fake dialog's recorded fields, locks and reads come from that opening alone.
class EditDialogTest : public EditingTest {
protected:
    // The session a dialog works on; its Request is the one in force when it opens.
    EditSession Session;

    // Opens the edit or insert dialog for one row of one list. The lists are refilled from the
    // current block first, because the prefill copies text from the list cells rather than from
    // the block.
    void Open(ListKind list, int32_t row, bool insert) {
        FillListsFromBlock();
        Session.EditedList = list;
        Session.EditedRow = row;
        Session.InsertFlag = insert;
        // The session carries the window of the list being edited, so the dialog code can read
        // that list's cells.
        Session.ListWindow = Shell.WeatherLists[list];
        // Fields, locks and reads are cleared before opening, so a case never sees entries left
        // over from the case before it.
        FakeDialog.Fields.clear();
        FakeDialog.Locks.clear();
        FakeDialog.Reads.clear();
        OpenEditDialog(FAKE_DIALOG, Session);
    }
    // Confirms the dialog that is open. The fields are read back into Session.EditRecord, or into
    // Session.Request when the list is the station list.
    void Accept() { AcceptEditDialog(FAKE_DIALOG, Session); }
};

// A cell's text shown in the list is turned into text the OK handler can parse again. Units and
// any bracketed second unit are dropped, but temperatures keep their C so they read back in
// Celsius.
TEST(PrefillTextTest, KeepsWhatReadsBack) {
    struct Case {
        ListKind List;
        int32_t Column;
        const char* Cell;
        const char* Field;
    };
    // Each case is a list, a column, the cell text, and the field text expected from them.
    const Case cases[] = {
        {LIST_TEMPERATURE, 1, "328ft", "328"},
        {LIST_PRESSURE, 1, "1013.2mb (29.92\")", "1013.2"},
        {LIST_VISIBILITY, 3, "10.0sm", "10.0"},
        {LIST_VISIBILITY, 3, "1.5sm (2414m)", "1.5"},
        {LIST_CLOUD, 4, "3/8", "3"},
        {LIST_WINDS, 3, "270T", "270"},
        {LIST_WINDS, 2, "25kn", "25"},
        {LIST_TEMPERATURE, 2, "15C (59F)", "15C"},
        {LIST_TEMPERATURE, 4, "-2C (28F)", "-2C"},
        {LIST_VISIBILITY, 1, "-328ft", "-328"},
        {LIST_WINDS, 1, "", ""},
        // The drift keeps its unit, so that it reads back as millibars.
        {LIST_PRESSURE, 2, "1.5mb", "1.5mb"},
        {LIST_PRESSURE, 2, "-1.5mb", "-1.5mb"},
        {LIST_PRESSURE, 2, "1.5m", "1.5"},
        // Cloud precipitation by its first upper-case letter.
        {LIST_CLOUD, 8, "Snow", "2"},
        {LIST_CLOUD, 8, "Rain", "1"},
        {LIST_CLOUD, 8, "None", "0"},
        {LIST_CLOUD, 8, "3", "0"},
        {LIST_CLOUD, 8, "snow", "0"},
        {LIST_CLOUD, 8, "", "0"},
        // The station identifier whole; the blanks of a position request are dropped.
        {LIST_STATION, 1, "EGLL", "EGLL"},
        {LIST_STATION, 1, "GLOB", "GLOB"},
        {LIST_STATION, 1, "    ", ""},
        {LIST_STATION, 1, "AB", "AB"},
        {LIST_STATION, 4, "328", "328"},
    };
    for (const Case& c : cases) {
        char out[PREFILL_CELL_SIZE];
        // The output is capped at its buffer size, so a long cell cannot overrun the field buffer.
        PrefillText(c.List, c.Column, c.Cell, out, sizeof out);
        EXPECT_STREQ(c.Field, out) << "list " << c.List << " column " << c.Column << " cell '" << c.Cell
                                   << "'";
    }
    // With a 4-byte buffer, "123456ft" keeps only three digits plus the terminator, giving "123".
    char small[4];
    PrefillText(LIST_TEMPERATURE, 1, "123456ft", small, sizeof small);
    EXPECT_STREQ("123", small);
}

TEST(FormatPositionFieldTest, ReadsBackAsShown) {
    struct Case {
        double Degrees;
        bool Latitude;
        const char* Text;
    };
    // Each case is the degrees value, whether it is a latitude, and the exact text expected.
    const Case cases[] = {
        {53.0 + 21.45 / 60.0, true, "N53 21.45"},
        {-(2.0 + 4.32 / 60.0), false, "W002 4.32"},
        {-(33.0 + 52.2 / 60.0), true, "S33 52.20"},
        {0.0, true, "N00 0.00"},
        {180.0, false, "E180 0.00"},
        // Minutes that round to 60.00 carry into the degrees.
        {54.0 - 0.0001 / 60.0, true, "N54 0.00"},
        {-(3.0 - 0.0001 / 60.0), false, "W003 0.00"},
        // No carry past the last degree that reads: the nearest position that does.
        {90.0 - 0.0001 / 60.0, true, "N89 59.99"},
        {-(181.0 - 0.0001 / 60.0), false, "W180 59.99"},
        {1000.0, true, "N89 59.99"},
    };
    // Out-of-range input such as 1000 degrees is not rejected. It comes out as the nearest
    // position that reads, N89 59.99.
    for (const Case& c : cases) {
        char out[32];
        FormatPositionField(c.Degrees, c.Latitude, out, sizeof out);
        EXPECT_STREQ(c.Text, out) << c.Degrees;
    }
}

// The caption depends on the list and on whether the dialog was opened to edit a row or to insert
// one.
TEST_F(EditDialogTest, CaptionSaysEditOrInsert) {
    struct Case {
        ListKind List;
        bool Insert;
        const char* Caption;
    };
    const Case cases[] = {
        {LIST_VISIBILITY, false, "Edit Visibility Layer"},
        {LIST_PRESSURE, false, "Edit Pressure (QNH) Settings"},
        {LIST_TEMPERATURE, true, "Insert Temperature Layer"},
        {LIST_STATION, false, "Edit Station (blank=User, GLOB=Global)"},
        {LIST_CLOUD, true, "Insert Cloud Layer"},
        {LIST_WINDS, false, "Edit Wind Layer"},
    };
    // Only row 0 is opened in these cases, since the caption does not depend on the row.
    for (const Case& c : cases) {
        Open(c.List, 0, c.Insert);
        EXPECT_EQ(c.Caption, FakeDialog.Caption);
    }
}

// A block with one known layer in each list, all values that survive the cell formats.
void FillKnownBlock() {
    // The pressure record is two values. 16211 shows as a QNH of 1013.2 and -24 as a drift of
    // -1.5mb, that is, sixteenths of a millibar.
    StorePressureRecord(Exchange.CurrentBlock.Bytes + OFS_PRESSURE, {16211, -24});
    // The visibility values are metres and hundredths of a statute mile. 100 and 1000 prefill as
    // 328 ft and 3281 ft, and 150 prefills as a range of 1.5.
    StoreVisibilityLayer(Exchange.CurrentBlock.Bytes + OFS_BASE_VISIBILITY, {1000, 100, 150, 0});
    StoreVisibilityLayer(UpperVisibilityAt(Exchange.CurrentBlock, 0), {3000, 1000, 1000, 0});
    SetCount(OFS_UPPER_VISIBILITY_COUNT, 1);
    // Temperatures are whole Celsius. The altitude of 100 m shows as 328 ft.
    StoreTemperatureLayer(TemperatureAt(Exchange.CurrentBlock, 0), {100, 15, 5, -2});
    StoreTemperatureLayer(TemperatureAt(Exchange.CurrentBlock, 1), {1000, -10, 0, -20});
    SetCount(OFS_TEMPERATURE_COUNT, 2);
    // Cloud altitudes 2000 and 1000 prefill as 6562 ft and 3281 ft. The deviation of 100 prefills
    // as 328 ft and the precipitation base of 500 as 1640 ft.
    StoreCloudLayer(CloudAt(Exchange.CurrentBlock, 0), {2000, 1000, 100, 5, 3, 2, 1, 500, 2, 3, 4, 0});
    StoreCloudLayer(CloudAt(Exchange.CurrentBlock, 1), {3000, 2500, 0, 8, 10, 4, 4, 0, 1, 5, 10, 0});
    SetCount(OFS_CLOUD_COUNT, 2);
    // A wind speed of 20 with a stored gust of 5 prefills the gust field as 25. Direction 16384
    // shows as 90 and variance 8192 as 45. The gap of 300 m shows as 984 ft.
    StoreWindLayer(WindAt(Exchange.CurrentBlock, 0), {1000, 20, 5, 16384, 2, 1, 8192, 0, 300});
    StoreWindLayer(WindAt(Exchange.CurrentBlock, 1), {3000, 30, 0, 49152, 0, 3, 0, 0, 0});
    SetCount(OFS_WIND_COUNT, 2);
    // Exactly four bytes are copied, with no terminator, into the fixed station field.
    std::memcpy(Exchange.CurrentBlock.Bytes + OFS_ICAO, "EGLL", 4);
}

// An edit opening fills every field of the dialog from the row's cells through PrefillText. The
// station identifier is the exception: it is shown whole.
TEST_F(EditDialogTest, EditPrefillsEveryFieldFromItsCell) {
    struct Case {
        ListKind List;
        int32_t Row;
        Fields Expected;
    };
    const Case cases[] = {
        {LIST_VISIBILITY,
         0,
         {{IDC_VIS_LOWER_ALTITUDE, "328"}, {IDC_VIS_UPPER_ALTITUDE, "3281"}, {IDC_VIS_RANGE, "1.5"}}},
        {LIST_PRESSURE, 0, {{IDC_PRS_QNH, "1013.2"}, {IDC_PRS_DRIFT, "-1.5mb"}}},
        {LIST_TEMPERATURE,
         0,
         {{IDC_TMP_ALTITUDE, "328"},
          {IDC_TMP_DAY, "15C"},
          {IDC_TMP_DAY_NIGHT_VARIATION, "5C"},
          {IDC_TMP_DEW_POINT, "-2C"}}},
        {LIST_STATION, 0, {{IDC_STN_ICAO, "EGLL"}, {IDC_STN_LATITUDE, ""}, {IDC_STN_LONGITUDE, ""}}},
        {LIST_CLOUD,
         0,
         {{IDC_CLD_LOWER_ALTITUDE, "3281"},
          {IDC_CLD_UPPER_ALTITUDE, "6562"},
          {IDC_CLD_DEVIATION, "328"},
          {IDC_CLD_COVER, "5"},
          {IDC_CLD_TYPE, "3"},
          {IDC_CLD_TURBULENCE, "2"},
          {IDC_CLD_ICING, "1"},
          {IDC_CLD_PRECIP_TYPE, "2"},
          {IDC_CLD_PRECIP_RATE, "3"},
          {IDC_CLD_PRECIP_BASE, "1640"},
          {IDC_CLD_TOP_SHAPE, "4"}}},
        {LIST_WINDS,
         0,
         {{IDC_WND_UPPER_ALTITUDE, "3281"},
          {IDC_WND_SPEED, "20"},
          {IDC_WND_DIRECTION, "90"},
          {IDC_WND_GUST, "25"},
          {IDC_WND_TURBULENCE, "2"},
          {IDC_WND_SHEAR, "1"},
          {IDC_WND_VARIANCE, "45"},
          {IDC_WND_GAP_ABOVE, "984"}}},
        // The closing row has no cells: every field starts empty.
        {LIST_WINDS,
         2,
         {{IDC_WND_UPPER_ALTITUDE, ""},
          {IDC_WND_SPEED, ""},
          {IDC_WND_DIRECTION, ""},
          {IDC_WND_GUST, ""},
          {IDC_WND_TURBULENCE, ""},
          {IDC_WND_SHEAR, ""},
          {IDC_WND_VARIANCE, ""},
          {IDC_WND_GAP_ABOVE, ""}}},
    };
    // The block is filled once; each Open refills the lists from it.
    FillKnownBlock();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.List << " row " << c.Row);
        Open(c.List, c.Row, false);
        EXPECT_EQ(c.Expected, FakeDialog.Fields);
    }
}

// Only the four layered lists are checked. Pressure and station have no insert action in these
// tests.
TEST_F(EditDialogTest, InsertLeavesEveryFieldEmpty) {
    FillKnownBlock();
    for (ListKind list : {LIST_VISIBILITY, LIST_TEMPERATURE, LIST_CLOUD, LIST_WINDS}) {
        Open(list, 0, true);
        EXPECT_TRUE(FakeDialog.Fields.empty()) << "list " << list;
    }
}

// Which fields are disabled depends on the list, on edit versus insert, and on the row. Editing
// the winds locks the upper altitude and, from row 1 on, the gap above. Inserting a wind locks
// only the gap above, and only from row 1.
TEST_F(EditDialogTest, LocksByListActionAndRow) {
    struct Case {
        ListKind List;
        bool Insert;
        int32_t Row;
        std::vector<int32_t> Locked;
    };
    const Case cases[] = {
        {LIST_VISIBILITY, false, 1, {}},
        {LIST_PRESSURE, false, 0, {}},
        {LIST_STATION, false, 0, {}},
        {LIST_TEMPERATURE, false, 1, {IDC_TMP_ALTITUDE}},
        {LIST_TEMPERATURE, true, 1, {}},
        {LIST_CLOUD, false, 0, {IDC_CLD_LOWER_ALTITUDE, IDC_CLD_UPPER_ALTITUDE}},
        {LIST_CLOUD, true, 1, {}},
        {LIST_WINDS, false, 0, {IDC_WND_UPPER_ALTITUDE}},
        {LIST_WINDS, false, 1, {IDC_WND_UPPER_ALTITUDE, IDC_WND_GAP_ABOVE}},
        {LIST_WINDS, true, 0, {}},
        {LIST_WINDS, true, 1, {IDC_WND_GAP_ABOVE}},
        {LIST_WINDS, true, 2, {IDC_WND_GAP_ABOVE}},
    };
    // The expected locks are compared as a vector, so their order counts as well.
    FillKnownBlock();
    for (const Case& c : cases) {
        Open(c.List, c.Row, c.Insert);
        EXPECT_EQ(c.Locked, FakeDialog.Locks)
            << "list " << c.List << " insert " << c.Insert << " row " << c.Row;
    }
}

// Confirming an unchanged dialog gives back the record the row showed, locked fields
// included, and reads the fields in their fixed order.
TEST_F(EditDialogTest, UnchangedEditReadsBackTheShownRecord) {
    // Each case gives a row and the control ids in the order the OK handler must read them. This
    // order differs from the on-screen order.
    struct Case {
        ListKind List;
        int32_t Row;
        std::vector<int32_t> ReadOrder;
    };
    const Case cases[] = {
        {LIST_VISIBILITY, 0, {1016, 1018, 1017}},
        {LIST_VISIBILITY, 1, {1016, 1018, 1017}},
        {LIST_PRESSURE, 0, {1017, 1019}},
        {LIST_TEMPERATURE, 0, {1021, 1022, 1018, 1020}},
        {LIST_TEMPERATURE, 1, {1021, 1022, 1018, 1020}},
        {LIST_CLOUD, 0, {1035, 1034, 1036, 1037, 1038, 1039, 1030, 1033, 1031, 1032, 1042}},
        {LIST_CLOUD, 1, {1035, 1034, 1036, 1037, 1038, 1039, 1030, 1033, 1031, 1032, 1042}},
        {LIST_WINDS, 0, {1024, 1025, 1027, 1026, 1028, 1029, 1041, 1046}},
        {LIST_WINDS, 1, {1024, 1025, 1027, 1026, 1028, 1029, 1041, 1046}},
    };
    FillKnownBlock();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.List << " row " << c.Row);
        Open(c.List, c.Row, false);
        // The record is filled with 0xEE before confirming. A byte Accept fails to write then
        // shows as 0xEE instead of passing as zero.
        std::memset(Session.EditRecord, 0xEE, sizeof Session.EditRecord);
        Accept();
        // Picks the block bytes of the record the row showed. The wind branch is the catch-all,
        // because station is not among the cases.
        const uint8_t* shown = c.List == LIST_VISIBILITY    ? VisibilitySlot(Exchange.CurrentBlock, c.Row)
                               : c.List == LIST_PRESSURE    ? Exchange.CurrentBlock.Bytes + OFS_PRESSURE
                               : c.List == LIST_TEMPERATURE ? TemperatureAt(Exchange.CurrentBlock, c.Row)
                               : c.List == LIST_CLOUD       ? CloudAt(Exchange.CurrentBlock, c.Row)
                                                            : WindAt(Exchange.CurrentBlock, c.Row);
        // The record sizes are 4 bytes for pressure, 16 for cloud and wind, and 8 for visibility
        // and temperature.
        uint32_t size = c.List == LIST_PRESSURE ? 4 : (c.List == LIST_CLOUD || c.List == LIST_WINDS) ? 16 : 8;
        EXPECT_EQ(std::vector<uint8_t>(shown, shown + size),
                  std::vector<uint8_t>(Session.EditRecord, Session.EditRecord + size));
        // Past the record's own size, the edit record must be all zero.
        for (uint32_t i = size; i < EDIT_RECORD_SIZE; i++)
            EXPECT_EQ(0, Session.EditRecord[i]) << "byte " << i;
        // The read order is compared for each list and row; it does not change with the row.
        EXPECT_EQ(c.ReadOrder, FakeDialog.Reads);
    }
}

// The fields are set directly without opening a dialog, so untyped fields are read as empty.
TEST_F(EditDialogTest, TypedValuesLandInTheirRecordFields) {
    Session.EditedList = LIST_CLOUD;
    // Each field is typed in feet or as text. 1000 ft and 2000 ft come back as 305 m and 610 m,
    // rounded to the nearest metre.
    FakeDialog.Fields = {{IDC_CLD_LOWER_ALTITUDE, "1000"},
                         {IDC_CLD_UPPER_ALTITUDE, "2000"},
                         {IDC_CLD_COVER, "9"},
                         {IDC_CLD_TYPE, "0"},
                         {IDC_CLD_ICING, "-3"},
                         {IDC_CLD_PRECIP_TYPE, "rain"},
                         {IDC_CLD_PRECIP_BASE, "-500"},
                         {IDC_CLD_TOP_SHAPE, "12"}};
    Accept();
    CloudLayer cloud = LoadCloudLayer(Session.EditRecord);
    EXPECT_EQ(610, cloud.UpperAltitude);
    EXPECT_EQ(305, cloud.LowerAltitude);
    // Out-of-range values are clamped. Cover 9 becomes 8, icing -3 becomes 0 and top shape 12
    // becomes 10.
    EXPECT_EQ(8, cloud.Cover);
    EXPECT_EQ(0, cloud.Type);
    EXPECT_EQ(0, cloud.Icing);
    // "rain" in lower case still gives precipitation type 1 when typed, unlike the prefill, which
    // takes only an upper-case first letter.
    EXPECT_EQ(1, cloud.PrecipType);
    EXPECT_EQ(-151, cloud.PrecipBase);
    EXPECT_EQ(10, cloud.TopShape);
    EXPECT_EQ(0, Session.EditRecord[CLD_RESERVED]);

    // Fahrenheit input is converted. 59F is 15C, and a variation of 9F is a 5C difference, with no
    // 32 offset. A dew point left out of the fields reads as 0.
    Session.EditedList = LIST_TEMPERATURE;
    FakeDialog.Fields = {
        {IDC_TMP_ALTITUDE, "328"}, {IDC_TMP_DAY, "59F"}, {IDC_TMP_DAY_NIGHT_VARIATION, "9F"}};
    Accept();
    TemperatureLayer temperature = LoadTemperatureLayer(Session.EditRecord);
    EXPECT_EQ(100, temperature.Altitude);
    EXPECT_EQ(15, temperature.Day);
    EXPECT_EQ(5, temperature.DayNightVariation);
    EXPECT_EQ(0, temperature.DewPoint);
}

// The gust is stored as its excess over the speed only when the gust is above the speed and that
// excess is no more than the speed. Otherwise the gust is stored as typed. For speed 10 and gust
// 20, the excess of 10 is stored; for gust 21, the 21 itself is stored.
TEST_F(EditDialogTest, AGustAboveTheSpeedIsStoredSoThatTheListShowsItAsTyped) {
    struct Case {
        const char* Speed;
        const char* Gust;
        uint16_t Stored;
    };
    // Speed 10, gust 30: an excess of 20 would show as a gust of 20, so the gust stays 30.
    const Case cases[] = {{"20", "25", 5}, {"20", "20", 20}, {"20", "15", 15}, {"20", "", 0},
                          {"", "7", 7},    {"10", "30", 30}, {"10", "20", 10}, {"10", "21", 21}};
    // Only the speed and gust fields are set; the rest read as empty.
    Session.EditedList = LIST_WINDS;
    for (const Case& c : cases) {
        FakeDialog.Fields = {{IDC_WND_SPEED, c.Speed}, {IDC_WND_GUST, c.Gust}};
        Accept();
        // The stored gust is read straight from its offset in the record.
        EXPECT_EQ(c.Stored, LoadU16(Session.EditRecord + WND_GUST))
            << "speed " << c.Speed << " gust " << c.Gust;
    }
}

// One parameterised case for confirming the station dialog: the three typed fields and the
// expected request contents.
struct StationReadCase {
    const char* Name;
    const char* Station;
    const char* Latitude;
    const char* Longitude;
    // These are the expected four identifier bytes, not a string, so they have no terminator.
    uint8_t Icao[4];
    double StoredLatitude;
    double StoredLongitude;
    // The expected position flags. Bit 1 means the latitude was read and bit 2 the longitude, as
    // the LatitudeOnly case (1) and the SixtyMinutesRefused case (2) show.
    uint32_t Valid;
};

// Runs the station read cases on the edit-dialog fixture.
class StationReadTest : public EditDialogTest, public ::testing::WithParamInterface<StationReadCase> {};

TEST_P(StationReadTest, FillsTheRequest) {
    const StationReadCase& c = GetParam();
    // Every request field is seeded with values that no case expects, so each one must be
    // overwritten.
    std::memcpy(Session.Request.Bytes + SRQ_ICAO, "WXYZ", 4);
    StoreU32(Session.Request.Bytes + SRQ_RESERVED, 0x12345678);
    StoreF64(Session.Request.Bytes + SRQ_LATITUDE, 11.0);
    StoreF64(Session.Request.Bytes + SRQ_LONGITUDE, 22.0);
    // The edit record is filled with 0x33, so the all-zero check at the end proves a station OK
    // clears it.
    std::memset(Session.EditRecord, 0x33, sizeof Session.EditRecord);
    Session.PositionValid = 3;
    Session.EditedList = LIST_STATION;
    FakeDialog.Fields = {
        {IDC_STN_ICAO, c.Station}, {IDC_STN_LATITUDE, c.Latitude}, {IDC_STN_LONGITUDE, c.Longitude}};
    // Reading is done only by Accept; no dialog is opened first.
    Accept();
    EXPECT_EQ(0, std::memcmp(c.Icao, Session.Request.Bytes + SRQ_ICAO, 4));
    // The reserved word is always zeroed.
    EXPECT_EQ(0u, LoadU32(Session.Request.Bytes + SRQ_RESERVED));
    EXPECT_NEAR(c.StoredLatitude, LoadF64(Session.Request.Bytes + SRQ_LATITUDE), 1e-12);
    EXPECT_NEAR(c.StoredLongitude, LoadF64(Session.Request.Bytes + SRQ_LONGITUDE), 1e-12);
    // A latitude that reads on its own still sets its flag, yet the stored position stays 0.0
    // unless both parts read.
    EXPECT_EQ(c.Valid, Session.PositionValid);
    for (uint8_t b : Session.EditRecord) EXPECT_EQ(0, b);
}

// With both parts of a position read, the identifier becomes four spaces whatever was typed.
// Otherwise the typed identifier is kept, cut to four characters or padded with zero bytes.
const StationReadCase STATION_READS[] = {
    {"Position",
     "",
     "N53 21.45",
     "W002 04.32",
     {' ', ' ', ' ', ' '},
     53.0 + 21.45 / 60,
     -(2.0 + 4.32 / 60),
     3},
    {"PositionOverStation",
     "EGLL",
     "N53 21.45",
     "W002 04.32",
     {' ', ' ', ' ', ' '},
     53.0 + 21.45 / 60,
     -(2.0 + 4.32 / 60),
     3},
    {"LatitudeOnly", "EGLL", "N53 21.45", "", {'E', 'G', 'L', 'L'}, 0.0, 0.0, 1},
    {"StationOnly", "ABCD", "", "", {'A', 'B', 'C', 'D'}, 0.0, 0.0, 0},
    {"FirstFourCharacters", "ABCDEF", "", "", {'A', 'B', 'C', 'D'}, 0.0, 0.0, 0},
    {"ShortStationClearsTheRest", "AB", "", "", {'A', 'B', 0, 0}, 0.0, 0.0, 0},
    {"Empty", "", "", "", {0, 0, 0, 0}, 0.0, 0.0, 0},
    {"SixtyMinutesRefused", "", "N53 60", "W002 04.32", {0, 0, 0, 0}, 0.0, 0.0, 2},
};

// Each case is named by its Name field, so names must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(Station, StationReadTest, ::testing::ValuesIn(STATION_READS),
                         [](const ::testing::TestParamInfo<StationReadCase>& info) {
                             return info.param.Name;
                         });

// A request of four spaces shows the stored position in the dialog. Confirming it unchanged gives
// back the same position and flags 3.
TEST_F(EditDialogTest, StationEditShowsTheLastPositionAndConfirmsItUnchanged) {
    struct Case {
        double Latitude;
        double Longitude;
        const char* LatitudeText;
        const char* LongitudeText;
        double Tolerance;  // a hundredth of a minute, or exact after a carry
    };
    const Case cases[] = {
        {53.0 + 21.45 / 60, -(2.0 + 4.32 / 60), "N53 21.45", "W002 4.32", 1e-9},
        {-(33.0 + 52.2 / 60), 151.0 + 12.5 / 60, "S33 52.20", "E151 12.50", 1e-9},
        {54.0 - 0.0001 / 60, -(3.0 - 0.0001 / 60), "N54 0.00", "W003 0.00", 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.LatitudeText);
        // Both the request and the block get blank identifiers, so the station row prefills an
        // empty identifier.
        std::memset(Session.Request.Bytes + SRQ_ICAO, ' ', 4);
        std::memset(Exchange.CurrentBlock.Bytes + OFS_ICAO, ' ', 4);
        StoreF64(Session.Request.Bytes + SRQ_LATITUDE, c.Latitude);
        StoreF64(Session.Request.Bytes + SRQ_LONGITUDE, c.Longitude);
        Open(LIST_STATION, 0, false);
        EXPECT_EQ((Fields{{IDC_STN_ICAO, ""},
                          {IDC_STN_LATITUDE, c.LatitudeText},
                          {IDC_STN_LONGITUDE, c.LongitudeText}}),
                  FakeDialog.Fields);
        Accept();
        // Both position fields parse back, so both flag bits are set.
        EXPECT_EQ(3u, Session.PositionValid);
        EXPECT_TRUE(IcaoIsFourSpaces(Session.Request.Bytes + SRQ_ICAO));
        EXPECT_NEAR(c.Latitude, LoadF64(Session.Request.Bytes + SRQ_LATITUDE), c.Tolerance);
        EXPECT_NEAR(c.Longitude, LoadF64(Session.Request.Bytes + SRQ_LONGITUDE), c.Tolerance);
    }
}

// Confirming an unchanged station edit keeps the identifier the row showed.
TEST_F(EditDialogTest, StationEditOfAStationConfirmsThatStation) {
    std::memcpy(Exchange.CurrentBlock.Bytes + OFS_ICAO, "EGLL", 4);
    std::memcpy(Session.Request.Bytes + SRQ_ICAO, "EGLL", 4);
    Open(LIST_STATION, 0, false);
    Accept();
    EXPECT_EQ(0, std::memcmp("EGLL", Session.Request.Bytes + SRQ_ICAO, 4));
}

// The dialog is run through the platform loop with the edit hooks. It returns 1 for OK and 0 for
// cancel. A cancel writes neither the edit record nor the request.
TEST_F(EditDialogTest, CancelLeavesTheRecordAsTheLastOkLeftIt) {
    FillKnownBlock();
    FillListsFromBlock();
    Session.EditedList = LIST_WINDS;
    Session.EditedRow = 0;
    Session.ListWindow = Shell.WeatherLists[LIST_WINDS];
    FakeDialog.Result = PLATFORM_DIALOG_OK;
    // The first run, with OK, produces the record that the cancelled runs must leave untouched.
    EXPECT_EQ(1, PlatformRunDialog("WNDEDIT", MAIN_WINDOW, MAIN_WINDOW, EditDialogHooks, &Session));
    uint8_t accepted[EDIT_RECORD_SIZE];
    std::memcpy(accepted, Session.EditRecord, sizeof accepted);
    // The request is copied before any cancel, so the station run can be checked against it byte
    // for byte.
    const StationRequest request = Session.Request;

    // From here on the fake dialog ends with cancel, even though a field was changed on opening.
    FakeDialog.Result = PLATFORM_DIALOG_CANCEL;
    TypeOnOpen({{IDC_WND_SPEED, "99"}});
    EXPECT_EQ(0, PlatformRunDialog("WNDEDIT", MAIN_WINDOW, MAIN_WINDOW, EditDialogHooks, &Session));
    EXPECT_EQ(0, std::memcmp(accepted, Session.EditRecord, sizeof accepted));
    Session.EditedList = LIST_STATION;
    TypeOnOpen({{IDC_STN_ICAO, "KJFK"}});
    EXPECT_EQ(0, PlatformRunDialog("STNEDIT", MAIN_WINDOW, MAIN_WINDOW, EditDialogHooks, &Session));
    // The station cancel must leave the request exactly as it was, typed identifier included.
    EXPECT_EQ(0, std::memcmp(request.Bytes, Session.Request.Bytes, STATION_REQUEST_SIZE));
}

// Template names are indexed by list kind in the order visibility, pressure, temperature, station,
// cloud, winds.
TEST(EditTemplateTest, NamesByList) {
    const char* names[] = {"VISEDIT", "PRSEDIT", "TMPEDIT", "STNEDIT", "CLDEDIT", "WNDEDIT"};
    for (int32_t list = 0; list < LIST_COUNT; list++)
        EXPECT_STREQ(names[list], EditTemplateName(static_cast<ListKind>(list)));
    // Values outside the lists have no template and give null.
    EXPECT_EQ(nullptr, EditTemplateName(LIST_NONE));
    EXPECT_EQ(nullptr, EditTemplateName(static_cast<ListKind>(LIST_COUNT)));
    char caption[8];
    // "Edit Wind Layer" does not fit in 8 bytes, so composing the caption reports failure.
    EXPECT_FALSE(ComposeEditCaption(LIST_WINDS, false, caption, sizeof caption));
}

}  // namespace
