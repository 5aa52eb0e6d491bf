/*
 * Exercises the operations that change slices and their layers: polygon booleans and clipping,
 * simplification, vector type merging, translation, slice merging and deletion by filter. Inputs
 * are mostly axis-parallel squares, so expected areas and cut points can be worked out by hand.
 * Signed area links orientation to the outer flag: clockwise contours are outer and positive,
 * holes are negative, and Area can therefore sum a whole layer. Much of the checking concerns what
 * must stay untouched, such as blocks, defaults and items outside an operation's reach.
 */
#include "slicing/operations/M2DSliceOperators.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SliceFixtures.h"
#include "slicing/operations/M2DSliceKernel.h"

using namespace slicefixtures;
using VT = M2DSliceVectorTypeInfo;

namespace {

// A clockwise (outer) square, or a counter-clockwise one.
M2DSliceContour* Square(M2DSliceContourLayer& layer, int32_t x0, int32_t y0, int32_t size, bool clockwise = true)
{
    // Both branches start at (x0, y0) and differ only in direction, so the same square can serve
    // as an outline or as a hole.
    M2DSliceContour* c = layer.AddContour();
    c->AddPoint(x0, y0);
    if (clockwise) {
        c->AddPoint(x0, y0 + size);
        c->AddPoint(x0 + size, y0 + size);
        c->AddPoint(x0 + size, y0);
    } else {
        c->AddPoint(x0 + size, y0);
        c->AddPoint(x0 + size, y0 + size);
        c->AddPoint(x0, y0 + size);
    }
    c->outer = clockwise;
    return c;
}

double Area(const M2DSliceContourLayer& layer)
{
    // The areas are signed, so a hole reduces the sum. A square of 1000 with a hole of 500 gives
    // 1000000 - 250000 = 750000.
    double a = 0;
    for (const M2DSliceContour* c = layer.head; c; c = c->next)
        a += c->GetArea();
    return a;
}

TEST(M2DSliceBooleans, SubtractIntersectUnite)
{
    M2DSliceContourLayer outer, inner, empty, result;
    Square(outer, 0, 0, 1000);
    // The square to be cut out is itself clockwise. Turning it into a hole is the work of the
    // subtraction, which the loop below checks by comparing the outer flag with the sign of the
    // area.
    Square(inner, 250, 250, 500);
    SubtractContourLayers(outer, inner, result);
    ASSERT_EQ(result.GetCount(), 2u);
    int outers = 0;
    for (const M2DSliceContour* c = result.head; c; c = c->next) {
        EXPECT_EQ(c->outer != 0, c->GetArea() > 0);
        EXPECT_EQ(c->pointCount, 4u);
        // Adding the flag itself counts contours correctly only if outer is stored as exactly 1.
        outers += c->outer;
    }
    EXPECT_EQ(outers, 1);
    EXPECT_DOUBLE_EQ(Area(result), 1000.0 * 1000 - 500.0 * 500);

    // The result layer still holds the two contours of the subtraction. An empty operand must
    // clear them, whichever side it is on; the next call tries the other side with a square put in
    // first.
    IntersectContourLayers(outer, empty, result);
    EXPECT_EQ(result.GetCount(), 0u);
    Square(result, 5, 5, 5);
    IntersectContourLayers(empty, outer, result);
    EXPECT_EQ(result.GetCount(), 0u);
    IntersectContourLayers(outer, inner, result);
    EXPECT_DOUBLE_EQ(Area(result), 500.0 * 500);

    M2DSliceContourLayer two;
    Square(two, 0, 0, 100);
    Square(two, 50, 50, 100);
    UniteContours(two);
    ASSERT_EQ(two.GetCount(), 1u);
    // The squares overlap in a 50 by 50 corner that may count once only: 20000 - 2500 = 17500.
    EXPECT_DOUBLE_EQ(Area(two), 2 * 100.0 * 100 - 50.0 * 50);
    M2DSliceVectorTypeInfo tag = VectorType(VT::Hatching);
    result.SetDefaultVectorType(tag);
    // The layer two spans 0 to 150 and lies wholly inside outer, so the union is a single contour.
    UniteContourLayers(outer, two, result);
    ASSERT_EQ(result.GetCount(), 1u);
    EXPECT_EQ(result.head->GetVectorType().type, VT::Hatching); // made through the layer
}

TEST(M2DSliceBooleans, ClipKeepsOpenPiecesAndVectorsInTheirBlocks)
{
    M2DSliceContourLayer region, line, result;
    Square(region, 0, 0, 100);
    M2DSliceContour* l = line.AddContour();
    l->closed = 0;
    // The path crosses the region at y = 50 from x = 0 to 100, turns outside at x = 150, and comes
    // back at y = 70 to end inside at x = 50. That leaves two separate pieces with two points
    // each, which must not be joined along the region's edge.
    l->AddPoint(-50, 50);
    l->AddPoint(150, 50);
    l->AddPoint(150, 70);
    l->AddPoint(50, 70);
    ClipContours(line, result, region, true);
    ASSERT_EQ(result.GetCount(), 2u);
    for (const M2DSliceContour* c = result.head; c; c = c->next) {
        EXPECT_FALSE(c->closed);
        EXPECT_EQ(c->pointCount, 2u);
    }
    M2DSliceContourLayer none;
    // Unlike the intersection above, an empty source leaves the earlier contents of the result in
    // place.
    ClipContours(none, result, region, true); // nothing happens
    EXPECT_EQ(result.GetCount(), 2u);

    M2DSliceVectorLayer vectors;
    M2DSliceVectorBlock* a = vectors.AddBlock();
    a->push_back({-10, 10, 110, 10});
    a->push_back({200, 200, 300, 300}); // wholly outside
    M2DSliceVectorBlock* b = vectors.AddBlock();
    b->push_back({50, -10, 50, 50});
    M2DSliceVectorBlock* joined = vectors.AddBlock(); // one vector starts where the last ended
    joined->push_back({10, 80, 30, 80});
    joined->push_back({30, 80, 30, 95});
    ClipVectors(vectors, region);
    // Clipping works on the existing blocks, and the pointers taken before the call are used after
    // it. Vectors wholly inside keep their number, order and direction, even where one ends at the
    // start of the next.
    ASSERT_EQ(joined->size(), 2u);
    EXPECT_EQ((*joined)[0], (M2DSliceVector{10, 80, 30, 80}));
    EXPECT_EQ((*joined)[1], (M2DSliceVector{30, 80, 30, 95}));
    ASSERT_EQ(a->size(), 1u);
    EXPECT_EQ((*a)[0].y1, 10);
    // A vector that was cut may come back with its ends exchanged, so the test compares the
    // smaller and the larger x instead of start and end. Here -10 to 110 is trimmed to 0 to 100.
    EXPECT_EQ(std::min((*a)[0].x1, (*a)[0].x2), 0);
    EXPECT_EQ(std::max((*a)[0].x1, (*a)[0].x2), 100);
    ASSERT_EQ(b->size(), 1u);
    EXPECT_EQ(std::min((*b)[0].y1, (*b)[0].y2), 0);

    M2DSliceVectorLayer empty;
    empty.AddBlock();
    ClipVectors(empty, region);
    // A block without vectors is removed rather than kept as an empty one.
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(M2DSliceBooleans, SimplifyBudget)
{
    // Collinear middle point goes; the open contour stays.
    {
        M2DSliceContourLayer layer;
        M2DSliceContour* c = layer.AddContour();
        // The point (1000, 500) lies exactly between its neighbours. The first element names
        // std::pair and so gives the list its type; the bare braces after it follow.
        for (auto [x, y] : {std::pair{0, 0}, {0, 1000}, {1000, 1000}, {1000, 500}, {1000, 0}})
            c->AddPoint(x, y);
        SimplifyContour(*c);
        EXPECT_EQ(c->pointCount, 4u);
        M2DSliceContour* open = layer.AddContour();
        open->closed = 0;
        for (int32_t x : {0, 10, 20, 30})
            open->AddPoint(x, 0);
        // The two inner points are collinear as well, yet an open contour must come through
        // unchanged.
        SimplifyContour(*open);
        EXPECT_EQ(open->pointCount, 4u);
    }
    // 4 units off the line: removed with the full budget of 5; kept when a removal of 2
    // just before left 3.
    {
        M2DSliceContourLayer layer;
        M2DSliceContour* c = layer.AddContour();
        for (auto [x, y] : {std::pair{0, 0}, {1000, 4}, {2000, 0}, {2000, 2000}})
            c->AddPoint(x, y);
        SimplifyContour(*c);
        EXPECT_EQ(c->pointCount, 3u);
    }
    {
        M2DSliceContourLayer layer;
        M2DSliceContour* c = layer.AddContour();
        for (auto [x, y] : {std::pair{0, 0}, {1000, 2}, {2000, 0}, {3000, 4}, {4000, 0}, {4000, 2000}})
            c->AddPoint(x, y);
        SimplifyContour(*c);
        bool kept = false;
        const M2DSliceContourPoint* p = c->head;
        // The count alone would not tell which points survived, so (3000, 4) is looked up by its
        // x. It lies 4 off the line from (0, 0) to (4000, 0), the same distance that was removed
        // in the block before; what differs is the budget already spent.
        for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p))
            kept |= p->x == 3000;
        EXPECT_TRUE(kept);
        // (1000, 2) and (2000, 0) (1.6 off its new chord) went, leaving 1.4 of the budget.
        EXPECT_EQ(c->pointCount, 4u);
    }
    // Reduced to two points: the clean-up deletes it.
    {
        M2DSliceContourLayer layer;
        M2DSliceContour* c = layer.AddContour();
        for (auto [x, y] : {std::pair{0, 0}, {100, 1}, {200, 0}})
            c->AddPoint(x, y);
        CleanContourLayer(layer);
        EXPECT_EQ(layer.GetCount(), 0u);
    }
}

