// A block with every list at its capacity and every value in use: what the benchmarks
// time their worst case on.
#pragma once

#include <cstring>

#include "weather/weather_block.h"

// Built fresh on each call and returned by value; the benchmarks shown call it once, before their
// timed loop.
inline WeatherBlock FullWeatherBlock() {
    // Zero-initialized, so every byte that no Store call below reaches is 0.
    WeatherBlock block{};
    uint8_t* b = block.Bytes;
    std::memcpy(b + OFS_ICAO, "EGLL", 4);
    StoreF64(b + OFS_LATITUDE, 51.4775);
    StoreF64(b + OFS_LONGITUDE, -0.461389);
    StoreI32(b + OFS_ELEVATION, 25 * 65536);
    StoreU32(b + OFS_TIMESTAMP, 123456);
    StorePressureRecord(b + OFS_PRESSURE, {16211, -24});
    StoreVisibilityLayer(b + OFS_BASE_VISIBILITY, {1000, -100, 500, 0});
    // Each count is set to its capacity and every slot up to it is filled, so readers walk the
    // longest lists: upper visibility layer 2, for example, is 4000, 2000, 494, 0.
    StoreI32(b + OFS_UPPER_VISIBILITY_COUNT, UPPER_VISIBILITY_CAPACITY);
    for (int32_t k = 0; k < UPPER_VISIBILITY_CAPACITY; ++k) {
        StoreVisibilityLayer(UpperVisibilityAt(block, k),
                             {static_cast<uint16_t>(2000 + 1000 * k), static_cast<int16_t>(1000 * k),
                              static_cast<uint16_t>(300 + 97 * k), 0});
    }
    StoreI32(b + OFS_TEMPERATURE_COUNT, TEMPERATURE_CAPACITY);
    for (int32_t k = 0; k < TEMPERATURE_CAPACITY; ++k) {
        // The values change with k, so no two layers match: layer 3 is 1500, 6, 5, -1.
        StoreTemperatureLayer(TemperatureAt(block, k),
                              {static_cast<uint16_t>(500 * k), static_cast<int16_t>(15 - 3 * k), 5,
                               static_cast<int16_t>(8 - 3 * k)});
    }
    StoreI32(b + OFS_CLOUD_COUNT, CLOUD_CAPACITY);
    for (int32_t k = 0; k < CLOUD_CAPACITY; ++k) {
        // k % 9, k % 11 and k % 4 cycle their fields with different periods across the layers.
        StoreCloudLayer(CloudAt(block, k),
                        {static_cast<uint16_t>(1500 + 600 * k), static_cast<uint16_t>(900 + 600 * k), 50,
                         static_cast<uint8_t>(k % 9), static_cast<uint8_t>(k % 11), 1, 0,
                         static_cast<int16_t>(-100 + 10 * k), static_cast<uint8_t>(k % 4), 2, 3, 0});
    }
    StoreI32(b + OFS_WIND_COUNT, WIND_CAPACITY);
    for (int32_t k = 0; k < WIND_CAPACITY; ++k) {
        // Layer 2 here is 1200, 7, 10, 5462, followed by the fixed 1, 0, 1820, 0, 30.
        StoreWindLayer(WindAt(block, k), {static_cast<uint16_t>(600 * k), static_cast<uint16_t>(5 + k),
                                          static_cast<uint16_t>(k % 3 * 5), static_cast<uint16_t>(2731 * k),
                                          1, 0, 1820, 0, 30});
    }
    return block;
}
