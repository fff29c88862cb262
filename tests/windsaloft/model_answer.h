// The model's answer built by hand for the tests: every field of the levels given, on one grid
// in the service's order (north to south, west to east), each value from a function of the
// field, the level and the point, packed in hundredths, so that what is read is what was given
// to within 0.005 and every expected value can be worked out by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "grib/grib.h"
#include "tests/grib/grib_builder.h"

enum AnswerField : uint8_t { ANSWER_HGT, ANSWER_TMP, ANSWER_RH, ANSWER_UGRD, ANSWER_VGRD };
constexpr int32_t ANSWER_FIELD_COUNT = 5;

// A value function that gives NaN leaves that field out of the answer.
using AnswerValue = std::function<double(AnswerField field, int32_t hpa, double latitude, double longitude)>;

std::vector<uint8_t> ModelAnswer(const TestGrid& grid, int32_t forecastHours,
                                 const std::vector<int32_t>& levels, const AnswerValue& value);

// The grid of a box in the service's 0.25 degree steps, its longitudes as the box gives them.
TestGrid GridOfBox(double south, double west, double north, double east);

// Two stores for the two hours (megabytes: not on the stack).
GribStore& EarlyStore();
GribStore& LateStore();
bool ReadAnswer(const std::vector<uint8_t>& bytes, GribStore& store);
