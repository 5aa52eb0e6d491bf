#include "kernel/modelling/MStlBaseOperator3DTransform2.h"
#include <algorithm>
#include <cmath>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

namespace {

using Position = MMPoint3d<double>;

Position Of(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

double Distance(const Position& a, const Position& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// An image a mesh point can stand on.
bool Placeable(const Position& p)
{
    int32_t v = 0;
    return RoundToInt32(p.x, v) && RoundToInt32(p.y, v) && RoundToInt32(p.z, v) && std::fabs(p.x) < 2147483647.0 &&
           std::fabs(p.y) < 2147483647.0 && std::fabs(p.z) < 2147483647.0;
}

// Every triangle with both points as corners.
template <class F>
void ForEachOnEdge(const MStlPoint* a, const MStlPoint* b, F&& f)
{
    for (uint32_t i = 0; i < a->fanCount; ++i) {
        MStlTriangle* t = a->fan[i];
        if (t->CornerOf(b) >= 0)
            f(t);
    }
}

// The edge of t (corner k to corner k + 1) between a and b, -1 for none.
int EdgeOf(const MStlTriangle* t, const MStlPoint* a, const MStlPoint* b)
{
    for (int k = 0; k < 3; ++k) {
        const MStlPoint *p = t->points[k], *q = t->points[(k + 1) % 3];
        if ((p == a && q == b) || (p == b && q == a))
            return k;
    }
    return -1;
}

// The point AddPoint makes of the middle of a and b, by the same rounding.
bool MidpointCoordinates(const MStlPoint* a, const MStlPoint* b, int32_t out[3])
{
    const double m[3] = {(double(a->x) + b->x) / 2, (double(a->y) + b->y) / 2, (double(a->z) + b->z) / 2};
    for (int i = 0; i < 3; ++i)
        if (!RoundToInt32(m[i], out[i]))
            return false;
    return true;
}

} // namespace

MStlBaseOperator3DTransform2::MStlBaseOperator3DTransform2(IPointTransformation* mapping, MStlBase* mesh)
    : m_mapping(mapping), m_mesh(mesh)
{
}

MStlBaseOperator3DTransform2::~MStlBaseOperator3DTransform2() = default;

int MStlBaseOperator3DTransform2::SplitPattern(int code, int added[3][3], int kept[3])
{
    enum { P, Q, R, PQ, QR, RP };
    struct Row {
        int count;
        int added[3][3];
        int kept[3];
    };
    static const Row rows[8] = {
        {0, {}, {P, Q, R}},
        {1, {{P, PQ, R}}, {PQ, Q, R}},
        {1, {{P, Q, QR}}, {P, QR, R}},
        {2, {{PQ, Q, QR}, {PQ, QR, R}}, {P, PQ, R}},
        {1, {{Q, R, RP}}, {P, Q, RP}},
        {2, {{PQ, R, RP}, {PQ, RP, P}}, {PQ, Q, R}},
        {2, {{QR, R, RP}, {RP, P, QR}}, {P, Q, QR}},
        {3, {{PQ, Q, QR}, {QR, R, RP}, {PQ, QR, RP}}, {P, PQ, RP}},
    };
    const Row& row = rows[code & 7];
    for (int i = 0; i < 3; ++i) {
        kept[i] = row.kept[i];
        for (int k = 0; k < 3; ++k)
            added[i][k] = i < row.count ? row.added[i][k] : 0;
    }
    return row.count;
}

MStlBaseOperator3DTransform2::Position MStlBaseOperator3DTransform2::MapPoint(const MStlPoint* p)
{
    const double in[3] = {double(p->x), double(p->y), double(p->z)};
    double out[3] = {0, 0, 0};
    m_mapping->Map(out, in);
    return {out[0], out[1], out[2]};
}

double MStlBaseOperator3DTransform2::EdgeDeviation(const MStlPoint* a, const MStlPoint* b)
{
    const Position m = (Of(a) + Of(b)) / 2.0;
    const double in[3] = {m.x, m.y, m.z};
    double out[3] = {0, 0, 0};
    m_mapping->Map(out, in);
    const Position chord = (m_newPosition->GetInfo(*a) + m_newPosition->GetInfo(*b)) / 2.0;
    return Distance({out[0], out[1], out[2]}, chord);
}

double MStlBaseOperator3DTransform2::TriangleDeviation(const MStlTriangle* t)
{
    const Position a = Of(t->points[0]), b = Of(t->points[1]), c = Of(t->points[2]);
    const double in[3] = {a.x / 3 + b.x / 3 + c.x / 3, a.y / 3 + b.y / 3 + c.y / 3, a.z / 3 + b.z / 3 + c.z / 3};
    double out[3] = {0, 0, 0};
    m_mapping->Map(out, in);
    const Position na = m_newPosition->GetInfo(*t->points[0]), nb = m_newPosition->GetInfo(*t->points[1]),
                   nc = m_newPosition->GetInfo(*t->points[2]);
    const Position centre{na.x / 3 + nb.x / 3 + nc.x / 3, na.y / 3 + nb.y / 3 + nc.y / 3, na.z / 3 + nb.z / 3 + nc.z / 3};
    return Distance({out[0], out[1], out[2]}, centre);
}

bool MStlBaseOperator3DTransform2::HasShortEdge(MStlTriangle* t)
{
    char& known = m_shortEdge->GetInfo(*t);
    if (known == 2) {
        known = 0;
        const double limit = m_minimumEdgeLength * m_minimumEdgeLength;
        double longest = 0;
        for (int k = 0; k < 3; ++k) {
            const Position d = Of(t->points[(k + 1) % 3]) - Of(t->points[k]);
            const double squared = d.x * d.x + d.y * d.y + d.z * d.z;
            longest = std::max(longest, squared);
            if (squared < limit)
                known = 1;
        }
        // A sliver thinner than the minimum counts alike: its long edges would otherwise be
        // halved toward it pass after pass until rounding folds the pieces over.
        const Position u = Of(t->points[1]) - Of(t->points[0]), v = Of(t->points[2]) - Of(t->points[0]);
        const Position n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const double twiceArea = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (longest > 0 && twiceArea * twiceArea < limit * longest)
            known = 1;
    }
    return known == 1;
}

void MStlBaseOperator3DTransform2::RecordBorderEdges()
{
    m_borderEdges.clear();
    m_mesh->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
        for (MStlSurfaceBorderContour* c = s->GetBorder().GetFirst(); c; c = c->next) {
            MStlContourPoint* r = c->GetFirst();
            for (int i = 0; i < c->GetSegmentCount(); ++i, r = r->next) {
                MStlPoint *a = r->point, *b = r->next->point;
                bool onTriangle = false;
                if (a && b && a != b)
                    ForEachOnEdge(a, b, [&](MStlTriangle*) { onTriangle = true; });
                if (onTriangle)
                    m_borderEdges.emplace(std::make_pair(a, b), nullptr);
            }
        }
    });
}

