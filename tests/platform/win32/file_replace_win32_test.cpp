// Replacing a file whole on the system's own files: a write that fails partway keeps the
// old file, one that succeeds replaces it whole, and neither leaves its new file behind.
#include "platform/win32/file_replace_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, so that what a write leaves behind can be listed.
class FileReplace : public testing::Test {
protected:
    void SetUp() override {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        Folder = fs::temp_directory_path() / ("nimbrel-file-replace-" + name);
        std::error_code error;
        fs::remove_all(Folder, error);
        ASSERT_TRUE(fs::create_directories(Folder, error)) << Folder << ": " << error.message();
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(Folder, error);
    }

    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (const auto& entry : fs::directory_iterator(Folder))
            names.push_back(entry.path().filename().wstring());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path Folder;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Text whose last page cannot be read: writing it fails once the file is open and the write
// under way, as a full disk or a lost network share would make it fail.
class TornText {
public:
    TornText() {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        Page = system.dwPageSize;
        Base = static_cast<char*>(VirtualAlloc(nullptr, 2 * Page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (Base == nullptr) return;
        std::memset(Base, 'n', 2 * Page);
        DWORD was = 0;
        Protected = VirtualProtect(Base + Page, Page, PAGE_NOACCESS, &was) != 0;
    }
    ~TornText() {
        if (Base != nullptr) VirtualFree(Base, 0, MEM_RELEASE);
    }
    const char* Data() const { return Base; }
    size_t Size() const { return 2 * Page; }
    bool Ready() const { return Base != nullptr && Protected; }

private:
    char* Base = nullptr;
    size_t Page = 0;
    bool Protected = false;
};

const std::string OLD_TEXT = [] {
    std::string text;
    for (int i = 0; i < 400; i++) text += "old weather, line " + std::to_string(i) + "\n";
    return text;
}();

TEST_F(FileReplace, AWriteThatFailsPartwayKeepsTheOldFileAndLeavesNothingElse) {
    const TornText torn;
    ASSERT_TRUE(torn.Ready());
    const struct {
        const char* Name;
        bool OldFile;
    } cases[] = {{"over an old file", true}, {"where there was none", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path path = Folder / "weather.nwx";
        fs::remove(path);
        if (c.OldFile) WriteAll(path, OLD_TEXT);

        DWORD error = 0;
        EXPECT_FALSE(ReplaceFileWhole(path.c_str(), torn.Data(), torn.Size(), &error));
        EXPECT_NE(error, 0u);
        if (c.OldFile) {
            const std::string after = ReadAll(path);
            EXPECT_TRUE(after == OLD_TEXT)
                << "the old file of " << OLD_TEXT.size() << " bytes now has " << after.size();
            EXPECT_EQ(Names(), std::vector<std::wstring>{L"weather.nwx"});
        } else {
            EXPECT_EQ(Names(), std::vector<std::wstring>{});
        }
    }
}

TEST_F(FileReplace, ASuccessfulWriteReplacesTheOldFileWhole) {
    // A name outside the ANSI code page, and an old text longer than the new one: none of it
    // may remain at the end.
    const fs::path path = Folder / L"f\u00f6hn-\u4e91.nwx";
    WriteAll(path, OLD_TEXT);
    const std::string fresh = "nimbrel-weather-file 1\n[source]\nkind = global\n";

    DWORD error = 0;
    EXPECT_TRUE(ReplaceFileWhole(path.c_str(), fresh.data(), fresh.size(), &error)) << error;
    EXPECT_EQ(ReadAll(path), fresh);
    EXPECT_EQ(Names(), std::vector<std::wstring>{path.filename().wstring()});
    // And again, over the file it wrote itself.
    EXPECT_TRUE(ReplaceFileWhole(path.c_str(), OLD_TEXT.data(), OLD_TEXT.size(), &error)) << error;
    EXPECT_EQ(ReadAll(path), OLD_TEXT);
    EXPECT_EQ(Names(), std::vector<std::wstring>{path.filename().wstring()});
}

TEST_F(FileReplace, WhatCannotBeReplacedStaysAndNothingElseIsLeft) {
    // A folder where the file should go: the new text cannot take its place.
    const fs::path path = Folder / "weather.nwx";
    fs::create_directory(path);
    WriteAll(path / "kept.txt", "kept");
    const std::string fresh = "nimbrel-weather-file 1\n";

    DWORD error = 0;
    EXPECT_FALSE(ReplaceFileWhole(path.c_str(), fresh.data(), fresh.size(), &error));
    EXPECT_NE(error, 0u);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"weather.nwx"});
    EXPECT_EQ(ReadAll(path / "kept.txt"), "kept");
}

}  // namespace
