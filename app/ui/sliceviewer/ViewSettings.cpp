/*
 * Decides which slice elements and layers the viewer shows, and where. The type filter joins
 * category, facing and attribute tests, and an element must pass all of them. Placement adds a
 * display offset, derived from the machine's slice location, to a layer's height; window filtering
 * and index ranges compare that placed height. Index ranges come either from arithmetic on an even
 * thickness or from a search in the actual heights, and LayerAtIndex turns an index back into a
 * layer.
 */
#include "ui/sliceviewer/ViewSettings.h"

#include <algorithm>

#include "document/parts/PartHelpers.h"
#include "machines/MSAXMachine.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "slicing/layers/M2DSlice.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceVectorType.h"

namespace SliceViewer {

// C++ division cuts toward zero: -7 / 2 gives -3 with remainder -1. Signs differ and a remainder
// is left, so the result is lowered to -4; 7 / 2 stays 3.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Rounding down the negated value rounds the original up: for 7 / 2, FloorDiv(-7, 2) is -4, giving
// 4. The lowest 64-bit value cannot be negated, so it must not be passed as a.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

namespace {

constexpr uint16_t kNoValue = 0xFFFF;

bool CategoryShown(const M2DSliceVectorTypeInfo& type, const SliceViewSettings& s, bool isContour)
{
    // The support flag decides before the type number is looked at, so a support contour follows
    // ShowSupport even when borders are hidden.
    if (type.flags & M2DSliceVectorTypeInfo::IsSupport)
        return s.ShowSupport;
    switch (type.type) {
    case 1:
    case 2:
    case 3:
        return s.ShowBorders;
    case 4:
    case 5:
        return s.ShowAdditionalBorders;
    // Type 0 occurs on contours and on vector blocks alike, so only here does isContour matter.
    case 0:
        return isContour ? s.ShowBorders : s.ShowHatching;
    default:
        return s.ShowHatching;
    }
}

// Upfacing is tested first, so a type that counts as both follows ShowUpfacing. ShowNormal governs
// just those that are neither.
bool FacingShown(const M2DSliceVectorTypeInfo& type, const SliceViewSettings& s)
{
    if (IsUpfacing(type))
        return s.ShowUpfacing;
    if (IsDownfacing(type))
        return s.ShowDownfacing;
    return s.ShowNormal;
}

bool AttributeShown(int16_t value, bool all, const RangeList& ranges)
{
    // The attribute values are 16-bit codes read as signed numbers; 0xFFFF is "no value".
    if (all || static_cast<uint16_t>(value) == kNoValue)
        return true;
    // With no ranges listed, only elements without a value remain visible. The code 0xFFFE is
    // compared as -2, so ranges have to use signed numbers.
    return IsInRanges(ranges, value);
}

} // namespace

bool IsUpfacing(const M2DSliceVectorTypeInfo& type)
{
    return type.type == 3 || type.type == 8 || (type.flags & M2DSliceVectorTypeInfo::IsUpFacing);
}

bool IsDownfacing(const M2DSliceVectorTypeInfo& type)
{
    return type.type == 2 || type.type == 7 || (type.flags & M2DSliceVectorTypeInfo::IsDownFacing);
}

bool IsInRanges(const RangeList& ranges, int32_t value)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [value](const ValueRange& r) { return r.low <= value && value <= r.high; });
}

// The tests add up: a contour of type 3 counts as a border and as upfacing, so it needs both
// ShowBorders and ShowUpfacing.
bool IsSliceElementShown(const M2DSliceVectorTypeInfo& type, const SliceViewSettings& settings, bool isContour)
{
    return CategoryShown(type, settings, isContour) && FacingShown(type, settings) &&
           AttributeShown(type.indices[0], settings.AllAttribute0Values, settings.Attribute0Ranges) &&
           AttributeShown(type.indices[2], settings.AllAttribute2Values, settings.Attribute2Ranges) &&
           AttributeShown(type.indices[6], settings.AllAttribute6Values, settings.Attribute6Ranges);
}

// A thickness of 125 gives 124 for mode 0 and 62 for mode 1, the half being cut.
int32_t SliceDisplayOffset(int32_t sliceLocation, int32_t thickness)
{
    switch (sliceLocation) {
    case 0:
        return thickness - 1;
    case 1:
        return thickness / 2;
    default:
        return 0;
    }
}

int32_t SliceLocationOf(const CorvanCore::DataSet* dataSet)
{
    if (dataSet) {
        // The loop returns in its first pass: it takes the first machine the query yields and
        // falls through when there is none.
        for (MachineLayer::IMachine* machine : CorvanCore::DataSetQuery<MachineLayer::IMachine>(dataSet))
            return machine->GetMachineDefinition().GetSlicer().visualization.SliceLocation;
    }
    // Built once, on the first call that finds no machine, and kept for later calls.
    static const MSAXMachine defaultMachine;
    return defaultMachine.GetSlicer().visualization.SliceLocation;
}

