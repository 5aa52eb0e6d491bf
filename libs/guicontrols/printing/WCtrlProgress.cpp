/*
 * Turns a position within a range into a bar width in pixels and paints it with an optional
 * caption. SetPos works out m_barWidth from m_client and repaints at once if the width changed;
 * Paint draws from that stored width, while the percentage comes from m_position. Attaching,
 * creation and sizing fill m_client and destruction empties it; while it is empty, SetPos just
 * records the position.
 */
#include "guicontrols/printing/WCtrlProgress.h"

#include <algorithm>
#include <cstdlib>

#include "guicontrols/drawing/WDC.h"
#include "platform/win/Format.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"

BEGIN_MESSAGE_MAP(WCtrlProgress, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

WCtrlProgress::WCtrlProgress() = default;

WCtrlProgress::~WCtrlProgress() = default;

// Equal bounds are accepted: SetPos then makes the bar 0 pixels wide and OnPaint draws nothing.
void WCtrlProgress::SetRange(int a, int b)
{
    m_lower = std::min(a, b);
    m_upper = std::max(a, b);
}

int WCtrlProgress::SetPos(int position)
{
    const int previous = m_position;
    m_position = position;
    if (::IsRectEmpty(&m_client))
        return previous;
    int32_t width = 0;
    if (m_lower < m_upper) {
        // The differences are taken in 64 bits because two int bounds can lie further apart than
        // an int holds. Position 50 in 0 to 200 is a share of 0.25, or 75 pixels of a client 300
        // wide.
        const float share = float(int64_t(position) - m_lower) / float(int64_t(m_upper) - m_lower);
        const float pixels = share * float(m_client.right - m_client.left);
        // Far outside the range the bar is wider than any screen: kept within 32 bits.
        width = int32_t(std::clamp(pixels, -2147483648.0f, 2147483520.0f));
    }
    if (width == m_barWidth)
        return previous;
    m_barWidth = width;
    RedrawNow();
    return previous;
}

int WCtrlProgress::SetStep(int step)
{
    const int previous = m_step;
    m_step = step;
    return previous;
}

int WCtrlProgress::StepIt(int n)
{
    if (n == 0)
        return m_position;
    // The answer is the position before the step: from 30 with step 10, n = 3 moves to 60 and
    // returns 30.
    return SetPos(int(int64_t(m_position) + int64_t(n) * m_step));
}

unsigned long WCtrlProgress::SetMode(unsigned long mode, bool redraw)
{
    const unsigned long previous = m_mode;
    m_mode = uint32_t(mode);
    if (redraw)
        RedrawNow();
    return previous;
}

void WCtrlProgress::RedrawNow()
{
    // RDW_UPDATENOW paints before the call returns, so the bar moves even while a long job keeps
    // the thread from its message loop.
    if (m_hWnd && ::IsWindow(m_hWnd))
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void WCtrlProgress::ReadClientRect()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::GetClientRect(m_hWnd, &m_client);
}

void WCtrlProgress::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    // A control attached to an existing window gets no WM_CREATE, so its client area is read here.
    ReadClientRect();
}

int WCtrlProgress::OnCreate(LPCREATESTRUCT cs)
{
    const int result = CWnd::OnCreate(cs);
    if (result != -1)
        ReadClientRect();
    return result;
}

void WCtrlProgress::OnSize(UINT type, int cx, int cy)
{
    m_client = RECT{0, 0, cx, cy};
    CWnd::OnSize(type, cx, cy);
    ReadClientRect();
}

void WCtrlProgress::OnDestroy()
{
    CWnd::OnDestroy();
    m_client = RECT{};
}

BOOL WCtrlProgress::OnEraseBkgnd(CDC*)
{
    return FALSE;
}

void WCtrlProgress::OnPaint()
{
    // Constructed before the range test because it validates the window; otherwise WM_PAINT would
    // keep coming back.
    CPaintDC paint(this);
    if (m_lower >= m_upper)
        return;
    CMemDC dc(&paint);
    Paint(dc);
}

void WCtrlProgress::Paint(CDC& dc)
{
    const HDC hdc = dc.m_hDC;
    const COLORREF background = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF text = (m_mode & kSystemText) ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : m_textColour;
    const COLORREF solid = (m_mode & kSystemBar) ? ::GetSysColor(COLOR_HIGHLIGHT) : m_barColour1;

    // A bar outside the range is drawn as far as the control reaches.
    const RECT& c = m_client;
    // With a client from 0 to 300, a stored width of 450 ends at 300 and one of -20 at 0.
    const LONG edge = LONG(std::clamp<int64_t>(int64_t(c.left) + m_barWidth, c.left, std::max(c.left, c.right)));
    const RECT bar{c.left, c.top, edge, c.bottom};
    const RECT rest{edge, c.top, c.right, c.bottom};

    if (m_mode & kGradient) {
        const int dr = GetRValue(m_barColour2) - GetRValue(m_barColour1);
        const int dg = GetGValue(m_barColour2) - GetGValue(m_barColour1);
        const int db = GetBValue(m_barColour2) - GetBValue(m_barColour1);
        // One band for each step of the channel that changes most: pure red to pure blue makes 255
        // bands, and band 51 has red 204 and blue 51.
        const int bands = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
        if (bands == 0) {
            // Two equal colours make no bands: the bar in that colour.
            dc.FillSolidRect(&bar, m_barColour1);
        } else {
            // One fixed gradient over the whole width; the rest is painted over it below.
            const float band = float(c.right - c.left) / float(bands);
            for (int i = 0; i < bands; ++i) {
                const float x = float(c.left) + float(i) * band;
                const auto channel = [&](int from, int delta) { return BYTE(float(from) + float(i) * float(delta) / float(bands)); };
                const RECT r{LONG(x), c.top, LONG(x + band), c.bottom};
                dc.FillSolidRect(&r, RGB(channel(GetRValue(m_barColour1), dr), channel(GetGValue(m_barColour1), dg),
                                         channel(GetBValue(m_barColour1), db)));
            }
        }
    } else {
        dc.FillSolidRect(&bar, solid);
    }
    dc.FillSolidRect(&rest, background);

    if (!(m_mode & kShowText))
        return;
    ::SetTextColor(hdc, text);
    ::SetBkMode(hdc, TRANSPARENT);
    const bool invert = (m_mode & kInvertText) != 0;
    // Inverting twice restores the bar itself, but text drawn in between is inverted only once,
    // where it overlaps the bar.
    if (invert)
        ::InvertRect(hdc, &bar);
    CString caption;
    GetWindowText(caption);
    std::wstring shown = static_cast<const wchar_t*>(caption);
    if (m_mode & kPercent) {
        // OnPaint has ruled out an empty range, so the divisor is above zero. Position 50 in 0 to
        // 200 gives 25, and 300 gives 150.
        const int64_t percent = (int64_t(m_position) - m_lower) * 100 / (int64_t(m_upper) - m_lower);
        shown = hvn::win::FormatW(L"%s : %d%%", shown.c_str(), int32_t(percent));
    }
    RECT area = c;
    ::DrawTextW(hdc, shown.c_str(), int(shown.size()), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (invert)
        ::InvertRect(hdc, &bar);
}
