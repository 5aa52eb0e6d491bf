/*
 * Finds triangles with a zero normal, removes each together with the zero-area triangles connected
 * to it, and sews up the hole. Run visits the surfaces in passes; for each seed, RemoveRegion lets
 * the base class grow over neighbours that CanTake admits, and TriangleTaken deletes them as they
 * are taken. What is left is a border in the inherited contours, which CloseBorder shortens point
 * by point, splitting outside triangles where needed. Code that deletes a triangle calls
 * ProtectNext first, because m_next may point at it.
 */
#include "kernel/mesh/regions/MStlZeroAreaRemover.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

namespace {

using Point = MStlBorderPoint;
using Contour = MStlBorderContour;

// Splits can only make new zero-area triangles from points that coincide; a few passes
// catch those, and the bound keeps a hostile mesh from holding the removal forever.
constexpr int MAX_PASSES = 8;

inline MStlPoint* At(const Point* p) { return p->data.point; }

// The result is scaled by the length of d, so only signs and relative sizes count. With 32-bit
// coordinates a product can outgrow 64 bits, hence the 128-bit sum.
__int128 Dot(const int64_t d[3], const MStlPoint* from, const MStlPoint* to)
{
    return __int128(d[0]) * (int64_t(to->x) - from->x) + __int128(d[1]) * (int64_t(to->y) - from->y) +
           __int128(d[2]) * (int64_t(to->z) - from->z);
}

int Sign(__int128 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
__int128 Abs(__int128 v) { return v < 0 ? -v : v; }

MStlSurface* SurfaceOf(const MStlTriangle* t)
{
    return t->owner ? dynamic_cast<MStlSurface*>(t->owner->GetItem()) : nullptr;
}

} // namespace

MZeroTriangleRemover::MZeroTriangleRemover(MStlBase* mesh)
{
    m_mesh = mesh;
}

MZeroTriangleRemover::~MZeroTriangleRemover() = default;

bool MZeroTriangleRemover::CanTake(MStlTriangle* t)
{
    return HasZeroNormal(t) && MStlGrowBorder::CanTake(t);
}

// The base must see the triangle while it still exists. The seed stays until the growth is over,
// when RemoveRegion deletes it.
void MZeroTriangleRemover::TriangleTaken(MStlTriangle* t)
{
    MStlGrowBorder::TriangleTaken(t);
    if (t == m_seed)
        return;
    ProtectNext(t);
    m_mesh->RemoveTriangle(t);
    ++m_removed;
}

// A null position moves on to the head of the next surface that has triangles; null comes back
// once the surfaces are used up.
MStlTriangle* MZeroTriangleRemover::Settle(MStlTriangle* t)
{
    while (!t && m_surface < m_surfaces.size())
        t = m_surfaces[m_surface++]->GetTriangles().GetHead();
    return t;
}

void MZeroTriangleRemover::ProtectNext(const MStlTriangle* t)
{
    if (t && t == m_next)
        m_next = Settle(t->Next());
}

void MZeroTriangleRemover::Run()
{
    m_removed = m_splits = 0;
    if (!m_mesh)
        return;
    const uint32_t zero = m_mesh->CalculateAllNormals();
    if (zero == 0)
        return;
    MStlFansForWalk fans(m_mesh);
    ClearGrowState(*this, true);
    for (int pass = 0; pass < MAX_PASSES; ++pass) {
        m_madeZeroArea = false;
        m_surfaces.clear();
        m_mesh->GetSurfaceList().VisitSurfaces([this](MStlSurface* s) { m_surfaces.push_back(s); });
        m_surface = 0;
        m_next = Settle(nullptr);
        while (MStlTriangle* t = m_next) {
            m_next = Settle(t->Next());
            if (HasZeroNormal(t))
                RemoveRegion(t);
        }
        if (!m_madeZeroArea)
            break;
    }
    m_next = nullptr;
    m_surfaces.clear();
    DeleteAllContours();
    ClearGrowState(*this, true);
}

void MZeroTriangleRemover::RemoveRegion(MStlTriangle* seed)
{
    m_seed = seed;
    const MStlPoint* a = seed->points[0];
    const MStlPoint* b = seed->points[1];
    m_direction[0] = int64_t(b->x) - a->x;
    m_direction[1] = int64_t(b->y) - a->y;
    m_direction[2] = int64_t(b->z) - a->z;
    Start(seed);
    MStlGrowBorder::Run();
    ProtectNext(seed);
    m_mesh->RemoveTriangle(seed);
    ++m_removed;
    m_seed = nullptr;
    CloseBorder();
}

// For a fan triangle (A, B, C) with P at B, k is 1, so the edge has to come from A and the third
// corner is C. Two matches leave the neighbour ambiguous and give null, as does none.
MStlTriangle* MZeroTriangleRemover::FindTriangleOnBorderEdge(const MStlBorderPoint* p, MStlPoint*& third) const
{
    third = nullptr;
    MStlPoint* at = At(p);
    MStlPoint* from = At(Contour::Next(p));
    if (!at || !from || !at->fan)
        return nullptr;
    MStlTriangle* found = nullptr;
    MStlPoint* corner = nullptr;
    for (uint32_t i = 0; i < at->fanCount; ++i) {
        MStlTriangle* t = at->fan[i];
        const int k = t ? t->CornerOf(at) : -1;
        if (k < 0 || t->points[(k + 2) % 3] != from)
            continue;
        if (found)
            return nullptr;
        found = t;
        corner = t->points[(k + 1) % 3];
    }
    third = corner;
    return found;
}

// Both replacements go in before the old triangle comes out, so a failed second add is undone by
// removing the first, and the attributes are still there to copy.
bool MZeroTriangleRemover::SplitTriangleAtBorder(MStlPoint* const first[3], MStlPoint* const second[3],
                                                 MStlTriangle* replaced)
{
    MStlSurface* surface = SurfaceOf(replaced);
    MStlTriangle* one = m_mesh->AddTriangle(first[0], first[1], first[2], surface);
    if (!one)
        return false;
    MStlTriangle* two = m_mesh->AddTriangle(second[0], second[1], second[2], surface);
    if (!two) {
        ProtectNext(one);
        m_mesh->RemoveTriangle(one);
        return false;
    }
    for (MStlTriangle* t : {one, two}) {
        CopyDerivedTriangleAttributes(replaced, t);
        NotifyTriangleDerived(m_mesh, t, replaced);
        // Asks Run for another pass, because the walk may already be past the new triangle's
        // place.
        if (HasZeroNormal(t))
            m_madeZeroArea = true;
    }
    ProtectNext(replaced);
    m_mesh->RemoveTriangle(replaced);
    ++m_splits;
    return true;
}

void MZeroTriangleRemover::CloseBorder()
{
    Contour* c = head;
    Point* current = c ? c->head : nullptr;
    Point* start = current;
    while (c) {
        // With two points left, the border edges run between the same two points in opposite
        // directions: the slit is closed and the contour can go.
        if (c->pointCount <= 2 || !current) {
            Point* x = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, x = Contour::Next(x))
                PointLeft(At(x));
            UnlinkContour(c);
            delete c;
            c = head;
            current = start = c ? c->head : nullptr;
            continue;
        }
        Point* previous = Contour::Previous(current);
        Point* next = Contour::Next(current);
        const __int128 t = Dot(m_direction, At(previous), At(current));
        const __int128 u = Dot(m_direction, At(current), At(next));
        // Equal strict signs mean the border runs straight on here. A whole lap back to start
        // without a turn ends the walk.
        if (Sign(t) * Sign(u) > 0) {
            Point* n = next;
            if (n == c->head) {
                c = c->next ? c->next : head;
                n = c->head;
            }
            current = n;
            if (current == start)
                break; // no turning point left: the slit stays as it is
            continue;
        }
        MStlPoint* pc = At(current);
        MStlPoint* pp = At(previous);
        MStlPoint* pn = At(next);
        // At a turn the shorter edge lies along the longer one, whose outside triangle is split at
        // the shorter edge's far end. With direction (1,0,0) and previous, current, next at x = 0,
        // 10, 4, t is 10 and u is -6, so (pc, pp, y) becomes (pc, pn, y) and (pn, pp, y). Equal
        // lengths need no split.
        if (Abs(u) > Abs(t)) {
            MStlPoint* x = nullptr;
            if (MStlTriangle* outside = FindTriangleOnBorderEdge(current, x)) {
                MStlPoint* const first[3] = {pp, pc, x};
                MStlPoint* const second[3] = {pn, pp, x};
                SplitTriangleAtBorder(first, second, outside);
            }
        } else if (Abs(u) < Abs(t)) {
            MStlPoint* y = nullptr;
            if (MStlTriangle* outside = FindTriangleOnBorderEdge(previous, y)) {
                MStlPoint* const first[3] = {pn, pp, y};
                MStlPoint* const second[3] = {pc, pn, y};
                SplitTriangleAtBorder(first, second, outside);
            }
        }
        PointLeft(pc);
        current->data.flags[0] |= STL_BORDER_POINT_REMOVED;
        c->RemovePoint(current);
        // Dropping a point changes the turns at its neighbours, so the lap starts afresh.
        current = start = next;
    }
    // Whatever could not be closed leaves the border, and its points their counters.
    for (Contour* x = head; x; x = x->next) {
        Point* p = x->head;
        for (uint32_t i = 0; i < x->pointCount; ++i, p = Contour::Next(p))
            PointLeft(At(p));
    }
    DeleteAllContours();
}
