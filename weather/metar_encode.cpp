// A weather block written as a METAR. Each value is written in a form that the decoder
// reads back to the same block value wherever a report can hold it, preferring the
// forms the station's region uses.
#include <cstring>
#include <initializer_list>

#include "weather/metar.h"

namespace {

constexpr double DEGREES_PER_TICK = 360.0 / 65536.0;

struct Writer {
    char* Out;
    size_t Size;
    size_t Length;
    bool Full;
};

void Put(Writer& w, char c) {
    if (w.Length + 1 >= w.Size) {
        w.Full = true;
        return;
    }
    w.Out[w.Length++] = c;
}
void Put(Writer& w, const char* text) {
    while (*text) Put(w, *text++);
}
// A number of at least `digits` digits, zero-padded.
void PutNumber(Writer& w, uint32_t value, int digits) {
    char text[12];
    int n = 0;
    do {
        text[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 11);
    while (n < digits && n < 11) text[n++] = '0';
    while (n > 0) Put(w, text[--n]);
}
void Space(Writer& w) {
    if (w.Length > 0) Put(w, ' ');
}

int32_t Round(double v) { return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5); }

// ---- Station -----------------------------------------------------------------------

bool StationOf(const WeatherBlock& block, char station[5]) {
    const uint8_t* icao = BlockIcao(block);
    std::memcpy(station, "ZZZZ", 5);
    if (IcaoIsGlob(icao)) return false;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(icao[i]);
        const bool letter = c >= 'A' && c <= 'Z';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    std::memcpy(station, icao, 4);
    return true;
}

// ---- Wind --------------------------------------------------------------------------

void PutWind(Writer& w, const WeatherBlock& block) {
    if (BlockWindCount(block) == 0) return;
    const WindLayer wind = LoadWindLayer(WindAt(block, 0));
    const uint32_t speed = wind.Speed > 999 ? 999 : wind.Speed;
    uint32_t gust = ShownGust(wind.Gust, wind.Speed);  // the figure the window shows
    if (gust > 999) gust = 999;
    const bool variable = wind.Variance >= 32768;

    int32_t direction = Round(wind.Direction * DEGREES_PER_TICK / 10.0) * 10;
    if (direction <= 0) direction = 360;
    Space(w);
    if (variable) {
        Put(w, "VRB");
    } else if (speed == 0 && gust == 0) {
        Put(w, "00000KT");
        return;
    } else {
        PutNumber(w, static_cast<uint32_t>(direction), 3);
    }
    PutNumber(w, speed, 2);
    if (gust > speed) {
        Put(w, 'G');
        PutNumber(w, gust, 2);
    }
    Put(w, "KT");

    // The variation: the swing to either side, written as a range of exactly that width.
    const int32_t spread = Round(2.0 * wind.Variance * DEGREES_PER_TICK);
    if (variable || spread <= 0 || speed == 0) return;
    int32_t from = direction - spread / 2;
    int32_t to = from + spread;
    from = ((from % 360) + 360) % 360;
    to = ((to % 360) + 360) % 360;
    Space(w);
    PutNumber(w, static_cast<uint32_t>(from == 0 ? 360 : from), 3);
    Put(w, 'V');
    PutNumber(w, static_cast<uint32_t>(to == 0 ? 360 : to), 3);
}

// ---- Visibility --------------------------------------------------------------------

// Reportable statute-mile figures below 3 miles, in sixteenths; whole miles above.
constexpr uint16_t MILE_SIXTEENTHS[] = {0,  1,  2,  3,  4,  5,  6,  8,  10, 12, 14, 16,
                                        18, 20, 22, 24, 26, 28, 30, 32, 36, 40, 44, 48};

uint16_t SixteenthsToRange(uint32_t sixteenths) { return static_cast<uint16_t>((sixteenths * 100 + 8) / 16); }

bool PutMiles(Writer& w, uint32_t sixteenths) {
    const uint32_t whole = sixteenths / 16;
    uint32_t numerator = sixteenths % 16, denominator = 16;
    while (numerator != 0 && numerator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
    }
    Space(w);
    if (whole != 0 || numerator == 0) PutNumber(w, whole, 1);
    if (numerator != 0) {
        if (whole != 0) Put(w, ' ');
        PutNumber(w, numerator, 1);
        Put(w, '/');
        PutNumber(w, denominator, 1);
    }
    Put(w, "SM");
    return true;
}

// Statute miles that read back as range exactly: the reportable fractions, then whole miles.
bool MilesFor(uint16_t range, uint32_t* sixteenths) {
    for (uint16_t s : MILE_SIXTEENTHS) {
        if (SixteenthsToRange(s) == range) {
            *sixteenths = s;
            return true;
        }
    }
    if (range % 100 == 0 && range / 100 >= 3 && range / 100 <= 999) {
        *sixteenths = range / 100u * 16u;
        return true;
    }
    return false;
}

// Metres that read back as range exactly: a reporting step (50 m to 800, 100 m to 5000,
// 1000 m to 9000, 9999 for 10 km or more), or else, unless stepsOnly, a figure to 10 m or 1 m.
bool MetresFor(uint16_t range, bool stepsOnly, uint32_t* metres) {
    if (range == MetarMetresToRange(10000)) {
        *metres = 9999;
        return true;
    }
    for (uint32_t m = 0; m <= 9000; m += m < 800 ? 50 : (m < 5000 ? 100 : 1000)) {
        if (MetarMetresToRange(m) == range) {
            *metres = m;
            return true;
        }
    }
    if (stepsOnly) return false;
    const int32_t centre = Round(range * 16.09344);
    for (int32_t step : {10, 1}) {
        for (int32_t m = centre - 20 - (centre - 20) % step; m <= centre + 20; m += step) {
            if (m >= 0 && m <= 9998 && MetarMetresToRange(static_cast<uint32_t>(m)) == range) {
                *metres = static_cast<uint32_t>(m);
                return true;
            }
        }
    }
    return false;
}

// The region's own reporting steps first, then the other unit's, then metres to the
// metre: whatever reads back as the same range. Beyond what either unit holds exactly,
// 10 km or more, or the whole miles below.
void PutVisibility(Writer& w, uint16_t range, bool miles) {
    // Where metres are reported, 10 km or more is 9999 whatever the block holds beyond:
    // a figure in miles would be no report of that region.
    if (!miles && range >= MetarMetresToRange(10000)) {
        Space(w);
        Put(w, "9999");
        return;
    }
    uint32_t value = 0;
    const bool inMiles = MilesFor(range, &value);
    if (miles && inMiles) {
        PutMiles(w, value);
    } else if (MetresFor(range, true, &value)) {
        Space(w);
        PutNumber(w, value, 4);
    } else if (inMiles) {
        PutMiles(w, value);
    } else if (MetresFor(range, false, &value)) {
        Space(w);
        PutNumber(w, value, 4);
    } else if (miles) {
        PutMiles(w, range / 100u * 16u);
    } else {
        Space(w);
        Put(w, "9999");
    }
}

// ---- Clouds and weather ------------------------------------------------------------

void PutCloud(Writer& w, const MetarCloud& e) {
    static const char* const COVERS[] = {"FEW", "SCT", "BKN", "OVC", "VV"};
    Space(w);
    Put(w, COVERS[e.Cover]);
    PutNumber(w, static_cast<uint32_t>(e.Height), 3);
    if (e.Kind == METAR_CLOUD_CB) Put(w, "CB");
    if (e.Kind == METAR_CLOUD_TCU) Put(w, "TCU");
}

// The precipitation of written cloud `index` as a weather group: intensity from the rate;
// a shower when it falls from a convective cloud, unless a reader would then place it on
// another cloud and places the other form here.
MetarWeather PrecipitationOf(const CloudLayer& c, const MetarCloud* written, int32_t count, int32_t index) {
    MetarWeather w{};
    w.Intensity = static_cast<int8_t>(c.PrecipRate <= 1 ? -1 : (c.PrecipRate <= 3 ? 0 : 1));
    bool shower = written[index].Kind != METAR_CLOUD_PLAIN;
    if (MetarPrecipitationCloud(written, count, shower) != index &&
        MetarPrecipitationCloud(written, count, !shower) == index)
        shower = !shower;
    if (shower) w.Descriptors = METAR_DESC_SH;
    w.PhenomenonCount = 1;
    w.Phenomena[0] = c.PrecipType == METAR_PRECIP_SNOW ? METAR_WX_SN : METAR_WX_RA;
    return w;
}

// ---- Temperature and pressure ------------------------------------------------------

void PutTemperature(Writer& w, int32_t t) {
    if (t < -99) t = -99;
    if (t > 99) t = 99;
    if (t < 0) Put(w, 'M');
    PutNumber(w, static_cast<uint32_t>(t < 0 ? -t : t), 2);
}

// Q when the QNH is a whole hectopascal (with A beside it where the region reports
// inches); A alone when it is a whole hundredth of an inch, or the region reports
// inches: the decoder takes Q over A, so a Q beside such an A would replace it.
void PutPressure(Writer& w, uint16_t qnh, bool inches) {
    const uint32_t hectopascals = static_cast<uint32_t>(Round(qnh / 16.0));
    const uint32_t altimeter = MetarInchesFromQnh(qnh);
    const bool qValid = hectopascals >= 800 && hectopascals <= 1200;
    const bool aValid = altimeter >= 2300 && altimeter <= 3400;
    const bool wholeHectopascal = qnh % 16 == 0;
    const bool wholeInch = MetarQnhFromInches(altimeter) == qnh;
    if (qValid && (wholeHectopascal || !(aValid && (wholeInch || inches)))) {
        Space(w);
        Put(w, 'Q');
        PutNumber(w, hectopascals, 4);
        if (!(inches && aValid)) return;
    } else if (!aValid) {
        return;
    }
    Space(w);
    Put(w, 'A');
    PutNumber(w, altimeter, 4);
}

}  // namespace

