/*
 * Offsets one contour in place by moving its edges along their right-hand normals, a negative
 * distance going left. BuildPointRecords hangs a record on every point's data field,
 * ComputePointOffsets fills it with the points that replace the vertex, MarkReversedSegments and
 * RepairConcaveCorners rework concave corners beside edges that turned round, and WriteBack puts
 * the results into the ring and returns the payload. The steps need that order: the middle ones
 * reach the records through data and read the original coordinates, which stay untouched until
 * WriteBack. RemoveDegeneratePoints and SimplifyCollinear thin the ring from its coordinates
 * alone, without records.
 */
#include "kernel/polygon2d/M2dContourOffset.h"
#include <algorithm>
#include <cmath>
#include <numbers>
#include "kernel/geometry/shapes/MMArc.h"

namespace {

constexpr double PI = std::numbers::pi;
// Constructions stay this far inside the 32-bit range.
constexpr double COORD_LIMIT = 2147483632.0;

struct V2 {
    double x = 0, y = 0;
};
V2 operator+(V2 a, V2 b)
{
    return {a.x + b.x, a.y + b.y};
}
V2 operator-(V2 a, V2 b)
{
    return {a.x - b.x, a.y - b.y};
}
V2 operator*(double s, V2 a)
{
    return {s * a.x, s * a.y};
}
double Dot(V2 a, V2 b)
{
    return a.x * b.x + a.y * b.y;
}
double Length(V2 a)
{
    return std::hypot(a.x, a.y);
}
V2 Of(const MIntBorderPoint* p)
{
    return {double(p->x), double(p->y)};
}
// Toward zero, clamped into the 32-bit range (NaN gives 0).
int32_t Trunc(double v)
{
    if (!(v == v))
        return 0;
    // The clamp comes before the cast because converting an out-of-range double to int32_t is
    // undefined. 2.7 gives 2 and -2.7 gives -2.
    return int32_t(std::trunc(std::clamp(v, -COORD_LIMIT, COORD_LIMIT)));
}
V2 TruncPoint(V2 a)
{
    return {double(Trunc(a.x)), double(Trunc(a.y))};
}

// The pointer's own value is the number; it is not an address and must not be dereferenced.
int32_t DistanceOf(const void* data)
{
    return int32_t(reinterpret_cast<intptr_t>(data));
}

// The geometry around one vertex.
struct Corner {
    V2 p;
    V2 tin, tout; // unit edge directions (zero when the edge has no length)
    V2 nin, nout; // their right-hand normals
    bool hasIn = false, hasOut = false;

