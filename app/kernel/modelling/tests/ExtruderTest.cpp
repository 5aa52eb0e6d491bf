// The extruder: a region offset along its fitted normal or to a height, joined by walls or
// by stretching its neighbours, and the body between.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/modelling/MStlExtruder.h"
#include "ModellingTestSupport.h"

namespace {

using modellingtest::BadEdges;
using modellingtest::Volume;
constexpr int32_t mm = 10000;

// A 30 mm box of 3 x 3 squares a face, the middle square of its top marked.
void AddBoxWithMarkedPatch(MStlBase& mesh)
{
    MStlSurface* patch = nullptr;
    mesh.GetDefaultSurface();
    patch = mesh.GetSurfaceList().NewSurface();
    modellingtest::AddSquaredBox(
        mesh, 30 * mm, 3, [](int, int, int) { return false; },
        [&](int f, int i, int j) { return f == 5 && i == 1 && j == 1 ? patch : nullptr; });
    patch->MarkTriangles();
}

// The marked triangles' corners.
std::vector<const MStlPoint*> MarkedCorners(MStlBase& mesh)
{
    std::vector<const MStlPoint*> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (mesh.GetMarking().IsMarked(t))
            out.insert(out.end(), t->points, t->points + 3);
    });
    return out;
}

int TrianglesAt(MStlBase& mesh, const std::function<bool(const MStlPoint*)>& where)
{
    int n = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) { n += where(t->points[0]) && where(t->points[1]) && where(t->points[2]); });
    return n;
}

// The box with its marked patch before an extrusion of 1 mm.
struct MarkedBox {
    MarkedBox()
    {
        AddBoxWithMarkedPatch(mesh);
        before = Volume(mesh);
        triangles = mesh.CountTriangles();
        extruder.mesh = &mesh;
        extruder.distance = mm;
    }
    MStlBase mesh;
    double before = 0;
    uint32_t triangles = 0;
    MStlExtruder extruder;
};

} // namespace

TEST(Extruder, APatchMovesOutOnWalls)
{
    MarkedBox box;
    MStlBase& mesh = box.mesh;
    MStlExtruder& extruder = box.extruder;
    const double before = box.before;
    const uint32_t triangles = box.triangles;
    extruder.directionMode = 1;
    extruder.sideMode = 1;
    EXPECT_TRUE(extruder.Run());
    // The fitted direction is the face's outward normal; the patch stands 1 mm out.
    EXPECT_NEAR(extruder.direction[2], 1.0, 1e-12);
    EXPECT_EQ(TrianglesAt(mesh, [](const MStlPoint* p) { return p->z == 31 * mm; }), 2);
    EXPECT_EQ(mesh.CountTriangles(), triangles + 8);
    EXPECT_EQ(BadEdges(mesh), 0);
    EXPECT_DOUBLE_EQ(Volume(mesh), before + 100.0 * mm * mm * mm);
    ASSERT_EQ(extruder.GetBorder().size(), 1u);
    EXPECT_EQ(extruder.GetBorder()[0].size(), 4u);
}

TEST(Extruder, WithoutWallsTheNeighboursStretch)
{
    MarkedBox box;
    MStlBase& mesh = box.mesh;
    MStlExtruder& extruder = box.extruder;
    const uint32_t triangles = box.triangles;
    extruder.sideMode = 0;
    EXPECT_TRUE(extruder.Run());
    EXPECT_EQ(mesh.CountTriangles(), triangles);
    EXPECT_EQ(BadEdges(mesh), 0);
    EXPECT_EQ(TrianglesAt(mesh, [](const MStlPoint* p) { return p->z == 31 * mm; }), 2);
    // No point is left at the patch's old corners.
    int old = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            old += p->z == 30 * mm && p->x > 5 * mm && p->x < 25 * mm && p->y > 5 * mm && p->y < 25 * mm;
    });
    EXPECT_EQ(old, 0);
}

TEST(Extruder, ToAHeightBelowTheRegionTheBodyIsTurned)
{
    MStlBase mesh, body;
    AddBoxWithMarkedPatch(mesh);
    const double before = Volume(mesh);
    body.SetName(L"pocket");
    MStlExtruder extruder;
    extruder.mesh = &mesh;
    extruder.bodyMesh = &body;
    extruder.directionMode = 3;
    extruder.sideMode = 1;
    extruder.targetHeight = 25 * mm;
    EXPECT_TRUE(extruder.Run());
    // Every point goes by the target height; the caller's distance stays as it was.
    EXPECT_EQ(extruder.distance, 0);
    // A pocket 5 mm deep in the mesh; the body fills it, facing out.
    EXPECT_EQ(BadEdges(mesh), 0);
    EXPECT_DOUBLE_EQ(Volume(mesh), before - 500.0 * mm * mm * mm);
    EXPECT_EQ(BadEdges(body), 0);
    EXPECT_DOUBLE_EQ(Volume(body), 500.0 * mm * mm * mm);
    EXPECT_EQ(std::wstring(body.GetName()), L"pocket");

    // Outward: the body stands on the region, facing out as well.
    MStlBase raised, bump;
    AddBoxWithMarkedPatch(raised);
    MStlExtruder up;
    up.mesh = &raised;
    up.bodyMesh = &bump;
    up.distance = 2 * mm;
    EXPECT_TRUE(up.Run());
    EXPECT_EQ(BadEdges(bump), 0);
    EXPECT_NEAR(Volume(bump), 200.0 * mm * mm * mm, 1.0);
}

