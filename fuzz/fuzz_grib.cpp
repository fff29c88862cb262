// Arbitrary bytes as a GRIB2 file. Whatever the reader accepts must hold together: every
// field inside the store, its grid's sizes and steps sane, its points inside the grid, and
// what the listing and the interpolation make of it bounded; whatever it refuses must say
// where. The sanitizers catch any read past the bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "grib/grib.h"

namespace {

GribStore Store;  // megabytes: not on the stack

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!GribRead(data, size, Store)) {
        Check(Store.FieldCount == 0 && Store.ValueCount == 0);
        Check(std::strncmp(Store.Error, "message ", 8) == 0);
        Check(std::memchr(Store.Error, 0, sizeof Store.Error) != nullptr);
        return 0;
    }
    Check(Store.Error[0] == 0 && Store.FieldCount > 0 && Store.FieldCount <= GRIB_MAX_FIELDS);
    size_t values = 0;
    for (size_t i = 0; i < Store.FieldCount; ++i) {
        const GribField& f = Store.Fields[i];
        const GribGrid& g = f.Grid;
        Check(f.FirstValue == values && f.ValueCount == g.Columns * g.Rows);
        values += f.ValueCount;
        Check(g.Columns > 0 && g.Rows > 0 && g.FirstLat <= g.LastLat);
        Check(std::isfinite(g.DeltaLon) && std::isfinite(g.DeltaLat) && g.DeltaLon >= 0 && g.DeltaLat >= 0);
        uint32_t missing = 0;
        for (uint32_t k = 0; k < f.ValueCount; ++k) {
            const float v = Store.Values[f.FirstValue + k];
            Check(!std::isinf(v));
            missing += std::isnan(v) ? 1 : 0;
        }
        Check(missing == f.MissingCount);

        char line[160];
        GribFieldText(f, line, sizeof line);
        Check(std::strlen(line) < sizeof line);
        // Positions on the grid: the corners, the middle and the grid's own points.
        const double lats[] = {g.FirstLat, g.LastLat, (g.FirstLat + g.LastLat) / 2, g.FirstLat - 1};
        const double lons[] = {g.FirstLon,       g.LastLon, g.FirstLon + g.DeltaLon / 2,
                               g.FirstLon - 360, -180,      540};
        for (double lat : lats) {
            for (double lon : lons) {
                double value;
                if (GribInterpolate(Store, f, lat, lon, value)) Check(std::isfinite(value));
                uint32_t column;
                if (GribNearestColumn(g, lon, column)) Check(column < g.Columns);
                double x, y;
                if (GribColumnOf(g, lon, x)) Check(x >= 0 && x <= g.Columns);
                if (GribRowOf(g, lat, y)) Check(y >= 0 && y <= g.Rows - 1);
            }
        }
        GribColumnLongitude(g, g.Columns - 1);
        GribRowLatitude(g, g.Rows - 1);
    }
    Check(values == Store.ValueCount);
    return 0;
}
