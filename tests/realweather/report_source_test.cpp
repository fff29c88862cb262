// Report source templates: which are refused, and the URLs built for stations, areas and
// past times.
#include "realweather/report_source.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "realweather/utc_time.h"

namespace {

ReportSource Parse(const std::string& text, bool* ok = nullptr) {
    ReportSource source;
    const bool parsed = ReportSourceParse(text.data(), text.size(), &source);
    if (ok != nullptr) *ok = parsed;
    return source;
}

TEST(ReportSource, TheDefaultsParse) {
    bool ok = false;
    const ReportSource stations = Parse(DEFAULT_STATIONS_TEMPLATE, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(stations.Kind, REPORT_SOURCE_STATIONS);
    EXPECT_STREQ(stations.Host, "aviationweather.gov");
    EXPECT_EQ(stations.Https, 1);
    EXPECT_EQ(stations.Port, 443);
    const ReportSource area = Parse(DEFAULT_AREA_TEMPLATE, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(area.Kind, REPORT_SOURCE_AREA);
}

struct TemplateCase {
    const char* Text;
    bool Accepted;
    uint8_t Kind;
    const char* Host;
    uint8_t Https;
    uint16_t Port;
};

void PrintTo(const TemplateCase& c, std::ostream* os) { *os << '"' << c.Text << '"'; }

class ReportSourceTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(ReportSourceTemplate, ParsesOrIsRefused) {
    const TemplateCase& c = GetParam();
    bool ok = false;
    const ReportSource s = Parse(c.Text, &ok);
    ASSERT_EQ(ok, c.Accepted);
    if (!c.Accepted) {
        EXPECT_EQ(s.Template[0], 0);  // nothing half-filled
        EXPECT_EQ(s.Host[0], 0);
        return;
    }
    EXPECT_EQ(s.Kind, c.Kind);
    EXPECT_STREQ(s.Host, c.Host);
    EXPECT_EQ(s.Https, c.Https);
    EXPECT_EQ(s.Port, c.Port);
}

const TemplateCase TEMPLATES[] = {
    {"http://127.0.0.1:8080/api/data/metar?ids={ids}&format=raw", true, REPORT_SOURCE_STATIONS, "127.0.0.1",
     0, 8080},
    {"HTTPS://Example.org/metar/{icao}.TXT", true, REPORT_SOURCE_ONE_STATION, "Example.org", 1, 443},
    {"  http://localhost/m?bbox={bbox}  \r\n", true, REPORT_SOURCE_AREA, "localhost", 0, 80},
    {"http://h?ids={ids}", true, REPORT_SOURCE_STATIONS, "h", 0, 80},
    {"https://a-b.c:65535/{ids}", true, REPORT_SOURCE_STATIONS, "a-b.c", 1, 65535},
    {"https://aviationweather.gov/api/data/metar?ids=EGLL&format=raw", false, 0, "", 0, 0},  // no placeholder
    {"ftp://aviationweather.gov/{ids}", false, 0, "", 0, 0},
    {"file:///c:/metar/{icao}", false, 0, "", 0, 0},
    {"aviationweather.gov/api/data/metar?ids={ids}", false, 0, "", 0, 0},  // no scheme
    {"https:/aviationweather.gov/{ids}", false, 0, "", 0, 0},
    {"https://{icao}.example.org/metar", false, 0, "", 0, 0},  // placeholder in the host
    {"https:///metar/{ids}", false, 0, "", 0, 0},              // no host
    {"https://user:secret@example.org/{ids}", false, 0, "", 0, 0},
    {"https://example.org:0/{ids}", false, 0, "", 0, 0},
    {"https://example.org:65536/{ids}", false, 0, "", 0, 0},
    {"https://example.org:/{ids}", false, 0, "", 0, 0},
    {"https://example.org:80x/{ids}", false, 0, "", 0, 0},
    {"https://example.org/?ids={ids}&bbox={bbox}", false, 0, "", 0, 0},  // two placeholders
    {"https://example.org/?ids={ids}&also={ids}", false, 0, "", 0, 0},
    {"https://example.org/?ids={IDS}", false, 0, "", 0, 0},  // a brace that is no placeholder
    {"https://example.org/?ids={station}", false, 0, "", 0, 0},
    {"https://example.org/?ids={ids", false, 0, "", 0, 0},
    {"https://example.org/?ids={ids}}", false, 0, "", 0, 0},
    {"https://example.org/?ids={ids}#top", false, 0, "", 0, 0},
    {"https://example.org/a b?ids={ids}", false, 0, "", 0, 0},
    {"https://example.org/?ids={ids}&x=\x01", false, 0, "", 0, 0},
    {"https://example.org/?ids={ids}&x=\xc3\xa9", false, 0, "", 0, 0},
    {"https://exa_mple.org/?ids={ids}", false, 0, "", 0, 0},
    {"", false, 0, "", 0, 0},
    {"   ", false, 0, "", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Templates, ReportSourceTemplate, ::testing::ValuesIn(TEMPLATES));

TEST(ReportSource, TemplateLengthIsBounded) {
    const std::string head = "https://example.org/?ids={ids}&pad=";
    bool ok = false;
    Parse(head + std::string(REPORT_TEMPLATE_SIZE - 1 - head.size(), 'x'), &ok);
    EXPECT_TRUE(ok);
    Parse(head + std::string(REPORT_TEMPLATE_SIZE - head.size(), 'x'), &ok);
    EXPECT_FALSE(ok);
    Parse(std::string("https://") + std::string(REPORT_HOST_SIZE, 'h') + "/{ids}", &ok);
    EXPECT_FALSE(ok);
    // A 0 ends the text as the settings reader would.
    const ReportSource s = Parse(std::string("http://h/{ids}\0garbage", 23), &ok);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(s.Template, "http://h/{ids}");
}

// ---- Stations ------------------------------------------------------------------------

std::vector<std::array<char, 5>> Stations(int32_t count) {
    std::vector<std::array<char, 5>> ids(count);
    for (int32_t i = 0; i < count; ++i) {
        ids[i] = {static_cast<char>('A' + i / 676 % 26), static_cast<char>('A' + i / 26 % 26),
                  static_cast<char>('A' + i % 26), 'Z', 0};
    }
    return ids;
}

std::string StationsUrl(const ReportSource& source, const std::vector<std::array<char, 5>>& ids, int32_t call,
                        int64_t asked = REPORT_NOW, bool* ok = nullptr) {
    char url[REPORT_URL_SIZE];
    std::memset(url, 'x', sizeof url);
    const bool built = ReportBuildStationsUrl(source, reinterpret_cast<const char(*)[5]>(ids.data()),
                                              static_cast<int32_t>(ids.size()), call, asked, url, sizeof url);
    if (ok != nullptr) *ok = built;
    EXPECT_EQ(built, url[0] != 0);
    return url;
}

TEST(ReportSourceStations, IdsAreJoinedAndUpperCased) {
    const ReportSource s = Parse(DEFAULT_STATIONS_TEMPLATE);
    const std::vector<std::array<char, 5>> ids = {{'E', 'G', 'L', 'L', 0}, {'k', 'j', 'f', 'k', 0}};
    EXPECT_EQ(StationsUrl(s, ids, 0), "https://aviationweather.gov/api/data/metar?ids=EGLL,KJFK&format=raw");
}

TEST(ReportSourceStations, IdsThatCouldBreakTheUrlAreLeftOut) {
    const ReportSource s = Parse(DEFAULT_STATIONS_TEMPLATE);
    const std::vector<std::array<char, 5>> ids = {
        {'E', 'G', 'L', 'L', 0}, {'E', 'G', '&', 'x', 0},   {'1', 'V', '4', 'A', 0}, {'K', 'J', 'F', 0, 0},
        {'L', 'F', 'P', 'G', 0}, {'L', 'F', 'P', 'G', 'X'}, {0, 0, 0, 0, 0},
    };
    EXPECT_EQ(StationsUrl(s, ids, 0), "https://aviationweather.gov/api/data/metar?ids=EGLL,LFPG&format=raw");
    bool ok = true;
    StationsUrl(s, {{'E', 'G', '&', 'x', 0}}, 0, REPORT_NOW, &ok);
    EXPECT_FALSE(ok);  // nothing left to ask
}

TEST(ReportSourceStations, AListLongerThanACallTakesSeveral) {
    const ReportSource s = Parse(DEFAULT_STATIONS_TEMPLATE);
    struct Case {
        int32_t Ids, Calls;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{400, 1}, Case{401, 2}, Case{800, 2}, Case{1201, 4}})
        EXPECT_EQ(ReportStationCallCount(s, c.Ids), c.Calls) << c.Ids;

    const std::vector<std::array<char, 5>> ids = Stations(401);
    bool ok = false;
    const std::string first = StationsUrl(s, ids, 0, REPORT_NOW, &ok);
    ASSERT_TRUE(ok);
    const std::string list =
        first.substr(first.find("ids=") + 4, first.find("&format") - first.find("ids=") - 4);
    EXPECT_EQ(list.size(), 400u * 5 - 1);  // 400 identifiers, 399 commas
    EXPECT_EQ(list.substr(0, 9), "AAAZ,AABZ");
    EXPECT_EQ(list.substr(list.size() - 4), std::string(ids[399].data()));
    EXPECT_EQ(StationsUrl(s, ids, 1), std::string("https://aviationweather.gov/api/data/metar?ids=") +
                                          ids[400].data() + "&format=raw");
    StationsUrl(s, ids, 2, REPORT_NOW, &ok);
    EXPECT_FALSE(ok);
    StationsUrl(s, ids, -1, REPORT_NOW, &ok);
    EXPECT_FALSE(ok);
}

TEST(ReportSourceStations, OneStationACallWithIcao) {
    const ReportSource s = Parse("http://127.0.0.1:9/metar/{icao}.txt");
    const std::vector<std::array<char, 5>> ids = Stations(3);
    EXPECT_EQ(ReportStationCallCount(s, 3), 3);
    EXPECT_EQ(StationsUrl(s, ids, 2), "http://127.0.0.1:9/metar/AACZ.txt");
    EXPECT_EQ(StationsUrl(s, ids, 2, UnixFromUtcDate(UtcDate{2014, 9, 26, 21, 5, 59})),
              "http://127.0.0.1:9/metar/AACZ.txt?date=20140926_2105");
}

TEST(ReportSourceStations, APastTimeIsAppended) {
    const ReportSource s = Parse(DEFAULT_STATIONS_TEMPLATE);
    EXPECT_EQ(StationsUrl(s, Stations(1), 0, UnixFromUtcDate(UtcDate{2026, 1, 2, 3, 4, 0})),
              "https://aviationweather.gov/api/data/metar?ids=AAAZ&format=raw&date=20260102_0304");
    bool ok = true;
    StationsUrl(s, Stations(1), 0, -5, &ok);
    EXPECT_FALSE(ok);
}

TEST(ReportSourceStations, AUrlThatDoesNotFitFailsCleanly) {
    const ReportSource s = Parse(DEFAULT_STATIONS_TEMPLATE);
    const std::vector<std::array<char, 5>> ids = Stations(400);
    const std::string whole = StationsUrl(s, ids, 0);
    char url[REPORT_URL_SIZE];
    const auto* idsArray = reinterpret_cast<const char(*)[5]>(ids.data());
    EXPECT_TRUE(ReportBuildStationsUrl(s, idsArray, 400, 0, REPORT_NOW, url, whole.size() + 1));
    EXPECT_EQ(url, whole);
    std::memset(url, 'x', sizeof url);
    EXPECT_FALSE(ReportBuildStationsUrl(s, idsArray, 400, 0, REPORT_NOW, url, whole.size()));
    EXPECT_EQ(url[0], 0);
    EXPECT_EQ(url[whole.size()], 'x');  // nothing written past the buffer given
    EXPECT_FALSE(ReportBuildStationsUrl(s, idsArray, 400, 0, REPORT_NOW, nullptr, 100));

    // The largest template with 400 identifiers and a time fits the documented size.
    const std::string head = "https://example.org/?ids={ids}&pad=";
    const ReportSource big = Parse(head + std::string(REPORT_TEMPLATE_SIZE - 1 - head.size(), 'x'));
    EXPECT_TRUE(ReportBuildStationsUrl(big, idsArray, 400, 0, 0, url, sizeof url));

    const ReportSource area = Parse(DEFAULT_AREA_TEMPLATE);
    EXPECT_FALSE(ReportBuildStationsUrl(area, idsArray, 400, 0, REPORT_NOW, url, sizeof url));
    EXPECT_FALSE(
        ReportBuildAreaUrl(Parse(DEFAULT_STATIONS_TEMPLATE), {1, 2, 3, 4}, REPORT_NOW, url, sizeof url));

    // A template refused by the parse builds nothing either (its source is left empty).
    const ReportSource refused = Parse("ftp://example.org/{ids}");
    std::memset(url, 'x', sizeof url);
    EXPECT_FALSE(ReportBuildStationsUrl(refused, idsArray, 400, 0, REPORT_NOW, url, sizeof url));
    EXPECT_EQ(url[0], 0);
    EXPECT_FALSE(ReportBuildAreaUrl(ReportSource{}, {1, 2, 3, 4}, REPORT_NOW, url, sizeof url));
}

TEST(ReportSourceHistory, TheServiceKeepsFifteenDays) {
    const int64_t now = UnixFromUtcDate(UtcDate{2026, 12, 13, 12, 0, 0});
    EXPECT_TRUE(ReportHistoryKept(now, now));
    EXPECT_TRUE(ReportHistoryKept(now - 15 * 86400, now));
    EXPECT_FALSE(ReportHistoryKept(now - 15 * 86400 - 1, now));
    EXPECT_FALSE(ReportHistoryKept(now + 60, now));
}

// ---- Areas ---------------------------------------------------------------------------

std::string AreaUrl(const GeoBox& box, int64_t asked = REPORT_NOW, bool* ok = nullptr) {
    static const ReportSource source = Parse("http://h/m?bbox={bbox}");
    char url[REPORT_URL_SIZE];
    const bool built = ReportBuildAreaUrl(source, box, asked, url, sizeof url);
    if (ok != nullptr) *ok = built;
    return built ? std::string(url).substr(std::strlen("http://h/m?bbox=")) : std::string("(failed)");
}

TEST(ReportSourceArea, CornersAreWrittenWithTwoDecimalsOutwards) {
    struct Case {
        GeoBox Box;
        const char* Expected;
    };
    const Case cases[] = {
        {{51.0, -1.0, 52.0, 0.5}, "51.00,-1.00,52.00,0.50"},
        {{37.5, -122.25, 38.75, -121.125}, "37.50,-122.25,38.75,-121.12"},  // max rounded up: -121.12
        {{51.4775, -0.4614, 51.4776, -0.4613}, "51.47,-0.47,51.48,-0.46"},
        {{-0.001, -0.001, 0.001, 0.001}, "-0.01,-0.01,0.01,0.01"},
        {{-0.004, -0.004, -0.001, -0.001}, "-0.01,-0.01,0.00,0.00"},  // never "-0.00"
        {{-90, -180, 90, 180}, "-90.00,-180.00,90.00,180.00"},
        {{0.1, 0.7, 0.3, 2.3}, "0.10,0.70,0.30,2.30"},  // binary fractions do not round outwards
        {{91, 0, 92, 1}, "(failed)"},
        {{10, 0, 5, 1}, "(failed)"},
        {{0, 170, 1, 190}, "(failed)"},  // split it first
        {{0, 10, 1, 5}, "(failed)"},
    };
    for (const Case& c : cases) EXPECT_EQ(AreaUrl(c.Box), c.Expected);
}

TEST(ReportSourceArea, NumbersIgnoreTheLocale) {
    // A locale whose decimal mark is ',' (when the machine has one) must not reach the URL.
    const char* const commaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "German"};
    for (const char* name : commaLocales)
        if (std::setlocale(LC_ALL, name) != nullptr) break;
    EXPECT_EQ(AreaUrl({47.25, 8.5, 47.75, 9.0}), "47.25,8.50,47.75,9.00");
    std::setlocale(LC_ALL, "C");
}

TEST(ReportSourceArea, APastTimeIsAppended) {
    EXPECT_EQ(AreaUrl({1, 2, 3, 4}, UnixFromUtcDate(UtcDate{2014, 9, 26, 21, 0, 0})),
              "1.00,2.00,3.00,4.00&date=20140926_2100");
}

std::string Boxes(int32_t count, const GeoBox* boxes) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) text += (i ? " | " : "") + AreaUrl(boxes[i]);
    return text;
}

