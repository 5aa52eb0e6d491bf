// The field's plane predicates and element helpers.
#include <random>
#include <gtest/gtest.h>
#include <cmath>
#include "kernel/field2d/M2dFieldGeometry.h"

namespace {

// A fan of four clockwise triangles around (0, 0) with the corners at distance s.
M2dField Fan(int32_t s, uint32_t* centre)
{
    // The triangles are numbered 0 to 3 clockwise from north-east: NE, SE, SW, NW. Later tests use
    // these numbers and the order of the corners, so the order of the calls below matters.
    M2dField f;
    *centre = f.FindOrAddPoint(0, 0, 0, 0);
    const uint32_t e = f.FindOrAddPoint(s, 0, 0, 0), n = f.FindOrAddPoint(0, s, 0, 0);
    const uint32_t w = f.FindOrAddPoint(-s, 0, 0, 0), so = f.FindOrAddPoint(0, -s, 0, 0);
    // Clockwise: centre, then north, then east, and so on.
    f.AddTriangle(*centre, n, e);
    f.AddTriangle(*centre, e, so);
    f.AddTriangle(*centre, so, w);
    f.AddTriangle(*centre, w, n);
    return f;
}

} // namespace

TEST(M2dFieldGeometry, PseudoAngle)
{
    // The path comes from a, turns at p and goes on to b. The value grows with the turn: 0 back, 1
    // right, 2 straight on, 3 left, so it sorts like an angle. A leg without length gives 0, the
    // same as straight back.
    const M2dXY p{0, 0};
    struct Case {
        M2dXY a, b;
        double expected;
    };
    const Case cases[] = {
        {{-1, 0}, {1, 0}, 2}, // straight on
        {{-1, 0}, {-1, 0}, 0}, // straight back
        {{0, 0}, {1, 0}, 0}, // no first leg
        {{-1, 0}, {0, 1}, 3}, // left
        {{-1, 0}, {0, -1}, 1}, // right
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PseudoAngle(p, c.a, c.b), c.expected);
}

TEST(M2dFieldGeometry, PointLineDistance)
{
    EXPECT_DOUBLE_EQ(PointLineDistance(M2dFieldPointValue::Integral(0, 0), M2dFieldPointValue::Integral(10, 0),
                                       M2dFieldPointValue::Integral(3, 4)),
                     4);
    // Both ends coincide, so there is no line; the result is 0 and not the distance to that one
    // point.
    EXPECT_DOUBLE_EQ(PointLineDistance(M2dFieldPointValue::Integral(1, 1), M2dFieldPointValue::Integral(1, 1),
                                       M2dFieldPointValue::Integral(3, 4)),
                     0);
    // The second end {0, 10, 2} is (0, 5), so the line is x = 0 and the distance is the point's x,
    // 2.5. A whole, a fractional and a double point meet in one call.
    EXPECT_DOUBLE_EQ(PointLineDistance(M2dFieldPointValue::Integral(0, 0), M2dFieldPointValue{0, 10, 2},
                                       M2dFieldPointValue::Double(2.5, 1)),
                     2.5);
}

TEST(M2dFieldGeometry, DirectionOrderStartsStraightDown)
{
    // The directions turn counterclockwise with y upwards: down, right, up, left, and last the one
    // just short of down again.
    const M2dDirection order[] = {{0, -1}, {1, -5}, {1, 0}, {2, 3}, {0, 1}, {-1, 5}, {-1, 0}, {-3, -1}};
    const size_t n = std::size(order);
    // Every pair is tried both ways; i = j must give false, since a direction does not come before
    // itself.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            EXPECT_EQ(DirectionBefore(order[i], order[j]), i < j) << i << " " << j;
    // Large directions compare without overflow.
    EXPECT_TRUE(DirectionBefore({3000000000LL, -4000000000LL}, {3000000000LL, -3999999999LL}));
}

