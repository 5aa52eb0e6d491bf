#pragma once
// The small buttons drawn inside a row (the flip button, the number band's arrows): the
// square filled light grey and outlined in colour c; while the face lives the DC draws with a
// pen of c and fills with c, for the symbol on it. The DC's pen and brush come back after.
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"

namespace MControls {

class ButtonFace {
public:
    ButtonFace(HDC dc, const RECT& r, COLORREF c)
        : m_dc(dc), m_pen(::CreatePen(PS_SOLID, 1, c)), m_fill(::CreateSolidBrush(c))
    {
        m_oldPen = ::SelectObject(dc, m_pen);
        m_oldBrush = ::SelectObject(dc, ::GetStockObject(LTGRAY_BRUSH));
        ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
        ::SelectObject(dc, m_fill);
    }
    ~ButtonFace()
    {
        ::SelectObject(m_dc, m_oldPen);
        ::SelectObject(m_dc, m_oldBrush);
        ::DeleteObject(m_pen);
        ::DeleteObject(m_fill);
    }
    ButtonFace(const ButtonFace&) = delete;
    ButtonFace& operator=(const ButtonFace&) = delete;

private:
    HDC m_dc;
    HPEN m_pen;
    HBRUSH m_fill;
    HGDIOBJ m_oldPen = nullptr;
    HGDIOBJ m_oldBrush = nullptr;
};

} // namespace MControls
