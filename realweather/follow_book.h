// The follow cycle's bookkeeping: for each station it has set, the time and a hash of the text
// of the report written and a hash of the weather written, so that the next cycle writes only
// what is new and leaves alone a station whose weather the user has changed by hand since (until
// a new report for it arrives); and the counts of a cycle for the status line ("37 stations
// set, 4 unknown").
//
// A new report is a newer one, or one of the same time whose text differs: a correction (COR)
// keeps the observation's time. A correction is written even over the user's own weather, as a
// newer report is: it is the service's word the user has not seen yet. The same report again
// never overwrites the user's weather.
#pragma once

#include <cstddef>
#include <cstdint>

#include "weather/weather_block.h"

// Stations remembered; when full, the one whose report is oldest is forgotten (it is written
// again, as new, when it comes back).
constexpr int32_t FOLLOW_BOOK_CAPACITY = 1024;

struct FollowEntry {
    uint32_t Station;     // StationKey
    int64_t ReportTime;   // of the report last written, UTC seconds
    uint64_t ReportHash;  // FollowReportHash of its text
    uint64_t BodyHash;    // FollowBodyHash of the body as written
};

struct FollowBook {
    int32_t Count;
    FollowEntry Entries[FOLLOW_BOOK_CAPACITY];
};

enum FollowDecision : uint8_t {
    FOLLOW_WRITE = 0,       // not written before, or a new report (newer, or a correction)
    FOLLOW_UP_TO_DATE = 1,  // this report was written and the weather is still as written
    FOLLOW_KEEP_USER = 2,   // this report was written, but the weather was changed since: kept
};

void FollowBookClear(FollowBook* book);

// A hash of a block's body (the WEATHER_BODY_SIZE bytes from WEATHER_BODY_OFFSET) without its
// time stamp, which the module sets anew whenever weather is written.
uint64_t FollowBodyHash(const uint8_t* body);

// A hash of a report's text: at most capacity characters, up to its terminating 0.
uint64_t FollowReportHash(const char* text, size_t capacity);

// What to do with a station's report: station is its 4 characters, reportTime the report's
// time, reportHash FollowReportHash of its text, currentBody the station's body as the
// simulator has it now (nullptr when unknown: then only the report decides).
FollowDecision FollowDecide(const FollowBook& book, const char* station, int64_t reportTime,
                            uint64_t reportHash, const uint8_t* currentBody);

// The simulator took a report's weather for a station: writtenBody is the body sent. (A module
// that changed a byte of what it is given would make the station look changed by hand.)
void FollowRecordWrite(FollowBook* book, const char* station, int64_t reportTime, uint64_t reportHash,
                       const uint8_t* writtenBody);

// ---- The counts of one cycle ---------------------------------------------------------

// The caller adds up the decisions: Set once the simulator took the write (a station it refuses
// counts as Unknown instead).
struct FollowCounts {
    int32_t Set;       // written in this cycle
    int32_t UpToDate;  // already had this report
    int32_t Kept;      // changed by hand: left as the user made it
    int32_t NoReport;  // asked for, but no report (or none recent) came
    int32_t Unknown;   // the simulator does not know the station
    int32_t TooOld;    // reports in the answers too old to use (a source that lags, a wrong clock)
    int32_t Ahead;     // reports dated too far after the computer's clock (a clock set back)
    // Stations at or beyond NotAskedBeyondNm from the aircraft may not have been asked (the
    // service's cap on an answer, or no room left for more).
    bool SomeNotAsked;
    int32_t NotAskedBeyondNm;
};

// "37 stations set, 5 up to date, 2 kept as edited, 3 without a report, 4 unknown, 6 reports
// too old, 2 reports ahead of the clock, some beyond 180 nm not asked": the number set always,
// the others when not 0. False (out empty) when out is too small.
bool FollowStatusText(const FollowCounts& counts, char* out, size_t outSize);
