#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "kernel/mesh/queries/MNewSlicer.h"
#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/regions/MPlaneFrameProjection.h"
#include "stdbase/MDataMask.h"

using fixtures::AddCube;

namespace {

using XY = std::array<double, 2>;

std::vector<XY> Points(const MSliceContour* c)
{
    std::vector<XY> out;
    const MSliceContourPoint* p = c->head;
    for (uint32_t k = 0; k < c->pointCount; ++k, p = MSliceContour::Next(p))
        out.push_back({p->x, p->y});
    return out;
}

// Every contour as its closed flag and its points, in order.
std::vector<std::pair<bool, std::vector<XY>>> Contours(const MSliceContourSet& set)
{
    std::vector<std::pair<bool, std::vector<XY>>> out;
    for (const MSliceContour* c = set.head; c; c = c->next)
        out.push_back({c->closed != 0, Points(c)});
    return out;
}

// Twice the signed area of the ring in its own x and y, positive clockwise (y up).
double ClockwiseArea(const std::vector<XY>& ring)
{
    double sum = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const XY& a = ring[i];
        const XY& b = ring[(i + 1) % ring.size()];
        sum += (a[1] + b[1]) * (b[0] - a[0]);
    }
    return sum;
}

std::map<uint8_t, int> ClassCounts(MStlBase& mesh)
{
    std::map<uint8_t, int> n;
    mesh.ForEachTriangle([&](MStlTriangle* t) { ++n[MStlSlicerBase::ClassOf(t)]; });
    return n;
}

MStlTriangle* NthTriangle(MStlBase& mesh, int n)
{
    MStlTriangle* found = nullptr;
    int i = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (i++ == n)
            found = t;
    });
    return found;
}

// The walk as first described: after every walk that split an edge, the search for the next
// start triangle begins again at the first triangle of the list.
class RestartingSlicer : public MNewSlicer {
public:
    void Slice() override
    {
        PreparePlaneFrame();
        ClassifyPoints();
        MarkTrianglesToCut();
        contours.DeleteAllContours();
        contoursStarted = 0;
        insertedPoint = nullptr;
        for (bool restart = true; restart;) {
            restart = false;
            MStlTriangleCursor cursor(mesh);
            while (MStlTriangle* t = cursor.Take()) {
                meshChanged = false;
                if (ClassOf(t) == 0 && MayStartInTriangle(t))
                    MarchContour(t);
                if (meshChanged) {
                    restart = true;
                    break;
                }
            }
        }
        ClassifyTrianglesAfterCut();
        planeFrame.reset();
    }
};

// Shells whose triangles are dealt out over three surfaces in turn, so that triangles split
// late belong to surfaces the walk has already passed; with `doubled`, every seventh
// triangle once more, in the next surface: walks stop at the doubled edges and leave halves
// of split triangles behind to start from.
void AddShellsOverSurfaces(MStlBase& mesh, bool doubled)
{
    MStlBase shells;
    fixtures::AddSphere(shells, {0, 0, 0}, 4000, 16, 9);
    fixtures::AddTorus(shells, {11000, 0, 300}, 4000, 1500, 20, 10);
    for (int i = 0; i < 6; ++i)
        fixtures::AddSphere(shells, {-9000.0 + 3000 * i, 9000, 100.0 * i}, 1200, 8, 5);
    MStlSurface* surfaces[3];
    for (MStlSurface*& s : surfaces)
        s = mesh.GetSurfaceList().AddSurface();
    int i = 0;
    shells.ForEachTriangle([&](MStlTriangle* t) {
        MStlPoint* p[3] = {mesh.AddPoint(t->points[0]), mesh.AddPoint(t->points[1]), mesh.AddPoint(t->points[2])};
        mesh.AddTriangle(p[0], p[1], p[2], surfaces[i % 3]);
        if (doubled && i % 7 == 0)
            mesh.AddTriangle(p[0], p[1], p[2], surfaces[(i + 1) % 3]);
        ++i;
    });
}

std::vector<std::array<int32_t, 10>> TrianglesWithClasses(MStlBase& mesh)
{
    std::vector<std::array<int32_t, 10>> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        std::array<int32_t, 10> r{};
        for (int k = 0; k < 3; ++k) {
            r[3 * k] = t->points[k]->x;
            r[3 * k + 1] = t->points[k]->y;
            r[3 * k + 2] = t->points[k]->z;
        }
        r[9] = MStlSlicerBase::ClassOf(t);
        out.push_back(r);
    });
    return out;
}

} // namespace