int32_t SliceDisplayOffset(int32_t thickness)
{
    return SliceDisplayOffset(SliceLocationOf(GetActiveDataSet()), thickness);
}

std::vector<int32_t> FilterHeightsToWindow(const std::vector<int32_t>& requested, const SliceViewSettings& settings,
                                           int32_t offset)
{
    if (settings.ShowAllHeights)
        return requested;
    std::vector<int32_t> kept;
    for (int32_t h : requested) {
        // With offset 49 and window 100 to 200, height 51 is placed at 100 and kept, while 151
        // lands on 200 and is left out. The untouched default window, 1 to 0, keeps nothing.
        const int64_t placed = int64_t(h) + offset;
        if (settings.ShownFromHeight <= placed && placed < settings.ShownToHeight)
            kept.push_back(h);
    }
    return kept;
}

std::vector<int32_t> OrderHeightsForDrawing(const std::vector<int32_t>& drawn, const std::vector<int32_t>& requested)
{
    std::vector<int32_t> order;
    order.reserve(requested.size());
    std::vector<bool> taken(requested.size(), false);
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        // The binary search relies on `requested` being ascending. For drawn {100, 200, 300} and
        // requested {200, 300, 400} the walk from the back gives 300, 200, skips 100, and the last
        // loop adds 400. The taken marks keep a height drawn twice from being listed twice.
        auto pos = std::lower_bound(requested.begin(), requested.end(), *it);
        if (pos == requested.end() || *pos != *it)
            continue;
        const size_t index = size_t(pos - requested.begin());
        if (taken[index])
            continue;
        taken[index] = true;
        order.push_back(*it);
    }
    for (size_t i = 0; i < requested.size(); ++i)
        if (!taken[i])
            order.push_back(requested[i]);
    return order;
}

LayerIndexRange ShownLayerRange(int64_t a, int64_t b, int32_t thickness, int32_t offset)
{
    // The single layer sits at height 0, so its placed height is the offset itself. Leaving here
    // also keeps the divisions below from dividing by zero.
    if (thickness <= 0)
        return (a <= offset && offset <= b) ? LayerIndexRange{0, 0} : LayerIndexRange{};
    // For a = 100, b = 400, thickness 100 and offset 99 this gives CeilDiv(1, 100) = 1 to
    // FloorDiv(301, 100) = 3, the layers placed at 199, 299 and 399. If no layer falls between a
    // and b, last ends up below first, which means empty.
    return {CeilDiv(a - offset, thickness), FloorDiv(b - offset, thickness)};
}

LayerIndexRange ShownLayerRange(int32_t zMin, int32_t zMax, int32_t thickness, int32_t offset,
                                const SliceViewSettings& settings)
{
    LayerIndexRange range = ShownLayerRange(zMin, zMax, thickness, offset);
    if (!settings.ShowAllHeights)
        range = Intersect(range, ShownLayerRange(settings.ShownFromHeight, settings.ShownToHeight, thickness, offset));
    return range;
}

LayerIndexRange ShownLayerRange(const std::vector<int32_t>& ascendingHeights, int64_t a, int64_t b, int32_t offset)
{
    auto placedBelow = [offset](int32_t h, int64_t v) { return int64_t(h) + offset < v; };
    auto first = std::lower_bound(ascendingHeights.begin(), ascendingHeights.end(), a, placedBelow);
    // Searching for b + 1 finds the first layer above b, so b itself is included. Heights {0, 50,
    // 100, 150} with offset 49, a = 50 and b = 150 give first = 1 and end = 3, hence {1, 2}. If
    // nothing matches, end equals first and the range is empty.
    auto end = std::lower_bound(first, ascendingHeights.end(), b + 1, placedBelow);
    return {int64_t(first - ascendingHeights.begin()), int64_t(end - ascendingHeights.begin()) - 1};
}

// Ranges that don't overlap give an empty result: {2, 5} and {7, 9} become {7, 5}.
LayerIndexRange Intersect(const LayerIndexRange& a, const LayerIndexRange& b)
{
    return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

// Nothing is sorted here: the ascending order is the stack's own, and the search in
// ShownLayerRange depends on it.
std::vector<int32_t> StackHeights(M2DSliceStack& stack)
{
    std::vector<int32_t> heights;
    const uint32_t count = stack.GetSliceCount();
    heights.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        if (const M2DSlice* s = stack.GetSlice(i))
            heights.push_back(s->GetHeight());
    return heights;
}

M2DSlice* LayerAtIndex(M2DSliceStack& stack, int64_t index)
{
    // The check must come before the narrowing cast, which would turn 4294967296 into 0 and return
    // the first layer.
    if (index < 0 || index > int64_t(std::numeric_limits<uint32_t>::max()))
        return nullptr;
    return stack.GetSlice(uint32_t(index));
}

} // namespace SliceViewer
