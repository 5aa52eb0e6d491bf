/*
 * Stateless helpers that the button classes call for timers, layout, loading and drawing. The
 * loaders empty the caller's holder first and leave the result in it, so a failed load never
 * leaves the old pictures behind. The drawing helpers put back the colours, modes and fonts they
 * change in the caller's context. Enabled and hot flags stay with the button and are passed in by
 * reference.
 */
#include "guicontrols/buttons/ButtonSupport.h"

#include "guicontrols/menus/MenuImages.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/window/Prompter.h"

namespace buttonsupport {

UINT_PTR StartTimer(HWND window, UINT period)
{
    // Enough for every timer a window of ours may hold; past it the window refuses timers.
    constexpr UINT_PTR kLastTried = 64;
    for (UINT_PTR id = 1; id <= kLastTried; ++id)
        if (SetTimer(window, id, period, nullptr))
            return id;
    return 0;
}

void PlaceCaptionAndImage(HWND owner, int layout, const CRect& b, CSize image, CRect& caption, CPoint& position)
{
    const int cx = image.cx, cy = image.cy;
    switch (layout) {
    case 0:
        caption = b;
        position = CPoint(0, 0);
        break;
    case 1:
        caption = CRect(0, 0, 0, 0);
        position = CPoint((b.left + b.right - cx) / 2, (b.top + b.bottom - cy) / 2);
        break;
    case 2:
        // Two pixels lie before the image and two between image and caption: with B from 0 to 100
        // and a 16 wide image, the image starts at 2 and the caption at 20.
        caption = CRect(b.left + cx + 4, b.top, b.right, b.bottom);
        position = CPoint(b.left + 2, (b.top + b.bottom - cy) / 2);
        break;
    case 3:
        // The mirror of layout 2: with the same numbers the caption ends at 80 and the image
        // covers 82 to 98.
        caption = CRect(b.left + 2, b.top, b.right - cx - 4, b.bottom);
        position = CPoint(b.right - cx - 2, (b.top + b.bottom - cy) / 2);
        break;
    default:
        caption = b;
        MessageBoxW(owner, L"Not Yet Implemented", nullptr, MB_OK);
        break;
    }
}

CSize LoadButtonImageList(CImageList& list, UINT bitmapId, int cx, int cy, UINT flags, const COLORMAP* map,
                          int mapCount)
{
    list.DeleteImageList();
    HBITMAP bitmap = nullptr;
    const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(bitmapId), RT_BITMAP);
    // Three sources: the standard recolouring without a map, the caller's map, or the plain bitmap
    // when the count is below 1.
    if (!map && mapCount >= 1)
        bitmap = menuimages::LoadButtonBitmap(bitmapId);
    else if (module && mapCount >= 1)
        bitmap = CreateMappedBitmap(module, INT_PTR(bitmapId), 0, const_cast<COLORMAP*>(map), mapCount);
    else if (module)
        bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(bitmapId));
    BITMAP info{};
    // A cx of 0 or less has to stop here, because the cell count below is a division by cx. The
    // bitmap may have been loaded by then and is freed.
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info) || cx <= 0) {
        if (bitmap)
            DeleteObject(bitmap);
        return CSize(0, 0);
    }
    const CSize size(cx, cy == -1 ? info.bmHeight : cy);
    // A bitmap 64 wide with cx 16 gives room for 4 cells. The list copies the pixels, so the
    // bitmap can be deleted afterwards.
    if (list.Create(size.cx, size.cy, flags, info.bmWidth / cx, 0))
        ImageList_AddMasked(list.GetSafeHandle(), bitmap, GetSysColor(COLOR_BTNFACE));
    DeleteObject(bitmap);
    return list.GetSafeHandle() ? size : CSize(0, 0);
}

void DrawCaption(CWnd& button, CDC& dc, CRect rect, const CString& text, UINT format, bool enabled)
{
    HFONT font = nullptr;
    if (CWnd* parent = button.GetParent())
        font = reinterpret_cast<HFONT>(parent->SendMessage(WM_GETFONT));
    HGDIOBJ previousFont = font ? SelectObject(dc.m_hDC, font) : nullptr;
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    std::wstring buffer(static_cast<const wchar_t*>(text));
    buffer.resize(buffer.size() + 4, L'\0'); // room for the ellipsis
    auto draw = [&](CRect at) {
        // A format with DT_MODIFYSTRING lets DrawTextExW write into the text, so each pass draws
        // from a fresh copy.
        std::wstring copy = buffer;
        DrawTextExW(dc.m_hDC, copy.data(), int(text.GetLength()), &at, format, nullptr);
    };
    const COLORREF previousText = dc.GetTextColor();
    if (!enabled) {
        dc.SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        draw(rect);
        dc.SetTextColor(GetSysColor(COLOR_BTNSHADOW));
    }
    rect.OffsetRect(-1, -1);
    draw(rect);
    dc.SetTextColor(previousText);
    dc.SetBkMode(previousMode);
    if (previousFont)
        SelectObject(dc.m_hDC, previousFont);
}

void ChangeEnabled(CWnd& button, bool& enabled, bool& hot, bool enable)
{
    if (enable == enabled)
        return;
    // The flag is stored even without a window, so that it holds once one exists.
    enabled = enable;
    if (!button.m_hWnd)
        return;
    if (enable) {
        button.EnableWindow(TRUE);
    } else {
        // RDW_UPDATENOW paints before RedrawWindow returns, so both flags must have their new
        // values by now.
        hot = false;
        button.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        button.EnableWindow(FALSE);
    }
}

bool EnabledWithParent(const CWnd& button, bool enabled)
{
    // Without a window there is no parent to ask, and the own flag alone decides.
    const CWnd* parent = button.m_hWnd ? button.GetParent() : nullptr;
    return enabled && (!parent || parent->IsWindowEnabled());
}

UINT LoadPngStrip(std::unique_ptr<CGuiImage>& strip, LPCWSTR name, LPCWSTR type, CSize cell)
{
    strip.reset();
    CGuiImage* image = nullptr;
    UINT cells = 0;
    if (!MControlDrawing::ReadPng(&image, cells, AfxGetResourceHandle(), name, type, cell))
        return 0;
    // The holder takes over the image and frees it when it is reset.
    strip.reset(image);
    return cells;
}

void BlendCell(HDC dc, CGuiImage* strip, CSize cell, int index, CPoint at, int alpha)
{
    // An index of -1 stands for no image and draws nothing.
    if (!strip || index < 0)
        return;
    HDC source = strip->GetDC();
    // Cells lie side by side: index 3 with cells 16 wide starts at x 48.
    MControlDrawing::AlphaBlend(dc, at.x, at.y, cell.cx, cell.cy, source, index * cell.cx, 0, cell.cx, cell.cy, alpha);
    strip->ReleaseDC();
}

void DrawEdge3d(CDC& dc, const CRect& rect, bool sunken)
{
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    dc.Draw3dRect(&rect, sunken ? dark : light, sunken ? light : dark);
}

} // namespace buttonsupport
