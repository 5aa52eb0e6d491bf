#include "document/ViewRulers.h"

#include <algorithm>
#include <cmath>

namespace ViewRulers {

Rect Layout(State& state, const Settings& settings, const Rect& client)
{
    state.bottom = settings.show && settings.bottom;
    state.left = settings.show && settings.left;
    if (client.width <= 0 || client.height <= 0) {
        state.bottom = state.left = false;
        return client;
    }
    Rect viewport = client;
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
    const double pixelSize = viewportWidth > viewportHeight ? visibleHeight / viewportHeight : visibleWidth / viewportWidth;
    return pixelSize > 0 ? std::round(unitLength) / pixelSize : 0;
}

Scale ComputeScale(double pixelsPerUnit, const std::wstring& unitName, bool metric)
{
    Scale scale;
    double step = pixelsPerUnit;
    int32_t n = 0;
    // A step that is no finite positive number stays as it is rather than loop for ever.
    if (std::isfinite(step) && step > 0) {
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
    int32_t shown = n;
    scale.unitText = unitName;
    if (metric) {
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
    const int32_t end = std::min(extent, stopAt);
    for (int32_t i = 0;; ++i) {
        const auto offset = static_cast<int32_t>(i * stepPixels / 10);
        if (offset >= end)
            break;
        Tick tick;
        tick.offset = offset;
        tick.length = i % 10 == 0 ? 13 : i % 5 == 0 ? 8 : 4;
        if (i % 10 == 0)
            tick.number = i / 10;
        ticks.push_back(tick);
    }
    return ticks;
}

} // namespace ViewRulers
