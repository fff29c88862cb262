// The caption below the plot: the QNH and the surface figures, each tied to its row, on as
// few lines as fit, in short forms or fewer where the pane is narrow; their texts and widths.
#include <cstdio>
#include <initializer_list>

#include "sideview/side_view_internal.h"

using namespace side_view_detail;

namespace {

constexpr int32_t CAPTION_GAP_96 = 8;  // after each caption figure
constexpr int32_t CAPTION_MOST_LINES = 2;

// The lowest layer of a list (by altitude, the earlier row among equals), or -1 for none.
template <typename AltitudeAt>
int32_t LowestRow(int32_t count, AltitudeAt altitudeAt) {
    int32_t lowest = -1;
    for (int32_t k = 0; k < count; ++k)
        if (lowest < 0 || altitudeAt(k) < altitudeAt(lowest)) lowest = k;
    return lowest;
}

// The values a figure shows, from its row of the picture.
void SetCaptionValues(const Builder& b, const Picture& picture, SideShape* caption) {
    switch (caption->Caption) {
        case CAPTION_QNH:
            caption->Qnh = picture.Qnh;
            caption->Drift = picture.Drift;
            break;
        case CAPTION_GROUND:
            SetAltitudes(caption, b.Ground, b.Ground);
            break;
        case CAPTION_SURFACE_VISIBILITY:
            caption->RangeHundredthsMile = picture.Visibilities[0].Range;
            break;
        case CAPTION_SURFACE_TEMPERATURE: {
            const PictureTemperature& layer = picture.Temperatures[caption->Row];
            const int64_t feet = FeetOfMetres(layer.Altitude);
            SetAltitudes(caption, feet, feet);
            caption->TemperatureC = layer.Day;
            caption->DewPointC = layer.DewPoint;
            break;
        }
        case CAPTION_SURFACE_WIND: {
            const int64_t feet = FeetOfMetres(picture.Winds[caption->Row].Upper);
            SetAltitudes(caption, feet, feet);
            SetWindValues(caption, picture.Winds[caption->Row]);
            break;
        }
        case CAPTION_NONE:
            break;
    }
}

// The figures the picture has rows for, in the caption's order, with their values.
void PlanCaptionItems(const Builder& b, const Picture& picture, CaptionPlan* plan) {
    const int32_t temperatureRow =
        LowestRow(picture.TemperatureCount, [&](int32_t k) { return picture.Temperatures[k].Altitude; });
    const int32_t windRow = LowestRow(picture.WindCount, [&](int32_t k) { return picture.Winds[k].Upper; });
    const struct {
        SideCaptionItem Item;
        ListKind List;
        int32_t Row;
    } items[SIDE_VIEW_CAPTION_ITEMS] = {
        {CAPTION_QNH, LIST_PRESSURE, 0},
        {CAPTION_GROUND, LIST_STATION, 0},
        {CAPTION_SURFACE_VISIBILITY, LIST_VISIBILITY, 0},
        {CAPTION_SURFACE_TEMPERATURE, LIST_TEMPERATURE, temperatureRow},
        {CAPTION_SURFACE_WIND, LIST_WINDS, windRow},
    };
    for (const auto& item : items) {
        if (item.Row < 0) continue;
        SideShape& caption = plan->Items[plan->Count++];
        caption = SideShape{};
        caption.Kind = SHAPE_CAPTION;
        caption.Caption = item.Item;
        caption.List = item.List;
        caption.Row = item.Row;
        SetCaptionValues(b, picture, &caption);
    }
}

// Each figure's cell on the caption's lines. Where every figure with its gap fits an equal
// share of the width the cells are equal; else the figures follow each other, a new line where one would pass
// the edge, each line's spare room shared among its cells. The number of lines, or more
// than most when a figure does not fit a line of its own.
int32_t FlowCaption(const int32_t* widths, int32_t count, int32_t paneWidth, int32_t gap, int32_t most,
                    SideRect* cells, int32_t lineHeight, int32_t top) {
    if (count <= 0) return 0;
    bool equal = true;
    for (int32_t i = 0; i < count; ++i) equal = equal && widths[i] + gap <= paneWidth / count;
    if (equal) {
        for (int32_t i = 0; i < count; ++i)
            cells[i] = {static_cast<int32_t>(static_cast<int64_t>(paneWidth) * i / count), top,
                        static_cast<int32_t>(static_cast<int64_t>(paneWidth) * (i + 1) / count),
                        top + lineHeight};
        return 1;
    }
    int32_t lines = 0;
    for (int32_t first = 0; first < count;) {
        if (widths[first] > paneWidth) return most + 1;
        int32_t used = 0, end = first;
        while (end < count && used + widths[end] <= paneWidth) used += widths[end++] + gap;
        const int32_t spare = paneWidth - used > 0 ? paneWidth - used : 0;
        int32_t x = 0;
        for (int32_t i = first; i < end; ++i) {
            const int32_t share =
                spare * (i - first + 1) / (end - first) - spare * (i - first) / (end - first);
            const int32_t right = i + 1 == end ? paneWidth : x + widths[i] + gap + share;
            cells[i] = {x, top + lines * lineHeight, right, top + (lines + 1) * lineHeight};
            x = right;
        }
        ++lines;
        first = end;
    }
    return lines;
}

// The lines the caption takes, most at most: the full forms on as few lines as fit, else the
// short forms, where figures that fit no line alone are left out; else figures from the last
// are left out until the rest fit. Lines stays 0 when none fits.
void FitCaption(const Builder& b, int32_t most, CaptionPlan* plan) {
    const int32_t gap = b.Scaled(CAPTION_GAP_96);
    SideRect cells[SIDE_VIEW_CAPTION_ITEMS];
    int32_t* widths = plan->Widths;
    for (const bool shortForm : {false, true}) {
        for (int32_t i = 0; i < plan->Count; ++i) {
            plan->Items[i].ShortCaption = shortForm;
            char text[SIDE_CAPTION_TEXT_CAPACITY];
            SideViewCaptionText(plan->Items[i], text, sizeof text);
            widths[i] = SideViewTextWidth(text, b.Layout->TextHeight);
        }
        if (shortForm) {
            int32_t kept = 0;
            for (int32_t i = 0; i < plan->Count; ++i) {
                if (widths[i] > b.Width) continue;
                widths[kept] = widths[i];
                plan->Items[kept++] = plan->Items[i];
            }
            plan->Count = kept;
        }
        const int32_t lines =
            FlowCaption(widths, plan->Count, b.Width, gap, most, cells, plan->LineHeight, 0);
        if (lines <= most) {
            plan->Lines = plan->Count > 0 ? lines : 0;
            return;
        }
    }
    while (plan->Lines == 0 && plan->Count > 0) {
        --plan->Count;
        const int32_t lines =
            FlowCaption(widths, plan->Count, b.Width, gap, most, cells, plan->LineHeight, 0);
        if (plan->Count > 0 && lines <= most) plan->Lines = lines;
    }
}

}  // namespace

