/*
 * Draws a list of counts as a strip of bars and lets the mouse move the two bounds of a range over
 * them. The row and its child window share the state: the row writes counts and bounds into the
 * window object, and the window reports drags back through OnSelectionChanging and
 * OnSelectionChanged, where the row recomputes its sums. Painting runs in a fixed order: layout
 * gives the bar height, ticks depend on that height, and the off-screen picture needs both. A
 * change of counts or bounds therefore only clears the validity flags and invalidates, and the
 * next paint rebuilds what is stale. The row's own Draw also measures the labels and moves the
 * child window to the place they leave free.
 */
#include "dyndialog/topics/MControlQuantityHistogram.h"

#include <algorithm>
#include <cmath>

#include "dyndialog/topics/MTopicPageBase.h"
#include "dyndialog/topics/WindowClasses.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace MControls {

namespace {

// The weights must add up to the divisor, or a channel can leave 0 to 255 and be cut by the cast
// to BYTE. Weights 5 and 1 over 6 mix white and black to 212.
COLORREF Mix(COLORREF a, COLORREF b, int wa, int wb, int divisor)
{
    const auto mix = [&](BYTE x, BYTE y) { return BYTE((wa * x + wb * y) / divisor); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

COLORREF PerByte(COLORREF c, BYTE (*f)(BYTE))
{
    return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c)));
}

// Goes two thirds of the way to 255: 0 gives 170, 90 gives 200 and 255 stays 255, so the sum never
// overflows a byte.
BYTE Lighter(BYTE c)
{
    return BYTE((c + 510) / 3);
}

BYTE Darker(BYTE c)
{
    return BYTE(c / 3);
}

// Covers nine tenths of the distance to 255, rounded down: 0 becomes 229, which turns a full
// colour into a pastel background.
BYTE Paler(BYTE c)
{
    return c < 255 ? BYTE(c + int((255 - c) * 0.9)) : c;
}

// FillRect leaves out the right and bottom edges of the rectangle, which the one-pixel strips in
// Frame and the adjoining bars count on.
void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

// Top and left edges in one colour, right and bottom in the other.
void Frame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    // The top and left strips stop one pixel short, so the top right and bottom left corners
    // belong to the second colour.
    Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

} // namespace

// Walks the candidates upwards. One is taken when it is closer than the best so far, or when it is
// the first one above raw, even if it is farther away. Raw 7 passes 5 and ends at 10; raw 10 moves
// on to 20, since 10 is not above itself.
uint64_t HistogramTickStep(uint64_t raw)
{
    uint64_t best = 0;
    for (uint64_t decade = 1; decade <= (uint64_t(1) << 40); decade *= 10)
        for (uint64_t factor : {1u, 2u, 5u}) {
            const uint64_t candidate = decade * factor;
            const auto distance = [raw](uint64_t v) { return v > raw ? v - raw : raw - v; };
            if (best == 0 || distance(candidate) < distance(best) || (candidate > raw && !(best > raw)))
                best = candidate;
            // A factor of 5 at or above raw ends the search, because later candidates are farther
            // away still. This is why a raw 5 returns 5 before 10 is tried.
            if (factor == 5 && candidate >= raw)
                return best;
        }
    return best;
}

// The two range tests also cover start equal to end, so the division below never meets a zero
// span. Callers rely on this when a bound is 0 or both bounds coincide.
COLORREF RampColor(const std::vector<COLORREF>& colours, double x, double start, double end)
{
    if (colours.empty())
        return 0;
    if (x <= start || colours.size() == 1)
        return colours.front();
    if (x >= end)
        return colours.back();
    // t counts in gaps between colours. With three colours over 0 to 10, x = 7.5 gives t = 1.5:
    // gap 1, halfway between the second and third colour.
    const double t = (x - start) / (end - start) * double(colours.size() - 1);
    // Keeps k + 1 a valid index if rounding brings t up to the last colour.
    const size_t k = std::min(size_t(t), colours.size() - 2);
    const double f = t - double(k);
    const auto mix = [f](BYTE a, BYTE b) { return BYTE((1 - f) * a + f * b); };
    const COLORREF a = colours[k], b = colours[k + 1];
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// ---- the bar window ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWndQuantityHistogram, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CWndQuantityHistogram::~CWndQuantityHistogram()
{
    // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back in
    // and the DC is deleted before the bitmap.
    if (m_memory) {
        ::SelectObject(m_memory, m_savedBitmap);
        ::DeleteDC(m_memory);
    }
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
}

// The size here is provisional: the row hides the window after creation and gives it its real
// place when it first draws.
bool CWndQuantityHistogram::Create(CWnd* page, UINT id)
{
    if (!RegisterTopicsClass(kClassName, CS_OWNDC, IDC_WAIT, false))
        return false;
    return CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), page, id) != FALSE;
}

