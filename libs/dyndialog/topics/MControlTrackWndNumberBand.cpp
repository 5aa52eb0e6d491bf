/*
 * Shows a band of consecutive integers as a horizontal strip with arrows at its ends, from which
 * one number is picked. Changes to value, band or scroll position merely move m_anchor, the number
 * the layout starts from, and discard the boxes; the next Draw lays them out again. Mouse handling
 * works on the boxes of the last layout. m_current, m_anchorBox and m_hot point into m_boxes, so
 * its elements must stay in place while it grows at either end, and the pointers must be cleared
 * together with it.
 */
#include "dyndialog/topics/MControlTrackWndNumberBand.h"

#include <algorithm>

#include "dyndialog/topics/ButtonFace.h"
#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/Format.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"

namespace MControls {

MControlTrackWndNumberBand::MControlTrackWndNumberBand(MTopicPageBase* page) : MControlTrackWndEdit<LONG>(page)
{
    m_anchor = GetValue();
}

MControlTrackWndNumberBand::MControlTrackWndNumberBand(MTopicPageBase* page, LONG from, LONG to)
    : MControlTrackWndEdit<LONG>(page), m_from(from), m_to(to)
{
    m_anchor = GetValue();
}

MControlTrackWndNumberBand::MControlTrackWndNumberBand(const MControlTrackWndNumberBand& other)
    : MControlTrackWndEdit<LONG>(other)
{
    *this = other;
}

MControlTrackWndNumberBand& MControlTrackWndNumberBand::operator=(const MControlTrackWndNumberBand& other)
{
    if (this == &other)
        return *this;
    MControlTrackWndEdit<LONG>::operator=(other);
    m_anchor = other.m_anchor;
    m_editing = other.m_editing;
    m_mouseX = other.m_mouseX;
    m_mouseY = other.m_mouseY;
    m_repick = other.m_repick;
    m_drawnBoxes = other.m_drawnBoxes;
    m_displayed = other.m_displayed;
    m_from = other.m_from;
    m_to = other.m_to;
    // Positions into the other's list must never be kept.
    _ResetBoxes();
    return *this;
}

void MControlTrackWndNumberBand::_ResetBoxes() const
{
    // No real layout has these sizes, so the next Draw is forced to rebuild. The arrow rectangles
    // are kept and still take clicks until then.
    m_layoutLeft = m_layoutRight = m_layoutHeight = -1;
    m_boxes.clear();
    m_current = m_anchorBox = m_hot = nullptr;
}

void MControlTrackWndNumberBand::SetValueBand(LONG from, LONG to)
{
    SetValueBand(from, to, GetValue());
}

void MControlTrackWndNumberBand::SetValueBand(LONG from, LONG to, LONG value)
{
    // An unchanged band and value keep the layout, and with it any scrolling done by the wheel.
    if (from == m_from && to == m_to && value == GetValue())
        return;
    _ResetBoxes();
    m_from = from;
    m_to = to;
    // With a band of 1 to 10, a value of 15 becomes 10.
    value = value < from ? from : (value > to ? to : value);
    m_anchor = value;
    MControlTrackWndEdit<LONG>::SetValue(value);
}

void MControlTrackWndNumberBand::GetValueBand(LONG& from, LONG& to) const
{
    from = m_from;
    to = m_to;
}

// Lists the boxes of the current layout, including any that lie under an arrow or past it. The
// result is empty between a reset and the next Draw.
std::vector<LONG> MControlTrackWndNumberBand::GetDisplayedNumbers()
{
    m_displayed.clear();
    for (const Box& box : m_boxes)
        m_displayed.push_back(box.number);
    return m_displayed;
}

CRect MControlTrackWndNumberBand::GetArrowRect(int which) const
{
    switch (which) {
    case 0:
        return m_first;
    case 1:
        return m_previous;
    case 2:
        return m_next;
    default:
        return m_last;
    }
}

COLORREF MControlTrackWndNumberBand::_ShadeColor(COLORREF a, COLORREF b)
{
    // One part of the first colour to four of the second: black text on white gives (0 + 4 * 255)
    // / 5 = 204, a light grey.
    auto mix = [](unsigned x, unsigned y) { return (x + 4 * y) / 5; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void MControlTrackWndNumberBand::StripGeometry(int& left, int& right, int& top, int& bottom) const
{
    const MTopicPageBase* page = GetParent();
    CRect cell;
    page->GetRectControl(this, cell);
    // The left edge comes from the page's column widths rather than from the cell; the other three
    // edges come from the cell.
    left = page->GetDefaultItemHeight() + page->GetLabelColumnWidth() + 2;
    right = cell.right - 1;
    top = cell.top;
    bottom = cell.bottom;
}

bool MControlTrackWndNumberBand::_UpdateBoxes(int left, int right, int height) const
{
    // A layout that lost its anchor box while being trimmed also counts as stale.
    return m_boxes.empty() || !m_anchorBox || left != m_layoutLeft || right != m_layoutRight ||
           height != m_layoutHeight;
}

void MControlTrackWndNumberBand::_UpdateBoxes(CDC& dc, const MDrawInfo&, int left, int right, int height) const
{
    int top = 0, bottom = 0, unusedLeft = 0, unusedRight = 0;
    StripGeometry(unusedLeft, unusedRight, top, bottom);
    const int lead = GetParent()->GetLeadingSpace();
    const LONG value = GetValue();
    auto make = [&](LONG number, int at, bool fromLeft) {
        Box box;
        box.number = number;
        box.text = hvn::win::FormatW(L"%d", int(number)).c_str();
        SIZE size{};
        ::GetTextExtentPoint32W(dc.m_hDC, box.text, box.text.GetLength(), &size);
        // The width includes the leading space. Draw aligns the text to the right, so that space
        // becomes the gap before each number.
        const int width = int(size.cx) + lead;
        box.left = fromLeft ? at : at - width;
        box.right = box.left + width;
        box.current = number == value;
        return box;
    };
    auto mark = [&](Box& box) {
        if (box.current)
            m_current = &box;
    };

    // Must come before the layout sizes are recorded below, because it sets them back to -1.
    _ResetBoxes();
    Box anchor = make(m_anchor, 0, true);
    const int width = anchor.right - anchor.left;
    anchor.left = (left + right - width) / 2;
    anchor.right = anchor.left + width;
    m_boxes.push_back(anchor);
    // Points to the stored copy, not to the local box, which is gone when the function returns.
    m_anchorBox = &m_boxes.back();
    mark(m_boxes.back());
    m_layoutLeft = left;
    m_layoutRight = right;
    m_layoutHeight = height;

    const int h = height;
    // An arrow of zero width is absent, and drawing and hit tests check for that. The outer arrow
    // appears only where there is room for two.
    m_first = m_previous = CRect(left, top, left, bottom);
    m_next = m_last = CRect(right, top, right, bottom);
    // With a strip from 100 to 400, height 20 and an anchor 30 wide, the anchor spans 235 to 265.
    // The left arrows become 100 to 119 and 120 to 139, the right ones 361 to 380 and 381 to 400,
    // leaving 139 to 361 for the numbers.
    if (anchor.left > left + h) {
        m_previous = CRect(left, top, left + h - 1, bottom);
        if (anchor.left > left + 2 * h - 1) {
            m_first = CRect(left, top, left + h - 1, bottom);
            m_previous = CRect(left + h, top, left + 2 * h - 1, bottom);
        }
    }
    if (anchor.right < right - h) {
        m_next = CRect(right - h + 1, top, right, bottom);
        if (anchor.right < right - 2 * h + 1) {
            m_next = CRect(right - 2 * h + 1, top, right - h, bottom);
            m_last = CRect(right - h + 1, top, right, bottom);
        }
    }
    // In a strip this narrow the anchor stands alone.
    if (m_first.Width() == 0 || m_next.Width() == 0)
        return;

    const int lo = m_previous.right, hi = m_next.left;
    int r = anchor.right, l = anchor.left;
    LONG n = m_anchor + 1;
    // The last number added may run past hi; Draw decides what is shown.
    for (; n <= m_to && r <= hi; ++n) {
        m_boxes.push_back(make(n, r, true));
        r = m_boxes.back().right;
        mark(m_boxes.back());
    }
    // If the band ends before the right side is full, the strip will move right later, so more
    // numbers are gathered on the left. With hi at 361 and the last number ending at 301, 60
    // pixels are free and the left reach goes from 139 to 79.
    const int loReach = n > m_to && r < hi ? lo - (hi - r) : lo;
    for (LONG m = m_anchor - 1; m >= m_from && l >= loReach; --m) {
        m_boxes.push_front(make(m, l, false));
        l = m_boxes.front().left;
        mark(m_boxes.front());
    }
    auto shift = [&](int by) {
        for (Box& box : m_boxes) {
            box.left += by;
            box.right += by;
        }
    };
    // The band begins inside the strip: the boxes move left until the first one touches lo, and
    // the room gained on the right is filled with further numbers.
    if (l > lo) {
        shift(lo - l);
        r -= l - lo;
        for (LONG k = m_boxes.back().number + 1; r < hi && k <= m_to; ++k) {
            m_boxes.push_back(make(k, r, true));
            r = m_boxes.back().right;
            mark(m_boxes.back());
        }
    } else if (r < hi) {
        // The band ended early on the right. A front box starting before loReach would push the
        // last number past hi after the shift, so it is dropped unless it is the current one. With
        // a reach of 79, a box from 65 to 95 goes, the rest moves right by 44, and the end at 301
        // lands on 345, within 361.
        while (l < loReach && m_boxes.size() > 1 && &m_boxes.front() != m_current) {
            if (&m_boxes.front() == m_anchorBox)
                m_anchorBox = nullptr;
            l += m_boxes.front().right - m_boxes.front().left;
            m_boxes.pop_front();
        }
        shift(lo - l);
    }
}

void MControlTrackWndNumberBand::Draw(CDC& dc, const MDrawInfo& info) const
{
    int left = 0, right = 0, top = 0, bottom = 0;
    StripGeometry(left, right, top, bottom);
    m_drawnBoxes.clear();
    if (_UpdateBoxes(left, right, bottom - top)) {
        _UpdateBoxes(dc, info, left, right, bottom - top);
        // After a wheel turn other numbers lie under a resting mouse, so the highlight is found
        // again from the saved position.
        if (m_repick)
            _PickHot(CPoint(m_mouseX, m_mouseY));
    }
    const COLORREF faded = _ShadeColor(info.colorText, info.colorBack);
    // SetTextColor returns the colour set before, which serves for the current and hot numbers and
    // is restored after the loop.
    const COLORREF full = ::SetTextColor(dc.m_hDC, faded);
    RECT clip{};
    ::GetClipBox(dc.m_hDC, &clip);
    for (const Box& box : m_boxes) {
        if (box.right <= clip.left || box.left < m_previous.left)
            continue;
        if (box.right <= m_next.right) {
            ::SetTextColor(dc.m_hDC, box.current || box.hot ? full : faded);
            RECT r{box.left, top, box.right, bottom};
            ::DrawTextW(dc.m_hDC, box.text, -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
            // Only boxes painted in this pass are recorded, so a partial repaint leaves a shorter
            // list.
            m_drawnBoxes.push_back(CRect(r));
        }
        // The boxes run from left to right, so the rest lie outside the clip area as well.
        if (box.left > clip.right)
            break;
    }
    ::SetTextColor(dc.m_hDC, full);
    // Arrows come after the numbers, so they lie on top of any box that reaches beneath them.
    if (m_first.Width() > 0)
        _DrawArrow(dc, info, m_first, true, true);
    if (m_previous.Width() > 0)
        _DrawArrow(dc, info, m_previous, true, false);
    if (m_last.Width() > 0)
        _DrawArrow(dc, info, m_last, false, true);
    if (m_next.Width() > 0)
        _DrawArrow(dc, info, m_next, false, false);
}

void MControlTrackWndNumberBand::_DrawArrow(CDC& dc, const MDrawInfo& info, const CRect& r, bool left, bool bar) const
{
    HDC hdc = dc.m_hDC;
    const ButtonFace face(hdc, r, info.colorText);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const int s = left ? 1 : -1; // the side the tip points to
    // With a bar, the first and last points coincide and the shape is a plain triangle. For a left
    // arrow centred on (10, 10) the tip is then at x 10 and the bar at x 8; without a bar the tip
    // itself is at x 8.
    const POINT points[4] = {
        {bar ? cx : cx - 2 * s, cy}, {cx + 2 * s, cy + 2}, {cx + 2 * s, cy - 2}, {bar ? cx : cx - s, cy}};
    ::Polygon(hdc, points, 4);
    if (bar) {
        ::MoveToEx(hdc, cx - 2 * s, cy + 2, nullptr);
        ::LineTo(hdc, cx - 2 * s, cy - 3);
    }
}

void MControlTrackWndNumberBand::_PickHot(CPoint p) const
{
    long top = 0, bottom = 0;
    GetTopBottom(top, bottom);
    // The gap lies on the left of each box, so the hit area is moved right by half of it to centre
    // it on the text. With a gap of 10, a box from 100 to 130 reacts between 105 and 135.
    const int half = GetParent()->GetLeadingSpace() / 2;
    Box* hot = nullptr;
    if (m_previous.left < p.x && p.x < m_next.right && top < p.y && p.y < bottom && !IsReadOnly()) {
        for (Box& box : m_boxes)
            if (box.left < p.x - half && p.x - half < box.right) {
                hot = &box;
                break;
            }
    }
    // Repaints just the box losing the highlight and the one gaining it, and nothing while the
    // mouse stays on the same number.
    if (hot != m_hot) {
        MTopicPageBase* page = GetParent();
        auto repaint = [&](const Box* box) {
            if (box && page->m_hWnd) {
                const CRect r(box->left, int(top), box->right, int(bottom));
                page->InvalidateRect(&r);
            }
        };
        if (m_hot)
            m_hot->hot = false;
        repaint(m_hot);
        m_hot = hot;
        if (m_hot)
            m_hot->hot = true;
        repaint(m_hot);
    }
    m_mouseX = p.x;
    m_mouseY = p.y;
    m_repick = false;
}

bool MControlTrackWndNumberBand::OnArrow(const CRect& arrow, CPoint p)
{
    // The width test keeps an absent arrow from being hit along its single edge.
    return arrow.Width() > 0 && p.x >= arrow.left && p.x <= arrow.right;
}

void MControlTrackWndNumberBand::OnMouseMove(UINT flags, CPoint point)
{
    if (IsReadOnly())
        MControlTrackWndEdit<LONG>::OnMouseMove(flags, point);
    else
        _PickHot(point);
}

void MControlTrackWndNumberBand::OnLButtonDown(UINT, CPoint p)
{
    const LONG value = GetValue();
    // Arrows are tested before numbers because a box may reach under them. A step past the end of
    // the band is dropped by OnValueChanged.
    if (OnArrow(m_first, p))
        OnValueChanged(m_from);
    else if (OnArrow(m_previous, p))
        OnValueChanged(value - 1);
    else if (OnArrow(m_last, p))
        OnValueChanged(m_to);
    else if (OnArrow(m_next, p))
        OnValueChanged(value + 1);
    else if (m_hot && m_hot != m_current) {
        // The clicked number is already visible, so only the mark moves and the strip does not
        // jump. The box hit is the one found by the last _PickHot, not by this click.
        if (m_current)
            m_current->current = false;
        m_current = m_hot;
        m_current->current = true;
        MControlTrackWndEdit<LONG>::OnValueChanged(m_current->number);
    } else {
        return;
    }
    Invalidate();
}

BOOL MControlTrackWndNumberBand::OnMouseWheel(UINT, short delta, CPoint point)
{
    const int n = delta / 120;
    // The wheel scrolls the strip and leaves the value alone. At the end of a band the anchor is
    // off centre: with anchor 100 and 90 to 100 shown, the middle is 95, so one notch down gives
    // 94. Counting from 100 would give 99 and show much the same numbers.
    const LONG mid = m_boxes.empty() ? m_anchor : LONG((m_boxes.front().number + m_boxes.back().number) / 2);
    if (n < 0)
        m_anchor = std::max<LONG>(std::min(m_anchor, mid) + n, m_from);
    else if (n > 0)
        m_anchor = std::min<LONG>(std::max(m_anchor, mid) + n, m_to);
    if (n != 0) {
        m_mouseX = point.x;
        m_mouseY = point.y;
        // The new boxes do not exist until the next Draw, so the search for the hot number is put
        // off until then.
        m_repick = true;
        _ResetBoxes();
        Invalidate();
    }
    return TRUE;
}

bool MControlTrackWndNumberBand::TraverseControl(UINT key, bool shift, bool control)
{
    if (key == VK_LEFT || key == VK_RIGHT) {
        // Steps from the value, not from the scrolled position; the key is consumed even at the
        // end of the band.
        OnValueChanged(GetValue() + (key == VK_LEFT ? -1 : 1));
        Invalidate();
        return true;
    }
    return MControlTrackWndEdit<LONG>::TraverseControl(key, shift, control);
}

void MControlTrackWndNumberBand::SetValue(LONG value)
{
    // A value outside the band is ignored here, whereas SetValueBand clamps it.
    if (value == GetValue() || !InBand(value))
        return;
    m_anchor = value;
    _ResetBoxes();
    MControlTrackWndEdit<LONG>::SetValue(value);
}

void MControlTrackWndNumberBand::OnValueChanged(LONG value)
{
    if (!InBand(value))
        return;
    // Confirming the number already marked keeps the layout. If the mark was scrolled out of view
    // m_current is null, and the strip is laid out around the value again.
    if (!m_current || m_current->number != value) {
        m_anchor = value;
        _ResetBoxes();
    }
    MControlTrackWndEdit<LONG>::OnValueChanged(value);
}

void MControlTrackWndNumberBand::OnValueChanging(LONG value)
{
    if (InBand(value))
        MControlTrackWndEdit<LONG>::OnValueChanging(value);
}

bool MControlTrackWndNumberBand::StartTracking(UINT message, CPoint p)
{
    const bool onValue = m_current && m_current->left < p.x && p.x < m_current->right;
    // The point (0, 0) is accepted without lying on a number. Any other point must hit the current
    // number, or the call just reports whether editing is already under way.
    if (!(p.x == 0 && p.y == 0) && !onValue)
        return m_editing;
    // Goes straight to MControlTrackWnd, past the edit class in between. StopTracking does the
    // same, so the two stay matched.
    MControlTrackWnd::StartTracking(message, p);
    m_editing = true;
    Invalidate();
    return true;
}

void MControlTrackWndNumberBand::StopTracking()
{
    m_editing = false;
    MControlTrackWnd::StopTracking();
}

} // namespace MControls
