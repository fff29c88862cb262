// Lists brought up to date in place: for a table of block changes, with the user on
// various rows of each list, the lists end exactly as building every row afresh would
// leave them, only what changed was asked of the list, and the user's row keeps its marks.
#include <algorithm>

#include "tests/display/app_fixture.h"
#include "tests/support/block_changes.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

class ListUpdateTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        CreateMainWindow();
    }
    // A program started afresh against the sample weather, its first refresh done.
    void StartWithSampleWeather() {
        TearDown();
        std::memset(&Space, 0, sizeof Space);
        SetUp();
        FillSampleBlock(AircraftBlock());
        SetStamp(5);
        StartSimulator();
        ASSERT_EQ(TryConnect(), 1);
        ASSERT_EQ(RefreshWeather(), 1);
    }
    // What the list shows: every row with all its cells, "" for a cell never set.
    Table Shown(int32_t kind) const {
        Table rows = FakeListOf(List(kind))->Rows;
        for (auto& cells : rows) cells.resize(static_cast<size_t>(LIST_COLUMNS[kind].Count));
        return rows;
    }
    Table Rebuilt(int32_t kind, bool connected) const {
        return RebuiltRows(Exchange.CurrentBlock, Exchange.Runways, Exchange.Request,
                           static_cast<ListKind>(kind), connected);
    }
    // The user clicks a row of a list.
    void Select(int32_t kind, int row) {
        PlatformListMarkRow(List(kind), row);
        EditListEntry(static_cast<ListKind>(kind), ACTION_SELECT);
    }
};

// What bringing a list from one table to another has to ask: the rows both have stay,
// except a layer row that becomes the closing row, which is deleted and added anew when
// that takes fewer calls than emptying its cells; rows past them are deleted, the new
// rows added with their cells, and only the cells that differ in the rows that stay set.
struct Calls {
    int Deletes, Adds, Cells;
};
Calls CallsNeeded(const Table& before, const Table& after) {
    auto texts = [](const std::vector<std::string>& row) {
        return static_cast<int>(
            std::count_if(row.begin() + 1, row.end(), [](auto& t) { return !t.empty(); }));
    };
    size_t kept = std::min(before.size(), after.size());
    if (kept == after.size() && kept > 0 && texts(after[kept - 1]) == 0 && texts(before[kept - 1]) > 2)
        kept--;
    Calls calls{static_cast<int>(before.size() - kept), static_cast<int>(after.size() - kept), 0};
    for (size_t row = 0; row < after.size(); ++row)
        for (size_t column = 1; column < after[row].size(); ++column)
            if (row < kept ? before[row][column] != after[row][column] : !after[row][column].empty())
                calls.Cells++;
    return calls;
}

// The rows named by the calls of one kind on a list, in order.
std::vector<int> CallRows(FakeListOp op, WindowHandle list) {
    std::vector<int> rows;
    for (const FakeListCall& c : Fake.ListCalls)
        if (c.Op == op && c.List == list) rows.push_back(c.Row);
    return rows;
}

TEST_F(ListUpdateTest, EveryChangeEndsAsARebuildWouldAndCostsWhatChanged) {
    for (const BlockChange& change : BLOCK_CHANGES) {
        for (int32_t current = 0; current < LIST_COUNT; ++current) {
            for (int userRow : {0, 1, 3, 6, -1}) {  // -1: the last row, the closing row where there is one
                StartWithSampleWeather();
                const int rowsBefore = static_cast<int>(Rows(current));
                if (userRow >= rowsBefore) continue;
                const int row = userRow < 0 ? rowsBefore - 1 : userRow;
                // The user was in the next list before, on its last row.
                const int32_t other = (current + 1) % LIST_COUNT;
                const int otherRow = static_cast<int>(Rows(other)) - 1;
                Select(other, otherRow);
                Select(current, row);
                Table before[LIST_COUNT];
                for (int32_t k = 0; k < LIST_COUNT; ++k) before[k] = Shown(k);
                Fake.ListCalls.clear();

                change.Apply(AircraftBlock());
                SetStamp(6);
                ASSERT_EQ(RefreshWeather(), 1);

                const std::string what = std::string(change.Name) + ", list " + std::to_string(current) +
                                         " row " + std::to_string(row);
                for (int32_t k = 0; k < LIST_COUNT; ++k) {
                    const Table after = Rebuilt(k, true);
                    EXPECT_EQ(Shown(k), after) << what << ": list " << k;
                    // Only the differing cells are set, rows come and go at the end only.
                    const Calls needed = CallsNeeded(before[k], after);
                    EXPECT_EQ(FakeListCalls(FAKE_LIST_SET_CELL, List(k)), needed.Cells)
                        << what << ": list " << k;
                    EXPECT_EQ(FakeListCalls(FAKE_LIST_DELETE_ALL_ROWS, List(k)), 0) << what;
                    std::vector<int> deleted = CallRows(FAKE_LIST_DELETE_ROW, List(k));
                    EXPECT_EQ(static_cast<int>(deleted.size()), needed.Deletes) << what << ": list " << k;
                    for (size_t i = 0; i < deleted.size(); ++i)
                        EXPECT_EQ(deleted[i], static_cast<int>(before[k].size() - 1 - i))
                            << what << ": list " << k;
                    std::vector<int> added = CallRows(FAKE_LIST_ADD_ROW, List(k));
                    EXPECT_EQ(static_cast<int>(added.size()), needed.Adds) << what << ": list " << k;
                    EXPECT_EQ(FakeListCalls(FAKE_LIST_HOLD_REDRAW, List(k)),
                              FakeListCalls(FAKE_LIST_RELEASE_REDRAW, List(k)));
                    EXPECT_FALSE(FakeListOf(List(k))->RedrawHeld);
                }
                // The user's row keeps its marks while it exists, else the last row takes them.
                const FakeList* list = FakeListOf(List(current));
                const int expected = std::min(row, static_cast<int>(Rows(current)) - 1);
                EXPECT_EQ(list->FocusedRow, expected) << what;
                EXPECT_EQ(list->SelectedRow, expected) << what;
                EXPECT_EQ(Shell.CurrentList, current) << what;
                EXPECT_EQ(Fake.Focus, List(current)) << what;
                // A list the user left keeps its marks the same way, for when the user comes back.
                const FakeList* left = FakeListOf(List(other));
                const int expectedLeft = std::min(otherRow, static_cast<int>(Rows(other)) - 1);
                EXPECT_EQ(left->FocusedRow, expectedLeft) << what;
                EXPECT_EQ(left->SelectedRow, expectedLeft) << what;
            }
        }
    }
}

