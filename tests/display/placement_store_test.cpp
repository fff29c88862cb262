// The stored placement: where the settings file is, the one-time read of the old
// file in the Windows directory, and the check against the monitors attached now.
#include "display/placement_store.h"

#include "tests/display/app_fixture.h"

namespace {

// Helpers that return the new and the legacy settings paths and fail the test if either path
// cannot be built.
class PlacementStoreTest : public AppFixture {
protected:
    std::string NewPath() {
        char path[SETTINGS_PATH_CAPACITY];
        EXPECT_TRUE(SettingsFilePath(path, sizeof path));
        return path;
    }
    std::string LegacyPath() {
        char path[SETTINGS_PATH_CAPACITY];
        EXPECT_TRUE(LegacySettingsFilePath(path, sizeof path));
        return path;
    }
};

TEST_F(PlacementStoreTest, SettingsFileLivesInTheApplicationDataFolder) {
    // The new file sits in its own folder under the fake's roaming application data folder, and
    // the legacy file sits directly in the fake's Windows directory.
    EXPECT_EQ(NewPath(), "C:\\Users\\pilot\\AppData\\Roaming\\Nimbrel\\Nimbrel.ini");
    EXPECT_EQ(LegacyPath(), "C:\\windows\\Nimbrel.ini");
}

TEST_F(PlacementStoreTest, StoredValuesAreUsedOnlyWhereTheCaptionMeetsAMonitorAttachedNow) {
    const PlatformRect screen = {0, 0, 1024, 768};
    const PlatformRect small = {0, 0, 800, 600};
    const PlatformRect right = {1024, 0, 2304, 1024};
    struct Case {
        const char* Value;
        std::vector<PlatformRect> Monitors;
        int Loaded;
    } cases[] = {
        {"[100,50,905,594]", {screen}, 1},
        {"[100,50,905,594]", {small}, 1},  // larger than the screen, its caption on it
        {"[-4,0,905,594]", {screen}, 1},
        {"[1100,0,905,594]", {screen}, 0},  // on a second monitor that is gone
        {"[1100,0,905,594]", {screen, right}, 1},
        {"[-1905,0,905,594]", {screen}, 0},
        {"[-32000,-32000,905,594]", {screen}, 0},
        {"[100,50,0,0]", {screen}, 0},
        {"[100,50,-5000,-5000]", {screen}, 0},
        {"[1,2,3]", {screen}, 0},
        {"", {screen}, 0},
        {"1,2,3,4", {screen}, 0},
        {"x=[ 10 , 20 , 30 , 40 ]", {screen}, 1},
    };
    // Each case starts with an empty file map, stores one value in the new file and sets the
    // monitors. Loaded is 1 only when the text parses into four numbers, the size is positive and
    // the caption meets a monitor. A left of -1905 puts the right edge at -1000, left of the
    // screen; "[1,2,3]" has too few numbers; text before the '[' is skipped.
    for (const Case& c : cases) {
        Fake.Files.clear();
        Fake.Files[NewPath()]["Settings/MainWindow"] = c.Value;
        Fake.WorkAreas = c.Monitors;
        int32_t values[4] = {};
        EXPECT_EQ(LoadWindowPlacement(values, "MainWindow"), c.Loaded)
            << c.Value << " on " << c.Monitors.size();
    }
}

TEST_F(PlacementStoreTest, TheCaptionHeightComesFromTheSystem) {
    // With the window top at -40, a 40-pixel caption covers rows -40 to -1, all above the screen;
    // at 41 pixels its last row is 0, on the screen.
    Fake.Files[NewPath()]["Settings/MainWindow"] = "[0,-40,905,594]";
    int32_t values[4] = {};
    Fake.CaptionHeight = 40;
    EXPECT_EQ(LoadWindowPlacement(values, "MainWindow"), 0) << "the caption ends where the screen begins";
    Fake.CaptionHeight = 41;
    EXPECT_EQ(LoadWindowPlacement(values, "MainWindow"), 1);
}

TEST_F(PlacementStoreTest, OldFileInTheWindowsDirectoryIsReadUntilTheNewOneExists) {
    // Only the legacy file exists, so it is the one read.
    Fake.Files[LegacyPath()]["Settings/MainWindow"] = "[10,20,905,594]";
    int32_t values[4] = {};
    ASSERT_EQ(LoadWindowPlacement(values, "MainWindow"), 1);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[1], 20);

    Fake.WindowLeft = 30;
    Fake.WindowTop = 40;
    Fake.WindowRight = 30 + 800;
    Fake.WindowBottom = 40 + 500;
    // The saved width and height are right minus left and bottom minus top (830 - 30 = 800, 540 -
    // 40 = 500). Saving creates the folder once and writes only the new file.
    SaveWindowPlacement(MAIN_WINDOW, "MainWindow");
    EXPECT_EQ(FakeProfileValue(NewPath(), "Settings", "MainWindow"), "[30,40,800,500]");
    EXPECT_EQ(FakeProfileValue(LegacyPath(), "Settings", "MainWindow"), "[10,20,905,594]") << "left alone";
    EXPECT_EQ(Fake.Directories, std::vector<std::string>{"C:\\Users\\pilot\\AppData\\Roaming\\Nimbrel"});

    // Now that the new file exists, it is read instead of the legacy one.
    ASSERT_EQ(LoadWindowPlacement(values, "MainWindow"), 1);
    EXPECT_EQ(values[0], 30);
    EXPECT_EQ(values[3], 500);
}

TEST_F(PlacementStoreTest, UnknownFoldersAndFailedWritesAreSilent) {
    // With the application data folder cleared, saving writes no file and raises nothing.
    Fake.AppDataDirectory = "";
    SaveWindowPlacement(MAIN_WINDOW, "MainWindow");
    EXPECT_TRUE(Fake.Files.empty());
    Fake.WindowsDirectory = "";
    int32_t values[4];
    EXPECT_EQ(LoadWindowPlacement(values, "MainWindow"), 0);

    // The fake is reset so that the failing write is the only condition in play.
    FakeUiReset();
    Fake.WritesFail = true;
    SaveWindowPlacement(MAIN_WINDOW, "MainWindow");
    EXPECT_TRUE(Fake.Files.empty());
}

}  // namespace
