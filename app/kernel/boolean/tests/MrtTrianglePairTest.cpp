#include "ArrangementTestSupport.h"

using namespace exact_test;

namespace {

class TrianglePair : public ArrangementTest {
protected:
    static RatPoint R(BigRat x, BigRat y, BigRat z) { return {{x, y, z}}; }
};

// The graph-free contact test as the sweep asks it.
bool PlainContact(const MrtIntersectionContext& ctx, const MStlTriangle& a, const MStlTriangle& b)
{
    return MrtIsPlainNeighbourContact(ctx, a, b, MrtSharedVertexCount(a, b));
}

} // namespace

TEST_F(TrianglePair, PlaneCutTableCoversEverySignRow)
{
    // The cutting plane z = 0 (upward normal); the cut triangle's vertex i at height 10 s_i.
    MStlTriangle* plane = Add(1, {-100, -100, 0}, {100, -100, 0}, {0, 100, 0});
    const MrtPlanarGraph& other = Graph(plane);
    struct Row {
        const char* signs;
        const char* first;
        const char* second;
        int proper;
    };
    const Row rows[] = {
        {"--+", "E1", "E2", 1}, {"--0", "V2", "V2", 0}, {"-+-", "E0", "E1", 1}, {"-++", "E0", "E2", 1},
        {"-+0", "E0", "V2", 1}, {"-0-", "V1", "V1", 0}, {"-0+", "V1", "E2", 1}, {"-00", "V1", "V2", 1},
        {"+--", "E2", "E0", 1}, {"+-+", "E1", "E0", 1}, {"+-0", "V2", "E0", 1}, {"++-", "E2", "E1", 1},
        {"++0", "V2", "V2", 0}, {"+0-", "E2", "V1", 1}, {"+0+", "V1", "V1", 0}, {"+00", "V2", "V1", 1},
        {"0--", "V0", "V0", 0}, {"0-+", "E1", "V0", 1}, {"0-0", "V2", "V0", 1}, {"0+-", "V0", "E1", 1},
        {"0++", "V0", "V0", 0}, {"0+0", "V0", "V2", 1}, {"00-", "V0", "V1", 1}, {"00+", "V1", "V0", 1},
    };
    const int32_t xy[3][2] = {{-10, -10}, {10, -10}, {0, 10}};
    for (const Row& row : rows) {
        int s[3];
        Point3 v[3];
        for (int k = 0; k < 3; ++k) {
            s[k] = row.signs[k] == '+' ? 1 : row.signs[k] == '-' ? -1 : 0;
            v[k] = {xy[k][0], xy[k][1], 10 * s[k] + (k == 1 ? 7 * s[k] : 0)};
        }
        MStlTriangle* t = Add(0, v[0], v[1], v[2]);
        const MrtPlanarGraph& g = Graph(t);
        int sides[3];
        for (int k = 0; k < 3; ++k) {
            sides[k] = MrtPlaneSide(*t->points[k], other);
            ASSERT_EQ(sides[k], s[k]) << row.signs;
        }
        MrtCutEndpoint first, second;
        int proper = -1;
        MrtCutTriangleByPlane(*ctx, sides, first, second, g, proper, other);
        EXPECT_EQ(proper, row.proper) << row.signs;
        auto check = [&](const MrtCutEndpoint& e, const char* code) {
            const int i = code[1] - '0';
            if (code[0] == 'V') {
                EXPECT_EQ(e.vertex, Vertex(t, i)) << row.signs << " " << code;
                EXPECT_EQ(e.mask, uint8_t(1 << i | 1 << ((i + 2) % 3))) << row.signs;
                EXPECT_EQ(e.GetLocation(), 3);
                return;
            }
            ASSERT_TRUE(e.created) << row.signs << " " << code;
            EXPECT_EQ(e.mask, uint8_t(1 << i)) << row.signs;
            EXPECT_EQ(e.GetLocation(), i);
            const RatPoint p = Exact(*t->points[i]), q = Exact(*t->points[(i + 1) % 3]);
            const BigRat f = p.c[2] / (p.c[2] - q.c[2]);
            const RatPoint expected = R(p.c[0] + f * (q.c[0] - p.c[0]), p.c[1] + f * (q.c[1] - p.c[1]), 0);
            EXPECT_TRUE(Exact(*e.created) == expected) << row.signs << " " << code;
        };
        check(first, row.first);
        check(second, row.second);
    }
    // Rows of equal signs are not cut.
    MStlTriangle* above = Add(0, {-10, -10, 1}, {10, -10, 2}, {0, 10, 3});
    const int same[3] = {1, 1, 1};
    MrtCutEndpoint f, s;
    int proper = 0;
    EXPECT_THROW(MrtCutTriangleByPlane(*ctx, same, f, s, Graph(above), proper, other), std::logic_error);
}

