// METAR and SPECI reports, both ways: a report read into a fixed-size record, that
// record merged into a weather block, and a block written out as a report.
// No heap, no exceptions, no locale: every walk is bounded by its buffer, so a report
// pasted by a user or read from a file is safe to hand in as it is.
// docs/metar.md lists every group, the fields it sets and every default.
#pragma once

#include <cstddef>
#include <cstdint>

#include "weather/weather_block.h"

// A report gives cloud heights in hundreds of feet.
constexpr double METRES_PER_FOOT = 0.3048;
constexpr double METRES_PER_HUNDRED_FEET = 100 * METRES_PER_FOOT;

// ---- The decoded report --------------------------------------------------------------

constexpr int32_t METAR_MAX_WEATHER = 4;    // present weather groups kept (three is the usual limit)
constexpr int32_t METAR_MAX_PHENOMENA = 4;  // two-letter codes in one weather group
constexpr int32_t METAR_MAX_CLOUDS = 8;     // cloud groups kept (six is the most seen)
constexpr int32_t METAR_MAX_WARNINGS = 8;
constexpr size_t METAR_GROUP_TEXT_SIZE = 16;  // a group's text in a warning, cut to 15 characters

enum MetarKind : uint8_t { METAR_KIND_METAR = 0, METAR_KIND_SPECI = 1 };

// Why a group was skipped.
enum MetarWarningReason : uint8_t {
    METAR_WARN_UNREADABLE = 0,            // matches no group form
    METAR_WARN_OUT_OF_ORDER = 1,          // a known form where it cannot stand
    METAR_WARN_BAD_VALUE = 2,             // a known form with a missing or impossible value
    METAR_WARN_TOO_MANY = 3,              // more weather or cloud groups than the record keeps
    METAR_WARN_REST_SKIPPED = 4,          // not a group after the temperature: the rest is taken as remarks
    METAR_WARN_NO_HEIGHT = 5,             // a cloud group without cover or height: no layer can be made
    METAR_WARN_NO_CLOUD = 6,              // precipitation reported but no cloud layer to fall from
    METAR_WARN_GUST_NOT_ABOVE_SPEED = 7,  // the gust is dropped, the wind kept
    METAR_WARN_DEW_POINT = 8,             // the dew point is unreadable, the temperature kept
    METAR_WARN_NOT_A_REPORT = 9,          // the station is followed by no report group: nothing read
};

struct MetarWarning {
    char Group[METAR_GROUP_TEXT_SIZE];  // the group as it was read (upper case), 0-terminated
    uint8_t Reason;                     // MetarWarningReason
};

// Wind, in knots and true degrees (MPS and KMH are converted, rounded to whole knots).
struct MetarWind {
    uint8_t Present;
    uint8_t Variable;    // VRB: no direction
    uint16_t Direction;  // degrees 0..360; 0 for calm and VRB
    uint16_t Speed;      // knots
    uint16_t Gust;       // knots; 0 when none (or dropped: not above the speed)
    uint8_t HasRange;    // dddVddd
    uint16_t RangeFrom;  // degrees, clockwise from RangeFrom to RangeTo
    uint16_t RangeTo;
};

enum MetarVisibilityUnit : uint8_t { METAR_VIS_METRES = 0, METAR_VIS_MILES = 1 };
enum MetarBound : uint8_t { METAR_BOUND_EXACT = 0, METAR_BOUND_LESS = 1, METAR_BOUND_MORE = 2 };

// Prevailing visibility. Value is metres, or hundredths of a statute mile (rounded half
// up: 1/16SM gives 6, 1/8SM 13). "9999" and CAVOK give TenKmOrMore with 10000 metres.
struct MetarVisibility {
    uint8_t Present;
    uint8_t Cavok;
    uint8_t TenKmOrMore;
    uint8_t Unit;   // MetarVisibilityUnit
    uint8_t Bound;  // MetarBound: M and P prefixes
    uint32_t Value;
};

