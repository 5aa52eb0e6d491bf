// The ruled hole filler: the border unrolled along the ruling, the ears scored by how well
// they follow it, and the nearest-end chain against the plain scan it stands for.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/modelling/MRuledSurfaceBorderFiller.h"
#include "kernel/modelling/ModellingServices.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "ModellingTestSupport.h"
#include "PlainChain.h"

namespace {

using modellingtest::BadEdges;
using modellingtest::Pos;
using modellingtest::Volume;
using P2 = MMPoint2d<double>;
using V3 = MMPoint3d<double>;

// A ring of n points of radius r around the z axis at height z, from angle `from`.
std::vector<MStlPoint*> Ring(MStlBase& mesh, int n, double r, int32_t z, double from = 0, bool reverse = false)
{
    std::vector<MStlPoint*> ring;
    for (int i = 0; i < n; ++i) {
        const double a = from + 2 * M_PI * (reverse ? -i : i) / n;
        ring.push_back(mesh.AddPoint(int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a))), z));
    }
    return ring;
}

void AddRingContour(MStlBaseOperatorHolefiller& filler, MStlBase& mesh, const std::vector<MStlPoint*>& ring)
{
    MStlSurfaceBorderContour contour(&mesh);
    for (MStlPoint* p : ring)
        contour.AppendPoint(p);
    filler.AddContour(&contour, false);
}

// Each contour of the border as (u, v, point) in order.
struct Param {
    double u, v;
    MStlPoint* point;
};
std::vector<std::vector<Param>> Parameters(const MStlSurfaceBorder& border)
{
    std::vector<std::vector<Param>> out;
    for (const MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
        auto& ring = out.emplace_back();
        const MStlContourPoint* r = c->GetFirst();
        for (int i = 0; i < c->GetCount(); ++i, r = r->next)
            ring.push_back({r->U(), r->V(), r->point});
    }
    return out;
}

// The filler over the rings, ruled along +z, with the score along +z.
void PrepareRuled(MRuledSurfaceBorderFiller& filler, MStlBase& mesh, const std::vector<std::vector<MStlPoint*>>& rings)
{
    filler.SetMesh(&mesh);
    for (const auto& ring : rings)
        AddRingContour(filler, mesh, ring);
    const double axis[3] = {0, 0, 1};
    filler.SetRulingDirection(axis);
    filler.edgeDirectionEvaluator.SetDirection(axis);
}

} // namespace

TEST(RuledFiller, ChainOfNearestEndsIsThePlainScans)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> coarse(0, 40);
    std::vector<P2> cloud;
    // Many equal points and equal distances: the ties decide.
    for (int i = 0; i < 1000; ++i)
        cloud.push_back({double(coarse(random)), double(coarse(random))});
    EXPECT_EQ(ChainByNearestEnds(cloud), modellingtest::PlainChain(cloud));

    // Two rings of 1000 seen along their axis: one circle, points of both on it.
    std::vector<P2> rings;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 1000; ++i) {
            const double a = 2 * M_PI * (i + 0.5 * k) / 1000;
            rings.push_back({1e6 * std::cos(a), 1e6 * std::sin(a)});
        }
    EXPECT_EQ(ChainByNearestEnds(rings), modellingtest::PlainChain(rings));

    // Rings far apart: the chain has to jump across emptied cells.
    std::vector<P2> apart;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 300; ++i) {
            const double a = 2 * M_PI * i / 300;
            apart.push_back({k * 5e5 + 1e4 * std::cos(a), 1e4 * std::sin(a) * (k + 1)});
        }
    EXPECT_EQ(ChainByNearestEnds(apart), modellingtest::PlainChain(apart));
    EXPECT_EQ(ChainByNearestEnds({{3, 4}}), std::vector<uint32_t>{0});
    EXPECT_TRUE(ChainByNearestEnds({}).empty());
}

