/*
 * Tests the field-text parser through two entry points. EvaluateFieldText reports what a text
 * would store: a 32-bit word, a position double, or nothing. ParseFieldText writes that result,
 * the word as two little-endian bytes or the position into a double, and returns a bit for a
 * stored position. ExpectWords and ExpectPositions run tables of texts and expected results
 * through both paths, pinning each kind's units, number scanning, saturation and clamping. Kinds
 * are integer codes: negative codes act as clamped ranges, and unknown codes store nothing.
 */
#include "editing/parse_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "common/byte_order.h"

namespace {

struct WordCase {
    const char* Text;
    int32_t Expected;  // the 32-bit result; its low 16 bits are what lands in the record
};

// Checks the 32-bit result and the two bytes written little-endian, with a guard byte
// on each side that must stay untouched.
void ExpectWords(int32_t kind, std::span<const WordCase> cases) {
    for (const WordCase& c : cases) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(kind) + " text '" + c.Text + "'");
        FieldValue value = EvaluateFieldText(c.Text, kind);
        EXPECT_EQ(value.Store, FIELD_STORE_WORD);
        EXPECT_EQ(value.Word, c.Expected);

        // Bytes 1 and 2 receive the word, so 0xA5 left in bytes 0 and 3 shows that nothing was
        // written outside them.
        uint8_t bytes[4] = {0xA5, 0xA5, 0xA5, 0xA5};
        // A word kind writes only the bytes, so the position destination can be null here.
        ParseFieldText(c.Text, kind, bytes + 1, nullptr);
        // The record keeps the low 16 bits: 70000 is 0x11170, so 0x1170 = 4464 lands, as its case
        // says.
        EXPECT_EQ(LoadU16(bytes + 1), static_cast<uint16_t>(c.Expected));
        EXPECT_EQ(bytes[0], 0xA5);
        EXPECT_EQ(bytes[3], 0xA5);
    }
}

constexpr int32_t I32_MAX = INT32_MAX;
constexpr int32_t I32_MIN = INT32_MIN;

// The scan reads one optional leading minus and then digits, stopping at the first other byte. A
// second minus, a plus, a leading space or a dot ends it, so "3.9" gives 3 and "--5" gives 0.
TEST(ParseFieldNumberScan, IntegerKindReadsTheLeadingRunOfDigitsAndMinus) {
    const WordCase cases[] = {
        {"15", 15},
        {"-5", -5},
        {"1500ft", 1500},
        {"12-3", 12},
        {"--5", 0},
        {"+5", 0},
        {" 15", 0},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"007", 7},
        {"70000", 70000},  // stored as 4464
        {"-0", 0},
        {"3.9", 3},
        {"\xB5"
         "5",
         0},  // a byte past 7 bits is no digit
    };
    ExpectWords(FIELD_INTEGER, cases);
}

// Overlong digit runs pin at INT32_MAX or INT32_MIN instead of wrapping.
TEST(ParseFieldNumberScan, NumbersBeyondThirtyTwoBitsSaturate) {
    const WordCase cases[] = {
        {"2147483647", I32_MAX},
        {"2147483648", I32_MAX},
        {"-2147483648", I32_MIN},
        {"-2147483649", I32_MIN},
        {"99999999999999999999999999999999", I32_MAX},
        {"-99999999999999999999999999999999", I32_MIN},
        {"0000000000000000000000000000000000000000000000000000000000000042", 42},
    };
    ExpectWords(FIELD_INTEGER, cases);
}

TEST(ParseFieldNumberScan, OnlyTheFirst64CharactersAreRead) {
    std::string sixtyThreeZeros(63, '0');
    std::string sixtyFourZeros(64, '0');
    // 63 zeros and a 5 make exactly 64 characters, so the 5 is read; one more zero makes it the
    // 65th and the result 0.
    std::string inside = sixtyThreeZeros + "5";
    std::string beyond = sixtyFourZeros + "5";
    const WordCase cases[] = {{inside.c_str(), 5}, {beyond.c_str(), 0}};
    ExpectWords(FIELD_INTEGER, cases);

    // The 'F' past the limit is not seen: Celsius.
    std::string fahrenheitBeyond = std::string(62, '0') + "59F";
    // 62 zeros and "59" fill the 64 characters, so the F is the 65th.
    const WordCase temperature[] = {{fahrenheitBeyond.c_str(), 59}};
    ExpectWords(FIELD_TEMPERATURE, temperature);
}