void MStlBaseOperator3DTransform2::SplitBorderEdge(MStlPoint* a, MStlPoint* b, MStlPoint* m)
{
    for (const auto& [from, to] : {std::make_pair(a, b), std::make_pair(b, a)}) {
        const auto it = m_borderEdges.find({from, to});
        if (it == m_borderEdges.end() || it->second)
            continue;
        it->second = m;
        m_borderEdges.emplace(std::make_pair(from, m), nullptr);
        m_borderEdges.emplace(std::make_pair(m, to), nullptr);
    }
}

void MStlBaseOperator3DTransform2::BorderChain(MStlPoint* a, MStlPoint* b, std::vector<Position>& out)
{
    const auto it = m_borderEdges.find({a, b});
    if (it == m_borderEdges.end() || !it->second)
        return;
    MStlPoint* m = it->second;
    BorderChain(a, m, out);
    out.push_back(m_newPosition->GetInfo(*m));
    BorderChain(m, b, out);
}

void MStlBaseOperator3DTransform2::SplitUnrecorded(const int32_t a[3], const int32_t b[3], const Position& na,
                                                   const Position& nb, std::vector<Position>& out, int depth)
{
    const Position pa{double(a[0]), double(a[1]), double(a[2])}, pb{double(b[0]), double(b[1]), double(b[2])};
    if (depth >= kMaxPasses || Distance(pa, pb) < m_minimumEdgeLength)
        return;
    const Position half = (pa + pb) / 2.0;
    double in[3] = {half.x, half.y, half.z}, image[3] = {0, 0, 0};
    m_mapping->Map(image, in);
    if (Distance({image[0], image[1], image[2]}, (na + nb) / 2.0) <= m_chordTolerance)
        return;
    int32_t m[3];
    for (int i = 0; i < 3; ++i)
        m[i] = int32_t((int64_t(a[i]) + b[i]) / 2);
    if ((m[0] == a[0] && m[1] == a[1] && m[2] == a[2]) || (m[0] == b[0] && m[1] == b[1] && m[2] == b[2]))
        return;
    in[0] = m[0], in[1] = m[1], in[2] = m[2];
    m_mapping->Map(image, in);
    const Position nm{image[0], image[1], image[2]};
    if (!Placeable(nm))
        return;
    SplitUnrecorded(a, m, na, nm, out, depth + 1);
    out.push_back(nm);
    SplitUnrecorded(m, b, nm, nb, out, depth + 1);
}

