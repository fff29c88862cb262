// The model's source: its template, the URLs of a run, an hour and a box, which run and which
// hours a time needs, and the box around a point and when it stops serving.
#include "windsaloft/model_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "grib/grib.h"
#include "realweather/utc_time.h"

namespace {

// A quiet NaN, to show that a latitude, an edge or a fraction that is no number is refused.
constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t HOUR = 3600;

int64_t Utc(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute = 0, int32_t second = 0) {
    return UnixFromUtcDate({year, month, day, hour, minute, second});
}

const int64_t RUN_12Z = Utc(2026, 12, 13, 12);

// The eleven pressure levels the default URL asks for, in the order it writes them.
const std::string LEVELS =
    "&lev_925_mb=on&lev_850_mb=on&lev_700_mb=on&lev_600_mb=on&lev_500_mb=on&lev_400_mb=on&lev_300_mb=on"
    "&lev_250_mb=on&lev_200_mb=on&lev_150_mb=on&lev_100_mb=on";

TEST(ModelSource, TemplatesTakenAndRefused) {
    ModelSource source;
    ASSERT_TRUE(ModelSourceParse("", &source));
    EXPECT_STREQ(source.Template, DEFAULT_WINDS_TEMPLATE);
    EXPECT_STREQ(source.Host, "nomads.ncep.noaa.gov");
    ASSERT_TRUE(ModelSourceParse(nullptr, &source));
    EXPECT_STREQ(source.Template, DEFAULT_WINDS_TEMPLATE);
    // Blanks around the template, a tab among them, are trimmed, and the host stops at the port.
    ASSERT_TRUE(
        ModelSourceParse("  http://127.0.0.1:8080/gfs/f{fhour}?b={south},{west},{north},{east}\t", &source));
    EXPECT_STREQ(source.Template, "http://127.0.0.1:8080/gfs/f{fhour}?b={south},{west},{north},{east}");
    EXPECT_STREQ(source.Host, "127.0.0.1");

    const char* refused[] = {
        "ftp://h/{fhour}{south}{north}{west}{east}",            // no http
        "http:///{fhour}{south}{north}{west}{east}",            // no host
        "http://user@h/{fhour}{south}{north}{west}{east}",      // a user name
        "http://h/{south}{north}{west}{east}",                  // no hour
        "http://h/{fhour}{south}{north}{west}",                 // no east edge
        "http://h/{fhour}{south}{north}{west}{east}{ids}",      // a placeholder of the reports
        "http://h/{fhour}{south}{north}{west}{east}{",          // a brace that is none
        "http://h/{fhour}{south}{north}{west}{east}}",          // nor a closing one
        "http://h/a b/{fhour}{south}{north}{west}{east}",       // a blank
        "http://h/{fhour}{south}{north}{west}{east}#top",       // a fragment
        "http://h/\xC3\xA9/{fhour}{south}{north}{west}{east}",  // not ASCII
    };
    // source still holds the template of the last success, so each refusal must also clear
    // Template and Host.
    for (const char* text : refused) {
        EXPECT_FALSE(ModelSourceParse(text, &source)) << text;
        EXPECT_STREQ(source.Template, "") << text;
        EXPECT_STREQ(source.Host, "") << text;
    }
    // This is longer than MODEL_TEMPLATE_SIZE by the whole valid template, and is refused.
    const std::string tooLong =
        "http://h/{fhour}{south}{north}{west}{east}" + std::string(MODEL_TEMPLATE_SIZE, 'a');
    EXPECT_FALSE(ModelSourceParse(tooLong.c_str(), &source));
}

TEST(ModelSource, TheDefaultUrlOfARunAnHourAndABox) {
    ModelSource source;
    ASSERT_TRUE(ModelSourceParse("", &source));
    char url[MODEL_URL_SIZE];
    // A request is the run, the forecast hour and the box as south, west, north and east. The URL
    // writes the box as toplat, leftlon, rightlon and bottomlat, the hour in three digits, and
    // each slash of the run's directory as %2F.
    ASSERT_TRUE(ModelBuildUrl(source, {RUN_12Z, 3, {44, -4, 50, 2}}, url, sizeof url));
    EXPECT_EQ(std::string(url),
              "https://nomads.ncep.noaa.gov/cgi-bin/filter_gfs_0p25_1hr.pl?dir=%2Fgfs.20261213%2F12%2Fatmos"
              "&file=gfs.t12z.pgrb2.0p25.f003&var_HGT=on&var_RH=on&var_TMP=on&var_UGRD=on&var_VGRD=on" +
                  LEVELS + "&subregion=&toplat=50.00&leftlon=-4.00&rightlon=2.00&bottomlat=44.00");
    // Across the 180th meridian, the run's last hour, the run of the day before.
    ASSERT_TRUE(
        ModelBuildUrl(source, {Utc(2026, 12, 12, 18), 120, {-3.5, 176.5, 3.5, 183.25}}, url, sizeof url));
    // The 18Z run of the previous day and hour 120, the highest the source takes, still build a
    // URL.
    EXPECT_NE(std::string(url).find("gfs.20261212%2F18%2Fatmos&file=gfs.t18z.pgrb2.0p25.f120&"),
              std::string::npos)
        << url;
    // The east edge stays at 183.25 rather than wrapping below 180.
    EXPECT_NE(std::string(url).find("&toplat=3.50&leftlon=176.50&rightlon=183.25&bottomlat=-3.50"),
              std::string::npos)
        << url;
}

TEST(ModelSource, EdgesRoundedOutwards) {
    ModelSource source;
    ASSERT_TRUE(ModelSourceParse("http://h/f{fhour}?s={south}&w={west}&n={north}&e={east}", &source));
    char url[MODEL_URL_SIZE];
    // Edges go outward to the hundredth, south and west down and north and east up: 44.123 to
    // 44.12, -4.001 to -4.01, 50.001 to 50.01, 1.999 to 2.00.
    ASSERT_TRUE(ModelBuildUrl(source, {RUN_12Z, 0, {44.123, -4.001, 50.001, 1.999}}, url, sizeof url));
    EXPECT_STREQ(url, "http://h/f000?s=44.12&w=-4.01&n=50.01&e=2.00");
    // Outward holds near zero too: -0.004 goes down to -0.01 and 0.001 up to 0.01, while 37.5 is
    // already exact. Hour 7 pads to 007.
    ASSERT_TRUE(ModelBuildUrl(source, {RUN_12Z, 7, {-0.004, -0.004, 37.5, 0.001}}, url, sizeof url));
    EXPECT_STREQ(url, "http://h/f007?s=-0.01&w=-0.01&n=37.50&e=0.01");
}

TEST(ModelSource, RequestsOutOfRangeBuildNoUrl) {
    ModelSource source;
    ASSERT_TRUE(ModelSourceParse("", &source));
    const GeoBox box = {44, -4, 50, 2};
    // Refused, in order: hours outside 0 to 120, a run off the six-hour boundary or before the
    // epoch, latitudes past 90, south above north, west past -180, no width, an east edge 361
    // degrees east of the west, and a NaN edge.
    const ModelRequest refused[] = {
        {RUN_12Z, -1, box},
        {RUN_12Z, 121, box},
        {RUN_12Z + HOUR, 3, box},  // no run at 13Z
        {-6 * HOUR, 3, box},
        {RUN_12Z, 3, {-91, -4, 50, 2}},
        {RUN_12Z, 3, {44, -4, 91, 2}},
        {RUN_12Z, 3, {50, -4, 44, 2}},
        {RUN_12Z, 3, {44, -181, 50, 2}},
        {RUN_12Z, 3, {44, 2, 50, 2}},
        {RUN_12Z, 3, {44, -4, 50, 357}},
        {RUN_12Z, 3, {44, NONE, 50, 2}},
    };
    for (const ModelRequest& r : refused) {
        // The buffer starts as "x" so that the check below proves a refusal writes an empty
        // string.
        char url[MODEL_URL_SIZE] = "x";
        EXPECT_FALSE(ModelBuildUrl(source, r, url, sizeof url))
            << r.ForecastHour << " " << r.Box.MinLat << " " << r.Box.MinLon << " " << r.Box.MaxLat << " "
            << r.Box.MaxLon;
        EXPECT_STREQ(url, "");
    }
    // A 100-character buffer cannot hold the default URL, and a ModelSource never parsed has no
    // template.
    char small[100] = "x";
    EXPECT_FALSE(ModelBuildUrl(source, {RUN_12Z, 3, box}, small, sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(ModelBuildUrl(ModelSource{}, {RUN_12Z, 3, box}, small, sizeof small));
}

// Runs start every six hours and count as published four and a half hours after their start. A
// second before 04:30 the newest run is still the previous day's 18Z, and this holds across a new
// year too.
TEST(ModelSource, RunsPublishedFourAndAHalfHoursOn) {
    const struct {
        int64_t Now, Newest;
    } cases[] = {
        {Utc(2026, 12, 13, 4, 29, 59), Utc(2026, 12, 12, 18)},
        {Utc(2026, 12, 13, 4, 30), Utc(2026, 12, 13, 0)},
        {Utc(2026, 12, 13, 10, 29, 59), Utc(2026, 12, 13, 0)},
        {Utc(2026, 12, 13, 10, 30), Utc(2026, 12, 13, 6)},
        {Utc(2027, 1, 1, 2), Utc(2026, 12, 31, 18)},
    };
    for (const auto& c : cases) EXPECT_EQ(ModelNewestRun(c.Now), c.Newest) << c.Now;
    EXPECT_EQ(ModelPreviousRun(Utc(2026, 12, 13, 0)), Utc(2026, 12, 12, 18));
    EXPECT_EQ(ModelPreviousRun(RUN_12Z), Utc(2026, 12, 13, 6));
    EXPECT_EQ(ModelRunAtOrBefore(Utc(2026, 12, 13, 5, 59)), Utc(2026, 12, 13, 0));
    EXPECT_EQ(ModelRunAtOrBefore(RUN_12Z), RUN_12Z);

    // The run asked first: the newest for now and later, the one at or before a past time.
    const int64_t now = Utc(2026, 12, 13, 12);  // newest published: 06Z
    // At 12Z the 12Z run is not yet published, so the newest is 06Z. It serves now, later times,
    // and an hour back, which is still after 06Z.
    EXPECT_EQ(ModelRunFor(now, now), Utc(2026, 12, 13, 6));
    EXPECT_EQ(ModelRunFor(now + 48 * HOUR, now), Utc(2026, 12, 13, 6));
    EXPECT_EQ(ModelRunFor(now - HOUR, now), Utc(2026, 12, 13, 6));
    // A time before the newest run gets the run at or before it: 13:20 on an earlier day gets that
    // day's 12Z.
    EXPECT_EQ(ModelRunFor(Utc(2026, 12, 11, 13, 20), now), Utc(2026, 12, 11, 12));
    // At 10:15 the 06Z run is not yet out, so even a 10:00 time, whose own run is 06Z, gets 00Z.
    EXPECT_EQ(ModelRunFor(Utc(2026, 12, 13, 10), Utc(2026, 12, 13, 10, 15)), Utc(2026, 12, 13, 0));

    const int64_t run = Utc(2026, 12, 13, 0);
    // A run is kept from its publication, 04:30 for 00Z, up to and including MODEL_HISTORY_SECONDS
    // after its start.
    EXPECT_FALSE(ModelRunKept(run, Utc(2026, 12, 13, 4, 29, 59)));
    EXPECT_TRUE(ModelRunKept(run, Utc(2026, 12, 13, 4, 30)));
    EXPECT_TRUE(ModelRunKept(run, run + MODEL_HISTORY_SECONDS));
    EXPECT_FALSE(ModelRunKept(run, run + MODEL_HISTORY_SECONDS + 1));
}

// The function gives the forecast hour at or before the time and the fraction of the way to the
// next: 5400 s is 1.5 h, so hour 1 and 0.5, and 3 h 15 min gives hour 3 and 0.25.
TEST(ModelSource, TheForecastHoursAroundATime) {
    const struct {
        int64_t After;
        bool Served;
        int32_t First;
        double Fraction;
    } cases[] = {
        {0, true, 0, 0},
        {5400, true, 1, 0.5},
        {3 * HOUR + 900, true, 3, 0.25},
        {119 * HOUR + 1800, true, 119, 0.5},
        {120 * HOUR, true, 120, 0},  // the last hour, on the hour: that hour alone
        {120 * HOUR + 1, false, 0, 0},
        {-1, false, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t first = -1;
        double fraction = -1;
        EXPECT_EQ(ModelHoursAround(RUN_12Z, RUN_12Z + c.After, &first, &fraction), c.Served) << c.After;
        if (!c.Served) continue;
        EXPECT_EQ(first, c.First) << c.After;
        EXPECT_DOUBLE_EQ(fraction, c.Fraction) << c.After;
    }
}

// Points of the box at quarter-degree steps, both edges counted: 41.5 to 48.5 gives 29 rows, and
// 4.75 to 15.25 gives 43 columns.
int64_t PointsOf(const GeoBox& box) {
    return (std::lround((box.MaxLat - box.MinLat) * 4) + 1) *
           (std::lround((box.MaxLon - box.MinLon) * 4) + 1);
}

// The box of a radius holds its circle while it serves: four radii of latitude, snapped
// outwards to the quarter degree, as wide in distance at its poleward edge.
TEST(ModelSource, TheBoxAroundAPoint) {
    // Radii are in nautical miles. A point at -179.9 is taken as 180.1, so its box starts at
    // 176.75, below 180, and ends past 180. A longitude of 360 is taken as 0, and a zero radius,
    // made 1 nm, still snaps out a quarter degree either side.
    const struct {
        double Latitude, Longitude, Radius;
        GeoBox Box;
    } cases[] = {
        {0, 0, 100, {-3.5, -3.5, 3.5, 3.5}},          // 3.33 degrees either side
        {45, 10, 100, {41.5, 4.75, 48.5, 15.25}},     // 5.01 degrees of longitude either side at 48.33N
        {0, 179.9, 100, {-3.5, 176.5, 3.5, 183.25}},  // one box past 180
        {0, -179.9, 100, {-3.5, 176.75, 3.5, 183.5}},
        {0, 360, 100, {-3.5, -3.5, 3.5, 3.5}},
        {-30, 150, 0, {-30.25, 149.75, -29.75, 150.25}},  // a radius below 1 nm is 1 nm
    };
    for (const auto& c : cases) {
        const GeoBox box = ModelBoxAround(c.Latitude, c.Longitude, c.Radius);
        EXPECT_DOUBLE_EQ(box.MinLat, c.Box.MinLat) << c.Latitude << " " << c.Longitude;
        EXPECT_DOUBLE_EQ(box.MinLon, c.Box.MinLon) << c.Latitude << " " << c.Longitude;
        EXPECT_DOUBLE_EQ(box.MaxLat, c.Box.MaxLat) << c.Latitude << " " << c.Longitude;
        EXPECT_DOUBLE_EQ(box.MaxLon, c.Box.MaxLon) << c.Latitude << " " << c.Longitude;
        // Every box must serve the point it was built around.
        EXPECT_TRUE(ModelBoxStillServes(box, c.Latitude, c.Longitude)) << c.Latitude << " " << c.Longitude;
    }
    const GeoBox none = ModelBoxAround(NONE, 0, 100);
    EXPECT_EQ(none.MinLat, 0);
    EXPECT_EQ(none.MaxLon, 0);
}

// Near a pole, or for a large radius, the box stops where an answer would overflow the store.
TEST(ModelSource, BoxesAtThePolesAndOfLargeRadiiFitTheStore) {
    // The most points a box may have so that the fields of every level fit in GRIB_MAX_VALUES.
    const int64_t most = static_cast<int64_t>(GRIB_MAX_VALUES) / (MODEL_LEVEL_COUNT * MODEL_FIELDS_PER_LEVEL);
    const struct {
        double Latitude, Longitude, Radius;
    } cases[] = {{89, 0, 100},  {90, 0, 100}, {-90, 20, 100}, {-89.9, -179.9, 100},
                 {45, 10, 500}, {0, 0, 500},  {70, 0, 500},   {80, 100, 250}};
    for (const auto& c : cases) {
        const GeoBox box = ModelBoxAround(c.Latitude, c.Longitude, c.Radius);
        EXPECT_LE(PointsOf(box), most) << c.Latitude << " " << c.Radius;
        // Above half of that limit, so a box cut to fit is not cut much further than it needs.
        EXPECT_GT(PointsOf(box), most / 2) << c.Latitude << " " << c.Radius;
        EXPECT_GE(box.MinLat, -90);
        EXPECT_LE(box.MaxLat, 90);
        EXPECT_GE(box.MinLon, -180);
        EXPECT_LT(box.MinLon, 180);
        EXPECT_TRUE(ModelBoxStillServes(box, c.Latitude, c.Longitude)) << c.Latitude << " " << c.Radius;
    }
    EXPECT_EQ(ModelBoxAround(89, 0, 100).MaxLat, 90);
    EXPECT_EQ(ModelBoxAround(-90, 20, 100).MinLat, -90);
}

TEST(ModelSource, ANewBoxOnceThePointIsAQuarterOfTheBoxFromItsEdge) {
    // A point serves while it is at least a quarter of the box's height from the south and north
    // edges, and a quarter of its width from the west and east edges: here 43.25 to 46.75 in
    // latitude and 7.375 to 12.625 in longitude.
    const GeoBox box = {41.5, 4.75, 48.5, 15.25};  // 7 degrees high, 10.5 wide
    // Across 180, -179.9 counts as 180.1 and serves, while -178 (taken as 182) and 178 both lie
    // within a quarter of the 6.75-degree width of an edge.
    const GeoBox across = {-3.5, 176.5, 3.5, 183.25};
    // The polar box reaches 90, so 89.9 still serves, but 86 is within 1.125 degrees, a quarter of
    // its height, of its south edge 85.5.
    const GeoBox polar = {85.5, -80, 90, 80};
    const struct {
        const GeoBox& Box;
        double Latitude, Longitude;
        bool Serves;
    } cases[] = {
        {box, 45, 10, true},      {box, 46.75, 10, true},    {box, 46.76, 10, false},
        {box, 43.25, 10, true},   {box, 43.24, 10, false},   {box, 45, 7.375, true},
        {box, 45, 7.37, false},   {box, 45, 12.625, true},   {box, 45, 12.63, false},
        {box, 40, 10, false},     {box, 45, 370, true},      {box, 45, -350, true},
        {across, 0, 179.9, true}, {across, 0, -179.9, true}, {across, 0, -178, false},
        {across, 0, 178, false},  {polar, 89.9, 0, true},    {polar, 86, 0, false},
        {box, NONE, 10, false},
    };
    // Longitudes 370 and -350 are taken as 10 and serve.
    for (const auto& c : cases)
        EXPECT_EQ(ModelBoxStillServes(c.Box, c.Latitude, c.Longitude), c.Serves)
            << c.Latitude << " " << c.Longitude;
}

}  // namespace
