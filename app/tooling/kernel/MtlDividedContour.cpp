#include "tooling/kernel/MtlDividedContour.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include "kernel/boolean/numbers/MrtLongInteger.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

// The turn from the way in, u, to the way out, v, given with their lengths; straight
// back is 4.
double DividedTurnOfLegs(double ux, double uy, double lu, double vx, double vy, double lv)
{
    const double t = PseudoAngleOfLegs(ux, uy, lu, vx, vy, lv);
    if (t == 0 && (ux != 0 || uy != 0) && (vx != 0 || vy != 0))
        return 4;
    return t;
}

// The turn at o from the way in (from a) to the way out (towards b).
double DividedTurnAt(double ox, double oy, double ax, double ay, double bx, double by)
{
    const double ux = ox - ax, uy = oy - ay, vx = bx - ox, vy = by - oy;
    return DividedTurnOfLegs(ux, uy, std::hypot(ux, uy), vx, vy, std::hypot(vx, vy));
}

void DividedEdgeEnds(const M2dField& f, const M2dDirectedEdge& d, uint32_t& from, uint32_t& to)
{
    const M2dFieldEdge& e = f.Edge(d.edge);
    from = d.side ? e.second : e.first;
    to = d.side ? e.first : e.second;
}

// across < -hypot(ex, ey), the side's length taken by hypot only where squares cannot
// tell: squared, the two sides are apart by far more than the roundings of the squares
// and of hypot, except within a relative 1e-12 or out of the squares' safe range.
bool FartherOutThanSideLength(double across, double ex, double ey)
{
    if (across >= 0)
        return false;
    const double a2 = across * across, s = ex * ex + ey * ey;
    constexpr double kLow = 1e-200, kHigh = 1e200, kMargin = 1e-12;
    if (a2 > kLow && a2 < kHigh && s > kLow && s < kHigh) {
        if (a2 > s * (1 + kMargin))
            return true;
        if (a2 < s * (1 - kMargin))
            return false;
    }
    return across < -std::hypot(ex, ey);
}

// Whether (x, y) lies on the triangle or within a unit of it.
bool LiesOnTriangle(const M2dField& f, const M2dFieldTriangle& t, double x, double y)
{
    double px[3], py[3];
    for (int k = 0; k < 3; ++k) {
        px[k] = f.Point(t.corners[k]).GetX();
        py[k] = f.Point(t.corners[k]).GetY();
    }
    const double turn = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
    if (turn == 0)
        return false;
    for (int k = 0; k < 3; ++k) {
        const int n = (k + 1) % 3;
        const double ex = px[n] - px[k], ey = py[n] - py[k];
        const double across = (ex * (y - py[k]) - ey * (x - px[k])) * (turn > 0 ? 1 : -1);
        if (FartherOutThanSideLength(across, ex, ey))
            return false;
    }
    return true;
}

// The height of the mesh triangle's plane at (x, y); none when it stands upright.
std::optional<double> MeshTriangleHeight(const MStlTriangle& m, double x, double y)
{
    const MStlPoint *a = m.points[0], *b = m.points[1], *c = m.points[2];
    if (!a || !b || !c)
        return std::nullopt;
    const double ux = double(b->x) - a->x, uy = double(b->y) - a->y, uz = double(b->z) - a->z;
    const double vx = double(c->x) - a->x, vy = double(c->y) - a->y, vz = double(c->z) - a->z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    if (nz == 0)
        return std::nullopt;
    return a->z - (nx * (x - a->x) + ny * (y - a->y)) / nz;
}

