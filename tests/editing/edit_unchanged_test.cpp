// An Edit confirmed without a change leaves the weather exactly as stored, over whole
// value ranges: a field whose text is still its prefill keeps its stored value, bit for
// bit, whatever its cell rounded; only the fields the user changed are read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resources/dialog_ids.h"
#include "tests/editing/editing_fixture.h"

namespace {

struct RecordField {
    const char* Name;
    uint32_t Offset;
    bool Byte;  // one byte, else two
};

struct RecordShape {
    ListKind List;
    int32_t Row;
    uint32_t Size;
    std::vector<RecordField> Fields;
};

const RecordShape SHAPES[] = {
    {LIST_VISIBILITY,
     1,
     VISIBILITY_LAYER_SIZE,
     {{"Visibility LowerAltitude", VIS_LOWER_ALTITUDE, false},
      {"Visibility UpperAltitude", VIS_UPPER_ALTITUDE, false},
      {"Visibility Range", VIS_RANGE, false}}},
    {LIST_PRESSURE, 0, PRESSURE_RECORD_SIZE, {{"Qnh", PRS_QNH, false}, {"Drift", PRS_DRIFT, false}}},
    {LIST_TEMPERATURE,
     0,
     TEMPERATURE_LAYER_SIZE,
     {{"Temperature Altitude", TMP_ALTITUDE, false},
      {"Day", TMP_DAY, false},
      {"DayNightVariation", TMP_DAY_NIGHT_VARIATION, false},
      {"DewPoint", TMP_DEW_POINT, false}}},
    {LIST_CLOUD,
     0,
     CLOUD_LAYER_SIZE,
     {{"Cloud UpperAltitude", CLD_UPPER_ALTITUDE, false},
      {"Cloud LowerAltitude", CLD_LOWER_ALTITUDE, false},
      {"Deviation", CLD_DEVIATION, false},
      {"Cover", CLD_COVER, true},
      {"Type", CLD_TYPE, true},
      {"Cloud Turbulence", CLD_TURBULENCE, true},
      {"Icing", CLD_ICING, true},
      {"PrecipBase", CLD_PRECIP_BASE, false},
      {"PrecipType", CLD_PRECIP_TYPE, true},
      {"PrecipRate", CLD_PRECIP_RATE, true},
      {"TopShape", CLD_TOP_SHAPE, true}}},
    {LIST_WINDS,
     1,
     WIND_LAYER_SIZE,
     {{"Wind UpperAltitude", WND_UPPER_ALTITUDE, false},
      {"Speed", WND_SPEED, false},
      {"Gust", WND_GUST, false},
      {"Direction", WND_DIRECTION, false},
      {"Wind Turbulence", WND_TURBULENCE, true},
      {"Shear", WND_SHEAR, true},
      {"Variance", WND_VARIANCE, false},
      {"GapAbove", WND_GAP_ABOVE, false}}},
};

uint8_t* EntryOf(ListKind list, int32_t row) {
    WeatherBlock& b = Exchange.CurrentBlock;
    switch (list) {
        case LIST_VISIBILITY:
            return VisibilitySlot(b, row);
        case LIST_PRESSURE:
            return b.Bytes + OFS_PRESSURE;
        case LIST_TEMPERATURE:
            return TemperatureAt(b, row);
        case LIST_CLOUD:
            return CloudAt(b, row);
        default:
            return WindAt(b, row);
    }
}

class EditUnchangedTest : public EditingTest {
protected:
    // The edited row's cells as a refresh shows them; the other rows are not read.
    void ShowRow(ListKind list, int32_t row) {
        FakeList* fake = FakeListOf(Shell.WeatherLists[list]);
        fake->Rows.resize(static_cast<size_t>(row) + 1);
        std::vector<std::string>& cells = fake->Rows[row];
        cells.resize(LIST_COLUMNS[list].Count);
        for (int32_t c = 0; c < LIST_COLUMNS[list].Count; c++) {
            char text[CELL_TEXT_SIZE] = "";
            if (!FormatCell(Exchange.CurrentBlock, Exchange.Runways, Exchange.Request, list, row, c, text,
                            sizeof text))
                text[0] = 0;
            cells[c] = text;
        }
    }

