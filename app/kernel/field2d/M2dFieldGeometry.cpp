/*
 * Answers geometric questions about a field's points, edges and triangles: turns, sides,
 * crossings, places in a triangle, areas and planes. Tests on the points' numerators multiply in
 * 128 bits to get exact signs, while angles, distances and areas use floating point. A place on an
 * edge travels as a numerator over a positive denominator, measured from the start. Triangles
 * count as clockwise, with their inside to the right of each side. M2dSegmentCrossing works in
 * steps: its segments are set first, then tested, and the result stays in its members.
 */
#include "kernel/field2d/M2dFieldGeometry.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using i128 = __int128;

i128 FieldCross(i128 ax, i128 ay, i128 bx, i128 by)
{
    return ax * by - ay * bx;
}

unsigned __int128 FieldAbs128(i128 v)
{
    // Negating the smallest value would overflow, so v + 1 is negated and the 1 added back
    // unsigned: -2^127 gives 2^127.
    return v < 0 ? (unsigned __int128)(-(v + 1)) + 1 : (unsigned __int128)v;
}

unsigned __int128 FieldGcd128(unsigned __int128 a, unsigned __int128 b)
{
    while (b) {
        // Once both fit in 64 bits the rest runs on the machine's own division, not the
        // 128-bit one's library call.
        if (!(a >> 64) && !(b >> 64)) {
            uint64_t u = uint64_t(a), v = uint64_t(b);
            while (v) {
                const uint64_t r = u % v;
                u = v;
                v = r;
            }
            return u;
        }
        const unsigned __int128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

bool FieldFits64(i128 v)
{
    return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max();
}

// The sign of A * d + B * n without overflow: |A|, |B| < 2^100, |d|, |n| < 2^63.
int FieldSignOfProductSum(i128 A, int64_t d, i128 B, int64_t n)
{
    const i128 mask = (i128(1) << 64) - 1;
    // Each product as hi * 2^64 + lo with 0 <= lo < 2^64.
    auto split = [&](i128 v, int64_t m, i128& hi, i128& lo) {
        const i128 vHi = v >> 64; // floor
        const i128 vLo = v & mask; // 0 .. 2^64 - 1
        // Negative for a negative m. The shift then floors and the mask keeps lo non-negative: 1 *
        // -1 becomes hi = -1, lo = 2^64 - 1.
        const i128 low = vLo * i128(m); // |.| < 2^127
        hi = vHi * m + (low >> 64);
        lo = low & mask;
    };
    i128 h1, l1, h2, l2;
    split(A, d, h1, l1);
    split(B, n, h2, l2);
    i128 hi = h1 + h2, lo = l1 + l2;
    // The low parts can add up to almost 2^65, so the carry moves up before the sign is read. As
    // lo is never negative, a negative hi decides the sum whatever lo holds.
    hi += lo >> 64;
    lo &= mask;
    if (hi > 0)
        return 1;
    if (hi < 0)
        return -1;
    return lo > 0 ? 1 : 0;
}

i128 FieldPX(const M2dField& f, uint32_t p)
{
    return f.Point(p).numeratorX;
}

i128 FieldPY(const M2dField& f, uint32_t p)
{
    return f.Point(p).numeratorY;
}

// dx and dy run from start to end, so swapping the ends turns them round too. A sideClass of 0
// means not yet classed; OfferCandidate sets 1 to 4.
void FieldSetSegment(const M2dField& f, M2dSegmentCrossing::Segment& s, uint32_t edge, uint32_t first, uint32_t second,
                     bool startAtSecond)
{
    s.edge = edge;
    s.reversed = startAtSecond;
    s.start = startAtSecond ? second : first;
    s.end = startAtSecond ? first : second;
    s.x = f.Point(s.start).numeratorX;
    s.y = f.Point(s.start).numeratorY;
    s.dx = f.Point(s.end).numeratorX - s.x;
    s.dy = f.Point(s.end).numeratorY - s.y;
    s.sideClass = 0;
}

} // namespace

double PseudoAngle(const M2dXY& p, const M2dXY& a, const M2dXY& b)
{
    const double ux = p.x - a.x, uy = p.y - a.y, vx = b.x - p.x, vy = b.y - p.y;
    return PseudoAngleOfLegs(ux, uy, std::hypot(ux, uy), vx, vy, std::hypot(vx, vy));
}

// Grows from 0 to 4 with the turn from u to v, without an arc function: 0 straight back, 1 square
// to the right, 2 straight on, 3 square to the left, towards 4 almost back by the left. For u =
// (1, 0), v = (0, 1) the cross is 1 and the cosine 0, giving 3. lu and lv must be the legs'
// lengths; a leg of length 0 gives 0, the same as straight back.
double PseudoAngleOfLegs(double ux, double uy, double lu, double vx, double vy, double lv)
{
    if (lu == 0 || lv == 0)
        return 0;
    const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
    // Collinear legs are exact: straight on or straight back, whatever the rounding of
    // the lengths would make of the cosine.
    if (cross == 0)
        return dot < 0 ? 0 : 2;
    const double c = std::clamp(dot / (lu * lv), -1.0, 1.0);
    return cross < 0 ? 1 + c : 3 - c;
}

// The unsigned distance to the endless line through a and b, not to the segment. Where a and b
// coincide it is 0 however far away p lies.
double PointLineDistance(const M2dFieldPointValue& a, const M2dFieldPointValue& b, const M2dFieldPointValue& p)
{
    const long double ax = a.X(), ay = a.Y(), bx = b.X(), by = b.Y(), px = p.X(), py = p.Y();
    const long double len = std::hypot(bx - ax, by - ay);
    if (len == 0)
        return 0;
    return double(std::fabs(py * (bx - ax) + px * (ay - by) + ax * by - bx * ay) / len);
}

// Orders directions counterclockwise from straight down. Lengths do not matter, so of (1, 1) and
// (2, 2) neither comes before the other.
bool DirectionBefore(const M2dDirection& d1, const M2dDirection& d2)
{
    // Half-plane rank: straight down, then dx > 0, straight up, then dx < 0.
    auto rank = [](const M2dDirection& d) {
        if (d.dx == 0)
            return d.dy < 0 ? 0 : 2;
        return d.dx > 0 ? 1 : 3;
    };
    const int r1 = rank(d1), r2 = rank(d2);
    if (r1 != r2)
        return r1 < r2;
    // Two straight downs or two straight ups are equal. In the other ranks both dx share a sign,
    // so multiplying the slopes out keeps their order.
    if (r1 == 0 || r1 == 2)
        return false;
    // Slopes dy/dx ascending, compared as cross products.
    return i128(d1.dy) * d2.dx < i128(d2.dy) * d1.dx;
}

// Tells whether the triangles' spokes surround the point: sorted by angle, no two neighbours may
// be half a turn or more apart. A lone triangle with spokes (1, 0) and (0, 1) fails, since the
// step from the last back to the first has cross -1.
bool StarIsComplete(const M2dField& field, uint32_t point)
{
    const M2dFieldPoint& P = field.Point(point);
    if (P.triangles.empty())
        return false;
    std::vector<M2dDirection> dirs;
    dirs.reserve(P.triangles.size() * 2 + 1);
    auto insert = [&dirs](const M2dDirection& d) {
        size_t at = 0;
        while (at < dirs.size() && !DirectionBefore(d, dirs[at]))
            ++at;
        dirs.insert(dirs.begin() + long(at), d);
    };
    for (const uint32_t t : P.triangles) {
        const uint32_t* c = field.Triangle(t).corners;
        const int k = c[0] == point ? 0 : c[1] == point ? 1 : 2;
        for (const uint32_t q : {c[(k + 1) % 3], c[(k + 2) % 3]})
            insert({field.Point(q).numeratorX - P.numeratorX, field.Point(q).numeratorY - P.numeratorY});
    }
    // The first spoke again at the end, so that the loop also tests the gap across the starting
    // direction.
    dirs.push_back(dirs.front());
    for (size_t i = 0; i + 1 < dirs.size(); ++i) {
        const M2dDirection& c = dirs[i];
        const M2dDirection& d = dirs[i + 1];
        const i128 cross = FieldCross(c.dx, c.dy, d.dx, d.dy);
        if (cross < 0)
            return false;
        if (cross == 0 && i128(c.dx) * d.dx + i128(c.dy) * d.dy < 0)
            return false;
    }
    return true;
}

// Computes a + (b - a) * numerator / denominator over one denominator, in lowest terms. From (0,
// 0) to (4, 2) at 1/2 the sums are x = 4, y = 2, w = 2, and dividing by 2 gives (2, 1, 1). The
// ends' own w is not read.
M2dFieldPointValue EdgePositionPoint(const M2dFieldPointValue& a, const M2dFieldPointValue& b, int64_t numerator,
                                     int64_t denominator)
{
    if (denominator <= 0)
        throw std::invalid_argument("edge position without a positive denominator");
    i128 x = i128(a.x) * denominator + (i128(b.x) - a.x) * numerator;
    i128 y = i128(a.y) * denominator + (i128(b.y) - a.y) * numerator;
    i128 w = denominator;
    // The denominator first: it fits in 64 bits, so the rest of the search does too.
    const unsigned __int128 g = FieldGcd128(FieldGcd128(FieldAbs128(w), FieldAbs128(x)), FieldAbs128(y));
    if (g > 1) {
        x /= i128(g);
        y /= i128(g);
        w /= i128(g);
    }
    if (FieldFits64(x) && FieldFits64(y) && FieldFits64(w))
        return {int64_t(x), int64_t(y), int64_t(w)};
    // Too large for 64 bits even when reduced: the result becomes a double point and is no longer
    // exact.
    return M2dFieldPointValue::Double(double((long double)x / (long double)w), double((long double)y / (long double)w));
}

M2dFieldPointValue EdgePositionPoint(const M2dField& field, uint32_t edge, int64_t numerator, int64_t denominator)
{
    const M2dFieldEdge& e = field.Edge(edge);
    return EdgePositionPoint(field.Point(e.first).Value(), field.Point(e.second).Value(), numerator, denominator);
}

void M2dSegmentCrossing::SetA(const M2dField& f, uint32_t edge, bool startAtSecond)
{
    FieldSetSegment(f, A, edge, f.Edge(edge).first, f.Edge(edge).second, startAtSecond);
}

// The caller chooses the order of the ends here, so `reversed` stays false and the edge is only a
// label.
void M2dSegmentCrossing::SetA(const M2dField& f, uint32_t edge, uint32_t first, uint32_t second)
{
    FieldSetSegment(f, A, edge, first, second, false);
}

void M2dSegmentCrossing::SetB(const M2dField& f, uint32_t edge, bool startAtSecond)
{
    FieldSetSegment(f, B, edge, f.Edge(edge).first, f.Edge(edge).second, startAtSecond);
}

void M2dSegmentCrossing::SetB(const M2dField& f, uint32_t edge, uint32_t first, uint32_t second)
{
    FieldSetSegment(f, B, edge, first, second, false);
}

// Starts a new search, so it has to come before the candidates, which are classed against R.
void M2dSegmentCrossing::SetReference(const M2dField& f, uint32_t edge, bool startAtSecond)
{
    FieldSetSegment(f, R, edge, f.Edge(edge).first, f.Edge(edge).second, startAtSecond);
    hasCandidate = false;
}

// Keeps the candidate that turns furthest to the right of R. Classes 1 to 4 stand for right,
// straight on, left and straight back, and the lowest wins. B is overwritten by each call, so the
// winner is found in `candidate`, not in B.
void M2dSegmentCrossing::OfferCandidate(const M2dField& f, uint32_t edge, bool startAtSecond)
{
    Segment b;
    FieldSetSegment(f, b, edge, f.Edge(edge).first, f.Edge(edge).second, startAtSecond);
    const i128 d = i128(b.dx) * R.dy - i128(b.dy) * R.dx;
    if (d > 0)
        b.sideClass = 1;
    else if (d < 0)
        b.sideClass = 3;
    else
        b.sideClass = i128(R.dx) * b.dx + i128(R.dy) * b.dy >= 0 ? 2 : 4;
    B = b;
    if (!hasCandidate) {
        candidate = b;
        hasCandidate = true;
        return;
    }
    // Within a class the new end must lie strictly right of the candidate's line. With both
    // starting at (0, 0), (1, -1) offered after (1, 1) compares 1 with -1 and takes over; on a tie
    // the earlier one stays.
    const i128 ex = i128(b.x) + b.dx, ey = i128(b.y) + b.dy;
    if (b.sideClass < candidate.sideClass ||
        (b.sideClass == candidate.sideClass && (ex - candidate.x) * candidate.dy > (ey - candidate.y) * candidate.dx))
        candidate = b;
}

// Ends count as crossings, but segments that share a point index or run parallel do not. In those
// cases onEdge, numerator and denominator keep their earlier values.
bool M2dSegmentCrossing::EdgesCross()
{
    if (A.start == B.start || A.start == B.end || A.end == B.start || A.end == B.end)
        return false;
    D = i128(B.dx) * A.dy - i128(A.dx) * B.dy;
    sA = (i128(B.y) - A.y) * B.dx - (i128(B.x) - A.x) * B.dy;
    sB = (i128(B.y) - A.y) * A.dx - (i128(B.x) - A.x) * A.dy;
    if (D == 0)
        return false;
    if (D > 0) {
        onEdge = A.edge;
        otherEdge = B.edge;
        numerator = sA;
        otherNumerator = sB;
        denominator = D;
    } else {
        // The denominator must come out positive, so the roles swap and the position is told along
        // B. A from (0, 0) to (4, 0) and B from (1, -2) to (1, 2) give D = -16, sA = -4, sB = -8:
        // 8/16 along B, 4/16 along A.
        onEdge = B.edge;
        otherEdge = A.edge;
        numerator = -sB;
        otherNumerator = -sA;
        denominator = -D;
    }
    return numerator >= 0 && numerator <= denominator && otherNumerator >= 0 && otherNumerator <= denominator;
}

// Unlike EdgesCross, this tells the position along A whatever the sign of D and does not rule out
// shared ends by index. The crossing must lie strictly between A's ends but may fall on an end of
// B.
bool M2dSegmentCrossing::CrossesInside()
{
    D = i128(B.dx) * A.dy - i128(A.dx) * B.dy;
    sA = (i128(B.y) - A.y) * B.dx - (i128(B.x) - A.x) * B.dy;
    sB = (i128(B.y) - A.y) * A.dx - (i128(B.x) - A.x) * A.dy;
    if (D == 0)
        return false;
    i128 d = D, a = sA, b = sB;
    if (d < 0) {
        d = -d;
        a = -a;
        b = -b;
    }
    onEdge = A.edge;
    otherEdge = B.edge;
    numerator = a;
    otherNumerator = a;
    denominator = d;
    return a > 0 && a < d && b >= 0 && b <= d;
}

// Same classes as in OfferCandidate. Both edges are read from their first to their second point,
// so an edge walked the other way needs its class turned round by the caller.
int TurnClass(const M2dField& f, uint32_t firstEdge, uint32_t secondEdge)
{
    auto dir = [&f](uint32_t e) {
        const M2dFieldEdge& edge = f.Edge(e);
        return M2dXY{f.Point(edge.second).GetX() - f.Point(edge.first).GetX(),
                     f.Point(edge.second).GetY() - f.Point(edge.first).GetY()};
    };
    const M2dXY d1 = dir(firstEdge), d2 = dir(secondEdge);
    const double v = d1.y * d2.x - d1.x * d2.y;
    if (v > 0)
        return 1;
    if (v < 0)
        return 3;
    return d1.x * d2.x + d1.y * d2.y < 0 ? 4 : 2;
}

namespace {

// The side of triangle corner i's side line the edge position lies on: the sign of
// cross(e, p - T) * denominator, with p = a + (b - a) n / d. Clockwise triangles have their
// inside to the right, where it is negative.
int EdgePositionSideSign(const M2dField& f, uint32_t first, uint32_t second, int64_t numerator, int64_t denominator,
                         const uint32_t* c, int i)
{
    const i128 ax = FieldPX(f, first), ay = FieldPY(f, first);
    const i128 bx = FieldPX(f, second), by = FieldPY(f, second);
    const i128 tx = FieldPX(f, c[i]), ty = FieldPY(f, c[i]);
    const i128 ex = FieldPX(f, c[(i + 1) % 3]) - tx, ey = FieldPY(f, c[(i + 1) % 3]) - ty;
    // cross(e, p - T) * d is split into cross(e, a - T) * d + cross(e, b - a) * n, which needs no
    // division. It has the sign of the cross itself only for d > 0, hence the checks in the
    // callers.
    return FieldSignOfProductSum(FieldCross(ex, ey, ax - tx, ay - ty), denominator, FieldCross(ex, ey, bx - ax, by - ay),
                                 numerator);
}

} // namespace

int ClassifyInTriangle(const M2dField& f, uint32_t edge, int64_t numerator, int64_t denominator, uint32_t triangle)
{
    const M2dFieldEdge& e = f.Edge(edge);
    return ClassifyInTriangle(f, e.first, e.second, numerator, denominator, triangle);
}

// Gives 0 outside, 8, 16 or 32 on side 0, 1 or 2, and 64 inside. A corner has no code of its own:
// two sides are 0 there and the lower one is told, so corner 1, between sides 0 and 1, gives 8.
int ClassifyInTriangle(const M2dField& f, uint32_t first, uint32_t second, int64_t numerator, int64_t denominator,
                       uint32_t triangle)
{
    if (denominator <= 0)
        throw std::invalid_argument("edge position without a positive denominator");
    const uint32_t* c = f.Triangle(triangle).corners;
    int side[3];
    for (int i = 0; i < 3; ++i) {
        side[i] = -EdgePositionSideSign(f, first, second, numerator, denominator, c, i);
        if (side[i] < 0)
            return 0;
    }
    if (side[0] == 0)
        return 8;
    if (side[1] == 0)
        return 16;
    if (side[2] == 0)
        return 32;
    return 64;
}

// Hands out the raw signs, negative towards the inside, the reverse of what ClassifyInTriangle
// tests, and fills in all three even when one is already outside.
void SidesOfEdgePosition(const M2dField& f, uint32_t edge, int64_t numerator, int64_t denominator, uint32_t triangle,
                         int sides[3])
{
    if (denominator <= 0)
        throw std::invalid_argument("edge position without a positive denominator");
    const M2dFieldEdge& e = f.Edge(edge);
    const uint32_t* c = f.Triangle(triangle).corners;
    for (int i = 0; i < 3; ++i)
        sides[i] = EdgePositionSideSign(f, e.first, e.second, numerator, denominator, c, i);
}

// The corners must follow each other as r, p, q in the triangle's own order; a triangle running r,
// q, p is not found.
uint32_t FindTriangleAt(const M2dField& f, uint32_t r, uint32_t p, uint32_t q)
{
    for (const uint32_t t : f.Point(r).triangles) {
        const uint32_t* c = f.Triangle(t).corners;
        const int k = c[0] == r ? 0 : c[1] == r ? 1 : 2;
        if (c[(k + 1) % 3] == p && c[(k + 2) % 3] == q)
            return t;
    }
    return M2dField::NONE;
}

uint32_t ThirdCorner(const M2dFieldTriangle& t, uint32_t p, uint32_t q)
{
    for (const uint32_t c : t.corners)
        if (c != p && c != q)
            return c;
    return M2dField::NONE;
}

// Counts the triangles at p whose next corner is q; those where q comes before p are left out.
// With several, the outputs tell of the last in p's list; with none they are not written.
uint32_t TrianglesAfter(const M2dField& f, uint32_t p, uint32_t q, uint32_t* lastTriangle, uint32_t* cornerAfterQ)
{
    uint32_t n = 0;
    for (const uint32_t t : f.Point(p).triangles) {
        const uint32_t* c = f.Triangle(t).corners;
        const int k = c[0] == p ? 0 : c[1] == p ? 1 : 2;
        if (c[(k + 1) % 3] != q)
            continue;
        ++n;
        if (lastTriangle)
            *lastTriangle = t;
        if (cornerAfterQ)
            *cornerAfterQ = c[(k + 2) % 3];
    }
    return n;
}

// Adds corner codes 1, 2 and 4 to those of ClassifyInTriangle. A separate point that merely
// coincides with a corner gets the corner's code too, through the two sides that are 0 there. In
// (0, 0), (0, 4), (4, 0) the point (0, 2) has s = 0, 8, 8 and gives 8.
int LocatePointInTriangle(const M2dField& f, uint32_t point, uint32_t triangle)
{
    const uint32_t* c = f.Triangle(triangle).corners;
    if (point == c[0])
        return 1;
    if (point == c[1])
        return 2;
    if (point == c[2])
        return 4;
    const i128 px = FieldPX(f, point), py = FieldPY(f, point);
    i128 s[3];
    for (int i = 0; i < 3; ++i) {
        const i128 xi = FieldPX(f, c[i]), yi = FieldPY(f, c[i]);
        const i128 xj = FieldPX(f, c[(i + 1) % 3]), yj = FieldPY(f, c[(i + 1) % 3]);
        s[i] = (yj - yi) * (px - xi) - (xj - xi) * (py - yi);
        if (s[i] < 0)
            return 0;
    }
    const bool z0 = s[0] == 0, z1 = s[1] == 0, z2 = s[2] == 0;
    // Side i runs from corner i to the next, so sides 0 and 1 meet at corner 1. The pairs have to
    // be tested before the single sides.
    if (z0 && z1)
        return 2;
    if (z0 && z2)
        return 1;
    if (z1 && z2)
        return 4;
    if (z0)
        return 8;
    if (z1)
        return 16;
    if (z2)
        return 32;
    return 64;
}

// Gives 0 for clockwise, 1 for counterclockwise and 2 for flat: (0, 0), (0, 4), (4, 0) has u = 16
// and gives 0.
int TriangleOrientation(const M2dField& f, uint32_t triangle)
{
    const uint32_t* c = f.Triangle(triangle).corners;
    const i128 x0 = FieldPX(f, c[0]), y0 = FieldPY(f, c[0]);
    const i128 u =
        (FieldPY(f, c[1]) - y0) * (FieldPX(f, c[2]) - x0) - (FieldPX(f, c[1]) - x0) * (FieldPY(f, c[2]) - y0);
    return u < 0 ? 1 : u == 0 ? 2 : 0;
}

double TriangleSignedArea(const M2dField& f, uint32_t triangle)
{
    const uint32_t* c = f.Triangle(triangle).corners;
    const long double x0 = f.Point(c[0]).Value().X(), y0 = f.Point(c[0]).Value().Y();
    const long double x1 = f.Point(c[1]).Value().X(), y1 = f.Point(c[1]).Value().Y();
    const long double x2 = f.Point(c[2]).Value().X(), y2 = f.Point(c[2]).Value().Y();
    return double(((y1 - y0) * (x2 - x1) - (x1 - x0) * (y2 - y1)) / 2);
}

// The signed area, positive for clockwise corners, times Sum() over three, with the sign turned
// when `facing` is not 0: area 8 and a sum of 30 give 80 or -80. A missing record or an origin of
// 2 or more counts as 0.
double ZRecordVolume(const M2dField& f, uint32_t triangle, uint32_t k)
{
    const M2dFieldZList& z = f.Triangle(triangle).zdata;
    if (k >= z.size() || z[k].origin >= 2)
        return 0;
    const double d = z[k].facing == 0 ? 3.0 : -3.0;
    return TriangleSignedArea(f, triangle) * double(z[k].Sum()) / d;
}

// The first three values are the normal, not scaled to length 1; the fourth is its product with
// corner 0, so each point of the plane has that same product. A missing record leaves `plane`
// untouched.
bool ZRecordPlane(const M2dField& f, uint32_t triangle, uint32_t k, double plane[4])
{
    const M2dFieldTriangle& t = f.Triangle(triangle);
    if (k >= t.zdata.size())
        return false;
    double p[3][3];
    for (int i = 0; i < 3; ++i) {
        p[i][0] = f.Point(t.corners[i]).GetX();
        p[i][1] = f.Point(t.corners[i]).GetY();
        p[i][2] = t.zdata[k].z[i];
    }
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double v[3] = {p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
    plane[0] = u[1] * v[2] - u[2] * v[1];
    plane[1] = u[2] * v[0] - u[0] * v[2];
    plane[2] = u[0] * v[1] - u[1] * v[0];
    plane[3] = plane[0] * p[0][0] + plane[1] * p[0][1] + plane[2] * p[0][2];
    // Without a z part no height can be solved from x and y, so the result is false, though the
    // values are filled in.
    return plane[2] != 0;
}

// Corners are looked up in the target by value and not created. A missing one throws, and the
// triangles copied before it remain.
void CopyTrianglesFrom(M2dField& target, const M2dField& source, int32_t zOffset, bool clearFirst)
{
    if (clearFirst) {
        for (uint32_t t = 0; t < target.GetTriangleSlotCount(); ++t)
            target.RemoveTriangle(t);
        target.RemoveUnusedPoints();
    }
    for (const M2dFieldTriangle& t : source.Triangles()) {
        if (t.IsRemoved())
            continue;
        uint32_t p[3];
        bool missing = false;
        for (int i = 0; i < 3; ++i) {
            p[i] = target.FindPointValue(source.Point(t.corners[i]).Value());
            missing = missing || p[i] == M2dField::NONE;
        }
        if (missing)
            throw std::invalid_argument("copied triangle corner is not in the target field");
        const uint32_t u = target.GetOrCreateTriangle(p[0], p[1], p[2], true);
        if (u == M2dField::NONE)
            continue;
        for (uint32_t k = 0; k < t.zdata.size(); ++k) {
            M2dFieldZData r = t.zdata[k];
            // Added in 64 bits and held within the 32-bit range: 2147483000 with an offset of 1000
            // becomes 2147483647. r is a copy, so the source keeps its heights.
            for (int32_t& z : r.z)
                z = int32_t(std::clamp<int64_t>(int64_t(z) + zOffset, INT32_MIN, INT32_MAX));
            target.InsertRecord(u, p, r);
        }
    }
}

MtlEdgeIntersectionBuffer& MtlEdgeIntersectionBuffer::Instance()
{
    static MtlEdgeIntersectionBuffer buffer;
    return buffer;
}

// Takes an object from the free list, which is refilled by 100 when empty. The caller owns it
// until it goes to Release, once only. Just the status is reset; other members may hold values
// from an earlier use.
M2dFieldEdgeIntersection* MtlEdgeIntersectionBuffer::Acquire()
{
    if (m_free.empty()) {
        for (int i = 0; i < 100; ++i)
            m_free.push_back(std::make_unique<M2dFieldEdgeIntersection>());
        m_made += 100;
    }
    M2dFieldEdgeIntersection* r = m_free.back().release();
    m_free.pop_back();
    r->status = 0;
    return r;
}

void MtlEdgeIntersectionBuffer::Release(M2dFieldEdgeIntersection* r)
{
    if (r)
        m_free.emplace_back(r);
}

// Deletes only what is on the free list. With 100 made and 3 handed out, 97 go and m_made falls to
// 3; those 3 can still be released later.
void MtlEdgeIntersectionBuffer::FreeAll()
{
    m_made -= std::min(m_made, m_free.size());
    m_free.clear();
}

namespace {

// |a| as an unsigned number (the most negative value too).
unsigned __int128 Magnitude(__int128 a)
{
    return a < 0 ? -static_cast<unsigned __int128>(a) : static_cast<unsigned __int128>(a);
}

int SignOf(__int128 a)
{
    return a < 0 ? -1 : a > 0 ? 1 : 0;
}

// The sign of a * b - c * d, exactly: the products take up to 256 bits.
int SignOfProductDifference(__int128 a, __int128 b, __int128 c, __int128 d)
{
    const int first = SignOf(a) * SignOf(b), second = SignOf(c) * SignOf(d);
    if (first != second)
        return first > second ? 1 : -1;
    if (first == 0)
        return 0;
    using U = unsigned __int128;
    // Long multiplication in 64-bit halves, giving the high and low words. `middle` adds three
    // terms below 2^64, so it cannot overflow, and its upper half is the carry into the high word.
    const auto product = [](U x, U y) {
        const U x0 = uint64_t(x), x1 = x >> 64, y0 = uint64_t(y), y1 = y >> 64;
        const U low = x0 * y0, across0 = x0 * y1, across1 = x1 * y0;
        const U middle = (low >> 64) + uint64_t(across0) + uint64_t(across1);
        return std::pair<U, U>{x1 * y1 + (across0 >> 64) + (across1 >> 64) + (middle >> 64),
                               uint64_t(low) | (middle << 64)};
    };
    const auto p = product(Magnitude(a), Magnitude(b)), q = product(Magnitude(c), Magnitude(d));
    const int larger = p == q ? 0 : p > q ? 1 : -1;
    // With both products negative the larger magnitude is the smaller number: -6 against -2 gives
    // -1.
    return first > 0 ? larger : -larger;
}

// Exact turns for points of integral or rational coordinates (never double points): the
// coordinates brought to common denominators in 128 bits, the products compared in 256.
class ExactTurn {
public:
    // False for a double point, or one whose products could leave 128 bits.
    static bool Normalize(M2dFieldPointValue& v)
    {
        // Below 2^62, each product in Apart stays under 2^124 and the difference under 2^125. Of
        // and Compare also rely on the positive w set here, since a negative one would turn their
        // signs.
        constexpr int64_t kLargest = int64_t(1) << 62;
        if (v.w == 0)
            return false;
        if (v.w < 0)
            v = {-v.x, -v.y, -v.w};
        return std::max({std::abs(v.x), std::abs(v.y), v.w}) < kLargest;
    }
    // Of normalized points: 1 when p lies left of the line from a to b, -1 right, 0 on it.
    static int Of(const M2dFieldPointValue& a, const M2dFieldPointValue& b, const M2dFieldPointValue& p)
    {
        // b - a over a.w b.w, p - a over a.w p.w: both denominators are positive.
        const __int128 ux = Apart(b.x, b.w, a.x, a.w), uy = Apart(b.y, b.w, a.y, a.w);
        const __int128 vx = Apart(p.x, p.w, a.x, a.w), vy = Apart(p.y, p.w, a.y, a.w);
        // Both products stand over the same positive denominator, a.w * b.w * a.w * p.w, so the
        // numerators alone give the sign.
        return SignOfProductDifference(ux, vy, uy, vx);
    }
    // The sign of p - q in one coordinate (numerators and denominators given).
    static int Compare(int64_t p, int64_t pw, int64_t q, int64_t qw) { return SignOf(Apart(p, pw, q, qw)); }

private:
    static __int128 Apart(int64_t p, int64_t pw, int64_t q, int64_t qw) { return __int128(p) * qw - __int128(q) * pw; }
};

} // namespace

bool LiesStrictlyInsideSegment(M2dFieldPointValue a, M2dFieldPointValue b, M2dFieldPointValue p)
{
    if (!ExactTurn::Normalize(a) || !ExactTurn::Normalize(b) || !ExactTurn::Normalize(p) || a == b)
        return false;
    if (ExactTurn::Of(a, b, p) != 0)
        return false;
    // On the line: strictly between the ends along an axis on which they differ.
    const bool alongX = ExactTurn::Compare(a.x, a.w, b.x, b.w) != 0;
    // Between the ends the two signs are opposite: with ends at 0 and 4, p at 1 gives 1 and -1,
    // while p at 5 gives 1 and 1.
    const int fromA = alongX ? ExactTurn::Compare(p.x, p.w, a.x, a.w) : ExactTurn::Compare(p.y, p.w, a.y, a.w);
    const int fromB = alongX ? ExactTurn::Compare(p.x, p.w, b.x, b.w) : ExactTurn::Compare(p.y, p.w, b.y, b.w);
    return fromA != 0 && fromB != 0 && fromA != fromB;
}

bool LieExactlyOnOneLine(M2dFieldPointValue a, M2dFieldPointValue b, M2dFieldPointValue c)
{
    if (!ExactTurn::Normalize(a) || !ExactTurn::Normalize(b) || !ExactTurn::Normalize(c))
        return false;
    return ExactTurn::Of(a, b, c) == 0;
}

// A result of 0 means on the line only when `known` is true; otherwise it says nothing about the
// side.
int ExactSideOfLine(M2dFieldPointValue a, M2dFieldPointValue b, M2dFieldPointValue p, bool& known)
{
    known = ExactTurn::Normalize(a) && ExactTurn::Normalize(b) && ExactTurn::Normalize(p);
    return known ? ExactTurn::Of(a, b, p) : 0;
}

// Returns 1 for left, -1 for right and 0 for on the line, going from cheap to costly: integers for
// whole points, then doubles, extended precision and the exact test. A later stage runs only when
// the earlier ones could not decide.
int SideOfLine(M2dFieldPointValue a, M2dFieldPointValue b, M2dFieldPointValue p)
{
    // Whole points of the field's range: their differences take 33 bits, the products 66.
    constexpr int64_t kWhole = int64_t(1) << 31;
    if (a.w == 1 && b.w == 1 && p.w == 1 && std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y),
                                                         std::abs(p.x), std::abs(p.y)}) < kWhole) {
        const __int128 t = __int128(b.x - a.x) * (p.y - a.y) - __int128(b.y - a.y) * (p.x - a.x);
        return t > 0 ? 1 : t < 0 ? -1 : 0;
    }
    if (!a.IsDouble() && !b.IsDouble() && !p.IsDouble()) {
        // Most turns of fractional points are far from zero and told in doubles already:
        // each coordinate is within 2^-52 of its size, so the turn is within some
        // 16 * D * M * 2^-52 for legs up to D and coordinates up to M. Nearer zero the
        // extended and then the exact test below decide.
        const double ax = double(a.x) / double(a.w), ay = double(a.y) / double(a.w);
        const double bx = double(b.x) / double(b.w), by = double(b.y) / double(b.w);
        const double px = double(p.x) / double(p.w), py = double(p.y) / double(p.w);
        const double ux = bx - ax, uy = by - ay, vx = px - ax, vy = py - ay;
        const double t = ux * vy - uy * vx;
        const double d = std::max({std::fabs(ux), std::fabs(uy), std::fabs(vx), std::fabs(vy)});
        const double m = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by), std::fabs(px), std::fabs(py), d});
        // The factor is 256 * 2^-52, sixteen times the bound above. With legs and coordinates up
        // to 1000, a turn beyond about 5.7e-8 is settled here.
        if (std::fabs(t) > d * m * 0x1p-44)
            return t > 0 ? 1 : -1;
    }
    const long double ux = b.X() - a.X(), uy = b.Y() - a.Y(), vx = p.X() - a.X(), vy = p.Y() - a.Y();
    const long double t = ux * vy - uy * vx;
    // Normalize refuses double points, so the exact test could not help and the sign of the
    // extended result is final.
    if (a.IsDouble() || b.IsDouble() || p.IsDouble())
        return t > 0 ? 1 : t < 0 ? -1 : 0;
    // Each coordinate is within 2^-64 of its size, so the turn is within about
    // 20 * D * M * 2^-64 for legs up to D and coordinates up to M.
    const long double d = std::max({std::fabs(ux), std::fabs(uy), std::fabs(vx), std::fabs(vy)});
    const long double m =
        std::max({std::fabs(a.X()), std::fabs(a.Y()), std::fabs(b.X()), std::fabs(b.Y()), std::fabs(p.X()), std::fabs(p.Y()), d});
    // Scaled by a power of two as ldexp would, rounded alike, without its call.
    if (std::fabs(t) > d * m * 0x1p-56L)
        return t > 0 ? 1 : -1;
    bool known = false;
    return ExactSideOfLine(a, b, p, known);
}
