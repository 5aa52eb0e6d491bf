/*
 * Checks the solids and outlines built for a support surface: the gap solid under it, the volume
 * lines that solid is cut from, outlines read from chains of planes, cone items and thickened
 * walls. The fixture stands a support on a box mesh, and Bottom makes a surface of the box's lower
 * face at height 50000. The tests set parameters on that surface, call one building step and
 * inspect what it leaves in the surface's meshes, layers or plane profiles. Coordinates are
 * integers, 10000 to the millimetre.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/SupportCone.h"
#include "support/SupportPlane.h"
#include "support/meshes/SurfaceSolids.h"
#include "support/surface/SurfaceRegions.h"
#include "SupportTestSupport.h"

namespace {

using supporttest::DownFacing;
using supporttest::IsClosed;
using supporttest::MakeBox;
using supporttest::Triangles;

// A square of half side h round the origin, clockwise seen from above.
void AddSquare(CONTOUR_LAYER& layer, int32_t h)
{
    CONTOUR* c = AppendContour(&layer, 4, true);
    const CONTOUR_POINT p[4] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
    std::copy(p, p + 4, c->points);
    c->outer = 1;
    // The points were written straight into the contour, so the layer's bounds have to be brought
    // up to date by hand.
    UpdateContourLayerBounds(&layer);
}

std::set<int32_t> Heights(MStlBase& mesh)
{
    std::set<int32_t> out;
    for (MStlTriangle* t : Triangles(mesh))
        for (MStlPoint* p : t->points)
            out.insert(p->z);
    return out;
}

// Shoelace sum, positive for anticlockwise contours; a square from AddSquare comes out as -4 * h *
// h. The products are taken in double because 100000 * 100000 does not fit in 32 bits. The index
// wraps, so the closing edge counts too.
double SignedArea(const CONTOUR& c)
{
    double a = 0;
    for (int32_t i = 0; i < c.count; ++i) {
        const CONTOUR_POINT& p = c.points[i];
        const CONTOUR_POINT& q = c.points[(i + 1) % c.count];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a / 2;
}

// The 10 mm box standing from 5 mm to 15 mm over the platform at 1 mm, its bottom face a
// support surface.
class SurfaceSolids : public ::testing::Test {
protected:
    SurfaceSolids() : mesh(MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support) {}
    ~SurfaceSolids() override { ShutdownSupports(); }

    MSupportSurface* Bottom(int32_t type)
    {
        MSupportSurface* s = support->NewSurface(type);
        s->triangles = DownFacing(*mesh);
        // Comes after the triangles are assigned, since the box has to enclose them.
        s->ComputeBox();
        return s;
    }

    // Must stay declared before support, which is created from it in the initializer list. It also
    // outlives the destructor's body, so the supports are shut down while the mesh still exists.
    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
};

TEST_F(SurfaceSolids, TheGapSolidKeepsItsGapsAndLeansOnlyWhereItMay)
{
    SupportContourLayer region;
    AddSquare(region.layer, 40000);
    // Upper gap 0.5 mm under the bottom face at 5 mm, down to the platform at 1 mm.
    MSupportSurface* s = Bottom(0);
    // The 5000 is the upper gap: the solid ends at 50000 - 5000 = 45000 and starts at the platform
    // at 10000, which makes it 35000 high.
    s->MakeGapSolid(region.layer, 0, 5000, 0);
    ASSERT_NE(s->meshes.volumeItem, nullptr);
    MStlBase& block = *s->meshes.volumeItem->raw;
    // The 80 mm square from 1 mm up to 0.5 mm under the face.
    const __int128 sixVolume = __int128(6) * 80000 * 80000 * 35000;
    // The volume is compared as six times its value, which stays a whole number for integer
    // corners and so can be exact.
    supporttest::ExpectSolid(block, sixVolume);
    EXPECT_EQ(block.GetBoundingBoxMaxZ(), 45000.0);
    EXPECT_EQ(block.GetBoundingBoxMinZ(), 10000.0);
    EXPECT_EQ(block.GetBoundingBoxMaxX(), 40000.0);

    // An angulation leaning by its angles (no shift or draft given) keeps the cut and bends
    // it; a type 15 surface's solid stays upright.
    for (int32_t type : {0, 15}) {
        // A new surface per type, so a solid left over from the previous round cannot satisfy the
        // checks.
        MSupportSurface* a = Bottom(type);
        a->parameters.angulation.Enabled = true;
        a->angulation.Active = true;
        a->angulation.Top = 40000;
        a->angulation.Bottom = 20000;
        a->angulation.ReferenceHeight = 50000;
        // Goes into the transformation alone; ShiftX in the parameters stays unset, which is what
        // separates this case from the closed prism tested further down.
        a->angulation.Shift[0] = 10000;
        a->MakeGapSolid(region.layer, 0, 5000, 0);
        ASSERT_NE(a->meshes.volumeItem, nullptr) << type;
        MStlBase& m = *a->meshes.volumeItem->raw;
        EXPECT_EQ(m.GetBoundingBoxMaxZ(), 45000.0) << type;
        // The lean is complete at Bottom and below it, so the foot at 10000 moves by the whole
        // shift: 40000 + 10000 = 50000.
        EXPECT_EQ(m.GetBoundingBoxMaxX(), type == 15 ? 40000.0 : 50000.0) << type;
    }
}

TEST_F(SurfaceSolids, TheGapSolidLeavesThePartsMarkingAsItWas)
{
    // The user's selection: the top faces, none of the surface's.
    IStlMarkTriangles& marking = mesh->GetMarking();
    std::vector<MStlTriangle*> top;
    for (MStlTriangle* t : Triangles(*mesh))
        if (t->normal[2] > 0.5) {
            marking.Mark(t);
            top.push_back(t);
        }
    ASSERT_FALSE(top.empty());
    MSupportSurface* s = Bottom(0);
    SupportContourLayer region;
    AddSquare(region.layer, 40000);
    s->MakeGapSolid(region.layer, 0, 5000, 0);
    ASSERT_NE(s->meshes.volumeItem, nullptr);
    for (MStlTriangle* t : Triangles(*mesh))
        EXPECT_EQ(marking.IsMarked(t), std::find(top.begin(), top.end(), t) != top.end());
}

TEST_F(SurfaceSolids, AShiftedAngulationBuildsTheClosedPrism)
{
    SupportContourLayer region;
    AddSquare(region.layer, 40000);
    struct Case {
        double bottom;
        std::set<int32_t> heights;
        // The shift grows from nothing at Top to its full 10000 at Bottom. With Bottom at 20000
        // the foot at 10000 lies below the zone and moves fully, to 50000. With Bottom at 0 it is
        // three quarters of the way down, (40000 - 10000) / 40000, and moves by 7500 to 47500.
        double footX; // the foot sheared as far as the zone reaches at its lowest
    };
    // The transformation's bottom below the platform: no wall under the sheared one.
    const Case cases[] = {{20000, {10000, 20000, 40000, 50000}, 50000}, {0, {10000, 40000, 50000}, 47500}};
    for (const Case& c : cases) {
        MSupportSurface* s = Bottom(0);
        s->parameters.angulation.Enabled = true;
        // With a shift given in the parameters the solid is built as a prism up to the face at
        // 50000, and the upper gap passed below does not shorten it.
        s->parameters.angulation.ShiftX = 10000;
        s->angulation.Active = true;
        s->angulation.Top = 40000;
        s->angulation.Bottom = c.bottom;
        s->angulation.ReferenceHeight = 50000;
        s->angulation.Shift[0] = 10000;
        s->MakeGapSolid(region.layer, 0, 5000, 0);
        ASSERT_NE(s->meshes.volumeItem, nullptr);
        MStlBase& prism = *s->meshes.volumeItem->raw;
        // Sheared, not stretched: the volume of the upright square from 1 mm to 5 mm.
        SCOPED_TRACE(c.bottom);
        // Shearing just slides the horizontal slices sideways, so the volume is that of the
        // upright square, 40000 high.
        supporttest::ExpectSolid(prism, __int128(6) * 80000 * 80000 * 40000);
        EXPECT_EQ(Heights(prism), c.heights) << c.bottom;
        EXPECT_EQ(prism.GetBoundingBoxMaxX(), c.footX) << c.bottom;
    }
}

TEST_F(SurfaceSolids, VolumeLinesAndTheGapVolumeOfARebuild)
{
    MSupportSurface* s = Bottom(0);
    s->parameters.gap.Enabled = true;
    s->parameters.gap.UpperGap = 5000;
    s->parameters.gap.InnerGap = 0;
    // Also makes region 3, which is read below without having been asked for.
    s->ComputeVolumeLines();
    MIntBorder lines, region;
    ContourLayerToBorder(lines, &s->volumeLines.layer);
    ContourLayerToBorder(region, &s->regions[3].contours.layer);
    ASSERT_GT(BorderArea(region), 0.0);
    // With no plane on the surface and no inner gap, nothing is taken out, so the areas must match
    // exactly.
    EXPECT_EQ(BorderArea(lines), BorderArea(region));

    // A plane across the middle takes a strip twice the inner gap wide out of the lines.
    const double width = double(s->regions[3].contours.layer.maxX - s->regions[3].contours.layer.minX);
    // Runs from -60000 to 60000, past the box on both sides, so the strip cuts right through and
    // leaves two contours.
    supporttest::AddPlane(*s, 1, -60000, 0, 120000, 0);
    s->parameters.gap.InnerGap = 2000;
    s->ComputeVolumeLines();
    MIntBorder split;
    ContourLayerToBorder(split, &s->volumeLines.layer);
    // The inner gap of 2000 applies on both sides of the plane, which gives a strip 4000 wide. The
    // tolerance is one percent of that strip, not of the whole region.
    EXPECT_NEAR(BorderArea(split), BorderArea(region) - 4000 * width, 4000 * width * 0.01);
    EXPECT_EQ(s->volumeLines.layer.count, 2);

    s->BuildGapVolume();
    ASSERT_NE(s->meshes.volumeItem, nullptr);
    EXPECT_EQ(s->meshes.volumeItem->raw->GetBoundingBoxMaxZ(), 45000.0);
    s->parameters.gap.Enabled = false;
    // Building with the gap switched off removes the earlier solid and its lines instead of
    // leaving them stale.
    s->BuildGapVolume();
    EXPECT_EQ(s->meshes.volumeItem, nullptr);
    EXPECT_EQ(s->volumeLines.layer.count, 0);
}

TEST_F(SurfaceSolids, EachGapVolumeBuildDrawsTheOutlineAgain)
{
    MSupportSurface* s = Bottom(0);
    s->parameters.gap.Enabled = true;
    s->parameters.gap.UpperGap = 5000;
    s->BuildGapVolume();
    ASSERT_EQ(s->volumeLines.layer.count, 1);
    // A plane across and an inner gap split the outline; the next build cuts under the split.
    supporttest::AddPlane(*s, 1, -60000, 0, 120000, 0);
    s->parameters.gap.InnerGap = 2000;
    // No call to ComputeVolumeLines in between: the build itself has to notice the new plane and
    // gap.
    s->BuildGapVolume();
    EXPECT_EQ(s->volumeLines.layer.count, 2);
}

TEST(CapContours, OnlyOpenContoursAtTheHeightAreClosed)
{
    auto box = MakeBox();
    for (MStlTriangle* t : Triangles(*box))
        if (t->normal[2] > 0.5)
            box->RemoveTriangle(t);
    box->RemoveUnusedPointsAndUpdate(false);
    // The box reaches from 50000 to 150000, so its open rim lies at 150000; at 140000 there is
    // wall but no open contour, and nothing is closed.
    EXPECT_EQ(CapContoursAtHeight(*box, 140000), 0);
    EXPECT_FALSE(IsClosed(*box));
    EXPECT_EQ(CapContoursAtHeight(*box, 150000), 1);
    EXPECT_TRUE(IsClosed(*box));
}

TEST_F(SurfaceSolids, TheVolumeOutlineRunsAnticlockwisePerChain)
{
    MSupportSurface* s = Bottom(13);
    // A clockwise chain of four, then a chain head followed by no continuation.
    const int32_t x[] = {-50000, -50000, 50000, 50000}, y[] = {-50000, 50000, 50000, -50000};
    // Type 28 starts a chain and 29 continues it. Each plane runs to the next corner, and the
    // modulus brings the fourth back to the first.
    for (int i = 0; i < 4; ++i)
        supporttest::AddPlane(*s, i == 0 ? 28 : 29, x[i], y[i], x[(i + 1) % 4] - x[i], y[(i + 1) % 4] - y[i]);
    supporttest::AddPlane(*s, 28, 70000, 0, 10000, 0);
    s->ReadVolumeOutline();
    ASSERT_EQ(s->volumeContours.layer.count, 2);
    // Later chains stand in front.
    const CONTOUR* single = s->volumeContours.layer.head;
    // A plane contributes its start point, so a chain of one gives a contour of one point.
    EXPECT_EQ(single->count, 1);
    const CONTOUR* square = single->next;
    ASSERT_EQ(square->count, 4);
    // The chain was laid clockwise, so a positive area shows that the outline was turned round.
    EXPECT_GT(SignedArea(*square), 0.0);
}

TEST_F(SurfaceSolids, ConeItemsAndTheSurfaceCopy)
{
    MSupportSurface* s = Bottom(14);
    support->platformHeight = 2000;
    SupportCone cone;
    cone.tip[2] = 50000;
    cone.base[2] = 2000;
    cone.tipRadius = 3000;
    cone.baseRadius = 6000;
    for (bool preview : {false, true}) {
        cone.preview = preview;
        SupportStlItem* item = s->AddConeItem(cone);
        ASSERT_EQ(s->meshes.items.back().get(), item);
        EXPECT_EQ(item->baseHeight, 2000);
        ASSERT_NE(item->raw, nullptr);
        // A preview cone still gets an item with a mesh, but the mesh stays empty.
        EXPECT_EQ(item->raw->CountTriangles() > 0, !preview);
    }
    EXPECT_EQ(s->meshes.items.size(), 2u);

    MStlBase copy;
    s->CopyTrianglesTo(copy);
    ASSERT_EQ(copy.CountTriangles(), s->triangles.size());
    const std::vector<MStlTriangle*> copied = Triangles(copy);
    // Compared index by index, so the copy must keep the order of the surface's triangles and of
    // their corners.
    for (size_t i = 0; i < copied.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(copied[i]->points[k]->x, s->triangles[i]->points[k]->x);
            EXPECT_EQ(copied[i]->points[k]->z, s->triangles[i]->points[k]->z);
        }
}

TEST_F(SurfaceSolids, WallThicknessKeepsThinWallsOnlyWhereAToothAreaIsThin)
{
    struct Case {
        bool enabled;
        int32_t upper, lower;
        std::vector<uint32_t> kept; // marks of the spans left
        // Mark 0x01 is the lower tooth area, 0x02 the upper one and 0x00 the middle. A span leaves
        // the thin profile when its area has a thickness. With upper 0 and lower 10000, just 0x02
        // stays and the width is max(10000, 4000) = 10000; with both 0 the middle's 4000 is the
        // thickest.
        double width;               // of the thick walls: the thickest area's
    };
    // Tooth areas 1 mm thick beside a middle of 0.4 mm; one of no thickness stays thin.
    const Case cases[] = {
        {false, 0, 0, {0x00, 0x01, 0x02}, 0},
        {true, 10000, 10000, {}, 10000},
        {true, 0, 10000, {0x02}, 10000},
        {true, 10000, 0, {0x01}, 10000},
        {true, 0, 0, {0x01, 0x02}, 4000},
    };
    for (const Case& c : cases) {
        MSupportSurface* s = Bottom(0);
        SupportPlane* p = supporttest::AddPlane(*s, 1, -50000, 0, 100000, 0);
        for (uint32_t marks : {0x00u, 0x01u, 0x02u}) {
            ProfileSpan* span = TakeSpan();
            // The three spans share the plane's length evenly, in fractions from 0 to 1: mark 1
            // covers 1/3 to 2/3.
            span->x1 = float(marks) / 3.0f, span->x2 = float(marks + 1) / 3.0f;
            span->lower1 = span->lower2 = 10000;
            span->upper1 = span->upper2 = 50000;
            span->marks = marks;
            InsertSpanOrdered(span, nullptr, p->profile);
        }
        // Both this item and the flag below are set beforehand, so the checks can tell that
        // ApplyThickness drops the item when thickness is off and resets the flag either way.
        s->meshes.thicknessItem = std::make_unique<SupportStlItem>();
        s->structureRangeSet = true;
        s->parameters.thickness.ThicknessEnabled = c.enabled;
        s->parameters.thickness.UpperTeethAreaThickness = c.upper;
        s->parameters.thickness.LowerTeethAreaThickness = c.lower;
        s->parameters.thickness.MiddleAreaThickness = 4000;
        s->ApplyThickness();
        EXPECT_FALSE(s->structureRangeSet);
        ASSERT_EQ(s->meshes.thicknessItem != nullptr, c.enabled);
        if (c.enabled) {
            MStlBase& thick = *s->meshes.thicknessItem->raw;
            EXPECT_GT(thick.CountTriangles(), 0u);
            // The plane runs along x at y = 0, so the wall's thickness is its extent in y.
            EXPECT_NEAR(thick.GetBoundingBoxMaxY() - thick.GetBoundingBoxMinY(), c.width, 10.0);
        }
        std::vector<uint32_t> kept;
        for (const ProfileSpan* span : p->profile.Spans())
            kept.push_back(span->marks);
        EXPECT_EQ(kept, c.kept) << c.enabled << c.upper << c.lower;
        support->DeleteSurface(s);
    }
}

} // namespace
