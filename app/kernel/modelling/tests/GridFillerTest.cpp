// The grid hole filler: the cut grid lifted into the hole, the cell score, the plane's
// orientation and the runs that fill nothing.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/modelling/MStlSurfaceGridOperator.h"
#include "kernel/modelling/ModellingServices.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "ModellingTestSupport.h"

namespace {

using modellingtest::BadEdges;
using modellingtest::Pos;
using modellingtest::Volume;
using V3 = MMPoint3d<double>;

std::set<MStlPoint*> PointsOf(MStlBase& mesh)
{
    std::set<MStlPoint*> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) { out.insert(t->points, t->points + 3); });
    return out;
}

MStlBaseOperatorFixerProfile GridProfile(int32_t cell, bool tangent)
{
    MStlBaseOperatorFixerProfile profile;
    profile.holes.holesType = 2;
    profile.holes.gridSize = cell;
    profile.holes.tangent = tangent;
    return profile;
}

// The filler over one bad-edge contour of the mesh (the one `pick` chooses), turned as the
// hole-filling step hands it over.
void SetHole(MStlSurfaceGridOperator& filler, MStlBase& mesh,
             const std::function<bool(const MStlSurfaceBorderContour&)>& pick)
{
    filler.SetMesh(&mesh);
    for (const MStlSurfaceBorderContour* c = mesh.GetSurfaceBorder(true).GetFirst(); c; c = c->next)
        if (pick(*c))
            filler.AddContour(c, false);
    filler.GetBorder()->ReverseContours();
}

} // namespace

TEST(GridFiller, APlanarSquareHoleGetsTheGridAtTheBordersHeight)
{
    // A 30 mm box whose top has its middle 10 mm square missing.
    const int32_t side = 300000, top = side;
    MStlBase mesh, closed;
    modellingtest::AddSquaredBox(mesh, side, 3, [](int f, int i, int j) { return f == 5 && i == 1 && j == 1; });
    modellingtest::AddSquaredBox(closed, side, 3, [](int, int, int) { return false; });
    ASSERT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 1);
    const std::set<MStlPoint*> before = PointsOf(mesh);

    RegisterModellingServices(true);
    FillHolesByProfile(&mesh, GridProfile(0 + 10000, false));
    RegisterModellingServices(false);

    EXPECT_EQ(BadEdges(mesh), 0);
    EXPECT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 0);
    EXPECT_NEAR(Volume(mesh), Volume(closed), 1e-9 * Volume(closed));
    // New points at the border's height: inside, on the grid (rows 1 mm apart, along a row
    // 1 mm apart, every other row half a millimetre on); on the border, where the grid's
    // lines cross it (and where the 2D kernel cut the long border lines).
    int inner = 0, rim = 0, rimOnGrid = 0;
    for (MStlPoint* p : PointsOf(mesh)) {
        if (before.count(p))
            continue;
        EXPECT_EQ(p->z, top);
        EXPECT_GE(p->x, 100000);
        EXPECT_LE(p->x, 200000);
        EXPECT_GE(p->y, 100000);
        EXPECT_LE(p->y, 200000);
        const bool onBorder = p->x == 100000 || p->x == 200000 || p->y == 100000 || p->y == 200000;
        if (onBorder) {
            ++rim;
            rimOnGrid += p->x % 10000 == 0 && p->y % 10000 == 0;
            continue;
        }
        ++inner;
        EXPECT_EQ(p->y % 10000, 0) << p->x << "," << p->y;
        EXPECT_EQ(p->x % 5000, 0) << p->x << "," << p->y;
        EXPECT_EQ((p->x + p->y / 2) % 10000, 0) << p->x << "," << p->y;
    }
    // Nine rows of nine or ten inside, nine crossings on each side of the border.
    EXPECT_EQ(inner, 86);
    EXPECT_EQ(rimOnGrid, 4 * 9);
    EXPECT_GE(rim, rimOnGrid);
    // Every triangle in the top lies in its plane; the hole's area is covered once.
    double topArea = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (t->points[0]->z == top && t->points[1]->z == top && t->points[2]->z == top)
            topArea += t->CalculateArea();
    });
    EXPECT_DOUBLE_EQ(topArea, double(side) * side);
}

