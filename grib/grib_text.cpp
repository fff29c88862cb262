// The texts of a field for a listing, in the names the weather service uses for its
// parameters, so that a listing reads like the request that fetched the file.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "grib/grib.h"

namespace {

// snprintf that tells whether the whole text fit.
bool Write(char* out, size_t size, const char* format, ...) {
    // A zero size writes nothing, not even the terminating zero, and counts as not fitting.
    if (size == 0) return false;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(out, size, format, arguments);
    va_end(arguments);
    // vsnprintf returns the full text's length, so the text fit only when that is below size: size
    // 6 holds "12.5N" but not "123.5N".
    return written >= 0 && static_cast<size_t>(written) < size;
}

// A row of the name table, matched on category and number for discipline 0 fields.
struct ParameterName {
    uint8_t Category, Number;
    const char* Name;
};

// Discipline 0 (meteorological products): the parameters the model's answer carries.
constexpr ParameterName METEOROLOGICAL[] = {
    {0, 0, "TMP"}, {1, 1, "RH"}, {2, 2, "UGRD"}, {2, 3, "VGRD"}, {3, 5, "HGT"},
};

// A latitude or longitude as "45.00N" or "10.00W"; longitudes shown in -180..180.
void Degrees(double value, bool latitude, char* out, size_t size) {
    // Longitudes fold into (-180, 180]: 350 becomes -10, shown as 10.00W; -190 becomes 170, shown
    // as 170.00E.
    if (!latitude) {
        value = std::fmod(value, 360.0);
        if (value > 180) value -= 360;
        if (value <= -180) value += 360;
    }
    const char hemisphere = latitude ? (value < 0 ? 'S' : 'N') : (value < 0 ? 'W' : 'E');
    Write(out, size, "%.2f%c", std::fabs(value), hemisphere);
}

}  // namespace

bool GribParameterText(const GribField& field, char* out, size_t size) {
    // The first matching row wins; otherwise the numbers show, as 0/1/8.
    if (field.Discipline == 0)
        for (const ParameterName& p : METEOROLOGICAL)
            if (p.Category == field.Category && p.Number == field.Number)
                return Write(out, size, "%s", p.Name);
    return Write(out, size, "%u/%u/%u", field.Discipline, field.Category, field.Number);
}

bool GribLevelText(const GribField& field, char* out, size_t size) {
    // A NaN value shows only the level's type.
    if (std::isnan(field.LevelValue)) return Write(out, size, "level type %u", field.LevelType);
    // Type 100 is divided by 100: 50000 shows as 500 hPa.
    if (field.LevelType == 100) return Write(out, size, "%g hPa", field.LevelValue / 100);
    return Write(out, size, "level type %u: %g", field.LevelType, field.LevelValue);
}

bool GribGridText(const GribGrid& grid, char* out, size_t size) {
    char step[40];
    // "deg", not a degree sign: a Windows console shows UTF-8 in its own code page.
    if (grid.DeltaLon == grid.DeltaLat)
        Write(step, sizeof step, "%g deg", grid.DeltaLon);
    else
        Write(step, sizeof step, "%g x %g deg", grid.DeltaLon, grid.DeltaLat);
    char south[16], west[16], north[16], east[16];
    // The first point, then the last, each lettered by Degrees: 90.00S 0.00E to 90.00N 0.50W.
    Degrees(grid.FirstLat, true, south, sizeof south);
    Degrees(grid.FirstLon, false, west, sizeof west);
    Degrees(grid.LastLat, true, north, sizeof north);
    Degrees(grid.LastLon, false, east, sizeof east);
    return Write(out, size, "%s %u x %u, %s %s to %s %s", step, grid.Columns, grid.Rows, south, west, north,
                 east);
}

bool GribPackingText(const GribField& field, char* out, size_t size) {
    // Constant is tested first, so a constant field reads "constant" whatever its template.
    if (field.Constant) return Write(out, size, "constant");
    switch (field.PackingTemplate) {
        case 0:
            return Write(out, size, "simple");
        case 2:
            return Write(out, size, "complex");
        default:
            // Every other template is told by its spatial differencing order.
            if (field.SpatialOrder == 0)
                return Write(out, size, "complex, spatial differencing order 0 (none)");
            return Write(out, size, "complex, spatial differencing order %u", field.SpatialOrder);
    }
}

bool GribTimeText(const GribField& field, char* out, size_t size) {
    const GribTime& t = field.Reference;
    char clock[8];
    // Minutes show only when nonzero: 06:30Z, but 06Z.
    if (t.Minute != 0)
        Write(clock, sizeof clock, "%02u:%02u", t.Hour, t.Minute);
    else
        Write(clock, sizeof clock, "%02u", t.Hour);
    // %g prints its own minus sign, so a plus is added only from zero up: +6 h, -3 h.
    return Write(out, size, "%04u-%02u-%02u %sZ %s%g h", t.Year, t.Month, t.Day, clock,
                 field.ForecastHours < 0 ? "" : "+", field.ForecastHours);
}

bool GribFieldText(const GribField& field, char* out, size_t size) {
    // The parts' own results are not checked: a part too long for its buffer shows cut short, and
    // only the joined text's fit is returned.
    char parameter[24], level[40], time[48], grid[96], packing[48];
    GribParameterText(field, parameter, sizeof parameter);
    GribLevelText(field, level, sizeof level);
    GribTimeText(field, time, sizeof time);
    GribGridText(field.Grid, grid, sizeof grid);
    GribPackingText(field, packing, sizeof packing);
    return Write(out, size, "%s %s  %s  %s  %s", parameter, level, time, grid, packing);
}