// Whether the way from p towards q runs strictly inside the corner at p of the triangle
// (p, after, before), told exactly on whole-unit points. A sliver's corner is far too
// narrow for turns measured in doubles: its two sides come out straight back, and every
// way out of the corner seemed to lie in it. None when a point is not a whole-unit one.
std::optional<bool> CornerHolds(const M2dField& f, uint32_t p, uint32_t after, uint32_t before, uint32_t q)
{
    constexpr int64_t kReach = int64_t(1) << 61;
    __int128 x[4], y[4];
    const uint32_t points[4] = {p, after, before, q};
    for (int k = 0; k < 4; ++k) {
        const M2dFieldPoint& v = f.Point(points[k]);
        if (v.denominator != 1 || v.numeratorX <= -kReach || v.numeratorX >= kReach || v.numeratorY <= -kReach ||
            v.numeratorY >= kReach)
            return std::nullopt;
        x[k] = v.numeratorX;
        y[k] = v.numeratorY;
    }
    const auto turn = [&](int a, int b, int c) {
        const __int128 t = (x[b] - x[a]) * (y[c] - y[a]) - (y[b] - y[a]) * (x[c] - x[a]);
        return t > 0 ? 1 : t < 0 ? -1 : 0;
    };
    const int corner = turn(0, 1, 2);
    if (corner == 0)
        return std::nullopt;
    return turn(0, 1, 3) == corner && turn(2, 0, 3) == corner;
}

// Whether the face a crossing record turns round lies in triangle t, which the crossing lies
// on a side (or at a corner) of: the face's corner there is the way back along the edge
// walked in and the way on along the edge turned onto, narrower than a half turn; it lies
// in t when both ways lie on t's side of every side line through the crossing. Each way
// is told by its edge's far end, exactly.
bool CrossingTurnLiesIn(const M2dField& f, const M2dFieldCrossing& c, uint32_t t)
{
    if (c.Edge() >= f.Edges().size() || c.OtherEdge() >= f.Edges().size() || c.Denominator() <= 0)
        return false;
    // The record walks one edge in and continues on the other (MakerContinuation).
    const bool onOther = c.Direction() == c.OtherDirection();
    const M2dFieldEdge& in = f.Edge(onOther ? c.Edge() : c.OtherEdge());
    const M2dFieldEdge& out = f.Edge(onOther ? c.OtherEdge() : c.Edge());
    const uint8_t inSide = onOther ? c.Direction() : c.OtherDirection();
    const uint8_t outSide = onOther ? c.OtherDirection() : c.Direction();
    const M2dFieldPoint& back = f.Point(inSide ? in.second : in.first);
    const M2dFieldPoint& on = f.Point(outSide ? out.first : out.second);
    int sides[3];
    SidesOfEdgePosition(f, c.Edge(), c.Numerator(), c.Denominator(), t, sides);
    const uint32_t* corner = f.Triangle(t).corners;
    for (int i = 0; i < 3; ++i) {
        if (sides[i] < 0)
            continue;
        if (sides[i] > 0)
            return false;
        const M2dFieldPoint &p = f.Point(corner[i]), &q = f.Point(corner[(i + 1) % 3]);
        const __int128 ex = __int128(q.numeratorX) - p.numeratorX, ey = __int128(q.numeratorY) - p.numeratorY;
        // Clockwise: t's side of its side line is where the cross product is negative.
        for (const M2dFieldPoint* w : {&back, &on})
            if (ex * (__int128(w->numeratorY) - p.numeratorY) - ey * (__int128(w->numeratorX) - p.numeratorX) > 0)
                return false;
    }
    return true;
}

} // namespace

uint32_t PositionEndPoint(const M2dField& f, const M2dFieldPosition& p)
{
    if (!p.IsEnd() || p.edge >= f.Edges().size())
        return M2dField::NONE;
    const M2dFieldEdge& e = f.Edge(p.edge);
    return p.kind == FIELD_POSITION_FIRST_END ? e.first : e.second;
}

namespace {

long double CrossingCoordinate(const M2dField& f, const M2dFieldCrossing& c, bool y)
{
    const M2dFieldEdge& e = f.Edge(c.Edge());
    const M2dFieldPointValue a = f.Point(e.first).Value(), b = f.Point(e.second).Value();
    const long double pa = y ? a.Y() : a.X(), pb = y ? b.Y() : b.X();
    return pa + (pb - pa) * (long double)c.Numerator() / (long double)c.Denominator();
}

} // namespace

double PositionX(const M2dField& f, const M2dFieldPosition& p)
{
    if (p.IsCrossing())
        return double(CrossingCoordinate(f, *p.crossing, false));
    const uint32_t q = PositionEndPoint(f, p);
    return q == M2dField::NONE ? std::numeric_limits<double>::quiet_NaN() : f.Point(q).GetX();
}

