/*
 * Keeps a weather model in shared state: one global block, one block per station, and one block
 * local to the aircraft, each built from a compact situation into layered records. The tables of
 * stations and weather fix the start, and stations loaded from a comma-separated report feed can
 * move built-in stations or add new ones. ModelReset must run first, because it clears the state
 * and builds every block. After that, writes into the module space reach ModelOnWrite, which takes
 * station requests, runway requests and weather commands, and each change ends in ModelPublish
 * copying the aircraft's block and the requested block back into the space. Every change to a
 * block takes a fresh stamp from one counter shared by all blocks, and timed calls move the
 * aircraft's weather.
 */
#include "tools/module_standin/weather_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "weather/exchange.h"
#include "weather/list_kind.h"

// The one model instance that every function here reads and changes; ModelReset clears it byte by
// byte, then rebuilds it.
StandinModel Model;

namespace {

// Compact description of a weather situation; BuildWeather turns it into layers.
struct CloudDeck {
    uint16_t BaseAboveGround;  // metres
    uint16_t Thickness;        // metres
    uint8_t Cover;             // eighths
    uint8_t Type;
    uint8_t PrecipType;  // 0 none, 1 rain, 2 snow
    uint8_t PrecipRate;
};

// Fields follow the column order of the tables below; StoreLayers turns each into one or more
// layer records.
struct WeatherSituation {
    double QnhMillibars;
    // Stored unchanged as the second field of the pressure record.
    int16_t DriftSixteenths;
    // Also the floor-raised visibility of the first upper layer, which is never below 1500.
    uint16_t VisibilityHundredthsSm;
    int16_t SurfaceTemperature;
    int16_t DewPoint;
    int16_t DayNightVariation;
    uint16_t WindDirectionDegrees;
    uint16_t WindSpeed;
    uint16_t WindGust;
    uint8_t WindTurbulence;
    // How many entries of Clouds are used, from 0 to 3; the rest stay zero.
    int CloudCount;
    CloudDeck Clouds[3];
};

// Cloud types as the simulator numbers them.
constexpr uint8_t CLOUD_CIRRUS = 1, CLOUD_STRATUS = 8, CLOUD_CUMULUS = 9, CLOUD_STORM = 10;
// Runway designators, compass runway numbers.
constexpr uint8_t D_NONE = 0, D_L = 1, D_R = 2, D_C = 3, D_W = 4;
constexpr uint8_t RWY_N = 37, RWY_SE = 40, RWY_S = 41, RWY_NW = 44;

// clang-format off
// Per station, in the order of STANDIN_STATIONS: QNH mb, drift 1/16 mb, visibility
// 1/100 sm, temperature, dew point, day/night variation, wind direction, speed, gust,
// turbulence, then the clouds {base above ground m, thickness m, cover, type, precip, rate}.
const WeatherSituation STATION_WEATHER[STANDIN_STATION_COUNT] = {
    // EGLL: grey, mild and damp
    {1008.6, -3, 600, 11, 9, 4, 240, 14, 24, 1,
     3, {{300, 400, 5, CLOUD_STRATUS, 1, 1}, {1200, 800, 7, CLOUD_STRATUS, 1, 2}, {7500, 300, 3, CLOUD_CIRRUS, 0, 0}}},
    // KJFK: fresh north-westerly behind a front
    {1021.3, 2, 1000, 4, -6, 6, 310, 18, 28, 2,
     2, {{900, 600, 3, CLOUD_CUMULUS, 0, 0}, {8000, 400, 2, CLOUD_CIRRUS, 0, 0}}},
    // KSEA: low overcast and drizzle
    {1015.9, -1, 400, 9, 8, 3, 180, 9, 0, 1,
     2, {{250, 600, 8, CLOUD_STRATUS, 1, 1}, {1500, 900, 6, CLOUD_STRATUS, 1, 1}}},
    // KLAX: marine layer under a warm sky
    {1013.9, 0, 500, 18, 14, 8, 250, 10, 0, 0,
     1, {{350, 300, 7, CLOUD_STRATUS, 0, 0}}},
    // LFPG: fair weather cumulus
    {1017.0, 1, 1000, 16, 8, 9, 60, 8, 0, 1,
     2, {{1100, 900, 3, CLOUD_CUMULUS, 0, 0}, {9000, 300, 2, CLOUD_CIRRUS, 0, 0}}},
    // EDDF: thunderstorms around
    {1009.4, -4, 800, 27, 18, 10, 220, 12, 35, 3,
     2, {{1200, 8000, 4, CLOUD_STORM, 1, 4}, {3000, 1500, 5, CLOUD_CUMULUS, 1, 2}}},
    // RJTT: humid summer haze
    {1006.8, -2, 700, 29, 24, 6, 160, 15, 22, 1,
     2, {{700, 500, 4, CLOUD_CUMULUS, 0, 0}, {3500, 800, 6, CLOUD_STRATUS, 1, 1}}},
    // YSSY: southerly buster
    {1019.4, 4, 1000, 17, 7, 7, 190, 22, 34, 2,
     2, {{800, 700, 4, CLOUD_CUMULUS, 1, 1}, {2400, 600, 3, CLOUD_STRATUS, 0, 0}}},
    // LSZH: winter fog with snow grains
    {1030.2, 0, 40, -3, -4, 2, 70, 4, 0, 0,
     1, {{60, 500, 8, CLOUD_STRATUS, 2, 1}}},
    // KDEN: dry, gusty, high cirrus
    {1011.5, -2, 1000, 22, -2, 14, 320, 17, 30, 2,
     1, {{6000, 400, 3, CLOUD_CIRRUS, 0, 0}}},
    // FAOR: clear highveld winter day
    {1024.0, 1, 1000, 16, -5, 15, 340, 7, 0, 0,
     0, {}},
    // W55: showers over the lake
    {1014.6, -1, 500, 10, 7, 4, 200, 12, 20, 2,
     2, {{600, 1800, 5, CLOUD_CUMULUS, 1, 3}, {2500, 700, 7, CLOUD_STRATUS, 1, 1}}},
};

// Built with the GLOB identifier at latitude and longitude 0 and elevation 0, so its layer heights
// are above sea level.
const WeatherSituation GLOBAL_WEATHER = {1013.2, 0, 1500, 15, 6, 8, 270, 8, 0, 0,
                                    2, {{1500, 800, 3, CLOUD_CUMULUS, 0, 0}, {8500, 300, 2, CLOUD_CIRRUS, 0, 0}}};

// What Clear All leaves everywhere: calm, cloudless, far visibility.
const WeatherSituation FAIR_WEATHER = {1013.2, 0, 2000, 15, 5, 8, 0, 0, 0, 0, 0, {}};
// clang-format on

// Where the aircraft is: on final approach to KSEA, 10 km north of the field.
constexpr int AIRCRAFT_NEAR_STATION = 2;
// Only the first aircraft block uses this position; PlaceAircraft overwrites it. Same longitude as
// KSEA, about 0.09 degrees (10 km) further north.
constexpr double AIRCRAFT_LATITUDE = 47.5391;
constexpr double AIRCRAFT_LONGITUDE = -122.3093;

// A position request takes its weather from a station this close, else the global one.
constexpr double LOCATION_RADIUS_KM = 250.0;

// Maps degrees onto a 16-bit circle. fmod and the negative fix-up wrap the angle, and the mask
// turns a rounded 65536 into 0. Examples: 240 gives 43690.67 + 0.5, so 43691; -90 becomes 270 and
// gives 49152; 359.999 rounds to 65536 and masks to 0.
uint16_t DegreesToCircle(double degrees) {
    double turns = std::fmod(degrees, 360.0);
    if (turns < 0) turns += 360.0;
    return static_cast<uint16_t>(static_cast<uint32_t>(turns * 65536.0 / 360.0 + 0.5) & 0xFFFF);
}

// Saturates instead of wrapping. For example, a negative sum gives 0, and 70000 gives 65535.
uint16_t ClampU16(int32_t v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v)); }
int16_t ClampI16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