// Feet convert to metres: 1000 gives 305 and 328 gives 100. Eleven nines give about 0.3048 of
// INT32_MAX rather than INT32_MAX, so the scanned number saturates before it is converted.
TEST(ParseFieldKinds, Feet) {
    const WordCase cases[] = {
        {"1000", 305},
        {"328", 100},
        {"10", 3},
        {"-10", -2},
        {"-500", -151},
        {"abc", 0},
        {"", 0},
        {"1500ft", 457},
        {"12-3", 4},
        {"0", 0},
        {"99999999999", 654552995},
        {"-99999999999", -654552994},
    };
    ExpectWords(FIELD_FEET, cases);
}

// Text with a dot is miles, kept to two decimals and truncated, so 1.257 gives 125 hundredths.
// Text without a dot is metres, so 500 gives 31 and 5 gives 0. A unit after dotless digits changes
// nothing.
TEST(ParseFieldKinds, Range) {
    const WordCase cases[] = {
        {"500", 31},
        {"161", 10},
        {"1.5", 150},
        {"1.05", 105},
        {"0.25", 25},
        {"10.", 1000},
        {"5sm", 0},
        {"5 sm", 0},
        {"5", 0},
        {"5.", 500},
        {"5.0", 500},
        {"-300", 0},
        {"-5.5", 50},
        {".5", 50},
        {"1.257", 125},
        {"1.x3", 103},
        {"", 0},
        {"1.", 100},
        {"21474836.47", I32_MAX},
        {"21474837.", I32_MAX},
        {"99999999999.99", I32_MAX},
        {"99999999999", 133438452},  // metres: 2147483647 m in hundredths of a mile
    };
    ExpectWords(FIELD_RANGE, cases);
}

// Results are sixteenths of a millibar, so 1013 gives 16208. Plain 100 reads as millibars and
// 99.99 as inches. So 29.92 becomes 1013.2 mb and 16211, the same as the marked 1013.2mb.
TEST(ParseFieldKinds, Qnh) {
    const WordCase cases[] = {
        {"1013", 16 * 1013},
        {"29.92", 16211},
        {"1013.2mb", 16211},
        {"100", 16 * 100},
        {"99.99", 54176},  // inches: 338603 hundredths of a millibar
        {"", 0},
        {"29.92mb", 478},  // marked as millibars, however implausible
        {"1013.25", 16212},
        {"99999999999", I32_MAX / 100},   // 100 x n and 16 x v saturate
        {"-99999999999", I32_MIN / 100},  // read as inches: the product saturates too
    };
    ExpectWords(FIELD_QNH, cases);
}

// Drift is also sixteenths of a millibar, but plain values below 10 are inches: 0.5 gives 270
// while 10 gives 160. The mark must be "mb" right after the number, so "1.5 mb" and "1.5m" stay
// inches.
TEST(ParseFieldKinds, DriftTypedWithoutUnit) {
    const WordCase cases[] = {
        {"12.5", 200},
        {"0.5", 270},
        {"9.99", 5412},
        {"10", 160},
        {"", 0},
        // Unmarked negatives keep the lenient reading: whole part signed, decimals added,
        // and every negative value is inches of mercury.
        {"-1.50", -270},
        {"-0.50", 270},
        {"1.5 mb", 812},
        {"1.5m", 812},
    };
    ExpectWords(FIELD_DRIFT, cases);
}

// With the mark, in any case, the number is millibars to two decimals, truncated: 1.257mb reads as
// 1.25 and gives 20, and 9.9mb gives 158.
TEST(ParseFieldKinds, DriftMarkedAsMillibarsReadsBackWhatTheCellShowed) {
    const WordCase cases[] = {
        {"1.5mb", 24},   {"-1.5mb", -24},   {"-0.5mb", -8}, {"1.5MB", 24},
        {"1.5Mb", 24},   {"-24.0mb", -384}, {"0.0mb", 0},   {"5mb", 80},
        {"12.5mb", 200}, {"9.9mb", 158},    {"-0.0mb", 0},  {"1.mb", 16},
        {"1.25mb", 20},  {"1.257mb", 20},   {"mb", 0},      {"-99999999999mb", I32_MIN / 100},
    };
    ExpectWords(FIELD_DRIFT, cases);
}

// An F right after the number, in either case, converts from Fahrenheit; anything else reads as
// Celsius. A dot or space ends the scan before the F, so 59.5F and 59 F stay 59. A bare F is 0
// degrees F, giving -17.
TEST(ParseFieldKinds, Temperature) {
    const WordCase cases[] = {
        {"15", 15},   {"15C", 15}, {"15c", 15},   {"59F", 15},   {"59f", 15},
        {"32F", 0},   {"0F", -17}, {"-40F", -39}, {"212F", 100}, {"59.5F", 59},
        {"59 F", 59}, {"F", -17},  {"", 0},       {"-5", -5},    {"-99999999999F", -1193046488},
    };
    ExpectWords(FIELD_TEMPERATURE, cases);
}

