// Where two layouts of one pane draw differently: the parts a refresh that moved a few
// layers has to draw again.
#include <initializer_list>

#include "sideview/side_view_internal.h"

using namespace side_view_detail;

namespace {

// Pixels a joined part may add beyond the two it joins: drawing a part and copying it to the
// window cost some fixed work besides its pixels.
constexpr int64_t JOIN_SLACK_PIXELS = 1024;

bool IsEmpty(const SideRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

int64_t AreaOf(const SideRect& r) {
    return IsEmpty(r) ? 0 : static_cast<int64_t>(r.Right - r.Left) * (r.Bottom - r.Top);
}

SideRect Joined(const SideRect& a, const SideRect& b) {
    return {a.Left < b.Left ? a.Left : b.Left, a.Top < b.Top ? a.Top : b.Top,
            a.Right > b.Right ? a.Right : b.Right, a.Bottom > b.Bottom ? a.Bottom : b.Bottom};
}

// What joining a and b adds to drawing them apart.
int64_t JoinCost(const SideRect& a, const SideRect& b) {
    return AreaOf(Joined(a, b)) - AreaOf(a) - AreaOf(b);
}

void RemovePart(SideViewParts* parts, int32_t index) {
    parts->Parts[index] = parts->Parts[parts->Count - 1];
    parts->Count--;
}

// A shape of one layout and its counterpart in the other stand for the same thing: the
// same row's shape of the same kind (or caption figure); the scale's by their altitude.
bool SameThing(const SideShape& a, const SideShape& b) {
    return a.Kind == b.Kind && a.List == b.List && a.Row == b.Row && a.Caption == b.Caption &&
           (a.List != LIST_NONE || a.AltitudeFeet == b.AltitudeFeet);
}

// The box of the line from a to b, its ends included.
SideRect LineBox(SidePoint a, SidePoint b) {
    return {a.X < b.X ? a.X : b.X, a.Y < b.Y ? a.Y : b.Y, (a.X > b.X ? a.X : b.X) + 1,
            (a.Y > b.Y ? a.Y : b.Y) + 1};
}

// The profile's points of kind, in their order (a painter joins them so).
int32_t ProfileOf(const SideViewLayout& layout, int32_t count, SideShapeKind kind,
                  SidePoint points[TEMPERATURE_CAPACITY]) {
    int32_t found = 0;
    for (int32_t i = 0; i < count && found < TEMPERATURE_CAPACITY; ++i)
        if (layout.Shapes[i].Kind == kind) points[found++] = layout.Shapes[i].From;
    return found;
}

// The lines of one profile that the other does not draw: its points' moves, and the lines
// that join other neighbours once a point came or went.
bool AddLinesNotIn(SideViewParts* parts, const SidePoint* points, int32_t count, const SidePoint* other,
                   int32_t otherCount) {
    bool added = false;
    for (int32_t i = 0; i + 1 < count; ++i) {
        bool drawn = false;
        for (int32_t k = 0; k + 1 < otherCount && !drawn; ++k)
            drawn = other[k] == points[i] && other[k + 1] == points[i + 1];
        if (drawn) continue;
        SideViewAddPart(parts, LineBox(points[i], points[i + 1]));
        added = true;
    }
    return added;
}

bool AddChangedLines(SideViewParts* parts, const SideViewLayout& before, int32_t beforeCount,
                     const SideViewLayout& after, int32_t afterCount, SideShapeKind kind) {
    SidePoint was[TEMPERATURE_CAPACITY], is[TEMPERATURE_CAPACITY];
    const int32_t wasCount = ProfileOf(before, beforeCount, kind, was);
    const int32_t isCount = ProfileOf(after, afterCount, kind, is);
    const bool gone = AddLinesNotIn(parts, was, wasCount, is, isCount);
    const bool come = AddLinesNotIn(parts, is, isCount, was, wasCount);
    return gone || come;
}

// What the shape draws in its box, and a freezing level's label above it.
void AddShape(SideViewParts* parts, const SideShape& shape, int32_t textHeight) {
    SideRect box = shape.Box;
    if (shape.Kind == SHAPE_FREEZING_LEVEL) box.Top = box.Top - textHeight > 0 ? box.Top - textHeight : 0;
    SideViewAddPart(parts, box);
}

}  // namespace

void SideViewAddPart(SideViewParts* parts, const SideRect& box) {
    if (IsEmpty(box)) return;
    SideRect adding = box;
    // Each join removes a part, so the walk ends.
    for (;;) {
        int32_t cheapest = -1;
        int64_t cheapestCost = 0;
        for (int32_t i = 0; i < parts->Count; ++i) {
            const int64_t cost = JoinCost(parts->Parts[i], adding);
            if (cheapest < 0 || cost < cheapestCost) {
                cheapest = i;
                cheapestCost = cost;
            }
        }
        if (cheapest < 0 || (cheapestCost > JOIN_SLACK_PIXELS && parts->Count < SIDE_VIEW_MOST_PARTS)) break;
        adding = Joined(parts->Parts[cheapest], adding);
        RemovePart(parts, cheapest);
    }
    parts->Parts[parts->Count++] = adding;
}

bool SideViewChangedParts(const SideViewLayout& before, const SideViewLayout& after, const SideViewPane& pane,
                          SideViewParts* parts) {
    parts->Count = 0;
    if (before.Plot != after.Plot || before.TextHeight != after.TextHeight) {
        SideViewAddPart(parts, {0, 0, pane.Width > 0 ? pane.Width : 0, pane.Height > 0 ? pane.Height : 0});
        return parts->Count > 0;
    }
    const int32_t beforeCount = before.Count < SIDE_VIEW_CAPACITY ? before.Count : SIDE_VIEW_CAPACITY;
    const int32_t afterCount = after.Count < SIDE_VIEW_CAPACITY ? after.Count : SIDE_VIEW_CAPACITY;
    bool changed = false;
    // Both arrays hold their shapes in painting order, so a counterpart lies after the last
    // one found; the shapes passed over on the way are gone or moved, and are drawn again.
    int32_t next = 0;
    for (int32_t i = 0; i < afterCount; ++i) {
        int32_t found = next;
        while (found < beforeCount && !SameThing(before.Shapes[found], after.Shapes[i])) ++found;
        if (found == beforeCount) {
            AddShape(parts, after.Shapes[i], after.TextHeight);
            changed = true;
            continue;
        }
        changed = changed || found > next;
        for (; next < found; ++next) AddShape(parts, before.Shapes[next], before.TextHeight);
        if (!(before.Shapes[found] == after.Shapes[i])) {
            AddShape(parts, before.Shapes[found], before.TextHeight);
            AddShape(parts, after.Shapes[i], after.TextHeight);
            changed = true;
        }
        next = found + 1;
    }
    for (; next < beforeCount; ++next) {
        AddShape(parts, before.Shapes[next], before.TextHeight);
        changed = true;
    }
    for (const SideShapeKind kind : {SHAPE_TEMPERATURE_POINT, SHAPE_DEW_POINT_POINT})
        changed = AddChangedLines(parts, before, beforeCount, after, afterCount, kind) || changed;
    return changed;
}
