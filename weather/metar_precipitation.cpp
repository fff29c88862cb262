// Where precipitation falls from: the choice of a cloud layer among a report's clouds,
// shared by reading a report (which cloud a weather group's precipitation belongs to)
// and by writing one (which cloud a block's precipitation is written on).
#include <cstdint>

#include "weather/metar.h"

namespace {

// The lowest base among clouds that pass the filter, or -1.
int32_t LowestCloud(const MetarCloud* clouds, int32_t count, bool (*accept)(const MetarCloud&)) {
    int32_t best = -1;
    int32_t bestBase = 0;
    for (int32_t i = 0; i < count; ++i) {
        const MetarCloud& c = clouds[i];
        if (!accept(c)) continue;
        const int32_t base = c.Cover == METAR_COVER_VV ? 0 : c.Height;
        if (best < 0 || base < bestBase) {
            best = i;
            bestBase = base;
        }
    }
    return best;
}
bool Convective(const MetarCloud& c) { return c.Kind != METAR_CLOUD_PLAIN; }
bool Ceiling(const MetarCloud& c) { return c.Cover >= METAR_COVER_BKN; }
bool AnyCloud(const MetarCloud&) { return true; }

}  // namespace

int32_t MetarPrecipitationCloud(const MetarCloud* clouds, int32_t count, bool shower) {
    if (clouds == nullptr || count <= 0) return -1;
    int32_t cloud = shower ? LowestCloud(clouds, count, Convective) : -1;
    if (cloud < 0) cloud = LowestCloud(clouds, count, Ceiling);
    if (cloud < 0) cloud = LowestCloud(clouds, count, AnyCloud);
    return cloud;
}