TEST(M2DSliceVectorTypes, MergeAndOverride)
{
    VT target = VectorType(VT::Border, 3, VT::IsUpFacing);
    VT before = target;
    // A default-constructed type carries nothing to merge, so neither the type, the index nor the
    // flags may change.
    MergeVectorType(target, VT());
    EXPECT_TRUE(target == before);
    VT support;
    support.flags = VT::IsSupport;
    MergeVectorType(target, support);
    // Flags are combined with OR, while the general type and unset index of the source leave
    // Border and 3 alone.
    EXPECT_EQ(target.flags, VT::IsUpFacing | VT::IsSupport);
    EXPECT_EQ(target.type, VT::Border);
    EXPECT_EQ(target.indices[VT::IndexModel], 3);

    M2DSlice slice;
    SetDefaultVectorTypes(VectorType(VT::Hatching), slice);
    // Contours and vectors get different defaults, so restoring one saved value into both layers
    // would be noticed below.
    slice.EditVectors()->SetDefaultVectorType(VectorType(VT::BorderUp));
    const std::string saved[] = {Text(slice.GetContours().GetLayer().GetDefaultVectorType()),
                                 Text(slice.GetVectors().GetLayer().GetDefaultVectorType())};
    for (bool merge : {true, false}) {
        {
            DefaultVectorTypeOverride scope(slice, VectorType(0, 9, VT::IsSupport), merge);
            M2DSliceContour* c = slice.EditContours()->AddContour();
            EXPECT_EQ(c->GetVectorType().indices[VT::IndexModel], 9);
            // The override passes type 0. Merging keeps the layer's Hatching, whereas replacing
            // takes the type as given and yields General. The index 9 arrives either way.
            EXPECT_EQ(c->GetVectorType().type, merge ? VT::Hatching : VT::General);
        }
        // The scope has ended here, and its destructor must have put both defaults back.
        EXPECT_EQ(Text(slice.GetContours().GetLayer().GetDefaultVectorType()), saved[0]);
        EXPECT_EQ(Text(slice.GetVectors().GetLayer().GetDefaultVectorType()), saved[1]);
    }
    MergeVectorTypeIntoItems(support, slice);
    EXPECT_TRUE(slice.GetContours().GetLayer().head->GetVectorType().flags & VT::IsSupport);
}

