// The weather file's value forms. The text is untrusted: every read goes through a cursor
// bounded by the value's span, and nothing is copied without a bound.
#include "weather/weather_file_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/byte_cursor.h"
#include "weather/weather_file_internal.h"

namespace weather_file_detail {

namespace {

// Every multiple of 1/65536 has at most 16 decimals: a non-zero digit past them is
// never exact. Whole numbers of more digits are out of every range.
constexpr int MAX_FIXED_DECIMALS = 16;
constexpr int MAX_INTEGER_DIGITS = 15;

// The decimals times scale, digit by digit from the right: the carry out of the first
// digit is the whole part, the digits left behind must all be zero for exact.
uint32_t ScaleDecimals(uint8_t* decimals, int count, int32_t scale, bool& exact) {
    uint32_t carry = 0;
    for (int i = count - 1; i >= 0; --i) {
        const uint32_t value = decimals[i] * static_cast<uint32_t>(scale) + carry;
        decimals[i] = static_cast<uint8_t>(value % 10);
        carry = value / 10;
    }
    for (int i = 0; i < count; ++i) {
        if (decimals[i] != 0) exact = false;
    }
    return carry;
}

// The shape of a decimal double, checked before strtod sees it.
bool IsDecimalDouble(Span text) {
    ByteCursor number(text);
    number.TakeIf('-');
    number.Expect(!number.TakeWhile(IsDigit).Empty());
    if (number.TakeIf('.')) number.Expect(!number.TakeWhile(IsDigit).Empty());
    if (number.TakeIf('e') || number.TakeIf('E')) {
        if (!number.TakeIf('+')) number.TakeIf('-');
        number.Expect(!number.TakeWhile(IsDigit).Empty());
    }
    number.ExpectEnd();
    return number.Ok();
}

}  // namespace

bool ParseInteger(Span text, int64_t& value, bool& tooLarge) {
    ByteCursor number(text);
    const bool negative = number.TakeIf('-');
    const Span digits = number.TakeWhile(IsDigit);
    if (digits.Empty() || !number.AtEnd()) return false;
    uint64_t magnitude = 0;
    int count = 0;
    for (const char* p = digits.Begin; p < digits.End; ++p) {
        if (magnitude == 0 && *p == '0') continue;  // leading zeros add nothing
        if (++count > MAX_INTEGER_DIGITS) tooLarge = true;
        if (!tooLarge) magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
    }
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool ParseFixed(Span text, int32_t scale, bool& negative, int64_t& magnitude, bool& exact, bool& tooLarge) {
    ByteCursor number(text);
    negative = number.TakeIf('-');
    const Span wholeText = number.TakeUntilByte('.');
    int64_t whole = 0;
    if (wholeText.Empty() || *wholeText.Begin == '-' || !ParseInteger(wholeText, whole, tooLarge))
        return false;
    uint8_t decimals[MAX_FIXED_DECIMALS] = {};
    int count = 0;
    exact = true;
    if (number.TakeIf('.')) {
        const Span digits = number.TakeWhile(IsDigit);
        if (digits.Empty() || !number.AtEnd()) return false;
        const char* last = digits.End;
        while (last > digits.Begin && last[-1] == '0') --last;  // trailing zeros change nothing
        for (const char* q = digits.Begin; q < last; ++q) {
            if (count < MAX_FIXED_DECIMALS) {
                decimals[count++] = static_cast<uint8_t>(*q - '0');
            } else {
                exact = false;  // a digit past 1/65536's last decimal
            }
        }
    }
    const uint32_t carry = ScaleDecimals(decimals, count, scale, exact);
    // No stored value comes near 2^40; a larger whole part is out of range however
    // scaled, and is not multiplied, so that it cannot overflow.
    if (whole > (int64_t{1} << 40)) {
        tooLarge = true;
        whole = 0;
    }
    magnitude = whole * scale + carry;
    return true;
}

bool ParseDecimalDouble(Span text, double& value, bool& outOfRange) {
    if (!IsDecimalDouble(text)) return false;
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

bool ParseHex(Span text, uint8_t* out, uint32_t count) {
    ByteCursor hex(text);
    if (text.Size() != HEX_PREFIX_LENGTH + 2 * count || !hex.TakeWordIf(HEX_PREFIX)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const int high = HexDigitValue(hex.Take());
        const int low = HexDigitValue(hex.Take());
        if (high < 0 || low < 0) return false;
        out[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return hex.Ok();
}

bool IsHex(Span text) { return ByteCursor(text).SeesWord(HEX_PREFIX); }

bool ParseQuoted(Span text, uint8_t out[4], bool atLeastOne) {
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

}  // namespace weather_file_detail
