// Arbitrary settings-file text: reading the placement, then setting it. A text without a
// NUL byte always takes the value, reads it back, and setting it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "display/settings_text.h"

namespace {

constexpr const char* VALUE = "[100,50,905,594]";
char Merged[SETTINGS_TEXT_CAPACITY];
char Again[SETTINGS_TEXT_CAPACITY];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > SETTINGS_TEXT_CAPACITY - 64) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    char value[80];
    ReadSettingValue(text, size, "Settings", "MainWindow", value, sizeof value);
    if (std::strlen(value) >= sizeof value) std::abort();

    size_t mergedLength = 0;
    const bool merged =
        MergeSettingValue(text, size, "Settings", "MainWindow", VALUE, Merged, sizeof Merged, &mergedLength);
    const bool hasNul = size > 0 && std::memchr(text, 0, size) != nullptr;
    if (merged == hasNul) std::abort();
    if (!merged) return 0;
    if (!ReadSettingValue(Merged, mergedLength, "Settings", "MainWindow", value, sizeof value) ||
        std::strcmp(value, VALUE) != 0)
        std::abort();
    size_t againLength = 0;
    if (!MergeSettingValue(Merged, mergedLength, "Settings", "MainWindow", VALUE, Again, sizeof Again,
                           &againLength) ||
        againLength != mergedLength || std::memcmp(Again, Merged, mergedLength) != 0)
        std::abort();
    return 0;
}
