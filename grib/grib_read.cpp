// Reading a file message by message and each message section by section. Every length is
// checked against what holds it before anything inside is read: a message against the file,
// a section against its message, a template's numbers against their section. Sections 3 to 7
// may repeat within a message (several fields sharing what they do not repeat); the fields
// are read as they complete, and the file is refused whole at the first fault.
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "grib/grib.h"
#include "grib/grib_bits.h"
#include "grib/grib_unpack.h"

namespace {

constexpr uint32_t ALL_ONES = 0xFFFFFFFFu;  // a four-octet number the file left missing
// Section 0 is 16 bytes: "GRIB", the discipline at byte 6, the edition at byte 7 and an
// eight-octet message length at bytes 8 to 15, as ReadMessage reads them. Section 8 is the four
// bytes "7777" that close every message.
constexpr size_t SECTION_0_SIZE = 16;
constexpr size_t SECTION_8_SIZE = 4;

// Gives the error text when ReadGrid refuses a grid template; it is called only for a number other
// than 0, so 0 needs no name.
const char* GridTemplateName(uint16_t number) {
    switch (number) {
        case 1:
            return "rotated latitude/longitude";
        case 2:
            return "stretched latitude/longitude";
        case 10:
            return "Mercator";
        case 20:
            return "polar stereographic";
        case 30:
            return "Lambert conformal";
        case 40:
            return "Gaussian";
        case 90:
            return "space view";
        default:
            return "not a regular latitude/longitude grid";
    }
}

// Gives the error text when ReadProduct refuses a product template other than 4.0.
const char* ProductTemplateName(uint16_t number) {
    switch (number) {
        case 1:
            return "ensemble member";
        case 2:
            return "derived from an ensemble";
        case 8:
            return "statistics over a time interval";
        case 11:
            return "ensemble member over a time interval";
        case 15:
            return "statistics over an area";
        default:
            return "not a field at a point in time";
    }
}

// Gives the error text when ReadRepresentation refuses a data representation template other than
// 0, 2 or 3.
const char* PackingTemplateName(uint16_t number) {
    switch (number) {
        case 1:
            return "matrix values";
        case 4:
            return "IEEE floating point";
        case 40:
            return "JPEG 2000";
        case 41:
            return "PNG";
        case 42:
            return "CCSDS";
        case 50:
            return "spectral, simple packing";
        case 51:
            return "spherical harmonics, complex packing";
        case 61:
            return "simple packing with logarithm pre-processing";
        case 200:
            return "run length";
        default:
            return "not simple or complex packing";
    }
}

// Called only after HoursPerUnit returned 0, so it names the units of no fixed length and calls
// any other such number unknown.
const char* TimeUnitName(uint8_t unit) {
    switch (unit) {
        case 3:
            return "month";
        case 4:
            return "year";
        case 5:
            return "decade";
        case 6:
            return "30 years";
        case 7:
            return "century";
        case 255:
            return "missing";
        default:
            return "unknown";
    }
}

// Hours per unit of time range; 0 for a unit of no fixed length.
double HoursPerUnit(uint8_t unit) {
    // A forecast time is its count times these hours: unit 11 with a count of 4 gives 24 hours,
    // unit 0 with 90 gives 1.5 hours.
    switch (unit) {
        case 0:
            return 1.0 / 60;
        case 1:
            return 1;
        case 2:
            return 24;
        case 10:
            return 3;
        case 11:
            return 6;
        case 12:
            return 12;
        case 13:
            return 1.0 / 3600;
        default:
            return 0;
    }
}

// The grid of section 3, with what the data section needs to place the points.
struct GridSection {
    // Always south to north and west to east, whatever the file's scanning order, as the GribGrid
    // functions expect.
    GribGrid Grid;
    // The file's own counts and scanning mode, handed to GribUnpack with the data section.
    GribScan Scan;
    // Checked to equal columns times rows; the bitmap and the data section are both measured
    // against it.
    uint32_t Points;
};

struct ProductSection {
    uint8_t Category, Number, LevelType;
    // NaN when the level is missing; GribFind compares levels with ==, and NaN equals nothing, so
    // such a field is never found by level.
    double LevelValue;
    double ForecastHours;
};

struct BitmapSection {
    // Points into the file's own bytes, so the file must stay in memory while its data sections
    // are read.
    const uint8_t* Bits;  // nullptr: no bitmap
    uint32_t Points;      // the grid it was given for
};

// What a message has read so far; fields take the latest of each section.
struct MessageState {
    // A message's position in the file, counted from 1; every error names it.
    uint32_t Number;
    uint8_t Discipline;
    GribTime Reference;
    // The number of the section read last, 0 before any; MayFollow decides from it what may come
    // next.
    int LastSection;
    // Data sections read so far, giving each field its number within the message, from 1.
    uint32_t Fields;
    GridSection Grid;
    ProductSection Product;
    GribPacking Packing;
    BitmapSection Bitmap;
    // Kept apart from Bitmap, so a later field may say 255 (no bitmap) and the field after it can
    // still reuse this one with 254.
    BitmapSection GivenBitmap;  // the latest bitmap given in this message, for indicator 254
    bool HasGivenBitmap;
};

// Reads one file into one store; the store's counts grow only as each field's data section
// succeeds.
class FileReader {
public:
    FileReader(const uint8_t* bytes, size_t size, GribStore& store)
        : Bytes(bytes), Size(size), Store(store) {}

