// The model's source, its runs and hours, and the area asked for (see model_source.h).
#include "windsaloft/model_source.h"

#include <cmath>
#include <cstring>

#include "common/char_class.h"
#include "grib/grib.h"
#include "realweather/utc_time.h"

namespace {

enum Placeholder : uint8_t {
    PLACE_DATE,
    PLACE_HOUR,
    PLACE_FHOUR,
    PLACE_LEVELS,
    PLACE_SOUTH,
    PLACE_NORTH,
    PLACE_WEST,
    PLACE_EAST,
    PLACEHOLDER_COUNT
};
constexpr const char* PLACEHOLDERS[PLACEHOLDER_COUNT] = {"{date}",  "{hour}",  "{fhour}", "{levels}",
                                                         "{south}", "{north}", "{west}",  "{east}"};
// What a template must name: the hour and the box; a server of one run may leave out the rest.
constexpr uint32_t REQUIRED_PLACES =
    1u << PLACE_FHOUR | 1u << PLACE_SOUTH | 1u << PLACE_NORTH | 1u << PLACE_WEST | 1u << PLACE_EAST;

// The placeholder at text, or PLACEHOLDER_COUNT for none.
Placeholder PlaceholderAt(const char* text, size_t length) {
    for (uint8_t p = 0; p < PLACEHOLDER_COUNT; ++p) {
        const size_t n = std::strlen(PLACEHOLDERS[p]);
        if (length >= n && std::memcmp(text, PLACEHOLDERS[p], n) == 0) return static_cast<Placeholder>(p);
    }
    return PLACEHOLDER_COUNT;
}

// The path and query: URL characters and known placeholders, the required ones among them.
bool ReadPathAndPlaceholders(const char* text, size_t length, size_t at) {
    uint32_t seen = 0;
    while (at < length) {
        if (text[at] == '{') {
            const Placeholder p = PlaceholderAt(text + at, length - at);
            if (p == PLACEHOLDER_COUNT) return false;
            seen |= 1u << p;
            at += std::strlen(PLACEHOLDERS[p]);
            continue;
        }
        if (!IsUrlTextCharacter(text[at])) return false;
        ++at;
    }
    return (seen & REQUIRED_PLACES) == REQUIRED_PLACES;
}

void PutPlaceholder(UrlWriter& w, Placeholder p, const ModelRequest& request) {
    const UtcDate run = UtcDateFromUnix(request.Run);
    switch (p) {
        case PLACE_DATE:
            UrlPutDigits(w, run.Year, 4);
            UrlPutDigits(w, run.Month, 2);
            UrlPutDigits(w, run.Day, 2);
            return;
        case PLACE_HOUR:
            return UrlPutDigits(w, run.Hour, 2);
        case PLACE_FHOUR:
            return UrlPutDigits(w, request.ForecastHour, 3);
        case PLACE_LEVELS:
            for (int32_t hpa : MODEL_LEVELS_HPA) {
                UrlPut(w, "&lev_");
                UrlPutDigits(w, hpa, 1);
                UrlPut(w, "_mb=on");
            }
            return;
        case PLACE_SOUTH:
            return UrlPutHundredths(w, HundredthsDown(request.Box.MinLat));
        case PLACE_NORTH:
            return UrlPutHundredths(w, HundredthsUp(request.Box.MaxLat));
        case PLACE_WEST:
            return UrlPutHundredths(w, HundredthsDown(request.Box.MinLon));
        default:
            return UrlPutHundredths(w, HundredthsUp(request.Box.MaxLon));
    }
}

bool RequestInRange(const ModelRequest& r) {
    const GeoBox& b = r.Box;
    if (!std::isfinite(b.MinLat) || !std::isfinite(b.MaxLat) || !std::isfinite(b.MinLon) ||
        !std::isfinite(b.MaxLon))
        return false;
    return r.Run >= 0 && r.Run % MODEL_RUN_SPACING_SECONDS == 0 && r.ForecastHour >= 0 &&
           r.ForecastHour <= MODEL_LAST_FORECAST_HOUR && b.MinLat >= -90 && b.MaxLat <= 90 &&
           b.MinLat < b.MaxLat && b.MinLon >= -180 && b.MinLon <= 180 && b.MaxLon > b.MinLon &&
           b.MaxLon - b.MinLon <= 360;
}

// Floor division for times before 1970 too.
int64_t FloorToRun(int64_t time) {
    int64_t runs = time / MODEL_RUN_SPACING_SECONDS;
    if (time % MODEL_RUN_SPACING_SECONDS < 0) --runs;
    return runs * MODEL_RUN_SPACING_SECONDS;
}

}  // namespace

