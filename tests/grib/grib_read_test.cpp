// The reader over hand-built messages: every packing with values worked out by hand, missing
// values and bitmaps, several fields and messages, and the files it must refuse, each with the
// message, the section and the byte that tell where it went wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/grib/grib_builder.h"

namespace {

// NaN never compares equal, so ExpectValues checks these entries with isnan instead.
const float M = NAN;  // a point without a value, in the expected arrays below

// The default grid (3 x 2, north row first, west to east) puts the file's points 3..5 in the
// southern row, which the store gives first.
std::vector<uint8_t> OneField(const TestPacking& packing, const TestBitmap& bitmap = {},
                              const TestGrid& grid = {}, const TestProduct& product = {}) {
    // Grid calls BeginSection(3), which inserts the default section 1 first, so this is a complete
    // one-field message.
    return GribBuilder().Grid(grid).Field(product, packing, bitmap).Finish();
}

void ExpectValues(const std::vector<float>& expected, const GribField& field, const char* what) {
    const std::vector<float> got = FieldValues(field);
    // This is an ASSERT so that the function returns before indexing got when the sizes differ.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got[i])) << what << ": point " << i << " is " << got[i];
        else
            EXPECT_FLOAT_EQ(got[i], expected[i]) << what << ": point " << i;
    }
}

TEST(GribRead, AFieldsDescriptionComesFromItsSections) {
    TestProduct product;
    product.Category = 2;
    product.Number = 3;
    product.LevelScale = 0x82;  // -2: 850 x 100 Pa
    product.Level = 850;
    product.Forecast = 9;
    const std::vector<uint8_t> file = GribBuilder()
                                          .Identification(2026, 12, 13, 18, 30)
                                          .Grid({})
                                          .Field(product, SimplePacking({0, 1, 2, 3, 4, 5}))
                                          .Finish();
    ASSERT_TRUE(ReadFile(file)) << TestStore().Error;
    const GribStore& store = TestStore();
    ASSERT_EQ(store.FieldCount, 1u);
    EXPECT_STREQ(store.Error, "");
    const GribField& f = store.Fields[0];
    // Message and field-in-message numbers start at 1, while FirstValue is an offset from 0.
    EXPECT_EQ(f.Message, 1u);
    EXPECT_EQ(f.FieldInMessage, 1u);
    EXPECT_EQ(f.Discipline, 0);
    EXPECT_EQ(f.Category, 2);
    EXPECT_EQ(f.Number, 3);
    EXPECT_EQ(f.LevelType, 100);
    EXPECT_DOUBLE_EQ(f.LevelValue, 85000);
    EXPECT_EQ(f.Reference.Year, 2026);
    EXPECT_EQ(f.Reference.Month, 12);
    EXPECT_EQ(f.Reference.Day, 13);
    EXPECT_EQ(f.Reference.Hour, 18);
    EXPECT_EQ(f.Reference.Minute, 30);
    EXPECT_DOUBLE_EQ(f.ForecastHours, 9);
    EXPECT_EQ(f.Grid.Columns, 3u);
    EXPECT_EQ(f.Grid.Rows, 2u);
    // The file's first latitude is 46 (north first), but the grid is given from south to north.
    EXPECT_DOUBLE_EQ(f.Grid.FirstLat, 45);
    EXPECT_DOUBLE_EQ(f.Grid.LastLat, 46);
    EXPECT_DOUBLE_EQ(f.Grid.FirstLon, 10);
    EXPECT_DOUBLE_EQ(f.Grid.LastLon, 12);
    EXPECT_DOUBLE_EQ(f.Grid.DeltaLon, 1);
    EXPECT_DOUBLE_EQ(f.Grid.DeltaLat, 1);
    EXPECT_FALSE(f.Grid.WrapsAround);
    EXPECT_EQ(f.PackingTemplate, 0);
    EXPECT_EQ(f.BitsPerValue, 8);
    EXPECT_FALSE(f.HasBitmap);
    EXPECT_FALSE(f.Constant);
    EXPECT_EQ(f.MissingCount, 0u);
    EXPECT_EQ(f.FirstValue, 0u);
    EXPECT_EQ(f.ValueCount, 6u);
    EXPECT_EQ(store.ValueCount, 6u);
    // File order is 0 1 2 in the northern row and 3 4 5 in the southern; the store gives the
    // southern row first.
    ExpectValues({3, 4, 5, 0, 1, 2}, f, "south row first");
}

