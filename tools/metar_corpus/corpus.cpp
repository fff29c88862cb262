/*
 * Loads a CSV corpus of raw reports together with a service's own decoding of each, and compares
 * that decoding with ours field by field. LoadCorpus fills CorpusRow values; DecodeRow runs each
 * raw text through MetarDecode and MetarApply into a block; CompareField then reads that block
 * back in the window's units and judges each field with its own tolerance. Weather is compared as
 * canonical text: the service's groups and our decoded report are both split into one entry per
 * phenomenon, then sorted and joined. LoadKnownDifferences reads the separate file of five-line
 * entries that name each accepted disagreement.
 */
#include "tools/metar_corpus/corpus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Every comma starts a new cell and carriage returns are dropped, so CRLF lines split like LF
// ones: "a,,b\r" gives "a", "" and "b", and an empty line gives one empty cell.
std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line) {
        if (c == ',') {
            cells.push_back(cell);
            cell.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    cells.push_back(cell);
    return cells;
}

// Longer output is cut to fit the 64-character buffer.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Without an end pointer, empty or non-numeric text reads as 0, and "10+" reads as 10 because
// strtod stops at the sign.
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Block values as the window shows them.
double DirectionDegrees(const WindLayer& w) { return w.Direction * 360.0 / 65536.0; }
// Truncates ShownGust's figure for the stored gust and speed to a whole number.
int GustFigure(const WindLayer& w) { return static_cast<int>(ShownGust(w.Gust, w.Speed)); }
// Elevation is stored in 65536ths of a metre (DecodeRow writes it that way), so 108462080 reads as
// 1655 m.
double StationMetres(const WeatherBlock& b) { return BlockElevation(b) / 65536.0; }

// Cover 0 to 2 is FEW, 3 to 4 SCT, 5 to 7 BKN and 8 or more OVC, unless the layer is vertical,
// which takes the service's OVX name.
const char* CoverName(const CloudLayer& c, bool vertical) {
    if (vertical) return "OVX";
    if (c.Cover <= 2) return "FEW";
    if (c.Cover <= 4) return "SCT";
    if (c.Cover <= 7) return "BKN";
    return "OVC";
}
// An overcast layer (cover 8 or more) whose base lies at or below the station, rounded to whole
// metres and with a negative elevation taken as 0: at 1655.4 m, a base of 1655 counts.
bool IsVertical(const CloudLayer& c, double station) {
    return c.Cover >= 8 && c.LowerAltitude <= std::lround(station < 0 ? 0 : station);
}

// Builds text such as "FEW2500 OVC8000", with bases in feet above the station; a vertical layer
// shows base 0, and a block without clouds gives "none".
std::string OurClouds(const WeatherBlock& b) {
    const double station = StationMetres(b);
    std::string text;
    for (int32_t k = 0; k < BlockCloudCount(b); ++k) {
        const CloudLayer c = LoadCloudLayer(CloudAt(b, k));
        const bool vertical = IsVertical(c, station);
        const double base = vertical ? 0.0 : (c.LowerAltitude - station) / METRES_PER_FOOT;
        if (!text.empty()) text += ' ';
        text += CoverName(c, vertical) + Format("%.0f", base);
    }
    return text.empty() ? "none" : text;
}

// Weather codes by their two letters, for the service's text and for our record alike.
const char DESCRIPTOR_CODES[8][3] = {"MI", "PR", "BC", "DR", "BL", "SH", "TS", "FZ"};  // bit order
// Indexed by our phenomenon code, so OurWeatherCanonical can turn a code straight into its two
// letters.
const char PHENOMENON_CODES[][3] = {"DZ", "RA", "SN", "SG", "IC", "PL", "GR", "GS", "UP", "BR", "FG",
                                    "FU", "VA", "DU", "SA", "HZ", "PY", "PO", "SQ", "FC", "SS", "DS"};
static_assert(sizeof PHENOMENON_CODES / sizeof PHENOMENON_CODES[0] == METAR_WX_COUNT,
              "one code for each phenomenon, in the enum's order");
// The first nine phenomena; ServicePrecipitation treats DZ, RA and UP as rain and the others as
// snow.
const char* const PRECIPITATION_CODES[] = {"DZ", "RA", "SN", "SG", "IC", "PL", "GR", "GS", "UP"};

// Linear search; -1 when the two letters are not in the table.
int CodeIndex(const char (*codes)[3], int count, const std::string& two) {
    for (int i = 0; i < count; ++i)
        if (two == codes[i]) return i;
    return -1;
}

// One phenomenon of a weather group with the group's intensity, VC and descriptors.
struct WeatherEntry {
    std::string Text;    // e.g. "-TSRA", "VCSH"; a group that is not weather as written
    char Intensity = 0;  // '-', '+' or 0
    bool Vicinity = false;
    std::string Phenomenon;  // "" for a group of descriptors only
};

// Descriptors are written in bit order, not in the order they were read, so "TSSH" and "SHTS" give
// the same prefix; '-' with SH and TS gives "-SHTS".
std::string EntryPrefix(char intensity, bool vicinity, unsigned descriptors) {
    std::string text;
    if (intensity != 0) text += intensity;
    if (vicinity) text += "VC";
    for (int bit = 0; bit < 8; ++bit)
        if (descriptors & (1u << bit)) text += DESCRIPTOR_CODES[bit];
    return text;
}

// The service's groups, in its order, each split into its phenomena.
std::vector<WeatherEntry> ParseServiceWeather(const std::string& wxString) {
    std::vector<WeatherEntry> entries;
    std::istringstream groups(wxString);
    std::string group;
    while (groups >> group) {
        WeatherEntry entry;
        size_t at = 0;
        // Extraction never yields an empty group, so the first character is always there.
        if (group[0] == '-' || group[0] == '+') entry.Intensity = group[at++];
        if (group.compare(at, 2, "VC") == 0) {
            entry.Vicinity = true;
            at += 2;
        }
        unsigned descriptors = 0;
        std::vector<std::string> phenomena;
        bool weather = true;
        for (; at + 2 <= group.size() && weather; at += 2) {
            const std::string two = group.substr(at, 2);
            const int descriptor = CodeIndex(DESCRIPTOR_CODES, 8, two);
            if (descriptor >= 0) {
                descriptors |= 1u << descriptor;
            } else if (CodeIndex(PHENOMENON_CODES, METAR_WX_COUNT, two) >= 0) {
                phenomena.push_back(two);
            } else {
                weather = false;
            }
        }
        // A pair found in neither table, or a letter left over (as in "RAX"), keeps the whole
        // group as one entry of its written text, with no intensity or phenomenon.
        if (!weather || at != group.size()) {
            entry = WeatherEntry{};
            entry.Text = group;
            entries.push_back(entry);
            continue;
        }
        const std::string prefix = EntryPrefix(entry.Intensity, entry.Vicinity, descriptors);
        // A group of descriptors only, such as "TS", still counts as one entry.
        if (phenomena.empty()) {
            entry.Text = prefix;
            entries.push_back(entry);
        }
        for (const std::string& phenomenon : phenomena) {
            entry.Text = prefix + phenomenon;
            entry.Phenomenon = phenomenon;
            entries.push_back(entry);
        }
    }
    return entries;
}

// Sorting makes the order of groups irrelevant; an empty list reads "none" on both sides.
std::string SortedJoined(std::vector<std::string> texts) {
    if (texts.empty()) return "none";
    std::sort(texts.begin(), texts.end());
    std::string joined;
    for (const std::string& t : texts) joined += (joined.empty() ? "" : " ") + t;
    return joined;
}

// Type 1 reads rain, 2 snow, anything else its number: (2, 5, 3) gives "snow rate 5 on 3 layers".
std::string PrecipitationText(int type, int rate, int layers) {
    if (layers == 0) return "none";
    std::string text = type == 1 ? "rain" : (type == 2 ? "snow" : "type " + std::to_string(type));
    text += " rate " + std::to_string(rate);
    if (layers > 1) text += " on " + std::to_string(layers) + " layers";
    return text;
}

// Drops trailing spaces, tabs and carriage returns only.
std::string TrimmedRight(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    return text.substr(0, end);
}

}  // namespace

