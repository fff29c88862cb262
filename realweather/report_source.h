// Where reports come from: a URL template kept in the settings file, and the URLs built from
// it for one call of the weather service. Three forms, told by the template's placeholder:
//   {ids}   the stations asked for, a comma-separated list of identifiers, at most
//           REPORT_IDS_PER_CALL a call (a longer list takes several calls);
//   {bbox}  an area, "minLat,minLon,maxLat,maxLon" in degrees;
//   {icao}  one station a call.
// A past time can be asked for ("&date=YYYYMMDD_HHNN", UTC; the service keeps
// REPORT_HISTORY_DAYS days). URLs are built into the caller's fixed-size buffer; numbers are
// written with '.' whatever the locale. Nothing here touches the network.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char* DEFAULT_STATIONS_TEMPLATE =
    "https://aviationweather.gov/api/data/metar?ids={ids}&format=raw";
constexpr const char* DEFAULT_AREA_TEMPLATE =
    "https://aviationweather.gov/api/data/metar?bbox={bbox}&format=raw";

constexpr int32_t REPORT_IDS_PER_CALL = 400;
constexpr int32_t REPORT_HISTORY_DAYS = 15;
constexpr size_t REPORT_TEMPLATE_SIZE = 1024;  // a template, with its terminating 0
constexpr size_t REPORT_HOST_SIZE = 256;
// Large enough for REPORT_IDS_PER_CALL identifiers (5 characters each) in any template.
constexpr size_t REPORT_URL_SIZE = REPORT_TEMPLATE_SIZE + REPORT_IDS_PER_CALL * 5 + 32;

enum ReportSourceKind : uint8_t {
    REPORT_SOURCE_STATIONS = 0,     // {ids}
    REPORT_SOURCE_AREA = 1,         // {bbox}
    REPORT_SOURCE_ONE_STATION = 2,  // {icao}
};

struct ReportSource {
    char Template[REPORT_TEMPLATE_SIZE];  // 0-terminated, as read (surrounding blanks removed)
    uint8_t Kind;                         // ReportSourceKind
    uint8_t Https;                        // https:// rather than http://
    uint16_t Port;                        // as written, else 443 or 80
    char Host[REPORT_HOST_SIZE];          // for messages: "Could not reach aviationweather.gov"
    uint16_t PlaceholderAt;               // where the placeholder stands in Template
    uint8_t PlaceholderLength;
};

// Checks a template and fills the source. False (and the source left empty) for: no scheme or
// one other than http:// and https:// (either case), no host, a host with characters no host
// name has, a user name or password before the host, a port that is no number from 1 to 65535,
// no placeholder, more than one placeholder, a placeholder inside the host, a brace that is no
// placeholder, a '#', blanks, control or non-ASCII characters, or a template too long.
bool ReportSourceParse(const char* text, size_t length, ReportSource* source);

// The start of a URL, as every template of real weather begins: "http://" or "https://" (either
// case), a host of letters, digits, '-' and '.', an optional port from 1 to 65535, then the end
// of the text, a '/' or a '?'. False for anything else (a user name, a second ':', a brace).
struct UrlStart {
    bool Https;
    uint16_t Port;      // as written, else 443 or 80
    size_t HostAt;      // where the host begins in the text
    size_t HostLength;  // below REPORT_HOST_SIZE
    size_t End;         // where the path or the query begins
};
bool ReadUrlStart(const char* text, size_t length, UrlStart* start);

// Writing a URL into a fixed buffer: each piece whole or the writer failed (and stays so).
struct UrlWriter {
    char* Out;
    size_t Size;
    size_t Length;
    bool Failed;
};
void UrlPut(UrlWriter& w, const char* text, size_t length);
void UrlPut(UrlWriter& w, const char* text);
// value in at least width digits, zeros in front.
void UrlPutDigits(UrlWriter& w, int64_t value, int32_t width);
// Hundredths as a decimal with 2 places and '.' whatever the locale, no "-0.00".
void UrlPutHundredths(UrlWriter& w, int64_t hundredths);
// Degrees in hundredths, rounded down or up.
int64_t HundredthsDown(double degrees);
int64_t HundredthsUp(double degrees);
// Whether a URL may carry a character as it is: ASCII, no blank or control character, none of
// "#<>\^`{|} (a fragment is never sent; braces only in a placeholder).
bool IsUrlTextCharacter(char c);

// How many calls a list of identifiers takes: ceil(count / REPORT_IDS_PER_CALL) for {ids},
// count for {icao}, 0 for an area source.
int32_t ReportStationCallCount(const ReportSource& source, int32_t idCount);

// The time argument of the builders: REPORT_NOW for current reports, else the UTC time
// (seconds since 1970) whose reports are asked for.
constexpr int64_t REPORT_NOW = -1;

// Whether the service still keeps the reports of a past time: not after now, not more than
// REPORT_HISTORY_DAYS before it.
bool ReportHistoryKept(int64_t asked, int64_t now);

// The URL of call number `call` (from 0) of a station source: {ids} takes identifiers
// call*REPORT_IDS_PER_CALL onwards, {icao} identifier `call`. Identifiers are upper-cased;
// one that is not 4 letters and digits beginning with a letter is left out (it could break the
// URL), and a call left with none fails. False, with out holding an empty text, also for an area
// source, a call out of range, or a URL that does not fit.
bool ReportBuildStationsUrl(const ReportSource& source, const char (*ids)[5], int32_t idCount, int32_t call,
                            int64_t askedTime, char* out, size_t outSize);

// ---- Areas ---------------------------------------------------------------------------

// Degrees; MinLon > MaxLon never holds: an area across the 180th meridian is two boxes.
struct GeoBox {
    double MinLat, MinLon, MaxLat, MaxLon;
};

// The boxes that cover a circle (centre in degrees, radius in nautical miles): one, or two
// when it crosses the 180th meridian. Latitudes stop at the poles; a circle that holds a pole
// spans all longitudes. Returns the number of boxes (0 for a centre or radius that is no
// number or out of range).
int32_t ReportBoxesAroundCircle(double latitude, double longitude, double radiusNm, GeoBox boxes[2]);

// The boxes of an area given by its corners, west to east: MinLon > MaxLon (or either past
// 180) means it crosses the 180th meridian and gives two. Latitudes are clamped at the poles.
// Returns 0 for values that are no numbers or MinLat > MaxLat.
int32_t ReportSplitBox(const GeoBox& area, GeoBox boxes[2]);

// The URL of one box for a {bbox} source. The corners are written with 2 decimals, the minima
// rounded down and the maxima up, so the box asked for holds the one given. False, with out
// holding an empty text, for a station source, a box out of range or reversed, or a URL that
// does not fit.
bool ReportBuildAreaUrl(const ReportSource& source, const GeoBox& box, int64_t askedTime, char* out,
                        size_t outSize);
