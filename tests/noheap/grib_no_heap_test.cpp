// Reading a GRIB2 file needs no heap: the reader writes into the caller's store, and its
// error text into the store too. Global operator new is replaced in this test program to
// count allocations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "grib/grib.h"
#include "tests/noheap/allocation_counter.h"

namespace {

std::vector<uint8_t> ServiceAnswer() {
    const std::string file = __FILE__;
    const std::string tail = "noheap/grib_no_heap_test.cpp";
    const std::string path = file.substr(0, file.size() - tail.size()) + "grib/fixtures/gfs-like.grib2";
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(f);
    }
    return bytes;
}

TEST(GribNoHeap, ReadingRefusingInterpolatingAndListingAllocateNothing) {
    static GribStore store;
    std::vector<uint8_t> bytes = ServiceAnswer();
    ASSERT_GT(bytes.size(), 10000u);
    bool read = false, refused = false, inside = false;
    double value = 0;
    char line[256];
    {
        AllocationWindow window;
        read = GribRead(bytes.data(), bytes.size(), store);
        inside = GribInterpolate(store, store.Fields[7], 47.1, -1.3, value);
        GribFieldText(store.Fields[7], line, sizeof line);
        refused = !GribRead(bytes.data(), bytes.size() - 1, store);
    }
    EXPECT_EQ(Allocations, 0);
    EXPECT_TRUE(read);
    EXPECT_TRUE(inside);
    EXPECT_TRUE(refused);
    EXPECT_NE(std::string(store.Error).find("message 55"), std::string::npos) << store.Error;
}

}  // namespace