#if !defined(NIMBREL_METAR_CORPUS_FILE) || !defined(NIMBREL_METAR_KNOWN_DIFFERENCES_FILE)
#error "tools/metar_corpus/CMakeLists.txt defines where the corpus and its known differences are"
#endif
// The paths come from compile definitions; the #error above stops a build without them.
std::string CorpusDefaultPath() { return NIMBREL_METAR_CORPUS_FILE; }
std::string KnownDifferencesDefaultPath() { return NIMBREL_METAR_KNOWN_DIFFERENCES_FILE; }

// Lines before the header (the first line starting "raw_text,") are skipped; false when the file
// cannot be opened or has no header. Rows are appended to what rows already holds.
bool LoadCorpus(const std::string& path, std::vector<CorpusRow>* rows) {
    std::ifstream file(path);
    if (!file) return false;
    std::string line;
    std::vector<std::string> header;
    while (std::getline(file, line)) {
        if (line.rfind("raw_text,", 0) == 0) {
            header = SplitCsv(line);
            break;
        }
    }
    if (header.empty()) return false;
    // Finds the occurrence-th column with this name, counting from 0, since sky_cover and
    // cloud_base_ft_agl each appear four times; -1 when there is no such column.
    auto column = [&](const char* name, int occurrence) {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == name && occurrence-- == 0) return static_cast<int>(i);
        return -1;
    };
    const int raw = column("raw_text", 0), station = column("station_id", 0),
              elevation = column("elevation_m", 0), temperature = column("temp_c", 0),
              dewPoint = column("dewpoint_c", 0), direction = column("wind_dir_degrees", 0),
              speed = column("wind_speed_kt", 0), gust = column("wind_gust_kt", 0),
              visibility = column("visibility_statute_mi", 0), altimeter = column("altim_in_hg", 0),
              weather = column("wx_string", 0), vertical = column("vert_vis_ft", 0);
    while (std::getline(file, line)) {
        const std::vector<std::string> cells = SplitCsv(line);
        // A line whose cell count differs from the header's, such as a cut-off one, is skipped.
        if (cells.size() != header.size()) continue;
        CorpusRow row;
        row.Raw = cells[raw];
        row.Station = cells[station];
        row.ElevationMetres = Number(cells[elevation]);
        row.Temperature = cells[temperature];
        row.DewPoint = cells[dewPoint];
        row.WindDirection = cells[direction];
        row.WindSpeed = cells[speed];
        row.WindGust = cells[gust];
        row.Visibility = cells[visibility];
        row.Altimeter = cells[altimeter];
        row.Weather = cells[weather];
        row.VerticalVisibility = cells[vertical];
        for (int k = 0; k < 4; ++k) {
            row.SkyCover[k] = cells[column("sky_cover", k)];
            row.CloudBase[k] = cells[column("cloud_base_ft_agl", k)];
        }
        rows->push_back(row);
    }
    return true;
}

