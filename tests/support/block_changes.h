// A weather block with layers in every list, a table of changes to it as the module makes
// them between two refreshes, and what the lists show for a block when every row is built
// afresh (every row numbered, the closing rows, the cells of each layer). The refresh tests
// and the list benchmark share them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/byte_order.h"
#include "display/row_format.h"
#include "weather/exchange.h"
#include "weather/weather_block.h"

// Two upper visibilities, six temperatures, four winds, three clouds over EGLL.
inline void FillSampleBlock(uint8_t* b) {
    std::memcpy(b + OFS_ICAO, "EGLL", 4);
    StoreF64(b + OFS_LATITUDE, 51.4775);
    StoreF64(b + OFS_LONGITUDE, -0.461389);
    StoreI32(b + OFS_ELEVATION, 25 * 65536);
    StorePressureRecord(b + OFS_PRESSURE, {16211, -24});
    StoreVisibilityLayer(b + OFS_BASE_VISIBILITY, {1500, 0, 600, 0});
    StoreI32(b + OFS_UPPER_VISIBILITY_COUNT, 2);
    for (int32_t k = 0; k < 2; ++k)
        StoreVisibilityLayer(b + OFS_UPPER_VISIBILITIES + k * VISIBILITY_LAYER_SIZE,
                             {static_cast<uint16_t>(6000 * (k + 1)), static_cast<int16_t>(1500 + 4500 * k),
                              static_cast<uint16_t>(1500 + 1500 * k), 0});
    StoreI32(b + OFS_TEMPERATURE_COUNT, 6);
    for (int32_t k = 0; k < 6; ++k)
        StoreTemperatureLayer(b + OFS_TEMPERATURES + k * TEMPERATURE_LAYER_SIZE,
                              {static_cast<uint16_t>(1500 * k), static_cast<int16_t>(11 - 6 * k),
                               static_cast<int16_t>(k == 0 ? 4 : 0), static_cast<int16_t>(9 - 7 * k)});
    StoreI32(b + OFS_WIND_COUNT, 4);
    for (int32_t k = 0; k < 4; ++k)
        StoreWindLayer(b + OFS_WINDS + k * WIND_LAYER_SIZE,
                       {static_cast<uint16_t>(600 + 3000 * k), static_cast<uint16_t>(14 + 8 * k),
                        static_cast<uint16_t>(k == 0 ? 10 : 0), static_cast<uint16_t>(43690 + 2000 * k), 1, 0,
                        1820, 0, 150});
    StoreI32(b + OFS_CLOUD_COUNT, 3);
    for (int32_t k = 0; k < 3; ++k)
        StoreCloudLayer(b + OFS_CLOUDS + k * CLOUD_LAYER_SIZE,
                        {static_cast<uint16_t>(700 + 2000 * k), static_cast<uint16_t>(300 + 2000 * k), 60,
                         static_cast<uint8_t>(5 - k), 8, 0, 0, 25, 1, 1, 0, 0});
}

// Flips one byte of the first layer of a list so that one of its cells shows otherwise.
inline void NudgeFirstLayer(uint8_t* b, ListKind kind) {
    switch (kind) {
        case LIST_VISIBILITY:
            b[OFS_BASE_VISIBILITY + VIS_RANGE] ^= 0x10;
            break;
        case LIST_PRESSURE:
            b[OFS_PRESSURE + PRS_QNH] ^= 0x10;
            break;
        case LIST_TEMPERATURE:
            b[OFS_TEMPERATURES + TMP_DAY] ^= 0x01;
            break;
        case LIST_STATION:
            b[OFS_ELEVATION + 2] ^= 0x01;
            break;
        case LIST_CLOUD:
            b[OFS_CLOUDS + CLD_COVER] ^= 0x01;
            break;
        case LIST_WINDS:
            b[OFS_WINDS + WND_SPEED] ^= 0x01;
            break;
        default:
            break;
    }
}

struct BlockChange {
    const char* Name;
    void (*Apply)(uint8_t* block);
};

