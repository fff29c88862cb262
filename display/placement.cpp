/*
 * Converts a window placement between the text "[x,y,width,height]" and four integers, and tests
 * whether a placement can be reached on screen. Parsing looks at no more than the first 79
 * characters, finds the first '[' and then reads numbers separated by commas. The reachability
 * test builds the caption strip as a rectangle and checks it with RectsMeet against each work
 * area.
 */
#include "display/placement.h"

#include <cstdio>

#include "common/text_number.h"

namespace {

// One below the capacity, so the scan never goes past the place where a full buffer keeps its
// terminator.
constexpr int PLACEMENT_TEXT_LIMIT = static_cast<int>(PLACEMENT_VALUE_CAPACITY) - 1;

}  // namespace

int ParsePlacementValue(const char* text, int32_t values[4]) {
    if (text == nullptr) return 0;
    int length = 0;
    while (length < PLACEMENT_TEXT_LIMIT && text[length] != 0) length++;

    int position = 0;
    while (position < length && text[position] != '[') position++;
    // For "[" alone, length is 1 and '[' is at 0, so 0 + 1 >= 1 and the function returns 0.
    if (position + 1 >= length) return 0;  // no '[', or nothing after it
    position++;

    int count = 0;
    while (count < 4) {
        values[count++] = ReadSaturatedInteger(text, position, length).Value;
        if (count == 4) break;
        int comma = position;
        while (comma < length && text[comma] != ',') comma++;
        // For "[1,2,3," the comma after 3 is the last character, so comma + 1 == length; the loop
        // stops with count 3 and the function returns 0.
        if (comma + 1 >= length) break;  // no ',', or nothing after it
        position = comma + 1;
    }
    return count == 4 ? 1 : 0;
}

int PlacementReachable(const int32_t values[4], int32_t captionHeight, const ScreenRect* workAreas,
                       int32_t count) {
    // Widened to 64 bits so that x + width and y + strip cannot overflow.
    const int64_t x = values[0], y = values[1], width = values[2], height = values[3];
    if (width <= 0 || height <= 0 || workAreas == nullptr) return 0;
    // The strip is clamped to 1..height. A captionHeight of 0 gives 1, and 30 with a height of 20
    // gives 20, so the strip never reaches below the window.
    const int64_t strip = captionHeight < 1 ? 1 : captionHeight < height ? captionHeight : height;
    // The far edges are cut to the 32-bit range: no work area reaches past it.
    const int64_t right = x + width > INT32_MAX ? INT32_MAX : x + width;
    const int64_t bottom = y + strip > INT32_MAX ? INT32_MAX : y + strip;
    const ScreenRect caption = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(right),
                                static_cast<int32_t>(bottom)};
    for (int32_t i = 0; i < count; i++)
        if (RectsMeet(caption, workAreas[i])) return 1;
    return 0;
}

bool FormatPlacementValue(char* out, size_t size, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (out == nullptr || size == 0) return false;
    int written = std::snprintf(out, size, "[%d,%d,%d,%d]", static_cast<int>(x), static_cast<int>(y),
                                static_cast<int>(width), static_cast<int>(height));
    // snprintf returns the length it wanted; a value of size or more means the text was cut.
    return written >= 0 && static_cast<size_t>(written) < size;
}