    // Each ReadMessage moves at to the end of the message it read, so the loop stops exactly at
    // the end of the file, and the first fault stops it at once.
    bool Read() {
        size_t at = 0;
        uint32_t message = 0;
        // Names message 1 at byte 0, as there is no message to point at.
        if (Size == 0) return FailAt(1, 0, 0, "the file is empty: no GRIB message");
        while (at < Size) {
            if (!ReadMessage(++message, at)) return false;
        }
        return true;
    }

private:
    // "message 2, section 5 (byte 1234): ..."; section 0 names no section.
    bool FailAt(uint32_t message, unsigned section, size_t offset, const char* format, ...) {
        // Always returns false, so every check can return its FailAt directly.
        char* error = Store.Error;
        const size_t size = sizeof Store.Error;
        const int prefix =
            section == 0
                ? std::snprintf(error, size, "message %u (byte %zu): ", message, offset)
                : std::snprintf(error, size, "message %u, section %u (byte %zu): ", message, section, offset);
        // When the prefix alone fills the buffer, it stays truncated and the detail is dropped.
        if (prefix < 0 || static_cast<size_t>(prefix) >= size) return false;
        va_list arguments;
        va_start(arguments, format);
        // The detail is cut to whatever room the prefix left.
        std::vsnprintf(error + prefix, size - static_cast<size_t>(prefix), format, arguments);
        va_end(arguments);
        return false;
    }

