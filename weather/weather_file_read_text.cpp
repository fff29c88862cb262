// Whether the weather file is text this program reads, before any line is looked at:
// its size, its encoding (UTF-8, a byte order mark allowed, no UTF-16), its control
// characters and line ends; and its first line, the format's name and version.
#include <cstring>

#include "weather/weather_file_reader.h"
#include "weather/weather_file_values.h"

namespace weather_file_detail {

namespace {

// Eight printable ASCII bytes at a time: none below 0x20, none from 0x7F on.
void SkipPlainAscii(ByteCursor& text) {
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
bool TakeUtf8Rest(ByteCursor& text, unsigned char lead) {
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

}  // namespace

// Whether the file is text this program reads: at most WEATHER_FILE_MAX_SIZE bytes of
// UTF-8, a byte order mark allowed. lines gets the text after the mark. Returns false
// after saying why not.
bool Reader::CheckText(const char* text, size_t size, ByteCursor& lines) {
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
    lines = file;
    return CheckCharacters(file);
}

// Text is UTF-8 without control characters other than tab, with LF or CR LF line
// ends. Returns false after saying where it is not.
bool Reader::CheckCharacters(ByteCursor text) {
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

// The first line: the format's name, then a version this program reads.
bool Reader::VersionLine(Span whole) {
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
        Problem(1, "no format version after %s: expected \"%s %d\"", WEATHER_FILE_MAGIC, WEATHER_FILE_MAGIC,
                static_cast<int>(WEATHER_FILE_VERSION));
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

}  // namespace weather_file_detail
