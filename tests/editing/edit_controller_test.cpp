// The edit controller through its entry point: the deletion, insertion and editing
// tables, the write-back batch, the closing steps, the station outcome, the key rule
// and the two commands.
#include "editing/edit_controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/weather_lists.h"
#include "resources/dialog_ids.h"
#include "resources/menu_ids.h"
#include "tests/editing/editing_fixture.h"

namespace {

// Layouts use ids from 1 up to the largest count, so 99 never names a laid-out entry and EntryId
// can tell the dialog's record apart from any pattern.
constexpr int NEW_ENTRY = 99;  // the entry the dialog produced

// Describes how the test addresses one list's storage in the block; it bounds both the
// slot-by-slot check and the region allowed to change.
struct ArrayShape {
    int32_t Slots;         // slots addressed as rows (Visibility: surface + 12 upper)
    uint32_t Size;         // bytes per entry
    uint32_t CountOffset;  // 0: no count
};

// The default branch covers the winds list and any other list. Pressure is a single record with no
// count, and Visibility counts only its upper layers, at the upper visibility count offset.
ArrayShape ShapeOf(int32_t list) {
    switch (list) {
        case LIST_VISIBILITY:
            return {1 + UPPER_VISIBILITY_CAPACITY, VISIBILITY_LAYER_SIZE, OFS_UPPER_VISIBILITY_COUNT};
        case LIST_PRESSURE:
            return {1, PRESSURE_RECORD_SIZE, 0};
        case LIST_TEMPERATURE:
            return {TEMPERATURE_CAPACITY, TEMPERATURE_LAYER_SIZE, OFS_TEMPERATURE_COUNT};
        case LIST_CLOUD:
            return {CLOUD_CAPACITY, CLOUD_LAYER_SIZE, OFS_CLOUD_COUNT};
        default:
            return {WIND_CAPACITY, WIND_LAYER_SIZE, OFS_WIND_COUNT};
    }
}

// Returns a pointer into Exchange.CurrentBlock, so every check reads the block as the controller
// left it; for Pressure the index is ignored and slot 0 is the array start used by the
// unchanged-bytes check.
uint8_t* SlotOf(int32_t list, int32_t i) {
    switch (list) {
        case LIST_VISIBILITY:
            return VisibilitySlot(Exchange.CurrentBlock, i);
        case LIST_PRESSURE:
            return Exchange.CurrentBlock.Bytes + OFS_PRESSURE;
        case LIST_TEMPERATURE:
            return TemperatureAt(Exchange.CurrentBlock, i);
        case LIST_CLOUD:
            return CloudAt(Exchange.CurrentBlock, i);
        default:
            return WindAt(Exchange.CurrentBlock, i);
    }
}

// Entry ids: entry id carries the byte id, then 0x80 + i at offset i; no byte is 0.
uint8_t PatternByte(int id, uint32_t i) { return static_cast<uint8_t>(i == 0 ? id : 0x80 + i); }

// Fills the whole slot with the pattern of id; for example id 3 in a 4-byte entry gives 3, 0x81,
// 0x82, 0x83.
void StoreEntry(int32_t list, int32_t slot, int id) {
    uint8_t* p = SlotOf(list, slot);
    for (uint32_t i = 0; i < ShapeOf(list).Size; i++) p[i] = PatternByte(id, i);
}

// 0 for a zeroed slot, NEW_ENTRY for the record given, the id of a pattern, -1 otherwise.
int EntryId(int32_t list, int32_t slot, const uint8_t* record) {
    // The slot is compared in three ways, in this order, against the same size that StoreEntry
    // wrote.
    const uint8_t* p = SlotOf(list, slot);
    uint32_t size = ShapeOf(list).Size;
    bool zero = true;
    // Any nonzero byte makes the slot non-empty, so a deletion must clear the vacated slot
    // completely to read as 0.
    for (uint32_t i = 0; i < size; i++) zero = zero && p[i] == 0;
    if (zero) return 0;
    // The record is tested before the pattern, so a slot holding the dialog's record reports
    // NEW_ENTRY even if its first byte is small.
    if (std::memcmp(p, record, size) == 0) return NEW_ENTRY;
    // Byte 0 is taken as the candidate id and every byte is rechecked against it; a torn or
    // half-shifted entry yields -1, which no expected value matches.
    int id = p[0];
    for (uint32_t i = 0; i < size; i++)
        if (p[i] != PatternByte(id, i)) return -1;
    return id;
}

// Reserved and unshown bytes of the block, which must travel back exactly as read.
void FillUnshownBytes() {
    // Each region gets its own distinct byte values, so a byte that is moved, cleared or swapped
    // between regions shows up in the comparison.
    for (uint32_t i = 0; i < 8; i++)
        Exchange.CurrentBlock.Bytes[OFS_HEADER + i] = static_cast<uint8_t>(0xE0 + i);
    // Written before LayOut, so the layout overwrites only array slots and counts, never these
    // bytes.
    std::memcpy(Exchange.CurrentBlock.Bytes + OFS_ICAO, "GLOB", 4);
    for (uint32_t i = 0; i < 4; i++)
        Exchange.CurrentBlock.Bytes[OFS_RESERVED12 + i] = static_cast<uint8_t>(0xA0 + i);
    for (uint32_t i = 0; i < 12; i++)
        Exchange.CurrentBlock.Bytes[OFS_RESERVED896 + i] = static_cast<uint8_t>(0xB0 + i);
    for (uint32_t i = 0; i < 16; i++)
        Exchange.CurrentBlock.Bytes[OFS_RESERVED1008 + i] = static_cast<uint8_t>(0xC0 + i);
    StoreU32(Exchange.CurrentBlock.Bytes + OFS_TIMESTAMP, 0x11223344);
}

// Lays out count entries 1..count (Visibility: the surface layer is 1, upper k is k + 2).
void LayOut(int32_t list, int32_t count) {
    // Pressure has one record and no count field, so the count argument is ignored.
    if (list == LIST_PRESSURE) {
        StoreEntry(list, 0, 1);
        return;
    }
    // The Visibility surface layer is always present, so count 2 fills slots 0 to 2 with ids 1 to
    // 3, and the stored count stays 2.
    int32_t filled = list == LIST_VISIBILITY ? count + 1 : count;
    for (int32_t i = 0; i < filled; i++) StoreEntry(list, i, i + 1);
    // Reached only for lists with a count field; Pressure returned above.
    SetCount(ShapeOf(list).CountOffset, count);
}

// A field typed into each layer dialog, so that the record differs from every pattern.
std::vector<int32_t> FirstFieldOf(int32_t list) {
    // Each list maps to one control, which the array test fills with "1000"; the default branch
    // covers winds.
    switch (list) {
        case LIST_VISIBILITY:
            return {IDC_VIS_LOWER_ALTITUDE};
        case LIST_PRESSURE:
            return {IDC_PRS_QNH};
        case LIST_TEMPERATURE:
            return {IDC_TMP_ALTITUDE};
        case LIST_CLOUD:
            return {IDC_CLD_LOWER_ALTITUDE};
        default:
            return {IDC_WND_UPPER_ALTITUDE};
    }
}

// One table row. Rows at or past the laid-out entries select the closing row, which the case names
// treat as a row with no entry.
struct ArrayCase {
    const char* Name;
    ListKind List;
    EditAction Action;
    int32_t Count;  // layer count (Visibility: upper layers)
    int Row;
    std::vector<int> Expected;  // ids of the first slots after the action; the rest are zero
    int32_t ExpectedCount;
    // Whether the body and the write-back command reach the device, which also resets the refresh
    // stamp.
    bool WrittenBack;
};

class EditArrayTest : public EditingTest, public ::testing::WithParamInterface<ArrayCase> {};

// Arranges the block, lists, selection and answers, runs one action, then checks slots, count,
// untouched bytes, the batch and the closing state.
TEST_P(EditArrayTest, ChangesTheBlockAndWritesItBack) {
    const ArrayCase& c = GetParam();
    FillUnshownBytes();
    LayOut(c.List, c.Count);
    // Must follow LayOut, because the list rows are built from the block as it then stands.
    FillListsFromBlock();
    SelectRow(c.List, c.Row);
    // Snapshot taken after the layout, so only the action itself is compared.
    const WeatherBlock before = Exchange.CurrentBlock;
    // Yes answers the delete confirmation and OK accepts the dialog, so every case reaches the
    // apply step unless the controller refuses it.
    Fake.MessageBoxResult = PLATFORM_IDYES;
    FakeDialog.Result = PLATFORM_DIALOG_OK;
    std::vector<Typed> typed;
    for (int32_t id : FirstFieldOf(c.List)) typed.push_back({id, "1000"});
    TypeOnOpen(typed);
    // A nonzero stamp, so a reset to 0 proves a write-back happened and 777 proves none did.
    Refresh.LastStamp = 777;
    const int sendsBefore = FakeKernel.Sends;

    EditListEntry(c.List, c.Action);

    const ArrayShape shape = ShapeOf(c.List);
    // Slots past the Expected list must read 0, so a deletion that shifts entries up must also
    // clear the last one.
    for (int32_t i = 0; i < shape.Slots; i++) {
        int expected = i < static_cast<int32_t>(c.Expected.size()) ? c.Expected[i] : 0;
        EXPECT_EQ(expected, EntryId(c.List, i, LastSession.EditRecord)) << "slot " << i;
    }
    if (shape.CountOffset) {
        EXPECT_EQ(c.ExpectedCount, BlockRawCount(Exchange.CurrentBlock, shape.CountOffset));
    }
    // Nothing outside the edited array and its count changed.
    for (uint32_t at = 0; at < WEATHER_BLOCK_SIZE; at++) {
        // For Visibility only 8 bytes from the surface slot count as the array here; the upper
        // layers are covered by inUpper.
        bool inArray = at >= static_cast<uint32_t>(SlotOf(c.List, 0) - Exchange.CurrentBlock.Bytes) &&
                       at < static_cast<uint32_t>(SlotOf(c.List, 0) - Exchange.CurrentBlock.Bytes) +
                                (c.List == LIST_VISIBILITY ? 8u : shape.Slots * shape.Size);
        // Spans the 4-byte upper count and the upper layer slots after it, as the bound is
        // computed from the count offset.
        bool inUpper =
            c.List == LIST_VISIBILITY && at >= OFS_UPPER_VISIBILITY_COUNT &&
            at < OFS_UPPER_VISIBILITY_COUNT + 4 + UPPER_VISIBILITY_CAPACITY * VISIBILITY_LAYER_SIZE;
        // The count may change, and its 4 bytes are checked separately above.
        bool inCount = shape.CountOffset && at >= shape.CountOffset && at < shape.CountOffset + 4;
        if (!inArray && !inUpper && !inCount) {
            // ASSERT stops at the first differing byte, so one shifted region does not flood the
            // output.
            ASSERT_EQ(before.Bytes[at], Exchange.CurrentBlock.Bytes[at]) << "byte " << at;
        }
    }

    // Exactly one kernel exchange per action, whether or not anything was written.
    EXPECT_EQ(1, FakeKernel.Sends - sendsBefore);  // one exchange, in the closing steps
    if (c.WrittenBack) {
        // Exactly two writes, in order: the body first, then the command that tells the device to
        // take it.
        ASSERT_EQ(2u, Writes.size());
        EXPECT_EQ(AREA_WEATHER_BODY, Writes[0].Offset);
        // The whole body as it now stands, header excluded, reserved bytes as read.
        EXPECT_EQ(std::vector<uint8_t>(Exchange.CurrentBlock.Bytes + WEATHER_BODY_OFFSET,
                                       Exchange.CurrentBlock.Bytes + WEATHER_BLOCK_SIZE),
                  Writes[0].Bytes);
        EXPECT_EQ(AREA_WEATHER_COMMAND, Writes[1].Offset);
        EXPECT_EQ((std::vector<uint8_t>{COMMAND_WRITE_BACK, 0}), Writes[1].Bytes);
        // The stamp is cleared after a write-back, unlike the unchanged 777 below.
        EXPECT_EQ(0u, Refresh.LastStamp);
    } else {
        EXPECT_TRUE(Writes.empty());
        EXPECT_EQ(777u, Refresh.LastStamp);
    }
    // The closing steps always clear the busy flag and return focus to the edited list.
    EXPECT_FALSE(Shell.Busy);
    EXPECT_EQ(Shell.WeatherLists[c.List], Fake.Focus);
}

// Example: VisibilitySurfaceOfTwo lays out surface 1 and upper 2 and 3; deleting the surface moves
// 2 into the surface and 3 up, clears the last upper slot and drops the count from 2 to 1. Rows
// without an entry, Visibility with no upper layers, and Pressure change nothing and write
// nothing.
const ArrayCase DELETIONS[] = {
    {"VisibilitySurfaceOfTwo", LIST_VISIBILITY, ACTION_DELETE, 2, 0, {2, 3, 0}, 1, true},
    {"VisibilitySurfaceOfOne", LIST_VISIBILITY, ACTION_DELETE, 1, 0, {2, 0}, 0, true},
    {"VisibilityUpperMiddle", LIST_VISIBILITY, ACTION_DELETE, 3, 1, {1, 3, 4, 0}, 2, true},
    {"VisibilityLastUpper", LIST_VISIBILITY, ACTION_DELETE, 3, 3, {1, 2, 3, 0}, 2, true},
    {"VisibilityWithoutUpper", LIST_VISIBILITY, ACTION_DELETE, 0, 0, {1}, 0, false},
    {"VisibilityClosingRow", LIST_VISIBILITY, ACTION_DELETE, 2, 3, {1, 2, 3}, 2, false},
    {"TemperatureLast", LIST_TEMPERATURE, ACTION_DELETE, 5, 4, {1, 2, 3, 4, 0}, 4, true},
    {"TemperatureFirst", LIST_TEMPERATURE, ACTION_DELETE, 5, 0, {2, 3, 4, 5, 0}, 4, true},
    {"TemperatureClosingRow", LIST_TEMPERATURE, ACTION_DELETE, 5, 5, {1, 2, 3, 4, 5}, 5, false},
    {"CloudMiddle", LIST_CLOUD, ACTION_DELETE, 3, 1, {1, 3, 0}, 2, true},
    {"WindsFirstOfTwo", LIST_WINDS, ACTION_DELETE, 2, 0, {2, 0}, 1, true},
    {"PressureNever", LIST_PRESSURE, ACTION_DELETE, 1, 0, {1}, 0, false},
};

// Example: VisibilitySurface inserts at the surface, pushing 1 into the first upper slot and
// raising the count from 2 to 3. The Full cases keep every entry and count, yet still write back.
// A Pressure insert replaces the record.
const ArrayCase INSERTIONS[] = {
    {"VisibilitySurfaceWithoutUpper", LIST_VISIBILITY, ACTION_INSERT, 0, 0, {NEW_ENTRY, 1}, 1, true},
    {"VisibilitySurface", LIST_VISIBILITY, ACTION_INSERT, 2, 0, {NEW_ENTRY, 1, 2, 3}, 3, true},
    {"VisibilityUpper", LIST_VISIBILITY, ACTION_INSERT, 2, 1, {1, NEW_ENTRY, 2, 3}, 3, true},
    {"VisibilityAppend", LIST_VISIBILITY, ACTION_INSERT, 2, 3, {1, 2, 3, NEW_ENTRY}, 3, true},
    {"VisibilityFull",
     LIST_VISIBILITY,
     ACTION_INSERT,
     12,
     1,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
     12,
     true},
    {"TemperatureFirst", LIST_TEMPERATURE, ACTION_INSERT, 3, 0, {NEW_ENTRY, 1, 2, 3}, 4, true},
    {"TemperatureAppend", LIST_TEMPERATURE, ACTION_INSERT, 3, 3, {1, 2, 3, NEW_ENTRY}, 4, true},
    {"TemperatureFull",
     LIST_TEMPERATURE,
     ACTION_INSERT,
     24,
     0,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
     24,
     true},
    {"CloudMiddle", LIST_CLOUD, ACTION_INSERT, 2, 1, {1, NEW_ENTRY, 2}, 3, true},
    {"CloudFull",
     LIST_CLOUD,
     ACTION_INSERT,
     16,
     5,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
     16,
     true},
    {"WindsAppend", LIST_WINDS, ACTION_INSERT, 1, 1, {1, NEW_ENTRY}, 2, true},
    {"WindsFull",
     LIST_WINDS,
     ACTION_INSERT,
     24,
     3,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
     24,
     true},
    {"PressureActsAsEdit", LIST_PRESSURE, ACTION_INSERT, 1, 0, {NEW_ENTRY}, 0, true},
};

// Editing the closing row keeps every entry and count but still writes the body back.
const ArrayCase EDITS[] = {
    {"VisibilitySurface", LIST_VISIBILITY, ACTION_EDIT, 2, 0, {NEW_ENTRY, 2, 3}, 2, true},
    {"VisibilityLastUpper", LIST_VISIBILITY, ACTION_EDIT, 2, 2, {1, 2, NEW_ENTRY}, 2, true},
    {"VisibilityClosingRow", LIST_VISIBILITY, ACTION_EDIT, 2, 3, {1, 2, 3}, 2, true},
    {"TemperatureMiddle", LIST_TEMPERATURE, ACTION_EDIT, 3, 1, {1, NEW_ENTRY, 3}, 3, true},
    {"TemperatureClosingRow", LIST_TEMPERATURE, ACTION_EDIT, 3, 3, {1, 2, 3}, 3, true},
    {"CloudFirst", LIST_CLOUD, ACTION_EDIT, 2, 0, {NEW_ENTRY, 2}, 2, true},
    {"WindsSecond", LIST_WINDS, ACTION_EDIT, 2, 1, {1, NEW_ENTRY}, 2, true},
    {"Pressure", LIST_PRESSURE, ACTION_EDIT, 1, 0, {NEW_ENTRY}, 0, true},
};

// Test names come from the Name field, so names must be unique within each table; the suite prefix
// separates the tables.
std::string CaseName(const ::testing::TestParamInfo<ArrayCase>& info) { return info.param.Name; }

// Each table runs through the same test body under its own prefix.
INSTANTIATE_TEST_SUITE_P(Deletion, EditArrayTest, ::testing::ValuesIn(DELETIONS), CaseName);
INSTANTIATE_TEST_SUITE_P(Insertion, EditArrayTest, ::testing::ValuesIn(INSERTIONS), CaseName);
INSTANTIATE_TEST_SUITE_P(Editing, EditArrayTest, ::testing::ValuesIn(EDITS), CaseName);

using EditControllerTest = EditingTest;

// A No answer must leave the block, the writes and the stamp untouched, and must not open the
// dialog.
TEST_F(EditControllerTest, DeleteAsksOnceOverTheMainWindowAndNoKeepsTheBlock) {
    LayOut(LIST_TEMPERATURE, 3);
    FillListsFromBlock();
    SelectRow(LIST_TEMPERATURE, 1);
    const WeatherBlock before = Exchange.CurrentBlock;
    Fake.MessageBoxResult = 7;  // No
    Refresh.LastStamp = 5;

    EditListEntry(LIST_TEMPERATURE, ACTION_DELETE);

    ASSERT_EQ(1u, Fake.MessageBoxes.size());
    EXPECT_EQ(MAIN_WINDOW, Fake.MessageBoxes[0].Owner);
    EXPECT_EQ("Delete selected entry?", Fake.MessageBoxes[0].Text);
    EXPECT_EQ("Confirm delete!", Fake.MessageBoxes[0].Title);
    EXPECT_EQ(PLATFORM_MB_YESNO | PLATFORM_MB_ICONQUESTION, Fake.MessageBoxes[0].Style);
    // The whole block, reserved bytes included, is byte-for-byte as before.
    EXPECT_EQ(0, std::memcmp(before.Bytes, Exchange.CurrentBlock.Bytes, WEATHER_BLOCK_SIZE));
    EXPECT_TRUE(Writes.empty());
    EXPECT_EQ(5u, Refresh.LastStamp);
    EXPECT_TRUE(FakeDialog.Runs.empty());
}

// Row 3 of three entries has nothing to delete, so the controller refuses before asking.
TEST_F(EditControllerTest, RefusedDeleteShowsNoBox) {
    LayOut(LIST_TEMPERATURE, 3);
    FillListsFromBlock();
    SelectRow(LIST_TEMPERATURE, 3);  // the closing row
    EditListEntry(LIST_TEMPERATURE, ACTION_DELETE);
    EXPECT_TRUE(Fake.MessageBoxes.empty());
}

// Cancel, and a dialog that could not be shown, apply nothing; the closing steps run.
TEST_F(EditControllerTest, DialogWithoutOkAppliesNothingAndStillCloses) {
    // Each result is tried with auto-refresh on and off, because only the off case starts a
    // refresh timer.
    struct Case {
        int Result;
        bool AutoRefreshOn;
    };
    const Case cases[] = {{PLATFORM_DIALOG_CANCEL, true},
                          {PLATFORM_DIALOG_CANCEL, false},
                          {PLATFORM_DIALOG_NOT_SHOWN, true},
                          {PLATFORM_DIALOG_NOT_SHOWN, false}};
    // SetUp and TearDown are called by hand around each case, so every case starts from the
    // fixture's set-up state.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.Result << " autorefresh " << c.AutoRefreshOn);
        SetUp();
        LayOut(LIST_WINDS, 2);
        FillListsFromBlock();
        SelectRow(LIST_WINDS, 1);
        const WeatherBlock before = Exchange.CurrentBlock;
        Connection.AutoRefresh = c.AutoRefreshOn;
        Refresh.LastStamp = 9;
        FakeDialog.Result = c.Result;
        const int sendsBefore = FakeKernel.Sends;

        EditListEntry(LIST_WINDS, ACTION_EDIT);

        EXPECT_EQ(0, std::memcmp(before.Bytes, Exchange.CurrentBlock.Bytes, WEATHER_BLOCK_SIZE));
        EXPECT_TRUE(Writes.empty());
        EXPECT_EQ(9u, Refresh.LastStamp);
        EXPECT_EQ(1, FakeKernel.Sends - sendsBefore);  // the empty batch
        // With auto-refresh off, a refresh-due timer of 2000 ms is left running; with it on, none
        // exists.
        const FakeUi::Timer* due = FakeTimer(MAIN_WINDOW, TIMER_REFRESH_DUE);
        if (c.AutoRefreshOn) {
            EXPECT_EQ(nullptr, due);
        } else {
            ASSERT_NE(nullptr, due);
            EXPECT_TRUE(due->Running);
            EXPECT_EQ(2000u, due->PeriodMs);
        }
        EXPECT_FALSE(Shell.Busy);
        EXPECT_EQ(Shell.WeatherLists[LIST_WINDS], Fake.Focus);
        // The selection stays on the row that was edited.
        EXPECT_EQ(1, FakeListOf(Shell.WeatherLists[LIST_WINDS])->SelectedRow);
        TearDown();
    }
}

