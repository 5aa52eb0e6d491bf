/*
 * Converts between free heights, slider positions and the places where the slice preview can
 * stand. The functions keep no state, so the caller passes the part span or the schedule each
 * time. SnapToSteps serves evenly spaced layers, while NearestLayer and StepLayer answer with
 * indices into a schedule. Differences are taken in 64 bits so that heights far apart do not wrap.
 */
#include "machines/buildprep/preparation/SlicePreviewHeights.h"

#include <algorithm>
#include <cmath>

namespace buildprep::preview {

int32_t SnapToSteps(int32_t height, int32_t step, const PartSpan& span)
{
    if (step <= 0 || !span.set)
        return height;
    // 64 bits: a height far outside the parts times a large step must not wrap.
    const int64_t offset = int64_t(height) - span.lowest;
    int64_t k = offset / step;
    const int64_t remainder = offset % step;
    if (remainder >= step / 2)
        ++k;
    int64_t snapped = span.lowest + k * int64_t(step);
    // Both corrections round up to whole steps, which keeps the result on the layer grid. With
    // lowest 0, highest 25000 and step 10000, height 26000 first gives 30000 and then falls back
    // to 20000.
    if (snapped < span.lowest)
        snapped += ((span.lowest - snapped) + step - 1) / step * step;
    if (snapped > span.highest)
        snapped -= ((snapped - span.highest) + step - 1) / step * step;
    return int32_t(snapped);
}

// The layers must ascend, since the binary search relies on it. With layers 0, 30 and 50, height
// 40 is a tie and gives index 1.
int32_t NearestLayer(const std::vector<int32_t>& layers, int32_t height)
{
    if (layers.empty())
        return -1;
    if (height < layers.front())
        return 0;
    // The first layer above the height; its predecessor is at or below it.
    const auto above = std::upper_bound(layers.begin(), layers.end(), height);
    if (above == layers.end())
        return int32_t(layers.size() - 1);
    const auto below = above - 1;
    const int64_t toBelow = int64_t(height) - *below;
    const int64_t toAbove = int64_t(*above) - height;
    return int32_t((toAbove < toBelow ? above : below) - layers.begin());
}

int32_t StepLayer(const std::vector<int32_t>& layers, int32_t index, int32_t layers_moved)
{
    if (layers.empty())
        return -1;
    const int64_t moved = int64_t(index) + layers_moved;
    return int32_t(std::clamp<int64_t>(moved, 0, int64_t(layers.size()) - 1));
}

int32_t SliderPosition(int32_t height, const PartSpan& span)
{
    if (!span.set || span.highest <= span.lowest)
        return 0;
    const double position = double(int64_t(height) - span.lowest) * 100.0 / double(int64_t(span.highest) - span.lowest);
    return int32_t(std::clamp(std::lround(position), 0L, 100L));
}

int32_t SliderHeight(int32_t position, const PartSpan& span)
{
    const int64_t range = int64_t(span.highest) - span.lowest;
    // Multiplying before dividing keeps the precision: a range of 25000 at position 33 gives 8250
    // above the lowest point.
    return int32_t(span.lowest + range * std::clamp(position, 0, 100) / 100);
}

int32_t ClampLayersPerStep(int32_t value, bool& clamped)
{
    const int32_t kept = std::clamp(value, kMinLayersPerStep, kMaxLayersPerStep);
    clamped = kept != value;
    return kept;
}

} // namespace buildprep::preview
