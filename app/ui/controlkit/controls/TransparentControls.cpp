#include "ui/controlkit/controls/TransparentControls.h"

#include "guicontrols/drawing/MControlDrawing.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"

BEGIN_MESSAGE_MAP(CTransparentImage, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

// What the parent shows under the control: a window here has a surface of its own, so the
// parent is asked to erase into it in its own coordinates, and one that erases nothing
// gives the brush it colours statics with.
void PaintParentBackground(CWnd& control, HDC dc, const RECT& client)
{
    CWnd* parent = control.GetParent();
    if (!parent)
        return;
    POINT origin{0, 0};
    ::MapWindowPoints(control.m_hWnd, parent->m_hWnd, &origin, 1);
    POINT old{};
    ::SetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    const bool erased = parent->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
    if (erased)
        return;
    const auto brush = reinterpret_cast<HBRUSH>(
        parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control.m_hWnd)));
    ::FillRect(dc, &client, brush ? brush : ::GetSysColorBrush(COLOR_3DFACE));
}

} // namespace

void CTransparentImage::OnPaint()
{
    HBITMAP bitmap = GetBitmap();
    CTransparentDC dc(this);
    RECT client{};
    GetClientRect(&client);
    PaintParentBackground(*this, dc.GetSafeHdc(), client);
    if (!bitmap)
        return;
    const int width = client.right - client.left, height = client.bottom - client.top;
    HDC memory = ::CreateCompatibleDC(dc.GetSafeHdc());
    if (!memory)
        return;
    const HGDIOBJ previous = ::SelectObject(memory, bitmap);
    // Same size both sides: a copy one to one, never a stretch. A part of the control beyond
    // the bitmap keeps what the parent painted.
    BITMAP info{};
    if (::GetObjectW(bitmap, sizeof info, &info) == int(sizeof info) && width > 0 && height > 0) {
        const int w = std::min<int>(width, info.bmWidth), h = std::min<int>(height, info.bmHeight);
        MControlDrawing::TransparentBlt(dc.GetSafeHdc(), 0, 0, w, h, memory, 0, 0, w, h, m_transparent);
    }
    // The static control keeps its bitmap: it is deselected, never deleted.
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
}

BEGIN_MESSAGE_MAP(CTransparentSliderCtrl, CSliderCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTransparentSliderCtrl::CTransparentSliderCtrl() = default;
CTransparentSliderCtrl::~CTransparentSliderCtrl() = default;

void CTransparentSliderCtrl::SetBackground(const RECT& rect, CDC* dc)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!dc || width <= 0 || height <= 0)
        return;
    auto bitmap = std::make_unique<CBitmap>();
    if (!bitmap->CreateCompatibleBitmap(dc, width, height))
        return;
    HDC memory = ::CreateCompatibleDC(dc->GetSafeHdc());
    if (!memory)
        return;
    const HGDIOBJ previous = ::SelectObject(memory, HBITMAP(*bitmap));
    ::BitBlt(memory, 0, 0, width, height, dc->GetSafeHdc(), rect.left, rect.top, SRCCOPY);
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
    m_background = std::move(bitmap);
}

void CTransparentSliderCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(header);
    switch (draw->dwDrawStage) {
    case CDDS_PREPAINT:
        *result = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT:
        if (draw->dwItemSpec == TBCD_CHANNEL) {
            DrawBackground(draw->hdc);
            *result = CDRF_DODEFAULT;
        } else if (draw->dwItemSpec == TBCD_TICS || draw->dwItemSpec == TBCD_THUMB) {
            *result = CDRF_DODEFAULT;
        }
        break;
    default:
        break;
    }
}

BOOL CTransparentSliderCtrl::OnEraseBkgnd(CDC* dc)
{
    dc->SetBkColor(RGB(0, 0, 0));
    dc->SetTextColor(RGB(255, 255, 255));
    return FALSE;
}

void CTransparentSliderCtrl::DrawBackground(HDC dc)
{
    CWnd* parent = GetParent();
    if (!parent || !dc)
        return;
    RECT client{};
    GetClientRect(&client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0)
        return;
    if (!m_background) {
        // Only the first paint looks at the parent.
        CClientDC parentDc(parent);
        RECT place{};
        GetWindowRect(&place);
        parent->ScreenToClient(&place);
        SetBackground(RECT{place.left, place.top, place.left + width, place.top + height}, &parentDc);
        if (!m_background)
            return;
    }
    HDC shown = ::CreateCompatibleDC(dc);
    HDC mask = ::CreateCompatibleDC(dc);
    HDC background = ::CreateCompatibleDC(dc);
    HBITMAP shownBits = ::CreateCompatibleBitmap(dc, width, height);
    HBITMAP maskBits = ::CreateBitmap(width, height, 1, 1, nullptr);
    if (shown && mask && background && shownBits && maskBits) {
        const HGDIOBJ oldShown = ::SelectObject(shown, shownBits);
        const HGDIOBJ oldMask = ::SelectObject(mask, maskBits);
        const HGDIOBJ oldBackground = ::SelectObject(background, HBITMAP(*m_background));
        // I: what the erase left; M: its pure white pixels set.
        ::BitBlt(shown, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        const COLORREF oldShownBk = ::SetBkColor(shown, RGB(255, 255, 255));
        ::BitBlt(mask, 0, 0, width, height, shown, 0, 0, SRCCOPY);
        ::SetBkColor(shown, oldShownBk);
        ::BitBlt(dc, 0, 0, width, height, background, 0, 0, SRCCOPY);
        // background ^ I, & M (set bits black, clear white), ^ I: white stays, the rest is
        // the background.
        const COLORREF oldBk = ::SetBkColor(dc, RGB(0, 0, 0));
        const COLORREF oldText = ::SetTextColor(dc, RGB(255, 255, 255));
        ::BitBlt(dc, 0, 0, width, height, shown, 0, 0, SRCINVERT);
        ::BitBlt(dc, 0, 0, width, height, mask, 0, 0, SRCAND);
        ::BitBlt(dc, 0, 0, width, height, shown, 0, 0, SRCINVERT);
        ::SetBkColor(dc, oldBk);
        ::SetTextColor(dc, oldText);
        ::SelectObject(shown, oldShown);
        ::SelectObject(mask, oldMask);
        ::SelectObject(background, oldBackground);
    }
    if (shownBits)
        ::DeleteObject(shownBits);
    if (maskBits)
        ::DeleteObject(maskBits);
    for (HDC made : {shown, mask, background})
        if (made)
            ::DeleteDC(made);
}