TEST(GridFiller, CellScorePrefersARimCornerBesideOneRimPoint)
{
    M2dGraph graph;
    MStlSurfaceGridPointInfoMask info(&graph.masks, MStlSurfaceGridPointInfo{});
    const MStlSurfaceGridPointInfoMask* infoRef = &info;
    MStlPoint meshPoint;
    const auto point = [&](int32_t x, bool rim) {
        M2dGraphPoint* g = graph.AddPoint(x, 0);
        info.GetInfo(*g).point = rim ? &meshPoint : nullptr;
        return g;
    };
    M2dBoolBorderFillerMaximisationFunctor score(&infoRef);
    const struct {
        bool p, a, n; // rim or inner: the previous point, the ear's point, the next point
        double expected;
    } cases[] = {
        {true, true, false, 100},  {false, true, true, 100}, {true, true, true, -100}, {false, true, false, 0},
        {true, false, false, 50},  {false, false, true, 50}, {true, false, true, 0},   {false, false, false, 0},
    };
    int32_t x = 0;
    for (const auto& k : cases) {
        MMFillerBorder border;
        MMFillerContour* c = border.AddContour();
        MMBaseTriangleFillerPointInfo data;
        for (const bool rim : {k.p, k.a, k.n}) {
            data.reference = point(x++, rim);
            c->AddPoint(data, 0, 0);
        }
        EXPECT_EQ(score.Evaluate(MMFillerContour::Next(c->head)), k.expected) << k.p << k.a << k.n;
    }
}

TEST(GridFiller, ACounterClockwiseProjectionTurnsTheNormalOnce)
{
    MStlBase mesh;
    std::vector<MStlPoint*> square{mesh.AddPoint(0, 0, 0), mesh.AddPoint(50000, 0, 0), mesh.AddPoint(50000, 50000, 0),
                                   mesh.AddPoint(0, 50000, 0)};
    for (const bool reversed : {false, true}) {
        MStlSurfaceBorder border(&mesh);
        MStlSurfaceBorderContour* c = border.AddContour(nullptr);
        for (MStlPoint* p : square)
            c->AppendPoint(p);
        if (reversed)
            c->Reverse();
        MStlSurfaceGridOperator_M2DGrid grid;
        grid.mesh = &mesh;
        grid.holeBorder = &border;
        grid.CopyHoleBorder();
        grid.normal[2] = 1;
        grid.projection.SetRotation(0, 0, 1);
        grid.ProjectBorder();
        // Seen from +z the square runs counter-clockwise: the plane turns round, once.
        EXPECT_EQ(grid.normal[2], reversed ? 1.0 : -1.0);
        EXPECT_GT(grid.workingBorder.GetArea(), 0);
    }
}

namespace {

// A 40 mm plate at z = 0 with a 10 mm square hole in [0, 10] mm; three of the hole's corners
// share triangles with the hub H = (-5, -5) mm of a fan of 1500 triangles (a point of the
// second ring round the hole). The plate's outer rim is open.
void AddPlateWithCrowdedHub(MStlBase& mesh)
{
    const int32_t mm = 10000;
    const auto at = [&](int32_t x, int32_t y) { return mesh.AddPoint(x * mm, y * mm, 0); };
    MStlPoint* hub = at(-5, -5);
    // Round the hub counter-clockwise: from (0, 10) over the outer rim's left and lower
    // sides to (20, -20), then over the hole's corners (10, 0) and (0, 0) back.
    std::vector<MStlPoint*> chain{at(0, 10)};
    const int n = 1500;
    for (int i = 0; i <= n; ++i) {
        const int32_t s = int32_t(int64_t(80) * mm * i / n);
        chain.push_back(s <= 40 * mm ? mesh.AddPoint(-20 * mm, 20 * mm - s, 0) : mesh.AddPoint(-60 * mm + s, -20 * mm, 0));
    }
    chain.insert(chain.end(), {at(10, 0), at(0, 0), at(0, 10)});
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        mesh.AddTriangle(hub, chain[i], chain[i + 1]);
    mesh.AddTriangle(at(10, 0), at(20, -20), at(20, 20));
    mesh.AddTriangle(at(10, 0), at(20, 20), at(10, 10));
    mesh.AddTriangle(at(10, 10), at(20, 20), at(-20, 20));
    mesh.AddTriangle(at(10, 10), at(-20, 20), at(0, 10));
}

bool IsTheSquareHole(const MStlSurfaceBorderContour& c)
{
    return c.GetCount() == 4;
}

} // namespace