TEST(MNewSlicer, EachShellGivesOneClosedContourOnThePlane)
{
    MStlBase mesh;
    AddCube(mesh, 10, 0, 0, 0);
    AddCube(mesh, 20, 100, 0, -5);
    MNewSlicer slicer;
    slicer.SetMesh(&mesh);
    // 2z - 10 = 0: the plane z = 5, given with a longer normal.
    slicer.SetPlane(0, 0, 2, -10);
    slicer.Slice();
    ASSERT_EQ(slicer.GetContours().contourCount, 2u);
    for (const MSliceContour* c = slicer.GetContours().head; c; c = c->next) {
        EXPECT_TRUE(c->closed);
        // Eight crossings, then the first once more.
        EXPECT_EQ(c->pointCount, 9u);
        std::set<std::tuple<const void*, const void*>> edges;
        const MSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = MSliceContour::Next(p)) {
            EXPECT_DOUBLE_EQ(p->data.z, 5.0);
            EXPECT_EQ(p->x, p->data.x);
            EXPECT_LE(p->data.source.below->z, 5);
            EXPECT_GT(p->data.source.above->z, 5);
            edges.insert({p->data.source.below, p->data.source.above});
        }
        EXPECT_EQ(edges.size(), 8u); // every crossed edge once
    }
    // Cutting again replaces the contours. A plane through the first cube's bottom face
    // counts that face as below: the walls still cross, at their lower corners.
    slicer.SetPlane(0, 0, 1, 0);
    slicer.Slice();
    ASSERT_EQ(slicer.GetContours().contourCount, 2u);
    EXPECT_DOUBLE_EQ(slicer.GetContours().head->head->data.z, 0.0);
    slicer.SetPlane(0, 0, 1, -1000);
    slicer.Slice();
    EXPECT_EQ(slicer.GetContours().contourCount, 0u);
}

TEST(MNewSlicer, WithoutMeshTheContoursStay)
{
    MStlBase mesh;
    AddCube(mesh, 10, 0, 0, 0);
    MNewSlicer slicer;
    MSlicePlainContourSet plain;
    MSliceMeshPointContourSet points;
    slicer.plainContours = &plain;
    slicer.pointContours = &points;
    slicer.SetMesh(&mesh);
    slicer.SetPlane(1, 0, 0, -5);
    slicer.Slice();
    slicer.SetMesh(nullptr);
    slicer.Slice();
    EXPECT_EQ(slicer.GetContours().contourCount, 1u);
    EXPECT_EQ(plain.contourCount, 1u);
    EXPECT_EQ(points.contourCount, 1u);
    EXPECT_FALSE(slicer.planeFrame);
}

TEST(MNewSlicer, BoxAtMidHeightRunsClockwiseFromAboveInWalkOrder)
{
    // Both plane forms give the same walk: the crossings of the crossed edges from the first
    // crossed triangle of the list, round the box clockwise seen from above, back to the start.
    const std::vector<XY> expected = {{10, 0}, {5, 0}, {0, 0}, {0, 5}, {0, 10}, {5, 10}, {10, 10}, {10, 5}, {10, 0}};
    for (const bool horizontal : {false, true}) {
        MStlBase mesh;
        AddCube(mesh, 10);
        MNewSlicer slicer;
        MSlicePlainContourSet plain;
        slicer.plainContours = &plain;
        slicer.SetMesh(&mesh);
        if (horizontal)
            slicer.SetLevel(5);
        else
            slicer.SetPlane(0, 0, 1, -5);
        slicer.Slice();
        ASSERT_EQ(slicer.GetContours().contourCount, 1u) << horizontal;
        EXPECT_TRUE(slicer.GetContours().head->closed);
        EXPECT_EQ(Points(slicer.GetContours().head), expected) << horizontal;
        EXPECT_EQ(slicer.GetContoursStarted(), 1);
        // The plain output: mesh x and y with z as payload, closed as well.
        ASSERT_EQ(plain.contourCount, 1u);
        EXPECT_TRUE(plain.head->closed);
        EXPECT_EQ(plain.head->pointCount, 9u);
        EXPECT_EQ(plain.head->head->data, 5.0);
        EXPECT_EQ(plain.head->head->x, 10.0);
        // Without splitting the mesh stays as it was.
        EXPECT_EQ(mesh.CountTriangles(), 12u);
        EXPECT_EQ(mesh.CountPoints(), 8);
    }
}

