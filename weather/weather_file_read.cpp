// The weather file's reader. The text is untrusted: every walk goes through a cursor
// bounded by the text's end, nothing is copied into a buffer without a bound, and a value
// that does not fit its field is an error, never cut or clamped. The block is built in a
// scratch copy and handed out only when the whole file has read without a problem.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/byte_cursor.h"
#include "weather/weather_file_internal.h"
#include "weather/weather_file_values.h"

using namespace weather_file_detail;

namespace {

// Longest piece of the file quoted in a message.
constexpr size_t QUOTE_LIMIT = 40;

// The file format's own classes, beside the shared ones: comments start with # or ;.
bool IsCommentStart(char c) { return c == '#' || c == ';'; }
bool EndsToken(char c) { return IsBlank(c) || IsCommentStart(c); }
bool EndsName(char c) { return EndsToken(c) || c == '='; }
bool IsNameCharacter(char c) { return IsLetterOrDigit(c) || c == '_' || c == '-'; }

Span TrimBlanksBack(Span span) {
    while (span.End > span.Begin && IsBlank(span.End[-1])) --span.End;
    return span;
}

// A piece of the file fit to quote: at most QUOTE_LIMIT bytes, cut on a character
// boundary so the message stays UTF-8, with "..." when cut.
struct Quote {
    char Text[QUOTE_LIMIT + 4];
    explicit Quote(Span span) {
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
};

// Stored values for messages: "0 to 4095.9375 mb".
struct RangeText {
    char Text[96];
    explicit RangeText(const WeatherFileKey& key) {
        TextOut out{Text, sizeof Text - 1};
        out.Put("expected ");
        if (key.Value == WFILE_VALUE_DOUBLE) {
            out.PutDouble(key.Min);
            out.Put(" to ");
            out.PutDouble(key.Max);
        } else {
            out.PutFixed(static_cast<int64_t>(key.Min), key.Scale);
            out.Put(" to ");
            out.PutFixed(static_cast<int64_t>(key.Max), key.Scale);
        }
        if (key.Unit[0] != '\0') {
            out.Put(' ');
            out.Put(key.Unit);
        }
        Text[out.Length] = '\0';
    }
};

// The names of a section's keys, "qnh, drift"; with missingOnly, those of its required
// keys that are not in given (bit k - first for key k).
struct KeyNames {
    char Text[160];
    KeyNames(WeatherFileSection section, bool missingOnly, uint32_t given) {
        TextOut out{Text, sizeof Text - 1};
        const int32_t first = FirstKeyOf(section);
        for (int32_t k = first; k < EndKeyOf(section); ++k) {
            if (missingOnly && (((given >> (k - first)) & 1) != 0 || WEATHER_FILE_KEYS[k].Optional)) continue;
            if (out.Length > 0) out.Put(", ");
            out.Put(WEATHER_FILE_KEYS[k].Name);
        }
        Text[out.Length] = '\0';
    }
};

struct Reader {
    WeatherFileReport& Report;
    WeatherBlock Block{};
    WeatherFileSource Source{};
    int32_t Line = 0;
    int32_t LastLine = 0;
    int32_t Section = -1;      // the section of the lines now read; -1 before any
    bool SkipSection = false;  // after a bad section line: its lines are not looked at
    int32_t SectionLine[WFILE_SECTION_COUNT] = {};
    int32_t KeyLine[WEATHER_FILE_KEY_COUNT] = {};  // keys of single-key sections: where given
    // List sections, indexed like WEATHER_FILE_LISTS.
    int32_t Layers[WEATHER_FILE_LIST_COUNT] = {};
    int32_t Spares[WEATHER_FILE_LIST_COUNT] = {};
    int32_t SurfaceLine[WEATHER_FILE_LIST_COUNT] = {};
    bool KindRead = false;  // [source] kind given and known

    explicit Reader(WeatherFileReport& report) : Report(report) {}

    void Problem(int32_t line, const char* format, ...) {
        const int32_t index = Report.Count++;
        if (index >= WEATHER_FILE_MAX_PROBLEMS) return;
        WeatherFileProblem& problem = Report.Problems[index];
        problem.Line = line;
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(problem.Message, sizeof problem.Message, format, arguments);
        va_end(arguments);
    }

    // ---- values ----

