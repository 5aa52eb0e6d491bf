#include "guicontrols/buttons/MButtonColor.h"

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/gdi/Gdi.h"

BEGIN_MESSAGE_MAP(MButtonColor, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnBnClickedReflectEx)
END_MESSAGE_MAP()

MButtonColor::MButtonColor(bool showDialog) : m_showDialog(showDialog) {}

MButtonColor::~MButtonColor() = default;

int MButtonColor::Attach(UINT id, CWnd* parent, COLORREF colour)
{
    if (!m_hWnd) {
        if (!parent || !SubclassDlgItem(id, parent))
            return 0;
        m_colour = colour;
        return 1;
    }
    SetColor(colour, true);
    return 1;
}

void MButtonColor::SetColor(COLORREF colour, bool redraw)
{
    const bool changed = colour != m_colour;
    m_colour = colour;
    if (redraw && changed && m_hWnd)
        Invalidate(TRUE);
}

void MButtonColor::AdjustClientRect(RECT& rect, bool pressed) const
{
    const int b = pressed ? 3 : 2;
    rect.left += m_margin + b;
    rect.top += m_margin + b;
    rect.right -= m_margin + 4 - b;
    rect.bottom -= m_margin + 4 - b;
}

void MButtonColor::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis)
        return;
    const HDC dc = dis->hDC;
    RECT frame = dis->rcItem;
    const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
    if (pressed)
        DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_PUSHED | DFCS_BUTTONPUSH);
    else if (dis->itemState & ODS_DISABLED)
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT | BF_MIDDLE);
    else
        DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH);
    RECT swatch = dis->rcItem;
    AdjustClientRect(swatch, pressed);
    const HBRUSH brush = CreateSolidBrush(m_colour);
    if (m_outlined) {
        const HGDIOBJ old = SelectObject(dc, brush);
        Rectangle(dc, swatch.left, swatch.top, swatch.right, swatch.bottom);
        SelectObject(dc, old);
    } else {
        FillRect(dc, &swatch, brush);
    }
    DeleteObject(brush);
    if (dis->itemState & ODS_FOCUS) {
        RECT focus{swatch.left - 2, swatch.top - 2, swatch.right + 2, swatch.bottom + 2};
        DrawFocusRect(dc, &focus);
    }
}

BOOL MButtonColor::OnBnClickedReflectEx()
{
    if (!m_showDialog)
        return FALSE;
    CColorDialog dialog(m_colour, m_chooserStyle, GetParent());
    if (dialog.DoModal() != IDOK)
        return TRUE;
    SetColor(dialog.GetColor(), true);
    return FALSE;
}

void DDX_Color(CDataExchange* pDX, int id, COLORREF& colour)
{
    const HWND control = pDX->PrepareCtrl(id);
    auto* button = dynamic_cast<MButtonColor*>(CWnd::FromHandlePermanent(control));
    if (!button)
        AfxThrowInvalidArgException();
    if (pDX->m_bSaveAndValidate)
        colour = button->GetColor();
    else
        button->SetColor(colour, true);
}
