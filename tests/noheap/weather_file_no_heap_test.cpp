// Reading and writing a weather file needs no heap: the window opens and saves files
// with buffers it owns. Global operator new is replaced in this test program to count
// allocations while a file is read or written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "display/row_format.h"
#include "tests/noheap/allocation_counter.h"
#include "weather/weather_file.h"

namespace {

bool CellText(const WeatherBlock& block, WeatherFileSection section, int32_t row, int32_t column, char* out,
              size_t outSize) {
    const ListKind kind = section == WFILE_SECTION_CLOUD ? LIST_CLOUD : LIST_TEMPERATURE;
    const RunwayBuffer runways{};
    const StationRequest request{};
    return FormatCell(block, runways, request, kind, row, column, out, outSize);
}

TEST(WeatherFileNoHeap, ReadingAndWritingAFullBlockAllocateNothing) {
    static WeatherBlock block;
    for (uint32_t i = 0; i < WEATHER_BLOCK_SIZE; ++i) block.Bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    for (const WeatherFileList& list : WEATHER_FILE_LISTS)
        StoreI32(block.Bytes + list.CountOffset, list.Capacity / 2);
    const WeatherFileSource source{WEATHER_SOURCE_LOCATION, {}, 47.25, -122.5};
    static char text[WEATHER_FILE_TEXT_CAPACITY];
    static WeatherFileReport report;
    static WeatherBlock back;
    WeatherFileSource backSource{};
    char message[WEATHER_FILE_MESSAGE_SIZE];
    size_t length = 0;
    bool written = false, read = false, refused = false;

    {
        AllocationWindow window;
        written =
            WriteWeatherFile(block, source, CellText, text, sizeof text, length, message, sizeof message);
        read = ReadWeatherFile(text, length, back, backSource, report);
        std::strstr(text, "\nqnh = ")[1] = '%';  // a bad key: its message is made without the heap too
        refused = !ReadWeatherFile(text, length, back, backSource, report);
    }

    EXPECT_TRUE(written);
    EXPECT_TRUE(read);
    EXPECT_TRUE(refused);
    EXPECT_EQ(
        std::memcmp(back.Bytes + WEATHER_BODY_OFFSET, block.Bytes + WEATHER_BODY_OFFSET, WEATHER_BODY_SIZE),
        0);
    EXPECT_EQ(Allocations, 0);
}

}  // namespace
