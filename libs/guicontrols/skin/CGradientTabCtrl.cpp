#include "guicontrols/skin/CGradientTabCtrl.h"

#include <algorithm>
#include <array>

#include "guicontrols/skin/GuiDrawLayer.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

namespace {

// Filled on first use, by the first control or by SetColor, whichever comes first; never
// refilled, so later system colour changes do not reach it.
std::array<COLORREF, 5>& Colours()
{
    static std::array<COLORREF, 5> colours = {RGB(0, 0, 255), RGB(0, 0, 255), RGB(0, 0, 0), RGB(70, 70, 70),
                                              GetSysColor(COLOR_APPWORKSPACE)};
    return colours;
}

void Channels(COLORREF c, UINT& r, UINT& g, UINT& b)
{
    r = GetRValue(c);
    g = GetGValue(c);
    b = GetBValue(c);
}

// A vertical gradient of the size from `top` to `bottom`, copied to the point.
void Gradient(CDC* dc, CSize size, COLORREF top, COLORREF bottom, int x, int y, int width, int height)
{
    if (size.cx <= 0 || size.cy <= 0 || width <= 0 || height <= 0)
        return;
    CGradient gradient(size);
    UINT r1, g1, b1, r2, g2, b2;
    Channels(top, r1, g1, b1);
    Channels(bottom, r2, g2, b2);
    gradient.PrepareVertical(dc, r1, g1, b1, r2, g2, b2);
    gradient.Draw(dc, x, y, 0, 0, width, height, SRCCOPY);
}

} // namespace

IMPLEMENT_DYNAMIC(CGradientTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CGradientTabCtrl, CTabCtrl)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CGradientTabCtrl::CGradientTabCtrl()
{
    Colours();
}

CGradientTabCtrl::~CGradientTabCtrl() = default;

void CGradientTabCtrl::SetColor(UINT index, COLORREF colour)
{
    if (index < Colours().size())
        Colours()[index] = colour;
}

COLORREF CGradientTabCtrl::GetColor(UINT index)
{
    return index < Colours().size() ? Colours()[index] : CLR_INVALID;
}

LONG CGradientTabCtrl::InsertItem(int index, TCITEMW* item)
{
    const LONG result = CTabCtrl::InsertItem(index, item);
    _InvalidateHeader();
    return result;
}

LONG CGradientTabCtrl::InsertItem(int index, LPCWSTR text)
{
    return InsertItem(TCIF_TEXT, index, text, 0, 0);
}

LONG CGradientTabCtrl::InsertItem(int index, LPCWSTR text, int image)
{
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, index, text, image, 0);
}

LONG CGradientTabCtrl::InsertItem(UINT mask, int index, LPCWSTR text, int image, LPARAM param)
{
    return InsertItem(mask, index, text, image, param, 0, 0);
}

LONG CGradientTabCtrl::InsertItem(UINT mask, int index, LPCWSTR text, int image, LPARAM param, DWORD state,
                                  DWORD stateMask)
{
    TCITEMW item{};
    item.mask = mask;
    item.pszText = const_cast<LPWSTR>(text);
    item.iImage = image;
    item.lParam = param;
    item.dwState = state;
    item.dwStateMask = stateMask;
    return InsertItem(index, &item);
}

BOOL CGradientTabCtrl::DeleteItem(int index)
{
    const BOOL result = CTabCtrl::DeleteItem(index);
    _InvalidateHeader();
    return result;
}

BOOL CGradientTabCtrl::DeleteAllItems()
{
    const BOOL result = CTabCtrl::DeleteAllItems();
    _InvalidateHeader();
    return result;
}

int CGradientTabCtrl::SetCurSel(int index)
{
    const int result = CTabCtrl::SetCurSel(index);
    _InvalidateHeader();
    return result;
}

