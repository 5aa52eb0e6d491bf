#include "guicontrols/drawing/GdiHelpers.h"

MOldGdiObject::MOldGdiObject(CDC& dc, int stockObject) : m_dc(dc)
{
    m_previous = dc.SelectStockObject(stockObject);
    m_type = m_previous ? int32_t(::GetObjectType(m_previous->m_hObject)) : -1;
}

MOldGdiObject::MOldGdiObject(CDC& dc, CGdiObject* object) : m_dc(dc)
{
    const int32_t type = int32_t(::GetObjectType(object->m_hObject));
    m_previous = Select(dc, object, type);
    m_type = m_previous ? type : -1;
}

MOldGdiObject::~MOldGdiObject()
{
    _SelectObject();
}

CGdiObject* MOldGdiObject::Select(CDC& dc, CGdiObject* object, int32_t type)
{
    switch (type) {
    case OBJ_PEN: return dc.SelectObject(static_cast<CPen*>(object));
    case OBJ_BRUSH: return dc.SelectObject(static_cast<CBrush*>(object));
    case OBJ_FONT: return dc.SelectObject(static_cast<CFont*>(object));
    default: return CDC::SelectGdiObject(dc.m_hDC, object->m_hObject);
    }
}

CGdiObject* MOldGdiObject::_SelectObject()
{
    if (!m_previous || m_type == -1)
        return nullptr;
    return Select(m_dc, m_previous, m_type);
}

namespace gdi {

DWORD GetColorDistanceFromBlack(COLORREF colour)
{
    const DWORD r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    return r * r + g * g + b * b;
}

bool IsColorNearWhite(COLORREF colour)
{
    const int r = GetRValue(colour) - 255, g = GetGValue(colour) - 255, b = GetBValue(colour) - 255;
    return DWORD(r * r + g * g + b * b) < GetColorDistanceFromBlack(colour);
}

} // namespace gdi
