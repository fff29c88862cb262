// The side view laid out: the pane parted into the scale, the plot with its weather area and
// wind column, and the caption below; then each part's shapes in painting order. The lanes
// that overlapping bands (haze, clouds) take are shared here.
#include "sideview/side_view_internal.h"

using namespace side_view_detail;

namespace {

// Sizes at 96 DPI.
constexpr int32_t LOWEST_DPI = 24;
constexpr int32_t HIGHEST_DPI = 1920;
constexpr int32_t TEXT_HEIGHT_96 = 13;
constexpr int32_t SCALE_WIDTH_96 = 48;  // five digits and a sign, the tick
constexpr int32_t WIND_COLUMN_96 = 72;

// The pane's sides are bounded so that no sum or product of coordinates nears 32 bits.
constexpr int32_t LARGEST_PANE_SIDE = 16384;

// The plot right of the scale and above the caption; the wind column at its right, a third
// of it at most.
void PlacePlot(Builder& b) {
    const int32_t margin = b.Scaled(MARGIN_96);
    b.Plot.Left = Clamp32(b.Scaled(SCALE_WIDTH_96), 0, b.Width);
    b.Plot.Right = Clamp32(static_cast<int64_t>(b.Width) - margin, b.Plot.Left, b.Width);
    b.Plot.Top = Clamp32(b.Layout->TextHeight / 2 + margin, 0, b.CaptionTop);
    b.Plot.Bottom = Clamp32(static_cast<int64_t>(b.CaptionTop) - margin, b.Plot.Top, b.CaptionTop);
    const int32_t plotWidth = b.Plot.Right - b.Plot.Left;
    const int32_t windWidth =
        b.Scaled(WIND_COLUMN_96) < plotWidth / 3 ? b.Scaled(WIND_COLUMN_96) : plotWidth / 3;
    b.WeatherLeft = b.Plot.Left;
    b.WeatherRight = b.Plot.Right - windWidth;
}

}  // namespace

namespace side_view_detail {

// A layer whose top lies below its base is drawn between the two all the same.
Span SpanOf(int64_t lowerMetres, int64_t upperMetres) {
    const int64_t lower = FeetOfMetres(lowerMetres), upper = FeetOfMetres(upperMetres);
    return lower <= upper ? Span{lower, upper} : Span{upper, lower};
}

// Bands that share pixel rows are drawn one over the other, each later one moved right of
// every earlier one it meets, so that each keeps a strip in sight and in reach. The lanes
// take at most room pixels: with many of them a lane narrows, down to a pixel.
void PlaceInLanes(SideRect* bands, int32_t count, int32_t left, int32_t right, int32_t laneWidth,
                  int32_t room) {
    int32_t lanes[MOST_BANDS];
    int32_t highest = 0;
    for (int32_t k = 0; k < count; ++k) {
        lanes[k] = 0;
        for (int32_t j = 0; j < k; ++j) {
            const int32_t top = bands[j].Top > bands[k].Top ? bands[j].Top : bands[k].Top;
            const int32_t bottom = bands[j].Bottom < bands[k].Bottom ? bands[j].Bottom : bands[k].Bottom;
            const bool meet = bottom - top > 1;  // more than the row where one ends and the next begins
            if (meet && lanes[j] + 1 > lanes[k]) lanes[k] = lanes[j] + 1;
        }
        highest = lanes[k] > highest ? lanes[k] : highest;
    }
    const int32_t width = highest > 0 && laneWidth * highest > room ? room / highest : laneWidth;
    for (int32_t k = 0; k < count; ++k) {
        bands[k].Left = Clamp32(left + static_cast<int64_t>(lanes[k]) * width, left, right);
        bands[k].Right = right;
    }
}

}  // namespace side_view_detail

void BuildSideView(const WeatherBlock& block, const SideViewPane& pane, SideViewLayout* layout) {
    layout->Count = 0;
    layout->Plot = SideRect{};
    Builder b{};
    b.Layout = layout;
    b.Width = Clamp32(pane.Width, 0, LARGEST_PANE_SIDE);
    b.Height = Clamp32(pane.Height, 0, LARGEST_PANE_SIDE);
    b.Dpi = pane.Dpi <= 0 ? BASE_DPI : Clamp32(pane.Dpi, LOWEST_DPI, HIGHEST_DPI);
    layout->TextHeight = b.Scaled(TEXT_HEIGHT_96);
    layout->FeatherPixels = b.Scaled(FEATHER_LENGTH_96);

    Picture picture;
    ReadPicture(block, &picture);
    ChooseScale(picture, &b.Ground, &b.Top);
    layout->GroundFeet = static_cast<int32_t>(b.Ground);
    layout->TopFeet = static_cast<int32_t>(b.Top);
    ChooseTemperatureAxis(b, picture);
    if (b.Width == 0 || b.Height == 0) return;

    if (!picture.HasWeather) {
        SideShape* text = b.Add(SHAPE_NO_WEATHER, LIST_NONE, -1);
        text->Box = b.InsidePane(0, 0, b.Width, b.Height);
        text->From = text->To = CentreOf(text->Box);
        return;
    }

    // The caption takes a line or two of text at the bottom when the pane has room for it and more.
    CaptionPlan caption;
    PlanCaption(b, picture, &caption);
    b.CaptionTop = b.Height - caption.Lines * caption.LineHeight;
    PlacePlot(b);
    if (b.Plot.Bottom - b.Plot.Top >= 2 && b.Plot.Right - b.Plot.Left >= 3) {
        layout->Plot = b.Plot;
        int32_t order[TEMPERATURE_CAPACITY];
        const int32_t temperatures = TemperatureOrder(picture, order);
        AddScale(b);
        AddHaze(b, picture);
        AddWindBands(b, picture);
        AddClouds(b, picture);
        AddFreezingLevels(b, picture, order, temperatures);
        AddTemperaturePoints(b, picture, order, temperatures);
        AddWindBarbs(b, picture);
    }
    AddCaption(b, caption);
}
