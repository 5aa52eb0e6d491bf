#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <vector>
#include "kernel/geometry/shapes/TriangleGeometricQuality.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/reduction/MCornerRelocation.h"
#include "kernel/reduction/MLocalRemesher.h"
#include "kernel/reduction/tests/RemeshTestSupport.h"

namespace {

using namespace remesh_test;

double Rating(const std::array<MMPoint3d<double>, 3>& c, int code = 3)
{
    const double a[3] = {c[0].x, c[0].y, c[0].z}, b[3] = {c[1].x, c[1].y, c[1].z}, d[3] = {c[2].x, c[2].y, c[2].z};
    return TriangleGeometricQuality(code, a, b, d);
}

// A flat needle (0,0)-(10000,0)-(5000,300) facing +z with one neighbour across each edge;
// `lift` raises the far corners of the neighbours, bending the surface at T's edges.
MStlTriangle* Needle(MStlBase& m, int32_t lift = 0)
{
    MStlTriangle* t = Add(m, {0, 0, 0}, {10000, 0, 0}, {5000, 300, 0});
    Add(m, {10000, 0, 0}, {0, 0, 0}, {5000, -6000, lift});
    Add(m, {5000, 300, 0}, {10000, 0, 0}, {12000, 4000, lift});
    Add(m, {0, 0, 0}, {5000, 300, 0}, {-2000, 4000, lift});
    return t;
}

std::array<MMPoint3d<double>, 3> CornersOf(const MStlTriangle* t)
{
    return {PointPosition(t->points[0]), PointPosition(t->points[1]), PointPosition(t->points[2])};
}

LocalRemeshRequest Relocation(MStlTriangle* t)
{
    LocalRemeshRequest r;
    r.kind = REMESH_CORNER_RELOCATION;
    r.shapeMeasure = 3;
    r.triangleA = t;
    return r;
}

TEST(CornerRelocation, NeedleImprovesWithoutWorseningBadNeighbours)
{
    MStlBase m;
    MStlTriangle* t = Needle(m);
    MStlFansForWalk fans(&m);
    const std::vector<MStlTriangle*> all = fixtures::Triangles(m);
    std::vector<double> before;
    for (const MStlTriangle* n : all)
        before.push_back(Rating(CornersOf(n)));
    CornerRelocationParameters p;
    std::array<MMPoint3d<double>, 3> w = CornersOf(t);
    int passes = 0;
    ASSERT_TRUE(RelocateCorners(t, 3, p, w, &passes));
    EXPECT_GT(Rating(w), Rating(CornersOf(t)));
    EXPECT_LE(passes, CORNER_RELOCATION_MAX_PASSES);
    // Flat: every move stays in the plane.
    for (const auto& c : w)
        EXPECT_NEAR(c.z, 0.0, 1e-9);
    // A neighbour below the target never ends lower than it began.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == t)
            continue;
        std::array<MMPoint3d<double>, 3> c = CornersOf(all[i]);
        for (int k = 0; k < 3; ++k) {
            const int j = t->CornerOf(all[i]->points[k]);
            if (j >= 0)
                c[k] = w[j];
        }
        if (Rating(c) < p.shapeTarget)
            EXPECT_GE(Rating(c), before[i] - 1e-12) << i;
    }
}

TEST(CornerRelocation, TriangleAtTheTargetRunsOnePass)
{
    MStlBase m;
    MStlTriangle* t = Needle(m);
    MStlFansForWalk fans(&m);
    CornerRelocationParameters p;
    p.shapeTarget = 0.01; // the needle rates about 0.069
    std::array<MMPoint3d<double>, 3> w = CornersOf(t);
    int passes = 0;
    RelocateCorners(t, 3, p, w, &passes);
    EXPECT_EQ(passes, 1);
}

// The deviation of a flat neighbourhood is 0: a limit of 0 still passes; below it nothing
// does. Bent at T's edges, any move of a corner leaves a neighbour's plane.
TEST(CornerRelocation, DeviationLimit)
{
    struct Case {
        int32_t lift;
        double limit;
        bool moves;
    } cases[] = {{0, 0.0, true}, {0, -1.0, false}, {3000, 0.0, false}, {3000, 5080.0, true}};
    for (const Case& c : cases) {
        MStlBase m;
        MStlTriangle* t = Needle(m, c.lift);
        MStlFansForWalk fans(&m);
        CornerRelocationParameters p;
        p.errorLimit = c.limit;
        std::array<MMPoint3d<double>, 3> w = CornersOf(t);
        EXPECT_EQ(RelocateCorners(t, 3, p, w), c.moves) << c.lift << " " << c.limit;
    }
}

