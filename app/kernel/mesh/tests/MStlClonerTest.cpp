/*
 * Checks that copying, cloning and moving a mesh preserve its points, triangles, surfaces, names,
 * colours and history. A small cube split over three surfaces covers structure, identity and the
 * cloner's options, while a generated grid covers large surfaces. Options are set on a cloner
 * before Copy, and the same cloner then maps source triangles to their copies. Comparisons walk
 * source and target in parallel, so they test order as well as content.
 */
#include <gtest/gtest.h>
#include <array>
#include <vector>
#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/tracking/MStlRevision.h"

namespace {

// Three named surfaces, the middle one in a sub-feature, and an unused point.
struct Source {
    MStlBase mesh;
    Source()
    {
        mesh.SetName(L"part");
        fixtures::AddCube(mesh, 10);
        MStlSurface* a = mesh.GetDefaultSurface();
        a->SetName(L"first");
        MStlFeature* sub = mesh.GetSurfaceList().NewFeature();
        sub->SetName(L"sub");
        MStlSurface* b = sub->NewSurface();
        b->SetName(L"second");
        MStlSurface* c = mesh.GetSurfaceList().NewSurface();
        c->SetName(L"third");
        // Collected first, because Splice moves triangles between surfaces and would disturb a
        // walk in progress.
        std::vector<MStlTriangle*> all;
        mesh.ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
        // Deals the triangles out by index: 0, 3, 6 and 9 stay in the default surface, 1, 4, 7 and
        // 10 go to b, the rest to c. Each surface ends with four, interleaved relative to the
        // cube's original order.
        for (size_t i = 0; i < all.size(); ++i)
            if (i % 3 == 1)
                b->GetTriangles().Splice(all[i]);
            else if (i % 3 == 2)
                c->GetTriangles().Splice(all[i]);
        mesh.AddPoint(500, 500, 500);
        all[0]->SetColor(0x123456);
    }
};

class CopyCounter : public MStlCallback {
public:
    explicit CopyCounter(MStlBase* m, MStlBase* target) : m_target(target)
    {
        Attach(m);
        Subscribe(STL_EVENT_COPIED);
    }
    void Notify(int, void*) override
    {
        ++copies;
        // Asks for a cloner of the same source and target while a copy is running. The holder
        // should find the running one instead of making its own, which the test reads from the two
        // fields below.
        MStlClonerHolder holder(GetMesh(), m_target);
        running = holder.cloner;
        owned = holder.owned;
    }
    int copies = 0;
    MStlCloner* running = nullptr;
    // Starts as true so that the test's check for false fails if no notification arrives.
    bool owned = true;

private:
    MStlBase* m_target;
};

std::vector<std::wstring> SurfaceNames(MStlBase& m)
{
    std::vector<std::wstring> names;
    m.GetSurfaceList().VisitSurfaces([&](MStlSurface* s) { names.push_back(s->GetName()); });
    return names;
}

} // namespace

TEST(MStlCloner, CopyIntoAnEmptyMeshKeepsEverythingInOrderWithOneEvent)
{
    Source s;
    MStlRevisionSystem::GetRevisionGuid(&s.mesh, true); // the source has a card
    MStlBase target;
    CopyCounter counter(&s.mesh, &target);
    {
        MStlCloner cloner(&s.mesh, &target);
        cloner.Copy();
        // Compared inside the scope, while the cloner that the raw pointer refers to still exists.
        EXPECT_EQ(counter.running, &cloner);
        EXPECT_FALSE(counter.owned);
    }
    // A cloner can be found only during its lifetime; once it is destroyed, the lookup for this
    // pair gives null.
    EXPECT_EQ(FindActiveCloner(&s.mesh, &target), nullptr);
    EXPECT_EQ(counter.copies, 1);
    EXPECT_EQ(target.CountPoints(), s.mesh.CountPoints());
    EXPECT_EQ(target.CountTriangles(), s.mesh.CountTriangles());
    EXPECT_EQ(SurfaceNames(target), SurfaceNames(s.mesh));
    EXPECT_STREQ(target.GetName(), L"part");
    std::vector<uint32_t> a, b;
    s.mesh.ForEachTriangle([&](MStlTriangle* t) { a.push_back(*t->GetColor()); });
    target.ForEachTriangle([&](MStlTriangle* t) { b.push_back(*t->GetColor()); });
    EXPECT_EQ(a, b);
    // Triangles in the same order with the same corners.
    std::vector<int32_t> ca, cb;
    s.mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (auto* p : t->points)
            ca.insert(ca.end(), {p->x, p->y, p->z});
    });
    target.ForEachTriangle([&](MStlTriangle* t) {
        for (auto* p : t->points)
            cb.insert(cb.end(), {p->x, p->y, p->z});
    });
    EXPECT_EQ(ca, cb);
    // The copy carries the source's identity, out of date.
    EXPECT_EQ(MStlRevisionSystem::GetGlobalGuid(&target), MStlRevisionSystem::GetGlobalGuid(&s.mesh));
    EXPECT_EQ(MStlRevisionSystem::GetIDCard(&target)->revisionGuid, MStlRevisionSystem::GetIDCard(&s.mesh)->revisionGuid);
    EXPECT_FALSE(MStlRevisionSystem::GetIDCard(&target)->IsUpToDate());
}