void CGradientTabCtrl::_InvalidateHeader()
{
    CWnd* parent = m_hWnd ? GetParent() : nullptr;
    if (!parent)
        return;
    CRect strip;
    GetWindowRect(&strip);
    // All rows of tabs of a strip that wraps.
    CRect first(0, 0, 0, 0), last(0, 0, 0, 0);
    GetItemRect(0, &first);
    GetItemRect(std::max(0, GetItemCount() - 1), &last);
    strip.bottom = strip.top + std::max(first.Height(), int(last.bottom - first.top));
    strip.InflateRect(5, 5);
    parent->ScreenToClient(&strip);
    parent->InvalidateRect(&strip, TRUE);
}

void CGradientTabCtrl::_HilightItem(int index)
{
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        TCITEMW item{};
        item.mask = TCIF_STATE;
        item.dwStateMask = TCIS_HIGHLIGHTED;
        item.dwState = i == index ? TCIS_HIGHLIGHTED : 0;
        SetItem(i, &item);
    }
    if (index == -1)
        ReleaseCapture();
    else
        SetCapture();
}

BOOL CGradientTabCtrl::OnEraseBkgnd(CDC* dc)
{
    if (!m_gradient_off)
        return TRUE;
    return CTabCtrl::OnEraseBkgnd(dc);
}

void CGradientTabCtrl::OnMouseMove(UINT flags, CPoint point)
{
    CTabCtrl::OnMouseMove(flags, point);
}

void CGradientTabCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    CTabCtrl::OnLButtonDown(flags, point);
    _InvalidateHeader();
}

void CGradientTabCtrl::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    CTabCtrl::OnHScroll(code, pos, bar);
    if (code != SB_ENDSCROLL)
        _InvalidateHeader();
}

void CGradientTabCtrl::OnPaint()
{
    if (m_gradient_off) {
        Default();
        return;
    }
    if (m_painting) {
        // Validates the region all the same, or the request would come back at once.
        CPaintDC ignored(this);
        return;
    }
    CSwitcher painting(&m_painting);
    CPaintDC dc(this);
    // Nothing shows through a child window here: the strip beside the tabs is filled with
    // what the parent paints behind its controls, before the tabs are drawn over it.
    if (GetItemCount() > 0) {
        CRect strip, last;
        GetClientRect(&strip);
        GetItemRect(GetItemCount() - 1, &last);
        strip.bottom = std::min<LONG>(strip.bottom, last.bottom + 2);
        HBRUSH back = GetParent() ? reinterpret_cast<HBRUSH>(GetParent()->SendMessage(
                                        WM_CTLCOLORSTATIC, WPARAM(dc.m_hDC), LPARAM(m_hWnd)))
                                  : nullptr;
        if (!back || back == GetStockObject(NULL_BRUSH))
            back = GetSysColorBrush(COLOR_BTNFACE);
        FillRect(dc.m_hDC, &strip, back);
    }
    HGDIOBJ previousBrush = SelectObject(dc.m_hDC, GetStockObject(NULL_BRUSH));
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    HFONT font = GetParent() ? reinterpret_cast<HFONT>(GetParent()->SendMessage(WM_GETFONT)) : nullptr;
    HGDIOBJ previousFont = font ? SelectObject(dc.m_hDC, font) : nullptr;
    CRect page;
    GetClientRect(&page);
    const int count = GetItemCount(), selected = GetCurSel();
    HPEN pen = CreatePen(PS_SOLID, 1, Colours()[4]);
    HGDIOBJ previousPen = SelectObject(dc.m_hDC, pen);
    wchar_t selectedText[256] = {0};
    TCITEMW selectedItem{};
    CRect selectedRect(0, 0, 0, 0), first(0, 0, 0, 0), last(0, 0, 0, 0);
    if (count > 0) {
        GetItemRect(0, &first);
        GetItemRect(count - 1, &last);
        // Below every row of a strip that wraps.
        page.top += std::max(first.Height(), int(last.bottom - first.top));
    }
    for (int i = 0; i < count; ++i) {
        CRect r;
        GetItemRect(i, &r);
        wchar_t text[256] = {0};
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_STATE;
        item.pszText = text;
        item.cchTextMax = 255;
        item.dwStateMask = TCIS_BUTTONPRESSED | TCIS_HIGHLIGHTED;
        GetItem(i, &item);
        if (i == selected) {
            std::copy(std::begin(text), std::end(text), std::begin(selectedText));
            selectedItem = item;
            selectedItem.pszText = selectedText;
            selectedRect = r;
            continue;
        }
        _DrawItem(&dc, item, r);
    }
    if (selected >= 0 && selected < count)
        _DrawItem(&dc, selectedItem, selectedRect);
    // Without a selection, or with one in a row above the last, the top edge is closed.
    if (selected >= 0 && selected < count && selectedRect.bottom == last.bottom)
        _DrawDialogPlace(&dc, page, selectedRect.left - 1, selectedRect.Width() + 3);
    else
        _DrawDialogPlace(&dc, page, page.left, 0);
    SelectObject(dc.m_hDC, previousPen);
    DeleteObject(pen);
    SelectObject(dc.m_hDC, previousBrush);
    if (previousFont)
        SelectObject(dc.m_hDC, previousFont);
    dc.SetBkMode(previousMode);
}

