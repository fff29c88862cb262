// Where the winds and temperatures aloft come from: the global forecast model (GFS, 0.25
// degrees, hourly steps to 120 h) through its public grib filter, one request for one area and
// one forecast hour, asking only the variables and levels Nimbrel uses. The URL comes from a
// template kept in the settings file (WindsSource), so that a mirror or a local server can stand
// in. Which run, which forecast hours, which area: decided here, from the time and the place.
// Times are UTC seconds since 1970. Pure: nothing here touches the network.
#pragma once

#include <cstddef>
#include <cstdint>

#include "realweather/report_source.h"

// The isobaric levels asked for, from the lowest (about 2,500 ft) to the highest (about
// 53,000 ft).
constexpr int32_t MODEL_LEVEL_COUNT = 11;
constexpr int32_t MODEL_LEVELS_HPA[MODEL_LEVEL_COUNT] = {925, 850, 700, 600, 500, 400,
                                                         300, 250, 200, 150, 100};
// The fields of each level an answer carries: HGT, TMP, RH, UGRD, VGRD.
constexpr int32_t MODEL_FIELDS_PER_LEVEL = 5;

constexpr int64_t MODEL_RUN_SPACING_SECONDS = 6 * 3600;             // runs at 00, 06, 12 and 18Z
constexpr int64_t MODEL_PUBLISHED_AFTER_SECONDS = 4 * 3600 + 1800;  // a run's files appear 4.5 h on
constexpr int32_t MODEL_LAST_FORECAST_HOUR = 120;                   // hourly steps to 120 h
constexpr int32_t MODEL_RUN_STEPS_BACK = 4;                         // on 404, at most four runs back
constexpr int64_t MODEL_HISTORY_SECONDS = 10 * 24 * 3600;           // how long the service keeps a run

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

// Checks a template and fills the source (blanks around it dropped; an empty text, or nullptr,
// is the default). False, and the source empty, for a template that is no http:// or https://
// URL with a host (letters, digits, '-', '.', an optional port), has an unknown placeholder or a
// brace that is none, lacks {fhour} or any of the box's edges, holds a blank, a control or
// non-ASCII character or a '#', or does not fit.
bool ModelSourceParse(const char* text, ModelSource* source);

// One request: the run (UTC seconds of its 00/06/12/18Z), the forecast hour, the box.
struct ModelRequest {
    int64_t Run;
    int32_t ForecastHour;
    GeoBox Box;
};
// The URL of a request, the edges with 2 decimals (the south and west rounded down, the north
// and east up). False, with out empty, for a request out of range (a run not on a run's hour,
// an hour outside 0..MODEL_LAST_FORECAST_HOUR, latitudes outside -90..90 or reversed, a west
// edge outside -180..180 or an east edge not above it and at most 360 degrees on) or a URL that
// does not fit.
bool ModelBuildUrl(const ModelSource& source, const ModelRequest& request, char* out, size_t outSize);

// The newest run whose files should be published at now.
int64_t ModelNewestRun(int64_t now);
// The run before a run: where to look when a run's files are not there (HTTP 404).
int64_t ModelPreviousRun(int64_t run);
// The newest run at or before a past time (its forecast hours 0 and 1 hold that time).
int64_t ModelRunAtOrBefore(int64_t time);
// The run to ask first for the weather at a time, seen at now: the newest published run for
// the present and the future, the run at or before a past time (that run's first hours are
// closest to what was observed), never one not yet published.
int64_t ModelRunFor(int64_t time, int64_t now);
// Whether the service keeps a run at now: published (MODEL_PUBLISHED_AFTER_SECONDS on), and
// not more than MODEL_HISTORY_SECONDS old.
bool ModelRunKept(int64_t run, int64_t now);

// The forecast hours around a time from a run: first = floor((time - run) / 1 h), the second the
// next, and where between them the time lies (0 at the first). A time on the hour needs that
// hour alone (fraction 0), so the run's last hour is served too. False when the time is before
// the run or lies past MODEL_LAST_FORECAST_HOUR.
bool ModelHoursAround(int64_t run, int64_t time, int32_t* first, double* fraction);

// The area asked for around a point: on the model's quarter-degree grid, large enough that the
// whole circle of radiusNm stays inside it while the box still serves (ModelBoxStillServes: the
// point may move a quarter of the box's size from the middle), so 4 radii of latitude, snapped
// outwards to the grid: 6.75 to 7 degrees for 100 nm. East to west it spans the same distance at
// its poleward edge, so it is wider in degrees away from the equator (about 10 degrees at 45N).
// An edge past a pole stops at it (that edge then needs no new box); a box whose longitudes
// would reach round the earth is capped so that an answer fits the store (GRIB_MAX_VALUES
// for MODEL_LEVEL_COUNT levels): around such a point, with a radius of several hundred nm, or
// within a few degrees of a pole, the circle's far parts lie outside it. A box across the
// 180th meridian is one box running past 180 (west below 180, east above it). A radius below
// 1 nm is taken as 1 nm; a point or radius that is no number gives an empty box (all 0).
GeoBox ModelBoxAround(double latitude, double longitude, double radiusNm);
// Whether a box still serves a point: the point lies inside it, at least a quarter of the
// box's height from its northern and southern edges and a quarter of its width from its
// western and eastern ones (an edge at a pole does not count). Longitudes in either convention.
bool ModelBoxStillServes(const GeoBox& box, double latitude, double longitude);