// Everything here follows from the client size, the number of counts and the scroll offset, so it
// must run again after any of them changes. It also brings the offset back into range.
void CWndQuantityHistogram::UpdateLayout()
{
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    const int W = client.Width();
    const int n = int(m_counts.size());
    // Bars share the width equally but do not get thinner than the minimum. In 100 pixels, 30
    // counts give bars of 3 and a strip of 90 that fits; 40 counts would give 2, are raised to 3,
    // and the strip of 120 has to scroll.
    m_barWidth = std::max(n ? int(unsigned(std::max(W, 0)) / unsigned(n)) : m_minBarWidth, m_minBarWidth);
    m_totalWidth = m_barWidth * n;
    if (m_totalWidth <= W) {
        m_barHeight = client.Height();
        m_visibleWidth = m_totalWidth;
        m_offset = m_maxOffset = 0;
        m_scrollBarShown = false;
        return;
    }
    m_visibleWidth = W;
    m_maxOffset = m_totalWidth - W;
    m_barHeight = client.bottom - m_scrollBarHeight - client.top;
    // A wider window or fewer counts lower the limit, and an offset kept from before could then
    // point past the end of the strip.
    m_offset = std::clamp(m_offset, 0, m_maxOffset);
    m_track = RECT{client.left, client.bottom - m_scrollBarHeight, client.right, client.bottom};
    m_thumb.top = m_track.top + 1;
    m_thumb.bottom = m_track.bottom - 1;
    // The track's one-pixel frame is left out on both sides. For 100 pixels showing a strip of
    // 120, inner is 98 and the thumb 81 wide; at offset 10 of 20 it starts at pixel 10.
    const int inner = int(m_track.right - m_track.left) - 2;
    const int thumbWidth = int(double(W) / double(m_totalWidth) * inner);
    if (m_offset < m_maxOffset) {
        m_thumb.left = int(double(m_offset) / double(m_maxOffset) * (inner - thumbWidth) + 0.5) + client.left + 1;
        m_thumb.right = m_thumb.left + thumbWidth;
    } else {
        m_thumb.right = client.right - 1;
        m_thumb.left = m_thumb.right - thumbWidth;
    }
    m_scrollBarShown = true;
}

// Needs m_barHeight from UpdateLayout. The result is kept until the height or the counts change.
void CWndQuantityHistogram::UpdateTicks()
{
    if (m_ticksValid)
        return;
    m_ticks.clear();
    // Set before the early returns, so that an axis without ticks also counts as up to date.
    m_ticksValid = true;
    // The number of ticks that fit at the wanted spacing. A height of 200 at spacing 20 gives 10;
    // a largest count of 137 then gives raw 14 and step 20, so ticks stand at 0, 20 and so on up
    // to 120.
    const int fit = m_tickSpacing > 0 ? int(double(m_barHeight) / m_tickSpacing + 0.5) : 0;
    if (fit <= 0 || m_largest == 0)
        return;
    const auto raw = uint64_t(double(m_largest) / fit + 0.5);
    // Happens when the largest count is less than half the number of ticks that fit. A step from
    // it would be finer than whole counts.
    if (raw == 0)
        return;
    const uint64_t step = HistogramTickStep(raw);
    // Heights run downwards from the top of the picture, so value 0 lies at m_barHeight and the
    // largest count at 0.
    for (uint64_t value = 0; value <= m_largest; value += step)
        m_ticks.push_back(
            Tick{m_barHeight - int(double(value) / double(m_largest) * m_barHeight + 0.5), uint32_t(value)});
}

