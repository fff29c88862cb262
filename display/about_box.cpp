/*
 * Splits an owner-draw item's rectangle into the etched frame's two rectangles and paints fill,
 * shadow and highlight through the caller's painter, but only for a whole-item request of the
 * about panel.
 */
#include "display/about_box.h"

#include "resources/dialog_ids.h"

// For an item {0, 0, 200, 100} the shadow is {10, 10, 188, 88} and the highlight {11, 11, 189,
// 89}.
void FramedPanelFrames(const PanelRect& item, PanelRect* shadow, PanelRect* highlight) {
    *shadow = {item.Left + PANEL_FRAME_INSET_LEFT_TOP, item.Top + PANEL_FRAME_INSET_LEFT_TOP,
               item.Right - PANEL_FRAME_INSET_RIGHT_BOTTOM, item.Bottom - PANEL_FRAME_INSET_RIGHT_BOTTOM};
    *highlight = {shadow->Left + 1, shadow->Top + 1, shadow->Right + 1, shadow->Bottom + 1};
}

bool DrawFramedPanel(uintptr_t controlId, bool drawEntire, const PanelRect& item,
                     const PanelPainter& painter) {
    if ((controlId & 0xFFFF) != IDC_ABOUT_PANEL || !drawEntire) return false;
    PanelRect shadow;
    PanelRect highlight;
    FramedPanelFrames(item, &shadow, &highlight);
    painter.Fill(painter.Context, item, PANEL_BRUSH_FILL);
    painter.Frame(painter.Context, shadow, PANEL_BRUSH_SHADOW);
    painter.Frame(painter.Context, highlight, PANEL_BRUSH_HIGHLIGHT);
    return true;
}