// Each dialog is owned by the main window and placed by the handle listed for its list; winds, the
// last list, is placed by the main window itself.
TEST_F(EditControllerTest, DialogRunsOverTheFollowingListWithTheEditInputs) {
    struct Case {
        ListKind List;
        const char* Template;
        WindowHandle PlaceBy;
    };
    const Case cases[] = {
        {LIST_VISIBILITY, "VISEDIT", 2}, {LIST_PRESSURE, "PRSEDIT", 3}, {LIST_TEMPERATURE, "TMPEDIT", 4},
        {LIST_STATION, "STNEDIT", 5},    {LIST_CLOUD, "CLDEDIT", 6},    {LIST_WINDS, "WNDEDIT", MAIN_WINDOW},
    };
    LayOut(LIST_TEMPERATURE, 2);
    LayOut(LIST_CLOUD, 2);
    LayOut(LIST_WINDS, 2);
    LayOut(LIST_VISIBILITY, 1);
    FillListsFromBlock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Template);
        // Row 1 taken modulo the row count, so lists with a single row select row 0.
        SelectRow(c.List, 1 % FakeListOf(Shell.WeatherLists[c.List])->Rows.size());
        bool busyDuringDialog = false;
        // The callback runs while the dialog is open and records Shell.Busy then, proving the flag
        // is set before the dialog and not only around it.
        FakeDialog.Typing = [](FakeDialogState&, void* seen) { *static_cast<bool*>(seen) = Shell.Busy; };
        FakeDialog.TypingContext = &busyDuringDialog;
        // Cleared on each pass, so Runs[0] is the dialog for this list.
        FakeDialog.Runs.clear();
        EditListEntry(c.List, ACTION_EDIT);
        ASSERT_EQ(1u, FakeDialog.Runs.size());
        EXPECT_EQ(c.Template, FakeDialog.Runs[0].TemplateName);
        EXPECT_EQ(MAIN_WINDOW, FakeDialog.Runs[0].Owner);
        EXPECT_EQ(c.PlaceBy, FakeDialog.Runs[0].PlaceBy);
        EXPECT_EQ(c.List, LastSession.EditedList);
        // The edited row is taken from the list's focused row.
        EXPECT_EQ(FakeListOf(Shell.WeatherLists[c.List])->FocusedRow, LastSession.EditedRow);
        EXPECT_FALSE(LastSession.InsertFlag);
        EXPECT_TRUE(busyDuringDialog);
    }
}

