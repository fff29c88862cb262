// Texts and small decisions of keeping and restoring weather, computed from their
// arguments only: the Open confirmation's question, the target station typed into it,
// the station a file suggests, the folder remembered in the settings file, and the
// warnings of a METAR report as the Set from METAR dialog lists them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "weather/exchange.h"
#include "weather/metar.h"
#include "weather/weather_block.h"
#include "weather/weather_file.h"

constexpr size_t KEEP_TEXT_SIZE = 512;

// The part of a path after its last '\' or '/'.
const char* FileBaseName(const char* path);
// The path up to its last '\' or '/' (without it); false when it has none or out is too small.
bool FolderOfPath(const char* path, char* out, size_t outSize);

// A target station as typed: 1 to 4 letters or digits, blanks around them ignored, lower
// case read as upper case. icao gets the identifier, NUL-padded ("GLOB" for the global
// weather). False for anything else (nothing, a blank inside, other characters).
bool ReadTargetStation(const char* text, uint8_t icao[4]);
// The identifier's text: up to four characters before a NUL.
void StationText(const uint8_t icao[4], char out[5]);

// "Replace the weather at EGLL with the weather in fog-egll.nwx?", or "Replace the global
// weather with ..." for GLOB; for a target that does not read, what to type.
void ComposeApplyQuestion(const char* typedTarget, const char* fileName, char* out, size_t outSize);

// The station to apply an opened file to, as the confirmation first shows it: the
// file's own station, "GLOB" for a file of the global weather; for a file of the aircraft
// or a position the station its block names when that reads as one, else the station the
// window shows (or GLOB) when it shows one; else empty.
void SuggestTarget(const WeatherFileSource& fileSource, const WeatherBlock& fileBlock, WeatherMode shownMode,
                   const StationRequest& shownRequest, char out[5]);

// The folder as a settings value: ASCII only, so that the settings file's code page does
// not matter; bytes outside printable ASCII and '%' are written as %XX.
bool EncodeSettingsText(const char* text, char* out, size_t outSize);
bool DecodeSettingsText(const char* value, char* out, size_t outSize);

// The warnings of a report, one per line (CR LF between them) as "GROUP: reason", with a
// first line saying why nothing can be set when the report did not decode; "No warnings."
// for a clean report, "" for an empty text.
void FormatMetarWarnings(const MetarReport& report, bool decoded, bool emptyText, char* out, size_t outSize);