// Each entry changes the sample block as a module would between two refreshes.
inline const BlockChange BLOCK_CHANGES[] = {
    {"one cell", [](uint8_t* b) { NudgeFirstLayer(b, LIST_TEMPERATURE); }},
    {"one cell in every list",
     [](uint8_t* b) {
         for (int32_t k = 0; k < LIST_COUNT; ++k) NudgeFirstLayer(b, static_cast<ListKind>(k));
     }},
    {"a layer's bytes that show in no cell", [](uint8_t* b) { b[OFS_WINDS + WND_RESERVED] ^= 0xFF; }},
    {"a count up, the layers there already",
     [](uint8_t* b) {
         StoreI32(b + OFS_CLOUD_COUNT, 5);
         StoreI32(b + OFS_TEMPERATURE_COUNT, 7);
     }},
    {"a count up with new layers",
     [](uint8_t* b) {
         StoreI32(b + OFS_WIND_COUNT, 6);
         for (int32_t k = 4; k < 6; ++k)
             StoreWindLayer(b + OFS_WINDS + k * WIND_LAYER_SIZE,
                            {static_cast<uint16_t>(9000 + 1000 * k), 60, 0, 40000, 0, 0, 0, 0, 0});
     }},
    {"a count down",
     [](uint8_t* b) {
         StoreI32(b + OFS_TEMPERATURE_COUNT, 2);
         StoreI32(b + OFS_UPPER_VISIBILITY_COUNT, 0);
     }},
    {"a list emptied", [](uint8_t* b) { StoreI32(b + OFS_CLOUD_COUNT, 0); }},
    {"every list at once",
     [](uint8_t* b) {
         std::memcpy(b + OFS_ICAO, "KSEA", 4);
         StoreI32(b + OFS_ELEVATION, 132 * 65536);
         StorePressureRecord(b + OFS_PRESSURE, {16254, 3});
         StoreVisibilityLayer(b + OFS_BASE_VISIBILITY, {1632, 0, 400, 0});
         for (uint32_t at = OFS_TEMPERATURES; at < OFS_WIND_COUNT; ++at) b[at] = static_cast<uint8_t>(at * 7);
         for (uint32_t at = OFS_WINDS; at < OFS_CLOUD_COUNT; ++at) b[at] = static_cast<uint8_t>(at * 5);
         for (uint32_t at = OFS_CLOUDS; at < OFS_RESERVED896; ++at) b[at] = static_cast<uint8_t>(at * 3);
         StoreI32(b + OFS_TEMPERATURE_COUNT, 24);
         StoreI32(b + OFS_WIND_COUNT, 1);
         StoreI32(b + OFS_CLOUD_COUNT, 16);
         StoreI32(b + OFS_UPPER_VISIBILITY_COUNT, 1);
     }},
};

// The rows a list shows for the block when built afresh: every cell, "" for none.
// Not connected, each list shows row 0 alone.
inline std::vector<std::vector<std::string>> RebuiltRows(const WeatherBlock& block,
                                                         const RunwayBuffer& runways,
                                                         const StationRequest& request, ListKind kind,
                                                         bool connected) {
    const int32_t layers = connected ? ListLayerRows(block, kind) : 0;
    const bool closing = layers == 0 || (kind != LIST_PRESSURE && kind != LIST_STATION);
    std::vector<std::vector<std::string>> rows;
    char text[CELL_TEXT_SIZE];
    for (int32_t row = 0; row < layers + (closing ? 1 : 0); ++row) {
        std::vector<std::string> cells;
        FormatRowNumber(row, text, sizeof text);
        cells.push_back(text);
        for (int32_t column = 1; column < LIST_COLUMNS[kind].Count; ++column) {
            const bool has =
                row < layers && FormatCell(block, runways, request, kind, row, column, text, sizeof text);
            cells.push_back(has ? text : "");
        }
        rows.push_back(cells);
    }
    return rows;
}
