// The METAR decoder's tokenizer: groups are cut at white space and upper-cased, and every
// read inside a group goes through a cursor bounded by the group's end.
#include "weather/metar_tokens.h"

#include <cstring>

namespace metar_detail {

namespace {

bool EndsGroup(char c) { return IsSpace(c) || c == '=' || c == '\0'; }

}  // namespace

bool NextToken(Scanner& s, Token& t) {
    ByteCursor& text = s.Text;
    text.TakeWhile(IsSpace);
    if (text.AtEnd() || text.Sees('=') || text.Sees('\0')) {
        text.MoveTo(static_cast<size_t>(text.End - text.Begin));
        return false;
    }
    t.Start = text.Offset();
    const Span group = text.TakeUntil(EndsGroup);
    t.TooLong = group.Size() > TOKEN_LIMIT;
    t.Length = static_cast<uint32_t>(t.TooLong ? TOKEN_LIMIT : group.Size());
    for (uint32_t i = 0; i < t.Length; ++i) t.Text[i] = UpperAscii(group.Begin[i]);
    t.Text[t.Length] = 0;
    return true;
}

bool PeekToken(const Scanner& s, Token& t) {
    Scanner copy = s;
    return NextToken(copy, t);
}

bool RestIs(const Token& t, uint32_t p, const char* word) {
    ByteCursor cursor = t.From(p);
    return cursor.TakeWordIf(word) && cursor.AtEnd() && cursor.Ok();
}
bool Is(const Token& t, const char* word) { return RestIs(t, 0, word); }
bool StartsWith(const Token& t, const char* prefix) {
    ByteCursor cursor = t.From(0);
    return cursor.TakeWordIf(prefix) && cursor.Ok();
}

bool ReadDigits(const Token& t, uint32_t p, uint32_t count, uint32_t* value) {
    ByteCursor cursor = t.From(p);
    const uint32_t read = cursor.TakeDigits(count);
    if (!cursor.Ok()) return false;
    *value = read;
    return true;
}

uint32_t ReadNumber(const Token& t, uint32_t p, uint32_t max, uint32_t* value) {
    ByteCursor cursor = t.From(p);
    return static_cast<uint32_t>(cursor.TakeNumber(max, *value));
}

bool AllSlashes(const Token& t, uint32_t from, uint32_t to) {
    if (to <= from) return false;
    ByteCursor cursor = t.From(from);
    for (uint32_t i = from; i < to; ++i)
        if (cursor.Take() != '/') return false;
    return cursor.Ok();
}

bool Append(Token& t, const Token& more) {
    if (t.TooLong || more.TooLong || t.Length + more.Length > TOKEN_LIMIT) return false;
    std::memcpy(t.Text + t.Length, more.Text, more.Length + 1);
    t.Length += more.Length;
    return true;
}

}  // namespace metar_detail
