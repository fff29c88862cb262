#include "tools/metar_corpus/corpus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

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

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Block values as the window shows them.
double DirectionDegrees(const WindLayer& w) { return w.Direction * 360.0 / 65536.0; }
int GustFigure(const WindLayer& w) { return (w.Gust != 0 && w.Gust <= w.Speed) ? w.Gust + w.Speed : w.Gust; }
double StationMetres(const WeatherBlock& b) { return BlockElevation(b) / 65536.0; }

const char* CoverName(const CloudLayer& c, bool vertical) {
    if (vertical) return "OVX";
    if (c.Cover <= 2) return "FEW";
    if (c.Cover <= 4) return "SCT";
    if (c.Cover <= 7) return "BKN";
    return "OVC";
}
bool IsVertical(const CloudLayer& c, double station) {
    return c.Cover >= 8 && c.LowerAltitude <= std::lround(station < 0 ? 0 : station);
}

std::string OurClouds(const WeatherBlock& b) {
    const double station = StationMetres(b);
    std::string text;
    for (int32_t k = 0; k < BlockCloudCount(b); ++k) {
        const CloudLayer c = LoadCloudLayer(CloudAt(b, k));
        const bool vertical = IsVertical(c, station);
        const double base = vertical ? 0.0 : (c.LowerAltitude - station) / 0.3048;
        if (!text.empty()) text += ' ';
        text += CoverName(c, vertical) + Format("%.0f", base);
    }
    return text.empty() ? "none" : text;
}

// Weather groups as the service writes them: one group per phenomenon, each with the
// group's intensity and descriptors ("-TSRADZ" is "-TSRA -TSDZ"), in sorted order.
std::string CanonicalWeather(const MetarReport& r) {
    std::vector<std::string> groups;
    for (int32_t i = 0; i < r.WeatherCount; ++i) {
        MetarWeather w = r.Weather[i];
        const int count = w.PhenomenonCount;
        for (int p = 0; p < (count > 0 ? count : 1); ++p) {
            MetarWeather one = w;
            one.PhenomenonCount = count > 0 ? 1 : 0;
            if (count > 0) one.Phenomena[0] = w.Phenomena[p];
            char group[32];
            MetarWeatherText(one, group, sizeof group);
            groups.push_back(group);
        }
    }
    std::sort(groups.begin(), groups.end());
    std::string text;
    for (const std::string& g : groups) text += (text.empty() ? "" : " ") + g;
    return text;
}
MetarReport ReadWeatherText(const std::string& weather) {
    MetarReport r;
    const std::string text = "ZZZZ " + weather;
    MetarDecode(text.data(), text.size(), &r);
    return r;
}

bool IsPrecipitationCode(uint8_t code) { return code <= METAR_WX_UP; }

}  // namespace

#ifndef NIMBREL_METAR_CORPUS_FILE
#error "tools/metar_corpus/CMakeLists.txt defines where the corpus is"
#endif
std::string CorpusDefaultPath() { return NIMBREL_METAR_CORPUS_FILE; }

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

