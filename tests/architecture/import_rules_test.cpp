// The layers of the code base, checked from the #include lines of the tree itself:
// every arrow goes to a layer below (or within a folder), the pure units import no
// window or link code, and no two units import each other even indirectly. A unit is a
// header and its source file together (display/refresh.h + display/refresh.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path ROOT = NIMBREL_SOURCE_DIR;

// Lowest layer first. A folder may import itself and the folders it lists.
struct Layer {
    const char* Folder;
    std::vector<std::string> MayImport;
};
const std::vector<Layer> LAYERS = {
    {"common", {}},
    {"platform", {}},  // the interfaces to the operating system: declarations only
    {"resources", {}},
    {"link", {"common", "platform"}},
    {"weather", {"common", "link"}},
    {"grib", {"common"}},                                // the GRIB2 reader: the model's fields aloft
    {"easing", {"common", "weather"}},                   // easing a station into new weather
    {"realweather", {"common", "platform", "weather"}},  // reports fetched from a weather service
    // The model's winds and temperatures aloft: its source, the profile, the merge into a block.
    {"windsaloft", {"common", "weather", "grib", "realweather"}},
    {"sideview", {"common", "weather"}},  // the picture of a weather block
    {"editing", {"common", "platform", "resources", "link", "weather"}},
    {"display", {"common", "platform", "resources", "link", "weather", "sideview", "editing"}},
    // Real weather in the window, over the shell: the shell reaches it through an installed part.
    {"realweather_window",
     {"common", "platform", "resources", "link", "weather", "grib", "easing", "realweather", "windsaloft",
      "editing", "display"}},
    {"cli", {"common", "platform", "weather", "grib", "realweather", "windsaloft", "display"}},
    {"tools/module_standin", {"common", "link", "weather"}},
    {"tools/metar_corpus", {"common", "weather"}},
    {"tools/grib_dump", {"common", "grib"}},
    {"platform/fake", {"common", "platform"}},
    {"platform/curl", {"common", "platform"}},   // HTTP for the Linux nimbrel-weather
    {"platform/posix", {"common", "platform"}},  // its file saving
    {"platform/win32",
     {"common", "platform", "resources", "link", "weather", "grib", "easing", "realweather", "windsaloft",
      "sideview", "editing", "display", "realweather_window"}},
};

// Units that compute without any window, dialog or link: they may import only these (winds
// aloft also the METAR units, for a report's surface layers, and the pure units of real weather
// it builds on).
const std::set<std::string> PURE_UNITS = {
    "display/row_format",
    "display/placement",
    "display/about_box",
    "editing/parse_field",
    "editing/layer_edit",
    "display/screen_geometry",
    "display/settings_text",
    "editing/undo_history",
    "sideview/side_view_geometry",
    "sideview/side_view_internal",
    "sideview/side_view_layout",
    "sideview/side_view_picture",
    "sideview/side_view_scale",
    "sideview/side_view_haze",
    "sideview/side_view_winds",
    "sideview/side_view_clouds",
    "sideview/side_view_temperature",
    "sideview/side_view_barbs",
    "sideview/side_view_caption",
    "sideview/side_view_hit",
    "sideview/side_view_changes",
    "grib/grib_read",
    "grib/grib_unpack",
    "grib/grib_text",
    "grib/grib_bits",
    "grib/grib_grid",
    "grib/grib",
    "windsaloft/model_source",
    "windsaloft/model_profile",
    "windsaloft/model_schedule",
    "windsaloft/winds_merge",
    "easing/ease_plan",
    "easing/ease_book",
};
const std::vector<std::string> PURE_MAY_IMPORT = {"common",
                                                  "weather/weather_block",
                                                  "weather/list_kind",
                                                  "weather/exchange",
                                                  "weather/metar",
                                                  "weather/weather_file",
                                                  "weather/weather_could_be",
                                                  "realweather/utc_time",
                                                  "realweather/report_source",
                                                  "resources"};

// What the link may know of the platform: kernel services, no window system.
const std::set<std::string> LINK_PLATFORM_UNITS = {"platform/kernel"};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The layer a repository path belongs to: the longest folder that holds it.
std::string FolderOf(const std::string& path) {
    std::string best;
    for (const Layer& layer : LAYERS) {
        const std::string folder = std::string(layer.Folder) + "/";
        if (StartsWith(path, folder) && folder.size() > best.size() + 1) best = layer.Folder;
    }
    return best;
}

std::string UnitOf(const std::string& path) { return fs::path(path).replace_extension().generic_string(); }

struct Import {
    std::string From;  // a repository path
    std::string To;
    int Line;
};

struct Tree {
    std::vector<std::string> Files;
    std::vector<Import> Imports;
    std::vector<std::string> Unresolved;
};

