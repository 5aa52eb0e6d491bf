/*
 * Takes points out of a triangle mesh one at a time and fills the hole each leaves with fewer
 * triangles. Run sets the tolerances, makes a point reducer and walks the point list. For each
 * candidate it calls Collect, IsFeasible and Triangulate, which only read the mesh geometry, and
 * calls Apply, which edits it, once all three have agreed. The steps pass their results on through
 * the reducer's members (class, split points, chains), so they must run in that order for the same
 * point. The points' state bytes carry what happened earlier in the pass.
 */
#include "kernel/boolean/operator/MStlDataReducer.h"

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "common/progress/IStatusCallback.h"
#include "kernel/geometry/predicates/SegmentCrossing.h"
#include "kernel/geometry/shapes/PlaneFit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"

namespace {

using I128 = __int128;

// Values of a point's state byte. Run sets them back to untouched before and after the pass, so
// they mean something only while it runs.
enum : uint8_t { POINT_UNTOUCHED = 0, POINT_CHANGED = 1, POINT_REMOVED = 2 };

double NormalDot(const MStlTriangle* t, const double n[3])
{
    return double(t->normal[0]) * n[0] + double(t->normal[1]) * n[1] + double(t->normal[2]) * n[2];
}

// The turn at b coming from c and going to a: below 2 one way, 2 straight, above 2 the
// other way; 0 when an edge has no length.
double TurnMeasure(int64_t au, int64_t av, int64_t bu, int64_t bv, int64_t cu, int64_t cv)
{
    // With c = (0,0) and b = (1,0), going on to a = (1,-1) gives cross 1 and cosine 0, so 1; going
    // to (1,1) gives cross -1, so 3; going straight on to (2,0) gives 2. Turning right back to
    // (0,0) gives 0, the same value as an edge without length.
    const int64_t ux = au - bu, uy = av - bv, vx = bu - cu, vy = bv - cv;
    if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0))
        return 0;
    const double cosine = (double(ux) * double(vx) + double(uy) * double(vy)) /
                          (std::hypot(double(ux), double(uy)) * std::hypot(double(vx), double(vy)));
    // The side of the turn is decided in 128-bit integers, because a product of two 64-bit
    // differences can pass 64 bits and a rounded double could give a nearly straight turn the
    // wrong sign.
    const I128 cross = I128(ux) * vy - I128(uy) * vx;
    return cross >= 0 ? 1 + cosine : 3 - cosine;
}

bool UnitNormalOf(const MStlPoint* a, const MStlPoint* b, const MStlPoint* c, double n[3])
{
    // One operand is turned into double before the subtraction, so that far apart integer
    // coordinates cannot overflow.
    const double ux = double(b->x) - a->x, uy = double(b->y) - a->y, uz = double(b->z) - a->z;
    const double vx = double(c->x) - a->x, vy = double(c->y) - a->y, vz = double(c->z) - a->z;
    n[0] = uy * vz - uz * vy;
    n[1] = uz * vx - ux * vz;
    n[2] = ux * vy - uy * vx;
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Corners on one line or on one spot have no normal. Written this way round, the test also
    // turns away a NaN length.
    if (!(l > 0))
        return false;
    n[0] /= l, n[1] /= l, n[2] /= l;
    return true;
}

} // namespace

// ---- the point reducer ----

MPointReducer::MPointReducer(MStlBase* mesh, int32_t distance, double cosAngle, bool reduceBorderPoints)
    : m_mesh(mesh), m_distance(distance), m_cosAngle(cosAngle), m_reduceBorderPoints(reduceBorderPoints)
{
}

bool MPointReducer::IsFeatureEdge(const MStlTriangle* t1, const MStlTriangle* t2) const
{
    // A surface owns its own triangle list, so different lists are different surfaces.
    if (t1->owner != t2->owner)
        return true;
    const double n[3] = {t2->normal[0], t2->normal[1], t2->normal[2]};
    // The cosine falls as the angle grows, so a dot product below the limit means a sharper edge:
    // with a limit of 60 degrees m_cosAngle is 0.5, and normals 90 degrees apart give 0.
    return NormalDot(t1, n) < m_cosAngle;
}

