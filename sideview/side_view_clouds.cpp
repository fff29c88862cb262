// The cloud layers: each as a band from its base to its top in a lane of the weather area,
// its precipitation below it, and its icing and turbulence marks at the band's right end.
#include "sideview/side_view_internal.h"

using namespace side_view_detail;

namespace {

constexpr int32_t CLOUD_LANE_96 = 10;
constexpr int32_t MARK_SIZE_96 = 10;

uint8_t AtMost(uint8_t value, uint8_t largest) { return value > largest ? largest : value; }

SideShape* AddCloudBand(Builder& b, const PictureCloud& cloud, int32_t k, Span span, const SideRect& box) {
    SideShape* band = b.Add(SHAPE_CLOUD_BAND, LIST_CLOUD, k);
    if (band == nullptr) return nullptr;
    band->Box = box;
    band->From = band->To = CentreOf(band->Box);
    SetAltitudes(band, span.Base, span.Top);
    band->CoverEighths = AtMost(cloud.Cover, MAX_COVER_EIGHTHS);
    band->CloudType = cloud.Type;
    band->TopShape = cloud.TopShape;
    band->PrecipType = cloud.PrecipType;
    band->Level = AtMost(cloud.PrecipRate, MAX_PRECIPITATION_RATE);
    return band;
}

// Precipitation falls from the band's bottom to its own base, or to the ground if that lies
// higher. False when the array is full.
bool AddPrecipitation(Builder& b, const PictureCloud& cloud, int32_t k, Span span, const SideRect& box) {
    const int64_t precipBase =
        FeetOfMetres(cloud.PrecipBase) > b.Ground ? FeetOfMetres(cloud.PrecipBase) : b.Ground;
    if (cloud.PrecipType == 0 || precipBase >= span.Base) return true;
    const int32_t streakBottom = b.YOf(precipBase) + 1;
    if (streakBottom <= box.Bottom) return true;
    SideShape* streak = b.Add(SHAPE_PRECIPITATION, LIST_CLOUD, k);
    if (streak == nullptr) return false;
    streak->Box = b.InsidePane(box.Left, box.Bottom, box.Right, streakBottom);
    const int64_t middle = (static_cast<int64_t>(box.Left) + box.Right) / 2;
    streak->From = b.PointInPane(middle, box.Bottom);
    streak->To = b.PointInPane(middle, streakBottom - 1);
    SetAltitudes(streak, precipBase, span.Base);
    streak->PrecipType = cloud.PrecipType;
    streak->Level = AtMost(cloud.PrecipRate, MAX_PRECIPITATION_RATE);
    return true;
}

// The marks sit at the band's right end, icing outermost, centred on the band. False when
// the array is full.
bool AddHazardMarks(Builder& b, const PictureCloud& cloud, int32_t k, Span span, const SideRect& box) {
    const int32_t mark = b.Scaled(MARK_SIZE_96);
    const int32_t gap = b.Scaled(GAP_96);
    const int64_t middleY = (static_cast<int64_t>(box.Top) + box.Bottom) / 2;
    int64_t markRight = static_cast<int64_t>(box.Right) - gap;
    const struct {
        SideShapeKind Kind;
        uint8_t Level;
    } marks[] = {{SHAPE_ICING_MARK, cloud.Icing}, {SHAPE_TURBULENCE_MARK, cloud.Turbulence}};
    for (const auto& m : marks) {
        if (m.Level == 0) continue;
        SideShape* shape = b.Add(m.Kind, LIST_CLOUD, k);
        if (shape == nullptr) return false;
        shape->Box = b.InsidePane(markRight - mark, middleY - mark / 2, markRight, middleY - mark / 2 + mark);
        shape->From = shape->To = CentreOf(shape->Box);
        SetAltitudes(shape, span.Base, span.Top);
        shape->Level = AtMost(m.Level, MAX_HAZARD_LEVEL);
        markRight -= mark + gap;
    }
    return true;
}

}  // namespace

namespace side_view_detail {

void AddClouds(Builder& b, const Picture& picture) {
    const int32_t count = picture.CloudCount;
    const int32_t cloudsLeft =
        Clamp32(static_cast<int64_t>(b.WeatherLeft) + b.Scaled(HAZE_STRIP_96), b.WeatherLeft, b.WeatherRight);
    Span spans[MOST_BANDS];
    SideRect boxes[MOST_BANDS];
    for (int32_t k = 0; k < count; ++k) {
        spans[k] = SpanOf(picture.Clouds[k].Lower, picture.Clouds[k].Upper);
        boxes[k] = b.Band(spans[k].Base, spans[k].Top, cloudsLeft, b.WeatherRight);
    }
    PlaceInLanes(boxes, count, cloudsLeft, b.WeatherRight, b.Scaled(CLOUD_LANE_96),
                 (b.WeatherRight - cloudsLeft) / 2);
    for (int32_t k = 0; k < count; ++k) {
        const PictureCloud& cloud = picture.Clouds[k];
        if (AddCloudBand(b, cloud, k, spans[k], boxes[k]) == nullptr) return;
        if (!AddPrecipitation(b, cloud, k, spans[k], boxes[k])) return;
        if (!AddHazardMarks(b, cloud, k, spans[k], boxes[k])) return;
    }
}

}  // namespace side_view_detail
