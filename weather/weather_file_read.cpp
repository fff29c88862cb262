// The weather file's reader: the walk over its lines and their structure, the sections,
// the lines of single keys and the surface, layer and spare rows of the lists. Every walk
// goes through a cursor bounded by the line's end, and nothing is copied into a buffer
// without a bound. The values, the text's encoding and version line, and the checks made
// once all lines are read are in the weather_file_read_*.cpp beside this.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "weather/weather_file_reader.h"

using namespace weather_file_detail;

namespace {

// The file format's own classes, beside the shared ones: comments start with # or ;.
bool IsCommentStart(char c) { return c == '#' || c == ';'; }
bool EndsToken(char c) { return IsBlank(c) || IsCommentStart(c); }
bool EndsName(char c) { return EndsToken(c) || c == '='; }
bool IsNameCharacter(char c) { return IsLetterOrDigit(c) || c == '_' || c == '-'; }

// The value ends at a comment; a quoted value may hold # and ;.
Span ValueUpToComment(Span text, bool& unterminated) {
    ByteCursor value(text);
    unterminated = false;
    if (value.TakeIf('"')) {
        value.TakeUntilByte('"');
        if (!value.TakeIf('"')) {
            unterminated = true;
            return text;
        }
    }
    value.TakeUntil(IsCommentStart);
    return TrimBlanksBack(value.Since(text.Begin));
}

}  // namespace

