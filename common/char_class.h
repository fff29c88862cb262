// ASCII character classes and a span of text, shared by the text readers (the weather
// file, METAR reports, settings files). Never the C library's <cctype>: its answers
// depend on the locale, and it is undefined for the negative chars of UTF-8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace char_class_detail {

constexpr uint8_t BLANK = 1;  // space and tab: the blanks inside a line
constexpr uint8_t SPACE = 2;  // space, tab, and the line and page breaks \n \v \f \r
constexpr uint8_t DIGIT = 4;
constexpr uint8_t UPPER = 8;
constexpr uint8_t LOWER = 16;
constexpr uint8_t HEX_LETTER = 32;  // a to f, A to F

struct Table {
    uint8_t Of[256];
};
constexpr Table MakeTable() {
    Table table{};
    table.Of[static_cast<unsigned char>(' ')] = BLANK | SPACE;
    table.Of[static_cast<unsigned char>('\t')] = BLANK | SPACE;
    for (int c = '\t' + 1; c <= '\r'; ++c) table.Of[c] = SPACE;  // \n \v \f \r
    for (int c = '0'; c <= '9'; ++c) table.Of[c] = DIGIT;
    for (int c = 'A'; c <= 'Z'; ++c) table.Of[c] = UPPER;
    for (int c = 'a'; c <= 'z'; ++c) table.Of[c] = LOWER;
    for (int c = 'A'; c <= 'F'; ++c) table.Of[c] |= HEX_LETTER;
    for (int c = 'a'; c <= 'f'; ++c) table.Of[c] |= HEX_LETTER;
    return table;
}
// By table: scanning layer lines and report groups is most of what the readers do.
inline constexpr Table TABLE = MakeTable();

constexpr bool Has(char c, uint8_t classes) {
    return (TABLE.Of[static_cast<unsigned char>(c)] & classes) != 0;
}

}  // namespace char_class_detail

constexpr bool IsBlank(char c) { return char_class_detail::Has(c, char_class_detail::BLANK); }
constexpr bool IsSpace(char c) { return char_class_detail::Has(c, char_class_detail::SPACE); }
constexpr bool IsDigit(char c) { return char_class_detail::Has(c, char_class_detail::DIGIT); }
constexpr bool IsUpper(char c) { return char_class_detail::Has(c, char_class_detail::UPPER); }
constexpr bool IsLetter(char c) {
    return char_class_detail::Has(c, char_class_detail::UPPER | char_class_detail::LOWER);
}
constexpr bool IsLetterOrDigit(char c) {
    return char_class_detail::Has(
        c, char_class_detail::UPPER | char_class_detail::LOWER | char_class_detail::DIGIT);
}
constexpr char UpperAscii(char c) {
    return char_class_detail::Has(c, char_class_detail::LOWER) ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char LowerAscii(char c) {
    return char_class_detail::Has(c, char_class_detail::UPPER) ? static_cast<char>(c - 'A' + 'a') : c;
}
// The value of a hex digit, -1 for any other character.
constexpr int HexDigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (!char_class_detail::Has(c, char_class_detail::HEX_LETTER)) return -1;
    return LowerAscii(c) - 'a' + 10;
}

// A piece of a text that is not 0-terminated: the bytes from Begin up to End.
struct Span {
    const char* Begin = nullptr;
    const char* End = nullptr;

    size_t Size() const { return static_cast<size_t>(End - Begin); }
    bool Empty() const { return Begin == End; }
    // Whether the span holds exactly the 0-terminated word.
    bool Is(const char* word) const {
        const size_t size = Size();
        for (size_t i = 0; i < size; ++i) {
            if (word[i] != Begin[i] || word[i] == '\0') return false;
        }
        return word[size] == '\0';
    }
    // The same without regard to ASCII case.
    bool IsNoCase(const char* word) const {
        const size_t size = Size();
        for (size_t i = 0; i < size; ++i) {
            if (word[i] == '\0' || LowerAscii(word[i]) != LowerAscii(Begin[i])) return false;
        }
        return word[size] == '\0';
    }
    // Without the blanks (space, tab) at either edge.
    Span TrimmedBlanks() const {
        Span span = *this;
        while (span.Begin < span.End && IsBlank(*span.Begin)) ++span.Begin;
        while (span.End > span.Begin && IsBlank(span.End[-1])) --span.End;
        return span;
    }
};
