// The side view's texts: the pane's font, its advances, and its glyphs rendered once into an
// atlas that a text is blended from straight into the canvas. Under Wine each ExtTextOut
// costs tens of microseconds however few its glyphs; a refresh that moved a few layers draws
// its labels again with no GDI call at all.
#include <cstring>

#include "platform/win32/side_view_internal.h"

namespace side_view_window {

int TextFontCell = 0;

namespace {

constexpr int FIRST_GLYPH = 32, LAST_GLYPH = 126;  // printable ASCII: every text the pane draws

// The font of the pane's texts, made anew for another height.
HFONT TextFont = nullptr;
int TextFontHeight = 0;
int CharWidths[128];  // the advance of each printable ASCII character in it

// Each glyph in a slot of its own, one row of slots TextFontCell high: a pixel's red, green
// and blue are how much of each the glyph covers there (ClearType gives each its own), as
// GDI draws it black on white. Most of the pane's texts are dark on a light sky, so blended
// from this they look as GDI would draw them there. A slot has Pad columns either side of
// the glyph's advance for what a glyph reaches past its cell.
struct Atlas {
    HBITMAP Bitmap;
    const uint32_t* Bits;
    int Width;
    int Pad;
    int SlotLeft[LAST_GLYPH + 1];
    int InkLeft[LAST_GLYPH + 1];  // the glyph's covered columns in its slot: none when right <= left
    int InkRight[LAST_GLYPH + 1];
};
Atlas Glyphs;

void ReleaseAtlas() {
    if (Glyphs.Bitmap != nullptr) DeleteObject(Glyphs.Bitmap);
    Glyphs = Atlas{};
}

// Each glyph's covered columns, so that blending walks only those.
void FindInk() {
    for (int ch = FIRST_GLYPH; ch <= LAST_GLYPH; ch++) {
        const int slotLeft = Glyphs.SlotLeft[ch];
        const int slotWidth = CharWidths[ch] + 2 * Glyphs.Pad;
        int left = slotWidth, right = 0;
        for (int y = 0; y < TextFontCell; y++) {
            const uint32_t* row =
                Glyphs.Bits + static_cast<size_t>(y) * static_cast<size_t>(Glyphs.Width) + slotLeft;
            for (int x = 0; x < slotWidth; x++)
                if ((row[x] & 0xFFFFFF) != 0) {
                    left = x < left ? x : left;
                    right = x + 1 > right ? x + 1 : right;
                }
        }
        Glyphs.InkLeft[ch] = left;
        Glyphs.InkRight[ch] = right;
    }
}

// The atlas of the selected font, drawn by GDI once; false leaves texts to ExtTextOut.
bool MakeAtlas(HDC like) {
    ReleaseAtlas();
    if (TextFont == nullptr || TextFontCell <= 0) return false;
    const int pad = TextFontCell / 2 + 1;
    int width = 0;
    for (int ch = FIRST_GLYPH; ch <= LAST_GLYPH; ch++) {
        if (CharWidths[ch] < 0 || CharWidths[ch] > 4 * TextFontCell) return false;  // no sane font
        Glyphs.SlotLeft[ch] = width;
        width += CharWidths[ch] + 2 * pad;
    }
    HDC dc = CreateCompatibleDC(like);
    if (dc == nullptr) return false;
    uint32_t* bits = nullptr;
    HBITMAP bitmap = MakePixelBitmap(dc, width, TextFontCell, &bits);
    if (bitmap == nullptr) {
        DeleteDC(dc);
        return false;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(TextFontCell);
    std::memset(bits, 0xFF, pixels * 4);
    HGDIOBJ firstBitmap = SelectObject(dc, bitmap);
    HGDIOBJ firstFont = SelectObject(dc, TextFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    for (int ch = FIRST_GLYPH; ch <= LAST_GLYPH; ch++) {
        const char glyph = static_cast<char>(ch);
        ExtTextOutA(dc, Glyphs.SlotLeft[ch] + pad, 0, 0, nullptr, &glyph, 1, nullptr);
    }
    GdiFlush();
    // Dark where covered: turned around, a pixel's channels are its coverage.
    for (size_t i = 0; i < pixels; i++) bits[i] = ~bits[i] & 0xFFFFFF;
    SelectObject(dc, firstFont);
    SelectObject(dc, firstBitmap);
    DeleteDC(dc);
    Glyphs.Bitmap = bitmap;
    Glyphs.Bits = bits;
    Glyphs.Width = width;
    Glyphs.Pad = pad;
    FindInk();
    return true;
}

// After UseGdi: the text's colour and alignment, set only when they change.
void UseTextLook(HDC dc, COLORREF colour, UINT align) {
    if (colour != State.Text) {
        SetTextColor(dc, colour);
        State.Text = colour;
    }
    if (align != State.Align) {
        SetTextAlign(dc, align | TA_TOP | TA_NOUPDATECP);
        State.Align = align;
    }
}

// A text the atlas cannot give (a character outside it, no atlas): drawn by GDI, cut to box.
void GdiText(HDC dc, const char* text, int length, const RECT& box, UINT align, int y, COLORREF colour) {
    UseGdi(dc);
    if (TextFont != nullptr) SelectObject(dc, TextFont);
    UseTextLook(dc, colour, align);
    const int anchor = align == TA_RIGHT    ? box.right
                       : align == TA_CENTER ? (box.left + box.right) / 2
                                            : box.left;
    ExtTextOutA(dc, anchor, y, ETO_CLIPPED, &box, text, static_cast<UINT>(length), nullptr);
}

}  // namespace

void PrepareTextFont(HDC dc) {
    const int height = SidePane.Layout.TextHeight > 0 ? SidePane.Layout.TextHeight : 13;
    if (TextFont != nullptr && TextFontHeight == height) return;
    // The canvas's DC keeps its font between drawings: never deleted while selected.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    if (TextFont != nullptr) DeleteObject(TextFont);
    TextFont =
        CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
    TextFontHeight = height;
    TextFontCell = height;
    bool measured = false;
    if (TextFont != nullptr) {
        HGDIOBJ old = SelectObject(dc, TextFont);
        TEXTMETRICA metrics;
        if (GetTextMetricsA(dc, &metrics)) TextFontCell = metrics.tmHeight;
        measured = GetCharWidth32A(dc, FIRST_GLYPH, LAST_GLYPH, &CharWidths[FIRST_GLYPH]) != FALSE;
        SelectObject(dc, old);
    }
    if (!measured || !MakeAtlas(dc)) ReleaseAtlas();
}

void ReleaseTextFont() {
    ReleaseAtlas();
    if (TextFont != nullptr) DeleteObject(TextFont);
    TextFont = nullptr;
    TextFontHeight = 0;
}

void Text(HDC dc, const char* text, const RECT& box, UINT align, COLORREF colour) {
    const int y = (box.top + box.bottom - TextFontCell) / 2;
    const int length = lstrlenA(text);
    int width = 0;
    bool inAtlas = Glyphs.Bits != nullptr;
    for (int c = 0; c < length && inAtlas; c++) {
        const unsigned char ch = static_cast<unsigned char>(text[c]);
        inAtlas = ch >= FIRST_GLYPH && ch <= LAST_GLYPH;
        width += inAtlas ? CharWidths[ch] : 0;
    }
    if (!inAtlas) {
        GdiText(dc, text, length, box, align, y, colour);
        return;
    }
    int x = align == TA_RIGHT    ? box.right - width
            : align == TA_CENTER ? (box.left + box.right - width) / 2
                                 : box.left;
    // A text wider than its box is cut to it; one that fits may reach above and below it.
    const bool fits = x >= box.left && x + width <= box.right;
    const RECT cut = fits ? RECT{0, 0, Pixels.Width, Pixels.Height} : box;
    for (int c = 0; c < length; c++) {
        const unsigned char ch = static_cast<unsigned char>(text[c]);
        const int inkLeft = Glyphs.InkLeft[ch], inkRight = Glyphs.InkRight[ch];
        if (inkRight > inkLeft) {
            const uint32_t* coverage = Glyphs.Bits + Glyphs.SlotLeft[ch] + inkLeft;
            BlendCoverage(x - Glyphs.Pad + inkLeft, y, coverage, inkRight - inkLeft, TextFontCell,
                          Glyphs.Width, colour, cut);
        }
        x += CharWidths[ch];
    }
}

}  // namespace side_view_window
