/*
 * Provides string helpers for keeping and restoring weather. They split paths, parse and print
 * target stations, compose the Apply question, pick a suggested target, percent-encode settings
 * values and list METAR warnings. Every output goes to caller buffers through snprintf or
 * length-checked copies. ReadTargetStation is the one parser behind the question, the suggestion
 * and the dialogs' OK, so a suggested station is read the same way OK reads it.
 */
#include "editing/keep_texts.h"

#include <cstdio>
#include <cstring>

#include "common/char_class.h"

// Null gives ""; a path without separators is returned whole. For example, "a\b/c.nwx" gives
// "c.nwx", and a trailing separator gives "".
const char* FileBaseName(const char* path) {
    if (path == nullptr) return "";
    const char* base = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/') base = p + 1;
    return base;
}

// Worked example: for "C:\file.nwx" the base is at index 3, so n = 2; the drive rule makes it 3
// and out is "C:\". For "\file" n = 0 and the result is false. The check n >= outSize leaves room
// for the NUL.
bool FolderOfPath(const char* path, char* out, size_t outSize) {
    if (path == nullptr || out == nullptr || outSize == 0) return false;
    const char* base = FileBaseName(path);
    if (base == path) return false;
    size_t n = static_cast<size_t>(base - path) - 1;
    // "C:\file.nwx": the root keeps its separator.
    if (n == 2 && path[1] == ':') n = 3;
    if (n == 0 || n >= outSize) return false;
    std::memcpy(out, path, n);
    out[n] = 0;
    return true;
}

// Only upper-case letters and digits; lower case is mapped before this check.
static bool IsStationCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Examples: " egll " gives "EGLL"; "LF" gives L, F, 0, 0, padded by the zeroed read buffer.
// "EGLLX" fails on the fifth character and "eg ll" fails on the text after the blank. icao is
// written only when the result is true.
bool ReadTargetStation(const char* text, uint8_t icao[4]) {
    if (text == nullptr) return false;
    while (*text == ' ' || *text == '\t') text++;
    uint8_t read[4] = {};
    int n = 0;
    for (; *text && *text != ' ' && *text != '\t'; text++) {
        char c = *text;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!IsStationCharacter(c) || n == 4) return false;
        read[n++] = static_cast<uint8_t>(c);
    }
    while (*text == ' ' || *text == '\t') text++;
    if (*text != 0 || n == 0) return false;
    std::memcpy(icao, read, 4);
    return true;
}

// Stops at four characters or the first NUL; out always ends with a NUL and needs five bytes.
void StationText(const uint8_t icao[4], char out[5]) {
    int n = 0;
    while (n < 4 && icao[n] != 0) {
        out[n] = static_cast<char>(icao[n]);
        n++;
    }
    out[n] = 0;
}

// fileName is inserted as given; a target that does not read gets the instruction text instead of
// a question.
void ComposeApplyQuestion(const char* typedTarget, const char* fileName, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    uint8_t icao[4];
    if (!ReadTargetStation(typedTarget, icao)) {
        std::snprintf(out, outSize,
                      "Type the station whose weather %s replaces (GLOB for the global weather).", fileName);
        return;
    }
    char station[5];
    StationText(icao, station);
    if (IcaoIsGlob(icao))
        std::snprintf(out, outSize, "Replace the global weather with the weather in %s?", fileName);
    else
        std::snprintf(out, outSize, "Replace the weather at %s with the weather in %s?", station, fileName);
}

// Checks in this order: a station file's own identifier; GLOB for a global file; else the block's
// identifier when it reads as a station. Failing that, GLOB when the window shows global weather,
// or the shown request's station when that reads. Any other mode, or an unreadable shown station,
// leaves out empty.
void SuggestTarget(const WeatherFileSource& fileSource, const WeatherBlock& fileBlock, WeatherMode shownMode,
                   const StationRequest& shownRequest, char out[5]) {
    out[0] = 0;
    uint8_t icao[4] = {};
    if (fileSource.Kind == WEATHER_SOURCE_STATION) {
        std::memcpy(icao, fileSource.Icao, 4);
    } else if (fileSource.Kind == WEATHER_SOURCE_GLOBAL) {
        StoreGlobIcao(icao);
    } else {
        char named[5];
        StationText(fileBlock.Bytes + OFS_ICAO, named);
        if (!ReadTargetStation(named, icao)) {
            if (shownMode == MODE_GLOBAL) {
                StoreGlobIcao(icao);
            } else if (shownMode == MODE_STATION) {
                char shown[5];
                StationText(shownRequest.Bytes + SRQ_ICAO, shown);
                if (!ReadTargetStation(shown, icao)) return;
            } else {
                return;
            }
        }
    }
    StationText(icao, out);
}