// Decoded keeps MetarDecode's result; MetarApply runs whatever that result was.
CorpusDecoding DecodeRow(const CorpusRow& row) {
    CorpusDecoding d;
    MetarDefaultBlock(row.Station.c_str(), 0, &d.Block);
    // The corpus's metres go straight into the block, in 65536ths (1655 m becomes 108462080),
    // rather than through the whole feet passed to MetarDefaultBlock.
    StoreI32(d.Block.Bytes + OFS_ELEVATION, static_cast<int32_t>(std::lround(row.ElevationMetres * 65536.0)));
    d.Decoded = MetarDecode(row.Raw.data(), row.Raw.size(), &d.Report);
    MetarApply(d.Report, &d.Block);
    return d;
}

bool ServiceFailed(const CorpusRow& row) {
    // None of wind, temperature, pressure and sky. A visibility or present weather alone is
    // not counted: the service finds those in stray numbers and words of any text.
    return row.Temperature.empty() && row.WindSpeed.empty() && row.Altimeter.empty() &&
           row.SkyCover[0].empty();
}

// LoadKnownDifferences accepts a field only by one of these names; an index out of range gives
// "?".
const char* CorpusFieldName(int field) {
    static const char* const NAMES[CORPUS_FIELD_COUNT] = {
        "wind direction", "wind speed", "wind gust",           "visibility", "temperature",  "dew point",
        "altimeter",      "clouds",     "vertical visibility", "weather",    "precipitation"};
    return field >= 0 && field < CORPUS_FIELD_COUNT ? NAMES[field] : "?";
}

