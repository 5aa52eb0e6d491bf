/*
 * Checks the orientation predicates, the sweep-status comparisons and the integer triangle helpers
 * against answers worked out with cpp_rational and cpp_int. The first fixture makes integer and
 * rational points, keeps them alive for the length of a test and passes triples of them through
 * every path of the orientation family. The second builds on it by joining such points into
 * constraints, so that the status order can be compared with interpolated heights. Random inputs
 * come from a fixed seed, and inputs outside a comparison's precondition are skipped before
 * anything is asserted. The last test needs no fixture and works on plain mesh points.
 */
#include "ExactTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/boolean/arrangement/MrtConstraint.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"

using namespace exact_test;

namespace {

class Predicates : public PoolTest {
protected:
    // Wraps a point owned by the mesh member; the wrapper itself goes into points, so the returned
    // pointer stays valid until the fixture is destroyed.
    MrtRationalStlPoint* Int(int32_t x, int32_t y, int32_t z = 0)
    {
        return Keep(std::make_unique<MrtRationalStlIntegerPoint>(mesh.Add(x, y, z)));
    }
    MrtRationalStlPoint* Rat(const BigRat& x, const BigRat& y, const BigRat& z = 0)
    {
        // The last argument is drawn from rng, so each call also advances the random sequence that
        // later points are taken from.
        return Keep(MakeRational(x, y, z, rng() % 2 ? 1 : -3));
    }
    MrtRationalStlPoint* Keep(std::unique_ptr<MrtRationalStlPoint> p)
    {
        points.push_back(std::move(p));
        return points.back().get();
    }
    // D = du2 dv1 - du1 dv2, exactly.
    static int ExactD(int u, int v, const MrtRationalStlPoint& p0, const MrtRationalStlPoint& p1,
                      const MrtRationalStlPoint& p2)
    {
        const BigRat du1 = ExactCoordinate(p1, u) - ExactCoordinate(p0, u);
        const BigRat du2 = ExactCoordinate(p2, u) - ExactCoordinate(p0, u);
        const BigRat dv1 = ExactCoordinate(p1, v) - ExactCoordinate(p0, v);
        const BigRat dv2 = ExactCoordinate(p2, v) - ExactCoordinate(p0, v);
        // For p0 = (0, 0), p1 = (0, 1), p2 = (1, 0) the differences are du1 = 0, dv1 = 1, du2 = 1,
        // dv2 = 0, so D = 1 * 1 - 0 * 0 = 1. Swapping p1 and p2 turns the sign round.
        return Sign(du2 * dv1 - du1 * dv2);
    }
    // Every path of the orientation family against cpp_rational; true when the filter decided.
    bool Check(int u, int v, const MrtRationalStlPoint& p0, const MrtRationalStlPoint& p1,
               const MrtRationalStlPoint& p2)
    {
        const int expected = ExactD(u, v, p0, p1, p2);
        // The filter may decline to answer, but an answer it does give has to be the exact sign.
        // The other paths have no such way out.
        const int filtered = MrtOrientationFilter(u, v, p0, p1, p2);
        if (filtered != kMrtUndecided) {
            EXPECT_EQ(filtered, expected);
        }
        EXPECT_EQ(MrtOrientation(u, v, p0, p1, p2), expected);
        EXPECT_EQ(MrtOrientationExact(u, v, p0, p1, p2), expected);
        // The quick form takes v first and u last, and its sign is the opposite of the others,
        // hence the minus.
        EXPECT_EQ(MrtOrientationQuick(v, p0, p1, p2, u), -expected);
        return filtered != kMrtUndecided;
    }

    // Declared before points so that it is destroyed after them: the integer wrappers refer to
    // points made here.
    MeshPoints mesh;
    std::vector<std::unique_ptr<MrtRationalStlPoint>> points;
    // The fixture is built anew for each test, so every test starts from the same sequence
    // whichever tests ran before it.
    std::mt19937_64 rng{54};
};

} // namespace