double PositionY(const M2dField& f, const M2dFieldPosition& p)
{
    if (p.IsCrossing())
        return double(CrossingCoordinate(f, *p.crossing, true));
    const uint32_t q = PositionEndPoint(f, p);
    return q == M2dField::NONE ? std::numeric_limits<double>::quiet_NaN() : f.Point(q).GetY();
}

M2dFieldPointValue PositionPoint(const M2dField& f, const M2dFieldPosition& p)
{
    if (p.IsCrossing())
        return EdgePositionPoint(f, p.crossing->Edge(), p.crossing->Numerator(), p.crossing->Denominator());
    const uint32_t q = PositionEndPoint(f, p);
    if (q == M2dField::NONE)
        return {};
    const M2dFieldPointValue v = f.Point(q).Value();
    return M2dFieldPointValue::Integral(int64_t(std::trunc(v.X())), int64_t(std::trunc(v.Y())));
}

double PositionHeight(const M2dField& f, uint32_t triangle, const M2dFieldPosition& p, uint32_t record)
{
    const M2dFieldTriangle& t = f.Triangle(triangle);
    if (record >= t.zdata.size())
        return std::numeric_limits<double>::quiet_NaN();
    const M2dFieldZData& z = t.zdata[record];
    if (p.IsCrossing()) {
        const M2dFieldCrossing& c = *p.crossing;
        for (int i = 0; i < 3; ++i) {
            const uint32_t e = f.TriangleEdge(triangle, i);
            if (e == M2dField::NONE || (e != c.Edge() && e != c.OtherEdge()))
                continue;
            // The parameter runs from the edge's first end; the triangle may walk it either way.
            const double s = double(e == c.Edge() ? c.Numerator() : c.OtherNumerator()) / double(c.Denominator());
            const uint32_t firstEnd = f.Edge(e).first;
            const int j = (i + 1) % 3;
            const double zFirst = t.corners[i] == firstEnd ? z.z[i] : z.z[j];
            const double zSecond = t.corners[i] == firstEnd ? z.z[j] : z.z[i];
            return zFirst + (zSecond - zFirst) * s;
        }
    } else {
        const uint32_t q = PositionEndPoint(f, p);
        for (int i = 0; i < 3; ++i)
            if (q != M2dField::NONE && t.corners[i] == q)
                return z.z[i];
    }
    const double x = PositionX(f, p), y = PositionY(f, p);
    // The plane through the corners' heights holds only over the triangle: the heights are
    // whole units, and across a sliver a unit tilts it steeply. A place beyond the triangle
    // (the face of a division round a sliver's neighbours) takes the part's own surface.
    if (z.IsPartRecord() && z.source && !LiesOnTriangle(f, t, x, y))
        if (const std::optional<double> h = MeshTriangleHeight(*static_cast<const MStlTriangle*>(z.source), x, y))
            return *h;
    double plane[4];
    if (!ZRecordPlane(f, triangle, record, plane))
        return std::numeric_limits<double>::quiet_NaN();
    return (plane[3] - plane[0] * x - plane[1] * y) / plane[2];
}

double EdgeTurn(const M2dField& f, M2dDirectedEdge first, M2dDirectedEdge second)
{
    uint32_t a0, a1, b0, b1;
    DividedEdgeEnds(f, first, a0, a1);
    DividedEdgeEnds(f, second, b0, b1);
    const M2dFieldPoint &pa0 = f.Point(a0), &pa1 = f.Point(a1), &pb0 = f.Point(b0), &pb1 = f.Point(b1);
    // The turn of the two directions, at whatever place they meet.
    const double ux = pa1.GetX() - pa0.GetX(), uy = pa1.GetY() - pa0.GetY();
    const double vx = pb1.GetX() - pb0.GetX(), vy = pb1.GetY() - pb0.GetY();
    return DividedTurnAt(0, 0, -ux, -uy, vx, vy);
}

void MtlDividedContour::AddTriangle(uint32_t t)
{
    if (t == M2dField::NONE || Held(t))
        return;
    if (t >= m_heldMark.size())
        m_heldMark.resize(std::max<size_t>(size_t(t) + 1, m_field->GetTriangleSlotCount()), 0);
    m_heldMark[t] = m_generation;
    m_triangles.push_back(t);
}