    bool ReadMessage(uint32_t number, size_t& at) {
        // Read calls this only with at inside the file, so left is at least 1.
        const size_t left = Size - at;
        const uint8_t* head = Bytes + at;
        if (left < 4 || std::memcmp(head, "GRIB", 4) != 0)
            return FailAt(number, 0, at, "no \"GRIB\" where a message should begin");
        // The edition is checked only when byte 7 exists; a shorter remainder fails at the next
        // check.
        if (left >= 8 && head[7] != 2)
            return FailAt(number, 0, at, "GRIB edition %u is not read, only edition 2", head[7]);
        if (left < SECTION_0_SIZE)
            return FailAt(number, 0, at, "the file ends inside the message's first 16 bytes");
        uint64_t length = 0;
        // The length is big-endian over eight octets.
        for (size_t i = 8; i < 16; ++i) length = (length << 8) | head[i];
        // Checked before the length is used, so end lies inside the file.
        if (length > left)
            return FailAt(number, 0, at, "the message is %llu bytes long, the file has %zu left",
                          static_cast<unsigned long long>(length), left);
        // At least sections 0 and 8, 20 bytes, so the check for "7777" below reads after section
        // 0.
        if (length < SECTION_0_SIZE + SECTION_8_SIZE)
            return FailAt(number, 0, at, "a message length of %llu bytes is too short",
                          static_cast<unsigned long long>(length));
        const size_t end = at + static_cast<size_t>(length);
        if (std::memcmp(Bytes + end - SECTION_8_SIZE, "7777", 4) != 0)
            return FailAt(number, 8, end - SECTION_8_SIZE,
                          "no \"7777\" where the message length says it ends");

        // Value-initialised: LastSection 0, no fields, no bitmap given.
        MessageState message{};
        message.Number = number;
        message.Discipline = head[6];
        size_t sectionAt = at + SECTION_0_SIZE;
        const size_t sectionsEnd = end - SECTION_8_SIZE;
        while (sectionAt < sectionsEnd) {
            // Five bytes are the least any section has: a four-octet length and the section
            // number.
            if (sectionsEnd - sectionAt < 5)
                return FailAt(number, 0, sectionAt, "%zu bytes before \"7777\" are too few for a section",
                              sectionsEnd - sectionAt);
            // Octets count from 1, so U8(5) is the last of the five.
            GribSection head5(Bytes + sectionAt, 5);
            const uint32_t sectionLength = head5.U32(1);
            const unsigned sectionNumber = head5.U8(5);
            // Checked before the length is used: "7777" inside the message means the message
            // length is wrong.
            if (std::memcmp(Bytes + sectionAt, "7777", 4) == 0)
                return FailAt(number, 8, sectionAt, "\"7777\" comes before the end the message length gives");
            // A length that fits in the bytes before "7777" keeps each section inside its message.
            if (sectionLength < 5 || sectionLength > sectionsEnd - sectionAt)
                return FailAt(number, sectionNumber, sectionAt, "a section length of %u bytes %s",
                              sectionLength,
                              sectionLength < 5 ? "is too short" : "runs past the end of the message");
            if (!ReadSection(message, sectionNumber, sectionAt, sectionLength)) return false;
            sectionAt += sectionLength;
        }
        // Only a message whose last section is a data section is whole; LastSection is still 0
        // when the length left room for no section at all.
        if (message.LastSection != 7)
            return FailAt(number, 8, sectionsEnd, "the message ends %s",
                          message.LastSection == 0 ? "without sections" : "before its field's data section");
        // Advanced only on success; on failure the whole file is refused anyway.
        at = end;
        return true;
    }

    // Which sections may follow which: 2 to 7 in order, and after a data section another
    // field's 2, 3 or 4 (repeating what it does not repeat).
    static bool MayFollow(int last, unsigned next) {
        // Only a data section may be followed by a section that goes back, so each field after the
        // first gives its own sections 4, 5 and 6; a grid or a local section may be kept from the
        // field before. For example 7 then 4 keeps the grid, and 7 then 3 gives a new one.
        switch (last) {
            case 0:
                return next == 1;
            case 1:
                return next == 2 || next == 3;
            case 7:
                return next == 2 || next == 3 || next == 4;
            default:
                // 2 to 3, 3 to 4, 4 to 5, 5 to 6 and 6 to 7.
                return static_cast<int>(next) == last + 1;
        }
    }

    bool ReadSection(MessageState& message, unsigned number, size_t at, uint32_t length) {
        if (!MayFollow(message.LastSection, number)) {
            // Picks the error text: a number no section has, a message not starting with section
            // 1, or any other section out of order.
            if (number == 0 || number > 7)
                return FailAt(message.Number, number, at, "no section has the number %u", number);
            if (message.LastSection == 0)
                return FailAt(message.Number, number, at, "the message goes on with section %u, not 1",
                              number);
            return FailAt(message.Number, number, at, "section %u cannot follow section %d", number,
                          message.LastSection);
        }
        // The section and its length are already checked to lie inside the message.
        GribSection section(Bytes + at, length);
        bool read = true;
        switch (number) {
            case 1:
                read = ReadIdentification(message, section, at);
                break;
            case 2:
                break;  // local use: nothing this reader needs
            case 3:
                read = ReadGrid(message, section, at);
                break;
            case 4:
                read = ReadProduct(message, section, at);
                break;
            case 5:
                read = ReadRepresentation(message, section, at);
                break;
            case 6:
                read = ReadBitmap(message, section, at);
                break;
            case 7:
                read = ReadData(message, section, at);
                break;
            default:
                // Never reached: MayFollow lets only sections 1 to 7 get here.
                break;
        }
        // Set even when reading failed, as a failure ends the file in any case.
        message.LastSection = static_cast<int>(number);
        return read;
    }

