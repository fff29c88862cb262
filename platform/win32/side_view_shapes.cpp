// The side view's shapes drawn: cloud bands with their domes and type, streaks of rain and
// snow, icing and turbulence marks, barbs, the freezing levels, the profiles, the texts of
// the scale and the caption.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/win32/side_view_internal.h"

namespace side_view_window {

namespace {

constexpr COLORREF HAZE = RGB(150, 150, 160);
constexpr COLORREF CLOUD_LIGHT = RGB(250, 250, 250);
constexpr COLORREF CLOUD_DARK = RGB(120, 124, 132);
constexpr COLORREF CLOUD_EDGE = RGB(90, 94, 104);
constexpr COLORREF RAIN = RGB(30, 80, 200);
constexpr COLORREF SNOW = RGB(150, 150, 230);
constexpr COLORREF UNKNOWN_PRECIPITATION = RGB(128, 128, 128);
constexpr COLORREF WIND_BAND = RGB(214, 226, 240);
constexpr COLORREF WIND_EDGE = RGB(150, 170, 200);
constexpr COLORREF BARB = RGB(0, 0, 0);
constexpr COLORREF FREEZING = RGB(0, 150, 210);
constexpr COLORREF ICING = RGB(0, 170, 220);
constexpr COLORREF TURBULENCE = RGB(230, 130, 0);
constexpr COLORREF SCALE_TICK = RGB(80, 80, 80);

// The domes as one polygon over the band's top, a half circle of four chords each, more
// of them for a larger top shape: under each chord the band's fill, a column at a time down
// to the body's frame.
void DrawDomes(const RECT& box, int rise, int shape, COLORREF fill) {
    constexpr int MOST_DOMES = 8, CHORDS = 4;
    static const int HEIGHT_PER_MILLE[CHORDS + 1] = {0, 707, 1000, 707, 0};
    const int width = box.right - box.left;
    POINT points[MOST_DOMES * CHORDS + 2];
    int count = 0;
    const int domes = 3 + shape / 3 < MOST_DOMES ? 3 + shape / 3 : MOST_DOMES;
    for (int d = 0; d < domes; d++)
        for (int c = d == 0 ? 0 : 1; c <= CHORDS; c++)
            points[count++] = {box.left + width * (d * CHORDS + c) / (domes * CHORDS),
                               box.top + rise - rise * HEIGHT_PER_MILLE[c] / 1000};
    for (int i = 0; i + 1 < count; i++) {
        const POINT a = points[i], b = points[i + 1];
        for (int x = a.x; x < b.x; x++)
            FillPixels({x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x), x + 1, box.top + rise}, fill);
        PixelLine(a.x, a.y, b.x, b.y, CLOUD_EDGE);
    }
}

// Cover darkens the band; a top shape above 0 rises in domes along its top, higher for a
// larger one; the type stands at its left where there is room.
void DrawCloud(HDC dc, const SideShape& s) {
    RECT box = AsRect(s.Box);
    const COLORREF fill = Mix(CLOUD_LIGHT, CLOUD_DARK, s.CoverEighths, MAX_COVER_EIGHTHS);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    const int shape = s.TopShape > MAX_TOP_SHAPE ? 0 : s.TopShape;
    const int rise = shape > 0 && width > 8 && height > 6 ? (height / 4) * shape / MAX_TOP_SHAPE + 2 : 0;
    const RECT body = {box.left, box.top + rise, box.right, box.bottom};
    FillPixels(body, fill);
    FramePixels(body, CLOUD_EDGE);
    if (rise > 0) DrawDomes(box, rise, shape, fill);
    if (height >= SidePane.Layout.TextHeight && width >= Scaled(24)) {
        char label[8];
        if (s.CloudType > MAX_CLOUD_TYPE)
            std::snprintf(label, sizeof label, "?");
        else
            std::snprintf(label, sizeof label, "%d", s.CloudType);
        const RECT inside = {box.left + Scaled(3), body.top, box.right, box.bottom};
        Text(dc, label, inside, TA_LEFT, s.CoverEighths >= 5 ? RGB(255, 255, 255) : TEXT);
    }
}

// Rain as slanted lines the box's height (a third of it to the side), snow as upright ones,
// grey for a type the view does not know; closer together for a heavier rate, ten at most.
// Written into the canvas: under Wine a GDI line costs much more to start than to draw.
void DrawPrecipitation(const SideShape& s) {
    const bool snow = s.PrecipType == PRECIPITATION_SNOW;
    const bool known = s.PrecipType == PRECIPITATION_RAIN || snow;
    const int width = s.Box.Right - s.Box.Left, height = s.Box.Bottom - s.Box.Top;
    if (width <= 0 || height <= 0) return;
    const int rate = s.Level > MAX_PRECIPITATION_RATE ? MAX_PRECIPITATION_RATE : s.Level;
    int spacing = Scaled(16 - 2 * rate);
    if (spacing < 2) spacing = 2;
    const int slant = snow ? 0 : height / 3;
    if ((width + slant) / spacing + 1 > MOST_STEEP_LINES)
        spacing = (width + slant) / (MOST_STEEP_LINES - 1) + 1;
    const COLORREF colour = known ? (snow ? SNOW : RAIN) : UNKNOWN_PRECIPITATION;
    POINT ends[MOST_STEEP_LINES][2];
    int streaks = 0;
    for (int x = s.Box.Left + spacing / 2 + slant; x < s.Box.Right + slant && streaks < MOST_STEEP_LINES;
         x += spacing) {
        // The slanted line, cut where it would leave the box on the left.
        const int bottomX = x - slant;
        const int startX = x < s.Box.Right ? x : s.Box.Right - 1;
        const int startY = s.Box.Top + (x - startX) * 3;
        const int endX = bottomX >= s.Box.Left ? bottomX : s.Box.Left;
        const int endY = s.Box.Bottom - 1 - (endX - bottomX) * 3;
        if (startY >= endY) continue;
        ends[streaks][0] = {startX, startY};
        ends[streaks++][1] = {endX, endY};
    }
    SteepLinesPixels(ends, streaks, colour);
}

// Icing and turbulence: a square of their colour, deeper for a higher level.
void DrawMark(const SideShape& s, COLORREF colour) {
    const int level = s.Level > MAX_HAZARD_LEVEL ? MAX_HAZARD_LEVEL : s.Level;
    FillPixels(AsRect(s.Box), Mix(RGB(255, 255, 255), colour, level + 1, MAX_HAZARD_LEVEL + 1));
}

// Pennants (50 kn), feathers (10 kn) and a half feather (5 kn) from the tip on the shaft's
// left. They fit between tip and foot: on a shaft too short for the usual spacing (fast
// winds, a shaft shortened at the pane's edge) they stand closer.
void DrawFeathers(const SideShape& s) {
    constexpr int MOST_FEATHERS = 11;
    const int fx = s.From.X, fy = s.From.Y;
    const double dx = s.To.X - fx, dy = s.To.Y - fy;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / length, uy = dy / length;  // along the shaft, foot to tip
    const double px = uy, py = -ux;                   // to its left
    const int marks =
        s.FullFeathers + s.HalfFeathers < MOST_FEATHERS ? s.FullFeathers + s.HalfFeathers : MOST_FEATHERS;
    const bool loneHalf = s.FullFeathers == 0 && s.Pennants == 0;
    const double spaces = 2.0 * s.Pennants + (marks > 0 ? marks - 1 : 0) + (loneHalf ? 1 : 0);
    const double room = std::max(length - s.Pennants, 0.0);  // less a pixel after each pennant
    const double feather = Scaled(8);
    const double step = spaces > 0 && room / spaces < Scaled(4) ? room / spaces : Scaled(4);
    const auto at = [&](double along, double out) {
        return POINT{fx + static_cast<LONG>(ux * along + px * out),
                     fy + static_cast<LONG>(uy * along + py * out)};
    };
    double along = length;
    for (int p = 0; p < s.Pennants; p++) {
        const POINT triangle[3] = {at(along, 0), at(along - step, feather), at(along - 2 * step, 0)};
        TrianglePixels(triangle, BARB);
        along -= 2 * step + 1;
    }
    if (loneHalf) along -= step;  // a lone half feather stands off the tip
    for (int f = 0; f < marks; f++) {
        const double reach = f < s.FullFeathers ? feather : feather / 2;
        const POINT root = at(along, 0), end = at(along + reach / 3, reach);
        PixelLine(root.x, root.y, end.x, end.y, BARB);
        along -= step;
    }
}

// The shaft from the foot to the tip with its feathers; a calm (or a shaft with no length)
// is a circle at the foot; the gust's figure in the box the geometry sized for it.
void DrawBarb(HDC dc, const SideShape& s) {
    const int fx = s.From.X, fy = s.From.Y;
    if (s.WindSpeedKnots == 0 || (fx == s.To.X && fy == s.To.Y)) {
        UsePen(dc, BARB, 1);
        const int r = Scaled(4);
        UseBrush(dc, SKY);
        Ellipse(dc, fx - r, fy - r, fx + r + 1, fy + r + 1);
    } else {
        PixelLine(fx, fy, s.To.X, s.To.Y, BARB);
        DrawFeathers(s);
    }
    if (s.GustBox.Right > s.GustBox.Left) {
        char gust[SIDE_CAPTION_TEXT_CAPACITY];
        SideViewGustText(s, gust, sizeof gust);
        Text(dc, gust, AsRect(s.GustBox), TA_LEFT);
    }
}

// A dashed line across the weather area, "0 C" above its left end.
void DrawFreezingLevel(HDC dc, const SideShape& s) {
    // The dashes of a one-pixel dashed pen, device pixels at any DPI.
    DashedPixelLine(s.From.X, s.From.Y, s.To.X, s.To.Y, 18, 6, FREEZING);
    const RECT label = {s.From.X + Scaled(2), s.From.Y - SidePane.Layout.TextHeight - 1, s.To.X, s.From.Y};
    Text(dc, "0 C", label, TA_LEFT, FREEZING);
}

}  // namespace

