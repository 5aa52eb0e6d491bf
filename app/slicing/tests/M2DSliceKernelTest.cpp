/*
 * Checks the conversions between M2D slices and the kernel's contour lists in both directions,
 * along with the filters that recognise contours by their vector type. The tests build a small
 * input by hand, convert it, and read the result by walking the linked records. Kernel owns the
 * lists for the length of a test, so records added by Square or by a conversion are released with
 * it. The flag bytes outer and clockwise can hold 7 besides 0 and 1, and several expectations turn
 * on how that third value is treated.
 */
#include "slicing/operations/M2DSliceKernel.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SliceFixtures.h"

using namespace slicefixtures;
using namespace M2DSliceUtilities;
using VT = M2DSliceVectorTypeInfo;

namespace {

// Ties set-up and release of the list to a scope, so a failed ASSERT that leaves the test early
// still frees the records.
struct Kernel : LIST_CONTOUR {
    Kernel() { InitListContour(this); }
    ~Kernel() { ClearListContour(this); }
};

CONTOUR* Square(CONTOUR_LAYER* layer, int32_t size, uint8_t outer, uint8_t rightHanded, uint8_t kind = 0)
{
    // The corners run counter-clockwise with y pointing up, whatever rightHanded says. The
    // conversion is therefore tested on the flags, not on the geometry.
    CONTOUR* c = AppendContour(layer, 4, true);
    c->points[0] = {0, 0};
    c->points[1] = {size, 0};
    c->points[2] = {size, size};
    c->points[3] = {0, size};
    c->outer = outer;
    c->clockwise = rightHanded;
    c->kind = kind;
    return c;
}

std::vector<int32_t> Xs(const M2DSliceContour& c)
{
    // Packs a point into one number, x * 1000 + y, so (10, 0) becomes 10000 and (10, 10) becomes
    // 10010. This stays unambiguous only for small coordinates. The walk is bounded by pointCount
    // and does not look for a null at the end.
    std::vector<int32_t> xs;
    const M2DSliceContourPoint* p = c.head;
    for (uint32_t k = 0; k < c.pointCount; ++k, p = M2DSliceContour::Next(p))
        xs.push_back(p->x * 1000 + p->y);
    return xs;
}

TEST(M2DSliceKernel, ClosedRecordsAreReversedOnlyWhenTheirDeterminedOrientationDisagrees)
{
    // A record is reversed when it is closed, both flags are 0 or 1, and they differ. A 7 in
    // either flag leaves the order alone, as in {0, 7} and {7, 0}, and so does an open record, as
    // in the last case.
    struct Case {
        uint8_t outer, rightHanded, closed;
        bool reversed;
    } cases[] = {{0, 1, 1, true}, {0, 7, 1, false}, {0, 0, 1, false}, {1, 0, 1, true},
                 {1, 1, 1, false}, {7, 0, 1, false}, {0, 1, 0, false}};
    for (const Case& c : cases) {
        Kernel k;
        Square(&k.contours, 10, c.outer, c.rightHanded, 2)->closed = c.closed;
        M2DSliceContourLayer layer;
        ContoursFromKernel(&k.contours, layer);
        ASSERT_EQ(layer.GetCount(), 1u);
        const std::vector<int32_t> forward = {0, 10000, 10010, 10};
        // Reversal keeps the start point: (0, 0) stays at the head and the other three follow in
        // opposite order.
        std::vector<int32_t> backward = {0, 10, 10010, 10000};
        EXPECT_EQ(Xs(*layer.head), c.reversed ? backward : forward) << int(c.outer) << int(c.rightHanded);
        // Here 7 does count as outer, although it was not definite enough to cause a reversal.
        EXPECT_EQ(layer.head->outer, c.outer != 0);
        EXPECT_EQ(layer.head->closed, c.closed != 0);
        EXPECT_EQ(layer.head->GetVectorType().type, VT::GetTypeFromKernelCode(2));
    }
}

TEST(M2DSliceKernel, SliceToKernelLayerPutsAdditionalContoursFirstAndDropsPoints)
{
    M2DSlice slice(M2DSliceZRange(100));
    Fill(slice, 3);
    Kernel k;
    Square(&k.contours, 99, 1, 1); // replaced
    SliceToKernelLayer(slice, &k);
    // One additional contour, then the two contours.
    ASSERT_EQ(k.contours.count, 3);
    EXPECT_EQ(k.contours.head->count, 5);
    EXPECT_EQ(k.contours.head->kind, VT::GetKernelCode(4));
    EXPECT_EQ(k.contours.head->clockwise, 7);
    EXPECT_EQ(k.contours.head->next->count, 20);
    EXPECT_EQ(k.polylines.count, 1); // the empty block gives no record
    // Five vectors with four coordinates each give 20; the count is in values, not in vectors.
    EXPECT_EQ(k.polylines.head->count, 20);
    EXPECT_EQ(k.polylines.head->value, VT::GetKernelCode(7));

    M2DSlice back;
    SliceFromKernelLayer(&k, back);
    M2DSliceContoursAccess c = back.EditContours();
    // The way back does not separate additional contours again: all three records arrive as
    // ordinary contours.
    EXPECT_EQ(c->GetCount(), 3u);
    M2DSliceVectorsAccess v = back.EditVectors();
    ASSERT_EQ(v->GetCount(), 1u);
    EXPECT_EQ(v->head->size(), 5u);
    EXPECT_EQ((*v->head)[1], (M2DSliceVector{4, 1, -1, 6}));
    EXPECT_EQ(back.EditPoints()->GetCount(), 0u);
}

TEST(M2DSliceKernel, OffsetContoursKeepPointsFlagsAndValues)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = layer.AddContour();
    int payload = 0;
    c->AddPoint(static_cast<void*>(&payload), 1, 2);
    c->AddPoint(3, 4);
    c->closed = 0;
    c->outer = 0;
    c->group = 5;
    c->spare = 6;
    c->userValue = -7;
    MIntBorder border;
    border.AddContour(); // replaced
    ContoursToOffsetContours(layer, border);
    M2DSliceContourLayer back;
    ContoursFromOffsetContours(border, back);
    ASSERT_EQ(back.GetCount(), 1u);
    const M2DSliceContour* b = back.head;
    EXPECT_EQ(b->pointCount, 2u);
    // The point's data pointer has to survive the trip through MIntBorder as well as its
    // coordinates.
    EXPECT_EQ(b->head->data, &payload);
    EXPECT_EQ(M2DSliceContour::Next(b->head)->y, 4);
    EXPECT_EQ(b->closed, 0);
    EXPECT_EQ(b->outer, 0);
    EXPECT_EQ(b->group, 5);
    EXPECT_EQ(b->spare, 6);
    EXPECT_EQ(b->userValue, -7);
}

