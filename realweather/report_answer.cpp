// Reading a weather service's answer (see report_answer.h).
#include "realweather/report_answer.h"

#include <cstring>

#include "common/char_class.h"
#include "realweather/station_id.h"
#include "realweather/utc_time.h"

namespace {

// Real reports are printable ASCII; anything else marks binary garbage or markup in
// another encoding, and a NUL would end the decoder's reading early.
bool IsReportText(const char* text, size_t length) {
    // Tab is the only control byte a line may hold; any other byte below 0x20, DEL, or any byte
    // above 0x7E rejects the whole line before it reaches the decoder.
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t') || c > 0x7E) return false;
    }
    return true;
}

// The index slot of a station: its own, or the free (or stale) one where it would go.
int32_t IndexSlot(const ReportTable& table, uint32_t key) {
    // A power of two lets the probe wrap with a mask. More than twice the capacity keeps the index
    // under half full, so a free slot always exists and the endless loop below always ends.
    static_assert((REPORT_INDEX_SIZE & (REPORT_INDEX_SIZE - 1)) == 0 &&
                  REPORT_INDEX_SIZE > 2 * REPORT_TABLE_CAPACITY);
    uint32_t slot = (key * 2654435761u) >> 22;  // the top 10 bits
    for (;;) {
        // Index stores entry + 1, so a zero slot becomes -1. A slot naming an entry at or beyond
        // Count is treated as free too, which makes stale index content left over after Count
        // shrinks harmless.
        const int32_t entry = table.Index[slot] - 1;
        // The probe stops at the station's own slot or at the first slot naming no live entry.
        // Only slots holding another live station are stepped over.
        if (entry < 0 || entry >= table.Count || table.Keys[entry] == key) return static_cast<int32_t>(slot);
        slot = (slot + 1) & (REPORT_INDEX_SIZE - 1);
    }
}

// The entry of a station, or -1.
int32_t FindStation(const ReportTable& table, uint32_t key) {
    // IndexSlot may return a free slot, so the entry is checked again before it is taken as a
    // match.
    const int32_t entry = table.Index[IndexSlot(table, key)] - 1;
    return entry >= 0 && entry < table.Count && table.Keys[entry] == key ? entry : -1;
}

bool StartsWithWord(const char* text, size_t length, const char* word) {
    const size_t n = std::strlen(word);
    // The word must be followed by a blank. Requiring length > n keeps text[n] inside the line and
    // refuses a line that is the bare word alone. Only the line is upper-cased, so word must be
    // given in upper case.
    if (length <= n || (text[n] != ' ' && text[n] != '\t')) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        if (c != word[i]) return false;
    }
    return true;
}

// The month before, the month of and the month after a reference time: where a report's day
// can lie. Worked out once per answer.
struct NearMonths {
    int64_t Start[3];  // 00:00 on the 1st
    int32_t Days[3];
};

// Months wrap across years. For a reference in January, k = 0 gives December of the year before
// and k = 2 gives February.
NearMonths NearMonthsOf(int64_t reference) {
    const UtcDate now = UtcDateFromUnix(reference);
    NearMonths months{};
    for (int32_t k = 0; k < 3; ++k) {
        int32_t year = now.Year;
        int32_t month = now.Month + k - 1;
        if (month < 1) month += 12, --year;
        if (month > 12) month -= 12, ++year;
        months.Start[k] = UnixFromUtcDate(UtcDate{year, month, 1, 0, 0, 0});
        months.Days[k] = DaysInMonth(year, month);
    }
    return months;
}

