// Unpacking walks the packed values once, in the file's order, and places each value straight
// at its normalised index: no copy of the field is made, so the store needs room for the field
// only. Complex packing's descriptions are checked whole (widths, lengths, bits) before the
// first value is read, so no group can run past the data; a value found out of range later
// refuses the file all the same.
#include "grib/grib_unpack.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "grib/grib_bits.h"

namespace {

bool Why(char* why, size_t whySize, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(why, whySize, format, arguments);
    va_end(arguments);
    return false;
}

// Walks the grid's points in the file's order and tells where each goes in the normalised
// order; points the bitmap leaves out get NaN on the way. Within a line of the file (a row,
// or a column when j is consecutive) the place moves by a fixed step, worked out per line.
class PointPlacer {
public:
    PointPlacer(const GribScan& scan, const uint8_t* bitmap, float* out) : Bitmap(bitmap), Out(out) {
        Columns = scan.Columns;
        Rows = scan.Rows;
        Points = scan.Columns * scan.Rows;
        ColumnsReversed = (scan.Mode & 0x80) != 0;  // the first point is the eastern one
        RowsNorthward = (scan.Mode & 0x40) != 0;    // the first row is the southern one
        AlongColumns = (scan.Mode & 0x20) != 0;     // points follow one another along a column
        Alternating = (scan.Mode & 0x10) != 0;      // every other line runs back
        LineLength = AlongColumns ? scan.Rows : scan.Columns;
        StartLine();
    }

    // The next point that has a value gets value; false when the grid has no point left.
    bool Put(float value) {
        if (Bitmap != nullptr) SkipAbsent();
        if (Next >= Points) return false;
        Out[At] = value;
        Advance();
        return true;
    }
    // Points after the last value (all out of the bitmap, when the counts agree).
    void Finish() {
        while (Next < Points) {
            Out[At] = std::numeric_limits<float>::quiet_NaN();
            ++Absent;
            Advance();
        }
    }
    uint32_t AbsentCount() const { return Absent; }

private:
    void SkipAbsent() {
        while (Next < Points && (Bitmap[Next >> 3] & (0x80u >> (Next & 7))) == 0) {
            Out[At] = std::numeric_limits<float>::quiet_NaN();
            ++Absent;
            Advance();
        }
    }
    // The place of the line's first point, and the step to the next.
    void StartLine() {
        const bool back = Alternating && (Line & 1) != 0;
        const uint32_t along = back ? LineLength - 1 : 0;
        const uint32_t i = AlongColumns ? Line : along;
        const uint32_t j = AlongColumns ? along : Line;
        const uint32_t column = ColumnsReversed ? Columns - 1 - i : i;
        const uint32_t row = RowsNorthward ? j : Rows - 1 - j;
        At = row * Columns + column;
        const bool forward = (AlongColumns ? RowsNorthward : !ColumnsReversed) != back;
        const uint32_t unit = AlongColumns ? Columns : 1;
        Step = forward ? unit : 0u - unit;  // unsigned: adding it wraps to the step back
    }
    void Advance() {
        ++Next;
        At += Step;
        if (++Position == LineLength) {
            Position = 0;
            ++Line;
            if (Next < Points) StartLine();
        }
    }

