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

// The service's present weather read on its own terms, without our decoder: one entry per
// phenomenon with the group's intensity, VC and descriptors ("-TSRADZ" and the service's
// "-TSRA -TSDZ" both give "-TSDZ -TSRA"), sorted and joined by spaces; "none" for no weather.
// A group of two-letter codes that are not weather codes is kept as written.
std::string ServiceWeatherCanonical(const std::string& wxString);
// The same form for the weather groups our decoder found in the report.
std::string OurWeatherCanonical(const MetarReport& report);

// The block's precipitation as the service's present weather implies it: the first
// precipitation at the station (not VC) in the service's order, type 1 for rain (DZ RA UP)
// or 2 for snow and ice, rate 1 light, 3 moderate, 5 heavy. False when there is none.
bool ServicePrecipitation(const std::string& wxString, int* type, int* rate);

// A report where we knowingly decode a field differently from the service, with the reason.
// Ours and Service are the texts CompareField gives, so that a changed decoding no longer
// matches its entry.
struct KnownDifference {
    std::string Report;  // the raw report, trailing blanks dropped
    std::string Field;   // CorpusFieldName
    std::string Ours, Service, Why;
    int Line = 0;  // where the entry starts in its file
};
// The fixture file in the checkout the build was configured from (tests/weather/).
std::string KnownDifferencesDefaultPath();
// Reads entries of five lines ("report: ", "field: ", "ours: ", "service: ", "why: "),
// separated by blank lines; '#' starts a comment line. False with *error set on a file that
// cannot be read or an entry that is incomplete or malformed.
bool LoadKnownDifferences(const std::string& path, std::vector<KnownDifference>* entries, std::string* error);
// The raw report as entries name it: trailing blanks dropped.
std::string TrimmedReport(const std::string& raw);

// The report the encoder writes for a block at the report's own time (or 01 00:00 when
// the report has none), so that runs are repeatable.
std::string EncodeAtReportTime(const WeatherBlock& block, const MetarReport& report);