    // Opens the list's dialog on row as the controller does, and confirms it unchanged.
    EditSession OpenAndConfirm(ListKind list, int32_t row) {
        EditSession session;
        BeginEditSession(session, list, row, false, Shell.WeatherLists[list], Exchange.CurrentBlock,
                         Exchange.Request);
        FakeDialog.Fields.clear();
        OpenEditDialog(FAKE_DIALOG, session);
        AcceptEditDialog(FAKE_DIALOG, session);
        return session;
    }
};

// Every field runs through all its stored values (each 16-bit field once through all
// 65536, each byte field 256 times through its 256), the fields of a record moving
// together on different strides; after each unchanged OK the block must be identical.
TEST_F(EditUnchangedTest, EveryStoredValueSurvivesAnUnchangedOk) {
    SetCount(OFS_UPPER_VISIBILITY_COUNT, 1);
    SetCount(OFS_TEMPERATURE_COUNT, 1);
    SetCount(OFS_CLOUD_COUNT, 1);
    SetCount(OFS_WIND_COUNT, 2);
    for (const RecordShape& shape : SHAPES) {
        SCOPED_TRACE(testing::Message() << "list " << shape.List);
        std::vector<int> changed(shape.Fields.size(), 0);
        std::vector<int> firstChanged(shape.Fields.size(), -1);
        int blocksChanged = 0;
        for (uint32_t i = 0; i < 65536; i++) {
            uint8_t* entry = EntryOf(shape.List, shape.Row);
            std::memset(entry, 0, shape.Size);  // reserved bytes: 0, as a dialog writes them
            for (size_t k = 0; k < shape.Fields.size(); k++) {
                const RecordField& f = shape.Fields[k];
                uint32_t value =
                    i * (2 * static_cast<uint32_t>(k) + 1) * 40503u + static_cast<uint32_t>(k) * 7919u;
                if (f.Byte)
                    entry[f.Offset] = static_cast<uint8_t>(value);
                else
                    StoreU16(entry + f.Offset, static_cast<uint16_t>(value));
            }
            ShowRow(shape.List, shape.Row);
            const WeatherBlock before = Exchange.CurrentBlock;
            EditSession session = OpenAndConfirm(shape.List, shape.Row);
            for (size_t k = 0; k < shape.Fields.size(); k++) {
                const RecordField& f = shape.Fields[k];
                if (std::memcmp(session.EditRecord + f.Offset, entry + f.Offset, f.Byte ? 1 : 2) == 0)
                    continue;
                if (changed[k]++ == 0) firstChanged[k] = f.Byte ? entry[f.Offset] : LoadU16(entry + f.Offset);
            }
            WeatherBlock after = before;
            ReplaceLayer(after, shape.List, shape.Row, session.EditRecord);
            if (std::memcmp(before.Bytes, after.Bytes, WEATHER_BLOCK_SIZE) != 0) blocksChanged++;
        }
        for (size_t k = 0; k < shape.Fields.size(); k++)
            EXPECT_EQ(0, changed[k]) << shape.Fields[k].Name << ": " << changed[k]
                                     << " stored values changed by an unchanged OK, the first "
                                     << firstChanged[k];
        EXPECT_EQ(0, blocksChanged);
    }
}

// The unchanged fields keep their stored values, the changed ones are read as typed.
TEST_F(EditUnchangedTest, OnlyTheFieldsTheUserChangedAreRead) {
    SetCount(OFS_TEMPERATURE_COUNT, 1);
    SetCount(OFS_WIND_COUNT, 1);
    SetCount(OFS_UPPER_VISIBILITY_COUNT, 0);
    StorePressureRecord(Exchange.CurrentBlock.Bytes + OFS_PRESSURE, {16213, 2});  // shown 1013.3mb, 0.1mb
    StoreVisibilityLayer(Exchange.CurrentBlock.Bytes + OFS_BASE_VISIBILITY, {1500, -100, 5, 0});
    StoreWindLayer(WindAt(Exchange.CurrentBlock, 0), {1000, 10, 15, 16385, 2, 1, 8193, 0, 301});
    ShowRow(LIST_PRESSURE, 0);
    ShowRow(LIST_VISIBILITY, 0);
    ShowRow(LIST_WINDS, 0);
    struct Case {
        ListKind List;
        int32_t ControlId;
        const char* Typed;
        std::vector<uint8_t> Expected;  // the record after OK
    };
    const Case cases[] = {
        // QNH typed anew: read; the drift left alone keeps its 2 (shown as 0.1mb).
        {LIST_PRESSURE, IDC_PRS_QNH, "1013.4", {0x56, 0x3F, 0x02, 0x00}},
        // Typed as it was shown counts as left alone.
        {LIST_PRESSURE, IDC_PRS_QNH, "1013.3", {0x55, 0x3F, 0x02, 0x00}},
        // The drift typed: read as millibars; the QNH keeps 16213 (shown as 1013.3).
        {LIST_PRESSURE, IDC_PRS_DRIFT, "0.2mb", {0x55, 0x3F, 0x03, 0x00}},
        // The range typed: read; the negative base altitude keeps its -100 m.
        {LIST_VISIBILITY, IDC_VIS_RANGE, "0.2", {0xDC, 0x05, 0x9C, 0xFF, 0x14, 0x00, 0x00, 0x00}},
        // The speed typed: the gust left as shown (15, above the old speed) keeps its
        // stored 15 rather than going through the gust rule again.
        {LIST_WINDS,
         IDC_WND_SPEED,
         "12",
         {0xE8, 0x03, 0x0C, 0x00, 0x0F, 0x00, 0x01, 0x40, 0x02, 0x01, 0x01, 0x20, 0x00, 0x00, 0x2D, 0x01}},
        // The gust typed: the gust rule applies to it (at speed 10 an excess of 15 would show
        // as 15, so 25 is stored as it is, and shows as 25).
        {LIST_WINDS,
         IDC_WND_GUST,
         "25",
         {0xE8, 0x03, 0x0A, 0x00, 0x19, 0x00, 0x01, 0x40, 0x02, 0x01, 0x01, 0x20, 0x00, 0x00, 0x2D, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "list " << c.List << " field " << c.ControlId << " '" << c.Typed << "'");
        EditSession session;
        BeginEditSession(session, c.List, 0, false, Shell.WeatherLists[c.List], Exchange.CurrentBlock,
                         Exchange.Request);
        FakeDialog.Fields.clear();
        OpenEditDialog(FAKE_DIALOG, session);
        FakeDialog.Fields[c.ControlId] = c.Typed;
        AcceptEditDialog(FAKE_DIALOG, session);
        EXPECT_EQ(c.Expected,
                  std::vector<uint8_t>(session.EditRecord, session.EditRecord + c.Expected.size()));
    }
}

// Insert has no prefill: every field is read, an empty one as 0.
TEST_F(EditUnchangedTest, InsertReadsEveryField) {
    SetCount(OFS_TEMPERATURE_COUNT, 1);
    StoreTemperatureLayer(TemperatureAt(Exchange.CurrentBlock, 0), {100, 15, 5, -2});
    ShowRow(LIST_TEMPERATURE, 0);
    EditSession session;
    BeginEditSession(session, LIST_TEMPERATURE, 0, true, Shell.WeatherLists[LIST_TEMPERATURE],
                     Exchange.CurrentBlock, Exchange.Request);
    EXPECT_FALSE(session.HasStoredRecord);
    FakeDialog.Fields.clear();
    OpenEditDialog(FAKE_DIALOG, session);
    FakeDialog.Fields[IDC_TMP_DAY] = "7";
    AcceptEditDialog(FAKE_DIALOG, session);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 7, 0, 0, 0, 0, 0}),
              std::vector<uint8_t>(session.EditRecord, session.EditRecord + 8));
}

