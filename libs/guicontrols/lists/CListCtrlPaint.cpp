#include "guicontrols/lists/CListCtrlPaint.h"

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/system/SystemFacts.h"

IMPLEMENT_DYNAMIC(CListCtrlForGradient, CListCtrl)

BEGIN_MESSAGE_MAP(CListCtrlForGradient, CListCtrl)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CListCtrlForGradient::OnPaint()
{
    Default();
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CRect own;
    GetWindowRect(&own);
    parent->ScreenToClient(&own);
    parent->ValidateRect(&own);
}

LRESULT CListCtrlPaint::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_drawSortingArrows && message == WM_NOTIFY && m_hWnd) {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        const HWND header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
        if (nm && header && nm->hwndFrom == header && nm->code == UINT(NM_CUSTOMDRAW)) {
            const auto* cd = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
            if (cd->dwDrawStage == CDDS_PREPAINT)
                return CDRF_NOTIFYPOSTPAINT;
            PaintSortItem(header, cd->hdc);
            return DefWindowProc(message, wParam, lParam);
        }
    }
    return CListCtrlForGradient::WindowProc(message, wParam, lParam);
}

void CListCtrlPaint::PaintSortItem(HWND header, HDC dc)
{
    RECT item{};
    wchar_t text[257] = {0};
    HDITEMW info{};
    info.mask = HDI_TEXT | HDI_FORMAT;
    info.pszText = text;
    info.cchTextMax = 256;
    if (!::SendMessageW(header, HDM_GETITEMRECT, m_sortColumn, reinterpret_cast<LPARAM>(&item)) ||
        !::SendMessageW(header, HDM_GETITEMW, m_sortColumn, reinterpret_cast<LPARAM>(&info)) ||
        item.right - item.left <= 4)
        return;
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(&item, ::GetSysColor(COLOR_BTNFACE));
    ::DrawFrameControl(dc, &item, DFC_BUTTON, DFCS_BUTTONPUSH);
    const int frame = GetSystemMetrics(SM_CXDLGFRAME);
    CRect r(item);
    r.right -= frame;
    r.left += 2 * frame;
    int gap = GetSystemMetrics(SM_CXHSCROLL);
    UINT format = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;
    if (info.fmt & HDF_RTLREADING)
        format |= DT_RTLREADING;
    RECT measured = r;
    ::DrawTextW(dc, text, -1, &measured, format | DT_CALCRECT);
    const int textWidth = measured.right - measured.left;
    while (textWidth > (r.right - m_arrowWidth) - r.left - gap && gap > 1)
        --gap;
    const bool fits = textWidth <= (r.right - m_arrowWidth) - r.left - gap;
    int arrowLeft = r.right - m_arrowWidth;
    if (fits) {
        if (info.fmt & HDF_RIGHT) {
            format |= DT_RIGHT;
        } else {
            arrowLeft = r.left + textWidth + gap;
            if (info.fmt & HDF_CENTER)
                format |= DT_CENTER;
        }
    }
    RECT textRect{r.left, r.top, arrowLeft - gap, r.bottom};
    const COLORREF oldText = ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, text, -1, &textRect, format);
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldText);
    _DrawArrow(cdc, arrowLeft, (r.top + r.bottom) / 2 - m_arrowHeight / 2, m_arrowWidth, m_arrowHeight, m_ascending, true);
}

void CListCtrlPaint::_InvalidateHeader()
{
    if (!m_hWnd)
        return;
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    if (header)
        ::InvalidateRect(header, nullptr, TRUE);
}

int CListCtrlPaint::_DrawArrow(CDC* dc, int x, int y, int width, int height, bool up, bool atRight)
{
    const int W = m_arrowWidth, H = m_arrowHeight;
    if (!dc || width <= 0 || width < W)
        return 0;
    const int t = y + ((height - H - 1) >> 1);
    if (atRight)
        x = x + width - H;
    CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT)), dark(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* old = dc->SelectObject(&light);
    const int m = (W - 1) / 2;
    if (up) {
        dc->MoveTo(x + m + 1, t);
        dc->LineTo(x + W - 1, t + H - 1);
        dc->LineTo(x, t + H - 1);
        dc->SelectObject(&dark);
        dc->MoveTo(x + m, t);
        dc->LineTo(x, t + H - 1);
    } else {
        dc->MoveTo(x + m + 1, t + H - 1);
        dc->LineTo(x + W - 1, t);
        dc->SelectObject(&dark);
        dc->MoveTo(x + m, t + H - 1);
        dc->LineTo(x, t);
        dc->LineTo(x + W, t);
    }
    dc->SelectObject(old);
    return W;
}
