// The extrude operator: walls, bands, breaks, tapers with their miters, caps, moved
// surfaces, and the points it must not make.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/modelling/MStlBaseOperatorExtrude.h"
#include "ModellingTestSupport.h"

namespace {

using modellingtest::BadEdges;
using modellingtest::Volume;
using XYZ = std::array<int32_t, 3>;
constexpr int32_t mm = 10000;

// A contour through the points (in order) of the mesh.
struct Ring {
    explicit Ring(MStlBase& mesh, const std::vector<XYZ>& points, bool closed = true) : contour(&mesh)
    {
        for (const XYZ& p : points)
            contour.AppendPoint(mesh.AddPoint(p[0], p[1], p[2]));
        contour.SetClosed(closed);
    }
    MStlSurfaceBorderContour contour;
};

// The 10 mm square at z = 0, counter-clockwise seen from +z.
std::vector<XYZ> Square(int32_t z = 0)
{
    return {{0, 0, z}, {10 * mm, 0, z}, {10 * mm, 10 * mm, z}, {0, 10 * mm, z}};
}

// The square's contour in a mesh of its own, handed to an extrusion.
struct SquareExtrusion {
    explicit SquareExtrusion(int32_t z = 0, bool closed = true) : square(mesh, Square(z), closed)
    {
        extrude.SetMesh(&mesh);
        extrude.AddContour(&square.contour);
    }
    MStlBase mesh;
    Ring square;
    MStlBaseOperatorExtrude extrude;
};

std::vector<std::wstring> NamesOf(MStlFeature& f)
{
    std::vector<std::wstring> out;
    for (size_t i = 0; i < f.Surfaces().Count(); ++i)
        out.push_back(f.Surfaces().Get(i)->GetName());
    return out;
}

MStlFeature* SideList(MStlBase& mesh)
{
    MStlFeature& root = mesh.GetSurfaceList();
    for (size_t i = 0; i < root.Features().Count(); ++i)
        if (std::wstring(root.Features().Get(i)->GetName()) == L"Side surface list")
            return root.Features().Get(i);
    return nullptr;
}

std::set<XYZ> CornersOf(MStlSurface* s)
{
    std::set<XYZ> out;
    for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next())
        for (const MStlPoint* p : t->points)
            out.insert({p->x, p->y, p->z});
    return out;
}

} // namespace

TEST(Extrude, NothingToExtrude)
{
    MStlBaseOperatorExtrude none;
    EXPECT_FALSE(none.Run());
    MStlBase mesh;
    none.SetMesh(&mesh);
    EXPECT_TRUE(none.Run());
    EXPECT_EQ(mesh.GetSurfaceList().Features().Count(), 0u);
    EXPECT_EQ(mesh.CountTriangles(), 0u);
    EXPECT_TRUE(none.GetCreatedSurfaces().empty());
}

TEST(Extrude, ASquareUpFiveMillimetres)
{
    SquareExtrusion run;
    MStlBase& mesh = run.mesh;
    MStlBaseOperatorExtrude& extrude = run.extrude;
    extrude.topDistance = 5;
    ASSERT_TRUE(extrude.Run());

    MStlFeature* list = SideList(mesh);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(NamesOf(*list), std::vector<std::wstring>{L"Side surface"});
    ASSERT_EQ(extrude.GetCreatedSurfaces().size(), 1u);
    EXPECT_EQ(extrude.GetCreatedSurfaces()[0]->GetTriangles().GetCount(), 8u);
    ASSERT_NE(extrude.GetBottomCapSurface(), nullptr);
    ASSERT_NE(extrude.GetTopCapSurface(), nullptr);
    EXPECT_EQ(std::wstring(extrude.GetBottomCapSurface()->GetName()), L"Bottom plane");
    EXPECT_EQ(std::wstring(extrude.GetTopCapSurface()->GetName()), L"Top plane");
    const std::vector<XYZ> plain = Square(), up = Square(5 * mm);
    EXPECT_EQ(CornersOf(extrude.GetBottomCapSurface()), std::set<XYZ>(plain.begin(), plain.end()));
    EXPECT_EQ(CornersOf(extrude.GetTopCapSurface()), std::set<XYZ>(up.begin(), up.end()));
    // One closed, consistently turned prism (inside out for a counter-clockwise contour).
    EXPECT_EQ(BadEdges(mesh), 0);
    EXPECT_DOUBLE_EQ(std::fabs(Volume(mesh)), 100.0 * mm * mm * 5 * mm);
}

