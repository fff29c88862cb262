// Whether a block is weather the program could have made: each fault alone is found and named,
// a block at the edges of what is allowed passes, and overlapping clouds pass only when allowed.
#include "weather/weather_could_be.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bench/full_block.h"
#include "common/byte_order.h"

namespace {

// Every list in use, every field at the most a dialog allows, clouds touching but not overlapping.
WeatherBlock EdgeBlock() {
    // Layer k gets base 1000k and top 1000k + 1000, so each top equals the next layer's base. For
    // example, layer 5 spans 5000 to 6000 and layer 6 starts at 6000.
    WeatherBlock block = FullWeatherBlock();
    for (int32_t k = 0; k < CLOUD_CAPACITY; ++k) {
        StoreCloudLayer(CloudAt(block, k),
                        {static_cast<uint16_t>(1000 * k + 1000), static_cast<uint16_t>(1000 * k), 0,
                         CLOUD_COVER_MAX, CLOUD_TYPE_MAX, CLOUD_TURBULENCE_MAX, CLOUD_ICING_MAX, 0,
                         CLOUD_PRECIP_TYPE_MAX, CLOUD_PRECIP_RATE_MAX, CLOUD_TOP_SHAPE_MAX, 0});
    }
    // Wind turbulence and shear are set to their highest allowed values on every wind layer.
    for (int32_t k = 0; k < WIND_CAPACITY; ++k) {
        WindAt(block, k)[WND_TURBULENCE] = WIND_TURBULENCE_MAX;
        WindAt(block, k)[WND_SHEAR] = WIND_SHEAR_MAX;
    }
    // A dew point equal to the temperature is the highest allowed. Layer 3's day temperature is 6,
    // as the dew point case below shows.
    StoreI16(TemperatureAt(block, 3) + TMP_DEW_POINT, LoadI16(TemperatureAt(block, 3) + TMP_DAY));
    return block;
}

TEST(WeatherCouldBe, EachFaultAloneIsFoundAndNamed) {
    struct Case {
        const char* Name;
        void (*Spoil)(WeatherBlock&);
        const char* Why;
    };
    // Each case pushes one field just past its limit on an otherwise edge-valued block. The
    // checker must reject it and name the field, the layer and both numbers.
    const Case cases[] = {
        {"temperature count below 0", [](WeatherBlock& b) { StoreI32(b.Bytes + OFS_TEMPERATURE_COUNT, -1); },
         "temperature count is -1, below 0"},
        {"wind count above capacity", [](WeatherBlock& b) { StoreI32(b.Bytes + OFS_WIND_COUNT, 25); },
         "wind count is 25, above 24"},
        {"cloud count above capacity", [](WeatherBlock& b) { StoreI32(b.Bytes + OFS_CLOUD_COUNT, 17); },
         "cloud count is 17, above 16"},
        {"upper visibility count",
         [](WeatherBlock& b) { StoreI32(b.Bytes + OFS_UPPER_VISIBILITY_COUNT, 13); },
         "upper visibility count is 13, above 12"},
        {"cover", [](WeatherBlock& b) { CloudAt(b, 3)[CLD_COVER] = 9; },
         "cloud cover of layer 3 is 9, above 8"},
        {"type", [](WeatherBlock& b) { CloudAt(b, 0)[CLD_TYPE] = 11; },
         "cloud type of layer 0 is 11, above 10"},
        {"cloud turbulence", [](WeatherBlock& b) { CloudAt(b, 15)[CLD_TURBULENCE] = 5; },
         "cloud turbulence of layer 15 is 5, above 4"},
        {"icing", [](WeatherBlock& b) { CloudAt(b, 1)[CLD_ICING] = 255; },
         "cloud icing of layer 1 is 255, above 4"},
        {"precipitation type", [](WeatherBlock& b) { CloudAt(b, 2)[CLD_PRECIP_TYPE] = 3; },
         "precipitation type of layer 2 is 3, above 2"},
        {"precipitation rate", [](WeatherBlock& b) { CloudAt(b, 2)[CLD_PRECIP_RATE] = 6; },
         "precipitation rate of layer 2 is 6, above 5"},
        {"top shape", [](WeatherBlock& b) { CloudAt(b, 4)[CLD_TOP_SHAPE] = 11; },
         "cloud top shape of layer 4 is 11, above 10"},
        {"base above top", [](WeatherBlock& b) { StoreU16(CloudAt(b, 5) + CLD_LOWER_ALTITUDE, 6001); },
         "cloud base of layer 5 is 6001, above its top 6000"},
        {"wind turbulence", [](WeatherBlock& b) { WindAt(b, 23)[WND_TURBULENCE] = 5; },
         "wind turbulence of layer 23 is 5, above 4"},
        {"wind shear", [](WeatherBlock& b) { WindAt(b, 0)[WND_SHEAR] = 4; },
         "wind shear of layer 0 is 4, above 3"},
        {"dew point above the temperature",
         [](WeatherBlock& b) {
             // One above layer 3's day temperature of 6, so the dew point becomes 7.
             StoreI16(TemperatureAt(b, 3) + TMP_DEW_POINT, LoadI16(TemperatureAt(b, 3) + TMP_DAY) + 1);
         },
         "dew point of layer 3 is 7, above its temperature 6"},
        {"clouds overlapping", [](WeatherBlock& b) { StoreU16(CloudAt(b, 6) + CLD_UPPER_ALTITUDE, 7001); },
         "cloud layers 6 and 7 overlap"},
    };
    char why[80];
    // The untouched edge block must pass and leave an empty reason.
    ASSERT_TRUE(WeatherCouldBe(EdgeBlock(), false, why, sizeof why)) << why;
    EXPECT_STREQ(why, "");
    for (const Case& c : cases) {
        WeatherBlock block = EdgeBlock();
        c.Spoil(block);
        EXPECT_FALSE(WeatherCouldBe(block, false, why, sizeof why)) << c.Name;
        EXPECT_STREQ(why, c.Why) << c.Name;
        // With no buffer and size 0, the checker must still reject the block.
        EXPECT_FALSE(WeatherCouldBe(block, false, nullptr, 0)) << c.Name;
    }
}

TEST(WeatherCouldBe, LayersBeyondTheCountsAreNotLookedAt) {
    WeatherBlock block = EdgeBlock();
    // Only two cloud layers and no wind layers are counted, so the bad values written just after
    // must be ignored.
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, 2);
    StoreI32(block.Bytes + OFS_WIND_COUNT, 0);
    CloudAt(block, 2)[CLD_COVER] = 200;
    WindAt(block, 0)[WND_SHEAR] = 200;
    EXPECT_TRUE(WeatherCouldBe(block, false, nullptr, 0));
}

TEST(WeatherCouldBe, OverlappingCloudsPassOnlyWhenAllowed) {
    WeatherBlock block = EdgeBlock();
    EXPECT_FALSE(BlockCloudsOverlap(block));                 // touching is not overlapping
    // Layers 1 to 8 start at 1000, 2000 and so on up to 8000, so a base of 1500 under layer 9's
    // top of 10000 overlaps every one of them.
    StoreU16(CloudAt(block, 9) + CLD_LOWER_ALTITUDE, 1500);  // reaches down over layers 1 to 8
    EXPECT_TRUE(BlockCloudsOverlap(block));
    EXPECT_FALSE(WeatherCouldBe(block, false, nullptr, 0));
    // The true flag allows overlap, so the same block passes.
    EXPECT_TRUE(WeatherCouldBe(block, true, nullptr, 0));
    // The reason is cut to the room given.
    char why[8];
    EXPECT_FALSE(WeatherCouldBe(block, false, why, sizeof why));
    EXPECT_STREQ(why, "cloud l");
}

}  // namespace