// Plain means printable ASCII other than '%'; everything else becomes %XX in upper-case hex, e.g.
// '%' gives "%25" and a tab gives "%09". The at + need >= outSize test keeps room for the NUL. On
// overflow out is emptied and the result is false.
bool EncodeSettingsText(const char* text, char* out, size_t outSize) {
    static const char HEX[] = "0123456789ABCDEF";
    if (text == nullptr || out == nullptr || outSize == 0) return false;
    size_t at = 0;
    for (const char* p = text; *p; p++) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool plain = c >= 0x20 && c < 0x7F && c != '%';
        const size_t need = plain ? 1 : 3;
        if (at + need >= outSize) {
            out[0] = 0;
            return false;
        }
        if (plain) {
            out[at++] = static_cast<char>(c);
        } else {
            out[at++] = '%';
            out[at++] = HEX[c >> 4];
            out[at++] = HEX[c & 15];
        }
    }
    out[at] = 0;
    return true;
}

// Inverse of EncodeSettingsText, but plain characters are copied whatever they are. p[2] is read
// only when p[1] is a hex digit. "%00" is refused because it would end the string early. p += 2
// plus the loop's step consumes all three characters.
bool DecodeSettingsText(const char* value, char* out, size_t outSize) {
    if (value == nullptr || out == nullptr || outSize == 0) return false;
    size_t at = 0;
    for (const char* p = value; *p; p++) {
        char c = *p;
        if (c == '%') {
            const int high = HexDigitValue(p[1]);
            const int low = high < 0 ? -1 : HexDigitValue(p[2]);
            if (low < 0 || (high == 0 && low == 0)) {
                out[0] = 0;
                return false;
            }
            c = static_cast<char>(high * 16 + low);
            p += 2;
        }
        if (at + 1 >= outSize) {
            out[0] = 0;
            return false;
        }
        out[at++] = c;
    }
    out[at] = 0;
    return true;
}

// Any line that does not fit is truncated, never overrun: at stops at outSize - 1. The CR LF
// separator is written only after the first line and only when at least three bytes remain.
void FormatMetarWarnings(const MetarReport& report, bool decoded, bool emptyText, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    out[0] = 0;
    if (emptyText) return;
    size_t at = 0;
    auto append = [&](const char* text) {
        if (at > 0 && at + 2 < outSize) {
            out[at++] = '\r';
            out[at++] = '\n';
        }
        int n = std::snprintf(out + at, outSize - at, "%s", text);
        if (n > 0) at += static_cast<size_t>(n) < outSize - at ? static_cast<size_t>(n) : outSize - at - 1;
    };
    char line[96];
    // The reason line is chosen in order: NIL, then no station identifier, then no value-giving
    // group.
    if (!decoded) {
        if (report.Nil)
            append("A NIL report: it holds no weather to set.");
        else if (report.Station[0] == 0)
            append("Not a report: no station identifier found.");
        else
            append("Nothing to set: no group of the report gives a weather value.");
    }
    // Shows at most METAR_MAX_WARNINGS even when WarningCount claims more.
    for (int32_t i = 0; i < report.WarningCount && i < METAR_MAX_WARNINGS; i++) {
        std::snprintf(line, sizeof line, "%s: %s", report.Warnings[i].Group,
                      MetarWarningText(report.Warnings[i].Reason));
        append(line);
    }
    if (report.MoreWarnings) append("(more warnings not shown)");
    // "No warnings." only for a decoded report; an undecoded one with no warnings shows just its
    // reason line.
    if (decoded && report.WarningCount == 0) append("No warnings.");
}
