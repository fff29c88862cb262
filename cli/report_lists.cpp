#include "cli/report_lists.h"

#include <cstring>

#include "display/row_format.h"
#include "weather/metar.h"

namespace {

// The lists in the order show prints them.
constexpr ListKind SHOW_ORDER[LIST_COUNT] = {LIST_PRESSURE, LIST_VISIBILITY, LIST_TEMPERATURE,
                                             LIST_CLOUD,    LIST_WINDS,      LIST_STATION};

// A report's warnings, one a line: "GROUP: why".
void PrintWarnings(const MetarReport& report, const CommandStream& err) {
    for (int32_t i = 0; i < report.WarningCount && i < METAR_MAX_WARNINGS; ++i)
        Print(err, "warning: %s: %s\n", report.Warnings[i].Group,
              MetarWarningText(report.Warnings[i].Reason));
    if (report.MoreWarnings) Put(err, "warning: more groups could not be read\n");
}

}  // namespace

void PrintWeatherLists(const WeatherBlock& block, const CommandStream& out) {
    // A file holds no runway reply: one that names a station no request names leaves the
    // runway cells empty, as the window does for a reply of another station.
    RunwayBuffer runways{};
    std::memset(runways.Bytes + RWY_ICAO, 0xFF, 4);
    const StationRequest request{};
    char cell[CELL_TEXT_SIZE];
    for (const ListKind kind : SHOW_ORDER) {
        const ListColumns& columns = LIST_COLUMNS[kind];
        for (int32_t c = 0; c < columns.Count; ++c) {
            if (c > 0) Put(out, "\t");
            Put(out, columns.Columns[c].Header);
        }
        Put(out, "\n");
        const int32_t rows = ListLayerRows(block, kind);
        for (int32_t row = 0; row < rows; ++row) {
            Print(out, "%d", static_cast<int>(row));
            for (int32_t c = 1; c < columns.Count; ++c) {
                Put(out, "\t");
                if (FormatCell(block, runways, request, kind, row, c, cell, sizeof cell)) Put(out, cell);
            }
            Put(out, "\n");
        }
        Put(out, "\n");
    }
}

namespace {

// The decoded report, or false after its error; static: a report is large.
const MetarReport* DecodeReport(const char* text, const CommandStream& err) {
    static MetarReport report;
    if (!MetarDecode(text, std::strlen(text), &report)) {
        Print(err, "error: not a report that can be read: %s\n", text);
        PrintWarnings(report, err);
        return nullptr;
    }
    PrintWarnings(report, err);
    return &report;
}

}  // namespace

// The block a report gives: calm weather at its station and elevation, with the report
// merged in. False when the report cannot be decoded.
bool BlockOfReport(const char* text, int32_t elevationFeet, WeatherBlock* block, const CommandStream& err) {
    const MetarReport* report = DecodeReport(text, err);
    if (report == nullptr) return false;
    MetarDefaultBlock(report->Station, elevationFeet, block);
    MetarApply(*report, block);
    return true;
}

bool ApplyReport(const char* text, WeatherBlock* block, const CommandStream& err) {
    const MetarReport* report = DecodeReport(text, err);
    if (report == nullptr) return false;
    MetarApply(*report, block);
    return true;
}
