// The corpus of real reports with the publishing service's own decoding, and the
// per-field comparison of our decoding (as the block holds it) with the service's.
// Test-time code: it reads a file and keeps strings, unlike the decoder it checks.
#pragma once

#include <string>
#include <vector>

#include "weather/metar.h"

// One report of the corpus with the service's values as text ("" when not given).
struct CorpusRow {
    std::string Raw;
    std::string Station;
    double ElevationMetres = 0.0;
    std::string Temperature, DewPoint;
    std::string WindDirection, WindSpeed, WindGust;
    std::string Visibility;  // statute miles
    std::string Altimeter;   // inches of mercury
    std::string Weather;
    std::string SkyCover[4], CloudBase[4];  // cover and base in feet above ground
    std::string VerticalVisibility;         // feet
};

// The corpus in the checkout the build was configured from (data/metar/).
std::string CorpusDefaultPath();

// Reads the CSV (five status lines, a header, one report a line). False if the file
// cannot be read or has no header.
bool LoadCorpus(const std::string& path, std::vector<CorpusRow>* rows);

// The calm block of the row's station and elevation with the report applied; decode
// tells whether the decoder accepted the report.
struct CorpusDecoding {
    MetarReport Report;
    int Decoded = 0;
    WeatherBlock Block;
};
CorpusDecoding DecodeRow(const CorpusRow& row);

// True when the service gave none of the values it decodes: it could not read the report.
bool ServiceFailed(const CorpusRow& row);

enum CorpusField {
    FIELD_WIND_DIRECTION,
    FIELD_WIND_SPEED,
    FIELD_WIND_GUST,
    FIELD_VISIBILITY,
    FIELD_TEMPERATURE,
    FIELD_DEW_POINT,
    FIELD_ALTIMETER,
    FIELD_CLOUDS,
    FIELD_VERTICAL_VISIBILITY,
    FIELD_WEATHER,
    FIELD_PRECIPITATION,
    CORPUS_FIELD_COUNT
};
const char* CorpusFieldName(int field);

// One field of one report: whether the service gives it, whether we agree, and both
// values as text for a listing of disagreements.
struct FieldComparison {
    bool Given = false;
    bool Agrees = false;
    std::string Ours, Theirs;
};
FieldComparison CompareField(const CorpusRow& row, const CorpusDecoding& ours, int field);

// The report the encoder writes for a block at the report's own time (or 01 00:00 when
// the report has none), so that runs are repeatable.
std::string EncodeAtReportTime(const WeatherBlock& block, const MetarReport& report);