bool MetarCloudOfLayer(const CloudLayer& c, double station, MetarCloud* e) {
    *e = MetarCloud{};
    if (c.Cover == 0) return false;
    const int32_t ground = Round(station < 0 ? 0 : station);
    int32_t height;
    if (c.Cover >= 8 && c.LowerAltitude <= ground) {
        // An overcast on the ground is an obscured sky: its top is the vertical visibility.
        e->Cover = METAR_COVER_VV;
        height = Round((c.UpperAltitude - station) / METRES_PER_HUNDRED_FEET);
    } else {
        e->Cover = c.Cover <= 2 ? METAR_COVER_FEW
                                : (c.Cover <= 4 ? METAR_COVER_SCT
                                                : (c.Cover <= 7 ? METAR_COVER_BKN : METAR_COVER_OVC));
        height = Round((c.LowerAltitude - station) / METRES_PER_HUNDRED_FEET);
        if (c.Type == METAR_TYPE_CUMULONIMBUS) e->Kind = METAR_CLOUD_CB;
        if (c.Type == METAR_TYPE_CUMULUS &&
            c.UpperAltitude - c.LowerAltitude >= METAR_TOWERING_CUMULUS_METRES)
            e->Kind = METAR_CLOUD_TCU;
    }
    e->Height = static_cast<int16_t>(height < 0 ? 0 : (height > 999 ? 999 : height));
    return true;
}

