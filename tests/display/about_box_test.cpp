// The framed panel painted onto a small pixel grid.
#include "display/about_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/dialog_ids.h"

namespace {

// Pixels as characters: '.' untouched, 'F' fill, 'S' shadow, 'H' highlight.
struct Grid {
    // Grid width in pixels; Set drops any x outside 0 to Width - 1.
    int32_t Width;
    int32_t Height;
    // One string per row, Height rows of Width characters, all '.' until painted; tests compare
    // them whole with the expected pattern.
    std::vector<std::string> Rows;
    // Counts Fill and Frame calls together, so a panel that was not drawn leaves it at 0.
    int Calls = 0;

    Grid(int32_t w, int32_t h) : Width(w), Height(h), Rows(h, std::string(w, '.')) {}

    // Clipping here lets a frame whose exclusive edge lies on the grid border draw without writing
    // outside the strings.
    void Set(int32_t x, int32_t y, char c) {
        if (x >= 0 && x < Width && y >= 0 && y < Height) Rows[y][x] = c;
    }
    // Any brush that is neither fill nor shadow marks as 'H'.
    static char Mark(PanelBrush brush) {
        return brush == PANEL_BRUSH_FILL ? 'F' : brush == PANEL_BRUSH_SHADOW ? 'S' : 'H';
    }
    // Paints every pixel with Left <= x < Right and Top <= y < Bottom, so an empty or inverted
    // rectangle paints nothing but is still counted.
    static void Fill(void* context, const PanelRect& r, PanelBrush brush) {
        auto* g = static_cast<Grid*>(context);
        g->Calls++;
        for (int32_t y = r.Top; y < r.Bottom; y++)
            for (int32_t x = r.Left; x < r.Right; x++) g->Set(x, y, Mark(brush));
    }
    // As the platform frames: left and top on the rectangle's edges, right and bottom
    // one pixel inside its exclusive edges.
    static void Frame(void* context, const PanelRect& r, PanelBrush brush) {
        auto* g = static_cast<Grid*>(context);
        g->Calls++;
        // Top and bottom edges first, then the sides; corners are written twice with the same
        // mark.
        for (int32_t x = r.Left; x < r.Right; x++) {
            g->Set(x, r.Top, Mark(brush));
            g->Set(x, r.Bottom - 1, Mark(brush));
        }
        for (int32_t y = r.Top; y < r.Bottom; y++) {
            g->Set(r.Left, y, Mark(brush));
            g->Set(r.Right - 1, y, Mark(brush));
        }
    }
    // Hands the grid itself as the context that Fill and Frame cast back.
    PanelPainter Painter() { return {Fill, Frame, this}; }
};

TEST(FramedPanelTest, EtchedFrameInsideAFilledPanel) {
    Grid grid(30, 28);
    // The grid shows the order of the three calls: fill first, since the frames stay visible, then
    // shadow, then highlight, which wins where they cross.
    ASSERT_TRUE(DrawFramedPanel(IDC_ABOUT_PANEL, true, {0, 0, 30, 28}, grid.Painter()));
    // W 30, H 28: shadow on columns 10 and 17, rows 10 and 15; highlight on columns 11
    // and 18, rows 11 and 16, drawn over the shadow where they cross.
    const std::vector<std::string> expected = {
        "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
        "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
        "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
        "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFSSSSSSSSFFFFFFFFFFFF", "FFFFFFFFFFSHHHHHHHHFFFFFFFFFFF",
        "FFFFFFFFFFSHFFFFFSHFFFFFFFFFFF", "FFFFFFFFFFSHFFFFFSHFFFFFFFFFFF", "FFFFFFFFFFSHFFFFFSHFFFFFFFFFFF",
        "FFFFFFFFFFSHSSSSSSHFFFFFFFFFFF", "FFFFFFFFFFFHHHHHHHHFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
        "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
        "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
        "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
        "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    };
    // Comparing whole rows also shows that nothing outside the two frames is painted other than
    // fill.
    EXPECT_EQ(expected, grid.Rows);
}

TEST(FramedPanelTest, FramesFollowAnOffsetItem) {
    PanelRect shadow, highlight;
    // Item {5, 7, 105, 87}: shadow Left 5 + 10 = 15, Top 7 + 10 = 17, Right 105 - 12 = 93, Bottom
    // 87 - 12 = 75; highlight is each shifted by one. In a 30 by 28 grid the same rule gives
    // shadow {10, 10, 18, 16}, which Frame draws on columns 10 and 17.
    FramedPanelFrames({5, 7, 105, 87}, &shadow, &highlight);
    EXPECT_EQ(15, shadow.Left);
    EXPECT_EQ(17, shadow.Top);
    EXPECT_EQ(93, shadow.Right);
    EXPECT_EQ(75, shadow.Bottom);
    EXPECT_EQ(16, highlight.Left);
    EXPECT_EQ(18, highlight.Top);
    EXPECT_EQ(94, highlight.Right);
    EXPECT_EQ(76, highlight.Bottom);
}

TEST(FramedPanelTest, OtherControlsAndStateChangesPaintNothing) {
    struct Case {
        uintptr_t ControlId;
        bool DrawEntire;
        bool Paints;
    };
    // 0x50000 | 106 paints just as 106 does, while 107, id 0 and DrawEntire false paint nothing.
    const Case cases[] = {
        {106, true, true}, {0x50000 | 106, true, true}, {107, true, false}, {106, false, false},
        {0, true, false},
    };
    for (const Case& c : cases) {
        Grid grid(30, 28);
        EXPECT_EQ(c.Paints, DrawFramedPanel(c.ControlId, c.DrawEntire, {0, 0, 30, 28}, grid.Painter()));
        // Three calls for a painted panel: one fill and two frames.
        EXPECT_EQ(c.Paints ? 3 : 0, grid.Calls) << c.ControlId;
    }
}

}  // namespace
