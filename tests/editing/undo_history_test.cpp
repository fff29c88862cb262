// The history of Undo and Redo: steps per source, the redo steps an edit drops, the
// depth of a source and of the pool, unchanged bodies, and the menu item texts.
#include "editing/undo_history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editing/layer_edit.h"

namespace {

UndoSourceKey Station(const char* icao) {
    UndoSourceKey key;
    key.Kind = UNDO_SOURCE_STATION;
    std::memcpy(key.Icao, icao, std::strlen(icao));
    return key;
}

UndoSourceKey Global() {
    UndoSourceKey key;
    key.Kind = UNDO_SOURCE_GLOBAL;
    return key;
}

// A block whose body is all one value, so that a step's bodies tell which write they were.
WeatherBlock Body(uint8_t value) {
    WeatherBlock block;
    std::memset(block.Bytes, value, sizeof block.Bytes);
    return block;
}

uint8_t BeforeOf(const UndoStep* step) { return step ? step->Before[0] : 0; }
uint8_t AfterOf(const UndoStep* step) { return step ? step->After[0] : 0; }

class UndoHistoryTest : public ::testing::Test {
protected:
    static UndoHistory History;  // large: not on the stack
    void SetUp() override { UndoHistoryClear(History); }
    // Writes 1 -> 2 -> ... -> count + 1 at the source, one step each.
    void Write(const UndoSourceKey& source, int from, int count) {
        for (int i = 0; i < count; i++) {
            const std::string label = "Step " + std::to_string(from + i);
            UndoRecord(History, source, label.c_str(), Body(static_cast<uint8_t>(from + i)),
                       Body(static_cast<uint8_t>(from + i + 1)));
        }
    }
};
UndoHistory UndoHistoryTest::History;

TEST_F(UndoHistoryTest, UndoTakesBackTheLastStepAndRedoWritesItAgainInOrder) {
    EXPECT_EQ(UndoNext(History, Station("EGLL")), nullptr);
    Write(Station("EGLL"), 1, 3);  // 1->2, 2->3, 3->4
    EXPECT_EQ(UndoCount(History, Station("EGLL")), 3);
    EXPECT_EQ(BeforeOf(UndoNext(History, Station("EGLL"))), 3);
    UndoCommit(History, Station("EGLL"));
    EXPECT_EQ(BeforeOf(UndoNext(History, Station("EGLL"))), 2);
    UndoCommit(History, Station("EGLL"));
    EXPECT_EQ(AfterOf(RedoNext(History, Station("EGLL"))), 3);  // the first taken back comes first
    RedoCommit(History, Station("EGLL"));
    EXPECT_EQ(AfterOf(RedoNext(History, Station("EGLL"))), 4);
    EXPECT_EQ(UndoCount(History, Station("EGLL")), 2);
    EXPECT_EQ(RedoCount(History, Station("EGLL")), 1);
}

TEST_F(UndoHistoryTest, ANewStepAfterAnUndoDropsTheSourcesRedoStepsOnly) {
    Write(Station("EGLL"), 1, 3);
    Write(Station("KJFK"), 50, 2);
    UndoCommit(History, Station("EGLL"));
    UndoCommit(History, Station("KJFK"));
    Write(Station("EGLL"), 90, 1);
    EXPECT_EQ(RedoNext(History, Station("EGLL")), nullptr);
    EXPECT_EQ(BeforeOf(UndoNext(History, Station("EGLL"))), 90);
    EXPECT_EQ(UndoCount(History, Station("EGLL")), 3);
    // Another source keeps what it can redo.
    EXPECT_EQ(AfterOf(RedoNext(History, Station("KJFK"))), 52);
}

TEST_F(UndoHistoryTest, SourcesAreKeptApart) {
    struct Case {
        UndoSourceKey A, B;
        bool Same;
    };
    UndoSourceKey north, south;
    north.Kind = south.Kind = UNDO_SOURCE_LOCATION;
    north.LatitudeBits = 0x4049000000000000;  // 50.0
    south.LatitudeBits = 0xC049000000000000;  // -50.0
    const Case cases[] = {
        {Station("EGLL"), Station("EGLL"), true},
        {Station("EGLL"), Station("EGKK"), false},
        {Station("W55"), Station("W55"), true},
        {Global(), Global(), true},
        {north, south, false},
        {Station("GLOB"), Global(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(SameUndoSource(c.A, c.B), c.Same);
}

TEST_F(UndoHistoryTest, ASourceKeepsItsLast32StepsAndTheFullPoolGivesUpOtherSourcesOldest) {
    Write(Station("EGLL"), 1, UNDO_STEPS_PER_SOURCE + 5);
    EXPECT_EQ(UndoCount(History, Station("EGLL")), UNDO_STEPS_PER_SOURCE);
    // Taking back all 32 ends at the body before step 6.
    for (int i = 0; i < UNDO_STEPS_PER_SOURCE - 1; i++) UndoCommit(History, Station("EGLL"));
    EXPECT_EQ(BeforeOf(UndoNext(History, Station("EGLL"))), 6);

    UndoHistoryClear(History);
    const char* stations[] = {"AAAA", "BBBB", "CCCC", "DDDD"};
    for (const char* s : stations) Write(Station(s), 1, UNDO_STEPS_PER_SOURCE);
    Write(Station("EEEE"), 100, 2);
    // The pool is full: the two oldest steps of the first source made room.
    EXPECT_EQ(UndoCount(History, Station("AAAA")), UNDO_STEPS_PER_SOURCE - 2);
    EXPECT_EQ(UndoCount(History, Station("EEEE")), 2);
    EXPECT_EQ(UndoCount(History, Station("DDDD")), UNDO_STEPS_PER_SOURCE);
}

TEST_F(UndoHistoryTest, AWriteBackThatChangedNothingIsNoStep) {
    UndoRecord(History, Station("EGLL"), "Insert Cloud Layer", Body(7), Body(7));
    EXPECT_EQ(UndoNext(History, Station("EGLL")), nullptr);
    // The header is not part of the body.
    WeatherBlock before = Body(7), after = Body(7);
    after.Bytes[0] = 9;
    UndoRecord(History, Station("EGLL"), "Edit Pressure (QNH) Settings", before, after);
    EXPECT_EQ(UndoNext(History, Station("EGLL")), nullptr);
}

TEST_F(UndoHistoryTest, ItemTextsNameTheStep) {
    struct Case {
        const char* Label;  // null: no step
        bool Redo;
        const char* Text;
    };
    const Case cases[] = {
        {nullptr, false, "&Undo\tCtrl+Z"},
        {nullptr, true, "&Redo\tCtrl+Y"},
        {"Delete Cloud Layer", false, "&Undo Delete Cloud Layer\tCtrl+Z"},
        {"Open fog-egll.nwx", true, "&Redo Open fog-egll.nwx\tCtrl+Y"},
        {"Open R&D.nwx", false, "&Undo Open R&&D.nwx\tCtrl+Z"},  // shown, not a mnemonic
    };
    for (const Case& c : cases) {
        UndoHistoryClear(History);
        if (c.Label) UndoRecord(History, Global(), c.Label, Body(1), Body(2));
        char text[UNDO_ITEM_TEXT_SIZE];
        UndoItemText(UndoNext(History, Global()), c.Redo, text, sizeof text);
        EXPECT_STREQ(text, c.Text);
    }
    // Labels are cut to their room at a whole UTF-8 character.
    std::string label = "Open " + std::string(57, 'x') + "\xC3\xA9.nwx";  // the e-acute straddles the end
    UndoRecord(History, Station("EGLL"), label.c_str(), Body(1), Body(2));
    const UndoStep* step = UndoNext(History, Station("EGLL"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(std::string(step->Label), "Open " + std::string(57, 'x'));
    char tiny[8];
    UndoItemText(step, false, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "&Undo O");
}

}  // namespace

TEST_F(UndoHistoryTest, AFullPoolOfUndoneStepsKeepsWhatEachSourceRedoesNext) {
    const char* stations[] = {"AAAA", "BBBB", "CCCC", "DDDD"};
    for (const char* s : stations) {
        Write(Station(s), 1, UNDO_STEPS_PER_SOURCE);
        for (int i = 0; i < UNDO_STEPS_PER_SOURCE; i++) UndoCommit(History, Station(s));
    }
    Write(Station("EEEE"), 100, 3);
    EXPECT_EQ(UndoCount(History, Station("EEEE")), 3);
    for (const char* s : stations) {
        // The first step taken back is still the one Redo writes first, and Redo walks on in order.
        EXPECT_EQ(AfterOf(RedoNext(History, Station(s))), 2) << s;
        RedoCommit(History, Station(s));
        EXPECT_EQ(AfterOf(RedoNext(History, Station(s))), 3) << s;
    }
    // The three places came from the far end of the first source's redo steps.
    EXPECT_EQ(RedoCount(History, Station("AAAA")), UNDO_STEPS_PER_SOURCE - 3 - 1);
}

TEST_F(UndoHistoryTest, AFullPoolGivesUpAnOldStepToUndoBeforeAStepToRedo) {
    Write(Station("AAAA"), 1, UNDO_STEPS_PER_SOURCE);
    for (int i = 0; i < UNDO_STEPS_PER_SOURCE; i++) UndoCommit(History, Station("AAAA"));
    const char* stations[] = {"BBBB", "CCCC", "DDDD"};
    for (const char* s : stations) Write(Station(s), 1, UNDO_STEPS_PER_SOURCE);
    Write(Station("EEEE"), 100, 1);
    // AAAA's steps are older, but each is one to redo: the oldest step to undo goes.
    EXPECT_EQ(RedoCount(History, Station("AAAA")), UNDO_STEPS_PER_SOURCE);
    EXPECT_EQ(UndoCount(History, Station("BBBB")), UNDO_STEPS_PER_SOURCE - 1);
}

// Undo and Redo give back only what the step changed, and refuse where that changed since.
TEST(UndoStepApply, GivesBackOnlyTheStepsOwnChanges) {
    static UndoHistory history;
    UndoHistoryClear(history);
    WeatherBlock before{};
    StoreU32(before.Bytes + OFS_TIMESTAMP, 100);
    std::memcpy(before.Bytes + OFS_ICAO, "EGLL", 4);
    StoreF64(before.Bytes + OFS_LATITUDE, 51.4775);
    StoreI32(before.Bytes + OFS_ELEVATION, 25 * 65536);
    StoreU16(before.Bytes + OFS_PRESSURE + PRS_QNH, 1013 * 16);
    StoreU16(CloudAt(before, 0) + CLD_LOWER_ALTITUDE, 600);
    StoreU16(WindAt(before, 0) + WND_SPEED, 5);
    WeatherBlock after = before;
    StoreU16(CloudAt(after, 0) + CLD_LOWER_ALTITUDE, 900);  // the step: the cloud base 600 -> 900
    UndoSourceKey egll;
    egll.Kind = UNDO_SOURCE_STATION;
    std::memcpy(egll.Icao, "EGLL", 4);
    UndoRecord(history, egll, "Edit Cloud Layer", before, after);
    const UndoStep& step = *UndoNext(history, egll);

    struct Case {
        const char* Name;
        void (*ChangeSince)(WeatherBlock&);
        bool Applies;
    };
    const Case cases[] = {
        {"nothing changed since", [](WeatherBlock&) {}, true},
        {"another field changed since", [](WeatherBlock& b) { StoreU16(WindAt(b, 0) + WND_SPEED, 25); },
         true},
        {"the simulator's stamp moved", [](WeatherBlock& b) { StoreU32(b.Bytes + OFS_TIMESTAMP, 101); },
         true},
        {"the same field changed since",
         [](WeatherBlock& b) { StoreU16(CloudAt(b, 0) + CLD_LOWER_ALTITUDE, 1200); }, false},
        {"the field beside it changed since",
         [](WeatherBlock& b) { StoreU16(CloudAt(b, 0) + CLD_UPPER_ALTITUDE, 2000); }, true},
        {"half of the field changed since",
         [](WeatherBlock& b) { CloudAt(b, 0)[CLD_LOWER_ALTITUDE + 1] = 9; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WeatherBlock now = after;
        c.ChangeSince(now);
        WeatherBlock undone;
        ASSERT_EQ(UndoStepApply(step, false, now, undone), c.Applies);
        if (!c.Applies) continue;
        // Only the step's field went back; the change since stays.
        WeatherBlock expected = now;
        StoreU16(CloudAt(expected, 0) + CLD_LOWER_ALTITUDE, 600);
        EXPECT_EQ(std::memcmp(undone.Bytes, expected.Bytes, sizeof expected.Bytes), 0);
        WeatherBlock redone;
        ASSERT_TRUE(UndoStepApply(step, true, undone, redone));
        EXPECT_EQ(std::memcmp(redone.Bytes, now.Bytes, sizeof now.Bytes), 0);
        WeatherBlock twice;
        EXPECT_FALSE(UndoStepApply(step, false, undone, twice)) << "undone already";
    }
}

TEST(UndoStepApply, NeverMovesTheSourceItAppliesTo) {
    static UndoHistory history;
    UndoHistoryClear(history);
    // A step recorded while a file's station and place went into the block.
    WeatherBlock before{}, after{};
    std::memcpy(before.Bytes + OFS_ICAO, "EGLL", 4);
    StoreF64(before.Bytes + OFS_LATITUDE, 51.4775);
    StoreI32(before.Bytes + OFS_ELEVATION, 25 * 65536);
    std::memcpy(after.Bytes + OFS_ICAO, "LSZH", 4);
    StoreF64(after.Bytes + OFS_LATITUDE, 47.4647);
    StoreI32(after.Bytes + OFS_ELEVATION, 432 * 65536);
    StoreU16(after.Bytes + OFS_PRESSURE + PRS_QNH, 1020 * 16);
    UndoSourceKey egll;
    egll.Kind = UNDO_SOURCE_STATION;
    std::memcpy(egll.Icao, "EGLL", 4);
    UndoRecord(history, egll, "Open", before, after);
    WeatherBlock now = before;  // the station as the simulator holds it
    StoreU16(now.Bytes + OFS_PRESSURE + PRS_QNH, 1020 * 16);
    WeatherBlock undone;
    ASSERT_TRUE(UndoStepApply(*UndoNext(history, egll), false, now, undone));
    EXPECT_EQ(std::memcmp(undone.Bytes, before.Bytes, sizeof before.Bytes), 0);
}

// An insertion or deletion shifts the layers after it: Undo and Redo give back the list's
// whole array only while it holds what the step left, so no change since lands on a neighbour.
namespace {

// Three cloud layers alike but for their heights, so that a change made since to one would
// read as none of the step's own on its neighbour; a surface and one upper visibility alike
// but for their tops; one wind layer.
WeatherBlock ShiftingFixture() {
    WeatherBlock block{};
    StoreU32(block.Bytes + OFS_TIMESTAMP, 100);
    std::memcpy(block.Bytes + OFS_ICAO, "EGLL", 4);
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, 3);
    for (int32_t k = 0; k < 3; k++) {
        const uint16_t base = static_cast<uint16_t>(1000 * (k + 1));
        StoreCloudLayer(CloudAt(block, k),
                        {static_cast<uint16_t>(base + 500), base, 0, 4, 8, 0, 0, 0, 0, 0, 0, 0});
    }
    StoreVisibilityLayer(block.Bytes + OFS_BASE_VISIBILITY, {1500, 0, 500, 0});
    StoreI32(block.Bytes + OFS_UPPER_VISIBILITY_COUNT, 1);
    StoreVisibilityLayer(UpperVisibilityAt(block, 0), {6000, 1500, 500, 0});
    StoreI32(block.Bytes + OFS_WIND_COUNT, 1);
    StoreWindLayer(WindAt(block, 0), {600, 5, 0, 0, 0, 0, 0, 0, 0});
    return block;
}

void RainOn(WeatherBlock& b, int32_t row) { CloudAt(b, row)[CLD_PRECIP_TYPE] = 1; }

}  // namespace

TEST(UndoStepApply, AnInsertionOrDeletionGivesBackItsListOnlyAsItLeftIt) {
    static UndoHistory history;
    struct Case {
        const char* Name;
        ListKind List;
        EditAction Action;  // at row 0
        bool Redo;
        void (*ChangeSince)(WeatherBlock&);  // on the block as the step (or its Undo) left it
        bool Applies;
    };
    const Case cases[] = {
        {"undo insert, nothing changed since", LIST_CLOUD, ACTION_INSERT, false, [](WeatherBlock&) {}, true},
        {"undo insert, a layer after it edited", LIST_CLOUD, ACTION_INSERT, false,
         [](WeatherBlock& b) { RainOn(b, 2); }, false},
        {"undo insert, the inserted layer edited", LIST_CLOUD, ACTION_INSERT, false,
         [](WeatherBlock& b) { RainOn(b, 0); }, false},
        {"undo insert, a shifted layer's differing field edited", LIST_CLOUD, ACTION_INSERT, false,
         [](WeatherBlock& b) { StoreU16(CloudAt(b, 3) + CLD_LOWER_ALTITUDE, 3100); }, false},
        {"undo insert, another list edited", LIST_CLOUD, ACTION_INSERT, false,
         [](WeatherBlock& b) { StoreU16(WindAt(b, 0) + WND_SPEED, 25); }, true},
        {"undo delete, a layer after it edited", LIST_CLOUD, ACTION_DELETE, false,
         [](WeatherBlock& b) { RainOn(b, 1); }, false},
        {"undo delete, another list edited", LIST_CLOUD, ACTION_DELETE, false,
         [](WeatherBlock& b) { StoreU16(WindAt(b, 0) + WND_SPEED, 25); }, true},
        {"redo insert, a layer it shifts edited", LIST_CLOUD, ACTION_INSERT, true,
         [](WeatherBlock& b) { RainOn(b, 1); }, false},
        {"redo insert, another list edited", LIST_CLOUD, ACTION_INSERT, true,
         [](WeatherBlock& b) { StoreU16(WindAt(b, 0) + WND_SPEED, 25); }, true},
        {"redo delete, a layer it shifts edited", LIST_CLOUD, ACTION_DELETE, true,
         [](WeatherBlock& b) { RainOn(b, 1); }, false},
        {"redo delete, the deleted layer edited", LIST_CLOUD, ACTION_DELETE, true,
         [](WeatherBlock& b) { RainOn(b, 0); }, false},
        {"redo delete, another list edited", LIST_CLOUD, ACTION_DELETE, true,
         [](WeatherBlock& b) { StoreU16(WindAt(b, 0) + WND_SPEED, 25); }, true},
        // A surface layer inserted moves the old one among the upper layers.
        {"undo visibility insert, the moved surface layer edited", LIST_VISIBILITY, ACTION_INSERT, false,
         [](WeatherBlock& b) { StoreU16(UpperVisibilityAt(b, 0) + VIS_RANGE, 300); }, false},
        {"undo visibility insert, the clouds edited", LIST_VISIBILITY, ACTION_INSERT, false,
         [](WeatherBlock& b) { RainOn(b, 1); }, true},
        // A module may clear the slots past a list's count: nothing the user sees changed.
        {"undo insert, the slots past the count cleared", LIST_CLOUD, ACTION_INSERT, false,
         [](WeatherBlock& b) {
             const uint32_t count = LoadU32(b.Bytes + OFS_CLOUD_COUNT);
             std::memset(CloudAt(b, static_cast<int32_t>(count)), 0,
                         (CLOUD_CAPACITY - count) * CLOUD_LAYER_SIZE);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UndoHistoryClear(history);
        const WeatherBlock before = ShiftingFixture();
        WeatherBlock after = before;
        const uint8_t inserted[EDIT_RECORD_SIZE] = {0xF4, 0x01, 0xF4, 0x01, 0, 0, 4, 8};  // 500 m
        ASSERT_TRUE(c.Action == ACTION_INSERT ? InsertLayer(after, c.List, 0, inserted)
                                              : DeleteLayer(after, c.List, 0));
        UndoSourceKey egll;
        egll.Kind = UNDO_SOURCE_STATION;
        std::memcpy(egll.Icao, "EGLL", 4);
        UndoRecord(history, egll, "Insert or Delete", before, after);
        const UndoStep& step = *UndoNext(history, egll);

        WeatherBlock now = c.Redo ? before : after;
        c.ChangeSince(now);
        WeatherBlock out;
        const bool applied = UndoStepApply(step, c.Redo, now, out);
        EXPECT_EQ(applied, c.Applies);
        if (!applied || !c.Applies) continue;
        // The step's side, with the change since made on it.
        WeatherBlock expected = c.Redo ? after : before;
        c.ChangeSince(expected);
        EXPECT_EQ(std::memcmp(out.Bytes, expected.Bytes, sizeof expected.Bytes), 0);
    }
}
