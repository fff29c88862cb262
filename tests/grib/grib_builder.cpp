/*
 * Builds GRIB2 messages byte by byte in one growing vector. The constructor writes the 16-byte
 * indicator with a zero length. Each section method opens its section with BeginSection, appends
 * its octets and closes it with EndSection, which fills in the 4-byte length. Finish appends
 * "7777" and the total length. Every section's number and start offset is recorded as it is
 * opened, so SectionAt can point tests at bytes to corrupt. Complex packing describes its groups
 * in section 5 and writes them in section 7, and both are laid out from one ShapeOf result. The
 * helpers at the end send every read into one shared store.
 */
#include "tests/grib/grib_builder.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes the low `octets` bytes of value, most significant first; higher bits are dropped. For
// example, (0x1234, 2) appends 0x12 then 0x34.
void Append(std::vector<uint8_t>& bytes, uint64_t value, unsigned octets) {
    for (unsigned i = octets; i-- > 0;) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A sign bit and a magnitude.
void AppendSigned(std::vector<uint8_t>& bytes, int64_t value, unsigned octets) {
    // With no octets there is no room for even the sign bit, so nothing is written; order-0
    // packing relies on this when it asks for 0 extra octets.
    if (octets == 0) return;
    // The top bit of the field, e.g. 0x80000000 for 4 octets; a negative value is written as this
    // bit ORed with its magnitude, so -3 in 2 octets is 0x8003.
    const uint64_t sign = uint64_t{1} << (8 * octets - 1);
    Append(bytes, value < 0 ? sign | static_cast<uint64_t>(-value) : static_cast<uint64_t>(value), octets);
}

// Copies the float's IEEE bits into an integer with memcpy and writes them big-endian, as section
// 5 holds the reference value.
void AppendFloat(std::vector<uint8_t>& bytes, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Append(bytes, bits, 4);
}

// Packs values of any width into the shared byte vector, most significant bit first, starting a
// new zeroed byte whenever the previous one is full. It can be interleaved with direct appends
// only while Used is 0.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& bytes) : Bytes(bytes) {}
    void Put(uint64_t value, unsigned width) {
        for (unsigned i = width; i-- > 0;) {
            // A new byte is pushed only when a bit is about to be written, so Put with width 0
            // adds nothing; e.g. Put(5, 3) on a fresh writer pushes one byte and leaves it 0xA0
            // with Used 3.
            if (Used == 0) Bytes.push_back(0);
            if ((value >> i) & 1) Bytes.back() |= static_cast<uint8_t>(0x80 >> Used);
            Used = (Used + 1) % 8;
        }
    }
    // Makes the next Put start a fresh byte. The unused low bits of the current byte stay 0
    // because every byte is pushed as 0.
    void Pad() { Used = 0; }

private:
    std::vector<uint8_t>& Bytes;
    unsigned Used = 0;
};

// The fewest bits that hold value: 0 gives 0, 1 gives 1, 3 gives 2, 5 gives 3.
unsigned BitsFor(uint64_t value) {
    unsigned bits = 0;
    while (value >> bits) ++bits;
    return bits;
}

// The references and bit counts the groups' widths and lengths are written with. The last
// group's length is given apart, so it counts here only when it is the only one.
struct GroupShape {
    uint8_t WidthReference = 0, WidthBits = 0;
    uint32_t LengthReference = 0;
    uint8_t LengthBits = 0;
};

// For groups of widths 0, 3 and 1 holding 2, 3 and 1 values: widths give reference 0 and
// BitsFor(3) = 2 bits; the first two lengths give reference 2 and BitsFor(1) = 1 bit.
GroupShape ShapeOf(const std::vector<TestGroup>& groups) {
    GroupShape shape;
    // No groups leaves every reference and bit count at 0.
    if (groups.empty()) return shape;
    uint8_t minWidth = 255, maxWidth = 0;
    uint32_t minLength = UINT32_MAX, maxLength = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        minWidth = std::min(minWidth, groups[g].Width);
        maxWidth = std::max(maxWidth, groups[g].Width);
        const uint32_t length = static_cast<uint32_t>(groups[g].Values.size());
        // The last group's length is skipped unless it is the only group, matching what Data
        // writes and the separate last length in section 5.
        if (g + 1 < groups.size() || groups.size() == 1) {
            minLength = std::min(minLength, length);
            maxLength = std::max(maxLength, length);
        }
    }
    shape.WidthReference = minWidth;
    shape.WidthBits = static_cast<uint8_t>(BitsFor(maxWidth - minWidth));
    shape.LengthReference = minLength;
    shape.LengthBits = static_cast<uint8_t>(BitsFor(maxLength - minLength));
    return shape;
}

}  // namespace