// The Station dialog shows the last position request to the hundredth of a minute;
// confirmed unchanged, the request keeps its doubles bit for bit.
TEST_F(EditUnchangedTest, AnUnchangedPositionKeepsTheRequestBitForBit) {
    std::vector<std::pair<double, double>> positions = {
        {53.0 + 21.45 / 60, -(2.0 + 4.32 / 60)},
        {0.0, 0.0},
        {-(33.0 + 52.2 / 60), 151.0 + 12.5 / 60},
        {54.0 - 0.0001 / 60, -(3.0 - 0.0001 / 60)},  // minutes that round to 60.00
        {89.99999, 180.99},
        {-90.0, -180.5},
    };
    for (uint32_t i = 0; i < 2000; i++)
        positions.push_back({-89.9 + 179.8 * ((i * 7919u) % 2000) / 1999.0 + 1e-7 * i,
                             -180.0 + 360.0 * ((i * 104729u) % 2000) / 1999.0 - 3e-7 * i});
    std::memset(Exchange.CurrentBlock.Bytes + OFS_ICAO, ' ', 4);
    ShowRow(LIST_STATION, 0);
    int changed = 0;
    for (const auto& [latitude, longitude] : positions) {
        StationRequest request{};
        std::memset(request.Bytes + SRQ_ICAO, ' ', 4);
        StoreF64(request.Bytes + SRQ_LATITUDE, latitude);
        StoreF64(request.Bytes + SRQ_LONGITUDE, longitude);
        EditSession session;
        BeginEditSession(session, LIST_STATION, 0, false, Shell.WeatherLists[LIST_STATION],
                         Exchange.CurrentBlock, request);
        FakeDialog.Fields.clear();
        OpenEditDialog(FAKE_DIALOG, session);
        AcceptEditDialog(FAKE_DIALOG, session);
        EXPECT_EQ(POSITION_BOTH_BITS, session.PositionValid) << latitude << " " << longitude;
        EXPECT_TRUE(IcaoIsFourSpaces(session.Request.Bytes + SRQ_ICAO));
        if (std::memcmp(request.Bytes + SRQ_LATITUDE, session.Request.Bytes + SRQ_LATITUDE, 16) != 0)
            changed++;
    }
    EXPECT_EQ(0, changed) << "of " << positions.size() << " positions";

    // A position typed anew is read as typed.
    StationRequest request{};
    std::memset(request.Bytes + SRQ_ICAO, ' ', 4);
    StoreF64(request.Bytes + SRQ_LATITUDE, 10.0);
    StoreF64(request.Bytes + SRQ_LONGITUDE, 20.0);
    EditSession session;
    BeginEditSession(session, LIST_STATION, 0, false, Shell.WeatherLists[LIST_STATION], Exchange.CurrentBlock,
                     request);
    FakeDialog.Fields.clear();
    OpenEditDialog(FAKE_DIALOG, session);
    FakeDialog.Fields[IDC_STN_LATITUDE] = "S10 30";
    AcceptEditDialog(FAKE_DIALOG, session);
    EXPECT_EQ(-(30 * 0.016666666666666666 + 10), LoadF64(session.Request.Bytes + SRQ_LATITUDE));
    EXPECT_EQ(20.0, LoadF64(session.Request.Bytes + SRQ_LONGITUDE));
}

