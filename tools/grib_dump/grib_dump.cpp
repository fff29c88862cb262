// Prints what the GRIB2 reader reads from a file:
//   grib_dump FILE          each field's listing line, then "latitude longitude value" for
//                           every point, rows south to north, columns west to east
//   grib_dump --list FILE   the listing lines only
// A point without a value prints "missing"; the precision line gives half the packing's step.
// Exit status 1 when the file cannot be read (the reader's reason on stderr), 2 on usage.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "grib/grib.h"

namespace {

bool ReadFile(const char* path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Megabytes: never on the stack.
GribStore Store;

}  // namespace

int main(int argc, char** argv) {
    const bool listOnly = argc == 3 && std::strcmp(argv[1], "--list") == 0;
    if (argc != 2 && !listOnly) {
        std::fprintf(stderr, "usage: grib_dump [--list] FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) {
        std::fprintf(stderr, "grib_dump: cannot read %s\n", path);
        return 1;
    }
    if (!GribRead(bytes.data(), bytes.size(), Store)) {
        std::fprintf(stderr, "grib_dump: %s: %s\n", path, Store.Error);
        return 1;
    }
    for (size_t i = 0; i < Store.FieldCount; ++i) {
        const GribField& field = Store.Fields[i];
        char line[256];
        GribFieldText(field, line, sizeof line);
        std::printf("field %zu (message %u.%u): %s\n", i + 1, field.Message, field.FieldInMessage, line);
        if (listOnly) continue;
        std::printf("precision %.9g, missing %u\n", GribPrecision(field), field.MissingCount);
        for (uint32_t row = 0; row < field.Grid.Rows; ++row) {
            const double latitude = GribRowLatitude(field.Grid, row);
            for (uint32_t column = 0; column < field.Grid.Columns; ++column) {
                const double longitude = GribColumnLongitude(field.Grid, column);
                float value;
                if (GribValueAt(Store, field, column, row, value))
                    std::printf("%.6f %.6f %.9g\n", latitude, longitude, value);
                else
                    std::printf("%.6f %.6f missing\n", latitude, longitude);
            }
        }
    }
    return 0;
}
