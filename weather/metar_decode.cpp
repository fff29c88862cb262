// Reading a METAR or SPECI report group by group. Each group is recognised by its
// shape (metar_classify.cpp), then checked against the place it stands in: the groups of a
// report come in a fixed order, and text that breaks it after the temperature is taken as
// remarks, which keeps free text at the end of a report from being read as weather.
#include <cstring>

#include "weather/metar.h"
#include "weather/metar_classify.h"
#include "weather/metar_tokens.h"

using namespace metar_detail;

namespace {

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
    bool missing = !variable && !ReadDigits(t, 0, 3, &direction);
    ByteCursor wind = t.From(3);
    wind.TakeIf('P');
    const size_t digits = wind.TakeNumber(3, speed);
    if (digits < 2) {
        missing = true;
        wind.Skip(2 - digits);  // the slashes of a speed not observed
    }
    if (wind.TakeIf('G')) {
        wind.TakeIf('P');
        wind.TakeNumber(3, gust);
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

bool IsPrecipitation(uint8_t code) { return code <= METAR_WX_UP; }

// The first precipitation at the station: its kind, its rate, and the cloud it falls from
// (see MetarPrecipitationCloud).
void PlacePrecipitation(MetarReport* r) {
    r->PrecipitationCloud = -1;
    for (int32_t i = 0; i < r->WeatherCount; ++i) {
        const MetarWeather& w = r->Weather[i];
        if (w.Vicinity) continue;
        int first = -1;
        for (int k = 0; k < w.PhenomenonCount && first < 0; ++k)
            if (IsPrecipitation(w.Phenomena[k])) first = w.Phenomena[k];
        if (first < 0) continue;

        // Kept without a cloud too: a report with no cloud group keeps the block's layers,
        // and the precipitation falls from one of them.
        const bool rain = first == METAR_WX_DZ || first == METAR_WX_RA || first == METAR_WX_UP;
        const bool shower = (w.Descriptors & (METAR_DESC_SH | METAR_DESC_TS)) != 0;
        r->PrecipitationType = rain ? METAR_PRECIP_RAIN : METAR_PRECIP_SNOW;
        r->PrecipitationRate = static_cast<uint8_t>(w.Intensity < 0 ? 1 : (w.Intensity > 0 ? 5 : 3));
        r->PrecipitationShower = shower ? 1 : 0;
        const int32_t cloud =
            r->Sky == METAR_SKY_LAYERS ? MetarPrecipitationCloud(r->Clouds, r->CloudCount, shower) : -1;
        if (cloud < 0) {
            Token t{};
            MetarWeatherText(w, t.Text, sizeof t.Text);
            t.Length = static_cast<uint32_t>(std::strlen(t.Text));
            Warn(r, t, METAR_WARN_NO_CLOUD);
            return;
        }
        r->PrecipitationCloud = static_cast<int8_t>(cloud);
        return;
    }
}

bool HasWeatherValue(const MetarReport& r) {
    return r.Wind.Present || r.Visibility.Present || r.WeatherCount > 0 || r.Sky != METAR_SKY_NOT_GIVEN ||
           r.HasTemperature || r.HasQnh || r.HasAltimeter;
}

// The report's head: its type, a correction, the station. True when t was one of them;
// the first group that is not leaves the head.
bool ReadHead(const Token& t, MetarReport& r, Section& section) {
    if (Is(t, "METAR") || Is(t, "SPECI")) {
        r.Kind = Is(t, "SPECI") ? METAR_KIND_SPECI : METAR_KIND_METAR;
        return true;
    }
    if (Is(t, "COR")) {
        r.Corrected = 1;
        return true;
    }
    section = S_STATION;
    if (!IsStation(t)) return false;
    std::memcpy(r.Station, t.Text, 4);
    r.Station[4] = 0;
    return true;
}

// What becomes of a group where it stands.
enum Placing : uint8_t {
    PLACE_READ,          // in its place: decoded
    PLACE_SKIP,          // out of place or unreadable: warned and passed over
    PLACE_REMARKS,       // after the temperature: the rest is remarks
    PLACE_NOT_A_REPORT,  // no report group where the day-time should stand
};

// Judges a group by the place it stands in, moving section on when it is read.
Placing PlaceGroup(const Token& t, GroupKind kind, MetarReport& r, Section& section, Section& place) {
    place = SectionOf(kind);
    // A second visibility in metres is the directional minimum.
    if (kind == G_VIS_METRES && r.Visibility.Present) place = S_MIN_VISIBILITY;
    const bool inOrder = Floats(kind) ? section >= S_TIME
                                      : place > section || (place == section && Repeats(kind)) ||
                                            (kind == G_MODIFIER && section <= S_MODIFIER);
    if (kind == G_UNKNOWN && section == S_STATION) {
        Warn(&r, t, METAR_WARN_NOT_A_REPORT);
        return PLACE_NOT_A_REPORT;
    }
    if (kind == G_UNKNOWN || !inOrder) {
        if (section >= S_TEMPERATURE) {
            Warn(&r, t, METAR_WARN_REST_SKIPPED);
            return PLACE_REMARKS;
        }
        Warn(&r, t, kind == G_UNKNOWN ? METAR_WARN_UNREADABLE : METAR_WARN_OUT_OF_ORDER);
        return PLACE_SKIP;
    }
    if (!Floats(kind)) section = place;
    return PLACE_READ;
}

void DecodeTime(const Token& t, MetarReport& r) {
    uint32_t day = 0, hour = 0, minute = 0;
    ReadDigits(t, 0, 2, &day);
    ReadDigits(t, 2, 2, &hour);
    ReadDigits(t, 4, 2, &minute);
    if (day < 1 || day > 31 || hour > 23 || minute > 59) {
        Warn(&r, t, METAR_WARN_BAD_VALUE);
        return;
    }
    r.HasTime = 1;
    r.Day = static_cast<uint8_t>(day);
    r.Hour = static_cast<uint8_t>(hour);
    r.Minute = static_cast<uint8_t>(minute);
}

// The whole miles of "1 1/2SM": read with the fraction that follows.
void DecodeWholeMiles(const Token& t, Scanner& scanner, MetarReport& r) {
    Token next;
    uint32_t whole = 0, fraction = 0;
    if (PeekToken(scanner, next) && !next.TooLong && ParseMiles(next, 0, &fraction) && fraction < 100) {
        NextToken(scanner, next);
        ReadNumber(t, 0, 2, &whole);
        DecodeVisibilityMiles(next, whole, &r);
    } else {
        Warn(&r, t, METAR_WARN_UNREADABLE);
    }
}

void DecodeCavok(MetarReport& r) {
    SetVisibility(&r, METAR_VIS_METRES, METAR_BOUND_EXACT, 10000);
    r.Visibility.Cavok = 1;
    r.Visibility.TenKmOrMore = 1;
    r.Sky = METAR_SKY_CLEAR;
    r.CloudCount = 0;
}

void DecodeWeather(const Token& t, MetarReport& r) {
    if (r.WeatherCount >= METAR_MAX_WEATHER) {
        Warn(&r, t, METAR_WARN_TOO_MANY);
    } else {
        ParseWeather(t, 0, &r.Weather[r.WeatherCount++]);
    }
}

// "WS R24", "WS RWY24", "WS ALL RWY": the runway words belong to the group.
void SkipWindShearRunways(Scanner& scanner) {
    Token next;
    while (PeekToken(scanner, next) &&
           (Is(next, "ALL") || StartsWith(next, "RWY") ||
            (next.Length >= 3 && next.Length <= 4 && next.Text[0] == 'R' && IsDigit(next.Text[1]))))
        NextToken(scanner, next);
}

// Decodes a group that stands in its place.
void DecodeGroup(const Token& t, GroupKind kind, Section place, Scanner& scanner, MetarReport& r) {
    switch (kind) {
        case G_TIME:
            return DecodeTime(t, r);
        case G_MODIFIER:
            if (Is(t, "AUTO")) r.Auto = 1;
            if (Is(t, "COR") || t.Text[0] == 'C') r.Corrected = 1;
            return;
        case G_WIND:
            return DecodeWind(t, &r);
        case G_WIND_RANGE:
            return DecodeWindRange(t, &r);
        case G_VIS_METRES:
            if (place == S_VISIBILITY) DecodeVisibilityMetres(t, &r);
            return;
        case G_VIS_MILES:
            return DecodeVisibilityMiles(t, 0, &r);
        case G_VIS_WHOLE:
            return DecodeWholeMiles(t, scanner, r);
        case G_CAVOK:
            return DecodeCavok(r);
        case G_WEATHER:
            return DecodeWeather(t, r);
        case G_CLOUD:
        case G_VERTICAL:
            return DecodeCloud(t, kind, &r);
        case G_SKY_CLEAR:
            if (r.Sky == METAR_SKY_NOT_GIVEN) r.Sky = METAR_SKY_CLEAR;
            return;
        case G_TEMPERATURE:
            return DecodeTemperature(t, &r);
        case G_QNH:
        case G_ALTIMETER:
            return DecodePressure(t, kind, &r);
        case G_WIND_SHEAR:
            return SkipWindShearRunways(scanner);
        default:
            return;  // read and skipped: runway, recent weather, sea state, colour states
    }
}

}  // namespace

int MetarDecode(const char* text, size_t length, MetarReport* report) {
    MetarReport& r = *report;
    r = MetarReport{};
    r.PrecipitationCloud = -1;
    if (text == nullptr) return 0;

    Scanner scanner = ScannerOver(text, length);
    Token t;
    Section section = S_HEAD;
    while (NextToken(scanner, t)) {
        if (section == S_HEAD && ReadHead(t, r, section)) continue;
        if (IsStopWord(t)) break;

        MendSplitGroup(scanner, t);
        const GroupKind kind = Classify(t);
        if (kind == G_NIL) {
            r.Nil = 1;
            return 0;
        }
        if (kind == G_MISSING) continue;
        Section place = section;
        const Placing placing = PlaceGroup(t, kind, r, section, place);
        if (placing == PLACE_NOT_A_REPORT) return 0;
        if (placing == PLACE_REMARKS) break;
        if (placing == PLACE_READ) DecodeGroup(t, kind, place, scanner, r);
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