// The bitmap grows to the largest size needed so far and is not shrunk, so that resizing back and
// forth does not allocate each time. m_pictureSize is the part in use.
void CWndQuantityHistogram::UpdatePicture(HDC reference)
{
    UpdateLayout();
    // At least one pixel each way: for a zero size CreateCompatibleBitmap returns a one-pixel
    // monochrome bitmap.
    const SIZE size{std::max(m_totalWidth, 1), std::max(m_barHeight, 1)};
    bool repaint = false;
    if (!m_bitmap || size.cx > m_capacity.cx || size.cy > m_capacity.cy) {
        const bool first = !m_bitmap;
        const SIZE capacity{std::max(size.cx, m_capacity.cx), std::max(size.cy, m_capacity.cy)};
        // Made from the reference DC, because a fresh memory DC holds a monochrome bitmap and
        // would yield another one.
        HBITMAP bitmap = ::CreateCompatibleBitmap(reference, int(capacity.cx), int(capacity.cy));
        if (!bitmap)
            return;
        if (!m_memory) {
            m_memory = ::CreateCompatibleDC(reference);
            m_savedBitmap = ::SelectObject(m_memory, bitmap);
        } else {
            ::SelectObject(m_memory, bitmap);
            ::DeleteObject(m_bitmap);
        }
        m_bitmap = bitmap;
        m_capacity = capacity;
        m_pictureSize = size;
        m_pictureValid = m_ticksValid = false;
        repaint = first;
    } else if (size.cx != m_pictureSize.cx || size.cy != m_pictureSize.cy) {
        m_pictureSize = size;
        m_pictureValid = m_ticksValid = false;
        repaint = true;
    }
    if (!m_pictureValid || !m_ticksValid)
        DrawPicture();
    // The paint under way may be clipped to a part of the window while the new size changes the
    // scale of all bars, so the whole window is asked to paint again.
    if (repaint && m_hWnd)
        Invalidate(FALSE);
}

void CWndQuantityHistogram::DrawPicture()
{
    // Ticks come first because their lines are drawn into the picture, over the bars.
    UpdateTicks();
    HDC dc = m_memory;
    const int height = int(m_pictureSize.cy);
    Fill(dc, RECT{0, 0, m_pictureSize.cx, m_pictureSize.cy}, m_barAreaColour);
    const double n = double(m_counts.size());
    // Without a count above zero any positive scale will do: it prevents a division by zero and
    // puts the top of the bars at the bottom.
    const double largest = m_largest ? double(m_largest) : 10.0;
    for (size_t i = 0; i < m_counts.size(); ++i) {
        const int x = int(i) * m_barWidth;
        // With a largest count of 50 and a height of 200, a count of 20 starts at 120. A count of
        // 0 still shows the bottom line of its frame.
        const int top = int((largest - double(m_counts[i])) / largest * height);
        const RECT bar{x, top, x + m_barWidth, height};
        Fill(dc, bar, m_barFillColour);
        const double at = double(i);
        const COLORREF frame = i <= m_start ? RampColor(m_left, at, 0, m_start)
                               : i <= m_end ? RampColor(m_middle, at, m_start, m_end)
                                            : RampColor(m_right, at, m_end, n);
        Frame(dc, bar, frame, frame);
    }
    if (!m_ticks.empty()) {
        HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(200, 200, 200));
        HGDIOBJ old = ::SelectObject(dc, pen);
        for (const Tick& tick : m_ticks) {
            ::MoveToEx(dc, 0, tick.y, nullptr);
            ::LineTo(dc, int(m_pictureSize.cx), tick.y);
        }
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
    }
    // Each marker is two pixels wide and straddles the left edge of the bar its bound names. A
    // bound equal to the number of counts stands at the end of the strip.
    const int startX = int(m_start) * m_barWidth - 1, endX = int(m_end) * m_barWidth - 1;
    Fill(dc, RECT{startX, 0, startX + 2, height}, RampColor(m_left, m_start, 0, m_start));
    Fill(dc, RECT{endX, 0, endX + 2, height}, RampColor(m_middle, m_end, m_start, m_end));
    m_pictureValid = true;
}

void CWndQuantityHistogram::DrawScrollBar(HDC dc) const
{
    const COLORREF o = m_outsideColour, d = m_barAreaColour;
    const COLORREF trackFill = Mix(o, d, 5, 1, 6);
    Fill(dc, m_track, trackFill);
    Frame(dc, m_track, d, d);
    const COLORREF f = Mix(o, d, 3, 1, 4);
    Fill(dc, m_thumb, f);
    const COLORREF light = PerByte(f, &Lighter), dark = PerByte(f, &Darker);
    Frame(dc, m_thumb, light, dark);
    // Right and bottom are exclusive in the rectangle, hence the one taken off. The four corner
    // pixels are then retouched to give the thumb a rounded, raised look.
    const int l = int(m_thumb.left), t = int(m_thumb.top), r = int(m_thumb.right) - 1, b = int(m_thumb.bottom) - 1;
    ::SetPixel(dc, l, t, PerByte(light, &Lighter));
    ::SetPixel(dc, l, b, trackFill);
    ::SetPixel(dc, r, t, trackFill);
    ::SetPixel(dc, r, b, PerByte(dark, &Darker));
}