// Walks from the first fan triangle across shared edges, forwards until the fan closes or breaks
// off, then backwards if it did not close. The feature edges met around the point decide the
// class, and the removable classes also get their chains filled in for the later steps.
bool MPointReducer::Collect(MStlPoint* p)
{
    m_point = p;
    m_class = CLASS_NONE;
    m_chainCount = 0;
    m_fan.clear();
    m_ring.clear();
    m_closed = false;
    if (!p || p->fanCount == 0)
        return false;
    MStlTriangle* first = p->fan[0];
    const int i = first->CornerOf(p);
    // The first triangle is taken as (p, r0, r1) in its own corner order, so the whole ring runs
    // in the orientation of the fan's triangles. The new triangles inherit it.
    m_fan.push_back(first);
    m_ring.push_back(first->points[(i + 1) % 3]);
    m_ring.push_back(first->points[(i + 2) % 3]);
    // Kept per thread so that its buffers are reused from point to point.
    thread_local MStlEdgeQuery query;
    // No walk can hold more triangles than the point's fan. The bound ends a walk that runs into a
    // loop without coming back to the first triangle.
    const size_t limit = p->fanCount;
    // Onwards: the triangle running p to the last ring point.
    while (m_fan.size() <= limit) {
        query.collectBackward = true;
        query.Collect(p, m_ring.back());
        // The walk crosses an edge only where exactly one triangle runs each way. A border edge,
        // or one shared by more triangles, ends it.
        if (query.Edges(0).size() != 1 || query.Edges(1).size() != 1)
            break;
        // Edges(0) runs from p to the ring point.
        MStlTriangle* next = query.Edges(0)[0].triangle;
        MStlPoint* third = query.Edges(0)[0].third;
        if (next == first) {
            m_closed = true;
            break;
        }
        m_fan.push_back(next);
        m_ring.push_back(third);
    }
    if (m_closed)
        m_ring.pop_back(); // the first ring point again
    else {
        // Backwards from the first triangle: the triangle running the first ring point to p.
        std::vector<MStlTriangle*> before;
        std::vector<MStlPoint*> ringBefore;
        MStlPoint* r = m_ring.front();
        while (m_fan.size() + before.size() <= limit) {
            query.collectBackward = true;
            query.Collect(p, r);
            if (query.Edges(0).size() != 1 || query.Edges(1).size() != 1)
                break;
            MStlTriangle* previous = query.Edges(1)[0].triangle;
            MStlPoint* third = query.Edges(1)[0].third;
            before.push_back(previous);
            ringBefore.push_back(third);
            r = third;
        }
        // The backward walk found its triangles last to first, so they go in front in reverse and
        // the fan and ring stay in one running order.
        m_fan.insert(m_fan.begin(), before.rbegin(), before.rend());
        m_ring.insert(m_ring.begin(), ringBefore.rbegin(), ringBefore.rend());
    }

    // A fan that is not one sheet around the point (the walk missed some of its
    // triangles) is never thinned: removing the point would tear the rest.
    const size_t k = m_fan.size();
    if (k != limit) {
        m_class = CLASS_CREASE;
        return true;
    }
    if (m_closed) {
        int features = 0;
        size_t at[2] = {0, 0};
        for (size_t j = 0; j < k; ++j) {
            // Compares the two triangles on either side of the edge from the point to ring[j]; for
            // j = 0 that is the last triangle and the first.
            if (!IsFeatureEdge(m_fan[j], m_fan[(j + k - 1) % k]))
                continue;
            // Tested before the index is stored, so a third feature edge ends the search and at[]
            // never takes more than two entries.
            if (features == 2) {
                m_class = CLASS_CORNER;
                return true;
            }
            at[features++] = j;
        }
        if (features == 0) {
            m_class = CLASS_FLAT;
            Chain& c = m_chains[0];
            c.fan.assign(m_fan.begin(), m_fan.end());
            c.ring.assign(m_ring.begin(), m_ring.end());
            m_chainCount = 1;
        } else if (features == 1) {
            // The feature line ends at this point, so removing it would shorten the line.
            m_class = CLASS_CREASE;
        } else {
            m_class = CLASS_LINE;
            m_split[0] = m_ring[at[0]];
            m_split[1] = m_ring[at[1]];
            // From one split point to the other, each way round.
            for (int side = 0; side < 2; ++side) {
                Chain& c = m_chains[side];
                c.fan.clear();
                c.ring.clear();
                // With k = 6 and splits at 1 and 4, side 0 gets fan 1, 2, 3 and ring 1, 2, 3, 4,
                // and side 1 gets fan 4, 5, 0 and ring 4, 5, 0, 1. The closing edges run 4 to 1
                // and 1 to 4, so the refilled sides meet along one new edge in opposite
                // directions.
                const size_t from = at[side], to = at[1 - side];
                for (size_t j = from; j != to; j = (j + 1) % k) {
                    c.fan.push_back(m_fan[j]);
                    c.ring.push_back(m_ring[j]);
                }
                c.ring.push_back(m_ring[to]);
            }
            m_chainCount = 2;
        }
        return true;
    }
    // An open fan has no edge between its last and first triangle, so the comparison starts at 1
    // and does not wrap.
    for (size_t j = 1; j < k; ++j)
        if (IsFeatureEdge(m_fan[j], m_fan[j - 1])) {
            m_class = CLASS_CREASE;
            return true;
        }
    m_class = CLASS_BORDER;
    m_split[0] = m_ring.front();
    m_split[1] = m_ring.back();
    Chain& c = m_chains[0];
    c.fan.assign(m_fan.begin(), m_fan.end());
    c.ring.assign(m_ring.begin(), m_ring.end());
    m_chainCount = 1;
    return true;
}