Tree ReadTree() {
    Tree tree;
    for (const Layer& layer : LAYERS) {
        const fs::path folder = ROOT / layer.Folder;
        if (!fs::exists(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const fs::path path = entry.path();
            if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp"))
                continue;
            const std::string relative = fs::relative(path, ROOT).generic_string();
            tree.Files.push_back(relative);
            std::ifstream in(path);
            std::string line;
            for (int number = 1; std::getline(in, line); number++) {
                const size_t at = line.find("#include \"");
                if (at == std::string::npos || line.find_first_not_of(" \t") != at) continue;
                const size_t begin = at + 10;
                const size_t end = line.find('"', begin);
                if (end == std::string::npos) continue;
                const std::string target = line.substr(begin, end - begin);
                // Generated into the build tree by CMake.
                if (target == "version.h") continue;
                if (fs::exists(ROOT / target))
                    tree.Imports.push_back({relative, target, number});
                else
                    tree.Unresolved.push_back(relative + ":" + std::to_string(number) + ": " + target);
            }
        }
    }
    return tree;
}

TEST(ImportRules, EveryIncludeNamesAFileByItsPathFromTheRoot) {
    const Tree tree = ReadTree();
    ASSERT_GT(tree.Files.size(), 40u) << "the source tree was not found at " << ROOT;
    EXPECT_EQ(tree.Unresolved, std::vector<std::string>{});
}

TEST(ImportRules, EveryArrowGoesDownTheLayers) {
    std::vector<std::string> wrong;
    for (const Import& import : ReadTree().Imports) {
        const std::string from = FolderOf(import.From);
        const std::string to = FolderOf(import.To);
        const auto layer =
            std::find_if(LAYERS.begin(), LAYERS.end(), [&](const Layer& l) { return from == l.Folder; });
        ASSERT_NE(layer, LAYERS.end()) << import.From;
        const bool allowed = to == from || std::find(layer->MayImport.begin(), layer->MayImport.end(), to) !=
                                               layer->MayImport.end();
        if (!allowed) wrong.push_back(import.From + ":" + std::to_string(import.Line) + " -> " + import.To);
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST(ImportRules, TheLinkKnowsNoWindowAndThePureUnitsNoPlatformOrLink) {
    std::vector<std::string> wrong;
    for (const Import& import : ReadTree().Imports) {
        const std::string fromUnit = UnitOf(import.From);
        const std::string toUnit = UnitOf(import.To);
        if (FolderOf(import.From) == "link" && FolderOf(import.To) == "platform" &&
            !LINK_PLATFORM_UNITS.count(toUnit))
            wrong.push_back(import.From + " -> " + import.To);
        if (PURE_UNITS.count(fromUnit) && !PURE_UNITS.count(toUnit) && toUnit != fromUnit) {
            bool allowed = false;
            for (const std::string& prefix : PURE_MAY_IMPORT)
                allowed = allowed || toUnit == prefix || StartsWith(toUnit, prefix + "/");
            if (!allowed) wrong.push_back(import.From + " -> " + import.To);
        }
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST(ImportRules, NoUnitImportsItselfThroughOthers) {
    std::map<std::string, std::set<std::string>> arrows;
    for (const Import& import : ReadTree().Imports) {
        const std::string from = UnitOf(import.From);
        const std::string to = UnitOf(import.To);
        if (from != to) arrows[from].insert(to);
    }
    // Depth-first search; a unit met again while it is on the path closes a circle.
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::vector<std::string> circles;
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
        state[unit] = 1;
        path.push_back(unit);
        for (const std::string& next : arrows[unit]) {
            if (state[next] == 1) {
                std::string circle;
                for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it)
                    circle += *it + " -> ";
                circles.push_back(circle + next);
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        state[unit] = 2;
    };
    std::vector<std::string> units;
    for (const auto& entry : arrows) units.push_back(entry.first);
    for (const std::string& unit : units)
        if (state[unit] == 0) visit(unit);
    EXPECT_EQ(circles, std::vector<std::string>{});
}

TEST(ImportRules, EverySourceFolderHasALayer) {
    std::vector<std::string> unknown;
    for (const char* top : {"common", "platform", "resources", "link", "weather", "grib", "easing",
                            "realweather", "windsaloft", "sideview", "editing", "display", "cli", "tools"}) {
        if (!fs::exists(ROOT / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(ROOT / top)) {
            const std::string relative = fs::relative(entry.path(), ROOT).generic_string();
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp") &&
                FolderOf(relative).empty())
                unknown.push_back(relative);
            if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp") &&
                entry.path().parent_path() != ROOT / FolderOf(relative))
                unknown.push_back(relative + " (in a subfolder of its layer)");
        }
    }
    EXPECT_EQ(unknown, std::vector<std::string>{});
}

}  // namespace
