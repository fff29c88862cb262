// The weather file's reader. The text is untrusted: every walk is bounded by the text's
// end, nothing is copied into a buffer without a bound, and a value that does not fit
// its field is an error, never cut or clamped. The block is built in a scratch copy and
// handed out only when the whole file has read without a problem.
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "weather/weather_file_internal.h"

using namespace weather_file_detail;

namespace {

// Longest piece of the file quoted in a message.
constexpr size_t QUOTE_LIMIT = 40;
// Every multiple of 1/65536 has at most 16 decimals: a non-zero digit past them is
// never exact. Whole numbers of more digits are out of every range.
constexpr int MAX_FIXED_DECIMALS = 16;
constexpr int MAX_INTEGER_DIGITS = 15;

struct Span {
    const char* Begin;
    const char* End;

    size_t Size() const { return static_cast<size_t>(End - Begin); }
    bool Empty() const { return Begin == End; }
    bool Is(const char* word) const {
        const size_t size = Size();
        for (size_t i = 0; i < size; ++i) {
            if (word[i] != Begin[i] || word[i] == '\0') return false;
        }
        return word[size] == '\0';
    }
};

// Character classes by table: the scanning of layer lines is most of the reading.
constexpr uint8_t CLASS_BLANK = 1, CLASS_COMMENT = 2, CLASS_EQUALS = 3;
struct CharacterClasses {
    uint8_t Of[256];
};
constexpr CharacterClasses FindCharacterClasses() {
    CharacterClasses classes{};
    classes.Of[static_cast<unsigned char>(' ')] = CLASS_BLANK;
    classes.Of[static_cast<unsigned char>('\t')] = CLASS_BLANK;
    classes.Of[static_cast<unsigned char>('#')] = CLASS_COMMENT;
    classes.Of[static_cast<unsigned char>(';')] = CLASS_COMMENT;
    classes.Of[static_cast<unsigned char>('=')] = CLASS_EQUALS;
    return classes;
}
constexpr CharacterClasses CLASSES = FindCharacterClasses();

bool IsBlank(char c) { return CLASSES.Of[static_cast<unsigned char>(c)] == CLASS_BLANK; }
bool EndsToken(char c) {
    const uint8_t type = CLASSES.Of[static_cast<unsigned char>(c)];
    return type == CLASS_BLANK || type == CLASS_COMMENT;
}
bool EndsName(char c) { return CLASSES.Of[static_cast<unsigned char>(c)] != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCommentStart(char c) { return CLASSES.Of[static_cast<unsigned char>(c)] == CLASS_COMMENT; }
bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '-';
}

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    return p;
}
const char* TrimBlanksBack(const char* begin, const char* end) {
    while (end > begin && IsBlank(end[-1])) --end;
    return end;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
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

    // -?[0-9]+ into value; false for another form. Too many digits read as out of range.
    static bool ParseInteger(Span text, int64_t& value, bool& tooLarge) {
        const char* p = text.Begin;
        const bool negative = p < text.End && *p == '-';
        if (negative) ++p;
        if (p == text.End) return false;
        uint64_t magnitude = 0;
        int digits = 0;
        for (; p < text.End; ++p) {
            if (!IsDigit(*p)) return false;
            if (magnitude == 0 && *p == '0') continue;  // leading zeros add nothing
            if (++digits > MAX_INTEGER_DIGITS) tooLarge = true;
            if (!tooLarge) magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
        }
        value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        return true;
    }

    // -?[0-9]+(.[0-9]+)? times scale, exactly: magnitude gets the product rounded down,
    // exact says whether nothing was rounded away.
    static bool ParseFixed(Span text, int32_t scale, bool& negative, int64_t& magnitude, bool& exact,
                           bool& tooLarge) {
        const char* p = text.Begin;
        negative = p < text.End && *p == '-';
        if (negative) ++p;
        const char* point = p;
        while (point < text.End && *point != '.') ++point;
        int64_t whole = 0;
        if (p == point || *p == '-' || !ParseInteger(Span{p, point}, whole, tooLarge)) return false;
        uint8_t decimals[MAX_FIXED_DECIMALS] = {};
        int count = 0;
        exact = true;
        if (point < text.End) {
            const char* digit = point + 1;
            if (digit == text.End) return false;
            for (const char* q = digit; q < text.End; ++q) {
                if (!IsDigit(*q)) return false;
            }
            const char* last = text.End;
            while (last > digit && last[-1] == '0') --last;  // trailing zeros change nothing
            for (const char* q = digit; q < last; ++q) {
                if (count < MAX_FIXED_DECIMALS) {
                    decimals[count++] = static_cast<uint8_t>(*q - '0');
                } else {
                    exact = false;  // a digit past 1/65536's last decimal
                }
            }
        }
        // The decimals times scale, digit by digit from the right: the carry out of the
        // first digit is the whole part, the digits left behind must all be zero.
        uint32_t carry = 0;
        for (int i = count - 1; i >= 0; --i) {
            const uint32_t value = decimals[i] * static_cast<uint32_t>(scale) + carry;
            decimals[i] = static_cast<uint8_t>(value % 10);
            carry = value / 10;
        }
        for (int i = 0; i < count; ++i) {
            if (decimals[i] != 0) exact = false;
        }
        // No stored value comes near 2^40; a larger whole part is out of range however
        // scaled, and is not multiplied, so that it cannot overflow.
        if (whole > (int64_t{1} << 40)) {
            tooLarge = true;
            whole = 0;
        }
        magnitude = whole * scale + carry;
        return true;
    }

    // -?[0-9]+(.[0-9]+)?([eE][-+]?[0-9]+)?, read to the nearest double.
    static bool ParseDecimalDouble(Span text, double& value, bool& outOfRange) {
        const char* p = text.Begin;
        if (p < text.End && *p == '-') ++p;
        const char* digits = p;
        while (p < text.End && IsDigit(*p)) ++p;
        if (p == digits) return false;
        if (p < text.End && *p == '.') {
            const char* decimals = ++p;
            while (p < text.End && IsDigit(*p)) ++p;
            if (p == decimals) return false;
        }
        if (p < text.End && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < text.End && (*p == '+' || *p == '-')) ++p;
            const char* exponent = p;
            while (p < text.End && IsDigit(*p)) ++p;
            if (p == exponent) return false;
        }
        if (p != text.End) return false;
        // The text is checked above, so strtod reads all of it; the program never sets a
        // locale, so the point is the decimal point. (std::from_chars would pull the C++
        // exception runtime into the program.)
        char number[DOUBLE_TEXT_CAPACITY];
        const size_t size = text.Size();
        if (size >= sizeof number) {
            // More digits than any double needs: too long to be a value this file writes.
            outOfRange = true;
            return true;
        }
        std::memcpy(number, text.Begin, size);
        number[size] = '\0';
        errno = 0;
        char* end = nullptr;
        value = std::strtod(number, &end);
        if (end != number + size) return false;
        // ERANGE also comes with an exact subnormal; only a result that left the range is out.
        if (errno == ERANGE && (std::isinf(value) || value == 0.0)) {
            bool digitsNotZero = false;
            for (const char* d = number; *d != '\0' && *d != 'e' && *d != 'E'; ++d)
                digitsNotZero |= *d >= '1' && *d <= '9';
            if (std::isinf(value) || digitsNotZero) outOfRange = true;
        }
        return true;
    }

    // hex: followed by exactly count bytes as two hex digits each.
    static bool ParseHex(Span text, uint8_t* out, uint32_t count) {
        if (text.Size() != HEX_PREFIX_LENGTH + 2 * count ||
            std::memcmp(text.Begin, HEX_PREFIX, HEX_PREFIX_LENGTH) != 0) {
            return false;
        }
        const char* p = text.Begin + HEX_PREFIX_LENGTH;
        for (uint32_t i = 0; i < count; ++i, p += 2) {
            const int high = HexDigit(p[0]);
            const int low = HexDigit(p[1]);
            if (high < 0 || low < 0) return false;
            out[i] = static_cast<uint8_t>(high * 16 + low);
        }
        return true;
    }

    static bool IsHex(Span text) {
        return text.Size() >= HEX_PREFIX_LENGTH &&
               std::memcmp(text.Begin, HEX_PREFIX, HEX_PREFIX_LENGTH) == 0;
    }

    // "text": up to four characters (at least one when atLeastOne) into out, NUL-padded.
    static bool ParseQuoted(Span text, uint8_t out[4], bool atLeastOne) {
        if (text.Size() < 2 || text.Begin[0] != '"' || text.End[-1] != '"') return false;
        const Span inner{text.Begin + 1, text.End - 1};
        if (inner.Size() > 4 || (atLeastOne && inner.Empty())) return false;
        uint8_t bytes[4] = {};
        for (size_t i = 0; i < inner.Size(); ++i) {
            if (!IsIcaoTextCharacter(inner.Begin[i])) return false;
            bytes[i] = static_cast<uint8_t>(inner.Begin[i]);
        }
        std::memcpy(out, bytes, 4);
        return true;
    }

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
            case WFILE_VALUE_FIXED: {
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
                            key.Value == WFILE_VALUE_INTEGER ? "a whole number"
                                                             : "a decimal number such as 1013.25");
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
                    // The value lies strictly between two stored steps; name both.
                    char nearest[80];
                    TextOut out{nearest, sizeof nearest - 1};
                    out.PutFixed(negative ? -magnitude - 1 : magnitude, key.Scale);
                    out.Put(" and ");
                    out.PutFixed(negative ? -magnitude : magnitude + 1, key.Scale);
                    nearest[out.Length] = '\0';
                    Problem(Line, "%s%s%s is not a whole number of 1/%d %s: the nearest are %s", key.Name,
                            equals, Quote(value).Text, static_cast<int>(key.Scale), key.Unit, nearest);
                    return false;
                }
                StoreStored(dest + key.Offset, key.Width, stored);
                return true;
            }
            case WFILE_VALUE_DOUBLE: {
                double number = 0.0;
                bool outOfRange = false;
                uint8_t bytes[8];
                if (IsHex(value)) {
                    if (!ParseHex(value, bytes, 8)) {
                        Problem(Line, "%s%s%s is not 8 bytes in hex: expected hex: and 16 hex digits",
                                key.Name, equals, Quote(value).Text);
                        return false;
                    }
                    number = LoadF64(bytes);
                } else if (!ParseDecimalDouble(value, number, outOfRange)) {
                    Problem(Line, "%s%s%s is not a number: expected a decimal number such as -0.4614%s",
                            key.Name, equals, Quote(value).Text,
                            std::isinf(key.Max) ? ", or hex: and 16 hex digits" : "");
                    return false;
                }
                // The station's position is whatever the module sent, NaN included; the
                // source's is a position the station dialog can hold.
                const bool anyDouble = std::isinf(key.Min) && std::isinf(key.Max);
                if (outOfRange) {
                    Problem(Line, "%s%s%s is out of range: expected a number a double can hold", key.Name,
                            equals, Quote(value).Text);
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
            case WFILE_VALUE_ICAO: {
                const bool read = IsHex(value) ? ParseHex(value, dest + key.Offset, 4)
                                               : ParseQuoted(value, dest + key.Offset, false);
                if (!read) {
                    Problem(
                        Line,
                        "%s%s%s is not a station identifier: expected up to 4 characters in double quotes, "
                        "or hex: and 8 hex digits",
                        key.Name, equals, Quote(value).Text);
                }
                return read;
            }
            case WFILE_VALUE_BYTES:
                if (!ParseHex(value, dest + key.Offset, key.Width)) {
                    Problem(Line, "%s%s%s is not %u bytes in hex: expected hex: and %u hex digits", key.Name,
                            equals, Quote(value).Text, static_cast<unsigned>(key.Width),
                            static_cast<unsigned>(2 * key.Width));
                    return false;
                }
                return true;
            case WFILE_VALUE_SOURCE_KIND:
                for (int32_t kind = 0; kind < WEATHER_SOURCE_KIND_COUNT; ++kind) {
                    if (value.Is(SOURCE_KIND_NAMES[kind])) {
                        Source.Kind = static_cast<WeatherSourceKind>(kind);
                        KindRead = true;
                        return true;
                    }
                }
                Problem(Line, "kind%s%s is not a source: expected aircraft, station, location or global",
                        equals, Quote(value).Text);
                return false;
            case WFILE_VALUE_STATION_ID: {
                uint8_t icao[4];
                if (!ParseQuoted(value, icao, true)) {
                    Problem(Line,
                            "%s%s%s is not a station identifier: expected 1 to 4 characters in double quotes",
                            key.Name, equals, Quote(value).Text);
                    return false;
                }
                bool allSpaces = true;
                for (int i = 0; i < 4 && icao[i] != 0; ++i) {
                    if (icao[i] != ' ') allSpaces = false;
                }
                if (allSpaces) {
                    Problem(Line,
                            "%s%s%s names no station: expected 1 to 4 characters that are not all spaces",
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
        }
        return false;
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
    static Span ValueUpToComment(const char* p, const char* end, bool& unterminated) {
        const char* begin = p;
        unterminated = false;
        if (p < end && *p == '"') {
            ++p;
            while (p < end && *p != '"') ++p;
            if (p == end) {
                unterminated = true;
                return Span{begin, end};
            }
            ++p;
        }
        while (p < end && !IsCommentStart(*p)) ++p;
        return Span{begin, TrimBlanksBack(begin, p)};
    }

    void SectionHeader(const char* p, const char* end) {
        const char* close = p + 1;
        while (close < end && *close != ']') ++close;
        SkipSection = true;
        if (close == end) {
            Problem(Line, "a section line must end with ]: expected [name]");
            return;
        }
        const char* after = SkipBlanks(close + 1, end);
        if (after < end && !IsCommentStart(*after)) {
            Problem(Line, "text after the section's ]: expected nothing or a comment");
            return;
        }
        const Span name{p + 1, close};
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
    void KeyLineOf(WeatherFileSection section, const char* p, const char* end) {
        const char* nameEnd = p;
        while (nameEnd < end && IsNameCharacter(*nameEnd)) ++nameEnd;
        const Span name{p, nameEnd};
        const char* equals = SkipBlanks(nameEnd, end);
        if (name.Empty() || equals == end || *equals != '=') {
            const Quote said(Span{p, TrimBlanksBack(p, end)});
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
        bool unterminated = false;
        const Span value = ValueUpToComment(SkipBlanks(equals + 1, end), end, unterminated);
        if (unterminated) {
            Problem(Line, "%s = %s has no closing double quote", WEATHER_FILE_KEYS[k].Name,
                    Quote(value).Text);
            return;
        }
        ReadValue(WEATHER_FILE_KEYS[k], " = ", value, Block.Bytes);
    }

    // "surface|layer|spare name=value ..." in the list sections.
    void RowLine(int32_t listIndex, const char* p, const char* end) {
        const WeatherFileList& list = WEATHER_FILE_LISTS[listIndex];
        const char* section = WEATHER_FILE_SECTION_NAMES[list.Section];
        const char* wordEnd = p;
        while (wordEnd < end && !EndsToken(*wordEnd)) ++wordEnd;
        const Span word{p, wordEnd};
        const bool surface = list.SurfaceOffset != 0 && word.Is(WFILE_ROW_SURFACE);
        const bool layer = word.Is(WFILE_ROW_LAYER);
        const bool spare = word.Is(WFILE_ROW_SPARE);
        if (!surface && !layer && !spare) {
            const Quote said(word);
            Problem(Line, "expected a line that starts with %s%s or spare in [%s], found \"%s\"",
                    list.SurfaceOffset != 0 ? "surface, " : "", WFILE_ROW_LAYER, section, said.Text);
            return;
        }

        // Where the slot goes. A bad slot is still counted, so that one mistake does not
        // turn every later line into another.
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

        static_assert(WIND_LAYER_SIZE >= CLOUD_LAYER_SIZE && WIND_LAYER_SIZE >= VISIBILITY_LAYER_SIZE &&
                      WIND_LAYER_SIZE >= TEMPERATURE_LAYER_SIZE);
        uint8_t record[WIND_LAYER_SIZE] = {};
        const int32_t first = FirstKeyOf(list.Section);
        uint32_t given = 0;  // bit k - first: key k was on the line
        bool bad = slot == nullptr;
        const char* q = wordEnd;
        int32_t hint = first;
        while (true) {
            q = SkipBlanks(q, end);
            if (q == end || IsCommentStart(*q)) break;
            // name=value: the name up to '=', the value up to a blank or a comment.
            const char* equals = q;
            while (equals < end && !EndsName(*equals)) ++equals;
            const Span name{q, equals};
            if (equals == end || *equals != '=' || name.Empty()) {
                const char* tokenEnd = equals;
                while (tokenEnd < end && !EndsToken(*tokenEnd)) ++tokenEnd;
                const Quote said(Span{q, tokenEnd});
                Problem(Line, "expected name=value with no spaces, found \"%s\"", said.Text);
                bad = true;
                q = tokenEnd;
                continue;
            }
            const char* tokenEnd = equals + 1;
            while (tokenEnd < end && !EndsToken(*tokenEnd)) ++tokenEnd;
            const int32_t k = FindKey(list.Section, name, hint);
            hint = k + 1;
            if (k < 0) {
                bad = true;
            } else if ((given >> (k - first)) & 1) {
                Problem(Line, "%s appears a second time on this line", WEATHER_FILE_KEYS[k].Name);
                bad = true;
            } else {
                given |= 1u << (k - first);
                if (!ReadValue(WEATHER_FILE_KEYS[k], "=", Span{equals + 1, tokenEnd}, record)) bad = true;
            }
            q = tokenEnd;
        }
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

    void ContentLine(const char* p, const char* end) {
        p = SkipBlanks(p, end);
        end = TrimBlanksBack(p, end);
        if (p == end || IsCommentStart(*p)) return;
        if (*p == '[') {
            SectionHeader(p, end);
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
                RowLine(l, p, end);
                return;
            }
        }
        KeyLineOf(section, p, end);
    }

    // ---- the whole file ----

    // Text is UTF-8 without control characters other than tab, with LF or CR LF line
    // ends. Returns false after saying where it is not.
    bool CheckText(const unsigned char* p, const unsigned char* end) {
        int32_t line = 1;
        while (p < end) {
            // Eight printable ASCII bytes at a time: none below 0x20, none from 0x7F on.
            while (end - p >= 8) {
                uint64_t word;
                std::memcpy(&word, p, sizeof word);
                constexpr uint64_t ONES = 0x0101010101010101u, HIGHS = 0x8080808080808080u;
                const uint64_t below20 = (word - ONES * 0x20) & ~word & HIGHS;
                const uint64_t from7F =
                    (word + ONES * 0x01) & HIGHS;  // 0x7F and up, with no carry between bytes
                if (((below20 | from7F | word) & HIGHS) != 0) break;
                p += 8;
            }
            if (p == end) break;
            const unsigned char c = *p;
            if (c == '\n') {
                ++line;
                ++p;
                continue;
            }
            if (c == '\r') {
                if (p + 1 < end && p[1] == '\n') {
                    ++p;
                    continue;
                }
                Problem(line, "not text: a carriage return that does not end a line (expected LF or CR LF)");
                return false;
            }
            if (c < 0x20 && c != '\t') {
                Problem(line, "not text: the control byte 0x%02X", c);
                return false;
            }
            if (c == 0x7F) {
                Problem(line, "not text: the control byte 0x7F");
                return false;
            }
            if (c < 0x80) {
                ++p;
                continue;
            }
            // A UTF-8 sequence: its length from the lead byte, no overlong forms, no
            // surrogates, nothing above U+10FFFF.
            int length = 0;
            uint32_t low = 0;
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2, low = 0x80;
            } else if (c >= 0xE0 && c <= 0xEF) {
                length = 3, low = 0x800;
            } else if (c >= 0xF0 && c <= 0xF4) {
                length = 4, low = 0x10000;
            }
            bool valid = length > 0 && end - p >= length;
            uint32_t code = valid ? c & (0xFF >> (length + 1)) : 0;
            for (int i = 1; valid && i < length; ++i) {
                if ((p[i] & 0xC0) != 0x80) valid = false;
                code = (code << 6) | (p[i] & 0x3F);
            }
            if (!valid || code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                Problem(line, "not text: the byte 0x%02X does not begin a UTF-8 character", c);
                return false;
            }
            p += length;
        }
        return true;
    }

    bool VersionLine(const char* p, const char* end) {
        end = TrimBlanksBack(p, end);
        const size_t magicLength = std::strlen(WEATHER_FILE_MAGIC);
        const Span line{p, end};
        if (line.Size() < magicLength || std::memcmp(p, WEATHER_FILE_MAGIC, magicLength) != 0 ||
            (line.Size() > magicLength && !IsBlank(p[magicLength]))) {
            Problem(1, "not a Nimbrel weather file: expected the first line \"%s %d\"", WEATHER_FILE_MAGIC,
                    static_cast<int>(WEATHER_FILE_VERSION));
            return false;
        }
        const Span number{SkipBlanks(p + magicLength, end), end};
        int64_t version = 0;
        bool tooLarge = false;
        if (!ParseInteger(number, version, tooLarge) || version < 0 || *number.Begin == '-') {
            Problem(1, "no format version after %s: expected \"%s %d\"", WEATHER_FILE_MAGIC,
                    WEATHER_FILE_MAGIC, static_cast<int>(WEATHER_FILE_VERSION));
            return false;
        }
        if (tooLarge || version > WEATHER_FILE_VERSION) {
            Problem(1,
                    "the file is in format version %s, newer than this program reads (version %d): open it "
                    "with a "
                    "newer Nimbrel",
                    Quote(number).Text, static_cast<int>(WEATHER_FILE_VERSION));
            return false;
        }
        if (version != WEATHER_FILE_VERSION) {
            Problem(1, "format version %d is unknown: expected version %d", static_cast<int>(version),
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
        const char* p = text;
        const char* end = text + size;
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
            Problem(1, "not text this program reads: the file is UTF-16; expected UTF-8");
            return false;
        }
        if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) p += 3;
        if (!CheckText(reinterpret_cast<const unsigned char*>(p),
                       reinterpret_cast<const unsigned char*>(end))) {
            return false;
        }
        while (true) {
            const char* lineEnd =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (lineEnd == nullptr) lineEnd = end;
            ++Line;
            const char* contentEnd = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
            if (Line == 1) {
                if (!VersionLine(p, contentEnd)) return false;
            } else {
                ContentLine(p, contentEnd);
            }
            if (lineEnd == end) break;
            p = lineEnd + 1;
            if (p == end) break;  // the last line ended with its line feed
        }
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
