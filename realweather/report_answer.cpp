// Reading a weather service's answer (see report_answer.h).
#include "realweather/report_answer.h"

#include <cstring>

#include "realweather/utc_time.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Real reports are printable ASCII; anything else marks binary garbage or markup in
// another encoding, and a NUL would end the decoder's reading early.
bool IsReportText(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t') || c > 0x7E) return false;
    }
    return true;
}

uint32_t StationKey(const char* station) {
    uint32_t key = 0;
    for (int i = 0; i < 4 && station[i] != 0; ++i) {
        const char c =
            station[i] >= 'a' && station[i] <= 'z' ? static_cast<char>(station[i] - 'a' + 'A') : station[i];
        key |= uint32_t{static_cast<unsigned char>(c)} << (8 * i);
    }
    return key;
}

bool StartsWithWord(const char* text, size_t length, const char* word) {
    const size_t n = std::strlen(word);
    if (length <= n || (text[n] != ' ' && text[n] != '\t')) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        if (c != word[i]) return false;
    }
    return true;
}

// Takes one whole, trimmed, non-empty line.
void ReadLine(const char* line, size_t length, int64_t reference, ReportTable* table,
              AnswerReading* reading) {
    if (length > REPORT_LINE_LIMIT || !IsReportText(line, length)) {
        ++reading->Skipped;
        return;
    }
    // Decoded straight into the free slot, so a report is copied only when it replaces one.
    const bool full = table->Count >= REPORT_TABLE_CAPACITY;
    static_assert(REPORT_TABLE_CAPACITY >= 1);
    FetchedReport scratchSlot;  // used only while the table is full
    FetchedReport& candidate = full ? scratchSlot : table->Reports[table->Count];
    MetarReport& report = candidate.Report;
    if (MetarDecode(line, length, &report) == 0 || report.Station[0] == 0 || !report.HasTime) {
        ++reading->Skipped;
        return;
    }
    int64_t time = 0;
    if (!ResolveReportTime(report.Day, report.Hour, report.Minute, reference, &time)) {
        ++reading->Skipped;
        return;
    }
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
        line += 5;
        length -= 5;
        while (length > 0 && IsBlank(*line)) ++line, --length;
    }
    std::memcpy(candidate.Text, line, length);
    candidate.Text[length] = 0;

    const uint32_t key = StationKey(report.Station);
    for (int32_t i = 0; i < table->Count; ++i) {
        if (table->Keys[i] != key) continue;
        FetchedReport& held = table->Reports[i];
        const bool newer =
            time > held.Time || (time == held.Time && candidate.Report.Corrected && !held.Report.Corrected);
        if (!newer) {
            ++reading->NotNewer;
            return;
        }
        held = candidate;
        ++reading->Used;
        return;
    }
    if (full) {
        ++reading->NoRoom;
        return;
    }
    table->Keys[table->Count] = key;
    ++table->Count;
    ++reading->Used;
}

}  // namespace

void ReportTableClear(ReportTable* table) { table->Count = 0; }

const FetchedReport* ReportTableFind(const ReportTable& table, const char* station) {
    const uint32_t key = StationKey(station);
    for (int32_t i = 0; i < table.Count && i < REPORT_TABLE_CAPACITY; ++i)
        if (table.Keys[i] == key) return &table.Reports[i];
    return nullptr;
}

bool ResolveReportTime(int32_t day, int32_t hour, int32_t minute, int64_t reference, int64_t* time) {
    if (day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
    const UtcDate now = UtcDateFromUnix(reference);
    bool found = false;
    int64_t best = 0;
    for (int32_t step = -1; step <= 1; ++step) {
        int32_t year = now.Year;
        int32_t month = now.Month + step;
        if (month < 1) month += 12, --year;
        if (month > 12) month -= 12, ++year;
        if (day > DaysInMonth(year, month)) continue;
        const int64_t candidate = UnixFromUtcDate(UtcDate{year, month, day, hour, minute, 0});
        const int64_t distance = candidate > reference ? candidate - reference : reference - candidate;
        const int64_t bestDistance = best > reference ? best - reference : reference - best;
        if (!found || distance < bestDistance) {
            best = candidate;
            found = true;
        }
    }
    if (found) *time = best;
    return found;
}

void ReadReportAnswer(const char* body, size_t length, bool bodyComplete, int64_t reference,
                      ReportTable* table, AnswerReading* reading) {
    *reading = AnswerReading{};
    if (table->Count < 0 || table->Count > REPORT_TABLE_CAPACITY) table->Count = 0;
    if (body == nullptr) return;
    size_t start = 0;
    while (start < length) {
        const void* found = std::memchr(body + start, '\n', length - start);
        const bool terminated = found != nullptr;
        const size_t end = terminated ? static_cast<size_t>(static_cast<const char*>(found) - body) : length;
        size_t first = start, last = end;
        while (first < last && IsBlank(body[first])) ++first;
        while (last > first && IsBlank(body[last - 1])) --last;
        start = end + 1;
        if (first == last) continue;
        if (!terminated && !bodyComplete && body[last - 1] != '=') {
            reading->CutLineDropped = 1;
            continue;
        }
        ++reading->Lines;
        ReadLine(body + first, last - first, reference, table, reading);
    }
}

bool AnswerHeldNoReport(const AnswerReading& reading) {
    return reading.Lines > 0 && reading.Skipped == reading.Lines;
}

void ReportTableKeepOnly(ReportTable* table, const char (*ids)[5], int32_t idCount) {
    if (table->Count < 0 || table->Count > REPORT_TABLE_CAPACITY) table->Count = 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < table->Count; ++i) {
        bool asked = false;
        for (int32_t k = 0; k < idCount && !asked && ids != nullptr; ++k)
            asked = ids[k][4] == 0 && StationKey(ids[k]) == table->Keys[i];
        if (!asked) continue;
        if (kept != i) {
            table->Keys[kept] = table->Keys[i];
            table->Reports[kept] = table->Reports[i];
        }
        ++kept;
    }
    table->Count = kept;
}
