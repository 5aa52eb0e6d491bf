/*
 * Adds a button to a row of numbers that reverses the sign of each of them, and otherwise passes
 * the work to the multi-component base class. Two flags steer it: m_selected reserves room for the
 * button and arms a single click, while m_tracking lets mouse input through to the edit box.
 * StartTracking and StopTracking set and clear m_tracking, so they must stay paired. A flip stores
 * the components first and then notifies the page once.
 */
#include "dyndialog/topics/MControlTrackWndFlipEditDim.h"

#include "dyndialog/topics/MControlTrackWndEditMM.h"
#include "dyndialog/topics/ButtonFace.h"
#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"

namespace MControls {

template <class T, int N>
CRect MControlTrackWndFlipEditDim<T, N>::GetFlipButtonRect() const
{
    const CRect cell = this->_ControlRect();
    return CRect(cell.right - cell.Height(), cell.top, cell.right, cell.bottom);
}

template <class T, int N>
bool MControlTrackWndFlipEditDim<T, N>::OnButton(CPoint point) const
{
    const CRect button = GetFlipButtonRect();
    // Only x is tested, both edges included; the caller must already have matched the point to
    // this row.
    return point.x >= button.left && point.x <= button.right;
}

template <class T, int N>
int MControlTrackWndFlipEditDim<T, N>::_GetNumPixelsPerField() const
{
    const CRect cell = this->_ControlRect();
    // With a cell 220 wide and 20 high, a leading space of 10 and three fields, each gets 70
    // pixels, or 63 while the row is selected.
    return (cell.right - cell.left - this->GetParent()->GetLeadingSpace() - (m_selected ? cell.Height() : 0)) / N;
}

template <class T, int N>
void MControlTrackWndFlipEditDim<T, N>::Draw(CDC& dc, const MDrawInfo& info) const
{
    MControlTrackWndEditDim<T, N>::Draw(dc, info);
    // Drawn last, because on an unselected row the icon overlaps the last field.
    _DrawFlipIcon(dc, info, GetFlipButtonRect());
}

template <class T, int N>
void MControlTrackWndFlipEditDim<T, N>::_DrawFlipIcon(CDC& dc, const MDrawInfo& info, const CRect& r)
{
    HDC hdc = dc.m_hDC;
    const ButtonFace face(hdc, r, info.colorText);

    // The upper arrow points right and the lower one left. In a 20 by 20 square at the origin the
    // upper tip is at (17, 5) with its base at x 13, and the lower tip is at (2, 13) with its base
    // at x 6.
    const int x0 = r.left + 2, x1 = r.right - 3;
    const int y1 = (r.top + r.bottom) / 2 - 1, ya = (y1 + r.top + 2) / 2;
    const int xb = x0 + 1 + 2 * (x1 - x0) / 3;
    ::MoveToEx(hdc, x0, ya, nullptr);
    ::LineTo(hdc, x1, ya);
    const POINT upper[3] = {{x1, ya}, {xb, r.top + 2}, {xb, y1}};
    ::Polygon(hdc, upper, 3);

    const int y2 = (r.top + r.bottom) / 2, y3 = r.bottom - 3, yb = (y2 + y3) / 2;
    const int xc = x0 - 1 + (r.right - 2 - x0) / 3;
    ::MoveToEx(hdc, x0, yb, nullptr);
    ::LineTo(hdc, r.right - 2, yb);
    const POINT lower[3] = {{x0, yb}, {xc, y2}, {xc, y3}};
    ::Polygon(hdc, lower, 3);

}

template <class T, int N>
void MControlTrackWndFlipEditDim<T, N>::_FlipValues()
{
    for (int i = 0; i < N; ++i) {
        const T value = this->GetValue(i);
        // Negating a floating-point 0 would give -0, which can show up as a minus sign in the
        // text.
        if (value != T(0))
            this->_StoreComponent(T(-value), i);
    }
    // Sent after the loop, so the page sees (1, 0, -2) turn into (-1, 0, 2) in one change and not
    // a half-flipped row.
    this->GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
    this->Invalidate();
}

template <class T, int N>
bool MControlTrackWndFlipEditDim<T, N>::StartTracking(UINT message, CPoint point)
{
    if (OnButton(point)) {
        // Any open box closes, silently, and none opens over the button.
        this->_CloseSilently();
        return false;
    }
    // Set before the base class starts, so mouse messages that arrive during its work are not
    // dropped.
    m_tracking = true;
    return MControlTrackWndEditDim<T, N>::StartTracking(message, point);
}

template <class T, int N>
void MControlTrackWndFlipEditDim<T, N>::StopTracking()
{
    m_tracking = false;
    MControlTrackWndEditDim<T, N>::StopTracking();
}

template <class T, int N>
void MControlTrackWndFlipEditDim<T, N>::OnSelect(bool selected)
{
    // Set first because _GetNumPixelsPerField depends on it, so a layout made by the base class
    // already uses the new width.
    m_selected = selected;
    MControlTrackWndEditDim<T, N>::OnSelect(selected);
}

template <class T, int N>
void MControlTrackWndFlipEditDim<T, N>::OnLButtonDown(UINT flags, CPoint point)
{
    // On a row not yet selected the press goes to the base class like any other, so that click
    // does not flip.
    if (m_selected && OnButton(point) && !this->IsReadOnly()) {
        _FlipValues();
        return;
    }
    MControlTrackWndEditDim<T, N>::OnLButtonDown(flags, point);
}

template <class T, int N>
void MControlTrackWndFlipEditDim<T, N>::OnLButtonDblClk(UINT, CPoint point)
{
    // Windows sends the second of two quick presses as a double click, so flipping here makes two
    // fast clicks flip twice. Elsewhere in the row a double click does nothing.
    if (OnButton(point) && !this->IsReadOnly())
        _FlipValues();
}

// Mouse input reaches the box only while this row edits a field in it.
template <class T, int N>
void MControlTrackWndFlipEditDim<T, N>::OnMouseMove(UINT flags, CPoint point)
{
    if (m_tracking)
        MControlTrackWndEditDim<T, N>::OnMouseMove(flags, point);
}

template <class T, int N>
void MControlTrackWndFlipEditDim<T, N>::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_tracking)
        MControlTrackWndEditDim<T, N>::OnLButtonUp(flags, point);
}

