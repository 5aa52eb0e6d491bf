// The rules every slice set shares: the vector-type filter, the placement of layers by the
// machine's slice height mode, the window of shown heights, the drawing order and the
// layer index range.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "slicing/layers/M2DSlice.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceVectorType.h"
#include "ui/sliceviewer/ViewSettings.h"

namespace {

using namespace SliceViewer;

M2DSliceVectorTypeInfo Type(int32_t code, uint8_t flags = 0)
{
    M2DSliceVectorTypeInfo t;
    t.type = code;
    t.flags = flags;
    return t;
}

TEST(SliceFilter, CategoryAndFacingFollowTheSettings)
{
    struct Case {
        int32_t code;
        uint8_t flags;
        bool contour;
        bool SliceViewSettings::*needed;
    };
    const Case cases[] = {
        {1, 0, true, &SliceViewSettings::ShowBorders},
        {4, 0, false, &SliceViewSettings::ShowAdditionalBorders},
        {5, 0, true, &SliceViewSettings::ShowAdditionalBorders},
        {0, 0, true, &SliceViewSettings::ShowBorders},
        {0, 0, false, &SliceViewSettings::ShowHatching},
        {6, 0, true, &SliceViewSettings::ShowHatching},
        {-3, 0, false, &SliceViewSettings::ShowHatching},
        {1, M2DSliceVectorTypeInfo::IsSupport, true, &SliceViewSettings::ShowSupport},
        // Facing: codes 3 and 8 or flag 8 are upfacing, 2 and 7 or flag 4 downfacing.
        {3, 0, true, &SliceViewSettings::ShowUpfacing},
        {8, 0, false, &SliceViewSettings::ShowUpfacing},
        {6, M2DSliceVectorTypeInfo::IsUpFacing, false, &SliceViewSettings::ShowUpfacing},
        {2, 0, true, &SliceViewSettings::ShowDownfacing},
        {6, M2DSliceVectorTypeInfo::IsDownFacing, false, &SliceViewSettings::ShowDownfacing},
        {6, 0, false, &SliceViewSettings::ShowNormal},
    };
    for (const Case& c : cases) {
        SliceViewSettings all;
        for (bool SliceViewSettings::*f :
             {&SliceViewSettings::ShowBorders, &SliceViewSettings::ShowAdditionalBorders,
              &SliceViewSettings::ShowHatching, &SliceViewSettings::ShowSupport, &SliceViewSettings::ShowNormal,
              &SliceViewSettings::ShowUpfacing, &SliceViewSettings::ShowDownfacing})
            all.*f = true;
        const M2DSliceVectorTypeInfo type = Type(c.code, c.flags);
        EXPECT_TRUE(IsSliceElementShown(type, all, c.contour)) << c.code;
        all.*c.needed = false;
        EXPECT_FALSE(IsSliceElementShown(type, all, c.contour)) << c.code << " flags " << int(c.flags);
    }
}

TEST(SliceFilter, AttributeValuesAreSigned16BitAndNoValuePassesEveryList)
{
    SliceViewSettings s;
    s.AllAttribute2Values = false;
    s.Attribute2Ranges = {{-25536, -25536}, {10, 20}};
    M2DSliceVectorTypeInfo type = Type(1);
    struct Case {
        uint16_t value;
        bool shown;
    };
    for (const Case c : {Case{0xFFFF, true}, Case{40000, true}, Case{15, true}, Case{21, false}, Case{0, false}}) {
        type.indices[2] = int16_t(c.value);
        EXPECT_EQ(IsSliceElementShown(type, s, true), c.shown) << c.value;
    }
    // An empty list passes nothing but "no value"; attributes 0 and 6 are tested the same way.
    type.indices[2] = -1;
    s.AllAttribute6Values = false;
    type.indices[6] = 7;
    EXPECT_FALSE(IsSliceElementShown(type, s, true));
    type.indices[6] = -1;
    s.AllAttribute0Values = false;
    type.indices[0] = 3;
    EXPECT_FALSE(IsSliceElementShown(type, s, true));
    s.Attribute0Ranges = {{INT_MIN, 3}};
    EXPECT_TRUE(IsSliceElementShown(type, s, true));
}

TEST(SlicePlacement, OffsetByModeAndHalfOpenWindow)
{
    EXPECT_EQ(500 + SliceDisplayOffset(0, 100), 599);
    EXPECT_EQ(500 + SliceDisplayOffset(1, 100), 550);
    EXPECT_EQ(500 + SliceDisplayOffset(7, 100), 500);
    // Without an application the default machine's mode (the middle of the layer) counts.
    EXPECT_EQ(SliceLocationOf(nullptr), 1);
    EXPECT_EQ(SliceDisplayOffset(100), 50);

    SliceViewSettings s;
    s.ShownFromHeight = 599;
    s.ShownToHeight = 799;
    const std::vector<int32_t> requested = {400, 500, 600, 700};
    EXPECT_EQ(FilterHeightsToWindow(requested, s, 99), (std::vector<int32_t>{500, 600}));
    s.ShowAllHeights = true;
    EXPECT_EQ(FilterHeightsToWindow(requested, s, 99), requested);
    // Sums near the int limits do not wrap.
    s.ShowAllHeights = false;
    s.ShownFromHeight = INT_MIN;
    s.ShownToHeight = INT_MAX;
    EXPECT_EQ(FilterHeightsToWindow({INT_MAX - 10}, s, 99), std::vector<int32_t>{});
}

TEST(SlicePlacement, DrawingOrder)
{
    const std::vector<int32_t> requested = {100, 200, 300};
    // Nothing drawn yet: ascending.
    EXPECT_EQ(OrderHeightsForDrawing({}, requested), requested);
    // With offset 0 the last pass's heights come back latest first, then the new ones.
    EXPECT_EQ(OrderHeightsForDrawing({100, 200}, requested), (std::vector<int32_t>{200, 100, 300}));
    EXPECT_EQ(OrderHeightsForDrawing({100, 200, 300}, requested), (std::vector<int32_t>{300, 200, 100}));
    // With an offset the drawn list holds placed heights that are never requested: ascending.
    EXPECT_EQ(OrderHeightsForDrawing({150, 250, 350}, requested), requested);
    // Heights no longer requested drop out.
    EXPECT_EQ(OrderHeightsForDrawing({400, 300}, requested), (std::vector<int32_t>{300, 100, 200}));
}

TEST(SlicePlacement, LayerIndexRangeFloorsTowardMinusInfinity)
{
    struct Case {
        int64_t a, b;
        int32_t t, o;
        LayerIndexRange range;
    };
    const Case cases[] = {
        {0, 1000, 100, 0, {0, 10}},
        {1, 999, 100, 0, {1, 9}},
        {0, 1000, 100, 99, {-0, 9}},
        {-250, -50, 100, 0, {-2, -1}},
        {-250, -150, 100, 50, {-3, -2}},
        {-99, -1, 100, 0, {0, -1}},
        // A one-layer set (thickness 0) is index 0 where its offset lies in the interval.
        {-5, 5, 0, 0, {0, 0}},
        {1, 5, 0, 0, {0, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownLayerRange(c.a, c.b, c.t, c.o), c.range) << c.a << ".." << c.b << " t " << c.t;

    SliceViewSettings s;
    s.ShownFromHeight = 300;
    s.ShownToHeight = 2000;
    EXPECT_EQ(ShownLayerRange(0, 1000, 100, 0, s), (LayerIndexRange{3, 10}));
    s.ShowAllHeights = true;
    EXPECT_EQ(ShownLayerRange(0, 1000, 100, 0, s), (LayerIndexRange{0, 10}));
    EXPECT_TRUE(Intersect({0, 3}, {5, 9}).IsEmpty());
}

TEST(SlicePlacement, UnevenStacksIndexTheirOwnLayers)
{
    const std::vector<int32_t> heights = {-300, 0, 50, 400};
    EXPECT_EQ(ShownLayerRange(heights, -300, 50, 0), (LayerIndexRange{0, 2}));
    EXPECT_EQ(ShownLayerRange(heights, 1, 49, 0), (LayerIndexRange{2, 1}));
    EXPECT_EQ(ShownLayerRange(heights, 0, 449, 50), (LayerIndexRange{1, 2}));

    M2DSliceStack stack;
    for (int32_t h : heights)
        stack.GetOrCreateSlice(h);
    ASSERT_NE(LayerAtIndex(stack, 3), nullptr);
    EXPECT_EQ(LayerAtIndex(stack, 3)->GetHeight(), 400);
    EXPECT_EQ(LayerAtIndex(stack, 4), nullptr);
    EXPECT_EQ(LayerAtIndex(stack, -1), nullptr);
}

} // namespace