TEST_F(TrianglePair, PlaneSideIsExactWhereExtendedPrecisionRounds)
{
    // Normals near 2^57 times differences near 2^29: products beyond a 64-bit mantissa.
    std::mt19937_64 rng(51);
    const int32_t r = (1 << 27) - 1;
    auto any = [&](int32_t range) { return int32_t(int64_t(rng() % (2 * uint64_t(range) + 1)) - range); };
    for (int round = 0; round < 200; ++round) {
        const Point3 s = {any(r), any(r), any(r)}, a = {any(r), any(r), any(r)}, b = {any(r), any(r), any(r)};
        MStlTriangle* t = Add(0, s, a, b);
        if (!t)
            continue;
        const MrtPlanarGraph& g = Graph(t);
        // a + b - s lies in the plane; one unit away along each axis it does not, unless the
        // normal's component is 0.
        const Point3 in = {a[0] + b[0] - s[0], a[1] + b[1] - s[1], a[2] + b[2] - s[2]};
        MStlPoint p;
        p.x = in[0];
        p.y = in[1];
        p.z = in[2];
        EXPECT_EQ(MrtPlaneSide(p, g), 0);
        for (int axis = 0; axis < 3; ++axis) {
            for (int step : {-1, 1}) {
                MStlPoint q = p;
                (axis == 0 ? q.x : axis == 1 ? q.y : q.z) += step;
                const BigInt expected = BigInt(g.normal[axis]) * step;
                EXPECT_EQ(MrtPlaneSide(q, g), expected.sign());
            }
        }
    }
}

TEST_F(TrianglePair, TrivialContactsAreRecognised)
{
    // One mesh: shared vertices are shared points.
    MStlTriangle* base = Add(0, {0, 0, 0}, {100, 0, 0}, {0, 100, 0});
    struct Case {
        const char* what;
        Point3 a, b, c;
        bool trivial;
    };
    const Case cases[] = {
        // Shared edge (100,0,0)-(0,0,0), run the other way.
        {"neighbour folded down", {100, 0, 0}, {0, 0, 0}, {50, -50, -40}, true},
        {"neighbour folded up", {100, 0, 0}, {0, 0, 0}, {50, -50, 40}, true},
        {"coplanar neighbour beside", {100, 0, 0}, {0, 0, 0}, {50, -50, 0}, true},
        {"coplanar neighbour folded onto it", {100, 0, 0}, {0, 0, 0}, {20, 30, 0}, false},
        {"neighbour running the same way", {0, 0, 0}, {100, 0, 0}, {50, -50, 30}, false},
        // One shared vertex (0, 0, 0).
        {"vertex, other side of the plane", {0, 0, 0}, {-50, 10, 30}, {-10, -60, 20}, true},
        {"vertex, crossing the plane", {0, 0, 0}, {50, 10, 30}, {10, 40, -20}, false},
        {"vertex, coplanar and apart", {0, 0, 0}, {-50, -10, 0}, {-10, -60, 0}, true},
        {"vertex, coplanar and overlapping", {0, 0, 0}, {50, 10, 0}, {10, 50, 0}, false},
        {"no shared vertex", {1, 1, 1}, {50, 10, 30}, {10, 40, -20}, false},
    };
    for (const Case& c : cases) {
        MStlTriangle* t = Add(0, c.a, c.b, c.c);
        EXPECT_EQ(MrtIsTrivialContact(*ctx, Graph(base), Graph(t)), c.trivial) << c.what;
        EXPECT_TRUE(Graph(t).GetCoincidentGraphs().empty()) << c.what;
        // Without graphs the sweep drops the same pairs, whichever triangle comes first.
        EXPECT_EQ(PlainContact(*ctx, *base, *t), c.trivial) << c.what;
        EXPECT_EQ(PlainContact(*ctx, *t, *base), c.trivial) << c.what;
    }

    // The same triangle twice: coincident, recorded once however often the pair comes.
    MStlTriangle* twin = meshes[0]->AddTriangle(base->points[0], base->points[1], base->points[2]);
    ASSERT_NE(twin, nullptr);
    labelMasks[0]->SetInfo(*twin, 1);
    // Kept by the sweep: the pair is what records the twins as coincident.
    EXPECT_FALSE(PlainContact(*ctx, *base, *twin));
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(MrtIsTrivialContact(*ctx, Graph(base), Graph(twin)));
    EXPECT_EQ(Graph(base).GetCoincidentGraphs().size(), 1u);
    EXPECT_EQ(Graph(base).GetCoincidentGraphs()[0], &Graph(twin));
    EXPECT_EQ(Graph(twin).GetCoincidentGraphs()[0], &Graph(base));
    EXPECT_EQ(Intersect(base, twin), nullptr);
    EXPECT_TRUE(Graph(base).GetConstraints().IsEmpty());
}

