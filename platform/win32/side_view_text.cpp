// The side view's texts: the pane's font and its advances, and the texts that wait to be
// drawn a colour at a time.
#include "platform/win32/side_view_internal.h"

namespace side_view_window {

int TextFontCell = 0;

namespace {

// The font of the pane's texts, made anew for another height.
HFONT TextFont = nullptr;
int TextFontHeight = 0;
int CharWidths[128];  // the advance of each printable ASCII character in it

// Texts wait here to be drawn a colour at a time: one ExtTextOut places every glyph of a
// colour, each at its own offset (ETO_PDY), where under Wine a call per text costs some 8 us.
// A shape about to be drawn over a waiting text has the waiting ones drawn first, so the
// picture keeps the layout's order.
struct WaitingText {
    RECT Box;
    int X, Y;  // the first glyph's origin
    COLORREF Colour;
    int Length;
    char Chars[24];
};
constexpr int MOST_WAITING = 64;
constexpr int MOST_SENT_CHARS = 512;
WaitingText Waiting[MOST_WAITING];
int WaitingCount = 0;

bool Meet(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The waiting texts of the first one's colour, from first on, as one ExtTextOut; each is
// marked sent.
void SendColour(HDC dc, int first, bool* sent) {
    const COLORREF colour = Waiting[first].Colour;
    char chars[MOST_SENT_CHARS];
    INT offsets[2 * MOST_SENT_CHARS];
    int count = 0, originX = 0, originY = 0;  // of the last glyph placed
    for (int i = first; i < WaitingCount; i++) {
        const WaitingText& t = Waiting[i];
        if (sent[i] || t.Colour != colour || count + t.Length > MOST_SENT_CHARS) continue;
        sent[i] = true;
        int x = t.X;
        for (int c = 0; c < t.Length; c++) {
            if (count > 0) {
                // The vertical offset counts upward.
                offsets[2 * count - 2] = x - originX;
                offsets[2 * count - 1] = originY - t.Y;
            }
            originX = x;
            originY = t.Y;
            chars[count] = t.Chars[c];
            offsets[2 * count] = offsets[2 * count + 1] = 0;
            count++;
            x += CharWidths[static_cast<unsigned char>(t.Chars[c])];
        }
    }
    if (count == 0) return;
    UseTextLook(dc, colour, TA_LEFT);
    ExtTextOutA(dc, Waiting[first].X, Waiting[first].Y, ETO_PDY, nullptr, chars, static_cast<UINT>(count),
                offsets);
}

}  // namespace

void SelectTextFont(HDC dc) {
    const int height = SidePane.Layout.TextHeight > 0 ? SidePane.Layout.TextHeight : 13;
    if (TextFont == nullptr || TextFontHeight != height) {
        // The canvas's DC keeps its font between drawings: never deleted while selected.
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        if (TextFont != nullptr) DeleteObject(TextFont);
        TextFont =
            CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
        TextFontHeight = height;
        TextFontCell = height;
        if (TextFont != nullptr) {
            HGDIOBJ old = SelectObject(dc, TextFont);
            TEXTMETRICA metrics;
            if (GetTextMetricsA(dc, &metrics)) TextFontCell = metrics.tmHeight;
            if (!GetCharWidth32A(dc, 32, 126, &CharWidths[32]))
                for (int& w : CharWidths) w = 0x10000;  // so that every text is drawn alone
            SelectObject(dc, old);
        }
    }
    if (TextFont != nullptr) SelectObject(dc, TextFont);
}

void ReleaseTextFont() {
    if (TextFont != nullptr) DeleteObject(TextFont);
    TextFont = nullptr;
}

void ForgetWaitingTexts() { WaitingCount = 0; }

void UseTextLook(HDC dc, COLORREF colour, UINT align) {
    Pixels.GdiDrew = true;
    if (colour != State.Text) {
        SetTextColor(dc, colour);
        State.Text = colour;
    }
    if (align != State.Align) {
        SetTextAlign(dc, align | TA_TOP | TA_NOUPDATECP);
        State.Align = align;
    }
}

void SendTexts(HDC dc) {
    bool sent[MOST_WAITING] = {};
    for (int first = 0; first < WaitingCount; first++)
        if (!sent[first]) SendColour(dc, first, sent);
    WaitingCount = 0;
}

void SendTextsUnder(HDC dc, const RECT& box) {
    for (int i = 0; i < WaitingCount; i++)
        if (Meet(Waiting[i].Box, box)) {
            SendTexts(dc);
            return;
        }
}

void Text(HDC dc, const char* text, const RECT& box, UINT align, COLORREF colour) {
    const int y = (box.top + box.bottom - TextFontCell) / 2;
    const int length = lstrlenA(text);
    int width = 0;
    bool printable = length < static_cast<int>(sizeof Waiting[0].Chars);
    for (int c = 0; c < length && printable; c++) {
        const unsigned char ch = static_cast<unsigned char>(text[c]);
        printable = ch >= 32 && ch < 127;
        width += printable ? CharWidths[ch] : 0;
    }
    const int x = align == TA_RIGHT    ? box.right - width
                  : align == TA_CENTER ? (box.left + box.right - width) / 2
                                       : box.left;
    // A text its box would clip, or in another colour over a waiting one, is drawn now.
    bool now = !printable || x < box.left || x + width > box.right || WaitingCount == MOST_WAITING;
    for (int i = 0; i < WaitingCount && !now; i++)
        now = Waiting[i].Colour != colour && Meet(Waiting[i].Box, box);
    if (!now) {
        WaitingText& t = Waiting[WaitingCount++];
        t = {box, x, y, colour, length, {}};
        for (int c = 0; c < length; c++) t.Chars[c] = text[c];
        return;
    }
    SendTexts(dc);
    UseTextLook(dc, colour, align);
    const int anchor = align == TA_RIGHT    ? box.right
                       : align == TA_CENTER ? (box.left + box.right) / 2
                                            : box.left;
    ExtTextOutA(dc, anchor, y, ETO_CLIPPED, &box, text, static_cast<UINT>(length), nullptr);
}

}  // namespace side_view_window