    // An edge without length leaves its direction and normal at zero and its flag false, so the
    // constructions fall back to the vertex or to the other edge instead of dividing by zero.
    // Travel along +x gives the normal (0, -1).
    Corner(const MIntBorderPoint* prev, const MIntBorderPoint* at, const MIntBorderPoint* next) : p(Of(at))
    {
        const V2 a = p - Of(prev), b = Of(next) - p;
        const double la = Length(a), lb = Length(b);
        if (la > 0) {
            tin = (1 / la) * a;
            hasIn = true;
        }
        if (lb > 0) {
            tout = (1 / lb) * b;
            hasOut = true;
        }
        nin = {tin.y, -tin.x};
        nout = {tout.y, -tout.x};
    }
    V2 OnIncoming(double d) const { return hasIn ? p + d * nin : p; }
    V2 OnOutgoing(double d) const { return hasOut ? p + d * nout : p; }
    // Meets the offset incoming line with the bisector through p. For p = (0,0), tin = (1,0), tout
    // = (0,1) and d = 10, p1 is (0,-10), l is 10 and the result (10,-10). An exact fold has no
    // bisector (lw is 0) and gives p.
    V2 Miter(double d) const
    {
        if (!hasIn || !hasOut)
            return p;
        const V2 p1 = TruncPoint(p + d * nin);
        const V2 w = tin + tout;
        const double lw = Length(w);
        if (lw == 0)
            return p;
        const V2 m = {-w.y / lw, w.x / lw};
        const double k = m.x * tin.y - m.y * tin.x;
        if (k == 0)
            return OnIncoming(d);
        const double l = (m.x * (p.y - p1.y) - m.y * (p.x - p1.x)) / k;
        return p1 + l * tin;
    }
    // Cuts the corner square to its bisector at ratio * |d| from p; phi is the angle of the wedge
    // between the two edges. When it returns false, first and second are left unset, so the caller
    // must preset them.
    bool Bevel(double d, double phi, double ratio, V2& first, V2& second) const
    {
        if (!hasIn || !hasOut)
            return false;
        const V2 p1 = TruncPoint(p + d * nin), p2 = TruncPoint(p + d * nout);
        const double len = Length(p2 - p1);
        if (len == 0)
            return false;
        const V2 e = (1 / len) * (p2 - p1);
        const V2 f = d > 0 ? V2{e.y, -e.x} : V2{-e.y, e.x};
        const double h = std::fabs(d);
        // Half the width of the cut: the miter tip lies h / sin(phi/2) from p, and the rest beyond
        // ratio * h is scaled by tan(phi/2). With phi = 20 degrees, ratio 2 and h = 100 that is
        // about 66. As phi nears 0 the width tends to h, which the other case supplies without
        // dividing by zero.
        const double k = phi > 0 ? (1 / std::sin(phi / 2) - ratio) * std::tan(phi / 2) * h : h;
        first = p + TruncPoint(ratio * h * f - k * e);
        second = p + TruncPoint(ratio * h * f + k * e);
        return true;
    }
    V2 Bisector(double d) const
    {
        const V2 w = tin + tout;
        const double lw = Length(w);
        if (!hasIn || !hasOut || lw == 0)
            return p;
        return p + d * V2{w.y / lw, -w.x / lw};
    }
    // Runs past the vertex along the incoming edge; ExtensionOut runs back from it against the
    // outgoing one.
    V2 ExtensionIn(double d) const { return p + std::fabs(d) * tin; }
    V2 ExtensionOut(double d) const { return p - std::fabs(d) * tout; }
    // Slot i of n on the arc from the incoming to the outgoing offset point.
    V2 Arc(int i, int n, double d) const
    {
        // The normals are unit vectors, or zero for an edge without length.
        const V2 u = nin;
        const double alpha = std::acos(std::clamp(Dot(nin, nout), -1.0, 1.0));
        const double sigma = d > 0 ? 1.0 : -1.0;
        // Slot 0 is the incoming offset point and slot n - 1 the outgoing one, so n must be at
        // least 2. A quarter turn with n = 4 gives 0, 30, 60 and 90 degrees.
        const double beta = sigma * alpha * i / (n - 1);
        const double c = std::cos(beta), s = std::sin(beta);
        return p + d * V2{u.x * c - u.y * s, u.x * s + u.y * c};
    }
    // From a fixed stretch into a moving one (outgoing) or back (incoming).
    V2 FixedToOffset(double d, bool incoming) const
    {
        const V2 p2 = TruncPoint(p + d * nout);
        const V2 o = incoming ? TruncPoint(p + d * nin) : p;
        const V2 q = incoming ? p : p2;
        // k is positive for a right turn, and the dot product limits the crossing to turns of at
        // most 90 degrees. Other corners use the plain offset point.
        const double k = tin.y * tout.x - tout.y * tin.x;
        if (hasIn && hasOut && k > 0 && Dot(tin, tout) >= 0) {
            // o + l tin on the line through q along tout: cross(q - o, tout) / cross(tin, tout).
            const V2 w = q - o;
            double l = (w.x * tout.y - w.y * tout.x) / -k;
            // Goes one unit beyond the crossing, so 4.3 becomes 5.3. Nearly parallel edges can put
            // it very far out, hence the clamp on the result.
            l = l >= 0 ? l + 1 : l - 1;
            const V2 r = o + l * tin;
            return {std::clamp(r.x, -COORD_LIMIT, COORD_LIMIT), std::clamp(r.y, -COORD_LIMIT, COORD_LIMIT)};
        }
        return incoming ? o : p2;
    }
};

// 0 for a needle turning back one way, 4 the other, 2 for a straight vertex.
double TurnMeasure(const MIntBorderPoint* a, const MIntBorderPoint* q, const MIntBorderPoint* b)
{
    const V2 e1 = Of(q) - Of(a), e2 = Of(b) - Of(q);
    const double l1 = Length(e1), l2 = Length(e2);
    // A missing edge reads like a needle, so callers that treat the two differently must test for
    // equal points first.
    if (l1 == 0 || l2 == 0)
        return 0;
    const double c = Dot(e1, e2) / (l1 * l2);
    // A right angle gives 1 to the right and 3 to the left; an exact fold has cross product 0 and
    // gives 0.
    return e1.x * e2.y - e1.y * e2.x > 0 ? 3 - c : 1 + c;
}

} // namespace