// Fits a plane through the point and its ring and requires them all to lie within m_distance of
// it. It also leaves the projection and the plane in the chain, and TriangulateChain depends on
// both.
bool MPointReducer::ChainIsFlat(Chain& chain)
{
    if (chain.ring.empty())
        return true;
    chain.projection.SetFromTriangleNormal(chain.fan.front());
    for (const MStlTriangle* t : chain.fan)
        if (!chain.projection.FacesDirection(t))
            return false; // the fan folds over
    // Around the point, so that the moments keep their precision far from the origin.
    const MStlPoint* p = m_point;
    MMPlaneFit fit;
    fit.AddPoint(0, 0, 0);
    for (const MStlPoint* q : chain.ring)
        fit.AddPoint(double(q->x) - p->x, double(q->y) - p->y, double(q->z) - p->z);
    fit.ComputePlane();
    double n[3] = {fit.normal.x, fit.normal.y, fit.normal.z};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(l > 0))
        return false;
    double d = fit.offset / l;
    for (double& c : n)
        c /= l;
    // A fitted normal may point to either side. It is turned to the fan's side, offset included,
    // because TriangulateChain measures the new triangles' normals against it.
    if (NormalDot(chain.fan.front(), n) < 0) {
        for (double& c : n)
            c = -c;
        d = -d;
    }
    chain.plane[0] = n[0], chain.plane[1] = n[1], chain.plane[2] = n[2], chain.plane[3] = d;
    // The point is the origin of these coordinates, so the offset alone is its own distance from
    // the plane.
    if (std::fabs(d) > m_distance)
        return false;
    for (const MStlPoint* q : chain.ring) {
        const double e = n[0] * (double(q->x) - p->x) + n[1] * (double(q->y) - p->y) + n[2] * (double(q->z) - p->z) + d;
        if (std::fabs(e) > m_distance)
            return false;
    }
    return true;
}