TEST(MNewSlicer, SplitModeSplitsEachCrossedEdgeOnceAndClassesBothSides)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    MNewSlicer slicer;
    MSliceMeshPointContourSet onMesh;
    slicer.pointContours = &onMesh;
    slicer.SetMesh(&mesh);
    slicer.SetPlane(0, 0, 1, -5, true);
    slicer.Slice();
    // Eight crossed edges (four upright, four diagonals): a new point on each, every wall
    // triangle in three.
    EXPECT_EQ(mesh.CountPoints(), 16);
    EXPECT_EQ(mesh.CountTriangles(), 28u);
    EXPECT_EQ(ClassCounts(mesh), (std::map<uint8_t, int>{{1, 14}, {2, 14}}));
    mesh.ForEachTriangle([](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            EXPECT_TRUE(MStlSlicerBase::ClassOf(t) == 1 ? p->z <= 5 : p->z >= 5);
    });
    ASSERT_EQ(onMesh.contourCount, 1u);
    const MSliceMeshPointContour* c = onMesh.head;
    EXPECT_TRUE(c->closed);
    std::set<const MStlPoint*> distinct;
    const MSliceMeshPoint* p = c->head;
    for (uint32_t k = 0; k < c->pointCount; ++k, p = MSliceMeshPointContour::Next(p)) {
        ASSERT_NE(p->data, nullptr);
        EXPECT_EQ(p->data->z, 5);
        EXPECT_TRUE(p->data->state & MStlSlicerBase::ON_PLANE);
        distinct.insert(p->data);
    }
    EXPECT_EQ(distinct.size(), 8u);
    EXPECT_EQ(MSliceMeshPointContour::Previous(c->head)->data, c->head->data);
    // A second cut through the same level finds every crossing on a mesh point already.
    slicer.Slice();
    EXPECT_EQ(mesh.CountPoints(), 16);
    EXPECT_EQ(mesh.CountTriangles(), 28u);
}

TEST(MNewSlicer, VertexOnThePlaneIsCrossedAtItselfAndAFaceInThePlaneKeepsClass4)
{
    // A tetrahedron standing on its base face in z = 0, cut at z = 0 in split mode.
    MStlBase mesh;
    fixtures::AddCornerTetrahedron(mesh, 10);
    MNewSlicer slicer;
    MSliceMeshPointContourSet onMesh;
    slicer.pointContours = &onMesh;
    slicer.SetMesh(&mesh);
    slicer.SetLevel(0, true);
    slicer.Slice();
    EXPECT_EQ(mesh.CountPoints(), 4);
    EXPECT_EQ(mesh.CountTriangles(), 4u);
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        EXPECT_EQ(p->state, p->z == 0 ? MStlSlicerBase::BELOW | MStlSlicerBase::ON_PLANE : MStlSlicerBase::ABOVE);
    EXPECT_EQ(MStlSlicerBase::ClassOf(NthTriangle(mesh, 0)), 4);
    EXPECT_EQ(ClassCounts(mesh), (std::map<uint8_t, int>{{2, 3}, {4, 1}}));
    ASSERT_EQ(onMesh.contourCount, 1u);
    EXPECT_TRUE(onMesh.head->closed);
    std::set<const MStlPoint*> corners;
    const MSliceMeshPoint* p = onMesh.head->head;
    for (uint32_t k = 0; k < onMesh.head->pointCount; ++k, p = MSliceMeshPointContour::Next(p)) {
        EXPECT_EQ(p->data->z, 0);
        corners.insert(p->data);
    }
    EXPECT_EQ(corners.size(), 3u);
    // With unreachedClass set, the face nobody floods takes it.
    slicer.unreachedClass = 1;
    slicer.Slice();
    EXPECT_EQ(MStlSlicerBase::ClassOf(NthTriangle(mesh, 0)), 1);
}