    // Reads one key's value into its place (dest: the block or a layer record), or says
    // at this line what was wrong with it. equals joins key and value in the messages
    // the way the line does.
    bool ReadValue(const WeatherFileKey& key, const char* equals, Span value, uint8_t* dest) {
        if (value.Empty()) {
            Problem(Line, "%s has no value", key.Name);
            return false;
        }
        switch (key.Value) {
            case WFILE_VALUE_INTEGER:
            case WFILE_VALUE_FIXED:
                return ReadStoredNumber(key, equals, value, dest);
            case WFILE_VALUE_DOUBLE:
                return ReadDouble(key, equals, value, dest);
            case WFILE_VALUE_ICAO:
                return ReadIcao(key, equals, value, dest);
            case WFILE_VALUE_BYTES:
                if (!ParseHex(value, dest + key.Offset, key.Width)) {
                    Problem(Line, "%s%s%s is not %u bytes in hex: expected hex: and %u hex digits", key.Name,
                            equals, Quote(value).Text, static_cast<unsigned>(key.Width),
                            static_cast<unsigned>(2 * key.Width));
                    return false;
                }
                return true;
            case WFILE_VALUE_SOURCE_KIND:
                return ReadSourceKind(equals, value);
            case WFILE_VALUE_STATION_ID:
                return ReadStationId(key, equals, value);
        }
        return false;
    }

    // A whole or fixed-point number, stored at the key's width when it is in range and a
    // whole number of the key's steps.
    bool ReadStoredNumber(const WeatherFileKey& key, const char* equals, Span value, uint8_t* dest) {
        bool negative = false;
        int64_t magnitude = 0;
        bool exact = true;
        bool tooLarge = false;
        bool readable;
        if (key.Value == WFILE_VALUE_INTEGER) {
            readable = ParseInteger(value, magnitude, tooLarge);
            negative = magnitude < 0;
            if (negative) magnitude = -magnitude;
        } else {
            readable = ParseFixed(value, key.Scale, negative, magnitude, exact, tooLarge);
        }
        if (!readable) {
            Problem(Line, "%s%s%s is not a number: expected %s", key.Name, equals, Quote(value).Text,
                    key.Value == WFILE_VALUE_INTEGER ? "a whole number" : "a decimal number such as 1013.25");
            return false;
        }
        const int64_t stored = negative ? -magnitude : magnitude;
        // A value between steps lies beyond stored, away from zero.
        const bool beyondEnd = !exact && (negative ? static_cast<double>(stored) <= key.Min
                                                   : static_cast<double>(stored) >= key.Max);
        if (tooLarge || beyondEnd || static_cast<double>(stored) < key.Min ||
            static_cast<double>(stored) > key.Max) {
            Problem(Line, "%s%s%s is out of range: %s", key.Name, equals, Quote(value).Text,
                    RangeText(key).Text);
            return false;
        }
        if (!exact) {
            SayBetweenSteps(key, equals, value, negative, magnitude);
            return false;
        }
        StoreStored(dest + key.Offset, key.Width, stored);
        return true;
    }

    // The value lies strictly between two stored steps; names both.
    void SayBetweenSteps(const WeatherFileKey& key, const char* equals, Span value, bool negative,
                         int64_t magnitude) {
        char nearest[80];
        TextOut out{nearest, sizeof nearest - 1};
        out.PutFixed(negative ? -magnitude - 1 : magnitude, key.Scale);
        out.Put(" and ");
        out.PutFixed(negative ? -magnitude : magnitude + 1, key.Scale);
        nearest[out.Length] = '\0';
        Problem(Line, "%s%s%s is not a whole number of 1/%d %s: the nearest are %s", key.Name, equals,
                Quote(value).Text, static_cast<int>(key.Scale), key.Unit, nearest);
    }

    bool ReadDouble(const WeatherFileKey& key, const char* equals, Span value, uint8_t* dest) {
        double number = 0.0;
        bool outOfRange = false;
        uint8_t bytes[8];
        if (IsHex(value)) {
            if (!ParseHex(value, bytes, 8)) {
                Problem(Line, "%s%s%s is not 8 bytes in hex: expected hex: and 16 hex digits", key.Name,
                        equals, Quote(value).Text);
                return false;
            }
            number = LoadF64(bytes);
        } else if (!ParseDecimalDouble(value, number, outOfRange)) {
            Problem(Line, "%s%s%s is not a number: expected a decimal number such as -0.4614%s", key.Name,
                    equals, Quote(value).Text, std::isinf(key.Max) ? ", or hex: and 16 hex digits" : "");
            return false;
        }
        // The station's position is whatever the module sent, NaN included; the
        // source's is a position the station dialog can hold.
        const bool anyDouble = std::isinf(key.Min) && std::isinf(key.Max);
        if (outOfRange) {
            Problem(Line, "%s%s%s is out of range: expected a number a double can hold", key.Name, equals,
                    Quote(value).Text);
            return false;
        }
        if (!anyDouble && !(number >= key.Min && number <= key.Max)) {
            Problem(Line, "%s%s%s is out of range: %s", key.Name, equals, Quote(value).Text,
                    RangeText(key).Text);
            return false;
        }
        if (!IsHex(value)) StoreF64(bytes, number);
        if (key.Section == WFILE_SECTION_SOURCE) {
            (key.Offset == 0 ? Source.Latitude : Source.Longitude) = number;
        } else {
            std::memcpy(dest + key.Offset, bytes, 8);
        }
        return true;
    }

