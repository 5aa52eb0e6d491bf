#pragma once
// Small drawing utilities over the framework's device contexts: a scoped selection that
// puts the previous object back, and two colour tests.
#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxGdi.h"

// Selects a pen, brush, font, bitmap or stock object into a context for the length of a
// scope; the object it replaced goes back when the scope ends.
class HVN_GUI_API MOldGdiObject {
public:
    MOldGdiObject(CDC& dc, int stockObject);
    // The object must not be null.
    MOldGdiObject(CDC& dc, CGdiObject* object);
    ~MOldGdiObject();
    MOldGdiObject(const MOldGdiObject&) = delete;
    MOldGdiObject& operator=(const MOldGdiObject&) = delete;

private:
    // Selects `object` by its kind, as the typed selections of CDC do.
    static CGdiObject* Select(CDC& dc, CGdiObject* object, int32_t type);
    CGdiObject* _SelectObject();

    CDC& m_dc;
    CGdiObject* m_previous = nullptr;
    // The GDI object type of what was replaced (1 pen, 2 brush, 6 font, ...), -1 when
    // nothing was.
    int32_t m_type = -1;
};

namespace gdi {
// R² + G² + B².
HVN_GUI_API DWORD GetColorDistanceFromBlack(COLORREF colour);
// Nearer white than black: (R-255)² + (G-255)² + (B-255)² < R² + G² + B².
HVN_GUI_API bool IsColorNearWhite(COLORREF colour);
} // namespace gdi
