// Arbitrary bytes as a report. Whatever they decode to is merged into a calm block (its
// elevation from the first two bytes), and that block must come out of the encoder as a
// report the decoder reads without a warning; read back once, the block is a fixed point:
// written and read again, it stays byte for byte the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "weather/metar.h"

namespace {

void ReadBack(const WeatherBlock& block, WeatherBlock* out) {
    char text[METAR_TEXT_SIZE];
    if (!MetarEncode(block, MetarTime{26, 21, 50}, text, sizeof text)) std::abort();
    MetarReport report;
    if (!MetarDecode(text, std::strlen(text), &report) || report.WarningCount != 0) std::abort();
    *out = block;
    MetarApply(report, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t elevationFeet = 0;
    if (size >= 2) {
        elevationFeet = static_cast<int16_t>(data[0] | (data[1] << 8));
        data += 2;
        size -= 2;
    }
    MetarReport report;
    MetarDecode(reinterpret_cast<const char*>(data), size, &report);
    if (report.WarningCount > METAR_MAX_WARNINGS || report.CloudCount > METAR_MAX_CLOUDS ||
        report.WeatherCount > METAR_MAX_WEATHER)
        std::abort();

    WeatherBlock block;
    MetarDefaultBlock(report.Station, elevationFeet, &block);
    MetarApply(report, &block);

    WeatherBlock once, twice;
    ReadBack(block, &once);
    ReadBack(once, &twice);
    if (std::memcmp(&once, &twice, sizeof once) != 0) std::abort();
    return 0;
}
