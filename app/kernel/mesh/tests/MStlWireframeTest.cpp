/*
 * Checks the contours traced along sharp and open edges of a mesh and around its marked triangles.
 * The helpers turn contours into plain coordinates, so that results can be compared by value even
 * after the mesh has been edited or restored. Rings keeps the contour order and the starting
 * points, while Segments drops both for the cases where they may differ. Most expected results are
 * small counts worked out by hand; the larger meshes are instead compared with a second trace of
 * the same mesh. Contours have to be calculated or refreshed before they are read.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlNeighbourCache.h"
#include "kernel/mesh/regions/MStlContourTrace.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "MeshFixtures.h"
#include "WithThreads.h"

namespace {

using Xyz = std::array<int32_t, 3>;

Xyz At(const MStlPoint* p)
{
    return {p->x, p->y, p->z};
}

// Walks by GetCount() and not until a null next, so it does not depend on what the last point
// links to. An empty contour gives an empty ring.
std::vector<Xyz> Ring(const MStlSurfaceBorderContour* c)
{
    std::vector<Xyz> out;
    const MStlContourPoint* r = c->GetFirst();
    for (int i = 0; i < c->GetCount(); ++i, r = r->next)
        out.push_back(At(r->point));
    return out;
}

std::vector<std::vector<Xyz>> Rings(const MStlSurfaceBorder& b)
{
    std::vector<std::vector<Xyz>> out;
    for (const MStlSurfaceBorderContour* c = b.GetFirst(); c; c = c->next)
        out.push_back(Ring(c));
    return out;
}

// The directed segments of all contours, sorted: where contours touch at a point the split
// into rings may differ, the segments may not.
std::vector<std::pair<Xyz, Xyz>> Segments(const MStlSurfaceBorder& b)
{
    std::vector<std::pair<Xyz, Xyz>> all;
    for (const MStlSurfaceBorderContour* c = b.GetFirst(); c; c = c->next) {
        // The segment from the last point back to the first exists only on a closed contour, and
        // the loop below adds it through the modulo: a ring of 4 gives 0-1, 1-2, 2-3 and 3-0.
        EXPECT_TRUE(c->IsClosed());
        const auto ring = Ring(c);
        for (size_t i = 0; i < ring.size(); ++i)
            all.emplace_back(ring[i], ring[(i + 1) % ring.size()]);
    }
    // Sorting makes two results comparable with == and lets callers use binary_search on them.
    std::sort(all.begin(), all.end());
    return all;
}

// A closed cube whose faces are n x n grids: sharp along the cube's edges only.
void AddSubdividedCube(MStlBase& m, int n, int32_t d)
{
    const int32_t s = n * d;
    // Both triangles lie on the diagonal a-c and run it in opposite directions, c to a and then a
    // to c, so they are proper neighbours. The corner order fixes the side the normal points to,
    // so each call below lists its corners to face outward.
    auto quad = [&](const Xyz& a, const Xyz& b, const Xyz& c, const Xyz& e) {
        m.AddTriangle(a.data(), b.data(), c.data());
        m.AddTriangle(a.data(), c.data(), e.data());
    };
    // Each pass adds one cell to all six faces, two triangles each, which makes 12 * n * n in
    // total: 108 for n = 3.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int32_t u0 = i * d, u1 = (i + 1) * d, v0 = j * d, v1 = (j + 1) * d;
            quad({u0, v0, s}, {u1, v0, s}, {u1, v1, s}, {u0, v1, s});   // top, +z
            quad({u0, v0, 0}, {u0, v1, 0}, {u1, v1, 0}, {u1, v0, 0});   // bottom, -z
            quad({s, u0, v0}, {s, u1, v0}, {s, u1, v1}, {s, u0, v1});   // +x
            quad({0, u0, v0}, {0, u0, v1}, {0, u1, v1}, {0, u1, v0});   // -x
            quad({u0, s, v0}, {u0, s, v1}, {u1, s, v1}, {u1, s, v0});   // +y
            quad({u0, 0, v0}, {u1, 0, v0}, {u1, 0, v1}, {u0, 0, v1});   // -y
        }
}

// Returns a snapshot, so callers may add or remove triangles while looping over it. The pointer of
// a removed triangle must not be used afterwards.
std::vector<MStlTriangle*> Triangles(MStlBase& m)
{
    std::vector<MStlTriangle*> out;
    m.ForEachTriangle([&out](MStlTriangle* t) { out.push_back(t); });
    return out;
}

} // namespace

TEST(MStlDataWireFrame, MadeOnRequestWithThirtyDegrees)
{
    MStlBase m;
    EXPECT_EQ(m.GetWireframe(), nullptr);
    MStlDataWireFrame& w = m.EnsureWireframe();
    EXPECT_EQ(&m.EnsureWireframe(), &w);
    EXPECT_EQ(m.GetWireframe(), &w);
    EXPECT_FLOAT_EQ(w.GetAngle(), 30.0f);
    EXPECT_TRUE(w.IsEnabled());
    EXPECT_FALSE(w.GetCacheSlot().IsValid());
    // Wireframes made later start with the process-wide angle; those made stay as they are.
    SetMeshWireframeAngle(45.0f);
    MStlBase later;
    EXPECT_FLOAT_EQ(later.EnsureWireframe().GetAngle(), 45.0f);
    EXPECT_FLOAT_EQ(w.GetAngle(), 30.0f);
    // The angle is shared by the whole process; left at 45 it would reach tests that expect 30.
    // The checks above are EXPECTs, so this line is reached even when one of them fails.
    SetMeshWireframeAngle(MStlDataWireFrame::DEFAULT_ANGLE);
}

TEST(MStlDataWireFrame, CubeGivesOneClosedContourPerFace)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlDataWireFrame& w = m.EnsureWireframe();
    w.Calculate();
    EXPECT_TRUE(w.GetCacheSlot().IsValid());
    ASSERT_EQ(w.GetCount(), 6);
    for (const auto& ring : Rings(w)) {
        // Four points mean that only the outer edges of the face are traced and not the diagonal
        // between its two triangles.
        ASSERT_EQ(ring.size(), 4u);
        // All four corners on one face: one coordinate shared by all.
        bool planar = false;
        for (int axis = 0; axis < 3; ++axis)
            planar = planar || std::all_of(ring.begin(), ring.end(), [&](const Xyz& p) { return p[axis] == ring[0][axis]; });
        EXPECT_TRUE(planar);
    }
    // Twelve edges, each traced once from either side.
    const auto segments = Segments(w);
    // 6 rings of 4 segments are 24, which is 12 edges times 2 directions.
    ASSERT_EQ(segments.size(), 24u);
    // The lookup relies on Segments returning a sorted list. Finding b-a for each a-b shows that
    // the contours of adjoining faces run their common edge in opposite directions.
    for (const auto& [a, b] : segments)
        EXPECT_TRUE(std::binary_search(segments.begin(), segments.end(), std::make_pair(b, a)));
}

TEST(MStlDataWireFrame, SingleTriangleStartsAtCornerOne)
{
    MStlBase m;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    MStlTriangle* t = m.AddTriangle(a, b, c);
    MStlDataWireFrame& w = m.EnsureWireframe();
    w.Calculate();
    ASSERT_EQ(w.GetCount(), 1);
    EXPECT_TRUE(w.GetFirst()->IsClosed());
    // All three edges are open, so the start is decided by the walk alone: corner 1, then 2, then
    // 0. The ring is compared unsorted to pin that order.
    EXPECT_EQ(Ring(w.GetFirst()), (std::vector<Xyz>{At(t->points[1]), At(t->points[2]), At(t->points[0])}));
}

TEST(MStlDataWireFrame, SharpIsAtMostTheAngleAndOpenEdgesAlwaysCount)
{
    // Two triangles on one edge, either coplanar or at right angles.
    auto flat = [](MStlBase& m) { fixtures::AddGrid(m, 1); };
    auto folded = [](MStlBase& m) {
        // The triangles share the edge o-x and run it in opposite directions, so they are
        // neighbours and their dot product is (0,0,1) * (0,1,0) = 0.
        const int32_t o[3] = {0, 0, 0}, x[3] = {10, 0, 0}, y[3] = {0, 10, 0}, z[3] = {0, 0, 10};
        m.AddTriangle(o, x, y); // +z
        m.AddTriangle(x, o, z); // +y, normals at exactly 90 degrees
    };
    struct Case {
        // A plain function pointer is enough because neither lambda captures anything.
        void (*build)(MStlBase&);
        float angle;
        int contours;
    };
    // An edge is sharp when the dot product of the normals is not above the cosine of the angle,
    // so equality counts as sharp. A sharp middle edge gives two contours, a smooth one leaves the
    // single outer rim.
    const Case cases[] = {
        {flat, 0.0f, 2},    // dot 1 equals cos 0: sharp
        {flat, 1.0f, 1},    // smooth
        {flat, 180.0f, 1},  // everything smooth, the open rim is still traced
        {folded, 90.0f, 2}, // dot 0 against cos 90 (just above 0 as a float): sharp
        {folded, 91.0f, 1},
        {folded, 30.0f, 2},
    };
    for (const Case& k : cases) {
        MStlBase m;
        k.build(m);
        MStlDataWireFrame& w = m.EnsureWireframe();
        w.SetAngle(k.angle);
        w.Calculate();
        EXPECT_EQ(w.GetCount(), k.contours) << k.angle;
        EXPECT_EQ(m.GetNeighbourCache().wireframeAngle, k.angle);
        // Two separate triangles have 3 + 3 = 6 segments. Joined over a smooth edge they leave the
        // 4 sides of the rim.
        EXPECT_EQ(w.GetSegmentCount(), k.contours == 2 ? 6 : 4) << k.angle;
    }
}

TEST(MStlDataWireFrame, DisabledHasNoContours)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlDataWireFrame& w = m.EnsureWireframe();
    w.Calculate();
    ASSERT_EQ(w.GetCount(), 6);
    w.SetEnabled(false);
    // Calculate on a disabled wireframe must not bring the six contours back, and it does not
    // resume following edits either.
    w.Calculate();
    EXPECT_EQ(w.GetCount(), 0);
    EXPECT_FALSE(w.IsFollowingEdits());
}

TEST(MStlDataWireFrame, IncrementalUpdatesEqualCalculate)
{
    MStlBase m;
    AddSubdividedCube(m, 3, 10);
    MStlDataWireFrame& w = m.EnsureWireframe();
    w.Calculate();
    // Traced from nothing after each compared step, while w is only patched by the edits, so a
    // mistake in the patching shows up as a difference.
    MStlDataWireFrame reference(&m);
    // The fixed seed repeats the same sequence of edits on each run, so a reported step number can
    // be reproduced.
    std::mt19937 random(1234);
    std::vector<std::array<Xyz, 3>> removed;
    int compared = 0, steps = 0;
    for (int step = 0; step < 400; ++step) {
        // With nothing removed yet there is nothing to put back, so the first step is always a
        // removal.
        const bool add = !removed.empty() && (random() % 2 == 0);
        if (add) {
            const size_t i = random() % removed.size();
            // Copied out before the erase, which would invalidate a reference to the element.
            const auto c = removed[i];
            removed.erase(removed.begin() + long(i));
            m.AddTriangle(c[0].data(), c[1].data(), c[2].data());
        } else {
            auto all = Triangles(m);
            if (all.empty())
                continue;
            MStlTriangle* t = all[random() % all.size()];
            // The corners are kept as coordinates and not as pointers, and are read before the
            // removal, so the triangle can be rebuilt later from values alone.
            removed.push_back({At(t->points[0]), At(t->points[1]), At(t->points[2])});
            m.RemoveTriangle(t);
        }
        ++steps;
        if (!w.IsFollowingEdits()) {
            // Where holes touch at a point the patterns are not found: the wireframe says so.
            EXPECT_FALSE(w.GetCacheSlot().IsValid());
            // Calculate starts the following again, so later steps test patching once more. This
            // step itself is not compared.
            w.Calculate();
            continue;
        }
        ++compared;
        EXPECT_TRUE(w.GetCacheSlot().IsValid());
        reference.Calculate();
        ASSERT_EQ(Segments(w), Segments(reference)) << "step " << step;
    }
    // Giving up is allowed but must stay rare, otherwise the test could pass without comparing
    // much. If all 400 steps count, more than 300 must have been compared.
    EXPECT_GT(compared, steps * 3 / 4);
}

TEST(MStlDataWireFrame, ChangesItCannotFollowLeaveItStale)
{
    MStlBase m;
    fixtures::AddGrid(m, 2);
    MStlDataWireFrame& w = m.EnsureWireframe();
    w.Calculate();
    ASSERT_TRUE(w.IsFollowingEdits());
    MStlPoint* p = m.GetPointContainer().GetHead();
    // Moving a point changes the normals around it and so may change which edges are sharp, which
    // the wireframe does not patch.
    m.MovePoint(p, p->x, p->y, p->z + 5, false);
    EXPECT_FALSE(w.IsFollowingEdits());
    EXPECT_FALSE(w.GetCacheSlot().IsValid());
    // A triangle added now is not patched in: the slot stays invalid until a Calculate.
    const int32_t a[3] = {100, 0, 0}, b[3] = {110, 0, 0}, c[3] = {100, 10, 0};
    m.AddTriangle(a, b, c);
    EXPECT_FALSE(w.GetCacheSlot().IsValid());
    // Refresh on a stale slot calculates again, and from then on edits are followed as before.
    w.Refresh();
    EXPECT_TRUE(w.GetCacheSlot().IsValid());
    EXPECT_TRUE(w.IsFollowingEdits());
}

TEST(MStlDataWireFrame, ContoursSurviveStorageStates)
{
    // Each path ends in 0, so the comparison below is made on the restored mesh. The longer ones
    // also go from one reduced state to another without passing through 0.
    const std::vector<std::vector<int>> paths = {{1, 0}, {2, 0}, {1, 2, 0}, {2, 1, 0}, {1, 2, 1, 0}};
    for (const auto& path : paths) {
        MStlBase m;
        fixtures::AddCube(m, 10);
        fixtures::AddGrid(m, 2, 5); // open, beside the cube's bottom
        MStlDataWireFrame& w = m.EnsureWireframe();
        w.Calculate();
        const auto before = Rings(w);
        const MStlSurfaceBorderContour* first = w.GetFirst();
        for (int state : path) {
            m.GetHybrid().SetStorageState(state);
            if (state != int(MStlStorageState::Standard)) {
                EXPECT_TRUE(m.GetHybrid().HasWireframe(false));
            }
        }
        EXPECT_EQ(w.GetFirst(), first) << "the contour objects stay";
        // Coordinates are compared in order, which also pins the starting point of each ring.
        // Reference below is compared by segments only.
        EXPECT_EQ(Rings(w), before) << path.size();
        // The restored rings still describe the mesh.
        MStlDataWireFrame reference(&m);
        reference.Calculate();
        EXPECT_EQ(Segments(w), Segments(reference));
    }
}

TEST(MStlDataWireFrame, ClonesGetOneAndClearEmptiesIt)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    m.EnsureWireframe().Calculate();
    std::unique_ptr<MStlBase> copy(m.Clone());
    ASSERT_NE(copy->GetWireframe(), nullptr);
    // The count of the copy is read only after a Refresh; the test does not rely on the contours
    // having been copied along.
    copy->GetWireframe()->Refresh();
    EXPECT_EQ(copy->GetWireframe()->GetCount(), 6);

    m.Clear(true);
    // The wireframe object itself stays with the mesh after Clear, so GetWireframe is still not
    // null and only its contours are gone.
    EXPECT_EQ(m.GetWireframe()->GetCount(), 0);
    fixtures::AddCube(m, 20);
    m.GetWireframe()->Refresh();
    EXPECT_EQ(m.GetWireframe()->GetCount(), 6);
}

TEST(MStlDataWireFrame, TracingEndsOnTangledMeshes)
{
    // Random triangles over a few points: non-manifold edges, flipped neighbours, repeats.
    std::mt19937 random(99);
    for (int round = 0; round < 20; ++round) {
        MStlBase m;
        for (int i = 0; i < 60; ++i) {
            int32_t c[3][3];
            for (auto& p : c)
                for (int32_t& v : p)
                    v = int32_t(random() % 3) * 10;
            // Three values per axis allow only 27 points, so 60 triangles share edges heavily and
            // corners can coincide. The result is not checked, and the limit below counts the
            // triangles really in the mesh.
            m.AddTriangle(c[0], c[1], c[2]);
        }
        const auto all = Triangles(m);
        for (MStlTriangle* t : all)
            t->attributes[0] = uint8_t(random() % 3);
        MStlDataWireFrame& w = m.EnsureWireframe();
        w.Calculate();
        m.GetMarkedTrianglesInfo().CalculateBorder();
        // A triangle has three edges, so a trace that uses each edge of each triangle at most once
        // stays within 3 * triangles, 180 for 60 of them. Passing the limit, or never returning,
        // would mean the walk goes over the same edges again.
        for (const MStlSurfaceBorder* b : {static_cast<MStlSurfaceBorder*>(&w), m.GetMarkedTrianglesInfo().GetBorder()})
            EXPECT_LE(b->GetSegmentCount(), int(3 * all.size()));
    }
}

// Meshes large enough for the edges to be judged on all threads, with holes, flipped and
// doubled triangles and a tangle of non-manifold ones: the rings, point by point and in
// order, are those of the walk that asks the neighbour cache at every edge.
TEST(MStlDataWireFrame, AllThreadsTraceWhatTheCachesWalkDoes)
{
    // Works on a snapshot, so f may add or remove triangles, and those it adds are not visited in
    // the same pass.
    auto every = [](MStlBase& m, size_t step, const std::function<void(MStlTriangle*)>& f) {
        const auto all = Triangles(m);
        for (size_t i = 0; i < all.size(); i += step)
            f(all[i]);
    };
    auto again = [&every](MStlBase& mesh, size_t step, bool reversed) {
        every(mesh, step, [&](MStlTriangle* t) {
            // Swapping two corners turns the triangle over: the doubled triangle then runs each
            // edge against the original instead of along it.
            if (reversed)
                mesh.AddTriangle(t->points[0], t->points[2], t->points[1]);
            else
                mesh.AddTriangle(t->points[0], t->points[1], t->points[2]);
        });
    };
    struct Case {
        const char* name;
        std::function<void(MStlBase&)> build;
        float angle;
    };
    const Case cases[] = {
        {"cube with holes",
         [&](MStlBase& m) {
             // 12 * 55 * 55 = 36300 triangles. Taking out each 97th removes 375 and leaves 35925,
             // still above the 32768 asked for below.
             AddSubdividedCube(m, 55, 10);
             std::vector<MStlTriangle*> gone;
             every(m, 97, [&](MStlTriangle* t) { gone.push_back(t); });
             for (MStlTriangle* t : gone)
                 m.RemoveTriangle(t);
         },
         30.0f},
        {"cube with flipped triangles",
         [&](MStlBase& m) {
             AddSubdividedCube(m, 55, 10);
             every(m, 89, [](MStlTriangle* t) { t->Invert(); });
         },
         30.0f},
        {"torus with doubled triangles",
         [&](MStlBase& m) {
             fixtures::AddTorus(m, {0, 0, 0}, 40000, 15000, 200, 100);
             again(m, 113, false);
             again(m, 127, true);
         },
         2.5f},
        {"torus and a tangle",
         [](MStlBase& m) {
             fixtures::AddTorus(m, {0, 0, 0}, 40000, 15000, 200, 100);
             std::mt19937 random(7);
             for (int i = 0; i < 400; ++i) {
                 int32_t c[3][3];
                 for (auto& p : c)
                     for (int32_t& v : p)
                         v = 60000 + int32_t(random() % 4) * 10;
                 // Four values per axis, 60000 to 60030, give 64 points for 400 triangles, so many
                 // edges get more than two.
                 m.AddTriangle(c[0], c[1], c[2]);
             }
         },
         2.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MStlBase m;
        k.build(m);
        ASSERT_GT(m.CountTriangles(), uint64_t(1) << 15);
        MStlDataWireFrame& w = m.EnsureWireframe();
        w.SetAngle(k.angle);
        WithThreads(6, [&] { w.Calculate(); });
        MStlNeighbourCache& cache = m.GetNeighbourCache();
        // Calculate has not built the neighbour cache, so the walk below, which asks the cache for
        // each neighbour, is a second way to the result and not the same one repeated.
        ASSERT_FALSE(cache.IsBuilt());
        MStlSurfaceBorder expected(&m, false, false);
        // The callback returns true where the contour runs along edge e. Otherwise it leaves in n
        // the triangle across the edge, where the walk goes on. It reads the cosine from the
        // cache, so the angle must have been set and used by w before.
        TraceContours(
            m, expected,
            [&](MStlTriangle* t, int e, MStlTriangle*& n) {
                n = cache.FindNeighbour(t, e);
                if (!n)
                    return true;
                const float dot = t->normal[0] * n->normal[0] + t->normal[1] * n->normal[1] + t->normal[2] * n->normal[2];
                // Written as not greater, so that an equal dot product is sharp, as in the
                // wireframe. A dot product that is not a number would be sharp too.
                return !(dot > cache.wireframeCosine);
            },
            [] {});
        EXPECT_GT(expected.GetCount(), 0);
        EXPECT_EQ(Rings(w), Rings(expected));
        // Rings carries only points, so whether each contour is closed is compared separately.
        std::vector<bool> closed, expectedClosed;
        for (const MStlSurfaceBorderContour* c = w.GetFirst(); c; c = c->next)
            closed.push_back(c->IsClosed());
        for (const MStlSurfaceBorderContour* c = expected.GetFirst(); c; c = c->next)
            expectedClosed.push_back(c->IsClosed());
        EXPECT_EQ(closed, expectedClosed);
    }
}

// ---- border of marked triangles ----

TEST(MStlMarkedTrianglesInfo, CollectsInListOrder)
{
    MStlBase m;
    fixtures::AddGrid(m, 2);
    MStlMarkedTrianglesInfo& info = m.GetMarkedTrianglesInfo();
    EXPECT_FALSE(info.GetInfoSlots().CheckEntriesUpToDate());
    auto all = Triangles(m);
    // Marked in the order 5, 1 on purpose: the collected order 1, 5 must come from the mesh's list
    // and not from the order of marking.
    m.GetMarking().Mark(all[5]);
    m.GetMarking().Mark(all[1]);
    info.CollectMarkedTriangles();
    ASSERT_EQ(info.GetMarkedCount(), 2u);
    EXPECT_EQ(info.GetMarkedTriangle(0), all[1]);
    EXPECT_EQ(info.GetMarkedTriangle(1), all[5]);
    EXPECT_TRUE(info.GetInfoSlots().CheckEntriesUpToDate());
    // Any change of the marks makes the collected list stale; it is not corrected until it is
    // collected again.
    m.GetMarking().Unmark(all[1]);
    EXPECT_FALSE(info.GetInfoSlots().CheckEntriesUpToDate());
}

TEST(MStlMarkedTrianglesInfo, BorderAroundMarkedRegions)
{
    // Two squares side by side (two triangles each) in a 2 x 1 strip.
    auto build = [](MStlBase& m) {
        for (int i = 0; i < 2; ++i) {
            const int32_t a[3] = {i * 10, 0, 0}, b[3] = {i * 10 + 10, 0, 0}, c[3] = {i * 10 + 10, 10, 0},
                          e[3] = {i * 10, 10, 0};
            m.AddTriangle(a, b, c);
            m.AddTriangle(a, c, e);
        }
    };
    struct Case {
        uint8_t left, right;
        std::vector<size_t> rings; // ring lengths
        int shared;                // segments on the middle edge
    };
    // For marks 1 and 1 the outline of the strip has 2 + 1 + 2 + 1 = 6 segments and the middle
    // edge is inside. For 1 and 2 each square keeps its own 4, so the middle edge is traced twice.
    const Case cases[] = {
        {0, 0, {}, 0},        // nothing marked: no contour
        {1, 0, {4}, 1},       // unmarked triangles start nothing
        {1, 1, {6}, 0},       // one region
        {1, 2, {4, 4}, 2},    // touching, other marks: one contour on each side
    };
    for (const Case& k : cases) {
        MStlBase m;
        build(m);
        auto all = Triangles(m);
        // Relies on the triangles being listed in the order they were added: 0 and 1 form the left
        // square, 2 and 3 the right one.
        for (int i = 0; i < 4; ++i)
            m.GetMarking().SetMarks(all[size_t(i)], i < 2 ? k.left : k.right);
        MStlMarkedTrianglesInfo& info = m.GetMarkedTrianglesInfo();
        info.CalculateBorder();
        EXPECT_TRUE(info.GetBorderSlots().CheckEntriesUpToDate());
        std::vector<size_t> lengths;
        int shared = 0;
        for (const auto& ring : Rings(*info.GetBorder())) {
            lengths.push_back(ring.size());
            for (size_t i = 0; i < ring.size(); ++i) {
                const Xyz& a = ring[i];
                const Xyz& b = ring[(i + 1) % ring.size()];
                // The middle edge is the only one with both ends at x = 10, as the diagonals and
                // the long sides run between different x values.
                shared += a[0] == 10 && b[0] == 10;
            }
        }
        std::sort(lengths.begin(), lengths.end());
        EXPECT_EQ(lengths, k.rings) << int(k.left) << int(k.right);
        EXPECT_EQ(shared, k.shared) << int(k.left) << int(k.right);
    }
}

TEST(MStlMarkedTrianglesInfo, HiddenTrianglesAreSeparated)
{
    MStlBase m;
    fixtures::AddGrid(m, 1);
    auto all = Triangles(m);
    for (MStlTriangle* t : all)
        m.GetMarking().Mark(t);
    MStlMarkTrianglesByMasks masks(&m);
    for (MStlTriangle* t : all)
        masks.Mark(t);
    all[1]->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    // The mask marking still reports the hidden triangle as marked; visibility splits.
    MStlMarkedTrianglesInfo info(&m, &masks);
    info.CalculateBorder();
    // The two triangles would form one region by their marks alone. With one of them hidden, each
    // gets a contour of its own.
    EXPECT_EQ(info.GetBorder()->GetCount(), 2);
    info.CollectMarkedTriangles();
    EXPECT_EQ(info.GetMarkedCount(), 2u);
}

// A marking of its own (a part's) traces its border into the mesh's store: the mesh being
// emptied and read again, as an undo does, may not leave it holding freed records.
TEST(MStlMarkedTrianglesInfo, OwnMarkingsBorderOutlivesAClearedMesh)
{
    MStlBase m;
    fixtures::AddGrid(m, 2);
    MStlMarkTrianglesByMasks masks(&m);
    MStlMarkedTrianglesInfo info(&m, &masks);
    for (MStlTriangle* t : Triangles(m))
        masks.Mark(t);
    info.RefreshBorder();
    ASSERT_EQ(info.GetBorder()->GetCount(), 1);
    // The border holds contours of triangles that are now gone, so it has to be empty right after
    // Clear, before any refresh.
    m.Clear(true);
    EXPECT_EQ(info.GetBorder()->GetCount(), 0);
    fixtures::AddGrid(m, 2);
    // The triangles of the second grid are new and have to be marked again before the border can
    // be found.
    for (MStlTriangle* t : Triangles(m))
        masks.Mark(t);
    info.RefreshBorder();
    EXPECT_EQ(info.GetBorder()->GetCount(), 1);
}

TEST(MStlMarkedTrianglesInfo, NonManifoldEdgePairsLikeTriangles)
{
    // Four triangles on one edge: two running it one way, two the other.
    MStlBase m;
    const int32_t p[3] = {0, 0, 0}, q[3] = {10, 0, 0};
    const int32_t a[3] = {5, 10, 0}, b[3] = {5, -10, 0}, c[3] = {5, 0, 10}, d[3] = {5, 0, -10};
    // t1 and t3 run the edge from p to q, t2 and t4 from q to p, so t1 has two possible partners,
    // t2 and t4.
    MStlTriangle* t1 = m.AddTriangle(p, q, a);
    MStlTriangle* t2 = m.AddTriangle(q, p, b);
    MStlTriangle* t3 = m.AddTriangle(p, q, c);
    MStlTriangle* t4 = m.AddTriangle(q, p, d);
    for (MStlTriangle* t : {t1, t2, t3, t4})
        m.GetMarking().Mark(t);
    MStlMarkedTrianglesInfo& info = m.GetMarkedTrianglesInfo();
    MStlTriangle* continuation = nullptr;
    // False means the edge is inside the marked region, and continuation then receives the partner
    // with the same marks.
    EXPECT_FALSE(IsMarkedBorderEdge(info, t1, 0, continuation));
    ASSERT_NE(continuation, nullptr);
    EXPECT_NE(continuation->CornerOf(t1->points[1]), -1);
    EXPECT_NE(continuation, t1);
    // With other marks on the first partner, t1 pairs with the second one, or with none.
    m.GetMarking().SetMarks(continuation, 2);
    MStlTriangle* second = nullptr;
    const bool border = IsMarkedBorderEdge(info, t1, 0, second);
    // Both outcomes are accepted, but the former partner may not be returned, as its marks now
    // differ from those of t1. The pointer is looked at only when the edge is no border.
    EXPECT_TRUE(border || (second && second != continuation));
    info.CalculateBorder();
    // 4 triangles with 3 edges each give at most 12 segments, however the edge is paired.
    EXPECT_LE(info.GetBorder()->GetSegmentCount(), 12);
}