    bool TooShort(const MessageState& message, unsigned number, size_t at, size_t length, size_t needed,
                  const char* what) {
        // Always returns false, like FailAt.
        return FailAt(message.Number, number, at, "%zu bytes are too few for %s (%zu bytes)", length, what,
                      needed);
    }

    bool ReadIdentification(MessageState& message, GribSection& s, size_t at) {
        // The reference time ends at octet 19; the 21 octets asked for cover the whole of the
        // section's fixed part.
        if (s.Size < 21) return TooShort(message, 1, at, s.Size, 21, "the identification section");
        message.Reference.Year = s.U16(13);
        message.Reference.Month = s.U8(15);
        message.Reference.Day = s.U8(16);
        message.Reference.Hour = s.U8(17);
        message.Reference.Minute = s.U8(18);
        message.Reference.Second = s.U8(19);
        return true;
    }

    bool ReadGrid(MessageState& message, GribSection& s, size_t at) {
        // The 14 octets hold the fields read before the template: the source, the point count, the
        // list octets and the template number.
        if (s.Size < 14) return TooShort(message, 3, at, s.Size, 14, "a grid section");
        const uint8_t source = s.U8(6);
        const uint32_t points = s.U32(7);
        const uint8_t listOctets = s.U8(11);
        const uint16_t templateNumber = s.U16(13);
        const uint32_t n = message.Number;
        // The refusals come in order: source, template, list of points per row, and only then the
        // template's own size.
        if (source != 0) return FailAt(n, 3, at, "a grid known only by the centre's number is not read");
        if (templateNumber != 0)
            return FailAt(n, 3, at, "grid template 3.%u (%s) is not read", templateNumber,
                          GridTemplateName(templateNumber));
        if (listOctets != 0) return FailAt(n, 3, at, "a grid with a number of points per row is not read");
        if (s.Size < 72) return TooShort(message, 3, at, s.Size, 72, "grid template 3.0");

        // Octet positions of grid template 3.0: counts, the basic angle and its subdivisions, the
        // first point, the resolution flags, the last point, the steps and the scanning mode.
        const uint32_t ni = s.U32(31), nj = s.U32(35);
        const uint32_t basicAngle = s.U32(39), subdivisions = s.U32(43);
        const int32_t la1 = s.S32(47), lo1 = s.S32(51);
        const uint8_t flags = s.U8(55);
        const int32_t la2 = s.S32(56), lo2 = s.S32(60);
        const uint32_t di = s.U32(64), dj = s.U32(68);
        const uint8_t scan = s.U8(72);

        // Counts of zero or all ones (missing) give no grid.
        if (ni == 0 || nj == 0 || ni == ALL_ONES || nj == ALL_ONES)
            return FailAt(n, 3, at, "a grid of %u x %u points", ni, nj);
        // Multiplied in 64 bits, so counts such as 65536 x 65536 cannot wrap to match the point
        // count.
        if (static_cast<uint64_t>(ni) * nj != points)
            return FailAt(n, 3, at, "%u x %u points, but the section gives %u", ni, nj, points);
        if ((scan & 0x0F) != 0)
            return FailAt(n, 3, at, "scanning mode 0x%02X: rows offset by half a step are not read", scan);
        // Alternating lines of consecutive j are read one way here and another by ecCodes'
        // conversion: no file of ours has them, and a guess would place values wrongly.
        if ((scan & 0x30) == 0x30)
            return FailAt(n, 3, at, "scanning mode 0x%02X: alternating columns are not read", scan);

        // Angles are millionths of a degree unless the grid gives its own unit.
        const bool ownUnit = basicAngle != 0 && subdivisions != 0 && subdivisions != ALL_ONES;
        // With a basic angle of 1 and 1000 subdivisions, angles are read in thousandths of a
        // degree.
        const double perDegree = ownUnit ? static_cast<double>(subdivisions) / basicAngle : 1e6;
        const auto degrees = [perDegree](double value) { return value / perDegree; };

        // Bit 0x80 has columns running west, so lo2 is then the western longitude; without bit
        // 0x40 rows run south, so la2 is then the southern latitude.
        const bool columnsReversed = (scan & 0x80) != 0, rowsNorthward = (scan & 0x40) != 0;
        GribGrid& g = message.Grid.Grid;
        g = GribGrid{};
        g.Columns = ni;
        g.Rows = nj;
        g.ScanMode = scan;
        g.FirstLat = degrees(rowsNorthward ? la1 : la2);
        g.LastLat = degrees(rowsNorthward ? la2 : la1);
        g.FirstLon = degrees(columnsReversed ? lo2 : lo1);
        g.LastLon = degrees(columnsReversed ? lo1 : lo2);
        // Checked after the reordering, but the text gives the file's own first and last values.
        if (std::fabs(g.FirstLat) > 90 || std::fabs(g.LastLat) > 90)
            return FailAt(n, 3, at, "a latitude of %.6g or %.6g degrees", degrees(la1), degrees(la2));
        if (std::fabs(g.FirstLon) > 360 || std::fabs(g.LastLon) > 360)
            return FailAt(n, 3, at, "a longitude of %.6g or %.6g degrees", degrees(lo1), degrees(lo2));
        // The reordering has put the south first; a first latitude still north of the last
        // contradicts the scanning mode.
        if (g.FirstLat > g.LastLat)
            return FailAt(n, 3, at,
                          "the first latitude %.6g and the last %.6g run against the scanning mode 0x%02X",
                          degrees(la1), degrees(la2), scan);

        // The steps follow from the first and last points; a step the file gives must agree
        // with them to half a step, or the grid is not what it says.
        const bool iGiven = (flags & 0x20) != 0 && di != ALL_ONES;
        const bool jGiven = (flags & 0x10) != 0 && dj != ALL_ONES;
        // A step the flags do not give, or give as all ones, counts as 0.
        const double givenLon = iGiven ? degrees(di) : 0, givenLat = jGiven ? degrees(dj) : 0;
        // Measured eastward: first 350, last 10 gives -340, then 20 degrees.
        double lonSpan = g.LastLon - g.FirstLon;
        if (lonSpan < 0) lonSpan += 360;
        // A grid round the whole earth may give its last longitude as its first.
        if (ni > 1 && lonSpan == 0 && iGiven && std::fabs(givenLon * (ni - 1) - 360) <= givenLon / 2)
            lonSpan = 360;
        const double latSpan = g.LastLat - g.FirstLat;
        // One column must have no span and more than one a positive span; the same holds for rows
        // below.
        if (lonSpan > 360 || (ni > 1) != (lonSpan > 0))
            return FailAt(n, 3, at, "%u columns from longitude %.6g to %.6g", ni, g.FirstLon, g.LastLon);
        if ((nj > 1) != (latSpan > 0))
            return FailAt(n, 3, at, "%u rows from latitude %.6g to %.6g", nj, g.FirstLat, g.LastLat);
        // Derived from the span: 360 columns from 0 to 359 give 1 degree. A single column or row
        // keeps the file's step, or 0.
        g.DeltaLon = ni > 1 ? lonSpan / (ni - 1) : givenLon;
        g.DeltaLat = nj > 1 ? latSpan / (nj - 1) : givenLat;
        // Half a step of tolerance: 1440 columns given as 0.25 degrees must span between 359.625
        // and 359.875.
        if (ni > 1 && iGiven && std::fabs(givenLon * (ni - 1) - lonSpan) > givenLon / 2)
            return FailAt(n, 3, at, "%u columns %.6g degrees apart do not span longitude %.6g to %.6g", ni,
                          givenLon, g.FirstLon, g.LastLon);
        if (nj > 1 && jGiven && std::fabs(givenLat * (nj - 1) - latSpan) > givenLat / 2)
            return FailAt(n, 3, at, "%u rows %.6g degrees apart do not span latitude %.6g to %.6g", nj,
                          givenLat, g.FirstLat, g.LastLat);
        // Wraps when the columns' steps cover the earth to within a hundredth of a step: 360
        // columns of 1 degree do; 361 columns from 0 to 360 do not.
        g.WrapsAround = g.DeltaLon > 0 && std::fabs(g.DeltaLon * ni - 360) < g.DeltaLon / 100;

        message.Grid.Scan = GribScan{ni, nj, scan};
        message.Grid.Points = points;
        return true;
    }