// Insert sets the flag only for lists that can hold more than one entry; a Pressure insert opens
// as an edit with the QNH field filled.
TEST_F(EditControllerTest, InsertFlagFollowsTheAction) {
    LayOut(LIST_CLOUD, 1);
    FillListsFromBlock();
    EditListEntry(LIST_CLOUD, ACTION_INSERT);
    EXPECT_TRUE(LastSession.InsertFlag);
    EXPECT_EQ("Insert Cloud Layer", FakeDialog.Runs.back().OpenedCaption);
    EditListEntry(LIST_PRESSURE, ACTION_INSERT);
    EXPECT_FALSE(LastSession.InsertFlag);
    EXPECT_EQ("Edit Pressure (QNH) Settings", FakeDialog.Runs.back().OpenedCaption);
    EXPECT_FALSE(FakeDialog.Runs.back().OpenedFields[IDC_PRS_QNH].empty());
    EditListEntry(LIST_CLOUD, ACTION_EDIT);
    EXPECT_FALSE(LastSession.InsertFlag);
}

// With the busy flag set, no action opens a dialog, asks a question or exchanges with the kernel.
TEST_F(EditControllerTest, BusyStopsEveryAction) {
    LayOut(LIST_TEMPERATURE, 2);
    FillListsFromBlock();
    Shell.Busy = true;
    const int sendsBefore = FakeKernel.Sends;
    for (EditAction action : {ACTION_EDIT, ACTION_INSERT, ACTION_DELETE})
        EditListEntry(LIST_TEMPERATURE, action);
    EXPECT_TRUE(FakeDialog.Runs.empty());
    EXPECT_TRUE(Fake.MessageBoxes.empty());
    EXPECT_EQ(sendsBefore, FakeKernel.Sends);
    EXPECT_EQ(LIST_TEMPERATURE, Shell.CurrentList);
}

