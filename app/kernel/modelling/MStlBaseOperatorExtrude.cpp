/*
 * Sweeps borders, contours, polylines and whole surfaces along a direction, building side walls,
 * flat end caps and, for surfaces, a moved lid. Run turns each kind of input into contours and
 * hands them to ExtrudeBorder, which makes a strip of triangles for each contour edge; caps
 * follow, and the input surfaces' own triangles move last. All steps find swept points through
 * shared per-point masks: tapered points stored by the walls take precedence over plain offsets,
 * so the walls must be built before the caps and the moved surfaces ask for them. Surfaces are
 * moved only after their borders have been read, because the walls start from the points where
 * they stood.
 */
#include "kernel/modelling/MStlBaseOperatorExtrude.h"
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include "common/MInternalUnits.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/modelling/MStlBorderFiller.h"
#include "kernel/modelling/MeshCoordinates.h"

namespace {

using V3 = MMPoint3d<double>;
constexpr double kPi = 3.141592653589793;

// Widens the integer coordinates to double before any arithmetic, so differences and cross
// products of far apart points cannot overflow.
V3 Pos(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

// The triangle across the border edge p -> q: the one running q -> p.
MStlTriangle* Across(MStlPoint* p, MStlPoint* q)
{
    MStlTriangle* t = nullptr;
    MStlPoint* third = nullptr;
    return GetEdgeTriangles(q, p, t, third, true) > 0 ? t : nullptr;
}

bool HasTriangles(const MStlSurface* s)
{
    return s && const_cast<MStlSurface*>(s)->GetTriangles().GetCount() > 0;
}

// The ears of the planar filler over a border, as mesh points in the contours' order.
std::vector<std::array<MStlPoint*, 3>> FillFlat(MStlBase* mesh, const MStlSurfaceBorder& border)
{
    // With apply off the filler only lists its triangles and the mesh stays as it is. The callers
    // map the listed points to the top or bottom first and add the triangles themselves.
    MStlBorderFiller filler;
    filler.SetMesh(mesh);
    filler.SetApply(false);
    filler.SetBorder(border);
    ExecuteHoleFiller(filler);
    std::vector<std::array<MStlPoint*, 3>> out;
    for (const auto& t : filler.GetTriangles())
        out.push_back({static_cast<MStlPoint*>(t[0].reference), static_cast<MStlPoint*>(t[1].reference),
                       static_cast<MStlPoint*>(t[2].reference)});
    return out;
}

} // namespace

// Walks the ring forward from start to end, wrapping past the last index: with 4 points, start 3
// and end 1 give points 3, 0, 1. When start equals end the two left flags decide: equal flags give
// the single point, while startLeft false and endLeft true give the full turn of n + 1 points, the
// start repeated at the end. An empty ring or an index out of range gives no points.
std::vector<std::array<int32_t, 3>> MStlExtrudePolyline::Points() const
{
    std::vector<std::array<int32_t, 3>> out;
    const size_t n = ring.size();
    if (n == 0 || start >= n || end >= n)
        return out;
    uint32_t i = start;
    // Only the first visit carries startLeft; after a step the flag is true, which is how a return
    // to the start differs from standing on it at the outset.
    bool left = startLeft;
    // Once round and back to the start at the most.
    for (size_t steps = 0; steps <= n; ++steps) {
        out.push_back(ring[i]);
        if (i == end && (end != start || left == endLeft))
            break;
        i = uint32_t((i + 1) % n);
        left = true;
    }
    return out;
}

MStlBaseOperatorExtrude::MStlBaseOperatorExtrude() = default;

MStlBaseOperatorExtrude::~MStlBaseOperatorExtrude() = default;

// The pointer is kept, not a copy, so the border must stay alive until Run has used it. The same
// holds for contours and surfaces; polylines are copied.
void MStlBaseOperatorExtrude::AddBorder(MStlSurfaceBorder* border)
{
    if (border)
        m_borders.push_back(border);
}

void MStlBaseOperatorExtrude::AddContour(MStlSurfaceBorderContour* contour)
{
    if (contour)
        m_contours.push_back(contour);
}

void MStlBaseOperatorExtrude::AddPolyline(const MStlExtrudePolyline& polyline)
{
    m_polylines.push_back(polyline);
}

void MStlBaseOperatorExtrude::AddSurface(MStlSurface* surface)
{
    if (surface)
        m_surfaces.push_back(surface);
}

// Flattens the tree: the surfaces of this level go in first, then those of each nested list, depth
// first.
void MStlBaseOperatorExtrude::AddSurfaceList(MStlFeature* list)
{
    if (!list)
        return;
    for (size_t i = 0; i < list->Surfaces().Count(); ++i)
        AddSurface(list->Surfaces().Get(i));
    for (size_t i = 0; i < list->Features().Count(); ++i)
        AddSurfaceList(list->Features().Get(i));
}

MStlPoint* MStlBaseOperatorExtrude::MapPoint(const MStlContourPoint* r) const
{
    // A point of another mesh stands for this mesh's point at its coordinates.
    MStlPoint* p = r->point;
    if (p && r->contour && r->contour->GetMesh() != m_mesh)
        return m_mesh->AddPoint(p->x, p->y, p->z);
    return p;
}

// The one place where distances become mesh units: both lengths are multiplied by m_scale, which
// Run sets first. A move of zero returns p itself, and callers rely on that identity: a wall side
// that does not move shares the contour's own points, and MoveSurfaces skips such corners.
MStlPoint* MStlBaseOperatorExtrude::Offset(MStlPoint* p, double along, const double* taper, double taperLength)
{
    if (along == 0 && (!taper || taperLength == 0 || (taper[0] == 0 && taper[1] == 0 && taper[2] == 0)))
        return p;
    V3 at = Pos(p) + V3(direction[0], direction[1], direction[2]) * (m_scale * along);
    if (taper)
        at = at + V3(taper[0], taper[1], taper[2]) * (m_scale * taperLength);
    return AddTruncatedPoint(*m_mesh, at.x, at.y, at.z);
}

// A tapered point stored by SideTopPoint wins over the plain offset, so caps and moved surfaces
// meet the slanted wall at its edge. Without a stored one the full topDistance is used, with no
// wall factor.
MStlPoint* MStlBaseOperatorExtrude::TopPoint(MStlPoint* p)
{
    if (m_topPoints)
        if (MStlPoint* cached = m_topPoints->GetInfo(*p))
            return cached;
    return Plain(m_plainTop.get(), p, topDistance);
}

MStlPoint* MStlBaseOperatorExtrude::BottomPoint(MStlPoint* p)
{
    if (m_bottomPoints)
        if (MStlPoint* cached = m_bottomPoints->GetInfo(*p))
            return cached;
    return Plain(m_plainBottom.get(), p, -bottomDistance);
}

// Null in the cache means not asked yet. A failed offset is not stored, so it is tried again at
// the next call.
MStlPoint* MStlBaseOperatorExtrude::Plain(PointMask* cache, MStlPoint* p, double along)
{
    // Every corner of a moved surface asks: the mesh's point index is searched once a point.
    if (cache)
        if (MStlPoint* known = cache->GetInfo(*p))
            return known;
    MStlPoint* q = Offset(p, along, nullptr, 0);
    if (cache && q)
        cache->SetInfo(*p, q);
    return q;
}

// Gives the sideways move for a taper of length 1, perpendicular to the extrusion direction. Where
// two walls meet it is a miter: the bisector is stretched so that each wall still shifts by
// exactly 1. For normals (1,0,0) and (0,1,0) the unit bisector is (0.707, 0.707, 0), reach is
// 0.707 and the move is (1, 1, 0). At the ends of an open contour the single wall's normal is
// used, and with no usable wall the move is zero.
void MStlBaseOperatorExtrude::TaperOffsetDirection(const MStlContourPoint* r, double out[3]) const
{
    out[0] = out[1] = out[2] = 0;
    const MStlSurfaceBorderContour* c = r->contour;
    const bool open = c && !c->IsClosed();
    const V3 d(direction[0], direction[1], direction[2]);
    const V3 p = Pos(r->point);
    // The outward normals of the walls before and after the point, where there is a wall.
    V3 e1, e2;
    bool has1 = false, has2 = false;
    // An open contour has no wall before its first point nor after its last, whatever its prev and
    // next links hold.
    if (!(open && r == c->GetFirst()) && r->prev) {
        e1 = Cross(p - Pos(r->prev->point), d);
        has1 = NormalizeVector(e1);
    }
    if (!(open && r == c->GetLast()) && r->next) {
        e2 = Cross(Pos(r->next->point) - p, d);
        has2 = NormalizeVector(e2);
    }
    V3 move;
    if (has1 && has2) {
        V3 b = e1 + e2;
        const double reach = NormalizeVector(b) ? std::max(DotProduct(b, e1), DotProduct(b, e2)) : 0.0;
        // Where the contour turns back on itself the miter has no direction: no move.
        if (reach > geo::kZeroLength)
            move = b / reach;
    } else if (has1) {
        move = e1;
    } else if (has2) {
        move = e2;
    }
    out[0] = move.x;
    out[1] = move.y;
    out[2] = move.z;
}

// Finds the top end of the wall at a contour point, at topWallFactor times the distance. A tapered
// result is stored under the mesh point, so a point met again, even in another contour, keeps the
// taper direction of its first visit and the walls stay joined. Untapered points need no entry
// here.
MStlPoint* MStlBaseOperatorExtrude::SideTopPoint(const MStlContourPoint* r)
{
    MStlPoint* p = MapPoint(r);
    if (m_topPoints)
        if (MStlPoint* cached = m_topPoints->GetInfo(*p))
            return cached;
    if (topTaperAngle == 0)
        return Offset(p, topWallFactor * topDistance, nullptr, 0);
    double taper[3];
    TaperOffsetDirection(r, taper);
    MStlPoint* q = Offset(p, topWallFactor * topDistance, taper, topTaperOffset);
    if (m_topPoints && q)
        m_topPoints->SetInfo(*p, q);
    return q;
}

// The mirror of SideTopPoint, with both lengths negated. For positive distances and angles the top
// therefore moves outward and the bottom inward, and equal angles give one straight slanted wall
// through the contour.
MStlPoint* MStlBaseOperatorExtrude::SideBottomPoint(const MStlContourPoint* r)
{
    MStlPoint* p = MapPoint(r);
    if (m_bottomPoints)
        if (MStlPoint* cached = m_bottomPoints->GetInfo(*p))
            return cached;
    if (bottomTaperAngle == 0)
        return Offset(p, -bottomWallFactor * bottomDistance, nullptr, 0);
    double taper[3];
    TaperOffsetDirection(r, taper);
    MStlPoint* q = Offset(p, -bottomWallFactor * bottomDistance, taper, -bottomTaperOffset);
    if (m_bottomPoints && q)
        m_bottomPoints->SetInfo(*p, q);
    return q;
}

void MStlBaseOperatorExtrude::Add(MStlSurface* s, MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    // A point without mesh coordinates, or two equal corners: no triangle.
    if (a && b && c && a != b && b != c && a != c)
        m_mesh->AddTriangle(a, b, c, s);
}

// Null when no side list exists or it may not hold surfaces. ExtrudeBorder carries on with the
// null, since HasTriangles and DropSideSurface both accept it.
MStlSurface* MStlBaseOperatorExtrude::NewSideSurface()
{
    if (!m_sideList || !m_sideList->MayHoldSurfaces())
        return nullptr;
    MStlSurface* s = m_sideList->NewSurface();
    s->SetName(L"Side surface");
    m_created.push_back(s);
    return s;
}

// The surface leaves m_created and its parent's list before it is deleted, so neither keeps a
// dangling pointer.
void MStlBaseOperatorExtrude::DropSideSurface(MStlSurface* s)
{
    if (!s)
        return;
    m_created.erase(std::remove(m_created.begin(), m_created.end(), s), m_created.end());
    if (MStlFeature* owner = s->GetParent())
        owner->Surfaces().Remove(s);
    delete s;
}

// True at a geometric corner, where a neighbour lies across only one of the two edges, or where
// the neighbours across them belong to different surfaces. An end point without a previous or next
// point is a break only if it is a corner.
bool MStlBaseOperatorExtrude::IsSurfaceBreak(const MStlContourPoint* r) const
{
    if (r->ComputeCorner())
        return true;
    if (!r->prev || !r->next)
        return false;
    MStlTriangle* in = Across(r->prev->point, r->point);
    MStlTriangle* out = Across(r->point, r->next->point);
    if ((in != nullptr) != (out != nullptr))
        return true;
    return in && out && SurfaceOfTriangle(in) != SurfaceOfTriangle(out);
}

// Picks a start that lies on a break, so that a smooth stretch is not cut in two merely because
// the contour happens to begin in its middle. The search begins at the second point and tests the
// first one last; a closed contour without any break, and every open contour, starts at its own
// first point.
const MStlContourPoint* MStlBaseOperatorExtrude::AlignedStart(const MStlSurfaceBorderContour& c) const
{
    const MStlContourPoint* first = c.GetFirst();
    if (!first || !c.IsClosed())
        return first;
    // The contour is walked from there; the caller's contour keeps its own first point.
    const MStlContourPoint* r = first->next;
    for (int32_t i = 0; i < c.GetCount() && r; ++i, r = r->next)
        if (IsSurfaceBreak(r))
            return r;
    return first;
}

void MStlBaseOperatorExtrude::ExtrudeBorder(MStlSurfaceBorder& border)
{
    // Where each contour is walked from and where it breaks, read before any wall makes its
    // edges mesh edges (which would change what the points say of themselves).
    struct Walk {
        const MStlContourPoint* start;
        int32_t edges;
        std::vector<char> breakAfter;
    };
    std::vector<Walk> walks;
    for (const MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
        if (c->GetCount() <= 1)
            continue;
        Walk& w = walks.emplace_back();
        w.start = AlignedStart(*c);
        w.edges = c->GetSegmentCount();
        const MStlContourPoint* r = w.start;
        // Entry i tells whether the end point of edge i is a corner, which is where the wall
        // changes to a new side surface.
        for (int32_t i = 0; i < w.edges && r && r->next; ++i, r = r->next)
            w.breakAfter.push_back(r->next->ComputeCorner() ? 1 : 0);
        // The count is cut to the edges that really have a next point, so the wall loop can follow
        // next without testing it and index breakAfter within range.
        w.edges = int32_t(w.breakAfter.size());
    }

    MStlSurface* s1 = NewSideSurface();
    // When both distances are non-zero the wall is split at the original contour, with s1 taking
    // the part below and s2 the part above. With one distance zero, that end of the wall is the
    // contour itself and a single strip is enough.
    MStlSurface* s2 = topDistance != 0 && bottomDistance != 0 ? NewSideSurface() : nullptr;
    // A surface is replaced only once it holds triangles, so consecutive breaks or a new contour
    // do not leave empty surfaces behind.
    const auto renew = [&] {
        if (HasTriangles(s1))
            s1 = NewSideSurface();
        if (HasTriangles(s2))
            s2 = NewSideSurface();
    };
    for (const Walk& w : walks) {
        renew();
        const MStlContourPoint* r = w.start;
        for (int32_t i = 0; i < w.edges; ++i, r = r->next) {
            MStlPoint* pa = MapPoint(r);
            MStlPoint* pb = MapPoint(r->next);
            MStlPoint* sta = SideTopPoint(r);
            MStlPoint* stb = SideTopPoint(r->next);
            MStlPoint* sba = SideBottomPoint(r);
            MStlPoint* sbb = SideBottomPoint(r->next);
            // Each quad is cut into two triangles that run their shared diagonal in opposite
            // directions, which keeps the winding consistent. The wall runs its upper edge along
            // the contour and its lower edge against it.
            if (s2) {
                Add(s1, sba, pb, sbb);
                Add(s1, sba, pa, pb);
                Add(s2, pa, stb, pb);
                Add(s2, pa, sta, stb);
            } else {
                Add(s1, sba, stb, sbb);
                Add(s1, sba, sta, stb);
            }
            // Bridges the gap between the wall's end, scaled by topWallFactor, and the
            // full-distance top point. With a taper TopPoint returns the wall's own point, so both
            // triangles have equal corners and Add drops them.
            if (topConnection) {
                MStlPoint* ta = TopPoint(pa);
                MStlPoint* tb = TopPoint(pb);
                Add(s1, sta, ta, stb);
                Add(s1, tb, stb, ta);
            }
            if (bottomConnection) {
                MStlPoint* ba = BottomPoint(pa);
                MStlPoint* bb = BottomPoint(pb);
                MStlSurface* s = s2 ? s2 : s1;
                Add(s, sba, ba, sbb);
                Add(s, bb, sbb, ba);
            }
            if (w.breakAfter[size_t(i)])
                renew();
        }
    }
    // A break at the very last edge has already fetched fresh surfaces that nothing was added to;
    // they are removed here.
    for (MStlSurface* s : {s1, s2})
        if (s && !HasTriangles(s))
            DropSideSurface(s);
}

// Cuts the outer borders of the input surfaces into runs that each get their own wall. Borders are
// refreshed first because they are read at once. A run ends at a surface break and at an edge
// shared by two input surfaces: for a square sheet with four corners this gives four runs of two
// points, for a smooth round border one closed run.
void MStlBaseOperatorExtrude::BuildSurfacePieces(MStlSurfaceBorder& pieces)
{
    m_mesh->UpdateSurfaceBorders(false);
    std::unordered_set<const MStlSurface*> inputs;
    for (MStlSurface* s : m_surfaces)
        if (s->GetMesh() == m_mesh)
            inputs.insert(s);
    std::vector<MStlPoint*> piece;
    bool closed = false;
    const auto finish = [&] {
        if (!piece.empty()) {
            MStlSurfaceBorderContour* c = pieces.AddContour(nullptr);
            for (MStlPoint* p : piece)
                c->AppendPoint(p);
            c->SetClosed(closed);
        }
        piece.clear();
        closed = false;
    };
    for (MStlSurface* s : m_surfaces) {
        if (!inputs.count(s))
            continue;
        for (const MStlSurfaceBorderContour* c = s->GetBorder().GetFirst(); c; c = c->next) {
            if (c->GetCount() < 2)
                continue;
            const MStlContourPoint* r = AlignedStart(*c);
            const int32_t edges = c->GetSegmentCount();
            for (int32_t i = 0; i < edges && r && r->next; ++i, r = r->next) {
                MStlPoint* a = r->point;
                MStlPoint* b = r->next->point;
                MStlTriangle* across = Across(a, b);
                if (across && inputs.count(SurfaceOfTriangle(across))) {
                    // An edge between two of the input surfaces makes no wall.
                    finish();
                } else {
                    if (piece.empty())
                        piece.push_back(a);
                    // Coming back to the run's first point closes it. The point is not appended
                    // again, since a closed contour implies its last edge.
                    if (b == piece.front())
                        closed = true;
                    else
                        piece.push_back(b);
                }
                if (IsSurfaceBreak(r->next))
                    finish();
            }
            finish();
        }
    }
}

// Caps close only the borders and contours that are themselves closed; polylines and surfaces get
// none. The contours are copied, so the caller's stay untouched.
void MStlBaseOperatorExtrude::CloseEnds()
{
    MStlSurfaceBorder ends(m_mesh);
    for (MStlSurfaceBorder* b : m_borders)
        for (const MStlSurfaceBorderContour* c = b->GetFirst(); c; c = c->next)
            if (c->IsClosed())
                ends.AddContour(nullptr)->CopyFrom(*c);
    for (const MStlSurfaceBorderContour* c : m_contours)
        if (c->IsClosed())
            ends.AddContour(nullptr)->CopyFrom(*c);
    if (ends.GetCount() == 0)
        return;
    MStlSurfaceList& root = m_mesh->GetSurfaceList();
    if (!noBottom) {
        m_bottomCap = root.NewSurface();
        m_bottomCap->SetName(L"Bottom plane");
    }
    m_topCap = root.NewSurface();
    m_topCap->SetName(L"Top plane");

    // The ends as the tapered points the walls reached.
    const auto tapered = [&](PointMask* mask, bool top) {
        // Rebuilds the ends from the points the walls stored, and falls back to the plain offset
        // for a point without an entry. The tapered outline is then filled on its own, because a
        // miter changes its shape and the fill of the original outline need not suit it.
        MStlSurfaceBorder moved(m_mesh);
        for (const MStlSurfaceBorderContour* c = ends.GetFirst(); c; c = c->next) {
            MStlSurfaceBorderContour* m = moved.AddContour(nullptr);
            const MStlContourPoint* r = c->GetFirst();
            for (int32_t i = 0; i < c->GetCount() && r; ++i, r = r->next) {
                MStlPoint* q = mask ? mask->GetInfo(*r->point) : nullptr;
                if (!q)
                    q = top ? TopPoint(r->point) : BottomPoint(r->point);
                if (q)
                    m->AppendPoint(q);
            }
        }
        return FillFlat(m_mesh, moved);
    };
    if (topTaperAngle != 0)
        for (const auto& t : tapered(m_topPoints.get(), true))
            Add(m_topCap, t[0], t[2], t[1]);
    if (bottomTaperAngle != 0 && !noBottom)
        for (const auto& t : tapered(m_bottomPoints.get(), false))
            Add(m_bottomCap, t[0], t[1], t[2]);
    if (topTaperAngle == 0 || bottomTaperAngle == 0) {
        // A bottom cap where the top one would stand is left out.
        const bool bottom = !noBottom && bottomTaperAngle == 0 && -bottomDistance != topWallFactor * topDistance;
        // Without a taper an end is a pure shift of the outline, so one fill of the original
        // contours serves both caps and only its corners are mapped.
        for (const auto& t : FillFlat(m_mesh, ends)) {
            if (bottom)
                Add(m_bottomCap, BottomPoint(t[0]), BottomPoint(t[1]), BottomPoint(t[2]));
            if (topTaperAngle == 0)
                Add(m_topCap, TopPoint(t[0]), TopPoint(t[2]), TopPoint(t[1]));
        }
    }
}

void MStlBaseOperatorExtrude::PrepareTopPoints()
{
    // The surfaces' top points enter the mesh in the point list's own order, so that each
    // search of the sorted list starts where the last one ended instead of anywhere.
    MDataMask<MStlPoint, uint8_t> seen(&m_mesh->GetMasks(), 0);
    std::vector<std::pair<MStlPoint, MStlPoint*>> moved;
    const V3 step = V3(direction[0], direction[1], direction[2]) * (m_scale * topDistance);
    for (MStlSurface* s : m_surfaces) {
        if (s->GetMesh() != m_mesh)
            continue;
        for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next())
            for (MStlPoint* p : t->points) {
                // Each point is taken once, however many triangles share it, and points with a
                // tapered position are left out because TopPoint would never ask for their plain
                // one.
                if (seen.GetInfo(*p) || (m_topPoints && m_topPoints->GetInfo(*p)))
                    continue;
                seen.SetInfo(*p, 1);
                const V3 at = Pos(p) + step;
                const double xyz[3] = {at.x, at.y, at.z};
                int32_t to[3];
                // A target outside the mesh's coordinate range gets no entry here, so TopPoint
                // falls back to Offset for that point.
                if (!TruncateToMeshCoordinates(xyz, to))
                    continue;
                // A temporary that carries coordinates for the sort comparison only; the mesh
                // point itself is made by AddPoint below.
                MStlPoint key;
                key.x = to[0];
                key.y = to[1];
                key.z = to[2];
                moved.emplace_back(key, p);
            }
    }
    const MStlPointContainer& points = m_mesh->GetPointContainer();
    std::sort(moved.begin(), moved.end(),
              [&](const auto& a, const auto& b) { return points.CompareKeys(a.first, b.first) < 0; });
    for (const auto& [key, p] : moved)
        m_plainTop->SetInfo(*p, m_mesh->AddPoint(key.x, key.y, key.z));
}

