// A report cut into its groups, and bounded reads inside one group: the METAR decoder's
// tokenizer. Not part of the decoder's interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/byte_cursor.h"

namespace metar_detail {

// Longer than any group of a report: a longer one is kept cut and marked TooLong.
constexpr uint32_t TOKEN_LIMIT = 31;

struct Token {
    char Text[TOKEN_LIMIT + 1];  // upper-cased, 0-terminated, at most TOKEN_LIMIT characters
    uint32_t Length;             // of Text
    bool TooLong;                // the group went on past TOKEN_LIMIT: it reads as no group at all
    size_t Start;                // where it begins in the report

    // A cursor over the group from position p; it has failed already past the group's
    // end, or for a group too long to be one, so that no read of it succeeds.
    ByteCursor From(uint32_t p) const {
        ByteCursor cursor(Text, TooLong ? Text : Text + Length);
        cursor.Expect(!TooLong);
        cursor.MoveTo(p);
        return cursor;
    }
};

// The report text; the cursor stands after the last group read.
struct Scanner {
    ByteCursor Text;
};

inline Scanner ScannerOver(const char* text, size_t length) {
    return Scanner{ByteCursor(text, text + length)};
}

// The next group, upper-cased; '=' or a NUL ends the report. False at the end.
bool NextToken(Scanner& s, Token& t);
// The group NextToken would give, leaving the scanner where it is.
bool PeekToken(const Scanner& s, Token& t);
// Puts the scanner back to offset in the report, to read from there again.
inline void RescanFrom(Scanner& s, size_t offset) { s.Text.MoveTo(offset); }

// Reads inside a group, inline: the classifier calls them for every form it tries.

// From position p on, the group is exactly word.
inline bool RestIs(const Token& t, uint32_t p, const char* word) {
    ByteCursor cursor = t.From(p);
    return cursor.TakeWordIf(word) && cursor.AtEnd() && cursor.Ok();
}
inline bool Is(const Token& t, const char* word) { return RestIs(t, 0, word); }
inline bool StartsWith(const Token& t, const char* prefix) {
    ByteCursor cursor = t.From(0);
    return cursor.TakeWordIf(prefix) && cursor.Ok();
}
// count digits at position p as a number into value; false, leaving value, if any is
// missing or not a digit.
inline bool ReadDigits(const Token& t, uint32_t p, uint32_t count, uint32_t* value) {
    ByteCursor cursor = t.From(p);
    const uint32_t read = cursor.TakeDigits(count);
    if (!cursor.Ok()) return false;
    *value = read;
    return true;
}
// As many digits as there are from p, at most max, into value; returns how many.
inline uint32_t ReadNumber(const Token& t, uint32_t p, uint32_t max, uint32_t* value) {
    ByteCursor cursor = t.From(p);
    return static_cast<uint32_t>(cursor.TakeNumber(max, *value));
}
// Positions from up to to (at least one) are all slashes.
inline bool AllSlashes(const Token& t, uint32_t from, uint32_t to) {
    if (to <= from) return false;
    ByteCursor cursor = t.From(from);
    for (uint32_t i = from; i < to; ++i)
        if (cursor.Take() != '/') return false;
    return cursor.Ok();
}
// more added to the end of t; false, leaving t, when the two are too long for one group.
bool Append(Token& t, const Token& more);

}  // namespace metar_detail
