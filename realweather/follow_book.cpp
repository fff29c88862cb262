// The follow cycle's bookkeeping (see follow_book.h).
#include "realweather/follow_book.h"

#include <cstring>

#include "common/fnv1a.h"
#include "realweather/station_id.h"

namespace {

int32_t FindEntry(const FollowBook& book, uint32_t key) {
    // Bounded by the capacity too, so a Count out of range never reads past Entries.
    for (int32_t i = 0; i < book.Count && i < FOLLOW_BOOK_CAPACITY; ++i)
        if (book.Entries[i].Station == key) return i;
    return -1;
}

struct TextWriter {
    char* Out;
    size_t Size;
    size_t Length;
    bool Failed;
};

void Put(TextWriter& w, const char* text) {
    const size_t n = std::strlen(text);
    // Needs room for the terminating 0 as well; once a Put fails, every later one fails too.
    if (w.Failed || n >= w.Size - w.Length) {
        w.Failed = true;
        return;
    }
    // The terminator is copied each time, so out stays a complete string after every Put.
    std::memcpy(w.Out + w.Length, text, n + 1);
    w.Length += n;
}

void PutCount(TextWriter& w, int32_t value) {
    char digits[12];
    int32_t n = 0;
    // A negative count is shown as 0.
    uint32_t v = value < 0 ? 0u : static_cast<uint32_t>(value);
    do {
        // Digits go right to left, ending just before the terminator: 37 puts '7' at index 10 and
        // '3' at index 9.
        digits[sizeof digits - 2 - n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    digits[sizeof digits - 1] = 0;
    Put(w, digits + sizeof digits - 1 - n);
}

}  // namespace

void FollowBookClear(FollowBook* book) { book->Count = 0; }

uint64_t FollowBodyHash(const uint8_t* body) {
    // The body, the time stamp's four bytes left out.
    constexpr uint32_t STAMP = OFS_TIMESTAMP - WEATHER_BODY_OFFSET;
    uint64_t hash = FNV1A_START;
    for (uint32_t i = 0; i < WEATHER_BODY_SIZE; ++i)
        if (i < STAMP || i >= STAMP + 4) hash = Fnv1aAdd(hash, body[i]);
    return hash;
}

uint64_t FollowReportHash(const char* text, size_t capacity) { return Fnv1aText(text, capacity); }

FollowDecision FollowDecide(const FollowBook& book, const char* station, int64_t reportTime,
                            uint64_t reportHash, const uint8_t* currentBody) {
    // A station not in the book is always written.
    const int32_t i = FindEntry(book, StationKey(station));
    if (i < 0) return FOLLOW_WRITE;
    const FollowEntry& entry = book.Entries[i];
    // An older report is never new, even with another text: the source may still list it.
    if (reportTime > entry.ReportTime || (reportTime == entry.ReportTime && reportHash != entry.ReportHash))
        return FOLLOW_WRITE;
    // Reached only for the report already written: a body differing from what was written means
    // the user changed it.
    if (currentBody != nullptr && FollowBodyHash(currentBody) != entry.BodyHash) return FOLLOW_KEEP_USER;
    return FOLLOW_UP_TO_DATE;
}

void FollowRecordWrite(FollowBook* book, const char* station, int64_t reportTime, uint64_t reportHash,
                       const uint8_t* writtenBody) {
    // A Count outside its range is taken as an empty book.
    if (book->Count < 0 || book->Count > FOLLOW_BOOK_CAPACITY) book->Count = 0;
    const uint32_t key = StationKey(station);
    int32_t i = FindEntry(*book, key);
    if (i < 0 && book->Count < FOLLOW_BOOK_CAPACITY) i = book->Count++;
    if (i < 0) {
        // The entry with the oldest report time is replaced; among equal times the first found
        // goes.
        i = 0;  // full: the oldest report makes room
        for (int32_t k = 1; k < book->Count; ++k)
            if (book->Entries[k].ReportTime < book->Entries[i].ReportTime) i = k;
    }
    // Every field is replaced, so an evicted station's old hashes cannot linger.
    book->Entries[i] = FollowEntry{key, reportTime, reportHash, FollowBodyHash(writtenBody)};
}

bool FollowStatusText(const FollowCounts& counts, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return false;
    out[0] = 0;
    TextWriter w{out, outSize, 0, false};
    PutCount(w, counts.Set);
    Put(w, counts.Set == 1 ? " station set" : " stations set");
    struct Part {
        int32_t Value;
        const char* Text;
    };
    const Part parts[] = {
        {counts.UpToDate, " up to date"},
        {counts.Kept, " kept as edited"},
        {counts.NoReport, " without a report"},
        {counts.Unknown, " unknown"},
        {counts.TooOld, counts.TooOld == 1 ? " report too old" : " reports too old"},
        {counts.Ahead, counts.Ahead == 1 ? " report ahead of the clock" : " reports ahead of the clock"}};
    for (const Part& part : parts) {
        if (part.Value <= 0) continue;
        Put(w, ", ");
        PutCount(w, part.Value);
        Put(w, part.Text);
    }
    // A distance is given only when it is a positive figure; otherwise the plain wording is used.
    if (counts.SomeNotAsked && counts.NotAskedBeyondNm > 0) {
        Put(w, ", some beyond ");
        PutCount(w, counts.NotAskedBeyondNm);
        Put(w, " nm not asked");
    } else if (counts.SomeNotAsked) {
        Put(w, ", some not asked");
    }
    // When the text did not fit, out is left empty rather than holding a part of the line.
    if (w.Failed) out[0] = 0;
    return !w.Failed;
}