// Shifts the input surfaces to their top points by swapping triangle corners, not by changing
// coordinates, so walls and neighbours that share the old points stay where they are. With
// moveAttachedTriangles set, whatever still hangs on the old points is pulled along afterwards.
void MStlBaseOperatorExtrude::MoveSurfaces()
{
    if (topDistance != 0)
        PrepareTopPoints();
    std::vector<MStlPoint*> remembered;
    std::unordered_set<MStlPoint*> seen;
    for (MStlSurface* s : m_surfaces) {
        if (s->GetMesh() != m_mesh)
            continue;
        // The triangles are listed before any corner changes, because ReplaceCorner can remove a
        // triangle from the list being walked.
        std::vector<MStlTriangle*> triangles;
        for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next())
            triangles.push_back(t);
        for (MStlTriangle* t : triangles) {
            MStlPoint* corners[3] = {t->points[0], t->points[1], t->points[2]};
            if (moveAttachedTriangles)
                for (MStlPoint* p : corners)
                    if (seen.insert(p).second)
                        remembered.push_back(p);
            for (MStlPoint* p : corners) {
                MStlPoint* top = TopPoint(p);
                if (!top || top == p)
                    continue;
                // A triangle that already had the top point is removed, and done with.
                if (!m_mesh->ReplaceCorner(p, top, t))
                    break;
            }
        }
    }
    // Takes the first triangle of the fan again and again until none is left, as each replacement
    // shortens the fan. If the count does not drop the loop stops, which guards against running
    // forever on a corner that could not be replaced.
    for (MStlPoint* p : remembered)
        while (p->fanCount > 0) {
            const uint32_t before = p->fanCount;
            MStlPoint* top = TopPoint(p);
            if (!top || top == p)
                break;
            m_mesh->ReplaceCorner(p, top, p->fan[0]);
            if (p->fanCount >= before)
                break;
        }
}