namespace side_view_detail {

// The caption's figures and their lines; figures are left out, never cut. A line is taken
// when the pane is two lines more high than the caption.
void PlanCaption(const Builder& b, const Picture& picture, CaptionPlan* plan) {
    *plan = CaptionPlan{};
    plan->LineHeight = b.Layout->TextHeight + b.Scaled(MARGIN_96);
    PlanCaptionItems(b, picture, plan);
    const int32_t roomForLines = b.Height / plan->LineHeight - 2;
    const int32_t most = roomForLines < CAPTION_MOST_LINES ? roomForLines : CAPTION_MOST_LINES;
    if (most < 1) return;
    FitCaption(b, most, plan);
}

void AddCaption(Builder& b, const CaptionPlan& plan) {
    if (plan.Lines == 0) return;
    const int32_t gap = b.Scaled(CAPTION_GAP_96);
    SideRect cells[SIDE_VIEW_CAPTION_ITEMS];
    FlowCaption(plan.Widths, plan.Count, b.Width, gap, plan.Lines, cells, plan.LineHeight, b.CaptionTop);
    for (int32_t i = 0; i < plan.Count; ++i) {
        SideShape* caption = b.Add(SHAPE_CAPTION, plan.Items[i].List, plan.Items[i].Row);
        if (caption == nullptr) return;
        *caption = plan.Items[i];
        caption->Box = b.InsidePane(cells[i].Left, cells[i].Top, cells[i].Right, cells[i].Bottom);
        caption->From = caption->To = CentreOf(caption->Box);
    }
}

}  // namespace side_view_detail

void SideViewCaptionText(const SideShape& caption, char* out, size_t outSize) {
    const bool shortForm = caption.ShortCaption;
    switch (caption.Caption) {
        case CAPTION_QNH:
            if (shortForm)
                std::snprintf(out, outSize, "Q%d", static_cast<int>((caption.Qnh + 8) / 16));
            else
                std::snprintf(out, outSize, "Q%.1f", caption.Qnh / 16.0);
            break;
        case CAPTION_GROUND:
            std::snprintf(out, outSize, "%d ft", static_cast<int>(caption.AltitudeFeet));
            break;
        case CAPTION_SURFACE_VISIBILITY:
            std::snprintf(out, outSize, "%.1f sm", caption.RangeHundredthsMile / 100.0);
            break;
        case CAPTION_SURFACE_TEMPERATURE:
            std::snprintf(out, outSize, "%d/%d C", static_cast<int>(caption.TemperatureC),
                          static_cast<int>(caption.DewPointC));
            break;
        case CAPTION_SURFACE_WIND:
            if (caption.WindGustKnots > 0 && !shortForm)
                std::snprintf(out, outSize, "%03u/%uG%u", static_cast<unsigned>(caption.WindDirectionDegrees),
                              static_cast<unsigned>(caption.WindSpeedKnots),
                              static_cast<unsigned>(caption.WindGustKnots));
            else
                std::snprintf(out, outSize, "%03u/%u", static_cast<unsigned>(caption.WindDirectionDegrees),
                              static_cast<unsigned>(caption.WindSpeedKnots));
            break;
        case CAPTION_NONE:
            std::snprintf(out, outSize, "%s", "");
            break;
    }
}

int32_t SideViewTextWidth(const char* text, int32_t textHeight) {
    // Advances in thousandths of the em, the wider of the two faces; anything else as an em.
    struct Advance {
        char Char;
        int16_t PerMille;
    };
    static constexpr Advance ADVANCES[] = {
        {' ', 318}, {'.', 318}, {'/', 337}, {'-', 361}, {'?', 531}, {'C', 698}, {'G', 775}, {'Q', 787},
        {'f', 352}, {'t', 392}, {'s', 521}, {'m', 974}, {'0', 636}, {'1', 636}, {'2', 636}, {'3', 636},
        {'4', 636}, {'5', 636}, {'6', 636}, {'7', 636}, {'8', 636}, {'9', 636},
    };
    const int64_t height = textHeight > 0 ? textHeight : 0;
    int64_t width = 1;
    for (size_t i = 0; text[i] != 0 && i < SIDE_CAPTION_TEXT_CAPACITY; ++i) {
        int64_t perMille = 1000;
        for (const Advance& a : ADVANCES)
            if (a.Char == text[i]) perMille = a.PerMille;
        width += DivideRounded(perMille * height, 1000);
    }
    return static_cast<int32_t>(width < INT32_MAX ? width : INT32_MAX);
}
