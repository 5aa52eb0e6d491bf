// The mould box outline and its contour in a field.
#include <gtest/gtest.h>
#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/field2d/M2dFieldBox.h"

namespace {

// The box lies unevenly about the origin, 300000 wide and 200000 high, so that swapped axes or
// lost signs show up in the outline.
M2dFieldBox Box(uint8_t shape, int32_t cut)
{
    M2dFieldBox b;
    b.minX = -100000;
    b.maxX = 200000;
    b.minY = -50000;
    b.maxY = 150000;
    b.shape = shape;
    b.cutX = b.cutY = cut;
    b.tolerance = int32_t(StdBase::MInternalUnits::Get() * 0.1);
    return b;
}

} // namespace

TEST(M2dFieldBox, OutlinePointsByShape)
{
    const int32_t fiveMm = int32_t(StdBase::MInternalUnits::Get() * 5);
    struct Case {
        const char* name;
        uint8_t shape;
        int32_t cut;
        size_t points;
    };
    // A cut replaces each corner by two points, 4 * 2 = 8, and a cut of 0 leaves the plain four. A
    // rounded corner of 16 segments has 17 points, 68 in all. A cylinder without a radius has no
    // outline.
    const Case cases[] = {
        {"box", MOULD_BOX, fiveMm, 4},
        {"cut corners", MOULD_CUT_BOX, fiveMm, 8},
        {"cut corners of nothing", MOULD_CUT_BOX, 0, 4},
        {"rounded", MOULD_ROUNDED_BOX, fiveMm, 4 * 17},
        {"rounded without radius", MOULD_ROUNDED_BOX, 0, 4},
        {"cylinder without radius", MOULD_CYLINDER, 0, 0},
        {"cylinder", MOULD_CYLINDER, fiveMm, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M2dFieldBox b = Box(c.shape, c.cut);
        ComputeBoxOutline(b);
        EXPECT_EQ(b.outline.size(), c.points);
        if (c.shape == MOULD_ROUNDED_BOX && c.cut)
            EXPECT_EQ(b.segments, 16);
        for (const M2dOutlinePoint& p : b.outline) {
            EXPECT_GE(p.x, b.minX);
            EXPECT_LE(p.x, b.maxX);
            EXPECT_GE(p.y, b.minY);
            EXPECT_LE(p.y, b.maxY);
        }
        // Clockwise with y upwards: a negative shoelace sum.
        double area = 0;
        for (size_t i = 0; i < b.outline.size(); ++i) {
            const M2dOutlinePoint& p = b.outline[i];
            const M2dOutlinePoint& q = b.outline[(i + 1) % b.outline.size()];
            // One factor is made double first, as 200000 * 150000 = 3e10 would not fit 32 bits.
            // The plain box sums to -1.2e11, minus twice its area.
            area += double(p.x) * q.y - double(q.x) * p.y;
        }
        // An empty outline sums to 0 and would fail the test for a negative area.
        if (!b.outline.empty())
            EXPECT_LT(area, 0);
    }
    // The box's own corners in their order.
    M2dFieldBox b = Box(MOULD_BOX, 0);
    ComputeBoxOutline(b);
    const std::vector<M2dOutlinePoint> expected = {{-100000, -50000},
                                                   {-100000, 150000},
                                                   {200000, 150000},
                                                   {200000, -50000}};
    EXPECT_EQ(b.outline, expected);
}

TEST(M2dFieldBox, CopyAndCompare)
{
    M2dFieldBox a = Box(MOULD_CUT_BOX, 1000), b;
    a.minZ = -7;
    // The outline of a is never computed here, so the eight points found in b come from CopyBox,
    // and BoxEquals must hold although a has none.
    CopyBox(b, a);
    EXPECT_TRUE(BoxEquals(a, b));
    EXPECT_EQ(b.outline.size(), 8u);
    b.minZ = 0;
    EXPECT_FALSE(BoxEquals(a, b));
    // Only the root answers with a box; the lower half-field reports that it has none.
    M2dField root, child(&root, FIELD_KIND_LOWER);
    M2dFieldBox got;
    EXPECT_TRUE(GetMouldBox(root, got));
    EXPECT_FALSE(GetMouldBox(child, got));
}

TEST(M2dFieldBox, TheBoxContourStandsOnFixedDoublePoints)
{
    M2dField f;
    *f.GetBox() = Box(MOULD_CUT_BOX, 1000);
    // The outline has to exist before AddBoxContour, which puts one contour point on each of its
    // eight points.
    ComputeBoxOutline(*f.GetBox());
    MtlSingleBorderContour* c = AddBoxContour(f);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(f.GetBorder().contourCount, 1u);
    EXPECT_EQ(c->pointCount, 8u);
    EXPECT_EQ(f.GetPointCount(), 8u);
    const MtlSingleBorderPoint* p = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next) {
        const M2dFieldPoint& q = f.Point(p->data.fieldPoint);
        // A denominator of 0 marks a point held as doubles, not as a fraction.
        EXPECT_EQ(q.denominator, 0);
        EXPECT_EQ(q.GetClass(), FIELD_POINT_RIM);
        EXPECT_EQ(q.GetX(), p->x);
        EXPECT_EQ(q.GetY(), p->y);
        EXPECT_EQ(p->data.height, MtlSinglePartingBorderElement::NO_HEIGHT);
    }
    // Made again on the same contour: emptied first, the same points found.
    MakeBoxContour(c, *f.GetBox(), f);
    // An unchanged field count shows that the points were found by value; new ones would have made
    // it 16.
    EXPECT_EQ(c->pointCount, 8u);
    EXPECT_EQ(f.GetPointCount(), 8u);
    M2dField child(&f, FIELD_KIND_LOWER);
    EXPECT_EQ(AddBoxContour(child), nullptr);
}