bool MStlBaseOperator3DTransform2::CanSplitEdge(const MStlPoint* a, const MStlPoint* b)
{
    // No triangle on the edge may have an edge below the minimum length; the midpoint must
    // not round onto a corner of one (an end, or the apex of a flat triangle, which would
    // leave it with two equal corners), and its image must be a place a point can take.
    int32_t m[3];
    if (!MidpointCoordinates(a, b, m))
        return false;
    auto at = [&m](const MStlPoint* p) { return p->x == m[0] && p->y == m[1] && p->z == m[2]; };
    bool can = true;
    ForEachOnEdge(a, b, [&](MStlTriangle* u) {
        can = can && !HasShortEdge(u) && !at(u->points[0]) && !at(u->points[1]) && !at(u->points[2]);
    });
    if (!can)
        return false;
    const double in[3] = {double(m[0]), double(m[1]), double(m[2])};
    double out[3] = {0, 0, 0};
    m_mapping->Map(out, in);
    return Placeable({out[0], out[1], out[2]});
}

bool MStlBaseOperator3DTransform2::Refine()
{
    m_split = std::make_unique<MDataMask<MStlTriangle, char>>(&m_mesh->GetMasks(), char(0));
    struct Entry {
        MStlTriangle* t;
        MStlSurface* surface;
    };
    // Unsettled triangles only: a settled one is never looked at again, so a pass costs what
    // is left to refine, not the whole mesh.
    std::vector<Entry> open;
    m_mesh->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
        for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next())
            open.push_back({t, s});
    });
    std::vector<Entry> marked, touched;
    m_passes = 0;
    for (int pass = 0; pass < kMaxPasses && !open.empty(); ++pass) {
        marked.clear();
        for (const Entry& e : open) {
            MStlTriangle* t = e.t;
            bool split = false, stuck = false;
            for (int k = 0; k < 3; ++k) {
                MStlPoint *a = t->points[k], *b = t->points[(k + 1) % 3];
                if (EdgeDeviation(a, b) > m_chordTolerance) {
                    split = true;
                    // Splitting the other edges would leave this one in a piece again, ever
                    // thinner, without bringing it closer to the image.
                    stuck = stuck || !CanSplitEdge(a, b);
                }
            }
            if (!stuck && (split || TriangleDeviation(t) > m_chordTolerance)) {
                m_split->GetInfo(*t) = 7;
                marked.push_back(e);
            }
        }
        // Conformity: a neighbour of a split edge splits it too.
        touched = marked;
        for (const Entry& e : marked)
            for (int k = 0; k < 3; ++k) {
                MStlPoint *a = e.t->points[k], *b = e.t->points[(k + 1) % 3];
                ForEachOnEdge(a, b, [&](MStlTriangle* u) {
                    char& code = m_split->GetInfo(*u);
                    if (code == 7)
                        return;
                    if (code == 0) {
                        auto* owner = u->owner ? dynamic_cast<MStlSurface*>(u->owner->GetItem()) : nullptr;
                        touched.push_back({u, owner});
                    }
                    code = char(code | (1 << EdgeOf(u, a, b)));
                });
            }
        // Every triangle on an edge decides alike whether it splits.
        for (const Entry& e : touched) {
            char& code = m_split->GetInfo(*e.t);
            for (int k = 0; k < 3; ++k)
                if ((code & (1 << k)) && !CanSplitEdge(e.t->points[k], e.t->points[(k + 1) % 3]))
                    code = char(code & ~(1 << k));
        }
        // The splits, in the order the pass found the triangles.
        std::vector<Entry> next;
        size_t added = 0;
        for (const Entry& e : touched) {
            MStlTriangle* t = e.t;
            const int code = m_split->GetInfo(*t);
            m_split->GetInfo(*t) = 0;
            if (code == 0) {
                // Held back on every edge: nothing here changes until a neighbour's split
                // reaches it through conformity.
                continue;
            }
            MStlPoint* corner[6] = {t->points[0], t->points[1], t->points[2], nullptr, nullptr, nullptr};
            for (int k = 0; k < 3; ++k) {
                if (!(code & (1 << k)))
                    continue;
                MStlPoint *a = corner[k], *b = corner[(k + 1) % 3];
                const double mid[3] = {(double(a->x) + b->x) / 2, (double(a->y) + b->y) / 2, (double(a->z) + b->z) / 2};
                MStlPoint* m = m_mesh->AddPoint(mid, false);
                m_newPosition->GetInfo(*m) = MapPoint(m);
                corner[3 + k] = m;
                SplitBorderEdge(a, b, m);
            }
            int pieces[3][3], kept[3];
            const int count = SplitPattern(code, pieces, kept);
            for (int i = 0; i < count; ++i)
                if (MStlTriangle* n = m_mesh->AddTriangle(corner[pieces[i][0]], corner[pieces[i][1]], corner[pieces[i][2]],
                                                          e.surface)) {
                    ++added;
                    next.push_back({n, e.surface});
                }
            for (int k = 0; k < 3; ++k)
                if (kept[k] != k)
                    m_mesh->ReplaceCorner(corner[k], corner[kept[k]], t);
            m_shortEdge->GetInfo(*t) = 2;
            next.push_back(e);
        }
        if (added == 0)
            break;
        ++m_passes;
        // Triangles still open that the pass neither split nor settled do not exist: each
        // unsettled one was marked, so `next` is the whole of what is left.
        open.swap(next);
    }
    m_split.reset();
    return true;
}

