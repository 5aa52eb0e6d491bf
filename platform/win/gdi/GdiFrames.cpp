// The frames of controls as DrawFrameControl draws them, in the classic look.
#include "platform/win/gdi/Gdi.h"

#include <algorithm>
#include <cmath>

#include "platform/win/gdi/GdiState.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Window.h"
#include <mutex>

namespace {

void Fill(HDC dc, const RECT& r, int colour)
{
    FillRect(dc, &r, GetSysColorBrush(colour));
}

void Pixel(HDC dc, int x, int y, COLORREF colour)
{
    SetPixel(dc, x, y, colour);
}

// A triangle pointing in the direction, centred in the rectangle: its base row `size`
// pixels either side of the centre line, each row towards the tip one narrower.
void Arrow(HDC dc, const RECT& r, UINT direction, COLORREF colour)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int size = std::max(2, std::min(w, h) / 4);
    const int cx = r.left + w / 2, cy = r.top + h / 2;
    for (int k = 0; k < size; ++k) {
        const int half = size - 1 - k;        // the row's half width
        const int along = k - size / 2;       // the row's offset from the centre, towards the tip
        for (int t = -half; t <= half; ++t) {
            switch (direction) {
            case DFCS_SCROLLUP: Pixel(dc, cx + t, cy - along, colour); break;
            case DFCS_SCROLLLEFT: Pixel(dc, cx - along, cy + t, colour); break;
            case DFCS_SCROLLRIGHT: Pixel(dc, cx + along, cy + t, colour); break;
            default: Pixel(dc, cx + t, cy + along, colour); break;
            }
        }
    }
}

} // namespace

extern "C" {

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state)
{
    if (!dc || !rect)
        return FALSE;
    {
        std::lock_guard<std::recursive_mutex> guard(hvn::win::gdi::G().lock);
        if (hvn::win::gdi::Context* c = hvn::win::gdi::ToContext(dc))
            hvn::win::gdi::Record(*c, "DrawFrameControl",
                                  {hvn::win::gdi::ToDevice(*c, POINT{rect->left, rect->top}),
                                   hvn::win::gdi::ToDevice(*c, POINT{rect->right, rect->bottom})},
                                  type << 16 | (state & 0xFFFF));
    }
    RECT r = *rect;
    if (type == DFC_BUTTON && (state & 0x1F) == DFCS_BUTTONPUSH) {
        Fill(dc, r, COLOR_BTNFACE);
        DrawEdge(dc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        return TRUE;
    }
    // The three-state box's own type (DFCS_BUTTON3STATE): checked, it shows greyed.
    constexpr UINT kThreeState = 0x0008;
    if (type == DFC_BUTTON && (state & 0x1F) == DFCS_BUTTONRADIO) {
        // A round button of the smaller side, at the left and centred vertically; a dot when
        // checked.
        const int side = std::min(r.right - r.left, r.bottom - r.top);
        if (side <= 0)
            return TRUE;
        const int left = r.left, top = r.top + (r.bottom - r.top - side) / 2;
        const double radius = side / 2.0, cx = left + radius, cy = top + radius;
        const COLORREF face = GetSysColor((state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW);
        const COLORREF ring = GetSysColor(COLOR_BTNSHADOW);
        const COLORREF ink = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        for (int y = top; y < top + side; ++y)
            for (int x = left; x < left + side; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
                if (d > radius)
                    continue;
                COLORREF colour = d > radius - 1.0 ? ring : face;
                if ((state & DFCS_CHECKED) && d <= radius / 2.5)
                    colour = ink;
                Pixel(dc, x, y, colour);
            }
        return TRUE;
    }
    if (type == DFC_BUTTON && ((state & 0x1F) == DFCS_BUTTONCHECK || (state & 0x1F) == kThreeState)) {
        const bool indeterminate = (state & 0x1F) == kThreeState && (state & DFCS_CHECKED);
        // A square box of the smaller side, at the left and centred vertically.
        const int side = std::min(r.right - r.left, r.bottom - r.top);
        RECT box{r.left, r.top + (r.bottom - r.top - side) / 2, r.left + side, 0};
        box.bottom = box.top + side;
        Fill(dc, box, (state & (DFCS_INACTIVE | DFCS_PUSHED)) || indeterminate ? COLOR_BTNFACE : COLOR_WINDOW);
        DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
        if (state & DFCS_CHECKED) {
            const COLORREF ink =
                GetSysColor((state & DFCS_INACTIVE) || indeterminate ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
            // A tick three pixels thick: down-right, then up-right, inside the 2-pixel edge.
            const int inner = side - 4, x0 = box.left + 2, y0 = box.top + 2;
            const int dip = inner / 3;
            for (int i = 0; i < inner - 2; ++i) {
                const int x = x0 + 1 + i;
                const int y = i <= dip ? y0 + inner / 2 - 1 + i : y0 + inner / 2 - 1 + dip - (i - dip);
                for (int k = 0; k < 3; ++k)
                    if (y + k >= y0 && y + k < y0 + inner)
                        Pixel(dc, x, y + k, ink);
            }
        }
        return TRUE;
    }
    if (type == DFC_SCROLL) {
        Fill(dc, r, COLOR_BTNFACE);
        DrawEdge(dc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        const UINT direction = (state & 0x1F) == DFCS_SCROLLCOMBOBOX ? DFCS_SCROLLDOWN : (state & 0x1F);
        Arrow(dc, r, direction, GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        return TRUE;
    }
    return FALSE;
}

} // extern "C"

extern "C" BOOL DrawCaption(HWND window, HDC dc, const RECT* rect, UINT flags)
{
    if (!dc || !rect)
        return FALSE;
    const bool active = (flags & DC_ACTIVE) != 0;
    const COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    RECT r = *rect;
    if (flags & DC_GRADIENT) {
        const COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
        auto corner = [](LONG x, LONG y, COLORREF c) {
            return TRIVERTEX{x, y, COLOR16(GetRValue(c) << 8), COLOR16(GetGValue(c) << 8), COLOR16(GetBValue(c) << 8), 0};
        };
        const TRIVERTEX v[2] = {corner(r.left, r.top, from), corner(r.right, r.bottom, to)};
        GRADIENT_RECT g{0, 1};
        GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H);
    } else {
        HBRUSH b = CreateSolidBrush(from);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    if (flags & DC_ICON)
        r.left += r.bottom - r.top;
    if ((flags & DC_TEXT) && window) {
        wchar_t text[256] = {};
        const int n = GetWindowTextW(window, text, 256);
        LOGFONTW lf{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        const int mode = SetBkMode(dc, TRANSPARENT);
        const COLORREF colour = SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        r.left += 2;
        DrawTextW(dc, text, n, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        SetTextColor(dc, colour);
        SetBkMode(dc, mode);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    return TRUE;
}