// Present weather codes, in table order.
enum MetarPhenomenon : uint8_t {
    METAR_WX_DZ,
    METAR_WX_RA,
    METAR_WX_SN,
    METAR_WX_SG,
    METAR_WX_IC,
    METAR_WX_PL,
    METAR_WX_GR,
    METAR_WX_GS,
    METAR_WX_UP,
    METAR_WX_BR,
    METAR_WX_FG,
    METAR_WX_FU,
    METAR_WX_VA,
    METAR_WX_DU,
    METAR_WX_SA,
    METAR_WX_HZ,
    METAR_WX_PY,
    METAR_WX_PO,
    METAR_WX_SQ,
    METAR_WX_FC,
    METAR_WX_SS,
    METAR_WX_DS,
    METAR_WX_COUNT
};
// Descriptor bits.
constexpr uint8_t METAR_DESC_MI = 1, METAR_DESC_PR = 2, METAR_DESC_BC = 4, METAR_DESC_DR = 8,
                  METAR_DESC_BL = 16, METAR_DESC_SH = 32, METAR_DESC_TS = 64, METAR_DESC_FZ = 128;

struct MetarWeather {
    int8_t Intensity;  // -1 light (-), 0 moderate, 1 heavy (+)
    uint8_t Vicinity;  // VC
    uint8_t Descriptors;
    uint8_t PhenomenonCount;
    uint8_t Phenomena[METAR_MAX_PHENOMENA];  // MetarPhenomenon
};

enum MetarCover : uint8_t {
    METAR_COVER_FEW = 0,
    METAR_COVER_SCT = 1,
    METAR_COVER_BKN = 2,
    METAR_COVER_OVC = 3,
    METAR_COVER_VV = 4  // sky obscured; Height is the vertical visibility
};
enum MetarCloudKind : uint8_t { METAR_CLOUD_PLAIN = 0, METAR_CLOUD_TCU = 1, METAR_CLOUD_CB = 2 };
// A towering cumulus, both ways: a report's TCU becomes a cumulus this deep, and a cumulus
// at least this deep is written TCU, so a report written and read back keeps its clouds.
constexpr double METAR_TOWERING_CUMULUS_METRES = 3000.0;

struct MetarCloud {
    uint8_t Cover;   // MetarCover
    uint8_t Kind;    // MetarCloudKind
    int16_t Height;  // hundreds of feet above the station; -1 for VV/// (not measured)
};

// What the report says about the sky.
enum MetarSky : uint8_t {
    METAR_SKY_NOT_GIVEN = 0,  // no sky group: the block keeps its clouds
    METAR_SKY_LAYERS = 1,     // Clouds holds the layers
    METAR_SKY_CLEAR = 2,      // NSC, SKC, CLR, NCD or CAVOK: no layer
};

enum MetarPrecipitation : uint8_t { METAR_PRECIP_NONE = 0, METAR_PRECIP_RAIN = 1, METAR_PRECIP_SNOW = 2 };

struct MetarReport {
    char Station[5];  // 0-terminated; empty when the report names none
    uint8_t Kind;     // MetarKind
    uint8_t Nil;      // a NIL report: nothing else is read
    uint8_t Auto;
    uint8_t Corrected;
    uint8_t HasTime;
    uint8_t Day, Hour, Minute;

    MetarWind Wind;
    MetarVisibility Visibility;

    int32_t WeatherCount;
    MetarWeather Weather[METAR_MAX_WEATHER];

    uint8_t Sky;  // MetarSky
    int32_t CloudCount;
    MetarCloud Clouds[METAR_MAX_CLOUDS];

    // The first precipitation at the station: where it falls from (a cloud index, or -1
    // when the report gives no cloud), its type and rate, and whether it is a shower or
    // thunderstorm (falling from a convective cloud where there is one).
    int8_t PrecipitationCloud;
    uint8_t PrecipitationType;  // MetarPrecipitation
    uint8_t PrecipitationRate;  // 0..5
    uint8_t PrecipitationShower;

    uint8_t HasTemperature;
    uint8_t HasDewPoint;
    int16_t Temperature;  // degrees Celsius
    int16_t DewPoint;

    uint8_t HasQnh;        // Qnnnn (tenths accepted: Q1010.3)
    uint8_t HasAltimeter;  // Annnn
    uint32_t QnhTenths;    // hectopascals x 10
    uint32_t Altimeter;    // hundredths of an inch of mercury

    int32_t WarningCount;  // kept; further warnings set MoreWarnings
    uint8_t MoreWarnings;
    MetarWarning Warnings[METAR_MAX_WARNINGS];
};

// The cloud group a precipitation group falls from: the lowest convective one (CB, TCU)
// for a shower or thunderstorm, else the lowest broken, overcast or obscured one, else the
// lowest; -1 when there is no cloud.
int32_t MetarPrecipitationCloud(const MetarCloud* clouds, int32_t count, bool shower);

// A block's cloud layer as the cloud group it is written as, over a station at that elevation
// in metres; false for a layer of no cover, which is not written.
bool MetarCloudOfLayer(const CloudLayer& layer, double stationMetres, MetarCloud* cloud);