    bool ReadProduct(MessageState& message, GribSection& s, size_t at) {
        // The nine octets reach the template number at octets 8 and 9.
        if (s.Size < 9) return TooShort(message, 4, at, s.Size, 9, "a product section");
        const uint16_t templateNumber = s.U16(8);
        const uint32_t n = message.Number;
        if (templateNumber != 0)
            return FailAt(n, 4, at, "product template 4.%u (%s) is not read", templateNumber,
                          ProductTemplateName(templateNumber));
        // Template 4.0 reaches the scaled level value at octets 25 to 28, and the 34 octets asked
        // for cover its full length.
        if (s.Size < 34) return TooShort(message, 4, at, s.Size, 34, "product template 4.0");
        ProductSection& p = message.Product;
        p.Category = s.U8(10);
        p.Number = s.U8(11);
        const uint8_t unit = s.U8(18);
        const int32_t forecast = s.S32(19);
        p.LevelType = s.U8(23);
        const uint8_t rawScale = s.U8(24);
        const uint32_t scaledLevel = s.U32(25);
        // A unit of no fixed length is refused before any forecast time is made from it.
        const double hours = HoursPerUnit(unit);
        if (hours == 0)
            return FailAt(n, 4, at, "unit of time range %u (%s) is not read", unit, TimeUnitName(unit));
        // The count is signed, so a forecast time may be negative.
        p.ForecastHours = forecast * hours;
        // A missing level type, scale or value gives no level at all.
        if (p.LevelType == 255 || rawScale == 0xFF || scaledLevel == ALL_ONES) {
            p.LevelValue = std::numeric_limits<double>::quiet_NaN();
        } else {
            // Octet 24 read again, as a signed scale: scale 2 with 50000 gives 500, scale -2 with
            // 5 gives 500.
            const int scale = s.S8(24);
            p.LevelValue =
                scale >= 0 ? scaledLevel / std::pow(10.0, scale) : scaledLevel * std::pow(10.0, -scale);
        }
        return true;
    }