MetarTime MetarTimeFromUnix(int64_t seconds) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian), day of month only.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    MetarTime t{};
    t.Day = static_cast<uint8_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    t.Hour = static_cast<uint8_t>(rest / 3600);
    t.Minute = static_cast<uint8_t>(rest % 3600 / 60);
    return t;
}

namespace {

// The cloud layers a report writes, in block order with an obscured sky last (where readers
// expect it), and the layer each came from.
struct WrittenClouds {
    MetarCloud Clouds[CLOUD_CAPACITY];
    int32_t Source[CLOUD_CAPACITY];
    int32_t Count;
    bool Precipitation;  // one of them carries rain or snow
};

void CollectClouds(const WeatherBlock& block, double elevation, WrittenClouds* w) {
    w->Count = 0;
    w->Precipitation = false;
    for (int32_t k = 0; k < BlockCloudCount(block); ++k) {
        const CloudLayer c = LoadCloudLayer(CloudAt(block, k));
        if (!MetarCloudOfLayer(c, elevation, &w->Clouds[w->Count])) continue;
        w->Source[w->Count++] = k;
        w->Precipitation |= c.PrecipType == METAR_PRECIP_RAIN || c.PrecipType == METAR_PRECIP_SNOW;
    }
    for (int32_t i = w->Count - 1, last = w->Count - 1; i >= 0; --i) {
        if (w->Clouds[i].Cover != METAR_COVER_VV) continue;
        const MetarCloud cloud = w->Clouds[i];
        const int32_t from = w->Source[i];
        for (int32_t j = i; j < last; ++j) {
            w->Clouds[j] = w->Clouds[j + 1];
            w->Source[j] = w->Source[j + 1];
        }
        w->Clouds[last] = cloud;
        w->Source[last--] = from;
    }
}

// Present weather: one group per kind of precipitation, three at most.
void PutPresentWeather(Writer& w, const WeatherBlock& block, const WrittenClouds& clouds) {
    char groups[3][12];
    int groupCount = 0;
    for (int32_t i = 0; i < clouds.Count && clouds.Precipitation && groupCount < 3; ++i) {
        const CloudLayer c = LoadCloudLayer(CloudAt(block, clouds.Source[i]));
        if (c.PrecipType != METAR_PRECIP_RAIN && c.PrecipType != METAR_PRECIP_SNOW) continue;
        char text[12];
        MetarWeatherText(PrecipitationOf(c, clouds.Clouds, clouds.Count, i), text, sizeof text);
        bool seen = false;
        for (int g = 0; g < groupCount; ++g) seen |= std::strcmp(groups[g], text) == 0;
        if (seen) continue;
        std::memcpy(groups[groupCount++], text, sizeof text);
        Space(w);
        Put(w, text);
    }
}

// Visibility, weather and sky: CAVOK where it says it all.
void PutSky(Writer& w, const WeatherBlock& block, bool miles) {
    WrittenClouds clouds;
    CollectClouds(block, BlockElevation(block) / 65536.0, &clouds);
    const uint16_t range = LoadU16(block.Bytes + OFS_BASE_VISIBILITY + VIS_RANGE);
    if (!miles && clouds.Count == 0 && range >= MetarMetresToRange(10000)) {
        Space(w);
        Put(w, "CAVOK");
        return;
    }
    PutVisibility(w, range, miles);
    PutPresentWeather(w, block, clouds);
    for (int32_t i = 0; i < clouds.Count; ++i) PutCloud(w, clouds.Clouds[i]);
    if (clouds.Count == 0) {
        Space(w);
        Put(w, miles ? "SKC" : "NSC");
    }
}

}  // namespace

