// Weather on its way to a source other than the one shown (an opened file, a report naming
// a station). The write spans refreshes: the target is asked for as the Station dialog would,
// and its body is written only after a refresh has read the target's weather, so that the
// target is known to the module and its block is what Undo will give back.
//
//   NONE --file read--> CONFIRMATION --not ready--> CONNECTION
//    |                    |      |    ^                  |
//    |    <--cancelled----+      |    +---connected------+
//    |                           | target asked
//    |                           v
//    +--target asked------> TARGET --target shown--> WRITE --written--> NONE
//                           |    ^                     |
//                      late +----+<----write busy------+  (or target late)
//
//   dropped (another source asked, the link changed, the target missing): back to NONE
//
// A report skips CONFIRMATION: its dialog was the confirmation. Every move is a row of
// PENDING_TRANSITIONS; an event a phase has no row for leaves it where it is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/weather_write.h"
#include "editing/keep_dialogs.h"
#include "weather/metar.h"
#include "weather/weather_block.h"
#include "weather/weather_file.h"

constexpr int32_t PENDING_REFRESH_LIMIT = 3;  // refreshes a target's weather may take to arrive
constexpr size_t KEEP_FILE_NAME_SIZE = 256;

enum PendingPhase : int32_t {
    PENDING_NONE = 0,
    PENDING_CONNECTION = 1,    // a file read well waits for a connection to be confirmed
    PENDING_CONFIRMATION = 2,  // connected: its confirmation comes once the message loop runs
    PENDING_TARGET = 3,        // confirmed and the target requested: waiting for its weather
    PENDING_WRITE = 4,         // the target's weather is shown: the write comes next
};

enum PendingEvent : int32_t {
    PENDING_FILE_READ,     // a weather file read well
    PENDING_NOT_READY,     // its confirmation found no connection, or a dialog up
    PENDING_CONNECTED,     // a refresh found the connection
    PENDING_CANCELLED,     // the confirmation's Cancel
    PENDING_TARGET_ASKED,  // confirmed (or a report's OK): the target requested
    PENDING_TARGET_LATE,   // a refresh without the target's weather, within the limit
    PENDING_TARGET_SHOWN,  // a refresh showed the target's weather: the write is posted
    PENDING_WRITE_BUSY,    // the posted write found a dialog up: watched again
    PENDING_DROPPED,       // another source asked, the link changed, the target missing
    PENDING_WRITTEN,       // written (or refused by the module)
};

struct PendingTransition {
    PendingPhase From;
    PendingEvent Event;
    PendingPhase To;
};
extern const PendingTransition PENDING_TRANSITIONS[];
extern const size_t PENDING_TRANSITION_COUNT;
// The phase after the event; the same phase for an event it has no row for.
PendingPhase PendingNext(PendingPhase from, PendingEvent event);

enum PendingKind : int32_t { PENDING_FILE = 0, PENDING_METAR = 1 };

struct PendingApply {
    PendingPhase Phase = PENDING_NONE;
    PendingKind Kind = PENDING_FILE;
    WeatherBlock FileBlock{};  // PENDING_FILE: bytes 8 to 1023 from the file
    WeatherFileSource FileSource{};
    MetarReport Report{};  // PENDING_METAR
    ReportAddition Addition{};
    uint8_t Target[4] = {};
    char FileName[KEEP_FILE_NAME_SIZE] = {};  // the file's name without its folder
    int32_t Refreshes = 0;                    // refreshes since the target was asked for
    ConnectionMark Connection;                // taken before the user's dialog
};
extern PendingApply Pending;

// A file read well: confirmed now when connected, else once connected.
void BeginPendingFile(const WeatherBlock& block, const WeatherFileSource& source, const char* fileName);
// A report confirmed in its dialog, for the station it names.
void BeginPendingReport(const MetarReport& report, const uint8_t target[4], const ConnectionMark& connection,
                        const ReportAddition& addition = {});
// After every refresh.
void PendingRefreshed();
// IDM_KEEP_CONTINUE: the confirmation or the write, from the message loop.
void PendingContinue();