// Bytes the program must carry back untouched; a recognisable pattern makes a lost or
// shifted byte visible in a test.
void FillReserved(WeatherBlock& b, uint8_t salt) {
    // A fixed signature, then the salt. The global block uses salt 0, station i uses i + 1 and the
    // aircraft uses 0x20, so a block's reserved bytes show which source it came from.
    b.Bytes[0] = 'V';
    b.Bytes[1] = 'W';
    b.Bytes[2] = 'X';
    b.Bytes[3] = salt;
    // The block's own size, stored after the signature.
    StoreU32(b.Bytes + 4, WEATHER_BLOCK_SIZE);
    for (uint32_t i = 0; i < 4; ++i) b.Bytes[OFS_RESERVED12 + i] = static_cast<uint8_t>(0xA0 + salt + i);
    for (uint32_t i = 0; i < 12; ++i) b.Bytes[OFS_RESERVED896 + i] = static_cast<uint8_t>(0xB0 + salt + i);
    for (uint32_t i = 0; i < 16; ++i) b.Bytes[OFS_RESERVED1008 + i] = static_cast<uint8_t>(0xC0 + salt + i);
}

void SetIdentity(WeatherBlock& b, const uint8_t* icao, double latitude, double longitude,
                 int32_t elevationMetres) {
    // Exactly four bytes are copied, so a three-letter identifier must arrive already padded with
    // its zero byte.
    std::memcpy(b.Bytes + OFS_ICAO, icao, 4);
    StoreF64(b.Bytes + OFS_LATITUDE, latitude);
    StoreF64(b.Bytes + OFS_LONGITUDE, longitude);
    // Elevation as 16.16 fixed point. For example, KSEA's 132 m is stored as 132 * 65536 =
    // 8650752.
    StoreI32(b.Bytes + OFS_ELEVATION, elevationMetres * 65536);
}

// Hands out the counter's current value. On wrap the counter skips 0, so no stamp is 0 once
// ModelReset has set it to 1.
uint32_t NewStamp() {
    uint32_t stamp = Model.NextStamp++;
    if (Model.NextStamp == 0) Model.NextStamp = 1;
    return stamp;
}

void Stamp(WeatherBlock& b) { StoreU32(b.Bytes + OFS_TIMESTAMP, NewStamp()); }