TEST_F(Predicates, DegenerateTriplesGoToTheExactTest)
{
    // Pass 0 uses integer points and pass 1 rational ones, both exactly collinear.
    for (int k = 0; k < 2; ++k) {
        MrtRationalStlPoint* p0 = k ? Rat(BigRat(1, 3), BigRat(-7, 5)) : Int(17, -4);
        MrtRationalStlPoint* p1 = k ? Rat(BigRat(10, 3), BigRat(2, 7)) : Int(1000003, 999);
        // p2 = p0 + 2 (p1 - p0)
        const BigRat x2 = 2 * ExactCoordinate(*p1, 0) - ExactCoordinate(*p0, 0);
        const BigRat y2 = 2 * ExactCoordinate(*p1, 1) - ExactCoordinate(*p0, 1);
        // In the integer pass x2 and y2 have denominator 1, so the numerator is the whole value:
        // x2 = 2 * 1000003 - 17 = 1999989 and y2 = 2 * 999 + 4 = 2002.
        MrtRationalStlPoint* p2 = k ? Rat(x2, y2) : Int(int32_t(numerator(x2)), int32_t(numerator(y2)));
        EXPECT_EQ(MrtOrientationFilter(0, 1, *p0, *p1, *p2), kMrtUndecided);
        EXPECT_EQ(MrtOrientation(0, 1, *p0, *p1, *p2), 0);
        EXPECT_EQ(MrtOrientationQuick(1, *p0, *p1, *p2, 0), 0);
        // The same object three times.
        EXPECT_EQ(MrtOrientation(0, 1, *p1, *p1, *p1), 0);
        EXPECT_EQ(MrtOrientation(1, 2, *p0, *p0, *p0), 0);
    }
    // Clockwise with u to the right and v up is +1.
    EXPECT_EQ(MrtOrientation(0, 1, *Int(0, 0), *Int(0, 1), *Int(1, 0)), 1);
    EXPECT_EQ(MrtOrientation(0, 1, *Int(0, 0), *Int(1, 0), *Int(0, 1)), -1);
    // Exchanging the two axes mirrors the plane, so the triple that gave -1 above gives +1 here.
    EXPECT_EQ(MrtOrientation(1, 0, *Int(0, 0), *Int(1, 0), *Int(0, 1)), 1);
    double m = 0;
    // D is 0 * 0 - 4 * 2 = -8 here, while the approximate value is 4.0: half the size and the
    // opposite sign. Since m starts at 0, the value checked next must have been written by this
    // call.
    EXPECT_EQ(MrtOrientationApprox(*Int(0, 0), *Int(4, 0), *Int(0, 2), 0, 1, m), 4.0);
    EXPECT_EQ(m, 4.0);
}

TEST_F(Predicates, OffEndsAnswersZeroAtAnEndObject)
{
    MrtGraphPlane g; // (x, y)
    MrtRationalStlPoint* a = Rat(BigRat(1, 3), 0);
    MrtRationalStlPoint* b = Int(5, 5);
    mrt_constraint_point ca(a), cb(b);
    mrt_constraint s(&ca, &cb);
    // The point passed is the very object at one end of the segment, which must give zero for
    // either end.
    EXPECT_EQ(MrtOrientationOffEnds(*a, s, g), 0);
    EXPECT_EQ(MrtOrientationOffEnds(*b, *a, *b, g), 0);
    // Other objects: computed.
    EXPECT_EQ(MrtOrientationOffEnds(*Int(5, 5), s, g), 0);
    // A point above the segment gives -1 and one below gives +1. With (0, 5), (1/3, 0) and (5, 5)
    // as p0, p1 and p2, D = 5 * -5 - 1/3 * 0 = -25.
    EXPECT_EQ(MrtOrientationOffEnds(*Int(0, 5), s, g), -1);
    EXPECT_EQ(MrtOrientationOffEnds(*Int(5, 0), s, g), 1);
}