// Each candidate is the same day and time in one of the three months, and the one closest to the
// reference wins. For a reference of 1 March 00:30, day 28 at 23:50 resolves to 28 February, 40
// minutes back, not to 28 March. On equal distance the strict < keeps the earlier month.
bool ResolveInMonths(const NearMonths& months, int32_t day, int32_t hour, int32_t minute, int64_t reference,
                     int64_t* time) {
    if (day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
    bool found = false;
    int64_t best = 0, bestDistance = 0;
    for (int32_t k = 0; k < 3; ++k) {
        if (day > months.Days[k]) continue;  // no 31 September
        // The day term is widened to 64 bits; the hour and minute terms stay small enough for 32
        // bits.
        const int64_t candidate = months.Start[k] + int64_t{day - 1} * 86400 + hour * 3600 + minute * 60;
        const int64_t distance = candidate > reference ? candidate - reference : reference - candidate;
        if (!found || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
            found = true;
        }
    }
    if (found) *time = best;
    return found;
}

// Takes one whole, trimmed, non-empty line.
void ReadLine(const char* line, size_t length, int64_t reference, const NearMonths& months,
              ReportTable* table, AnswerReading* reading) {
    // The length bound is what lets the memcpy into Text further down fit with its terminator.
    if (length > REPORT_LINE_LIMIT || !IsReportText(line, length)) {
        ++reading->Skipped;
        return;
    }
    // Decoded straight into the free slot, so a report is copied only when it replaces one.
    const bool full = table->Count >= REPORT_TABLE_CAPACITY;
    static_assert(REPORT_TABLE_CAPACITY >= 1);
    FetchedReport scratchSlot;  // used only while the table is full
    // With room, the line is decoded straight into Reports[Count], which lies outside Count until
    // the insert at the end. A line rejected on the way leaves only unseen bytes there. When the
    // table is full, only a replacement of a held station can still be taken, so a local slot is
    // used.
    FetchedReport& candidate = full ? scratchSlot : table->Reports[table->Count];
    MetarReport& report = candidate.Report;
    if (MetarDecode(line, length, &report) == 0 || report.Station[0] == 0 || !report.HasTime) {
        ++reading->Skipped;
        return;
    }
    int64_t time = 0;
    if (!ResolveInMonths(months, report.Day, report.Hour, report.Minute, reference, &time)) {
        ++reading->Skipped;
        return;
    }
    // A report is taken only within the window from reference − 3 h through reference + 1 h, both
    // ends included.
    if (time < reference - REPORT_MAX_AGE_SECONDS) {
        ++reading->TooOld;
        return;
    }
    if (time > reference + REPORT_MAX_AHEAD_SECONDS) {
        ++reading->Ahead;
        return;
    }
    candidate.Time = time;
    // The decoder reads the METAR or SPECI word (the kind); the text kept starts at the station.
    if (StartsWithWord(line, length, "METAR") || StartsWithWord(line, length, "SPECI")) {
        // Both words are five characters long, and the required blank after them means a longer
        // word such as "METARX" is never cut.
        line += 5;
        length -= 5;
        while (length > 0 && IsSpace(*line)) ++line, --length;
    }
    std::memcpy(candidate.Text, line, length);
    candidate.Text[length] = 0;

    const uint32_t key = StationKey(report.Station);
    const int32_t slot = IndexSlot(*table, key);
    const int32_t i = table->Index[slot] - 1;
    // This is the same probe as FindStation, but the slot is kept: it is the insertion point when
    // the station is new.
    if (i >= 0 && i < table->Count && table->Keys[i] == key) {
        FetchedReport& held = table->Reports[i];
        // At an equal time, only a corrected report replaces an uncorrected one. Two corrections
        // at the same time keep the first one read.
        const bool newer =
            time > held.Time || (time == held.Time && candidate.Report.Corrected && !held.Report.Corrected);
        if (!newer) {
            ++reading->NotNewer;
            return;
        }
        // A whole-struct copy. When the table had room, the candidate sat in the free slot past
        // Count, and that slot stays free for the next line.
        held = candidate;
        ++reading->Used;
        return;
    }
    // A full table refuses a new station, however recent its report.
    if (full) {
        ++reading->NoRoom;
        return;
    }
    // The report already lies at Reports[Count] from decoding, so only the key and the index slot
    // (entry + 1) are set before Count grows.
    table->Keys[table->Count] = key;
    table->Index[slot] = static_cast<uint16_t>(table->Count + 1);
    ++table->Count;
    ++reading->Used;
}

}  // namespace