// The layers of one situation, laid over a station at the given elevation.
void StoreLayers(WeatherBlock& b, const WeatherSituation& w, int32_t elevation) {
    // Clears the layer areas first, so a situation with fewer clouds leaves no earlier layers
    // behind. Both ranges stop at a reserved offset, so the reserved pattern written by
    // FillReserved survives.
    std::memset(b.Bytes + OFS_PRESSURE, 0, OFS_RESERVED896 - OFS_PRESSURE);
    std::memset(b.Bytes + OFS_UPPER_VISIBILITY_COUNT, 0, OFS_RESERVED1008 - OFS_UPPER_VISIBILITY_COUNT);

    // QNH in sixteenths of a millibar. For example, 1008.6 * 16 = 16137.6, which rounds to 16138.
    StorePressureRecord(b.Bytes + OFS_PRESSURE,
                        {static_cast<uint16_t>(w.QnhMillibars * 16.0 + 0.5), w.DriftSixteenths});

    // The surface visibility layer reaches 1500 m above the station.
    const int32_t surfaceTop = elevation + 1500;
    StoreVisibilityLayer(b.Bytes + OFS_BASE_VISIBILITY,
                         {ClampU16(surfaceTop), 0, w.VisibilityHundredthsSm, 0});
    // Two layers above: one up to 6000 m with its floor at the surface layer's top, and one up to
    // 12000 m with a fixed 3000. The middle one is floored at 1500, so LSZH's fog value of 40
    // becomes 1500 there.
    const VisibilityLayer upper[2] = {
        {ClampU16(elevation + 6000), ClampI16(surfaceTop),
         static_cast<uint16_t>(w.VisibilityHundredthsSm < 1500 ? 1500 : w.VisibilityHundredthsSm), 0},
        {ClampU16(elevation + 12000), ClampI16(elevation + 6000), 3000, 0},
    };
    for (int32_t k = 0; k < 2; ++k) StoreVisibilityLayer(UpperVisibilityAt(b, k), upper[k]);
    StoreI32(b.Bytes + OFS_UPPER_VISIBILITY_COUNT, 2);

    // Standard lapse up to the tropopause, a drier air mass aloft.
    const int32_t temperatureHeights[6] = {0, 1500, 3000, 6000, 9000, 12000};
    // Counts the layers as they are written, giving 6 for the count field.
    int32_t temperatures = 0;
    for (int32_t height : temperatureHeights) {
        // 6.5 degrees per 1000 m, flat above 11000. For EGLL at 3000 m: 11 - 19.5 = -8.5, and
        // lround gives -9. The spread is 11 - 9 + 3 = 5, so the dew point is -14.
        const double lapse = 6.5 * (height < 11000 ? height : 11000) / 1000.0;
        const int32_t day = static_cast<int32_t>(std::lround(w.SurfaceTemperature - lapse));
        const int32_t spread = (w.SurfaceTemperature - w.DewPoint) + height / 1000;
        // The day/night swing is the situation's own at the surface, 2 at 1500 m, and 0 higher up.
        const int32_t variation = height == 0 ? w.DayNightVariation : (height <= 1500 ? 2 : 0);
        StoreTemperatureLayer(
            TemperatureAt(b, temperatures++),
            {ClampU16(elevation + height), ClampI16(day), ClampI16(variation), ClampI16(day - spread)});
    }
    StoreI32(b.Bytes + OFS_TEMPERATURE_COUNT, temperatures);

    // The wind veers and strengthens with height.
    struct Aloft {
        int32_t Top;
        double SpeedFactor;
        int32_t SpeedAdd;
        int32_t Veer;
    };
    // Each entry is a layer top above ground, a speed factor, an added speed and a veer in
    // degrees. For EGLL 240/14, the second layer gets 14 * 1.6 = 22.4, truncated to 22, plus 5, so
    // 27 from 260 degrees.
    const Aloft aloft[4] = {{600, 1.0, 0, 0}, {3000, 1.6, 5, 20}, {6000, 2.4, 12, 35}, {11000, 3.2, 25, 45}};
    for (int32_t k = 0; k < 4; ++k) {
        WindLayer layer{};
        layer.UpperAltitude = ClampU16(elevation + aloft[k].Top);
        // A calm surface wind gets no added speed and no veer, so all four layers stay calm at
        // direction 0.
        layer.Speed = ClampU16(static_cast<int32_t>(w.WindSpeed * aloft[k].SpeedFactor) +
                               (w.WindSpeed == 0 ? 0 : aloft[k].SpeedAdd));
        // Gusts are kept only in the lowest layer. Shear is set there when the gust exceeds 25,
        // which holds for EDDF, YSSY and KDEN.
        layer.Gust = k == 0 ? w.WindGust : 0;
        layer.Direction = DegreesToCircle(w.WindDirectionDegrees + (w.WindSpeed == 0 ? 0 : aloft[k].Veer));
        // Turbulence above the lowest layer drops to 1 if there is any at the surface, and to 0 if
        // there is none.
        layer.Turbulence = k == 0 ? w.WindTurbulence : (w.WindTurbulence > 0 ? 1 : 0);
        layer.Shear = k == 0 && w.WindGust > 25 ? 1 : 0;
        // A spread of 10 degrees at the surface and 5 aloft, in circle units. For example, 10
        // degrees becomes 1820.
        layer.Variance = DegreesToCircle(k == 0 ? 10 : 5);
        // A 150 m gap above each layer except the top one.
        layer.GapAbove = k == 3 ? 0 : 150;
        StoreWindLayer(WindAt(b, k), layer);
    }
    StoreI32(b.Bytes + OFS_WIND_COUNT, 4);

    // Layer heights are the station elevation plus the deck's base and thickness.
    for (int32_t k = 0; k < w.CloudCount; ++k) {
        const CloudDeck& c = w.Clouds[k];
        CloudLayer layer{};
        layer.LowerAltitude = ClampU16(elevation + c.BaseAboveGround);
        layer.UpperAltitude = ClampU16(elevation + c.BaseAboveGround + c.Thickness);
        layer.Deviation = c.Type == CLOUD_CIRRUS ? 0 : 60;
        layer.Cover = c.Cover;
        layer.Type = c.Type;
        layer.Turbulence = c.Type == CLOUD_STORM ? 4 : (c.Type == CLOUD_CUMULUS ? 1 : 0);
        // Uses the same 6.5/1000 lapse to judge icing at the cloud base. LSZH's fog (-3 C, base 60
        // m) gets -3.39, so it ices; EGLL's 300 m deck gets 9.05, so it does not. Cirrus never
        // ices.
        const double baseTemperature = w.SurfaceTemperature - 6.5 * c.BaseAboveGround / 1000.0;
        layer.Icing = c.Type != CLOUD_CIRRUS && baseTemperature < 2.0 ? 1 : 0;
        // Precipitation starts at the station's elevation, and only for decks that have
        // precipitation.
        layer.PrecipBase = c.PrecipType != 0 ? ClampI16(elevation) : 0;
        layer.PrecipType = c.PrecipType;
        layer.PrecipRate = c.PrecipRate;
        layer.TopShape = c.Type == CLOUD_STORM ? 6 : (c.Type == CLOUD_CUMULUS ? 3 : 0);
        StoreCloudLayer(CloudAt(b, k), layer);
    }
    StoreI32(b.Bytes + OFS_CLOUD_COUNT, w.CloudCount);
}

// Clears the whole block first, so nothing from the block's previous contents survives. The stamp
// comes last, once all the content is in place.
void BuildWeather(WeatherBlock& b, const uint8_t* icao, double latitude, double longitude,
                  int32_t elevationMetres, const WeatherSituation& w, uint8_t salt) {
    std::memset(b.Bytes, 0, sizeof b.Bytes);
    FillReserved(b, salt);
    SetIdentity(b, icao, latitude, longitude, elevationMetres);
    StoreLayers(b, w, elevationMetres);
    Stamp(b);
}

// Uses the station's current entry in StationInfo, so a built-in station moved by the loaded list
// is built at its new position and elevation.
void BuildStation(int index, const WeatherSituation& w) {
    const StandinStation& s = Model.StationInfo[index];
    BuildWeather(Model.Stations[index], reinterpret_cast<const uint8_t*>(s.Icao), s.Latitude, s.Longitude,
                 s.ElevationMetres, w, static_cast<uint8_t>(index + 1));
}

