/*
 * Checks how the target position of a remeshing step is rated and chosen. ShapeOptimiserParameters
 * turns a request into weights, and MTargetShapeOptimizer truncates a candidate position and rates
 * it with an error, a deterioration and an improvement term, joined into one value where lower is
 * better. SearchStartPosition samples the edge or triangle, Gradient serves the descent, and
 * OptimiseTargetShape runs the whole search from a context. Tests that rate positions directly on
 * an optimizer first finish the mesh and then hold an MStlFansForWalk over it while they rate.
 * Expected positions come from repeating the sampling by hand.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/reduction/MLocalRemesher.h"
#include "kernel/reduction/MTargetShapeOptimizer.h"
#include "kernel/reduction/tests/RemeshTestSupport.h"

namespace {

using namespace remesh_test;

// The lookup needs the exact integer coordinates. A missing point is reported with them but does
// not stop the test, so the caller then goes on with a null pointer.
MStlPoint* At(MStlBase& m, int32_t x, int32_t y, int32_t z)
{
    MStlPoint* p = m.FindPoint(x, y, z);
    EXPECT_TRUE(p) << x << " " << y << " " << z;
    return p;
}

// Point (i, j) of the bumpy grid.
MStlPoint* Bumpy(MStlBase& m, int i, int j)
{
    // The height formula has to agree with the one AddBumpyGrid uses, or no point is found. Point
    // (2, 2) gives 40 % 5 = 0 and so z = 0; point (3, 2) gives 47 % 5 = 2 and so z = 80.
    return At(m, i * 1000, j * 1000, int32_t(((i * 7 + j * 13) % 5) * 40));
}

// Lower triangle of the bumpy grid's cell (1, 1).
MStlTriangle* BumpyTriangle(MStlBase& m)
{
    return m.FindTriangle(Bumpy(m, 1, 1), Bumpy(m, 2, 1), Bumpy(m, 2, 2));
}

// With descent off, the optimised position is simply the best sample of the start search, which
// lets a test predict it. The default weight of 0.5 makes both the error and the shape terms
// count.
LocalRemeshRequest EdgeRequest(int32_t kind, MStlPoint* a, MStlPoint* b, int32_t n, bool descent, double w = 0.5)
{
    LocalRemeshRequest r;
    r.kind = kind;
    r.shapeMeasure = 3;
    r.pointA = a;
    r.pointB = b;
    r.startSubdivisions = n;
    r.useDescent = descent;
    r.weight = w;
    // No target is filled in here, so a remesher that receives this request has to find the
    // position itself.
    r.optimisePosition = true;
    return r;
}

// The context is given the address of the mesh, so m has to outlive it.
LocalRemeshContext ContextOf(MStlBase& m, const LocalRemeshRequest& r)
{
    LocalRemeshContext c;
    c.SetMesh(&m, 1);
    c.request = r;
    return c;
}

// The weight e belongs to a: 0 gives b, 1 gives a. With a.x = 3000, b.x = 2000 and e = 0.25 the
// result is 0.75 * 2000 + 0.25 * 3000 = 2250.
MMPoint3d<double> Mix(const MStlPoint* a, const MStlPoint* b, double e)
{
    return {(1 - e) * b->x + e * a->x, (1 - e) * b->y + e * a->y, (1 - e) * b->z + e * a->z};
}

// Besides returning the value, a rating leaves the truncated position and the terms in
// f.Current(), where the tests read them, and raises RatingCount. The next rating overwrites them.
double ValueAt(MTargetShapeOptimizer& f, const MMPoint3d<double>& p)
{
    return f.Value(MParameter3dDouble(p.x, p.y, p.z));
}

// EXPECT_DOUBLE_EQ allows a few units in the last place, so a sum formed in another order still
// passes while a neighbouring sample does not.
void ExpectSamePoint(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    EXPECT_DOUBLE_EQ(a.x, b.x);
    EXPECT_DOUBLE_EQ(a.y, b.y);
    EXPECT_DOUBLE_EQ(a.z, b.z);
}

// The error weight is 10 times the request's weight w, and the two shape weights are both 1000 *
// (1 - w). For w = 0.25 that gives 2.5 and 750; for w = 1 the shape drops out completely.
TEST(TargetShapeOptimizer, ParametersFollowTheWeightAndTheMeasure)
{
    struct Case {
        double weight;
        int32_t code;
        double error, deterioration;
        int32_t measure;
        double ideal;
    } cases[] = {
        {1.0, 3, 10.0, 0.0, 3, 1.0},   {0.5, 3, 5.0, 500.0, 3, 1.0},
        {0.5, 9, 5.0, 500.0, 9, 60.0}, {0.25, 4, 2.5, 750.0, 4, std::sqrt(3.0) / 2},
        // No ideal value: the optimisation rates with measure 1 and ideal 1.
        {0.5, 18, 5.0, 500.0, 1, 1.0}, {0.5, 5, 5.0, 500.0, 1, 1.0},
        {0.5, 99, 5.0, 500.0, 1, 1.0},
    };
    for (const Case& c : cases) {
        LocalRemeshRequest r;
        r.weight = c.weight;
        r.shapeMeasure = c.code;
        const ShapeOptimiserParameters p = ShapeOptimiserParameters::FromRequest(r);
        EXPECT_DOUBLE_EQ(p.errorWeight, c.error) << c.code;
        EXPECT_DOUBLE_EQ(p.deteriorationWeight, c.deterioration) << c.code;
        EXPECT_DOUBLE_EQ(p.improvementWeight, c.deterioration) << c.code;
        EXPECT_EQ(p.shapeMeasure, c.measure) << c.code;
        EXPECT_NEAR(p.idealShape, c.ideal, 1e-12) << c.code;
    }
}

// At weight 1 the value is 10 * 2 = 20. At weight 0.5 it is 5 * 2 + 500 * 0.25 - 500 * 0.5 = -115,
// so an improvement lowers the value. Kinds 5 to 7 lie 500 lower in both columns.
TEST(TargetShapeOptimizer, CombinedValueByKind)
{
    MStlBase m;
    // Kinds 1 to 4 and 9 plain, 5 to 7 less the collapse offset, the others keep the value.
    struct Case {
        int32_t kind;
        float full, half;
    } cases[] = {
        {1, 20.0f, -115.0f}, {2, 20.0f, -115.0f}, {3, 20.0f, -115.0f}, {4, 20.0f, -115.0f}, {9, 20.0f, -115.0f},
        {5, -480.0f, -615.0f}, {6, -480.0f, -615.0f}, {7, -480.0f, -615.0f},
        {8, 7.0f, 7.0f}, {10, 7.0f, 7.0f}, {11, 7.0f, 7.0f},
    };
    for (const Case& c : cases)
        for (double w : {1.0, 0.5}) {
            LocalRemeshRequest r;
            r.kind = c.kind;
            r.weight = w;
            MTargetShapeOptimizer f(&m, r, ShapeOptimiserParameters::FromRequest(r));
            // A reference into the optimizer: the terms are filled in by hand, without any rating,
            // which is why an empty mesh is enough here.
            ShapeEvaluationRecord& rec = f.Current();
            rec.errorTerm = 2.0f;
            rec.deteriorationTerm = 0.25f;
            rec.improvementTerm = 0.5f;
            // A value none of the sums can give. If it is still there afterwards, the kind left
            // the record alone.
            rec.value = 7.0f;
            f.CombineTargetValue();
            // Exact comparison works because all terms, weights and sums here are exactly
            // representable as floats.
            EXPECT_EQ(rec.value, w == 1.0 ? c.full : c.half) << c.kind << " " << w;
        }
}

// With n = 2 and no descent an edge collapse goes to B, the midpoint or A, whichever rates
// lowest; the first of equal ratings wins.
TEST(TargetShapeOptimizer, EdgeStartIsTheBestOfThreeSamples)
{
    // Weight 1 removes the shape terms, so that row is decided by the displacement error alone.
    // The diagonal row takes an edge across a cell instead of along its side.
    struct Case {
        const char* name;
        bool bumpy;
        double weight;
        int i0, j0, i1, j1;
    } cases[] = {
        {"flat ties give B", false, 1.0, 2, 2, 3, 2},
        {"bumpy shape and error", true, 0.5, 2, 2, 3, 2},
        {"bumpy error only", true, 1.0, 1, 2, 2, 3},
        {"bumpy diagonal", true, 0.5, 1, 1, 2, 2},
    };
    for (const Case& c : cases) {
        MStlBase m;
        if (c.bumpy)
            AddBumpyGrid(m, 4);
        else
            fixtures::AddGrid(m, 4, 1000);
        auto z = [&](int i, int j) { return c.bumpy ? int32_t(((i * 7 + j * 13) % 5) * 40) : 0; };
        MStlPoint* a = At(m, c.i0 * 1000, c.j0 * 1000, z(c.i0, c.j0));
        MStlPoint* b = At(m, c.i1 * 1000, c.j1 * 1000, z(c.i1, c.j1));
        const LocalRemeshRequest r = EdgeRequest(REMESH_EDGE_COLLAPSE, a, b, 2, false, c.weight);
        const MMPoint3d<double> got = OptimiseTargetShape(ContextOf(m, r));

        MStlFansForWalk fans(&m);
        MTargetShapeOptimizer f(&m, r, ShapeOptimiserParameters::FromRequest(r));
        double best = DBL_MAX;
        MMPoint3d<double> expected{};
        // The order matters as much as the values: B comes first, and with the strict comparison
        // below a later sample of equal rating cannot replace it.
        for (double e : {0.0, 0.5, 1.0}) {
            const double v = ValueAt(f, Mix(a, b, e));
            if (v < best) {
                best = v;
                expected = Mix(a, b, e);
            }
        }
        SCOPED_TRACE(c.name);
        ExpectSamePoint(got, expected);
        // In the flat grid at weight 1 no sample leaves the plane, so all three rate the same and
        // the result has to be B itself.
        if (!c.bumpy)
            ExpectSamePoint(got, PointPosition(b));
    }
}

// Counts ratings, whether or not they succeed: the split kinds also sample places where the mesh
// already has a point. A triangle with n = 2 takes the weight pairs whose sum is at most 1, which
// is 3 + 2 + 1 = 6; with n = 1 only the three corners remain.
TEST(TargetShapeOptimizer, SampleCountsOfTheStartSearch)
{
    MStlBase m;
    fixtures::AddGrid(m, 4, 1000);
    MStlFansForWalk fans(&m);
    MStlPoint* a = At(m, 2000, 2000, 0);
    MStlPoint* b = At(m, 3000, 2000, 0);
    // The counter grows by repeated addition: with 20 steps the sum passes 1 after 0.95.
    struct Case {
        int32_t kind;
        int32_t n;
        uint64_t samples;
    } cases[] = {{REMESH_EDGE_COLLAPSE, 2, 3}, {REMESH_EDGE_COLLAPSE, 20, 20}, {REMESH_EDGE_SPLIT, 20, 20},
                 {REMESH_TRIANGLE_COLLAPSE, 2, 6}, {REMESH_TRIANGLE_SPLIT, 1, 3}};
    for (const Case& c : cases) {
        LocalRemeshRequest r = EdgeRequest(c.kind, a, b, c.n, false);
        // Reads the fan of a, so it has to come after the MStlFansForWalk above.
        r.triangleA = a->fan[0];
        MTargetShapeOptimizer f(&m, r, ShapeOptimiserParameters::FromRequest(r));
        f.SearchStartPosition();
        EXPECT_EQ(f.RatingCount(), c.samples) << c.kind << " " << c.n;
    }
}

TEST(TargetShapeOptimizer, TriangleStartIsTheUntruncatedBestSample)
{
    MStlBase m;
    AddBumpyGrid(m, 4);
    MStlFansForWalk fans(&m);
    MStlTriangle* t = BumpyTriangle(m);
    ASSERT_TRUE(t);
    LocalRemeshRequest r;
    r.kind = REMESH_TRIANGLE_COLLAPSE;
    r.shapeMeasure = 3;
    r.triangleA = t;
    r.startSubdivisions = 3;
    MTargetShapeOptimizer f(&m, r, ShapeOptimiserParameters::FromRequest(r));
    const MMPoint3d<double> start = f.SearchStartPosition();
    // Every sample (e, m) in the order of the search; the first lowest is the start.
    const MMPoint3d<double> c0 = PointPosition(t->points[0]), c1 = PointPosition(t->points[1]),
                            c2 = PointPosition(t->points[2]);
    // A second optimizer does the checking, so that its ratings cannot disturb the best start kept
    // in f, which is read at the end.
    MTargetShapeOptimizer check(&m, r, ShapeOptimiserParameters::FromRequest(r));
    double best = DBL_MAX;
    MMPoint3d<double> expected{};
    const double third = 1.0 / 3.0;
    // Both weights grow by adding the step, as in the search, so rounding falls the same way. The
    // inner loop rates before it tests, which gives every e at least the sample k = 0. The rows
    // have 4, 3, 2 and 1 samples.
    for (double e = 0.0; e <= 1.0; e += third)
        for (double k = 0.0;; k += third) {
            // The third corner takes what is left, so the weights sum to 1 and the very first
            // sample, e = k = 0, is corner 2.
            const double rest = 1.0 - e - k;
            const MMPoint3d<double> p{e * c0.x + k * c1.x + rest * c2.x, e * c0.y + k * c1.y + rest * c2.y,
                                      e * c0.z + k * c1.z + rest * c2.z};
            const double v = ValueAt(check, p);
            if (v < best) {
                best = v;
                expected = p;
            }
            if (!(k + third <= 1.0 - e))
                break;
        }
    // Without one usable rating, expected would still be the zero point and the comparison would
    // say nothing.
    ASSERT_LT(best, DBL_MAX);
    ExpectSamePoint(start, expected);
    int32_t at[3];
    // The returned start keeps its fractions, while the record of the best start holds the same
    // position cut to integers.
    ASSERT_TRUE(TruncatePosition(start, at));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.BestStart().position[i], at[i]);
}

// Open flat grid, an edge on the border y = 0 against one far from the border: a candidate
// z above the edge's middle lies in every border plane of the ends' triangles, so S is z^2
// times their count (five on the border, B's triangles with A counted once; ten inside).
TEST(TargetShapeOptimizer, DisplacementErrorOfBorderAndInteriorEdges)
{
    // The factor multiplies sqrt(S), and the product is held against 500. On the border z = 44
    // gives 5 * 98.4 = 491.9, which passes, and z = 45 gives 503.1, which does not. The same z =
    // 45 inside the grid gives just 142.3.
    struct Case {
        int32_t y;
        int32_t z;
        bool accepted;
        double factor;
    } cases[] = {
        {0, 44, true, 5.0},     // sqrt(S) = 98.4
        {0, 45, false, 5.0},    // sqrt(S) = 100.6 > 500 / 5
        {3000, 45, true, 1.0},  // interior: limit 500
        {3000, 150, true, 1.0}, // sqrt(S) = 474.3
    };
    for (const Case& c : cases) {
        MStlBase m;
        fixtures::AddGrid(m, 6, 1000);
        MStlFansForWalk fans(&m);
        MStlPoint* a = At(m, 2000, c.y, 0);
        MStlPoint* b = At(m, 3000, c.y, 0);
        const LocalRemeshRequest r = EdgeRequest(REMESH_EDGE_COLLAPSE, a, b, 2, false);
        MTargetShapeOptimizer f(&m, r, ShapeOptimiserParameters::FromRequest(r));
        // The candidate is written straight into the current record, because
        // MeasureDisplacementError reads its position from there and no rating has set it.
        f.Current().position[0] = 2500;
        f.Current().position[1] = c.y;
        f.Current().position[2] = c.z;
        // Triangles on the edge belong to both fans and must count once: 3 + 3 - 1 = 5 on the
        // border, 6 + 6 - 2 = 10 inside.
        const uint32_t triangles = a->fanCount + b->fanCount - (c.y == 0 ? 1 : 2);
        const double s = double(triangles) * c.z * c.z;
        EXPECT_EQ(f.MeasureDisplacementError(), c.accepted) << c.y << " " << c.z;
        if (c.accepted)
            EXPECT_EQ(f.Current().errorTerm, float(c.factor * std::sqrt(s))) << c.y << " " << c.z;
        else
            EXPECT_GT(f.Current().errorTerm, 500.0f);
    }
}

// Rounding down would turn -0.5 into -1 and -2.2 into -3. Truncation gives 0 and -2, so positions
// on both sides of zero can share one grid coordinate.
TEST(TargetShapeOptimizer, NegativeCoordinatesTruncateTowardZero)
{
    MStlBase m;
    fixtures::AddGrid(m, 2, 1000);
    MStlFansForWalk fans(&m);
    LocalRemeshRequest r;
    r.kind = REMESH_POINT_MOVE;
    r.shapeMeasure = 3;
    r.pointA = At(m, 0, 0, 0);
    MTargetShapeOptimizer f(&m, r, ShapeOptimiserParameters::FromRequest(r));
    ValueAt(f, {-0.5, 3.7, -2.2});
    EXPECT_EQ(f.Current().position[0], 0);
    EXPECT_EQ(f.Current().position[1], 3);
    EXPECT_EQ(f.Current().position[2], -2);
    MParameter3dDouble g;
    f.Gradient(g, MParameter3dDouble(-0.5, 0.0, 30.0));
    EXPECT_EQ(g.x, 0.0);
    EXPECT_GT(g.z, 0.0); // the error grows away from the plane
}

// The descent asks for the gradient where it has just rated a trial: that value is reused,
// and the gradient is the one worked out from scratch.
TEST(TargetShapeOptimizer, GradientReusesTheValueJustRated)
{
    MStlBase m;
    fixtures::AddGrid(m, 2, 1000);
    MStlFansForWalk fans(&m);
    LocalRemeshRequest r;
    r.kind = REMESH_POINT_MOVE;
    r.shapeMeasure = 3;
    r.pointA = At(m, 1000, 1000, 0);
    const MParameter3dDouble p(1200.0, 900.0, 40.0);
    MTargetShapeOptimizer plain(&m, r, ShapeOptimiserParameters::FromRequest(r));
    MParameter3dDouble expected;
    plain.Gradient(expected, p);
    // A gradient from scratch costs four ratings, the point itself and one more for each axis.
    EXPECT_EQ(plain.RatingCount(), 4u);

    MTargetShapeOptimizer f(&m, r, ShapeOptimiserParameters::FromRequest(r));
    // Rated first so that a different position lies before p; the one reused must be the latest.
    f.Value(MParameter3dDouble(0.0, 0.0, 0.0));
    f.Value(p);
    MParameter3dDouble g;
    f.Gradient(g, p);
    // Two calls of Value, then only the three axis ratings, since p was the position rated last.
    EXPECT_EQ(f.RatingCount(), 2u + 3u);
    EXPECT_EQ(g.x, expected.x);
    EXPECT_EQ(g.y, expected.y);
    EXPECT_EQ(g.z, expected.z);
    // Elsewhere the point itself is rated again.
    f.Gradient(g, MParameter3dDouble(1300.0, 900.0, 40.0));
    EXPECT_EQ(f.RatingCount(), 5u + 4u);
}

// 3.0e9 lies beyond the int32_t range on either side, and a NaN has no integer at all. Such
// positions must give the largest terms instead of being converted.
TEST(TargetShapeOptimizer, PositionOffTheGridRatesAsFailed)
{
    MStlBase m;
    fixtures::AddGrid(m, 2, 1000);
    MStlFansForWalk fans(&m);
    LocalRemeshRequest r;
    r.kind = REMESH_POINT_MOVE;
    r.pointA = At(m, 1000, 1000, 0);
    MTargetShapeOptimizer f(&m, r, ShapeOptimiserParameters::FromRequest(r));
    for (double x : {3.0e9, -3.0e9, std::nan("")}) {
        const double v = ValueAt(f, {x, 0.0, 0.0});
        EXPECT_EQ(f.Current().errorTerm, FLT_MAX);
        EXPECT_EQ(f.Current().deteriorationTerm, FLT_MAX);
        EXPECT_EQ(f.Current().improvementTerm, FLT_MAX);
        // This rates a valid position and so overwrites the current record, which is why the terms
        // are checked before it. Deterioration and improvement have equal weights and opposite
        // signs, so the error term has to keep the failed rating on top.
        EXPECT_GT(v, ValueAt(f, {1000.0, 1000.0, 0.0}));
    }
}

// Kinds 3, 4, 5 and 7 are rated by their calculation with the defaults: kind 3 as the
// split into three whatever the request's edge.
TEST(TargetShapeOptimizer, CalculatedKindsRateByTheirCalculation)
{
    MStlBase m;
    AddBumpyGrid(m, 4);
    MStlTriangle* t = BumpyTriangle(m);
    MStlPoint* a = Bumpy(m, 2, 2);
    MStlPoint* b = Bumpy(m, 3, 2);
    ASSERT_TRUE(t);
    struct Case {
        int32_t kind;
        Corner at;
    } cases[] = {{REMESH_TRIANGLE_SPLIT, {1700, 1300, 90}},
                 {REMESH_EDGE_SPLIT, {2500, 2010, 50}},
                 {REMESH_TRIANGLE_COLLAPSE, {1600, 1300, 60}},
                 {REMESH_APEX_TO_LONGEST_EDGE, {1500, 1500, 60}}};
    for (const Case& c : cases) {
        LocalRemeshRequest r;
        r.kind = c.kind;
        r.shapeMeasure = 3;
        r.triangleA = t;
        r.pointA = a;
        r.pointB = b;
        r.edgeIndex = 0;
        r.weight = 0.9;
        r.aggregation = 2;
        // The request given to the optimizer carries an edge index, weight and aggregation of its
        // own. The copy has the default settings, and equal results show that the rating ignores
        // the request's.
        LocalRemeshRequest plain = r;
        plain.edgeIndex = 255;
        plain.weight = 0.5;
        plain.aggregation = 0;
        for (int i = 0; i < 3; ++i)
            plain.target[i] = c.at[i];
        LocalRemesher remesher;
        remesher.SetMesh(&m);
        LocalRemeshResult result;
        LocalRemeshRecords records;
        ASSERT_TRUE(remesher.Calculate(plain, result, &records)) << c.kind;
        // The deterioration expected below is the distance between the lowest value among the new
        // triangles and the lowest among those they replace.
        double replacement = DBL_MAX, removed = DBL_MAX;
        for (const auto& rec : records.replacements) {
            replacement = std::min(replacement, rec->value);
            removed = std::min(removed, rec->removed->value);
        }

        MStlFansForWalk fans(&m);
        MTargetShapeOptimizer f(&m, r, ShapeOptimiserParameters::FromRequest(r));
        // The added fractions are cut off again, so the position rated is the same integer one the
        // remesher was given.
        ValueAt(f, {double(c.at[0]) + 0.75, double(c.at[1]) + 0.25, double(c.at[2]) + 0.5});
        EXPECT_EQ(f.Current().errorTerm, float(result.error)) << c.kind;
        EXPECT_EQ(f.Current().deteriorationTerm, float(std::fabs(replacement - removed))) << c.kind;
        EXPECT_EQ(f.Current().improvementTerm, 0.0f) << c.kind;
    }
}

// Point (1, 1) of the bumpy grid has height 20 % 5 * 40 = 0, so the position rated is exactly an
// existing point.
TEST(TargetShapeOptimizer, FailingCalculationRatesTheLargestFloat)
{
    MStlBase m;
    AddBumpyGrid(m, 4);
    MStlFansForWalk fans(&m);
    LocalRemeshRequest r;
    r.kind = REMESH_EDGE_SPLIT;
    r.pointA = Bumpy(m, 2, 2);
    r.pointB = Bumpy(m, 3, 2);
    MTargetShapeOptimizer f(&m, r, ShapeOptimiserParameters::FromRequest(r));
    // A split point where a point of the mesh already is.
    ValueAt(f, {1000.0, 1000.0, 0.0});
    EXPECT_EQ(f.Current().errorTerm, FLT_MAX);
    EXPECT_EQ(f.Current().deteriorationTerm, FLT_MAX);
    EXPECT_EQ(f.Current().improvementTerm, FLT_MAX);
}

// A and B share no edge: every split calculation fails.
TEST(TargetShapeOptimizer, DescentWhereEveryRatingFailsKeepsTheStart)
{
    MStlBase m;
    AddBumpyGrid(m, 4);
    MStlPoint* a = Bumpy(m, 1, 1);
    MStlPoint* b = Bumpy(m, 3, 3);
    const MMPoint3d<double> p = OptimiseTargetShape(ContextOf(m, EdgeRequest(REMESH_EDGE_SPLIT, a, b, 2, true)));
    // B is the first sample of the start search. When every rating is equally bad, neither a later
    // sample nor the descent finds anything lower, and B remains.
    ExpectSamePoint(p, PointPosition(b));
}

// Rating may try an operation on the mesh, but nothing of it may stay. The mesh is built anew for
// each kind, so a change is charged to the kind that made it.
TEST(TargetShapeOptimizer, OptimisingLeavesTheMeshAsItWas)
{
    for (int32_t kind = REMESH_POINT_MOVE; kind <= REMESH_APEX_TO_LONGEST_EDGE; ++kind) {
        MStlBase m;
        AddBumpyGrid(m, 4);
        const std::vector<int64_t> before = fixtures::Layout(m);
        LocalRemeshRequest r = EdgeRequest(kind, Bumpy(m, 2, 2), Bumpy(m, 3, 2), 4, true);
        r.triangleA = BumpyTriangle(m);
        const MMPoint3d<double> p = OptimiseTargetShape(ContextOf(m, r));
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << kind;
        EXPECT_EQ(fixtures::Layout(m), before) << kind;
    }
}

TEST(TargetShapeOptimizer, RemesherUsesItAndKeepsTheRequestsMeasure)
{
    MStlBase m;
    AddBumpyGrid(m, 4);
    MStlPoint* a = Bumpy(m, 2, 2);
    MStlPoint* b = Bumpy(m, 3, 2);
    LocalRemeshRequest r = EdgeRequest(REMESH_EDGE_COLLAPSE, a, b, 2, false);
    // Measure 18 has no ideal value, so the optimisation falls back to measure 1. That replacement
    // must stay inside it: the remesher's request still says 18, yet the position equals the one
    // found with measure 1.
    r.shapeMeasure = 18;
    LocalRemesher remesher;
    remesher.SetMesh(&m);
    LocalRemeshResult result;
    ASSERT_TRUE(remesher.Calculate(r, result));
    EXPECT_EQ(remesher.GetRequest().shapeMeasure, 18);
    LocalRemeshRequest asOne = r;
    asOne.shapeMeasure = 1;
    const MMPoint3d<double> p = OptimiseTargetShape(ContextOf(m, asOne));
    // The remesher stores integer positions, cut toward zero like the rated candidates.
    EXPECT_EQ(result.position[0], std::trunc(p.x));
    EXPECT_EQ(result.position[1], std::trunc(p.y));
    EXPECT_EQ(result.position[2], std::trunc(p.z));
}

} // namespace