TEST(M2DSliceOperators, TranslateAndMerge)
{
    M2DSlice slice;
    Fill(slice, 4, 4, 2);
    // These are copies, not references, because the translation changes the slice in place.
    const M2DSliceContourPoint before = *slice.GetContours().GetLayer().head->head;
    const M2DSliceVector vector = (*slice.GetVectors().GetLayer().head)[0];
    const M2DSlicePoint point = (*slice.GetPoints().GetLayer().head)[1];
    const M2DSliceContourPoint additional = *slice.GetAdditionalContours().GetLayer().head->head;
    TranslateSlice(100, -50, slice);
    EXPECT_EQ(slice.GetContours().GetLayer().head->head->x, before.x + 100);
    EXPECT_EQ(slice.GetContours().GetLayer().head->head->y, before.y - 50);
    EXPECT_EQ((*slice.GetVectors().GetLayer().head)[0],
              (M2DSliceVector{vector.x1 + 100, vector.y1 - 50, vector.x2 + 100, vector.y2 - 50}));
    EXPECT_EQ((*slice.GetPoints().GetLayer().head)[1], (M2DSlicePoint{point.x + 100, point.y - 50}));
    // Additional contours do not take part in the translation and keep their position.
    EXPECT_EQ(slice.GetAdditionalContours().GetLayer().head->head->x, additional.x);

    const std::string text = Text(slice);
    // Merging a slice into itself must change nothing, neither doubling the contents nor emptying
    // them as a move would.
    M2DSliceOperatorMerge(&slice, true, true).Apply(slice);
    M2DSliceOperatorMerge(&slice, false, false).Apply(slice);
    EXPECT_EQ(Text(slice), text);

    M2DSlice target, source;
    {
        M2DSliceVectorsAccess t = target.EditVectors();
        t->AddBlock()->SetVectorType(VectorType(VT::Hatching));
        t->head->push_back({1, 1, 2, 2});
        t->AddBlock()->SetVectorType(VectorType(VT::Border));
        M2DSliceVectorsAccess s = source.EditVectors();
        s->AddBlock()->SetVectorType(VectorType(VT::Hatching));
        s->head->push_back({3, 3, 4, 4});
        s->head->push_back({5, 5, 6, 6});
    }
    Square(*source.EditContours(), 0, 0, 10);
    M2DSliceOperatorMerge(&target, true, true).Apply(source);
    M2DSliceVectorsAccess t = target.EditVectors();
    ASSERT_EQ(t->GetCount(), 2u);
    // The source block goes into the target block of the same type, giving 1 + 2 = 3 vectors, and
    // no third block appears. The Border block has no counterpart and stays empty.
    EXPECT_EQ(t->head->size(), 3u);
    EXPECT_EQ(t->tail->size(), 0u);
    EXPECT_EQ(target.EditContours()->GetCount(), 1u);
    EXPECT_EQ(source.EditContours()->GetCount(), 0u); // moved
}

TEST(M2DSliceOperators, CollectAndDeleteByFilter)
{
    M2DSliceContourLayer layer;
    Square(layer, 0, 0, 10)->SetVectorType(M2DSliceUtilities::M2DSliceVectorTypeInfoSupport());
    Square(layer, 0, 0, 20);
    Square(layer, 0, 0, 30)->SetVectorType(M2DSliceUtilities::M2DSliceVectorTypeInfoSupport());
    const auto found = CollectContours(layer, M2DSliceUtilities::VectorTypeFilterSupport());
    ASSERT_EQ(found.size(), 2u);
    // The two hits are the first and the last contour, so the deletion has to mend both ends of
    // the list. The remaining area of 400 identifies the 20 by 20 square in the middle.
    DeleteContours(layer, found);
    ASSERT_EQ(layer.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(layer.head->GetArea(), 400.0);
}

} // namespace