TEST(MStlCloner, InvertTrianglesAndSingleSurface)
{
    Source s;
    MStlBase target;
    MStlCloner cloner(&s.mesh, &target);
    cloner.invertTriangles = true;
    cloner.singleSurface = true;
    cloner.Copy();
    EXPECT_EQ(target.GetSurfaceList().CountSurfaces(true), 1);
    // All three groups of four land in the default surface.
    EXPECT_EQ(target.GetDefaultSurface()->GetTriangles().GetCount(), 12u);
    MStlTriangle* first = nullptr;
    s.mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (!first)
            first = t;
    });
    MStlTriangle* copy = cloner.MapTriangle(first);
    ASSERT_NE(copy, nullptr);
    // Inverting swaps corners 0 and 1 and leaves corner 2, so the copy's first corner is the
    // source's second.
    EXPECT_EQ(copy->points[0]->x, first->points[1]->x);
    EXPECT_EQ(copy->points[0]->y, first->points[1]->y);
    EXPECT_EQ(copy->points[0]->z, first->points[1]->z);
    // Volume is signed by the winding of the triangles, so turning every one over makes the cube's
    // volume negative.
    EXPECT_LT(target.GetProperties().GetStatistics().volume, 0.0);
}

TEST(MStlCloner, CloneAndCopyFromAnyStorageState)
{
    Source s;
    s.mesh.GetHistory().AddMilestone()->key = L"Import";
    for (int state : {0, 1, 2}) {
        s.mesh.GetHybrid().SetStorageState(state);
        // Clone hands over a raw pointer that the caller must delete.
        std::unique_ptr<MStlBase> c(s.mesh.Clone());
        EXPECT_EQ(int(c->GetStorageState()), state);
        EXPECT_EQ(int(s.mesh.GetStorageState()), state);
        // The clone is brought back to state 0 before its contents are counted.
        c->GetHybrid().SetStorageState(0);
        EXPECT_EQ(c->CountTriangles(), 12u) << state;
        EXPECT_EQ(c->CountPoints(), 9) << state;
        EXPECT_EQ(c->GetHistory().GetCount(), 1u);
    }
    // The loop leaves the source in state 2, so it is reset before the move.
    s.mesh.GetHybrid().SetStorageState(0);
    MStlBase moved;
    s.mesh.MoveTo(&moved);
    EXPECT_EQ(moved.CountTriangles(), 12u);
    EXPECT_EQ(s.mesh.CountTriangles(), 0u);
}

TEST(MStlCloner, CopyMeshKeepingNameKeepsTheTargetsName)
{
    Source s;
    MStlBase target;
    target.SetName(L"mine");
    // The target comes first and the source second; a result of 0 means success.
    EXPECT_EQ(CopyMeshKeepingName(&target, &s.mesh, 2), 0);
    EXPECT_STREQ(target.GetName(), L"mine");
    EXPECT_EQ(target.CountTriangles(), 12u);
}

