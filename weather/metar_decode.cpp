// Reading a METAR or SPECI report group by group. Each group is recognised by its
// shape, then checked against the place it stands in: the groups of a report come in a
// fixed order, and text that breaks it after the temperature is taken as remarks, which
// keeps free text at the end of a report from being read as weather.
#include <cstring>

#include "weather/metar.h"

namespace {

constexpr size_t TOKEN_LIMIT = 31;

struct Token {
    char Text[TOKEN_LIMIT + 1];
    uint32_t Length;  // may exceed TOKEN_LIMIT: the text is then cut
    size_t Start;     // where it begins in the report
};

struct Scanner {
    const char* Text;
    size_t Length;
    size_t Position;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The next group, upper-cased; '=' ends the report. False at the end.
bool NextToken(Scanner& s, Token& t) {
    while (s.Position < s.Length && IsSpace(s.Text[s.Position])) ++s.Position;
    if (s.Position >= s.Length || s.Text[s.Position] == '=' || s.Text[s.Position] == 0) {
        s.Position = s.Length;
        return false;
    }
    t.Length = 0;
    t.Start = s.Position;
    while (s.Position < s.Length) {
        const char c = s.Text[s.Position];
        if (IsSpace(c) || c == '=' || c == 0) break;
        if (t.Length < TOKEN_LIMIT) t.Text[t.Length] = Upper(c);
        ++t.Length;
        ++s.Position;
    }
    t.Text[t.Length < TOKEN_LIMIT ? t.Length : TOKEN_LIMIT] = 0;
    return true;
}

bool PeekToken(const Scanner& s, Token& t) {
    Scanner copy = s;
    return NextToken(copy, t);
}

bool Is(const Token& t, const char* word) {
    const size_t n = std::strlen(word);
    return t.Length == n && std::memcmp(t.Text, word, n) == 0;
}
bool StartsWith(const Token& t, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return t.Length >= n && t.Length <= TOKEN_LIMIT && std::memcmp(t.Text, prefix, n) == 0;
}

// Digits at p..p+count within the token; false if any is not a digit.
bool ReadDigits(const Token& t, uint32_t p, uint32_t count, uint32_t* value) {
    if (p + count > t.Length || p + count > TOKEN_LIMIT) return false;
    uint32_t v = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char c = t.Text[p + i];
        if (!IsDigit(c)) return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    *value = v;
    return true;
}
// As many digits as there are from p, at most max; returns how many were read.
uint32_t ReadNumber(const Token& t, uint32_t p, uint32_t max, uint32_t* value) {
    uint32_t v = 0, n = 0;
    while (n < max && p + n < t.Length && p + n < TOKEN_LIMIT && IsDigit(t.Text[p + n])) {
        v = v * 10 + static_cast<uint32_t>(t.Text[p + n] - '0');
        ++n;
    }
    *value = v;
    return n;
}
bool AllSlashes(const Token& t, uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; ++i)
        if (t.Text[i] != '/') return false;
    return to > from;
}
bool RestIs(const Token& t, uint32_t p, const char* word) {
    const size_t n = std::strlen(word);
    return t.Length == p + n && t.Length <= TOKEN_LIMIT && std::memcmp(t.Text + p, word, n) == 0;
}

void Warn(MetarReport* r, const Token& t, MetarWarningReason reason) {
    if (r->WarningCount >= METAR_MAX_WARNINGS) {
        r->MoreWarnings = 1;
        return;
    }
    MetarWarning& w = r->Warnings[r->WarningCount++];
    const uint32_t shown = t.Length < METAR_GROUP_TEXT_SIZE - 1 ? t.Length : METAR_GROUP_TEXT_SIZE - 1;
    std::memcpy(w.Group, t.Text, shown);
    w.Group[shown] = 0;
    w.Reason = reason;
}

// The places groups stand in, in report order.
enum Section : uint8_t {
    S_HEAD,  // METAR, SPECI, COR before the station
    S_STATION,
    S_TIME,
    S_MODIFIER,
    S_WIND,
    S_WIND_RANGE,
    S_VISIBILITY,
    S_MIN_VISIBILITY,  // directional minimum and runway visual range
    S_WEATHER,
    S_CLOUD,
    S_TEMPERATURE,
    S_PRESSURE,
    S_SUPPLEMENTARY,  // recent weather, wind shear, sea state, runway state
};

enum GroupKind : uint8_t {
    G_UNKNOWN,
    G_TIME,
    G_MODIFIER,
    G_NIL,
    G_WIND,
    G_WIND_RANGE,
    G_VIS_METRES,  // dddd, dddd NDV, Mdddd, Pdddd, dddd with a direction, nnKM
    G_VIS_MILES,   // [M|P] n SM, n/d SM
    G_VIS_WHOLE,   // the whole miles of "1 1/2SM", when the next group is a fraction in SM
    G_CAVOK,
    G_RUNWAY,  // Rdd/...: visual range or runway state
    G_WEATHER,
    G_CLOUD,
    G_VERTICAL,
    G_SKY_CLEAR,
    G_TEMPERATURE,
    G_QNH,
    G_ALTIMETER,
    G_OTHER_PRESSURE,  // QFE, QFF: not the sea-level pressure the block holds
    G_RECENT,
    G_WIND_SHEAR,
    G_SEA_STATE,
    G_RUNWAY_STATE,  // the 8-digit and CLRD forms
    G_COLOUR,        // military colour states
    G_MISSING,       // only slashes, maybe with a unit: not observed
};

// ---- Present weather codes ----------------------------------------------------------

const char PHENOMENON_CODES[METAR_WX_COUNT][3] = {"DZ", "RA", "SN", "SG", "IC", "PL", "GR", "GS",
                                                  "UP", "BR", "FG", "FU", "VA", "DU", "SA", "HZ",
                                                  "PY", "PO", "SQ", "FC", "SS", "DS"};
const char DESCRIPTOR_CODES[8][3] = {"MI", "PR", "BC", "DR", "BL", "SH", "TS", "FZ"};

int FindPhenomenon(const char* p) {
    for (int i = 0; i < METAR_WX_COUNT; ++i)
        if (p[0] == PHENOMENON_CODES[i][0] && p[1] == PHENOMENON_CODES[i][1]) return i;
    if (p[0] == 'P' && p[1] == 'E') return METAR_WX_PL;  // the former code for ice pellets
    return -1;
}
int FindDescriptor(const char* p) {
    for (int i = 0; i < 8; ++i)
        if (p[0] == DESCRIPTOR_CODES[i][0] && p[1] == DESCRIPTOR_CODES[i][1]) return i;
    return -1;
}

// A weather group from position p: [-|+|VC] descriptors codes. False if it is not one.
bool ParseWeather(const Token& t, uint32_t p, MetarWeather* w) {
    if (t.Length > TOKEN_LIMIT) return false;
    *w = MetarWeather{};
    if (p < t.Length && t.Text[p] == '-') {
        w->Intensity = -1;
        ++p;
    } else if (p < t.Length && t.Text[p] == '+') {
        w->Intensity = 1;
        ++p;
    }
    if (p + 2 <= t.Length && t.Text[p] == 'V' && t.Text[p + 1] == 'C') {
        w->Vicinity = 1;
        p += 2;
    }
    int descriptors = 0;
    while (p + 2 <= t.Length && descriptors < 2) {
        const int d = FindDescriptor(t.Text + p);
        if (d < 0) break;
        w->Descriptors = static_cast<uint8_t>(w->Descriptors | (1u << d));
        ++descriptors;
        p += 2;
    }
    while (p + 2 <= t.Length) {
        const int code = FindPhenomenon(t.Text + p);
        if (code < 0 || w->PhenomenonCount >= METAR_MAX_PHENOMENA) return false;
        w->Phenomena[w->PhenomenonCount++] = static_cast<uint8_t>(code);
        p += 2;
    }
    if (p != t.Length) return false;
    // A descriptor alone is a group only for thunderstorm and showers (TS, VCSH).
    // Without a phenomenon only a thunderstorm (TS) and showers nearby (VCSH) are groups.
    return w->PhenomenonCount > 0 || w->Descriptors == METAR_DESC_TS ||
           (w->Vicinity && w->Descriptors == METAR_DESC_SH);
}

bool IsCompassPoint(const Token& t, uint32_t p) {
    static const char* const POINTS[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    for (const char* point : POINTS)
        if (RestIs(t, p, point)) return true;
    return false;
}

bool IsColourState(const Token& t) {
    static const char* const COLOURS[] = {"BLACK", "BLU", "WHT", "GRN", "YLO", "AMB", "RED"};
    for (const char* colour : COLOURS)
        if (StartsWith(t, colour)) return true;
    return false;
}

// A miles figure "n", "n/d" from p up to the letters SM; value in hundredths, rounded
// half up. Returns false if the text is not one.
bool ParseMiles(const Token& t, uint32_t p, uint32_t* hundredths) {
    if (t.Length > TOKEN_LIMIT || t.Length < p + 3 || !RestIs(t, t.Length - 2, "SM")) return false;
    const uint32_t end = t.Length - 2;
    uint32_t whole = 0;
    const uint32_t n = ReadNumber(t, p, 3, &whole);
    if (n == 0) return false;
    if (p + n == end) {
        *hundredths = whole * 100;
        return true;
    }
    if (t.Text[p + n] != '/') return false;
    uint32_t denominator = 0;
    const uint32_t m = ReadNumber(t, p + n + 1, 2, &denominator);
    if (m == 0 || p + n + 1 + m != end || denominator == 0 || whole >= denominator) return false;
    *hundredths = (whole * 200 + denominator) / (2 * denominator);
    return true;
}

bool IsCloudGenus(const Token& t, uint32_t p) {
    static const char* const GENERA[] = {"CU", "SC", "ST", "NS", "AS", "AC", "CI", "CS", "CC"};
    for (const char* genus : GENERA)
        if (RestIs(t, p, genus)) return true;
    return false;
}

bool IsStation(const Token& t) {
    if (t.Length != 4 || !IsUpper(t.Text[0])) return false;
    for (int i = 1; i < 4; ++i)
        if (!IsUpper(t.Text[i]) && !IsDigit(t.Text[i])) return false;
    return true;
}

bool IsWindUnit(const Token& t, uint32_t p) {
    return RestIs(t, p, "KT") || RestIs(t, p, "KTS") || RestIs(t, p, "MPS") || RestIs(t, p, "KMH");
}

// The shape of a wind group: (ddd|VRB|///)(P)ff[f](G(P)gg[g])unit, parts may be slashes.
bool IsWindShape(const Token& t) {
    if (t.Length > TOKEN_LIMIT || t.Length < 7) return false;
    uint32_t p = 3;
    uint32_t v;
    if (!(ReadDigits(t, 0, 3, &v) || StartsWith(t, "VRB") || AllSlashes(t, 0, 3))) return false;
    if (t.Text[p] == 'P') ++p;
    if (AllSlashes(t, p, p + 2)) {
        p += 2;
    } else {
        const uint32_t n = ReadNumber(t, p, 3, &v);
        if (n < 2) return false;
        p += n;
    }
    if (p < t.Length && t.Text[p] == 'G') {
        ++p;
        if (p < t.Length && t.Text[p] == 'P') ++p;
        const uint32_t n = ReadNumber(t, p, 3, &v);
        if (n < 2) return false;
        p += n;
    }
    return IsWindUnit(t, p);
}

GroupKind Classify(const Token& t) {
    if (t.Length > TOKEN_LIMIT) return G_UNKNOWN;
    const char* x = t.Text;
    const uint32_t n = t.Length;
    uint32_t v = 0;

    // Only slashes, or slashes and a unit: a value the station did not observe.
    {
        uint32_t slashes = 0;
        while (slashes < n && x[slashes] == '/') ++slashes;
        if (slashes == n || (slashes >= 2 && (IsWindUnit(t, slashes) || RestIs(t, slashes, "SM") ||
                                              RestIs(t, slashes, "NDV"))))
            return G_MISSING;
    }
    if (n == 7 && x[6] == 'Z' && ReadDigits(t, 0, 6, &v)) return G_TIME;
    if (Is(t, "AUTO") || Is(t, "COR") || Is(t, "RTD") ||
        (n == 3 && x[0] == 'C' && x[1] == 'C' && IsUpper(x[2])))
        return G_MODIFIER;
    if (Is(t, "NIL")) return G_NIL;
    if (IsWindShape(t)) return G_WIND;
    if (n == 7 && x[3] == 'V' && ReadDigits(t, 0, 3, &v) && ReadDigits(t, 4, 3, &v)) return G_WIND_RANGE;
    if (Is(t, "CAVOK")) return G_CAVOK;

    // Visibility in metres.
    if (n >= 4 && ReadDigits(t, 0, 4, &v) && (n == 4 || RestIs(t, 4, "NDV") || IsCompassPoint(t, 4)))
        return G_VIS_METRES;
    if (n == 5 && (x[0] == 'M' || x[0] == 'P') && ReadDigits(t, 1, 4, &v)) return G_VIS_METRES;
    if (n == 5 && x[4] == 'M' && ReadDigits(t, 0, 4, &v)) return G_VIS_METRES;  // "4000M": metres
    if (n >= 3 && n <= 4 && RestIs(t, n - 2, "KM") && ReadDigits(t, 0, n - 2, &v)) return G_VIS_METRES;
    // Visibility in statute miles.
    {
        const uint32_t p = (n > 0 && (x[0] == 'M' || x[0] == 'P')) ? 1 : 0;
        if (ParseMiles(t, p, &v)) return G_VIS_MILES;
    }
    if (n >= 1 && n <= 2 && ReadDigits(t, 0, n, &v)) return G_VIS_WHOLE;

    if (n >= 4 && x[0] == 'R' && ReadDigits(t, 1, 2, &v) &&
        (x[3] == '/' || (n >= 5 && (x[3] == 'L' || x[3] == 'R' || x[3] == 'C') && x[4] == '/')))
        return G_RUNWAY;
    if (n == 8 && ReadDigits(t, 0, 8, &v)) return G_RUNWAY_STATE;
    if (n == 8 && ReadDigits(t, 0, 2, &v) && std::memcmp(x + 2, "CLRD", 4) == 0 &&
        (ReadDigits(t, 6, 2, &v) || AllSlashes(t, 6, 8)))
        return G_RUNWAY_STATE;

    // Clouds.
    if (Is(t, "NSC") || Is(t, "SKC") || Is(t, "CLR") || Is(t, "NCD")) return G_SKY_CLEAR;
    if (n == 5 && x[0] == 'V' && x[1] == 'V' && (ReadDigits(t, 2, 3, &v) || AllSlashes(t, 2, 5)))
        return G_VERTICAL;
    if (StartsWith(t, "FEW") || StartsWith(t, "SCT") || StartsWith(t, "BKN") || StartsWith(t, "OVC") ||
        StartsWith(t, "///")) {
        if (n == 3 && x[0] != '/') return G_CLOUD;  // cover without a height
        if (n >= 6 && (ReadDigits(t, 3, 3, &v) || AllSlashes(t, 3, 6)) &&
            (n == 6 || RestIs(t, 6, "CB") || RestIs(t, 6, "TCU") || RestIs(t, 6, "///") ||
             IsCloudGenus(t, 6)))
            return G_CLOUD;
        if (x[0] == '/' && (RestIs(t, 3, "CB") || RestIs(t, 3, "TCU"))) return G_CLOUD;
    }

    // Temperature and dew point: [M]dd/ followed by [M]dd, //, or nothing.
    {
        const uint32_t p = (n > 0 && x[0] == 'M') ? 1 : 0;
        if (n >= p + 3 && ReadDigits(t, p, 2, &v) && x[p + 2] == '/') return G_TEMPERATURE;
    }

    if (n >= 5 && x[0] == 'Q' && ReadDigits(t, 1, 4, &v) &&
        (n == 5 || (n == 7 && x[5] == '.' && IsDigit(x[6]))))
        return G_QNH;
    if (n == 5 && x[0] == 'A' && ReadDigits(t, 1, 4, &v)) return G_ALTIMETER;
    if ((n >= 2 && (x[0] == 'Q' || x[0] == 'A') && AllSlashes(t, 1, n))) return G_MISSING;
    if (StartsWith(t, "QFE") || StartsWith(t, "QFF")) return G_OTHER_PRESSURE;

    if (n >= 3 && x[0] == 'R' && x[1] == 'E') {
        MetarWeather w;
        if (AllSlashes(t, 2, n) || ParseWeather(t, 2, &w)) return G_RECENT;
    }
    if (Is(t, "WS")) return G_WIND_SHEAR;
    if (n >= 5 && x[0] == 'W' && (ReadDigits(t, 1, 2, &v) || AllSlashes(t, 1, 3)) && x[3] == '/' &&
        (x[4] == 'S' || x[4] == 'H'))
        return G_SEA_STATE;
    if (IsColourState(t)) return G_COLOUR;
    {
        MetarWeather w;
        if (ParseWeather(t, 0, &w)) return G_WEATHER;
    }
    return G_UNKNOWN;
}

Section SectionOf(GroupKind kind) {
    switch (kind) {
        case G_TIME:
            return S_TIME;
        case G_MODIFIER:
            return S_MODIFIER;
        case G_WIND:
            return S_WIND;
        case G_WIND_RANGE:
            return S_WIND_RANGE;
        case G_VIS_METRES:
        case G_VIS_MILES:
        case G_VIS_WHOLE:
        case G_CAVOK:
            return S_VISIBILITY;
        case G_RUNWAY:
            return S_MIN_VISIBILITY;
        case G_WEATHER:
            return S_WEATHER;
        case G_CLOUD:
        case G_VERTICAL:
        case G_SKY_CLEAR:
            return S_CLOUD;
        case G_TEMPERATURE:
            return S_TEMPERATURE;
        case G_QNH:
        case G_ALTIMETER:
        case G_OTHER_PRESSURE:
            return S_PRESSURE;
        default:
            return S_SUPPLEMENTARY;
    }
}

// Groups that may follow one of their own kind.
bool Repeats(GroupKind kind) {
    return kind == G_MODIFIER || kind == G_WEATHER || kind == G_CLOUD || kind == G_VERTICAL ||
           kind == G_QNH || kind == G_ALTIMETER;
}

// Groups that are read and skipped wherever they stand after the time: runway visual
// range and state, recent weather, wind shear, sea state, colour states, QFE and QFF.
// They move no other group out of place.
bool Floats(GroupKind kind) { return kind == G_RUNWAY || kind == G_OTHER_PRESSURE || kind >= G_RECENT; }

// ---- Group decoders ----------------------------------------------------------------

uint16_t ToKnots(uint32_t value, const Token& t) {
    double knots = value;
    if (t.Text[t.Length - 1] == 'S' && t.Text[t.Length - 2] == 'P') knots = value * 1.9438444924406;
    if (t.Text[t.Length - 1] == 'H') knots = value / 1.852;
    const uint32_t rounded = static_cast<uint32_t>(knots + 0.5);
    return static_cast<uint16_t>(rounded > 999 ? 999 : rounded);
}

void DecodeWind(const Token& t, MetarReport* r) {
    uint32_t direction = 0, speed = 0, gust = 0;
    const bool variable = StartsWith(t, "VRB");
    uint32_t p = 3;
    bool missing = !variable && !ReadDigits(t, 0, 3, &direction);
    if (t.Text[p] == 'P') ++p;
    const uint32_t n = ReadNumber(t, p, 3, &speed);
    if (n < 2) missing = true;
    p += n < 2 ? 2 : n;
    if (t.Text[p] == 'G') {
        ++p;
        if (t.Text[p] == 'P') ++p;
        p += ReadNumber(t, p, 3, &gust);
    }
    if (missing || direction > 360) {
        Warn(r, t, METAR_WARN_BAD_VALUE);
        return;
    }
    MetarWind& w = r->Wind;
    w.Present = 1;
    w.Variable = variable ? 1 : 0;
    w.Speed = ToKnots(speed, t);
    w.Direction = static_cast<uint16_t>(variable || (speed == 0 && direction == 0) ? 0 : direction);
    w.Gust = 0;
    if (gust != 0) {
        if (gust > speed) {
            w.Gust = ToKnots(gust, t);
        } else {
            Warn(r, t, METAR_WARN_GUST_NOT_ABOVE_SPEED);
        }
    }
}

void DecodeWindRange(const Token& t, MetarReport* r) {
    uint32_t from = 0, to = 0;
    ReadDigits(t, 0, 3, &from);
    ReadDigits(t, 4, 3, &to);
    if (from > 360 || to > 360 || !r->Wind.Present) {
        Warn(r, t, r->Wind.Present ? METAR_WARN_BAD_VALUE : METAR_WARN_OUT_OF_ORDER);
        return;
    }
    r->Wind.HasRange = 1;
    r->Wind.RangeFrom = static_cast<uint16_t>(from);
    r->Wind.RangeTo = static_cast<uint16_t>(to);
}

void SetVisibility(MetarReport* r, MetarVisibilityUnit unit, MetarBound bound, uint32_t value) {
    MetarVisibility& v = r->Visibility;
    v.Present = 1;
    v.Unit = unit;
    v.Bound = bound;
    v.Value = value;
    v.TenKmOrMore = 0;
}

void DecodeVisibilityMetres(const Token& t, MetarReport* r) {
    uint32_t value = 0;
    if (RestIs(t, t.Length - 2, "KM")) {
        ReadDigits(t, 0, t.Length - 2, &value);
        SetVisibility(r, METAR_VIS_METRES, METAR_BOUND_EXACT, value * 1000);
        return;
    }
    MetarBound bound = METAR_BOUND_EXACT;
    uint32_t p = 0;
    if (t.Text[0] == 'M' || t.Text[0] == 'P') {
        bound = t.Text[0] == 'M' ? METAR_BOUND_LESS : METAR_BOUND_MORE;
        p = 1;
    }
    ReadDigits(t, p, 4, &value);
    SetVisibility(r, METAR_VIS_METRES, bound, value == 9999 ? 10000 : value);
    r->Visibility.TenKmOrMore = value == 9999 ? 1 : 0;
}

void DecodeVisibilityMiles(const Token& t, uint32_t whole, MetarReport* r) {
    MetarBound bound = METAR_BOUND_EXACT;
    uint32_t p = 0;
    if (t.Text[0] == 'M' || t.Text[0] == 'P') {
        bound = t.Text[0] == 'M' ? METAR_BOUND_LESS : METAR_BOUND_MORE;
        p = 1;
    }
    uint32_t hundredths = 0;
    ParseMiles(t, p, &hundredths);
    hundredths += whole * 100;
    SetVisibility(r, METAR_VIS_MILES, bound, hundredths > 65535 ? 65535 : hundredths);
}

void DecodeCloud(const Token& t, GroupKind kind, MetarReport* r) {
    MetarCloud c{};
    uint32_t height = 0;
    if (kind == G_VERTICAL) {
        c.Cover = METAR_COVER_VV;
        c.Height = ReadDigits(t, 2, 3, &height) ? static_cast<int16_t>(height) : -1;
    } else {
        static const char* const COVERS[] = {"FEW", "SCT", "BKN", "OVC"};
        bool known = false;
        for (uint8_t i = 0; i < 4; ++i) {
            if (StartsWith(t, COVERS[i])) {
                c.Cover = i;
                known = true;
            }
        }
        if (!known || !ReadDigits(t, 3, 3, &height)) {
            Warn(r, t, METAR_WARN_NO_HEIGHT);
            return;
        }
        c.Height = static_cast<int16_t>(height);
        if (RestIs(t, 6, "CB")) c.Kind = METAR_CLOUD_CB;
        if (RestIs(t, 6, "TCU")) c.Kind = METAR_CLOUD_TCU;
    }
    if (r->CloudCount >= METAR_MAX_CLOUDS) {
        Warn(r, t, METAR_WARN_TOO_MANY);
        return;
    }
    r->Clouds[r->CloudCount++] = c;
    r->Sky = METAR_SKY_LAYERS;
}

bool ReadTemperature(const Token& t, uint32_t p, uint32_t end, int16_t* value) {
    bool minus = false;
    if (p < end && t.Text[p] == 'M') {
        minus = true;
        ++p;
    }
    uint32_t v = 0;
    if (end != p + 2 || !ReadDigits(t, p, 2, &v)) return false;
    *value = static_cast<int16_t>(minus ? -static_cast<int32_t>(v) : static_cast<int32_t>(v));
    return true;
}

void DecodeTemperature(const Token& t, MetarReport* r) {
    const char* slash = static_cast<const char*>(std::memchr(t.Text, '/', t.Length));
    const uint32_t split = static_cast<uint32_t>(slash - t.Text);
    if (!ReadTemperature(t, 0, split, &r->Temperature)) {
        Warn(r, t, METAR_WARN_UNREADABLE);
        return;
    }
    r->HasTemperature = 1;
    if (split + 1 == t.Length || AllSlashes(t, split + 1, t.Length)) return;  // dew point not given
    if (ReadTemperature(t, split + 1, t.Length, &r->DewPoint)) {
        r->HasDewPoint = 1;
    } else {
        Warn(r, t, METAR_WARN_DEW_POINT);
    }
}

void DecodePressure(const Token& t, GroupKind kind, MetarReport* r) {
    uint32_t value = 0;
    ReadDigits(t, 1, 4, &value);
    if (kind == G_QNH) {
        uint32_t tenths = value * 10;
        if (t.Length == 7) tenths += static_cast<uint32_t>(t.Text[6] - '0');
        if (value < 800 || value > 1200) {
            Warn(r, t, METAR_WARN_BAD_VALUE);
            return;
        }
        r->HasQnh = 1;
        r->QnhTenths = tenths;
    } else {
        if (value < 2300 || value > 3400) {
            Warn(r, t, METAR_WARN_BAD_VALUE);
            return;
        }
        r->HasAltimeter = 1;
        r->Altimeter = value;
    }
}

bool Append(Token& t, const Token& more) {
    if (t.Length + more.Length > TOKEN_LIMIT) return false;
    std::memcpy(t.Text + t.Length, more.Text, more.Length + 1);
    t.Length += more.Length;
    return true;
}

// Groups split by a stray space where the two halves can only be one group: a wind and
// its unit ("07004 KT"), VC and its phenomenon ("VC SH"), a temperature and its dew point
// ("27/ 23"), a pressure and its last digits ("Q10 13"). And the other way round, a
// visibility run into the weather group after it ("7000-RA") is read as two groups.
void MendSplitGroup(Scanner& s, Token& t) {
    if (t.Length > TOKEN_LIMIT) return;
    uint32_t v;
    MetarWeather w;
    if (t.Length > 4 && ReadDigits(t, 0, 4, &v) &&
        (t.Text[4] == '-' || t.Text[4] == '+' || IsUpper(t.Text[4]))) {
        Token rest{};
        rest.Length = t.Length - 4;
        std::memcpy(rest.Text, t.Text + 4, rest.Length + 1);
        if (ParseWeather(rest, 0, &w)) {
            s.Position = t.Start + 4;
            t.Length = 4;
            t.Text[4] = 0;
        }
        return;
    }
    Token next;
    if (!PeekToken(s, next) || next.Length > TOKEN_LIMIT) return;
    Token joined = t;
    if (!Append(joined, next)) return;
    const uint32_t n = t.Length;
    const bool windAndUnit = (Is(next, "KT") || Is(next, "MPS") || Is(next, "KMH")) && IsWindShape(joined);
    const bool vicinity =
        Is(t, "VC") && next.Text[0] != '-' && next.Text[0] != '+' && ParseWeather(joined, 0, &w);
    const bool temperature = n >= 3 && t.Text[n - 1] == '/' && ReadDigits(t, n - 3, 2, &v) &&
                             (n == 3 || (n == 4 && t.Text[0] == 'M')) &&
                             (next.Length == 2 || (next.Length == 3 && next.Text[0] == 'M')) &&
                             ReadDigits(next, next.Length - 2, 2, &v);
    const bool pressure = (t.Text[0] == 'Q' || t.Text[0] == 'A') && n >= 2 && n <= 4 &&
                          ReadDigits(t, 1, n - 1, &v) && joined.Length == 5 && ReadDigits(joined, 1, 4, &v);
    if (windAndUnit || vicinity || temperature || pressure) {
        t = joined;
        NextToken(s, next);
    }
}

bool IsStopWord(const Token& t) {
    uint32_t v;
    return Is(t, "RMK") || Is(t, "NOSIG") || Is(t, "BECMG") || Is(t, "TEMPO") || Is(t, "INTER") ||
           (t.Length >= 6 && StartsWith(t, "PROB") && ReadDigits(t, 4, 2, &v));
}

// The lowest base among clouds that pass the filter, or -1.
int32_t LowestCloud(const MetarCloud* clouds, int32_t count, bool (*accept)(const MetarCloud&)) {
    int32_t best = -1;
    int32_t bestBase = 0;
    for (int32_t i = 0; i < count; ++i) {
        const MetarCloud& c = clouds[i];
        if (!accept(c)) continue;
        const int32_t base = c.Cover == METAR_COVER_VV ? 0 : c.Height;
        if (best < 0 || base < bestBase) {
            best = i;
            bestBase = base;
        }
    }
    return best;
}
bool Convective(const MetarCloud& c) { return c.Kind != METAR_CLOUD_PLAIN; }
bool Ceiling(const MetarCloud& c) { return c.Cover >= METAR_COVER_BKN; }
bool AnyCloud(const MetarCloud&) { return true; }

bool IsPrecipitation(uint8_t code) { return code <= METAR_WX_UP; }

// The first precipitation at the station falls from the lowest convective layer when it
// is a shower or a thunderstorm, else from the lowest broken or overcast layer, else from
// the lowest layer.
void PlacePrecipitation(MetarReport* r) {
    r->PrecipitationCloud = -1;
    for (int32_t i = 0; i < r->WeatherCount; ++i) {
        const MetarWeather& w = r->Weather[i];
        if (w.Vicinity) continue;
        int first = -1;
        for (int k = 0; k < w.PhenomenonCount && first < 0; ++k)
            if (IsPrecipitation(w.Phenomena[k])) first = w.Phenomena[k];
        if (first < 0) continue;

        int32_t cloud = -1;
        if (r->Sky == METAR_SKY_LAYERS) {
            const bool shower = (w.Descriptors & (METAR_DESC_SH | METAR_DESC_TS)) != 0;
            cloud = MetarPrecipitationCloud(r->Clouds, r->CloudCount, shower);
        }
        if (cloud < 0) {
            Token t{};
            MetarWeatherText(w, t.Text, sizeof t.Text);
            t.Length = static_cast<uint32_t>(std::strlen(t.Text));
            Warn(r, t, METAR_WARN_NO_CLOUD);
            return;
        }
        const bool rain = first == METAR_WX_DZ || first == METAR_WX_RA || first == METAR_WX_UP;
        r->PrecipitationCloud = static_cast<int8_t>(cloud);
        r->PrecipitationType = rain ? METAR_PRECIP_RAIN : METAR_PRECIP_SNOW;
        r->PrecipitationRate = static_cast<uint8_t>(w.Intensity < 0 ? 1 : (w.Intensity > 0 ? 5 : 3));
        return;
    }
}

bool HasWeatherValue(const MetarReport& r) {
    return r.Wind.Present || r.Visibility.Present || r.WeatherCount > 0 || r.Sky != METAR_SKY_NOT_GIVEN ||
           r.HasTemperature || r.HasQnh || r.HasAltimeter;
}

}  // namespace

int32_t MetarPrecipitationCloud(const MetarCloud* clouds, int32_t count, bool shower) {
    if (clouds == nullptr || count <= 0) return -1;
    int32_t cloud = shower ? LowestCloud(clouds, count, Convective) : -1;
    if (cloud < 0) cloud = LowestCloud(clouds, count, Ceiling);
    if (cloud < 0) cloud = LowestCloud(clouds, count, AnyCloud);
    return cloud;
}

int MetarDecode(const char* text, size_t length, MetarReport* report) {
    MetarReport& r = *report;
    r = MetarReport{};
    r.PrecipitationCloud = -1;
    if (text == nullptr) return 0;

    Scanner scanner{text, length, 0};
    Token t;
    Section section = S_HEAD;
    while (NextToken(scanner, t)) {
        // The header: report type, correction, station.
        if (section == S_HEAD && (Is(t, "METAR") || Is(t, "SPECI"))) {
            r.Kind = Is(t, "SPECI") ? METAR_KIND_SPECI : METAR_KIND_METAR;
            continue;
        }
        if (section == S_HEAD && Is(t, "COR")) {
            r.Corrected = 1;
            continue;
        }
        if (section == S_HEAD) {
            section = S_STATION;
            if (IsStation(t)) {
                std::memcpy(r.Station, t.Text, 4);
                r.Station[4] = 0;
                continue;
            }
        }
        if (IsStopWord(t)) break;

        MendSplitGroup(scanner, t);
        const GroupKind kind = Classify(t);
        if (kind == G_NIL) {
            r.Nil = 1;
            return 0;
        }
        if (kind == G_MISSING) continue;

        Section place = SectionOf(kind);
        // A second visibility in metres is the directional minimum.
        if (kind == G_VIS_METRES && r.Visibility.Present) place = S_MIN_VISIBILITY;
        const bool inOrder = Floats(kind) ? section >= S_TIME
                                          : place > section || (place == section && Repeats(kind)) ||
                                                (kind == G_MODIFIER && section <= S_MODIFIER);
        if (kind == G_UNKNOWN && section == S_STATION) {
            // No group of a report where the day-time should stand: this is other text.
            Warn(&r, t, METAR_WARN_NOT_A_REPORT);
            return 0;
        }
        if (kind == G_UNKNOWN || !inOrder) {
            if (section >= S_TEMPERATURE) {
                Warn(&r, t, METAR_WARN_REST_SKIPPED);
                break;
            }
            Warn(&r, t, kind == G_UNKNOWN ? METAR_WARN_UNREADABLE : METAR_WARN_OUT_OF_ORDER);
            continue;
        }
        if (!Floats(kind)) section = place;

        switch (kind) {
            case G_TIME: {
                uint32_t day = 0, hour = 0, minute = 0;
                ReadDigits(t, 0, 2, &day);
                ReadDigits(t, 2, 2, &hour);
                ReadDigits(t, 4, 2, &minute);
                if (day < 1 || day > 31 || hour > 23 || minute > 59) {
                    Warn(&r, t, METAR_WARN_BAD_VALUE);
                    break;
                }
                r.HasTime = 1;
                r.Day = static_cast<uint8_t>(day);
                r.Hour = static_cast<uint8_t>(hour);
                r.Minute = static_cast<uint8_t>(minute);
                break;
            }
            case G_MODIFIER:
                if (Is(t, "AUTO")) r.Auto = 1;
                if (Is(t, "COR") || t.Text[0] == 'C') r.Corrected = 1;
                break;
            case G_WIND:
                DecodeWind(t, &r);
                break;
            case G_WIND_RANGE:
                DecodeWindRange(t, &r);
                break;
            case G_VIS_METRES:
                if (place == S_VISIBILITY) DecodeVisibilityMetres(t, &r);
                break;
            case G_VIS_MILES:
                DecodeVisibilityMiles(t, 0, &r);
                break;
            case G_VIS_WHOLE: {
                Token next;
                uint32_t whole = 0, fraction = 0;
                if (PeekToken(scanner, next) && next.Length <= TOKEN_LIMIT &&
                    ParseMiles(next, 0, &fraction) && fraction < 100) {
                    NextToken(scanner, next);
                    ReadNumber(t, 0, 2, &whole);
                    DecodeVisibilityMiles(next, whole, &r);
                } else {
                    Warn(&r, t, METAR_WARN_UNREADABLE);
                }
                break;
            }
            case G_CAVOK:
                SetVisibility(&r, METAR_VIS_METRES, METAR_BOUND_EXACT, 10000);
                r.Visibility.Cavok = 1;
                r.Visibility.TenKmOrMore = 1;
                r.Sky = METAR_SKY_CLEAR;
                r.CloudCount = 0;
                break;
            case G_WEATHER:
                if (r.WeatherCount >= METAR_MAX_WEATHER) {
                    Warn(&r, t, METAR_WARN_TOO_MANY);
                } else {
                    ParseWeather(t, 0, &r.Weather[r.WeatherCount++]);
                }
                break;
            case G_CLOUD:
            case G_VERTICAL:
                DecodeCloud(t, kind, &r);
                break;
            case G_SKY_CLEAR:
                if (r.Sky == METAR_SKY_NOT_GIVEN) r.Sky = METAR_SKY_CLEAR;
                break;
            case G_TEMPERATURE:
                DecodeTemperature(t, &r);
                break;
            case G_QNH:
            case G_ALTIMETER:
                DecodePressure(t, kind, &r);
                break;
            case G_WIND_SHEAR: {
                // "WS R24", "WS RWY24", "WS ALL RWY": the runway words belong to the group.
                Token next;
                while (PeekToken(scanner, next) && (Is(next, "ALL") || StartsWith(next, "RWY") ||
                                                    (next.Length >= 3 && next.Length <= 4 &&
                                                     next.Text[0] == 'R' && IsDigit(next.Text[1]))))
                    NextToken(scanner, next);
                break;
            }
            default:
                break;  // read and skipped: runway, recent weather, sea state, colour states
        }
    }
    PlacePrecipitation(&r);
    return HasWeatherValue(r) ? 1 : 0;
}

const char* MetarWarningText(uint8_t reason) {
    switch (reason) {
        case METAR_WARN_UNREADABLE:
            return "unreadable group";
        case METAR_WARN_OUT_OF_ORDER:
            return "group out of place";
        case METAR_WARN_BAD_VALUE:
            return "missing or impossible value";
        case METAR_WARN_TOO_MANY:
            return "more groups of this kind than are kept";
        case METAR_WARN_REST_SKIPPED:
            return "not a report group; the rest is taken as remarks";
        case METAR_WARN_NO_HEIGHT:
            return "cloud without cover or height";
        case METAR_WARN_NO_CLOUD:
            return "precipitation without a cloud layer to fall from";
        case METAR_WARN_GUST_NOT_ABOVE_SPEED:
            return "gust not above the mean speed: gust dropped";
        case METAR_WARN_DEW_POINT:
            return "dew point unreadable";
        case METAR_WARN_NOT_A_REPORT:
            return "no report group after the station: not a report";
        default:
            return "unknown warning";
    }
}

int MetarWeatherText(const MetarWeather& w, char* out, size_t outSize) {
    char text[4 + 2 * 8 + 2 * METAR_MAX_PHENOMENA + 1];
    size_t n = 0;
    if (w.Intensity < 0) text[n++] = '-';
    if (w.Intensity > 0) text[n++] = '+';
    if (w.Vicinity) {
        text[n++] = 'V';
        text[n++] = 'C';
    }
    for (int d = 0; d < 8; ++d) {
        if (w.Descriptors & (1u << d)) {
            text[n++] = DESCRIPTOR_CODES[d][0];
            text[n++] = DESCRIPTOR_CODES[d][1];
        }
    }
    for (int k = 0; k < w.PhenomenonCount && k < METAR_MAX_PHENOMENA; ++k) {
        const uint8_t code = w.Phenomena[k] < METAR_WX_COUNT ? w.Phenomena[k] : 0;
        text[n++] = PHENOMENON_CODES[code][0];
        text[n++] = PHENOMENON_CODES[code][1];
    }
    text[n] = 0;
    if (out == nullptr || outSize <= n) {
        if (out != nullptr && outSize > 0) out[0] = 0;
        return 0;
    }
    std::memcpy(out, text, n + 1);
    return 1;
}
