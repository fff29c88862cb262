// Report source templates and the URLs built from them (see report_source.h).
#include "realweather/report_source.h"

#include <cmath>
#include <cstring>

#include "common/char_class.h"
#include "realweather/station_id.h"
#include "realweather/utc_time.h"

void UrlPut(UrlWriter& w, const char* text, size_t length) {
    // The put must leave room for the terminator: with Size 10 and Length 6, at most 3 characters
    // fit. Failed is sticky, so later puts do nothing and callers check it once at the end.
    if (w.Failed || length >= w.Size - w.Length) {
        w.Failed = true;
        return;
    }
    std::memcpy(w.Out + w.Length, text, length);
    w.Length += length;
    w.Out[w.Length] = 0;
}

void UrlPut(UrlWriter& w, const char* text) { UrlPut(w, text, std::strlen(text)); }

void UrlPutDigits(UrlWriter& w, int64_t value, int32_t width) {
    // Digits are filled from the end of the buffer backward, and the width pads with zeros: 7 at
    // width 2 gives "07". At most 24 digits are written.
    char digits[24];
    int32_t n = 0;
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while ((value > 0 || n < width) && n < static_cast<int32_t>(sizeof digits));
    UrlPut(w, digits + sizeof digits - n, static_cast<size_t>(n));
}

void UrlPutHundredths(UrlWriter& w, int64_t hundredths) {
    // The sign is written once, and the absolute value is split at 100. For example, −3750 gives
    // "-37.50" and −5 gives "-0.05".
    if (hundredths < 0) {
        UrlPut(w, "-");
        hundredths = -hundredths;
    }
    UrlPutDigits(w, hundredths / 100, 1);
    UrlPut(w, ".");
    UrlPutDigits(w, hundredths % 100, 2);
}

// The slack keeps 37.5 from becoming 37.51 through the binary fraction of 3750.000000001.
int64_t HundredthsDown(double degrees) { return static_cast<int64_t>(std::floor(degrees * 100.0 + 1e-6)); }
int64_t HundredthsUp(double degrees) { return static_cast<int64_t>(std::ceil(degrees * 100.0 - 1e-6)); }