TEST(Extrude, BothDistancesMakeTwoBands)
{
    SquareExtrusion run;
    MStlBase& mesh = run.mesh;
    MStlBaseOperatorExtrude& extrude = run.extrude;
    extrude.topDistance = 3;
    extrude.bottomDistance = 2;
    ASSERT_TRUE(extrude.Run());
    const auto& sides = extrude.GetCreatedSurfaces();
    ASSERT_EQ(sides.size(), 2u);
    // The lower band ends at the given points, the upper one starts there.
    std::set<int32_t> lower, upper;
    for (const XYZ& c : CornersOf(sides[0]))
        lower.insert(c[2]);
    for (const XYZ& c : CornersOf(sides[1]))
        upper.insert(c[2]);
    EXPECT_EQ(lower, (std::set<int32_t>{-2 * mm, 0}));
    EXPECT_EQ(upper, (std::set<int32_t>{0, 3 * mm}));
    EXPECT_EQ(sides[0]->GetTriangles().GetCount(), 8u);
    EXPECT_EQ(sides[1]->GetTriangles().GetCount(), 8u);
    EXPECT_EQ(BadEdges(mesh), 0);
    EXPECT_DOUBLE_EQ(std::fabs(Volume(mesh)), 100.0 * mm * mm * 5 * mm);
}

TEST(Extrude, BreakPointsStartNewSideSurfaces)
{
    const struct {
        std::vector<int> breaks; // corners of the square that are break points
        bool closed;
        size_t surfaces;
    } cases[] = {{{}, true, 1}, {{2}, true, 1}, {{1, 3}, true, 2}, {{0, 1, 2, 3}, true, 4}, {{}, false, 1}, {{1}, false, 2}};
    for (const auto& k : cases) {
        SquareExtrusion run(0, k.closed);
        MStlBase& mesh = run.mesh;
        MStlBaseOperatorExtrude& extrude = run.extrude;
        MStlContourPoint* r = run.square.contour.GetFirst();
        for (int i = 0; i < 4; ++i, r = r->next)
            r->corner = std::count(k.breaks.begin(), k.breaks.end(), i) > 0;
        extrude.noCaps = true;
        ASSERT_TRUE(extrude.Run());
        EXPECT_EQ(extrude.GetCreatedSurfaces().size(), k.surfaces) << k.breaks.size() << k.closed;
        size_t triangles = 0;
        for (MStlSurface* s : extrude.GetCreatedSurfaces()) {
            EXPECT_GT(s->GetTriangles().GetCount(), 0u);
            triangles += s->GetTriangles().GetCount();
        }
        EXPECT_EQ(triangles, k.closed ? 8u : 6u);
        EXPECT_EQ(SideList(mesh)->Surfaces().Count(), k.surfaces);
    }
}

TEST(Extrude, TopTaperMovesTheWallTopsOutwardWithMiteredCorners)
{
    SquareExtrusion run;
    MStlBase& mesh = run.mesh;
    MStlBaseOperatorExtrude& extrude = run.extrude;
    extrude.topDistance = 1;
    extrude.topTaperAngle = 10;
    ASSERT_TRUE(extrude.Run());
    const double offset = std::tan(10 * M_PI / 180) * mm;
    EXPECT_DOUBLE_EQ(extrude.topTaperOffset, std::tan(10 * M_PI / 180));
    // The corner (0, 0) moves by the offset along both walls' normals: by the miter.
    const int32_t o = int32_t(offset);
    const std::set<XYZ> top{{-o, -o, mm}, {10 * mm + o, -o, mm}, {10 * mm + o, 10 * mm + o, mm}, {-o, 10 * mm + o, mm}};
    EXPECT_EQ(CornersOf(extrude.GetTopCapSurface()), top);
    std::set<XYZ> wallTops;
    for (const XYZ& c : CornersOf(extrude.GetCreatedSurfaces()[0]))
        if (c[2] == mm)
            wallTops.insert(c);
    EXPECT_EQ(wallTops, top);
    EXPECT_EQ(BadEdges(mesh), 0);
}