// Replaces the weather of a source, keeping what the source is: its identifier,
// position and elevation.
void ReplaceWeather(WeatherBlock& target, const uint8_t* body) {
    // Saves everything from the identifier up to the stamp before the body overwrites it.
    uint8_t identity[OFS_TIMESTAMP - OFS_ICAO];
    std::memcpy(identity, target.Bytes + OFS_ICAO, sizeof identity);
    std::memcpy(target.Bytes + WEATHER_BODY_OFFSET, body, WEATHER_BODY_SIZE);
    // Only the identifier and the range from latitude to the stamp are put back. The bytes from
    // OFS_RESERVED12 up to the latitude keep what the body carried.
    std::memcpy(target.Bytes + OFS_ICAO, identity, OFS_RESERVED12 - OFS_ICAO);
    std::memcpy(target.Bytes + OFS_LATITUDE, identity + (OFS_LATITUDE - OFS_ICAO),
                OFS_TIMESTAMP - OFS_LATITUDE);
    // A new stamp replaces whatever stamp the body carried.
    Stamp(target);
}

// A 32-bit xorshift generator with shifts 13, 17 and 5. A zero state would stay zero forever,
// which is why ModelReset never seeds it with 0.
uint32_t NextRandom() {
    uint32_t x = Model.RandomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    Model.RandomState = x;
    return x;
}

// A value in [-spread, spread].
int32_t RandomStep(int32_t spread) {
    // 2 * spread + 1 possible values, shifted down. For spread 5, the remainder modulo 11 lies in
    // 0..10, so the result lies in -5..5.
    return static_cast<int32_t>(NextRandom() % static_cast<uint32_t>(2 * spread + 1)) - spread;
}

// Haversine distance on a sphere of radius 6371 km. h is capped at 1 because rounding can push it
// just past, which asin would reject. From KSEA to the aircraft's start this gives about 10 km.
double DistanceKm(double lat1, double lon1, double lat2, double lon2) {
    const double toRadians = 3.14159265358979323846 / 180.0;
    const double a = std::sin((lat2 - lat1) * toRadians / 2);
    const double c = std::sin((lon2 - lon1) * toRadians / 2);
    const double h = a * a + std::cos(lat1 * toRadians) * std::cos(lat2 * toRadians) * c * c;
    return 2 * 6371.0 * std::asin(std::sqrt(h > 1.0 ? 1.0 : h));
}

void BuildRequestedWeather(WeatherBlock& out) {
    // A zeroed block answers when no request has been taken.
    std::memset(out.Bytes, 0, sizeof out.Bytes);
    if (!Model.HasRequest) return;
    const uint8_t* icao = Model.RequestIcao;
    if (IcaoIsGlob(icao)) {
        out = Model.Global;
        return;
    }
    if (IcaoIsFourSpaces(icao)) {
        const WeatherBlock* nearest = &Model.Global;
        // Starting at the radius means only a station strictly closer than 250 km wins; with none
        // that close, the global block answers.
        double best = LOCATION_RADIUS_KM;
        for (int i = 0; i < Model.StationCount; ++i) {
            const double d = DistanceKm(Model.RequestLatitude, Model.RequestLongitude,
                                        Model.StationInfo[i].Latitude, Model.StationInfo[i].Longitude);
            if (d < best) {
                best = d;
                nearest = &Model.Stations[i];
            }
        }
        // Keeps the nearest source's layers and stamp but reports the request's own identifier and
        // position, with elevation 0.
        out = *nearest;
        SetIdentity(out, icao, Model.RequestLatitude, Model.RequestLongitude, 0);
        return;
    }
    // A known identifier answers with a copy of that station's block, stamp included.
    const int station = FindStation(icao);
    if (station >= 0) {
        out = Model.Stations[station];
        return;
    }
    // No such station: no weather, the request echoed.
    SetIdentity(out, icao, Model.RequestLatitude, Model.RequestLongitude, 0);
}

void AnswerRunwayRequest(ModuleSpace& space) {
    // The request and the answer share one area: the identifier written in is read back, the area
    // is cleared, and the identifier is restored.
    uint8_t* reply = space.Bytes + AREA_RUNWAY_REPLY;
    uint8_t icao[4];
    std::memcpy(icao, reply, 4);  // the request's Icao is the reply's first field
    std::memset(reply, 0, RUNWAY_REPLY_SIZE);
    std::memcpy(reply, icao, 4);
    const int station = FindStation(icao);
    // A known station's departure and arrival entries go to offsets 8 and 12. An unknown station
    // leaves zeros there, and so does a loaded station, whose runways are cleared when it is
    // added.
    if (station >= 0) {
        const StandinRunways& r = Model.StationInfo[station].Runways;
        std::memcpy(reply + 8, r.Departure, 4);
        std::memcpy(reply + 12, r.Arrival, 4);
    }
    // Counted whether or not the station is known.
    ++Model.RunwayRequests;
}

void TakeStationRequest(ModuleSpace& space) {
    // The latitude and longitude are read when the identifier is written. A test must write the
    // position before, or together with, the identifier, or the old position stays.
    const uint8_t* request = space.Bytes + AREA_STATION_REQUEST;
    Model.HasRequest = true;
    std::memcpy(Model.RequestIcao, request + SRQ_ICAO, 4);
    Model.RequestLatitude = LoadF64(request + SRQ_LATITUDE);
    Model.RequestLongitude = LoadF64(request + SRQ_LONGITUDE);
    ++Model.StationRequests;
}

// Rebuilds every block except the aircraft's local one with the fair situation, giving each a new
// stamp, and switches the aircraft to the global weather.
void ClearAll() {
    BuildWeather(Model.Global, GLOB_ICAO, 0.0, 0.0, 0, FAIR_WEATHER, 0);
    for (int i = 0; i < Model.StationCount; ++i) BuildStation(i, FAIR_WEATHER);
    Model.AircraftOnGlobal = true;
}

// The global weather in force everywhere: each station takes its layers.
void GlobalEverywhere() {
    for (int i = 0; i < Model.StationCount; ++i) {
        WeatherBlock& station = Model.Stations[i];
        // Copies every byte from OFS_PRESSURE to the end of the block, reserved bytes after that
        // offset included. The station keeps only its identifier, position and elevation.
        std::memcpy(station.Bytes + OFS_PRESSURE, Model.Global.Bytes + OFS_PRESSURE,
                    WEATHER_BLOCK_SIZE - OFS_PRESSURE);
        Stamp(station);
    }
    Model.AircraftOnGlobal = true;
}