TEST_F(TrianglePair, LargeCoordinatesDecideExactly)
{
    // Normals near 2^55: their cross products and their products with differences near 2^28
    // are beyond 64 bits.
    std::mt19937_64 rng(7);
    const int32_t r = 1 << 26;
    auto any = [&]() { return int32_t(int64_t(rng() % (2 * uint64_t(r) + 1)) - r); };
    int tested = 0;
    for (int round = 0; round < 50; ++round) {
        Build(1, 0);
        const Point3 s = {any(), any(), any()}, e = {any(), any(), any()}, c = {any(), any(), any()};
        // In-plane lattice points s + i (e - s) + j (c - s).
        auto at = [&](int i, int j) {
            Point3 p;
            for (int k = 0; k < 3; ++k)
                p[k] = int32_t(s[k] + int64_t(i) * (e[k] - s[k]) + int64_t(j) * (c[k] - s[k]));
            return p;
        };
        MStlTriangle* a = Add(0, s, e, c);
        if (!a || MrtCollinear(a->points[0], a->points[1], a->points[2]))
            continue;
        ++tested;
        // Across the edge e-c: beside it; on s's side: folded onto it.
        MStlTriangle* beside = Add(0, c, e, at(1, 1));
        MStlTriangle* folded = Add(0, c, e, at(2, -2));
        MStlTriangle* reaching = Add(0, s, at(1, 1), at(2, 1));
        EXPECT_TRUE(MrtIsTrivialContact(*ctx, Graph(a), Graph(beside)));
        EXPECT_FALSE(MrtIsTrivialContact(*ctx, Graph(a), Graph(folded)));
        // On the vertex s, in the plane, reaching into a: exactly in the plane, not trivial.
        EXPECT_FALSE(MrtIsTrivialContact(*ctx, Graph(a), Graph(reaching)));
        EXPECT_TRUE(PlainContact(*ctx, *a, *beside));
        EXPECT_FALSE(PlainContact(*ctx, *folded, *a));
        EXPECT_FALSE(PlainContact(*ctx, *reaching, *a));
        // The same one lifted off the plane on both far vertices: trivial.
        Point3 p = at(1, 1), q = at(2, 1);
        const int axis = std::abs(Graph(a).normal[0]) >= std::abs(Graph(a).normal[2]) ? 0 : 2;
        const int up = (Graph(a).normal[axis] > 0) ? 1 : -1;
        p[axis] += up;
        q[axis] += up;
        EXPECT_TRUE(MrtIsTrivialContact(*ctx, Graph(a), Graph(Add(0, s, p, q))));
    }
    EXPECT_GT(tested, 40);
}