TEST_F(ListUpdateTest, ASmallChangeRepaintsOnlyItsCellsAndALargeOneIsHeld) {
    StartWithSampleWeather();
    Fake.ListCalls.clear();
    BLOCK_CHANGES[1].Apply(AircraftBlock());  // one cell in every list
    SetStamp(6);
    ASSERT_EQ(RefreshWeather(), 1);
    EXPECT_EQ(FakeListCalls(FAKE_LIST_HOLD_REDRAW), 0) << "each cell set repaints only itself";
    EXPECT_EQ(FakeListCalls(FAKE_LIST_ADD_ROW) + FakeListCalls(FAKE_LIST_DELETE_ROW), 0);

    Fake.ListCalls.clear();
    BLOCK_CHANGES[7].Apply(AircraftBlock());  // every list at once
    SetStamp(7);
    ASSERT_EQ(RefreshWeather(), 1);
    for (int32_t kind : {LIST_TEMPERATURE, LIST_CLOUD}) {
        EXPECT_EQ(FakeListCalls(FAKE_LIST_HOLD_REDRAW, List(kind)), 1) << kind;
        EXPECT_EQ(FakeListCalls(FAKE_LIST_RELEASE_REDRAW, List(kind)), 1) << kind;
    }
}

TEST_F(ListUpdateTest, LosingAndRegainingTheLinkEndsAsARebuildEachTime) {
    StartWithSampleWeather();
    Select(LIST_TEMPERATURE, 4);
    FakeScriptSends(LINK_TRIES, FAKE_SEND_FAIL);
    ASSERT_EQ(RefreshWeather(), 1);
    ASSERT_EQ(Refresh.CurrentMode, MODE_NOT_CONNECTED);
    for (int32_t k = 0; k < LIST_COUNT; ++k) EXPECT_EQ(Shown(k), Rebuilt(k, false)) << k;
    EXPECT_EQ(FakeListOf(List(LIST_TEMPERATURE))->FocusedRow, 0) << "row 0 is the last row left";
    EXPECT_EQ(FakeListOf(List(LIST_TEMPERATURE))->SelectedRow, 0);

    ASSERT_EQ(RefreshWeather(), 1);
    for (int32_t k = 0; k < LIST_COUNT; ++k) EXPECT_EQ(Shown(k), Rebuilt(k, true)) << k;
    EXPECT_EQ(FakeListOf(List(LIST_TEMPERATURE))->FocusedRow, 0);
    EXPECT_EQ(Fake.Focus, List(LIST_TEMPERATURE));
}

// The fake list must move the marks as the common controls do (as seen under Wine), or
// the tests above prove nothing about the program.
TEST_F(ListUpdateTest, TheFakeListMovesMarksAsTheCommonControlsDo) {
    WindowHandle list = List(LIST_CLOUD);
    for (const char* number : {"  0 ", "  1 ", "  2 ", "  3 "}) PlatformListAddRow(list, number);
    const FakeList* l = FakeListOf(list);
    struct Step {
        const char* What;
        int Mark;             // the row marked first, -1: none
        int Delete;           // then the row deleted
        const char* AddThen;  // then a row added, or none
        int Focused, Selected;
    } steps[] = {
        {"the marked last row: the focus passes to the new last row", 3, 3, nullptr, 2, -1},
        {"a row after the marked one", 1, 2, nullptr, 1, 1},
        {"a row before the marked one: the marks move up with it", -1, 0, "  5 ", 0, 0},
        {"the marked row with a row after it: the focus passes on", -1, 0, nullptr, 0, -1},
    };
    for (const Step& s : steps) {
        if (s.Mark >= 0) PlatformListMarkRow(list, s.Mark);
        PlatformListDeleteRow(list, s.Delete);
        if (s.AddThen) PlatformListAddRow(list, s.AddThen);
        EXPECT_EQ(l->FocusedRow, s.Focused) << s.What;
        EXPECT_EQ(l->SelectedRow, s.Selected) << s.What;
    }
    EXPECT_EQ(FakeFirstCells(list), std::vector<std::string>{"  5 "});
}

}  // namespace