template <class T, int N>
void MControlTrackWndFlipEditDim<T, N>::OnRButtonDown(UINT flags, CPoint point)
{
    if (m_tracking)
        MControlTrackWndEditDim<T, N>::OnRButtonDown(flags, point);
}

template <class T, int N>
void MControlTrackWndFlipEditDim<T, N>::OnRButtonUp(UINT flags, CPoint point)
{
    if (m_tracking)
        MControlTrackWndEditDim<T, N>::OnRButtonUp(flags, point);
}

template <class T, int N>
void MControlTrackWndFlipEditDim<T, N>::OnContextMenu(CPoint point)
{
    if (m_tracking)
        MControlTrackWndEditDim<T, N>::OnContextMenu(point);
}

template <class T, int N>
CString MControlTrackWndFlipEditDimMM<T, N>::GetUnitsString() const
{
    return LengthUnitText(this->GetParent());
}

// Only these combinations can be linked from other files; the variant with a length unit exists
// for two or three real components.
template class MControlTrackWndFlipEditDim<double, 1>;
template class MControlTrackWndFlipEditDim<double, 2>;
template class MControlTrackWndFlipEditDim<double, 3>;
template class MControlTrackWndFlipEditDim<LONG, 1>;
template class MControlTrackWndFlipEditDim<LONG, 2>;
template class MControlTrackWndFlipEditDim<LONG, 3>;
template class MControlTrackWndFlipEditDimMM<double, 2>;
template class MControlTrackWndFlipEditDimMM<double, 3>;

} // namespace MControls
