// Weather files: the round trip over blocks that cover every key's whole range, the forms
// of text the reader takes, and a table of bad files with the message each one gets.
#include "weather/weather_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "display/row_format.h"

namespace {

// The outcome of one in-memory read, flattened so a test can compare every problem the reader kept
// against one expected string.
struct ReadResult {
    bool Ok = false;
    WeatherBlock Block{};
    WeatherFileSource Source{};
    // Filled by Read, which joins each problem as its line number, a colon and the message, with a
    // line feed between problems and none after the last.
    std::string Problems;  // "line: message" per problem, one per line
};

// Reads the whole text through ReadWeatherFile and turns its report into ReadResult.Problems, so
// table-driven tests can compare the exact wording.
ReadResult Read(const std::string& text) {
    ReadResult result;
    // The report is static, so it outlives each call and is not rebuilt on the stack; each read
    // fills it again before it is used.
    static WeatherFileReport report;
    result.Ok = ReadWeatherFile(text.data(), text.size(), result.Block, result.Source, report);
    // Count can be larger than the number of problems the report stores, as the test with 41
    // problems shows, so the loop also stops at WEATHER_FILE_MAX_PROBLEMS.
    for (int32_t i = 0; i < report.Count && i < WEATHER_FILE_MAX_PROBLEMS; ++i) {
        if (!result.Problems.empty()) result.Problems += "\n";
        result.Problems += std::to_string(report.Problems[i].Line) + ": " + report.Problems[i].Message;
    }
    return result;
}

// Writes a block and source to text and fails the current test, with the writer's message, if the
// writer refuses.
std::string Write(const WeatherBlock& block, const WeatherFileSource& source, WeatherFileCellText cells) {
    // The buffer is static and sized to the largest text the writer is allowed to produce. The
    // returned std::string copies out the first length bytes.
    static char text[WEATHER_FILE_TEXT_CAPACITY];
    size_t length = 0;
    char message[WEATHER_FILE_MESSAGE_SIZE];
    const bool written =
        WriteWeatherFile(block, source, cells, text, sizeof text, length, message, sizeof message);
    EXPECT_TRUE(written) << message;
    // A refusal yields an empty string, and ExpectRoundTrip treats that as fatal before it tries
    // to read.
    return written ? std::string(text, length) : std::string();
}

// Compares only the fields that matter for the kind. Two sources of different kinds never match.
// For aircraft and global, the kind alone decides.
bool SameSource(const WeatherFileSource& a, const WeatherFileSource& b) {
    if (a.Kind != b.Kind) return false;
    // strncmp stops at the first NUL, so "AB\0X" and "AB\0\0" count as equal. Bytes after a
    // terminator are not part of the identifier.
    if (a.Kind == WEATHER_SOURCE_STATION) return std::strncmp(a.Icao, b.Icao, 4) == 0;
    if (a.Kind == WEATHER_SOURCE_LOCATION) {
        // Compares the bits rather than using ==. This makes -0.0 differ from 0.0, and makes a NaN
        // equal to itself only when every payload bit matches.
        return std::memcmp(&a.Latitude, &b.Latitude, 8) == 0 &&
               std::memcmp(&a.Longitude, &b.Longitude, 8) == 0;
    }
    return true;
}

// Written, read back and written again: bytes 8 to 1023 and the source come back, the
// header reads as zeros, and the second text is the first.
void ExpectRoundTrip(const WeatherBlock& block, const WeatherFileSource& source, WeatherFileCellText cells) {
    // Any ASSERT failure in this helper only returns from the helper. Callers check
    // HasFatalFailure to stop their loops.
    const std::string text = Write(block, source, cells);
    ASSERT_FALSE(text.empty());
    const ReadResult back = Read(text);
    ASSERT_TRUE(back.Ok) << back.Problems << "\n" << text;
    // The body starts at WEATHER_BODY_OFFSET. Bytes before it are compared separately, because the
    // original block may hold anything there.
    ASSERT_EQ(std::memcmp(back.Block.Bytes + WEATHER_BODY_OFFSET, block.Bytes + WEATHER_BODY_OFFSET,
                          WEATHER_BODY_SIZE),
              0)
        << text;
    for (uint32_t i = 0; i < WEATHER_BODY_OFFSET; ++i) ASSERT_EQ(back.Block.Bytes[i], 0);
    EXPECT_TRUE(SameSource(back.Source, source)) << text;
    // The re-read block has a zeroed header but must write the same text as the original. So the
    // writer's output depends only on the body and the source, and writing is deterministic.
    EXPECT_EQ(Write(back.Block, back.Source, cells), text);
}

// Every slot of every list, the surface layer included, or the block's own field.
std::vector<uint8_t*> PlacesOf(WeatherBlock& block, const WeatherFileKey& key) {
    // For a key in a list section, this returns the key's field in the surface record, if there is
    // one, and in every slot up to Capacity. Slots past the block's count are included.
    std::vector<uint8_t*> places;
    if (const WeatherFileList* list = WeatherFileListOf(key.Section)) {
        // A SurfaceOffset of zero means the list has no separate surface record, as in [cloud],
        // which refuses a surface line.
        if (list->SurfaceOffset != 0) places.push_back(block.Bytes + list->SurfaceOffset + key.Offset);
        for (int32_t k = 0; k < list->Capacity; ++k) {
            // Slot k's field lies at FirstOffset plus k whole records plus the field's offset
            // within a record.
            places.push_back(block.Bytes + list->FirstOffset + k * list->RecordSize + key.Offset);
        }
    } else {
        // Keys outside any list hold an absolute offset into the block.
        places.push_back(block.Bytes + key.Offset);
    }
    return places;
}

// Stores the low width bytes of value, least significant first. A negative value keeps its two's
// complement bits: width 2 with -1 gives FF FF, the same bytes as 65535.
void StoreValue(uint8_t* at, uint32_t width, int64_t value) {
    for (uint32_t i = 0; i < width; ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

// Gives every list a count from 0 to its capacity inclusive. A capacity of 16 gives random() % 17,
// which is 0 to 16. The writer refuses any count outside that range.
void SetCounts(WeatherBlock& block, std::mt19937& random) {
    for (const WeatherFileList& list : WEATHER_FILE_LISTS) {
        StoreI32(block.Bytes + list.CountOffset, static_cast<int32_t>(random() % (list.Capacity + 1)));
    }
}

// For a station source only the kind and the identifier matter, so the position is left at zero.
const WeatherFileSource STATION_SOURCE = {WEATHER_SOURCE_STATION, {'E', 'G', 'L', 'L'}, 0.0, 0.0};

// ---- round trip -------------------------------------------------------------------

TEST(WeatherFileRoundTrip, EveryKeyAtTheEndsOfItsRangeAndBetween) {
    // The fixed seed makes the random bytes and counts the same on every run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    for (const WeatherFileKey& key : WEATHER_FILE_KEYS) {
        // Keys of the [source] section describe the WeatherFileSource, not block bytes, so they
        // have no place in the block to fill.
        if (key.Section == WFILE_SECTION_SOURCE) continue;
        SCOPED_TRACE(std::string(WEATHER_FILE_SECTION_NAMES[key.Section]) + " " + key.Name);
        std::vector<std::vector<uint8_t>> values;
        if (key.Value == WFILE_VALUE_INTEGER || key.Value == WFILE_VALUE_FIXED) {
            // Min and Max are converted to whole numbers here, so integer and fixed-point keys are
            // both tested in their stored units.
            const int64_t low = static_cast<int64_t>(key.Min);
            const int64_t high = static_cast<int64_t>(key.Max);
            // Covers both ends, one step inside each end, and 0 and 1. For a key from 0 to 255
            // this is 0, 1, 0, 1, 254, 255; the repeats are harmless.
            for (int64_t v : {low, low + 1, int64_t{0}, int64_t{1}, high - 1, high}) {
                std::vector<uint8_t> bytes(key.Width);
                StoreValue(bytes.data(), key.Width, v);
                values.push_back(bytes);
            }
        } else if (key.Value == WFILE_VALUE_DOUBLE) {
            // The values include signed zeros, subnormals, the largest finite values, infinities,
            // NaNs of both signs and a signalling NaN. The body comparison is bytewise, so each
            // must come back bit for bit, not just as an equal number.
            const double specials[] = {0.0,
                                       -0.0,
                                       51.4775,
                                       -0.4614,
                                       0.1,
                                       1.0 / 3.0,
                                       1e-5,
                                       123456789012345678.0,
                                       std::numeric_limits<double>::denorm_min(),
                                       -std::numeric_limits<double>::denorm_min(),
                                       std::numeric_limits<double>::min(),
                                       std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::lowest(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       -std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::signaling_NaN()};
            for (double d : specials) {
                std::vector<uint8_t> bytes(8);
                StoreF64(bytes.data(), d);
                values.push_back(bytes);
            }
            // These bytes go in as they stand, not through StoreF64, so a NaN pattern that no
            // arithmetic produces is also tested.
            std::vector<uint8_t> payload = {1, 2, 3, 4, 5, 6, 0xF8, 0x7F};  // a NaN carrying bits
            values.push_back(payload);
        }
        // Bytes of any kind, for every key: random patterns, all zeros, all ones.
        for (int i = 0; i < 20; ++i) {
            std::vector<uint8_t> bytes(key.Width);
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
            // The first two patterns are overwritten after filling, so all zeros and all ones are
            // always among the twenty.
            if (i == 0) std::fill(bytes.begin(), bytes.end(), 0);
            if (i == 1) std::fill(bytes.begin(), bytes.end(), 0xFF);
            values.push_back(bytes);
        }
        for (const std::vector<uint8_t>& value : values) {
            // Each value starts from a zeroed block. Only the key under test and the list counts
            // are set, so a failure points to that key.
            WeatherBlock block{};
            SetCounts(block, random);
            // The value goes into spare slots as well as counted ones. Both layer lines and spare
            // lines are exercised for the key.
            for (uint8_t* at : PlacesOf(block, key)) std::memcpy(at, value.data(), key.Width);
            ExpectRoundTrip(block, STATION_SOURCE, FileSectionCellText);
            // Stops after the first fatal failure instead of repeating it for every remaining
            // value and key.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(WeatherFileRoundTrip, StationIdentifiersOfEveryForm) {
    // Each literal supplies exactly four bytes to memcpy. The set covers embedded and leading
    // NULs, spaces, quote and backslash, the comment characters # and ;, control and high bytes,
    // and a two-byte UTF-8 character. All of them must survive as raw bytes.
    const char* forms[] = {"EGLL",        "W55\0",  "GLOB",  "    ",  "\0\0\0\0",         "A\0\0\0",
                           "a#;=",        "\"ab\\", "W5\0X", "\0ABC", "\x7f\x80\xff\x01", " EG ",
                           "\xC3\xA9\0\0"};
    for (const char* icao : forms) {
        WeatherBlock block{};
        std::memcpy(block.Bytes + OFS_ICAO, icao, 4);
        ExpectRoundTrip(block, STATION_SOURCE, FileSectionCellText);
    }
}

TEST(WeatherFileRoundTrip, RandomBlocksAndSourcesOfEveryKind) {
    std::mt19937 random(2024);
    // Even values of n use FileSectionCellText and odd values pass nullptr. So the 1500 blocks
    // exercise both cell-text choices for every source kind.
    for (int n = 0; n < 1500; ++n) {
        WeatherBlock block;
        // Every byte is random, header and counts included. The counts are then replaced with
        // legal ones, because the writer refuses out-of-range counts.
        for (uint8_t& b : block.Bytes) b = static_cast<uint8_t>(random());
        SetCounts(block, random);
        WeatherFileSource source{};
        // n cycles through the kinds in order. Each kind gets the same number of blocks, give or
        // take one.
        source.Kind = static_cast<WeatherSourceKind>(n % WEATHER_SOURCE_KIND_COUNT);
        if (source.Kind == WEATHER_SOURCE_STATION) {
            // The identifier has 1 to 4 printable ASCII characters, from '!' up to '~'. Any unused
            // bytes stay NUL from the value-initialised source.
            const int length = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < length; ++i) source.Icao[i] = static_cast<char>('!' + random() % 94);
            // Quote and backslash are swapped for letters. The writer refuses a station source
            // whose identifier holds a double quote.
            if (source.Icao[0] == '"' || source.Icao[0] == '\\') source.Icao[0] = 'K';
            for (int i = 0; i < length; ++i) {
                if (source.Icao[i] == '"' || source.Icao[i] == '\\') source.Icao[i] = 'Q';
            }
        } else if (source.Kind == WEATHER_SOURCE_LOCATION) {
            // ldexp by -32 maps a 32-bit draw into [0, 1). The latitude then falls in [-90, 90)
            // and the longitude in [-181, 181), inside the range the writer accepts.
            source.Latitude = std::ldexp(static_cast<double>(random()), -32) * 180.0 - 90.0;
            source.Longitude = std::ldexp(static_cast<double>(random()), -32) * 362.0 - 181.0;
        }
        ExpectRoundTrip(block, source, n % 2 == 0 ? FileSectionCellText : nullptr);
        if (HasFatalFailure()) return;
    }
}

TEST(WeatherFileRoundTrip, SourcesAtTheirLimits) {
    // The cases cover both ends of the accepted latitude and longitude, a negative zero that
    // SameSource tells apart from zero, and a computed longitude whose exact double must come
    // back. They also cover station identifiers with a NUL tail, a space and comment characters.
    const WeatherFileSource sources[] = {
        {WEATHER_SOURCE_AIRCRAFT, {}, 0.0, 0.0},
        {WEATHER_SOURCE_GLOBAL, {}, 0.0, 0.0},
        {WEATHER_SOURCE_STATION, {'W', '5', '5', '\0'}, 0.0, 0.0},
        {WEATHER_SOURCE_STATION, {'K', ' ', '#', ';'}, 0.0, 0.0},
        {WEATHER_SOURCE_LOCATION, {}, 90.0, -181.0},
        {WEATHER_SOURCE_LOCATION, {}, -90.0, 181.0},
        {WEATHER_SOURCE_LOCATION, {}, -0.0, 53.0 + 21.45 * 0.016666666666666666},
    };
    for (const WeatherFileSource& source : sources)
        ExpectRoundTrip(WeatherBlock{}, source, FileSectionCellText);
}

TEST(WeatherFileRoundTrip, SlotsBeyondTheCountAreKeptAsSpareLines) {
    WeatherBlock block{};
    // Two clouds are in use, so slots 2 onward count as spare.
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, 2);
    for (int32_t k = 0; k < 2; ++k)
        StoreCloudLayer(CloudAt(block, k), {1500, 900, 0, 3, 9, 0, 0, 0, 0, 0, 0, 0});
    // One nonzero byte in slot 5 forces spare lines for slots 2, 3, 4 and 5, that is 4 lines.
    // Slots from 6 on are all zero and are left out, so the spare count checks where the writer
    // stops.
    CloudAt(block, 5)[CLD_RESERVED] = 0x5A;  // slots 2 to 5 must be written, 6 on are zero
    const std::string text = Write(block, STATION_SOURCE, nullptr);
    size_t spares = 0;
    // Searching for "\nspare " matches only at the start of a line, so a field value can never be
    // counted.
    for (size_t at = text.find("\nspare "); at != std::string::npos; at = text.find("\nspare ", at + 1))
        ++spares;
    EXPECT_EQ(spares, 4u) << text;
    // 0x5A is 90 in decimal, so the reserved byte is written as a decimal field on its spare line.
    EXPECT_NE(text.find("reserved=90"), std::string::npos);
    ExpectRoundTrip(block, STATION_SOURCE, nullptr);
}

TEST(WeatherFileRoundTrip, TheLargestFileFitsTheTextCapacity) {
    // Every slot in use or spare with the widest values, and doubles and identifier in hex.
    WeatherBlock block;
    // Filling every byte with 0x80 sets the top bit of each byte, so no field is zero.
    std::memset(block.Bytes, 0x80, sizeof block.Bytes);
    size_t largest = 0;
    // A count of 0 writes every slot as a spare line and full capacity writes every slot as a
    // layer line. The larger of the two texts is taken as the worst case.
    for (const int32_t count : {0, 1}) {
        for (const WeatherFileList& list : WEATHER_FILE_LISTS)
            StoreI32(block.Bytes + list.CountOffset, count * list.Capacity);
        largest = std::max(largest, Write(block, STATION_SOURCE, FileSectionCellText).size());
    }
    EXPECT_LT(largest, WEATHER_FILE_TEXT_CAPACITY);
    EXPECT_LT(largest, 14u * 1024) << "the header says: the largest is about 13 KB";
}

// ---- forms the reader takes -------------------------------------------------------

// A small file written by hand; the bad files below are made from it.
const std::string BASE =
    "nimbrel-weather-file 1\n"                                                                           // 1
    "[source]\n"                                                                                         // 2
    "kind = station\n"                                                                                   // 3
    "icao = \"EGLL\"\n"                                                                                  // 4
    "[station]\n"                                                                                        // 5
    "icao = \"EGLL\"\n"                                                                                  // 6
    "latitude = 51.4775\n"                                                                               // 7
    "longitude = -0.4614\n"                                                                              // 8
    "altitude = 25\n"                                                                                    // 9
    "[pressure]\n"                                                                                       // 10
    "qnh = 1013.25\n"                                                                                    // 11
    "drift = 0\n"                                                                                        // 12
    "[visibility]\n"                                                                                     // 13
    "surface from=0 to=1500 range=1000\n"                                                                // 14
    "layer from=1500 to=6000 range=1500\n"                                                               // 15
    "[temperature]\n"                                                                                    // 16
    "layer alt=25 day=15 var=8 dew=6\n"                                                                  // 17
    "[cloud]\n"                                                                                          // 18
    "layer from=1500 to=2300 dev=0 cover=3 type=9 turb=0 ice=0 precip=0 prrate=0 prbase=0 topshape=0\n"  // 19
    "[winds]\n"                                                                                          // 20
    "layer to=600 speed=8 dir=49152 gust=0 turb=0 shear=0 var=1820 gap=150\n"                            // 21
    "[block]\n"                                                                                          // 22
    "timestamp = 7\n"                                                                                    // 23
    "reserved12 = hex:00000000\n"                                                                        // 24
    "reserved896 = hex:000000000000000000000000\n"                                                       // 25
    "reserved1008 = hex:00000000000000000000000000000000\n";                                             // 26

// Only the first occurrence is replaced. BASE has icao = "EGLL" in both [source] and [station], so
// cases aimed at the station include the "[station]\n" before it. If the text is not found, the
// test fails and the text is returned unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(WeatherFileRead, TheBaseFileReadsAsWritten) {
    // BASE must read cleanly, because every bad-file case below is BASE with one change. A failure
    // here would mislead every other read test.
    const ReadResult base = Read(BASE);
    ASSERT_TRUE(base.Ok) << base.Problems;
    const WeatherBlock& b = base.Block;
    EXPECT_EQ(std::memcmp(b.Bytes + OFS_ICAO, "EGLL", 4), 0);
    // 51.4775 and -0.4614 are compared with ==. The reader must produce the same double as the
    // compiler does for these literals.
    EXPECT_EQ(BlockLatitude(b), 51.4775);
    EXPECT_EQ(BlockLongitude(b), -0.4614);
    // The station altitude is stored in 1/65536 m units, so 25 m reads as 25 * 65536.
    EXPECT_EQ(BlockElevation(b), 25 * 65536);
    // QNH is stored in sixteenths of a millibar: 1013.25 * 16 = 16212.
    EXPECT_EQ(LoadPressureRecord(b.Bytes + OFS_PRESSURE).Qnh, 16212);
    // Only the [visibility] layer line is counted. The surface line fills the separate surface
    // record.
    EXPECT_EQ(BlockUpperVisibilityCount(b), 1);
    EXPECT_EQ(LoadVisibilityLayer(UpperVisibilityAt(b, 0)).Range, 1500);
    EXPECT_EQ(BlockTemperatureCount(b), 1);
    EXPECT_EQ(LoadTemperatureLayer(TemperatureAt(b, 0)).DewPoint, 6);
    EXPECT_EQ(BlockCloudCount(b), 1);
    EXPECT_EQ(LoadCloudLayer(CloudAt(b, 0)).Type, 9);
    EXPECT_EQ(BlockWindCount(b), 1);
    EXPECT_EQ(LoadWindLayer(WindAt(b, 0)).Direction, 49152);
    EXPECT_EQ(BlockTimeStamp(b), 7u);
    EXPECT_EQ(base.Source.Kind, WEATHER_SOURCE_STATION);
    EXPECT_EQ(std::memcmp(base.Source.Icao, "EGLL", 4), 0);
}

// Puts a carriage return before each line feed, so every line ends in CR LF, including the last.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Moves the first line to the front and then lists the sections last to first. A file that reads
// the same both ways shows that section order does not matter.
std::string SectionsReversed(const std::string& text) {
    std::vector<std::string> sections;
    size_t at = text.find("\n[");
    const std::string head = text.substr(0, at + 1);
    while (at != std::string::npos) {
        const size_t next = text.find("\n[", at + 1);
        // For BASE this gives eight pieces, [source] through [block]. The last piece runs to the
        // end of the text, so it keeps BASE's final line feed.
        sections.push_back(text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    std::string out = head;
    for (auto s = sections.rbegin(); s != sections.rend(); ++s) out += *s;
    return out;
}

TEST(WeatherFileRead, LayoutAndSpellingFreedomsGiveTheSameBlock) {
    // Every variant must yield a block byte-identical to this one and an equal source.
    const ReadResult base = Read(BASE);
    ASSERT_TRUE(base.Ok);
    struct Case {
        const char* What;
        std::string Text;
    };
    // Several variants hit the same stored value by different spellings. "-0.000" for drift stores
    // the same bits as 0, because fixed-point fields have no negative zero. "5.14775E1" names the
    // same decimal as 51.4775, so it rounds to the same double. An explicit reserved=0 equals an
    // absent one.
    const Case cases[] = {
        {"CR LF line ends", WithCrLf(BASE)},
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + BASE},
        {"byte order mark and CR LF", "\xEF\xBB\xBF" + WithCrLf(BASE)},
        {"no line feed after the last line", BASE.substr(0, BASE.size() - 1)},
        {"comments, blank lines and UTF-8 in comments",
         Replaced(
             Replaced(Replaced(BASE, "[cloud]\n", "\n# Les nuages, température ☁\n[cloud] # low cumulus\n\n"),
                      "drift = 0\n", "drift = 0   ; steady\n"),
             "gap=150\n", "gap=150 # the top layer\n")},
        {"tabs and spaces around everything",
         Replaced(Replaced(BASE, "qnh = 1013.25\n", "\t qnh\t=\t1013.25 \t\n"), "layer alt=25 day=15",
                  "  layer\talt=25\t  day=15")},
        {"trailing blanks on the first line", Replaced(BASE, "file 1\n", "file 1  \t\n")},
        {"sections in another order", SectionsReversed(BASE)},
        {"keys and fields in another order",
         Replaced(Replaced(BASE, "qnh = 1013.25\ndrift = 0\n", "drift = 0\nqnh = 1013.25\n"),
                  "layer alt=25 day=15 var=8 dew=6", "layer dew=6 var=8 day=15 alt=25")},
        {"reserved fields given as 0", Replaced(BASE, "range=1500\n", "range=1500 reserved=0\n")},
        {"leading zeros, trailing decimal zeros, minus zero",
         Replaced(Replaced(BASE, "qnh = 1013.25", "qnh = 01013.2500"), "drift = 0", "drift = -0.000")},
        {"a decimal with an exponent", Replaced(BASE, "latitude = 51.4775", "latitude = 5.14775E1")},
        {"the altitude in exact metres",
         Replaced(BASE, "altitude = 25", "altitude = 25.0000000000000000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const ReadResult r = Read(c.Text);
        ASSERT_TRUE(r.Ok) << r.Problems;
        EXPECT_EQ(std::memcmp(r.Block.Bytes, base.Block.Bytes, WEATHER_BLOCK_SIZE), 0);
        EXPECT_TRUE(SameSource(r.Source, base.Source));
    }
}

TEST(WeatherFileRead, HexAndTextValuesAreTheStoredBytes) {
    // Three hex values are tested: an identifier with a NUL and a high byte, a latitude given as
    // raw bytes, and reserved bytes written with mixed-case digits.
    const ReadResult r = Read(
        Replaced(Replaced(Replaced(BASE, "[station]\nicao = \"EGLL\"", "[station]\nicao = hex:4b0041FF"),
                          "latitude = 51.4775", "latitude = hex:010000000000f87f"),
                 "reserved896 = hex:000000000000000000000000", "reserved896 = hex:0123456789abcdefABCDEF00"));
    ASSERT_TRUE(r.Ok) << r.Problems;
    const uint8_t icao[4] = {0x4B, 0x00, 0x41, 0xFF};
    // The hex digits come back as bytes in the order written: 4b 00 41 FF.
    EXPECT_EQ(std::memcmp(r.Block.Bytes + OFS_ICAO, icao, 4), 0);
    // The bytes 01 00 ... f8 7f read as a little-endian 64-bit value give 0x7FF8000000000001. The
    // reader keeps that bit pattern as it is, without turning it into a number first.
    EXPECT_EQ(LoadU64(r.Block.Bytes + OFS_LATITUDE), 0x7FF8000000000001u);
    const uint8_t reserved[12] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF, 0x00};
    EXPECT_EQ(std::memcmp(r.Block.Bytes + OFS_RESERVED896, reserved, 12), 0);
}

// ---- bad files --------------------------------------------------------------------

std::string CloudLayers(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines +=
            "layer from=1500 to=2300 dev=0 cover=3 type=9 turb=0 ice=0 precip=0 prrate=0 prbase=0 "
            "topshape=0\n";
    }
    return lines;
}

// Builds count identical visibility spare lines, all zero.
std::string VisibilitySpares(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "spare from=0 to=0 range=0\n";
    return lines;
}

TEST(WeatherFileRead, BadFilesAreRefusedWithWhereAndWhat) {
    struct Case {
        const char* What;
        std::string Text;
        const char* Problems;
    };
    const std::string cloudLine =
        "layer from=1500 to=2300 dev=0 cover=3 type=9 turb=0 ice=0 precip=0 prrate=0 prbase=0 topshape=0\n";
    // The line feed written after the x's gives 1 + (MAX + 1 - size - 1) + size, that is 1048577
    // bytes, one over the limit. The reader names 0 as the line, for a problem of the whole file.
    std::string oversize = BASE + "#";
    oversize += std::string(WEATHER_FILE_MAX_SIZE + 1 - oversize.size() - 1, 'x') + "\n";
    // clang-format off
    const Case cases[] = {
        // Keys and values.
        {"unknown key", Replaced(BASE, "drift = 0\n", "drift = 0\nwind = 3\n"),
         "13: unknown key \"wind\" in [pressure]: expected qnh, drift"},
        {"unknown layer field", Replaced(BASE, "dew=6", "dew=6 frost=1"),
         "17: unknown key \"frost\" in [temperature]: expected alt, day, var, dew"},
        {"byte above 255", Replaced(BASE, "cover=3", "cover=256"),
         "19: cover=256 is out of range: expected 0 to 255 eighths"},
        {"negative unsigned", Replaced(BASE, "alt=25", "alt=-1"), "17: alt=-1 is out of range: expected 0 to 65535 m"},
        {"below a signed field", Replaced(BASE, "surface from=0", "surface from=-32769"),
         "14: from=-32769 is out of range: expected -32768 to 32767 m"},
        {"QNH above its field", Replaced(BASE, "qnh = 1013.25", "qnh = 4096"),
         "11: qnh = 4096 is out of range: expected 0 to 4095.9375 mb"},
        {"stamp above 32 bits", Replaced(BASE, "timestamp = 7", "timestamp = 4294967296"),
         "23: timestamp = 4294967296 is out of range: expected 0 to 4294967295"},
        {"twenty digits", Replaced(BASE, "gap=150", "gap=99999999999999999999"),
         "21: gap=99999999999999999999 is out of range: expected 0 to 65535 m"},
        {"fifteen digits of metres", Replaced(BASE, "altitude = 25", "altitude = 423000000000000"),
         "9: altitude = 423000000000000 is out of range: expected -32768 to 32767.9999847412109375 m"},
        {"station altitude above its field", Replaced(BASE, "altitude = 25", "altitude = 32768"),
         "9: altitude = 32768 is out of range: expected -32768 to 32767.9999847412109375 m"},
        {"QNH between sixteenths", Replaced(BASE, "qnh = 1013.25", "qnh = 1013.2"),
         "11: qnh = 1013.2 is not a whole number of 1/16 mb: the nearest are 1013.1875 and 1013.25"},
        {"between steps past the lowest drift", Replaced(BASE, "drift = 0", "drift = -2048.01"),
         "12: drift = -2048.01 is out of range: expected -2048 to 2047.9375 mb"},
        {"between steps past the highest QNH", Replaced(BASE, "qnh = 1013.25", "qnh = 4095.95"),
         "11: qnh = 4095.95 is out of range: expected 0 to 4095.9375 mb"},
        {"small negative drift", Replaced(BASE, "drift = 0", "drift = -0.01"),
         "12: drift = -0.01 is not a whole number of 1/16 mb: the nearest are -0.0625 and 0"},
        {"altitude between steps", Replaced(BASE, "altitude = 25", "altitude = 25.00001"),
         "9: altitude = 25.00001 is not a whole number of 1/65536 m: the nearest are 25 and 25.0000152587890625"},
        {"decimals past 1/65536", Replaced(BASE, "qnh = 1013.25", "qnh = 1013.25000000000000001"),
         "11: qnh = 1013.25000000000000001 is not a whole number of 1/16 mb: the nearest are 1013.25 and 1013.3125"},
        {"a unit after the number", Replaced(BASE, "speed=8", "speed=8kn"),
         "21: speed=8kn is not a number: expected a whole number"},
        {"a decimal in a whole number", Replaced(BASE, "day=15", "day=15.5"),
         "17: day=15.5 is not a number: expected a whole number"},
        {"a point without decimals", Replaced(BASE, "qnh = 1013.25", "qnh = 1013."),
         "11: qnh = 1013. is not a number: expected a decimal number such as 1013.25"},
        {"a window text for a position", Replaced(BASE, "latitude = 51.4775", "latitude = N51 28.65"),
         "7: latitude = N51 28.65 is not a number: expected a decimal number such as -0.4614, or hex: and 16 hex "
         "digits"},
        {"no double that large", Replaced(BASE, "latitude = 51.4775", "latitude = 1e999"),
         "7: latitude = 1e999 is out of range: expected a number a double can hold"},
        {"nan as a word", Replaced(BASE, "latitude = 51.4775", "latitude = nan"),
         "7: latitude = nan is not a number: expected a decimal number such as -0.4614, or hex: and 16 hex digits"},
        {"short hex double", Replaced(BASE, "latitude = 51.4775", "latitude = hex:00"),
         "7: latitude = hex:00 is not 8 bytes in hex: expected hex: and 16 hex digits"},
        {"not a hex digit", Replaced(BASE, "reserved12 = hex:00000000", "reserved12 = hex:0000000g"),
         "24: reserved12 = hex:0000000g is not 4 bytes in hex: expected hex: and 8 hex digits"},
        {"reserved bytes without hex:", Replaced(BASE, "reserved12 = hex:00000000", "reserved12 = 00000000"),
         "24: reserved12 = 00000000 is not 4 bytes in hex: expected hex: and 8 hex digits"},
        {"identifier without quotes", Replaced(BASE, "[station]\nicao = \"EGLL\"", "[station]\nicao = EGLL"),
         "6: icao = EGLL is not a station identifier: expected up to 4 characters in double quotes, or hex: and 8 "
         "hex digits"},
        {"identifier of five", Replaced(BASE, "[station]\nicao = \"EGLL\"", "[station]\nicao = \"EGLLX\""),
         "6: icao = \"EGLLX\" is not a station identifier: expected up to 4 characters in double quotes, or hex: and "
         "8 hex digits"},
        {"unclosed quote", Replaced(BASE, "[station]\nicao = \"EGLL\"", "[station]\nicao = \"EGLL"),
         "6: icao = \"EGLL has no closing double quote"},
        {"no value", Replaced(BASE, "drift = 0", "drift ="), "12: drift has no value"},
        {"no equals sign", Replaced(BASE, "drift = 0", "drift 0"),
         "10: [pressure] has no drift\n12: expected name = value in [pressure], found \"drift 0\""},
        {"a space after a field's =", Replaced(BASE, "alt=25", "alt= 25"),
         "17: alt has no value\n17: expected name=value with no spaces, found \"25\""},
        // The source.
        {"unknown source kind", Replaced(BASE, "kind = station", "kind = ship"),
         "3: kind = ship is not a source: expected aircraft, station, location or global"},
        {"no kind", Replaced(BASE, "kind = station\n", ""), "2: [source] has no kind"},
        {"station of five", Replaced(BASE, "icao = \"EGLL\"", "icao = \"EGLLX\""),
         "4: icao = \"EGLLX\" is not a station identifier: expected 1 to 4 characters in double quotes"},
        {"station GLOB", Replaced(BASE, "icao = \"EGLL\"", "icao = \"GLOB\""),
         "4: icao = \"GLOB\" is the global weather, not a station: write kind = global instead"},
        {"station of spaces", Replaced(BASE, "icao = \"EGLL\"", "icao = \"  \""),
         "4: icao = \"  \" names no station: expected 1 to 4 characters that are not all spaces"},
        {"station empty", Replaced(BASE, "icao = \"EGLL\"", "icao = \"\""),
         "4: icao = \"\" is not a station identifier: expected 1 to 4 characters in double quotes"},
        {"a station's key for the global weather", Replaced(BASE, "kind = station", "kind = global"),
         "4: icao belongs to a source of kind = station only, and this one is of kind = global"},
        {"a location without its position", Replaced(BASE, "kind = station\nicao = \"EGLL\"", "kind = location"),
         "2: [source] of kind = location has no latitude, longitude"},
        {"a station without its identifier", Replaced(BASE, "kind = station\nicao = \"EGLL\"", "kind = station"),
         "2: [source] of kind = station has no icao"},
        {"a position off the globe",
         Replaced(BASE, "kind = station\nicao = \"EGLL\"", "kind = location\nlatitude = 90.5\nlongitude = 181"),
         "4: latitude = 90.5 is out of range: expected -90 to 90 degrees"},
        {"a non-finite position",
         Replaced(BASE, "kind = station\nicao = \"EGLL\"", "kind = location\nlatitude = 0\nlongitude = hex:000000000000f07f"),
         "5: longitude = hex:000000000000f07f is out of range: expected -181 to 181 degrees"},
        // Sections, keys and lines missing or twice.
        {"no [winds]",
         Replaced(BASE, "[winds]\nlayer to=600 speed=8 dir=49152 gust=0 turb=0 shear=0 var=1820 gap=150\n", ""),
         "24: no [winds] section"},
        {"no drift", Replaced(BASE, "drift = 0\n", ""), "10: [pressure] has no drift"},
        {"a layer without two fields", Replaced(BASE, "var=1820 gap=150", ""),
         "21: the layer line has no var, gap"},
        {"[pressure] twice", Replaced(BASE, "[block]\n", "[pressure]\n[block]\n"),
         "22: [pressure] appears a second time: it was first on line 10"},
        {"qnh twice", Replaced(BASE, "drift = 0\n", "drift = 0\nqnh = 1000\n"),
         "13: qnh appears a second time in [pressure]: it was first on line 11"},
        {"a field twice", Replaced(BASE, "dew=6", "dew=6 day=1"), "17: day appears a second time on this line"},
        {"17 cloud layers", Replaced(BASE, cloudLine, CloudLayers(17)),
         "35: more layers than [cloud] holds: expected at most 16 layer lines"},
        {"13 visibility slots", Replaced(BASE, "range=1500\n", "range=1500\n" + VisibilitySpares(12)),
         "27: more slots than [visibility] holds: expected at most 12 layer and spare lines together"},
        {"a layer after a spare",
         Replaced(BASE, "layer from=1500 to=6000 range=1500\n", "spare from=1500 to=6000 range=1500\nlayer from=0 to=1 range=2\n"),
         "16: a layer line after a spare line in [visibility]: the layers come first, then the spare slots"},
        {"two surface lines", Replaced(BASE, "layer from=1500 to=6000", "surface from=1500 to=6000"),
         "15: a second surface line in [visibility]: the first was on line 14"},
        {"no surface line", Replaced(BASE, "surface from=0 to=1500 range=1000\n", ""),
         "13: [visibility] has no surface line: expected one for the surface layer"},
        {"a surface cloud", Replaced(BASE, "layer from=1500 to=2300", "surface from=1500 to=2300"),
         "19: expected a line that starts with layer or spare in [cloud], found \"surface\""},
        {"name = value in a list", Replaced(BASE, "layer alt=25 day=15 var=8 dew=6", "alt = 25"),
         "17: expected a line that starts with layer or spare in [temperature], found \"alt\""},
        {"a value before any section", Replaced(BASE, "[source]\n", "kind = global\n[source]\n"),
         "2: a value before any section: expected a [section] line first"},
        {"unknown section", Replaced(BASE, "[block]", "[blocks]"),
         "22: unknown section [blocks]: expected [source], [station], [pressure], [visibility], [temperature], "
         "[cloud], [winds] or [block]\n26: no [block] section"},
        {"a section without ]", Replaced(BASE, "[block]", "[block"),
         "22: a section line must end with ]: expected [name]\n26: no [block] section"},
        {"text after a section", Replaced(BASE, "[block]", "[block] x"),
         "22: text after the section's ]: expected nothing or a comment\n26: no [block] section"},
        // The first line.
        {"another first line", Replaced(BASE, "nimbrel-weather-file 1", "nimbrel-weather 1"),
         "1: not a Nimbrel weather file: expected the first line \"nimbrel-weather-file 1\""},
        {"a comment first", "# weather\n" + BASE,
         "1: not a Nimbrel weather file: expected the first line \"nimbrel-weather-file 1\""},
        {"a newer version", Replaced(BASE, "file 1", "file 2"),
         "1: the file is in format version 2, newer than this program reads (version 1): open it with a newer Nimbrel"},
        {"a far newer version", Replaced(BASE, "file 1", "file 123456789012345678901"),
         "1: the file is in format version 123456789012345678901, newer than this program reads (version 1): open "
         "it with a newer Nimbrel"},
        {"version 0", Replaced(BASE, "file 1", "file 0"), "1: format version 0 is unknown: expected version 1"},
        {"no version", Replaced(BASE, "file 1", "file"),
         "1: no format version after nimbrel-weather-file: expected \"nimbrel-weather-file 1\""},
        {"empty", "", "1: not a Nimbrel weather file: expected the first line \"nimbrel-weather-file 1\""},
        // Not text, or too much of it.
        {"a NUL byte", Replaced(BASE, "kind = station", std::string("kind = sta\0tion", 15)),
         "3: not text: the control byte 0x00"},
        {"an escape byte", Replaced(BASE, "qnh", "\x1bqnh"), "11: not text: the control byte 0x1B"},
        {"a byte of Latin-1", BASE + "# caf\xe9\n", "27: not text: the byte 0xE9 does not begin a UTF-8 character"},
        {"a lone 0xFF", Replaced(BASE, "kind = station", "kind = \xffstation"),
         "3: not text: the byte 0xFF does not begin a UTF-8 character"},
        {"an overlong encoding", Replaced(BASE, "kind", "\xc0\x80kind"),
         "3: not text: the byte 0xC0 does not begin a UTF-8 character"},
        {"a surrogate", Replaced(BASE, "kind", "\xed\xa0\x80kind"),
         "3: not text: the byte 0xED does not begin a UTF-8 character"},
        {"a character cut off at the end", BASE + "# \xe2\x82", "27: not text: the byte 0xE2 does not begin a UTF-8 character"},
        {"a lone carriage return", Replaced(BASE, "kind = station\n", "kind = station\r"),
         "3: not text: a carriage return that does not end a line (expected LF or CR LF)"},
        {"UTF-16", "\xff\xfe" + BASE, "1: not text this program reads: the file is UTF-16; expected UTF-8"},
        {"over 1 MB", oversize, "0: the file is larger than 1 MB (1048577 bytes; at most 1048576)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The case name is shown with any failure, because many expected messages look alike.
        SCOPED_TRACE(c.What);
        const ReadResult r = Read(c.Text);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Problems, c.Problems);
    }
}

TEST(WeatherFileRead, AFailedReadHandsOutNothing) {
    // The block and source are filled with sentinel bytes and values, so any write by a failed
    // read shows up.
    WeatherBlock block;
    std::memset(block.Bytes, 0xAB, sizeof block.Bytes);
    WeatherFileSource source{WEATHER_SOURCE_GLOBAL, {'X', 'X', 'X', 'X'}, 1.0, 2.0};
    static WeatherFileReport report;
    // Every line but the last reads; the last section misses a key.
    const std::string text = Replaced(BASE, "reserved1008 = hex:00000000000000000000000000000000\n", "");
    EXPECT_FALSE(ReadWeatherFile(text.data(), text.size(), block, source, report));
    EXPECT_EQ(report.Count, 1);
    // The reader must fill the caller's block and source only once the whole file has passed.
    for (uint8_t b : block.Bytes) ASSERT_EQ(b, 0xAB);
    EXPECT_EQ(source.Kind, WEATHER_SOURCE_GLOBAL);
    EXPECT_EQ(std::memcmp(source.Icao, "XXXX", 4), 0);
    EXPECT_EQ(source.Latitude, 1.0);
}

TEST(WeatherFileRead, ManyProblemsAreAllCountedAndTheFirstFoundKeptInLineOrder) {
    std::string bad;
    for (int i = 0; i < 40; ++i) bad += "bad" + std::to_string(i) + " = 1\n";
    // The missing drift of line 10 is found at the end, after the 40 bad keys.
    const std::string text =
        Replaced(Replaced(BASE, "drift = 0\n", ""), "timestamp = 7\n", "timestamp = 7\n" + bad);
    static WeatherFileReport report;
    WeatherBlock block;
    WeatherFileSource source;
    EXPECT_FALSE(ReadWeatherFile(text.data(), text.size(), block, source, report));
    // All 41 problems are counted. Only the first WEATHER_FILE_MAX_PROBLEMS found are kept, and
    // the missing drift is found after the bad keys. So the kept entries are consecutive bad-key
    // lines from 23, and this check needs that limit to be at most 40.
    EXPECT_EQ(report.Count, 41);
    for (int32_t i = 0; i < WEATHER_FILE_MAX_PROBLEMS; ++i) EXPECT_EQ(report.Problems[i].Line, 23 + i);

    // With only two problems, both are kept. They come back sorted by line, 10 before 23, even
    // though the drift problem is found last.
    const std::string few =
        Replaced(Replaced(BASE, "drift = 0\n", ""), "timestamp = 7\n", "timestamp = 7\nbad = 1\n");
    EXPECT_FALSE(ReadWeatherFile(few.data(), few.size(), block, source, report));
    ASSERT_EQ(report.Count, 2);
    EXPECT_EQ(report.Problems[0].Line, 10);
    EXPECT_EQ(report.Problems[1].Line, 23);
}

// ---- the writer's refusals --------------------------------------------------------

TEST(WeatherFileWrite, RefusesWhatCouldNotBeReadBack) {
    char text[WEATHER_FILE_TEXT_CAPACITY];
    char message[WEATHER_FILE_MESSAGE_SIZE];
    // length starts at 99, so the check that it is reset to 0 on refusal means something.
    size_t length = 99;
    for (const WeatherFileList& list : WEATHER_FILE_LISTS) {
        // Each list is tried with a count one below zero, one past capacity and the most negative
        // int32. Each one must be refused with a message naming the section, the count and the
        // allowed range.
        for (const int32_t count : {-1, list.Capacity + 1, std::numeric_limits<int32_t>::min()}) {
            WeatherBlock block{};
            StoreI32(block.Bytes + list.CountOffset, count);
            EXPECT_FALSE(WriteWeatherFile(block, STATION_SOURCE, nullptr, text, sizeof text, length, message,
                                          sizeof message));
            EXPECT_EQ(length, 0u);
            const std::string expected =
                std::string("the block's [") + WEATHER_FILE_SECTION_NAMES[list.Section] +
                "] layer count is " + std::to_string(count) + ", outside 0 to " +
                std::to_string(list.Capacity) +
                ": no sound module sends that, and such a file could not be read back, so "
                "it is not saved";
            EXPECT_EQ(message, expected);
        }
    }
    struct SourceCase {
        WeatherFileSource Source;
        const char* Message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An identifier of NULs or of spaces names no station. GLOB is refused because it stands for
    // the global weather. Line feed and double quote count as not plain text. A position just over
    // 90 degrees or a NaN is refused. A kind value outside the known kinds is refused as well.
    const SourceCase sources[] = {
        {{WEATHER_SOURCE_STATION, {}, 0, 0}, "the source is a station but names none"},
        {{WEATHER_SOURCE_STATION, {' ', ' '}, 0, 0}, "the source is a station but names none"},
        {{WEATHER_SOURCE_STATION, {'G', 'L', 'O', 'B'}, 0, 0},
         "the source names the station GLOB, which is the global weather"},
        {{WEATHER_SOURCE_STATION, {'E', '\n'}, 0, 0},
         "the source's station identifier holds a character that is not plain text"},
        {{WEATHER_SOURCE_STATION, {'E', '"'}, 0, 0},
         "the source's station identifier holds a character that is not plain text"},
        {{WEATHER_SOURCE_LOCATION, {}, 90.000001, 0},
         "the source's position lies outside latitude -90 to 90 and longitude -181 to 181"},
        {{WEATHER_SOURCE_LOCATION, {}, 0, nan},
         "the source's position lies outside latitude -90 to 90 and longitude -181 to 181"},
        {{static_cast<WeatherSourceKind>(4), {}, 0, 0}, "the source is of no known kind"},
    };
    for (const SourceCase& c : sources) {
        EXPECT_FALSE(WriteWeatherFile(WeatherBlock{}, c.Source, nullptr, text, sizeof text, length, message,
                                      sizeof message));
        EXPECT_STREQ(message, c.Message);
    }
}

TEST(WeatherFileWrite, TooSmallABufferIsRefusedAndNotOverrun) {
    // Reads BASE and writes it with cell text to learn the exact length the writer needs, then
    // tries capacities below it and equal to it.
    const std::string full = Write(Read(BASE).Block, STATION_SOURCE, FileSectionCellText);
    char message[WEATHER_FILE_MESSAGE_SIZE];
    for (const size_t capacity : {size_t{0}, size_t{1}, full.size() / 2, full.size() - 1, full.size()}) {
        // Sixteen '~' guard bytes past each capacity must stay untouched, whether the write
        // succeeds or not.
        std::vector<char> text(capacity + 16, '~');
        size_t length = 99;
        const bool written = WriteWeatherFile(Read(BASE).Block, STATION_SOURCE, FileSectionCellText,
                                              text.data(), capacity, length, message, sizeof message);
        // Only a capacity of exactly the text's length succeeds. The writer needs no extra byte
        // for a terminator.
        EXPECT_EQ(written, capacity == full.size()) << capacity;
        for (size_t i = capacity; i < text.size(); ++i) ASSERT_EQ(text[i], '~') << capacity;
        if (!written) {
            EXPECT_EQ(length, 0u);
            EXPECT_EQ(std::string(message),
                      "the file's text does not fit in " + std::to_string(capacity) + " bytes");
        }
    }
}

// ---- the window's side ------------------------------------------------------------

TEST(WeatherFileSourceFor, TheModeAndTheRequestNameTheSource) {
    // The same request serves every mode. Each mode must take only the fields that belong to its
    // kind and clear the rest.
    StationRequest request{};
    std::memcpy(request.Bytes + SRQ_ICAO, "W55\0", 4);
    StoreF64(request.Bytes + SRQ_LATITUDE, 48.5);
    StoreF64(request.Bytes + SRQ_LONGITUDE, -9.25);
    WeatherFileSource source{};
    ASSERT_TRUE(WeatherFileSourceFor(MODE_STATION, request, source));
    EXPECT_EQ(source.Kind, WEATHER_SOURCE_STATION);
    EXPECT_EQ(std::memcmp(source.Icao, "W55\0", 4), 0);
    // In station mode the request's position is ignored and the source latitude stays zero.
    EXPECT_EQ(source.Latitude, 0.0);

    std::memcpy(request.Bytes + SRQ_ICAO, "AB\0X", 4);  // X left over from a longer identifier before
    ASSERT_TRUE(WeatherFileSourceFor(MODE_STATION, request, source));
    // The bytes after the first NUL are cleared, so stale characters are never passed on.
    EXPECT_EQ(std::memcmp(source.Icao, "AB\0\0", 4), 0);

    ASSERT_TRUE(WeatherFileSourceFor(MODE_LOCATION, request, source));
    EXPECT_EQ(source.Kind, WEATHER_SOURCE_LOCATION);
    EXPECT_EQ(source.Latitude, 48.5);
    EXPECT_EQ(source.Longitude, -9.25);
    // In location mode the identifier is cleared, even though the request still holds one.
    EXPECT_EQ(source.Icao[0], '\0');

    ASSERT_TRUE(WeatherFileSourceFor(MODE_GLOBAL, request, source));
    EXPECT_EQ(source.Kind, WEATHER_SOURCE_GLOBAL);
    ASSERT_TRUE(WeatherFileSourceFor(MODE_AIRCRAFT, request, source));
    EXPECT_EQ(source.Kind, WEATHER_SOURCE_AIRCRAFT);
    // These two modes have no weather to save, so no source is produced.
    EXPECT_FALSE(WeatherFileSourceFor(MODE_NO_WEATHER, request, source));
    EXPECT_FALSE(WeatherFileSourceFor(MODE_NOT_CONNECTED, request, source));
}

TEST(WeatherFileProblemText, NamesTheFileAndTheLine) {
    // The message uses the "file:line: message" form, with the line left out when it is 0.
    WeatherFileProblem problem{12, "cover=300 is out of range"};
    char text[64];
    ASSERT_TRUE(FormatWeatherFileProblem("fog.nwx", problem, text, sizeof text));
    EXPECT_STREQ(text, "fog.nwx:12: cover=300 is out of range");
    problem.Line = 0;
    ASSERT_TRUE(FormatWeatherFileProblem("fog.nwx", problem, text, sizeof text));
    EXPECT_STREQ(text, "fog.nwx: cover=300 is out of range");
    // A capacity of 8 fits only the seven-character file name and its terminator. The text is cut
    // short but the call still reports success; a capacity of zero fails.
    ASSERT_TRUE(FormatWeatherFileProblem("fog.nwx", problem, text, 8));
    EXPECT_STREQ(text, "fog.nwx");
    EXPECT_FALSE(FormatWeatherFileProblem("fog.nwx", problem, text, 0));
}

TEST(WeatherFileOnDisk, SavedFilesOpenAndBadPathsSaySo) {
    const std::string path = testing::TempDir() + "weather_file_test.nwx";
    // The buffer and report are static, so the test does not hold them on the stack.
    static WeatherFileBuffer buffer;
    static WeatherFileReport report;
    char message[WEATHER_FILE_MESSAGE_SIZE] = "";
    const WeatherBlock saved = Read(BASE).Block;
    ASSERT_TRUE(SaveWeatherFile(path.c_str(), saved, STATION_SOURCE, FileSectionCellText, buffer, message,
                                sizeof message))
        << message;
    WeatherBlock opened;
    WeatherFileSource source;
    ASSERT_TRUE(OpenWeatherFile(path.c_str(), buffer, opened, source, report));
    EXPECT_EQ(std::memcmp(opened.Bytes, saved.Bytes, WEATHER_BLOCK_SIZE), 0);

    // Writes a file one byte over the limit. On disk the refusal gives the limit but not the
    // file's size, unlike the in-memory reader's message.
    std::FILE* big = std::fopen(path.c_str(), "wb");
    ASSERT_NE(big, nullptr);
    const std::string megabyte(WEATHER_FILE_MAX_SIZE + 1, '#');
    std::fwrite(megabyte.data(), 1, megabyte.size(), big);
    std::fclose(big);
    EXPECT_FALSE(OpenWeatherFile(path.c_str(), buffer, opened, source, report));
    ASSERT_EQ(report.Count, 1);
    EXPECT_EQ(report.Problems[0].Line, 0);
    EXPECT_STREQ(report.Problems[0].Message, "the file is larger than 1 MB (at most 1048576 bytes)");
    // The file is deleted first, so the next open fails because the file is missing.
    std::remove(path.c_str());

    EXPECT_FALSE(OpenWeatherFile(path.c_str(), buffer, opened, source, report));
    ASSERT_EQ(report.Count, 1);
    EXPECT_EQ(report.Problems[0].Line, 0);
    // Only the start of the message is fixed. The rest comes from the system's error and differs
    // between platforms.
    EXPECT_EQ(std::string(report.Problems[0].Message).rfind("cannot open the file: ", 0), 0u);

    // The folder does not exist, so the save fails when it tries to create the file. The message
    // starts with the full path.
    const std::string nowhere = testing::TempDir() + "no/such/folder/x.nwx";
    EXPECT_FALSE(
        SaveWeatherFile(nowhere.c_str(), saved, STATION_SOURCE, nullptr, buffer, message, sizeof message));
    EXPECT_EQ(std::string(message).rfind("cannot create " + nowhere + ": ", 0), 0u) << message;
}

}  // namespace