TEST(ReportSourceArea, CirclesBecomeBoxes) {
    struct Case {
        double Lat, Lon, Radius;
        const char* Expected;
    };
    const Case cases[] = {
        {0, 0, 60, "-1.00,-1.00,1.00,1.00"},  // a degree of latitude is 60 nm
        // At 60 degrees a degree of longitude is half as long: the box is twice as wide.
        {60, 10, 60, "59.00,7.99,61.00,12.01"},
        {51.4775, -0.4614, 0, "51.47,-0.47,51.48,-0.46"},
        {-33.95, 151.18, 120, "-35.95,148.76,-31.95,153.60"},
        // Across the 180th meridian: two boxes.
        {0, 179.5, 60, "-1.00,178.50,1.00,180.00 | -1.00,-180.00,1.00,-179.50"},
        {-17.75, -179.9, 30, "-18.25,179.57,-17.25,180.00 | -18.25,-180.00,-17.25,-179.37"},
        {10, 540.5, 60, "9.00,179.48,11.00,180.00 | 9.00,-180.00,11.00,-178.48"},  // 540.5 is 180.5
        // Over a pole: every longitude, latitude clamped.
        {89.5, 45, 60, "88.50,-180.00,90.00,180.00"},
        {-89, 0, 60, "-90.00,-180.00,-88.00,180.00"},
        {90, 0, 0, "90.00,-180.00,90.00,180.00"},
        {0, 0, 20000, "-90.00,-180.00,90.00,180.00"},
    };
    for (const Case& c : cases) {
        GeoBox boxes[2];
        const int32_t count = ReportBoxesAroundCircle(c.Lat, c.Lon, c.Radius, boxes);
        EXPECT_EQ(Boxes(count, boxes), c.Expected) << c.Lat << " " << c.Lon << " " << c.Radius;
    }
    GeoBox boxes[2];
    EXPECT_EQ(ReportBoxesAroundCircle(91, 0, 10, boxes), 0);
    EXPECT_EQ(ReportBoxesAroundCircle(0, 0, -1, boxes), 0);
    EXPECT_EQ(ReportBoxesAroundCircle(0, std::nan(""), 10, boxes), 0);
    EXPECT_EQ(ReportBoxesAroundCircle(0, 0, HUGE_VAL, boxes), 0);
}