bool ModelSourceParse(const char* text, ModelSource* source) {
    *source = ModelSource{};
    if (text == nullptr) text = "";
    size_t length = std::strlen(text);
    while (length > 0 && IsSpace(*text)) ++text, --length;
    while (length > 0 && IsSpace(text[length - 1])) --length;
    if (length == 0) {
        text = DEFAULT_WINDS_TEMPLATE;
        length = std::strlen(text);
    }
    if (length >= MODEL_TEMPLATE_SIZE) return false;
    UrlStart start;
    if (!ReadUrlStart(text, length, &start) || !ReadPathAndPlaceholders(text, length, start.End))
        return false;
    std::memcpy(source->Template, text, length);
    source->Template[length] = 0;
    std::memcpy(source->Host, text + start.HostAt, start.HostLength);
    source->Host[start.HostLength] = 0;
    return true;
}

bool ModelBuildUrl(const ModelSource& source, const ModelRequest& request, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return false;
    out[0] = 0;
    if (source.Template[0] == 0 || !RequestInRange(request)) return false;
    UrlWriter w{out, outSize, 0, false};
    const char* text = source.Template;
    const void* end = std::memchr(text, 0, sizeof source.Template);
    const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - text) : 0;
    for (size_t at = 0; at < length && !w.Failed;) {
        const Placeholder p = text[at] == '{' ? PlaceholderAt(text + at, length - at) : PLACEHOLDER_COUNT;
        if (p == PLACEHOLDER_COUNT) {
            UrlPut(w, text + at, 1);
            ++at;
            continue;
        }
        PutPlaceholder(w, p, request);
        at += std::strlen(PLACEHOLDERS[p]);
    }
    if (w.Failed) out[0] = 0;
    return !w.Failed;
}

int64_t ModelNewestRun(int64_t now) { return FloorToRun(now - MODEL_PUBLISHED_AFTER_SECONDS); }

int64_t ModelPreviousRun(int64_t run) { return FloorToRun(run - 1); }

int64_t ModelRunAtOrBefore(int64_t time) { return FloorToRun(time); }

int64_t ModelRunFor(int64_t time, int64_t now) {
    const int64_t newest = ModelNewestRun(now);
    const int64_t atOrBefore = ModelRunAtOrBefore(time);
    return atOrBefore < newest ? atOrBefore : newest;
}

bool ModelRunKept(int64_t run, int64_t now) {
    return run + MODEL_PUBLISHED_AFTER_SECONDS <= now && now - run <= MODEL_HISTORY_SECONDS;
}

bool ModelHoursAround(int64_t run, int64_t time, int32_t* first, double* fraction) {
    if (time < run || time - run > int64_t{MODEL_LAST_FORECAST_HOUR} * 3600) return false;
    const int64_t since = time - run;
    *first = static_cast<int32_t>(since / 3600);
    *fraction = static_cast<double>(since % 3600) / 3600.0;
    return true;
}

// ---- The area asked for ----------------------------------------------------------------