TEST(GribRead, ForecastTimesAreConvertedToHours) {
    struct Case {
        uint8_t Unit;
        int32_t Forecast;
        double Hours;
    } cases[] = {{0, 90, 1.5}, {1, 6, 6},   {1, -3, -3}, {2, 2, 48},
                 {10, 2, 6},   {11, 2, 12}, {12, 1, 12}, {13, 5400, 1.5}};
    for (const Case& c : cases) {
        TestProduct product;
        product.TimeUnit = c.Unit;
        product.Forecast = c.Forecast;
        ASSERT_TRUE(ReadFile(OneField(SimplePacking({0, 1, 2, 3, 4, 5}), {}, {}, product)))
            << TestStore().Error;
        EXPECT_DOUBLE_EQ(TestStore().Fields[0].ForecastHours, c.Hours) << "unit " << int(c.Unit);
    }
}

TEST(GribRead, SimplePackingAppliesTheReferenceAndBothScales) {
    // (R + X * 2^E) / 10^D for X = 3 at the first point of the southern row.
    struct Case {
        float Reference;
        int16_t Binary, Decimal;
        float Value;
    } cases[] = {
        {0, 0, 0, 3}, {100, 1, 1, 10.6f}, {-5.5f, -1, 0, -4}, {2, 0, -2, 500}, {1.5f, 2, 3, 0.0135f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ReadFile(OneField(SimplePacking({0, 1, 2, 3, 4, 5}, c.Reference, c.Binary, c.Decimal))))
            << TestStore().Error;
        EXPECT_FLOAT_EQ(FieldValues(TestStore().Fields[0])[0], c.Value)
            << "R " << c.Reference << " E " << c.Binary << " D " << c.Decimal;
        // The precision is half the packing step, 2^E / 2 scaled by 10^-D; e.g. E 1 and D 1 give
        // 1/10.
        EXPECT_DOUBLE_EQ(GribPrecision(TestStore().Fields[0]),
                         std::ldexp(0.5, c.Binary) / std::pow(10.0, c.Decimal));
    }
    // Values of odd widths run across bytes.
    ASSERT_TRUE(ReadFile(OneField(SimplePacking({1, 8190, 4097, 0, 8191, 2}, 0, 0, 0, 13))))
        << TestStore().Error;
    // Written in file order, the values are 1 8190 4097 then 0 8191 2; the southern row comes
    // first. With 13 bits per value, 6 values take 10 bytes, and most values straddle a byte edge.
    ExpectValues({0, 8191, 2, 1, 8190, 4097}, TestStore().Fields[0], "13 bits");
}

// Group references default to 4 bits. Template 2 makes the builder write the group descriptions
// from ShapeOf.
TestPacking Complex(std::vector<TestGroup> groups, uint8_t bits = 4, uint8_t management = 0) {
    TestPacking p;
    p.Template = 2;
    p.Bits = bits;
    p.Groups = std::move(groups);
    p.MissingManagement = management;
    return p;
}

TEST(GribRead, ComplexPackingAddsEachGroupsReferenceToItsValues) {
    // Groups of widths 0, 3 and 1: 10 10 | 3+0 3+7 3+5 | 0+1
    TestPacking p = Complex({{10, 0, {0, 0}}, {3, 3, {0, 7, 5}}, {0, 1, {1}}});
    p.Reference = 1000;
    p.DecimalScale = 1;
    ASSERT_TRUE(ReadFile(OneField(p))) << TestStore().Error;
    const GribField& f = TestStore().Fields[0];
    EXPECT_EQ(f.PackingTemplate, 2);
    EXPECT_EQ(f.GroupCount, 3u);
    // File values 10 10 3 10 8 1 become (1000 + X)/10, i.e. 101 101 100.3 101 100.8 100.1; the
    // southern three (file points 3..5) come first.
    ExpectValues({101, 100.8f, 100.1f, 101, 101, 100.3f}, f, "complex");
}

TestPacking Differenced(uint8_t order, std::vector<TestGroup> groups, int32_t first0, int32_t first1,
                        int32_t minimum, uint8_t octets = 2) {
    // Group references take 2 bits here; order, first values, minimum and octets go to section 5
    // and to the head of section 7.
    TestPacking p = Complex(std::move(groups), 2);
    p.Template = 3;
    p.SpatialOrder = order;
    p.FirstValues[0] = first0;
    p.FirstValues[1] = first1;
    p.MinimumDifference = minimum;
    p.ExtraOctets = octets;
    return p;
}

