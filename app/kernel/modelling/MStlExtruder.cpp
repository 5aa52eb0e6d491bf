/*
 * Extrudes a selected region of a mesh: the region moves by an offset, walls join it to its old
 * rim, and the result replaces the original. Run fixes the order: gather the region and direction,
 * chain the rim into contours, build the moved copy and walls in a scratch mesh, make the optional
 * body, then remove the region, reattach its neighbours and copy the scratch mesh back. The steps
 * share the selection mask, the rim contours and a cache of offsets, and points pass between
 * meshes by coordinates alone.
 */
#include "kernel/modelling/MStlExtruder.h"
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/PlaneFit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/MeshCoordinates.h"
#include "stdbase/MDataMask.h"

namespace {

using V3 = MMPoint3d<double>;
// 180 / pi, which makes tiltFactor a length per degree of tilt.
constexpr double kDegreesPerRadian = 57.29577951308232;

V3 Pos(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

V3 NormalOf(const MStlTriangle* t)
{
    return {double(t->normal[0]), double(t->normal[1]), double(t->normal[2])};
}

MStlPoint* Copy(MStlBase& into, const MStlPoint* p)
{
    return p ? into.AddPoint(p->x, p->y, p->z) : nullptr;
}

} // namespace

MStlExtruder::MStlExtruder() = default;

MStlExtruder::~MStlExtruder() = default;

bool MStlExtruder::IsSelected(const MStlTriangle* t) const
{
    return m_selection && m_selection->GetInfo(*t) != 0;
}

// Fills a list for walking the region and a one-bit mask for testing single triangles. A surface
// of another mesh leaves both empty.
void MStlExtruder::CollectSelection()
{
    m_selected.clear();
    m_selection = std::make_unique<MDataMaskBits<MStlTriangle>>(1, 0, &mesh->GetMasks());
    const auto take = [&](MStlTriangle* t) {
        m_selection->SetInfo(*t, 1);
        m_selected.push_back(t);
    };
    if (selectionSource == 0) {
        IStlMarkTriangles& marking = mesh->GetMarking();
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            if (marking.IsMarked(t))
                take(t);
        });
    } else if (selectionSource == 1 && sourceSurface && sourceSurface->GetMesh() == mesh) {
        for (MStlTriangle* t = sourceSurface->GetTriangles().GetHead(); t; t = t->Next())
            take(t);
    }
}

void MStlExtruder::BuildSelectionBorder()
{
    // The rim: the sides of selected triangles that no selected triangle runs back along,
    // chained into loops in the selected triangles' own direction.
    m_border.clear();
    // A list per start point, because several rim sides leave a point where parts of the rim
    // touch.
    std::unordered_map<MStlPoint*, std::vector<MStlPoint*>> leaving;
    std::vector<std::pair<MStlPoint*, MStlPoint*>> sides;
    for (MStlTriangle* t : m_selected)
        for (int k = 0; k < 3; ++k) {
            MStlPoint* a = t->points[k];
            MStlPoint* b = t->points[(k + 1) % 3];
            bool inner = false;
            // A neighbour with matching winding runs the shared edge from b to a, so finding such
            // a selected triangle in b's fan makes the edge an inner one.
            for (uint32_t f = 0; f < b->fanCount && !inner; ++f) {
                const MStlTriangle* u = b->fan[f];
                const int j = u->CornerOf(b);
                inner = u != t && IsSelected(u) && u->points[(j + 1) % 3] == a;
            }
            if (!inner) {
                leaving[a].push_back(b);
                sides.emplace_back(a, b);
            }
        }
    for (const auto& [from, to] : sides) {
        std::vector<MStlPoint*>& out = leaving[from];
        auto first = std::find(out.begin(), out.end(), to);
        if (first == out.end())
            continue; // already chained
        // A side is erased as it is chained, so none lands in two contours and the walk must end.
        out.erase(first);
        Contour& c = m_border.emplace_back();
        m_open.push_back(false);
        c.push_back({from, nullptr, nullptr});
        MStlPoint* at = to;
        while (at != from) {
            c.push_back({at, nullptr, nullptr});
            std::vector<MStlPoint*>& next = leaving[at];
            if (next.empty()) {
                // An open chain: the selection's rim is not manifold here, and nothing joins
                // its last point back to its first.
                m_open.back() = true;
                break;
            }
            MStlPoint* step = next.front();
            next.erase(next.begin());
            at = step;
        }
    }
    ComputeOffsetPoints();
    ChooseSidePoints();
}