namespace weather_file_detail {

Quote::Quote(Span span) {
    size_t size = span.Size();
    bool cut = false;
    if (size > QUOTE_LIMIT) {
        size = QUOTE_LIMIT;
        while (size > 0 && (static_cast<unsigned char>(span.Begin[size]) & 0xC0) == 0x80) --size;
        cut = true;
    }
    std::memcpy(Text, span.Begin, size);
    if (cut) {
        std::memcpy(Text + size, "...", 3);
        size += 3;
    }
    Text[size] = '\0';
}

KeyNames::KeyNames(WeatherFileSection section, bool missingOnly, uint32_t given) {
    TextOut out{Text, sizeof Text - 1};
    const int32_t first = FirstKeyOf(section);
    for (int32_t k = first; k < EndKeyOf(section); ++k) {
        if (missingOnly && (((given >> (k - first)) & 1) != 0 || WEATHER_FILE_KEYS[k].Optional)) continue;
        if (out.Length > 0) out.Put(", ");
        out.Put(WEATHER_FILE_KEYS[k].Name);
    }
    Text[out.Length] = '\0';
}

void Reader::Problem(int32_t line, const char* format, ...) {
    const int32_t index = Report.Count++;
    if (index >= WEATHER_FILE_MAX_PROBLEMS) return;
    WeatherFileProblem& problem = Report.Problems[index];
    problem.Line = line;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(problem.Message, sizeof problem.Message, format, arguments);
    va_end(arguments);
}

bool Reader::Read(const char* text, size_t size) {
    ByteCursor file;
    if (!CheckText(text, size, file)) return false;
    do {
        const Span line = file.TakeLine();
        ++Line;
        if (Line == 1) {
            if (!VersionLine(line)) return false;
        } else {
            ContentLine(line);
        }
    } while (!file.AtEnd());  // a last line ended with its line feed is the last
    LastLine = Line;
    CheckComplete();
    return Report.Count == 0;
}

// "[name]", then nothing or a comment.
void Reader::SectionHeader(Span line) {
    ByteCursor header(line);
    header.Skip(1);  // the '['
    const Span name = header.TakeUntilByte(']');
    SkipSection = true;
    if (!header.TakeIf(']')) {
        Problem(Line, "a section line must end with ]: expected [name]");
        return;
    }
    header.SkipBlanks();
    if (!header.AtEnd() && !IsCommentStart(header.Peek())) {
        Problem(Line, "text after the section's ]: expected nothing or a comment");
        return;
    }
    for (int32_t s = 0; s < WFILE_SECTION_COUNT; ++s) {
        if (!name.Is(WEATHER_FILE_SECTION_NAMES[s])) continue;
        if (SectionLine[s] != 0) {
            Problem(Line, "[%s] appears a second time: it was first on line %d",
                    WEATHER_FILE_SECTION_NAMES[s], static_cast<int>(SectionLine[s]));
            return;
        }
        SectionLine[s] = Line;
        Section = s;
        SkipSection = false;
        return;
    }
    const Quote said(name);
    Problem(Line,
            "unknown section [%s]: expected [source], [station], [pressure], [visibility], [temperature], "
            "[cloud], [winds] or [block]",
            said.Text);
}

// "name = value" in the sections of single keys.
void Reader::KeyLineOf(WeatherFileSection section, Span line) {
    ByteCursor pair(line);
    const Span name = pair.TakeWhile(IsNameCharacter);
    pair.SkipBlanks();
    if (name.Empty() || !pair.TakeIf('=')) {
        const Quote said(TrimBlanksBack(line));
        Problem(Line, "expected name = value in [%s], found \"%s\"", WEATHER_FILE_SECTION_NAMES[section],
                said.Text);
        return;
    }
    const int32_t k = FindKey(section, name);
    if (k < 0) return;
    if (KeyLine[k] != 0) {
        Problem(Line, "%s appears a second time in [%s]: it was first on line %d", WEATHER_FILE_KEYS[k].Name,
                WEATHER_FILE_SECTION_NAMES[section], static_cast<int>(KeyLine[k]));
        return;
    }
    KeyLine[k] = Line;  // given, even when its value is bad: "has no" would only repeat it
    pair.SkipBlanks();
    bool unterminated = false;
    const Span value = ValueUpToComment(pair.Rest(), unterminated);
    if (unterminated) {
        Problem(Line, "%s = %s has no closing double quote", WEATHER_FILE_KEYS[k].Name, Quote(value).Text);
        return;
    }
    ReadValue(WEATHER_FILE_KEYS[k], " = ", value, Block.Bytes);
}

// Where a surface, layer or spare line of a list goes, or null after saying why it
// has no place. A line without a place is still counted, so that one mistake does
// not turn every later line into another.
uint8_t* Reader::SlotOf(int32_t listIndex, bool surface, bool layer) {
    const WeatherFileList& list = WEATHER_FILE_LISTS[listIndex];
    const char* section = WEATHER_FILE_SECTION_NAMES[list.Section];
    uint8_t* slot = nullptr;
    if (surface) {
        if (SurfaceLine[listIndex] != 0) {
            Problem(Line, "a second surface line in [%s]: the first was on line %d", section,
                    static_cast<int>(SurfaceLine[listIndex]));
        } else {
            slot = Block.Bytes + list.SurfaceOffset;
        }
        SurfaceLine[listIndex] = Line;
    } else if (layer) {
        const int32_t index = Layers[listIndex]++;
        if (Spares[listIndex] > 0) {
            Problem(Line,
                    "a layer line after a spare line in [%s]: the layers come first, then the spare slots",
                    section);
        } else if (index >= list.Capacity) {
            Problem(Line, "more layers than [%s] holds: expected at most %d layer lines", section,
                    static_cast<int>(list.Capacity));
        } else {
            slot = Block.Bytes + list.FirstOffset + index * list.RecordSize;
        }
    } else {
        const int32_t index = Layers[listIndex] + Spares[listIndex]++;
        if (index >= list.Capacity) {
            Problem(Line, "more slots than [%s] holds: expected at most %d layer and spare lines together",
                    section, static_cast<int>(list.Capacity));
        } else {
            slot = Block.Bytes + list.FirstOffset + index * list.RecordSize;
        }
    }
    return slot;
}

// The name=value pairs of a list line into record; given gets bit k - first for
// key k. False when any pair was wrong (each is said).
bool Reader::ReadPairs(WeatherFileSection section, ByteCursor& pairs, uint8_t* record, uint32_t& given) {
    const int32_t first = FirstKeyOf(section);
    int32_t hint = first;
    bool good = true;
    while (true) {
        pairs.SkipBlanks();
        if (pairs.AtEnd() || IsCommentStart(pairs.Peek())) break;
        // name=value: the name up to '=', the value up to a blank or a comment.
        const char* begin = pairs.At;
        const Span name = pairs.TakeUntil(EndsName);
        if (!pairs.Sees('=') || name.Empty()) {
            pairs.TakeUntil(EndsToken);
            const Quote said(pairs.Since(begin));
            Problem(Line, "expected name=value with no spaces, found \"%s\"", said.Text);
            good = false;
            continue;
        }
        pairs.Skip(1);  // the '='
        const Span value = pairs.TakeUntil(EndsToken);
        const int32_t k = FindKey(section, name, hint);
        hint = k + 1;
        if (k < 0) {
            good = false;
        } else if ((given >> (k - first)) & 1) {
            Problem(Line, "%s appears a second time on this line", WEATHER_FILE_KEYS[k].Name);
            good = false;
        } else {
            given |= 1u << (k - first);
            if (!ReadValue(WEATHER_FILE_KEYS[k], "=", value, record)) good = false;
        }
    }
    return good;
}

// "surface|layer|spare name=value ..." in the list sections.
void Reader::RowLine(int32_t listIndex, Span line) {
    const WeatherFileList& list = WEATHER_FILE_LISTS[listIndex];
    ByteCursor row(line);
    const Span word = row.TakeUntil(EndsToken);
    const bool surface = list.SurfaceOffset != 0 && word.Is(WFILE_ROW_SURFACE);
    const bool layer = word.Is(WFILE_ROW_LAYER);
    const bool spare = word.Is(WFILE_ROW_SPARE);
    if (!surface && !layer && !spare) {
        const Quote said(word);
        Problem(Line, "expected a line that starts with %s%s or spare in [%s], found \"%s\"",
                list.SurfaceOffset != 0 ? "surface, " : "", WFILE_ROW_LAYER,
                WEATHER_FILE_SECTION_NAMES[list.Section], said.Text);
        return;
    }
    uint8_t* slot = SlotOf(listIndex, surface, layer);

    static_assert(WIND_LAYER_SIZE >= CLOUD_LAYER_SIZE && WIND_LAYER_SIZE >= VISIBILITY_LAYER_SIZE &&
                  WIND_LAYER_SIZE >= TEMPERATURE_LAYER_SIZE);
    uint8_t record[WIND_LAYER_SIZE] = {};
    uint32_t given = 0;
    bool bad = slot == nullptr;
    if (!ReadPairs(list.Section, row, record, given)) bad = true;
    const int32_t first = FirstKeyOf(list.Section);
    uint32_t required = 0;
    for (int32_t k = first; k < EndKeyOf(list.Section); ++k) {
        if (!WEATHER_FILE_KEYS[k].Optional) required |= 1u << (k - first);
    }
    if ((given & required) != required) {
        Problem(Line, "the %.*s line has no %s", static_cast<int>(word.Size()), word.Begin,
                KeyNames(list.Section, true, given).Text);
        bad = true;
    }
    if (!bad) std::memcpy(slot, record, list.RecordSize);
}

void Reader::ContentLine(Span line) {
    const Span content = line.TrimmedBlanks();
    if (content.Empty() || IsCommentStart(*content.Begin)) return;
    if (*content.Begin == '[') {
        SectionHeader(content);
        return;
    }
    if (SkipSection) return;
    if (Section < 0) {
        Problem(Line, "a value before any section: expected a [section] line first");
        SkipSection = true;
        return;
    }
    const WeatherFileSection section = static_cast<WeatherFileSection>(Section);
    for (int32_t l = 0; l < WEATHER_FILE_LIST_COUNT; ++l) {
        if (WEATHER_FILE_LISTS[l].Section == section) {
            RowLine(l, content);
            return;
        }
    }
    KeyLineOf(section, content);
}

// The key of this section called name, or -1 after saying so. The key after the one
// before (hint) is tried first: files list the keys in the table's order.
int32_t Reader::FindKey(WeatherFileSection section, Span name, int32_t hint) {
    if (hint >= FirstKeyOf(section) && hint < EndKeyOf(section) && name.Is(WEATHER_FILE_KEYS[hint].Name)) {
        return hint;
    }
    for (int32_t k = FirstKeyOf(section); k < EndKeyOf(section); ++k) {
        if (name.Is(WEATHER_FILE_KEYS[k].Name)) return k;
    }
    const Quote said(name);
    Problem(Line, "unknown key \"%s\" in [%s]: expected %s", said.Text, WEATHER_FILE_SECTION_NAMES[section],
            KeyNames(section, false, 0).Text);
    return -1;
}

}  // namespace weather_file_detail

bool ReadWeatherFile(const char* text, size_t size, WeatherBlock& block, WeatherFileSource& source,
                     WeatherFileReport& report) {
    report.Count = 0;
    if (text == nullptr) size = 0;
    static const char NO_TEXT[1] = {'\0'};
    Reader reader(report);
    if (!reader.Read(text != nullptr ? text : NO_TEXT, size)) {
        // In line order, as a person works through them; the checks made at the end of
        // the file were found last but may concern its first lines.
        const int32_t kept =
            report.Count < WEATHER_FILE_MAX_PROBLEMS ? report.Count : WEATHER_FILE_MAX_PROBLEMS;
        for (int32_t i = 1; i < kept; ++i) {
            for (int32_t j = i; j > 0 && report.Problems[j - 1].Line > report.Problems[j].Line; --j) {
                const WeatherFileProblem moved = report.Problems[j];
                report.Problems[j] = report.Problems[j - 1];
                report.Problems[j - 1] = moved;
            }
        }
        return false;
    }
    block = reader.Block;
    source = reader.Source;
    return true;
}