// A difference converts without the 32-degree offset, so a bare F gives 0 here rather than -17.
TEST(ParseFieldKinds, TemperatureDifference) {
    const WordCase cases[] = {
        {"9F", 5}, {"10F", 6}, {"-9F", -4}, {"5", 5}, {"F", 0}, {"99999999999F", 1193046471},
    };
    ExpectWords(FIELD_TEMPERATURE_DIFF, cases);
}

// A full circle is 65536 units, so 90 gives 16384 and 1 gives 182. Angles wrap, negative ones
// included: -90 lands where 270 does.
TEST(ParseFieldKinds, Direction) {
    const WordCase cases[] = {
        {"270", 49152},
        {"-90", 49152},
        {"360", 0},
        {"450", 16384},
        {"90", 16384},
        {"1", 182},
        {"180", 32768},
        {"-1", 65353},
        {"-360", 0},
        {"720", 0},
        {"", 0},
        {"99999999999", 23119},
        {"-99999999999", 42234},
    };
    ExpectWords(FIELD_DIRECTION, cases);
}

// The first byte decides. A digit run is clamped to 0..2, an S or R in either case gives 2 or 1,
// and anything else gives 0, a leading space or minus included.
TEST(ParseFieldKinds, Precipitation) {
    const WordCase cases[] = {
        {"3", 2},     {"9", 2},    {"2", 2},     {"1", 1},     {"0", 0},           {"Snow", 2},
        {"s", 2},     {"rain", 1}, {"R", 1},     {"None", 0},  {"-1", 0},          {"x", 0},
        {" Snow", 0}, {"", 0},     {"0Snow", 0}, {"-Snow", 0}, {"99999999999", 2},
    };
    ExpectWords(FIELD_PRECIPITATION, cases);
}

// A negative kind -n stores the integer clamped to 0..n. For INT32_MIN, whose negation does not
// fit, the cases show INT32_MAX as the bound.
TEST(ParseFieldKinds, ClampedKindsCarryTheirUpperBound) {
    const WordCase eight[] = {{"9", 8}, {"-3", 0}, {"5", 5}, {"", 0}, {"8", 8}, {"99999999999", 8}};
    ExpectWords(-8, eight);
    const WordCase one[] = {{"7", 1}, {"0", 0}};
    ExpectWords(-1, one);
    // The widest bound still clamps without overflowing.
    const WordCase widest[] = {{"99999999999", I32_MAX}, {"-5", 0}, {"12", 12}};
    ExpectWords(I32_MIN, widest);
}

// For these codes EvaluateFieldText reports nothing, and ParseFieldText returns 0 with both
// destinations unchanged.
TEST(ParseFieldKinds, UnknownKindsStoreNothing) {
    const int32_t kinds[] = {10, 11, 29, 31, 100, I32_MAX};
    for (int32_t kind : kinds) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(EvaluateFieldText("123", kind).Store, FIELD_STORE_NOTHING);
        uint8_t bytes[2] = {0x12, 0x34};
        double position = 7.5;
        EXPECT_EQ(ParseFieldText("123", kind, bytes, &position), 0u);
        EXPECT_EQ(bytes[0], 0x12);
        EXPECT_EQ(bytes[1], 0x34);
        EXPECT_EQ(position, 7.5);
    }
}

// A null text reads as empty: word kinds store 0, while an empty position is invalid and stores
// nothing.
TEST(ParseFieldKinds, NullTextReadsAsEmpty) {
    EXPECT_EQ(EvaluateFieldText(nullptr, FIELD_FEET).Word, 0);
    EXPECT_EQ(EvaluateFieldText(nullptr, FIELD_TEMPERATURE).Store, FIELD_STORE_WORD);
    EXPECT_EQ(EvaluateFieldText(nullptr, FIELD_LATITUDE).Store, FIELD_STORE_NOTHING);
}

// The expected positions repeat minutes times this value plus degrees. EXPECT_EQ compares doubles
// exactly, so the parser must produce that same double.
constexpr double DEGREES_PER_MINUTE = 0.016666666666666666;

struct PositionParseCase {
    const char* Text;
    bool Valid;
    double Expected;
};

void ExpectPositions(int32_t kind, std::span<const PositionParseCase> cases) {
    for (const PositionParseCase& c : cases) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(kind) + " text '" + c.Text + "'");
        FieldValue value = EvaluateFieldText(c.Text, kind);
        if (c.Valid) {
            EXPECT_EQ(value.Store, FIELD_STORE_POSITION);
            EXPECT_EQ(value.Position, c.Expected);
        } else {
            EXPECT_EQ(value.Store, FIELD_STORE_NOTHING);
        }
    }
}

