/*
 * Builds GRIB bytes for the tests. ModelAnswer goes through each level and then each field, asks
 * the value function at every grid point in PointOf's order, packs the values in hundredths and
 * has GribBuilder make one message, then joins the messages. GridOfBox makes the grid of a box,
 * and ReadAnswer reads bytes into one of two stores kept for the whole run.
 */
#include "tests/windsaloft/model_answer.h"

#include <cmath>

namespace {

struct ParameterOf {
    uint8_t Category, Number;
};
// Indexed by AnswerField value: entry f is the category and number written into field f's product,
// so the table must follow the enum's order.
constexpr ParameterOf PARAMETERS[ANSWER_FIELD_COUNT] = {{3, 5}, {0, 0}, {1, 1}, {2, 2}, {2, 3}};

// Latitude and longitude of the k-th point in the file's order (scanning mode 0).
void PointOf(const TestGrid& g, uint32_t k, double* latitude, double* longitude) {
    *latitude = (g.FirstLat - static_cast<int64_t>(k / g.Columns) * g.DeltaLat) / 1e6;
    *longitude = (g.FirstLon + static_cast<int64_t>(k % g.Columns) * g.DeltaLon) / 1e6;
}

// Simple packing in hundredths: the lowest value as the reference, the rest in 24 bits.
bool Packing(const std::vector<double>& values, TestPacking* packing) {
    double lowest = values[0];
    for (double v : values) {
        // A single NaN fails the whole field, and ModelAnswer then writes no message for it.
        if (std::isnan(v)) return false;
        lowest = std::fmin(lowest, v);
    }
    // Flooring the lowest value in hundredths keeps every packed number at zero or above: lowest
    // 276.004 gives reference 27600, and 282 packs as 28200 - 27600 = 600.
    const double reference = std::floor(lowest * 100);
    std::vector<uint32_t> packed;
    for (double v : values) packed.push_back(static_cast<uint32_t>(std::llround(v * 100 - reference)));
    *packing = SimplePacking(packed, static_cast<float>(reference), 0, 2, 24);
    return true;
}

}  // namespace

std::vector<uint8_t> ModelAnswer(const TestGrid& grid, int32_t forecastHours,
                                 const std::vector<int32_t>& levels, const AnswerValue& value) {
    std::vector<std::vector<uint8_t>> messages;
    const uint32_t points = grid.Columns * grid.Rows;
    for (int32_t hpa : levels) {
        for (uint8_t f = 0; f < ANSWER_FIELD_COUNT; ++f) {
            std::vector<double> values;
            for (uint32_t k = 0; k < points; ++k) {
                double latitude, longitude;
                PointOf(grid, k, &latitude, &longitude);
                values.push_back(value(static_cast<AnswerField>(f), hpa, latitude, longitude));
            }
            TestPacking packing;
            if (!Packing(values, &packing)) continue;
            TestProduct product;
            product.Category = PARAMETERS[f].Category;
            product.Number = PARAMETERS[f].Number;
            // Levels are given in hPa and written times 100, so 850 is stored as 85000.
            product.Level = static_cast<uint32_t>(hpa) * 100;
            product.Forecast = forecastHours;
            messages.push_back(GribBuilder().Grid(grid).Field(product, packing).Finish());
        }
    }
    return Concatenate(messages);
}

TestGrid GridOfBox(double south, double west, double north, double east) {
    TestGrid grid;
    // Points at quarter-degree steps with both edges included: a box 6 degrees wide gives 6 * 4 +
    // 1 = 25 columns.
    grid.Columns = static_cast<uint32_t>(std::lround((east - west) * 4)) + 1;
    grid.Rows = static_cast<uint32_t>(std::lround((north - south) * 4)) + 1;
    // Edges are in microdegrees, and the first row is the north edge to match PointOf, which steps
    // latitude down. The east edge is kept as given, past 180 if the box crosses it.
    grid.FirstLat = static_cast<int32_t>(std::lround(north * 1e6));
    grid.LastLat = static_cast<int32_t>(std::lround(south * 1e6));
    grid.FirstLon = static_cast<int32_t>(std::lround(west * 1e6));
    grid.LastLon = static_cast<int32_t>(std::lround(east * 1e6));
    grid.DeltaLat = grid.DeltaLon = 250000;
    return grid;
}

GribStore& EarlyStore() {
    // Allocated once and never deleted, so every call returns the same store and it is not
    // destroyed at exit.
    static GribStore* store = new GribStore();
    return *store;
}
GribStore& LateStore() {
    static GribStore* store = new GribStore();
    return *store;
}

bool ReadAnswer(const std::vector<uint8_t>& bytes, GribStore& store) {
    return GribRead(bytes.data(), bytes.size(), store);
}