TEST(GribRead, SpatialDifferencingOfFirstAndSecondOrderIsUndone) {
    // First order: -3 -1 4 4 10 9 differ by 2 5 0 6 -1; less the smallest (-1): 3 6 1 7 0, after
    // a place holder for the first value. The first values and the minimum are signed.
    for (uint8_t octets : {1, 2, 3, 4}) {
        ASSERT_TRUE(ReadFile(OneField(Differenced(1, {{0, 3, {5, 3, 6, 1, 7, 0}}}, -3, 0, -1, octets))))
            << TestStore().Error;
        ExpectValues({4, 10, 9, -3, -1, 4}, TestStore().Fields[0], "first order");
    }
    // Second order: 5 7 12 18 30 41; from the third on, x[n] - 2 x[n-1] + x[n-2] is 3 1 6 -1;
    // less -1: 4 2 7 0, in a group of its own after two place holders.
    ASSERT_TRUE(ReadFile(OneField(Differenced(2, {{0, 0, {0, 0}}, {0, 3, {4, 2, 7, 0}}}, 5, 7, -1))))
        << TestStore().Error;
    const GribField& f = TestStore().Fields[0];
    EXPECT_EQ(f.SpatialOrder, 2);
    // File order is 5 7 12 18 30 41, so the southern row 18 30 41 comes first.
    ExpectValues({18, 30, 41, 5, 7, 12}, f, "second order");
    // ecCodes writes this template with order 0: plain complex packing.
    ASSERT_TRUE(ReadFile(OneField(Differenced(0, {{3, 2, {0, 1, 2, 3, 0, 1}}}, 0, 0, 0, 0))))
        << TestStore().Error;
    ExpectValues({6, 3, 4, 3, 4, 5}, TestStore().Fields[0], "order 0");
}

TEST(GribRead, MissingValuesPackedInComplexPackingAreNaN) {
    // All ones in a group's width is missing (secondary: all ones less one); in a group of
    // width 0 its reference says so. The same bytes without management are values.
    struct Case {
        uint8_t Management;
        std::vector<float> Expected;
    } cases[] = {{0, {7, 2, 1, 14, 8, 9}}, {1, {7, 2, 1, 14, 8, M}}, {2, {7, M, 1, M, M, M}}};
    for (const Case& c : cases) {
        const TestPacking p = Complex({{14, 0, {0}}, {2, 3, {6, 7, 5}}, {0, 2, {2, 1}}}, 4, c.Management);
        ASSERT_TRUE(ReadFile(OneField(p))) << TestStore().Error;
        ExpectValues(c.Expected, TestStore().Fields[0], "management");
    }
    // A whole group missing: its reference is all ones in 4 bits.
    ASSERT_TRUE(ReadFile(OneField(Complex({{15, 0, {0, 0}}, {1, 2, {0, 1, 2, 3}}}, 4, 1))))
        << TestStore().Error;
    const GribField& f = TestStore().Fields[0];
    EXPECT_EQ(f.MissingCount, 3u);
    // File order is M M 1 2 3 M: both values of the first group are missing, and the width-2 value
    // 3 is all ones.
    ExpectValues({2, 3, M, M, M, 1}, f, "a missing group");

    // Differencing runs over the values that are there: missing, 5, +2, missing, +3, +1.
    TestPacking d = Differenced(1, {{0, 3, {7, 0, 2, 7, 3, 1}}}, 5, 0, 0);
    d.MissingManagement = 1;
    ASSERT_TRUE(ReadFile(OneField(d))) << TestStore().Error;
    ExpectValues({M, 10, 11, M, 5, 7}, TestStore().Fields[0], "differencing over missing values");
}

TEST(GribRead, ABitmapLeavesItsPointsOutAndAFieldMayTakeTheBitmapBeforeIt) {
    // Four points present, at file positions 0, 2, 3 and 5, so 4 packed values fill them in that
    // order.
    const TestBitmap given{0, {true, false, true, true, false, true}};
    // Indicator 254 takes the previous field's bitmap, so 9 8 7 6 go to the same four points.
    const TestBitmap again{254, {}};
    const std::vector<uint8_t> file = GribBuilder()
                                          .Grid({})
                                          .Field({}, SimplePacking({0, 1, 2, 3}), given)
                                          .Field({}, SimplePacking({9, 8, 7, 6}), again)
                                          .Field({}, SimplePacking({0, 1, 2, 3, 4, 5}))
                                          .Finish();
    ASSERT_TRUE(ReadFile(file)) << TestStore().Error;
    const GribStore& store = TestStore();
    ASSERT_EQ(store.FieldCount, 3u);
    EXPECT_TRUE(store.Fields[0].HasBitmap);
    EXPECT_EQ(store.Fields[0].MissingCount, 2u);
    ExpectValues({2, M, 3, 0, M, 1}, store.Fields[0], "given");
    EXPECT_TRUE(store.Fields[1].HasBitmap);
    ExpectValues({7, M, 6, 9, M, 8}, store.Fields[1], "the bitmap before");
    // A field with no bitmap of its own does not inherit the earlier one.
    EXPECT_FALSE(store.Fields[2].HasBitmap);
    ExpectValues({3, 4, 5, 0, 1, 2}, store.Fields[2], "none");

    // With complex packing the bitmap's holes and the packed missing values add up.
    TestPacking p = Complex({{0, 2, {3, 1, 2, 0}}}, 1, 1);
    ASSERT_TRUE(ReadFile(OneField(p, given))) << TestStore().Error;
    EXPECT_EQ(TestStore().Fields[0].MissingCount, 3u);
    ExpectValues({2, M, 0, M, M, 1}, TestStore().Fields[0], "bitmap and missing values");
}

