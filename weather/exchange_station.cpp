// The batches that ask the module for a station's block and read the aircraft's position
// (see exchange.h).
#include <cmath>
#include <cstring>

#include "link/request_batch.h"
#include "weather/exchange.h"

namespace {

// The station request goes back to the source the exchange reads, so that its next refresh
// reads its own. The aircraft's weather lies in another area: nothing to give back then.
void QueueShownRequest() {
    const WeatherMode source = Exchange.SourceMode;
    if (source == MODE_GLOBAL || source == MODE_STATION || source == MODE_LOCATION)
        QueueStationRequest(Exchange.Request);
}

}  // namespace

// The request lies over bytes 4 to 31 of the block read (its identifier and a position of
// 0, 0): a module that has not answered yet shows the block before it under the station's
// identifier, at 0, 0.
StationAnswer AskStation(const uint8_t icao[4], WeatherBlock* block) {
    WeatherBlock before{};
    StationRequest request{};
    std::memcpy(request.Bytes + SRQ_ICAO, icao, 4);
    LinkRead(AREA_REQUESTED_WEATHER, WEATHER_BLOCK_SIZE, before.Bytes);
    QueueStationRequest(request);
    if (LinkProcess() == 0) return STATION_LINK_FAILED;
    LinkRead(AREA_REQUESTED_WEATHER, WEATHER_BLOCK_SIZE, block->Bytes);
    QueueShownRequest();
    if (LinkProcess() == 0) {
        // The module may hold this station's request: a refresh would read it as the shown
        // source's weather. One more try to give the request back.
        QueueShownRequest();
        LinkProcess();
        return STATION_LINK_FAILED;
    }
    if (std::memcmp(BlockIcao(*block), icao, 4) != 0) return STATION_NOT_YET;
    if (BlockTimeStamp(*block) == 0) return STATION_UNKNOWN;
    // Still our request's position: the module has not placed the station yet.
    if (BlockLatitude(*block) == 0.0 && BlockLongitude(*block) == 0.0) return STATION_NOT_YET;
    // The block before, under this station's name: the module re-stamps weather at any
    // time, so the stamp is left out of the compare.
    static_assert(AREA_STATION_REQUEST - AREA_REQUESTED_WEATHER + STATION_REQUEST_SIZE <= OFS_TIMESTAMP,
                  "the compare starts after the request, at or before the stamp");
    constexpr uint32_t AFTER_REQUEST = AREA_STATION_REQUEST - AREA_REQUESTED_WEATHER + STATION_REQUEST_SIZE;
    constexpr uint32_t AFTER_STAMP = OFS_TIMESTAMP + 4;
    const bool sameAsBefore = std::memcmp(BlockIcao(before), icao, 4) != 0 &&
                              std::memcmp(before.Bytes + AFTER_REQUEST, block->Bytes + AFTER_REQUEST,
                                          OFS_TIMESTAMP - AFTER_REQUEST) == 0 &&
                              std::memcmp(before.Bytes + AFTER_STAMP, block->Bytes + AFTER_STAMP,
                                          WEATHER_BLOCK_SIZE - AFTER_STAMP) == 0;
    return sameAsBefore ? STATION_NOT_YET : STATION_ANSWERED;
}

bool ReadAircraftPosition(double* latitude, double* longitude) {
    WeatherBlock aircraft{};
    LinkRead(AREA_AIRCRAFT_WEATHER, WEATHER_BLOCK_SIZE, aircraft.Bytes);
    if (LinkProcess() == 0 || BlockTimeStamp(aircraft) == 0 || IcaoIsGlob(BlockIcao(aircraft))) return false;
    const double lat = BlockLatitude(aircraft), lon = BlockLongitude(aircraft);
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180)
        return false;
    // Exactly 0, 0 is what a block without a place holds.
    if (lat == 0.0 && lon == 0.0) return false;
    *latitude = lat;
    *longitude = lon;
    return true;
}