void MtlDividedContour::CollectTriangles(const M2dFieldPosition& p)
{
    const M2dField& f = *m_field;
    if (p.IsCrossing()) {
        const M2dFieldCrossing& c = *p.crossing;
        const bool useOther = c.Direction() == c.OtherDirection();
        const uint32_t e = useOther ? c.OtherEdge() : c.Edge();
        const uint8_t s = useOther ? c.OtherDirection() : c.Direction();
        if (e < f.Edges().size())
            for (uint32_t t : f.Edge(e).sides[s & 1])
                AddTriangle(t);
        if (m_lists)
            m_lists->ForEach(c.Triangles(), [&](uint32_t t) {
                if (!(t & M2dFieldCrossing::kOnSide))
                    AddTriangle(t);
                else if (CrossingTurnLiesIn(f, c, t & ~M2dFieldCrossing::kOnSide))
                    AddTriangle(t & ~M2dFieldCrossing::kOnSide);
            });
        return;
    }
    if (!p.IsEnd() || p.edge >= f.Edges().size())
        return;
    const M2dFieldEdge& e = f.Edge(p.edge);
    for (uint32_t t : e.sides[p.kind])
        AddTriangle(t);
    const uint32_t P = p.kind == FIELD_POSITION_FIRST_END ? e.first : e.second;
    const uint32_t Q = p.kind == FIELD_POSITION_FIRST_END ? e.second : e.first;
    const M2dFieldPoint& pp = f.Point(P);
    const double px = pp.GetX(), py = pp.GetY();
    // The way towards Q, measured once for the whole fan.
    const double qx = f.Point(Q).GetX() - px, qy = f.Point(Q).GetY() - py, lq = std::hypot(qx, qy);
    // The triangles of P whose corner at P holds the direction towards Q. One already
    // held needs no turns: adding it again changes nothing.
    for (uint32_t ti : pp.triangles) {
        const M2dFieldTriangle& t = f.Triangle(ti);
        int k = 0;
        while (k < 3 && t.corners[k] != P)
            ++k;
        if (k == 3)
            continue;
        const uint32_t after = t.corners[(k + 1) % 3], before = t.corners[(k + 2) % 3];
        if (after == Q || Held(ti))
            continue;
        const M2dFieldPoint &pb = f.Point(before), &pa = f.Point(after);
        if (const std::optional<bool> holds = CornerHolds(f, P, after, before, Q)) {
            if (*holds)
                AddTriangle(ti);
            continue;
        }
        const double ux = px - pb.GetX(), uy = py - pb.GetY(), lu = std::hypot(ux, uy);
        const double ax = pa.GetX() - px, ay = pa.GetY() - py;
        if (DividedTurnOfLegs(ux, uy, lu, ax, ay, std::hypot(ax, ay)) > DividedTurnOfLegs(ux, uy, lu, qx, qy, lq))
            AddTriangle(ti);
    }
}