TEST(GribRead, AConstantFieldIsItsReferenceValueEverywhere) {
    // No bits per value: the reference as it stands, as the service's encoder writes a
    // constant, whatever the decimal scale (g2c reads it so).
    TestPacking simple = SimplePacking({}, 273.15f, 0, 2, 0);
    // No bits are packed, so the point count must be given outright for section 5 to state 6
    // values.
    simple.ValueCount = 6;
    // No groups at all: ShapeOf gives all zeros and section 7 holds nothing.
    TestPacking complex = Complex({}, 0);
    complex.Reference = 273.15f;
    complex.DecimalScale = 2;
    complex.ValueCount = 6;
    for (const TestPacking& p : {simple, complex}) {
        ASSERT_TRUE(ReadFile(OneField(p))) << TestStore().Error;
        const GribField& f = TestStore().Fields[0];
        EXPECT_TRUE(f.Constant);
        EXPECT_EQ(GribPrecision(f), 0);
        ExpectValues(std::vector<float>(6, 273.15f), f, "constant");
    }
    // No bits for the groups' references, but groups of some width: not constant.
    ASSERT_TRUE(ReadFile(OneField(Complex({{0, 2, {0, 1, 2, 3, 0, 1}}}, 0)))) << TestStore().Error;
    EXPECT_FALSE(TestStore().Fields[0].Constant);
    ExpectValues({3, 0, 1, 0, 1, 2}, TestStore().Fields[0], "groups of width 2");
}

TEST(GribRead, SeveralFieldsInAMessageAndSeveralMessagesInAFile) {
    TestGrid small;
    small.Columns = 2;
    small.LastLon = 11000000;
    TestProduct wind;
    wind.Category = 2;
    wind.Number = 2;
    // A local section, two fields on one grid, then a second 2 x 2 grid that the last field uses.
    const std::vector<uint8_t> first = GribBuilder()
                                           .Local(10)
                                           .Grid({})
                                           .Field({}, SimplePacking({0, 1, 2, 3, 4, 5}))
                                           .Field(wind, SimplePacking({5, 4, 3, 2, 1, 0}))
                                           .Grid(small)
                                           .Field(wind, SimplePacking({7, 8, 9, 10}))
                                           .Finish();
    const std::vector<uint8_t> second = OneField(SimplePacking({1, 1, 1, 2, 2, 2}));
    ASSERT_TRUE(ReadFile(Concatenate({first, second}))) << TestStore().Error;
    const GribStore& store = TestStore();
    ASSERT_EQ(store.FieldCount, 4u);
    // FirstValue is each field's offset in the store's shared value array: 6 + 6 + 4 points come
    // before the fourth field.
    const uint32_t messages[] = {1, 1, 1, 2}, inMessage[] = {1, 2, 3, 1}, firstValues[] = {0, 6, 12, 16};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(store.Fields[i].Message, messages[i]) << i;
        EXPECT_EQ(store.Fields[i].FieldInMessage, inMessage[i]) << i;
        EXPECT_EQ(store.Fields[i].FirstValue, firstValues[i]) << i;
    }
    EXPECT_EQ(store.ValueCount, 22u);
    EXPECT_EQ(store.Fields[2].Grid.Columns, 2u);
    // The 2 x 2 grid's file order is 7 8 north, 9 10 south.
    ExpectValues({9, 10, 7, 8}, store.Fields[2], "the second grid");
    ExpectValues({2, 2, 2, 1, 1, 1}, store.Fields[3], "the second message");
    // Fields[1] and Fields[2] both match these codes and this level, so the result shows the
    // earlier field is returned.
    EXPECT_EQ(GribFind(store, 0, 2, 2, 100, 85000), &store.Fields[1]);
    EXPECT_EQ(GribFind(store, 0, 2, 2, 100, 50000), nullptr);

    // What a refused file had read is dropped.
    std::vector<uint8_t> bad = Concatenate({first, second});
    // Breaks the last "7777" of the second message, after the first message has read without
    // fault.
    bad.back() = 'X';
    EXPECT_FALSE(ReadFile(bad));
    EXPECT_EQ(TestStore().FieldCount, 0u);
    EXPECT_EQ(TestStore().ValueCount, 0u);
}