TEST_F(Predicates, FilterNeverDisagreesWithCppRational)
{
    // The limit is 2^29 - 1, so coordinate differences stay below 2^30 and their products below
    // 2^60.
    std::uniform_int_distribution<int32_t> any(-536870911, 536870911);
    int decided = 0, total = 0;
    // Moves each coordinate by -1, 0 or 1 over a denominator of up to 10^10, giving points
    // extremely close to the line. When all three shifts are 0 the point stays where it was.
    auto rationalNear = [&](const BigRat& x, const BigRat& y, const BigRat& z) {
        const BigInt den = BigInt(rng() % 100000 + 1) * BigInt(rng() % 100000 + 1);
        return Rat(x + BigRat(int64_t(rng() % 3) - 1, den), y + BigRat(int64_t(rng() % 3) - 1, den),
                   z + BigRat(int64_t(rng() % 3) - 1, den));
    };
    for (int round = 0; round < 3000; ++round) {
        const int u = int(rng() % 3);
        // Adds 1 or 2 modulo 3, so v never equals u; u = 2 gives v = 0 or 1.
        const int v = (u + 1 + int(rng() % 2)) % 3;
        const int kind = round % 4;
        MrtRationalStlPoint *p0, *p1, *p2;
        if (kind == 0) { // random integers
            p0 = Int(any(rng), any(rng), any(rng));
            p1 = Int(any(rng), any(rng), any(rng));
            p2 = Int(any(rng), any(rng), any(rng));
        } else if (kind == 1) { // integers on or one unit off a line
            // The divisions by 4 and 8 keep all three points inside the coordinate range after the
            // steps are added or subtracted.
            const int32_t x0 = any(rng) / 4, y0 = any(rng) / 4, z0 = any(rng) / 4;
            const int32_t dx = any(rng) / 8, dy = any(rng) / 8, dz = any(rng) / 8;
            const int32_t j = int32_t(rng() % 3) - 1;
            p0 = Int(x0, y0, z0);
            p1 = Int(x0 + dx, y0 + dy, z0 + dz);
            // In the (x, y) plane D comes to j * (dx + dy): exactly zero for j = 0, and otherwise
            // tiny beside the products it is the difference of.
            p2 = Int(x0 - dx + j, y0 - dy - j, z0 - dz + j);
        } else { // rational points on or just off a line, some with integer points
            const BigRat x0(any(rng), 7), y0(any(rng), 3), z0(any(rng), 11);
            const BigRat dx(any(rng), 13), dy(any(rng), 17), dz(any(rng), 5);
            const BigRat t(int64_t(rng() % 1000) - 500, 37);
            // Kind 2 mixes an integer p0 with rational points, kind 3 is rational throughout. The
            // line is then built from the coordinates read back from p0, because x0, y0 and z0 are
            // not used for kind 2.
            p0 = kind == 2 ? Int(any(rng) / 2, any(rng) / 2, any(rng) / 2) : Rat(x0, y0, z0);
            const BigRat X0 = ExactCoordinate(*p0, 0), Y0 = ExactCoordinate(*p0, 1), Z0 = ExactCoordinate(*p0, 2);
            p1 = Rat(X0 + dx, Y0 + dy, Z0 + dz);
            p2 = rng() % 2 ? Rat(X0 + t * dx, Y0 + t * dy, Z0 + t * dz)
                           : rationalNear(X0 + t * dx, Y0 + t * dy, Z0 + t * dz);
        }
        // Random integer triples make up 750 of the 3000 rounds, so the bound after the loop also
        // requires the filter to decide at least one of the near-degenerate rounds.
        decided += Check(u, v, *p0, *p1, *p2) ? 1 : 0;
        ++total;
        if (HasFailure())
            FAIL() << "round " << round;
    }
    // Random integer triples are all settled by the filter.
    EXPECT_GT(decided, total / 4);
}

