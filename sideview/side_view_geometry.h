// The side view of a weather block: the geometry of a pane that shows the block's layers at
// their altitudes beside the six lists. An altitude scale on the left, from the ground to a
// little above the highest layer; haze bands, cloud bands with their precipitation, icing and
// turbulence, temperature and dew point against altitude, the freezing level, and a column of
// wind bands and barbs on the right; a caption with the QNH and the surface figures below,
// on a second line (or in short forms) where one line would cut a figure.
//
// Pure geometry: the block, the pane's size and its DPI go in, a fixed array of shapes comes
// out, each with its pixel rectangle, the list and row it stands for, and the values a
// painter needs to draw it. No window system and no heap; the painter lives in the window
// layer, and the texts a hovered shape shows (the row's cells) in the shell.
#pragma once

#include <cstdint>

#include "weather/list_kind.h"
#include "weather/weather_block.h"

// What a shape is. The array holds shapes in painting order, so a later shape lies on top.
enum SideShapeKind : uint8_t {
    SHAPE_SCALE_TICK,         // a line across the scale's edge at AltitudeFeet
    SHAPE_SCALE_LABEL,        // the altitude of a tick, AltitudeFeet, right-aligned in Box
    SHAPE_HAZE_BAND,          // a visibility layer; HazeDensity says how thick it looks
    SHAPE_WIND_BAND,          // the altitudes a wind layer covers, in the wind column
    SHAPE_CLOUD_BAND,         // a cloud layer from its base to its top
    SHAPE_PRECIPITATION,      // streaks from a cloud's base (From) down to where they end (To)
    SHAPE_ICING_MARK,         // a cloud's icing, Level 1 to 4
    SHAPE_TURBULENCE_MARK,    // a cloud's turbulence, Level 1 to 4
    SHAPE_FREEZING_LEVEL,     // a line where the day temperature crosses 0 C, labelled above Box
    SHAPE_TEMPERATURE_POINT,  // one point of the day temperature polyline
    SHAPE_DEW_POINT_POINT,    // one point of the dew point polyline
    SHAPE_WIND_BARB,          // foot at From (the layer's top), shaft to To, the gust's figure in GustBox
    SHAPE_CAPTION,            // one figure of the caption, which one in Caption
    SHAPE_NO_WEATHER,         // the block holds no weather: a text across the pane
};

// The figures of the caption, each tied to the row it comes from.
enum SideCaptionItem : uint8_t {
    CAPTION_NONE,
    CAPTION_QNH,                  // Qnh and Drift; the Pressure row
    CAPTION_GROUND,               // AltitudeFeet, the ground of the scale; the Station row
    CAPTION_SURFACE_VISIBILITY,   // RangeHundredthsMile; Visibility row 0
    CAPTION_SURFACE_TEMPERATURE,  // TemperatureC and DewPointC of the lowest temperature layer
    CAPTION_SURFACE_WIND,         // the wind values of the lowest wind layer
};

// Pixels in the pane; Right and Bottom lie just outside the rectangle.
struct SideRect {
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;
    bool operator==(const SideRect&) const = default;
};
struct SidePoint {
    int32_t X;
    int32_t Y;
    bool operator==(const SidePoint&) const = default;
};

// Value ranges as the painter may rely on them: values above are shown as the largest.
constexpr uint8_t MAX_COVER_EIGHTHS = 8;
constexpr uint8_t MAX_HAZARD_LEVEL = 4;  // icing, turbulence
constexpr uint8_t MAX_PRECIPITATION_RATE = 5;
// Cloud type, top shape and precipitation type are passed as stored: a painter shows a
// value above these as unknown.
constexpr uint8_t MAX_CLOUD_TYPE = 10;
constexpr uint8_t MAX_TOP_SHAPE = 10;
constexpr uint8_t PRECIPITATION_RAIN = 1;
constexpr uint8_t PRECIPITATION_SNOW = 2;

struct SideShape {
    SideShapeKind Kind;
    SideCaptionItem Caption;  // CAPTION_NONE but for SHAPE_CAPTION
    ListKind List;            // LIST_NONE for the scale and the no-weather text
    int32_t Row;              // -1 with LIST_NONE
    SideRect Box;             // what the shape covers, and what a hover or click finds; of a
                              // barb the pointer finds only its shaft's part and its GustBox
    SidePoint From;           // a line's first end; a barb's foot; a profile's point; else the centre of Box
    SidePoint To;             // a line's other end; a barb shaft's tip; else From
    int32_t AltitudeFeet;     // a band's base, the streaks' lower end, a mark's cloud's base;
                              // the altitude of anything else
    int32_t TopFeet;          // a band's top, the streaks' cloud's base, a mark's cloud's top;
                              // AltitudeFeet for anything else
    // What the shape shows; fields a kind does not use are 0.
    uint8_t CoverEighths;  // cloud band, 0 to 8
    uint8_t CloudType;     // cloud band, as stored
    uint8_t TopShape;      // cloud band, as stored
    uint8_t PrecipType;    // cloud band and precipitation, as stored
    uint8_t Level;         // icing or turbulence 0 to 4; a cloud's or its streaks' rate 0 to 5
    uint8_t HazeDensity;   // haze band: 0 clear to 255 opaque, thicker for a shorter range
    uint8_t Pennants;      // wind barb: 50 kn each
    uint8_t FullFeathers;  // wind barb: 10 kn each
    uint8_t HalfFeathers;  // wind barb: 5 kn, 0 or 1
    uint16_t RangeHundredthsMile;
    uint16_t WindSpeedKnots;
    uint16_t WindGustKnots;         // the gust as the list shows it; 0 for none
    uint16_t WindDirectionDegrees;  // 0 to 360, from where the wind blows, true
    int16_t TemperatureC;
    int16_t DewPointC;
    uint16_t Qnh;  // 1/16 millibar
    int16_t Drift;
    bool ShortCaption;  // caption: its short form, for a pane too narrow for the full one
    // Wind barb: where its gust figure goes, wide enough for it and inside the pane: right of
    // the foot, moved in from the pane's edge where the figure would pass it, else left of the
    // shaft and feathers. Empty for no gust, or for a pane narrower than the figure (not
    // drawn rather than cut).
    SideRect GustBox;
    bool operator==(const SideShape&) const = default;
};