namespace {

// A lies in z = 0; the walls stand in the plane y = 10 and cut A's segment x in [0, 30].
class CrossingPair : public TrianglePair {
protected:
    MStlTriangle* A() { return Add(0, {0, 0, 0}, {40, 0, 0}, {0, 40, 0}); }
    // A wall whose cut at z = 0 runs from x = lo to x = hi (lo < hi), with hi - lo even.
    MStlTriangle* Wall(int operand, int lo, int hi, int label = 0)
    {
        const int mid = (lo + hi) / 2, half = (hi - lo) / 2;
        return Add(operand, {mid - 2 * half, 10, -10}, {mid + 2 * half, 10, -10}, {mid, 10, 10}, label);
    }
    const mrt_constraint& Only(MStlTriangle* t)
    {
        EXPECT_EQ(Graph(t).GetConstraints().Size(), 1u);
        return *Graph(t).GetConstraints().First();
    }
};

} // namespace

TEST_F(CrossingPair, OverlapOfTheTwoCutsWithItsEndsLocated)
{
    struct Case {
        int lo, hi;
        bool made;
        BigRat from, to; // x of the constraint's ends
    };
    const Case cases[] = {
        {10, 20, true, 10, 20},  // inside A's segment
        {-10, 20, true, 0, 20},  // clipped at A's edge x = 0
        {20, 50, true, 20, 30},  // clipped at A's edge x + y = 40
        {-20, 0, true, 0, 0},    // meets A's segment in one point: a point constraint
        {-30, -10, false, 0, 0}, // apart
        {32, 60, false, 0, 0},
    };
    for (const Case& c : cases) {
        Build(2, 0);
        MStlTriangle* a = A();
        MStlTriangle* b = Wall(1, c.lo, c.hi);
        int coplanar = -1;
        Intersect(a, b, &coplanar);
        EXPECT_EQ(coplanar, 0);
        if (!c.made) {
            EXPECT_TRUE(Graph(a).GetConstraints().IsEmpty()) << c.lo;
            EXPECT_TRUE(Graph(b).GetConstraints().IsEmpty()) << c.lo;
            continue;
        }
        for (MStlTriangle* t : {a, b}) {
            const mrt_constraint& k = Only(t);
            EXPECT_TRUE(Exact(*k.first->point) == R(c.from, 10, 0)) << c.lo;
            EXPECT_TRUE(Exact(*k.second->point) == R(c.to, 10, 0)) << c.lo;
            EXPECT_EQ(k.IsPointConstraint(), c.from == c.to);
            EXPECT_EQ(k.generator, t == a ? b : a);
            EXPECT_NE(k.GetSideCode(), 0);
        }
        // Both graphs hold the same kernel points.
        EXPECT_EQ(Only(a).first->point, Only(b).first->point);
        // An end on one of A's edges carries that edge; others lie inside (3).
        const mrt_constraint& k = Only(a);
        EXPECT_EQ(k.first->GetLocation(), c.from == 0 ? 2 : 3) << c.lo;
        EXPECT_EQ(k.second->GetLocation(), c.to == 30 ? 1 : c.to == 0 ? 2 : 3) << c.lo;
    }
}