void DrawProfile(SideShapeKind kind, COLORREF colour) {
    POINT points[TEMPERATURE_CAPACITY];
    int count = 0;
    for (int32_t i = 0; i < SidePane.Layout.Count && count < TEMPERATURE_CAPACITY; i++) {
        const SideShape& s = SidePane.Layout.Shapes[i];
        if (s.Kind == kind) points[count++] = {s.From.X, s.From.Y};
    }
    if (count == 0) return;
    // Only the lines that meet the parts being drawn.
    const auto meets = [](POINT a, POINT b) {
        RECT box = {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, (a.x > b.x ? a.x : b.x) + 1,
                    (a.y > b.y ? a.y : b.y) + 1};
        InflateRect(&box, Scaled(2) + 1, 1);
        return MeetsPart(box);
    };
    if (count == 1) {
        if (meets(points[0], points[0]))
            PixelLine(points[0].x - Scaled(2), points[0].y, points[0].x + Scaled(2), points[0].y, colour);
        return;
    }
    // Two pixels wide, each segment's last pixel left to the next as a polyline leaves it.
    for (int i = 0; i + 1 < count; i++) {
        if (!meets(points[i], points[i + 1])) continue;
        PixelLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour);
        PixelLine(points[i].x + 1, points[i].y, points[i + 1].x + 1, points[i + 1].y, colour);
    }
}