TEST(RuledFiller, TwoRingsOfACylinderUnrollIntoHeightAndArcLength)
{
    // Rings of 24 points, radius 10 mm, at z = 0 and 30 mm, the ruling along the axis.
    MStlBase mesh;
    const auto low = Ring(mesh, 24, 100000, 0), high = Ring(mesh, 24, 100000, 300000, 0, true);
    MRuledSurfaceBorderFiller filler;
    PrepareRuled(filler, mesh, {low, high});
    filler.SetApply(false);
    ASSERT_TRUE(filler.RunRuled());

    const double chord = std::sqrt(DotProduct(Pos(low[1]) - Pos(low[0]), Pos(low[1]) - Pos(low[0])));
    const auto rings = Parameters(*filler.GetBorder());
    ASSERT_EQ(rings.size(), 2u);
    for (const auto& ring : rings) {
        ASSERT_EQ(ring.size(), 24u);
        std::vector<double> u;
        for (const Param& p : ring) {
            // The height along the ruling.
            EXPECT_EQ(p.v, double(p.point->z));
            u.push_back(p.u);
        }
        // The arc length: the points a chord apart along the ring, once round.
        std::sort(u.begin(), u.end());
        for (size_t i = 1; i < u.size(); ++i)
            EXPECT_NEAR(u[i] - u[i - 1], chord, 2.0) << i;
        // Along the ring u grows by a chord but once, where it wraps.
        int wraps = 0;
        for (size_t i = 0; i < ring.size(); ++i)
            wraps += std::fabs(std::fabs(ring[(i + 1) % ring.size()].u - ring[i].u) - chord) > 2.0;
        EXPECT_EQ(wraps, 1);
    }
    // The ruled fill does not ask the apply flag: the triangles are in the mesh.
    EXPECT_FALSE(filler.GetTriangles().empty());
    EXPECT_EQ(mesh.CountTriangles(), filler.GetTriangles().size());
}

TEST(RuledFiller, EdgeDirectionScores)
{
    MStlBase mesh;
    MMFillerBorder border;
    MMFillerContour* c = border.AddContour();
    const auto add = [&](int32_t x, int32_t y, int32_t z, double u, double v) {
        MMBaseTriangleFillerPointInfo info;
        info.reference = mesh.AddPoint(x, y, z);
        return c->AddPoint(info, u, v);
    };
    // p, a, n: the score is taken at a.
    MMFillerPoint* p = add(0, 0, 0, 0, 0);
    MMFillerPoint* a = add(1000, 0, 0, 1, 0);
    MMFillerPoint* n = add(0, 1000, 0, 0, 1);
    (void)p;
    (void)n;
    MRuledSurfaceBorderFiller::MEdgeDirectionMaximisationFunctor score;
    const double halfPi = M_PI / 2;
    const struct {
        double d[3];
        double nu, nv; // working position of n
        double expected;
    } cases[] = {
        {{0, 0, 1}, 0, 1, 1.0},                          // the ear's plane across the ruling, the new edge along y
        {{0, 0, 1}, 1, 0, 1.0 - halfPi * halfPi},        // across the ruling, the new edge along x
        {{1, 0, 0}, 1, 0, 1.0},                          // the ruling in the ear's plane
        {{0, 0, 1}, 1, 1, 1.0 - (M_PI / 4) * halfPi},    // the new edge at 45 degrees
        {{0, 0, 1}, 0, 0, 1.0 - halfPi * halfPi},        // no new edge: no direction
    };
    for (const auto& k : cases) {
        score.SetDirection(k.d);
        n->x = k.nu;
        n->y = k.nv;
        EXPECT_NEAR(score.Evaluate(a), k.expected, 1e-12) << k.nu << "," << k.nv;
    }
    // The two rings' ears whose plane holds the axis score 1 whatever their new edge.
    const double axis[3] = {0, 0, 1};
    score.SetDirection(axis);
    const auto ring = Ring(mesh, 24, 100000, 0);
    a->data.reference = mesh.AddPoint(ring[0]->x, ring[0]->y, 300000);
    p->data.reference = ring[0];
    n->data.reference = ring[1];
    n->x = 7;
    n->y = 0.5;
    EXPECT_NEAR(score.Evaluate(a), 1.0, 1e-12);
}

TEST(RuledFiller, EqualPerimetersReverseTheContourOrder)
{
    const struct {
        double second; // radius of the second ring
        bool secondFirst;
    } cases[] = {{100000, true}, {50000, false}, {150000, true}};
    // The same angles: equal radii give exactly equal perimeters.
    for (const auto& k : cases) {
        MStlBase mesh;
        const auto a = Ring(mesh, 12, 100000, 0), b = Ring(mesh, 12, k.second, 200000);
        MRuledSurfaceBorderFiller filler;
        PrepareRuled(filler, mesh, {a, b});
        filler.SetApply(false);
        ASSERT_TRUE(filler.RunRuled());
        const auto rings = Parameters(*filler.GetBorder());
        ASSERT_EQ(rings.size(), 2u);
        EXPECT_EQ(rings[0][0].point->z, k.secondFirst ? 200000 : 0) << k.second;
    }
}