// The box holds the circle: points on its rim, found by walking a great circle from the centre,
// lie inside the boxes asked for.
TEST(ReportSourceArea, TheBoxesHoldTheCircle) {
    constexpr double PI = 3.14159265358979323846;
    const double centres[][2] = {{0, 0}, {45, 10}, {70, -179}, {-80, 100}, {60, 179.9}, {85, 0}};
    for (const auto& centre : centres) {
        const double radiusNm = 300;
        GeoBox boxes[2];
        const int32_t count = ReportBoxesAroundCircle(centre[0], centre[1], radiusNm, boxes);
        ASSERT_GE(count, 1);
        const double lat1 = centre[0] * PI / 180, lon1 = centre[1] * PI / 180, d = radiusNm / 60 * PI / 180;
        for (int bearing = 0; bearing < 360; ++bearing) {
            const double b = bearing * PI / 180;
            const double lat2 =
                std::asin(std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(b));
            const double lon2 = lon1 + std::atan2(std::sin(b) * std::sin(d) * std::cos(lat1),
                                                  std::cos(d) - std::sin(lat1) * std::sin(lat2));
            double lat = lat2 * 180 / PI, lon = std::remainder(lon2 * 180 / PI, 360.0);
            bool inside = false;
            for (int32_t i = 0; i < count; ++i)
                inside |= lat >= boxes[i].MinLat - 1e-9 && lat <= boxes[i].MaxLat + 1e-9 &&
                          lon >= boxes[i].MinLon - 1e-9 && lon <= boxes[i].MaxLon + 1e-9;
            EXPECT_TRUE(inside) << centre[0] << "," << centre[1] << " bearing " << bearing << ": " << lat
                                << "," << lon;
        }
    }
}