void DrawShape(HDC dc, const SideShape& s) {
    const RECT box = AsRect(s.Box);
    char text[64];
    switch (s.Kind) {
        case SHAPE_SCALE_TICK:
            PixelLine(s.From.X, s.From.Y, s.To.X + 1, s.To.Y, SCALE_TICK);
            break;
        case SHAPE_SCALE_LABEL:
            std::snprintf(text, sizeof text, "%d", static_cast<int>(s.AltitudeFeet));
            Text(dc, text, box, TA_RIGHT);
            break;
        case SHAPE_HAZE_BAND:
            FillPixels(box, Mix(SKY, HAZE, s.HazeDensity, 255));
            break;
        case SHAPE_WIND_BAND:
            FillPixels(box, WIND_BAND);
            PixelLine(box.left, box.top, box.right, box.top, WIND_EDGE);
            break;
        case SHAPE_CLOUD_BAND:
            DrawCloud(dc, s);
            break;
        case SHAPE_PRECIPITATION:
            DrawPrecipitation(s);
            break;
        case SHAPE_ICING_MARK:
            DrawMark(s, ICING);
            break;
        case SHAPE_TURBULENCE_MARK:
            DrawMark(s, TURBULENCE);
            break;
        case SHAPE_FREEZING_LEVEL:
            DrawFreezingLevel(dc, s);
            break;
        case SHAPE_TEMPERATURE_POINT:
        case SHAPE_DEW_POINT_POINT:
            break;  // drawn as polylines, before the barbs
        case SHAPE_WIND_BARB:
            DrawBarb(dc, s);
            break;
        case SHAPE_CAPTION:
            SideViewCaptionText(s, text, sizeof text);
            Text(dc, text, box, TA_LEFT);
            break;
        case SHAPE_NO_WEATHER:
            // Set when the pane was made, before its first layout.
            Text(dc, SidePane.NoWeatherText != nullptr ? SidePane.NoWeatherText : "", box, TA_CENTER);
            break;
    }
}

}  // namespace side_view_window
