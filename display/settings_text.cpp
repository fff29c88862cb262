#include "display/settings_text.h"

#include <cstring>

namespace {

struct TextLine {
    size_t Begin;  // first byte of the line
    size_t End;    // end of its content, before "\r\n" or "\n"
    size_t Next;   // first byte of the next line; End when the text ends without a break
};

// The line that starts at `at`; false past the end of the text.
bool LineAt(const char* text, size_t length, size_t at, TextLine* line) {
    if (at >= length) return false;
    const void* found = std::memchr(text + at, '\n', length - at);
    size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - text) : length;
    line->Begin = at;
    line->Next = found ? end + 1 : length;
    if (end > at && text[end - 1] == '\r') end--;
    line->End = end;
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct Span {
    size_t Begin;
    size_t End;
};

Span Trimmed(const char* text, Span span) {
    while (span.Begin < span.End && IsBlank(text[span.Begin])) span.Begin++;
    while (span.End > span.Begin && IsBlank(text[span.End - 1])) span.End--;
    return span;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool NameIs(const char* text, Span span, const char* name) {
    const size_t length = std::strlen(name);
    if (span.End - span.Begin != length) return false;
    for (size_t i = 0; i < length; i++)
        if (LowerAscii(text[span.Begin + i]) != LowerAscii(name[i])) return false;
    return true;
}

enum LineKind { LINE_OTHER, LINE_BLANK, LINE_SECTION, LINE_KEY };

struct ReadLine {
    LineKind Kind;
    Span Name;   // the section's or the key's name
    Span Value;  // the key's value
};

ReadLine ReadLineAt(const char* text, const TextLine& line, size_t contentBegin) {
    const Span whole = Trimmed(text, {contentBegin, line.End});
    if (whole.Begin == whole.End) return {LINE_BLANK, {}, {}};
    if (text[whole.Begin] == '[') {
        size_t close = whole.End;
        while (close > whole.Begin + 1 && text[close - 1] != ']') close--;
        if (close == whole.Begin + 1) close = whole.End + 1;  // no ']': the name runs to the end
        return {LINE_SECTION, Trimmed(text, {whole.Begin + 1, close - 1}), {}};
    }
    const void* equals = std::memchr(text + whole.Begin, '=', whole.End - whole.Begin);
    if (!equals) return {LINE_OTHER, {}, {}};
    const size_t at = static_cast<size_t>(static_cast<const char*>(equals) - text);
    return {LINE_KEY, Trimmed(text, {whole.Begin, at}), Trimmed(text, {at + 1, whole.End})};
}

constexpr char UTF8_MARK[] = "\xEF\xBB\xBF";

// Where the first line's content starts: after a UTF-8 byte-order mark.
size_t ContentStart(const char* text, size_t length) {
    return length >= 3 && std::memcmp(text, UTF8_MARK, 3) == 0 ? 3 : 0;
}

// What a walk over the text found of the section and its key.
struct Finding {
    bool SectionFound = false;
    bool KeyFound = false;
    TextLine KeyLine = {};
    Span Value = {};
    size_t InsertAt = 0;           // after the section's last line that is not blank
    bool InsertAfterBreak = true;  // that line ends with a line break
    bool LastLineBlank = true;     // the text's last line
};

Finding Find(const char* text, size_t length, const char* section, const char* key) {
    Finding found;
    bool inSection = false;
    TextLine line;
    for (size_t at = 0; LineAt(text, length, at, &line); at = line.Next) {
        const ReadLine read = ReadLineAt(text, line, at == 0 ? ContentStart(text, length) : line.Begin);
        found.LastLineBlank = read.Kind == LINE_BLANK;
        if (read.Kind == LINE_SECTION) {
            if (inSection) break;  // only the first section of the name counts
            inSection = !found.SectionFound && NameIs(text, read.Name, section);
            found.SectionFound = found.SectionFound || inSection;
        } else if (!inSection) {
            continue;
        } else if (read.Kind == LINE_KEY && NameIs(text, read.Name, key)) {
            found.KeyFound = true;
            found.KeyLine = line;
            found.Value = read.Value;
            return found;
        } else if (read.Kind == LINE_BLANK) {
            continue;
        }
        if (inSection) {
            found.InsertAt = line.Next;
            found.InsertAfterBreak = line.Next > line.End;
        }
    }
    return found;
}

bool HasNul(const char* text, size_t length) { return length > 0 && std::memchr(text, 0, length) != nullptr; }

// A name that reads back as written: not empty, no blank at either edge, none of forbidden.
bool IsCleanName(const char* name, const char* forbidden) {
    const size_t length = std::strlen(name);
    if (length == 0 || IsBlank(name[0]) || IsBlank(name[length - 1])) return false;
    return std::strpbrk(name, forbidden) == nullptr;
}

struct Output {
    char* Out;
    size_t Capacity;
    size_t Length;
    bool Fits;
};

void Append(Output& output, const char* bytes, size_t count) {
    if (!output.Fits || count > output.Capacity - output.Length) {
        output.Fits = false;
        return;
    }
    if (count > 0) std::memcpy(output.Out + output.Length, bytes, count);
    output.Length += count;
}

void Append(Output& output, const char* text) { Append(output, text, std::strlen(text)); }

void AppendKeyLine(Output& output, const char* key, const char* value, const char* lineBreak) {
    Append(output, key);
    Append(output, "=");
    Append(output, value);
    Append(output, lineBreak);
}

// The text's own line break: that of its first line, CR LF when it has none.
const char* LineBreakOf(const char* text, size_t length) {
    const void* found = length > 0 ? std::memchr(text, '\n', length) : nullptr;
    if (!found) return "\r\n";
    const char* at = static_cast<const char*>(found);
    return at > text && at[-1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

bool ReadSettingValue(const char* text, size_t length, const char* section, const char* key, char* out,
                      size_t outSize) {
    if (out == nullptr || outSize == 0) return false;
    out[0] = 0;
    if (text == nullptr || section == nullptr || key == nullptr || HasNul(text, length)) return false;
    const Finding found = Find(text, length, section, key);
    if (!found.KeyFound) return false;
    size_t count = found.Value.End - found.Value.Begin;
    if (count > outSize - 1) count = outSize - 1;
    std::memcpy(out, text + found.Value.Begin, count);
    out[count] = 0;
    return true;
}

bool MergeSettingValue(const char* text, size_t length, const char* section, const char* key,
                       const char* value, char* out, size_t outCapacity, size_t* outLength) {
    if ((text == nullptr && length > 0) || section == nullptr || key == nullptr || value == nullptr ||
        out == nullptr || outLength == nullptr)
        return false;
    if (HasNul(text, length) || !IsCleanName(section, "\r\n]") || !IsCleanName(key, "\r\n=") ||
        std::strpbrk(value, "\r\n") != nullptr)
        return false;
    const char* lineBreak = LineBreakOf(text, length);
    const Finding found = Find(text, length, section, key);
    Output output = {out, outCapacity, 0, true};
    if (found.KeyFound) {
        Append(output, text, found.KeyLine.Begin);
        Append(output, key);
        Append(output, "=");
        Append(output, value);
        Append(output, text + found.KeyLine.End, length - found.KeyLine.End);
    } else if (found.SectionFound) {
        Append(output, text, found.InsertAt);
        if (!found.InsertAfterBreak) Append(output, lineBreak);
        AppendKeyLine(output, key, value, lineBreak);
        Append(output, text + found.InsertAt, length - found.InsertAt);
    } else {
        Append(output, text, length);
        if (length > 0 && text[length - 1] != '\n') Append(output, lineBreak);
        if (length > 0 && !found.LastLineBlank) Append(output, lineBreak);
        Append(output, "[");
        Append(output, section);
        Append(output, "]");
        Append(output, lineBreak);
        AppendKeyLine(output, key, value, lineBreak);
    }
    *outLength = output.Length;
    return output.Fits;
}