TEST(ReportSourceArea, AnAreaAcrossTheMeridianIsAskedAsTwo) {
    struct Case {
        GeoBox Area;
        const char* Expected;
    };
    const Case cases[] = {
        {{-20, 170, -10, -170}, "-20.00,170.00,-10.00,180.00 | -20.00,-180.00,-10.00,-170.00"},
        {{-20, 170, -10, 190}, "-20.00,170.00,-10.00,180.00 | -20.00,-180.00,-10.00,-170.00"},
        {{-20, -190, -10, -170}, "-20.00,170.00,-10.00,180.00 | -20.00,-180.00,-10.00,-170.00"},
        {{-20, 10, -10, 20}, "-20.00,10.00,-10.00,20.00"},
        {{-95, 10, 95, 20}, "-90.00,10.00,90.00,20.00"},
        {{0, -180, 1, 180}, "0.00,-180.00,1.00,180.00"},
        {{0, 0, 1, 360}, "0.00,-180.00,1.00,180.00"},
    };
    for (const Case& c : cases) {
        GeoBox boxes[2];
        EXPECT_EQ(Boxes(ReportSplitBox(c.Area, boxes), boxes), c.Expected);
    }
    GeoBox boxes[2];
    EXPECT_EQ(ReportSplitBox({10, 0, 5, 1}, boxes), 0);
}

}  // namespace