GribBuilder::GribBuilder(uint8_t discipline, uint8_t edition) {
    // "GRIB", two reserved octets, the discipline and the edition; the 8-byte total length
    // follows.
    const uint8_t head[8] = {'G', 'R', 'I', 'B', 0, 0, discipline, edition};
    Bytes.assign(head, head + 8);
    Append(Bytes, 0, 8);  // the length, set by Finish
    // Section 0 is recorded at offset 0 so SectionAt(0) returns the message's start.
    Sections.push_back({0, 0});
}

void GribBuilder::BeginSection(uint8_t number) {
    // A message whose first section past 1 is begun without an earlier Identification gets the
    // default section 1 here. Identification sets Identified before calling BeginSection(1), so
    // this call does not recurse.
    if (number >= 2 && number != 8 && !Identified) Identification(2026, 12, 13, 12, 0);
    // Only one section is open at a time; Open is the offset EndSection measures from.
    Open = Bytes.size();
    Sections.push_back({number, Open});
    Append(Bytes, 0, 4);
    Bytes.push_back(number);
}

void GribBuilder::EndSection() {
    // The length counts the section's own 5-byte header, so a section with a 3-byte body is 8
    // long.
    const size_t length = Bytes.size() - Open;
    for (unsigned i = 0; i < 4; ++i) Bytes[Open + i] = static_cast<uint8_t>(length >> (8 * (3 - i)));
}

GribBuilder& GribBuilder::Identification(uint16_t year, uint8_t month, uint8_t day, uint8_t hour,
                                         uint8_t minute) {
    // Set before BeginSection(1), which would otherwise insert a second identification section.
    Identified = true;
    // The section comes to 21 bytes (5 of header and 16 of body); the read test relies on this
    // when it erases section 1.
    BeginSection(1);
    Append(Bytes, 7, 2);  // NCEP
    Append(Bytes, 0, 2);
    Bytes.push_back(2);  // master tables
    Bytes.push_back(1);
    Bytes.push_back(1);  // start of forecast
    Append(Bytes, year, 2);
    for (uint8_t b : {month, day, hour, minute, uint8_t{0}, uint8_t{0}, uint8_t{1}}) Bytes.push_back(b);
    EndSection();
    return *this;
}

GribBuilder& GribBuilder::Local(size_t bytes) {
    BeginSection(2);
    // The filler byte only gives the section a body of the requested size.
    Bytes.insert(Bytes.end(), bytes, 0x5A);
    EndSection();
    return *this;
}

GribBuilder& GribBuilder::Grid(const TestGrid& g) {
    BeginSection(3);
    Bytes.push_back(0);
    // A nonzero PointCount is written as given, so a test can make it disagree with Columns x
    // Rows.
    Append(Bytes, g.PointCount != 0 ? g.PointCount : g.Columns * g.Rows, 4);
    Bytes.push_back(0);
    Bytes.push_back(0);
    Append(Bytes, g.Template, 2);
    Bytes.push_back(6);  // a sphere of 6 371 229 m
    Bytes.push_back(0);
    Append(Bytes, 0, 4);
    Bytes.push_back(0);
    Append(Bytes, 0, 4);
    Bytes.push_back(0);
    Append(Bytes, 0, 4);
    Append(Bytes, g.Columns, 4);
    Append(Bytes, g.Rows, 4);
    Append(Bytes, 0, 4);           // basic angle: millionths of a degree
    Append(Bytes, 0xFFFFFFFF, 4);  // subdivisions missing
    // Latitudes and longitudes are signed in sign-magnitude form, so a longitude of -2 degrees is
    // written as 0x80000000 | 2000000.
    AppendSigned(Bytes, g.FirstLat, 4);
    AppendSigned(Bytes, g.FirstLon, 4);
    Bytes.push_back(g.ResolutionFlags);
    AppendSigned(Bytes, g.LastLat, 4);
    AppendSigned(Bytes, g.LastLon, 4);
    Append(Bytes, g.DeltaLon, 4);
    Append(Bytes, g.DeltaLat, 4);
    Bytes.push_back(g.ScanMode);
    EndSection();
    return *this;
}