// Icao is the expected four request bytes; the two counts are the expected writes to the station
// and runway request areas.
struct StationCase {
    const char* Name;
    const char* Station;
    const char* Latitude;
    const char* Longitude;
    WeatherMode Mode;
    uint8_t Icao[4];
    size_t StationRequests;
    size_t RunwayRequests;
};

class StationOutcomeTest : public EditingTest, public ::testing::WithParamInterface<StationCase> {};

TEST_P(StationOutcomeTest, SetsTheModeAndSendsTheRequests) {
    const StationCase& c = GetParam();
    // The previous request and an all-ones reserved word, so the test can see both being
    // overwritten.
    std::memcpy(Exchange.Request.Bytes + SRQ_ICAO, "WXYZ", 4);  // the previous request
    StoreU32(Exchange.Request.Bytes + SRQ_RESERVED, 0xFFFFFFFF);
    FillListsFromBlock();
    Refresh.CurrentMode = MODE_NO_WEATHER;
    Refresh.LastStamp = 3;
    FakeDialog.Result = PLATFORM_DIALOG_OK;
    TypeOnOpen({{IDC_STN_ICAO, c.Station}, {IDC_STN_LATITUDE, c.Latitude}, {IDC_STN_LONGITUDE, c.Longitude}});
    const WeatherBlock before = Exchange.CurrentBlock;
    const int sendsBefore = FakeKernel.Sends;

    EditListEntry(LIST_STATION, ACTION_EDIT);

    EXPECT_EQ(c.Mode, Refresh.CurrentMode);
    // The stamp is cleared in every outcome, even for the aircraft mode, which sends no request.
    EXPECT_EQ(0u, Refresh.LastStamp);
    EXPECT_EQ(0, std::memcmp(c.Icao, Exchange.Request.Bytes + SRQ_ICAO, 4));
    EXPECT_EQ(0u, LoadU32(Exchange.Request.Bytes + SRQ_RESERVED));
    EXPECT_EQ(c.StationRequests, WritesAt(AREA_STATION_REQUEST).size());
    EXPECT_EQ(c.RunwayRequests, WritesAt(AREA_RUNWAY_REQUEST).size());
    // A station edit never touches the weather block or its body and command areas.
    EXPECT_TRUE(WritesAt(AREA_WEATHER_BODY).empty());
    EXPECT_TRUE(WritesAt(AREA_WEATHER_COMMAND).empty());
    EXPECT_EQ(0, std::memcmp(before.Bytes, Exchange.CurrentBlock.Bytes, WEATHER_BLOCK_SIZE));
    EXPECT_EQ(1, FakeKernel.Sends - sendsBefore);
    // The station request is sent as the whole request buffer as it now stands.
    if (c.StationRequests) {
        EXPECT_EQ(std::vector<uint8_t>(Exchange.Request.Bytes, Exchange.Request.Bytes + STATION_REQUEST_SIZE),
                  WritesAt(AREA_STATION_REQUEST)[0].Bytes);
    }
}

