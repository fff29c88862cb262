// What the pointer finds in the pane: the topmost shape that stands for a row.
#include "sideview/side_view_internal.h"

using namespace side_view_detail;

bool SideViewHitTest(const SideViewLayout& layout, int32_t x, int32_t y, ListKind* list, int32_t* row) {
    *list = LIST_NONE;
    *row = -1;
    const int32_t count = layout.Count < SIDE_VIEW_CAPACITY ? layout.Count : SIDE_VIEW_CAPACITY;
    for (int32_t i = count - 1; i >= 0; --i) {
        const SideShape& shape = layout.Shapes[i];
        if (shape.List == LIST_NONE) continue;
        // A barb's Box also spans the empty corners between its shaft and its gust figure,
        // which belong to the bands around it.
        const bool hit = shape.Kind == SHAPE_WIND_BARB
                             ? Inside(BarbShaftBox(shape.From, shape.To, layout.FeatherPixels), x, y) ||
                                   Inside(shape.GustBox, x, y)
                             : Inside(shape.Box, x, y);
        if (hit) {
            *list = shape.List;
            *row = shape.Row;
            return true;
        }
    }
    return false;
}