TEST(Extrude, BottomTaperAloneCapsTheTaperedBottomAndThePlainTop)
{
    SquareExtrusion run;
    MStlBase& mesh = run.mesh;
    MStlBaseOperatorExtrude& extrude = run.extrude;
    extrude.topDistance = 0;
    extrude.bottomDistance = 2;
    extrude.bottomTaperAngle = 5;
    ASSERT_TRUE(extrude.Run());
    // The bottom walls lean in by tan 5 degrees times 2 mm.
    const double exact = std::tan(5 * M_PI / 180) * 2 * mm;
    const int32_t o = int32_t(exact), p = int32_t(10 * mm - exact);
    const std::set<XYZ> bottom{{o, o, -2 * mm}, {p, o, -2 * mm}, {p, p, -2 * mm}, {o, p, -2 * mm}};
    const std::vector<XYZ> plain = Square();
    EXPECT_EQ(CornersOf(extrude.GetBottomCapSurface()), bottom);
    EXPECT_EQ(CornersOf(extrude.GetTopCapSurface()), std::set<XYZ>(plain.begin(), plain.end()));
    EXPECT_EQ(extrude.GetBottomCapSurface()->GetTriangles().GetCount(), 2u);
    EXPECT_EQ(extrude.GetTopCapSurface()->GetTriangles().GetCount(), 2u);
    int caps = 0;
    for (size_t i = 0; i < mesh.GetSurfaceList().Surfaces().Count(); ++i) {
        const std::wstring name = mesh.GetSurfaceList().Surfaces().Get(i)->GetName();
        caps += name == L"Bottom plane" || name == L"Top plane";
    }
    EXPECT_EQ(caps, 2);
    EXPECT_EQ(BadEdges(mesh), 0);
}

TEST(Extrude, TaperDirectionAtCornersEndsAndTurns)
{
    MStlBase mesh;
    MStlBaseOperatorExtrude extrude;
    extrude.SetMesh(&mesh);
    const struct {
        std::vector<XYZ> points;
        bool closed;
        int at;
        double expected[3];
    } cases[] = {
        // A corner of the square: the miter, one along both walls' normals.
        {Square(), true, 0, {-1, -1, 0}},
        // The first point of an open run: the one wall's normal.
        {{{0, 0, 0}, {mm, 0, 0}, {mm, mm, 0}}, false, 0, {0, -1, 0}},
        {{{0, 0, 0}, {mm, 0, 0}, {mm, mm, 0}}, false, 2, {1, 0, 0}},
        // A run that turns back on itself, and points on one spot: no move.
        {{{0, 0, 0}, {mm, 0, 0}, {0, 0, 0}}, false, 1, {0, 0, 0}},
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, true, 1, {0, 0, 0}},
        // Along the direction itself: no wall to lean.
        {{{0, 0, 0}, {0, 0, mm}, {mm, 0, 2 * mm}}, false, 0, {0, 0, 0}},
    };
    for (const auto& k : cases) {
        Ring run(mesh, k.points, k.closed);
        MStlContourPoint* r = run.contour.GetFirst();
        for (int i = 0; i < k.at; ++i)
            r = r->next;
        double d[3];
        extrude.TaperOffsetDirection(r, d);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(d[i]));
            EXPECT_NEAR(d[i], k.expected[i], 1e-12) << k.at << " " << i;
        }
    }
}