    bool ReadIcao(const WeatherFileKey& key, const char* equals, Span value, uint8_t* dest) {
        const bool read = IsHex(value) ? ParseHex(value, dest + key.Offset, 4)
                                       : ParseQuoted(value, dest + key.Offset, false);
        if (!read) {
            Problem(Line,
                    "%s%s%s is not a station identifier: expected up to 4 characters in double quotes, "
                    "or hex: and 8 hex digits",
                    key.Name, equals, Quote(value).Text);
        }
        return read;
    }

    bool ReadSourceKind(const char* equals, Span value) {
        for (int32_t kind = 0; kind < WEATHER_SOURCE_KIND_COUNT; ++kind) {
            if (value.Is(SOURCE_KIND_NAMES[kind])) {
                Source.Kind = static_cast<WeatherSourceKind>(kind);
                KindRead = true;
                return true;
            }
        }
        Problem(Line, "kind%s%s is not a source: expected aircraft, station, location or global", equals,
                Quote(value).Text);
        return false;
    }

    bool ReadStationId(const WeatherFileKey& key, const char* equals, Span value) {
        uint8_t icao[4];
        if (!ParseQuoted(value, icao, true)) {
            Problem(Line, "%s%s%s is not a station identifier: expected 1 to 4 characters in double quotes",
                    key.Name, equals, Quote(value).Text);
            return false;
        }
        bool allSpaces = true;
        for (int i = 0; i < 4 && icao[i] != 0; ++i) {
            if (icao[i] != ' ') allSpaces = false;
        }
        if (allSpaces) {
            Problem(Line, "%s%s%s names no station: expected 1 to 4 characters that are not all spaces",
                    key.Name, equals, Quote(value).Text);
            return false;
        }
        if (IcaoIsGlob(icao)) {
            Problem(Line, "%s%s%s is the global weather, not a station: write kind = global instead",
                    key.Name, equals, Quote(value).Text);
            return false;
        }
        std::memcpy(Source.Icao, icao, 4);
        return true;
    }

    // The key of this section called name, or -1 after saying so. The key after the one
    // before (hint) is tried first: files list the keys in the table's order.
    int32_t FindKey(WeatherFileSection section, Span name, int32_t hint = -1) {
        if (hint >= FirstKeyOf(section) && hint < EndKeyOf(section) &&
            name.Is(WEATHER_FILE_KEYS[hint].Name)) {
            return hint;
        }
        for (int32_t k = FirstKeyOf(section); k < EndKeyOf(section); ++k) {
            if (name.Is(WEATHER_FILE_KEYS[k].Name)) return k;
        }
        const Quote said(name);
        Problem(Line, "unknown key \"%s\" in [%s]: expected %s", said.Text,
                WEATHER_FILE_SECTION_NAMES[section], KeyNames(section, false, 0).Text);
        return -1;
    }

    // ---- lines ----

    // The value ends at a comment; a quoted value may hold # and ;.
    static Span ValueUpToComment(Span text, bool& unterminated) {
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

    // "[name]", then nothing or a comment.
    void SectionHeader(Span line) {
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
        Problem(
            Line,
            "unknown section [%s]: expected [source], [station], [pressure], [visibility], [temperature], "
            "[cloud], [winds] or [block]",
            said.Text);
    }

    // "name = value" in the sections of single keys.
    void KeyLineOf(WeatherFileSection section, Span line) {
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
            Problem(Line, "%s appears a second time in [%s]: it was first on line %d",
                    WEATHER_FILE_KEYS[k].Name, WEATHER_FILE_SECTION_NAMES[section],
                    static_cast<int>(KeyLine[k]));
            return;
        }
        KeyLine[k] = Line;  // given, even when its value is bad: "has no" would only repeat it
        pair.SkipBlanks();
        bool unterminated = false;
        const Span value = ValueUpToComment(pair.Rest(), unterminated);
        if (unterminated) {
            Problem(Line, "%s = %s has no closing double quote", WEATHER_FILE_KEYS[k].Name,
                    Quote(value).Text);
            return;
        }
        ReadValue(WEATHER_FILE_KEYS[k], " = ", value, Block.Bytes);
    }

