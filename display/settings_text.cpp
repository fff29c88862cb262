#include "display/settings_text.h"

#include <cstring>

#include "common/byte_cursor.h"

namespace {

// A line of the text: where it begins, where its content ends (before "\r\n" or "\n"),
// and where the next line begins (End when the text ends without a break).
struct TextLine {
    const char* Begin;
    const char* End;
    const char* Next;
};

enum LineKind { LINE_OTHER, LINE_BLANK, LINE_SECTION, LINE_KEY };

struct ReadLine {
    LineKind Kind;
    Span Name;   // the section's or the key's name
    Span Value;  // the key's value
};

ReadLine ReadLineOf(Span content) {
    const Span whole = content.TrimmedBlanks();
    if (whole.Empty()) return {LINE_BLANK, {}, {}};
    if (*whole.Begin == '[') {
        const char* close = whole.End;
        while (close > whole.Begin + 1 && close[-1] != ']') close--;
        const char* nameEnd = close == whole.Begin + 1 ? whole.End : close - 1;  // no ']': to the end
        return {LINE_SECTION, Span{whole.Begin + 1, nameEnd}.TrimmedBlanks(), {}};
    }
    ByteCursor cursor(whole);
    const Span name = cursor.TakeUntilByte('=');
    if (!cursor.TakeIf('=')) return {LINE_OTHER, {}, {}};
    return {LINE_KEY, name.TrimmedBlanks(), cursor.Rest().TrimmedBlanks()};
}

constexpr char UTF8_MARK[] = "\xEF\xBB\xBF";

// What a walk over the text found of the section and its key.
struct Finding {
    bool SectionFound = false;
    bool KeyFound = false;
    TextLine KeyLine = {};
    Span Value = {};
    const char* InsertAt = nullptr;  // after the section's last line that is not blank
    bool InsertAfterBreak = true;    // that line ends with a line break
    bool LastLineBlank = true;       // the text's last line
};

Finding Find(const char* text, size_t length, const char* section, const char* key) {
    Finding found;
    found.InsertAt = text;
    bool inSection = false;
    ByteCursor cursor(text, text + length);
    cursor.TakeWordIf(UTF8_MARK);  // the first line's content starts after it
    const char* lineBegin = text;
    while (!cursor.AtEnd()) {
        const Span content = cursor.TakeLine();
        const TextLine line{lineBegin, content.End, cursor.At};
        lineBegin = cursor.At;
        const ReadLine read = ReadLineOf(content);
        found.LastLineBlank = read.Kind == LINE_BLANK;
        if (read.Kind == LINE_SECTION) {
            if (inSection) break;  // only the first section of the name counts
            inSection = !found.SectionFound && read.Name.IsNoCase(section);
            found.SectionFound = found.SectionFound || inSection;
        } else if (!inSection) {
            continue;
        } else if (read.Kind == LINE_KEY && read.Name.IsNoCase(key)) {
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

void AppendRange(Output& output, const char* begin, const char* end) {
    Append(output, begin, static_cast<size_t>(end - begin));
}

void AppendKeyLine(Output& output, const char* key, const char* value, const char* lineBreak) {
    Append(output, key);
    Append(output, "=");
    Append(output, value);
    Append(output, lineBreak);
}

// The text's own line break: that of its first line, CR LF when it has none.
const char* LineBreakOf(const char* text, size_t length) {
    ByteCursor cursor(text, text + length);
    const Span first = cursor.TakeUntilByte('\n');
    if (cursor.AtEnd()) return "\r\n";
    return !first.Empty() && first.End[-1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

bool ReadSettingValue(const char* text, size_t length, const char* section, const char* key, char* out,
                      size_t outSize) {
    if (out == nullptr || outSize == 0) return false;
    out[0] = 0;
    if (text == nullptr || section == nullptr || key == nullptr || HasNul(text, length)) return false;
    const Finding found = Find(text, length, section, key);
    if (!found.KeyFound) return false;
    size_t count = found.Value.Size();
    if (count > outSize - 1) count = outSize - 1;
    std::memcpy(out, found.Value.Begin, count);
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
        AppendRange(output, text, found.KeyLine.Begin);
        Append(output, key);
        Append(output, "=");
        Append(output, value);
        AppendRange(output, found.KeyLine.End, text + length);
    } else if (found.SectionFound) {
        AppendRange(output, text, found.InsertAt);
        if (!found.InsertAfterBreak) Append(output, lineBreak);
        AppendKeyLine(output, key, value, lineBreak);
        AppendRange(output, found.InsertAt, text + length);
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