TEST_F(CrossingPair, TiesGoToTheFirstTriangleAndToggleTheEnds)
{
    // The wall's cut starts exactly where A's does (x = 0 on A's edge 2): the start comes
    // from A's record; A's graph takes its location and toggles it for the tie, the wall's
    // graph toggles it as a point of the other triangle's cut.
    MStlTriangle* a = A();
    MStlTriangle* b = Add(1, {-10, 10, -10}, {30, 10, -10}, {10, 10, 10});
    Intersect(a, b);
    const mrt_constraint& ka = Only(a);
    const mrt_constraint& kb = Only(b);
    EXPECT_TRUE(Exact(*ka.first->point) == R(0, 10, 0));
    EXPECT_TRUE(Exact(*ka.second->point) == R(20, 10, 0));
    EXPECT_EQ(ka.first->GetLocation(), 2);
    EXPECT_TRUE(ka.first->IsToggled());
    EXPECT_EQ(ka.second->GetLocation(), 3);
    EXPECT_TRUE(ka.second->IsToggled());
    // In the wall (x from -10 to 30 at z = -10, apex (10, 10)): x = 0 lies inside its edge
    // 2, x = 20 inside its edge 1.
    EXPECT_EQ(kb.first->GetLocation(), 2);
    EXPECT_TRUE(kb.first->IsToggled());
    EXPECT_EQ(kb.second->GetLocation(), 1);
    EXPECT_FALSE(kb.second->IsToggled());
    // The stored points: the tie's second copy of x = 0 was dropped.
    EXPECT_EQ(exact->GetPoints().size(), 6u + 2u);
}

TEST_F(CrossingPair, TouchingAtOnePointOnly)
{
    MStlTriangle* a = A();
    // A wall touching A's plane with one vertex inside A: A's cut passes through it.
    MStlTriangle* touching = Add(1, {10, 10, 0}, {0, 20, 30}, {20, 0, 30});
    Intersect(a, touching);
    ASSERT_EQ(Graph(a).GetConstraints().Size(), 1u);
    EXPECT_TRUE(Only(a).IsPointConstraint());
    EXPECT_TRUE(Only(touching).IsPointConstraint());
    EXPECT_EQ(Only(a).first->point, Vertex(touching, 0));
    // Each only touches the other's plane at a vertex (the wall's plane x + z = 40 through
    // A's vertex (40, 0, 0)): nothing.
    MStlTriangle* wall = Add(1, {40, 20, 0}, {30, 10, 10}, {30, 30, 10});
    EXPECT_EQ(MrtPlaneSide(*a->points[1], Graph(wall)), 0);
    Build(2, 0);
    a = A();
    wall = Add(1, {40, 20, 0}, {30, 10, 10}, {30, 30, 10});
    Intersect(a, wall);
    EXPECT_TRUE(Graph(a).GetConstraints().IsEmpty());
    EXPECT_TRUE(Graph(wall).GetConstraints().IsEmpty());
}

TEST_F(CrossingPair, SameGroupMeetingAtAVertexPositionGivesNothing)
{
    for (int label : {2, 1}) {
        Build(2, 0);
        MStlTriangle* a = Add(0, {0, 0, 0}, {40, 0, 0}, {0, 40, 0}, 1);
        // In the plane x = y, away from A, its vertex at A's vertex position.
        MStlTriangle* b = Add(1, {0, 0, 0}, {-20, -20, -10}, {-20, -20, 10}, label);
        Intersect(a, b);
        if (label == 1) {
            EXPECT_TRUE(Graph(a).GetConstraints().IsEmpty());
            EXPECT_TRUE(Graph(b).GetConstraints().IsEmpty());
        } else {
            ASSERT_EQ(Graph(a).GetConstraints().Size(), 1u);
            EXPECT_TRUE(Only(a).IsPointConstraint());
            EXPECT_EQ(Only(a).first->point, Vertex(a, 0));
            EXPECT_EQ(Only(a).first->GetLocation(), 3);
        }
    }
}

TEST_F(CrossingPair, CoplanarPairsGoToTheCoplanarProcedure)
{
    MStlTriangle* a = A();
    MStlTriangle* b = Add(1, {10, 10, 0}, {60, 10, 0}, {10, 60, 0});
    int coplanar = 0;
    EXPECT_EQ(Intersect(a, b, &coplanar), nullptr);
    EXPECT_EQ(coplanar, 1);
    for (MStlTriangle* t : {a, b}) {
        ASSERT_FALSE(Graph(t).GetConstraints().IsEmpty());
        for (const mrt_constraint* k : Graph(t).GetConstraints()) {
            EXPECT_EQ(k->coplanarMark, 1);
            EXPECT_LT(k->edgeIndex, 3);
            EXPECT_EQ(k->GetSideCode(), 0);
            EXPECT_EQ(k->intersectionEdge, nullptr);
        }
    }
    EXPECT_TRUE(ctx->GetIntersectionEdges().empty());
}