// Compares the service's value with the surface wind and temperature layers (slot 0) and the
// block's clouds. Given tells whether the service had a value; Agrees is still worked out when it
// did not, with empty text reading as 0.
FieldComparison CompareField(const CorpusRow& row, const CorpusDecoding& ours, int field) {
    FieldComparison c;
    const WeatherBlock& b = ours.Block;
    const WindLayer wind = LoadWindLayer(WindAt(b, 0));
    const TemperatureLayer temperature = LoadTemperatureLayer(TemperatureAt(b, 0));
    switch (field) {
        case FIELD_WIND_DIRECTION: {
            c.Given = !row.WindDirection.empty();
            // Direction is stored in 65536ths of a turn; rounding, then taking the result modulo
            // 360, makes 360 and 0 agree: 65500 reads as 359.8, rounds to 360 and becomes 0.
            const long mine = std::lround(DirectionDegrees(wind)) % 360;
            c.Agrees = mine == std::lround(Number(row.WindDirection)) % 360;
            c.Ours = Format("%.0f", DirectionDegrees(wind));
            c.Theirs = row.WindDirection;
            break;
        }
        case FIELD_WIND_SPEED:
            c.Given = !row.WindSpeed.empty();
            c.Agrees = wind.Speed == std::lround(Number(row.WindSpeed));
            c.Ours = std::to_string(wind.Speed);
            c.Theirs = row.WindSpeed;
            break;
        case FIELD_WIND_GUST:
            // Given with the wind: no gust is a value too (0).
            c.Given = !row.WindSpeed.empty();
            c.Agrees = GustFigure(wind) == std::lround(Number(row.WindGust));
            c.Ours = std::to_string(GustFigure(wind));
            c.Theirs = row.WindGust.empty() ? "none" : row.WindGust;
            break;
        case FIELD_VISIBILITY: {
            c.Given = !row.Visibility.empty();
            // Visibility is stored in hundredths of a mile, so 1000 reads as 10.00.
            const double mine = LoadU16(b.Bytes + OFS_BASE_VISIBILITY + VIS_RANGE) / 100.0;
            // A value ending in '+' is a lower bound: "10+" agrees with anything from 9.995 up.
            if (c.Given && row.Visibility.back() == '+') {
                c.Agrees = mine >= Number(row.Visibility) - 0.005;
            } else {
                // Half a hundredth for our unit, half for the service's two decimals.
                c.Agrees = std::fabs(mine - Number(row.Visibility)) <= 0.01 + 1e-9;
            }
            c.Ours = Format("%.2f", mine);
            c.Theirs = row.Visibility;
            break;
        }
        case FIELD_TEMPERATURE:
        case FIELD_DEW_POINT: {
            const std::string& theirs = field == FIELD_TEMPERATURE ? row.Temperature : row.DewPoint;
            // Ours is in whole degrees: -3 against "-3.5" agrees (exactly 0.5, kept by the 1e-9
            // slack), but against "-3.6" it does not.
            const int mine = field == FIELD_TEMPERATURE ? temperature.Day : temperature.DewPoint;
            c.Given = !theirs.empty();
            // Whole degrees against the service's tenths (from the remarks where given).
            c.Agrees = std::fabs(mine - Number(theirs)) <= 0.5 + 1e-9;
            c.Ours = std::to_string(mine);
            c.Theirs = theirs;
            break;
        }
        case FIELD_ALTIMETER: {
            // In the unit of the report's own group: the service converts hectopascals to
            // inches by its own factor and rounds to a tenth of a hectopascal. Tolerance: half
            // our unit (1/32 hPa) and half the service's tenth.
            const uint16_t qnh = LoadU16(b.Bytes + OFS_PRESSURE + PRS_QNH);
            constexpr double TOLERANCE_HPA = 1.0 / 32.0 + 0.05 + 1e-9;
            // A report with a Q group, or with neither group, is compared in hectopascals, QNH
            // being stored in 16ths; 29.92 in converts to about 1013.29 hPa.
            if (ours.Report.HasQnh || !ours.Report.HasAltimeter) {
                const double mine = qnh / 16.0;
                const double theirs = Number(row.Altimeter) / 0.0295275591;
                c.Agrees = std::fabs(mine - theirs) <= TOLERANCE_HPA;
                c.Ours = Format("%.2f hPa", mine);
                c.Theirs = Format("%.2f hPa", theirs);
            } else {
                const double mine = 29.92 * qnh * 6.168574812475326e-05;  // as the window shows it
                // The hectopascal tolerance scaled to inches, about 0.0024 in.
                c.Agrees = std::fabs(mine - Number(row.Altimeter)) <= TOLERANCE_HPA * 0.0295275591;
                c.Ours = Format("%.4f in", mine);
                c.Theirs = row.Altimeter + " in";
            }
            c.Given = !row.Altimeter.empty();
            break;
        }
        case FIELD_CLOUDS: {
            c.Given = !row.SkyCover[0].empty();
            std::string theirs;
            for (int k = 0; k < 4 && !row.SkyCover[k].empty(); ++k) {
                if (!theirs.empty()) theirs += ' ';
                theirs += row.SkyCover[k] + row.CloudBase[k];
            }
            c.Theirs = theirs;
            c.Ours = OurClouds(b);
            // The service names an empty sky (CLR, SKC, NSC, NCD, CAVOK) without a base.
            const bool serviceClear =
                row.CloudBase[0].empty() && row.SkyCover[1].empty() && row.SkyCover[0] != "OVX";
            if (serviceClear) {
                c.Agrees = BlockCloudCount(b) == 0;
                break;
            }
            const double station = StationMetres(b);
            int k = 0;
            c.Agrees = true;
            for (; k < 4 && !row.SkyCover[k].empty(); ++k) {
                // A service layer with no layer of ours at the same index fails the comparison.
                if (k >= BlockCloudCount(b)) {
                    c.Agrees = false;
                    break;
                }
                const CloudLayer layer = LoadCloudLayer(CloudAt(b, k));
                const bool vertical = IsVertical(layer, station);
                const double base = vertical ? 0.0 : (layer.LowerAltitude - station) / METRES_PER_FOOT;
                // Cover names must match exactly and bases must be within 2 ft of each other.
                if (row.SkyCover[k] != CoverName(layer, vertical) ||
                    std::fabs(base - Number(row.CloudBase[k])) > 2.0) {
                    c.Agrees = false;
                    break;
                }
            }
            // The service lists four layers at most.
            if (c.Agrees && k < 4 && BlockCloudCount(b) != k) c.Agrees = false;
            break;
        }
        case FIELD_VERTICAL_VISIBILITY: {
            c.Given = !row.VerticalVisibility.empty();
            const double station = StationMetres(b);
            double mine = -1;
            for (int32_t k = 0; k < BlockCloudCount(b); ++k) {
                const CloudLayer layer = LoadCloudLayer(CloudAt(b, k));
                // When several layers are vertical, the last one's top above the station decides;
                // -1 means none and never agrees.
                if (IsVertical(layer, station)) mine = (layer.UpperAltitude - station) / METRES_PER_FOOT;
            }
            c.Agrees = mine >= 0 && std::fabs(mine - Number(row.VerticalVisibility)) <= 2.0;
            c.Ours = mine < 0 ? "none" : Format("%.0f", mine);
            c.Theirs = row.VerticalVisibility;
            break;
        }
        case FIELD_WEATHER:
            c.Given = !row.Weather.empty();
            c.Ours = OurWeatherCanonical(ours.Report);
            // Both sides reduce to sorted entries, so the service's "BR -TSRA" and our record of
            // the same groups compare equal.
            c.Agrees = c.Ours == ServiceWeatherCanonical(row.Weather);
            c.Theirs = row.Weather;
            break;
        case FIELD_PRECIPITATION: {
            // Given where the service also lists a cloud layer with a base to fall from.
            int expectedType = 0, expectedRate = 0;
            c.Given =
                ServicePrecipitation(row.Weather, &expectedType, &expectedRate) && !row.CloudBase[0].empty();
            int layers = 0, type = 0, rate = 0;
            for (int32_t k = 0; k < BlockCloudCount(b); ++k) {
                const CloudLayer layer = LoadCloudLayer(CloudAt(b, k));
                if (layer.PrecipType == 0) continue;
                ++layers;
                type = layer.PrecipType;
                rate = layer.PrecipRate;
            }
            // Agrees only when exactly one cloud layer carries precipitation; when several do, the
            // last one's type and rate are shown.
            c.Agrees = layers == 1 && type == expectedType && rate == expectedRate;
            c.Ours = PrecipitationText(type, rate, layers);
            // A service value always reads as a single layer, so an agreeing pair prints
            // identically.
            c.Theirs = PrecipitationText(expectedType, expectedRate, expectedType != 0 ? 1 : 0);
            break;
        }
        default:
            break;
    }
    return c;
}