// A latitude needs N or S in either case, whole degrees below 90, then a space and minutes below
// 60. The minutes are read as a floating number, so exponents, signs and a leading dot count, and
// -10 minutes subtracts from 53 degrees.
TEST(ParseFieldPosition, Latitude) {
    const PositionParseCase cases[] = {
        {"N53 21.45", true, 21.45 * DEGREES_PER_MINUTE + 53},
        {"n53 21.45", true, 21.45 * DEGREES_PER_MINUTE + 53},
        {"S33 52.2", true, -(52.2 * DEGREES_PER_MINUTE + 33)},
        {"N89 59.99", true, 59.99 * DEGREES_PER_MINUTE + 89},
        {"N53  21.45", true, 21.45 * DEGREES_PER_MINUTE + 53},
        {"N53 -10", true, -10.0 * DEGREES_PER_MINUTE + 53},
        {"N002 0", true, 2.0},
        {"N 30", true, 30.0 * DEGREES_PER_MINUTE},
        {"N53 ", true, 53.0},
        {"N53 21.45abc", true, 21.45 * DEGREES_PER_MINUTE + 53},
        {"N53 2e1", true, 20.0 * DEGREES_PER_MINUTE + 53},
        {"N53 2e", true, 2.0 * DEGREES_PER_MINUTE + 53},
        {"N53 +5", true, 5.0 * DEGREES_PER_MINUTE + 53},
        {"N53 .5", true, 0.5 * DEGREES_PER_MINUTE + 53},
        {"N53 inf", true, 53.0},  // no digits: 0 minutes
        {"N90 00", false, 0},
        {"N53 60", false, 0},
        {"N53 59.9999999999999999", false, 0},  // rounds to 60.0
        {"N53", false, 0},
        {"53 21", false, 0},
        {"", false, 0},
        {"E53 21", false, 0},
        {"N-1 0", false, 0},
        {"N99999999999 0", false, 0},
        {"N53 1e999", false, 0},
        {"N53 -1e999", false, 0},  // minutes that overflow are no position
        {"N53\t21", false, 0},     // only a space separates the minutes
    };
    ExpectPositions(FIELD_LATITUDE, cases);
}

// Longitude takes E or W and degrees up to 180. The bound applies to the degrees alone, so E180 30
// still gives 180.5.
TEST(ParseFieldPosition, Longitude) {
    const PositionParseCase cases[] = {
        {"W002 04.32", true, -(4.32 * DEGREES_PER_MINUTE + 2)},
        {"E180 00", true, 180.0},
        {"E180 30", true, 30.0 * DEGREES_PER_MINUTE + 180},
        {"e0 0", true, 0.0},
        {"E181 0", false, 0},
        {"N53 21", false, 0},
        {"W", false, 0},
    };
    ExpectPositions(FIELD_LONGITUDE, cases);
    EXPECT_EQ(EvaluateFieldText("E180 30", FIELD_LONGITUDE).Position, 180.5);
}

// On success ParseFieldText returns the bit of the position it stored; on failure it returns 0 and
// the double keeps its old value.
TEST(ParseFieldPosition, AStoredPositionReportsItsBitAndFailuresLeaveEverything) {
    double latitude = 1.25, longitude = 2.5;

    EXPECT_EQ(ParseFieldText("N90 00", FIELD_LATITUDE, nullptr, &latitude), 0u);
    EXPECT_EQ(latitude, 1.25);

    EXPECT_EQ(ParseFieldText("N53 21.45", FIELD_LATITUDE, nullptr, &latitude), POSITION_LATITUDE_BIT);
    EXPECT_EQ(latitude, 21.45 * DEGREES_PER_MINUTE + 53);

    EXPECT_EQ(ParseFieldText("E181 0", FIELD_LONGITUDE, nullptr, &longitude), 0u);
    EXPECT_EQ(longitude, 2.5);

    EXPECT_EQ(ParseFieldText("W002 04.32", FIELD_LONGITUDE, nullptr, &longitude), POSITION_LONGITUDE_BIT);
    EXPECT_EQ(ParseFieldText("N53", FIELD_LATITUDE, nullptr, &latitude), 0u);
}

TEST(ParseFieldPosition, MissingDestinationsAreSkipped) {
    uint8_t bytes[2] = {9, 9};
    // Nothing to receive the double: nothing stored, no bit.
    EXPECT_EQ(ParseFieldText("N53 21.45", FIELD_LATITUDE, bytes, nullptr), 0u);
    EXPECT_EQ(bytes[0], 9);
    double position = 4.0;
    ParseFieldText("15", FIELD_INTEGER, nullptr, &position);  // a 16-bit result never goes to a double
    EXPECT_EQ(position, 4.0);
}

}  // namespace