void ReportTableClear(ReportTable* table) {
    // Keys and Reports keep their bytes; Count 0 hides them and the zeroed index marks every slot
    // free.
    table->Count = 0;
    std::memset(table->Index, 0, sizeof table->Index);
}

const FetchedReport* ReportTableFind(const ReportTable& table, const char* station) {
    if (table.Count < 0 || table.Count > REPORT_TABLE_CAPACITY) return nullptr;
    const int32_t entry = FindStation(table, StationKey(station));
    return entry >= 0 ? &table.Reports[entry] : nullptr;
}

bool ResolveReportTime(int32_t day, int32_t hour, int32_t minute, int64_t reference, int64_t* time) {
    return ResolveInMonths(NearMonthsOf(reference), day, hour, minute, reference, time);
}

void ReadReportAnswer(const char* body, size_t length, bool bodyComplete, int64_t reference,
                      ReportTable* table, AnswerReading* reading) {
    *reading = AnswerReading{};
    // A Count outside the arrays is reset to empty rather than trusted, so no probe reads past
    // Keys.
    if (table->Count < 0 || table->Count > REPORT_TABLE_CAPACITY) table->Count = 0;
    if (body == nullptr) return;
    const NearMonths months = NearMonthsOf(reference);
    size_t start = 0;
    while (start < length) {
        // memchr scans the given length, so NUL bytes inside the body do not end the walk.
        const void* found = std::memchr(body + start, '\n', length - start);
        const bool terminated = found != nullptr;
        const size_t end = terminated ? static_cast<size_t>(static_cast<const char*>(found) - body) : length;
        size_t first = start, last = end;
        while (first < last && IsSpace(body[first])) ++first;
        while (last > first && IsSpace(body[last - 1])) --last;
        // Without a line feed, end is length and start becomes length + 1, which ends the loop.
        start = end + 1;
        if (first == last) continue;
        // Only the last line can lack its line feed. In a cut body, "... 15/1" is dropped, but a
        // last line ending in '=' is still taken. A dropped line sets CutLineDropped and is not
        // counted in Lines.
        if (!terminated && !bodyComplete && body[last - 1] != '=') {
            reading->CutLineDropped = 1;
            continue;
        }
        ++reading->Lines;
        ReadLine(body + first, last - first, reference, months, table, reading);
    }
}

bool AnswerHeldNoReport(const AnswerReading& reading) {
    // No counted lines: the answer held no report only if a cut last line was dropped; an empty
    // body is not a failure. Otherwise every counted line must have been skipped, so lines that
    // were too old, ahead, not newer or without room still count as reports.
    if (reading.Lines == 0) return reading.CutLineDropped != 0;
    return reading.Skipped == reading.Lines;
}

void ReportTableKeepOnly(ReportTable* table, const char (*ids)[5], int32_t idCount) {
    if (table->Count < 0 || table->Count > REPORT_TABLE_CAPACITY) table->Count = 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < table->Count; ++i) {
        bool asked = false;
        // An id is matched only when it is exactly four characters, with its fifth byte the
        // terminator.
        for (int32_t k = 0; k < idCount && !asked && ids != nullptr; ++k)
            asked = ids[k][4] == 0 && StationKey(ids[k]) == table->Keys[i];
        if (!asked) continue;
        // Survivors move down in order, so the kept reports keep their relative order.
        if (kept != i) {
            table->Keys[kept] = table->Keys[i];
            table->Reports[kept] = table->Reports[i];
        }
        ++kept;
    }
    table->Count = kept;
    // Entries have moved, so the index is zeroed and rebuilt; each key probes into an index
    // holding only the entries inserted before it.
    std::memset(table->Index, 0, sizeof table->Index);
    for (int32_t i = 0; i < kept; ++i)
        table->Index[IndexSlot(*table, table->Keys[i])] = static_cast<uint16_t>(i + 1);
}
