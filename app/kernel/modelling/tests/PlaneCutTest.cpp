/*
 * Checks the plane cut operator by properties that must hold, such as closed topology, volume, cap
 * direction and triangle counts, not by stored output. A test builds a mesh, sets the operator's
 * mesh, plane and results, calls Execute, then reads the result meshes along with the operator's
 * caps and contours. Points with a negative plane value belong to the lower part, points with a
 * positive one to the upper. Settings stay in the operator between calls, so two of the tests
 * change a field or two and cut again.
 */
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tests/StatusRecorder.h"
#include "kernel/modelling/MStlBaseOperatorPlaneCut.h"
#include "stdbase/MDataMask.h"

namespace {

// Sums the signed volumes of the tetrahedra from the origin to each triangle, a · (b × c) / 6. The
// parts outside the mesh cancel only if it is closed, and outward-facing triangles give a positive
// total. The casts come before the products because three coordinates of 20000 multiply to 8e12,
// far beyond 32 bits.
double Volume(MStlBase& mesh)
{
    double v = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint* a = t->points[0];
        const MStlPoint* b = t->points[1];
        const MStlPoint* c = t->points[2];
        v += (double(a->x) * (double(b->y) * c->z - double(b->z) * c->y) -
              double(a->y) * (double(b->x) * c->z - double(b->z) * c->x) +
              double(a->z) * (double(b->x) * c->y - double(b->y) * c->x)) /
             6.0;
    });
    return v;
}

double Area(const MStlTriangle* t)
{
    return t->CalculateArea();
}

// Every edge used once each way: closed, oriented and manifold.
bool ClosedAndManifold(MStlBase& mesh)
{
    // Edges are keyed by point address, so two points at the same coordinates count as different
    // and a seam that doesn't share its points reads as open.
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> edges;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++edges[{t->points[k], t->points[(k + 1) % 3]}];
    });
    for (const auto& e : edges) {
        auto back = edges.find({e.first.second, e.first.first});
        if (e.second != 1 || back == edges.end() || back->second != 1)
            return false;
    }
    // An empty mesh is not closed, so a part that received nothing can't pass.
    return !edges.empty();
}

// The largest and smallest value of the normal along n over the surface's triangles.
std::pair<double, double> FacingRange(MStlSurface* s, const double n[3])
{
    // Both start outside [-1, 1], the range of the product of two unit vectors, so the first
    // triangle replaces them. An empty surface returns {2, -2}.
    double lo = 2, hi = -2;
    for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next()) {
        const double d = t->normal[0] * n[0] + t->normal[1] * n[1] + t->normal[2] * n[2];
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return {lo, hi};
}

// The surface's area-weighted normal along n, over its area.
double WeightedFacing(MStlSurface* s, const double n[3])
{
    // Weighting by area keeps slivers from counting much: a triangle of area 1 at 0.5 beside one
    // of area 9999 at 1 still gives 0.99995. A surface without area gives 0.
    double sum = 0, area = 0;
    for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next()) {
        const double a = Area(t);
        sum += a * (t->normal[0] * n[0] + t->normal[1] * n[1] + t->normal[2] * n[2]);
        area += a;
    }
    return area > 0 ? sum / area : 0;
}

double SurfaceArea(MStlSurface* s)
{
    double a = 0;
    for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next())
        a += Area(t);
    return a;
}

// Scales the offset together with the normal, so the plane stays where it is. The normal must not
// be zero, as its length is the divisor.
void Normalise(double plane[4])
{
    const double l = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    for (int i = 0; i < 4; ++i)
        plane[i] /= l;
}

// A cube without its wall at x = 0 (triangles 10 and 11 of the fixture's order).
void AddOpenBox(MStlBase& mesh)
{
    MStlBase cube;
    fixtures::AddCube(cube, 10);
    int i = 0;
    cube.ForEachTriangle([&](MStlTriangle* t) {
        // The cube is local to this function, so its points are added to the target mesh and the
        // triangle is built from those.
        if (i++ < 10)
            mesh.AddTriangle(mesh.AddPoint(t->points[0]), mesh.AddPoint(t->points[1]), mesh.AddPoint(t->points[2]));
    });
}