std::string ServiceWeatherCanonical(const std::string& wxString) {
    std::vector<std::string> texts;
    for (const WeatherEntry& entry : ParseServiceWeather(wxString)) texts.push_back(entry.Text);
    return SortedJoined(texts);
}

std::string OurWeatherCanonical(const MetarReport& report) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < report.WeatherCount && i < METAR_MAX_WEATHER; ++i) {
        const MetarWeather& w = report.Weather[i];
        const char intensity = w.Intensity < 0 ? '-' : (w.Intensity > 0 ? '+' : 0);
        const std::string prefix = EntryPrefix(intensity, w.Vicinity != 0, w.Descriptors);
        if (w.PhenomenonCount == 0) texts.push_back(prefix);
        for (int p = 0; p < w.PhenomenonCount && p < METAR_MAX_PHENOMENA; ++p) {
            const uint8_t code = w.Phenomena[p];
            texts.push_back(prefix + (code < METAR_WX_COUNT ? PHENOMENON_CODES[code] : "??"));
        }
    }
    return SortedJoined(texts);
}

// The first entry without VC whose phenomenon is precipitation decides: "BR -SN" gives snow (2) at
// rate 1, with 3 for no sign and 5 for '+'. False, with both outputs 0, when there is none.
bool ServicePrecipitation(const std::string& wxString, int* type, int* rate) {
    *type = 0;
    *rate = 0;
    for (const WeatherEntry& entry : ParseServiceWeather(wxString)) {
        if (entry.Vicinity) continue;
        for (const char* code : PRECIPITATION_CODES) {
            if (entry.Phenomenon != code) continue;
            const bool rain =
                entry.Phenomenon == "DZ" || entry.Phenomenon == "RA" || entry.Phenomenon == "UP";
            *type = rain ? 1 : 2;
            *rate = entry.Intensity == '-' ? 1 : (entry.Intensity == '+' ? 5 : 3);
            return true;
        }
    }
    return false;
}

