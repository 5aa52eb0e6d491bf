#pragma once
// The data set's grid drawn as three sets of lines at its height: thin lines, every n-th
// line thick, and the two axes, each in its preference colour.
#include <cstdint>

namespace CorvanCore {

class DataSet;
class IRenderingContext;

// At most this many lines on each side of an axis, whatever the spacing and the extent.
constexpr int64_t kGridMaxLinesPerSide = 32768;

void DrawGrid(DataSet& set, IRenderingContext* context);

} // namespace CorvanCore