TEST(Extrude, ASurfaceMovesUpWithItsWalls)
{
    // A 30 mm box whose top's middle square is a surface of its own.
    MStlBase mesh;
    mesh.GetDefaultSurface();
    MStlSurface* patch = mesh.GetSurfaceList().NewSurface();
    modellingtest::AddSquaredBox(
        mesh, 30 * mm, 3, [](int, int, int) { return false; },
        [&](int f, int i, int j) { return f == 5 && i == 1 && j == 1 ? patch : nullptr; });
    const double before = Volume(mesh);
    MStlBaseOperatorExtrude extrude;
    extrude.SetMesh(&mesh);
    extrude.topDistance = 2;
    extrude.AddSurface(patch);
    ASSERT_TRUE(extrude.Run());
    // The patch stands 2 mm higher on outward walls; its corners broke the rim into four.
    for (MStlTriangle* t = patch->GetTriangles().GetHead(); t; t = t->Next())
        for (const MStlPoint* p : t->points)
            EXPECT_EQ(p->z, 32 * mm);
    EXPECT_EQ(patch->GetTriangles().GetCount(), 2u);
    EXPECT_EQ(extrude.GetCreatedSurfaces().size(), 4u);
    EXPECT_EQ(BadEdges(mesh), 0);
    EXPECT_DOUBLE_EQ(Volume(mesh), before + 100.0 * mm * mm * 2 * mm);
    // Surfaces are no closed contours: no caps.
    EXPECT_EQ(extrude.GetTopCapSurface(), nullptr);

    // Without walls only the patch moves, the rest stays where it was.
    MStlBase flat;
    flat.GetDefaultSurface();
    MStlSurface* lifted = flat.GetSurfaceList().NewSurface();
    modellingtest::AddSquaredBox(
        flat, 30 * mm, 3, [](int, int, int) { return false; },
        [&](int f, int i, int j) { return f == 5 && i == 1 && j == 1 ? lifted : nullptr; });
    MStlBaseOperatorExtrude moveOnly;
    moveOnly.SetMesh(&flat);
    moveOnly.topDistance = 2;
    moveOnly.noSurfaceWalls = true;
    moveOnly.moveAttachedTriangles = true;
    moveOnly.AddSurface(lifted);
    ASSERT_TRUE(moveOnly.Run());
    EXPECT_TRUE(moveOnly.GetCreatedSurfaces().empty());
    EXPECT_EQ(BadEdges(flat), 0);
    // The triangles at the patch's corners followed them up.
    int raised = 0;
    flat.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            raised += p->z == 32 * mm;
    });
    EXPECT_GT(raised, 6);
}

TEST(Extrude, PointsBeyondThirtyTwoBitsMakeNoTriangles)
{
    SquareExtrusion run(INT32_MAX - 1000);
    MStlBase& mesh = run.mesh;
    MStlBaseOperatorExtrude& extrude = run.extrude;
    extrude.topDistance = 1;
    ASSERT_TRUE(extrude.Run());
    // Walls and the top would need points past the range: only the bottom cap is made.
    EXPECT_EQ(mesh.CountTriangles(), 2u);
    mesh.ForEachTriangle([](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            EXPECT_EQ(p->z, INT32_MAX - 1000);
    });
    EXPECT_EQ(extrude.GetTopCapSurface()->GetTriangles().GetCount(), 0u);
}

TEST(Extrude, PolylinesWalkTheirRunOfTheRing)
{
    MStlExtrudePolyline l;
    l.ring = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    const auto xs = [&] {
        std::vector<int32_t> out;
        for (const auto& p : l.Points())
            out.push_back(p[0]);
        return out;
    };
    l.start = 1;
    l.end = 3;
    EXPECT_EQ(xs(), (std::vector<int32_t>{1, 2, 3}));
    l.start = 3;
    l.end = 1;
    EXPECT_EQ(xs(), (std::vector<int32_t>{3, 0, 1}));
    l.start = l.end = 2;
    EXPECT_EQ(xs(), (std::vector<int32_t>{2}));
    l.endLeft = true;
    EXPECT_EQ(xs(), (std::vector<int32_t>{2, 3, 0, 1, 2}));
    l.end = 9;
    EXPECT_TRUE(l.Points().empty());

    // A closed run of the square's ring makes the same prism as the contour.
    MStlBase mesh;
    MStlExtrudePolyline square;
    for (const XYZ& p : Square())
        square.ring.push_back(p);
    square.start = 0;
    square.end = 3;
    square.closed = true;
    MStlBaseOperatorExtrude extrude;
    extrude.SetMesh(&mesh);
    extrude.topDistance = 5;
    extrude.AddPolyline(square);
    ASSERT_TRUE(extrude.Run());
    EXPECT_EQ(mesh.CountTriangles(), 8u);
}