TEST(MNewSlicer, OpenStripGivesOneOpenContourWithTheBackwardPointsFirst)
{
    // An upright strip in y = 0 over x = 0..30, its middle quad first in the list: the walk
    // starts there, goes one way, then back the other way from the start.
    MStlBase mesh;
    auto quad = [&](int32_t x0) {
        const int32_t a[3] = {x0, 0, 0}, b[3] = {x0 + 10, 0, 0}, c[3] = {x0 + 10, 0, 10}, d[3] = {x0, 0, 10};
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(a, c, d);
    };
    quad(10);
    quad(0);
    quad(20);
    MNewSlicer slicer;
    slicer.SetMesh(&mesh);
    slicer.SetLevel(5);
    slicer.Slice();
    ASSERT_EQ(slicer.GetContours().contourCount, 1u);
    const MSliceContour* c = slicer.GetContours().head;
    EXPECT_FALSE(c->closed);
    EXPECT_EQ(slicer.GetContoursStarted(), 1);
    const std::vector<XY> expected = {{30, 0}, {25, 0}, {20, 0}, {15, 0}, {10, 0}, {5, 0}, {0, 0}};
    EXPECT_EQ(Points(c), expected);
    // The start crossing (on the middle quad's first triangle) is not first: the two found
    // walking backward come before it, the last found first.
    EXPECT_EQ(c->head->data.triangle, nullptr);
}

TEST(MNewSlicer, CrossingPointsTruncateTowardZero)
{
    // Crossings at x = 2.7 and x = -2.7 on the level z = 10.
    for (const bool horizontal : {false, true}) {
        MStlBase mesh;
        const int32_t o[3] = {0, 0, 0}, right[3] = {27, 0, 100}, left[3] = {-27, 0, 100};
        mesh.AddTriangle(o, right, left);
        MNewSlicer slicer;
        MSliceMeshPointContourSet onMesh;
        slicer.pointContours = &onMesh;
        slicer.SetMesh(&mesh);
        if (horizontal)
            slicer.SetLevel(10, true);
        else
            slicer.SetPlane(0, 0, 1, -10, true);
        slicer.Slice();
        EXPECT_NE(mesh.FindPoint(2, 0, 10), nullptr) << horizontal;
        EXPECT_NE(mesh.FindPoint(-2, 0, 10), nullptr) << horizontal;
        EXPECT_EQ(mesh.FindPoint(3, 0, 10), nullptr) << horizontal;
        EXPECT_EQ(mesh.FindPoint(-3, 0, 10), nullptr) << horizontal;
        EXPECT_EQ(mesh.CountPoints(), 5) << horizontal;
        ASSERT_EQ(onMesh.contourCount, 1u);
        std::set<int32_t> xs;
        const MSliceMeshPoint* p = onMesh.head->head;
        for (uint32_t k = 0; k < onMesh.head->pointCount; ++k, p = MSliceMeshPointContour::Next(p))
            xs.insert(p->data->x);
        EXPECT_EQ(xs, (std::set<int32_t>{-2, 2})) << horizontal;
        // The slicer's own contour keeps the exact crossing.
        EXPECT_NEAR(std::fabs(slicer.GetContours().head->head->data.x), 2.7, 1e-12);
    }
}

TEST(MNewSlicer, SelectionChoosesStartsAndOptionallyStopsTheWalk)
{
    // Two boxes; only one wall triangle of the second is selected.
    MStlBase mesh;
    AddCube(mesh, 10);
    AddCube(mesh, 10, 100, 0, 0);
    MDataMaskBits<MStlTriangle> selected(1, 0, &mesh.GetMasks());
    selected.SetInfo(*NthTriangle(mesh, 12 + 4), 1);
    const struct {
        bool restrict;
        bool closed;
        uint32_t points;
    } cases[] = {{false, true, 9}, {true, false, 2}};
    for (const auto& c : cases) {
        MNewSlicer slicer;
        slicer.SetMesh(&mesh);
        slicer.selection = &selected;
        slicer.restrictToSelection = c.restrict;
        slicer.SetLevel(5);
        slicer.Slice();
        ASSERT_EQ(slicer.GetContours().contourCount, 1u) << c.restrict;
        const MSliceContour* contour = slicer.GetContours().head;
        EXPECT_EQ(contour->closed != 0, c.closed) << c.restrict;
        EXPECT_EQ(contour->pointCount, c.points) << c.restrict;
        EXPECT_GE(contour->head->x, 100.0) << c.restrict;
    }
}