GribBuilder& GribBuilder::Field(const TestProduct& p, const TestPacking& packing, const TestBitmap& bitmap) {
    BeginSection(4);
    Append(Bytes, 0, 2);
    Append(Bytes, p.Template, 2);
    Bytes.push_back(p.Category);
    Bytes.push_back(p.Number);
    Bytes.push_back(2);  // forecast
    Bytes.push_back(0);
    Bytes.push_back(96);
    Append(Bytes, 0, 2);
    Bytes.push_back(0);
    Bytes.push_back(p.TimeUnit);
    // The forecast is sign-magnitude too, letting tests give negative lead times.
    AppendSigned(Bytes, p.Forecast, 4);
    Bytes.push_back(p.LevelType);
    Bytes.push_back(p.LevelScale);
    Append(Bytes, p.Level, 4);
    Bytes.push_back(255);
    Bytes.push_back(0);
    Append(Bytes, 0, 4);
    EndSection();

    // Simple packing counts its values. Other templates count every value in every group,
    // including the place holders that spatial differencing puts ahead of the differences.
    uint64_t packed = packing.Values.size();
    if (packing.Template != 0) {
        packed = 0;
        for (const TestGroup& group : packing.Groups) packed += group.Values.size();
    }
    BeginSection(5);
    // A non-negative ValueCount overrides the count, as constant fields (no packed values) and
    // deliberately short data need.
    Append(Bytes, packing.ValueCount >= 0 ? static_cast<uint64_t>(packing.ValueCount) : packed, 4);
    Append(Bytes, packing.Template, 2);
    AppendFloat(Bytes, packing.Reference);
    AppendSigned(Bytes, packing.BinaryScale, 2);
    AppendSigned(Bytes, packing.DecimalScale, 2);
    Bytes.push_back(packing.Bits);
    Bytes.push_back(0);
    // The group description octets are written only for templates 2 and 3; any other template gets
    // just the common part, which is enough for tests expecting refusal.
    if (packing.Template == 2 || packing.Template == 3) {
        const std::vector<TestGroup>& groups = packing.Groups;
        const GroupShape shape = ShapeOf(groups);
        Bytes.push_back(1);  // general group splitting
        Bytes.push_back(packing.MissingManagement);
        Append(Bytes, 0, 4);
        Append(Bytes, 0, 4);
        // Groups are written in section 7 in this order; the count here must match that list.
        Append(Bytes, groups.size(), 4);
        Bytes.push_back(shape.WidthReference);
        Bytes.push_back(shape.WidthBits);
        Append(Bytes, shape.LengthReference, 4);
        // Lengths go up by 1 per unit, so each group's stored length is its value count less
        // LengthReference.
        Bytes.push_back(1);
        // The last group's actual length; Data writes 0 in its slot unless it is the only group.
        Append(Bytes, groups.empty() ? 0 : groups.back().Values.size(), 4);
        Bytes.push_back(shape.LengthBits);
        if (packing.Template == 3) {
            Bytes.push_back(packing.SpatialOrder);
            Bytes.push_back(packing.ExtraOctets);
        }
    }
    EndSection();

    BeginSection(6);
    Bytes.push_back(bitmap.Indicator);
    // Only indicator 0 carries bits, one per point, packed MSB first and zero-padded to a byte; 6
    // points take one byte. Other indicators (254, 255, 7 in the tests) write no bits.
    if (bitmap.Indicator == 0) {
        BitWriter bits(Bytes);
        for (bool present : bitmap.Present) bits.Put(present ? 1 : 0, 1);
    }
    EndSection();

    BeginSection(7);
    Data(packing);
    EndSection();
    return *this;
}

