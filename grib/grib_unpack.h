// The data section of one field, unpacked into the normalised order of its grid: what the
// reader has checked in the sections before (counts, widths of the template's numbers)
// comes in a GribPacking, the packed bytes and the bitmap as they lie in the file.
#pragma once

#include <cstddef>
#include <cstdint>

// The data representation of a field (template 5.0, 5.2 or 5.3) as the file gives it.
struct GribPacking {
    uint16_t Template;    // 0, 2 or 3
    uint32_t ValueCount;  // values packed: the grid's points, or those the bitmap marks
    float Reference;
    int16_t BinaryScale, DecimalScale;
    uint8_t Bits;  // per value (simple) or per group reference (complex), 0 to 32
    // Complex packing only.
    uint8_t MissingManagement;  // 0, 1 or 2
    uint32_t GroupCount;
    uint8_t WidthReference, WidthBits;
    uint32_t LengthReference;
    uint8_t LengthIncrement;
    uint32_t LastGroupLength;
    uint8_t LengthBits;
    uint8_t SpatialOrder;  // 0, or 1 or 2 with template 3
    uint8_t ExtraOctets;   // the octets of each first value and of the minimum difference, 1 to 4
};

// The order the file gives the grid's points in.
struct GribScan {
    uint32_t Columns, Rows;  // Ni, Nj
    uint8_t Mode;            // the scanning mode's flags, the last four 0
};

struct GribUnpacked {
    uint32_t Missing;  // points left NaN: out of the bitmap or packed as missing
    bool Constant;     // no bits per value and one value at every point that has one
};

// Writes Columns x Rows values to out, rows south to north and columns west to east. bitmap
// is nullptr, or holds a bit for every point with ValueCount of them set. False when the data
// cannot be unpacked as described: why tells it, without the message and section.
bool GribUnpack(const GribPacking& packing, const GribScan& scan, const uint8_t* bitmap, const uint8_t* data,
                size_t dataSize, float* out, GribUnpacked& result, char* why, size_t whySize);