// The limits are angles in radians: 60 degrees for concaveLimit and 0.1 degree for
// straightTolerance.
M2dContourOffset::M2dContourOffset() : concaveLimit(PI / 3), straightTolerance(PI / 1800)
{
    SetRatio(2.0);
}

M2dContourOffset::~M2dContourOffset()
{
    FreeRecords();
    recordPool.Free(m_anchor);
    m_anchor = nullptr;
    arrays.ReleaseMemory(false);
    recordPool.ReleaseMemory(false);
}

void M2dContourOffset::SetRatio(double miterRatio)
{
    // The lower bound, which NaN also gets, keeps 1 / ratio below 1 and so inside the domain of
    // asin.
    ratio = miterRatio < 1.1 || !(miterRatio == miterRatio) ? 1.1 : miterRatio;
    // The corner angle at which the miter tip lies exactly ratio times the distance from the
    // vertex. Ratio 2 gives 360 - 2 * 30 = 300 degrees.
    arcLimit = 2 * PI - 2 * std::asin(1 / ratio);
}

// The points' data fields are not touched, so a contour not yet written back would keep pointers
// to freed records.
void M2dContourOffset::FreeRecords()
{
    for (M2dSinglePointOffset* r = records; r;) {
        M2dSinglePointOffset* next = r->next;
        recordPool.Free(r);
        r = next;
    }
    records = nullptr;
}

void M2dContourOffset::RemoveDegeneratePoints(int32_t d, bool dropSpikes)
{
    if (!contour || !contour->head || contour->pointCount == 0)
        return;
    const bool closed = contour->closed != 0;
    ReduceContourRing(*contour, 0, [&](const MIntBorderPoint* a, const MIntBorderPoint* q, const MIntBorderPoint* b, uint32_t) {
        if (q->x == a->x && q->y == a->y)
            return closed || a != q;
        if (!dropSpikes)
            return false;
        const double psi = TurnMeasure(a, q, b);
        // Drops only needles whose narrow side faces the offset direction. 1 + cos below 0.0001
        // means within about 0.8 degrees of a full fold.
        return (psi < 0.0001 && d > 0) || (psi > 3.9999 && d < 0);
    });
}

// Distances are measured from the fixed line p-r, so deviations do not add up along a run. From
// (0,0), (10,0), (20,0), (30,0), (30,50), the point (20,0) goes once (30,0) is accepted, and
// (30,50) ends the run and starts the next. Counting visits against the original size limits the
// work to one round.
void M2dContourOffset::SimplifyCollinear(int32_t tolerance)
{
    if (!contour || !contour->closed || !contour->head || tolerance <= 0 || contour->pointCount < 4)
        return;
    const uint32_t n = contour->pointCount;
    uint32_t visits = 0;
    MIntBorderPoint* p = contour->head;
    while (visits < n && contour->pointCount > 3) {
        MIntBorderPoint* r = MIntBorderContour::Next(p);
        const V2 e1 = Of(r) - Of(p);
        const double le = Length(e1);
        if (le == 0) {
            ++visits;
            p = r;
            continue;
        }
        double ref = Dot(Of(r), e1);
        MIntBorderPoint* q = r;
        while (visits < n) {
            ++visits;
            q = MIntBorderContour::Next(q);
            if (q == p || q == r)
                break;
            const V2 w = Of(q) - Of(r);
            const double off = std::trunc(std::fabs(w.x * e1.y - w.y * e1.x) / le);
            const double m = Dot(Of(q), e1);
            // Besides lying near the line, the point must advance along it; a run that doubles
            // back ends here.
            if (!(off < tolerance && m > ref))
                break;
            ref = m;
            MIntBorderPoint* before = MIntBorderContour::Previous(q);
            if (before != r && contour->pointCount > 3)
                contour->RemovePoint(before);
        }
        p = q;
    }
}

