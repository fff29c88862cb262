/*
 * Queues every kind of batch the program sends the module, through LinkRead and LinkWrite into the
 * process-wide Exchange state; nothing is exchanged until the caller runs LinkProcess. A refresh
 * reads the block of the area chosen by Exchange.SourceMode into CurrentBlock and, for
 * station-like modes, resends the stored station request. The write-back sends CurrentBlock's
 * body, then its command word.
 */
#include "weather/exchange.h"

#include <cstring>

#include "common/byte_order.h"
#include "link/request_batch.h"

ExchangeState Exchange;

void QueueRefreshRequests(WeatherMode currentMode) {
    // No weather and not connected leave the source mode as it was, so a later refresh reads the
    // area last shown.
    if (currentMode != MODE_NO_WEATHER && currentMode != MODE_NOT_CONNECTED)
        Exchange.SourceMode = currentMode;
    // Runway codes belong to a station shown now; anything else must not show stale ones.
    if (currentMode != MODE_STATION)
        std::memset(Exchange.Runways.Bytes + RWY_DEPARTURE, 0, RUNWAY_CODES_SIZE);
    const uint32_t area =
        Exchange.SourceMode == MODE_AIRCRAFT ? AREA_AIRCRAFT_WEATHER : AREA_REQUESTED_WEATHER;
    LinkRead(area, WEATHER_BLOCK_SIZE, Exchange.CurrentBlock.Bytes);
    if (currentMode == MODE_GLOBAL || currentMode == MODE_STATION || currentMode == MODE_LOCATION)
        QueueStationRequest(Exchange.Request);
    if (currentMode == MODE_STATION) {
        QueueRunwayRequest(Exchange.Request);
        LinkRead(AREA_RUNWAY_REPLY, RUNWAY_REPLY_SIZE, Exchange.Runways.Bytes + RWY_ICAO);
    }
}

void QueueStationRequest(StationRequest& request) {
    // Zeroing the word changes the caller's record, which is why the request is not const.
    StoreU32(request.Bytes + SRQ_REQUEST_WORD, 0);
    LinkWrite(AREA_STATION_REQUEST, STATION_REQUEST_SIZE, request.Bytes);
}

void QueueRunwayRequest(const StationRequest& request) {
    StoreU32(Exchange.Runways.Bytes + RWY_REQUEST_WORD, 0);
    // The reply read in a refresh lands on these same bytes and overwrites the identifier.
    std::memcpy(Exchange.Runways.Bytes + RWY_ICAO, request.Bytes + SRQ_ICAO, 4);
    LinkWrite(AREA_RUNWAY_REQUEST, RUNWAY_REQUEST_SIZE, Exchange.Runways.Bytes);
}

void QueueWriteBack(const WeatherBlock& block) {
    // The body is queued before the command, so the module has it when command 1 arrives.
    LinkWrite(AREA_WEATHER_BODY, WEATHER_BODY_SIZE, block.Bytes + WEATHER_BODY_OFFSET);
    uint8_t command[2];
    StoreU16(command, COMMAND_WRITE_BACK);
    LinkWrite(AREA_WEATHER_COMMAND, sizeof command, command);
}

// Clear All and Global: the command word, the word 0 at 0xC80C, then the finishing command.
static void QueueCommandSequence(uint16_t first) {
    uint8_t word[2];
    StoreU16(word, first);
    LinkWrite(AREA_WEATHER_COMMAND, sizeof word, word);
    StoreU16(word, 0);
    LinkWrite(AREA_COMMAND_WORD, sizeof word, word);
    StoreU16(word, COMMAND_FINISH);
    LinkWrite(AREA_WEATHER_COMMAND, sizeof word, word);
}

void QueueClearAll() { QueueCommandSequence(COMMAND_CLEAR_ALL); }

void QueueGlobal() { QueueCommandSequence(COMMAND_GLOBAL); }
