// Hand-built GRIB2 messages for the reader's tests: small grids whose packed integers the test
// chooses, so that every expected value can be worked out by hand, and whose sections the
// test can find (SectionAt) to cut or corrupt. Numbers are laid out as the format lays them:
// big-endian, signed ones as a sign bit and a magnitude, packed values most significant bit
// first. Only what a test sets is written; the rest is the usual (NCEP, 2026-12-13 12Z +3 h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "grib/grib.h"

// A regular latitude/longitude grid, angles in millionths of a degree as the file holds them.
struct TestGrid {
    uint32_t Columns = 3, Rows = 2;
    int32_t FirstLat = 46000000, FirstLon = 10000000;  // the first point in the file's order
    int32_t LastLat = 45000000, LastLon = 12000000;
    uint32_t DeltaLon = 1000000, DeltaLat = 1000000;
    uint8_t ScanMode = 0x00;
    uint8_t ResolutionFlags = 0x30;  // both steps given
    uint16_t Template = 0;
    uint32_t PointCount = 0;  // 0: Columns x Rows
};

struct TestProduct {
    uint16_t Template = 0;
    uint8_t Category = 0, Number = 0;  // TMP
    uint8_t LevelType = 100;
    uint8_t LevelScale = 0;  // as the file holds it: 0x81 is -1
    uint32_t Level = 85000;
    uint8_t TimeUnit = 1;
    int32_t Forecast = 3;
};

// One group of complex packing: its reference, its width and its packed values.
struct TestGroup {
    uint32_t Reference;
    uint8_t Width;
    std::vector<uint32_t> Values;
};

struct TestPacking {
    uint16_t Template = 0;  // 0 simple, 2 complex, 3 complex with spatial differencing
    float Reference = 0;
    int16_t BinaryScale = 0, DecimalScale = 0;
    uint8_t Bits = 8;
    std::vector<uint32_t> Values;  // simple packing: the packed integers
    std::vector<TestGroup> Groups;
    uint8_t MissingManagement = 0;
    uint8_t SpatialOrder = 0;
    uint8_t ExtraOctets = 2;
    int32_t FirstValues[2] = {0, 0};
    int32_t MinimumDifference = 0;
    int64_t ValueCount = -1;  // -1: as many as are packed
};

struct TestBitmap {
    uint8_t Indicator = 255;
    std::vector<bool> Present;  // indicator 0: one per point, in the file's order
};

class GribBuilder {
public:
    explicit GribBuilder(uint8_t discipline = 0, uint8_t edition = 2);

    GribBuilder& Identification(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute);
    GribBuilder& Local(size_t bytes);  // section 2
    GribBuilder& Grid(const TestGrid& grid);
    // Sections 4 to 7 of one field.
    GribBuilder& Field(const TestProduct& product, const TestPacking& packing, const TestBitmap& bitmap = {});
    // Any section as given: its length and number are put in front of body.
    GribBuilder& RawSection(uint8_t number, const std::vector<uint8_t>& body);
    // The message with its length and "7777".
    std::vector<uint8_t> Finish();

    // Where the occurrence-th section of that number begins in the message (0 for section 0,
    // the message's length - 4 for section 8).
    size_t SectionAt(unsigned number, unsigned occurrence = 0) const;

private:
    void BeginSection(uint8_t number);
    void EndSection();
    void Data(const TestPacking& packing);

    std::vector<uint8_t> Bytes;
    std::vector<std::pair<unsigned, size_t>> Sections;
    size_t Open = 0;
    bool Identified = false;
};

// The usual field: 3 x 2 points, simple packing of the integers 0..5 into 8 bits.
TestPacking SimplePacking(std::vector<uint32_t> values, float reference = 0, int16_t binary = 0,
                          int16_t decimal = 0, uint8_t bits = 8);

// Big-endian numbers into a message (to corrupt one in place).
void PutUnsigned(std::vector<uint8_t>& bytes, size_t at, uint64_t value, unsigned octets);

// Files of several messages.
std::vector<uint8_t> Concatenate(const std::vector<std::vector<uint8_t>>& messages);

// One store for a test program, read into by ReadFile.
GribStore& TestStore();
bool ReadFile(const std::vector<uint8_t>& file);
// A field's values as read, rows south to north.
std::vector<float> FieldValues(const GribField& field);
