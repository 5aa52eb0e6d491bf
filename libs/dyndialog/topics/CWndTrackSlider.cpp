/*
 * Draws a horizontal slider between two texts and turns mouse input into a position from 0 to 1.
 * OnPaint works out the bar's rectangle from the measured texts and stores it, and the mouse
 * handlers use that same rectangle, so clicks match what was last painted. A press captures the
 * mouse, moves then update the position and tell the owner at each change, and the release is
 * reported once.
 */
#include "dyndialog/topics/CWndTrackSlider.h"

#include <algorithm>

#include "dyndialog/topics/WindowClasses.h"
#include "guicontrols/drawing/WDC.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

namespace MControls {

BEGIN_MESSAGE_MAP(CWndTrackSlider, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

bool CWndTrackSlider::Create(CWnd* page, UINT id)
{
    // CS_OWNDC gives each slider its own DC. The window is created without WS_VISIBLE, so it has
    // to be shown separately.
    if (!RegisterTopicsClass(kClassName, CS_OWNDC))
        return false;
    return CreateEx(0, kClassName, L"", WS_CHILD, CRect(0, 0, 100, 100), page, id) != FALSE;
}

void CWndTrackSlider::DestroyAndDelete(CWndTrackSlider* window)
{
    HandlerDepth::DestroyAndDelete(window);
}

LRESULT CWndTrackSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The owner's callbacks run inside a handler, so a DestroyAndDelete made from one frees the
    // slider only after that handler returns.
    return HandlerDepth::Run(this, [&] { return CWnd::WindowProc(message, wParam, lParam); });
}

LRESULT CWndTrackSlider::OnSetFont(WPARAM font, LPARAM)
{
    // Only the handle is kept, so the font must outlive its use here; nothing is repainted.
    m_font = reinterpret_cast<HFONT>(font);
    return 0;
}

int CWndTrackSlider::ThumbX() const
{
    // Adding 0.5 rounds to the nearest pixel: a bar from 10 to 110 at 0.26 gives 36.5, so 36.
    return int(double(m_bar.right - m_bar.left) * m_position + double(m_bar.left) + 0.5);
}

void CWndTrackSlider::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // Drawn off screen and copied in one go to avoid flicker; an empty client area still gets a
    // buffer of 1 by 1.
    WDC buffer(&paint, std::max(1, client.Width()), std::max(1, client.Height()));
    HDC dc = buffer.GetDC()->m_hDC;

    HPEN accentPen = ::CreatePen(PS_SOLID, 1, m_accentColour);
    HBRUSH frameBrush = ::CreateSolidBrush(m_frameFillColour);
    HGDIOBJ oldPen = ::SelectObject(dc, accentPen);
    HGDIOBJ oldBrush = ::SelectObject(dc, frameBrush);
    ::Rectangle(dc, client.left, client.top, client.right, client.bottom);

    const RECT inner{client.left + 3, client.top + 1, client.right - 3, client.bottom - 1};
    m_bar = inner;
    HGDIOBJ oldFont = m_font ? ::SelectObject(dc, m_font) : nullptr;
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    // An empty text measures nothing wide.
    auto measure = [dc](const CString& text, RECT& r) {
        ::DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
        // The rectangle comes in at full inner width, so an empty text must be narrowed here or it
        // could use up the whole bar.
        if (text.IsEmpty())
            r.right = r.left;
    };
    RECT left = inner;
    measure(m_leftText, left);
    m_bar.left = left.right;
    ::DrawTextW(dc, m_leftText, -1, &left, DT_SINGLELINE);
    RECT right = inner;
    measure(m_rightText, right);
    // right.right is measured from the client edge and so includes the 3 pixel inset: in a client
    // 200 wide, a text of 30 gives 197 - 33 = 164.
    m_bar.right = inner.right - right.right;
    RECT rightText{m_bar.right, inner.top, inner.right, inner.bottom};
    ::DrawTextW(dc, m_rightText, -1, &rightText, DT_SINGLELINE);

    HPEN linePen = ::CreatePen(PS_SOLID, 1, m_lineColour);
    ::SelectObject(dc, linePen);
    const int quarter = (m_bar.bottom - m_bar.top) / 4;
    m_bar.left += 3;
    m_bar.right -= 3;
    m_bar.top += quarter;
    m_bar.bottom -= quarter;
    // The bar must be final by now, since ThumbX reads it.
    const int thumb = ThumbX();
    HBRUSH accentBrush = ::CreateSolidBrush(m_accentColour);
    HBRUSH barBrush = ::CreateSolidBrush(m_barColour);
    ::SelectObject(dc, accentBrush);
    ::RoundRect(dc, m_bar.left, m_bar.top, thumb, m_bar.bottom, 2, 2);
    ::SelectObject(dc, barBrush);
    ::RoundRect(dc, thumb, m_bar.top, m_bar.right, m_bar.bottom, 2, 2);
    ::RoundRect(dc, thumb - 2, m_bar.top - 2, thumb + 2, m_bar.bottom + 2, 2, 2);

    if (oldFont)
        ::SelectObject(dc, oldFont);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    // Deleted only once the old pen and brush are selected again, because GDI does not free an
    // object that a DC still uses. m_font is not among them.
    for (HGDIOBJ made : {HGDIOBJ(accentPen), HGDIOBJ(linePen), HGDIOBJ(frameBrush), HGDIOBJ(accentBrush),
                         HGDIOBJ(barBrush)})
        ::DeleteObject(made);
    buffer.Draw(&paint, CPoint(0, 0));
}

void CWndTrackSlider::SetPositionAt(int x)
{
    const int width = m_bar.right - m_bar.left;
    // Guards the division; texts that fill the client leave no bar.
    if (width <= 0)
        return;
    // On a bar from 10 to 110, x 60 gives 0.5 and x 200 is held at 1.0, so a drag beyond the end
    // reports just once.
    const double fraction = std::clamp(double(x - m_bar.left) / double(width), 0.0, 1.0);
    if (fraction == m_position)
        return;
    m_position = fraction;
    if (m_owner)
        m_owner->OnSliderPosChanged(fraction);
    Invalidate(TRUE);
}

void CWndTrackSlider::OnLButtonDown(UINT, CPoint point)
{
    const int thumb = ThumbX();
    const RECT hit{thumb - 2, m_bar.top - 2, thumb + 2, m_bar.bottom + 2};
    SetCapture();
    // A press on the thumb only starts the drag, so the value does not jump by a pixel or two.
    if (m_bar.right - m_bar.left > 0 && !::PtInRect(&hit, point))
        SetPositionAt(point.x);
}

void CWndTrackSlider::OnMouseMove(UINT, CPoint point)
{
    // Capture marks a drag that began here; plain hovering changes nothing.
    if (::GetCapture() == m_hWnd && m_bar.right - m_bar.left > 0)
        SetPositionAt(point.x);
}

void CWndTrackSlider::OnLButtonUp(UINT, CPoint)
{
    // A release without a press on this slider is not reported.
    if (::GetCapture() != m_hWnd)
        return;
    ::ReleaseCapture();
    if (m_owner)
        m_owner->OnSliderReleaseButton();
}

BOOL CWndTrackSlider::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // The wheel is left to the owner; the position does not change here.
    if (m_owner)
        m_owner->OnSliderMouseWheel(flags, delta, point);
    return TRUE;
}

} // namespace MControls