TEST_F(Predicates, RandomIntegerTriplesNeedNoMultiLimbWork)
{
    std::uniform_int_distribution<int32_t> any(-536870911, 536870911);
    for (int k = 0; k < 3000; ++k)
        Int(any(rng), any(rng), any(rng));
    // Read only after all points exist, so that blocks taken while making them do not count.
    const size_t before = manager.GetBlockCount();
    const size_t chunks = manager.GetChunkCount();
    // Takes disjoint triples: 3000 points give 1000 of them.
    for (size_t k = 0; k + 2 < points.size(); k += 3) {
        const auto &p0 = *points[k], &p1 = *points[k + 1], &p2 = *points[k + 2];
        ASSERT_NE(MrtOrientationFilter(0, 1, p0, p1, p2), kMrtUndecided);
        ASSERT_EQ(MrtOrientation(0, 1, p0, p1, p2), ExactD(0, 1, p0, p1, p2));
    }
    // Not a block taken, not a chunk added.
    EXPECT_EQ(manager.GetBlockCount(), before);
    EXPECT_EQ(manager.GetChunkCount(), chunks);
}

namespace {

// Segments in the plane z = 0 seen as (x, y).
class StatusOrder : public Predicates {
protected:
    mrt_constraint* Segment(MrtRationalStlPoint* a, MrtRationalStlPoint* b)
    {
        // Puts the lesser point first. Every call makes new constraint points, so two segments
        // share an end object only when they are built through Constraint.
        if (b->IsLess(*a))
            std::swap(a, b);
        cpoints.push_back(std::make_unique<mrt_constraint_point>(a));
        // The pointer survives the next push_back, since growing the vector moves the owners and
        // not the constraint points.
        mrt_constraint_point* ca = cpoints.back().get();
        cpoints.push_back(std::make_unique<mrt_constraint_point>(b));
        return Constraint(ca, cpoints.back().get());
    }
    // Keeps the ends in the order given; the caller is responsible for passing the lesser one
    // first.
    mrt_constraint* Constraint(mrt_constraint_point* a, mrt_constraint_point* b)
    {
        constraints.push_back(std::make_unique<mrt_constraint>(a, b));
        return constraints.back().get();
    }
    // Exact height of the segment's line at u. The ends must differ in u, or the division is by
    // zero. For (0, 0) to (4, 1) at u = 2 it gives 0 + 1 * 2 / 4 = 1/2.
    static BigRat VAt(const mrt_constraint& c, const BigRat& u)
    {
        const BigRat u1 = ExactCoordinate(*c.first->point, 0), v1 = ExactCoordinate(*c.first->point, 1);
        const BigRat u2 = ExactCoordinate(*c.second->point, 0), v2 = ExactCoordinate(*c.second->point, 1);
        return v1 + (v2 - v1) * (u - u1) / (u2 - u1);
    }
    MrtRationalStlPoint* Any(int32_t range)
    {
        const int32_t x = int32_t(rng() % (2 * range + 1)) - range, y = int32_t(rng() % (2 * range + 1)) - range;
        if (rng() % 2)
            return Int(x, y);
        // Adds 0 to 2 thirds to x and 0 to 6 sevenths to y, so a rational point can still have
        // whole coordinates.
        return Rat(BigRat(int64_t(x) * 3 + int64_t(rng() % 3), 3), BigRat(int64_t(y) * 7 + int64_t(rng() % 7), 7));
    }

    MrtGraphPlane g; // (x, y)
    std::vector<std::unique_ptr<mrt_constraint_point>> cpoints;
    // Declared after cpoints and so destroyed first; constraints hold plain pointers to their end
    // points.
    std::vector<std::unique_ptr<mrt_constraint>> constraints;
};

} // namespace

