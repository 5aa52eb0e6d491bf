/*
 * Checks the outlines of surfaces, which are kept as contours: rings of records that each refer to
 * a mesh point. An outline can be calculated in full or follow each added and removed triangle,
 * and the tests hold the two against each other. They also cover the border of bad edges for the
 * whole mesh, corners and partners, stretches of a contour, and copying. Contour records are
 * entered in their point's list of users, which is what keeps such a point from being removed as
 * unused.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/core/MStlNeighbourCache.h"
#include "MeshFixtures.h"

namespace {

// Walks by count instead of waiting for a null link, so it also ends on a ring whose last record
// leads back to the first.
std::vector<MStlPoint*> Ring(const MStlSurfaceBorderContour* c)
{
    std::vector<MStlPoint*> out;
    const MStlContourPoint* r = c->GetFirst();
    for (int i = 0; i < c->GetCount(); ++i, r = r->next)
        out.push_back(r->point);
    return out;
}

// The directed segments of all closed contours, sorted. Where contours touch at a point
// the split into rings may differ; the segments may not.
std::vector<std::pair<MStlPoint*, MStlPoint*>> Segments(const MStlSurfaceBorder& b)
{
    std::vector<std::pair<MStlPoint*, MStlPoint*>> all;
    for (MStlSurfaceBorderContour* c = b.GetFirst(); c; c = c->next) {
        EXPECT_TRUE(c->IsClosed());
        const auto ring = Ring(c);
        for (size_t i = 0; i < ring.size(); ++i)
            all.emplace_back(ring[i], ring[(i + 1) % ring.size()]);
    }
    // The order is that of the point addresses, so two results can be compared only when both
    // borders lie on the same mesh.
    std::sort(all.begin(), all.end());
    return all;
}

} // namespace

TEST(MStlSurfaceBorder, SingleTriangleFullAndIncremental)
{
    MStlBase m;
    MStlSurface* s = m.GetDefaultSurface();
    MStlSurfaceBorder& b = s->GetBorder();
    // Following is switched on before the triangle exists, so the contour checked next comes from
    // the edit alone, without a call to Calculate.
    b.FollowEdits(true);
    MStlTriangle* t = m.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, s);
    ASSERT_EQ(b.GetCount(), 1);
    EXPECT_EQ(Ring(b.GetFirst()), (std::vector<MStlPoint*>{t->points[0], t->points[1], t->points[2]}));
    EXPECT_TRUE(b.GetFirst()->IsClosed());
    b.Calculate();
    ASSERT_EQ(b.GetCount(), 1);
    // The full calculation yields the same cycle but starts one point later than the followed one:
    // 1, 2, 0 instead of 0, 1, 2. Rings from the two ways therefore can't be compared element by
    // element, which is why the random test compares segments.
    EXPECT_EQ(Ring(b.GetFirst()), (std::vector<MStlPoint*>{t->points[1], t->points[2], t->points[0]}));
    EXPECT_TRUE(b.GetCacheSlot().IsValid());
    EXPECT_EQ(b.GetSegmentCount(), 3);
    EXPECT_TRUE(b.HasBadSegments());
    m.RemoveTriangle(t);
    EXPECT_EQ(b.GetCount(), 0);
}

// The parameter tells whether the neighbour cache is built before the edits start.
class IncrementalBorder : public testing::TestWithParam<bool> {};

TEST_P(IncrementalBorder, EqualsFullOnRandomEdits)
{
    MStlBase m;
    // With the neighbour cache built, answers come from it after the refreshes.
    if (GetParam())
        m.GetNeighbourCache().Build();
    MStlSurface* s = m.GetDefaultSurface();
    MStlSurfaceBorder& b = s->GetBorder();
    fixtures::AddGrid(m, 8);
    b.Calculate();
    b.FollowEdits(true);
    // The fixed seed makes every run perform the same edits, so a failing step number can be
    // reproduced.
    std::mt19937 rng(7);
    std::vector<std::array<int32_t, 9>> removed;
    int stale = 0;
    for (int step = 0; step < 200; ++step) {
        const uint32_t n = s->GetTriangles().GetCount();
        // A remainder of 1 or 2 removes a triangle and 0 puts one back, so about two edits in
        // three are removals. With nothing to put back, the step must be a removal.
        if (removed.empty() || rng() % 3) {
            uint32_t k = rng() % n;
            MStlTriangle* t = s->GetTriangles().GetHead();
            while (k--)
                t = t->Next();
            // The corners are saved as coordinates before the removal, because neither the
            // triangle nor its points can be relied on afterwards. Writing z as 0 fits only a grid
            // in the plane z = 0.
            removed.push_back({t->points[0]->x, t->points[0]->y, 0, t->points[1]->x, t->points[1]->y, 0,
                               t->points[2]->x, t->points[2]->y, 0});
            m.RemoveTriangle(t);
        } else {
            const size_t k = rng() % removed.size();
            const auto& v = removed[k];
            m.AddTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], s);
            removed.erase(removed.begin() + long(k));
        }
        // An update that could not be applied leaves the border stale: owners recompute.
        if (!b.GetCacheSlot().IsValid()) {
            // Counted because recalculating at every step would make the comparison below pass
            // without testing the incremental path; the limit after the loop rules that out.
            ++stale;
            b.Calculate();
        }
        const auto incremental = Segments(b);
        // A separate border calculated from scratch at each step is the reference. The followed
        // border is left as it is, so an error it picks up stays and shows in this or a later
        // step.
        MStlSurfaceBorder full(&m, true, true);
        full.SetSurface(s);
        full.Calculate();
        const auto expected = Segments(full);
        ASSERT_EQ(incremental, expected) << "step " << step;
    }
    // Most edits are followed incrementally.
    EXPECT_LT(stale, 40) << stale;
}

INSTANTIATE_TEST_SUITE_P(NeighbourCache, IncrementalBorder, testing::Bool());

TEST(MStlSurfaceBorder, HolesSharingAVertex)
{
    MStlBase m;
    fixtures::AddGrid(m, 4);
    // Squares (1,1) and (2,2) go: their holes touch at (20, 20).
    std::vector<MStlTriangle*> gone;
    // The triangles are gathered first and removed afterwards, so the mesh isn't changed while it
    // is being walked.
    m.ForEachTriangle([&](MStlTriangle* t) {
        // The integer centroid tells the grid square. Corners (10,10), (20,10), (20,20) give cx =
        // 50 / 3 = 16 and cy = 40 / 3 = 13, and dividing by 10 gives square (1,1).
        const int32_t cx = (t->points[0]->x + t->points[1]->x + t->points[2]->x) / 3;
        const int32_t cy = (t->points[0]->y + t->points[1]->y + t->points[2]->y) / 3;
        if ((cx / 10 == 1 && cy / 10 == 1) || (cx / 10 == 2 && cy / 10 == 2))
            gone.push_back(t);
    });
    ASSERT_EQ(gone.size(), 4u);
    for (MStlTriangle* t : gone)
        m.RemoveTriangle(t);
    MStlPoint* shared = m.FindPoint(20, 20, 0);
    MStlSurfaceBorder& b = m.GetDefaultSurface()->GetBorder();
    b.Calculate();
    // The rim and two separate holes. Joining the holes at their common point would give one ring
    // of 8 and a count of 2.
    ASSERT_EQ(b.GetCount(), 3);
    int holes = 0;
    for (MStlSurfaceBorderContour* c = b.GetFirst(); c; c = c->next) {
        EXPECT_TRUE(c->IsClosed());
        const auto ring = Ring(c);
        const auto n = std::count(ring.begin(), ring.end(), shared);
        // Four records mark a hole, as the rim has 16. Each hole must pass through the shared
        // point exactly once.
        if (c->GetCount() == 4) {
            ++holes;
            EXPECT_EQ(n, 1);
        }
    }
    EXPECT_EQ(holes, 2);
    // The border of bad edges finds the same two holes and the rim.
    MStlSurfaceBorderBadEdges& bad = m.GetSurfaceBorder(true);
    EXPECT_EQ(bad.GetCount(), 3);
    EXPECT_EQ(m.GetProperties().GetBadContourCount(), 3);
    // Sixteen sides on the rim of the 4 by 4 grid and four round each missing square: 24.
    EXPECT_EQ(m.GetProperties().GetBadEdgeCount(), 16 + 4 + 4);
}

TEST(MStlSurfaceBorderBadEdges, SingleTriangleAndClosedCube)
{
    MStlBase m;
    MStlTriangle* t = m.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    MStlSurfaceBorderBadEdges& b = m.GetSurfaceBorder(true);
    ASSERT_EQ(b.GetCount(), 1);
    // The border of bad edges runs against the triangle's own direction, 0, 2, 1, while the
    // outline of a surface runs with it.
    EXPECT_EQ(Ring(b.GetFirst()), (std::vector<MStlPoint*>{t->points[0], t->points[2], t->points[1]}));
    MStlBase cube;
    fixtures::AddCube(cube, 10);
    EXPECT_EQ(cube.GetSurfaceBorder(true).GetCount(), 0);
    EXPECT_EQ(cube.GetProperties().GetBadEdgeCount(), 0);
    // In the closed cube each side has its neighbour. Taking one triangle away leaves its three
    // sides open, and the properties asked for before the removal must give the new number.
    cube.RemoveTriangle(cube.GetDefaultSurface()->GetTriangles().GetHead());
    EXPECT_EQ(cube.GetProperties().GetBadEdgeCount(), 3);
}

TEST(MStlSurfaceBorderContour, CornerByTurnAngle)
{
    for (double degrees : {80.0, 82.0}) {
        MStlBase m;
        MStlSurface* s1 = m.GetDefaultSurface();
        MStlSurface* s2 = m.GetSurfaceList().NewSurface();
        const double r = degrees * 3.141592653589793 / 180;
        const int32_t A[3] = {0, 0, 0}, B[3] = {10000, 0, 0};
        // C lies 10000 from B, in a direction turned by the given angle from that of A to B. For
        // 80 degrees this is (11736, 9848), for 82 degrees (11392, 9903); rounding to integers
        // shifts the angle by far less than the degree left on either side of 81.
        const int32_t C[3] = {10000 + int32_t(std::lround(10000 * std::cos(r))), int32_t(std::lround(10000 * std::sin(r))), 0};
        const int32_t P[3] = {5000, 8000, 0}, Q[3] = {10000, -8000, 0};
        m.AddTriangle(A, B, P, s1);
        m.AddTriangle(B, C, P, s1);
        // The second surface uses the sides A-B and B-C in the opposite direction, so both
        // outlines pass through B and each has a record there.
        m.AddTriangle(B, A, Q, s2);
        m.AddTriangle(C, B, Q, s2);
        // Only the first outline is computed: the partner search brings the others up to
        // date and leaves the one it stands on alone.
        s1->GetBorder().Calculate();
        MStlPoint* b = m.FindPoint(B[0], B[1], B[2]);
        ASSERT_NE(b->users, nullptr);
        MStlContourPoint* rec = s1->GetBorder().GetFirst()->FindPoint(b);
        ASSERT_NE(rec, nullptr);
        // The straight path turns by the given angle at B. The two cases place the limit for a
        // corner somewhere between 80 and 82 degrees.
        EXPECT_EQ(rec->ComputeCorner(), degrees > 81) << degrees;
        // One record from each outline. Nothing here calculated the border of s2, so its record
        // appeared during ComputeCorner.
        EXPECT_EQ(b->users->GetCount(), 2u);
        EXPECT_EQ(s2->GetBorder().GetCount(), 1);
        EXPECT_NE(rec->partner, nullptr);
    }
}

TEST(MStlSurfaceBorderContour, RingOperations)
{
    MStlBase m;
    MStlSurfaceBorder border(&m);
    MStlSurfaceBorderContour* c = border.AddContour();
    EXPECT_EQ(c->GetLength(), 0.0);
    EXPECT_EQ(c->GetParameterArea(), 0.0);
    EXPECT_EQ(border.GetSegmentCount(), 0);
    // An open contour has one segment fewer than it has points, but without points the number must
    // stay 0 and not become -1.
    c->SetClosed(false);
    EXPECT_EQ(border.GetSegmentCount(), 0);
    MStlPoint* p[3] = {m.AddPoint(0, 0, 0), m.AddPoint(3, 0, 0), m.AddPoint(3, 4, 0)};
    MStlContourPoint* r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = c->AppendPoint(p[i]);
    EXPECT_EQ(c->GetSegmentCount(), 2);
    // The segments are 3 and 4 long. The side of length 5 back to the first point isn't counted,
    // because the contour is open.
    EXPECT_DOUBLE_EQ(c->GetLength(), 7.0);
    // A stretch from the last record round to the first spans the gap of an open contour.
    EXPECT_NE(c->AddSubContour(r[2], r[0], false), nullptr);
    EXPECT_NE(c->AddSubContour(r[0], r[1], false), nullptr);
    // On an open contour a stretch that starts and ends at the same record is refused with null.
    EXPECT_EQ(c->AddSubContour(r[1], r[1], false), nullptr);
    c->Reverse();
    EXPECT_EQ(c->GetFirst(), r[2]);
    // Reversing leaves only one of the two stretches added above.
    EXPECT_EQ(c->GetSubContours().size(), 1u);
    // Removing this record also drops the remaining stretch. It was the only record on p[1], so
    // the point's list of users goes too.
    c->RemovePoint(r[1], true);
    EXPECT_TRUE(c->GetSubContours().empty());
    EXPECT_EQ(p[1]->users, nullptr);

    MStlSurfaceBorderContour* closed = border.AddContour();
    for (MStlPoint* x : p)
        closed->AppendPoint(x);
    // With equal ends on a closed contour the last argument decides: true takes the full round of
    // 3 segments, false stops at the last record and takes 2.
    MStlSubContour* whole = closed->AddSubContour(closed->GetFirst(), closed->GetFirst(), true);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetSegmentCount(), 3);
    MStlSubContour* most = closed->AddSubContour(closed->GetFirst(), closed->GetFirst(), false);
    EXPECT_EQ(most->start, closed->GetFirst());
    EXPECT_EQ(most->end, closed->GetLast());
    EXPECT_EQ(most->GetSegmentCount(), 2);
    // This mesh has points but no triangles, so no segment has a triangle beside it.
    EXPECT_TRUE(most->HasBadSegments());
    // Parameter area of a unit square in (u, v), counter-clockwise: negative.
    MStlSurfaceBorderContour* sq = border.AddContour();
    const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto& q : uv)
        sq->AppendPoint(p[0])->SetParameters(q[0], q[1]);
    // The cross products of successive corners are 0, 1, 1 and 0; half their sum is 1, and the
    // sign is turned. All four records share one point, so the area can come only from the
    // parameters.
    EXPECT_DOUBLE_EQ(sq->GetParameterArea(), -1.0);
}

TEST(MStlSurfaceBorderContour, ReferenceListShrinks)
{
    MStlBase m;
    MStlSurfaceBorder border(&m);
    MStlPoint* p = m.AddPoint(0, 0, 0);
    MStlSurfaceBorderContour* c = border.AddContour();
    std::vector<MStlContourPoint*> r;
    for (int i = 0; i < 8; ++i)
        r.push_back(c->AppendPoint(p));
    // One point may be used several times by the same contour, and each record has its own entry
    // in the list.
    EXPECT_EQ(p->users->GetCapacity(), 8u);
    for (int i = 0; i < 4; ++i)
        c->RemovePoint(r[i], true);
    EXPECT_EQ(p->users->GetCount(), 4u);
    // Halving the number of users from 8 to 4 also gives back the room they took.
    EXPECT_EQ(p->users->GetCapacity(), 4u);
    border.Clear();
    EXPECT_EQ(p->users, nullptr);
    EXPECT_EQ(m.GetContourPoints().GetFreeCount(), 1000u);
}

TEST(MStlSurfaceBorderContour, CornersWithoutPartnerTracking)
{
    MStlBase m;
    fixtures::AddGrid(m, 2);
    MStlSurfaceBorder border(&m);
    MStlSurfaceBorderContour* c = border.AddContour();
    // Along the middle line y = 10: every segment has triangles on both sides.
    MStlContourPoint* r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = c->AppendPoint(m.FindPoint(i * 10, 10, 0));
    c->SetClosed(false);
    // The two ends of an open contour are corners whatever their angle. The middle record lies on
    // a straight line and isn't one.
    EXPECT_TRUE(r[0]->ComputeCorner());
    EXPECT_TRUE(r[2]->ComputeCorner());
    EXPECT_FALSE(r[1]->ComputeCorner());
    // A corner flag that is already set is kept, even where the angle alone gives none.
    r[1]->corner = true;
    EXPECT_TRUE(r[1]->ComputeCorner());
    MStlSubContour* s = c->AddSubContour(r[0], r[2], false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetSegmentCount(), 2);
    EXPECT_FALSE(s->HasBadSegments());
    EXPECT_FALSE(c->HasBadSegments());
    // A copy keeps the ring, its closing flag and the corners by the rule.
    MStlSurfaceBorder copy(&m);
    copy.CopyFrom(border);
    ASSERT_EQ(copy.GetCount(), 1);
    // Rings are compared by point address, so a copy within one mesh must use the very same
    // points.
    EXPECT_EQ(Ring(copy.GetFirst()), Ring(c));
    EXPECT_FALSE(copy.GetFirst()->IsClosed());
    EXPECT_TRUE(copy.GetFirst()->GetFirst()->corner);
    EXPECT_TRUE(copy.GetCacheSlot().IsValid() || !copy.GetCacheSlot().IsRegistered());
    // Into another mesh: points found or added by coordinates.
    MStlBase other;
    MStlSurfaceBorder foreign(&other);
    foreign.AddContour()->CopyFrom(*c);
    EXPECT_EQ(other.CountPoints(), 3);
    EXPECT_EQ(foreign.GetFirst()->GetFirst()->point->x, 0);
}

TEST(MStlBase, RemovePointIfUnusedKeepsPointsInUse)
{
    MStlBase m, other;
    MStlTriangle* t = m.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, m.GetDefaultSurface());
    MStlPoint* free = m.AddPoint(50, 50, 50);
    MStlPoint* onBorder = m.AddPoint(60, 60, 60);
    MStlPoint* foreign = other.AddPoint(1, 2, 3);
    MStlSurfaceBorder border(&m);
    MStlContourPoint* use = border.AddContour()->AppendPoint(onBorder);
    EXPECT_EQ(free->GetMesh(), &m);
    EXPECT_EQ(foreign->GetMesh(), &other);

    const int32_t before = m.CountPoints();
    struct Case {
        MStlPoint* point;
        bool removed;
    };
    // In order: a triangle corner, a point held only by a contour, a point of another mesh, null,
    // and a point nothing uses. Only the last may go, so the count falls by exactly one.
    const Case cases[] = {{t->points[0], false}, {onBorder, false}, {foreign, false}, {nullptr, false}, {free, true}};
    for (const Case& c : cases)
        EXPECT_EQ(m.RemovePointIfUnused(c.point), c.removed);
    EXPECT_EQ(m.CountPoints(), before - 1);
    EXPECT_EQ(other.CountPoints(), 1);

    // Dropping the one contour record that uses the point frees it.
    use->contour->RemovePoint(use, true);
    EXPECT_TRUE(m.RemovePointIfUnused(onBorder));
    EXPECT_EQ(m.CountPoints(), before - 2);
}