// The cheap refusals by class come first, then the straightness of the line for points with split
// points, then the plane of each chain. It reads what Collect left, so Collect must have returned
// true for the point.
bool MPointReducer::IsFeasible()
{
    if (m_class == CLASS_NONE || m_class == CLASS_CREASE || m_class == CLASS_CORNER)
        return false;
    if (m_class == CLASS_BORDER && !m_reduceBorderPoints)
        return false;
    if (m_class == CLASS_BORDER || m_class == CLASS_LINE) {
        // The point lies on the straight line through the split points.
        const MStlPoint* a = m_split[0];
        const MStlPoint* b = m_split[1];
        const double wx = double(m_point->x) - a->x, wy = double(m_point->y) - a->y, wz = double(m_point->z) - a->z;
        const double lx = double(b->x) - a->x, ly = double(b->y) - a->y, lz = double(b->z) - a->z;
        const double ll = lx * lx + ly * ly + lz * lz;
        // Foot of the point on the line: for a = (0,0,0), b = (10,0,0) and the point at (4,3,0), t
        // is 40 / 100 = 0.4 and 3 is left over as the distance. Split points on one spot give t =
        // 0, hence the distance to that spot.
        const double t = ll > 0 ? (wx * lx + wy * ly + wz * lz) / ll : 0.0;
        const double ox = wx - t * lx, oy = wy - t * ly, oz = wz - t * lz;
        if (std::sqrt(ox * ox + oy * oy + oz * oz) > m_distance)
            return false;
    }
    for (int i = 0; i < m_chainCount; ++i)
        if (!ChainIsFlat(m_chains[i]))
            return false;
    return true;
}

void MPointReducer::EarClip(const std::vector<int64_t>& u, const std::vector<int64_t>& v, std::vector<int32_t>& out)
{
    out.clear();
    const int32_t n0 = int32_t(u.size());
    if (n0 < 3)
        return;
    // The remaining ring is a linked list over the positions. Cutting an ear only relinks its
    // neighbours, so the indices written to out stay valid.
    std::vector<int32_t> next(static_cast<size_t>(n0)), prev(static_cast<size_t>(n0));
    for (int32_t i = 0; i < n0; ++i) {
        next[size_t(i)] = (i + 1) % n0;
        prev[size_t(i)] = (i + n0 - 1) % n0;
    }
    auto m = [&](int32_t a, int32_t b, int32_t c) {
        return TurnMeasure(u[size_t(a)], v[size_t(a)], u[size_t(b)], v[size_t(b)], u[size_t(c)], v[size_t(c)]);
    };
    auto same = [&](int32_t a, int32_t b) { return u[size_t(a)] == u[size_t(b)] && v[size_t(a)] == v[size_t(b)]; };
    int32_t head = 0, count = n0;
    int64_t attempt = 0;
    // Each cut takes one point off and writes one triple. After 4 * count failed attempts neither
    // the turn nor the other tests can refuse, so the loop ends even for a ring that crosses
    // itself.
    while (count > 2) {
        const int32_t h = head, e = next[size_t(h)], k = next[size_t(e)];
        bool clip = count == 3;
        if (!clip) {
            const double c = m(k, e, h);
            // An edge without length, or a ring doubling back on itself, is cut at once. Its
            // triangle is flat in the projection, and TriangulateChain checks the real corners
            // afterwards.
            if (c == 0) {
                clip = true;
            } else {
                // With 5 points left, straight ears are refused for the first 5 attempts, crossing
                // diagonals for 10, blunter neighbours for 15 and outward turns for 20.
                bool flag = c <= 2 || attempt >= 4 * int64_t(count);
                if (flag && attempt < 3 * int64_t(count)) {
                    const int32_t ph = prev[size_t(h)], nk = next[size_t(k)];
                    // The turns at h and k are compared before and after the diagonal h to k
                    // replaces the ear's two edges. A result of 0 marks an edge without length or
                    // a reversal and refuses the ear.
                    const double hBefore = m(e, h, ph), hAfter = m(k, h, ph);
                    const double kBefore = m(nk, k, e), kAfter = m(nk, k, h);
                    flag = hAfter < hBefore && kAfter < kBefore && hAfter != 0 && kAfter != 0;
                }
                if (flag && attempt < 2 * int64_t(count)) {
                    int32_t r = k;
                    do {
                        const int32_t s = next[size_t(r)];
                        // Points are compared by coordinates and not by index, so edges meeting
                        // the diagonal at a different ring point on the same spot are passed over
                        // too.
                        const bool touches = same(r, h) || same(r, k) || same(s, h) || same(s, k);
                        // Segments sharing an end are passed over above, so the helper's
                        // end-to-end exception never applies here.
                        if (!touches && SegmentsCross<I128>(u[size_t(h)], v[size_t(h)], u[size_t(k)], v[size_t(k)],
                                                            u[size_t(r)], v[size_t(r)], u[size_t(s)], v[size_t(s)])) {
                            flag = false;
                            break;
                        }
                        r = s;
                    } while (r != k);
                }
                clip = flag && (attempt >= count || c != 2);
            }
        }
        if (clip) {
            out.push_back(h);
            out.push_back(e);
            out.push_back(k);
            next[size_t(h)] = k;
            prev[size_t(k)] = h;
            --count;
            // The head stays at h, which is still in the ring, and the attempts start again
            // because their limits are multiples of the new count.
            attempt = 0;
        } else {
            head = next[size_t(head)];
            ++attempt;
        }
    }
}