int MetarEncode(const WeatherBlock& block, const MetarTime& utc, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return 0;
    Writer w{out, outSize, 0, false};
    char station[5];
    const bool named = StationOf(block, station);
    const bool miles = named && MetarRegionUsesMiles(station);
    const bool inches = named && MetarRegionReportsInches(station);

    Put(w, station);
    Space(w);
    PutNumber(w, utc.Day, 2);
    PutNumber(w, utc.Hour, 2);
    PutNumber(w, utc.Minute, 2);
    Put(w, 'Z');
    PutWind(w, block);
    PutSky(w, block, miles);
    if (BlockTemperatureCount(block) > 0) {
        const TemperatureLayer t = LoadTemperatureLayer(TemperatureAt(block, 0));
        Space(w);
        PutTemperature(w, t.Day);
        Put(w, '/');
        PutTemperature(w, t.DewPoint);
    }
    PutPressure(w, LoadU16(block.Bytes + OFS_PRESSURE + PRS_QNH), inches);

    if (w.Full) {
        out[0] = 0;
        return 0;
    }
    out[w.Length] = 0;
    return 1;
}

// ---- Regions -----------------------------------------------------------------------

namespace {
bool PrefixIn(const char* icao4, const char* const* prefixes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const size_t n = std::strlen(prefixes[i]);
        if (std::strncmp(icao4, prefixes[i], n) == 0) return true;
    }
    return false;
}
// The US, Canada, the US Pacific, Mexico, Puerto Rico and the US Virgin Islands.
const char* const MILE_REGIONS[] = {"K", "C", "P", "MM", "TJ", "TI"};
// Regions that report inches beside metres: Colombia, Central America, the Bahamas, Iran,
// the Emirates, Thailand.
const char* const INCH_REGIONS[] = {"SK", "MG", "MH", "MR", "MS", "MY", "MZ", "OI", "OM", "VT"};
}  // namespace

bool MetarRegionUsesMiles(const char* icao4) {
    return icao4 != nullptr && PrefixIn(icao4, MILE_REGIONS, sizeof MILE_REGIONS / sizeof MILE_REGIONS[0]);
}
bool MetarRegionReportsInches(const char* icao4) {
    return MetarRegionUsesMiles(icao4) ||
           (icao4 != nullptr && PrefixIn(icao4, INCH_REGIONS, sizeof INCH_REGIONS / sizeof INCH_REGIONS[0]));
}
