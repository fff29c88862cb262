// The wind barbs: each layer's shaft from its top in the wind column towards where the wind
// comes from, its pennants and feathers, the gust's figure beside it, and what the pointer
// finds of it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sideview/side_view_internal.h"

using namespace side_view_detail;

namespace {

constexpr int32_t BARB_LENGTH_96 = 26;
constexpr double RADIANS_PER_CIRCLE = 6.283185307179586;

// The most a barb shows: four pennants. The painter packs them and the feathers closer on a
// shaft too short for its usual spacing (one shortened to stay in the pane).
constexpr int32_t LARGEST_BARB_SPEED = 200;

// Where a barb's gust figure goes, width wide and text high, on the foot's row: right of the
// foot where the pane has room; else moved in from the pane's edge while it still starts
// right of the foot; else left of the barb (shaft and feathers) where the plot has room;
// else against the pane's edge. Empty when the figure is wider than the pane: a cut figure
// would show a wrong number.
SideRect GustBoxOf(const Builder& b, int64_t footX, int64_t footY, int64_t barbLeft, int32_t width) {
    const int32_t text = b.Layout->TextHeight;
    if (width > b.Width || text > b.Height) return SideRect{};
    const int64_t top = Clamp(footY - text / 2, 0, b.Height - text);
    const int64_t atEdge = static_cast<int64_t>(b.Width) - width;
    int64_t left = footX + b.Scaled(FEATHER_LENGTH_96);
    if (left > atEdge) left = atEdge > footX || barbLeft - width < b.Plot.Left ? atEdge : barbLeft - width;
    return b.InsidePane(left, top, left + width, top + text);
}

// The largest part (0 to 1) of the shaft (dx, dy) from the foot that stays within 0 to
// right and 0 to bottom; a foot already outside gives 0.
double ShaftScaleInPane(int64_t footX, int64_t footY, double dx, double dy, int32_t right, int32_t bottom) {
    double scale = 1.0;
    const auto limit = [&scale](double foot, double along, double most) {
        if (foot + along > most) scale = std::min(scale, along != 0 ? (most - foot) / along : 0.0);
        if (foot + along < 0) scale = std::min(scale, along != 0 ? foot / -along : 0.0);
    };
    limit(static_cast<double>(footX), dx, right);
    limit(static_cast<double>(footY), dy, bottom);
    return scale > 0 ? scale : 0.0;
}

// The shaft points to where the wind comes from, north up, as on a map. Near the pane's
// edge it is shortened along its own direction: clamping each end of it to the pane on its
// own would bend the direction drawn.
void PlaceShaft(const Builder& b, SideShape* barb, uint16_t direction, int64_t footX, int32_t footY) {
    const int32_t length = b.Scaled(BARB_LENGTH_96);
    const double angle = direction * (RADIANS_PER_CIRCLE / FULL_CIRCLE_UNITS);
    const double dx = length * std::sin(angle), dy = -length * std::cos(angle);
    const double scale = ShaftScaleInPane(footX, footY, dx, dy, b.Width - 1, b.Height - 1);
    const int64_t tipX = footX + std::lround(dx * scale);
    const int64_t tipY = footY + std::lround(dy * scale);
    barb->From = b.PointInPane(footX, footY);
    barb->To = b.PointInPane(tipX, tipY);
}

// What the pointer finds: the shaft with its feathers, and the gust's figure; the box
// spans both.
void PlaceGustAndBox(const Builder& b, SideShape* barb) {
    const SideRect shaft = BarbShaftBox(barb->From, barb->To, b.Layout->FeatherPixels);
    int64_t left = shaft.Left, right = shaft.Right, top = shaft.Top, bottom = shaft.Bottom;
    if (barb->WindGustKnots > 0) {
        char gust[SIDE_CAPTION_TEXT_CAPACITY];
        SideViewGustText(*barb, gust, sizeof gust);
        barb->GustBox =
            GustBoxOf(b, barb->From.X, barb->From.Y, left, SideViewTextWidth(gust, b.Layout->TextHeight));
        const SideRect& g = barb->GustBox;
        if (g.Right > g.Left) {
            left = left < g.Left ? left : g.Left;
            right = right > g.Right ? right : g.Right;
            top = top < g.Top ? top : g.Top;
            bottom = bottom > g.Bottom ? bottom : g.Bottom;
        }
    }
    barb->Box = b.InsidePane(left, top, right, bottom);
}

// The speed to the nearest 5 kn as pennants (50), feathers (10) and a half feather (5).
void SetFeathers(SideShape* barb, uint16_t knots) {
    const int32_t speed = knots > LARGEST_BARB_SPEED ? LARGEST_BARB_SPEED : knots;
    const int32_t fives = (speed + 2) / 5;
    barb->Pennants = static_cast<uint8_t>(fives / 10);
    barb->FullFeathers = static_cast<uint8_t>(fives % 10 / 2);
    barb->HalfFeathers = static_cast<uint8_t>(fives % 2);
}

}  // namespace

namespace side_view_detail {

SideRect BarbShaftBox(SidePoint foot, SidePoint tip, int32_t feathers) {
    return {std::min(foot.X, tip.X) - feathers, std::min(foot.Y, tip.Y) - feathers,
            std::max(foot.X, tip.X) + feathers, std::max(foot.Y, tip.Y) + feathers + 1};
}

void AddWindBarbs(Builder& b, const Picture& picture) {
    const int64_t footX = b.WeatherRight + (b.Plot.Right - b.WeatherRight) / 2;
    for (int32_t k = 0; k < picture.WindCount; ++k) {
        const PictureWind& wind = picture.Winds[k];
        const int64_t feet = FeetOfMetres(wind.Upper);
        SideShape* barb = b.Add(SHAPE_WIND_BARB, LIST_WINDS, k);
        if (barb == nullptr) return;
        PlaceShaft(b, barb, wind.Direction, footX, b.YOf(feet));
        SetAltitudes(barb, feet, feet);
        SetWindValues(barb, wind);
        PlaceGustAndBox(b, barb);
        SetFeathers(barb, wind.Speed);
    }
}

}  // namespace side_view_detail

void SideViewGustText(const SideShape& barb, char* out, size_t outSize) {
    if (barb.WindGustKnots > 0)
        std::snprintf(out, outSize, "G%u", static_cast<unsigned>(barb.WindGustKnots));
    else
        std::snprintf(out, outSize, "%s", "");
}