    const uint8_t* Bitmap;
    float* Out;
    uint32_t Columns = 0, Rows = 0, Points = 0, LineLength = 0;
    bool ColumnsReversed = false, RowsNorthward = false, AlongColumns = false, Alternating = false;
    uint32_t Next = 0;  // the point in the file's order
    uint32_t Line = 0, Position = 0;
    uint32_t At = 0, Step = 0;  // the point's place in the normalised order, and the step along its line
    uint32_t Absent = 0;
};

// Turns packed integers into values: (R + X * 2^E) / 10^D, refusing what a float cannot hold.
// Which integers give a value a float holds is worked out once per field, so that each value
// is checked by comparing integers.
struct Scaler {
    double Reference, Binary, Decimal;
    int64_t Largest;  // the largest |X| whose value a float holds; -1: none
    explicit Scaler(const GribPacking& packing)
        : Reference(packing.Reference),
          Binary(std::ldexp(1.0, packing.BinaryScale)),
          Decimal(std::pow(10.0, -packing.DecimalScale)),
          Largest(-1) {
        if (!std::isfinite(Binary) || !std::isfinite(Decimal)) return;
        // A little short of the largest float, so that rounding to float cannot overflow.
        const double room = 0.999 * FLT_MAX / Decimal - std::fabs(Reference);
        if (!(room >= 0)) return;
        const double largest = Binary > 0 ? room / Binary : INFINITY;
        Largest = largest >= 0x1p53 ? int64_t{1} << 53 : static_cast<int64_t>(largest);
    }
    bool Scale(int64_t packed, float& value) const {
        if (packed > Largest || packed < -Largest) return false;
        value = static_cast<float>((Reference + static_cast<double>(packed) * Binary) * Decimal);
        return true;
    }
};

// Whether every value that has one is the same, for a field packed with no bits per value.
struct SameValue {
    bool Watching;  // only a field packed with no bits per value can be constant
    bool Seen = false, Same = true;
    float First = 0;
    explicit SameValue(bool watching) : Watching(watching) {}
    void Add(float value) {
        if (!Watching) return;
        if (!Seen) {
            Seen = true;
            First = value;
        } else if (value != First) {
            Same = false;
        }
    }
};

bool UnpackSimple(const GribPacking& packing, PointPlacer& placer, const uint8_t* data, size_t dataSize,
                  SameValue& same, char* why, size_t whySize) {
    const uint64_t needed = GribPackedBytes(packing.ValueCount, packing.Bits);
    if (needed > dataSize)
        return Why(why, whySize, "%u values of %u bits need %llu bytes of data, the section holds %zu",
                   packing.ValueCount, packing.Bits, static_cast<unsigned long long>(needed), dataSize);
    const Scaler scaler(packing);
    GribBitReader values(data, dataSize, 0);
    for (uint32_t n = 0; n < packing.ValueCount; ++n) {
        float value = packing.Reference;
        // A constant: the service's encoder (g2c) writes it unscaled, and decoders read it so.
        if (packing.Bits > 0 && !scaler.Scale(values.Take(packing.Bits), value))
            return Why(why, whySize, "value %u is beyond what a float holds", n + 1);
        same.Add(value);
        if (!placer.Put(value)) return Why(why, whySize, "more values than points");
    }
    return true;
}

// A sign bit and a magnitude in count octets, as the first values and the minimum
// difference of spatial differencing are stored.
int64_t SignedOctets(const uint8_t* bytes, unsigned count) {
    uint64_t raw = 0;
    for (unsigned i = 0; i < count; ++i) raw = (raw << 8) | bytes[i];
    const uint64_t sign = uint64_t{1} << (8 * count - 1);
    const int64_t magnitude = static_cast<int64_t>(raw & (sign - 1));
    return (raw & sign) != 0 ? -magnitude : magnitude;
}

struct GroupLayout {
    int64_t FirstValues[2] = {0, 0};
    int64_t MinimumDifference = 0;
    uint64_t References = 0, Widths = 0, Lengths = 0, Values = 0;  // byte offsets in the data
};

// A group's width and length as the file describes them, in 64 bits: a reference near the top
// of its range plus a large packed number must not wrap round to a small one.
uint64_t GroupWidth(const GribPacking& packing, uint32_t packed) {
    return static_cast<uint64_t>(packing.WidthReference) + packed;
}
uint64_t GroupLength(const GribPacking& packing, uint32_t group, uint32_t scaled) {
    if (group + 1 == packing.GroupCount) return packing.LastGroupLength;
    return packing.LengthReference + static_cast<uint64_t>(scaled) * packing.LengthIncrement;
}

// Where the group descriptions lie, and whether the groups' widths, lengths and bits agree
// with the values and the bytes.
bool LayOutGroups(const GribPacking& packing, const uint8_t* data, size_t dataSize, GroupLayout& layout,
                  char* why, size_t whySize) {
    uint64_t at = 0;
    if (packing.SpatialOrder > 0) {
        const uint64_t extra = static_cast<uint64_t>(packing.SpatialOrder + 1) * packing.ExtraOctets;
        if (extra > dataSize)
            return Why(why, whySize, "the section holds %zu bytes, less than the %llu of the first values",
                       dataSize, static_cast<unsigned long long>(extra));
        for (unsigned k = 0; k < packing.SpatialOrder; ++k)
            layout.FirstValues[k] = SignedOctets(data + k * packing.ExtraOctets, packing.ExtraOctets);
        layout.MinimumDifference =
            SignedOctets(data + packing.SpatialOrder * packing.ExtraOctets, packing.ExtraOctets);
        at = extra;
    }
    const uint32_t groups = packing.GroupCount;
    layout.References = at;
    at += GribPackedBytes(groups, packing.Bits);
    layout.Widths = at;
    at += GribPackedBytes(groups, packing.WidthBits);
    layout.Lengths = at;
    at += GribPackedBytes(groups, packing.LengthBits);
    layout.Values = at;
    if (at > dataSize)
        return Why(why, whySize, "the descriptions of %u groups need %llu bytes, the section holds %zu",
                   groups, static_cast<unsigned long long>(at), dataSize);

    GribBitReader widths(data, dataSize, layout.Widths * 8);
    GribBitReader lengths(data, dataSize, layout.Lengths * 8);
    uint64_t valueCount = 0, valueBits = 0;
    for (uint32_t g = 0; g < groups; ++g) {
        const uint64_t width = GroupWidth(packing, widths.Take(packing.WidthBits));
        const uint64_t length = GroupLength(packing, g, lengths.Take(packing.LengthBits));
        if (width > 32)
            return Why(why, whySize, "group %u is %llu bits wide, over 32", g + 1,
                       static_cast<unsigned long long>(width));
        valueCount += length;
        if (valueCount > packing.ValueCount) break;
        valueBits += length * width;  // at most 2^32 values of 32 bits
    }
    if (valueCount != packing.ValueCount)
        return Why(why, whySize, "the lengths of the %u groups add up to %s%llu values, not %u", groups,
                   valueCount > packing.ValueCount ? "over " : "",
                   static_cast<unsigned long long>(valueCount), packing.ValueCount);
    if (valueBits > (dataSize - layout.Values) * 8)
        return Why(why, whySize,
                   "the groups' values need %llu bytes, the section holds %llu after their descriptions",
                   static_cast<unsigned long long>((valueBits + 7) / 8),
                   static_cast<unsigned long long>(dataSize - layout.Values));
    return true;
}

// Spatial differencing packed each value as its difference from the values before it (less
// the smallest difference); undoing it runs over the values that are not missing only.
class Undifferencer {
public:
    Undifferencer(uint8_t order, const GroupLayout& layout)
        : Order(order),
          First{layout.FirstValues[0], layout.FirstValues[1]},
          Minimum(layout.MinimumDifference) {}