// Every command is counted, including unknown ones, which do nothing more.
void TakeCommand(ModuleSpace& space) {
    const uint16_t command = LoadU16(space.Bytes + AREA_WEATHER_COMMAND);
    ++Model.Commands;
    switch (command) {
        case COMMAND_WRITE_BACK: {
            const uint8_t* body = space.Bytes + AREA_WEATHER_BODY;
            // The body begins with the identifier of the source it targets. An identifier that is
            // neither GLOB nor a known station is counted and dropped.
            WeatherBlock* source = SourceForIcao(body);
            if (source == nullptr) {
                ++Model.IgnoredWriteBacks;
            } else {
                ReplaceWeather(*source, body);
                ++Model.WriteBacks;
                // -1 marks the global block; otherwise the station's index.
                Model.LastWriteBack = IcaoIsGlob(body) ? -1 : FindStation(body);
            }
            break;
        }
        case COMMAND_CLEAR_ALL:
        case COMMAND_GLOBAL:
            // Clear All and Global are only remembered; a later command of either kind replaces
            // the earlier one.
            Model.PendingCommand = command;
            break;
        case COMMAND_FINISH:
            // Finish applies the remembered command, if any, then forgets it. A Finish with
            // nothing pending changes nothing.
            if (Model.PendingCommand == COMMAND_CLEAR_ALL) ClearAll();
            if (Model.PendingCommand == COMMAND_GLOBAL) GlobalEverywhere();
            Model.PendingCommand = 0;
            break;
        default:
            break;
    }
}

// True when the write [offset, offset + size) touches [start, start + length).
bool Touches(uint32_t offset, uint32_t size, uint32_t start, uint32_t length) {
    // Widened to 64 bits so that offset + size and start + length cannot wrap. For example, a
    // write of 8 bytes starting 4 before start touches the range.
    return uint64_t{offset} < uint64_t{start} + length && uint64_t{offset} + size > start;
}

// The loaded stations after the built-in ones. A built-in identifier takes the list's
// position and elevation, so that the program's distances agree with the report service's.
void AddLoadedStations(const StandinStationTable& table) {
    // Reads at most STANDIN_LOADED_CAPACITY entries of the table.
    const int count = table.Count < STANDIN_LOADED_CAPACITY ? table.Count : STANDIN_LOADED_CAPACITY;
    for (int k = 0; k < count; ++k) {
        const StandinStation& loaded = table.Stations[k];
        const int known = FindStation(reinterpret_cast<const uint8_t*>(loaded.Icao));
        // A built-in identifier only moves that station. A loaded identifier repeated after being
        // added (an index past the built-in ones) is skipped.
        if (known >= 0 && known < STANDIN_STATION_COUNT) {
            StandinStation& station = Model.StationInfo[known];
            station.Latitude = loaded.Latitude;
            station.Longitude = loaded.Longitude;
            station.ElevationMetres = loaded.ElevationMetres;
        } else if (known < 0 && Model.StationCount < STANDIN_STATION_CAPACITY) {
            Model.StationInfo[Model.StationCount] = loaded;
            // Added stations have no runways, so runway requests for them get zeros.
            std::memset(&Model.StationInfo[Model.StationCount].Runways, 0, sizeof(StandinRunways));
            ++Model.StationCount;
        }
    }
}

// Rejects non-finite values and positions off the globe, and reports the rejection through the
// result.
bool PlaceAircraft(double latitude, double longitude) {
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90.0 ||
        std::fabs(longitude) > 180.0)
        return false;
    int nearest = 0;
    // No radius limit here: since no distance reaches 1e9, the first station always replaces the
    // start value, and the aircraft always takes its nearest station's weather.
    double best = 1e9;
    for (int i = 0; i < Model.StationCount; ++i) {
        const double d =
            DistanceKm(latitude, longitude, Model.StationInfo[i].Latitude, Model.StationInfo[i].Longitude);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    const StandinStation& near = Model.StationInfo[nearest];
    WeatherBlock& b = Model.AircraftLocal;
    b = Model.Stations[nearest];
    // Gives the block the aircraft's salt, 0x20, in place of the copied station's salt, and the
    // station's identifier and elevation at the aircraft's own position.
    FillReserved(b, 0x20);
    SetIdentity(b, reinterpret_cast<const uint8_t*>(near.Icao), latitude, longitude, near.ElevationMetres);
    Stamp(b);
    return true;
}

// The list's columns are plain: the feed quotes nothing and its reports hold no comma.
// Returns the number of fields, at most maxFields, each a [start, end) within the line.
int SplitFields(const char* line, size_t length, size_t* starts, size_t* ends, int maxFields) {
    // The loop runs up to i == length, so the last field ends at the line's end. An empty line
    // gives one empty field, "a,,b" gives three, and fields beyond maxFields are dropped.
    int count = 0;
    size_t start = 0;
    for (size_t i = 0; i <= length && count < maxFields; ++i) {
        if (i == length || line[i] == ',') {
            starts[count] = start;
            ends[count] = i;
            ++count;
            start = i + 1;
        }
    }
    return count;
}

// Matches only when the lengths are equal as well, so "latitude" does not match "latitude_deg".
bool FieldIs(const char* line, size_t start, size_t end, const char* name) {
    const size_t n = std::strlen(name);
    return end - start == n && std::memcmp(line + start, name, n) == 0;
}

// A decimal number of at most 31 characters filling the whole field.
bool ReadNumber(const char* line, size_t start, size_t end, double lowest, double highest, double* value) {
    // Room for 31 characters and the terminator; a longer field is rejected.
    char text[32];
    const size_t n = end - start;
    if (n == 0 || n >= sizeof text) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = line[start + i];
        // Allowing only digits, signs and points keeps spaces, exponents, hex and words such as
        // inf away from strtod.
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.')) return false;
        text[i] = c;
    }
    text[n] = '\0';
    char* stop = nullptr;
    const double parsed = std::strtod(text, &stop);
    // strtod must consume the whole text, so "12.5.3" or a lone "-" is rejected. The range bounds
    // are inclusive.
    if (stop != text + n || !std::isfinite(parsed) || parsed < lowest || parsed > highest) return false;
    *value = parsed;
    return true;
}