TEST(Extruder, AConvexRimGetsWallsEverywhere)
{
    // The whole top of a plain cube: its rim runs along the cube's convex edges.
    MStlBase mesh;
    fixtures::AddCube(mesh, 20 * mm);
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (t->points[0]->z == 20 * mm && t->points[1]->z == 20 * mm && t->points[2]->z == 20 * mm)
            mesh.GetMarking().Mark(t);
    });
    ASSERT_EQ(MarkedCorners(mesh).size(), 6u);
    MStlExtruder extruder;
    extruder.mesh = &mesh;
    extruder.sideMode = 2;
    extruder.distance = mm;
    EXPECT_TRUE(extruder.Run());
    ASSERT_EQ(extruder.GetBorder().size(), 1u);
    for (const MStlExtruder::MTriplePoint& v : extruder.GetBorder()[0])
        EXPECT_EQ(v.side, v.border);
    EXPECT_EQ(mesh.CountTriangles(), 12u + 8u);
    EXPECT_EQ(BadEdges(mesh), 0);
    EXPECT_DOUBLE_EQ(Volume(mesh), 400.0 * mm * mm * 21 * mm);
}

TEST(Extruder, AnUnknownSelectionSourceSelectsNothing)
{
    MarkedBox box;
    box.extruder.selectionSource = 5;
    EXPECT_TRUE(box.extruder.Run());
    EXPECT_EQ(box.mesh.CountTriangles(), box.triangles);
    EXPECT_DOUBLE_EQ(Volume(box.mesh), box.before);
    EXPECT_TRUE(box.extruder.GetBorder().empty());
}

// The caller's direction and distance are settings: a run by per-point normals or to a height
// leaves them as they were.
TEST(Extruder, PerPointModesLeaveTheSettingsAlone)
{
    for (int32_t mode : {2, 3, 4}) {
        SCOPED_TRACE(mode);
        MarkedBox box;
        box.extruder.directionMode = mode;
        box.extruder.targetHeight = 32 * mm;
        box.extruder.tiltFactor = 10;
        EXPECT_TRUE(box.extruder.Run());
        EXPECT_EQ(box.extruder.distance, mm);
        if (mode != 3) {
            EXPECT_EQ(box.extruder.direction[0], 0.0);
            EXPECT_EQ(box.extruder.direction[1], 0.0);
            EXPECT_EQ(box.extruder.direction[2], 0.0);
        }
        EXPECT_EQ(BadEdges(box.mesh), 0);
        EXPECT_EQ(TrianglesAt(box.mesh, [&](const MStlPoint* p) { return p->z == (mode == 3 ? 32 : 31) * mm; }), 2);
    }
}

// A fin: a third triangle on the edge a-b of a flat pair. The selection's rim is then a loop
// round the pair and an open chain b, e, a over the fin, whose walls stop at its ends: no
// wall runs from a back to b.
TEST(Extruder, AnOpenRimChainGetsNoClosingWall)
{
    MStlBase mesh;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10 * mm, 0, 0}, c[3] = {5 * mm, 5 * mm, 0}, d[3] = {5 * mm, -5 * mm, 0},
                  e[3] = {5 * mm, 0, 8 * mm};
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(b, a, d);
    mesh.AddTriangle(a, b, e);
    mesh.ForEachTriangle([&](MStlTriangle* t) { mesh.GetMarking().Mark(t); });
    MStlExtruder extruder;
    extruder.mesh = &mesh;
    extruder.directionMode = 2;
    extruder.sideMode = 1;
    extruder.distance = mm;
    EXPECT_TRUE(extruder.Run());
    ASSERT_EQ(extruder.GetBorder().size(), 2u);
    size_t open = 0;
    for (const MStlExtruder::Contour& contour : extruder.GetBorder())
        open += extruder.IsOpen(contour);
    EXPECT_EQ(open, 1u);
    // The three offset triangles, two walls on each of the loop's four edges and of the
    // chain's two.
    EXPECT_EQ(mesh.CountTriangles(), 3u + 8u + 4u);
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        bool hasA = false, hasB = false;
        for (const MStlPoint* p : t->points) {
            hasA = hasA || (p->x == a[0] && p->y == a[1] && p->z == a[2]);
            hasB = hasB || (p->x == b[0] && p->y == b[1] && p->z == b[2]);
        }
        EXPECT_FALSE(hasA && hasB);
    });
}