TEST_F(StatusOrder, RangesAndOrientationOrderTheSweepStatus)
{
    mrt_constraint* low = Segment(Int(0, 0), Int(10, 0));
    mrt_constraint* high = Segment(Int(0, 5), Int(10, 5));
    EXPECT_EQ(MrtCompareVRanges(*low, *high, g), -1);
    EXPECT_EQ(MrtCompareVRanges(*high, *low, g), 1);
    EXPECT_TRUE(MrtStatusLess(*low, *high, g));
    EXPECT_FALSE(MrtStatusLess(*high, *low, g));
    EXPECT_FALSE(MrtStatusLess(*low, *low, g));
    mrt_constraint* rising = Segment(Int(0, 0), Int(10, 10));
    mrt_constraint* above = Segment(Int(5, 8), Int(15, 20)); // starts above the rising one
    // The v ranges 0 to 10 and 8 to 20 overlap, so ranges settle nothing and the order has to come
    // from orientation: at u = 5 the rising segment is at 5 and the other one starts at 8.
    EXPECT_EQ(MrtCompareVRanges(*rising, *above, g), 0);
    EXPECT_TRUE(MrtStatusLess(*rising, *above, g));
    EXPECT_FALSE(MrtStatusLess(*above, *rising, g));
    mrt_constraint* below = Segment(Rat(BigRat(-5, 2), -1), Int(20, 3)); // starts first, runs below
    EXPECT_TRUE(MrtStatusLess(*below, *rising, g));
    EXPECT_FALSE(MrtStatusLess(*rising, *below, g));

    // Shared ends: a fan from one constraint point, and one into one.
    cpoints.push_back(std::make_unique<mrt_constraint_point>(Int(0, 0)));
    mrt_constraint_point* o = cpoints.back().get();
    cpoints.push_back(std::make_unique<mrt_constraint_point>(Int(4, 1)));
    mrt_constraint_point* e1 = cpoints.back().get();
    cpoints.push_back(std::make_unique<mrt_constraint_point>(Int(4, 3)));
    mrt_constraint_point* e2 = cpoints.back().get();
    mrt_constraint* f1 = Constraint(o, e1);
    mrt_constraint* f2 = Constraint(o, e2);
    // Both start at one constraint point, so only the far ends (4, 1) and (4, 3) can order them.
    // Note that the plane is the middle argument here.
    EXPECT_TRUE(MrtStatusLessSharedEnd(*f1, g, *f2));
    EXPECT_FALSE(MrtStatusLessSharedEnd(*f2, g, *f1));
    EXPECT_TRUE(MrtStatusLess(*f1, *f2, g));
    cpoints.push_back(std::make_unique<mrt_constraint_point>(Int(9, 2)));
    mrt_constraint_point* end = cpoints.back().get();
    mrt_constraint* i1 = Constraint(e1, end);
    mrt_constraint* i2 = Constraint(e2, end);
    // The mirrored case: with a common second end, the order comes from the first ends.
    EXPECT_TRUE(MrtStatusLess(*i1, *i2, g));
    EXPECT_FALSE(MrtStatusLess(*i2, *i1, g));
}

TEST_F(StatusOrder, RandomNonCrossingPairsAgreeWithCppRational)
{
    int compared = 0;
    for (int round = 0; round < 4000; ++round) {
        const int32_t range = round % 2 ? 40 : 400000000;
        mrt_constraint* p = Segment(Any(range), Any(range));
        // Every fifth round q starts at p's own first constraint point. The inner segment serves
        // only to supply a second end.
        mrt_constraint* q = round % 5 == 0 ? Constraint(p->first, Segment(Any(range), Any(range))->second)
                                           : Segment(Any(range), Any(range));
        // A q built on p's first point may have its ends reversed or equal; such rounds are
        // dropped.
        if (q->second->point->IsLess(*q->first->point) || !q->first->point->IsLess(*q->second->point))
            continue;
        const BigRat pu1 = ExactCoordinate(*p->first->point, 0), pu2 = ExactCoordinate(*p->second->point, 0);
        const BigRat qu1 = ExactCoordinate(*q->first->point, 0), qu2 = ExactCoordinate(*q->second->point, 0);
        const BigRat lo = std::max(pu1, qu1), hi = std::min(pu2, qu2);
        // Segments vertical in u have no single height for VAt, and pairs without a common open u
        // range have no order to compare.
        if (pu1 == pu2 || qu1 == qu2 || lo >= hi)
            continue;
        // Both cross the open range (lo, hi) without crossing each other.
        const int atLo = Sign(VAt(*q, lo) - VAt(*p, lo)), atHi = Sign(VAt(*q, hi) - VAt(*p, hi));
        const bool shared = p->first == q->first;
        // Heights are linear in u, so equal non-zero signs at both limits rule out a crossing
        // between them. Only a shared first end may give zero at lo; the sign at hi then decides.
        if (atHi == 0 || (!shared && atLo == 0) || (atLo != 0 && atLo != atHi))
            continue;
        ++compared;
        ASSERT_EQ(MrtStatusLess(*p, *q, g), atHi > 0) << round;
        ASSERT_EQ(MrtStatusLess(*q, *p, g), atHi < 0) << round;
    }
    // Guards against the skips above leaving too few pairs for the test to mean anything.
    EXPECT_GT(compared, 500);
}

