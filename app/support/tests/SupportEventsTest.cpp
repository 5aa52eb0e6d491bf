/*
 * Checks that a support keeps in step with its mesh when the mesh is moved, scaled, mirrored,
 * transformed, copied or put into another storage state. The fixture puts one support with a
 * surface, a border ring and a plane on a box. Some cases then change the mesh, whose events reach
 * the support and may rebuild it; others call Translate or Scale on the surface itself, which
 * leaves the rebuild out. Triangles and border points are compared by list position and
 * coordinates, because a copy or a storage change may put other objects in their place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/PlaneProfile.h"
#include "support/surface/SupportGusset.h"
#include "support/walls/HatchGrid.h"

namespace {

using supporttest::DownFacing;
using supporttest::MakeBox;
using supporttest::Triangles;

class Events : public ::testing::Test {
protected:
    // The meshes are locals of the test bodies and are gone by now; this clears whatever the
    // shared context still holds.
    ~Events() override { ShutdownSupports(); }

    // A support with one surface of the down-facing triangles, a border ring over the
    // first one's corners and a plane from (1000, 2000) along x.
    MSupport* Supported(MStlBase& mesh)
    {
        MSupport* s = SupportAttachment::Create(nullptr, &mesh)->support;
        MSupportSurface* surface = s->NewSurface(1);
        surface->triangles = DownFacing(mesh);
        MStlBorderContour* ring = surface->border.AddContour();
        for (MStlPoint* p : surface->triangles.front()->points) {
            MStlBorderPointData d;
            d.point = p;
            ring->AddPoint(d, p->x, p->y);
        }
        // The ring was filled directly, so the flag that declares it usable has to be set by hand
        // as well.
        surface->borderValid = true;
        auto plane = std::make_unique<SupportPlane>();
        plane->type = 1;
        // The arguments are the start point and the direction, whose size is also the length: the
        // plane runs from (1000, 2000) to (4000, 2000).
        MakePlaneLine(*plane, 1000, 2000, 3000, 0);
        surface->planes.Append(std::move(plane));
        // Comes last because the box is taken from the content set above; the moves below shift it
        // or centre the angulation on it.
        surface->ComputeBox();
        return s;
    }
};

// Positions of the surface's triangles in the mesh's list order.
std::vector<int> Positions(const MSupportSurface& s, MStlBase& mesh)
{
    // A triangle that is not in this mesh gets the position all.size(), so a surface still
    // pointing into another mesh shows up as a difference.
    const std::vector<MStlTriangle*> all = Triangles(mesh);
    std::vector<int> out;
    for (MStlTriangle* t : s.triangles)
        out.push_back(int(std::find(all.begin(), all.end(), t) - all.begin()));
    return out;
}

// Walks each ring from its head for pointCount steps, so the result depends on which point is the
// head and on the direction of the ring. A border point without a mesh point gives -1 three times,
// which keeps the list as long as the rings.
std::vector<std::array<int32_t, 3>> BorderPoints(const MSupportSurface& s)
{
    std::vector<std::array<int32_t, 3>> out;
    for (const MStlBorderContour* c = s.border.head; c; c = c->next) {
        const MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p))
            out.push_back(p->data.point ? std::array<int32_t, 3>{p->data.point->x, p->data.point->y, p->data.point->z}
                                        : std::array<int32_t, 3>{-1, -1, -1});
    }
    return out;
}

TEST_F(Events, MovementsMoveThePlanesAndRebuildOnHeightChangesAndScaling)
{
    struct Case {
        const char* what;
        std::function<void(MStlBase&)> move;
        uint32_t rebuilds;
        int32_t startX, startY, dirX;
    };
    // Every plane starts at (1000, 2000) with direction 3000 along x. Scaling by 2 about the
    // origin doubles all three numbers; the mirror negates the start x and the direction but
    // leaves y alone.
    const Case cases[] = {
        {"horizontal move", [](MStlBase& m) { m.Translate(100, 200, 0); }, 0, 1100, 2200, 3000},
        {"vertical move", [](MStlBase& m) { m.Translate(0, 0, 300); }, 1, 1000, 2000, 3000},
        {"scaling",
         [](MStlBase& m) {
             const int32_t c[3] = {0, 0, 0};
             m.Scale(2, 2, 2, c);
         },
         1, 2000, 4000, 6000},
        {"mirror about x = 0", [](MStlBase& m) { m.MirrorAxis(0, 0); }, 1, -1000, 2000, -3000},
        {"transformation",
         [](MStlBase& m) {
             // The transformation also lifts the part by 700, yet no rebuild is expected, unlike
             // for a vertical Translate. The volume mesh test relies on this.
             MMTransformMatrix t;
             t.SetTranslation(MMPoint3d<double>(500, 0, 700));
             m.Transform(t);
         },
         0, 1500, 2000, 3000},
    };
    // A fresh mesh and support for each case, so the rebuild count covers this one move.
    for (const Case& c : cases) {
        auto mesh = MakeBox();
        MSupport* s = Supported(*mesh);
        // Cleared first, so that finding it set at the end is the work of the move.
        s->boxDirty = false;
        c.move(*mesh);
        EXPECT_EQ(s->GetRebuildCount(), c.rebuilds) << c.what;
        const SupportPlane* p = s->Surface(0)->planes.First();
        EXPECT_EQ(p->startX, c.startX) << c.what;
        EXPECT_EQ(p->startY, c.startY) << c.what;
        EXPECT_EQ(p->dirX, c.dirX) << c.what;
        // The expected value comes down to the absolute dirX: 6000 after scaling, and still 3000
        // after the mirror, because a length keeps no sign.
        EXPECT_FLOAT_EQ(p->length, 3000.0f * std::abs(c.dirX) / 3000.0f) << c.what;
        EXPECT_TRUE(s->boxDirty) << c.what;
    }
}

TEST_F(Events, AHorizontalMoveKeepsTheStructureAndMovesTheBox)
{
    auto mesh = MakeBox();
    MSupport* s = Supported(*mesh);
    MSupportSurface* surface = s->Surface(0);
    // The first argument leaves the Top unlocked, so it follows the part in height. The two values
    // belong to the two ends of the plane.
    SetPlaneTop(false, *surface->planes.First(), 90000, 90000);
    // A copy, because the move changes the surface's own box in place.
    const SupportBox before = surface->box;
    mesh->Translate(10, 20, 0);
    EXPECT_EQ(surface->box.xmin, before.xmin + 10);
    EXPECT_EQ(surface->box.ymax, before.ymax + 20);
    EXPECT_EQ(surface->box.zmin, before.zmin);
    EXPECT_FLOAT_EQ(PlaneTop(*surface->planes.First(), 0), 90000);
    mesh->Translate(0, 0, 5);
    // The vertical move goes through a rebuild, and the Top still has to come out raised by
    // exactly 5.
    EXPECT_FLOAT_EQ(PlaneTop(*surface->planes.First(), 1), 90005);
}

// A surface's volume mesh follows the part's scaling, mirroring and transformation; its
// trimmed mesh is dropped to be cut again. (Scaling and mirroring are the surface's own step
// here: the part's scaling event rebuilds the support afterwards, which replaces the volume
// mesh.)
TEST_F(Events, TheVolumeMeshFollowsScalingAndTransformation)
{
    struct Case {
        const char* what;
        std::function<void(MStlBase&, MSupportSurface&)> move;
        double minX, maxX, minZ;
    };
    // The raw box reaches from -50000 to 50000 in x and starts at z 50000. Doubling it gives
    // -100000, 100000 and 100000; the transformation adds 500 in x and 700 in z.
    const Case cases[] = {
        {"scaling",
         [](MStlBase&, MSupportSurface& surface) {
             const float f[3] = {2, 2, 2};
             const int32_t c[3] = {0, 0, 0};
             surface.Scale(f, c);
         },
         -100000, 100000, 100000},
        {"mirror about x = 10000",
         [](MStlBase&, MSupportSurface& surface) {
             // A factor of -1 about 10000 maps x to 20000 - x. The old maximum 50000 becomes the
             // minimum -30000 and the old minimum -50000 becomes the maximum 70000.
             const float f[3] = {-1, 1, 1};
             const int32_t c[3] = {10000, 0, 0};
             surface.Scale(f, c);
         },
         -30000, 70000, 50000},
        {"transformation",
         [](MStlBase& m, MSupportSurface&) {
             MMTransformMatrix t;
             t.SetTranslation(MMPoint3d<double>(500, 0, 700));
             m.Transform(t);
         },
         -49500, 50500, 50700},
    };
    for (const Case& c : cases) {
        auto mesh = MakeBox();
        MSupport* s = Supported(*mesh);
        MSupportSurface* surface = s->Surface(0);
        surface->meshes.volumeItem = std::make_unique<SupportStlItem>();
        // Plain boxes serve as volume meshes because their bounding box is known. The raw one has
        // to follow the move, while the trimmed one only has to be there so that its removal can
        // be seen.
        surface->meshes.volumeItem->raw = MakeBox();
        surface->meshes.volumeItem->trimmed = MakeBox();
        c.move(*mesh, *surface);
        ASSERT_NE(surface->meshes.volumeItem, nullptr) << c.what;
        SupportStlItem& item = *surface->meshes.volumeItem;
        EXPECT_EQ(item.trimmed, nullptr) << c.what;
        ASSERT_NE(item.raw, nullptr) << c.what;
        EXPECT_DOUBLE_EQ(item.raw->GetBoundingBoxMinX(), c.minX) << c.what;
        EXPECT_DOUBLE_EQ(item.raw->GetBoundingBoxMaxX(), c.maxX) << c.what;
        EXPECT_DOUBLE_EQ(item.raw->GetBoundingBoxMinZ(), c.minZ) << c.what;
    }
    // The part's scaling rebuilds the support: a plane surface without a gap keeps no volume
    // mesh.
    auto mesh = MakeBox();
    MSupportSurface* surface = Supported(*mesh)->Surface(0);
    surface->meshes.volumeItem = std::make_unique<SupportStlItem>();
    surface->meshes.volumeItem->raw = MakeBox();
    const int32_t centre[3] = {0, 0, 0};
    mesh->Scale(2, 2, 2, centre);
    EXPECT_EQ(surface->meshes.volumeItem, nullptr);
}

// The surface's own moves (the part's events add rebuilds on top of these).
TEST_F(Events, SurfaceMovesTable)
{
    auto mesh = MakeBox();
    MSupport* s = Supported(*mesh);
    MSupportSurface* surface = s->Surface(0);
    // The platform lies at height 0, the same height as the first lower end of the span below,
    // which is why that end stays put while the second one moves.
    s->platformHeight = 0;
    // This reference is used again after a second plane is appended, so the list must not move its
    // planes when it grows.
    SupportPlane& locked = *surface->planes.First();
    SetPlaneTop(true, locked, 90000, 90000);
    // The last four values are the lower line's two ends, 0 and 500, and the upper line's, 4000
    // and 5000. A lift of 300 turns them into 0, 800, 4300 and 5300, even though the plane's Top
    // is locked.
    ProfileSpan* span = TakeSpan();
    *span = ProfileSpan{0, 0.0f, 1.0f, 0.0f, 500.0f, 4000.0f, 5000.0f};
    InsertSpanAfter(span, nullptr, locked.profile);
    auto free = std::make_unique<SupportPlane>();
    MakePlaneLine(*free, 0, 0, 100, 0);
    SetPlaneTop(false, *free, 7000, 8000);
    SupportPlane& unlocked = *surface->planes.Append(std::move(free));

    // Called on the surface and not on the mesh, since a vertical move of the mesh would also
    // rebuild the support and hide what this step does.
    surface->Translate(0, 0, 300);
    EXPECT_FLOAT_EQ(PlaneTop(locked, 0), 90000) << "a locked Top stays";
    EXPECT_FLOAT_EQ(PlaneTop(unlocked, 0), 7300);
    EXPECT_FLOAT_EQ(PlaneTop(unlocked, 1), 8300);
    const ProfileSpan& moved = *locked.profile.First();
    EXPECT_FLOAT_EQ(moved.lower1, 0.0f) << "a lower line on the platform stays";
    EXPECT_FLOAT_EQ(moved.lower2, 800.0f);
    EXPECT_FLOAT_EQ(moved.upper1, 4300.0f);
    EXPECT_FLOAT_EQ(moved.upper2, 5300.0f);
}

TEST_F(Events, AfterAnyMoveEveryCacheIsStaleAndTheAngulationCentred)
{
    struct Case {
        const char* what;
        std::function<void(MStlBase&, MSupportSurface&)> move;
    };
    const Case cases[] = {
        {"translate", [](MStlBase& m, MSupportSurface&) { m.Translate(1000, -2000, 0); }},
        {"scale",
         [](MStlBase&, MSupportSurface& surface) {
             const float f[3] = {2, 1, 1};
             const int32_t c[3] = {0, 0, 0};
             surface.Scale(f, c);
         }},
        {"transform",
         [](MStlBase& m, MSupportSurface&) {
             MMTransformMatrix t;
             t.SetTranslation(MMPoint3d<double>(500, 300, 0));
             m.Transform(t);
         }},
    };
    for (const Case& c : cases) {
        auto mesh = MakeBox();
        MSupportSurface* surface = Supported(*mesh)->Surface(0);
        // Everything is marked valid first; otherwise the checks below would pass without the move
        // having reset anything.
        for (SupportRegion& r : surface->regions)
            r.valid = true;
        surface->propertiesValid = surface->structureRangeSet = surface->localMinimaValid = true;
        // Any value other than the centre of the box will do: it has to be overwritten by the
        // move.
        surface->parameters.angulation.CenterX = surface->parameters.angulation.CenterY = 123;
        c.move(*mesh, *surface);
        for (const SupportRegion& r : surface->regions)
            EXPECT_FALSE(r.valid) << c.what;
        EXPECT_FALSE(surface->propertiesValid) << c.what;
        EXPECT_FALSE(surface->structureRangeSet) << c.what;
        EXPECT_FALSE(surface->localMinimaValid) << c.what;
        // The centre below is taken from the box, so an empty box has to stop the case first. The
        // sum of the two limits is formed in 64 bits, because it can leave the 32-bit range.
        ASSERT_FALSE(surface->box.IsEmpty()) << c.what;
        EXPECT_EQ(surface->parameters.angulation.CenterX,
                  int32_t((int64_t(surface->box.xmin) + surface->box.xmax) / 2)) << c.what;
        EXPECT_EQ(surface->parameters.angulation.CenterY,
                  int32_t((int64_t(surface->box.ymin) + surface->box.ymax) / 2)) << c.what;
    }
}

TEST_F(Events, AMirrorReversesTheBorderAndTheGussetKeepsItsEdge)
{
    struct Case {
        float fx, fy;
        // True when exactly one of x and y is mirrored, which turns the direction of a ring round.
        // Mirroring both is a half turn and keeps the direction.
        bool reversed;
    };
    for (const Case& c : {Case{-1, 1, true}, Case{-1, -1, false}, Case{1, 1, false}}) {
        auto mesh = MakeBox();
        MSupportSurface* surface = Supported(*mesh)->Surface(0);
        MStlBorderContour* ring = surface->border.head;
        // The gusset stands on the edge from the ring's head to the next point. Both mesh points
        // are remembered, as the border points may be linked differently afterwards.
        MStlBorderPoint* from = ring->head;
        const MStlPoint* a = from->data.point;
        const MStlPoint* b = MStlBorderContour::Next(from)->data.point;
        auto gusset = std::make_unique<SupportGusset>();
        InitGusset(*gusset);
        gusset->owner = surface;
        gusset->borderPoint = from;
        MakePlaneLine(*gusset, 0, 0, 1000, 0);
        surface->gussets.push_back(std::move(gusset));
        const std::vector<std::array<int32_t, 3>> before = BorderPoints(*surface);

        const float f[3] = {c.fx, c.fy, 1};
        const int32_t centre[3] = {0, 0, 0};
        // Only the surface is scaled, the mesh is not, so the ring's mesh points keep their
        // coordinates and the lists before and after can be compared directly.
        surface->Scale(f, centre);
        std::vector<std::array<int32_t, 3>> after = BorderPoints(*surface);
        // A ring a b c reads a c b from the same head once mirrored. Reversing that list gives b c
        // a, and the rotation further down brings a back to the front, so it equals the list taken
        // before.
        if (c.reversed)
            std::reverse(after.begin(), after.end());
        // Compared as sets first, so that a lost or foreign point can be told from a wrong order.
        EXPECT_EQ(std::set(before.begin(), before.end()), std::set(after.begin(), after.end()));
        // A ring read backwards from its head: the head, then the rest in reverse.
        if (c.reversed)
            std::rotate(after.rbegin(), after.rbegin() + 1, after.rend());
        EXPECT_EQ(before, after) << c.fx << " " << c.fy;
        // The gusset stands on the same edge, now running the other way when mirrored.
        const MStlBorderPoint* start = surface->gussets.front()->borderPoint;
        // When mirrored, the edge a to b runs from b to a. The gusset therefore has to start at b
        // for the next point to be a.
        const MStlPoint* first = c.reversed ? b : a;
        const MStlPoint* second = c.reversed ? a : b;
        EXPECT_EQ(start->data.point, first) << c.fx << " " << c.fy;
        EXPECT_EQ(MStlBorderContour::Next(start)->data.point, second) << c.fx << " " << c.fy;
    }
}

TEST_F(Events, TheHatchLinesOfAMovedBlockMeetItsPlanesWhereTheyDid)
{
    auto mesh = MakeBox();
    MSupport* s = Supported(*mesh);
    MSupportSurface* surface = s->Surface(0);
    // Removes the fixture's own plane, so that only the hatch planes take part.
    surface->planes.Clear();
    SupportBlockParameters& block = surface->parameters.block;
    block.XHatching = 700;
    block.YHatching = 900;
    block.HatchOrientation = 0.0f;
    // Type 3 runs along x at y 130, 1030 and 1930, spaced by YHatching. Type 4 runs along y at x
    // 250, 950 and 1650, spaced by XHatching. The odd starts keep the phases away from zero.
    for (int i = 0; i < 3; ++i) {
        auto x = std::make_unique<SupportPlane>();
        x->type = 3;
        MakePlaneLine(*x, -5000, 130 + 900 * i, 10000, 0);
        surface->planes.Append(std::move(x));
        auto y = std::make_unique<SupportPlane>();
        y->type = 4;
        MakePlaneLine(*y, 250 + 700 * i, -5000, 0, 10000);
        surface->planes.Append(std::move(y));
    }
    // Has to follow the loop above, because the shifts are worked out from the planes that are
    // there.
    UpdateHatchShifts(*surface);
    std::vector<float> before;
    for (const auto& p : surface->planes)
        before.push_back(HatchCrossingOffset(*p));
    // The moves add up: the block stands at (1234, 567) after the first and at (234, 478) after
    // the second. Both results are compared with the offsets from before any move, so an error
    // that builds up would show.
    for (const auto& move : {std::array<int32_t, 3>{1234, 567, 0}, std::array<int32_t, 3>{-1000, -89, 0}}) {
        surface->Translate(move[0], move[1], move[2]);
        std::vector<float> after;
        for (const auto& p : surface->planes)
            after.push_back(HatchCrossingOffset(*p));
        EXPECT_EQ(before, after) << move[0] << " " << move[1];
    }
    // Read back from the planes after the move, the phases match them.
    EXPECT_EQ(block.XShift, HatchLinePhase(*surface, 3));
    EXPECT_EQ(block.YShift, HatchLinePhase(*surface, 4));
}

TEST_F(Events, ACopiedMeshGetsACopyByIndex)
{
    auto source = MakeBox();
    MSupport* s = Supported(*source);
    s->platformHeight = 2500;
    s->Surface(0)->planes.Append(std::make_unique<SupportPlane>()); // no extent: not copied
    MStlBase target;
    // Copying the mesh is all it takes: the support comes along with it and is attached to the
    // target.
    target.CopyFrom(*source);
    MSupport* copy = SupportAttachment::Get(&target)->support;
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, s);
    EXPECT_EQ(copy->mesh, &target);
    EXPECT_EQ(copy->platformHeight, 2500);
    EXPECT_FALSE(copy->fromFile);
    ASSERT_EQ(copy->SurfaceCount(), 1u);
    const MSupportSurface& c = *copy->Surface(0);
    EXPECT_EQ(c.supportType, 1);
    // The positions are taken in each mesh's own list, so equal numbers mean corresponding
    // triangles although the objects differ.
    EXPECT_EQ(Positions(c, target), Positions(*s->Surface(0), *source));
    // The copy must point into its own mesh only; pointers into the source would dangle once the
    // source is gone.
    for (MStlTriangle* t : c.triangles)
        EXPECT_EQ(t->GetMesh(), &target);
    EXPECT_EQ(BorderPoints(c), BorderPoints(*s->Surface(0)));
    for (const MStlBorderContour* r = c.border.head; r; r = r->next)
        EXPECT_EQ(r->head->data.point->GetMesh(), &target);
    EXPECT_EQ(c.planes.Count(), 1u);
    // The source keeps its own.
    EXPECT_EQ(s->Surface(0)->planes.Count(), 2u);
}

TEST_F(Events, StorageChangesSwitchToIndicesAndBack)
{
    for (MStlStorageState away : {MStlStorageState::Compact, MStlStorageState::OnDisk}) {
        auto mesh = MakeBox();
        MSupport* s = Supported(*mesh);
        // Positions are kept instead of pointers, because the triangle objects need not be the
        // same ones after the mesh has been away.
        const std::vector<int> positions = Positions(*s->Surface(0), *mesh);
        const auto border = BorderPoints(*s->Surface(0));
        mesh->GetHybrid().SetStorageState(away);
        EXPECT_EQ(s->trianglesAsIndices, 1);
        // While the mesh is away the surface holds no triangle pointers, only one index for each
        // triangle. These indices are what the return to Standard turns back into triangles.
        EXPECT_TRUE(s->Surface(0)->triangles.empty());
        EXPECT_EQ(s->Surface(0)->triangleIndices.size(), positions.size());
        mesh->GetHybrid().SetStorageState(MStlStorageState::Standard);
        EXPECT_EQ(s->trianglesAsIndices, 0);
        EXPECT_EQ(Positions(*s->Surface(0), *mesh), positions);
        EXPECT_EQ(BorderPoints(*s->Surface(0)), border);
        // The surface's triangles are flagged as such again.
        for (MStlTriangle* t : s->Surface(0)->triangles)
            EXPECT_EQ(t->attributes[1] & STL_TRI_ATTR_BITS, SUPPORT_FLAG_SURFACE | SUPPORT_FLAG_DOWN);
    }
}

} // namespace