// Three or four capital letters and digits, as identifiers are written.
bool ReadIdentifier(const char* line, size_t start, size_t end, char icao[4]) {
    const size_t n = end - start;
    if (n < 3 || n > 4) return false;
    // Zero-filled first, so a three-letter identifier ends in a zero byte, in the same form as W55
    // in the built-in table.
    std::memset(icao, 0, 4);
    for (size_t i = 0; i < n; ++i) {
        const char c = line[start + i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
        icao[i] = c;
    }
    return true;
}

// The first three columns are required for a header to count; elevation may be missing.
constexpr const char* STATION_COLUMNS[4] = {"station_id", "latitude", "longitude", "elevation_m"};
// A line is split into at most this many fields, so a column past the 64th cannot be found.
constexpr int MAX_FIELDS = 64;

// Records the first field carrying each name, or -1 when there is none.
void TakeHeader(StandinStationTable& table, const char* line, size_t length) {
    size_t starts[MAX_FIELDS], ends[MAX_FIELDS];
    const int fields = SplitFields(line, length, starts, ends, MAX_FIELDS);
    for (int c = 0; c < 4; ++c) {
        table.Columns[c] = -1;
        for (int f = 0; f < fields; ++f)
            if (FieldIs(line, starts[f], ends[f], STATION_COLUMNS[c])) {
                table.Columns[c] = f;
                break;
            }
    }
    // A header lacking a required column leaves HeaderSeen false, so later lines are still scanned
    // for a header.
    table.HeaderSeen = table.Columns[0] >= 0 && table.Columns[1] >= 0 && table.Columns[2] >= 0;
    table.ColumnCount = fields;
}

void TakeReport(StandinStationTable& table, const char* line, size_t length) {
    size_t starts[MAX_FIELDS], ends[MAX_FIELDS];
    const int fields = SplitFields(line, length, starts, ends, MAX_FIELDS);
    StandinStation station{};
    double latitude = 0, longitude = 0, elevation = 0;
    // A short line, whose required column lies past its last field, is malformed. The
    // short-circuit keeps the field arrays from being read at that index.
    bool ok = true;
    for (int c = 0; c < 4; ++c)
        if (table.Columns[c] >= fields) ok = false;
    ok = ok && ReadIdentifier(line, starts[table.Columns[0]], ends[table.Columns[0]], station.Icao) &&
         ReadNumber(line, starts[table.Columns[1]], ends[table.Columns[1]], -90.0, 90.0, &latitude) &&
         ReadNumber(line, starts[table.Columns[2]], ends[table.Columns[2]], -180.0, 180.0, &longitude);
    const int e = table.Columns[3];
    // Elevation counts as absent when there is no such column or the field is empty; the station
    // then gets 0 m.
    const bool noElevation = e < 0 || (ok && starts[e] == ends[e]);
    // Below the Dead Sea shore or above the highest airfields is no station's elevation.
    if (ok && !noElevation) ok = ReadNumber(line, starts[e], ends[e], -500.0, 9000.0, &elevation);
    // Checks run in order: a malformed line is counted as such, even when it repeats an identifier
    // or the table is full.
    if (!ok) {
        ++table.Malformed;
        return;
    }
    // The first report for an identifier wins; later ones are only counted.
    for (int k = 0; k < table.Count; ++k)
        if (std::memcmp(table.Stations[k].Icao, station.Icao, 4) == 0) {
            ++table.Repeated;
            return;
        }
    if (table.Count >= STANDIN_LOADED_CAPACITY) {
        ++table.OverCapacity;
        return;
    }
    if (noElevation) ++table.WithoutElevation;
    station.Latitude = latitude;
    station.Longitude = longitude;
    // Rounded to whole metres. For example, 131.6 becomes 132.
    station.ElevationMetres = static_cast<int32_t>(std::lround(elevation));
    table.Stations[table.Count++] = station;
}

}  // namespace

// Resets the counters and the header state as well, so a table can be reloaded from scratch.
void StationTableClear(StandinStationTable& table) {
    table.Count = 0;
    table.Malformed = table.Repeated = table.OverCapacity = table.WithoutElevation = 0;
    table.HeaderSeen = false;
    table.ColumnCount = 0;
    for (int& c : table.Columns) c = -1;
}

void StationTableTakeLine(StandinStationTable& table, const char* line, size_t length) {
    // Drops one carriage return, so lines ending in CR LF read the same as lines ending in LF.
    if (length > 0 && line[length - 1] == '\r') --length;
    if (!table.HeaderSeen) {
        // The feed's status lines come first; the header names the columns.
        if (length >= 9 && std::memcmp(line, "raw_text,", 9) == 0) TakeHeader(table, line, length);
        return;
    }
    // Once the header is seen, blank lines are skipped without being counted.
    if (length == 0) return;
    // Checked only after the header, so a long header is still split, up to MAX_FIELDS fields.
    if (length >= STANDIN_STATION_LINE_CAPACITY) {
        ++table.Malformed;
        return;
    }
    TakeReport(table, line, length);
}

bool StationTableLoadText(StandinStationTable& table, const char* text, size_t length) {
    StationTableClear(table);
    size_t start = 0;
    // Splits on line feeds. Each line ended by a line feed is passed on, even an empty one, and
    // the piece after the last line feed only when it is not empty. For example, "a\nb\n" passes
    // "a" and "b".
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || text[i] == '\n') {
            if (i > start || i < length) StationTableTakeLine(table, text + start, i - start);
            start = i + 1;
        }
    }
    return table.HeaderSeen;
}

bool StationTableLoadFile(StandinStationTable& table, const char* path) {
    StationTableClear(table);
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    // Holds up to STANDIN_STATION_LINE_CAPACITY characters and the terminator. A line that long,
    // with its line feed, does not fit, so it takes the overlong path below.
    static char line[STANDIN_STATION_LINE_CAPACITY + 1];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        size_t length = std::strlen(line);  // a NUL inside the line only shortens it
        if (length > 0 && line[length - 1] == '\n') {
            StationTableTakeLine(table, line, length - 1);
            continue;
        }
        // A last line without a line feed is passed on as it stands.
        if (std::feof(file)) {
            StationTableTakeLine(table, line, length);
            break;
        }
        // Longer than the buffer: the rest of it goes unread, the line counts as malformed.
        int c = 0;
        // Reads the rest of the overlong line up to its line feed, so the next fgets starts on a
        // fresh line.
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
        }
        // Before the header, an overlong line is dropped without being counted.
        if (table.HeaderSeen) ++table.Malformed;
    }
    // Read errors are checked before the file is closed; the load succeeds only with no error and
    // a header found.
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read && table.HeaderSeen;
}