// Only selected triangles contribute, so the surroundings of the rim do not bend the direction.
void MStlExtruder::PointDirection(const MStlPoint* p, double out[3]) const
{
    V3 sum;
    for (uint32_t f = 0; f < p->fanCount; ++f)
        if (IsSelected(p->fan[f]))
            sum = sum + NormalOf(p->fan[f]);
    NormalizeVector(sum);
    out[0] = sum.x;
    out[1] = sum.y;
    out[2] = sum.z;
}

// Cached per point, so that the rim, the moved triangles and the walls use identical coordinates.
const MStlExtruder::Offset& MStlExtruder::OffsetOf(MStlPoint* p)
{
    const auto found = m_offsets.find(p);
    if (found != m_offsets.end())
        return found->second;
    Offset& o = m_offsets[p];
    const V3 at = Pos(p);
    V3 moved;
    if (directionMode == 3) {
        moved = V3(at.x, at.y, double(targetHeight));
    } else if (directionMode == 2 || directionMode == 4) {
        double own[3];
        PointDirection(p, own);
        const V3 n(own[0], own[1], own[2]);
        double along = distance;
        // With distance 2, tiltFactor 0.1 and n.z 0.5 the tilt is 60 degrees and the step 2 + 6 =
        // 8. The min keeps a value rounded above 1 from turning acos into NaN.
        if (directionMode == 4)
            along += std::acos(std::min(1.0, std::fabs(n.z))) * kDegreesPerRadian * tiltFactor;
        moved = at + n * along;
    } else {
        moved = at + V3(direction[0], direction[1], direction[2]) * double(distance);
    }
    const double xyz[3] = {moved.x, moved.y, moved.z};
    o.valid = TruncateToMeshCoordinates(xyz, o.at);
    return o;
}

// These points go into the mesh itself, because MergeSidePoints hangs neighbouring triangles on
// them. A point without a valid offset gets null, which the later steps skip.
void MStlExtruder::ComputeOffsetPoints()
{
    for (Contour& c : m_border)
        for (MTriplePoint& v : c) {
            const Offset& o = OffsetOf(v.border);
            v.offset = o.valid ? mesh->AddPoint(o.at[0], o.at[1], o.at[2]) : nullptr;
        }
}

// The argument must be an element of m_border itself; a copy counts as closed.
bool MStlExtruder::IsOpen(const Contour& c) const
{
    // Asked once per rim point: the contour's place in the vector is its index.
    if (m_border.empty() || &c < m_border.data() || &c >= m_border.data() + m_border.size())
        return false;
    const size_t k = size_t(&c - m_border.data());
    return k < m_open.size() && m_open[k];
}

// True when the rim point stays in place and a wall starts there, false when the neighbouring
// triangles follow it to the offset point.
bool MStlExtruder::NeedsWall(const Contour& c, size_t i)
{
    const size_t n = c.size();
    // The ends of an open chain have one rim edge only.
    const bool open = IsOpen(c);
    const bool hasBefore = !open || i > 0, hasAfter = !open || i + 1 < n;
    MStlPoint* P = c[i].border;
    MStlPoint* Q = c[(i + n - 1) % n].border;
    MStlPoint* N = c[(i + 1) % n].border;
    double nd[3] = {direction[0], direction[1], direction[2]};
    if (directionMode == 2 || directionMode == 4)
        PointDirection(P, nd);
    const V3 pointDirection(nd[0], nd[1], nd[2]);
    MStlEdgeQuery query;
    // Whether the rim edge a -> b asks for a wall; `before` tells the edge ending at P.
    const auto counts = [&](MStlPoint* a, MStlPoint* b, bool before) {
        query.Collect(a, b);
        const auto& along = query.Edges(0);
        const auto& against = query.Edges(1);
        if (along.size() != 1 || against.size() != 1)
            return false;
        if (directionMode == 3) {
            // A wall is wanted when the neighbour's far corner and the edge's start lie on the
            // same side of the target height. With height 10 and start 4, a corner at 2 gives (-8)
            // * (-6) = 48, a wall; a corner at 12 gives 2 * (-6) = -12, none.
            const double h = targetHeight;
            const double start = before ? Q->z : P->z;
            return (double(against[0].third->z) - h) * (start - h) > 0;
        }
        const V3 m1 = NormalOf(along[0].triangle), m2 = NormalOf(against[0].triangle);
        // Only the sign matters. On a box top m1 is (0,0,1), the side's m2 is (1,0,0) and the edge
        // runs along +y, as their cross product does: with an upward direction, raising the top
        // gives a positive value and pushing it down a negative one.
        const double value = DotProduct(m1, pointDirection) * DotProduct(Cross(m1, m2), Pos(b) - Pos(a)) * distance;
        return before ? value > 0 : value >= 0;
    };
    // An end of an open chain lacks one edge, so outside mode 3, where both must agree, it never
    // gets a wall.
    const bool in = hasBefore && counts(Q, P, true), out = hasAfter && counts(P, N, false);
    return directionMode == 3 ? (in || out) : (in && out);
}