TEST_F(StatusOrder, IsAStrictWeakOrderOnStatusSets)
{
    // Sets of segments that all cross the sweep line u = 0 without crossing each other:
    // one per band of width 10, some pairs from one first point, ends integer or rational.
    for (int round = 0; round < 40; ++round) {
        std::vector<mrt_constraint*> set;
        for (int band = 0; band < 12; ++band) {
            const int32_t base = 10 * band;
            auto end = [&](int32_t u) -> MrtRationalStlPoint* {
                // Stays within 4 of the band's base, and the rational form adds at most 2/7, so
                // bands 10 apart never meet.
                const int32_t v = base + int32_t(rng() % 9) - 4;
                if (rng() % 3)
                    return Int(u, v);
                // Moves u by 1/3, which keeps its side of the sweep line: -1 becomes -2/3.
                return Rat(BigRat(3 * int64_t(u) + 1, 3), BigRat(7 * int64_t(v) + int64_t(rng() % 5) - 2, 7));
            };
            mrt_constraint* s = Segment(end(-1 - int32_t(rng() % 50)), end(1 + int32_t(rng() % 50)));
            set.push_back(s);
            // The second segment reuses the constraint point s->first itself, so the pair takes
            // the shared-end path.
            if (rng() % 3 == 0)
                set.push_back(Constraint(s->first, Segment(s->first->point, end(1 + int32_t(rng() % 50)))->second));
        }
        for (mrt_constraint* a : set) {
            ASSERT_FALSE(MrtStatusLess(*a, *a, g));
            for (mrt_constraint* b : set) {
                if (a == b)
                    continue;
                // Total on such sets, so a strict weak order is a strict total one.
                ASSERT_NE(MrtStatusLess(*a, *b, g), MrtStatusLess(*b, *a, g)) << round;
                // Tests transitivity over all triples. std::sort below relies on it, and a failed
                // ASSERT leaves the test before the sort is reached.
                for (mrt_constraint* c : set) {
                    if (MrtStatusLess(*a, *b, g) && MrtStatusLess(*b, *c, g)) {
                        ASSERT_TRUE(MrtStatusLess(*a, *c, g)) << round;
                    }
                }
            }
        }
        // The order is the one along the sweep line just after u = 0.
        std::sort(set.begin(), set.end(), [this](const mrt_constraint* a, const mrt_constraint* b) {
            return MrtStatusLess(*a, *b, g);
        });
        for (size_t i = 1; i < set.size(); ++i) {
            // Right ends lie at u = 1 or beyond, so every segment still spans this small u.
            const BigRat eps(1, 1000000);
            ASSERT_LT(VAt(*set[i - 1], eps), VAt(*set[i], eps)) << round;
        }
    }
}

