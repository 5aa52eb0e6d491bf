// Edits of a parting surface's selection range: the heights each rule gives, what the
// linked points follow, the points put in, interpolation and smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FillFixtures.h"
#include "common/MInternalUnits.h"
#include "tooling/kernel/editing/MtlRangeEditing.h"
#include "kernel/mesh/elements/MStlElements.h"

using fillfixtures::SurfaceRig;

namespace {

int32_t Mm(double mm) { return int32_t(std::lround(mm * StdBase::MInternalUnits::Get())); }

// The square (0, 0)-(10, 10) mm runs (0, 0) -> (0, 10) -> (10, 10) -> (10, 0); the range
// from its point `from` to its point `to`.
struct Square {
    SurfaceRig rig;
    MtlPartingBorderContour* contour;
    explicit Square(uint32_t from = 0, uint32_t to = 2)
    {
        contour = rig.AddSquare(0, 0, Mm(10), Mm(10), false, 0, 0);
        Range(from, to);
    }
    void Range(uint32_t from, uint32_t to)
    {
        rig.surface.SetSelectionPosition(rig.surface.selection.start, 0, from);
        rig.surface.SetSelectionPosition(rig.surface.selection.end, 0, to);
    }
    MtlPartingBorderPoint* At(uint32_t i)
    {
        MtlPartingBorderPoint* p = contour->head;
        while (i--)
            p = p->next;
        return p;
    }
    std::vector<int32_t> Heights()
    {
        std::vector<int32_t> h;
        MtlPartingBorderPoint* p = contour->head;
        for (uint32_t i = 0; i < contour->pointCount; ++i, p = p->next)
            h.push_back(p->data.height);
        return h;
    }
};

} // namespace