// The most shapes a block can give: every list full, every cloud with precipitation, icing
// and turbulence, every temperature segment crossing 0 C.
constexpr int32_t SIDE_VIEW_MAX_SCALE_TICKS = 16;
constexpr int32_t SIDE_VIEW_CAPTION_ITEMS = 5;
constexpr int32_t SIDE_VIEW_CAPACITY = 2 * SIDE_VIEW_MAX_SCALE_TICKS      // ticks and labels
                                       + (UPPER_VISIBILITY_CAPACITY + 1)  // haze
                                       + 4 * CLOUD_CAPACITY               // band, streaks, two marks
                                       + 2 * WIND_CAPACITY                // band, barb
                                       + 2 * TEMPERATURE_CAPACITY         // two polylines
                                       + (TEMPERATURE_CAPACITY - 1)       // freezing levels
                                       + SIDE_VIEW_CAPTION_ITEMS + 1;     // caption, no-weather text

// The pane to draw in: its client size in pixels and the DPI of its monitor. A DPI of 0 or
// below counts as 96; the sizes of marks, text and barbs grow with dpi / 96.
struct SideViewPane {
    int32_t Width;
    int32_t Height;
    int32_t Dpi;
};

// The scale's ends never pass these. The top lies a little above the highest layer.
constexpr int32_t SIDE_VIEW_CEILING_FEET = 60000;
constexpr int32_t SIDE_VIEW_LOWEST_GROUND_FEET = -2000;
constexpr int32_t SIDE_VIEW_HIGHEST_GROUND_FEET = 30000;
constexpr int32_t SIDE_VIEW_MIN_SPAN_FEET = 3000;

struct SideViewLayout {
    int32_t Count;
    SideShape Shapes[SIDE_VIEW_CAPACITY];
    int32_t GroundFeet;       // the altitude at the bottom of the scale: the block's elevation
    int32_t TopFeet;          // the altitude at the top of the scale
    SideRect Plot;            // where the layers are drawn, right of the scale, above the caption
    int32_t TemperatureMinC;  // the temperature at the weather area's left edge
    int32_t TemperatureMaxC;  // and at its right edge
    int32_t TextHeight;       // the pixel height of the labels' and caption's font at this DPI
    int32_t FeatherPixels;    // a barb's feather length at this DPI: the pointer finds its shaft within it
};

// Lays out the side view of block in pane. A pane without pixels gives no shapes; a block
// whose time stamp is 0 gives the no-weather text alone. Every rectangle and point lies
// inside the pane, whatever the block holds.
void BuildSideView(const WeatherBlock& block, const SideViewPane& pane, SideViewLayout* layout);

// The text of a caption figure: "Q1013.2", "25 ft", "0.5 sm", "15/8 C", "260/28G40"; its
// short form drops the QNH's tenth and the gust. outSize 1 or more; the text is cut to it.
constexpr size_t SIDE_CAPTION_TEXT_CAPACITY = 32;
void SideViewCaptionText(const SideShape& caption, char* out, size_t outSize);

// The gust figure of a wind barb: "G25", "" for no gust. outSize 1 or more.
void SideViewGustText(const SideShape& barb, char* out, size_t outSize);

// The width in pixels that text takes at most in the pane's font with textHeight pixels to
// the em: the advances of the wider of the sans-serif faces it gets (Tahoma, or DejaVu Sans
// standing in for it), each rounded, a pixel more for the text.
int32_t SideViewTextWidth(const char* text, int32_t textHeight);

// The list and row of the topmost shape at (x, y) that stands for a row. False when there
// is none; list and row are then LIST_NONE and -1.
bool SideViewHitTest(const SideViewLayout& layout, int32_t x, int32_t y, ListKind* list, int32_t* row);

// True when the two blocks give the same picture in any pane, so a refresh that changed
// nothing drawn (or only the bytes the view does not read) can skip the layout and paint.
bool SideViewSamePicture(const WeatherBlock& a, const WeatherBlock& b);

// Where the pictures of two layouts of one pane differ, so that a refresh redraws only what
// it moved: a few rectangles, each to be drawn anew whole. Two boxes are joined into one
// where that adds little; more than SIDE_VIEW_MOST_PARTS are joined where it adds least.
constexpr int32_t SIDE_VIEW_MOST_PARTS = 8;
struct SideViewParts {
    int32_t Count;
    SideRect Parts[SIDE_VIEW_MOST_PARTS];
};
// Adds box (nothing for an empty one) to parts, joining it with a part it overlaps where the
// joined rectangle is hardly larger than the two.
void SideViewAddPart(SideViewParts* parts, const SideRect& box);
// The parts of the pane where before and after draw differently: the boxes of the shapes one
// layout has and the other has not or has with other values; for a changed temperature or
// dew point also the lines to its neighbours of its kind, for a freezing level also the
// room of a label of the text height above its box. The whole pane when the plot or the
// text height differ. False, and no parts, when every shape is the same. A painter widens
// each part by what it draws outside a box.
bool SideViewChangedParts(const SideViewLayout& before, const SideViewLayout& after, const SideViewPane& pane,
                          SideViewParts* parts);
