#include "dyndialog/topics/MControlCheck.h"

#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"

namespace MControls {

namespace {

// The indeterminate look of a check box (DFCS_BUTTON3STATE).
constexpr UINT kButton3State = 0x0008;

// What is drawn: the square one pixel shorter at top and bottom, square again.
CRect DrawnSquare(const MControl& control)
{
    CRect r = ControlSquare(control);
    r.InflateRect(0, -1);
    r.right = r.left + r.Height();
    return r;
}

} // namespace

CRect ControlSquare(const MControl& control)
{
    MTopicPageBase* page = control.GetParent();
    CRect cell;
    page->GetRectControl(&control, cell);
    const int left = cell.left + page->GetLeadingSpace();
    return CRect(left, cell.top, left + cell.Height(), cell.bottom);
}

void MControlCheck::SetCheck(int check)
{
    m_check = int16_t(check);
    Invalidate();
}

void MControlCheck::_Toggle()
{
    const int last = m_triState ? 2 : 1;
    m_check = int16_t(m_check >= 0 && m_check < last ? m_check + 1 : 0);
}

void MControlCheck::Draw(CDC& dc, const MDrawInfo&) const
{
    if (m_check < 0 || m_check > 2)
        return;
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (IsReadOnly())
        state |= DFCS_INACTIVE;
    if (m_check == 1)
        state |= DFCS_CHECKED;
    else if (m_check == 2)
        state |= DFCS_CHECKED | kButton3State;
    RECT box = DrawnSquare(*this);
    ::DrawFrameControl(dc.m_hDC, &box, DFC_BUTTON, state);
}

void MControlCheck::OnLButtonUp(UINT, CPoint point)
{
    if (IsReadOnly() || !ControlSquare(*this).PtInRect(point))
        return;
    _Toggle();
    Invalidate();
    GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
}

bool MControlCheck::OnSpaceKey()
{
    if (IsReadOnly())
        return true;
    _Toggle();
    Invalidate();
    GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
    return true;
}

void MControlColor::SetColor(COLORREF colour)
{
    m_colour = colour;
    Invalidate();
}

void MControlColor::Draw(CDC& dc, const MDrawInfo&) const
{
    const CRect box = DrawnSquare(*this);
    HBRUSH brush = ::CreateSolidBrush(m_colour);
    HPEN pen = ::CreatePen(PS_INSIDEFRAME, 2, RGB(0, 0, 0));
    HGDIOBJ oldBrush = ::SelectObject(dc.m_hDC, brush);
    HGDIOBJ oldPen = ::SelectObject(dc.m_hDC, pen);
    ::Rectangle(dc.m_hDC, box.left, box.top, box.right, box.bottom);
    ::SelectObject(dc.m_hDC, oldPen);
    ::SelectObject(dc.m_hDC, oldBrush);
    ::DeleteObject(pen);
    ::DeleteObject(brush);
}

void MControlColor::OnLButtonUp(UINT, CPoint point)
{
    if (!IsReadOnly() && ControlSquare(*this).PtInRect(point))
        OnSpaceKey();
}

bool MControlColor::OnSpaceKey()
{
    CColorDialog dialog(m_colour, CC_FULLOPEN | CC_ANYCOLOR, nullptr);
    if (dialog.DoModal() == IDOK) {
        m_colour = dialog.GetColor();
        Invalidate();
        GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
    }
    return true;
}

} // namespace MControls
