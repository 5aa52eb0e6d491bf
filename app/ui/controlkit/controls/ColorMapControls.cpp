/*
 * Draws a vertical colour scale with ticks in the bar and value labels beside it. OnSize measures
 * the label width, sets the bar's rectangle and calls RebuildBitmap, which fills the pixels and
 * puts the ticks over them; Draw copies that bitmap and adds frame, background and labels. Since
 * Draw rebuilds only when there is no bitmap, changed colours or ranges need a RebuildBitmap to
 * reach the bar. CStaticColorMapHue supplies a gradient that runs through the hues instead of
 * blending the channels.
 */
#include "ui/controlkit/controls/ColorMapControls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "guicontrols/buttons/MColorHLSRGB.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

namespace {

constexpr int kMinimumBarWidth = 20;
constexpr int kLabelIndent = 8;
constexpr int kShortTick = 5;
constexpr int kLongTick = 10;

// The bar's pixels are BGRX words; colour values keep red in the low byte.
uint32_t ToPixel(COLORREF c)
{
    // Red and blue change places: RGB(255, 0, 0) is 0x000000FF as a colour value and 0x00FF0000 as
    // a pixel.
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
}
COLORREF FromPixel(uint32_t p)
{
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int Channel(COLORREF c, int index)
{
    return index == 0 ? GetRValue(c) : index == 1 ? GetGValue(c) : GetBValue(c);
}

// Fractions of 0..1 into a colour value, each channel rounded.
COLORREF HslColour(float hue, float saturation, float lightness)
{
    MColorHLSRGB c;
    // SetHLS takes lightness before saturation, unlike this function's own parameters.
    c.SetHLS(hue, lightness, saturation);
    long r = 0, g = 0, b = 0;
    c.GetRGB(r, g, b);
    // RGB keeps the low byte of a channel, so an unclamped 256 would turn into 0.
    return RGB(std::clamp<long>(r, 0, 255), std::clamp<long>(g, 0, 255), std::clamp<long>(b, 0, 255));
}

// Hue, saturation and lightness of a colour, each scaled to 0..255 and rounded.
void HslBytes(COLORREF colour, int& hue, int& saturation, int& lightness)
{
    MColorHLSRGB c;
    c.SetCOLORREF(colour);
    float h = 0, l = 0, s = 0;
    c.GetHLS(h, l, s);
    hue = int(std::lround(double(h) * 255.0));
    saturation = int(std::lround(double(s) * 255.0));
    lightness = int(std::lround(double(l) * 255.0));
}

CString LabelText(float value, const CString& unit)
{
    CString text;
    // Three decimals, a blank and the unit: 1.5 with "mm" reads "1.500 mm".
    text.Format(L"%.3f ", double(value));
    return text + unit;
}

} // namespace

BEGIN_MESSAGE_MAP(CStaticColorMap, CStatic)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CStaticColorMap::CStaticColorMap() = default;

CStaticColorMap::~CStaticColorMap()
{
    DeleteBar();
}

void CStaticColorMap::DeleteBar()
{
    // The pixels belong to the bitmap's memory, so both members are cleared together and m_pixels
    // cannot outlive the section it points into.
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_pixels = nullptr;
}

int CStaticColorMap::ValueToRow(float value) const
{
    const int h = BarHeight();
    // Rows count down from the top. With minimum 0, a range of 10 and 200 rows, 10 gives row 0,
    // 2.5 gives 150, and 0 gives 200, one past the last row. The range must not be zero; DrawTicks
    // and DrawLabels check that before they call.
    return int(float(h) - (value - minimum) * float(h) / valueRange + 0.5f);
}

COLORREF CStaticColorMap::BarPixel(int x, int y) const
{
    const int w = BarWidth(), h = BarHeight();
    if (!m_pixels || x < 0 || y < 0 || x >= w || y >= h)
        return CLR_INVALID;
    // Callers count y from the top while the pixels are stored from the bottom: in a bar of 200
    // rows, y = 0 reads stored row 199.
    return FromPixel(m_pixels[size_t(h - 1 - y) * size_t(w) + size_t(x)]);
}

void CStaticColorMap::FillRow(int i, COLORREF colour)
{
    const int w = BarWidth();
    // Here the row counts from the bottom, as stored; 32-bit rows need no padding, so the width
    // alone is the stride.
    std::fill_n(m_pixels + size_t(i) * size_t(w), size_t(w), ToPixel(colour));
}

bool CStaticColorMap::RebuildBitmap()
{
    DeleteBar();
    const int w = BarWidth(), h = BarHeight();
    // An empty bar ends here, so the gradients can divide by the height.
    if (w <= 0 || h <= 0)
        return false;
    m_info = {};
    m_info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    m_info.bmiHeader.biWidth = w;
    m_info.bmiHeader.biHeight = h; // bottom-up: the first row is the bar's lowest line
    m_info.bmiHeader.biPlanes = 1;
    m_info.bmiHeader.biBitCount = 32;
    m_info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // Without a window the DC stays null, which CreateDIBSection accepts for DIB_RGB_COLORS.
    HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
    m_bitmap = ::CreateDIBSection(dc, &m_info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc)
        ::ReleaseDC(m_hWnd, dc);
    if (!m_bitmap || !bits) {
        DeleteBar();
        return false;
    }
    m_pixels = static_cast<uint32_t*>(bits);
    // The gradient must come first, because DrawTicks picks black or white from the colour it
    // finds under a tick.
    FillGradient();
    DrawTicks();
    return true;
}

void CStaticColorMap::FillGradient()
{
    const int h = BarHeight();
    for (int i = 0; i < h; ++i) {
        int rgb[3];
        for (int k = 0; k < 3; ++k) {
            const float top = float(Channel(topColour, k)), bottom = float(Channel(bottomColour, k));
            float value;
            // The plain form runs from the bottom colour up: channel values 0 to 200 over 100 rows
            // give 100 at row 50 and 198 at row 99. The symmetric form has the top colour at both
            // ends and the bottom colour in the middle: the same channel is 200 at row 0, 100 at
            // row 25, 0 at row 50 and 100 again at row 75.
            if (!symmetric)
                value = bottom + (top - bottom) * float(i) / float(h);
            else if (i < h / 2)
                value = top + (bottom - top) * 2.0f * float(i) / float(h);
            else
                value = top + (bottom - top) * 2.0f * float(h - i) / float(h);
            rgb[k] = std::clamp(int(value), 0, 255);
        }
        FillRow(i, RGB(rgb[0], rgb[1], rgb[2]));
    }
}

void CStaticColorMap::DrawTicks()
{
    // A range or step that is not positive has no places for ticks.
    if (!(valueRange > 0.0f) || !(labelStep > 0.0f) || !std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    const int w = BarWidth(), h = BarHeight();
    const float half = labelStep / 2.0f;
    bool longTick = false;
    // Ticks stand half a step apart and alternate, so the long ones fall on the labelled values:
    // maximum 10 with step 2 gives a short tick at 9, a long one at 8 and a short one at 7.
    for (float v = maximum - half; v > minimum;) {
        // ValueToRow counts from the top, so it is turned round for the bottom-up pixels; a result
        // outside the bitmap is skipped.
        const int row = h - ValueToRow(v);
        if (row >= 0 && row < h) {
            const int x0 = std::max(0, w - (longTick ? kLongTick : kShortTick));
            uint32_t* line = m_pixels + size_t(row) * size_t(w);
            const COLORREF under = FromPixel(line[x0]);
            // The colour at the tick's left end decides for the whole tick: pure blue sums to 255
            // and gets white, yellow with 510 gets black.
            const bool dark = GetRValue(under) + GetGValue(under) + GetBValue(under) <= 400;
            std::fill(line + x0, line + w, ToPixel(dark ? RGB(255, 255, 255) : RGB(0, 0, 0)));
        }
        const float next = v - half;
        if (!(next < v)) // a step lost in the value's precision would never end the loop
            break;
        v = next;
        longTick = !longTick;
    }
}

void CStaticColorMap::DrawLabels(HDC dc)
{
    if (!(valueRange > 0.0f) || !(labelStep > 0.0f) || !std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    RECT client{};
    GetClientRect(&client);
    const int h = BarHeight();
    const LONG left = m_bar.right + kLabelIndent, right = client.right;

    const auto draw = [&](float value, LONG top, LONG bottom, UINT format) {
        const CString text = LabelText(value, unitText);
        RECT box{left, top, right, bottom};
        ::DrawTextW(dc, text.GetString(), text.GetLength(), &box, format);
    };

    const int yMax = ValueToRow(maximum);
    draw(maximum, yMax, std::min(h, yMax + 15), DT_TOP | DT_LEFT);
    const float steps = (maximum - labelStep - minimum) / labelStep;
    // Repeated subtraction gathers rounding errors, which could leave the last value a hair above
    // the minimum and print a label over the one for the minimum. The margin grows with the square
    // of the step count: maximum 10, minimum 0 and step 2 give 4 steps and about 0.0000019.
    const float epsilon = std::ldexp(1.0f, -23) * steps * steps;
    // Values closer together than a pixel row share one label: a step far below the bar's
    // resolution draws no more labels than the bar has rows.
    int lastRow = std::numeric_limits<int>::min();
    for (float v = maximum - labelStep; v > minimum + epsilon;) {
        const int y = ValueToRow(v);
        if (y != lastRow)
            draw(v, std::max(0, y - 7), std::min(h, y + 7), DT_VCENTER);
        lastRow = y;
        const float next = v - labelStep;
        if (!(next < v))
            break;
        v = next;
    }
    // The minimum's own row lies just below the bar, so its label gets the last 15 rows instead.
    draw(minimum, std::max(0, h - 15), h, DT_TOP | DT_LEFT);
}

void CStaticColorMap::Draw(HDC dc)
{
    // The bitmap is made on demand if none exists; if that fails, as for a bar without height,
    // nothing is painted.
    if (!m_bitmap && !RebuildBitmap())
        return;
    HDC memory = ::CreateCompatibleDC(dc);
    if (!memory)
        return;
    // The previous bitmap is selected back before the DC goes, since a bitmap still selected into
    // a DC cannot be deleted by DeleteBar.
    const HGDIOBJ oldBitmap = ::SelectObject(memory, m_bitmap);
    ::BitBlt(dc, m_bar.left, m_bar.top, BarWidth(), BarHeight(), memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, oldBitmap);
    ::DeleteDC(memory);

    const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    // The null brush keeps Rectangle from filling over the gradient just copied.
    const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, m_bar.left, m_bar.top, m_bar.right, m_bar.bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);

    RECT client{};
    GetClientRect(&client);
    const RECT rest{m_bar.right, client.top, client.right, client.bottom};
    if (rest.right > rest.left)
        ::FillRect(dc, &rest, ::GetSysColorBrush(COLOR_BTNFACE));

    CWnd* parent = GetParent();
    const auto font = parent ? reinterpret_cast<HFONT>(parent->SendMessage(WM_GETFONT)) : nullptr;
    // A parent without a font of its own answers null, and the DC's current font is then kept.
    const HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    if (showLabels)
        DrawLabels(dc);
    ::SetBkMode(dc, oldMode);
    if (oldFont)
        ::SelectObject(dc, oldFont);
}

void CStaticColorMap::OnPaint()
{
    CPaintDC dc(this);
    Draw(dc.GetSafeHdc());
}

BOOL CStaticColorMap::OnEraseBkgnd(CDC*)
{
    // The paint covers the whole client area.
    return TRUE;
}

void CStaticColorMap::OnSize(UINT type, int cx, int cy)
{
    CStatic::OnSize(type, cx, cy);
    CString widest;
    widest.Format(L"%3f ", double(maximum));
    widest += unitText;
    SIZE extent{0, 0};
    HDC dc = ::GetDC(m_hWnd);
    if (dc) {
        CWnd* parent = GetParent();
        // The text is measured in the parent's font because Draw uses that for the labels.
        const auto font = parent ? reinterpret_cast<HFONT>(parent->SendMessage(WM_GETFONT)) : nullptr;
        const HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
        ::GetTextExtentPoint32W(dc, widest.GetString(), widest.GetLength(), &extent);
        if (oldFont)
            ::SelectObject(dc, oldFont);
        ::ReleaseDC(m_hWnd, dc);
    }
    // The bar takes what the text leaves, but at least 20: a width of 100 with 60 of text gives
    // 40, with 90 of text it gives 20.
    const int barWidth = std::max(kMinimumBarWidth, cx - int(extent.cx));
    m_bar = RECT{0, 0, barWidth, std::max(0, cy)};
    RebuildBitmap();
    Invalidate();
}

void CStaticColorMapHue::SetFullHueRange()
{
    bottomColour = HslColour(0.0f, 1.0f, 127.0f / 255.0f);
    // The top stops at 254/255 because FillGradient works modulo 255: a hue of 255 would equal 0
    // there, and the bar would keep a single hue.
    topColour = HslColour(254.0f / 255.0f, 1.0f, 127.0f / 255.0f);
}

void CStaticColorMapHue::FillGradient()
{
    const int h = BarHeight();
    int h0 = 0, s0 = 0, l0 = 0, h1 = 0, s1 = 0, l1 = 0;
    HslBytes(bottomColour, h0, s0, l0);
    HslBytes(topColour, h1, s1, l1);
    // Forward around the circle from the bottom's hue to the top's.
    const double hueStep = double((h1 - h0 + 255) % 255) / double(h);
    const int saturationStep = (s1 - s0) / h, lightnessStep = (l1 - l0) / h;
    int saturation = s0, lightness = l0;
    for (int i = 0; i < h; ++i) {
        const int hue = int(double(i) * hueStep + double(h0)) % 255;
        // Without blending, the end colours lend their hues alone; saturation is full and
        // lightness about half throughout.
        const COLORREF colour = blendSaturationLightness
                                    ? HslColour(float(hue) / 255.0f, float(saturation) / 255.0f, float(lightness) / 255.0f)
                                    : HslColour(float(hue) / 255.0f, 1.0f, 127.0f / 255.0f);
        FillRow(i, colour);
        saturation += saturationStep;
        lightness += lightnessStep;
    }
}