CorpusDecoding DecodeRow(const CorpusRow& row) {
    CorpusDecoding d;
    MetarDefaultBlock(row.Station.c_str(), 0, &d.Block);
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

const char* CorpusFieldName(int field) {
    static const char* const NAMES[CORPUS_FIELD_COUNT] = {
        "wind direction", "wind speed", "wind gust",           "visibility", "temperature",  "dew point",
        "altimeter",      "clouds",     "vertical visibility", "weather",    "precipitation"};
    return field >= 0 && field < CORPUS_FIELD_COUNT ? NAMES[field] : "?";
}

FieldComparison CompareField(const CorpusRow& row, const CorpusDecoding& ours, int field) {
    FieldComparison c;
    const WeatherBlock& b = ours.Block;
    const WindLayer wind = LoadWindLayer(WindAt(b, 0));
    const TemperatureLayer temperature = LoadTemperatureLayer(TemperatureAt(b, 0));
    switch (field) {
        case FIELD_WIND_DIRECTION: {
            c.Given = !row.WindDirection.empty();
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
            const double mine = LoadU16(b.Bytes + OFS_BASE_VISIBILITY + VIS_RANGE) / 100.0;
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
            if (ours.Report.HasQnh || !ours.Report.HasAltimeter) {
                const double mine = qnh / 16.0;
                const double theirs = Number(row.Altimeter) / 0.0295275591;
                c.Agrees = std::fabs(mine - theirs) <= TOLERANCE_HPA;
                c.Ours = Format("%.2f hPa", mine);
                c.Theirs = Format("%.2f hPa", theirs);
            } else {
                const double mine = 29.92 * qnh * 6.168574812475326e-05;  // as the window shows it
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
                if (k >= BlockCloudCount(b)) {
                    c.Agrees = false;
                    break;
                }
                const CloudLayer layer = LoadCloudLayer(CloudAt(b, k));
                const bool vertical = IsVertical(layer, station);
                const double base = vertical ? 0.0 : (layer.LowerAltitude - station) / 0.3048;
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
                if (IsVertical(layer, station)) mine = (layer.UpperAltitude - station) / 0.3048;
            }
            c.Agrees = mine >= 0 && std::fabs(mine - Number(row.VerticalVisibility)) <= 2.0;
            c.Ours = mine < 0 ? "none" : Format("%.0f", mine);
            c.Theirs = row.VerticalVisibility;
            break;
        }
        case FIELD_WEATHER:
            c.Given = !row.Weather.empty();
            c.Ours = CanonicalWeather(ours.Report);
            c.Theirs = CanonicalWeather(ReadWeatherText(row.Weather));
            c.Agrees = c.Ours == c.Theirs;
            c.Theirs = row.Weather;
            break;
        case FIELD_PRECIPITATION: {
            // The service's first precipitation at the station, on the layer it falls
            // from: given where the service also lists a cloud layer with a base.
            const MetarReport service = ReadWeatherText(row.Weather);
            int expectedType = 0, expectedRate = 0;
            for (int32_t i = 0; i < service.WeatherCount && expectedType == 0; ++i) {
                const MetarWeather& w = service.Weather[i];
                if (w.Vicinity) continue;
                for (int p = 0; p < w.PhenomenonCount && expectedType == 0; ++p) {
                    const uint8_t code = w.Phenomena[p];
                    if (!IsPrecipitationCode(code)) continue;
                    expectedType =
                        (code == METAR_WX_DZ || code == METAR_WX_RA || code == METAR_WX_UP) ? 1 : 2;
                    expectedRate = w.Intensity < 0 ? 1 : (w.Intensity > 0 ? 5 : 3);
                }
            }
            c.Given = expectedType != 0 && !row.CloudBase[0].empty();
            int layers = 0, type = 0, rate = 0;
            for (int32_t k = 0; k < BlockCloudCount(b); ++k) {
                const CloudLayer layer = LoadCloudLayer(CloudAt(b, k));
                if (layer.PrecipType == 0) continue;
                ++layers;
                type = layer.PrecipType;
                rate = layer.PrecipRate;
            }
            c.Agrees = layers == 1 && type == expectedType && rate == expectedRate;
            c.Ours = layers == 0 ? "none" : std::to_string(type) + " rate " + std::to_string(rate);
            c.Theirs = std::to_string(expectedType) + " rate " + std::to_string(expectedRate);
            break;
        }
        default:
            break;
    }
    return c;
}

std::string EncodeAtReportTime(const WeatherBlock& block, const MetarReport& report) {
    MetarTime time{1, 0, 0};
    if (report.HasTime) time = MetarTime{report.Day, report.Hour, report.Minute};
    char text[METAR_TEXT_SIZE];
    if (!MetarEncode(block, time, text, sizeof text)) return "";
    return text;
}
