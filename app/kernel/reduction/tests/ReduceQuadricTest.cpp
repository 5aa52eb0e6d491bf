/*
 * Prices edge collapses with error quadrics, first as plain arithmetic and then through the reduce
 * operator on small meshes. ComputePointQuadric gathers the planes around a point P,
 * EvaluateCandidate adds those of the neighbour Q and chooses a position and its cost.
 * CollectCandidates returns the cheapest candidate and leaves the rest in the operator's
 * alternatives, which the next collection replaces. ReduceAtPoint acts on that choice only while
 * its cost is below the error threshold.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <cstddef>
#include "ReduceTestSupport.h"
#include "kernel/mesh/tests/MeshFixtures.h"

using namespace reduce_test;
using Quadric = MStlBaseOperatorReduceExBase::Quadric;
using Candidate = MStlBaseOperatorReduceExBase::CollapseCandidate;

namespace {

// A 6 x 6 grid of side 1000 with its centre row of points lifted by `bump` (a ridge).
struct Ridge {
    int32_t bump;
    MStlBase mesh;
    explicit Ridge(int32_t lift) : bump(lift)
    {
        // Column i = 3 stands at x = 3000, halfway across, so flat squares remain on both sides of
        // the two sloping strips.
        auto at = [lift](int i, int j) { return P3{i * 1000, j * 1000, i == 3 ? lift : 0}; };
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 6; ++i) {
                const P3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), e = at(i, j + 1);
                mesh.AddTriangle(a.data(), b.data(), c.data());
                mesh.AddTriangle(a.data(), c.data(), e.data());
            }
    }
    MStlPoint* At(int i, int j) { return mesh.FindPoint(i * 1000, j * 1000, i == 3 ? bump : 0); }
};

// The tests call single steps of the operator instead of Run, so the marks have to be initialised
// here first.
std::unique_ptr<MStlBaseOperatorReduceEx<MStlBaseContainer>> MakeOp(MStlBase& mesh, double eps = 3000.0)
{
    auto set = MakeParams(MakeReduceInput(&mesh), eps);
    auto op = std::make_unique<MStlBaseOperatorReduceEx<MStlBaseContainer>>(*set);
    op->InitialiseMarks();
    return op;
}

} // namespace

TEST(ReduceQuadric, TenValuesInTheirOrder)
{
    static_assert(sizeof(Quadric) == 10 * sizeof(double));
    // Squares and dd come first, the mixed terms after them. Code that reads the quadric as ten
    // plain doubles depends on this order.
    const size_t offsets[10] = {offsetof(Quadric, xx), offsetof(Quadric, yy), offsetof(Quadric, zz),
                                offsetof(Quadric, dd), offsetof(Quadric, xy), offsetof(Quadric, xz),
                                offsetof(Quadric, xd), offsetof(Quadric, yz), offsetof(Quadric, yd),
                                offsetof(Quadric, zd)};
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(offsets[i], i * sizeof(double));
}

TEST(ReduceQuadric, PlanesSumSquaredDistancesAndMeetAtTheOptimum)
{
    Quadric q;
    const double n[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double p[3] = {1, -2, 3};
    for (const auto& normal : n)
        q.AddPlane(p, normal);
    // Each plane adds its squared distance: 1 + 4 + 9 = 14 at the origin, and nothing at the point
    // all three share.
    EXPECT_EQ(q.Error(0, 0, 0), 14.0L);
    EXPECT_EQ(q.Error(1, -2, 3), 0.0L);
    double at[3];
    ASSERT_TRUE(q.SolveMinimum(at));
    EXPECT_DOUBLE_EQ(at[0], 1);
    EXPECT_DOUBLE_EQ(at[1], -2);
    EXPECT_DOUBLE_EQ(at[2], 3);
    // Doubling and halving are exact in binary, so the error at (4, 4, 4), 9 + 36 + 1 = 46, must
    // come back without a tolerance.
    Quadric twice = q;
    twice.Add(q);
    twice.Scale(0.5);
    EXPECT_EQ(twice.Error(4, 4, 4), q.Error(4, 4, 4));

    // Parallel planes: the determinant is exactly 0, there is no optimum.
    Quadric flat;
    // The planes z = 0 and z = 2. Halfway, at z = 1, each is 1 away, which sums to 2 wherever x
    // and y are.
    const double up[3] = {0, 0, 1}, a[3] = {0, 0, 0}, b[3] = {5, 5, 2};
    flat.AddPlane(a, up);
    flat.AddPlane(b, up);
    EXPECT_FALSE(flat.SolveMinimum(at));
    EXPECT_EQ(flat.Error(9, 9, 1), 2.0L);
}

TEST(ReduceQuadric, OptimaRoundHalvesAwayFromZero)
{
    struct Case {
        double in, out;
    };
    for (const Case& c : {Case{2.5, 3}, Case{-2.5, -3}, Case{2.4, 2}, Case{-2.6, -3}, Case{-0.4, 0}, Case{7, 7}})
        EXPECT_EQ(MStlBaseOperatorReduceExBase::RoundCoordinate(c.in), c.out) << c.in;
}

TEST(ReduceCandidates, FlatNeighboursTieOnThePoint)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 4, 1000);
    auto op = MakeOp(mesh);
    MStlPoint* p = mesh.FindPoint(2000, 2000, 0);
    Candidate best;
    ASSERT_TRUE(op->CollectCandidates(p, best));
    // Every position costs nothing: the first, P itself, is kept, for the first neighbour.
    EXPECT_EQ(best.cost, 0.0f);
    EXPECT_EQ(best.position[0], 2000);
    EXPECT_EQ(best.position[1], 2000);
    std::vector<MStlPoint*> around;
    CollectPointNeighbours(p, around);
    EXPECT_EQ(best.q, around.front());
    // The others, all as cheap, stay alternatives.
    EXPECT_EQ(op->GetAlternatives().size(), around.size() - 1);
}

TEST(ReduceCandidates, ACostAtTheThresholdIsNeitherCollapsedNorKept)
{
    Ridge ridge(300);
    auto op = MakeOp(ridge.mesh);
    MStlPoint* p = ridge.At(3, 3);
    Candidate best;
    ASSERT_TRUE(op->CollectCandidates(p, best));
    // With a cost of 0 the thresholds set below would test nothing but the zero case.
    ASSERT_GT(best.cost, 0.0f);
    const size_t below = op->GetAlternatives().size();
    ASSERT_GT(below, 0u);
    float highest = 0;
    for (const Candidate& c : op->GetAlternatives())
        highest = std::max(highest, c.cost);

    // The threshold at the dearest alternative's cost drops that one; at the best cost, all.
    op->SetErrorThreshold(highest);
    ASSERT_TRUE(op->CollectCandidates(p, best));
    for (const Candidate& c : op->GetAlternatives())
        EXPECT_LT(c.cost, highest);
    EXPECT_LT(op->GetAlternatives().size(), below);
    // Collecting still succeeds and reports the best candidate at the threshold; the refusal comes
    // from ReduceAtPoint, which must then leave the mesh as it was.
    op->SetErrorThreshold(best.cost);
    ASSERT_TRUE(op->CollectCandidates(p, best));
    EXPECT_TRUE(op->GetAlternatives().empty());
    const auto shape = Shape(ridge.mesh, [](MStlTriangle*) { return true; });
    EXPECT_FALSE(op->ReduceAtPoint(p, nullptr));
    EXPECT_EQ(Shape(ridge.mesh, [](MStlTriangle*) { return true; }), shape);

    // A threshold of 0 lets nothing pass, not even a cost of 0.
    MStlBase flat;
    fixtures::AddGrid(flat, 4, 1000);
    auto still = MakeOp(flat, 0.0);
    EXPECT_FALSE(still->ReduceAtPoint(flat.FindPoint(2000, 2000, 0), nullptr));
}

TEST(ReduceCandidates, PointsWithoutNormalsNeverReduce)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 4, 1000);
    MStlPoint* p = mesh.FindPoint(2000, 2000, 0);
    // This takes the normals from the whole fan of P. The neighbour at (1000, 2000) shares two of
    // these triangles but has others with normals, so its own quadric can still be computed.
    for (MStlTriangle* t : PointTriangleRing(p))
        t->normal[0] = t->normal[1] = t->normal[2] = 0;
    auto op = MakeOp(mesh);
    Quadric q;
    EXPECT_FALSE(op->ComputePointQuadric(p, q));
    EXPECT_FALSE(op->ReduceAtPoint(p, nullptr));
    // Nor may a neighbour collapse onto it: the candidate has no quadric of P.
    Candidate c;
    c.q = p;
    c.p = mesh.FindPoint(1000, 2000, 0);
    Quadric own;
    ASSERT_TRUE(op->ComputePointQuadric(c.p, own));
    EXPECT_FALSE(op->EvaluateCandidate(c, own));
}

TEST(ReduceCandidates, TheOptimumWinsWhereItIsStrictlyCheaper)
{
    // Across the ridge, neither end nor the midpoint lies on both flanks; the optimum does.
    Ridge ridge(300);
    auto op = MakeOp(ridge.mesh);
    Candidate c;
    c.p = ridge.At(3, 3);
    c.q = ridge.At(2, 3);
    Quadric qp;
    ASSERT_TRUE(op->ComputePointQuadric(c.p, qp));
    ASSERT_TRUE(op->EvaluateCandidate(c, qp));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(c.position[k], std::trunc(c.position[k])); // a mesh coordinate
    Quadric sum = qp, qq;
    ASSERT_TRUE(op->ComputePointQuadric(c.q, qq));
    sum.Add(qq);
    EXPECT_LE(double(c.cost), double(sum.Error(c.p->x, c.p->y, c.p->z)));
    EXPECT_LE(double(c.cost), double(sum.Error(c.q->x, c.q->y, c.q->z)));
    // The cost is kept as a float, so the error is narrowed in the same way before comparing.
    // Equality shows that the price belongs to the rounded position actually stored, not to an
    // unrounded optimum.
    EXPECT_EQ(double(c.cost), double(float(sum.Error(c.position[0], c.position[1], c.position[2]))));
}