namespace {

// Wide enough for a product of two coordinates of crossing points (each below 2^192).
using DividedWide = MrtLongIntegerBuffer<16>;

void DividedSet(MrtLongInteger& out, __int128 v)
{
    const unsigned __int128 m = v < 0 ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
    out.count = 4;
    for (int k = 0; k < 4; ++k)
        out.limbs[k] = uint32_t(m >> (32 * k));
    out.sign = int8_t(v < 0 ? -1 : v > 0 ? 1 : 0);
    MrtLongInteger::TrimInPlace(out);
}

void DividedMultiply(MrtLongInteger& out, const MrtLongInteger& a, const MrtLongInteger& b)
{
    MrtLongInteger::MultiplyInto(out, a, b);
    MrtLongInteger::TrimInPlace(out);
}

// out := a p + b q, p and q 64-bit.
void DividedSumOfProducts(MrtLongInteger& out, __int128 a, int64_t p, __int128 b, int64_t q)
{
    DividedWide wa, wp, wb, wq, l, r;
    DividedSet(wa.value, a);
    DividedSet(wp.value, p);
    DividedSet(wb.value, b);
    DividedSet(wq.value, q);
    DividedMultiply(l.value, wa.value, wp.value);
    DividedMultiply(r.value, wb.value, wq.value);
    out.count = uint8_t(std::max(l.value.count, r.value.count) + 1);
    MrtLongInteger::AddInto(out, l.value, r.value);
    MrtLongInteger::TrimInPlace(out);
}

// The crossing's point as x / w, y / w over wide integers: from the ends a, b of its edge
// at n / d, x = (xa wb (d - n) + xb wa n) / (wa wb d). False for ends kept as doubles.
bool DividedCrossingPoint(const M2dField& f, const M2dFieldCrossing& c, MrtLongInteger& x, MrtLongInteger& y,
                          MrtLongInteger& w)
{
    if (c.Edge() >= f.Edges().size() || c.Denominator() <= 0)
        return false;
    const M2dFieldPointValue a = f.Point(f.Edge(c.Edge()).first).Value();
    const M2dFieldPointValue b = f.Point(f.Edge(c.Edge()).second).Value();
    if (a.IsDouble() || b.IsDouble())
        return false;
    const int64_t n = c.Numerator(), rest = c.Denominator() - c.Numerator();
    DividedSumOfProducts(x, __int128(a.x) * b.w, rest, __int128(b.x) * a.w, n);
    DividedSumOfProducts(y, __int128(a.y) * b.w, rest, __int128(b.y) * a.w, n);
    DividedSumOfProducts(w, __int128(a.w) * b.w, c.Denominator(), 0, 0);
    return true;
}

// p / w = q / v, exactly.
bool DividedEqualRatio(const MrtLongInteger& p, const MrtLongInteger& w, const MrtLongInteger& q,
                       const MrtLongInteger& v)
{
    DividedWide l, r, d;
    DividedMultiply(l.value, p, v);
    DividedMultiply(r.value, q, w);
    r.value.sign = int8_t(-r.value.sign);
    d.value.count = uint8_t(std::max(l.value.count, r.value.count) + 1);
    MrtLongInteger::AddInto(d.value, l.value, r.value);
    return d.value.sign == 0;
}

// Two crossings at one point, whatever edges they name.
bool DividedSameCrossingPoint(const M2dField& f, const M2dFieldCrossing& a, const M2dFieldCrossing& b)
{
    DividedWide ax, ay, aw, bx, by, bw;
    if (!DividedCrossingPoint(f, a, ax.value, ay.value, aw.value) ||
        !DividedCrossingPoint(f, b, bx.value, by.value, bw.value)) {
        // Ends kept as doubles have no exact place: their extended-precision one.
        const M2dFieldPosition pa = M2dFieldPosition::Crossing(&a), pb = M2dFieldPosition::Crossing(&b);
        return PositionX(f, pa) == PositionX(f, pb) && PositionY(f, pa) == PositionY(f, pb);
    }
    return DividedEqualRatio(ax.value, aw.value, bx.value, bw.value) &&
           DividedEqualRatio(ay.value, aw.value, by.value, bw.value);
}

} // namespace

bool MtlDividedContour::SamePosition(const M2dFieldPosition& a, const M2dFieldPosition& b) const
{
    if (a.kind == b.kind && a.edge == b.edge && a.crossing == b.crossing)
        return true;
    if (a.IsEnd() && b.IsEnd()) {
        const uint32_t pa = PositionEndPoint(*m_field, a);
        return pa != M2dField::NONE && pa == PositionEndPoint(*m_field, b);
    }
    // A crossing is recorded once on each side of both its edges, and where more edges
    // cross at one point each pair is recorded: all those records are one place. Records
    // sharing an edge meet at the same point when their parameters on it are equal.
    if (a.IsCrossing() && b.IsCrossing() && a.crossing && b.crossing) {
        const M2dFieldCrossing& x = *a.crossing;
        const M2dFieldCrossing& y = *b.crossing;
        if (x.Denominator() <= 0 || y.Denominator() <= 0)
            return false;
        auto on = [](const M2dFieldCrossing& c, uint32_t e) {
            return c.Edge() == e ? c.Numerator() : c.OtherNumerator();
        };
        for (const uint32_t e : {x.Edge(), x.OtherEdge()})
            if (e == y.Edge() || e == y.OtherEdge())
                return __int128(on(x, e)) * y.Denominator() == __int128(on(y, e)) * x.Denominator();
        // Where four or more edges cross, two records may share none: their points are
        // compared exactly, which takes wider products than 128 bits.
        return DividedSameCrossingPoint(*m_field, x, y);
    }
    return false;
}