void CGradientTabCtrl::_DrawItem(CDC* dc, const TCITEMW& item, CRect rect)
{
    const bool selected = (item.dwState & TCIS_BUTTONPRESSED) != 0;
    const bool highlighted = (item.dwState & TCIS_HIGHLIGHTED) != 0;
    const COLORREF textColour = Colours()[highlighted ? (selected ? 0 : 1) : (selected ? 2 : 3)];
    if (selected)
        rect.InflateRect(2, 2);
    const COLORREF top = selected ? GetSysColor(COLOR_BTNHIGHLIGHT) : GuiDrawLayer::GetRGBColorXP();
    const COLORREF bottom = selected ? GetSysColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_BTNSHADOW);
    const int leftInset = selected ? 1 : 2;
    Gradient(dc, rect.Size(), top, bottom, rect.left + leftInset, rect.top + 1, rect.Width() - leftInset,
             rect.Height() - 2);
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    HDC h = dc->m_hDC;
    Arc(h, L, T, L + 7, T + 7, L + 3, T, L, T + 3);
    Arc(h, R - 6, T, R + 1, T + 7, R, T + 3, R - 3, T);
    MoveToEx(h, L, B, nullptr);
    LineTo(h, L, T + 2);
    MoveToEx(h, L + 3, T, nullptr);
    LineTo(h, R - 2, T);
    MoveToEx(h, R, T + 2, nullptr);
    LineTo(h, R, B);
    const COLORREF previousText = dc->SetTextColor(textColour);
    if (item.pszText)
        DrawTextW(h, item.pszText, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(previousText);
}

void CGradientTabCtrl::_DrawDialogPlace(CDC* dc, const CRect& rect, int gapStart, int gapWidth)
{
    if (rect.IsRectEmpty())
        return;
    Gradient(dc, rect.Size(), GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNFACE), rect.left, rect.top,
             rect.Width(), rect.Height());
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    HDC h = dc->m_hDC;
    MoveToEx(h, L, T, nullptr);
    LineTo(h, L, B - 5);
    ArcTo(h, L, B - 10, L + 10, B, L, B - 5, L + 5, B);
    LineTo(h, R - 5, B - 1);
    Arc(h, R - 10, B - 10, R, B, R - 5, B, R, B - 5);
    // An arc leaves the position where it was: the right edge starts again above the corner.
    MoveToEx(h, R - 1, B - 5, nullptr);
    LineTo(h, R - 1, T);
    MoveToEx(h, L, T, nullptr);
    LineTo(h, gapStart, T);
    MoveToEx(h, gapStart + gapWidth, T, nullptr);
    LineTo(h, R, T);
}
