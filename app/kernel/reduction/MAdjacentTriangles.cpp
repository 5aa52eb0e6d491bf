#include "kernel/reduction/MAdjacentTriangles.h"

#include <algorithm>

#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleListOrder.h"
#include "kernel/mesh/elements/MStlTriangleList.h"
#include "kernel/mesh/features/MStlFeature.h"

namespace {

// The triangle that runs t's edge k the other way, found in the fan of the edge's end with
// fewer triangles; the first such in that fan's order.
MStlTriangle* FindOppositeTriangle(const MStlTriangle* t, int k)
{
    MStlPoint* a = t->points[k];
    MStlPoint* b = t->points[(k + 1) % 3];
    int ia = k, ib = (k + 1) % 3;
    if (b->fanCount < a->fanCount) {
        std::swap(a, b);
        std::swap(ia, ib);
    }
    const int d = ((ia - ib) % 3 + 3) % 3;
    for (uint32_t f = 0; f < a->fanCount; ++f) {
        MStlTriangle* u = a->fan[f];
        if (u == t)
            continue;
        const int c = u->CornerOf(a);
        if (c >= 0 && u->points[(c + d) % 3] == b)
            return u;
    }
    return nullptr;
}

bool InFeatureOf(const MStlTriangle* t, const MStlBase* mesh)
{
    const MStlTriangleList* list = t->owner;
    return list && list->GetItem() && list->GetItem()->GetMesh() == mesh;
}

} // namespace

MAdjacentTrianglesCalculatorCached::MAdjacentTrianglesCalculatorCached(MStlBase* mesh, bool parallel,
                                                                       double neighbourCosine)
    : m_mesh(mesh), m_parallel(parallel), m_neighbourCosine(neighbourCosine)
{
    m_slots.AddSlot(&mesh->GetTracker(TrackTopology), L"AdjacentTriangles");
    m_slots.AddSlot(&mesh->GetTracker(TrackGeometry), L"AdjacentTriangles");
    TakeTrianglesInListOrder(mesh, m_triangles, m_indices);
    const int64_t n = int64_t(m_triangles.Size());
    // Not registered with the mesh: the table is built again after any change of the
    // triangles, and so it may outlive the mesh (its owner holds no more than pointers).
    uint32_t count = 0;
    for (int64_t i = 0; i < n; ++i)
        count = std::max(count, m_indices[size_t(i)] + 1);
    m_neighbours = std::make_unique<NeighbourMask>(nullptr, MTriangleNeighbours());
    m_neighbours->Resize(count);
    m_places.assign(count, kNoPlace);
    const int threads = parallel ? ProcessorCount() : 1;
    NeighbourMask& table = *m_neighbours;
    const MLargeArray<MStlTriangle*>& triangles = m_triangles;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int64_t i = 0; i < n; ++i) {
        MStlTriangle* t = triangles[size_t(i)];
        MTriangleNeighbours entry;
        for (int k = 0; k < 3; ++k) {
            MStlTriangle* u = FindOppositeTriangle(t, k);
            if (!u)
                continue;
            // Products in single precision, as the normals are stored.
            const float dot = t->normal[0] * u->normal[0] + t->normal[1] * u->normal[1] + t->normal[2] * u->normal[2];
            if (double(dot) > neighbourCosine)
                entry.across[k] = u;
        }
        table.SetInfo(*t, entry);
        m_places[t->index] = uint32_t(i);
    }
    m_slots.ValidateAll();
}

MAdjacentTrianglesCalculatorCached::~MAdjacentTrianglesCalculatorCached() = default;

bool MAdjacentTrianglesCalculatorCached::IsCurrent(const MStlBase* mesh, double neighbourCosine)
{
    // A slot the mesh's trackers let go belonged to a mesh that is gone.
    for (size_t i = 0; i < m_slots.GetCount(); ++i)
        if (!m_slots[i].IsRegistered())
            return false;
    return mesh == m_mesh && neighbourCosine == m_neighbourCosine && m_slots.CheckEntriesUpToDate();
}

void MAdjacentTrianglesCalculatorCached::CollectFan(const MStlPoint* p, MStlTriangle* t, const MStlBase* mesh,
                                                    MVertexFan& fan) const
{
    fan.Clear();
    fan.triangles.push_back(t);
    const uint32_t limit = p->fanCount;
    uint32_t k = 1;
    // Forward, across the edge leaving p; a step is answered when the triangle reached has
    // the one it came from across its edge entering p.
    MStlTriangle* from = t;
    int c = t->CornerOf(p);
    MStlTriangle* x = Neighbour(t, c);
    while (x && x != t && InFeatureOf(x, mesh) && k < limit) {
        const int cx = x->CornerOf(p);
        if (cx < 0 || Neighbour(x, (cx + 2) % 3) != from)
            fan.reciprocal = false;
        fan.triangles.push_back(x);
        ++k;
        from = x;
        c = cx;
        x = cx < 0 ? nullptr : Neighbour(x, cx);
    }
    if (x == t && k <= limit) {
        fan.closed = true;
        if (Neighbour(t, (t->CornerOf(p) + 2) % 3) != from)
            fan.reciprocal = false;
        return;
    }
    if (x)
        fan.reciprocal = false; // stopped by the feature test or the count: not a whole sector
    if (k > limit)
        return;
    from = t;
    c = t->CornerOf(p);
    x = Neighbour(t, (c + 2) % 3);
    while (x && x != t && InFeatureOf(x, mesh) && k < limit) {
        const int cx = x->CornerOf(p);
        if (cx < 0 || Neighbour(x, cx) != from)
            fan.reciprocal = false;
        fan.triangles.push_back(x);
        ++k;
        from = x;
        x = cx < 0 ? nullptr : Neighbour(x, (cx + 2) % 3);
    }
    if (x)
        fan.reciprocal = false;
}