// Needs data to hold the caller's values: a second call before WriteBack would save record
// pointers as payload.
void M2dContourOffset::BuildPointRecords()
{
    FreeRecords();
    // Rewinding reuses the coordinate storage of the previous run, so its records have to be gone
    // by now.
    arrays.Rewind();
    if (!m_anchor)
        m_anchor = recordPool.Allocate();
    if (!contour || !contour->head)
        return;
    M2dSinglePointOffset* tail = nullptr;
    MIntBorderPoint* p = contour->head;
    for (uint32_t i = 0; i < contour->pointCount; ++i, p = MIntBorderContour::Next(p)) {
        M2dSinglePointOffset* r = recordPool.Allocate();
        // The distance must be read here, before data is overwritten with the record below. It
        // applies to the edge leaving this point.
        r->distance = perPointDistance ? DistanceOf(p->data) : distance;
        r->savedData = p->data;
        r->source = &arrays;
        if (tail)
            tail->next = r;
        else
            records = r;
        tail = r;
        p->data = r;
    }
}

// Fills all k places with (px, py), so callers need to set only those that differ; k = 0 still
// leaves one point. If allocation fails, the record keeps its old count and arrays.
void M2dContourOffset::SetOutputPoints(M2dSinglePointOffset* r, int k, int32_t px, int32_t py)
{
    k = std::clamp(k, 1, M2dSinglePointOffset::MAX_POINTS);
    if (k > r->capacity) {
        int32_t* x = arrays.Allocate(uint32_t(k));
        int32_t* y = arrays.Allocate(uint32_t(k));
        if (!x || !y)
            return;
        r->x = x;
        r->y = y;
        r->capacity = uint8_t(k);
    }
    r->count = int8_t(k);
    for (int i = 0; i < k; ++i) {
        r->x[i] = px;
        r->y[i] = py;
    }
}

// The angle on the right-hand side of the path, from 0 to 2 PI. From (0,0) over (10,0) to (10,10),
// a left turn, it is 270 degrees; turning to (10,-10) gives 90. Folds and edges without length
// give 0.
double M2dContourOffset::VertexAngle(const MIntBorderPoint* prev, const MIntBorderPoint* p, const MIntBorderPoint* next)
{
    const V2 a = Of(p) - Of(prev), b = Of(p) - Of(next);
    const double la = Length(a), lb = Length(b);
    if ((a.x == b.x && a.y == b.y) || la == 0 || lb == 0)
        return 0;
    double theta = std::acos(std::clamp(Dot(a, b) / (la * lb), -1.0, 1.0));
    if (b.x * a.y - b.y * a.x > 0)
        theta = 2 * PI - theta;
    return theta;
}