// ---- Files refused ---------------------------------------------------------------------

// A good file of two messages to break; the second one's sections are where the faults go.
struct TwoMessages {
    // Each builder keeps its section offsets after Finish, which At relies on.
    GribBuilder First, Second;
    std::vector<uint8_t> FirstBytes, SecondBytes;
    TwoMessages() {
        First.Grid({}).Field({}, SimplePacking({0, 1, 2, 3, 4, 5}));
        // The second message uses complex packing, so its sections 5 and 7 have group descriptions
        // to break.
        Second.Grid({}).Field({}, Complex({{0, 3, {0, 1, 2, 3, 4, 5}}}));
        FirstBytes = First.Finish();
        SecondBytes = Second.Finish();
    }
    // Where a section of the second message lies in the file.
    size_t At(unsigned section) const { return FirstBytes.size() + Second.SectionAt(section); }
    std::vector<uint8_t> File() const { return Concatenate({FirstBytes, SecondBytes}); }
};

std::string Refusal(const std::vector<uint8_t>& file) {
    if (ReadFile(file)) return "read";
    return TestStore().Error;
}

// Section 0 drops the section part, e.g. "message 2 (byte 120): ".
std::string Where(unsigned message, unsigned section, size_t at) {
    return "message " + std::to_string(message) +
           (section > 0 ? ", section " + std::to_string(section) : "") + " (byte " + std::to_string(at) +
           "): ";
}

TEST(GribRefused, LengthsThatDisagreeNameTheMessageSectionAndByte) {
    const TwoMessages good;
    const size_t second = good.FirstBytes.size();
    ASSERT_EQ(Refusal(good.File()), "read");
    struct Case {
        const char* What;
        std::vector<uint8_t> File;
        std::string Error;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> f = good.File();
        // Overwrites the 4-byte length at the start of the second message's section 5.
        PutUnsigned(f, good.At(5), 100000, 4);
        cases.push_back(
            {"a section past its message", f,
             Where(2, 5, good.At(5)) + "a section length of 100000 bytes runs past the end of the message"});
    }
    {
        std::vector<uint8_t> f = good.File();
        PutUnsigned(f, good.At(4), 3, 4);
        cases.push_back({"a section of 3 bytes", f,
                         Where(2, 4, good.At(4)) + "a section length of 3 bytes is too short"});
    }
    {
        std::vector<uint8_t> f = good.File();
        // Byte 8 of a message starts its 8-byte total length.
        PutUnsigned(f, second + 8, good.SecondBytes.size() + 10, 8);
        cases.push_back({"a message past the file", f,
                         Where(2, 0, second) + "the message is " +
                             std::to_string(good.SecondBytes.size() + 10) + " bytes long, the file has " +
                             std::to_string(good.SecondBytes.size()) + " left"});
    }
    {
        std::vector<uint8_t> f = good.File();
        f.back() = '8';
        cases.push_back(
            {"no 7777", f, Where(2, 8, f.size() - 4) + "no \"7777\" where the message length says it ends"});
    }
    {
        std::vector<uint8_t> f = good.File();
        // The length now says 5 more bytes. The file gains "X7777", so the real "7777" is found 5
        // bytes before the claimed end, at f.size() - 9.
        PutUnsigned(f, second + 8, good.SecondBytes.size() + 5, 8);
        for (char c : {'X', '7', '7', '7', '7'}) f.push_back(static_cast<uint8_t>(c));
        cases.push_back(
            {"7777 early", f,
             Where(2, 8, f.size() - 9) + "\"7777\" comes before the end the message length gives"});
    }
    {
        std::vector<uint8_t> f = good.File();
        // Byte 7 of a message is its edition.
        f[second + 7] = 1;
        cases.push_back({"edition 1", f, Where(2, 0, second) + "GRIB edition 1 is not read, only edition 2"});
    }
    {
        std::vector<uint8_t> f = good.File();
        f[second] = 'X';
        cases.push_back(
            {"garbage between", f, Where(2, 0, second) + "no \"GRIB\" where a message should begin"});
    }
    {
        std::vector<uint8_t> f = good.FirstBytes;
        // Nine bytes of a new message's indicator, short of its 16.
        for (uint8_t c : {'G', 'R', 'I', 'B', '\0', '\0', '\0', '\2', '\0'}) f.push_back(c);
        cases.push_back({"a file cut in a message's first bytes", f,
                         Where(2, 0, second) + "the file ends inside the message's first 16 bytes"});
    }
    cases.push_back({"an empty file", {}, Where(1, 0, 0) + "the file is empty: no GRIB message"});
    for (const Case& c : cases) EXPECT_EQ(Refusal(c.File), c.Error) << c.What;
}