// The cut of the mesh by the plane z = level into the results given (null: none).
void CutAtLevel(MStlBaseOperatorPlaneCut& cut, MStlBase& mesh, double level, MStlBase* lower, MStlBase* upper)
{
    // Only fills in the fields; the caller runs Execute. The plane value is z - level: at level 5
    // a point at z = 3 gives -2 and is below. The in-place flag, selection and collapse tolerance
    // are left as they were.
    cut.mesh = &mesh;
    cut.lowerResult = lower;
    cut.upperResult = upper;
    cut.plane[0] = cut.plane[1] = 0;
    cut.plane[2] = 1;
    cut.plane[3] = -level;
}

} // namespace

TEST(PlaneCut, RandomPlanesCutClosedShapesIntoTwoClosedParts)
{
    // The fixed seed repeats the same planes from run to run, so a failure named by shape and run
    // can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int shape = 0; shape < 3; ++shape) {
        for (int run = 0; run < 6; ++run) {
            MStlBase mesh;
            if (shape == 0)
                fixtures::AddSphere(mesh, {0, 0, 0}, 20000, 24, 13);
            else if (shape == 1)
                fixtures::AddTorus(mesh, {0, 0, 0}, 20000, 7000, 28, 14);
            else
                fixtures::AddCube(mesh, 30000, -15000, -15000, -15000);
            const double before = Volume(mesh);
            const uint32_t triangles = mesh.CountTriangles();
            MStlBase lower, upper;
            MStlBaseOperatorPlaneCut cut;
            cut.mesh = &mesh;
            cut.lowerResult = &lower;
            cut.upperResult = &upper;
            double n[3] = {unit(random), unit(random), unit(random)};
            cut.plane[0] = n[0];
            cut.plane[1] = n[1];
            cut.plane[2] = n[2];
            cut.plane[3] = 0;
            Normalise(cut.plane);
            // Set after Normalise, which would otherwise scale it too: a normal of length 0.5
            // would double it. At most 4000 either way, it stays well inside the cube, which
            // reaches 15000 from the origin on each side.
            cut.plane[3] = 4000 * unit(random);
            const std::string what = std::to_string(shape) + "/" + std::to_string(run);
            ASSERT_TRUE(cut.Execute()) << what;
            EXPECT_EQ(cut.resultCode, 0) << what;
            // The mesh given is left as it was.
            EXPECT_EQ(mesh.CountTriangles(), triangles) << what;
            EXPECT_EQ(cut.mesh, &mesh);
            EXPECT_TRUE(ClosedAndManifold(lower)) << what;
            EXPECT_TRUE(ClosedAndManifold(upper)) << what;
            ASSERT_NE(cut.lowerCapSurface, nullptr);
            ASSERT_NE(cut.upperCapSurface, nullptr);
            // The lower part's cap faces along the normal, the upper part's against it (its
            // corners are truncated crossings: slivers among its triangles lean).
            EXPECT_GT(FacingRange(cut.lowerCapSurface, cut.plane).first, 0) << what;
            EXPECT_LT(FacingRange(cut.upperCapSurface, cut.plane).second, 0) << what;
            EXPECT_GT(WeightedFacing(cut.lowerCapSurface, cut.plane), 0.9999) << what;
            EXPECT_LT(WeightedFacing(cut.upperCapSurface, cut.plane), -0.9999) << what;
            const double capArea = SurfaceArea(cut.upperCapSurface);
            EXPECT_NEAR(SurfaceArea(cut.lowerCapSurface), capArea, 1e-6 * capArea);
            const double sum = Volume(lower) + Volume(upper);
            // Cut points are truncated to whole coordinates, so the parts may gain or lose a thin
            // layer at the cut. The allowance is a layer one unit thick over the cap.
            EXPECT_NEAR(sum, before, capArea * 1.0) << what;
            EXPECT_GT(Volume(lower), 0) << what;
            EXPECT_GT(Volume(upper), 0) << what;
            // Every point of a part lies on its side of the plane, within a truncation.
            auto side = [&](MStlBase& m, double sign) {
                for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next()) {
                    const double d = cut.plane[0] * p->x + cut.plane[1] * p->y + cut.plane[2] * p->z + cut.plane[3];
                    // Truncation moves each coordinate by less than 1, hence a point by less than
                    // √3, about 1.73, which the limit of 2 covers. The sign turns the upper part's
                    // test round, so one comparison serves both.
                    EXPECT_LE(sign * d, 2.0) << what;
                }
            };
            side(lower, 1);
            side(upper, -1);
        }
    }
}