// Writes only this point's record and reads the neighbours' coordinates and the previous distance,
// so the points can be handled in any order once all records exist. The incoming edge moves by
// dPrev, the outgoing one by d.
void M2dContourOffset::ComputePointOffset(MIntBorderPoint* at)
{
    M2dSinglePointOffset* r = RecordOf(at);
    const MIntBorderPoint* prev = MIntBorderContour::Previous(at);
    const MIntBorderPoint* next = MIntBorderContour::Next(at);
    const double d = r->distance;
    const double dPrev = RecordOf(prev)->distance;
    const Corner c(prev, at, next);
    const double eps = straightTolerance;
    const bool open = !contour->closed;
    const bool first = open && at == contour->head;
    const bool last = open && next == contour->head;

    int k = 0;
    V2 out[M2dSinglePointOffset::MAX_POINTS];
    const auto put = [&](V2 v) {
        if (k < M2dSinglePointOffset::MAX_POINTS)
            out[k++] = v;
    };
    const auto fivePointStep = [&] {
        put(c.OnIncoming(dPrev));
        put(c.ExtensionIn(dPrev));
        put(c.p);
        put(c.ExtensionOut(d));
        put(c.OnOutgoing(d));
    };

    const double theta = VertexAngle(prev, at, next);
    // A point's tag marks the edge that leaves it. This branch takes vertices with an unmarked
    // edge beside them; where both edges are marked, the ordinary cases below apply.
    if (markedOnly && (at->tag == 0 || (!first && prev->tag == 0))) {
        r->state = 1;
        const bool straight = theta >= PI - eps && theta <= PI + eps;
        if (at->tag == 0 && (first || prev->tag == 0)) {
            put(c.p);
        } else if (at->tag == 0) {
            put(straight || last ? c.OnIncoming(d) : c.FixedToOffset(d, true));
            put(c.p);
        } else {
            put(c.p);
            // The end of an open contour has no outgoing edge to move.
            if (!last)
                put(straight ? c.OnOutgoing(d) : c.FixedToOffset(d, false));
        }
    } else if (first) {
        r->state = 1;
        put(c.OnOutgoing(d));
    } else if (last) {
        r->state = 1;
        put(c.OnIncoming(dPrev));
    } else {
        // Turns the angle to the side the offset moves towards, so above PI the moved edges part
        // and below PI they run into each other. A 90 degree right turn stays 90 for d > 0 and
        // becomes 270 for d < 0.
        double t = (d < 0 || dPrev < 0) ? 2 * PI - theta : theta;
        if (t == 2 * PI && d >= 1)
            t = 0;
        const bool same = r->distance == RecordOf(prev)->distance;
        const auto arcOrElse = [&](auto&& single) {
            // A sweep of t - PI, 90 degrees for t = 270, in s segments takes s + 1 points. Below
            // two points Arc would divide by zero, so the single construction steps in.
            int n = ArcSegmentCount(t - PI, d, chordTolerance) + 1;
            n = std::min(n, int(M2dSinglePointOffset::MAX_POINTS));
            if (n < 2) {
                single();
                return;
            }
            for (int i = 0; i < n; ++i)
                put(c.Arc(i, n, d));
        };
        const auto bevel = [&] {
            // Both points start at the vertex because Bevel sets nothing when an edge has no
            // length.
            V2 b1 = c.p, b2 = c.p;
            c.Bevel(d, 2 * PI - t, ratio, b1, b2);
            put(b1);
            put(b2);
        };
        if (t > arcLimit) {
            if (!same) {
                r->state = 3;
                put(c.OnIncoming(dPrev));
                put(c.Bisector(std::fabs(d) < std::fabs(dPrev) ? d : dPrev));
                put(c.OnOutgoing(d));
            } else if (roundCorners) {
                r->state = 2;
                arcOrElse(bevel);
            } else {
                r->state = 3;
                bevel();
            }
        } else if (t > PI + eps) {
            if (!same) {
                r->state = 3;
                fivePointStep();
            } else {
                r->state = 2;
                if (roundCorners)
                    arcOrElse([&] { put(c.Miter(d)); });
                else
                    put(c.Miter(d));
            }
        } else if (t > PI - eps) {
            r->state = 1;
            if (same)
                put(c.OnOutgoing(d));
            else
                fivePointStep();
        } else if (t > concaveLimit) {
            // State 0 makes the corner a candidate for RepairConcaveCorners.
            r->state = 0;
            if (same)
                put(c.Miter(d));
            else
                fivePointStep();
        } else if (same) {
            // In so narrow a corner the miter would lie at least twice the distance away, so the
            // path goes through the original vertex instead.
            r->state = 4;
            put(c.OnIncoming(dPrev));
            put(c.p);
            put(c.OnOutgoing(d));
        } else {
            r->state = 0;
            fivePointStep();
        }
    }
    SetOutputPoints(r, k, at->x, at->y);
    // count can be smaller than k when SetOutputPoints could not get memory.
    for (int i = 0; i < k && i < r->count; ++i) {
        r->x[i] = Trunc(out[i].x);
        r->y[i] = Trunc(out[i].y);
    }
}