void MStlExtruder::ChooseSidePoints()
{
    for (Contour& c : m_border) {
        // Side and offset points coincide here, so the walls have no height and the neighbours
        // stretch to the moved rim.
        if (sideMode == 0) {
            for (MTriplePoint& v : c)
                v.side = v.offset;
            continue;
        }
        if (sideMode != 2) {
            for (MTriplePoint& v : c)
                v.side = v.border;
            continue;
        }
        std::vector<char> wall(c.size());
        size_t walls = 0;
        for (size_t i = 0; i < c.size(); ++i)
            walls += (wall[i] = NeedsWall(c, i) ? 1 : 0);
        // A rim that nearly agrees everywhere is treated as one.
        const double most = 0.9 * double(c.size());
        for (size_t i = 0; i < c.size(); ++i) {
            // With 20 points the limit is 18: 19 walls turn the whole rim into walls, while 18
            // leave each point its own result.
            const bool w = double(walls) > most ? true : double(c.size() - walls) > most ? false : wall[i] != 0;
            c[i].side = w ? c[i].border : c[i].offset;
        }
    }
}

// Each point enters the fit once, however many triangles share it. The summed triangle normals
// then decide the sign, so the direction points to the side the region faces.
void MStlExtruder::FitDirection()
{
    V3 sum;
    MMPlaneFit fit;
    std::unordered_set<const MStlPoint*> counted;
    for (MStlTriangle* t : m_selected) {
        sum = sum + NormalOf(t);
        for (const MStlPoint* p : t->points)
            if (counted.insert(p).second)
                fit.AddPoint(p->x, p->y, p->z);
    }
    fit.ComputePlane();
    V3 n = fit.normal;
    if (DotProduct(n, sum) < 0)
        n = -n;
    direction[0] = n.x;
    direction[1] = n.y;
    direction[2] = n.z;
}

void MStlExtruder::CopyOffsetTriangles(MStlBase& work)
{
    for (MStlTriangle* t : m_selected) {
        MStlPoint* corners[3];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const Offset& o = OffsetOf(t->points[k]);
            valid = valid && o.valid;
            corners[k] = o.valid ? work.AddPoint(o.at[0], o.at[1], o.at[2]) : nullptr;
        }
        if (!valid)
            continue;
        if (MStlTriangle* made = work.AddTriangle(corners[0], corners[1], corners[2]))
            made->CopyAttributesFrom(t, false, true);
    }
}

void MStlExtruder::BuildSideWalls(MStlBase& work)
{
    for (const Contour& c : m_border) {
        // A closed contour of n points has n edges, the last leading back to the first; an open
        // one has n - 1. The test for empty keeps the unsigned size from wrapping.
        const size_t edges = IsOpen(c) ? c.size() - (c.empty() ? 0 : 1) : c.size();
        for (size_t i = 0; i < edges; ++i) {
            const MTriplePoint& v = c[i];
            const MTriplePoint& w = c[(i + 1) % c.size()];
            MStlPoint* a = Copy(work, v.side);
            MStlPoint* b = Copy(work, w.side);
            MStlPoint* cc = Copy(work, v.offset);
            MStlPoint* d = Copy(work, w.offset);
            if (!a || !b || !cc || !d)
                continue;
            // Two triangles fill the strip between the rim edge and its moved copy. They run from
            // d to cc, against the moved region's own edge, so the windings agree.
            work.AddTriangle(a, b, cc);
            work.AddTriangle(cc, b, d);
        }
    }
}

