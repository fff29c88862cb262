// Where the winds and temperatures aloft come from: the global forecast model (GFS, 0.25
// degrees, hourly steps to 120 h) through its public grib filter, one request for one area and
// one forecast hour, asking only the variables and levels Nimbrel uses. The URL comes from a
// template kept in the settings file (WindsSource), so that a mirror or a local server can stand
// in. Which run, which forecast hours, which area: decided here, from the time and the place.
// Pure: nothing here touches the network.
#pragma once

#include <cstddef>
#include <cstdint>

#include "realweather/report_source.h"

// The isobaric levels asked for, from the lowest (about 2,500 ft) to the highest (about
// 50,000 ft).
constexpr int32_t MODEL_LEVEL_COUNT = 11;
constexpr int32_t MODEL_LEVELS_HPA[MODEL_LEVEL_COUNT] = {925, 850, 700, 600, 500, 400, 300, 250, 200, 150, 100};

constexpr int64_t MODEL_RUN_SPACING_SECONDS = 6 * 3600;        // runs at 00, 06, 12 and 18Z
constexpr int64_t MODEL_PUBLISHED_AFTER_SECONDS = 4 * 3600 + 1800;  // a run's files appear 4.5 h on
constexpr int32_t MODEL_LAST_FORECAST_HOUR = 120;                  // hourly steps to 120 h
constexpr int32_t MODEL_RUN_STEPS_BACK = 4;                        // on 404, at most four runs back
constexpr int64_t MODEL_HISTORY_SECONDS = 10 * 24 * 3600;          // how long the service keeps a run

// The public filter. Placeholders: {date} the run's date YYYYMMDD, {hour} its hour HH, {fhour}
// the forecast hour FFF, {levels} "&lev_925_mb=on&lev_850_mb=on..." for MODEL_LEVELS_HPA,
// {south} {north} {west} {east} the box's edges in degrees (west below east; a box across
// the 180th meridian as 170 to 190).
constexpr const char* DEFAULT_WINDS_TEMPLATE =
    "https://nomads.ncep.noaa.gov/cgi-bin/filter_gfs_0p25_1hr.pl?dir=%2Fgfs.{date}%2F{hour}%2Fatmos"
    "&file=gfs.t{hour}z.pgrb2.0p25.f{fhour}&var_HGT=on&var_RH=on&var_TMP=on&var_UGRD=on&var_VGRD=on{levels}"
    "&subregion=&toplat={north}&leftlon={west}&rightlon={east}&bottomlat={south}";

constexpr size_t MODEL_TEMPLATE_SIZE = 1024;
constexpr size_t MODEL_URL_SIZE = 2048;

struct ModelSource {
    char Template[MODEL_TEMPLATE_SIZE];  // checked: http:// or https://, a host, every placeholder known
    char Host[REPORT_HOST_SIZE];         // for messages: "winds aloft unavailable: HOST answered 503"
};

// Checks a template and fills the source (blanks around it dropped; an empty text is the
// default). False, and the source empty, for a template that is no http:// or https:// URL with
// a host, has an unknown placeholder or a brace that is none, lacks {fhour} or any of the box's
// edges, or does not fit.
bool ModelSourceParse(const char* text, ModelSource* source);

// One request: the run (UTC seconds of its 00/06/12/18Z), the forecast hour, the box.
struct ModelRequest {
    int64_t Run;
    int32_t ForecastHour;
    GeoBox Box;
};
// The URL of a request, the edges with 2 decimals (the south and west rounded down, the north
// and east up). False, with out empty, for a request out of range or a URL that does not fit.
bool ModelBuildUrl(const ModelSource& source, const ModelRequest& request, char* out, size_t outSize);

// The newest run whose files should be published at now.
int64_t ModelNewestRun(int64_t now);
// The newest run at or before a past time (its forecast hours 0 and 1 hold that time).
int64_t ModelRunAtOrBefore(int64_t time);
// Whether the service still keeps a run at now.
bool ModelRunKept(int64_t run, int64_t now);

// The forecast hours around a time from a run: first = floor((time - run) / 1 h), the second the
// next, and where between them the time lies (0 at the first). False when the time is before the
// run or the second hour is past MODEL_LAST_FORECAST_HOUR.
bool ModelHoursAround(int64_t run, int64_t time, int32_t* first, double* fraction);

// The area asked for around a point: the circle of radiusNm and a margin, on the model's
// quarter-degree grid, one box (a box across the 180th meridian runs past 180). A new area is
// needed once the point comes within a quarter of the box's size of its edge.
GeoBox ModelBoxAround(double latitude, double longitude, double radiusNm);
bool ModelBoxStillServes(const GeoBox& box, double latitude, double longitude);