void M2dContourOffset::ComputePointOffsets()
{
    if (!contour || !contour->head)
        return;
    MIntBorderPoint* p = contour->head;
    for (uint32_t i = 0; i < contour->pointCount; ++i, p = MIntBorderContour::Next(p))
        ComputePointOffset(p);
}

void M2dContourOffset::MarkReversedSegments()
{
    if (!contour || !contour->head)
        return;
    const uint32_t n = contour->closed ? contour->pointCount : contour->pointCount - 1;
    MIntBorderPoint* p = contour->head;
    for (uint32_t i = 0; i < n; ++i, p = MIntBorderContour::Next(p)) {
        const MIntBorderPoint* q = MIntBorderContour::Next(p);
        M2dSinglePointOffset* rp = RecordOf(p);
        const M2dSinglePointOffset* rq = RecordOf(q);
        const V2 e = Of(q) - Of(p);
        const double le = Length(e);
        if (le == 0 || rp->count == 0 || rq->count == 0)
            continue;
        // The moved edge runs from the last output point of p to the first of q. A 10 long edge
        // between two right-angled concave corners, offset by 20, loses 20 at each end and comes
        // out 30 long the other way.
        const V2 g = V2{double(rq->x[0]), double(rq->y[0])} - V2{double(rp->x[rp->count - 1]), double(rp->y[rp->count - 1])};
        const double lg = Length(g);
        rp->reversed = lg > 0 && Dot((1 / le) * e, (1 / lg) * g) < 0;
    }
}

// Where an adjoining edge turned round, the corner's points are replaced by incoming offset,
// vertex and outgoing offset. The reversed flags are not updated, so one repair does not influence
// the next.
void M2dContourOffset::RepairConcaveCorners()
{
    if (!contour || !contour->head)
        return;
    const uint32_t n = contour->closed ? contour->pointCount : contour->pointCount - 1;
    MIntBorderPoint* p = contour->head;
    for (uint32_t i = 0; i < n; ++i, p = MIntBorderContour::Next(p)) {
        M2dSinglePointOffset* r = RecordOf(p);
        const MIntBorderPoint* prev = MIntBorderContour::Previous(p);
        if (r->state != 0 || !(r->reversed || RecordOf(prev)->reversed))
            continue;
        const Corner c(prev, p, MIntBorderContour::Next(p));
        const V2 in = c.OnIncoming(RecordOf(prev)->distance), out = c.OnOutgoing(r->distance);
        r->state = 4;
        // This presets the middle point to the vertex; only the outer two are set below.
        SetOutputPoints(r, 3, p->x, p->y);
        if (r->count == 3) {
            r->x[0] = Trunc(in.x);
            r->y[0] = Trunc(in.y);
            r->x[2] = Trunc(out.x);
            r->y[2] = Trunc(out.y);
        }
    }
}

void M2dContourOffset::WriteBack()
{
    if (!contour || !contour->head)
        return;
    // Taken before the loop because the insertions raise pointCount.
    const uint32_t n = contour->pointCount;
    MIntBorderPoint* p = contour->head;
    for (uint32_t i = 0; i < n; ++i) {
        // Fetched before inserting, since the new points come between p and its old successor, and
        // they carry no record.
        MIntBorderPoint* following = MIntBorderContour::Next(p);
        const M2dSinglePointOffset* r = RecordOf(p);
        void* const payload = r->savedData;
        if (r->count > 0) {
            p->x = r->x[0];
            p->y = r->y[0];
        }
        // From here on data no longer leads to the record, so r and payload were read first.
        p->data = payloadMode == 1 ? payload : reinterpret_cast<void*>(intptr_t(1));
        MIntBorderPoint* lastWritten = p;
        for (int j = 1; j < r->count; ++j) {
            MIntBorderPoint copy = *p;
            copy.x = r->x[j];
            copy.y = r->y[j];
            copy.data = payloadMode == 1 ? payload : nullptr;
            lastWritten = contour->InsertPointAfter(copy, lastWritten);
        }
        // Comes last so that it overrides the marks above. With three points and a payloadMode
        // other than 1, data becomes 1, null, payload; a single point gets just the payload.
        lastWritten->data = payload;
        p = following;
    }
}
