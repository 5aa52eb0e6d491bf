/*
 * Answers which triangle lies across a triangle's edge by collecting the triangles that run along
 * the edge in both directions, and stores the partner for both sides once the masks are built.
 * Points flagged STL_POINT_FAN_CHANGED make stored answers stale; they are dropped for the whole
 * mesh by Refresh or point by point as queries meet them. When an edge has several triangles,
 * FindNeighbour gives null and leaves its lists in m_query, from which the two Pick methods can
 * choose a partner.
 */
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlNeighbourCache.h"

MStlNeighbourCache::MStlNeighbourCache(MStlBase* mesh)
    : m_mesh(mesh), m_slot(&mesh->GetTracker(TrackTopology), L"Neighbour Cache")
{
}

MStlNeighbourCache::~MStlNeighbourCache()
{
    ReleaseMasks();
    m_slot.UnregisterCacheSlot();
}

void MStlNeighbourCache::Build()
{
    if (m_built)
        return;
    try {
        for (int k = 0; k < 3; ++k) {
            m_bits[k] = new MDataMaskBits<MStlTriangle>(1, 0, &m_mesh->GetMasks());
            m_partners[k] = new MDataMask<MStlTriangle, MStlTriangle*>(&m_mesh->GetMasks(), nullptr);
        }
    } catch (...) {
        // ReleaseMasks returns early unless this is set, and the masks made before the failure
        // would leak. It sets the flag back to false.
        m_built = true;
        ReleaseMasks();
        throw;
    }
    m_built = true;
    // Flags set before the build concern answers nobody stored.
    for (MStlPoint* p = m_mesh->GetPointContainer().GetHead(); p; p = p->Next())
        p->flags &= uint8_t(~STL_POINT_FAN_CHANGED);
    m_slot.Validate();
}

void MStlNeighbourCache::ReleaseMasks()
{
    if (!m_built)
        return;
    for (int k = 0; k < 3; ++k) {
        delete m_bits[k];
        delete m_partners[k];
        m_bits[k] = nullptr;
        m_partners[k] = nullptr;
    }
    m_built = false;
}

// Edge k runs from points[k] to points[(k + 1) % 3]. Its answer is dropped when both ends are
// flagged, because a change to the edge touches the fans of both. The flags are cleared after the
// sweep, as neighbouring triangles still test them.
void MStlNeighbourCache::Refresh()
{
    if (!m_built)
        return;
    constexpr uint8_t F = STL_POINT_FAN_CHANGED;
    m_mesh->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
        for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next()) {
            const bool c0 = t->points[0]->flags & F, c1 = t->points[1]->flags & F, c2 = t->points[2]->flags & F;
            if (c0 && c1)
                m_bits[0]->SetInfo(*t, 0);
            if (c2 && c0)
                m_bits[2]->SetInfo(*t, 0);
            if (c1 && c2)
                m_bits[1]->SetInfo(*t, 0);
        }
    });
    for (MStlPoint* p = m_mesh->GetPointContainer().GetHead(); p; p = p->Next())
        p->flags &= uint8_t(~F);
    m_slot.Validate();
}

void MStlNeighbourCache::RefreshPoint(MStlPoint* p)
{
    constexpr uint8_t F = STL_POINT_FAN_CHANGED;
    if (m_built && p->fan)
        for (uint32_t i = 0; i < p->fanCount; ++i) {
            MStlTriangle* t = p->fan[i];
            // Edge j leaves p and edge (j + 2) % 3 arrives at it. For j = 1 these are edge 1,
            // towards corner 2, and edge 0, coming from corner 0.
            const int j = t->CornerOf(p);
            if (j < 0)
                continue;
            if (t->points[(j + 1) % 3]->flags & F)
                m_bits[j]->SetInfo(*t, 0);
            if (t->points[(j + 2) % 3]->flags & F)
                m_bits[(j + 2) % 3]->SetInfo(*t, 0);
        }
    p->flags &= uint8_t(~F);
}

// The address in `answer` is kept for the Pick methods and GetAnswer, so the caller's variable
// must outlive their use.
MStlTriangle* MStlNeighbourCache::FindNeighbour(MStlTriangle* t, int k, MStlTriangle** answer)
{
    m_queryTriangle = t;
    m_answer = answer ? answer : &m_ownAnswer;
    if (m_built) {
        if (t->points[k]->flags & STL_POINT_FAN_CHANGED)
            RefreshPoint(t->points[k]);
        // A stored partner answers at once; an edge without one is asked again, so that
        // the ambiguity flag and the edge's triangles belong to this edge.
        if (m_bits[k]->GetInfo(*t))
            if (MStlTriangle* partner = m_partners[k]->GetInfo(*t))
                return *m_answer = partner;
    }
    std::lock_guard<std::recursive_mutex> guard(m_query.lock);
    m_query.collectBackward = true;
    MStlPoint* p = t->points[k];
    MStlPoint* q = t->points[(k + 1) % 3];
    // Asked from q to p: the partners run forward, t and its like backward.
    m_query.Collect(q, p);
    MStlTriangle* result = nullptr;
    // One triangle each way is a clear pair. One backward and none forward is an open edge; two
    // forward and one backward is ambiguous.
    if (m_query.forward.size() == 1 && m_query.backward.size() == 1) {
        result = m_query.forward[0].triangle;
        m_ambiguous = false;
    } else {
        m_ambiguous = m_query.forward.size() > 1 || m_query.backward.size() > 1;
    }
    if (m_built) {
        m_partners[k]->SetInfo(*t, result);
        m_bits[k]->SetInfo(*t, 1);
        if (result) {
            // The partner meets the edge under its own edge number, so the answer is stored there
            // too and its query finds t at once.
            const int e = m_query.forward[0].edge;
            m_partners[e]->SetInfo(*result, t);
            m_bits[e]->SetInfo(*result, 1);
        }
    }
    return *m_answer = result;
}

// Pairs the lists by place: with backward A, B and forward C, D, a query for B picks D. It needs
// the lists of the last FindNeighbour, and leaves the answer untouched when it returns true.
bool MStlNeighbourCache::PickByPosition()
{
    std::lock_guard<std::recursive_mutex> guard(m_query.lock);
    for (size_t k = 0; k < m_query.backward.size(); ++k) {
        if (m_query.backward[k].triangle != m_queryTriangle)
            continue;
        if (k < m_query.forward.size()) {
            *m_answer = m_query.forward[k].triangle;
            return false;
        }
        return true;
    }
    return true;
}

bool MStlNeighbourCache::PickBySurface()
{
    std::lock_guard<std::recursive_mutex> guard(m_query.lock);
    const MStlTriangleList* s = m_queryTriangle ? m_queryTriangle->owner : nullptr;
    // The rank of the queried triangle among the backward ones of its surface. If it is the second
    // of them, the second forward triangle of that surface is taken.
    int count = 0;
    for (const MStlEdgeRecord& r : m_query.backward) {
        if (r.triangle->owner == s)
            ++count;
        if (r.triangle == m_queryTriangle)
            break;
    }
    for (const MStlEdgeRecord& r : m_query.forward) {
        if (r.triangle->owner == s && --count == 0) {
            *m_answer = r.triangle;
            return false;
        }
    }
    return true;
}
