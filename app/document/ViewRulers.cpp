/*
 * Lays out, scales and paints two rulers beside a 3D viewport. Layout settles in State which bands
 * fit and returns the viewport that Draw expects, since Draw places the bands outside that
 * rectangle. The figure from PixelsPerUnit is what ComputeScale turns into a step and its texts,
 * and Draw passes that step to Ticks once for each shown band. Draw blends the bands first through
 * PaintBands, then puts axes, ticks and texts on top of them at full strength.
 */
#include "document/ViewRulers.h"

#include "platform/win/gdi/GdiText.h"

#include <algorithm>
#include <cmath>

namespace ViewRulers {

// Overwrites both band flags on each call but leaves state.suppressed alone. With both rulers on,
// a client of 800 by 600 at 0,0 gives a viewport at 35,0 of 765 by 565.
Rect Layout(State& state, const Settings& settings, const Rect& client)
{
    state.bottom = settings.show && settings.bottom;
    state.left = settings.show && settings.left;
    if (client.width <= 0 || client.height <= 0) {
        state.bottom = state.left = false;
        return client;
    }
    Rect viewport = client;
    // The strict comparison leaves the viewport at least one pixel high: a client 35 high loses
    // its bottom ruler, one 36 high keeps it. The flag is cleared when the band does not fit, so
    // that Draw does not paint a band no room was made for.
    if (state.bottom && kBandWidth < client.height)
        viewport.height -= kBandWidth;
    else
        state.bottom = false;
    if (state.left && kBandWidth < client.width) {
        viewport.x += kBandWidth;
        viewport.width -= kBandWidth;
    } else {
        state.left = false;
    }
    return viewport;
}

double PixelsPerUnit(double unitLength, double visibleWidth, double visibleHeight, int32_t viewportWidth,
                     int32_t viewportHeight)
{
    if (viewportWidth <= 0 || viewportHeight <= 0)
        return 0;
    // For a viewport of 1000 by 500 showing a height of 100, one pixel covers 0.2, so a unit
    // length of 1 gives 5 pixels. A square viewport goes by its width.
    const double pixelSize = viewportWidth > viewportHeight ? visibleHeight / viewportHeight : visibleWidth / viewportWidth;
    return pixelSize > 0 ? std::round(unitLength) / pixelSize : 0;
}

// For example, 5 pixels per unit become a step of 50 with exponent 1, which is labelled "cm" when
// metric and otherwise "10" and the unit name.
Scale ComputeScale(double pixelsPerUnit, const std::wstring& unitName, bool metric)
{
    Scale scale;
    double step = pixelsPerUnit;
    int32_t n = 0;
    // A step that is no finite positive number stays as it is rather than loop for ever.
    if (std::isfinite(step) && step > 0) {
        // At most one of the two loops runs: a value above 400 divided by ten stays above 40, and
        // one below 40 times ten stays below 400. Exactly 40 and exactly 400 are kept.
        while (step > 400) {
            step /= 10;
            --n;
        }
        while (step < 40) {
            step *= 10;
            ++n;
        }
    }
    scale.stepPixels = step;
    scale.exponent = n;
    // The power of ten left for the step text once a larger or smaller unit has taken its share;
    // scale.exponent keeps the full power.
    int32_t shown = n;
    scale.unitText = unitName;
    if (metric) {
        // Exponents -2 to 0 keep the given unit name, so -2 reads "1/100 mm" when that name is mm.
        // Below that the micrometre takes over: -3 shows the bare unit, -4 a tenth of it.
        if (n < -2) {
            scale.unitText = L"\u00B5m";
            shown = n + 3;
        } else if (n == 1) {
            scale.unitText = L"cm";
            shown = 0;
        } else if (n == 2) {
            scale.unitText = L"dm";
            shown = 0;
        } else if (n >= 3 && n < 6) {
            scale.unitText = L"m";
            shown = n - 3;
        } else if (n >= 6) {
            scale.unitText = L"km";
            shown = n - 6;
        }
    }
    // Zero leaves the step text empty, which makes the label the bare unit and tells Draw there is
    // nothing to split; 2 gives "100" and -2 gives "1/100".
    if (shown > 0)
        scale.stepText = L"1" + std::wstring(size_t(shown), L'0');
    else if (shown < 0)
        scale.stepText = L"1/1" + std::wstring(size_t(-shown), L'0');
    scale.label = scale.stepText.empty() ? scale.unitText : scale.stepText + L" " + scale.unitText;
    return scale;
}

std::vector<Tick> Ticks(double stepPixels, int32_t extent, int32_t stopAt)
{
    std::vector<Tick> ticks;
    // Steps are 40 pixels or more; far smaller ones would only smear the band.
    if (!(stepPixels >= 10) || !std::isfinite(stepPixels))
        return ticks;
    // A stopAt of zero or less, as when the label takes up the whole ruler, gives no ticks, not
    // even the one at 0.
    const int32_t end = std::min(extent, stopAt);
    for (int32_t i = 0;; ++i) {
        // Each offset is worked out from the index, so the fractions cut off do not add up: a step
        // of 45 gives 0, 4, 9, 13, 18 and so on, with index 10 at exactly 45.
        const auto offset = static_cast<int32_t>(i * stepPixels / 10);
        if (offset >= end)
            break;
        Tick tick;
        tick.offset = offset;
        tick.length = i % 10 == 0 ? 13 : i % 5 == 0 ? 8 : 4;
        // The numbers count steps, not units; what one step is worth stands in the label.
        if (i % 10 == 0)
            tick.number = i / 10;
        ticks.push_back(tick);
    }
    return ticks;
}

} // namespace ViewRulers