// clang-format off
const StandinStation STANDIN_STATIONS[STANDIN_STATION_COUNT] = {
    // identifier          latitude   longitude  elev m   departures               arrivals
    {{'E', 'G', 'L', 'L'},  51.4775,    -0.4614,   25, {{{27, D_R}, {27, D_L}},   {{27, D_L}, {27, D_R}}}},
    {{'K', 'J', 'F', 'K'},  40.6398,   -73.7789,    4, {{{31, D_L}, {22, D_R}},   {{31, D_R}, {22, D_L}}}},
    {{'K', 'S', 'E', 'A'},  47.4490,  -122.3093,  132, {{{16, D_L}, {16, D_C}},   {{16, D_R}, {16, D_C}}}},
    {{'K', 'L', 'A', 'X'},  33.9425,  -118.4081,   38, {{{24, D_L}, {25, D_R}},   {{24, D_R}, {25, D_L}}}},
    {{'L', 'F', 'P', 'G'},  49.0097,     2.5478,  119, {{{26, D_R}, {27, D_L}},   {{26, D_L}, {27, D_R}}}},
    {{'E', 'D', 'D', 'F'},  50.0333,     8.5706,  111, {{{18, D_NONE}, {25, D_C}}, {{25, D_L}, {25, D_R}}}},
    {{'R', 'J', 'T', 'T'},  35.5523,   139.7798,    6, {{{34, D_R}, {5, D_NONE}},  {{34, D_L}, {22, D_NONE}}}},
    {{'Y', 'S', 'S', 'Y'}, -33.9461,   151.1772,    6, {{{16, D_L}, {16, D_R}},   {{16, D_R}, {16, D_L}}}},
    {{'L', 'S', 'Z', 'H'},  47.4647,     8.5492,  432, {{{28, D_NONE}, {16, D_NONE}}, {{14, D_NONE}, {0, 0}}}},
    {{'K', 'D', 'E', 'N'},  39.8617,  -104.6731, 1656, {{{34, D_L}, {25, D_NONE}}, {{35, D_R}, {35, D_L}}}},
    {{'F', 'A', 'O', 'R'}, -26.1392,    28.2460, 1694, {{{3, D_L}, {0, 0}},       {{3, D_R}, {0, 0}}}},
    // A seaplane base: a three-letter identifier, water lanes named by compass point.
    {{'W', '5', '5', '\0'}, 47.6290,  -122.3390,    4, {{{RWY_N, D_W}, {RWY_S, D_W}}, {{RWY_NW, D_W}, {RWY_SE, D_W}}}},
};
// clang-format on

int FindStation(const uint8_t* icao) {
    // Linear search over the built-in stations, then the loaded ones. The first match of all four
    // bytes wins, so a three-letter identifier must carry its zero byte.
    for (int i = 0; i < Model.StationCount; ++i) {
        if (std::memcmp(Model.StationInfo[i].Icao, icao, 4) == 0) return i;
    }
    return -1;
}

WeatherBlock* SourceForIcao(const uint8_t* icao) {
    // GLOB is checked first; an unknown identifier gives null.
    if (IcaoIsGlob(icao)) return &Model.Global;
    const int station = FindStation(icao);
    return station >= 0 ? &Model.Stations[station] : nullptr;
}

void ModelPublish(ModuleSpace& space) {
    // The flag decides which block the aircraft sees.
    const WeatherBlock& aircraft = Model.AircraftOnGlobal ? Model.Global : Model.AircraftLocal;
    std::memcpy(space.Bytes + AREA_AIRCRAFT_WEATHER, aircraft.Bytes, WEATHER_BLOCK_SIZE);
    WeatherBlock requested;
    // The answer is rebuilt from the stored request at every publish, so a write-back to a station
    // shows in the next publish without a new request.
    BuildRequestedWeather(requested);
    std::memcpy(space.Bytes + AREA_REQUESTED_WEATHER, requested.Bytes, WEATHER_BLOCK_SIZE);
}

void ModelReset(ModuleSpace& space, const StandinOptions& options) {
    // Clears every counter, request and flag along with the blocks, so nothing survives a reset
    // except what the options give.
    std::memset(&Model, 0, sizeof Model);
    std::memset(space.Bytes, 0, sizeof space.Bytes);
    Model.NextStamp = 1;
    // A seed of 0 becomes 1, because the xorshift generator would stay at zero.
    Model.RandomState = options.Seed != 0 ? options.Seed : 1;
    Model.TickIntervalMs = options.TickIntervalMs;
    Model.AircraftOnGlobal = options.AircraftOnGlobal;

    Model.LastWriteBack = -1;
    for (int i = 0; i < STANDIN_STATION_COUNT; ++i) Model.StationInfo[i] = STANDIN_STATIONS[i];
    Model.StationCount = STANDIN_STATION_COUNT;
    // Loaded stations are merged before any weather is built, so moved built-in stations are built
    // at their loaded elevations.
    if (options.LoadedStations != nullptr) AddLoadedStations(*options.LoadedStations);

    BuildWeather(Model.Global, GLOB_ICAO, 0.0, 0.0, 0, GLOBAL_WEATHER, 0);
    // Stamps follow the build order. Without loaded stations, the global block takes 1, the twelve
    // stations 2 to 13, and the aircraft block 14.
    for (int i = 0; i < STANDIN_STATION_COUNT; ++i) BuildStation(i, STATION_WEATHER[i]);
    // Added stations start with the fair situation.
    for (int i = STANDIN_STATION_COUNT; i < Model.StationCount; ++i) BuildStation(i, FAIR_WEATHER);
    const StandinStation& near = Model.StationInfo[AIRCRAFT_NEAR_STATION];
    BuildWeather(Model.AircraftLocal, reinterpret_cast<const uint8_t*>(near.Icao), AIRCRAFT_LATITUDE,
                 AIRCRAFT_LONGITUDE, near.ElevationMetres, STATION_WEATHER[AIRCRAFT_NEAR_STATION], 0x20);
    // An invalid position given in the options is ignored, leaving the aircraft at its start.
    if (options.AircraftPlaced) PlaceAircraft(options.AircraftLatitude, options.AircraftLongitude);
    ModelPublish(space);
}