TEST(M2DSliceKernel, FiltersRecogniseTheirTags)
{
    // A filter built without an index accepts the tag with index 3; one built with an index needs
    // an exact match, so 2 rejects it.
    EXPECT_TRUE(VectorTypeFilterQuadrantSkin().Test(M2DSliceVectorTypeInfoQuadrantSkin(3)));
    EXPECT_TRUE(VectorTypeFilterQuadrantSkin(3).Test(M2DSliceVectorTypeInfoQuadrantSkin(3)));
    EXPECT_FALSE(VectorTypeFilterQuadrantSkin(2).Test(M2DSliceVectorTypeInfoQuadrantSkin(3)));
    EXPECT_FALSE(VectorTypeFilterQuadrantCore().Test(M2DSliceVectorTypeInfoQuadrantSkin(3)));
    M2DSliceVectorTypeInfoBeamCompensatedBorder border;
    EXPECT_TRUE(VectorTypeFilterBeamCompensatedBorder().Test(border));
    // Changing this one index is enough to lose the match, so the filter looks at more than the
    // type.
    border.indices[VT::IndexCore2D] = 0;
    EXPECT_FALSE(VectorTypeFilterBeamCompensatedBorder().Test(border));
    EXPECT_TRUE(VectorTypeFilterIncrementalOffsetInside().Test(M2DSliceVectorTypeInfoIncrementalOffsetInside(2)));
    EXPECT_TRUE(VectorTypeFilterIncrementalOffsetInside(2).Test(M2DSliceVectorTypeInfoIncrementalOffsetInside(2)));
    EXPECT_FALSE(VectorTypeFilterIncrementalOffsetInside(1).Test(M2DSliceVectorTypeInfoIncrementalOffsetInside(2)));
    EXPECT_FALSE(VectorTypeFilterIncrementalOffsetInside().Test(M2DSliceVectorTypeInfoIncrementalOffsetOutside(2)));
    EXPECT_TRUE(VectorTypeFilterSupport().Test(M2DSliceVectorTypeInfoSupport()));
}