// Resets the results of an earlier run but keeps the inputs, so calling it again extrudes the same
// inputs once more. It returns false only without a mesh.
bool MStlBaseOperatorExtrude::Run()
{
    if (!m_mesh)
        return false;
    m_created.clear();
    m_bottomCap = m_topCap = nullptr;
    m_sideList = nullptr;
    m_scale = StdBase::MInternalUnits::Get();
    // Angles are in degrees and the offset is the sideways reach at the full distance: 45 degrees
    // over a distance of 10 gives 10. The wall factor does not enter into it.
    topTaperOffset = std::tan(topTaperAngle * kPi / 180) * topDistance;
    bottomTaperOffset = std::tan(bottomTaperAngle * kPi / 180) * bottomDistance;
    if (topTaperAngle != 0)
        m_topPoints = std::make_unique<PointMask>(&m_mesh->GetMasks(), nullptr);
    if (bottomTaperAngle != 0)
        m_bottomPoints = std::make_unique<PointMask>(&m_mesh->GetMasks(), nullptr);
    m_plainTop = std::make_unique<PointMask>(&m_mesh->GetMasks(), nullptr);
    m_plainBottom = std::make_unique<PointMask>(&m_mesh->GetMasks(), nullptr);
    // Frees the masks on every way out of Run. The tapered ones must not survive, since a later
    // run with a zero angle creates none and would read the old points as its own.
    struct DropMasks {
        MStlBaseOperatorExtrude& op;
        ~DropMasks()
        {
            op.m_topPoints.reset();
            op.m_bottomPoints.reset();
            op.m_plainTop.reset();
            op.m_plainBottom.reset();
        }
    } drop{*this};

    if (!m_borders.empty() || !m_contours.empty() || !m_polylines.empty() || !m_surfaces.empty()) {
        MStlSurfaceList& root = m_mesh->GetSurfaceList();
        if (root.MayHoldFeatures()) {
            m_sideList = root.NewFeature();
            m_sideList->SetName(L"Side surface list");
        }
        // Single contours are gathered in a temporary border because ExtrudeBorder works on whole
        // borders.
        if (!m_contours.empty()) {
            MStlSurfaceBorder copies(m_mesh);
            for (const MStlSurfaceBorderContour* c : m_contours)
                copies.AddContour(nullptr)->CopyFrom(*c);
            ExtrudeBorder(copies);
        }
        for (MStlSurfaceBorder* b : m_borders)
            ExtrudeBorder(*b);
        if (!m_polylines.empty()) {
            MStlSurfaceBorder lines(m_mesh);
            for (const MStlExtrudePolyline& l : m_polylines) {
                MStlSurfaceBorderContour* c = lines.AddContour(nullptr);
                for (const auto& p : l.Points())
                    c->AppendPoint(m_mesh->AddPoint(p[0], p[1], p[2]));
                c->SetClosed(l.closed);
            }
            ExtrudeBorder(lines);
        }
        if (!m_surfaces.empty()) {
            MStlSurfaceBorder pieces(m_mesh);
            BuildSurfacePieces(pieces);
            // A surface's border runs in the same direction as its own triangles, and so does the
            // lid once it has moved up. The wall's upper edge follows the contour, so the contour
            // is reversed to make lid and wall run their common edge in opposite directions.
            pieces.ReverseContours();
            if (!noSurfaceWalls)
                ExtrudeBorder(pieces);
        }
        if (!noCaps)
            CloseEnds();
    }
    // This stands outside the input test because it does nothing without surfaces. It comes after
    // the walls, which need the surfaces' original borders and supply the tapered points used
    // here.
    MoveSurfaces();
    m_mesh->UpdateSurfaceBorders(true);
    return true;
}
