// Attribute values gathered while a stack fills and parks its layers: the same sets as
// looking at every layer afterwards, without loading a parked layer back.
#include <gtest/gtest.h>

#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "ui/sliceviewer/SliceAttributeValues.h"

namespace {

using namespace SliceViewer;
using VT = M2DSliceVectorTypeInfo;

void FillLayer(M2DSlice& slice, int l)
{
    {
        M2DSliceContoursAccess contours = slice.EditContours();
        M2DSliceContour* c = contours->AddContour();
        c->AddPoint(0, 0);
        c->AddPoint(100, 0);
        c->AddPoint(0, 100);
        c->closed = true;
        c->GetVectorType().type = 1;
        c->GetVectorType().indices[0] = int16_t(l == 0 ? 50 : l % 7);
        c->GetVectorType().indices[2] = int16_t(l == 5 ? -1 : 1000 + l % 3);
        c->GetVectorType().indices[6] = int16_t(40000);
    }
    {
        M2DSliceVectorsAccess vectors = slice.EditVectors();
        M2DSliceVectorBlock* b = vectors->AddBlock();
        b->push_back({0, 0, 100, 100});
        b->GetVectorType().type = 0;
        b->GetVectorType().indices[6] = int16_t(20 + l % 5);
    }
    M2DSlicePointsAccess points = slice.EditPoints();
    M2DSlicePointBlock* p = points->AddBlock();
    p->push_back({5, 5});
    // Skin only in an early point block, which is parked long before the read ends; its
    // attribute values do not count.
    p->GetVectorType().type = l == 3 ? 8 : 0;
    p->GetVectorType().indices[0] = 999;
}

size_t ParkedComponents(M2DSliceStack& stack)
{
    size_t n = 0;
    for (uint32_t i = 0; i < stack.GetSliceCount(); ++i) {
        M2DSlice* s = stack.GetSlice(i);
        n += !s->GetContours().IsLoaded() + !s->GetVectors().IsLoaded() + !s->GetPoints().IsLoaded();
    }
    return n;
}

TEST(SliceAttributeValues, GatheredWhileLayersParkAsAFullLookFindsWithoutLoadingThemBack)
{
    M2DSliceStack stack;
    stack.SetCachingStrategy(M2DSliceStack::MultipleTempFiles);
    M2DSliceTypeGatherer gatherer;
    gatherer.Watch(stack);
    for (int l = 0; l < 200; ++l)
        FillLayer(*stack.GetOrCreateSlice(l * 100), l);
    // Edited after it was parked: the layer counts as it is now, its old value not at all.
    ASSERT_FALSE(stack.FindSlice(0)->GetContours().IsLoaded());
    stack.FindSlice(0)->EditContours()->head->GetVectorType().indices[0] = 60;
    for (int l = 200; l < 300; ++l)
        FillLayer(*stack.GetOrCreateSlice(l * 100), l);

    const size_t parked = ParkedComponents(stack);
    ASSERT_GT(parked, 300u) << "the stack parks most of its layers";
    const SliceAttributeValues gathered = AttributeValuesOf(gatherer.Finish(stack));
    EXPECT_EQ(ParkedComponents(stack), parked) << "no parked layer loaded back";

    EXPECT_EQ(gathered.Get(0), (std::set<uint16_t>{0, 1, 2, 3, 4, 5, 6, 60}));
    EXPECT_EQ(gathered.Get(2), (std::set<uint16_t>{1000, 1001, 1002})) << "0xFFFF is no value";
    EXPECT_EQ(gathered.Get(6), (std::set<uint16_t>{20, 21, 22, 23, 24, 40000}));
    EXPECT_TRUE(gathered.skinVectors);

    // Looking at every layer afterwards (loading them) finds the same.
    const SliceAttributeValues full = GatherAttributeValues(stack);
    EXPECT_EQ(full.values, gathered.values);
    EXPECT_EQ(full.skinVectors, gathered.skinVectors);
}

} // namespace
