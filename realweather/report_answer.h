// Reading a weather service's answer: the body of a reply, one report a line, walked as
// untrusted bytes (it may be garbage, an HTML error page, cut short, hold NULs, CR LF or
// very long lines). Each line that decodes as a report of a named station at a known time
// goes into a fixed-size table that keeps the newest report per station; everything else
// is counted and skipped. Reports are decoded by MetarDecode; nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "weather/metar.h"

constexpr int32_t REPORT_ANSWER_CAP = 400;  // what one call of the service returns at most
// The reports of a whole cycle: an area at the cap is asked again in parts (area_plan.h).
constexpr int32_t REPORT_TABLE_CAPACITY = 1600;
constexpr int32_t REPORT_INDEX_SIZE = 4096;           // a power of two, over twice the capacity
constexpr int64_t REPORT_MAX_AGE_SECONDS = 3 * 3600;  // older reports no longer describe the weather
// A report dated after the reference by up to this much is still taken, so that a clock a
// little slow does not lose every report.
constexpr int64_t REPORT_MAX_AHEAD_SECONDS = 3600;
// A line longer than this is no report (real ones stay under 300 characters); it is skipped
// without being decoded.
constexpr size_t REPORT_TEXT_SIZE = 512;
constexpr size_t REPORT_LINE_LIMIT = REPORT_TEXT_SIZE - 1;

struct FetchedReport {
    int64_t Time;                 // when it was issued, UTC seconds since 1970
    char Text[REPORT_TEXT_SIZE];  // the line, trimmed, without a METAR or SPECI word; 0-terminated
    MetarReport Report;           // Report.Station names the station
};

// The newest report per station. Start it with ReportTableClear; answers read into the same
// table merge (several calls of one cycle, the two halves of an area across the 180th
// meridian).
struct ReportTable {
    int32_t Count;
    uint32_t Keys[REPORT_TABLE_CAPACITY];  // the stations, packed
    // An open-addressing index of Keys: entry + 1, 0 for a free slot. Any content is safe: a
    // slot that names no entry of this station is passed over.
    uint16_t Index[REPORT_INDEX_SIZE];
    FetchedReport Reports[REPORT_TABLE_CAPACITY];
};

// What one answer held, line by line. Blank lines are not counted.
struct AnswerReading {
    int32_t Lines;           // lines walked
    int32_t Used;            // reports taken into the table (a new station, or newer than the one held)
    int32_t NotNewer;        // reports of a station the table holds as new or newer
    int32_t TooOld;          // more than REPORT_MAX_AGE_SECONDS before the reference
    int32_t Ahead;           // more than REPORT_MAX_AHEAD_SECONDS after the reference
    int32_t Skipped;         // no report: text, markup, bytes that are no text, a NIL report, a report
                             // without a station or a day and time, a line over REPORT_LINE_LIMIT
    int32_t NoRoom;          // reports of a new station while the table was full
    uint8_t CutLineDropped;  // the body ended inside a line, and that line was not taken
};

void ReportTableClear(ReportTable* table);

// The report held for a station (4 characters, upper case), or nullptr.
const FetchedReport* ReportTableFind(const ReportTable& table, const char* station);

// Reads the body of one answer into the table. reference is the time the reports are
// judged against: now (UTC seconds) for current reports, the time asked for when a past
// time was asked for.
//
// bodyComplete says that the transfer surely delivered the whole body (HttpAnswer's
// BodyComplete: its announced length, the end of a chunked body, or a body ended by the
// close of the connection that ends with a line feed). A body cut short may end inside a line, and the start
// of a report can decode as wrong weather ("15/1" for "15/10", "1" for "10SM"), so a last line without its
// line feed is taken only when the body is complete or the line ends with the report's own '=' end mark;
// otherwise it is dropped (CutLineDropped). Lines before it are whole and are read as usual.
//
// Within one station the newest report wins; at the same time a correction (COR) replaces
// the report it corrects, otherwise the first one read stays.
void ReadReportAnswer(const char* body, size_t length, bool bodyComplete, int64_t reference,
                      ReportTable* table, AnswerReading* reading);

// Whether an answer was no list of reports at all (an error page, garbage): it had lines and
// not one of them was a report, or all it held was a last line dropped as perhaps cut (a
// transfer broken inside its only report is no sign that the station has none). The
// schedule takes that as a failed call. An empty answer is not one: the service had no report.
bool AnswerHeldNoReport(const AnswerReading& reading);

// Drops the reports of stations that were not asked for (identifiers as given to the URL
// builder, either case), keeping the order of the rest.
void ReportTableKeepOnly(ReportTable* table, const char (*ids)[5], int32_t idCount);

// The time of a report's day, hour and minute: of the month before, the month of, or the
// month after the reference, the one nearest to the reference (months that lack the day are
// passed over). False for a day, hour or minute out of range.
bool ResolveReportTime(int32_t day, int32_t hour, int32_t minute, int64_t reference, int64_t* time);