TEST(GridFiller, RunsThatFillNothing)
{
    // Height mode -1: false, the mesh as it was.
    {
        MStlBase mesh;
        AddPlateWithCrowdedHub(mesh);
        const uint32_t triangles = mesh.CountTriangles();
        MStlSurfaceGridOperator filler;
        SetHole(filler, mesh, IsTheSquareHole);
        filler.SetHeightMode(-1);
        EXPECT_FALSE(filler.Run());
        EXPECT_EQ(mesh.CountTriangles(), triangles);
    }
    // The normal-based heights cannot walk round the crowded hub: false and no new
    // triangle in the hole (its edges are split where the grid crossed them).
    {
        MStlBase mesh;
        AddPlateWithCrowdedHub(mesh);
        MStlSurfaceGridOperator filler;
        SetHole(filler, mesh, IsTheSquareHole);
        filler.SetTangent(true);
        EXPECT_FALSE(filler.Run());
        int inside = 0;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            const V3 c = (Pos(t->points[0]) + Pos(t->points[1]) + Pos(t->points[2])) / 3.0;
            inside += c.x > 0 && c.x < 100000 && c.y > 0 && c.y < 100000;
        });
        EXPECT_EQ(inside, 0);
        EXPECT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 2);
    }
    // The membrane heights need no ring: the same hole fills.
    {
        MStlBase mesh;
        AddPlateWithCrowdedHub(mesh);
        const uint32_t triangles = mesh.CountTriangles();
        MStlSurfaceGridOperator filler;
        SetHole(filler, mesh, IsTheSquareHole);
        EXPECT_TRUE(filler.Run());
        EXPECT_GT(mesh.CountTriangles(), triangles + 100);
        EXPECT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 1);
    }
    // A grid of no cells.
    {
        MStlBase mesh;
        AddPlateWithCrowdedHub(mesh);
        MStlSurfaceGridOperator filler;
        SetHole(filler, mesh, IsTheSquareHole);
        filler.SetCellSize(-5, 10000);
        EXPECT_FALSE(filler.Run());
        EXPECT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 2);
    }
}

TEST(GridFiller, RegisteredAsTheGridFillerOfTheRepair)
{
    RegisterModellingServices(true);
    ASSERT_TRUE(GetHoleFillerCreators().gridFiller);
    std::unique_ptr<MGridHoleFiller> made = GetHoleFillerCreators().gridFiller();
    auto* grid = dynamic_cast<MStlSurfaceGridOperator*>(made.get());
    ASSERT_NE(grid, nullptr);
    grid->SetCellSize(0, 2500);
    EXPECT_EQ(grid->GetGrid().spacingU, 10000);
    EXPECT_EQ(grid->GetGrid().spacingV, 2500);
    grid->SetTangent(true);
    EXPECT_EQ(grid->GetGrid().heightMode, 1);
    grid->SetFillMode(2);
    EXPECT_EQ(grid->GetGrid().planeMode, 2);
    RegisterModellingServices(false);
    EXPECT_FALSE(GetHoleFillerCreators().gridFiller);
}

namespace {

// A sphere of radius r about the origin, `segments` round and `stacks` from pole to pole,
// without the cap of the triangles above the polar angle `open` (radians).
void AddOpenSphere(MStlBase& mesh, double r, int segments, int stacks, double open)
{
    const auto at = [&](int i, int j) {
        const double theta = M_PI * j / stacks, phi = 2 * M_PI * (i % segments) / segments;
        return mesh.AddPoint(int32_t(std::lround(r * std::sin(theta) * std::cos(phi))),
                             int32_t(std::lround(r * std::sin(theta) * std::sin(phi))),
                             int32_t(std::lround(r * std::cos(theta))));
    };
    for (int j = 0; j < stacks; ++j) {
        if (M_PI * (j + 1) / stacks <= open)
            continue;
        for (int i = 0; i < segments; ++i) {
            modellingtest::AddQuad(mesh, at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
        }
    }
}

} // namespace

TEST(GridFiller, TangentHeightsContinueACurvedSurface)
{
    // The cap above 40 degrees of a 20 mm sphere is missing: its rim is a circle in a plane.
    const double r = 200000, open = 40 * M_PI / 180;
    const double rimZ = r * std::cos(2 * M_PI / 9 * 1.0), capHeight = r - rimZ;
    for (const bool tangent : {false, true}) {
        SCOPED_TRACE(tangent);
        MStlBase mesh;
        AddOpenSphere(mesh, r, 72, 36, open);
        ASSERT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 1);
        const std::set<MStlPoint*> before = PointsOf(mesh);
        RegisterModellingServices(true);
        FillHolesByProfile(&mesh, GridProfile(10000, tangent));
        RegisterModellingServices(false);
        EXPECT_EQ(BadEdges(mesh), 0);
        double top = -INFINITY, low = INFINITY;
        size_t fresh = 0;
        for (MStlPoint* p : PointsOf(mesh))
            if (!before.count(p)) {
                ++fresh;
                top = std::max(top, double(p->z));
                low = std::min(low, double(p->z));
            }
        EXPECT_GT(fresh, 500u);
        // The membrane between the rim's equal heights is flat; the tangent fill rises
        // towards the missing pole as the sphere does.
        if (tangent) {
            EXPECT_GT(top - rimZ, 0.7 * capHeight);
            EXPECT_LT(top - rimZ, 1.2 * capHeight);
        } else {
            EXPECT_LT(std::fabs(top - rimZ), 0.02 * capHeight);
            EXPECT_LT(std::fabs(low - rimZ), 0.02 * capHeight);
        }
    }
}