TEST(PlaneCut, InPlaceKeepsTheUpperPartAndCapsItFacingDown)
{
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 20000, 24, 13);
    const double z0 = 3000;
    MStlBaseOperatorPlaneCut cut;
    CutAtLevel(cut, mesh, z0, nullptr, nullptr);
    // With no result meshes given, the mesh itself is replaced by its upper part, and the cap is
    // reported in a field of its own.
    cut.inPlace = 1;
    ASSERT_TRUE(cut.Execute());
    EXPECT_TRUE(ClosedAndManifold(mesh));
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        EXPECT_GE(p->z, z0);
    ASSERT_NE(cut.inPlaceCapSurface, nullptr);
    EXPECT_EQ(cut.lowerCapSurface, nullptr);
    EXPECT_EQ(cut.upperCapSurface, nullptr);
    const double down[3] = {0, 0, -1};
    EXPECT_GT(FacingRange(cut.inPlaceCapSurface, down).first, 0.999);
    // Exact equality is possible because the level is a whole number: truncation can shift a cut
    // point in x and y but not off the plane.
    EXPECT_EQ(mesh.GetBoundingBoxMinZ(), z0);
    // No triangle below is left; the cap lies in the plane.
    mesh.ForEachTriangle([&](MStlTriangle* t) { EXPECT_NE(MStlSlicerBase::ClassOf(t), 1); });
    for (MStlTriangle* t = cut.inPlaceCapSurface->GetTriangles().GetHead(); t; t = t->Next())
        for (const MStlPoint* p : t->points)
            EXPECT_EQ(p->z, z0);
    // A second cut from above makes the slab.
    cut.plane[2] = -1;
    // The plane value is now 9000 - z, so z = 10000 gives -1000 and is removed while z = 5000
    // gives 4000 and stays. The in-place flag still stands from the first cut.
    cut.plane[3] = 9000;
    ASSERT_TRUE(cut.Execute());
    EXPECT_TRUE(ClosedAndManifold(mesh));
    EXPECT_EQ(mesh.GetBoundingBoxMinZ(), z0);
    EXPECT_EQ(mesh.GetBoundingBoxMaxZ(), 9000);
}

TEST(PlaneCut, PlaneMissingTheMeshPutsEverythingOnOneSide)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlBase lower, upper;
    MStlBaseOperatorPlaneCut cut;
    CutAtLevel(cut, mesh, 1000, &lower, &upper);
    // Missing the mesh is a success. The cube ends at z = 10, so all of it has a negative plane
    // value and goes below.
    EXPECT_TRUE(cut.Execute());
    EXPECT_EQ(cut.cutContours.contourCount, 0u);
    EXPECT_EQ(lower.CountTriangles(), 12u);
    EXPECT_TRUE(ClosedAndManifold(lower));
    // No contour: the filler adds nothing.
    EXPECT_EQ(upper.CountTriangles(), 0u);
    // The cap surface exists even without a contour; it just holds no triangles.
    EXPECT_EQ(cut.upperCapSurface->GetTriangles().GetCount(), 0u);
}

