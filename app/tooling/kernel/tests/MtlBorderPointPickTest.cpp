// Clicks on a parting line: which point they take or insert and the height they give it.
#include <gtest/gtest.h>

#include <cmath>

#include "FillFixtures.h"
#include "common/MInternalUnits.h"
#include "tooling/kernel/calculation/MtlBorderPointPick.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"

using fillfixtures::SurfaceRig;

namespace {

int32_t Mm(double mm) { return int32_t(std::lround(mm * StdBase::MInternalUnits::Get())); }

} // namespace

TEST(BorderPointPick, AClickTakesTheNearEndOrInsertsAPointWithinTheRadiusOnly)
{
    struct Case {
        const char* name;
        double x, y; // millimetres
        bool newElement;
        bool found;
        uint32_t points; // afterwards
        double atX, atY; // where the point taken lies
    };
    // The square (0, 0)-(10, 10) mm runs (0, 0) -> (0, 10) -> (10, 10) -> (10, 0).
    const Case cases[] = {
        {"inside a segment", 0.5, 4, false, true, 5, 0, 4},
        {"0.04 mm from an end", 0, 9.96, false, true, 4, 0, 10},
        {"a new element at the end", 0, 9.96, true, true, 5, 0, 10},
        {"beyond the radius", 5, 5, false, false, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceRig rig;
        MtlPartingBorderContour* contour = rig.AddSquare(0, 0, Mm(10), Mm(10), false, 0, 100);
        const size_t elements = rig.root.PartingSurfaces().PointElements().size();
        contour->head->data.tag = 77;
        MtlPartingBorderPoint* p =
            PickBorderPointAndSetHeight(rig.surface, Mm(c.x), Mm(c.y), 250, c.newElement, Mm(1));
        ASSERT_EQ(p != nullptr, c.found);
        EXPECT_EQ(contour->pointCount, c.points);
        if (!p)
            continue;
        EXPECT_DOUBLE_EQ(p->x, Mm(c.atX));
        EXPECT_DOUBLE_EQ(p->y, Mm(c.atY));
        EXPECT_EQ(p->data.height, 250);
        const bool inserted = c.points == 5;
        EXPECT_EQ((p->data.kind & BORDER_POINT_INSERTED) != 0, inserted);
        EXPECT_EQ(rig.root.PartingSurfaces().PointElements().size(), elements + (inserted ? 1 : 0));
        if (c.newElement) {
            // It stands on the end's own field points, on an element of its own, with the tag
            // of the point it follows.
            const MtlPartingBorderPoint* end = MtlPartingBorderContour::Next(p);
            EXPECT_EQ(p->data.pointElement->lower, end->data.pointElement->lower);
            EXPECT_NE(p->data.pointElement, end->data.pointElement);
            EXPECT_EQ(p->data.tag, 77u);
            EXPECT_EQ(end->data.height, 100);
        }
    }
}

TEST(BorderPointPick, AnInsertedPointSplitsTheSideFieldsAndItsTwinFollowsWithItsOwnHeights)
{
    SurfaceRig rig;
    MtlPartingBorderContour* outer = rig.AddSquare(0, 0, Mm(10), Mm(10), false, 0, 0);
    // A second contour running the first one's left side backwards: its twin there.
    MtlPartingBorderContour* other =
        rig.AddContour({{0, Mm(10), 400}, {0, 0, 200}, {-Mm(5), Mm(5), 0}});
    MtlPartingBorderPoint* a = outer->head; // (0, 0) -> (0, 10)
    ASSERT_NE(a->data.twin, nullptr);
    a->data.height = 0;
    MtlPartingBorderContour::Next(a)->data.height = 100;
    MtlPartingBorderPoint* p = InsertBorderPoint(rig.surface, a, 0.25, BORDER_POINT_INSERTED, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->data.height, 25);
    EXPECT_EQ(other->pointCount, 4u);
    // The twin's copy lies at the same place, its heights along the twin's own segment.
    const MtlPartingBorderPoint* copy = MtlPartingBorderContour::Next(other->head);
    EXPECT_EQ(copy->data.pointElement, p->data.pointElement);
    EXPECT_DOUBLE_EQ(copy->y, Mm(2.5));
    EXPECT_EQ(copy->data.height, 250);
    EXPECT_EQ(copy->data.kind & BORDER_POINT_INSERTED, BORDER_POINT_INSERTED);
    // Both halves of the split segment keep their twins.
    EXPECT_EQ(a->data.twin, copy);
    EXPECT_EQ(p->data.twin, other->head);
    // Both half-fields have a point there.
    EXPECT_NE(p->data.pointElement->lower, MPartingBorderPointElement::NONE);
    EXPECT_NE(p->data.pointElement->upper, MPartingBorderPointElement::NONE);
}

TEST(BorderPointPick, TheListTakesTheFirstSurfaceWhoseLineIsNearAndNeverANewElement)
{
    SurfaceRig rig;
    rig.AddSquare(0, 0, Mm(10), Mm(10), false, 0, 0);
    MtlPartingSurface& second = rig.root.PartingSurfaces().Append();
    MtlPartingBorderContour* far = second.Border().AppendNewContour();
    MPartingBorderPointElements& elements = rig.root.PartingSurfaces().PointElements();
    for (auto [x, y] : {std::pair{20, 0}, {20, 10}, {30, 10}})
        second.Border().AppendPoint(MtlPartingBorder::NewPoint(elements.Free(), Mm(x), Mm(y)));
    MtlPartingSurface* picked = nullptr;
    MtlPartingBorderPoint* p =
        PickBorderPointAndSetHeight(rig.root.PartingSurfaces(), Mm(20), Mm(9.98), -40, Mm(1), &picked);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(picked, &second);
    EXPECT_EQ(far->pointCount, 3u);
    EXPECT_EQ(p->data.height, -40);
    EXPECT_EQ(PickBorderPointAndSetHeight(rig.root.PartingSurfaces(), Mm(50), Mm(50), 0, Mm(1), &picked), nullptr);
}