namespace {

struct Placeholder {
    const char* Text;
    uint8_t Kind;
};
// Each placeholder names the kind of source it makes; a template holds exactly one of them.
const Placeholder PLACEHOLDERS[] = {
    {"{ids}", REPORT_SOURCE_STATIONS},
    {"{bbox}", REPORT_SOURCE_AREA},
    {"{icao}", REPORT_SOURCE_ONE_STATION},
};

bool StartsWithNoCase(const char* text, size_t length, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (length < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (LowerAscii(text[i]) != prefix[i]) return false;
    return true;
}

bool StartUrl(const ReportSource& source, char* out, size_t outSize, UrlWriter* w) {
    if (out == nullptr || outSize == 0) return false;
    // The output is emptied first, so every failure leaves an empty string.
    out[0] = 0;
    // A source that was never parsed (or whose parse failed) has no template: nothing to build.
    if (source.Template[0] == 0 || source.PlaceholderLength == 0) return false;
    *w = UrlWriter{out, outSize, 0, false};
    // Everything before the placeholder is copied; the caller then writes the placeholder's value
    // and calls FinishUrl.
    UrlPut(*w, source.Template, source.PlaceholderAt);
    return true;
}

bool FinishUrl(const ReportSource& source, int64_t askedTime, UrlWriter& w) {
    const char* rest = source.Template + source.PlaceholderAt + source.PlaceholderLength;
    UrlPut(w, rest);
    // A past time is appended as date=YYYYMMDD_HHMM. It uses '&' when the template holds a '?'
    // anywhere, and '?' otherwise.
    if (askedTime != REPORT_NOW) {
        // A negative time marks failure, and the writing still runs. The final check below empties
        // the output, so a partial URL never escapes.
        if (askedTime < 0) w.Failed = true;
        const UtcDate d = UtcDateFromUnix(askedTime);
        UrlPut(w, std::strchr(source.Template, '?') != nullptr ? "&date=" : "?date=");
        UrlPutDigits(w, d.Year, 4);
        UrlPutDigits(w, d.Month, 2);
        UrlPutDigits(w, d.Day, 2);
        UrlPut(w, "_");
        UrlPutDigits(w, d.Hour, 2);
        UrlPutDigits(w, d.Minute, 2);
    }
    if (w.Failed) w.Out[0] = 0;
    return !w.Failed;
}

bool IsNumber(double value) { return std::isfinite(value); }

}  // namespace

namespace {

// The rest of the template from at: URL characters and exactly one placeholder.
bool ReadPathAndPlaceholder(const char* text, size_t length, size_t at, ReportSource* parsed) {
    bool placed = false;
    while (at < length) {
        // A '{' is allowed only as the start of a known placeholder. An unknown brace or a second
        // placeholder refuses the whole template.
        if (text[at] == '{') {
            const Placeholder* match = nullptr;
            for (const Placeholder& p : PLACEHOLDERS)
                if (length - at >= std::strlen(p.Text) &&
                    std::memcmp(text + at, p.Text, std::strlen(p.Text)) == 0)
                    match = &p;
            if (match == nullptr || placed) return false;
            placed = true;
            parsed->Kind = match->Kind;
            parsed->PlaceholderAt = static_cast<uint16_t>(at);
            parsed->PlaceholderLength = static_cast<uint8_t>(std::strlen(match->Text));
            at += parsed->PlaceholderLength;
            continue;
        }
        // IsUrlTextCharacter refuses '{' and '}', so braces can appear only as part of a
        // placeholder.
        if (!IsUrlTextCharacter(text[at])) return false;
        ++at;
    }
    return placed;
}

}  // namespace

bool IsUrlTextCharacter(char c) {
    // Space, control bytes, DEL, bytes above 0x7E and the listed delimiters are refused.
    if (c <= 0x20 || c >= 0x7F) return false;
    return std::strchr("\"#<>\\^`{|}", c) == nullptr;
}

bool ReadUrlStart(const char* text, size_t length, UrlStart* start) {
    *start = UrlStart{};
    size_t at = 0;
    // The scheme is compared without case, and the scheme alone decides the default port: 443 or
    // 80.
    if (StartsWithNoCase(text, length, "https://"))
        at = 8, start->Https = true;
    else if (StartsWithNoCase(text, length, "http://"))
        at = 7;
    else
        return false;
    // The host: letters, digits, '-' and '.', then an optional port.
    start->HostAt = at;
    while (at < length && (IsLetter(text[at]) || IsDigit(text[at]) || text[at] == '-' || text[at] == '.'))
        ++at;
    start->HostLength = at - start->HostAt;
    if (start->HostLength == 0 || start->HostLength >= REPORT_HOST_SIZE) return false;
    uint32_t port = start->Https ? 443 : 80;
    if (at < length && text[at] == ':') {
        const size_t digitsStart = ++at;
        uint32_t value = 0;
        while (at < length && IsDigit(text[at]) && at - digitsStart < 6)
            value = value * 10 + (text[at++] - '0');
        if (at == digitsStart || value < 1 || value > 65535) return false;
        port = value;
    }
    start->Port = static_cast<uint16_t>(port);
    start->End = at;
    // The host ends at the path or the query; anything else ('@', '{', a second ':') is refused.
    return at == length || text[at] == '/' || text[at] == '?';
}

bool ReportSourceParse(const char* text, size_t length, ReportSource* source) {
    *source = ReportSource{};
    if (text == nullptr) return false;
    // The settings file may hold the text with blanks around it; a 0 ends it.
    const void* nul = std::memchr(text, 0, length);
    if (nul != nullptr) length = static_cast<size_t>(static_cast<const char*>(nul) - text);
    while (length > 0 && IsSpace(*text)) ++text, --length;
    while (length > 0 && IsSpace(text[length - 1])) --length;
    if (length == 0 || length >= REPORT_TEMPLATE_SIZE) return false;

    ReportSource parsed{};
    UrlStart start;
    // Parsing works on a local copy, so a failure leaves *source zeroed, and StartUrl refuses a
    // zeroed source.
    if (!ReadUrlStart(text, length, &start) || !ReadPathAndPlaceholder(text, length, start.End, &parsed))
        return false;
    parsed.Https = start.Https ? 1 : 0;
    parsed.Port = start.Port;
    std::memcpy(parsed.Template, text, length);
    parsed.Template[length] = 0;
    std::memcpy(parsed.Host, text + start.HostAt, start.HostLength);
    parsed.Host[start.HostLength] = 0;
    *source = parsed;
    return true;
}

int32_t ReportStationCallCount(const ReportSource& source, int32_t idCount) {
    if (idCount <= 0) return 0;
    if (source.Kind == REPORT_SOURCE_ONE_STATION) return idCount;
    // This is the ceiling of idCount over REPORT_IDS_PER_CALL: with N ids per call, N ids take one
    // call and N + 1 take two.
    if (source.Kind == REPORT_SOURCE_STATIONS) return (idCount - 1) / REPORT_IDS_PER_CALL + 1;
    return 0;
}

bool ReportHistoryKept(int64_t asked, int64_t now) {
    return asked >= 0 && asked <= now && now - asked <= int64_t{REPORT_HISTORY_DAYS} * 86400;
}

bool ReportBuildStationsUrl(const ReportSource& source, const char (*ids)[5], int32_t idCount, int32_t call,
                            int64_t askedTime, char* out, size_t outSize) {
    UrlWriter w;
    if (!StartUrl(source, out, outSize, &w)) return false;
    const bool one = source.Kind == REPORT_SOURCE_ONE_STATION;
    if ((source.Kind != REPORT_SOURCE_STATIONS && !one) || ids == nullptr || call < 0 ||
        call >= ReportStationCallCount(source, idCount)) {
        out[0] = 0;
        return false;
    }
    // A one-station source sends entry call alone. Otherwise call covers its slice, and the last
    // slice takes the remainder; for example, with N per call and 2N + 3 ids, call 2 covers
    // entries 2N up to 2N + 3.
    const int32_t first = one ? call : call * REPORT_IDS_PER_CALL;
    const int32_t end =
        one ? call + 1 : (idCount - first < REPORT_IDS_PER_CALL ? idCount : first + REPORT_IDS_PER_CALL);
    int32_t written = 0;
    for (int32_t i = first; i < end; ++i) {
        char id[STATION_ID_SIZE];
        // Ids that ReadStationId refuses are left out silently; a slice with none left fails
        // below.
        if (!ReadStationId(ids[i], id)) continue;
        if (written > 0) UrlPut(w, ",");
        UrlPut(w, id, 4);
        ++written;
    }
    if (written == 0) {
        out[0] = 0;
        return false;
    }
    return FinishUrl(source, askedTime, w);
}

// ---- Areas ---------------------------------------------------------------------------

int32_t ReportSplitBox(const GeoBox& area, GeoBox boxes[2]) {
    // Non-numbers and inverted latitudes give no box. Latitudes are clamped to ±90, and a negative
    // width means the area crosses 180: MinLon 170 and MaxLon −170 give a width of 20.
    if (!IsNumber(area.MinLat) || !IsNumber(area.MaxLat) || !IsNumber(area.MinLon) ||
        !IsNumber(area.MaxLon) || area.MinLat > area.MaxLat)
        return 0;
    const double minLat = area.MinLat < -90.0 ? -90.0 : area.MinLat > 90.0 ? 90.0 : area.MinLat;
    const double maxLat = area.MaxLat < -90.0 ? -90.0 : area.MaxLat > 90.0 ? 90.0 : area.MaxLat;
    double width = area.MaxLon - area.MinLon;
    if (width < 0.0) width += 360.0;  // west edge east of the east edge: across 180
    if (width >= 360.0) {
        boxes[0] = GeoBox{minLat, -180.0, maxLat, 180.0};
        return 1;
    }
    // fmod keeps the sign of MinLon, so both corrections are needed: 540 becomes 180 and then
    // −180, and −190 becomes 170. With west 170 and width 20, east is 190, so the area is split
    // into 170..180 and −180..−170.
    double west = std::fmod(area.MinLon, 360.0);
    if (west >= 180.0) west -= 360.0;
    if (west < -180.0) west += 360.0;
    const double east = west + width;
    if (east <= 180.0) {
        boxes[0] = GeoBox{minLat, west, maxLat, east};
        return 1;
    }
    boxes[0] = GeoBox{minLat, west, maxLat, 180.0};
    boxes[1] = GeoBox{minLat, -180.0, maxLat, east - 360.0};
    return 2;
}

int32_t ReportBoxesAroundCircle(double latitude, double longitude, double radiusNm, GeoBox boxes[2]) {
    if (!IsNumber(latitude) || !IsNumber(longitude) || !IsNumber(radiusNm) || latitude < -90.0 ||
        latitude > 90.0 || radiusNm < 0.0)
        return 0;
    constexpr double PI = 3.14159265358979323846;
    // For example, 120 nm at latitude 60 gives a radius of 2 degrees and a ratio of sin 2° / cos
    // 60°, about 0.0698, so the half width is about 4.0 degrees.
    const double radiusDegrees = radiusNm / 60.0;  // a nautical mile is a minute of a great circle
    const double south = latitude - radiusDegrees;
    const double north = latitude + radiusDegrees;
    // When the circle reaches a pole, every longitude lies within it, so one band around the globe
    // is asked.
    if (south <= -90.0 || north >= 90.0) {
        boxes[0] = GeoBox{south < -90.0 ? -90.0 : south, -180.0, north > 90.0 ? 90.0 : north, 180.0};
        return 1;
    }
    // The meridians tangent to the circle: sin(half width) = sin(radius) / cos(latitude); the
    // circle holds no pole here, so the ratio stays below 1.
    const double ratio = std::sin(radiusDegrees * PI / 180.0) / std::cos(latitude * PI / 180.0);
    // The ratio is guarded anyway, so asin never gets a value above 1.
    const double halfWidth = ratio >= 1.0 ? 180.0 : std::asin(ratio) * 180.0 / PI;
    if (halfWidth >= 180.0) {
        boxes[0] = GeoBox{south, -180.0, north, 180.0};
        return 1;
    }
    return ReportSplitBox(GeoBox{south, longitude - halfWidth, north, longitude + halfWidth}, boxes);
}

bool ReportBuildAreaUrl(const ReportSource& source, const GeoBox& box, int64_t askedTime, char* out,
                        size_t outSize) {
    UrlWriter w;
    if (!StartUrl(source, out, outSize, &w)) return false;
    // The box must already lie within ±180 with west ≤ east, which is what ReportSplitBox and
    // ReportBoxesAroundCircle hand out; a box crossing 180 is refused.
    const bool usable = source.Kind == REPORT_SOURCE_AREA && IsNumber(box.MinLat) && IsNumber(box.MaxLat) &&
                        IsNumber(box.MinLon) && IsNumber(box.MaxLon) && box.MinLat >= -90.0 &&
                        box.MaxLat <= 90.0 && box.MinLat <= box.MaxLat && box.MinLon >= -180.0 &&
                        box.MaxLon <= 180.0 && box.MinLon <= box.MaxLon;
    if (!usable) {
        out[0] = 0;
        return false;
    }
    // The edges are written in the order minimum latitude, minimum longitude, maximum latitude,
    // maximum longitude.
    UrlPutHundredths(w, HundredthsDown(box.MinLat));
    UrlPut(w, ",");
    UrlPutHundredths(w, HundredthsDown(box.MinLon));
    UrlPut(w, ",");
    UrlPutHundredths(w, HundredthsUp(box.MaxLat));
    UrlPut(w, ",");
    UrlPutHundredths(w, HundredthsUp(box.MaxLon));
    return FinishUrl(source, askedTime, w);
}