TEST(RuledFiller, NewTrianglesMarkedWithoutTheFlipPass)
{
    for (const bool markNew : {false, true}) {
        MStlBase mesh;
        const auto ring = Ring(mesh, 16, 100000, 0);
        MRuledSurfaceBorderFiller filler;
        PrepareRuled(filler, mesh, {ring});
        filler.SetMarkNewTriangles(markNew);
        ASSERT_TRUE(filler.RunRuled());
        ASSERT_EQ(mesh.CountTriangles(), 14u);
        int marked = 0;
        mesh.ForEachTriangle([&](MStlTriangle* t) { marked += mesh.GetMarking().IsMarked(t); });
        EXPECT_EQ(marked, markNew ? 14 : 0);
    }
}

TEST(RuledFiller, ARulingWithoutLengthLeavesTheHoleOpen)
{
    MStlBase mesh;
    const auto ring = Ring(mesh, 16, 100000, 0);
    MRuledSurfaceBorderFiller filler;
    filler.SetMesh(&mesh);
    AddRingContour(filler, mesh, ring);
    EXPECT_FALSE(filler.RunRuled());
    const double nan[3] = {NAN, 0, 1};
    filler.SetRulingDirection(nan);
    EXPECT_FALSE(filler.RunRuled());
    EXPECT_EQ(mesh.CountTriangles(), 0u);
    EXPECT_TRUE(filler.GetTriangles().empty());
}

TEST(RuledFiller, HoleFillingByProfileClosesTheCutOffEndOfACylinder)
{
    // A tube along a tilted axis, closed at its base by a fan, open at its top.
    const V3 axis = V3(1, 2, 6) / std::sqrt(41.0);
    const V3 base(50000, -20000, 10000);
    MStlBase mesh;
    fixtures::AddTube(mesh, base, axis, 200000, 500000, 40);
    MStlSurfaceBorderBadEdges& open = mesh.GetSurfaceBorder(true);
    ASSERT_EQ(open.GetCount(), 2);
    // The rim nearer the base gets a fan to the base point, turned to face outward.
    for (const MStlSurfaceBorderContour* c = open.GetFirst(); c; c = c->next) {
        if (DotProduct(Pos(c->GetFirst()->point) - base, axis) > 1000)
            continue;
        MStlPoint* centre = mesh.AddPoint(int32_t(base.x), int32_t(base.y), int32_t(base.z));
        std::vector<std::pair<MStlPoint*, MStlPoint*>> rim;
        const MStlContourPoint* r = c->GetFirst();
        for (int i = 0; i < c->GetCount(); ++i, r = r->next)
            rim.emplace_back(r->point, r->next->point);
        for (const auto& [p, q] : rim)
            mesh.AddTriangle(p, q, centre);
        break;
    }
    ASSERT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 1);

    RegisterModellingServices(true);
    MStlBaseOperatorFixerProfile profile;
    profile.holes.holesType = 1;
    profile.holes.distance[0] = axis.x * 7;
    profile.holes.distance[1] = axis.y * 7;
    profile.holes.distance[2] = axis.z * 7;
    FillHolesByProfile(&mesh, profile);
    RegisterModellingServices(false);

    EXPECT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 0);
    EXPECT_EQ(BadEdges(mesh), 0);
    EXPECT_EQ(mesh.CountTriangles(), 80u + 40u + 38u);
    // The volume of the 40-sided prism.
    const double prism = 0.5 * 40 * 200000.0 * 200000.0 * std::sin(2 * M_PI / 40) * 500000.0;
    EXPECT_NEAR(Volume(mesh), prism, 1e-3 * prism);
    // The cap lies in the top plane: every new triangle faces along the axis.
    int capFacing = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const V3 n = Cross(Pos(t->points[1]) - Pos(t->points[0]), Pos(t->points[2]) - Pos(t->points[0]));
        capFacing += DotProduct(n, axis) > 0.999 * VectorLength(n);
    });
    EXPECT_EQ(capFacing, 38);
}

TEST(RuledFiller, RegisteredAsTheRuledFillerOfTheRepair)
{
    RegisterModellingServices(true);
    ASSERT_TRUE(GetHoleFillerCreators().ruledFiller);
    std::unique_ptr<MRuledHoleFiller> made = GetHoleFillerCreators().ruledFiller();
    auto* adapter = dynamic_cast<MRuledHoleFillerAdapter*>(made.get());
    ASSERT_NE(adapter, nullptr);
    const double d[3] = {0, 1, 0};
    adapter->SetDirection(d);
    EXPECT_EQ(adapter->GetFiller().GetRulingDirection()[1], 1.0);
    EXPECT_EQ(adapter->GetFiller().edgeDirectionEvaluator.direction[1], 1.0);
    RegisterModellingServices(false);
    EXPECT_FALSE(GetHoleFillerCreators().ruledFiller);
}
