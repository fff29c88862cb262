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

bool Append(Token& t, const Token& more) {
    if (t.TooLong || more.TooLong || t.Length + more.Length > TOKEN_LIMIT) return false;
    std::memcpy(t.Text + t.Length, more.Text, more.Length + 1);
    t.Length += more.Length;
    return true;
}

}  // namespace metar_detail