TEST(M2dFieldGeometry, ExactSideOfLineOfRationalPoints)
{
    // The line y = x + 1/3 through two rational points a billion units apart, and points
    // 1/(3e9) off it, whose turns take products beyond 64 bits.
    const M2dFieldPointValue a{1, 2, 3}, b{3000000001, 3000000002, 3};
    const struct {
        const char* name;
        M2dFieldPointValue p;
        int side;
        bool known;
    } cases[] = {
        {"on the line", {15, 16, 3}, 0, true},
        {"just above it, to the left", {15000000000, 16000000001, 3000000000}, 1, true},
        {"just below it, to the right", {15000000000, 15999999999, 3000000000}, -1, true},
        {"a double point", M2dFieldPointValue::Double(5, 16.0 / 3), 0, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so the test fails if the call leaves it
        // untouched.
        bool known = !c.known;
        // A double point gives side 0 as well, so 0 means "on the line" only when known is true.
        EXPECT_EQ(ExactSideOfLine(a, b, c.p, known), c.side) << c.name;
        EXPECT_EQ(known, c.known) << c.name;
        if (c.known)
            EXPECT_EQ(ExactSideOfLine(b, a, c.p, known), -c.side) << c.name << ", the line reversed";
    }
}

TEST(M2dFieldGeometry, SideOfLineOnWholeRationalAndLargePoints)
{
    using V = M2dFieldPointValue;
    // m is the largest signed 32-bit value; big lies beyond it, so products of two such legs reach
    // about 2^80.
    constexpr int64_t m = (int64_t(1) << 31) - 1, big = int64_t(1) << 40;
    // Legs of consecutive Fibonacci numbers near 2^32: products of about 2^61 that differ
    // by one.
    constexpr int64_t f47 = 2971215073, f46 = 1836311903, f45 = 1134903170;
    // In the second case the legs are (f47, f46) and (f46, f45), and f47 * f45 - f46 * f46 = 1, a
    // left turn that doubles with their 53 bits cannot tell from 0. In the third, big * big/2 -
    // (big + 1) * big/2 = -big/2, a right turn.
    const struct {
        const char* name;
        V a, b, p;
        int side;
    } cases[] = {
        {"whole, on the line", V::Integral(-6, -3), V::Integral(6, 3), V::Integral(2, 1), 0},
        {"whole, across the range", V::Integral(-m, -m), V::Integral(-m + f47, -m + f46), V::Integral(-m + f46, -m + f45), 1},
        {"whole, beyond the range", V::Integral(0, 0), V::Integral(big, big + 1), V::Integral(big / 2, big / 2), -1},
        {"rational, just left", {1, 2, 3}, {3000000001, 3000000002, 3}, {15000000000, 16000000001, 3000000000}, 1},
        {"rational, on the line", {1, 2, 3}, {3000000001, 3000000002, 3}, {15, 16, 3}, 0},
        {"a double point, right", V::Integral(0, 0), V::Integral(10, 0), V::Double(5, -0.5), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SideOfLine(c.a, c.b, c.p), c.side) << c.name;
        // Exchanging the line's ends must change the sign and nothing else; 0 stays 0.
        EXPECT_EQ(SideOfLine(c.b, c.a, c.p), -c.side) << c.name << ", the line reversed";
    }
}

TEST(M2dFieldGeometry, SideOfLineOfNearlyCollinearFractionalPointsIsExact)
{
    // Points a few units of their denominators off the line through two fractional points
    // far from the origin: turns of some 2^-50 of their legs times their coordinates, where
    // a quick test in doubles alone would guess the side.
    std::mt19937_64 random(245);
    // The engine's sequence is set by the standard, whereas the library's distributions may
    // differ, so a plain remainder keeps a failing reach and i repeatable.
    const auto draw = [&random](int64_t below) { return int64_t(random() % uint64_t(below)); };
    for (const int64_t reach : {int64_t(1) << 20, int64_t(1) << 30, int64_t(1) << 36}) {
        for (int i = 0; i < 400; ++i) {
            const int64_t aw = 1 + draw(256), bw = 1 + draw(256), n = 1 + draw(256), j = draw(n + 1);
            // a lies near (reach, reach) and b near (reach, 0) before their denominators divide
            // them, so the line is long and its ends never coincide through equal numerators.
            const M2dFieldPointValue a{reach - draw(reach / 16), reach - draw(reach / 16), aw};
            const M2dFieldPointValue b{reach - draw(reach / 16), draw(reach / 16), bw};
            // j/n of the way from a to b, then moved by `off` over its denominator.
            const int64_t off = draw(5) - 2;
            // The common denominator of a, b and j/n is aw * bw * n. With reach 2^36 and factors
            // up to 2^8 the numerators stay near 2^52, well inside 64 bits. An off of 0 leaves p
            // exactly on the line.
            const M2dFieldPointValue p{a.x * bw * (n - j) + b.x * aw * j + off, a.y * bw * (n - j) + b.y * aw * j - off,
                                       aw * bw * n};
            bool known = false;
            const int exact = ExactSideOfLine(a, b, p, known);
            // No point here is held as doubles, so the exact result must be known; it is the
            // reference for SideOfLine below.
            ASSERT_TRUE(known);
            EXPECT_EQ(SideOfLine(a, b, p), exact) << reach << " " << i;
            EXPECT_EQ(SideOfLine(b, a, p), -exact) << reach << " " << i << ", the line reversed";
        }
    }
}

TEST(M2dFieldGeometry, StarIsComplete)
{
    uint32_t c = 0;
    M2dField f = Fan(10, &c);
    // The four triangles close round the centre. A point on the rim, the corner of a lone triangle
    // and a point without triangles all count as incomplete.
    EXPECT_TRUE(StarIsComplete(f, c));
    EXPECT_FALSE(StarIsComplete(f, f.FindPoint(10, 0))); // corner of two triangles
    M2dField single;
    const uint32_t a = single.FindOrAddPoint(0, 0, 0, 0);
    single.AddTriangle(a, single.FindOrAddPoint(0, 1, 0, 0), single.FindOrAddPoint(1, 0, 0, 0));
    EXPECT_FALSE(StarIsComplete(single, a));
    M2dField empty;
    EXPECT_FALSE(StarIsComplete(empty, empty.FindOrAddPoint(0, 0, 0, 0)));
}

TEST(M2dFieldGeometry, EdgePositionPointIsReducedAndNeverOverflows)
{
    const M2dFieldPointValue mid =
        EdgePositionPoint(M2dFieldPointValue::Integral(0, 0), M2dFieldPointValue::Integral(2, 2), 1, 2);
    // Half of (2, 2) is 2/2 in both coordinates and is reduced to denominator 1.
    EXPECT_EQ(mid, (M2dFieldPointValue{1, 1, 1}));
    const M2dFieldPointValue third =
        EdgePositionPoint(M2dFieldPointValue::Integral(0, 0), M2dFieldPointValue::Integral(3, 1), 1, 3);
    // A third of the way to (3, 1) is (1, 1/3). Both coordinates share one denominator, so x stays
    // 3/3 although it is whole by itself.
    EXPECT_EQ(third, (M2dFieldPointValue{3, 1, 3}));
    // Large CAD coordinates with a large denominator: the exact value does not fit 64
    // bits, so it becomes the double point at the right place.
    const int64_t big = 2000000000;
    const M2dFieldPointValue far =
        EdgePositionPoint(M2dFieldPointValue::Integral(big, big), M2dFieldPointValue::Integral(big + 1, big - 1), 1,
                          8000000000000000003LL);
    // The numerator would be about 2e9 * 8e18 = 1.6e28. A denominator of 0 shows that the point is
    // held as doubles instead.
    EXPECT_EQ(far.w, 0);
    EXPECT_DOUBLE_EQ(double(far.X()), double(big));
    EXPECT_DOUBLE_EQ(double(far.Y()), double(big));
    // A position needs a denominator other than 0; the call throws instead of dividing.
    EXPECT_THROW(EdgePositionPoint(mid, mid, 0, 0), std::invalid_argument);
}

TEST(M2dFieldGeometry, EdgesCross)
{
    M2dField f;
    const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(10, 0, 0, 0);
    const uint32_t c = f.FindOrAddPoint(5, -5, 0, 0), d = f.FindOrAddPoint(5, 5, 0, 0);
    const uint32_t e = f.FindOrAddPoint(5, 0, 0, 0), g = f.FindOrAddPoint(20, 5, 0, 0);
    // Triangles only to give the field its edges.
    f.AddTriangle(a, d, b);
    f.AddTriangle(c, e, g);
    f.AddTriangle(a, c, g);
    // FindEdge looks in the edge list, so the list is built only after the last triangle is in.
    f.BuildEdgeList();
    M2dSegmentCrossing r;
    r.SetA(f, f.FindEdge(a, b));
    r.SetB(f, f.FindEdge(a, d));
    EXPECT_FALSE(r.EdgesCross()); // they share a point
    r.SetB(f, f.FindEdge(c, e));
    EXPECT_TRUE(r.EdgesCross()); // c-e touches a-b at its end (5, 0), not a shared point
    // The crossing (5, 0) is halfway along a-b, so twice its numerator equals the denominator. The
    // position may be kept on either edge; otherNumerator is then the one that belongs to a-b.
    EXPECT_EQ(r.onEdge == r.A.edge ? r.numerator * 2 : r.otherNumerator * 2, r.denominator);
    r.SetB(f, f.FindEdge(e, g));
    EXPECT_TRUE(r.EdgesCross());
    EXPECT_TRUE(r.CrossesInside()); // e-g starts inside a-b: its own ends count
    r.SetB(f, f.FindEdge(d, b));
    EXPECT_FALSE(r.CrossesInside()); // it meets a-b at b, an end of a-b
    r.SetB(f, f.FindEdge(d, b));
    EXPECT_FALSE(r.EdgesCross());
}

TEST(M2dFieldGeometry, CandidatesTurnFurthestToTheRight)
{
    M2dField f;
    const uint32_t o = f.FindOrAddPoint(0, 0, 0, 0), x = f.FindOrAddPoint(10, 0, 0, 0);
    const uint32_t up = f.FindOrAddPoint(20, 10, 0, 0), down = f.FindOrAddPoint(20, -10, 0, 0);
    const uint32_t on = f.FindOrAddPoint(20, 0, 0, 0);
    f.AddTriangle(o, up, x);
    f.AddTriangle(x, up, on);
    f.AddTriangle(x, on, down);
    f.BuildEdgeList();
    M2dSegmentCrossing r;
    // The list may hold an edge in either direction. The last argument is true when it is stored
    // the other way, so that the reference runs from o to x.
    r.SetReference(f, f.FindEdge(o, x), f.Edge(f.FindEdge(o, x)).first != o);
    auto offer = [&](uint32_t p, uint32_t q) {
        const uint32_t e = f.FindEdge(p, q);
        r.OfferCandidate(f, e, f.Edge(e).first != p);
    };
    // Seen along o-x, the class is 3 for a left turn, 2 for straight on and 1 for a right turn.
    // Each of the next two offers lies further right and so replaces the candidate.
    offer(x, up);
    EXPECT_EQ(r.candidate.sideClass, 3);
    offer(x, on);
    EXPECT_EQ(r.candidate.sideClass, 2);
    offer(x, down);
    EXPECT_EQ(r.candidate.sideClass, 1);
    EXPECT_EQ(r.candidate.end, down);
    offer(x, up); // a left turn never replaces a right one
    EXPECT_EQ(r.candidate.end, down);
    // TurnClass gives the same class for two edges directly, without a candidate search.
    EXPECT_EQ(TurnClass(f, f.FindEdge(o, x), f.FindEdge(x, on)), 2);
}

TEST(M2dFieldGeometry, LocatePointInTriangle)
{
    M2dField f;
    const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(0, 10, 0, 0);
    const uint32_t c = f.FindOrAddPoint(10, 0, 0, 0);
    const uint32_t t = f.AddTriangle(a, b, c); // clockwise
    struct Case {
        int32_t x, y;
        int code;
    };
    // The code is 64 inside, 8, 16 or 32 on side a-b, b-c or c-a, and 0 outside. (20, 0) and (0,
    // 20) lie on a side's line but past its end, so they count as outside.
    const Case cases[] = {{2, 2, 64}, {0, 5, 8}, {5, 5, 16}, {5, 0, 32}, {20, 0, 0}, {0, 20, 0}, {-1, -1, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(LocatePointInTriangle(f, f.FindOrAddPoint(k.x, k.y, 0, 0), t), k.code) << k.x << "," << k.y;
    // A corner has a code of its own, 1, 2 or 4, and not that of a side it ends.
    EXPECT_EQ(LocatePointInTriangle(f, a, t), 1);
    EXPECT_EQ(LocatePointInTriangle(f, b, t), 2);
    EXPECT_EQ(LocatePointInTriangle(f, c, t), 4);
    // On side 1's line beyond its ends: another side is negative.
    EXPECT_EQ(LocatePointInTriangle(f, f.FindOrAddPoint(-5, 15, 0, 0), t), 0);
}

TEST(M2dFieldGeometry, ClassifyInTriangleOfAnEdgePosition)
{
    M2dField f;
    const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(0, 12, 0, 0);
    const uint32_t c = f.FindOrAddPoint(12, 0, 0, 0), d = f.FindOrAddPoint(12, 12, 0, 0);
    const uint32_t t = f.AddTriangle(a, b, c);
    f.AddTriangle(b, d, c);
    f.BuildEdgeList();
    const uint32_t diagonal = f.FindEdge(a, d);
    // The square is split along b-c, so a-d is no edge and the search returns NONE.
    EXPECT_EQ(diagonal, M2dField::NONE);
    const uint32_t bc = f.FindEdge(b, c);
    EXPECT_EQ(ClassifyInTriangle(f, bc, 1, 2, t), 16); // the midpoint of side 1
    const uint32_t ab = f.FindEdge(a, b);
    // A third along is (0, 4) or (0, 8), depending on the edge's stored direction; both lie on
    // side 0.
    EXPECT_EQ(ClassifyInTriangle(f, ab, 1, 3, t), 8);
    M2dField g;
    const uint32_t p = g.FindOrAddPoint(0, 0, 0, 0), q = g.FindOrAddPoint(0, 30, 0, 0);
    const uint32_t r = g.FindOrAddPoint(30, 0, 0, 0), s = g.FindOrAddPoint(-30, 30, 0, 0);
    const uint32_t tri = g.AddTriangle(p, q, r);
    g.AddTriangle(s, q, p);
    const uint32_t u = g.FindOrAddPoint(-10, 1, 0, 0), v = g.FindOrAddPoint(20, 1, 0, 0);
    // This triangle is there only to bring u-v into the edge list.
    g.AddTriangle(u, s, v);
    g.BuildEdgeList();
    const uint32_t uv = g.FindEdge(u, v);
    // The fraction counts from the edge's first point. A third from u is x = -10 + 10 = 0, and two
    // thirds from v is x = 20 - 20 = 0, the same place.
    const bool fromU = g.Edge(uv).first == u;
    EXPECT_EQ(ClassifyInTriangle(g, uv, fromU ? 1 : 2, 3, tri), 8); // x = 0: on side 0
    EXPECT_EQ(ClassifyInTriangle(g, uv, fromU ? 1 : 2, 2, tri), 64); // x = 5: inside
    // One thirtieth from u, or 29 thirtieths from v, is x = -9, left of the triangle.
    EXPECT_EQ(ClassifyInTriangle(g, uv, fromU ? 1 : 29, 30, tri), 0);
}

// A caller holding its edges apart from the field's list (the hidden search) gives the
// ends itself: the field then has no edge list at all.
TEST(M2dFieldGeometry, PositionsOnSegmentsGivenByTheirEnds)
{
    M2dField f;
    const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(0, 12, 0, 0);
    const uint32_t c = f.FindOrAddPoint(12, 0, 0, 0);
    const uint32_t t = f.AddTriangle(a, b, c);
    const uint32_t p = f.FindOrAddPoint(-6, 6, 0, 0), q = f.FindOrAddPoint(18, 6, 0, 0);
    const uint32_t l = f.FindOrAddPoint(-12, 0, 0, 0), r = f.FindOrAddPoint(24, 0, 0, 0);
    ASSERT_FALSE(f.HasEdgeList());
    struct Case {
        uint32_t from, to;
        int64_t n, d;
        int code;
    };
    // The last case hits corner a, which LocatePointInTriangle codes as 1; ClassifyInTriangle
    // gives it the code of a side instead.
    const Case cases[] = {
        {p, q, 1, 4, 8}, // (0, 6): on side 0
        {p, q, 1, 2, 16}, // (6, 6): on side 1
        {q, p, 1, 2, 16}, // the same place from the other end
        {p, q, 3, 8, 64}, // (3, 6): inside
        {p, q, 1, 8, 0}, // (-3, 6): outside
        {p, q, 7, 8, 0}, // (15, 6): outside
        {l, r, 1, 2, 32}, // (6, 0): on side 2
        {l, r, 1, 3, 8}, // (0, 0): the corner between sides 2 and 0
    };
    for (const Case& k : cases)
        EXPECT_EQ(ClassifyInTriangle(f, k.from, k.to, k.n, k.d, t), k.code) << k.n << "/" << k.d;

    M2dSegmentCrossing crossing;
    const uint32_t u = f.FindOrAddPoint(6, 0, 0, 0), v = f.FindOrAddPoint(6, 12, 0, 0);
    // 7 and 9 are the caller's own edge numbers. The field has no edges to look them up in; they
    // are only handed back in A, B and onEdge.
    crossing.SetA(f, 7, p, q);
    crossing.SetB(f, 9, u, v);
    ASSERT_TRUE(crossing.EdgesCross());
    EXPECT_EQ(crossing.A.edge, 7u);
    EXPECT_EQ(crossing.B.edge, 9u);
    const bool onA = crossing.onEdge == 7;
    ASSERT_TRUE(onA || crossing.onEdge == 9);
    // The fraction belongs to the segment named by onEdge, so the ends must be taken from that
    // one. Both segments have (6, 6) at their middle.
    const M2dFieldPointValue at = EdgePositionPoint(f.Point(onA ? p : u).Value(), f.Point(onA ? q : v).Value(),
                                                    int64_t(crossing.numerator), int64_t(crossing.denominator));
    EXPECT_EQ(at, M2dFieldPointValue::Integral(6, 6));
    crossing.SetB(f, 9, u, f.FindOrAddPoint(6, 5, 0, 0)); // ends below the line
    EXPECT_FALSE(crossing.EdgesCross());
    // None of the calls above may have built the edge list as a side effect.
    EXPECT_FALSE(f.HasEdgeList());
}

TEST(M2dFieldGeometry, OrientationAreaVolumeAndPlane)
{
    M2dField f;
    const uint32_t o = f.FindOrAddPoint(0, 0, 0, 0), x = f.FindOrAddPoint(1, 0, 0, 0);
    const uint32_t y = f.FindOrAddPoint(0, 1, 0, 0), far = f.FindOrAddPoint(2, 0, 0, 0);
    // The code is 1 for counterclockwise, 0 for clockwise and 2 for three corners on one line.
    EXPECT_EQ(TriangleOrientation(f, f.AddTriangle(o, x, y)), 1);
    EXPECT_EQ(TriangleOrientation(f, f.AddTriangle(o, y, x)), 0);
    EXPECT_EQ(TriangleOrientation(f, f.AddTriangle(o, x, far)), 2);

    M2dField g;
    const uint32_t a = g.FindOrAddPoint(0, 0, 0, 0), b = g.FindOrAddPoint(0, 10, 0, 0);
    const uint32_t c = g.FindOrAddPoint(10, 0, 0, 0);
    const uint32_t t = g.AddTriangle(a, b, c);
    EXPECT_DOUBLE_EQ(std::fabs(TriangleSignedArea(g, t)), 50);
    M2dFieldZData z;
    z.z[0] = z.z[1] = z.z[2] = 6;
    g.Triangle(t).zdata.Insert(z);
    // The area of 50 times the level height of 6. The absolute value leaves the sign, which
    // follows the orientation, out of the test.
    EXPECT_DOUBLE_EQ(std::fabs(ZRecordVolume(g, t, 0)), 300);
    // There is no second record, and its volume counts as 0.
    EXPECT_EQ(ZRecordVolume(g, t, 1), 0);
    double plane[4];
    EXPECT_TRUE(ZRecordPlane(g, t, 0, plane));
    // In a x + b y + c z = d a level plane has its height at d / c, whatever the scale or
    // direction of the normal.
    EXPECT_NEAR(plane[3] / plane[2], 6, 1e-12);
    // A vertical record: its corners lie on one line in x-y.
    M2dField h;
    const uint32_t p = h.FindOrAddPoint(0, 0, 0, 0), q = h.FindOrAddPoint(5, 0, 0, 0);
    const uint32_t r = h.FindOrAddPoint(10, 0, 0, 0);
    const uint32_t v = h.AddTriangle(p, q, r);
    // The heights are now 6, 20, 6 above one straight line, so no plane can give z from x and y.
    z.z[1] = 20;
    h.Triangle(v).zdata.Insert(z);
    EXPECT_FALSE(ZRecordPlane(h, v, 0, plane));
}

TEST(M2dFieldGeometry, ElementLookups)
{
    uint32_t c = 0;
    M2dField f = Fan(10, &c);
    const uint32_t n = f.FindPoint(0, 10), e = f.FindPoint(10, 0), s = f.FindPoint(0, -10);
    // Triangle 0 is (centre, north, east). The corners must be named in its own turning direction;
    // the reverse order finds nothing.
    EXPECT_EQ(FindTriangleAt(f, c, n, e), 0u);
    EXPECT_EQ(FindTriangleAt(f, c, e, n), M2dField::NONE);
    EXPECT_EQ(ThirdCorner(f.Triangle(0), c, n), e);
    uint32_t last = M2dField::NONE, after = M2dField::NONE;
    // Clockwise from centre-east only triangle 1 (centre, east, south) follows; its number and its
    // far corner, south, come back through the pointers.
    EXPECT_EQ(TrianglesAfter(f, c, e, &last, &after), 1u);
    EXPECT_EQ(last, 1u);
    EXPECT_EQ(after, s);
}

TEST(M2dFieldGeometry, CopyingTrianglesRaisesTheirRecords)
{
    uint32_t c = 0;
    M2dField source = Fan(10, &c);
    M2dFieldZData z;
    source.Triangle(2).zdata.Insert(z);
    M2dField target;
    // The target must have the points before the triangles arrive; the empty field at the end
    // shows that the copy throws without them.
    for (const M2dFieldPoint& p : source.Points())
        target.FindOrAddPointValue(p.Value());
    CopyTrianglesFrom(target, source, 5, false);
    EXPECT_EQ(target.GetTriangleCount(), 4u);
    uint32_t withRecord = 0;
    for (const M2dFieldTriangle& t : target.Triangles())
        if (!t.zdata.empty()) {
            ++withRecord;
            // The record was inserted with its heights as made, and the copy raises them by 5. The
            // three triangles without a record come over without one.
            EXPECT_EQ(t.zdata[0].z[0], 5);
        }
    EXPECT_EQ(withRecord, 1u);
    M2dField empty;
    EXPECT_THROW(CopyTrianglesFrom(empty, source, 0, false), std::invalid_argument);
}

TEST(M2dFieldGeometry, EdgeIntersectionPoolGrowsByAHundred)
{
    MtlEdgeIntersectionBuffer& pool = MtlEdgeIntersectionBuffer::Instance();
    // The pool is shared by the whole process, so it is emptied first to make the counts below
    // start from 0.
    pool.FreeAll();
    std::vector<M2dFieldEdgeIntersection*> taken;
    for (int i = 0; i < 100; ++i)
        taken.push_back(pool.Acquire());
    EXPECT_EQ(pool.MadeCount(), 100u);
    EXPECT_EQ(pool.FreeCount(), 0u);
    taken.push_back(pool.Acquire()); // the 101st
    EXPECT_EQ(pool.MadeCount(), 200u);
    EXPECT_EQ(pool.FreeCount(), 99u);
    // The record goes back with a status set, and the next one acquired must nevertheless have
    // status 0.
    taken.back()->status = 7;
    for (M2dFieldEdgeIntersection* r : taken)
        pool.Release(r);
    EXPECT_EQ(pool.FreeCount(), 200u);
    M2dFieldEdgeIntersection* again = pool.Acquire();
    EXPECT_EQ(again->status, 0);
    pool.Release(again);
    // Every record has been released by now, so no pointer still in use is freed.
    pool.FreeAll();
    EXPECT_EQ(pool.FreeCount(), 0u);
}

TEST(M2dFieldGeometry, RingWalksOfAFanAndOfAnOutlinePoint)
{
    uint32_t c = 0;
    M2dField f = Fan(10, &c);
    const uint32_t n = f.FindPoint(0, 10), e = f.FindPoint(10, 0), s = f.FindPoint(0, -10), w = f.FindPoint(-10, 0);
    M2dFieldPointEnvironment centre(f, c);
    // The centre has triangles all round, so one forward walk closes the ring without meeting the
    // outline.
    EXPECT_TRUE(centre.Collect(false, 100));
    EXPECT_FALSE(centre.ReachedEdge());
    // Clockwise, from the corner after the centre in its first triangle.
    EXPECT_EQ(centre.GetRing(), (std::vector<uint32_t>{n, e, s, w}));
    // East lies on the outline: the forward walk stops there, the backward one completes it.
    M2dFieldPointEnvironment east(f, e);
    EXPECT_TRUE(east.Collect(false, 100));
    EXPECT_TRUE(east.ReachedEdge());
    EXPECT_TRUE(east.CollectBackward(false, 100));
    // The ring of an outline point is open: three neighbours for two triangles, where the centre
    // has four for four.
    EXPECT_EQ(east.GetRing(), (std::vector<uint32_t>{s, c, n})); // clockwise round east
    // Restricted to fixed points, a free neighbour ends the walk.
    f.Point(n).SetClass(FIELD_POINT_FREE);
    f.Point(e).SetClass(FIELD_POINT_RIM);
    f.Point(s).SetClass(FIELD_POINT_RIM);
    f.Point(w).SetClass(FIELD_POINT_RIM);
    // North alone is free, and that is enough for Collect to return false although the star is
    // closed.
    EXPECT_FALSE(M2dFieldPointEnvironment(f, c).Collect(true, 100));
}
