/*
 * Paints a black plot area with a ruler along its left and bottom edges. On each paint MCtrlGraph
 * asks both rulers how much room their numbers and titles take, shrinks the plot by that, hands
 * them grid lengths and scales, and lets each draw itself. A ruler picks a number step that fits
 * its length, then walks the axis values that show something, drawing ticks, numbers and grid
 * lines. The plot must be final before the rulers get their lengths, and its background must be
 * painted before they draw into it.
 */
#include "guicontrols/printing/MCtrlGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "common/strings/ResStringHooks.h"
#include "guicontrols/frame/WindowClasses.h"
#include "platform/win/Format.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"

namespace {

constexpr wchar_t kGraphClass[] = L"MCtrlGraph";
// Must stay in ascending order, as Draw takes the first step that fits.
constexpr int kSteps[] = {1, 2, 5, 10, 20, 25, 50, 100, 150, 200, 250, 300, 400, 500, 1000, 2000, 5000, 10000};

// Away from zero to a whole number, kept within 32 bits.
int64_t RoundAway(float v)
{
    if (std::isnan(v))
        return 0;
    // 2.3 becomes 3 and -2.3 becomes -3. The limits matter because converting a double outside the
    // integer's range is undefined.
    const double r = v >= 0 ? std::ceil(double(v)) : std::floor(double(v));
    return int64_t(std::clamp(r, -2147483648.0, 2147483647.0));
}

// To the nearest whole pixel, halves away from zero.
int32_t Nearest(float v)
{
    if (std::isnan(v))
        return 0;
    // Limited to about a quarter of the 32-bit range on either side of zero, which leaves room for
    // adding window coordinates to the result without overflow.
    return int32_t(std::lround(std::clamp(double(v), -1073741824.0, 1073741824.0)));
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    // C++ division cuts towards zero: -7 / 5 is -1 with remainder -2. The signs differ, so one is
    // taken off and the result is -2.
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The first multiple of m strictly after v in the direction d.
int64_t NextMultiple(int64_t v, int64_t m, int d)
{
    if (d > 0)
        return (FloorDiv(v, m) + 1) * m;
    // Mirrors the upward case by negating: from 7 with m = 5, FloorDiv(-7, 5) is -2 and the result
    // is 5. From 5 itself it gives 0, so a walk always moves on.
    return -(FloorDiv(-v, m) + 1) * m;
}

bool RegisterGraphClass()
{
    // The redraw styles repaint the whole window when its size changes, which is needed because
    // the layout depends on width and height.
    return guiclasses::Register(kGraphClass, CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

} // namespace

MCtrlGraphRuler::MCtrlGraphRuler(bool vertical, unsigned long drawFlags) : m_vertical(vertical), m_flags(uint32_t(drawFlags))
{
    m_font.lfHeight = -10;
    m_font.lfWeight = FW_BOLD;
    m_font.lfOutPrecision = 2;
    m_font.lfClipPrecision = 1;
    m_font.lfPitchAndFamily = 0x34;
    std::wcsncpy(m_font.lfFaceName, L"Arial", std::size(m_font.lfFaceName) - 1);
    m_horizontalFont.CreateFontIndirect(&m_font);
    LOGFONTW turned = m_font;
    // In tenths of a degree, so a quarter turn, for the title of a vertical ruler. The numbers use
    // the upright font on both rulers.
    turned.lfEscapement = turned.lfOrientation = 900;
    m_verticalFont.CreateFontIndirect(&turned);
}

MCtrlGraphRuler::~MCtrlGraphRuler()
{
    m_horizontalFont.DeleteObject();
    m_verticalFont.DeleteObject();
}

void MCtrlGraphRuler::SetAxisRange(float min, float max)
{
    m_min = min;
    m_max = max;
    // The range has no sign, and min may be above max; Draw finds the direction by comparing the
    // two.
    m_range = std::fabs(max - min);
}

// The scale is pixels per unit: 400 pixels over a range of 200 give 2. Draw sets it again from the
// length it is really given.
void MCtrlGraphRuler::SetAxisScale(float a, float b)
{
    // No range yet: measured as one unit, as drawing does.
    m_scale = (b - a) / (m_range == 0 ? 1 : m_range);
}

// Puts the former font back, so measuring does not disturb what the caller has selected.
SIZE MCtrlGraphRuler::Extent(HDC dc, CFont& font, const std::wstring& text) const
{
    SIZE size{};
    const HGDIOBJ old = ::SelectObject(dc, font.m_hObject);
    ::GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    ::SelectObject(dc, old);
    return size;
}

// Returns how far the ruler reaches from its axis line. MCtrlGraph uses it for the margins and
// Draw for placing the title, so the two agree. A title 12 high and numbers 24 wide on a vertical
// ruler give 14 + 24 + 11 = 49.
int MCtrlGraphRuler::CalculateSpace(CDC* dc)
{
    if (!dc)
        return 11;
    const HDC h = dc->m_hDC;
    // Text measuring ignores the rotation of a font, so the height is the thickness of the title
    // for the turned font too.
    const int title = m_label.empty() ? 0 : int(Extent(h, m_vertical ? m_verticalFont : m_horizontalFont, m_label).cy) + 2;
    const wchar_t* format = m_vertical ? L"%.0f" : L"%.2f";
    const SIZE lo = Extent(h, m_horizontalFont, hvn::win::FormatW(format, double(m_min)));
    const SIZE hi = Extent(h, m_horizontalFont, hvn::win::FormatW(format, double(m_max)));
    // The wider end of the range decides on a vertical ruler, the taller one on a horizontal
    // ruler.
    const int numbers = m_vertical ? int(std::max(lo.cx, hi.cx)) : int(std::max(lo.cy, hi.cy));
    return title + numbers + 11;
}

void MCtrlGraphRuler::Draw(CDC* dc, int x1, int y1, int x2, int y2)
{
    if (!dc)
        return;
    const HDC h = dc->m_hDC;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const int d = m_max >= m_min ? 1 : -1;
    // Rounding away from zero can put an end just outside the range, such as -3 for a minimum of
    // -2.3. The checks in the loop drop such a value when it lands off the axis, unless the flags
    // allow it.
    const int64_t first = RoundAway(m_min), last = RoundAway(m_max);

    // Restoring this state takes the pens and fonts out of the context again. Pens cannot be
    // deleted while selected, so finish restores first and has to run on every way out from here
    // on.
    const int saved = ::SaveDC(h);
    const HPEN axisPen = ::CreatePen(PS_SOLID, 1, m_colour);
    const HPEN gridPen = ::CreatePen(PS_SOLID, 1, RGB(96, 96, 96));
    ::SetBkMode(h, (m_flags & kOpaque) ? OPAQUE : TRANSPARENT);
    ::SelectObject(h, axisPen);
    ::SetTextColor(h, m_colour);
    // Prevents a division by zero when the scale is worked out; the value stays until the next
    // SetAxisRange.
    if (m_range == 0)
        m_range = 1;
    const int space = CalculateSpace(dc);
    ::SetBkColor(h, m_bkColour);
    RECT lastNumber{};

    const auto finish = [&] {
        ::RestoreDC(h, saved);
        ::DeleteObject(axisPen);
        ::DeleteObject(gridPen);
    };
    if (m_flags & kOpaque) {
        const RECT strip = m_vertical ? RECT{x1, y1, x2 + 9, y2} : RECT{x1, y1 - 9, x2, y2};
        dc->FillSolidRect(&strip, m_bkColour);
    }
    const int length = m_vertical ? y2 - y1 : x2 - x1;
    if (length <= 0) {
        finish();
        return;
    }
    m_scale = float(length) / m_range;
    const bool positive = (m_flags & kPositiveSide) != 0;

    if (!m_label.empty()) {
        ::SetTextAlign(h, positive ? (TA_BOTTOM | TA_CENTER) : (TA_TOP | TA_CENTER));
        ::SelectObject(h, (m_vertical ? m_verticalFont : m_horizontalFont).m_hObject);
        if (m_vertical)
            ::TextOutW(h, positive ? x1 + space : x1 - space, y1 + length / 2, m_label.c_str(), int(m_label.size()));
        else
            ::TextOutW(h, x1 + length / 2, positive ? y1 + space : y1 - space, m_label.c_str(), int(m_label.size()));
    }

    // How many numbers fit, and the step that shows no more than that.
    int available;
    if (m_vertical) {
        available = length / std::max<int>(1, Extent(h, m_horizontalFont, L"0").cy);
    } else {
        // The trailing space in the format keeps a gap between neighbouring numbers.
        const LONG lo = Extent(h, m_horizontalFont, hvn::win::FormatW(L"%.0f ", double(m_min))).cx;
        const LONG hi = Extent(h, m_horizontalFont, hvn::win::FormatW(L"%.0f ", double(m_max))).cx;
        available = length / std::max<int>(1, int(std::max(lo, hi)));
    }
    int step = 4096;
    // With a range of 1000 and room for 20 numbers, a step of 25 would need 40 and a step of 50
    // needs 20, so 50 is taken.
    for (int entry : kSteps)
        if (m_range / float(entry) <= float(available)) {
            step = entry;
            break;
        }

    // Ticks and numbers go to this side of the axis, grid lines to the other.
    const int t = positive ? 1 : -1;
    ::SelectObject(h, m_horizontalFont.m_hObject);
    if (m_vertical)
        ::SetTextAlign(h, TA_BASELINE | (positive ? TA_LEFT : TA_RIGHT));
    else
        ::SetTextAlign(h, TA_CENTER | (positive ? TA_TOP : TA_BOTTOM));

    // Only values that draw something are visited: the numbered ones and the ticks the
    // scale leaves room for. Every other value would draw nothing, and walking each
    // integer of a huge range would take long for the same picture.
    const int64_t ticks = m_scale >= 2 ? 1 : m_scale >= 0.4f ? 5 : m_scale >= 0.2f ? 10 : 0;
    const auto visited = [&](int64_t v) { return v == 0 || v % step == 0 || (ticks && v % ticks == 0); };
    // Takes the nearer of the next numbered value and the next tick: from 20 upwards, with step 25
    // and ticks every 10, that is 25 and not 30.
    const auto next = [&](int64_t v) {
        int64_t n = NextMultiple(v, step, d);
        if (ticks)
            n = d > 0 ? std::min(n, NextMultiple(v, ticks, d)) : std::max(n, NextMultiple(v, ticks, d));
        if ((d > 0 && v < 0 && n > 0) || (d < 0 && v > 0 && n < 0))
            n = 0;
        return n;
    };

    for (int64_t v = visited(first) ? first : next(first); d > 0 ? v <= last : v >= last; v = next(v)) {
        // Multiplying by d keeps the offset positive on a falling axis: from 100 down to 0 at 2
        // pixels per unit, 75 lies at 50.
        const int32_t offset = Nearest(float(d) * (float(v) - m_min) * m_scale);
        int x = x1, y = y1;
        if (m_vertical)
            y = y2 - offset;
        else
            x = m_provider ? m_provider->GetPosition(float(v) / m_range, x1, x2) : x1 + offset;
        // A value before the start is skipped, as later ones can still fall on the axis; one past
        // the end stops the walk.
        if (m_vertical ? y > y2 : x < x1) {
            if (!(m_flags & kBeforeStart))
                continue;
        } else if (m_vertical ? y < y1 : x > x2) {
            if (!(m_flags & kPastEnd))
                break;
        }

        int tick;
        bool visible;
        if (v % 10 == 0) {
            tick = 9;
            visible = m_scale >= 0.2f;
        } else if (v % 5 == 0) {
            tick = 6;
            visible = m_scale >= 0.4f;
        } else {
            tick = 3;
            visible = m_scale >= 2;
        }
        const bool numbered = v == 0 || v % step == 0;
        if (visible || numbered) {
            ::MoveToEx(h, x, y, nullptr);
            if (m_vertical)
                ::LineTo(h, x + t * tick, y);
            else
                ::LineTo(h, x, y + t * tick);
        }
        // From here on only numbered values count, so grid lines follow the numbers. kNoNumbers
        // leaves out the text but keeps the grid.
        if (!numbered)
            continue;
        if (!(m_flags & kNoNumbers)) {
            // A vertical ruler with pixel unit 0 shows the value less 1024, so 1500 appears as
            // 476.
            const int32_t shown = int32_t(m_vertical && m_pixelUnit == 0 ? v - 1024 : v);
            const std::wstring text = hvn::win::FormatW(L"%ld", shown);
            SIZE size{};
            ::GetTextExtentPoint32W(h, text.c_str(), int(text.size()), &size);
            const int th = int(size.cy), tw = int(size.cx);
            // The span across the axis is the same 10 to 20 for each box, so only the position
            // along the axis decides whether two overlap. At y = 100 with text 12 high, the box
            // runs from 95 to 107.
            const RECT box = m_vertical ? RECT{10, y + th / 2 + 1 - th, 20, y + th / 2 + 1}
                                        : RECT{x - tw / 2 - 1, 10, x - tw / 2 + tw + 1, 20};
            RECT overlap;
            // lastNumber starts empty and an empty rectangle intersects nothing, so the first
            // number is never held back by this test. It changes only when a number is really
            // drawn.
            const bool free = !::IntersectRect(&overlap, &box, &lastNumber);
            if (free && (m_vertical ? box.top > 0 : box.right <= x2)) {
                if (m_vertical)
                    ::TextOutW(h, x1 + 11 * t, y + int(0.4 * th), text.c_str(), int(text.size()));
                else
                    ::TextOutW(h, x, y1 + 11 * t, text.c_str(), int(text.size()));
                lastNumber = box;
            }
        }
        if (m_gridLength > 0) {
            ::SelectObject(h, gridPen);
            ::MoveToEx(h, x, y, nullptr);
            if (m_vertical)
                ::LineTo(h, x1 - m_gridLength * t, y);
            else
                ::LineTo(h, x, y1 - m_gridLength * t);
            ::SelectObject(h, axisPen);
        }
    }
    finish();
}

BEGIN_MESSAGE_MAP(MCtrlGraph, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

MCtrlGraph::MCtrlGraph(int rightMargin) : m_axisY(true, 1), m_axisX(false, 2), m_rightMargin(rightMargin)
{
    RegisterGraphClass();
    const COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
    for (MCtrlGraphRuler* ruler : {&m_axisY, &m_axisX}) {
        ruler->SetColor(text);
        ruler->SetPixelUnit(1);
    }
}

MCtrlGraph::~MCtrlGraph() = default;

bool MCtrlGraph::Create(const RECT& rect, CWnd* parent, unsigned id)
{
    if (!RegisterGraphClass())
        return false;
    return CWnd::CreateEx(0, kGraphClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id) != FALSE &&
           m_hWnd != nullptr;
}

void MCtrlGraph::PreSubclassWindow()
{
    // Gives a window that was attached, and not made by Create, the same styles Create would have
    // set.
    CWnd::PreSubclassWindow();
    if (m_hWnd && ::IsWindow(m_hWnd))
        ModifyStyle(0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
}

void MCtrlGraph::SetPixelUnit(int unit)
{
    m_pixelUnit = unit;
    m_axisX.SetPixelUnit(unit);
    m_axisY.SetPixelUnit(unit);
}

// Takes off the same margins as _DrawAxis, so callers get the plot area in client coordinates
// without a paint. It does so even while there is no data.
void MCtrlGraph::GetGraphRect(CRect& rect)
{
    GetClientRect(&rect);
    CClientDC dc(this);
    rect.left += m_axisY.CalculateSpace(&dc);
    rect.bottom -= m_axisX.CalculateSpace(&dc);
    rect.right -= m_rightMargin;
}

void MCtrlGraph::_DrawBackGround(CDC* dc)
{
    // Relies on _DrawAxis having set m_plot to its final size.
    dc->FillSolidRect(&m_plot, RGB(0, 0, 0));
}

bool MCtrlGraph::_DrawAxis(CDC* dc)
{
    GetClientRect(&m_plot);
    m_plot.right -= m_rightMargin;
    // Without data the notice takes the whole area left of the right margin, and false tells the
    // caller that no plot was drawn.
    if (!m_dataPresent) {
        const HDC h = dc->m_hDC;
        const HGDIOBJ oldFont = ::SelectObject(h, m_axisX.GetFont(false)->m_hObject);
        const int oldMode = ::SetBkMode(h, TRANSPARENT);
        CString notice;
        HvnResLoadStringEx(notice, kNoDataText);
        RECT area = m_plot;
        ::DrawTextW(h, notice, notice.GetLength(), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::SetBkMode(h, oldMode);
        ::SelectObject(h, oldFont);
        return false;
    }
    m_plot.left += m_axisY.CalculateSpace(dc);
    m_plot.bottom -= m_axisX.CalculateSpace(dc);
    // A grid line crosses the whole plot, so the ruler along the bottom needs its height and the
    // one at the left its width.
    m_axisX.SetGridLineLength(m_verticalGrid ? m_plot.Height() : 0);
    m_axisX.SetAxisScale(0, float(m_plot.Width()));
    m_axisY.SetGridLineLength(m_horizontalGrid ? m_plot.Width() : 0);
    m_axisY.SetAxisScale(0, float(m_plot.Height()));
    _DrawBackGround(dc);
    m_axisY.Draw(dc, m_plot.left, m_plot.top, m_plot.left, m_plot.bottom);
    m_axisX.Draw(dc, m_plot.left, m_plot.bottom, m_plot.right, m_plot.bottom);
    return true;
}

BOOL MCtrlGraph::OnEraseBkgnd(CDC*)
{
    // Claims the background as done, so Windows does not clear the window before OnPaint draws,
    // which would flicker.
    return TRUE;
}

void MCtrlGraph::OnPaint()
{
    // Needed even if nothing were drawn: it marks the area as painted, and without it Windows
    // would keep sending paint messages.
    CPaintDC dc(this);
    _DrawAxis(&dc);
}
