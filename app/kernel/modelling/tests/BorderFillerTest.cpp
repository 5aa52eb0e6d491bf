/*
 * Checks the border filler on small hand-made contours, then through the repair's hole filling.
 * Most tests build a ring of points, hand it over as one contour and look at the triangle list or
 * the mesh after Run; others look at the projected working border or call the ear evaluators
 * directly. Winding matters throughout: a working polygon with positive area is clockwise, and new
 * triangles run against the contour they fill. The tests that go through the repair register the
 * modelling services first and unregister them before they end, because that registration outlives
 * a single test.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MDominantAxisProjection.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/MStlBorderFiller.h"
#include "kernel/modelling/ModellingServices.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "ModellingTestSupport.h"

namespace {

using XYZ = std::array<int32_t, 3>;
using V3 = MMPoint3d<double>;

std::vector<MStlPoint*> AddPoints(MStlBase& mesh, const std::vector<XYZ>& corners)
{
    std::vector<MStlPoint*> out;
    // The points keep the order of the corners, which later gives the contour its direction.
    for (const XYZ& c : corners)
        out.push_back(mesh.AddPoint(c[0], c[1], c[2]));
    return out;
}

// The filler's border: one contour through the points, in order.
void SetContour(MStlBorderFiller& filler, MStlBase& mesh, const std::vector<MStlPoint*>& ring)
{
    // The contour is a local that ends with this function, while the tests run the filler after it
    // has returned.
    MStlSurfaceBorderContour contour(&mesh);
    for (MStlPoint* p : ring)
        contour.AppendPoint(p);
    filler.SetMesh(&mesh);
    filler.AddContour(&contour, true);
}

using modellingtest::Pos;
using modellingtest::Volume;

double Area(const MStlPoint* a, const MStlPoint* b, const MStlPoint* c)
{
    // The length of the cross product has no sign, so a triangle folded over its neighbours adds
    // to a sum of areas instead of cancelling out.
    return 0.5 * VectorLength(Cross(Pos(b) - Pos(a), Pos(c) - Pos(a)));
}

// The area of a planar ring (Newell's vector).
double RingArea(const std::vector<MStlPoint*>& ring)
{
    V3 n;
    // Cross products taken from the origin add up to twice the area vector of a closed ring
    // wherever it lies, and reflex corners subtract their part. The square of side 10000 at zero
    // gives 0 + 1e8 + 1e8 + 0, half of which is its area of 1e8.
    for (size_t i = 0; i < ring.size(); ++i)
        n = n + Cross(Pos(ring[i]), Pos(ring[(i + 1) % ring.size()]));
    return 0.5 * VectorLength(n);
}

std::vector<std::array<MStlPoint*, 3>> MeshTriangles(MStlBase& mesh)
{
    std::vector<std::array<MStlPoint*, 3>> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) { out.push_back({t->points[0], t->points[1], t->points[2]}); });
    return out;
}

bool HasDirectedEdge(const std::array<MStlPoint*, 3>& t, const MStlPoint* from, const MStlPoint* to)
{
    // The direction counts: a triangle (a, b, c) has the edges a-b, b-c and c-a, but not b-a. The
    // remainder closes the last edge back to the first corner.
    for (int k = 0; k < 3; ++k)
        if (t[k] == from && t[(k + 1) % 3] == to)
            return true;
    return false;
}

} // namespace

TEST(BorderFiller, SquareAtZeroBecomesAClockwisePolygonAndTwoTrianglesAgainstTheContour)
{
    MStlBase mesh;
    // Counter-clockwise seen from +z.
    const std::vector<MStlPoint*> ring = AddPoints(mesh, {{0, 0, 0}, {10000, 0, 0}, {10000, 10000, 0}, {0, 10000, 0}});
    MStlBorderFiller filler;
    SetContour(filler, mesh, ring);

    // Building and projecting are called by hand, in this order, so that the projected border can
    // be examined before Run triangulates it.
    filler.BuildWorkingBorder();
    MDominantAxisProjection projection;
    filler.ProjectWorkingBorder(&projection);
    MMFillerBorder& working = filler.GetTriangleFiller().contours;
    ASSERT_EQ(working.contourCount, 1u);
    EXPECT_TRUE(projection.mode == 0 || projection.mode == 1) << projection.mode;
    // Positive means clockwise in the projected plane. The ring is counter-clockwise from +z and
    // the loop below finds its points still in their order, so the turn comes from the projected
    // coordinates and not from a reversed list.
    EXPECT_GT(working.GetArea(), 0);
    // Each vertex sits at two of its point's own coordinates, one maybe negated.
    const MMFillerPoint* v = working.head->head;
    for (size_t i = 0; i < ring.size(); ++i, v = static_cast<const MMFillerPoint*>(v->next)) {
        EXPECT_EQ(v->data.reference, ring[i]);
        // A set forgets which coordinate is x and which is y, so a projection that swaps the axes
        // passes too. For (10000, 10000) both sides hold a single value.
        const std::set<double> own = {std::fabs(v->x), std::fabs(v->y)};
        EXPECT_EQ(own, (std::set<double>{double(ring[i]->x), double(ring[i]->y)}));
    }

    ASSERT_TRUE(filler.Run());
    const auto made = MeshTriangles(mesh);
    ASSERT_EQ(made.size(), 2u);
    // Every border edge is used once, against the contour's order.
    for (size_t i = 0; i < ring.size(); ++i) {
        MStlPoint* a = ring[i];
        MStlPoint* b = ring[(i + 1) % ring.size()];
        // Two triangles have six directed edges: the four border edges, each reversed once, and
        // the diagonal in both directions.
        int against = 0;
        for (const auto& t : made) {
            EXPECT_FALSE(HasDirectedEdge(t, a, b));
            against += HasDirectedEdge(t, b, a) ? 1 : 0;
        }
        EXPECT_EQ(against, 1) << i;
    }
    // Against a counter-clockwise contour the new triangles face -z.
    mesh.ForEachTriangle([](MStlTriangle* t) { EXPECT_FLOAT_EQ(t->normal[2], -1.0f); });
}

TEST(BorderFiller, WithoutApplyTheMeshStaysAndTheListHoldsNMinusTwoTriangles)
{
    const struct {
        std::string name;
        std::vector<XYZ> ring;
    } cases[] = {
        {"triangle", {{0, 0, 0}, {9000, 0, 0}, {0, 7000, 0}}},
        {"square, upright in y", {{0, 0, 0}, {0, 0, 8000}, {8000, 0, 8000}, {8000, 0, 0}}},
        {"square, clockwise from +z", {{0, 0, 0}, {0, 8000, 0}, {8000, 8000, 0}, {8000, 0, 0}}},
        // In the tilted plane z = (x + 2y) / 5, with a reflex corner at (4000, 3000).
        {"seven points, one reflex, tilted",
         {{0, 0, 0},
          {4000, 3000, 2000},
          {8000, 0, 1600},
          {10000, 5000, 4000},
          {8000, 10000, 5600},
          {3000, 11000, 5000},
          {-1000, 6000, 2200}}},
    };
    for (const auto& c : cases) {
        MStlBase mesh;
        // A triangle far from every ring gives the mesh a count of 1 to hold on to, so both an
        // added and a removed triangle would show.
        mesh.AddTriangle(-90000, 0, 0, -80000, 0, 0, -90000, 10000, 0);
        const std::vector<MStlPoint*> ring = AddPoints(mesh, c.ring);
        // Counted after the ring's points went in, so only a point made or removed by the filler
        // can change it.
        const int32_t points = mesh.CountPoints();
        MStlBorderFiller filler;
        SetContour(filler, mesh, ring);
        filler.BuildWorkingBorder();
        filler.ProjectWorkingBorder(nullptr);
        // The rings differ in winding and plane, yet each must come out clockwise, here with no
        // projection object handed in.
        EXPECT_GT(filler.GetTriangleFiller().contours.GetArea(), 0) << c.name;
        filler.SetApply(false);
        EXPECT_TRUE(filler.Run()) << c.name;
        EXPECT_EQ(mesh.CountTriangles(), 1u) << c.name;
        EXPECT_EQ(mesh.CountPoints(), points) << c.name;
        const auto& list = filler.GetTriangles();
        // A simple polygon with n corners splits into n - 2 triangles, so the ring of seven points
        // gives 5.
        ASSERT_EQ(list.size(), ring.size() - 2) << c.name;
        // The ears tile the polygon: no overlap, no gap.
        double area = 0;
        // The references lead back to the mesh points, so the area is measured in space. In
        // projected coordinates the tilted ring would come out smaller than RingArea.
        for (const auto& t : list)
            area += Area(static_cast<MStlPoint*>(t[0].reference), static_cast<MStlPoint*>(t[1].reference),
                         static_cast<MStlPoint*>(t[2].reference));
        EXPECT_NEAR(area, RingArea(ring), 1e-6 * RingArea(ring)) << c.name;
    }
}

TEST(BorderFiller, EachModeCutsItsOwnEarOfAConvexQuad)
{
    // A (10000, 9000), B (6000, 0), C (4000, 3000), D (4000, 9000): the diagonal A-C
    // (ears at B or D) is the shorter, the ear at A the largest, the corner at B the sharpest.
    const std::vector<XYZ> quad = {{10000, 9000, 0}, {6000, 0, 0}, {4000, 3000, 0}, {4000, 9000, 0}};
    // Mode 0 may cut at B or D, since both leave the diagonal A-C of about 8485 instead of B-D
    // with about 9220. In mode 1 the ear at A covers 27000000, against 18000000 at D, 15000000 at
    // B and 6000000 at C. In mode 2 the corner at B measures about 57.7 degrees and the next
    // sharpest, at A, about 66.
    const struct {
        int32_t mode;
        std::set<int> ears;
    } cases[] = {{0, {1, 3}}, {1, {0}}, {2, {1}}};
    for (const auto& c : cases) {
        MStlBase mesh;
        const std::vector<MStlPoint*> ring = AddPoints(mesh, quad);
        MStlBorderFiller filler;
        SetContour(filler, mesh, ring);
        MStlBorderFillerParameters p;
        p.mode = c.mode;
        filler.SetParams(p);
        filler.SetApply(false);
        filler.Run();
        ASSERT_EQ(filler.GetTriangles().size(), 2u);
        // The first triangle in the list is the first ear cut, and its middle entry is the vertex
        // that was cut off.
        const void* ear = filler.GetTriangles()[0][1].reference;
        // Stays -1 if the reference is none of the ring's points, and no case accepts -1.
        int at = -1;
        for (int i = 0; i < 4; ++i)
            at = ring[i] == ear ? i : at;
        EXPECT_TRUE(c.ears.count(at)) << "mode " << c.mode << " cut at " << at;
    }
}

TEST(BorderFiller, ParametersChooseTheEvaluatorAndResetKeepsPartOfTheFlipBlock)
{
    MStlBorderFiller filler;
    // Evaluators are compared by address: each is a member of the filler, and choosing a mode only
    // changes which one is in use.
    EXPECT_EQ(filler.GetEvaluator(), &filler.minAngleEvaluator);
    EXPECT_TRUE(filler.GetApply());
    MStlBorderFillerParameters p;
    p.mode = 1;
    filler.SetParams(p);
    EXPECT_EQ(filler.GetEvaluator(), &filler.maxAreaEvaluator);
    p.mode = 3;
    filler.SetParams(p);
    EXPECT_EQ(filler.GetEvaluator(), &filler.maxAreaEvaluator) << "an unknown mode keeps the evaluator";
    // The unknown mode is still stored, so the reported mode and the evaluator in use can
    // disagree.
    EXPECT_EQ(filler.GetParams().mode, 3);
    p.mode = 0;
    p.optimise = true;
    p.flip.mode = 1;
    p.flip.passes = 7;
    p.flip.useDirection = true;
    p.flip.maxAngle = 0.5;
    filler.SetParams(p);
    EXPECT_EQ(filler.GetEvaluator(), &filler.minEdgeEvaluator);
    filler.SetApply(false);

    // The flip block is only partly cleared: useDirection and maxAngle go back to their defaults,
    // while mode and passes keep the 1 and 7 set above. A caller that wants other values there
    // after a reset has to set them itself.
    filler.ResetParams();
    EXPECT_EQ(filler.GetEvaluator(), &filler.minAngleEvaluator);
    EXPECT_EQ(filler.GetParams().mode, 2);
    EXPECT_TRUE(filler.GetApply());
    EXPECT_FALSE(filler.GetParams().optimise);
    EXPECT_FALSE(filler.GetParams().flip.useDirection);
    EXPECT_EQ(filler.GetParams().flip.maxAngle, 0.0);
    EXPECT_EQ(filler.GetParams().flip.mode, 1);
    EXPECT_EQ(filler.GetParams().flip.passes, 7);
}

TEST(BorderFiller, EvaluatorsScoreTheEarAtAVertex)
{
    MMFillerContour c;
    const auto add = [&](double x, double y) { return c.AddPoint(MMBaseTriangleFillerPointInfo{}, x, y); };
    // Clockwise: (0, 0) -> (0, 3) -> (4, 3) -> (4, 0).
    MMFillerPoint* a = add(0, 0);
    MMFillerPoint* b = add(0, 3);
    add(4, 3);
    add(4, 0);
    MStlBorderFillerMaxAreaMaximisationFunctor area;
    MStlBorderFillerMinEdgeMaximisationFunctor edge;
    MStlBorderFillerMinAngleMaximisationFunctor angle;
    // The ear at b is (0, 0), (0, 3), (4, 3). Its area score is 3 x 4 = 12, twice the triangle's
    // area of 6. Its edge score is the negated length of the new edge from (0, 0) to (4, 3),
    // -sqrt(16 + 9) = -5, so that a shorter edge scores higher.
    EXPECT_DOUBLE_EQ(area.Evaluate(b), 12.0);
    EXPECT_DOUBLE_EQ(edge.Evaluate(b), -5.0);
    EXPECT_DOUBLE_EQ(angle.Evaluate(b), 3.0) << "a right angle";
    // A zero-length edge: the corner measure at both its ends is 0.
    MMFillerPoint* twin = c.InsertPointAfter(*a, a);
    // The ring now runs a, twin, b, so the ear at a has a zero-length side ahead of it and the ear
    // at the twin has one behind it. Both score 4, above the 3 of a right angle, which puts
    // degenerate corners ahead of it.
    EXPECT_DOUBLE_EQ(angle.Evaluate(a), 4.0);
    EXPECT_DOUBLE_EQ(angle.Evaluate(twin), 4.0);
}

TEST(BorderFiller, WorkingBorderOrientationAndReversal)
{
    MMFillerBorder border;
    MMFillerContour* ring = border.AddContour();
    std::vector<MMFillerPoint*> p;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {4, 0}, {4, 3}, {0, 3}})
        p.push_back(ring->AddPoint(MMBaseTriangleFillerPointInfo{}, x, y));
    MMFillerContour* empty = border.AddContour();
    // The rectangle is 4 by 3 and the empty contour adds nothing to the sum.
    EXPECT_DOUBLE_EQ(border.GetArea(), -12.0) << "counter-clockwise is negative";
    border.MarkOuterContours();
    EXPECT_EQ(ring->outer, 0);
    EXPECT_EQ(empty->outer, 1) << "an empty contour counts as clockwise";

    // The walk ends by pointCount and not at a null link, so it doesn't depend on what the last
    // vertex points to.
    const auto order = [](const MMFillerContour* c) {
        std::vector<const MMFillerPoint*> out;
        const MMFillerPoint* v = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, v = static_cast<const MMFillerPoint*>(v->next))
            out.push_back(v);
        return out;
    };
    // First flag byte clear: the old sequence backwards, the old last first.
    ring->closed = 0;
    ring->Reverse();
    EXPECT_EQ(order(ring), (std::vector<const MMFillerPoint*>{p[3], p[2], p[1], p[0]}));
    EXPECT_DOUBLE_EQ(border.GetArea(), 12.0);
    // Set: the first stays first.
    ring->closed = 1;
    // From p3, p2, p1, p0 the head p3 keeps its place and the other three turn round to p0, p1,
    // p2.
    ring->Reverse();
    EXPECT_EQ(order(ring), (std::vector<const MMFillerPoint*>{p[3], p[0], p[1], p[2]}));
    // The order p3, p0, p1, p2 is the first cycle again with another start, so the ring is
    // counter-clockwise once more and its mark is 0.
    border.MarkOuterContours();
    EXPECT_EQ(ring->outer, 0);
}

namespace {

// An open box (no lid) whose first triangle (on the floor) is marked; the rim is the hole.
struct MarkingFixture {
    explicit MarkingFixture(MStlBase& m) : mesh(m)
    {
        constexpr int32_t s = 20000;
        const int32_t v[8][3] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0},
                                 {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
        // Two triangles for the floor and two for each of the four walls. No face uses only
        // corners 4 to 7, which leaves the lid open.
        const int f[10][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6},
                              {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        for (const auto& t : f)
            old.push_back(mesh.AddTriangle(v[t[0]], v[t[1]], v[t[2]]));
        // One marked triangle among ten shows whether Run keeps, clears or spreads a marking that
        // was there before it.
        mesh.GetMarking().Mark(old[0]);
        rim = {mesh.FindPoint(0, 0, s), mesh.FindPoint(s, 0, s), mesh.FindPoint(s, s, s), mesh.FindPoint(0, s, s)};
        // Taken before the filler runs, so that a mask left behind by Run shows up as a larger
        // count.
        masks = mesh.GetMasks().GetAllMasks().size();
        SetContour(filler, mesh, rim);
    }
    void SetOptimise(bool optimise)
    {
        // Starts from a default parameter block, so apart from optimise the filler gets default
        // settings.
        MStlBorderFillerParameters p;
        p.optimise = optimise;
        filler.SetParams(p);
    }
    std::vector<MStlTriangle*> Added()
    {
        std::vector<MStlTriangle*> out;
        // New triangles are found by exclusion, comparing pointers with those stored by the
        // constructor. This relies on Run leaving the old triangles in place.
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            if (std::find(old.begin(), old.end(), t) == old.end())
                out.push_back(t);
        });
        return out;
    }
    // Held by reference, so the mesh has to outlive the fixture. The tests declare the mesh first,
    // which destroys it last.
    MStlBase& mesh;
    std::vector<MStlTriangle*> old;
    std::vector<MStlPoint*> rim;
    size_t masks = 0;
    MStlBorderFiller filler;
};

} // namespace

TEST(BorderFiller, MarkingEndsAsTheFlagsSay)
{
    // The rows cover the eight combinations of the three flags. The earlier mark survives exactly
    // when clear is off. New triangles end up marked when markNew is on, except when optimise and
    // clear are both on as well: then the clearing takes their marks too.
    const struct {
        bool optimise, markNew, clear;
        bool earlierMarked, newMarked;
    } cases[] = {
        {false, false, false, true, false}, {false, true, false, true, true}, {false, false, true, false, false},
        {false, true, true, false, true},   {true, false, false, true, false}, {true, true, false, true, true},
        {true, false, true, false, false},  {true, true, true, false, false},
    };
    std::vector<std::array<int32_t, 9>> plain;
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.optimise) + std::to_string(c.markNew) + std::to_string(c.clear);
        MStlBase mesh;
        MarkingFixture box(mesh);
        box.SetOptimise(c.optimise);
        box.filler.SetMarkNewTriangles(c.markNew);
        box.filler.SetClearMarking(c.clear);
        ASSERT_TRUE(box.filler.Run()) << name;
        const std::vector<MStlTriangle*> added = box.Added();
        ASSERT_EQ(added.size(), 2u) << name;
        IStlMarkTriangles& marking = mesh.GetMarking();
        EXPECT_EQ(marking.IsMarked(box.old[0]), c.earlierMarked) << name;
        // Starts at 1 because old[0] is the triangle the fixture marked.
        for (size_t i = 1; i < box.old.size(); ++i)
            EXPECT_FALSE(marking.IsMarked(box.old[i])) << name << " " << i;
        for (MStlTriangle* t : added)
            EXPECT_EQ(marking.IsMarked(t), c.newMarked) << name;
        EXPECT_EQ(mesh.GetMasks().GetAllMasks().size(), box.masks) << name << ": the saved marking is let go";
        // The flip block's default largest normal angle is 0: nothing flips, every run
        // makes the same triangles.
        std::vector<std::array<int32_t, 9>> corners;
        for (const MStlTriangle* t : added) {
            const MStlPoint* const* q = t->points;
            corners.push_back({q[0]->x, q[0]->y, q[0]->z, q[1]->x, q[1]->y, q[1]->z, q[2]->x, q[2]->y, q[2]->z});
        }
        // The first case, with all flags off, supplies the reference. The later ones must match it
        // in the order of the triangles and in the corner each one starts with, since the nine
        // coordinates are compared in sequence.
        if (plain.empty())
            plain = corners;
        EXPECT_EQ(corners, plain) << name;
    }
}

namespace {

// Refuses the second new triangle by running out of memory.
class FailingMesh : public MStlBase {
public:
    using MStlBase::AddTriangle;
    MStlTriangle* AddTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface) override
    {
        // The test of armed comes first, so calls made before arming aren't counted. The second
        // call after arming throws before anything reaches the base class, and later calls go
        // through again.
        if (armed && ++calls == 2)
            throw std::bad_alloc();
        return MStlBase::AddTriangle(a, b, c, surface);
    }
    bool armed = false;
    int calls = 0;
};

} // namespace

TEST(BorderFiller, AFailureDuringTheFlipRunBringsTheMarkingBack)
{
    FailingMesh mesh;
    MarkingFixture box(mesh);
    box.SetOptimise(true);
    // Armed only after the fixture has built the box, so that the count starts with the filler's
    // own triangles.
    mesh.armed = true;
    EXPECT_THROW(box.filler.Run(), std::bad_alloc);
    const std::vector<MStlTriangle*> added = box.Added();
    // The lid needs two triangles. The first was added before the exception and stays in the mesh,
    // so a failed run undoes the marking but not the geometry.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(mesh.GetMarking().IsMarked(box.old[0]));
    EXPECT_FALSE(mesh.GetMarking().IsMarked(added[0]));
    // The saved marking must be released on the way out through the exception too, not just after
    // a normal run.
    EXPECT_EQ(mesh.GetMasks().GetAllMasks().size(), box.masks);
}

TEST(BorderFiller, NoContoursNoTrianglesAndNoMeshNoApply)
{
    MStlBase mesh;
    MStlBorderFiller filler;
    filler.SetMesh(&mesh);
    // Having nothing to fill counts as success.
    EXPECT_TRUE(filler.Run());
    EXPECT_TRUE(filler.GetTriangles().empty());
    // Two points make no triangle.
    SetContour(filler, mesh, AddPoints(mesh, {{0, 0, 0}, {5000, 0, 0}}));
    EXPECT_TRUE(filler.Run());
    EXPECT_EQ(mesh.CountTriangles(), 0u);
    // A contour but nowhere to put the triangles: not filled.
    SetContour(filler, mesh, AddPoints(mesh, {{0, 0, 0}, {5000, 0, 0}, {0, 5000, 0}}));
    // The mesh is taken away after the contour was set, so the contour is still there to be
    // triangulated.
    filler.SetMesh(nullptr);
    EXPECT_FALSE(filler.Run());
    // The false result comes with a filled list: the single triangle is found, and only putting it
    // into a mesh is impossible.
    EXPECT_EQ(filler.GetTriangles().size(), 1u);
    EXPECT_EQ(mesh.CountTriangles(), 0u);
}

TEST(BorderFiller, RegisteredAsThePlanarFillerOfTheRepair)
{
    RegisterModellingServices(true);
    ASSERT_TRUE(GetHoleFillerCreators().borderFiller);
    std::unique_ptr<MStlBaseOperatorHolefiller> made = GetHoleFillerCreators().borderFiller();
    // The creator returns the base type, so the cast is what shows that the object made is this
    // filler.
    EXPECT_NE(dynamic_cast<MStlBorderFiller*>(made.get()), nullptr);
    RegisterModellingServices(false);
    EXPECT_FALSE(GetHoleFillerCreators().borderFiller);
}

namespace {

// A torus around z (radii in internal units), nu x nv quads of two triangles facing out;
// the quads for which `open` answers true are left out.
template <class Open>
void AddTorus(MStlBase& mesh, int nu, int nv, double R, double r, Open open)
{
    // The indices wrap before the angles are computed, so i = nu gives exactly the coordinates of
    // i = 0. Computing the cosine at 2 pi instead could round differently and leave a seam.
    const auto at = [&](int i, int j) {
        const double u = 2 * M_PI * (i % nu) / nu, v = 2 * M_PI * (j % nv) / nv;
        const double w = R + r * std::cos(v);
        return std::array<int32_t, 3>{int32_t(std::lround(w * std::cos(u))), int32_t(std::lround(w * std::sin(u))),
                                      int32_t(std::lround(r * std::sin(v)))};
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            if (open(i, j))
                continue;
            const auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // The edge a-b follows u and b-c follows v, and their cross product points away from
            // the tube. At u = v = 0 it is y cross z, which is +x.
            mesh.AddTriangle(a.data(), b.data(), c.data());
            mesh.AddTriangle(a.data(), c.data(), d.data());
        }
}

} // namespace

TEST(BorderFiller, HoleFillingByProfileClosesAHundredPlanarHolesOfATorus)
{
    RegisterModellingServices(true);
    // Every fourth quad in both directions: 100 holes, none touching another.
    const auto holes = [](int i, int j) { return i % 4 == 0 && j % 4 == 0; };
    MStlBase closed, mesh;
    AddTorus(closed, 80, 20, 400000, 100000, [](int, int) { return false; });
    AddTorus(mesh, 80, 20, 400000, 100000, holes);
    // 80 / 4 = 20 columns by 20 / 4 = 5 rows give the 100 open quads. Both counts are multiples of
    // 4, so the spacing also holds across the two seams.
    ASSERT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 100);

    MStlBaseOperatorFixerProfile profile;
    profile.holes.holesType = 0;
    FillHolesByProfile(&mesh, profile);
    RegisterModellingServices(false);

    // The closed torus has 80 x 20 x 2 = 3200 triangles and the open one 3000, so each hole has to
    // receive exactly two.
    EXPECT_EQ(mesh.CountTriangles(), closed.CountTriangles());
    // Closed, manifold and oriented: every edge once in each direction.
    EXPECT_EQ(modellingtest::BadEdges(mesh), 0);
    EXPECT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 0);
    EXPECT_GT(Volume(mesh), 0);
    // The corners of a quad lie in one plane up to rounding to whole units, so the fill may choose
    // either diagonal and hardly change the volume.
    EXPECT_NEAR(Volume(mesh), Volume(closed), 1e-6 * Volume(closed));
}

TEST(BorderFiller, HoleFillingByProfileClosesACubeWithoutItsTop)
{
    // The fix command's planar fill, with and without the planarity check.
    for (const bool conditional : {false, true}) {
        SCOPED_TRACE(conditional ? "conditional" : "unconditional");
        // Registered anew for each pass, because the pass before ended by unregistering.
        RegisterModellingServices(true);
        MStlBase mesh;
        const int32_t s = 200000;
        int32_t p[8][3];
        // The bits of i choose the corner: bit 0 is x, bit 1 is y and bit 2 is z, so i = 5 is (s,
        // 0, s).
        for (int i = 0; i < 8; ++i) {
            p[i][0] = (i & 1) ? s : 0;
            p[i][1] = (i & 2) ? s : 0;
            p[i][2] = (i & 4) ? s : 0;
        }
        // The floor uses corners 0 to 3 and each wall two low and two high corners. The top,
        // corners 4 to 7, has no face and forms the one border expected below.
        const int faces[10][3] = {{0, 2, 1}, {1, 2, 3}, {0, 1, 5}, {0, 5, 4}, {1, 3, 7},
                                  {1, 7, 5}, {3, 2, 6}, {3, 6, 7}, {2, 0, 4}, {2, 4, 6}};
        for (const auto& f : faces)
            mesh.AddTriangle(p[f[0]], p[f[1]], p[f[2]]);
        ASSERT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 1);
        MStlBaseOperatorFixerProfile profile;
        profile.holes.holesType = 0;
        profile.holes.conditional = conditional;
        FillHolesByProfile(&mesh, profile);
        RegisterModellingServices(false);
        EXPECT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 0);
        EXPECT_EQ(modellingtest::BadEdges(mesh), 0);
        // Ten triangles from the open cube and two for the square lid.
        EXPECT_EQ(mesh.CountTriangles(), 12);
    }
}
