// The weather file's value forms read from their text: whole and fixed-point numbers,
// doubles, hex bytes and quoted identifiers. Each takes the whole of a value's text and
// says whether it has the form; none reads past the span it is given. Not part of the
// weather file's interface.
#pragma once

#include <cstdint>

#include "common/char_class.h"

namespace weather_file_detail {

// -?[0-9]+ into value; false for another form. Too many digits read as out of range.
bool ParseInteger(Span text, int64_t& value, bool& tooLarge);

// -?[0-9]+(.[0-9]+)? times scale, exactly: magnitude gets the product rounded down,
// exact says whether nothing was rounded away.
bool ParseFixed(Span text, int32_t scale, bool& negative, int64_t& magnitude, bool& exact, bool& tooLarge);

// -?[0-9]+(.[0-9]+)?([eE][-+]?[0-9]+)?, read to the nearest double.
bool ParseDecimalDouble(Span text, double& value, bool& outOfRange);

// hex: followed by exactly count bytes as two hex digits each.
bool ParseHex(Span text, uint8_t* out, uint32_t count);
// The text starts with hex:.
bool IsHex(Span text);

// "text": up to four characters (at least one when atLeastOne) into out, NUL-padded.
bool ParseQuoted(Span text, uint8_t out[4], bool atLeastOne);

}  // namespace weather_file_detail