bool MStlBaseOperator3DTransform2::Run()
{
    if (!m_mesh || !m_mapping)
        return false;
    // A tolerance of 0 or a minimum edge below one unit splits every triangle pass after
    // pass until memory runs out; NaN would refine nothing and report success.
    if (!std::isfinite(m_chordTolerance) || !(m_chordTolerance > 0) || !std::isfinite(m_minimumEdgeLength) ||
        !(m_minimumEdgeLength >= 1))
        return false;
    MStlFansForWalk fans(m_mesh);
    m_newPosition = std::make_unique<MDataMask<MStlPoint, Position>>(&m_mesh->GetMasks(), Position());
    m_shortEdge = std::make_unique<MDataMask<MStlTriangle, char>>(&m_mesh->GetMasks(), char(2));
    MStlPointContainer& points = m_mesh->GetPointContainer();
    for (MStlPoint* p = points.GetHead(); p; p = p->Next()) {
        const Position image = MapPoint(p);
        // A point of the mesh whose image no point can take: nothing is changed.
        if (p->fanCount != 0 && !Placeable(image)) {
            m_newPosition.reset();
            m_shortEdge.reset();
            return false;
        }
        m_newPosition->GetInfo(*p) = image;
    }
    m_mesh->UpdateSurfaceBorders(false);
    RecordBorderEdges();
    Refine();

    // The borders as images, taken while the points still stand where they were.
    struct Snapshot {
        MStlSurface* surface;
        bool closed;
        std::vector<Position> positions;
    };
    std::vector<Snapshot> borders;
    m_mesh->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
        for (MStlSurfaceBorderContour* c = s->GetBorder().GetFirst(); c; c = c->next) {
            Snapshot shot{s, c->IsClosed(), {}};
            std::vector<MStlPoint*> ring;
            MStlContourPoint* r = c->GetFirst();
            for (int i = 0; i < c->GetCount(); ++i, r = r->next)
                if (r->point)
                    ring.push_back(r->point);
            for (size_t i = 0; i < ring.size(); ++i) {
                shot.positions.push_back(m_newPosition->GetInfo(*ring[i]));
                if (!shot.closed && i + 1 == ring.size())
                    break;
                MStlPoint *a = ring[i], *b = ring[(i + 1) % ring.size()];
                if (m_borderEdges.count({a, b})) {
                    BorderChain(a, b, shot.positions);
                } else {
                    const int32_t pa[3] = {a->x, a->y, a->z}, pb[3] = {b->x, b->y, b->z};
                    SplitUnrecorded(pa, pb, m_newPosition->GetInfo(*a), m_newPosition->GetInfo(*b), shot.positions, 0);
                }
            }
            borders.push_back(std::move(shot));
        }
        s->GetBorder().Clear();
    });

    // Every used point to its image; points that land on one integer position merge.
    for (MStlPoint* p = points.GetHead(); p; p = p->Next()) {
        if (p->fanCount == 0)
            continue;
        const Position& image = m_newPosition->GetInfo(*p);
        RoundToInt32(image.x, p->x);
        RoundToInt32(image.y, p->y);
        RoundToInt32(image.z, p->z);
    }
    m_newPosition.reset();
    m_shortEdge.reset();
    m_mesh->PointsMoved();
    m_mesh->MergeCoincidentPoints();

    for (const Snapshot& shot : borders) {
        MStlSurfaceBorderContour* c = shot.surface->GetBorder().AddContour();
        MStlPoint* previous = nullptr;
        for (const Position& p : shot.positions) {
            const double xyz[3] = {p.x, p.y, p.z};
            MStlPoint* q = m_mesh->AddPoint(xyz, false);
            // Points merged by the move stand once.
            if (q && q != previous && !(shot.closed && c->GetFirst() && q == c->GetFirst()->point))
                c->AppendPoint(q);
            previous = q;
        }
        c->SetClosed(shot.closed);
    }
    m_borderEdges.clear();
    m_mesh->Update(0x10 | 0x01);
    return true;
}
