/*
 * Exercises supports that hang a set length below their surface instead of standing on the
 * platform. The fixture turns the bottom face of a box into a surface through Bottom; the tests
 * then add planes and call either a single stage or a whole rebuild. Two derived meshes kept by
 * the surface, the lowered copy in cutCache and the border band in band, are compared by pointer
 * to see when they are reused or built again. Lengths are integers with 10000 to the millimetre,
 * so the face lies at z 50000 and spans -50000 to 50000 in x and y.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "platform/win/window/Prompter.h"
#include "support/MSupport.h"
#include "support/ObstacleSets.h"
#include "support/walls/HangingWalls.h"

namespace {

using supporttest::AddPlane;
using supporttest::DownFacing;
using supporttest::MakeBox;

// Two separate intervals are merged first and a third follows, placed in turn in the gap, across
// both, after both, before both, over the left end of one, inside one and around both.
TEST(FloorIntervals, MergeKeepsThemSortedAndDisjoint)
{
    // t0 and t1 are the ends of the third interval; expected lists the ends that must remain, in
    // ascending order.
    struct Case {
        double t0, t1;
        std::vector<std::pair<double, double>> expected;
    };
    const Case cases[] = {
        {0.25, 0.27, {{0.1, 0.2}, {0.25, 0.27}, {0.3, 0.4}}},
        {0.15, 0.35, {{0.1, 0.4}}},
        {0.6, 0.8, {{0.1, 0.2}, {0.3, 0.4}, {0.6, 0.8}}},
        {0.0, 0.05, {{0.0, 0.05}, {0.1, 0.2}, {0.3, 0.4}}},
        {0.05, 0.15, {{0.05, 0.2}, {0.3, 0.4}}},
        {0.12, 0.18, {{0.1, 0.2}, {0.3, 0.4}}},
        {0.05, 0.45, {{0.05, 0.45}}},
    };
    for (const Case& c : cases) {
        std::vector<FloorInterval> list;
        // The second and fourth values of an interval differ from call to call but are not
        // compared here; the test checks the ends alone.
        MergeFloorInterval(list, {0.1, 1, 0.2, 2});
        MergeFloorInterval(list, {0.3, 3, 0.4, 4});
        MergeFloorInterval(list, {c.t0, 5, c.t1, 6});
        // A fatal check, because the loop below indexes expected by the size of list.
        ASSERT_EQ(list.size(), c.expected.size()) << c.t0 << " " << c.t1;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_DOUBLE_EQ(list[i].t0, c.expected[i].first) << c.t0 << " " << c.t1 << " #" << i;
            EXPECT_DOUBLE_EQ(list[i].t1, c.expected[i].second) << c.t0 << " " << c.t1 << " #" << i;
        }
    }
}

// The 10 mm box from 5 mm to 15 mm; its bottom face (z 5 mm, x and y within 5 mm) is the
// surface.
class HangingWalls : public ::testing::Test {
protected:
    // mesh is declared before support and so is built first; creating the attachment needs the
    // finished mesh.
    HangingWalls() : mesh(MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support) {}
    // The body runs before the members are destroyed, so the supports are shut down while the mesh
    // they refer to still exists.
    ~HangingWalls() override
    {
        ShutdownSupports();
        hvn::win::Prompter::ClearLog();
    }
    // Makes a surface of the given type over the whole bottom face, with hanging switched on. A
    // length of 0 leaves the walls standing on the platform, as the first wall test shows.
    MSupportSurface* Bottom(int32_t type, int32_t length)
    {
        MSupportSurface* s = support->NewSurface(type);
        s->triangles = DownFacing(*mesh);
        // The box is derived from the triangles, so it has to follow their assignment.
        s->ComputeBox();
        s->parameters.common.UseHangLength = true;
        s->parameters.common.HangLength = length;
        // Tooth borders and teeth are off at both ends, which is why the heights expected below
        // contain no tooth term.
        s->parameters.block.toothBorder.UpperOn = s->parameters.block.toothBorder.LowerOn = false;
        s->parameters.block.tooth.UpperOn = s->parameters.block.tooth.LowerOn = false;
        return s;
    }
    std::unique_ptr<MStlBase> mesh;
    // Not owned here; it is valid until ShutdownSupports in the destructor.
    MSupport* support;
};

TEST_F(HangingWalls, WallsEndTheLengthBelowTheSurfaceInsideAndBeyondTheBorder)
{
    for (const int32_t length : {0, 20000}) {
        MSupportSurface* s = Bottom(0, length);
        // Across the whole face and 3 mm beyond it on both sides.
        SupportPlane* across = AddPlane(*s, 3, -80000, 0, 160000, 0);
        s->Rebuild();
        ASSERT_FALSE(across->profile.Empty()) << length;
        // The floor, like the part's, is reached into by the lower offset.
        const float bottom = length > 0 ? float(50000 - length - s->parameters.surfaceOffset.LowerOffset)
                                        : float(support->platformHeight);
        // Both ends of every span are compared, including spans beyond the border where no face
        // lies above. For 20000 the bottom is 30000 less the lower offset.
        for (const ProfileSpan* span : across->profile.Spans()) {
            EXPECT_FLOAT_EQ(span->lower1, bottom) << length << " at " << span->x1;
            EXPECT_FLOAT_EQ(span->lower2, bottom) << length << " at " << span->x2;
        }
        // Removed before the next length, so that pass again works with a single surface.
        support->DeleteSurface(s);
    }
}

TEST_F(HangingWalls, TheLoweredSurfaceIsKeptUntilItsKeyChanges)
{
    MSupportSurface* s = Bottom(0, 20000);
    ObstacleSet set;
    s->CollectLoweredSurface(set);
    // Held for pointer comparison; it is not read again once the cache has been replaced.
    const MStlBase* first = s->cutCache->mesh.get();
    ASSERT_EQ(first->CountTriangles(), s->triangles.size());
    EXPECT_EQ(set.Size(), s->triangles.size());
    // The face at 50000 lowered by 20000 gives 30000. The records carry the surface they came
    // from, so a sweep can tell its own obstacles from those of others.
    for (size_t i = 0; i < s->cutCache->contexts.Count(); ++i) {
        EXPECT_EQ(s->cutCache->contexts.At(i).zmax, 30000);
        EXPECT_EQ(s->cutCache->contexts.At(i).selected, 1);
        EXPECT_EQ(s->cutCache->contexts.At(i).surface, s);
    }
    // A second set with nothing changed must be served from the same mesh.
    ObstacleSet again;
    s->CollectLoweredSurface(again);
    EXPECT_EQ(s->cutCache->mesh.get(), first);
    // The angulation belongs to the key: switching it on with a shift replaces the mesh although
    // the length is the same.
    s->angulation.Active = true;
    s->angulation.Top = 60000;
    s->angulation.Shift[0] = 1000;
    s->CollectLoweredSurface(again);
    EXPECT_NE(s->cutCache->mesh.get(), first);
    const MStlBase* second = s->cutCache->mesh.get();
    // The length is the other part of the key tried here, with the angulation left as it now is.
    s->parameters.common.HangLength = 30000;
    s->CollectLoweredSurface(again);
    EXPECT_NE(s->cutCache->mesh.get(), second);
    // Moving the surface drops it.
    s->Translate(0, 0, 10);
    // After a move there is no cache at all, rather than an outdated one, until the next
    // collection.
    EXPECT_EQ(s->cutCache, nullptr);
}

// Starting from half the bottom face, every change of the triangles under the surface
// makes the band and the lowered surface follow them.
TEST_F(HangingWalls, TheBandAndTheLoweredSurfaceFollowTheTriangles)
{
    const std::vector<MStlTriangle*> all = DownFacing(*mesh);
    ASSERT_GE(all.size(), 2u);
    // The bottom face has two triangles, so a case starts with one and must end with both.
    const size_t half = all.size() / 2;
    struct Case {
        const char* change;
        std::function<void(MSupportSurface&)> apply;
    };
    // Three ways of reaching the full face: adding triangles in place, merging a surface that
    // holds the other half, and copying a surface that holds everything.
    const Case cases[] = {
        {"grown", [&](MSupportSurface& s) { s.AddDownFacingTriangles([](const MStlTriangle*) { return true; }); }},
        {"merged",
         [&](MSupportSurface& s) {
             MSupportSurface* other = Bottom(5, 20000);
             other->triangles.assign(all.begin() + std::ptrdiff_t(half), all.end());
             support->MergeSurfaces(&s, {other}, false);
         }},
        {"copied",
         [&](MSupportSurface& s) {
             MSupportSurface* whole = Bottom(5, 20000);
             // The source already has a border when it is copied, so the target must not end up
             // with the outline of its former half.
             whole->EnsureBorder();
             s.CopyFrom(*whole);
             support->DeleteSurface(whole);
         }},
    };
    // A closed contour has as many edges as points, an open one has one fewer: four points give 4
    // edges closed and 3 open.
    const auto bandEdges = [](MSupportSurface& s) {
        s.EnsureBorder();
        uint32_t edges = 0;
        for (const MStlBorderContour* b = s.border.head; b; b = b->next)
            edges += b->closed ? b->pointCount : b->pointCount - 1;
        return edges;
    };
    for (const Case& c : cases) {
        MSupportSurface* s = Bottom(5, 20000);
        s->LineParameters().Reinforced = true;
        s->LineParameters().Length = 3000;
        // Bottom computed the box for the whole face, hence the second ComputeBox after the cut to
        // half.
        s->triangles.resize(half);
        s->ComputeBox();
        // Band and lowered mesh are both built for the half first; without that there would be
        // nothing outdated for the change to replace.
        ObstacleSet before;
        s->CollectBorderBand(before);
        s->CollectLoweredSurface(before);
        ASSERT_EQ(s->cutCache->mesh->CountTriangles(), half) << c.change;
        c.apply(*s);
        // The helper surfaces were not given these line values, so they are set again to collect
        // the band under the same settings as before.
        s->LineParameters().Reinforced = true;
        s->LineParameters().Length = 3000;
        ASSERT_EQ(s->triangles.size(), all.size()) << c.change;
        ObstacleSet after;
        s->CollectBorderBand(after);
        s->CollectLoweredSurface(after);
        EXPECT_EQ(s->cutCache->mesh->CountTriangles(), all.size()) << c.change;
        // This line type gets two triangles per border edge, so a square outline of 4 edges gives
        // 8. The count is taken from the present border, not the earlier one.
        EXPECT_EQ(s->band->mesh->CountTriangles(), 2 * bandEdges(*s)) << c.change;
        support->DeleteSurface(s);
    }
    // A change of the part under an unchanged surface builds both again as well.
    MSupportSurface* s = Bottom(5, 20000);
    s->LineParameters().Reinforced = true;
    s->LineParameters().Length = 3000;
    ObstacleSet set;
    s->CollectBorderBand(set);
    s->CollectLoweredSurface(set);
    const MStlBase* lowered = s->cutCache->mesh.get();
    const MStlBase* band = s->band->mesh.get();
    // Nothing on the surface itself changes here; clearing the caches of the support must be
    // enough to replace both meshes.
    support->ClearObstacleCaches();
    s->CollectBorderBand(set);
    s->CollectLoweredSurface(set);
    EXPECT_NE(s->cutCache->mesh.get(), lowered);
    EXPECT_NE(s->band->mesh.get(), band);
}

TEST_F(HangingWalls, LoweredTrianglesBelowZeroAreCutAway)
{
    // 6 mm below a face 5 mm up: the face would end 1 mm below zero.
    MSupportSurface* s = Bottom(0, 60000);
    s->RebuildLoweredSurface();
    const MStlBase& lowered = *s->cutCache->mesh;
    EXPECT_EQ(lowered.CountTriangles(), 0u);
    // The boundary case: 50000 below 50000 is exactly zero, and triangles lying on zero are kept.
    s->parameters.common.HangLength = 50000;
    s->RebuildLoweredSurface();
    EXPECT_EQ(s->cutCache->mesh->CountTriangles(), s->triangles.size());
}

TEST_F(HangingWalls, FloorStretchesFollowTheBorderCrossings)
{
    MSupportSurface* s = Bottom(0, 20000);
    // Ends on the border at both sides: the floor spans it whole.
    SupportPlane* through = AddPlane(*s, 3, -50000, 0, 100000, 0);
    // From inside to 3 mm beyond the border: the stretch beyond the one crossing, though
    // the hole's contour misses the plane.
    SupportPlane* out = AddPlane(*s, 3, 0, 10000, 80000, 0);
    // Across a hole inside the outer border: the outer border's stretch takes in the
    // hole's, and the plane lies wholly over the surface.
    SupportPlane* hole = AddPlane(*s, 3, -40000, -20000, 80000, 0);
    // From inside the hole out beyond the border: the stretch beyond the outer crossing.
    SupportPlane* fromHole = AddPlane(*s, 3, 0, -20000, 80000, 0);
    // The real outline is built first and the ring joins the same list, so the floor stage sees
    // two contours.
    s->EnsureBorder();
    // The hole spans x from -10000 to 10000 and y from -30000 to -10000. Planes at y -20000 cross
    // it, those at y 0 and 10000 pass it by.
    MStlBorderContour* ring = s->border.AddContour();
    ring->closed = 1;
    for (const auto& [x, y] : {std::pair{-10000, -30000}, {-10000, -10000}, {10000, -10000}, {10000, -30000}})
    {
        const int32_t at[3] = {x, y, 50000};
        ring->AddPoint(MStlBorderPointData{mesh->AddPoint(at)}, x, y);
    }
    // Wholly outside: no crossing at all.
    SupportPlane* away = AddPlane(*s, 3, 90000, 90000, 10000, 0);
    // Positions on a plane are fractions of its length. The planes must be in place and the border
    // complete before this call.
    s->AddFloorSegments();
    EXPECT_TRUE(through->segments.empty());
    ASSERT_EQ(out->segments.size(), 1u);
    const PlaneSegment& f = out->segments[0];
    EXPECT_EQ(f.kind, SEGMENT_FLOOR);
    EXPECT_EQ(f.source, 29);
    // The plane starts at x 0 and is 80000 long, so it meets the border at 50000 / 80000 = 0.625
    // and the floor runs from there to its end.
    EXPECT_FLOAT_EQ(f.x1, 50000.0f / 80000.0f);
    EXPECT_FLOAT_EQ(f.x2, 1.0f);
    EXPECT_FLOAT_EQ(f.z1, 30000.0f);
    EXPECT_FLOAT_EQ(f.z2, 30000.0f);
    // The flag stands for one bottom along the whole plane; here the floor covers a part of it and
    // is held as a segment instead.
    EXPECT_FALSE(out->flags & PLANE_BOTTOM_DEFINED);
    // The hole is crossed at fractions 0.375 and 0.625, yet the outer stretch from 0 to 1 swallows
    // both.
    EXPECT_TRUE(hole->segments.empty());
    EXPECT_FALSE(hole->flags & PLANE_BOTTOM_DEFINED);
    // Leaving the hole at 10000 / 80000 = 0.125 must not start a floor; the single segment begins
    // at the outer border.
    ASSERT_EQ(fromHole->segments.size(), 1u);
    EXPECT_FLOAT_EQ(fromHole->segments[0].x1, 50000.0f / 80000.0f);
    EXPECT_FLOAT_EQ(fromHole->segments[0].x2, 1.0f);
    EXPECT_TRUE(away->segments.empty());
    // With no crossing there is no stretch to cut out, so the floor becomes the bottom of the
    // entire plane, 50000 - 20000 = 30000.
    ASSERT_TRUE(away->flags & PLANE_BOTTOM_DEFINED);
    EXPECT_FLOAT_EQ(PlaneBottom(*away, 0), 30000.0f);
}

// A cross line hangs by the length less its sunken distance. At 20000 of 20000 its height is zero
// and it is still kept; at 25000 the result would be negative and the plane is removed.
TEST_F(HangingWalls, HungPlanesAndTheirSunkenAllowance)
{
    struct Case {
        int32_t sunken;
        bool kept;
    };
    for (const Case c : {Case{0, true}, Case{20000, true}, Case{25000, false}}) {
        MSupportSurface* s = Bottom(1, 20000);
        s->parameters.line.CrossLineSunkenEnabled = true;
        s->parameters.line.CrossLineSunkenDistance = c.sunken;
        // Plane type 9 is the one the sunken distance applies to. It is added first, so the plain
        // plane moves from index 1 to 0 when it is dropped.
        AddPlane(*s, 9, 0, 0, 10000, 0);
        AddPlane(*s, 3, 0, 0, 10000, 0);
        std::vector<std::unique_ptr<PlaneQueryBox>> boxes;
        ObstacleSet set;
        for (const auto& p : s->planes) {
            // Allocated one by one because the set holds raw pointers, which would dangle if the
            // boxes themselves moved as the vector grows.
            boxes.push_back(std::make_unique<PlaneQueryBox>());
            MakePlaneQueryBox(*boxes.back(), s, p.get(), s->DefaultTop());
            set.Insert(boxes.back().get());
        }
        s->HangPlanes(set);
        ASSERT_EQ(s->planes.Count(), c.kept ? 2u : 1u) << c.sunken;
        // The box of a removed plane stays in the set, so its plane pointer has to be cleared.
        EXPECT_EQ(boxes[0]->plane != nullptr, c.kept) << c.sunken;
        const SupportPlane& plain = *s->planes.At(c.kept ? 1 : 0);
        EXPECT_FLOAT_EQ(PlaneBottom(plain, 0), PlaneTop(plain, 0) - 20000) << c.sunken;
        if (c.kept) {
            const SupportPlane& cross = *s->planes.At(0);
            // For a sunken distance of 0 the cross line ends level with the plain plane; for 20000
            // its bottom equals its top.
            EXPECT_FLOAT_EQ(PlaneBottom(cross, 1), PlaneTop(cross, 1) - float(20000 - c.sunken)) << c.sunken;
        }
        support->DeleteSurface(s);
    }
}

TEST_F(HangingWalls, ARebuildHangsTheWallsOfLineSurfaces)
{
    MSupportSurface* s = Bottom(1, 20000);
    s->parameters.line.CrossLineSunkenEnabled = true;
    s->parameters.line.CrossLineSunkenDistance = 30000;
    AddPlane(*s, 9, -40000, 10000, 80000, 0);
    SupportPlane* wall = AddPlane(*s, 1, -40000, 0, 80000, 0);
    // The same outcome is required from both entry points, the surface's own rebuild and the
    // rebuild by group.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            s->Rebuild();
        else
            support->RebuildPlaneSurfacesByGroup(false);
        // The cross line sunken deeper than the length is gone; the wall hangs 2 mm below
        // its top.
        ASSERT_EQ(s->planes.Count(), 1u) << pass;
        // The same object must survive, since the test keeps using its pointer through both
        // passes.
        ASSERT_EQ(s->planes.First(), wall);
        ASSERT_FALSE(wall->profile.Empty());
        for (const ProfileSpan* span : wall->profile.Spans())
            EXPECT_FLOAT_EQ(span->lower1, PlaneTop(*wall, 0) - 20000) << pass;
        // Puts back the cross line that was dropped, so the second pass has one to remove as well.
        AddPlane(*s, 9, -40000, 10000, 80000, 0);
    }
}

// Length 0 shows that the band does not depend on hanging. Type 5 gives one quad per edge and type
// 6 two; an unreinforced line and a type 0 surface give none.
TEST_F(HangingWalls, BorderBandsOfReinforcedLines)
{
    struct Case {
        int32_t type;
        bool reinforced;
        uint32_t trianglesPerEdge;
    };
    for (const Case c : {Case{5, true, 2}, Case{6, true, 4}, Case{5, false, 0}, Case{0, true, 0}}) {
        MSupportSurface* s = Bottom(c.type, 0);
        SupportLineParameters& line = s->LineParameters();
        line.Reinforced = c.reinforced;
        line.Length = 3000;
        line.RibLength = 2000;
        ObstacleSet set;
        s->CollectBorderBand(set);
        // Called explicitly because the edges are counted in the cases without a band too.
        s->EnsureBorder();
        uint32_t edges = 0;
        for (const MStlBorderContour* b = s->border.head; b; b = b->next)
            edges += b->closed ? b->pointCount : b->pointCount - 1;
        ASSERT_GT(edges, 0u);
        EXPECT_EQ(set.Size(), edges * c.trianglesPerEdge) << c.type;
        if (c.trianglesPerEdge) {
            // The width follows Length, 3000, and not RibLength, which is set to 2000 to tell them
            // apart.
            EXPECT_EQ(s->band->width, 3000);
            // Each quad reaches the width past both ends of its edge.
            const int32_t w = 3000;
            // The limits start at opposite extremes, so the first point sets both.
            int32_t lo = INT32_MAX, hi = INT32_MIN;
            s->band->mesh->ForEachTriangle([&](MStlTriangle* t) {
                for (MStlPoint* p : t->points)
                    lo = std::min(lo, p->x), hi = std::max(hi, p->x);
            });
            // With the face ending at -50000 and 50000, the band has to reach at least -53000 and
            // 53000.
            EXPECT_LE(lo, -50000 - w) << c.type;
            EXPECT_GE(hi, 50000 + w) << c.type;
        }
        support->DeleteSurface(s);
    }
}

} // namespace
