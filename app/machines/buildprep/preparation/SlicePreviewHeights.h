#pragma once
// Where the slice preview may stand: heights snapped to the layers a build would make
// (whole steps above the lowest point of the parts, or the layers of a height schedule),
// the slider position of a height and the accepted range of layers per step. All heights
// are internal units.
#include <cstdint>
#include <vector>

namespace buildprep::preview {

constexpr int32_t kMinLayersPerStep = 1;
constexpr int32_t kMaxLayersPerStep = 1000;

// The lowest and highest point of the parts; `set` is false while no part exists.
struct PartSpan {
    bool set = false;
    int32_t lowest = 0;
    int32_t highest = 0;
};

// The nearest height lowest + k * step (a remainder of half a step or more rounds up),
// then moved by whole steps into the parts' span. Unchanged without parts or with a step
// of zero or less.
int32_t SnapToSteps(int32_t height, int32_t step, const PartSpan& span);

// The index of the schedule layer nearest the height: below the first the first, at or
// above the last the last, between two the upper only when strictly nearer. -1 for an
// empty schedule.
int32_t NearestLayer(const std::vector<int32_t>& layers, int32_t height);

// The index moved by `layers` (negative to go down), kept on the schedule. -1 when empty.
int32_t StepLayer(const std::vector<int32_t>& layers, int32_t index, int32_t layers_moved);

// 0 to 100, rounded; 0 when the span is empty or has no height.
int32_t SliderPosition(int32_t height, const PartSpan& span);
// The height of a slider position (0 to 100), truncated.
int32_t SliderHeight(int32_t position, const PartSpan& span);

// The layers per step within 1 to 1000; `clamped` tells whether the value had to change,
// which the dialog reports to the user.
int32_t ClampLayersPerStep(int32_t value, bool& clamped);

} // namespace buildprep::preview
