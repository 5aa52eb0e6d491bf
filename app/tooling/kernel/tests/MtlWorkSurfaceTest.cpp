/*
 * Builds work borders from lists of points and checks where the points end up. When both half
 * fields exist before the build, the border's points stand on them and the list is in pair mode.
 * Without them the points stay free until a commit finds the fields. Each test makes its own root
 * field, and the order of field creation, build and commit decides what it sees.
 */
#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include "tooling/kernel/fill/MtlWorkSurface.h"

namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;
// Counter-clockwise, the first point again at the end.
const Points kSquareBack = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};

// Walks by pointCount and not by looking for an end in the links, so the copy has exactly as many
// places as the contour claims.
Points Places(const MtlPartingBorderContour& c)
{
    Points out;
    const MtlPartingBorderPoint* p = c.head;
    for (uint32_t i = 0; i < c.pointCount; ++i, p = MtlPartingBorderContour::Next(p))
        out.emplace_back(int32_t(p->x), int32_t(p->y));
    return out;
}

} // namespace

TEST(WorkSurface, PointsOnTheHalfFieldsAndTheFirstAgainCloses)
{
    M2dField root;
    // Both half fields must be there before the build, since that is what lets the points be
    // placed on them at once.
    M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
    M2dField& upper = root.EnsureChild(FIELD_KIND_UPPER);
    MtlPartingSurfaceList& list = root.PartingSurfaces();
    BuildWorkBorder(list, kSquareBack);
    const MtlPartingBorder& b = list.WorkSurface().Border();
    ASSERT_EQ(b.contourCount, 1u);
    // Five places went in and four are held: the repeated first point only closes the contour.
    EXPECT_EQ(Places(*b.head), Points(kSquareBack.begin(), kSquareBack.end() - 1));
    EXPECT_TRUE(list.pairMode);
    const MtlPartingBorderPoint* p = b.head->head;
    for (uint32_t i = 0; i < 4; ++i, p = MtlPartingBorderContour::Next(p)) {
        // The element's lower and upper values index the points of the two half fields, so each
        // corner is looked up in both.
        EXPECT_EQ(lower.Point(p->data.pointElement->lower).GetX(), p->x);
        EXPECT_EQ(upper.Point(p->data.pointElement->upper).GetY(), p->y);
    }
    // Committing a border that stands on field points changes nothing.
    CommitWorkBorder(list);
    EXPECT_EQ(list.WorkSurface().Border().head->head, b.head->head);
}

TEST(WorkSurface, FreePointsAreCommittedOntoTheHalfFields)
{
    M2dField root;
    MtlPartingSurfaceList& list = root.PartingSurfaces();
    // No half field exists yet, so the points have nowhere to stand and pair mode stays off.
    BuildWorkBorder(list, {{0, 0}, {10, 0}, {10, 10}});
    EXPECT_FALSE(list.pairMode);
    const MtlPartingBorder& b = list.WorkSurface().Border();
    ASSERT_EQ(b.head->pointCount, 3u);
    // Each free point went in at the end and became the first.
    EXPECT_EQ(Places(*b.head), (Points{{10, 10}, {10, 0}, {0, 0}}));
    EXPECT_EQ(b.head->head->data.pointElement->lower, MPartingBorderPointElement::NONE);
    M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
    root.EnsureChild(FIELD_KIND_UPPER);
    CommitWorkBorder(list);
    EXPECT_TRUE(list.pairMode);
    ASSERT_EQ(b.contourCount, 1u);
    EXPECT_EQ(Places(*b.head), (Points{{10, 10}, {10, 0}, {0, 0}}));
    const MPartingBorderPointElement* e = b.head->head->data.pointElement;
    // Stops the test here if the commit left the point free, because NONE is no index for the
    // lookup below.
    ASSERT_NE(e->lower, MPartingBorderPointElement::NONE);
    EXPECT_EQ(lower.Point(e->lower).GetX(), 10);
}

TEST(WorkSurface, PreparedSidesLieOnTheBoxFloorAndLid)
{
    M2dField root;
    root.EnsureChild(FIELD_KIND_LOWER);
    root.EnsureChild(FIELD_KIND_UPPER);
    // The two heights differ in sign and size, so sides on the wrong plane would show.
    root.GetBox()->minZ = -50;
    root.GetBox()->maxZ = 80;
    MtlPartingSurfaceList& list = root.PartingSurfaces();
    BuildWorkBorder(list, kSquareBack);
    PrepareWorkSurface(list);
    MtlPartingSurface& work = list.WorkSurface();
    ASSERT_TRUE(work.lowerSide && work.upperSide);
    EXPECT_EQ(work.lowerSide, &root.GetChild(FIELD_KIND_LOWER)->WorkSide());
    EXPECT_EQ(work.lowerSide->GetSurface(), &work);
    for (const auto& [side, z, facing] : {std::tuple{work.lowerSide, -50, 1}, std::tuple{work.upperSide, 80, 0}}) {
        // A square with four corners and no holes fills with two triangles.
        ASSERT_EQ(side->Triangles().size(), 2u);
        for (const M2dFieldTriangle& t : side->Triangles()) {
            EXPECT_EQ(t.zdata[0].z[0], z);
            EXPECT_EQ(t.zdata[0].z[2], z);
            EXPECT_EQ(t.zdata[0].facing, facing);
        }
    }
    EXPECT_EQ(work.appliedFillType, 4);
    // The border runs as it was given.
    EXPECT_EQ(Places(*work.Border().head), Points(kSquareBack.begin(), kSquareBack.end() - 1));
}