void MtlDividedContour::AddPosition(const M2dFieldPosition& p)
{
    if (!collectOff)
        CollectTriangles(p);
    if (head && SamePosition(head->data.position, p)) {
        closed = 1;
        return;
    }
    if (closed)
        return;
    AddPoint({p}, PositionX(*m_field, p), PositionY(*m_field, p));
}

void MtlDividedContour::ResetContour()
{
    m_triangles.clear();
    if (++m_generation == 0) {
        std::fill(m_heldMark.begin(), m_heldMark.end(), 0);
        m_generation = 1;
    }
    MtlDividedPoint* q = head;
    for (uint32_t i = 0; i < pointCount; ++i, q = Next(q))
        q->data.position = M2dFieldPosition{};
    DeleteAllPoints();
    closed = 0;
}

unsigned M2dCrossingTriangleLists::SizeClass(size_t words)
{
    if (words < kExactWords)
        return unsigned(words);
    unsigned k = 6;
    while ((size_t(1) << k) < words)
        ++k;
    return kExactWords + k;
}

size_t M2dCrossingTriangleLists::WordsOf(unsigned sizeClass)
{
    return sizeClass < kExactWords ? size_t(sizeClass) : size_t(1) << (sizeClass - kExactWords);
}

uint32_t M2dCrossingTriangleLists::Keep(const uint32_t* triangles, size_t count, uint32_t uses)
{
    if (count == 0 || uses == 0)
        return kNone;
    if (uses >= (uint32_t(1) << kUseBits) || count >= (size_t(1) << (32 - kUseBits - kWidthBits)))
        throw std::length_error("a crossing's triangle list is too long");
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, triangles[i] & ~M2dFieldCrossing::kOnSide);
    const uint32_t bits = uint32_t(std::bit_width(largest)) + 1;
    const size_t words = WordsFor(count, bits);
    const unsigned k = SizeClass(words);
    const size_t room = WordsOf(k);
    uint32_t list = kNone;
    if (!m_free[k].empty()) {
        list = m_free[k].back();
        m_free[k].pop_back();
    } else {
        // Handles number the chunks' words: 2^18 chunks of 2^14 words.
        constexpr size_t kMaxChunks = size_t(1) << (32 - kChunkBits);
        const bool own = room > kChunkWords / 4;
        if (own || m_roomLeft < room) {
            if (m_chunks.size() + 1 >= kMaxChunks)
                throw std::length_error("too many crossing triangle lists");
            m_chunks.emplace_back(new uint32_t[own ? room : kChunkWords]);
            const auto chunk = uint32_t((m_chunks.size() - 1) << kChunkBits);
            if (own) {
                list = chunk;
            } else {
                m_room = chunk;
                m_roomLeft = kChunkWords;
            }
        }
        if (!own) {
            list = m_room;
            m_room += uint32_t(room);
            m_roomLeft -= room;
        }
    }
    uint32_t* block = Block(list);
    block[0] = uses | ((bits - 1) << kUseBits) | (uint32_t(count) << (kUseBits + kWidthBits));
    uint32_t* out = block + 1;
    std::fill(out, out + (words - 1), 0u);
    for (size_t i = 0, at = 0; i < count; ++i, at += bits) {
        const uint64_t v = (uint64_t(triangles[i] & ~M2dFieldCrossing::kOnSide) << 1) |
                           ((triangles[i] & M2dFieldCrossing::kOnSide) ? 1 : 0);
        const size_t w = at >> 5, shift = at & 31;
        out[w] |= uint32_t(v << shift);
        if (shift + bits > 32)
            out[w + 1] |= uint32_t(v >> (32 - shift));
    }
    return list;
}

void M2dCrossingTriangleLists::Drop(uint32_t list)
{
    if (list == kNone)
        return;
    uint32_t* block = Block(list);
    const uint32_t uses = block[0] & ((uint32_t(1) << kUseBits) - 1);
    if (uses > 1) {
        --block[0];
        return;
    }
    m_free[SizeClass(WordsFor(CountOf(block[0]), BitsOf(block[0])))].push_back(list);
}
