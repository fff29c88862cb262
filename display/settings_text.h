// The text of a settings file in the platform's private-profile form: "[Section]" lines,
// each followed by its "key=value" lines. Reading one value, and setting one value while
// every other byte of the file stays as it was: the sections and lines of other programs,
// comments, blank lines and line ends. Names match without regard to ASCII case, and blanks
// around names and values do not count, as with the platform's own profile reader; the
// first section of a name, and its first line of a key, are the ones that count. The text
// is ANSI or UTF-8 (a UTF-8 byte-order mark is kept); a text holding a NUL byte, as UTF-16
// does, is none of these and is left alone.
#pragma once

#include <cstddef>

// The largest settings file that is read or rewritten; a larger one is left alone.
constexpr size_t SETTINGS_TEXT_CAPACITY = 32768;

// Copies the value of key in section into out (always terminated, cut to outSize - 1).
// False, with out empty, when the text holds no such key.
bool ReadSettingValue(const char* text, size_t length, const char* section, const char* key, char* out,
                      size_t outSize);

// Writes the text with key set to value in section into out (not terminated) and its
// length into *outLength. The key's line is replaced; a section without the key gets the
// line after its last line that is not blank; a text without the section gets the section
// at its end. New lines end as the text's first line does (CR LF when it has none).
// False, with out unusable, when out is too small, the text holds a NUL byte, or a name or
// the value could not be read back as written (empty or blank-edged names, line breaks,
// '=' in the key, ']' in the section).
bool MergeSettingValue(const char* text, size_t length, const char* section, const char* key,
                       const char* value, char* out, size_t outCapacity, size_t* outLength);