    // False when the values run out of the range a double tells exactly: no real field does.
    bool Next(int64_t packed, int64_t& value) {
        if (Order == 0) {
            value = packed;
            return true;
        }
        if (Seen < Order) {
            value = First[Seen];  // the packed value there only holds the place
        } else if (Order == 1) {
            value = packed + Minimum + Previous;
        } else {
            value = packed + Minimum + 2 * Previous - BeforePrevious;
        }
        ++Seen;
        BeforePrevious = Previous;
        Previous = value;
        constexpr int64_t LIMIT = int64_t{1} << 53;
        return value <= LIMIT && value >= -LIMIT;
    }

private:
    uint8_t Order;
    int64_t First[2];
    int64_t Minimum;
    uint32_t Seen = 0;
    int64_t Previous = 0, BeforePrevious = 0;
};

bool UnpackComplex(const GribPacking& packing, PointPlacer& placer, const uint8_t* data, size_t dataSize,
                   SameValue& same, uint32_t& packedMissing, char* why, size_t whySize) {
    if (packing.GroupCount == 0) {  // a constant field (the reader let no other through)
        // Its reference value unscaled, as in simple packing: g2c reads it so (ecCodes alone
        // divides it by 10^D here, and not in simple packing).
        const float value = packing.Reference;
        for (uint32_t n = 0; n < packing.ValueCount; ++n) {
            same.Add(value);
            if (!placer.Put(value)) return Why(why, whySize, "more values than points");
        }
        return true;
    }
    GroupLayout layout;
    if (!LayOutGroups(packing, data, dataSize, layout, why, whySize)) return false;

    const Scaler scaler(packing);
    Undifferencer undifferencer(packing.SpatialOrder, layout);
    const uint8_t management = packing.MissingManagement;
    // A group of width 0 is all missing when its reference is all ones (or, secondary, all
    // ones less one); in a wider group a value of all ones (less one) is missing.
    const uint64_t allOnesReference = (uint64_t{1} << packing.Bits) - 1;

    GribBitReader references(data, dataSize, layout.References * 8);
    GribBitReader widths(data, dataSize, layout.Widths * 8);
    GribBitReader lengths(data, dataSize, layout.Lengths * 8);
    GribBitReader values(data, dataSize, layout.Values * 8);
    const float missing = std::numeric_limits<float>::quiet_NaN();
    for (uint32_t g = 0; g < packing.GroupCount; ++g) {
        const uint32_t reference = references.Take(packing.Bits);
        // As checked by LayOutGroups: 32 bits wide at most, no longer than the values.
        const auto width = static_cast<uint32_t>(GroupWidth(packing, widths.Take(packing.WidthBits)));
        const auto length = static_cast<uint32_t>(GroupLength(packing, g, lengths.Take(packing.LengthBits)));
        const uint64_t allOnes = width == 0 ? allOnesReference : (uint64_t{1} << width) - 1;
        const uint64_t primary = management >= 1 ? allOnes : UINT64_MAX;
        const uint64_t secondary = management == 2 && allOnes > 0 ? allOnes - 1 : UINT64_MAX;
        for (uint32_t k = 0; k < length; ++k) {
            const uint32_t packed = values.Take(width);
            const uint64_t code = width == 0 ? reference : packed;
            float value = missing;
            if (code == primary || code == secondary) {
                ++packedMissing;
            } else {
                int64_t whole;
                if (!undifferencer.Next(static_cast<int64_t>(reference) + packed, whole))
                    return Why(why, whySize, "the spatial differences run out of range in group %u", g + 1);
                if (!scaler.Scale(whole, value))
                    return Why(why, whySize, "a value of group %u is beyond what a float holds", g + 1);
                same.Add(value);
            }
            if (!placer.Put(value)) return Why(why, whySize, "more values than points");
        }
    }
    if (references.Failed || widths.Failed || lengths.Failed || values.Failed)
        return Why(why, whySize, "the groups run past the end of the section");
    return true;
}

}  // namespace

bool GribUnpack(const GribPacking& packing, const GribScan& scan, const uint8_t* bitmap, const uint8_t* data,
                size_t dataSize, float* out, GribUnpacked& result, char* why, size_t whySize) {
    result = GribUnpacked{};
    PointPlacer placer(scan, bitmap, out);
    SameValue same(packing.Bits == 0);
    uint32_t packedMissing = 0;
    const bool unpacked =
        packing.Template == 0
            ? UnpackSimple(packing, placer, data, dataSize, same, why, whySize)
            : UnpackComplex(packing, placer, data, dataSize, same, packedMissing, why, whySize);
    if (!unpacked) return false;
    placer.Finish();
    result.Missing = placer.AbsentCount() + packedMissing;
    result.Constant = packing.Bits == 0 && same.Same;
    return true;
}