// Projects the ring with the projection chosen in ChainIsFlat, cuts it into ears and checks each
// triangle in space. A ring of two points gives no triangles and succeeds. On false the mesh is
// still untouched.
bool MPointReducer::TriangulateChain(Chain& chain)
{
    const size_t n = chain.ring.size();
    chain.triangles.clear();
    chain.u.resize(n);
    chain.v.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Project works in place on the coordinates, so each point gets a fresh copy.
        MDominantAxisProjection q = chain.projection;
        q.x = chain.ring[i]->x, q.y = chain.ring[i]->y, q.z = chain.ring[i]->z;
        q.Project();
        chain.u[i] = int64_t(q.x);
        chain.v[i] = int64_t(q.y);
    }
    EarClip(chain.u, chain.v, m_ears);
    for (size_t i = 0; i + 2 < m_ears.size(); i += 3) {
        MStlPoint* a = chain.ring[size_t(m_ears[i])];
        MStlPoint* b = chain.ring[size_t(m_ears[i + 1])];
        MStlPoint* c = chain.ring[size_t(m_ears[i + 2])];
        double normal[3];
        if (!UnitNormalOf(a, b, c, normal))
            return false;
        const double dot = normal[0] * chain.plane[0] + normal[1] * chain.plane[1] + normal[2] * chain.plane[2];
        if (dot < m_cosAngle)
            return false;
        chain.triangles.push_back(a);
        chain.triangles.push_back(b);
        chain.triangles.push_back(c);
    }
    return true;
}

bool MPointReducer::Triangulate()
{
    for (int i = 0; i < m_chainCount; ++i)
        if (!TriangulateChain(m_chains[i]))
            return false;
    return true;
}

