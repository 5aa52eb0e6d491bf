#pragma once
// What every slice set of the viewer shares: the slice parameters, the view settings the
// tool page edits, the vector-type filter and the rules that place layers in the view (the
// display offset, the window of shown heights, the drawing order, the layer index range).
#include <cstdint>
#include <limits>
#include <vector>

class M2DSliceVectorTypeInfo;
class M2DSlice;
class M2DSliceStack;
namespace CorvanCore {
class DataSet;
}

namespace SliceViewer {

// Layer thicknesses and contour offset in mesh units (10000 per millimetre).
struct ViewerSliceParameters {
    int32_t partLayerThickness = 1250;
    int32_t supportLayerThickness = 1250;
    int32_t contourOffset = 0;
    bool operator==(const ViewerSliceParameters&) const = default;
};

// Both ends included; the int limits stand for an open end.
struct ValueRange {
    int32_t low = std::numeric_limits<int32_t>::min();
    int32_t high = std::numeric_limits<int32_t>::max();
    bool operator==(const ValueRange&) const = default;
};
using RangeList = std::vector<ValueRange>;

struct SliceViewSettings {
    int32_t ShownFromHeight = 1;
    // Below ShownFromHeight: no range chosen yet.
    int32_t ShownToHeight = 0;
    bool ShowSolid = false;
    bool ShowSupportSlices = true;
    bool ShowAllHeights = false;
    // 0 the part is not drawn, 1 drawn, 2 drawn clipped above the first shown layer.
    int32_t PartDisplay = 0;
    int32_t AllFromHeight = std::numeric_limits<int32_t>::max();
    int32_t AllToHeight = std::numeric_limits<int32_t>::min();
    bool Show3D = false;
    int32_t RangeCount = 0;
    // 2: ShownFromHeight plus a number of slices; 3: ShownFromHeight plus a height. Starts
    // as a count so that a range is defined before the tool page first applies.
    int32_t RangeMode = 2;
    bool ShowBorders = true;
    bool ShowAdditionalBorders = false;
    bool ShowHatching = false;
    bool ShowSupport = false;
    bool ShowNormal = true;
    bool ShowUpfacing = true;
    bool ShowDownfacing = true;
    bool AllAttribute0Values = true;
    bool AllAttribute2Values = true;
    bool AllAttribute6Values = true;
    RangeList Attribute0Ranges;
    RangeList Attribute2Ranges;
    RangeList Attribute6Ranges;
};

bool IsUpfacing(const M2DSliceVectorTypeInfo& type);
bool IsDownfacing(const M2DSliceVectorTypeInfo& type);
bool IsInRanges(const RangeList& ranges, int32_t value);
// Whether a contour (isContour) or a vector block of this type passes the settings' filter.
bool IsSliceElementShown(const M2DSliceVectorTypeInfo& type, const SliceViewSettings& settings, bool isContour);

// How far above its height a layer of thickness t is drawn, by the machine's slice height
// mode: 0 the top of the layer (t - 1), 1 its middle (t / 2), any other mode its height.
int32_t SliceDisplayOffset(int32_t sliceLocation, int32_t thickness);
// The mode of the machine of the data set (a default machine's without one or without a
// data set).
int32_t SliceLocationOf(const CorvanCore::DataSet* dataSet);
// The offset by the machine of the application's active data set.
int32_t SliceDisplayOffset(int32_t thickness);

// The requested heights whose placed height (h + offset) lies in the settings' half-open
// window [ShownFromHeight, ShownToHeight), in their order; all of them with ShowAllHeights.
std::vector<int32_t> FilterHeightsToWindow(const std::vector<int32_t>& requested, const SliceViewSettings& settings,
                                           int32_t offset);

// The order of the next drawing pass: what the last pass drew (`drawn`) and is still
// requested, latest first, then the requested heights it did not draw, ascending.
// `requested` is ascending.
std::vector<int32_t> OrderHeightsForDrawing(const std::vector<int32_t>& drawn, const std::vector<int32_t>& requested);

// Integer division rounded toward minus and toward plus infinity (b != 0): heights below
// zero must not round toward zero.
int64_t FloorDiv(int64_t a, int64_t b);
int64_t CeilDiv(int64_t a, int64_t b);

// Layer indices first to last, both included; empty when last < first.
struct LayerIndexRange {
    int64_t first = 0;
    int64_t last = -1;
    bool IsEmpty() const { return last < first; }
    bool operator==(const LayerIndexRange&) const = default;
};
// The indices i of layers at i * t whose placed height i * t + offset lies in [a, b]. A set
// of thickness 0 or less is one layer, index 0.
LayerIndexRange ShownLayerRange(int64_t a, int64_t b, int32_t thickness, int32_t offset);
// The range of a set's box [zMin, zMax], cut to the settings' shown heights unless every
// height is shown.
LayerIndexRange ShownLayerRange(int32_t zMin, int32_t zMax, int32_t thickness, int32_t offset,
                                const SliceViewSettings& settings);
// The indices into ascending heights of the layers whose placed height lies in [a, b].
LayerIndexRange ShownLayerRange(const std::vector<int32_t>& ascendingHeights, int64_t a, int64_t b, int32_t offset);
LayerIndexRange Intersect(const LayerIndexRange& a, const LayerIndexRange& b);

// The heights of the stack's layers, ascending.
std::vector<int32_t> StackHeights(M2DSliceStack& stack);
// The index-th layer of the stack in ascending height, or null. Indexing the layers
// themselves keeps uneven stacks and one-layer stacks (thickness 0) right.
M2DSlice* LayerAtIndex(M2DSliceStack& stack, int64_t index);

} // namespace SliceViewer
