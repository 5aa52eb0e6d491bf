#include <gtest/gtest.h>
#include <utility>
#include "FillFixtures.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"

using fillfixtures::SurfaceRig;

namespace {

// A triangle of its own in a side, to see whether the side was touched.
void PutMarker(MtlSinglePartingSurface& side)
{
    M2dFieldTriangle t;
    t.corners[1] = 1;
    t.corners[2] = 2;
    side.Triangles().push_back(std::move(t));
}

// The side's own contour of the square (0, 0)-(10, 10) on its field's points.
void GiveSideTheSquare(MtlSinglePartingSurface& side, const M2dField& f)
{
    MtlSingleBorderContour c;
    for (auto [x, y] : {std::pair{0, 0}, {0, 10}, {10, 10}, {10, 0}})
        c.AddPoint({f.FindPoint(x, y), MtlSinglePartingBorderElement::NO_HEIGHT}, x, y);
    side.AppendContour(f, c);
}

} // namespace

TEST(FillDispatch, RefillRequestsFollowAutoFill)
{
    SurfaceRig rig;
    rig.AddSquare(0, 0, 10, 10, false, 0, 40);
    rig.surface.fillType = FILL_TYPE_Z;
    rig.root.SetAutoFill(false);
    PutMarker(*rig.surface.lowerSide);
    EXPECT_FALSE(FillSurface(rig.surface, true));
    EXPECT_EQ(rig.surface.appliedFillType, FILL_TYPE_NONE);
    EXPECT_EQ(rig.LowerCount(), 0u);
    EXPECT_EQ(rig.UpperCount(), 0u);
    // Asked for explicitly, the fill runs all the same.
    EXPECT_TRUE(FillSurface(rig.surface, false));
    EXPECT_EQ(rig.surface.appliedFillType, FILL_TYPE_Z);
    EXPECT_EQ(rig.LowerCount(), 2u);
    // Changing the type of a filled surface refills it when asked.
    EXPECT_TRUE(SetSurfaceFillType(rig.surface, FILL_TYPE_Y, true));
    EXPECT_EQ(rig.surface.appliedFillType, FILL_TYPE_Y);
    EXPECT_EQ(rig.LowerCount(), 2u);
}

TEST(FillDispatch, UnjoinedSurfacesKeepTheirSidesButRecordTheType)
{
    for (const int32_t type : {0, 1, 2, 3, 7, 8, 9, 10}) {
        SurfaceRig rig;
        rig.AddSquare(0, 0, 10, 10, false, 0, 40);
        rig.surface.joined = false;
        rig.surface.fillType = type;
        PutMarker(*rig.surface.lowerSide);
        EXPECT_TRUE(FillSurface(rig.surface, true)) << type;
        EXPECT_EQ(rig.surface.appliedFillType, type) << type;
        EXPECT_EQ(rig.LowerCount(), 1u) << type;
    }
}

TEST(FillDispatch, TypesAndThePlanesTheyUse)
{
    const struct {
        int32_t type;
        bool joined;
        bool result;
        int32_t applied;
        double level; // of the stored plane afterwards
        size_t lowerTriangles;
    } cases[] = {
        {4, true, true, 4, 3, 2},    {5, true, true, 5, -20, 2},
        {6, true, true, 6, 30, 2},   {4, false, true, 4, 3, 2}, // each side flat-filled on its own
        {2, true, true, 2, 3, 2},    {8, true, true, 8, 3, 2},
        {10, true, true, 10, 3, 2},  {7, true, true, 7, 3, 2}, // one grid cell
        {11, true, false, -1, 3, 1}, {-1, true, false, -1, 3, 1},
    };
    for (const auto& tc : cases) {
        SurfaceRig rig;
        rig.AddSquare(0, 0, 10, 10, false, 0, 40);
        for (auto [side, f] :
             {std::pair{rig.surface.lowerSide, &rig.lower}, std::pair{rig.surface.upperSide, &rig.upper}})
            GiveSideTheSquare(*side, *f);
        rig.surface.joined = tc.joined;
        rig.surface.gap = 2;
        rig.surface.SetHorizontalPlane(3, false);
        rig.surface.lowerMinZ = -20;
        rig.surface.upperMaxZ = 30;
        rig.surface.fillType = tc.type;
        PutMarker(*rig.surface.lowerSide);
        EXPECT_EQ(FillSurface(rig.surface, true), tc.result) << tc.type;
        EXPECT_EQ(rig.surface.appliedFillType, tc.applied) << tc.type;
        EXPECT_EQ(rig.surface.plane[3], tc.level) << tc.type;
        EXPECT_EQ(rig.LowerCount(), tc.lowerTriangles) << tc.type;
        if (tc.applied >= 4 && tc.applied <= 6 && tc.joined) {
            // Laid on the plane, half the gap below and above.
            for (const M2dFieldTriangle& t : rig.surface.lowerSide->Triangles())
                EXPECT_EQ(t.zdata[0].z[0], int32_t(tc.level) - 1) << tc.type;
            for (const M2dFieldTriangle& t : rig.surface.upperSide->Triangles())
                EXPECT_EQ(t.zdata[0].z[2], int32_t(tc.level) + 1) << tc.type;
        }
    }
    // The lowest height stays the plane when the surface goes back to type 4.
    SurfaceRig rig;
    rig.AddSquare(0, 0, 10, 10, false, 0, 40);
    rig.surface.lowerMinZ = -20;
    SetSurfaceFillType(rig.surface, FILL_TYPE_HORIZONTAL_LOWEST, true);
    SetSurfaceFillType(rig.surface, FILL_TYPE_HORIZONTAL, true);
    EXPECT_EQ(rig.surface.plane[3], -20);
    EXPECT_EQ(rig.surface.appliedFillType, FILL_TYPE_HORIZONTAL);
}