// Call it only after Triangulate returned true: the old fan is removed here with no way back.
void MPointReducer::Apply()
{
    for (int i = 0; i < m_chainCount; ++i) {
        Chain& chain = m_chains[i];
        // Read before the fan is removed. Each side of a feature line takes the surface of its own
        // fan, so the new triangles stay on the right surface.
        MStlSurface* surface = SurfaceOfTriangle(chain.fan.back());
        for (MStlTriangle* t : chain.fan)
            m_mesh->RemoveTriangle(t);
        m_point->state = POINT_REMOVED;
        for (size_t j = 0; j + 2 < chain.triangles.size(); j += 3) {
            MStlPoint* a = chain.triangles[j];
            MStlPoint* b = chain.triangles[j + 1];
            MStlPoint* c = chain.triangles[j + 2];
            // Run passes over points marked this way for the rest of the pass when
            // skipChangedPoints is set.
            a->state = b->state = c->state = POINT_CHANGED;
            // The same corners the other way round: the two cancel.
            MStlTriangle* opposite = nullptr;
            for (uint32_t f = 0; f < c->fanCount && !opposite; ++f) {
                MStlTriangle* t = c->fan[f];
                const int ic = t->CornerOf(c);
                if (t->points[(ic + 1) % 3] == b && t->points[(ic + 2) % 3] == a)
                    opposite = t;
            }
            if (opposite)
                m_mesh->RemoveTriangle(opposite);
            else
                m_mesh->AddTriangle(a, b, c, surface);
        }
    }
}

// ---- the data reducer ----

std::unique_ptr<MPointReducer> MStlDataReducer::CreatePointReducer()
{
    // One cosine serves as the limit for feature edges and for the tilt of new triangles; the
    // clamped angles of 0 to 60 degrees give 1 down to 0.5.
    return std::make_unique<MPointReducer>(mesh, distanceTolerance, std::cos(angleTolerance * 3.141592653589793 / 180),
                                           reduceBorderPoints);
}

std::unique_ptr<MPointReducer> MSupportStlReducer::CreatePointReducer()
{
    return std::make_unique<MSupportStlPointReducer>(mesh, distanceTolerance,
                                                     std::cos(angleTolerance * 3.141592653589793 / 180));
}

void MSupportStlReducer::RunForSupport(MStlBase* target)
{
    Run(target, int32_t(StdBase::MInternalUnits::Get() / 1000), 1.0);
}

void MStlDataReducer::Run(MStlBase* target, int32_t distance, double angleDegrees)
{
    removedPoints = 0;
    mesh = target;
    if (!mesh)
        return;
    const int32_t maxDistance = int32_t(100 * StdBase::MInternalUnits::Get());
    distanceTolerance = std::clamp(distance, int32_t(0), maxDistance);
    // A NaN would pass through clamp, and no comparison with its cosine would then hold, so no
    // edge would count as a feature. It becomes 0, the strictest angle.
    angleTolerance = std::isnan(angleDegrees) ? 0.0 : std::clamp(angleDegrees, 0.0, 60.0);
    // Must follow the clamping, since the reducer copies the tolerances when it is made.
    std::unique_ptr<MPointReducer> reducer = CreatePointReducer();
    MStlScratchClaim claim(mesh, MStlScratch::PointByte, "point reducer", this);

    MStlPointContainer& points = mesh->GetPointContainer();
    const int32_t count = points.GetCount();
    IStatusCallback::STATUS_BEGIN(0, double(count), L"");
    for (MStlPoint* p = points.GetHead(); p; p = p->Next())
        p->state = POINT_UNTOUCHED;
    uint32_t pending = 0;
    for (MStlPoint* p = points.GetHead(); p; p = p->Next()) {
        if (++pending == 256) {
            IStatusCallback::STATUS_INC(double(pending));
            pending = 0;
        }
        // A point whose triangles have gone has an empty fan. The skip comes after the counting,
        // so the progress still adds up to the number of points.
        if ((skipChangedPoints && p->state == POINT_CHANGED) || p->fanCount == 0)
            continue;
        if (reducer->Collect(p) && reducer->IsFeasible() && reducer->Triangulate()) {
            reducer->Apply();
            ++removedPoints;
        }
    }
    if (pending)
        IStatusCallback::STATUS_INC(double(pending));
    for (MStlPoint* p = points.GetHead(); p; p = p->Next())
        p->state = POINT_UNTOUCHED;
    // Left until the walk is over: the loop still reads Next() from a point that Apply has just
    // emptied.
    mesh->RemoveUnusedPointsAndUpdate(false);
    IStatusCallback::STATUS_END();
}