namespace {

// A corner as the copy must give it back: position and duplicate rank.
using RankedCorner = std::array<int32_t, 4>;

// The rank tells coincident points apart, so a copy that joined a twin to its original would not
// compare equal.
RankedCorner Ranked(const MStlPoint* p)
{
    return {p->x, p->y, p->z, int32_t(p->duplicateRank)};
}

// A wavy grid of more triangles than one surface copies one by one, some of them on
// coincident points, some coloured.
void AddLargeWavyGrid(MStlBase& mesh)
{
    // Gives 110 x 110 squares and 24200 triangles on 111 x 111 grid points.
    const int n = 110;
    std::vector<MStlPoint*> grid;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            grid.push_back(mesh.AddPoint(i * 10, j * 10, (i * j) % 7));
    // Row by row, with n + 1 points to a row: at(2, 1) is index 113.
    const auto at = [&](int i, int j) { return grid[size_t(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            MStlPoint* a = at(i, j);
            // Every fifth square has a twin of its first corner of its own.
            if ((i + j) % 5 == 0)
                a = mesh.AddPoint(a->x, a->y, a->z, true);
            mesh.AddTriangle(a, at(i + 1, j), at(i + 1, j + 1));
            MStlTriangle* t = mesh.AddTriangle(a, at(i + 1, j + 1), at(i, j + 1));
            // Colours only the second triangle of a square, in every seventh column, with a value
            // that changes by row so that a colour copied to the wrong row shows up.
            if (i % 7 == 0)
                t->SetColor(0x00336699u + uint32_t(j));
        }
}

} // namespace

TEST(MStlCloner, ALargeSurfaceCopiesAsTriangleByTriangle)
{
    MStlBase source;
    AddLargeWavyGrid(source);
    // Stops the test if the grid is ever made too small to count as a large surface.
    ASSERT_GT(source.CountTriangles(), 20000u);
    std::vector<RankedCorner> sourcePoints;
    std::vector<uint32_t> sourceFans;
    for (MStlPoint* p = source.GetPointContainer().GetHead(); p; p = p->Next()) {
        sourcePoints.push_back(Ranked(p));
        sourceFans.push_back(p->fanCount);
    }
    const std::vector<MStlTriangle*> from = fixtures::Triangles(source);
    // Each pass uses a fresh target and cloner, so nothing carries over from the first copy.
    for (const bool invert : {false, true}) {
        SCOPED_TRACE(invert ? "turned over" : "as it is");
        MStlBase target;
        MStlCloner cloner(&source, &target);
        cloner.invertTriangles = invert;
        cloner.Copy();
        std::vector<RankedCorner> targetPoints;
        std::vector<uint32_t> targetFans;
        for (MStlPoint* p = target.GetPointContainer().GetHead(); p; p = p->Next()) {
            targetPoints.push_back(Ranked(p));
            targetFans.push_back(p->fanCount);
        }
        // Holds for both passes: turning triangles over changes neither the point order nor the
        // number of triangles around a point.
        EXPECT_EQ(targetPoints, sourcePoints);
        EXPECT_EQ(targetFans, sourceFans);
        const std::vector<MStlTriangle*> to = fixtures::Triangles(target);
        ASSERT_EQ(to.size(), from.size());
        // Mismatches are counted, so a broken copy reports one number and not thousands of
        // failures.
        size_t wrong = 0;
        for (size_t i = 0; i < from.size(); ++i) {
            const MStlTriangle* s = from[i];
            const MStlTriangle* t = to[i];
            const int first = invert ? 1 : 0, second = invert ? 0 : 1;
            float normal[3];
            const int32_t a[3] = {t->points[0]->x, t->points[0]->y, t->points[0]->z};
            const int32_t b[3] = {t->points[1]->x, t->points[1]->y, t->points[1]->z};
            const int32_t c[3] = {t->points[2]->x, t->points[2]->y, t->points[2]->z};
            // Recomputed from the copy's own corners and compared exactly. In the inverted pass, a
            // normal carried over unchanged from the source would fail.
            CalculateStlNormal(a, b, c, normal);
            const bool same = Ranked(t->points[0]) == Ranked(s->points[first]) &&
                              Ranked(t->points[1]) == Ranked(s->points[second]) &&
                              Ranked(t->points[2]) == Ranked(s->points[2]) && t->normal[0] == normal[0] &&
                              t->normal[1] == normal[1] && t->normal[2] == normal[2] &&
                              *t->GetColor() == *s->GetColor() && cloner.MapTriangle(from[i]) == t;
            wrong += !same;
        }
        EXPECT_EQ(wrong, 0u);
        // The copy's point index finds what it holds: an existing position adds nothing.
        const int32_t points = target.CountPoints();
        // This is grid point (55, 43), at height 2365 % 7 = 6. Since 55 + 43 = 98 is not a
        // multiple of 5, it has no twin.
        target.AddPoint(550, 430, (55 * 43) % 7);
        EXPECT_EQ(target.CountPoints(), points);
    }
}