TEST(GribRefused, SectionsOutOfOrder) {
    GribBuilder noField;
    // Identification only: the message has section 1 and then section 8.
    const std::vector<uint8_t> empty = noField.Identification(2026, 1, 1, 0, 0).Finish();
    EXPECT_EQ(Refusal(empty),
              Where(1, 8, noField.SectionAt(8)) + "the message ends before its field's data section");

    GribBuilder productFirst;
    // Field writes section 4 right after the automatic section 1, with no grid between.
    productFirst.Field({}, SimplePacking({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Refusal(productFirst.Finish()),
              Where(1, 4, productFirst.SectionAt(4)) + "section 4 cannot follow section 1");

    GribBuilder unknown;
    // Grid, which inserts section 1, comes before it, so section 9 is the first unknown number
    // met.
    unknown.Grid({}).RawSection(9, {0, 0, 0});
    EXPECT_EQ(Refusal(unknown.Finish()), Where(1, 9, unknown.SectionAt(9)) + "no section has the number 9");

    // The identification section taken out.
    GribBuilder whole;
    whole.Grid({}).Field({}, SimplePacking({0, 1, 2, 3, 4, 5}));
    std::vector<uint8_t> noIdentification = whole.Finish();
    // Section 1 is 21 bytes at offset 16, after section 0. The total length is rewritten below so
    // that only the missing section is wrong.
    noIdentification.erase(noIdentification.begin() + 16, noIdentification.begin() + 16 + 21);
    PutUnsigned(noIdentification, 8, noIdentification.size(), 8);
    EXPECT_EQ(Refusal(noIdentification), Where(1, 3, 16) + "the message goes on with section 3, not 1");
}

TEST(GribRefused, TemplatesAndCodesNotReadAreNamed) {
    TestGrid gaussian;
    gaussian.Template = 40;
    TestProduct interval;
    interval.Template = 8;
    TestProduct months;
    months.TimeUnit = 3;
    TestPacking jpeg = SimplePacking({0, 1, 2, 3, 4, 5});
    jpeg.Template = 40;
    TestPacking ieee = jpeg;
    ieee.Template = 4;
    TestGrid alternatingColumns;
    alternatingColumns.ScanMode = 0x30;
    TestGrid staggered;
    staggered.ScanMode = 0x08;
    TestPacking management = Complex({{0, 3, {0, 1, 2, 3, 4, 5}}}, 4, 3);
    TestPacking thirdOrder = Differenced(3, {{0, 3, {0, 1, 2, 3, 4, 5}}}, 0, 0, 0);
    TestPacking noOctets = Differenced(1, {{0, 3, {0, 1, 2, 3, 4, 5}}}, 0, 0, 0, 0);
    TestPacking orderZeroOctets = Differenced(0, {{0, 3, {0, 1, 2, 3, 4, 5}}}, 0, 0, 0, 2);
    const TestPacking simple = SimplePacking({0, 1, 2, 3, 4, 5});
    struct Case {
        std::vector<uint8_t> File;
        unsigned Section;
        std::string Error;
    } cases[] = {
        {OneField(simple, {}, gaussian), 3, "grid template 3.40 (Gaussian) is not read"},
        {OneField(simple, {}, {}, interval), 4,
         "product template 4.8 (statistics over a time interval) is not read"},
        {OneField(simple, {}, {}, months), 4, "unit of time range 3 (month) is not read"},
        {OneField(jpeg), 5, "data representation template 5.40 (JPEG 2000) is not read"},
        {OneField(ieee), 5, "data representation template 5.4 (IEEE floating point) is not read"},
        {OneField(simple, {}, alternatingColumns), 3, "scanning mode 0x30: alternating columns are not read"},
        {OneField(simple, {}, staggered), 3, "scanning mode 0x08: rows offset by half a step are not read"},
        {OneField(management), 5, "missing value management 3 is not read"},
        {OneField(thirdOrder), 5, "spatial differencing of order 3 is not read"},
        {OneField(noOctets), 5, "first values of 0 octets are not read"},
        {OneField(orderZeroOctets), 5, "no spatial differencing, but first values of 2 octets"},
        {OneField(simple, {7, {}}), 6, "predefined bitmap 7 is not read"},
    };
    for (const Case& c : cases) {
        const std::string error = Refusal(c.File);
        // "message 1, section N (" is 22 characters for a one-digit section.
        EXPECT_EQ(error.substr(0, 22), "message 1, section " + std::to_string(c.Section) + " (") << error;
        // Only the message after the byte offset is matched, since the offsets of these messages
        // are not worked out here.
        EXPECT_NE(error.find("): " + c.Error), std::string::npos) << error;
    }
}

TEST(GribRefused, CountsAndSizesThatDisagree) {
    TestGrid sevenPoints;
    sevenPoints.PointCount = 7;
    TestGrid wrongStep;
    // Three columns 2 degrees apart span 4 degrees, not the grid's 10 to 12.
    wrongStep.DeltaLon = 2000000;
    TestGrid againstScan;
    againstScan.ScanMode = 0x40;  // northward, but the first latitude is the northern one
    TestGrid pole;
    pole.FirstLat = 91000000;
    TestPacking fewer = SimplePacking({0, 1, 2, 3, 4});
    TestPacking more = SimplePacking({0, 1, 2, 3, 4, 5, 6});
    TestPacking shortData = SimplePacking({0, 1, 2, 3, 4});
    // With five values at 8 bits, section 7 holds 5 bytes while section 5 claims 6 values.
    shortData.ValueCount = 6;
    TestPacking wideBits = SimplePacking({0, 1, 2, 3, 4, 5}, 0, 0, 0, 33);
    TestPacking notANumber = SimplePacking({0, 1, 2, 3, 4, 5}, NAN);
    // Put writes the 33-bit values without complaint, so the refusal must come from the reader.
    TestPacking wideGroup = Complex({{0, 1, {0, 1, 0}}, {0, 33, {1, 2, 3}}});
    TestPacking shortGroups = Complex({{0, 2, {0, 1, 2}}, {0, 2, {1, 2}}});
    // The group lengths sum to 3 + 2 = 5, and section 5 claims 6.
    shortGroups.ValueCount = 6;
    // One 4-bit reference padded to a byte, no width or length bits (both differences are 0), then
    // six 8-bit values: the data section ends in 6 value bytes.
    TestPacking groupsPastData = Complex({{0, 8, {0, 1, 2, 3, 4, 5}}});
    // Indicator 0 with no points: the BitWriter writes nothing, and section 6 holds only its
    // indicator.
    const TestBitmap shortBitmap{0, {}};
    const TestBitmap fourPoints{0, {true, true, false, true, false, true}};
    // No earlier field's bitmap exists in a one-field message.
    const TestBitmap earlier{254, {}};
    struct Case {
        std::vector<uint8_t> File;
        unsigned Section;
        std::string Error;
    } cases[] = {
        {OneField(SimplePacking({0, 1, 2, 3, 4, 5}), {}, sevenPoints), 3,
         "3 x 2 points, but the section gives 7"},
        {OneField(SimplePacking({0, 1, 2, 3, 4, 5}), {}, wrongStep), 3,
         "3 columns 2 degrees apart do not span longitude 10 to 12"},
        {OneField(SimplePacking({0, 1, 2, 3, 4, 5}), {}, againstScan), 3,
         "the first latitude 46 and the last 45 run against the scanning mode 0x40"},
        {OneField(SimplePacking({0, 1, 2, 3, 4, 5}), {}, pole), 3, "a latitude of 91 or 45 degrees"},
        {OneField(fewer), 6, "fewer values (5) than points (6) and no bitmap"},
        {OneField(more), 6, "more values (7) than points (6) and no bitmap"},
        {OneField(SimplePacking({0, 1, 2, 3, 4}), fourPoints), 6,
         "the bitmap marks 4 of 6 points, but section 5 gives 5 values"},
        {OneField(SimplePacking({0, 1, 2, 3}), shortBitmap), 6, "a bitmap of 0 bytes for 6 points"},
        {OneField(SimplePacking({0, 1, 2, 3, 4, 5}), earlier), 6,
         "the bitmap of an earlier field, but none was given"},
        {OneField(shortData), 7, "6 values of 8 bits need 6 bytes of data, the section holds 5"},
        {OneField(wideBits), 5, "33 bits per value, over 32"},
        {OneField(notANumber), 5, "the reference value is not a number"},
        {OneField(wideGroup), 7, "group 2 is 33 bits wide, over 32"},
        {OneField(shortGroups), 7, "the lengths of the 2 groups add up to 5 values, not 6"},
    };
    for (const Case& c : cases) {
        const std::string error = Refusal(c.File);
        EXPECT_EQ(error.substr(0, 22), "message 1, section " + std::to_string(c.Section) + " (") << error;
        EXPECT_NE(error.find("): " + c.Error), std::string::npos) << error;
    }
    // Data cut short inside the groups' values.
    std::vector<uint8_t> cut = OneField(groupsPastData);
    // Removes the last 3 of those 6 bytes and keeps "7777".
    const size_t cutAt = cut.size() - 4 - 3;
    cut.erase(cut.begin() + static_cast<ptrdiff_t>(cutAt), cut.end() - 4);
    // The message length is fixed, so the only fault left is in section 7.
    PutUnsigned(cut, 8, cut.size(), 8);
    GribBuilder probe;
    // An identical uncut message gives the offset of section 7, which the cut does not move.
    probe.Grid({}).Field({}, groupsPastData);
    // Section 7's length is set to end where the cut is.
    PutUnsigned(cut, probe.SectionAt(7), cutAt - probe.SectionAt(7), 4);
    EXPECT_EQ(Refusal(cut),
              Where(1, 7, probe.SectionAt(7)) +
                  "the groups' values need 6 bytes, the section holds 3 after their descriptions");
}

TEST(GribRefused, MoreThanTheStoreHolds) {
    // A constant field packs no bits: a grid of 600 000 points fits in a few bytes.
    TestGrid huge;
    huge.Columns = 1000;
    huge.Rows = 600;
    huge.FirstLat = 59900000;
    huge.LastLat = 0;
    huge.LastLon = 10000000 + 999 * 10000;
    // One tenth of a degree: 600 rows from 59.9 down to 0, and 1000 columns from 10 across 99.9
    // degrees.
    huge.DeltaLon = huge.DeltaLat = 100000;
    huge.LastLon = 10000000 + 999 * 100000;
    TestPacking constant = SimplePacking({}, 1, 0, 0, 0);
    constant.ValueCount = 600000;
    GribBuilder big;
    big.Grid(huge).Field({}, constant);
    EXPECT_EQ(Refusal(big.Finish()),
              Where(1, 7, big.SectionAt(7)) + "0 values before this field's 600000: the store holds 524288");

    // One message more than GRIB_MAX_FIELDS, each holding one field, so the refusal comes at
    // message 257.
    std::vector<std::vector<uint8_t>> messages(GRIB_MAX_FIELDS + 1,
                                               OneField(SimplePacking({0, 1, 2, 3, 4, 5})));
    const std::string error = Refusal(Concatenate(messages));
    EXPECT_EQ(error.substr(0, 20), "message 257, section") << error;
    EXPECT_NE(error.find("more than 256 fields: the store holds no more"), std::string::npos) << error;
    // Exactly GRIB_MAX_FIELDS fields are still read.
    messages.pop_back();
    EXPECT_EQ(Refusal(Concatenate(messages)), "read");
}

TEST(GribRefused, EveryCutOfAFileIsRefusedAndNoneReadsPastIt) {
    const TwoMessages good;
    const std::vector<uint8_t> file = good.File();
    for (size_t size = 0; size < file.size(); ++size) {
        // A copy of exactly size bytes, so that a read past them is a read past the buffer.
        const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(size));
        // A cut exactly at the end of the first message is a whole one-message file.
        if (size == good.FirstBytes.size()) {
            EXPECT_TRUE(ReadFile(cut)) << TestStore().Error;
            continue;
        }
        ASSERT_FALSE(ReadFile(cut)) << size;
        const std::string error = TestStore().Error;
        // rfind from position 0 is a starts-with test: cuts inside the first message blame message
        // 1, and later ones blame message 2.
        EXPECT_EQ(error.rfind(size < good.FirstBytes.size() ? "message 1" : "message 2", 0), 0u)
            << size << ": " << error;
    }
}

TEST(GribRefused, NoCorruptionCrashesOrGivesAFieldOutsideTheStore) {
    const std::vector<uint8_t> file = TwoMessages().File();
    int read = 0, refused = 0;
    for (size_t at = 0; at < file.size(); ++at) {
        // Four masks per byte: the lowest bit, a middle bit, the top bit and all bits.
        for (uint8_t flip : {0x01, 0x10, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = file;
            bad[at] ^= flip;
            if (!ReadFile(bad)) {
                ++refused;
                // Every refusal, wherever the byte was, still begins by naming its message.
                EXPECT_EQ(std::string(TestStore().Error).rfind("message ", 0), 0u);
                continue;
            }
            ++read;
            const GribStore& store = TestStore();
            for (size_t i = 0; i < store.FieldCount; ++i) {
                const GribField& f = store.Fields[i];
                // Any field that is read must cover its whole grid and lie inside the store's
                // value array.
                EXPECT_EQ(f.ValueCount, f.Grid.Columns * f.Grid.Rows);
                EXPECT_LE(f.FirstValue + f.ValueCount, store.ValueCount);
            }
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);  // flips in the values, the time, the level: still a file
}

}  // namespace