    // Where a surface, layer or spare line of a list goes, or null after saying why it
    // has no place. A line without a place is still counted, so that one mistake does
    // not turn every later line into another.
    uint8_t* SlotOf(int32_t listIndex, bool surface, bool layer) {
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
                Problem(
                    Line,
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
                Problem(Line,
                        "more slots than [%s] holds: expected at most %d layer and spare lines together",
                        section, static_cast<int>(list.Capacity));
            } else {
                slot = Block.Bytes + list.FirstOffset + index * list.RecordSize;
            }
        }
        return slot;
    }

    // The name=value pairs of a list line into record; given gets bit k - first for
    // key k. False when any pair was wrong (each is said).
    bool ReadPairs(WeatherFileSection section, ByteCursor& pairs, uint8_t* record, uint32_t& given) {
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
    void RowLine(int32_t listIndex, Span line) {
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

    void ContentLine(Span line) {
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

    // ---- the whole file ----

    // Eight printable ASCII bytes at a time: none below 0x20, none from 0x7F on.
    static void SkipPlainAscii(ByteCursor& text) {
        while (text.Left() >= 8) {
            uint64_t word;
            std::memcpy(&word, text.At, sizeof word);
            constexpr uint64_t ONES = 0x0101010101010101u, HIGHS = 0x8080808080808080u;
            const uint64_t below20 = (word - ONES * 0x20) & ~word & HIGHS;
            const uint64_t from7F = (word + ONES * 0x01) & HIGHS;  // 0x7F and up, with no carry between bytes
            if (((below20 | from7F | word) & HIGHS) != 0) break;
            text.Skip(8);
        }
    }

    // The rest of a UTF-8 character after its lead byte: its length from the lead, no
    // overlong forms, no surrogates, nothing above U+10FFFF.
    static bool TakeUtf8Rest(ByteCursor& text, unsigned char lead) {
        int length = 0;
        uint32_t low = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, low = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, low = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, low = 0x10000;
        }
        if (length == 0 || text.Left() < static_cast<size_t>(length - 1)) return false;
        uint32_t code = lead & (0xFF >> (length + 1));
        for (int i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(text.Take());
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        return code >= low && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    }

    // Text is UTF-8 without control characters other than tab, with LF or CR LF line
    // ends. Returns false after saying where it is not.
    bool CheckText(ByteCursor text) {
        int32_t line = 1;
        while (true) {
            SkipPlainAscii(text);
            if (text.AtEnd()) return true;
            const unsigned char c = static_cast<unsigned char>(text.Take());
            if (c == '\n' || (c == '\r' && text.TakeIf('\n'))) {
                ++line;
            } else if (c == '\r') {
                Problem(line, "not text: a carriage return that does not end a line (expected LF or CR LF)");
                return false;
            } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
                Problem(line, "not text: the control byte 0x%02X", c);
                return false;
            } else if (c >= 0x80 && !TakeUtf8Rest(text, c)) {
                Problem(line, "not text: the byte 0x%02X does not begin a UTF-8 character", c);
                return false;
            }
        }
    }

    bool VersionLine(Span whole) {
        const Span line = TrimBlanksBack(whole);
        ByteCursor version(line);
        if (!version.TakeWordIf(WEATHER_FILE_MAGIC) || (!version.AtEnd() && !IsBlank(version.Peek()))) {
            Problem(1, "not a Nimbrel weather file: expected the first line \"%s %d\"", WEATHER_FILE_MAGIC,
                    static_cast<int>(WEATHER_FILE_VERSION));
            return false;
        }
        version.SkipBlanks();
        const Span number = version.Rest();
        int64_t value = 0;
        bool tooLarge = false;
        if (!ParseInteger(number, value, tooLarge) || value < 0 || *number.Begin == '-') {
            Problem(1, "no format version after %s: expected \"%s %d\"", WEATHER_FILE_MAGIC,
                    WEATHER_FILE_MAGIC, static_cast<int>(WEATHER_FILE_VERSION));
            return false;
        }
        if (tooLarge || value > WEATHER_FILE_VERSION) {
            Problem(1,
                    "the file is in format version %s, newer than this program reads (version %d): open it "
                    "with a "
                    "newer Nimbrel",
                    Quote(number).Text, static_cast<int>(WEATHER_FILE_VERSION));
            return false;
        }
        if (value != WEATHER_FILE_VERSION) {
            Problem(1, "format version %d is unknown: expected version %d", static_cast<int>(value),
                    static_cast<int>(WEATHER_FILE_VERSION));
            return false;
        }
        return true;
    }

    // What the lines did not give, once all are read.
    void CheckComplete() {
        for (int32_t s = 0; s < WFILE_SECTION_COUNT; ++s) {
            if (SectionLine[s] == 0) Problem(LastLine, "no [%s] section", WEATHER_FILE_SECTION_NAMES[s]);
        }
        for (int32_t s = 0; s < WFILE_SECTION_COUNT; ++s) {
            const WeatherFileSection section = static_cast<WeatherFileSection>(s);
            if (SectionLine[s] == 0 || WeatherFileListOf(section) != nullptr) continue;
            uint32_t given = 0;
            const int32_t first = FirstKeyOf(section);
            bool missing = false;
            for (int32_t k = first; k < EndKeyOf(section); ++k) {
                if (KeyLine[k] != 0) given |= 1u << (k - first);
                if (KeyLine[k] == 0 && !WEATHER_FILE_KEYS[k].Optional) missing = true;
            }
            if (missing) {
                Problem(SectionLine[s], "[%s] has no %s", WEATHER_FILE_SECTION_NAMES[s],
                        KeyNames(section, true, given).Text);
            }
        }
        for (int32_t l = 0; l < WEATHER_FILE_LIST_COUNT; ++l) {
            const WeatherFileList& list = WEATHER_FILE_LISTS[l];
            if (SectionLine[list.Section] == 0) continue;
            if (list.SurfaceOffset != 0 && SurfaceLine[l] == 0) {
                Problem(SectionLine[list.Section],
                        "[%s] has no surface line: expected one for the surface layer",
                        WEATHER_FILE_SECTION_NAMES[list.Section]);
            }
            const int32_t layers = Layers[l] < list.Capacity ? Layers[l] : list.Capacity;
            StoreI32(Block.Bytes + list.CountOffset, layers);
        }
        CheckSourceKeys();
    }

    // Which keys of [source] belong depends on its kind.
    void CheckSourceKeys() {
        const int32_t line = SectionLine[WFILE_SECTION_SOURCE];
        const int32_t first = FirstKeyOf(WFILE_SECTION_SOURCE);
        if (line == 0 || !KindRead) return;  // no section, or no kind to check against: said already
        const int32_t icao = KeyLine[first + 1];
        const int32_t latitude = KeyLine[first + 2];
        const int32_t longitude = KeyLine[first + 3];
        const char* kind = SOURCE_KIND_NAMES[Source.Kind];
        const bool station = Source.Kind == WEATHER_SOURCE_STATION;
        const bool location = Source.Kind == WEATHER_SOURCE_LOCATION;
        if (station && icao == 0) Problem(line, "[source] of kind = station has no icao");
        if (location && (latitude == 0 || longitude == 0)) {
            Problem(line, "[source] of kind = location has no %s",
                    latitude == 0 && longitude == 0 ? "latitude, longitude"
                                                    : (latitude == 0 ? "latitude" : "longitude"));
        }
        if (!station && icao != 0) {
            Problem(icao, "icao belongs to a source of kind = station only, and this one is of kind = %s",
                    kind);
        }
        if (!location && latitude != 0) {
            Problem(latitude,
                    "latitude belongs to a source of kind = location only, and this one is of kind = %s",
                    kind);
        }
        if (!location && longitude != 0) {
            Problem(longitude,
                    "longitude belongs to a source of kind = location only, and this one is of kind = %s",
                    kind);
        }
    }

    bool Read(const char* text, size_t size) {
        if (size > WEATHER_FILE_MAX_SIZE) {
            Problem(0, "the file is larger than 1 MB (%llu bytes; at most %llu)",
                    static_cast<unsigned long long>(size),
                    static_cast<unsigned long long>(WEATHER_FILE_MAX_SIZE));
            return false;
        }
        ByteCursor file(text, text + size);
        if (file.SeesWord("\xFF\xFE") || file.SeesWord("\xFE\xFF")) {
            Problem(1, "not text this program reads: the file is UTF-16; expected UTF-8");
            return false;
        }
        file.TakeWordIf("\xEF\xBB\xBF");
        if (!CheckText(file)) return false;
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
};

}  // namespace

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