// Reads one report (an optional METAR or SPECI word first; lower case read as upper case;
// an '=' or the end of the text ends it). Remarks (from RMK) and trends (from NOSIG,
// BECMG, TEMPO, PROBnn, INTER) are skipped. Returns 1 with the report filled, or 0 for a
// NIL report, for text whose station is followed by no report group, or for a report with
// no group that sets a weather value (the report still holds what was read and why).
int MetarDecode(const char* text, size_t length, MetarReport* report);

// The text of a warning reason, e.g. "unreadable group".
const char* MetarWarningText(uint8_t reason);

// The canonical text of a weather group, e.g. "-SHRA", "VCTS", "+TSRAGR". Returns 0 when
// out is too small.
int MetarWeatherText(const MetarWeather& weather, char* out, size_t outSize);

// ---- Into the block ------------------------------------------------------------------

// Merges the report into the block: surface wind (layer 0 of Winds), surface visibility
// (BaseVisibility.Range), cloud layers (replaced when the report describes the sky; else
// kept, with only the report's precipitation, on the layer it falls from),
// surface temperature and dew point (layer 0 of Temperatures), and the QNH. Layers 0 are
// created from the default block's when the block has none; everything else is kept.
// Cloud bases are placed above the block's own station elevation. Returns 1 when any
// field was set.
int MetarApply(const MetarReport& report, WeatherBlock* block);

// The surface layers MetarApply lays a report into when a block has none (and the calm block
// holds): the wind from the ground to METAR_SURFACE_WIND_TOP_METRES above the station, calm,
// everything else 0; the temperature at the station, 15 C with a dew point of 5 C. The station's
// elevation in metres, as BlockElevation / 65536.
constexpr int32_t METAR_SURFACE_WIND_TOP_METRES = 600;
WindLayer MetarDefaultSurfaceWind(double stationMetres);
TemperatureLayer MetarDefaultSurfaceTemperature(double stationMetres);

// A calm block for a station: icao (up to 4 characters, or fewer before a 0), elevation in
// feet; QNH 1013 hPa, 10 km or more visibility, one calm surface wind layer, one surface
// temperature layer of 15 C with a dew point of 5 C, no cloud, a non-zero time stamp.
void MetarDefaultBlock(const char* icao, int32_t elevationFeet, WeatherBlock* block);

// ---- Out of the block ----------------------------------------------------------------

struct MetarTime {
    uint8_t Day;  // 1..31
    uint8_t Hour;
    uint8_t Minute;
};

// The UTC day of month, hour and minute of a time in seconds since 1970-01-01 00:00 UTC.
MetarTime MetarTimeFromUnix(int64_t seconds);

// Large enough for any report the encoder writes.
constexpr size_t METAR_TEXT_SIZE = 320;

// Writes the block as a report, 0-terminated: "ICAO ddhhmmZ wind [variation] visibility
// [weather] clouds TT/DD pressure". The station is ZZZZ for the global weather, a position
// or a block naming no station. Returns 1, or 0 when out cannot hold the whole report
// (out then holds an empty text).
int MetarEncode(const WeatherBlock& block, const MetarTime& utc, char* out, size_t outSize);

// ---- Conversions shared by the decoder, the encoder and their tests -------------------

// Whether stations of this identifier's region report statute miles and inches (the US,
// Canada, Mexico, the US Pacific and Caribbean), or inches beside metres.
bool MetarRegionUsesMiles(const char* icao4);
bool MetarRegionReportsInches(const char* icao4);

// The block's visibility unit: hundredths of a statute mile, rounded to nearest, from
// metres; 10 km or more gives 622, the first value the window shows without metres.
uint16_t MetarMetresToRange(uint32_t metres);
// Sixteenths of a millibar from hectopascal tenths and from hundredths of an inch, by the
// window's own 29.92 in = 1013.2 mb, so that the window shows the reported figure.
uint16_t MetarQnhFromTenths(uint32_t hectopascalTenths);
uint16_t MetarQnhFromInches(uint32_t hundredthsOfInch);
uint32_t MetarInchesFromQnh(uint16_t qnh);  // hundredths of an inch, rounded

// Cloud types written into layers, on the simulator's scale.
constexpr uint8_t METAR_TYPE_CIRRUS = 1, METAR_TYPE_STRATUS = 8, METAR_TYPE_CUMULUS = 9,
                  METAR_TYPE_CUMULONIMBUS = 10;
