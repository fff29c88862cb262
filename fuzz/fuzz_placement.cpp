// Arbitrary stored placement values of up to 79 characters, read and checked against an
// arbitrary work area and caption height, then written and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/byte_order.h"
#include "display/placement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 20) return 0;
    const ScreenRect workArea = {LoadI32(data), LoadI32(data + 4), LoadI32(data + 8), LoadI32(data + 12)};
    const int32_t captionHeight = LoadI32(data + 16);
    data += 20;
    size -= 20;

    char text[PLACEMENT_VALUE_CAPACITY];
    size_t length = size < sizeof text - 1 ? size : sizeof text - 1;
    std::memcpy(text, data, length);
    text[length] = 0;

    int32_t values[4] = {};
    if (!ParsePlacementValue(text, values)) return 0;
    const int reachable = PlacementReachable(values, captionHeight, &workArea, 1);
    // A reachable window has a size and a caption on the work area.
    if (reachable &&
        (values[2] <= 0 || values[3] <= 0 || values[0] >= workArea.Right || values[1] >= workArea.Bottom))
        std::abort();

    char written[PLACEMENT_VALUE_CAPACITY];
    if (!FormatPlacementValue(written, sizeof written, values[0], values[1], values[2], values[3]))
        std::abort();
    int32_t again[4] = {};
    if (!ParsePlacementValue(written, again)) std::abort();
    for (int i = 0; i < 4; i++)
        if (again[i] != values[i]) std::abort();
    return 0;
}