std::string TrimmedReport(const std::string& raw) { return TrimmedRight(raw); }

// Each entry has five lines, keyed in KEYS order and ended by a blank line; lines starting '#' are
// skipped anywhere, even inside an entry. Entries are appended, and errors read "path:line: what".
bool LoadKnownDifferences(const std::string& path, std::vector<KnownDifference>* entries,
                          std::string* error) {
    std::ifstream file(path);
    if (!file) {
        *error = "cannot read " + path;
        return false;
    }
    static const char* const KEYS[5] = {"report: ", "field: ", "ours: ", "service: ", "why: "};
    KnownDifference entry;
    int keysRead = 0, lineNumber = 0;
    auto fail = [&](int line, const std::string& what) {
        *error = path + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    // An entry ends at a blank line or at the end of the file.
    auto finish = [&]() {
        // Runs of blank lines with no entry open are accepted.
        if (keysRead == 0) return true;
        if (keysRead != 5)
            return fail(lineNumber, "entry incomplete: '" + std::string(KEYS[keysRead]) + "' missing");
        bool known = false;
        for (int f = 0; f < CORPUS_FIELD_COUNT; ++f) known = known || entry.Field == CorpusFieldName(f);
        // Line holds the "report: " line's number, so Line + 1 points at the "field: " line.
        if (!known) return fail(entry.Line + 1, "no field is named '" + entry.Field + "'");
        entries->push_back(entry);
        entry = KnownDifference{};
        keysRead = 0;
        return true;
    };
    std::string line;
    while (std::getline(file, line)) {
        ++lineNumber;
        const std::string text = TrimmedRight(line);
        if (!text.empty() && text[0] == '#') continue;
        if (text.empty()) {
            if (!finish()) return false;
            continue;
        }
        if (keysRead == 5) return fail(lineNumber, "a sixth line; entries are separated by a blank line");
        const std::string key = KEYS[keysRead];
        // Trailing spaces are already trimmed, so a bare "why: " becomes "why:", fails the prefix
        // check and is rejected as a key without a value.
        if (text.compare(0, key.size(), key) != 0 || text.size() == key.size())
            return fail(lineNumber, "expected '" + key + "' and a value");
        const std::string value = text.substr(key.size());
        if (keysRead == 0) entry.Line = lineNumber;
        std::string* const fields[5] = {&entry.Report, &entry.Field, &entry.Ours, &entry.Service, &entry.Why};
        *fields[keysRead++] = value;
    }
    // Closes the last entry when the file ends without a blank line.
    return finish();
}

// Encodes at the report's own day, hour and minute, or at day 1, 00:00 when the report gave no
// time; empty text when MetarEncode fails.
std::string EncodeAtReportTime(const WeatherBlock& block, const MetarReport& report) {
    MetarTime time{1, 0, 0};
    if (report.HasTime) time = MetarTime{report.Day, report.Hour, report.Minute};
    char text[METAR_TEXT_SIZE];
    if (!MetarEncode(block, time, text, sizeof text)) return "";
    return text;
}