// A full position wins over a station and blanks the ICAO to spaces; half a position is ignored.
// "GLOB" selects the global mode with only a station request, any other station also sends a
// runway request, and a short station is padded with zeros. With neither station nor position, the
// aircraft mode sends nothing.
const StationCase STATION_CASES[] = {
    {"Global", "GLOB", "", "", MODE_GLOBAL, {'G', 'L', 'O', 'B'}, 1, 0},
    {"Station", "EGLL", "", "", MODE_STATION, {'E', 'G', 'L', 'L'}, 1, 1},
    {"ShortStationLeavesNoStaleBytes", "AB", "", "", MODE_STATION, {'A', 'B', 0, 0}, 1, 1},
    {"Aircraft", "", "", "", MODE_AIRCRAFT, {0, 0, 0, 0}, 0, 0},
    {"Location", "", "N53 21.45", "W002 04.32", MODE_LOCATION, {' ', ' ', ' ', ' '}, 1, 0},
    {"LocationOverStation", "EGLL", "N53 21.45", "W002 04.32", MODE_LOCATION, {' ', ' ', ' ', ' '}, 1, 0},
    {"HalfPositionKeepsStation", "EGLL", "N53 21.45", "", MODE_STATION, {'E', 'G', 'L', 'L'}, 1, 1},
    {"HalfPositionWithoutStation", "", "", "W002 04.32", MODE_AIRCRAFT, {0, 0, 0, 0}, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, StationOutcomeTest, ::testing::ValuesIn(STATION_CASES),
                         [](const ::testing::TestParamInfo<StationCase>& info) { return info.param.Name; });

// The station list allows only edit in every mode. Other lists allow all three actions together or
// none; the global and station modes allow them, and the aircraft mode only when the block ICAO is
// exactly "GLOB". Select and none are never allowed.
TEST_F(EditControllerTest, ActionsAllowedByModeAndList) {
    struct ModeCase {
        WeatherMode Mode;
        const char* BlockIcao;
        bool Editable;
    };
    const ModeCase modes[] = {
        {MODE_NO_WEATHER, "GLOB", false},    {MODE_GLOBAL, "EGLL", true},    {MODE_STATION, "EGLL", true},
        {MODE_AIRCRAFT, "GLOB", true},       {MODE_AIRCRAFT, "EGLL", false}, {MODE_AIRCRAFT, "GLO", false},
        {MODE_NOT_CONNECTED, "GLOB", false}, {MODE_LOCATION, "GLOB", false},
    };
    WeatherBlock& block = Exchange.CurrentBlock;
    for (const ModeCase& m : modes) {
        // Cleared first, so "GLO" leaves a zero in the fourth byte rather than the previous case's
        // letter.
        std::memset(block.Bytes + OFS_ICAO, 0, 4);
        std::memcpy(block.Bytes + OFS_ICAO, m.BlockIcao, std::strlen(m.BlockIcao));
        for (int32_t k = 0; k < LIST_COUNT; k++) {
            const ListKind list = static_cast<ListKind>(k);
            SCOPED_TRACE(testing::Message()
                         << "mode " << m.Mode << " icao " << m.BlockIcao << " list " << list);
            if (list == LIST_STATION) {
                EXPECT_TRUE(EditActionAllowed(list, ACTION_EDIT, m.Mode, block));
                EXPECT_FALSE(EditActionAllowed(list, ACTION_INSERT, m.Mode, block));
                EXPECT_FALSE(EditActionAllowed(list, ACTION_DELETE, m.Mode, block));
            } else {
                EXPECT_EQ(m.Editable, EditActionAllowed(list, ACTION_EDIT, m.Mode, block));
                EXPECT_EQ(m.Editable, EditActionAllowed(list, ACTION_INSERT, m.Mode, block));
                EXPECT_EQ(m.Editable, EditActionAllowed(list, ACTION_DELETE, m.Mode, block));
            }
            EXPECT_FALSE(EditActionAllowed(list, ACTION_SELECT, m.Mode, block));
            EXPECT_FALSE(EditActionAllowed(list, ACTION_NONE, m.Mode, block));
        }
    }
    // Lists outside the valid range are refused even in an editable mode.
    EXPECT_FALSE(EditActionAllowed(LIST_NONE, ACTION_EDIT, MODE_GLOBAL, block));
    EXPECT_FALSE(EditActionAllowed(static_cast<ListKind>(LIST_COUNT), ACTION_EDIT, MODE_GLOBAL, block));
}

// Each command sends one batch of three writes: the command, a zeroed command word, then the
// finish command.
TEST_F(EditControllerTest, ClearAllAndGlobalSendOneBatch) {
    struct Case {
        uintptr_t MenuCommand;
        uint8_t Command;
    };
    const Case cases[] = {{IDM_CLEAR_ALL, COMMAND_CLEAR_ALL}, {IDM_GLOBAL, COMMAND_GLOBAL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Command);
        Writes.clear();
        Refresh.LastStamp = 12;
        const int sendsBefore = FakeKernel.Sends;
        MainWindowCommand(c.MenuCommand);
        EXPECT_EQ(1, FakeKernel.Sends - sendsBefore);
        ASSERT_EQ(3u, Writes.size());
        EXPECT_EQ(AREA_WEATHER_COMMAND, Writes[0].Offset);
        EXPECT_EQ((std::vector<uint8_t>{c.Command, 0}), Writes[0].Bytes);
        EXPECT_EQ(AREA_COMMAND_WORD, Writes[1].Offset);
        EXPECT_EQ((std::vector<uint8_t>{0, 0}), Writes[1].Bytes);
        EXPECT_EQ(AREA_WEATHER_COMMAND, Writes[2].Offset);
        EXPECT_EQ((std::vector<uint8_t>{COMMAND_FINISH, 0}), Writes[2].Bytes);
        EXPECT_EQ(0u, Refresh.LastStamp);
        EXPECT_FALSE(Shell.Busy);
        // No refresh timer is started and focus is never moved, unlike the closing steps of a list
        // edit.
        EXPECT_EQ(nullptr, FakeTimer(MAIN_WINDOW, TIMER_REFRESH_DUE));
        EXPECT_TRUE(Fake.FocusLog.empty());
    }
}

// While busy, both commands are ignored entirely: no exchange, no write, the stamp kept, and the
// flag left set.
TEST_F(EditControllerTest, CommandsWhileBusyAreIgnored) {
    Shell.Busy = true;
    Refresh.LastStamp = 12;
    const int sendsBefore = FakeKernel.Sends;
    MainWindowCommand(IDM_CLEAR_ALL);
    MainWindowCommand(IDM_GLOBAL);
    EXPECT_EQ(sendsBefore, FakeKernel.Sends);
    EXPECT_TRUE(Writes.empty());
    EXPECT_EQ(12u, Refresh.LastStamp);
    EXPECT_TRUE(Shell.Busy);
}

}  // namespace