void CWndQuantityHistogram::OnPaint()
{
    CPaintDC paint(this);
    HDC dc = paint.m_hDC;
    UpdatePicture(dc);
    if (!m_memory)
        return;
    CRect client;
    GetClientRect(&client);
    RECT clip{};
    ::GetClipBox(dc, &clip);
    // The background is not erased, so the area right of the last bar has to be filled here. It is
    // limited to the clip box to avoid needless painting.
    RECT outside{std::max(LONG(m_totalWidth), clip.left), clip.top, clip.right, clip.bottom};
    if (outside.right > outside.left)
        Fill(dc, outside, m_outsideColour);
    ::BitBlt(dc, 0, 0, m_visibleWidth, m_barHeight, m_memory, m_offset, 0, SRCCOPY);
    if (m_scrollBarShown)
        DrawScrollBar(dc);
}

// Tolerates two pixels either way, in window coordinates corrected by the scroll offset. With bars
// of 10, marker 4 and offset 15 the marker is at 25, and 23 to 27 hit it.
bool CWndQuantityHistogram::NearMarker(int x, uint32_t marker) const
{
    const int d = x + m_offset - int(marker) * m_barWidth + 2;
    return d >= 0 && d <= 4;
}

bool CWndQuantityHistogram::OwnerEditable() const
{
    return m_owner && !m_owner->IsReadOnly() && m_owner->IsSelected();
}

// Callers compare the returned amount with what they asked for to learn that the strip hit an end.
int CWndQuantityHistogram::ScrollBy(int delta)
{
    const int old = m_offset;
    m_offset = std::clamp(m_offset + delta, 0, m_maxOffset);
    return m_offset - old;
}

void CWndQuantityHistogram::OnLButtonDown(UINT flags, CPoint point)
{
    if (::GetCapture() == m_hWnd)
        return;
    // The page handles the click first, in its own coordinates, and may select the row.
    // SendMessage returns after that, so OwnerEditable below sees the selection as the click left
    // it.
    if (CWnd* page = GetParent()) {
        CPoint onPage = point;
        ClientToScreen(&onPage);
        page->ScreenToClient(&onPage);
        page->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(onPage.x, onPage.y));
    }
    // Drag modes: 0 moves the start marker, 1 the end marker, 2 scrolls the strip, and -1 means no
    // drag.
    m_dragMode = -1;
    bool capture = false;
    if (m_scrollBarShown && CRect(m_thumb).PtInRect(point)) {
        capture = true;
        m_dragMode = 2;
    } else if (m_scrollBarShown && CRect(m_track).PtInRect(point)) {
        const int thumbWidth = int(m_thumb.right - m_thumb.left);
        // A click beside the thumb scrolls by the thumb's width in strip pixels and starts no
        // drag, as the return below comes before any capture.
        if (point.x < m_thumb.left && m_offset > 0) {
            ScrollBy(-thumbWidth);
            UpdateLayout();
            Invalidate(FALSE);
        } else if (point.x >= m_thumb.right && m_offset < m_maxOffset) {
            ScrollBy(thumbWidth);
            UpdateLayout();
            Invalidate(FALSE);
        }
        return;
    } else if (!OwnerEditable()) {
        capture = m_scrollBarShown;
        m_dragMode = 2;
    } else if (NearMarker(point.x, m_start)) {
        // Where both markers are in reach the start is taken, except near the left end. With both
        // at 0 the start could not move at all, while the end can still go right.
        m_dragMode = NearMarker(point.x, m_end) && m_end < 3 ? 1 : 0;
    } else if (NearMarker(point.x, m_end)) {
        m_dragMode = 1;
    } else {
        capture = m_scrollBarShown;
        m_dragMode = 2;
    }
    if (m_dragMode == 0 || m_dragMode == 1) {
        m_last = point;
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
        SetCapture();
    } else if (capture) {
        m_last = point;
        SetCapture();
    } else {
        // With the whole strip in view there is nothing to scroll, so the press starts no drag.
        m_dragMode = -1;
    }
}