TEST(PlaneCut, CoincidentCutPointsBecomeOneAndShortEdgesCollapse)
{
    // At half height the cube's four upright edges and four wall diagonals give 8 crossings, 5
    // units apart. A tolerance of 0 keeps them all; 5.5 exceeds that spacing, so at least one must
    // go.
    const struct {
        double tolerance;
        uint32_t maxPoints;
    } cases[] = {{0.0, 8}, {5.5, 7}};
    for (const auto& c : cases) {
        MStlBase mesh;
        fixtures::AddCube(mesh, 10);
        MStlBaseOperatorPlaneCut cut;
        CutAtLevel(cut, mesh, 5, nullptr, nullptr);
        cut.inPlace = 1;
        cut.collapseTolerance = c.tolerance;
        ASSERT_TRUE(cut.Execute()) << c.tolerance;
        ASSERT_EQ(cut.cutContours.contourCount, 1u);
        const MSliceMeshPointContour* contour = cut.cutContours.head;
        EXPECT_LE(contour->pointCount, c.maxPoints) << c.tolerance;
        std::set<const MStlPoint*> distinct;
        const MSliceMeshPoint* q = contour->head;
        for (uint32_t i = 0; i < contour->pointCount; ++i, q = MSliceMeshPointContour::Next(q)) {
            ASSERT_NE(q->data, nullptr);
            EXPECT_EQ(q->data->z, 5);
            distinct.insert(q->data);
        }
        // The set holds mesh points by address, so equal sizes mean that no point occurs twice on
        // the contour.
        EXPECT_EQ(distinct.size(), contour->pointCount) << c.tolerance;
        if (c.tolerance == 0.0) {
            EXPECT_EQ(contour->pointCount, 8u);
        }
        EXPECT_TRUE(ClosedAndManifold(mesh)) << c.tolerance;
        // 10 × 10 × 5 = 500 in both cases: a collapse may drop a point in the middle of a side,
        // but losing a corner would shrink the square.
        EXPECT_NEAR(Volume(mesh), 500.0, 1e-9) << c.tolerance;
    }
}

TEST(PlaneCut, OpenContourLeavesTheCutOpen)
{
    MStlBase mesh;
    AddOpenBox(mesh);
    MStlBase lower, upper;
    MStlBaseOperatorPlaneCut cut;
    CutAtLevel(cut, mesh, 5, &lower, &upper);
    // False here does not mean that nothing was delivered: both parts are filled and only the caps
    // are absent. After a cancelled run the result stays empty instead.
    EXPECT_FALSE(cut.Execute());
    EXPECT_EQ(cut.resultCode, 1);
    ASSERT_EQ(cut.cutContours.contourCount, 1u);
    EXPECT_FALSE(cut.cutContours.head->closed);
    EXPECT_EQ(cut.lowerCapSurface, nullptr);
    EXPECT_EQ(cut.upperCapSurface, nullptr);
    // The sides are still there: three cut walls and the bottom, three walls and the top.
    EXPECT_EQ(lower.CountTriangles(), 2u + 3 * 3);
    // The plane crosses both triangles of a wall. On either side one leaves a single triangle and
    // the other a quad made of two, so a wall gives 3 and the part 2 + 9 = 11.
    EXPECT_EQ(upper.CountTriangles(), 2u + 3 * 3);
}

TEST(PlaneCut, OnlyTheUpperResultAndATriangleInThePlane)
{
    // A tetrahedron on its base in z = 0, cut there: the base lies in the plane and goes to
    // neither part; the part above is closed by the cap in its place.
    MStlBase mesh;
    fixtures::AddCornerTetrahedron(mesh, 10);
    MStlBase upper;
    MStlBaseOperatorPlaneCut cut;
    CutAtLevel(cut, mesh, 0, nullptr, &upper);
    ASSERT_TRUE(cut.Execute());
    // Three sloping sides and the one cap triangle.
    EXPECT_EQ(upper.CountTriangles(), 4u);
    EXPECT_TRUE(ClosedAndManifold(upper));
    EXPECT_EQ(cut.lowerCapSurface, nullptr);
    ASSERT_NE(cut.upperCapSurface, nullptr);
    EXPECT_EQ(cut.upperCapSurface->GetTriangles().GetCount(), 1u);
    EXPECT_NEAR(Volume(upper), 1000.0 / 6, 1e-9);

    // With a lower result as well it gets only the cap, facing up.
    MStlBase lower;
    cut.lowerResult = &lower;
    ASSERT_TRUE(cut.Execute());
    // Nothing of the tetrahedron lies below z = 0, so the single triangle is the cap itself.
    EXPECT_EQ(lower.CountTriangles(), 1u);
    const double up[3] = {0, 0, 1};
    EXPECT_GT(FacingRange(cut.lowerCapSurface, up).first, 0.999);
}

