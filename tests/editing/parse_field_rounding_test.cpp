// Typed values whose conversion lies within a rounding step of the next stored value.
// Computed in double precision, in the written order, they store the values below on
// every build (glibc, and MinGW on x86-64 and on i686 with SSE2). An i686 build that keeps
// its intermediates in the x87 unit's 80 bits stores the neighbour (42018 for "77.55",
// say) or a position one bit off, which is why the 32-bit build computes with SSE2.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "editing/parse_field.h"

namespace {

struct PressureCase {
    const char* Text;
    int32_t Sixteenths;
};

// Every inches value up to 99.99 for which the x87 unit truncates differently; the
// negative ones read the same as drifts.
constexpr PressureCase QNH_CASES[] = {
    {"77.55", 42017},   {"-1.23", -417},    {"-3.03", -1609},   {"-11.33", -5781},  {"-12.23", -6377},
    {"-13.13", -6973},  {"-14.03", -7569},  {"-16.93", -8165},  {"-20.53", -10549}, {"-21.43", -11145},
    {"-32.43", -17105}, {"-33.33", -17701}, {"-34.23", -18297}, {"-35.13", -18893}, {"-36.03", -19489},
    {"-38.93", -20085}, {"-40.73", -21277}, {"-41.63", -21873}, {"-42.53", -22469}, {"-43.43", -23065},
    {"-44.33", -23661}, {"-45.23", -24257}, {"-46.13", -24853}, {"-47.03", -25449}, {"-49.93", -26045},
    {"-50.83", -26641}, {"-51.73", -27237}, {"-78.23", -42137}, {"-79.13", -42733},
};

TEST(DoubleRounding, InchesAtTheTruncationStepStoreTheDoubleResult) {
    for (const PressureCase& c : QNH_CASES) {
        SCOPED_TRACE(std::string("QNH '") + c.Text + "'");
        FieldValue value = EvaluateFieldText(c.Text, FIELD_QNH);
        EXPECT_EQ(value.Store, FIELD_STORE_WORD);
        EXPECT_EQ(value.Word, c.Sixteenths);
    }
    // A drift is inches below 10.00 only: the negative texts.
    for (const PressureCase& c : QNH_CASES) {
        if (c.Text[0] != '-') continue;
        SCOPED_TRACE(std::string("drift '") + c.Text + "'");
        EXPECT_EQ(EvaluateFieldText(c.Text, FIELD_DRIFT).Word, c.Sixteenths);
    }
}

struct PositionRoundingCase {
    const char* Text;
    int32_t Kind;
    uint64_t Bits;  // the stored double, bit for bit
};

constexpr PositionRoundingCase POSITION_CASES[] = {
    {"N00 48.09", FIELD_LATITUDE, 0x3fe9a5e353f7ced9},   {"S02 49.96", FIELD_LATITUDE, 0xc006a94d242e6bdc},
    {"S11 22.63", FIELD_LATITUDE, 0xc026c11bfd44f308},   {"N75 56.16", FIELD_LATITUDE, 0x4052fbe76c8b4396},
    {"E003 40.30", FIELD_LONGITUDE, 0x400d5f92c5f92c60}, {"E007 54.18", FIELD_LONGITUDE, 0x401f9cac083126ea},
    {"W100 56.16", FIELD_LONGITUDE, 0xc0593be76c8b4396},
};

TEST(DoubleRounding, PositionsAreTheDoubleResultToTheLastBit) {
    for (const PositionRoundingCase& c : POSITION_CASES) {
        SCOPED_TRACE(std::string("position '") + c.Text + "'");
        FieldValue value = EvaluateFieldText(c.Text, c.Kind);
        EXPECT_EQ(value.Store, FIELD_STORE_POSITION);
        EXPECT_EQ(std::bit_cast<uint64_t>(value.Position), c.Bits);
    }
}

}  // namespace