void CWndQuantityHistogram::OnMouseMove(UINT, CPoint point)
{
    if (::GetCapture() != m_hWnd) {
        if (OwnerEditable() && !(m_scrollBarShown && CRect(m_track).PtInRect(point)) &&
            (NearMarker(point.x, m_start) || NearMarker(point.x, m_end)))
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
        return;
    }
    const int n = int(m_counts.size());
    if (m_dragMode == 0 || m_dragMode == 1) {
        // Division drops a partial bar: with bars of 10, a move of 27 pixels is 2 steps.
        int steps = m_barWidth ? (point.x - int(m_last.x)) / m_barWidth : 0;
        const int start = int(m_start), end = int(m_end);
        // The start stays between 0 and the end, the end between the start and the number of
        // counts. The bounds may meet but not cross.
        steps = m_dragMode == 0 ? std::clamp(steps, -start, end - start) : std::clamp(steps, start - end, n - end);
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
        if (steps == 0)
            return;
        if (m_dragMode == 0)
            m_start = uint32_t(start + steps);
        else
            m_end = uint32_t(end + steps);
        // Advances by whole bars instead of to the pointer, so the 7 pixels left of a 27 pixel
        // move count towards the next step.
        m_last.x += steps * m_barWidth;
        // A marker dragged out of view pulls the strip along. At -12 with an offset of 30 the
        // strip scrolls to 18 and the reference point returns to 0, keeping it level with the
        // marker.
        if (m_scrollBarShown) {
            if (m_last.x < 0)
                m_last.x -= ScrollBy(int(m_last.x));
            else if (m_last.x > m_visibleWidth)
                m_last.x -= ScrollBy(int(m_last.x) - m_visibleWidth);
            UpdateLayout();
        }
        // The bounds are already changed here, since the row sums its three parts from them.
        if (m_owner)
            m_owner->OnSelectionChanging();
        m_pictureValid = false;
        Invalidate(FALSE);
        return;
    }
    const int d = point.x - int(m_last.x);
    if (m_scrollBarShown && m_dragMode == 2 && CRect(m_thumb).PtInRect(m_last)) {
        // Thumb pixels per window pixel. A thumb of 50 in a window of 200 gives 0.25, so moving it
        // by 10 scrolls the strip by 40.
        const double ratio = m_visibleWidth ? double(m_thumb.right - m_thumb.left) / m_visibleWidth : 0;
        if (ratio > 0) {
            const int wanted = int(d / ratio);
            const int applied = ScrollBy(wanted);
            // At an end of the strip the reference advances only by the part that was applied, so
            // the pointer has to come back before the thumb follows again.
            m_last.x = applied == wanted ? point.x : m_last.x + int(applied * ratio);
        }
    } else {
        // Dragging the bars moves them with the pointer, hence the reversed sign. At offset 10 a
        // pull of 15 to the right scrolls by 10, and the reference moves by the same 10.
        const int applied = -ScrollBy(-d);
        m_last.x += applied;
    }
    m_last.y = point.y;
    UpdateLayout();
    Invalidate(FALSE);
}

// Resets the mode before telling the row, so a second call, nested or later, reports nothing.
// Scrolling ends without a report.
void CWndQuantityHistogram::EndDrag()
{
    if (m_dragMode == 0 || m_dragMode == 1) {
        m_dragMode = -1;
        if (m_owner)
            m_owner->OnSelectionChanged();
    }
}

void CWndQuantityHistogram::OnLButtonUp(UINT, CPoint)
{
    if (::GetCapture() != m_hWnd)
        return;
    const int mode = m_dragMode;
    // Must precede ReleaseCapture, which sends WM_CAPTURECHANGED at once; OnCaptureChanged then
    // finds no drag left to end.
    EndDrag();
    m_dragMode = -1;
    ::ReleaseCapture();
    (void)mode;
}

// Losing the capture to another window ends a marker drag like a release does: the range reached
// so far is kept and reported.
void CWndQuantityHistogram::OnCaptureChanged(CWnd*)
{
    Default();
    EndDrag();
}

// Replaces the wait cursor of the window class. While the mouse is not captured, this message
// comes before WM_MOUSEMOVE, where OnMouseMove can still change the arrow to the sizing cursor
// near a marker.
BOOL CWndQuantityHistogram::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

// ---- the row ------------------------------------------------------------------------------

MControlQuantityHistogram::MControlQuantityHistogram(MTopicPageBase* page) : MControl(page), m_window(this)
{
    _CreateClient();
}

MControlQuantityHistogram::MControlQuantityHistogram(MTopicPageBase* page, const std::vector<unsigned long>& quantities)
    : MControl(page), m_window(this)
{
    m_window.m_counts = quantities;
    for (unsigned long count : quantities)
        m_window.m_largest = std::max(m_window.m_largest, uint32_t(count));
    const size_t n = quantities.size();
    // The range starts as the middle third: 10 counts give bounds 3 and 6. The bounds must be set
    // before _UpdateAmmounts sums by them.
    m_window.m_start = uint32_t(n / 3);
    m_window.m_end = uint32_t(2 * n / 3);
    _UpdateAmmounts();
    _CreateClient();
}