bool ModelPlaceAircraft(ModuleSpace& space, double latitude, double longitude) {
    // Nothing is published when the position is rejected.
    if (!PlaceAircraft(latitude, longitude)) return false;
    ModelPublish(space);
    return true;
}

void ModelOnWrite(ModuleSpace& space, uint32_t offset, uint32_t size, void* /*context*/) {
    // Each handler runs when the write overlaps its field, so one wide write can start several of
    // them, in this order. The space is then published every time.
    if (Touches(offset, size, AREA_STATION_REQUEST + SRQ_ICAO, 4)) TakeStationRequest(space);
    if (Touches(offset, size, AREA_RUNWAY_REPLY, 4)) AnswerRunwayRequest(space);
    if (Touches(offset, size, AREA_WEATHER_COMMAND, 2)) TakeCommand(space);
    ModelPublish(space);
}

// Moves the local block a small random step, whether or not the aircraft currently uses the global
// block.
void ModelChangeAircraftWeather(ModuleSpace& space) {
    WeatherBlock& b = Model.AircraftLocal;
    PressureRecord pressure = LoadPressureRecord(b.Bytes + OFS_PRESSURE);
    // QNH moves by up to 5 sixteenths, about 0.3 mb.
    pressure.Qnh = ClampU16(pressure.Qnh + RandomStep(5));
    StorePressureRecord(b.Bytes + OFS_PRESSURE, pressure);

    if (BlockWindCount(b) > 0) {
        WindLayer wind = LoadWindLayer(WindAt(b, 0));
        // Up to 12 degrees in circle units. Division truncates toward zero, so 12 gives 2184 and
        // -12 gives -2184; the 16-bit cast wraps past north.
        wind.Direction = static_cast<uint16_t>(wind.Direction + RandomStep(12) * 65536 / 360);
        const int32_t speed = wind.Speed + RandomStep(2);
        // Speed moves by up to 2 and is held within 0 to 60.
        wind.Speed = ClampU16(speed < 0 ? 0 : (speed > 60 ? 60 : speed));
        StoreWindLayer(WindAt(b, 0), wind);
    }
    if (BlockTemperatureCount(b) > 0) {
        TemperatureLayer t = LoadTemperatureLayer(TemperatureAt(b, 0));
        t.Day = ClampI16(t.Day + RandomStep(1));
        // The dew point is pulled down so it never exceeds the new temperature.
        if (t.DewPoint > t.Day) t.DewPoint = t.Day;
        StoreTemperatureLayer(TemperatureAt(b, 0), t);
    }
    if (BlockCloudCount(b) > 0) {
        CloudLayer c = LoadCloudLayer(CloudAt(b, 0));
        const int32_t base = c.LowerAltitude + RandomStep(30);
        // The base moves by up to 30 m. A step that would leave it at 0 or below, or within 100 m
        // of the top, is skipped.
        if (base > 0 && base + 100 < c.UpperAltitude) c.LowerAltitude = static_cast<uint16_t>(base);
        StoreCloudLayer(CloudAt(b, 0), c);
    }
    Stamp(b);
    ModelPublish(space);
}

bool ModelTick(ModuleSpace& space, uint32_t nowMs) {
    // The first call only records the time, so the first change comes a full interval later.
    if (!Model.TickStarted) {
        Model.TickStarted = true;
        Model.LastTickMs = nowMs;
        return false;
    }
    // An interval of 0 turns changes off. Unsigned subtraction keeps working when the millisecond
    // counter wraps; for example, 4294967000 to 200 is 496 ms.
    if (Model.TickIntervalMs == 0 || nowMs - Model.LastTickMs < Model.TickIntervalMs) return false;
    // The time is recorded before the global check, so switching back to local weather does not
    // fire a change at once.
    Model.LastTickMs = nowMs;
    // While the global weather is in force at the aircraft, it changes only by commands.
    if (Model.AircraftOnGlobal) return false;
    ModelChangeAircraftWeather(space);
    return true;
}

void ModelNudgeFirstLayers(ModuleSpace& space, uint32_t listMask) {
    // Acts on whichever block is in force at the aircraft, so the change shows in the published
    // weather.
    WeatherBlock& b = Model.AircraftOnGlobal ? Model.Global : Model.AircraftLocal;
    // One byte per list, flipped back and forth so the weather stays plausible.
    struct Nudge {
        ListKind List;
        uint32_t Offset;
        uint8_t Bits;
    };
    static const Nudge NUDGES[] = {
        {LIST_VISIBILITY, OFS_BASE_VISIBILITY + VIS_RANGE, 0x10},  // the range, by 0.16 sm
        {LIST_PRESSURE, OFS_PRESSURE + PRS_QNH, 0x10},             // QNH, by 1 mb
        {LIST_TEMPERATURE, OFS_TEMPERATURES + TMP_DAY, 0x01},      // the day's temperature, by 1 C
        {LIST_STATION, OFS_ELEVATION + 2, 0x01},                   // the elevation, by 1 m
        {LIST_CLOUD, OFS_CLOUDS + CLD_COVER, 0x01},                // the cover, by an eighth
        {LIST_WINDS, OFS_WINDS + WND_SPEED, 0x01},                 // the speed, by 1 kn
    };
    for (const Nudge& n : NUDGES)
        if (listMask & (1u << n.List)) b.Bytes[n.Offset] ^= n.Bits;
    Stamp(b);
    ModelPublish(space);
}

bool ModelNudgeTick(ModuleSpace& space, uint32_t nowMs) {
    // While nudging is off, the time keeps moving forward, so the first nudge comes a full
    // STANDIN_NUDGE_MS after a mask is set.
    if (Model.NudgeListMask == 0) {
        Model.LastNudgeMs = nowMs;
        return false;
    }
    if (nowMs - Model.LastNudgeMs < STANDIN_NUDGE_MS) return false;
    Model.LastNudgeMs = nowMs;
    ModelNudgeFirstLayers(space, Model.NudgeListMask);
    return true;
}

// Publishes at once, so the space shows the chosen block without waiting for a write.
void ModelSetAircraftOnGlobal(ModuleSpace& space, bool onGlobal) {
    Model.AircraftOnGlobal = onGlobal;
    ModelPublish(space);
}