bool MStlExtruder::OffsetGoesBack() const
{
    if (directionMode != 3)
        return distance < 0;
    // To a height: down when the region lies above it on the whole.
    double below = 0.0;
    // With target 5 and corners at 8, 9 and 4 the sum is -3 - 4 + 1 = -6, so the offset goes down.
    for (const MStlTriangle* t : m_selected)
        for (const MStlPoint* p : t->points)
            below += double(targetHeight) - double(p->z);
    return below < 0.0;
}

// Reads the original region, so it must run before Run removes those triangles.
void MStlExtruder::MakeBody(MStlBase& work)
{
    const std::wstring name = bodyMesh->GetName();
    bodyMesh->CopyFrom(work);
    bodyMesh->SetName(name.c_str());
    // The region closes the body from the other side than its offset copy: turned round, so
    // that the body's triangles agree along every edge.
    for (MStlTriangle* t : m_selected)
        bodyMesh->AddTriangle(Copy(*bodyMesh, t->points[1]), Copy(*bodyMesh, t->points[0]), Copy(*bodyMesh, t->points[2]));
    // With a backward offset the moved copy lies behind the region and the assembled triangles
    // face inwards, so the body is turned over.
    if (OffsetGoesBack())
        bodyMesh->InvertNormals();
    bodyMesh->Update(0xFFFF);
}

// Runs after the region is removed, so the triangles left in a border point's fan are its
// unselected neighbours.
void MStlExtruder::MergeSidePoints()
{
    for (const Contour& c : m_border)
        for (const MTriplePoint& v : c) {
            if (!v.side || v.side == v.border)
                continue;
            while (v.border->fanCount > 0) {
                const uint32_t before = v.border->fanCount;
                mesh->ReplaceCorner(v.border, v.side, v.border->fan[0]);
                // The loop takes entry 0 each time and relies on the fan shrinking; if it does
                // not, stopping here prevents an endless loop.
                if (v.border->fanCount >= before)
                    break;
            }
        }
}

// The result gets a new surface only if a source surface is set and the mesh's list may hold
// surfaces; otherwise the triangles are added with a null surface.
void MStlExtruder::CopyBack(MStlBase& work)
{
    MStlSurface* target = nullptr;
    if (sourceSurface && mesh->GetSurfaceList().MayHoldSurfaces())
        target = mesh->GetSurfaceList().NewSurface();
    work.ForEachTriangle([&](MStlTriangle* t) {
        MStlTriangle* made = mesh->AddTriangle(Copy(*mesh, t->points[0]), Copy(*mesh, t->points[1]),
                                               Copy(*mesh, t->points[2]), target);
        if (made)
            made->CopyAttributesFrom(t, false, true);
    });
    mesh->RemoveUnusedPointsAndUpdate(true);
}

bool MStlExtruder::Run()
{
    if (!mesh)
        return true;
    m_offsets.clear();
    m_border.clear();
    m_open.clear();
    MStlBase work;
    CollectSelection();
    if (directionMode == 1)
        FitDirection();
    V3 d(direction[0], direction[1], direction[2]);
    // Unit length makes distance a true length: direction (0,0,5) with distance 2 moves points by
    // 2, not 10.
    if (NormalizeVector(d)) {
        direction[0] = d.x;
        direction[1] = d.y;
        direction[2] = d.z;
    }
    if (directionMode == 3) {
        direction[0] = direction[1] = 0;
        direction[2] = 1;
    }
    BuildSelectionBorder();
    CopyOffsetTriangles(work);
    BuildSideWalls(work);
    if (bodyMesh)
        MakeBody(work);
    // The moved copy, the walls and the body all read these triangles, so removal has to wait
    // until here. The list is emptied next because its pointers are no longer usable.
    for (MStlTriangle* t : m_selected)
        mesh->RemoveTriangle(t);
    m_selected.clear();
    m_selection.reset();
    MergeSidePoints();
    CopyBack(work);
    return true;
}