MControlQuantityHistogram::~MControlQuantityHistogram()
{
    // Destroyed here while the window object is still whole; in the CWnd destructor the handlers
    // of the derived class would no longer be reached.
    if (m_window.m_hWnd)
        m_window.DestroyWindow();
}

void MControlQuantityHistogram::_CreateClient()
{
    MTopicPageBase* page = GetParent();
    // A page without a window of its own gets no child; the other methods test m_hWnd for that
    // case.
    if (page->m_hWnd)
        m_window.Create(page, page->GetNextFreeControlID());
    // Ticks are spaced by a row of the page, so that a label has a full row's height.
    m_window.m_tickSpacing = page->GetDefaultItemHeight();
    m_window.m_ticksValid = false;
    if (m_window.m_hWnd)
        m_window.ShowWindow(SW_HIDE);
    m_widestValue = -1;
    m_labelWidth = m_labelHeight = 0;
}

void MControlQuantityHistogram::_Label(CString& out, unsigned long value)
{
    out.Format(L"%u", unsigned(value));
}

// Returns a buffer shared by all labels: the text is good until the next call.
const CString& MControlQuantityHistogram::_Label(unsigned long value) const
{
    _Label(m_labelBuffer, value);
    return m_labelBuffer;
}

// For a label 40 wide and 16 high this is 64. Draw ends the labels one label height before the
// right edge of the column, which leaves room for the tick lines.
int MControlQuantityHistogram::_SpaceLeft() const
{
    return int(m_labelHeight * 1.5 + m_labelWidth);
}

int MControlQuantityHistogram::_SpaceBottom() const
{
    return int(m_labelHeight * 2.2);
}

// The range includes its start and excludes its end: bounds 3 and 6 put entries 3, 4 and 5 into
// the middle sum.
void MControlQuantityHistogram::_UpdateAmmounts()
{
    int64_t sums[3] = {0, 0, 0};
    const auto& counts = m_window.m_counts;
    for (size_t i = 0; i < counts.size(); ++i)
        sums[i < m_window.m_start ? 0 : i < m_window.m_end ? 1 : 2] += int64_t(uint32_t(counts[i]));
    m_percents[0] = 33;
    m_percents[1] = 33;
    m_percents[2] = 34;
    const int64_t total = sums[0] + sums[1] + sums[2];
    if (total != 0) {
        m_percents[0] = std::clamp(int32_t(double(sums[0]) * 100 / double(total) + 0.5), 0, 100);
        // Both rounded shares can add up to 101: sums of 1 and 199 give 1 and 100. The second is
        // held to 99, and the third takes what remains, so the three make exactly 100.
        m_percents[1] = std::clamp(int32_t(double(sums[1]) * 100 / double(total) + 0.5), 0, 100 - m_percents[0]);
        m_percents[2] = 100 - m_percents[0] - m_percents[1];
    }
    std::copy(sums, sums + 3, m_amounts);
}

int MControlQuantityHistogram::GetMinHeight() const
{
    return 11 * GetParent()->GetDefaultItemHeight();
}

bool MControlQuantityHistogram::IsSelected() const
{
    return GetParent()->IsSelected(this);
}

bool MControlQuantityHistogram::StartTracking(UINT, CPoint)
{
    if (m_window.m_hWnd)
        m_window.SetFocus();
    return true;
}

void MControlQuantityHistogram::SetReadOnly(bool readOnly)
{
    MControl::SetReadOnly(readOnly);
    // A disabled window gets no mouse input, so a read-only row cannot be scrolled with the mouse
    // either.
    if (m_window.m_hWnd)
        m_window.EnableWindow(!readOnly);
}