namespace ViewRulers {
namespace {

// TRIVERTEX has 16 bits a channel, so the 8-bit value goes in the high byte: 0x80 becomes 0x8000.
COLOR16 Wide(BYTE channel)
{
    return static_cast<COLOR16>(channel << 8);
}

TRIVERTEX Vertex(LONG x, LONG y, COLORREF colour)
{
    return TRIVERTEX{x, y, Wide(GetRValue(colour)), Wide(GetGValue(colour)), Wide(GetBValue(colour)), 0};
}

// The added 1 rounds halves up: 255 and 128 give 192.
COLORREF Halfway(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b) + 1) / 2, (GetGValue(a) + GetGValue(b) + 1) / 2,
               (GetBValue(a) + GetBValue(b) + 1) / 2);
}

SIZE Extent(HDC dc, const std::wstring& text)
{
    SIZE size{0, 0};
    if (!text.empty())
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void Text(HDC dc, int x, int y, const std::wstring& text)
{
    if (!text.empty())
        TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// LineTo leaves out the end point, so a tick of length 13 covers exactly 13 pixels.
void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// The bands are painted once into a memory bitmap of the client's size and blended from
// there, so the picture under them shows through evenly.
void PaintBands(HDC dc, const RECT* bands[3], const Style& style)
{
    // The bounds start at 0,0 so that a band has the same coordinates in the bitmap as in dc, and
    // the blend below can use one rectangle for both.
    RECT bounds{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (bands[i]) {
            bounds.right = std::max(bounds.right, bands[i]->right);
            bounds.bottom = std::max(bounds.bottom, bands[i]->bottom);
        }
    if (bounds.right <= 0 || bounds.bottom <= 0)
        return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return;
    // Made from dc, not from memory: a new memory context holds a monochrome bitmap, and a bitmap
    // compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, bounds.right, bounds.bottom);
    if (!bitmap) {
        DeleteDC(memory);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    const COLORREF outer = style.background, inner = style.ruler;
    if (const RECT* left = bands[0]) {
        TRIVERTEX v[2] = {Vertex(left->left, left->top, outer), Vertex(left->right, left->bottom, inner)};
        GRADIENT_RECT g{0, 1};
        GradientFill(memory, v, 2, &g, 1, GRADIENT_FILL_RECT_H);
    }
    if (const RECT* bottom = bands[1]) {
        TRIVERTEX v[2] = {Vertex(bottom->left, bottom->top, inner), Vertex(bottom->right, bottom->bottom, outer)};
        GRADIENT_RECT g{0, 1};
        GradientFill(memory, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
    }
    if (const RECT* corner = bands[2]) {
        // The ruler colour at the corner of the axes, the background at the opposite one,
        // halfway between them where the two bands' gradients meet it.
        const COLORREF mid = Halfway(outer, inner);
        TRIVERTEX v[4] = {Vertex(corner->left, corner->top, mid), Vertex(corner->right, corner->top, inner),
                          Vertex(corner->right, corner->bottom, mid), Vertex(corner->left, corner->bottom, outer)};
        // The triangles share the edge from vertex 0 to vertex 2, which has the halfway colour at
        // both ends, so no seam shows along it.
        GRADIENT_TRIANGLE t[2] = {{0, 1, 2}, {0, 2, 3}};
        GradientFill(memory, v, 4, t, 2, GRADIENT_FILL_TRIANGLE);
    }
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, kBandOpacity, 0};
    for (int i = 0; i < 3; ++i)
        if (const RECT* r = bands[i]) {
            // Only the band rectangles are copied, because the rest of the bitmap was not painted.
            const int w = r->right - r->left, h = r->bottom - r->top;
            AlphaBlend(dc, r->left, r->top, w, h, memory, r->left, r->top, w, h, blend);
        }
    // The bitmap has to leave the context before it is deleted, as GDI does not delete one that is
    // still selected.
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

} // namespace

void Draw(HDC dc, const State& state, const Rect& viewport, const Scale& scale, const Style& style)
{
    if (!dc || state.suppressed || (!state.left && !state.bottom) || viewport.width <= 0 || viewport.height <= 0)
        return;
    const int left = viewport.x, top = viewport.y;
    const int right = viewport.x + viewport.width, bottom = viewport.y + viewport.height;
    const RECT bottomBand{left, bottom, right, bottom + kBandWidth};
    const RECT leftBand{left - kBandWidth, top, left, bottom};
    const RECT corner{left - kBandWidth, bottom, left, bottom + kBandWidth};
    const RECT* bands[3] = {state.left ? &leftBand : nullptr, state.bottom ? &bottomBand : nullptr,
                            state.left && state.bottom ? &corner : nullptr};
    PaintBands(dc, bands, style);

    // A stock pen stands in for a null one, so there is a previous pen to put back. A null font
    // selects nothing and leaves oldFont null, which the end checks.
    HGDIOBJ oldPen = SelectObject(dc, style.pen ? static_cast<HGDIOBJ>(style.pen) : GetStockObject(BLACK_PEN));
    HGDIOBJ oldFont = style.font ? SelectObject(dc, style.font) : nullptr;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    POINT oldPosition{0, 0};
    GetCurrentPositionEx(dc, &oldPosition);

    // Measured only after the font is selected, because the extent depends on it.
    const SIZE label = Extent(dc, scale.label);
    // The longest ticks take 13 pixels from bottom, so numbers starting at 17 leave a gap of 4.
    const int bottomNumbersY = bottom + 17;
    if (state.bottom) {
        const int labelX = right - 10 - label.cx;
        Text(dc, labelX, bottom + (kBandWidth - label.cy) / 2, scale.label);
        Line(dc, left, bottom, right, bottom);
        for (const Tick& tick : Ticks(scale.stepPixels, viewport.width, labelX - left)) {
            const int x = left + tick.offset;
            Line(dc, x, bottom, x, bottom + tick.length);
            if (tick.number < 0)
                continue;
            const std::wstring number = std::to_wstring(tick.number);
            const SIZE size = Extent(dc, number);
            // Without the left band, a zero centred on its tick would reach past the viewport's
            // left edge, so it starts at the edge. With that band, the corner has room for it.
            const int numberX = tick.offset == 0 && !state.left ? left : x - size.cx / 2;
            Text(dc, numberX, bottomNumbersY, number);
        }
    }
    if (state.left) {
        int labelBottom = top + 10;
        const int bandCentre = left - kBandWidth + kBandWidth / 2;
        // A label over 34 pixels wide is split into step text above unit text, 4 pixels apart,
        // such as "1/100" over "mm". A bare unit stays on one line whatever its width.
        if (label.cx > kBandWidth - 1 && !scale.stepText.empty()) {
            const SIZE step = Extent(dc, scale.stepText), unit = Extent(dc, scale.unitText);
            Text(dc, bandCentre - step.cx / 2, top + 10, scale.stepText);
            Text(dc, bandCentre - unit.cx / 2, top + 10 + step.cy + 4, scale.unitText);
            labelBottom = top + 10 + step.cy + 4 + unit.cy;
        } else {
            Text(dc, bandCentre - label.cx / 2, top + 10, scale.label);
            labelBottom = top + 10 + label.cy;
        }
        // The extra pixel makes up for the end point LineTo omits, so the two axes meet at left,
        // bottom.
        Line(dc, left, top, left, bottom + 1);
        // This axis runs upwards from bottom, so the limit is the distance from there to the
        // label's underside.
        for (const Tick& tick : Ticks(scale.stepPixels, viewport.height, bottom - labelBottom)) {
            const int y = bottom - tick.offset;
            Line(dc, left, y, left - tick.length, y);
            if (tick.number < 0)
                continue;
            const std::wstring number = std::to_wstring(tick.number);
            const SIZE size = Extent(dc, number);
            // Without the bottom band, the zero is lifted to end at the viewport's lower edge
            // instead of straddling it.
            const int numberY = tick.offset == 0 && !state.bottom ? bottom - size.cy : y - size.cy / 2;
            Text(dc, left - 17 - size.cx, numberY, number);
        }
    }
    MoveToEx(dc, oldPosition.x, oldPosition.y, nullptr);
    SetTextAlign(dc, oldAlign);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    // Putting the old objects back also frees style.pen and style.font from the context, so their
    // owner can delete them.
    if (oldFont)
        SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
}

} // namespace ViewRulers