TEST(MNewSlicer, SplitTrianglesKeepTheirSelection)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    MDataMaskBits<MStlTriangle> selected(1, 0, &mesh.GetMasks());
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (t->normal[0] > 0.5f) // the wall x = 10
            selected.SetInfo(*t, 1);
    });
    MNewSlicer slicer;
    slicer.SetMesh(&mesh);
    slicer.selection = &selected;
    slicer.SetLevel(5, true);
    slicer.Slice();
    int marked = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        EXPECT_EQ(selected.GetInfo(*t) == 1, t->normal[0] > 0.5f);
        marked += selected.GetInfo(*t);
    });
    EXPECT_EQ(marked, 6);
}

TEST(MNewSlicer, TiltedPlanesGiveClockwiseContoursInTheirFrame)
{
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 10000, 24, 13);
    const std::array<double, 3> normals[] = {{1, 1, 1}, {0, 0, -1}, {1, 0, 0}, {-0.3, 0.8, -0.5}, {0, 0, 1}};
    for (const auto& n : normals) {
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        MNewSlicer slicer;
        slicer.SetMesh(&mesh);
        slicer.SetPlane(n[0] / l, n[1] / l, n[2] / l, 1234.5);
        slicer.Slice();
        ASSERT_EQ(slicer.GetContours().contourCount, 1u);
        const MSliceContour* c = slicer.GetContours().head;
        EXPECT_TRUE(c->closed);
        EXPECT_GT(ClockwiseArea(Points(c)), 0) << n[0] << " " << n[1] << " " << n[2];
        // Each point is its mesh position mapped into the frame.
        const double* pl = slicer.plane;
        const MPlaneFrameProjection frame(6, pl[0], pl[1], pl[2], std::sqrt(pl[0] * pl[0] + pl[1] * pl[1]));
        const MSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = MSliceContour::Next(p)) {
            double x = p->data.x, y = p->data.y, z = p->data.z;
            frame.Map(x, y, z);
            EXPECT_DOUBLE_EQ(p->x, x);
            EXPECT_DOUBLE_EQ(p->y, y);
            EXPECT_NEAR(z, -1234.5, 1e-6);
        }
    }
}

TEST(MNewSlicer, LevelsOneAfterAnotherGiveWhatEachPlaneGivesAlone)
{
    // The horizontal form looks only at the triangles reaching each level; the walk, and so
    // every contour, is the one the plane form gives from all triangles.
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 9000, 20, 11);
    fixtures::AddTorus(mesh, {25000, 0, 2000}, 8000, 3000, 24, 12);
    AddCube(mesh, 6000, -3000, 20000, -3000);
    MNewSlicer levels;
    levels.SetMesh(&mesh);
    std::vector<double> heights;
    for (double z = 9500; z >= -9500; z -= 731.25)
        heights.push_back(z);
    heights.insert(heights.end(), {3000, -3000, 2000.0, 0, 5000});
    for (const double z : heights) {
        levels.SetLevel(z);
        levels.Slice();
        MNewSlicer plane;
        plane.SetMesh(&mesh);
        plane.SetPlane(0, 0, 1, -z);
        plane.Slice();
        EXPECT_EQ(Contours(levels.GetContours()), Contours(plane.GetContours())) << z;
        EXPECT_EQ(levels.GetContoursStarted(), plane.GetContoursStarted()) << z;
    }
}