void MControlQuantityHistogram::SetVisible(bool visible)
{
    MControl::SetVisible(visible);
    if (m_window.m_hWnd && bool(m_window.IsWindowVisible()) != visible)
        m_window.ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

void MControlQuantityHistogram::SetRemoved(bool removed)
{
    MControl::SetRemoved(removed);
    if (m_window.m_hWnd && bool(m_window.IsWindowVisible()) == removed)
        m_window.ShowWindow(removed ? SW_HIDE : SW_SHOW);
}

// The bounds keep their index values and are not spread anew: a row built without counts keeps its
// empty range at 0 until SetSelection is called.
void MControlQuantityHistogram::SetQuantities(const std::vector<unsigned long>& quantities)
{
    CWndQuantityHistogram& w = m_window;
    w.m_counts = quantities;
    w.m_largest = 0;
    for (unsigned long count : quantities)
        w.m_largest = std::max(w.m_largest, uint32_t(count));
    const auto n = uint32_t(quantities.size());
    const uint32_t last = n ? n - 1 : 0;
    if (w.m_start > n)
        w.m_start = last;
    // A bound equal to the number of entries is valid and stays. With 5 new entries and bounds 5
    // and 6, the end falls to 4 while the start stays at 5, and the minimum below puts them in
    // order.
    if (w.m_end > n)
        w.m_end = last;
    // The range stays ordered when both bounds came back.
    w.m_start = std::min(w.m_start, w.m_end);
    w.m_pictureValid = w.m_ticksValid = false;
    m_widestValue = -1;
    if (w.m_hWnd)
        w.Invalidate(FALSE);
    _UpdateAmmounts();
    Invalidate();
}

void MControlQuantityHistogram::GetSelection(double& start, double& end) const
{
    const size_t n = m_window.m_counts.size();
    start = n ? double(m_window.m_start) / double(n) : 0;
    end = n ? double(m_window.m_end) / double(n) : 0;
}

void MControlQuantityHistogram::SetSelection(unsigned start, unsigned end)
{
    CWndQuantityHistogram& w = m_window;
    const auto n = unsigned(w.m_counts.size());
    if (start <= n && end <= n && start <= end && (start != w.m_start || end != w.m_end)) {
        w.m_start = start;
        w.m_end = end;
        w.m_pictureValid = false;
        if (w.m_hWnd)
            w.Invalidate(FALSE);
    }
    _UpdateAmmounts();
    Invalidate();
}

void MControlQuantityHistogram::SetSelection(double start, double end)
{
    // Written as a negation so that a NaN, which fails every comparison, is refused too.
    if (!(start >= 0 && start <= end && end <= 1))
        return;
    const double n = double(m_window.m_counts.size());
    // Fractions are cut down to whole entries: 0.25 and 0.75 of 10 entries select 2 to 7.
    SetSelection(unsigned(start * n), unsigned(end * n));
}

void MControlQuantityHistogram::OnSelectionChanging()
{
    GetParent()->OnControlValueChanging(IControlNotify::ControlHandle(this));
    _UpdateAmmounts();
    GetParent()->InvalidateControl(this);
}

void MControlQuantityHistogram::OnSelectionChanged()
{
    GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
    _UpdateAmmounts();
    GetParent()->InvalidateControl(this);
}

// Sizes labels and places the child window as part of painting. Labels come before placement,
// because their size decides how much room is left for the window.
void MControlQuantityHistogram::_UpdateMeasures(CDC& dc) const
{
    CWndQuantityHistogram& w = m_window;
    w.UpdateLayout();
    if (w.m_hWnd)
        w.UpdatePicture(dc.m_hDC);
    w.UpdateTicks();
    if (m_widestValue == -1) {
        // Ticks do not exceed the largest count, so no label has more digits than this one.
        m_widestValue = w.m_largest;
        SIZE extent{0, 0};
        const CString& text = _Label((unsigned long)(m_widestValue));
        ::GetTextExtentPoint32W(dc.m_hAttribDC ? dc.m_hAttribDC : dc.m_hDC, text, text.GetLength(), &extent);
        m_labelWidth = int32_t(extent.cx);
        m_labelHeight = int32_t(extent.cy);
    }
    if (!w.m_hWnd)
        return;
    CRect cell;
    GetParent()->GetRectControl(this, cell);
    long top = 0, bottom = 0;
    GetTopBottom(top, bottom);
    // The bottom equals the top of the legend band in Draw: a label height of 16 takes 35 pixels
    // off in both places.
    CRect target(cell.left + _SpaceLeft(), cell.top + 1, 0, int(bottom - 1 + int(-2.2 * m_labelHeight)));
    // A cell too narrow for the labels gives an empty window, not an inverted rectangle.
    target.right = std::max(target.left, cell.right - 1);
    CRect placed;
    w.GetWindowRect(&placed);
    GetParent()->ScreenToClient(&placed);
    // The usual case while painting. Moving the window regardless would set off further paints
    // each time.
    if (placed == target && w.IsWindowVisible())
        return;
    if (!w.IsWindowVisible())
        w.ShowWindow(SW_SHOW);
    if (placed == target)
        return;
    w.MoveWindow(&target, TRUE);
    if (placed.top != target.top) {
        const CRect exposed = target.top < placed.top ? CRect(target.left, target.top, target.right, placed.top)
                                                      : CRect(target.left, placed.bottom, target.right, target.bottom);
        GetParent()->InvalidateRect(&exposed, TRUE);
    }
}

void MControlQuantityHistogram::Draw(CDC& dc, const MDrawInfo& info) const
{
    // Forces the labels to be measured with the font now selected in this DC.
    m_widestValue = -1;
    _UpdateMeasures(dc);
    const CWndQuantityHistogram& w = m_window;
    HDC hdc = dc.m_hDC;
    CRect cell;
    GetParent()->GetRectControl(this, cell);
    long top = 0, bottom = 0;
    GetTopBottom(top, bottom);
    // Only the legend band and the label column are filled; the child window covers the area
    // between them.
    CRect band(cell.left, 0, cell.right, int(bottom - 1));
    band.top = band.bottom - _SpaceBottom();
    Fill(hdc, band, info.colorBack);
    const CRect column(cell.left, int(top), cell.left + _SpaceLeft(), int(bottom));
    Fill(hdc, column, info.colorBack);

    CRect window;
    if (w.m_hWnd) {
        w.GetWindowRect(&window);
        GetParent()->ScreenToClient(&window);
    } else {
        // Without a child window the axis is laid out against the place it would have taken.
        window = CRect(column.right, cell.top + 1, cell.right - 1, band.top);
    }
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = ::SelectObject(hdc, pen);
    const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    for (const CWndQuantityHistogram::Tick& tick : w.m_ticks) {
        const int C = window.top + tick.y;
        // Slides the label along its tick so that the first and last stay within the bar area.
        // With spacing 20 and height 200, the label hangs below the line at y = 0, is centred on
        // it at 100 and sits above it at 200.
        const int labelTop = C - (w.m_barHeight ? int(double(tick.y) * w.m_tickSpacing / w.m_barHeight) : 0);
        RECT label{cell.left, labelTop, column.right - m_labelHeight, labelTop + w.m_tickSpacing};
        const CString& text = _Label(tick.value);
        ::DrawTextW(hdc, text, -1, &label, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        ::MoveToEx(hdc, int(label.right) + 3, C, nullptr);
        ::LineTo(hdc, window.left, C);
    }
    DrawLegend(dc, band);
    ::SetBkMode(hdc, oldMode);
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(pen);
}

// Sizes three boxes from their texts and widens them into spare room. When the band is too narrow,
// the text widths are used as they are.
void MControlQuantityHistogram::DrawLegend(CDC& dc, const CRect& band) const
{
    HDC hdc = dc.m_hDC;
    const int L = GetParent()->GetLeadingSpace();
    CString texts[3];
    int widths[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        texts[i].Format(L"%I64d (%d%%)", (long long)m_amounts[i], m_percents[i]);
        SIZE extent{0, 0};
        ::GetTextExtentPoint32W(hdc, texts[i], texts[i].GetLength(), &extent);
        widths[i] = int(extent.cx) + L;
    }
    const int sum = widths[0] + widths[1] + widths[2];
    const int widest = std::max({widths[0], widths[1], widths[2]});
    const int bandWidth = band.Width();
    if (2 * L + sum < bandWidth) {
        if (2 * L + 3 * widest <= bandWidth) {
            widths[0] = widths[1] = widths[2] = widest;
        } else {
            // Spare room goes to the boxes narrower than the widest, in proportion to what they
            // lack. Widths 40, 60 and 100 with 50 to spare: the first lacks 60 of 100 and gets 30,
            // the second the remaining 20, giving 70, 80 and 100.
            int extra = bandWidth - 2 * L - sum;
            bool first = true;
            for (int& width : widths) {
                if (width == widest || extra <= 0)
                    continue;
                if (first) {
                    const int share = int(double(widest - width) / double(3 * widest - sum) * extra + 0.5);
                    width += share;
                    extra -= share;
                    first = false;
                    if (share == 0)
                        break;
                } else {
                    width += extra;
                    extra = 0;
                }
            }
        }
    }
    const std::vector<COLORREF>* ramps[3] = {&m_window.m_left, &m_window.m_middle, &m_window.m_right};
    const int boxBottom = band.bottom - L;
    const int boxTop = boxBottom - GetParent()->GetDefaultItemHeight() - 3;
    int left = band.left + L;
    for (int i = 0; i < 3; ++i) {
        RECT box{left, boxTop, left + widths[i], boxBottom};
        // The last colour of each ramp, made pale so that the text stays readable; an empty ramp
        // gives white.
        const COLORREF colour = ramps[i]->empty() ? RGB(255, 255, 255) : PerByte(ramps[i]->back(), &Paler);
        Fill(hdc, box, colour);
        RECT text = box;
        ::DrawTextW(hdc, texts[i], -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::DrawEdge(hdc, &box, BDR_SUNKENINNER, BF_RECT);
        left = int(box.right) + L;
    }
}

} // namespace MControls