TEST(IntegerHelpers, NormalsCollinearityAndSharedVertices)
{
    MStlPoint p[6];
    const int32_t c[6][3] = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {1, 2, 3}, {-536870911, 536870911, 7},
                             {536870911, -536870911, -536870911}};
    for (int k = 0; k < 6; ++k) {
        p[k].x = c[k][0];
        p[k].y = c[k][1];
        p[k].z = c[k][2];
    }
    int64_t n[3];
    MrtTriangleNormal(&p[0], &p[1], &p[2], n[0], n[1], n[2]);
    EXPECT_EQ((std::array<int64_t, 3>{n[0], n[1], n[2]}), (std::array<int64_t, 3>{0, 0, 12}));
    MrtTriangleNormal(&p[3], &p[4], &p[5], n[0], n[1], n[2]);
    // The expected normal is (p1 - p0) x (p2 - p0), formed in big integers so that the reference
    // cannot overflow.
    const BigInt bx = BigInt(c[4][0]) - c[3][0], by = BigInt(c[4][1]) - c[3][1], bz = BigInt(c[4][2]) - c[3][2];
    const BigInt cx = BigInt(c[5][0]) - c[3][0], cy = BigInt(c[5][1]) - c[3][1], cz = BigInt(c[5][2]) - c[3][2];
    EXPECT_EQ(BigInt(n[0]), by * cz - cy * bz);
    EXPECT_EQ(BigInt(n[1]), cx * bz - bx * cz);
    EXPECT_EQ(BigInt(n[2]), bx * cy - cx * by);
    MStlTriangle t;
    // The first triangle with its last two corners exchanged, so the normal's z goes from 12 to
    // -12.
    t.points[0] = &p[0];
    t.points[1] = &p[2];
    t.points[2] = &p[1];
    MrtTriangleNormal(t, n[0], n[1], n[2]);
    EXPECT_EQ(n[2], -12);

    auto collinear = [](std::array<int32_t, 9> v) {
        MStlPoint a, b, c;
        a.x = v[0], a.y = v[1], a.z = v[2], b.x = v[3], b.y = v[4], b.z = v[5], c.x = v[6], c.y = v[7], c.z = v[8];
        return MrtCollinear(&a, &b, &c);
    };
    EXPECT_TRUE(collinear({0, 0, 0, 1, 2, 3, 2, 4, 6}));
    EXPECT_TRUE(collinear({5, 5, 5, 5, 5, 5, 9, -1, 4}));      // two equal points
    EXPECT_FALSE(collinear({0, 0, 0, 1, 2, 3, 2, 5, 6}));      // the xy minor differs
    EXPECT_FALSE(collinear({0, 0, 0, 0, 2, 3, 0, 4, 7}));      // only the yz minor differs
    EXPECT_FALSE(collinear({0, 0, 0, 1, 0, 3, 2, 0, 7}));      // only the xz minor differs
    // Products of the whole 32-bit range do not fit 64 bits.
    EXPECT_FALSE(collinear({INT32_MIN, INT32_MIN, 0, INT32_MAX, INT32_MAX, 0, 0, 1, 0}));
    // On this diagonal the differences are 2^32 - 1 and 2^31 on every axis, so each minor
    // subtracts two equal products.
    EXPECT_TRUE(collinear({INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, 0}));

    MStlTriangle s, u;
    s.points[0] = &p[0], s.points[1] = &p[1], s.points[2] = &p[2];
    // Indices into p, compared with the triangle (0, 1, 2). The second row is a rotation and still
    // shares all three, so position must not matter.
    const int table[][3] = {{0, 1, 2}, {2, 0, 1}, {1, 0, 5}, {3, 2, 4}, {3, 4, 5}};
    const int expected[] = {3, 3, 2, 1, 0};
    for (int k = 0; k < 5; ++k) {
        u.points[0] = &p[table[k][0]], u.points[1] = &p[table[k][1]], u.points[2] = &p[table[k][2]];
        EXPECT_EQ(MrtSharedVertexCount(s, u), expected[k]) << k;
        EXPECT_EQ(MrtSharedVertexCount(u, s), expected[k]) << k;
    }
    // INT64_MIN has no positive counterpart in 64 bits, so its sign cannot be found by negating
    // it.
    EXPECT_EQ(MrtSign64(INT64_MIN), -1);
    EXPECT_EQ(MrtSign64(0), 0);
    EXPECT_EQ(MrtSign64(7), 1);
}