// The stored entry an Edit starts from: the bytes ReplaceLayer would overwrite, none for
// a row that holds no entry.
TEST(CopyLayerTest, CopiesTheEntryOfARowThatHoldsOne) {
    WeatherBlock block{};
    for (uint32_t i = 0; i < WEATHER_BLOCK_SIZE; i++) block.Bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    StoreI32(block.Bytes + OFS_UPPER_VISIBILITY_COUNT, 2);
    StoreI32(block.Bytes + OFS_TEMPERATURE_COUNT, 3);
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, 99);  // beyond the capacity: counts as 16
    StoreI32(block.Bytes + OFS_WIND_COUNT, -1);
    struct Case {
        ListKind List;
        int32_t Row;
        const uint8_t* Entry;  // null: no entry
        uint32_t Size;
    };
    const Case cases[] = {
        {LIST_VISIBILITY, 0, block.Bytes + OFS_BASE_VISIBILITY, 8},
        {LIST_VISIBILITY, 2, UpperVisibilityAt(block, 1), 8},
        {LIST_VISIBILITY, 3, nullptr, 0},
        {LIST_PRESSURE, 0, block.Bytes + OFS_PRESSURE, 4},
        {LIST_TEMPERATURE, 2, TemperatureAt(block, 2), 8},
        {LIST_TEMPERATURE, 3, nullptr, 0},
        {LIST_CLOUD, 15, CloudAt(block, 15), 16},
        {LIST_CLOUD, 16, nullptr, 0},
        {LIST_WINDS, 0, nullptr, 0},
        {LIST_STATION, 0, nullptr, 0},
        {LIST_TEMPERATURE, -1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.List << " row " << c.Row);
        uint8_t record[EDIT_RECORD_SIZE];
        std::memset(record, 0xEE, sizeof record);
        EXPECT_EQ(c.Entry != nullptr, CopyLayer(block, c.List, c.Row, record));
        for (uint32_t i = 0; i < EDIT_RECORD_SIZE; i++)
            EXPECT_EQ(i < c.Size ? c.Entry[i] : 0, record[i]) << "byte " << i;
    }
}

// Through the controller: an unchanged Edit writes back the block exactly as it was read.
TEST_F(EditUnchangedTest, AnUnchangedEditWritesBackTheBlockAsRead) {
    SetCount(OFS_UPPER_VISIBILITY_COUNT, 1);
    StoreVisibilityLayer(UpperVisibilityAt(Exchange.CurrentBlock, 0), {3000, -100, 5, 0});
    SetCount(OFS_CLOUD_COUNT, 1);
    StoreCloudLayer(CloudAt(Exchange.CurrentBlock, 0), {2000, 1000, 65535, 7, 3, 2, 1, -1, 9, 3, 4, 0});
    StorePressureRecord(Exchange.CurrentBlock.Bytes + OFS_PRESSURE, {16213, 2});
    FillListsFromBlock();
    FakeDialog.Result = PLATFORM_DIALOG_OK;
    for (ListKind list : {LIST_VISIBILITY, LIST_CLOUD, LIST_PRESSURE}) {
        SCOPED_TRACE(list);
        Writes.clear();
        SelectRow(list, list == LIST_VISIBILITY ? 1 : 0);
        const WeatherBlock before = Exchange.CurrentBlock;
        EditListEntry(list, ACTION_EDIT);
        ASSERT_EQ(1u, WritesAt(AREA_WEATHER_BODY).size());
        EXPECT_EQ(std::vector<uint8_t>(before.Bytes + WEATHER_BODY_OFFSET, before.Bytes + WEATHER_BLOCK_SIZE),
                  WritesAt(AREA_WEATHER_BODY)[0].Bytes);
    }
}

}  // namespace