TEST_F(CrossingPair, IntersectionEdgesAreRecordedOncePerSegment)
{
    // G = 2: segments between different labels, from the lower label's side.
    Build(3, 2);
    MStlTriangle* a = A();
    MStlTriangle* b = Wall(1, 10, 20);
    MrtIntersectionEdge* r = Intersect(a, b);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->lowOperand, 0);
    EXPECT_EQ(r->highOperand, 1);
    EXPECT_EQ(r->points.size(), 2u);
    EXPECT_EQ(Only(b).intersectionEdge, r);
    EXPECT_EQ(Only(a).intersectionEdge, nullptr);
    // The same segment from a third operand: the stored record serves, nothing new.
    MStlTriangle* again = Wall(2, 10, 20);
    EXPECT_EQ(Intersect(a, again), nullptr);
    EXPECT_EQ(Graph(again).GetConstraints().First()->intersectionEdge, r);
    EXPECT_EQ(ctx->GetIntersectionEdges().size(), 1u);
    const RatPoint start = Exact(*r->first), end = Exact(*r->second);
    EXPECT_TRUE((start == R(10, 10, 0) && end == R(20, 10, 0)) || (start == R(20, 10, 0) && end == R(10, 10, 0)));

    // G = 1: only segments within one label, ordered by identity.
    Build(2, 1);
    a = A();
    EXPECT_EQ(Intersect(a, Wall(1, 10, 20)), nullptr);
    MStlTriangle* same = Wall(1, 10, 20, 1);
    r = Intersect(a, same);
    ASSERT_NE(r, nullptr);
    EXPECT_LT(r->first->GetSerial(), r->second->GetSerial());
    // G = 0: none.
    Build(2, 0);
    a = A();
    EXPECT_EQ(Intersect(a, Wall(1, 10, 20)), nullptr);
    EXPECT_EQ(Intersect(a, Wall(1, 12, 20, 1)), nullptr);
    EXPECT_TRUE(ctx->GetIntersectionEdges().empty());
}

TEST_F(CrossingPair, CollectorTakesTrianglesWhoseOpenEdgesAreTouched)
{
    // A closed tetrahedron (balanced edges) and an open wall crossing one of its faces,
    // its cut ending inside the wall's edges.
    MStlTriangle* face = Add(0, {0, 0, 0}, {40, 0, 0}, {0, 40, 0});
    Add(0, {0, 0, 0}, {0, 40, 0}, {0, 0, -40});
    Add(0, {0, 0, 0}, {0, 0, -40}, {40, 0, 0});
    Add(0, {40, 0, 0}, {0, 0, -40}, {0, 40, 0});
    MStlTriangle* wall = Wall(1, 10, 20);
    MrtTriangleCollector collector;
    int coplanar = 0;
    EXPECT_EQ(MrtIntersectTrianglePair(*ctx, Graph(face), coplanar, &collector, Graph(wall)), nullptr);
    EXPECT_EQ(collector, MrtTriangleCollector{wall});
    EXPECT_TRUE(Graph(face).GetConstraints().IsEmpty());
    EXPECT_TRUE(Graph(wall).GetConstraints().IsEmpty());
    // Coplanar: the open triangle's edge reaches into the face.
    MStlTriangle* flat = Add(1, {10, 10, 0}, {60, 10, 0}, {10, 60, 0});
    collector.clear();
    EXPECT_EQ(MrtIntersectTrianglePair(*ctx, Graph(face), coplanar, &collector, Graph(flat)), nullptr);
    EXPECT_EQ(coplanar, 0);
    EXPECT_EQ(collector, MrtTriangleCollector{flat});
    EXPECT_TRUE(Graph(face).GetConstraints().IsEmpty());
}