namespace {

constexpr double GRID_STEP = 0.25;  // the model's grid, degrees
constexpr double PI = 3.14159265358979323846;
// Points of one field an answer may hold: the store holds every field of every level.
constexpr int64_t BOX_MAX_POINTS =
    static_cast<int64_t>(GRIB_MAX_VALUES) / (MODEL_LEVEL_COUNT * MODEL_FIELDS_PER_LEVEL);
// The poleward edge's cosine at least this: the width stays a number at the pole.
constexpr double SMALLEST_COSINE = 1e-6;

// Degrees east of from, in [0, 360).
double DegreesEast(double from, double to) {
    double east = std::fmod(to - from, 360.0);
    if (east < 0) east += 360;
    return east >= 360 ? 0 : east;
}

// The grid lines at or outside centre - half and centre + half.
void SnapOutwards(double centre, double half, double* low, double* high) {
    *low = std::floor((centre - half) / GRID_STEP + 1e-9) * GRID_STEP;
    *high = std::ceil((centre + half) / GRID_STEP - 1e-9) * GRID_STEP;
}

int64_t PointsAlong(double low, double high) {
    return static_cast<int64_t>(std::lround((high - low) / GRID_STEP)) + 1;
}

// A box's edges from half its height and half its width in degrees, around the point.
GeoBox BoxOfHalves(double latitude, double longitude, double halfHeight, double halfWidth) {
    GeoBox box;
    SnapOutwards(latitude, halfHeight, &box.MinLat, &box.MaxLat);
    if (box.MinLat < -90) box.MinLat = -90;
    if (box.MaxLat > 90) box.MaxLat = 90;
    SnapOutwards(longitude, halfWidth, &box.MinLon, &box.MaxLon);
    return box;
}

// The half width that spans halfHeight's distance at the box's poleward edge.
double HalfWidthFor(double latitude, double halfHeight) {
    double poleward = std::fabs(latitude) + halfHeight;
    if (poleward > 90) poleward = 90;
    double cosine = std::cos(poleward * PI / 180.0);
    if (cosine < SMALLEST_COSINE) cosine = SMALLEST_COSINE;
    const double half = halfHeight / cosine;
    return half < 180 ? half : 180;
}

// West edge into -180..180, the east edge moved with it.
void NormaliseWest(GeoBox* box) {
    const double width = box->MaxLon - box->MinLon;
    double west = std::fmod(box->MinLon, 360.0);
    if (west < -180) west += 360;
    if (west >= 180) west -= 360;
    box->MinLon = west;
    box->MaxLon = west + width;
}

}  // namespace

GeoBox ModelBoxAround(double latitude, double longitude, double radiusNm) {
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(radiusNm) || latitude < -90 ||
        latitude > 90)
        return GeoBox{};
    if (radiusNm < 1) radiusNm = 1;
    // Two radii either side: the point may move a radius, a quarter of the box, with its whole
    // circle inside.
    double halfHeight = 2 * radiusNm / 60.0;
    if (halfHeight > 90) halfHeight = 90;
    double halfWidth = HalfWidthFor(latitude, halfHeight);
    GeoBox box = BoxOfHalves(latitude, longitude, halfHeight, halfWidth);
    int64_t rows = PointsAlong(box.MinLat, box.MaxLat);
    // Too many points for the store: the width gives way first (near a pole it alone grows),
    // then both, to a square of points.
    if (rows * PointsAlong(box.MinLon, box.MaxLon) > BOX_MAX_POINTS) {
        // Snapping outwards adds up to two steps, and the points are one more than the steps.
        const int64_t square = static_cast<int64_t>(std::sqrt(static_cast<double>(BOX_MAX_POINTS)));
        if (rows > square) {
            halfHeight = (square - 3) * GRID_STEP / 2;
            rows = square;
        }
        const double widest = (BOX_MAX_POINTS / rows - 3) * GRID_STEP / 2;
        if (halfWidth > widest) halfWidth = widest;
        box = BoxOfHalves(latitude, longitude, halfHeight, halfWidth);
    }
    NormaliseWest(&box);
    return box;
}

bool ModelBoxStillServes(const GeoBox& box, double latitude, double longitude) {
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !(box.MaxLat > box.MinLat) ||
        !(box.MaxLon > box.MinLon))
        return false;
    const double height = box.MaxLat - box.MinLat, width = box.MaxLon - box.MinLon;
    if (latitude < box.MinLat || latitude > box.MaxLat) return false;
    if (box.MinLat > -90 && latitude - box.MinLat < height / 4) return false;
    if (box.MaxLat < 90 && box.MaxLat - latitude < height / 4) return false;
    if (width >= 360) return true;
    const double east = DegreesEast(box.MinLon, longitude);
    return east >= width / 4 && width - east >= width / 4;
}