// Moving the needle's apex (5000, 300) improves it; the neighbour across its edge from the
// apex to corner 0 rates about 0.379 before. At (9000, 2000) that neighbour drops to about
// 0.370: below a target of 0.6 the move is rejected, with a target of 0.3 it stays above the
// target and the move is scored. At (8000, 1500) every neighbour rises.
TEST(CornerRelocation, MoveLoweringANeighbourBelowTheTargetIsRejected)
{
    struct Case {
        MMPoint3d<double> apex;
        double target;
        bool rejected;
    } cases[] = {
        {{9000, 2000, 0}, 0.6, true},
        {{9000, 2000, 0}, 0.3, false},
        {{8000, 1500, 0}, 0.6, false},
        {{5000, 100, 0}, 0.6, true}, // the needle itself gets worse
    };
    for (const Case& c : cases) {
        MStlBase m;
        MStlTriangle* t = Needle(m);
        MStlFansForWalk fans(&m);
        CornerRelocationParameters p;
        p.shapeTarget = c.target;
        const std::array<MMPoint3d<double>, 3> from = CornersOf(t);
        std::array<MMPoint3d<double>, 3> to = from;
        to[2] = c.apex;
        const MStlTriangle* left = nullptr;
        for (const MStlTriangle* n : fixtures::Triangles(m))
            if (n != t && n->CornerOf(t->points[0]) >= 0 && n->CornerOf(t->points[2]) >= 0)
                left = n;
        ASSERT_NE(left, nullptr);
        std::array<MMPoint3d<double>, 3> moved = CornersOf(left);
        moved[left->CornerOf(t->points[2])] = c.apex;
        SCOPED_TRACE(testing::Message() << c.apex.x << "," << c.apex.y << " target " << c.target << ": neighbour "
                                        << Rating(CornersOf(left)) << " -> " << Rating(moved));
        const double score = ScoreCornerRelocation(t, 3, p, from, to);
        if (c.rejected)
            EXPECT_EQ(score, -2.0);
        else
            EXPECT_GT(score, 0.0);
    }
}

TEST(CornerRelocation, CalculationRecordsEachTouchedTriangleAndTheTriangleLast)
{
    MStlBase m;
    MStlTriangle* t = Needle(m, 500);
    const auto layout = fixtures::Layout(m);
    LocalRemesher remesher;
    remesher.SetMesh(&m);
    LocalRemeshResult result;
    LocalRemeshRecords records;
    ASSERT_TRUE(remesher.Calculate(Relocation(t), result, &records));
    // Three neighbours across the edges, then T; no triangle touches T at a corner only.
    ASSERT_EQ(records.removed.size(), 4u);
    ASSERT_EQ(records.replacements.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records.removed[i]->replacement, records.replacements[i].get());
        EXPECT_EQ(records.replacements[i]->removed, records.removed[i].get());
        EXPECT_EQ(records.replacements[i]->triangles.size(), 1u);
    }
    EXPECT_EQ(records.removed.back()->triangle, t);
    const RemeshTriangle& moved = records.replacements.back()->triangles[0];
    EXPECT_GT(records.replacements.back()->value, records.removed.back()->value);
    for (int i = 0; i < 3; ++i) {
        const double mean[3] = {(moved[0].x + moved[1].x + moved[2].x) / 3, (moved[0].y + moved[1].y + moved[2].y) / 3,
                                (moved[0].z + moved[1].z + moved[2].z) / 3};
        EXPECT_DOUBLE_EQ(result.position[i], mean[i]);
    }
    EXPECT_GE(result.error, 0.0);
    EXPECT_TRUE(std::isfinite(result.error));
    EXPECT_EQ(fixtures::Layout(m), layout);
}

TEST(CornerRelocation, NothingToMoveIsFalseAndTheApplicationChangesNothing)
{
    for (bool trace : {true, false}) {
        MStlBase m;
        MStlTriangle* t = Needle(m);
        const auto layout = fixtures::Layout(m);
        LocalRemesher remesher;
        remesher.SetMesh(&m);
        remesher.GetContext().relocation.traceOnly = trace;
        LocalRemeshResult result;
        ASSERT_TRUE(remesher.Calculate(Relocation(t), result));
        std::vector<MStlTriangle*> around;
        EXPECT_FALSE(remesher.Apply(around));
        EXPECT_TRUE(around.empty());
        EXPECT_EQ(fixtures::Layout(m), layout);

        remesher.GetContext().relocation.errorLimit = -1.0;
        result.error = 42.0;
        EXPECT_FALSE(remesher.Calculate(Relocation(t), result));
        EXPECT_EQ(result.error, 42.0);
    }
}

} // namespace