    bool ReadRepresentation(MessageState& message, GribSection& s, size_t at) {
        if (s.Size < 11) return TooShort(message, 5, at, s.Size, 11, "a data representation section");
        const uint32_t n = message.Number;
        GribPacking& p = message.Packing;
        // Cleared first, so group and differencing numbers from an earlier field's template cannot
        // stay behind.
        p = GribPacking{};
        // The values actually packed: with a bitmap, only the points it marks.
        p.ValueCount = s.U32(6);
        p.Template = s.U16(10);
        if (p.Template != 0 && p.Template != 2 && p.Template != 3)
            return FailAt(n, 5, at, "data representation template 5.%u (%s) is not read", p.Template,
                          PackingTemplateName(p.Template));
        // The size each accepted template needs: its last octet read below is 20, 47 or 49.
        const size_t needed = p.Template == 0 ? 21 : p.Template == 2 ? 47 : 49;
        if (s.Size < needed) {
            char what[40];
            std::snprintf(what, sizeof what, "data representation template 5.%u", p.Template);
            return TooShort(message, 5, at, s.Size, needed, what);
        }
        p.Reference = s.F32(12);
        p.BinaryScale = s.S16(16);
        p.DecimalScale = s.S16(18);
        p.Bits = s.U8(20);
        if (!std::isfinite(p.Reference)) return FailAt(n, 5, at, "the reference value is not a number");
        if (p.Bits > 32) return FailAt(n, 5, at, "%u bits per value, over 32", p.Bits);
        // Template 5.0 has no groups; they stay 0 from the reset.
        if (p.Template == 0) return true;

        // Template 5.2's group description, shared by 5.3.
        p.MissingManagement = s.U8(23);
        p.GroupCount = s.U32(32);
        p.WidthReference = s.U8(36);
        p.WidthBits = s.U8(37);
        p.LengthReference = s.U32(38);
        p.LengthIncrement = s.U8(42);
        p.LastGroupLength = s.U32(43);
        p.LengthBits = s.U8(47);
        if (p.MissingManagement > 2)
            return FailAt(n, 5, at, "missing value management %u is not read", p.MissingManagement);
        if (p.WidthBits > 32 || p.LengthBits > 32)
            return FailAt(n, 5, at, "group widths of %u bits or lengths of %u bits, over 32", p.WidthBits,
                          p.LengthBits);
        // Each group holds a value at least, so the groups cannot outnumber the values. No
        // group and no bits is a constant field: the reference value everywhere.
        if (p.GroupCount > p.ValueCount || (p.GroupCount == 0 && p.ValueCount > 0 && p.Bits > 0))
            return FailAt(n, 5, at, "%u groups for %u values", p.GroupCount, p.ValueCount);
        if (p.Template == 3) {
            p.SpatialOrder = s.U8(48);
            p.ExtraOctets = s.U8(49);
            // ecCodes writes this template with order 0 and no first values: no differencing,
            // as every decoder reads it.
            if (p.SpatialOrder > 2)
                return FailAt(n, 5, at, "spatial differencing of order %u is not read", p.SpatialOrder);
            if (p.SpatialOrder == 0 && p.ExtraOctets != 0)
                return FailAt(n, 5, at, "no spatial differencing, but first values of %u octets",
                              p.ExtraOctets);
            // With differencing, the first values and the overall minimum take one to four octets
            // each, unless there are no groups.
            if (p.SpatialOrder > 0 && p.GroupCount > 0 && (p.ExtraOctets < 1 || p.ExtraOctets > 4))
                return FailAt(n, 5, at, "first values of %u octets are not read", p.ExtraOctets);
        }
        return true;
    }