void GribBuilder::Data(const TestPacking& packing) {
    BitWriter bits(Bytes);
    // Simple packing: values back to back in Bits bits each, e.g. six 13-bit values take 78 bits,
    // so 10 bytes.
    if (packing.Template == 0) {
        for (uint32_t value : packing.Values) bits.Put(value, packing.Bits);
        return;
    }
    // These are plain byte appends into the vector the BitWriter also writes to; it is safe here
    // because the writer has not yet written anything. Orders past 2 write zeros for the extra
    // first values.
    if (packing.Template == 3 && packing.SpatialOrder > 0) {
        for (unsigned k = 0; k < packing.SpatialOrder; ++k)  // (an order past 2 only to be refused)
            AppendSigned(Bytes, k < 2 ? packing.FirstValues[k] : 0, packing.ExtraOctets);
        AppendSigned(Bytes, packing.MinimumDifference, packing.ExtraOctets);
    }
    const std::vector<TestGroup>& groups = packing.Groups;
    const GroupShape shape = ShapeOf(groups);
    // The group references use the field's Bits. Each of the three description lists ends on a
    // byte boundary, which the Pad calls give.
    for (const TestGroup& g : groups) bits.Put(g.Reference, packing.Bits);
    bits.Pad();
    // Widths are stored less WidthReference in WidthBits bits; with WidthBits 0 all groups share
    // the reference width and nothing is written.
    for (const TestGroup& g : groups) bits.Put(g.Width - shape.WidthReference, shape.WidthBits);
    bits.Pad();
    for (size_t g = 0; g < groups.size(); ++g) {
        const uint32_t length = static_cast<uint32_t>(groups[g].Values.size());
        const bool given = g + 1 < groups.size() || groups.size() == 1;
        // The last of several groups gets 0 here, since section 5 holds its length.
        bits.Put(given ? length - shape.LengthReference : 0, shape.LengthBits);
    }
    bits.Pad();
    for (const TestGroup& g : groups)
        for (uint32_t value : g.Values) bits.Put(value, g.Width);
}

GribBuilder& GribBuilder::RawSection(uint8_t number, const std::vector<uint8_t>& body) {
    BeginSection(number);
    Bytes.insert(Bytes.end(), body.begin(), body.end());
    EndSection();
    return *this;
}

std::vector<uint8_t> GribBuilder::Finish() {
    // Section 8 is recorded at the offset of "7777", so SectionAt(8) is the total length less 4.
    Sections.push_back({8, Bytes.size()});
    Bytes.insert(Bytes.end(), {'7', '7', '7', '7'});
    // Overwrites the zero length the constructor left at byte 8. The builder keeps its bytes and
    // sections, so SectionAt still works after Finish.
    PutUnsigned(Bytes, 8, Bytes.size(), 8);
    return Bytes;
}

size_t GribBuilder::SectionAt(unsigned number, unsigned occurrence) const {
    for (const auto& section : Sections)
        if (section.first == number && occurrence-- == 0) return section.second;
    return SIZE_MAX;
}

TestPacking SimplePacking(std::vector<uint32_t> values, float reference, int16_t binary, int16_t decimal,
                          uint8_t bits) {
    TestPacking packing;
    packing.Values = std::move(values);
    packing.Reference = reference;
    packing.BinaryScale = binary;
    packing.DecimalScale = decimal;
    packing.Bits = bits;
    return packing;
}

// Overwrites bytes [at, at + octets) big-endian without growing the vector, so the caller must
// keep the range inside it.
void PutUnsigned(std::vector<uint8_t>& bytes, size_t at, uint64_t value, unsigned octets) {
    for (unsigned i = 0; i < octets; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * (octets - 1 - i)));
}

std::vector<uint8_t> Concatenate(const std::vector<std::vector<uint8_t>>& messages) {
    std::vector<uint8_t> file;
    for (const auto& m : messages) file.insert(file.end(), m.begin(), m.end());
    return file;
}

GribStore& TestStore() {
    // Built once and never freed. Each ReadFile refills it, so a field reference taken from an
    // earlier read sees the later read's contents.
    static GribStore* store = new GribStore();  // megabytes: not on the stack
    return *store;
}

bool ReadFile(const std::vector<uint8_t>& file) { return GribRead(file.data(), file.size(), TestStore()); }

// Copies the ValueCount floats that belong to the field, starting at its FirstValue, from the
// store's shared value array.
std::vector<float> FieldValues(const GribField& field) {
    const GribStore& store = TestStore();
    return std::vector<float>(store.Values + field.FirstValue,
                              store.Values + field.FirstValue + field.ValueCount);
}