TEST(PlaneCut, SelectionCutsOnlyTheSelectedShell)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    fixtures::AddCube(mesh, 10, 100, 0, 0);
    MDataMaskBits<MStlTriangle> selected(1, 0, &mesh.GetMasks());
    int i = 0;
    // Relies on triangles being visited in the order they were added: the first 12 are the first
    // cube.
    mesh.ForEachTriangle([&](MStlTriangle* t) { selected.SetInfo(*t, i++ < 12 ? 1 : 0); });
    MStlBase lower, upper;
    MStlBaseOperatorPlaneCut cut;
    CutAtLevel(cut, mesh, 5, &lower, &upper);
    cut.selection = &selected;
    ASSERT_TRUE(cut.Execute());
    // The caller's selection and mesh pointers must be in place again after Execute.
    EXPECT_EQ(cut.selection, &selected);
    EXPECT_EQ(cut.cutContours.contourCount, 1u);
    // The unselected box is reached by no flood and counts as below, whole.
    EXPECT_TRUE(ClosedAndManifold(lower));
    EXPECT_TRUE(ClosedAndManifold(upper));
    // Half of the cut cube, 500, plus the whole second cube, 1000, although that one also reaches
    // above the plane.
    EXPECT_NEAR(Volume(lower), 500.0 + 1000.0, 1e-9);
    EXPECT_NEAR(Volume(upper), 500.0, 1e-9);
    EXPECT_EQ(mesh.CountTriangles(), 24u);
}

TEST(PlaneCut, ReportsItsProgressAndStopsWhenCancelled)
{
    {
        // The recorder isn't passed to the cut. The block ends its life before the loop below
        // creates the next one.
        StatusRecorder status;
        MStlBase mesh, lower;
        fixtures::AddCube(mesh, 10);
        MStlBaseOperatorPlaneCut cut;
        CutAtLevel(cut, mesh, 5, &lower, nullptr);
        ASSERT_TRUE(cut.Execute());
        // The first range is the cut's; the copy of the mesh reports one of its own inside it.
        ASSERT_GE(status.ranges.size(), 1u);
        EXPECT_EQ(status.ranges[0].text, L"Cut with plane");
        EXPECT_EQ(status.ranges[0].from, 0.0);
        EXPECT_EQ(status.ranges[0].to, 3.0);
        // Three stages of weight 1 add up to the range's end of 3.
        EXPECT_EQ(status.ranges[0].steps, (std::vector<double>{1, 1, 1}));
        EXPECT_TRUE(status.ranges[0].ended);
    }
    // Cancelled after the copy, then after the slicer: nothing is delivered.
    for (const uint64_t abortAt : {1u, 2u}) {
        StatusRecorder status;
        status.abortAt = abortAt;
        MStlBase mesh, lower;
        fixtures::AddCube(mesh, 10);
        MStlBaseOperatorPlaneCut cut;
        CutAtLevel(cut, mesh, 5, &lower, nullptr);
        EXPECT_FALSE(cut.Execute()) << abortAt;
        EXPECT_EQ(lower.CountTriangles(), 0u) << abortAt;
        EXPECT_EQ(mesh.CountTriangles(), 12u) << abortAt;
        EXPECT_EQ(cut.mesh, &mesh);
        ASSERT_GE(status.ranges.size(), 1u);
        EXPECT_TRUE(status.ranges[0].ended);
        // A cancelled run must close its progress ranges too, leaving none open.
        EXPECT_TRUE(status.open.empty());
    }
}