    // The grid is the latest read: section 6 can only follow 5, 4 and in the end a 3 of this or an
    // earlier field.
    bool ReadBitmap(MessageState& message, GribSection& s, size_t at) {
        if (s.Size < 6) return TooShort(message, 6, at, s.Size, 6, "a bitmap section");
        const uint8_t indicator = s.U8(6);
        const uint32_t n = message.Number;
        const uint32_t points = message.Grid.Points;
        if (indicator == 255) {
            message.Bitmap = BitmapSection{nullptr, points};
        } else if (indicator == 0) {
            // The bitmap follows the indicator octet, one bit per point: 10 points need 2 bytes.
            const size_t bytes = s.Size - 6;
            if (bytes < (static_cast<uint64_t>(points) + 7) / 8)
                return FailAt(n, 6, at, "a bitmap of %zu bytes for %u points", bytes, points);
            // The bitmap's bits point into the file's bytes, not into a copy.
            message.Bitmap = BitmapSection{s.Bytes + 6, points};
            message.GivenBitmap = message.Bitmap;
            message.HasGivenBitmap = true;
        } else if (indicator == 254) {
            if (!message.HasGivenBitmap)
                return FailAt(n, 6, at, "the bitmap of an earlier field, but none was given");
            if (message.GivenBitmap.Points != points)
                return FailAt(n, 6, at, "the bitmap of an earlier field has %u points, this grid %u",
                              message.GivenBitmap.Points, points);
            // Reuse needs the same number of points, as the bits are counted against this grid.
            message.Bitmap = message.GivenBitmap;
        } else {
            return FailAt(n, 6, at, "predefined bitmap %u is not read", indicator);
        }

        // Section 5 always comes before 6, so its value count is this field's.
        const uint32_t values = message.Packing.ValueCount;
        if (message.Bitmap.Bits == nullptr) {
            if (values != points)
                return FailAt(n, 6, at, "%s values (%u) than points (%u) and no bitmap",
                              values > points ? "more" : "fewer", values, points);
            return true;
        }
        uint32_t present = 0;
        const uint8_t* bits = message.Bitmap.Bits;
        // Counts the set bits, the points that hold a value, in the whole bytes first.
        for (uint32_t byte = 0; byte < points / 8; ++byte)
            present += static_cast<uint32_t>(std::popcount(bits[byte]));
        if (points % 8 != 0) {
            // Keeps the top points % 8 bits of the last byte: 10 points leave 2, so 0xFF00 >> 2 is
            // 0x3FC0, masked to 0xC0.
            const unsigned mask = (0xFF00u >> (points % 8)) & 0xFF;
            present += static_cast<uint32_t>(std::popcount(static_cast<uint8_t>(bits[points / 8] & mask)));
        }
        if (present != values)
            return FailAt(n, 6, at, "the bitmap marks %u of %u points, but section 5 gives %u values",
                          present, points, values);
        return true;
    }