TEST(MNewSlicer, SplittingWalkStartsWhereARestartFromTheFirstTriangleWould)
{
    const std::array<double, 4> planes[] = {{0, 0, 1, -250}, {0.6, 0.0, 0.8, -1000}, {0, 0.6, 0.8, -5000}};
    for (int run = 0; run < 6; ++run) {
        const bool doubled = run >= 3;
        const auto& pl = planes[run % 3];
        MStlBase a, b;
        AddShellsOverSurfaces(a, doubled);
        AddShellsOverSurfaces(b, doubled);
        MNewSlicer ours;
        RestartingSlicer restarting;
        ours.SetMesh(&a);
        restarting.SetMesh(&b);
        ours.SetPlane(pl[0], pl[1], pl[2], pl[3], true);
        restarting.SetPlane(pl[0], pl[1], pl[2], pl[3], true);
        ours.Slice();
        restarting.Slice();
        ASSERT_GT(ours.GetContours().contourCount, 2u) << run;
        EXPECT_EQ(Contours(ours.GetContours()), Contours(restarting.GetContours())) << run;
        EXPECT_EQ(ours.GetContoursStarted(), restarting.GetContoursStarted()) << run;
        EXPECT_EQ(TrianglesWithClasses(a), TrianglesWithClasses(b)) << run;
        if (doubled)
            continue;
        for (const MSliceContour* c = ours.GetContours().head; c; c = c->next)
            EXPECT_TRUE(c->closed);
        // No triangle is left crossing the plane.
        a.ForEachTriangle([&](MStlTriangle* t) {
            const uint8_t cl = MStlSlicerBase::ClassOf(t);
            EXPECT_TRUE(cl == 1 || cl == 2 || cl == 4) << int(cl);
        });
    }
}

TEST(MNewSlicer, OneSidedContoursMoveAndTheirCopiesLiftTheUpperTriangles)
{
    const struct {
        std::array<double, 4> plane;
        std::array<int32_t, 3> shift;
    } cases[] = {{{0, 0, 1, -5}, {0, 0, 2}}, {{0, 0, 3, -15}, {0, 0, 2}}, {{1, 1, 0, -10}, {1, 1, 0}},
                 {{1e-9, 0, 0, -5e-9}, {0, 0, 0}}};
    for (const auto& c : cases) {
        MStlBase mesh;
        AddCube(mesh, 10);
        MNewSlicer slicer;
        MSliceMeshPointContourSet cut;
        slicer.pointContours = &cut;
        slicer.SetMesh(&mesh);
        slicer.SetPlane(c.plane[0], c.plane[1], c.plane[2], c.plane[3], true);
        slicer.Slice();
        ASSERT_EQ(cut.contourCount, 1u);
        std::array<MSliceMeshPointContourSet, 2> moved;
        // Both sides meet the contour: it stays.
        MStlSlicerBase::SeparateOneSidedContours(slicer, cut, moved);
        EXPECT_EQ(cut.contourCount, 1u);
        EXPECT_EQ(moved[0].contourCount + moved[1].contourCount, 0u);

        // With every triangle taken as below, the contour is one-sided.
        mesh.ForEachTriangle([](MStlTriangle* t) { MStlSlicerBase::SetClass(t, 1); });
        const std::vector<MStlPoint*> before = [&] {
            std::vector<MStlPoint*> v;
            const MSliceMeshPoint* p = cut.head->head;
            for (uint32_t k = 0; k < cut.head->pointCount; ++k, p = MSliceMeshPointContour::Next(p))
                v.push_back(p->data);
            return v;
        }();
        MStlSlicerBase::SeparateOneSidedContours(slicer, cut, moved);
        EXPECT_EQ(cut.contourCount, 0u);
        ASSERT_EQ(moved[0].contourCount, 1u);
        ASSERT_EQ(moved[1].contourCount, 1u);
        const MSliceMeshPoint* kept = moved[0].head->head;
        const MSliceMeshPoint* copy = moved[1].head->head;
        for (size_t k = 0; k < before.size(); ++k) {
            EXPECT_EQ(kept->data, before[k]);
            MStlPoint* old = before[k];
            MStlPoint* lifted = copy->data;
            const std::array<int32_t, 3> shift = {lifted->x - old->x, lifted->y - old->y, lifted->z - old->z};
            EXPECT_EQ(shift, c.shift);
            if (lifted != old) {
                // The triangles with a corner above went to the copy point, the others stayed.
                EXPECT_GT(lifted->fanCount, 0u);
                for (uint32_t f = 0; f < old->fanCount; ++f)
                    for (const MStlPoint* corner : old->fan[f]->points)
                        EXPECT_FALSE(corner->state & MStlSlicerBase::ABOVE);
            }
            kept = MSliceMeshPointContour::Next(kept);
            copy = MSliceMeshPointContour::Next(copy);
        }
    }
}
