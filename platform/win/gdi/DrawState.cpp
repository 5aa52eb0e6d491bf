// DrawStateW: text, bitmaps and callback pictures drawn plain or embossed as disabled.
#include <cwchar>
#include <mutex>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiState.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

using namespace hvn::win::gdi;

namespace {

// Logs one primitive with both corners in device coordinates, and does nothing for a handle that
// is no context. DrawStateW calls it before drawing, so this entry precedes whatever the drawing
// itself records.
void RecordState(HDC dc, int x, int y, int cx, int cy, UINT flags, std::wstring text)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    if (Context* c = ToContext(dc))
        Record(*c, "DrawState", {ToDevice(*c, POINT{x, y}), ToDevice(*c, POINT{x + cx, y + cy})}, flags,
               std::move(text));
}

// The picture of a cx x cy memory context drawn by `paint` on white, laid onto the target
// as an embossed shape: every pixel that is not white counts.
template <typename Paint>
void Embossed(HDC dc, int x, int y, int cx, int cy, Paint paint)
{
    if (cx <= 0 || cy <= 0)
        return;
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, cx, cy);
    // Either creation can fail alone, so whichever object did come back is released and the target
    // stays untouched.
    if (!mem || !bitmap) {
        if (mem)
            DeleteDC(mem);
        if (bitmap)
            DeleteObject(bitmap);
        return;
    }
    HGDIOBJ previous = SelectObject(mem, bitmap);
    // The white ground is what makes untouched pixels fall outside the shape.
    PatBlt(mem, 0, 0, cx, cy, WHITENESS);
    paint(mem);
    std::vector<bool> shape(size_t(cx) * size_t(cy));
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i)
            shape[size_t(j) * size_t(cx) + size_t(i)] = (GetPixel(mem, i, j) & 0xFFFFFF) != 0xFFFFFF;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    // The highlight pass must come first. For shape pixels (0, 0) and (1, 1), the highlight of the
    // first lands on (1, 1), and the shadow pass then covers it; the other way round, the
    // highlight would eat into the shape.
    for (int pass = 0; pass < 2; ++pass)
        for (int j = 0; j < cy; ++j)
            for (int i = 0; i < cx; ++i)
                if (shape[size_t(j) * size_t(cx) + size_t(i)])
                    SetPixel(dc, x + i + (pass == 0 ? 1 : 0), y + j + (pass == 0 ? 1 : 0), pass == 0 ? light : dark);
    // The bitmap leaves the context before it is deleted, as GDI does not delete a bitmap that is
    // still selected.
    SelectObject(mem, previous);
    DeleteObject(bitmap);
    DeleteDC(mem);
}

} // namespace

extern "C" BOOL DrawStateW(HDC dc, HBRUSH, DRAWSTATEPROC callback, LPARAM lData, WPARAM wData, int x, int y, int cx,
                           int cy, UINT flags)
{
    if (!dc)
        return FALSE;
    // The low four bits choose the kind of picture; the DSS_ state bits lie above them.
    const UINT kind = flags & 0x000F;
    const bool disabled = (flags & DSS_DISABLED) != 0;
    if (kind == DST_TEXT || kind == DST_PREFIXTEXT) {
        const auto* text = reinterpret_cast<const wchar_t*>(lData);
        if (!text)
            return FALSE;
        const int length = wData ? int(wData) : int(std::wcslen(text));
        RecordState(dc, x, y, cx, cy, flags, std::wstring(text, size_t(length)));
        // Only a missing dimension is measured: a cx of 100 and cy of 0 with text 60 x 16 gives a
        // box of 100 x 16.
        if (cx <= 0 || cy <= 0) {
            SIZE size{};
            GetTextExtentPoint32W(dc, text, length, &size);
            cx = cx > 0 ? cx : size.cx;
            cy = cy > 0 ? cy : size.cy;
        }
        const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | (kind == DST_TEXT ? DT_NOPREFIX : 0);
        // Draws one copy and puts the colour and background mode back, so the caller's context
        // comes out unchanged. The mode has to be transparent, or the second copy of disabled text
        // would paint its background over the first.
        auto draw = [&](HDC target, int at, int down, COLORREF colour) {
            const COLORREF previousColour = SetTextColor(target, colour);
            const int previousMode = SetBkMode(target, TRANSPARENT);
            RECT r{at, down, at + cx, down + cy};
            DrawTextW(target, text, length, &r, format);
            SetBkMode(target, previousMode);
            SetTextColor(target, previousColour);
        };
        if (disabled) {
            // Highlight first, then shadow one pixel up and left, the same order as in Embossed.
            draw(dc, x + 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
            draw(dc, x, y, GetSysColor(COLOR_BTNSHADOW));
        } else {
            draw(dc, x, y, GetTextColor(dc));
        }
        return TRUE;
    }
    if (kind == DST_BITMAP) {
        auto bitmap = reinterpret_cast<HBITMAP>(lData);
        BITMAP info{};
        if (!bitmap || !GetObjectW(bitmap, sizeof info, &info))
            return FALSE;
        cx = cx > 0 ? cx : info.bmWidth;
        cy = cy > 0 ? cy : info.bmHeight;
        RecordState(dc, x, y, cx, cy, flags, {});
        // A bitmap can be a source only through a memory context, so a temporary one is made for
        // the transfer. The caller's bitmap is deselected before that context goes away and stays
        // the caller's to delete.
        auto blit = [&](HDC target, int at, int down) {
            HDC source = CreateCompatibleDC(target);
            HGDIOBJ previous = SelectObject(source, bitmap);
            BitBlt(target, at, down, cx, cy, source, 0, 0, SRCCOPY);
            SelectObject(source, previous);
            DeleteDC(source);
        };
        if (disabled)
            Embossed(dc, x, y, cx, cy, [&](HDC mem) { blit(mem, 0, 0); });
        else
            blit(dc, x, y);
        return TRUE;
    }
    if (kind == DST_COMPLEX) {
        if (!callback)
            return FALSE;
        RecordState(dc, x, y, cx, cy, flags, {});
        // In the memory context the picture already starts at (0, 0), so no origin has to move
        // here.
        if (disabled) {
            Embossed(dc, x, y, cx, cy, [&](HDC mem) { callback(mem, lData, wData, cx, cy); });
            return TRUE;
        }
        // The callback draws from (0, 0): the origin moves by the target point meanwhile, on
        // top of any origin the DC already has.
        POINT origin{};
        // The first call is there to fetch the old origin; the second sets the sum. With an old
        // origin of (10, 5) and a target of (20, 30), the callback's (0, 0) lands on (30, 35), and
        // (10, 5) is restored afterwards.
        SetViewportOrgEx(dc, x, y, &origin);
        SetViewportOrgEx(dc, origin.x + x, origin.y + y, nullptr);
        const BOOL drawn = callback(dc, lData, wData, cx, cy);
        SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        return drawn;
    }
    // DST_ICON and unknown kinds end here, with nothing drawn or recorded.
    return FALSE;
}
