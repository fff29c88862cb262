// Positions on a field's grid and values between its points. Longitudes are compared as
// degrees east of the grid's western column, so a grid given as 0..360 and one given as
// -180..180 answer alike, and a box across 0 or 180 degrees is one run of columns.
#include <cmath>

#include "grib/grib.h"

namespace {

// A position this close to a grid line (in steps) is on it: the arithmetic of degrees to
// steps must not move a point that lies on the grid to the step before.
constexpr double ON_LINE = 1e-9;

double SnapToLine(double steps) {
    const double line = std::round(steps);
    return std::fabs(steps - line) < ON_LINE ? line : steps;
}

// Degrees east of from, in [0, 360).
double DegreesEast(double from, double to) {
    double east = std::fmod(to - from, 360.0);
    if (east < 0) east += 360;
    return east >= 360 ? 0 : east;
}

// The position of longitude in columns east of the western one, in [0, 360 / step); a point
// a hair west of the first column (360 degrees east less a hair) counts as on it.
bool ColumnsEast(const GribGrid& grid, double longitude, double& columns) {
    if (!std::isfinite(longitude)) return false;
    const double east = DegreesEast(grid.FirstLon, longitude);
    if (grid.DeltaLon <= 0) {
        columns = 0;
        return east < ON_LINE || 360 - east < ON_LINE;
    }
    columns = SnapToLine(east / grid.DeltaLon);
    if (std::fabs(columns - 360 / grid.DeltaLon) < ON_LINE) columns = 0;
    return true;
}

}  // namespace

double GribRowLatitude(const GribGrid& grid, uint32_t row) {
    return row + 1 == grid.Rows ? grid.LastLat : grid.FirstLat + row * grid.DeltaLat;
}

double GribColumnLongitude(const GribGrid& grid, uint32_t column) {
    double longitude = column + 1 == grid.Columns ? grid.LastLon : grid.FirstLon + column * grid.DeltaLon;
    // Stay in the file's convention: a grid that gives a western longitude uses -180..180.
    if (grid.FirstLon < 0 || grid.LastLon < 0) {
        if (longitude > 180) longitude -= 360;
    } else if (longitude >= 360) {
        longitude -= 360;
    }
    return longitude;
}

bool GribRowOf(const GribGrid& grid, double latitude, double& row) {
    if (!std::isfinite(latitude)) return false;
    if (grid.Rows <= 1 || grid.DeltaLat <= 0) {
        row = 0;
        return std::fabs(latitude - grid.FirstLat) < ON_LINE;
    }
    const double rows = SnapToLine((latitude - grid.FirstLat) / grid.DeltaLat);
    if (rows < 0 || rows > grid.Rows - 1) return false;
    row = rows;
    return true;
}

bool GribColumnOf(const GribGrid& grid, double longitude, double& column) {
    double columns;
    if (!ColumnsEast(grid, longitude, columns)) return false;
    // Between the last column and the first only where the grid goes round the earth.
    const double last = grid.WrapsAround ? grid.Columns : grid.Columns - 1.0;
    if (columns > last || (grid.WrapsAround && columns == last)) return false;
    column = columns;
    return true;
}

bool GribNearestColumn(const GribGrid& grid, double longitude, uint32_t& column) {
    double columns;
    if (!ColumnsEast(grid, longitude, columns) || grid.Columns == 0) return false;
    const double nearest = std::round(columns);
    if (grid.WrapsAround) {
        column = static_cast<uint32_t>(nearest) % grid.Columns;
        return true;
    }
    if (nearest <= grid.Columns - 1.0) {
        column = static_cast<uint32_t>(nearest);
        return true;
    }
    // Within half a column west of the first one: wrapped round to nearly 360 degrees east.
    if (grid.DeltaLon > 0 && columns - 360 / grid.DeltaLon >= -0.5) {
        column = 0;
        return true;
    }
    return false;
}

bool GribValueAt(const GribStore& store, const GribField& field, uint32_t column, uint32_t row,
                 float& value) {
    if (column >= field.Grid.Columns || row >= field.Grid.Rows) return false;
    const uint64_t index = field.FirstValue + static_cast<uint64_t>(row) * field.Grid.Columns + column;
    if (index >= store.ValueCount) return false;
    value = store.Values[index];
    return !std::isnan(value);
}

bool GribInterpolate(const GribStore& store, const GribField& field, double latitude, double longitude,
                     double& value) {
    const GribGrid& grid = field.Grid;
    double x, y;
    if (!GribColumnOf(grid, longitude, x) || !GribRowOf(grid, latitude, y)) return false;
    const uint32_t west = static_cast<uint32_t>(x), south = static_cast<uint32_t>(y);
    const double eastWeight = x - west, northWeight = y - south;
    // A point of weight 0 is not needed: on a grid line a missing neighbour does not matter.
    const uint32_t east = eastWeight > 0 ? (west + 1 == grid.Columns ? 0 : west + 1) : west;
    const uint32_t north = northWeight > 0 ? south + 1 : south;
    float southWest, southEast, northWest, northEast;
    if (!GribValueAt(store, field, west, south, southWest) ||
        !GribValueAt(store, field, east, south, southEast) ||
        !GribValueAt(store, field, west, north, northWest) ||
        !GribValueAt(store, field, east, north, northEast))
        return false;
    const double southValue = southWest + eastWeight * (static_cast<double>(southEast) - southWest);
    const double northValue = northWest + eastWeight * (static_cast<double>(northEast) - northWest);
    value = southValue + northWeight * (northValue - southValue);
    return true;
}