    bool ReadData(MessageState& message, GribSection& s, size_t at) {
        const uint32_t n = message.Number;
        // Both capacity checks come before anything is unpacked.
        if (Store.FieldCount == GRIB_MAX_FIELDS)
            return FailAt(n, 7, at, "more than %zu fields: the store holds no more", GRIB_MAX_FIELDS);
        const uint32_t points = message.Grid.Points;
        // Subtracting from the limit cannot overflow, as ValueCount never passes it.
        if (points > GRIB_MAX_VALUES - Store.ValueCount)
            return FailAt(n, 7, at, "%zu values before this field's %u: the store holds %zu",
                          Store.ValueCount, points, GRIB_MAX_VALUES);
        // Every field takes one slot per grid point, straight after the fields before it; on
        // failure the counts are not advanced, and GribRead then clears them.
        float* out = Store.Values + Store.ValueCount;
        GribUnpacked unpacked;
        char why[GRIB_ERROR_SIZE];
        // The five octets skipped are the section's length and number.
        if (!GribUnpack(message.Packing, message.Grid.Scan, message.Bitmap.Bits, s.Bytes + 5, s.Size - 5, out,
                        unpacked, why, sizeof why))
            return FailAt(n, 7, at, "%s", why);

        // The field takes the latest grid, product, packing and bitmap the message has given.
        GribField& f = Store.Fields[Store.FieldCount];
        f = GribField{};
        f.Message = n;
        f.FieldInMessage = ++message.Fields;
        f.Discipline = message.Discipline;
        f.Category = message.Product.Category;
        f.Number = message.Product.Number;
        f.LevelType = message.Product.LevelType;
        f.LevelValue = message.Product.LevelValue;
        f.Reference = message.Reference;
        f.ForecastHours = message.Product.ForecastHours;
        f.Grid = message.Grid.Grid;
        const GribPacking& p = message.Packing;
        f.PackingTemplate = p.Template;
        f.SpatialOrder = p.SpatialOrder;
        f.BitsPerValue = p.Bits;
        f.MissingManagement = p.MissingManagement;
        f.BinaryScale = p.BinaryScale;
        f.DecimalScale = p.DecimalScale;
        f.ReferenceValue = p.Reference;
        f.GroupCount = p.GroupCount;
        f.Constant = unpacked.Constant;
        f.HasBitmap = message.Bitmap.Bits != nullptr;
        f.MissingCount = unpacked.Missing;
        // GribValueAt reads the value at row r, column c from FirstValue + r * Columns + c.
        f.FirstValue = static_cast<uint32_t>(Store.ValueCount);
        f.ValueCount = points;
        // Counts move only once the field is complete, so a failed field leaves no trace in them.
        Store.FieldCount++;
        Store.ValueCount += points;
        return true;
    }

    const uint8_t* Bytes;
    size_t Size;
    GribStore& Store;
};

}  // namespace

bool GribRead(const uint8_t* bytes, size_t size, GribStore& store) {
    // Cleared first, so a failure never leaves fields of an earlier file.
    store.FieldCount = 0;
    store.ValueCount = 0;
    store.Error[0] = 0;
    // A null file reads as empty and fails with the empty-file error.
    if (bytes == nullptr) size = 0;
    if (FileReader(bytes, size, store).Read()) return true;
    // On failure no field is kept, but the error text stays for the caller.
    store.FieldCount = 0;
    store.ValueCount = 0;
    return false;
}

const GribField* GribFind(const GribStore& store, uint8_t discipline, uint8_t category, uint8_t number,
                          uint8_t levelType, double levelValue) {
    // Returns the first match in file order; a level is compared exactly, so NaN (no level) never
    // matches.
    for (size_t i = 0; i < store.FieldCount; ++i) {
        const GribField& f = store.Fields[i];
        if (f.Discipline == discipline && f.Category == category && f.Number == number &&
            f.LevelType == levelType && f.LevelValue == levelValue)
            return &f;
    }
    return nullptr;
}

double GribPrecision(const GribField& field) {
    if (field.Constant) return 0;
    // Half the packing's step of 2^E x 10^-D: E 0 and D 2 give 0.005; a constant field is exact.
    return 0.5 * std::ldexp(1.0, field.BinaryScale) * std::pow(10.0, -field.DecimalScale);
}