TEST(RangeEditing, EachLevelTakesItsHeightFromThePairsOfThePointsInTheRange)
{
    struct Case {
        const char* name;
        MtlRangeLevel level;
        int32_t expected;
    };
    // Lower pair (10, 20), upper (30, 25): the middle is (25 + 20) / 2.
    const Case cases[] = {
        {"lowest", MtlRangeLevel::Lowest, 10},
        {"highest", MtlRangeLevel::Highest, 30},
        {"middle", MtlRangeLevel::Middle, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Square s(0, 1);
        for (uint32_t i = 0; i < 4; ++i) {
            MtlPartingBorderElement& d = s.At(i)->data;
            d.lower[0] = 10, d.lower[1] = 20, d.upper[0] = 30, d.upper[1] = 25;
            d.height = 5;
        }
        SetRangeLevel(s.rig.surface, c.level);
        EXPECT_EQ(s.Heights(), (std::vector<int32_t>{c.expected, c.expected, 5, 5}));
    }
}

TEST(RangeEditing, AnOffsetReachesTheLinkedPointsAndTheWholeContourWhenTheEndsCoincide)
{
    Square s(1, 1);
    s.rig.surface.selection.wholeContour = true;
    // A second contour's point on the same element as the square's first follows it.
    MtlPartingBorderPoint* first = s.At(0);
    s.rig.surface.Border().AppendNewContour();
    MtlPartingBorderPoint* linked =
        s.rig.surface.Border().AppendPoint(MtlPartingBorder::NewPoint(first->data.pointElement, first->x, first->y));
    ASSERT_NE(linked, nullptr);
    OffsetRangeHeights(s.rig.surface, 7);
    EXPECT_EQ(s.Heights(), (std::vector<int32_t>{7, 7, 7, 7}));
    EXPECT_EQ(linked->data.height, 7);

    ClearRangeLinks(s.rig.surface);
    OffsetRangeHeights(s.rig.surface, -2);
    EXPECT_EQ(linked->data.height, 7) << "unlinked: the other point keeps its height";
    EXPECT_EQ(first->data.height, 5);
}

TEST(RangeEditing, InterpolationWalksTheMeasureFromStartToEnd)
{
    struct Case {
        const char* name;
        MtlRangeMeasure measure;
        std::vector<int32_t> expected;
    };
    // From (0, 0) at 0 to (10, 0) at 300 the long way round: (0, 10) and (10, 10) between.
    const Case cases[] = {
        {"by length", MtlRangeMeasure::Length, {0, 100, 200, 300}},
        {"by x", MtlRangeMeasure::X, {0, 0, 300, 300}},
        {"by y: the total is 0", MtlRangeMeasure::Y, {0, 5, 5, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Square s(0, 3);
        s.At(1)->data.height = s.At(2)->data.height = 5;
        s.At(3)->data.height = 300;
        InterpolateRangeHeights(s.rig.surface, c.measure);
        EXPECT_EQ(s.Heights(), c.expected);
    }
}

TEST(RangeEditing, RefiningAndMidpointsPutPointsOnlyInTheRangesSegments)
{
    {
        // 10 mm at 4 mm: points at 4 and 8 mm of the first segment only.
        Square s(0, 1);
        EXPECT_EQ(RefineRange(s.rig.surface, Mm(4)), 2u);
        ASSERT_EQ(s.contour->pointCount, 6u);
        EXPECT_DOUBLE_EQ(s.At(1)->y, Mm(4));
        EXPECT_DOUBLE_EQ(s.At(2)->y, Mm(8));
        EXPECT_EQ(s.At(1)->data.kind & BORDER_POINT_INSERTED, BORDER_POINT_INSERTED);
        EXPECT_EQ(RefineRange(s.rig.surface, 0), 0u);
        EXPECT_EQ(RefineRange(s.rig.surface, 1e-6), 0u) << "absurdly many points are refused";
    }
    {
        Square s(2, 2); // a single point
        EXPECT_EQ(RefineRange(s.rig.surface, Mm(1)), 0u);
        InsertRangeMidpoints(s.rig.surface);
        EXPECT_EQ(s.contour->pointCount, 4u);
    }
    {
        Square s(0, 2);
        s.At(2)->data.height = 100;
        InsertRangeMidpoints(s.rig.surface);
        ASSERT_EQ(s.contour->pointCount, 6u);
        EXPECT_DOUBLE_EQ(s.At(1)->y, Mm(5));
        EXPECT_DOUBLE_EQ(s.At(3)->x, Mm(5));
        EXPECT_EQ(s.At(3)->data.height, 50);
    }
}

TEST(RangeEditing, DetachingPutsACopyOnAnElementOfItsOwnAfterEachPoint)
{
    Square s(0, 1);
    s.At(0)->data.height = 40;
    DetachRangePoints(s.rig.surface, s.rig.root.PartingSurfaces().PointElements());
    ASSERT_EQ(s.contour->pointCount, 6u);
    for (uint32_t i : {0u, 2u}) {
        const MtlPartingBorderPoint* p = s.At(i);
        const MtlPartingBorderPoint* copy = s.At(i + 1);
        EXPECT_EQ(copy->data.kind, BORDER_POINT_DETACHED);
        EXPECT_EQ(copy->data.height, p->data.height);
        EXPECT_NE(copy->data.pointElement, p->data.pointElement);
        EXPECT_EQ(copy->data.pointElement->lower, p->data.pointElement->lower);
    }
    EXPECT_EQ(s.At(4)->data.kind, 0) << "the point after the range stays";
}

TEST(RangeEditing, SmoothingFlattensASpikeAndRefusesASinglePoint)
{
    Square s(0, 3);
    s.At(1)->data.height = 1000;
    EXPECT_TRUE(SmoothRangeHeights(s.rig.surface, 1.0));
    const std::vector<int32_t> h = s.Heights();
    EXPECT_LT(h[1], 1000);
    EXPECT_GT(h[0] + h[2], 0) << "the spike spreads to its neighbours";

    Square single(1, 1);
    single.At(1)->data.height = 1000;
    EXPECT_FALSE(SmoothRangeHeights(single.rig.surface, 1.0));
    EXPECT_FALSE(SmoothRangeHeights(s.rig.surface, 0));
    EXPECT_EQ(single.At(1)->data.height, 1000);
}

TEST(RangeEditing, ThinningTakesOutAnInsertedPointWhereBothFieldsCloseOverIt)
{
    SurfaceRig rig;
    // Clockwise: up the left side through N (0, 50), along the top, down the right side and
    // back along the bottom through M (50, 0); both were put in.
    MtlPartingBorderContour* c =
        rig.AddContour({{0, 0, 0}, {0, 50, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {50, 0, 0}});
    MtlPartingBorderPoint* n = c->head->next;
    MtlPartingBorderPoint* m = c->head->previous;
    n->data.kind = m->data.kind = BORDER_POINT_INSERTED;
    // In each half-field the part below the bottom is one mesh triangle fanned round M, and
    // one triangle left of N does not reach from N's one neighbour to the other.
    MStlTriangle part;
    for (M2dField* f : {&rig.lower, &rig.upper}) {
        const auto point = [f](int32_t x, int32_t y) { return f->FindOrAddPoint(x, y, 0, 0); };
        const auto add = [f, &part](uint32_t a, uint32_t b, uint32_t d) {
            const uint32_t t = f->AddTriangle(a, b, d);
            M2dFieldZData z;
            for (int k = 0; k < 3; ++k)
                z.z[k] = -int32_t(f->Point(f->Triangle(t).corners[k]).GetY()); // deeper downwards
            z.source = &part;
            f->Triangle(t).zdata.Insert(z);
        };
        const uint32_t below = point(50, -50);
        add(point(50, 0), point(100, 0), below);
        add(point(50, 0), below, point(0, 0));
        add(point(0, 50), point(-50, 50), point(0, 100));
    }
    rig.surface.selection.start = rig.surface.selection.end = {&rig.surface, c, m};
    rig.surface.selection.wholeContour = true;
    EXPECT_EQ(ThinRange(rig.surface), 1u);
    EXPECT_EQ(c->pointCount, 5u);
    EXPECT_EQ(c->head->previous->x, 100); // M is gone, N stays
    EXPECT_EQ(c->head->next, n);
    EXPECT_EQ(rig.surface.selection.start.point, c->head); // moved on from M
    for (M2dField* f : {&rig.lower, &rig.upper}) {
        EXPECT_EQ(f->GetTriangleCount(), 2u);
        EXPECT_TRUE(f->Point(f->FindOrAddPoint(50, 0, 0, 0)).triangles.empty());
    }
}