TEST(M2DSliceKernel, HatchLayerCodesFollowTheFilterPasses)
{
    M2DSlice slice(M2DSliceZRange(1234));
    AddRing(*slice.EditContours(), 0, 0, 4, true, true, VectorType(6));
    {
        M2DSliceContoursAccess a = slice.EditAdditionalContours();
        M2DSliceVectorTypeInfoSupport supportCore;
        supportCore.indices[VT::IndexCore2D] = 1;
        const VT tags[] = {M2DSliceVectorTypeInfoBeamCompensatedBorder(), M2DSliceVectorTypeInfoQuadrantSkin(1),
                           supportCore, M2DSliceVectorTypeInfoIncrementalOffsetInside(1),
                           M2DSliceVectorTypeInfoIncrementalOffsetOutside(4)};
        for (const VT& t : tags)
            AddRing(*a, 0, 0, 3, true, true, t);
    }
    M2DSliceVectorBlock* b = slice.EditVectors()->AddBlock();
    b->push_back({1, 2, 3, 4});
    Kernel k;
    SliceToHatchLayer(&k, slice);
    EXPECT_EQ(k.value, 1234);
    std::vector<int> codes;
    for (const CONTOUR* c = k.contours.head; c; c = c->next) {
        codes.push_back(c->kind);
        EXPECT_EQ(c->clockwise, 7);
    }
    // The order is that of the passes, not that of insertion. Six rings go in and seven records
    // come out, with 104 at both ends, so rings and records do not map one to one.
    EXPECT_EQ(codes, (std::vector<int>{104, 105, 106, 102, 101, 100, 104}));
    EXPECT_EQ(k.contours.minX, -100);
    ASSERT_EQ(k.polylines.count, 1);
    EXPECT_EQ(k.polylines.head->count, 4);
}

} // namespace

namespace {

TEST(M2DSliceKernel, ContourRingsAppendRecordsWithTheirFlagsAndTag)
{
    M2DSliceContourLayer rings;
    AddRing(rings, 0, 0, 4, true, true, VectorType(1));
    AddRing(rings, 5, 5, 3, false, true, VectorType(1));
    AddRing(rings, 9, 9, 3, true, false, VectorType(1));
    rings.AddContour(); // no points: no record
    Kernel k;
    // A record that is already there must survive, because this conversion appends where
    // SliceToKernelLayer replaces. The loop below starts at head->next to skip it.
    ASSERT_NE(AppendContour(&k.contours, 1, true), nullptr);
    for (uint8_t tag : {uint8_t(55), uint8_t(CodeMainContour)}) {
        ContourRingsToLayerData(rings, &k, tag);
        std::vector<std::array<int, 4>> bytes;
        std::vector<std::vector<int32_t>> xs;
        for (const CONTOUR* c = k.contours.head->next; c; c = c->next) {
            bytes.push_back({c->outer, c->closed, c->clockwise, c->kind});
            xs.emplace_back();
            for (int32_t i = 0; i < c->count; ++i)
                xs.back().push_back(c->points[i].x * 1000 + c->points[i].y);
        }
        // The outer and closed flags are copied from the ring, while clockwise is 7 for all three.
        // The ring without points leaves no gap in the list.
        EXPECT_EQ(bytes, (std::vector<std::array<int, 4>>{{1, 1, 7, tag}, {0, 1, 7, tag}, {1, 0, 7, tag}}));
        EXPECT_EQ(xs[0], Xs(*rings.head));
        // Restores the starting state of one record, so the second tag is not compared against the
        // first tag's output.
        ClearContourLayer(&k.contours);
        ASSERT_NE(AppendContour(&k.contours, 1, true), nullptr);
    }
}

} // namespace
