/*
 * Keeps the data masks of a mesh in step with its elements: a mask holds one value per element,
 * found by the element's index. MStlBaseMasks sorts each registered mask by element type into a
 * container, and moves the triangle, point and graph edge masks to a parked set while the mesh is
 * out of its standard storage. The containers can renumber element indices densely, which moves
 * the mask values along, and can build a table from index to element. A separate process-wide
 * container does the same registration for masks over whole meshes.
 */
#include "kernel/mesh/core/MStlBaseMasks.h"
#include <algorithm>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElementStores.h"
#include "kernel/mesh/features/MStlGraph.h"

namespace {

// Renumbers the indices of every slot of a store densely, moving mask values along.
template <class Container, class Store>
void CompactStore(Container& c, Store& store, MBlockStorage<uint32_t>& free, std::vector<IDataMask*>& masks)
{
    // The aim is that the n slots hold exactly the indices 0 to n - 1. With n = 4, slot indices 0,
    // 5, 2, 7 and free indices 1, 6, 3, 4, slot index 5 becomes 1 and 7 becomes 3. Slots already
    // below n keep their index, so their mask values stay where they are.
    const uint32_t n = store.GetSlotCount();
    uint32_t cursor = 0;
    for (size_t k = 0; k < store.GetChunkCount(); ++k) {
        auto* chunk = store.GetChunk(k);
        for (uint32_t i = 0; i < Store::CHUNK_SIZE; ++i) {
            uint32_t& index = chunk[i].value.index;
            const uint32_t f = index;
            if (f < n)
                continue;
            while (cursor < free.GetCount() && free[cursor] >= n)
                ++cursor;
            if (cursor >= free.GetCount())
                return; // cannot happen while every index is with a slot or free
            const uint32_t g = free[cursor];
            // The values must be copied while the element still goes by f; once its index is g,
            // nothing links it to the old place.
            for (IDataMask* m : masks)
                m->CopyInfoAt(f, g);
            index = g;
            // The freed f is at least n, so the skipping loop above passes this entry next time
            // and g is not handed out twice.
            free[cursor] = f;
        }
    }
    (void)c;
}

// Goes through every slot, used or not, so the table has to be made beforehand and be large enough
// for the highest index in the store.
template <class Store, class Container>
void FillTable(Store& store, Container& c)
{
    for (size_t k = 0; k < store.GetChunkCount(); ++k) {
        auto* chunk = store.GetChunk(k);
        for (uint32_t i = 0; i < Store::CHUNK_SIZE; ++i)
            c.SetElement(chunk[i].value.index, &chunk[i].value);
    }
}

// The element type of a mask is known only at run time, so the cast decides. False means the mask
// is for another type and the next container can be tried.
template <class T, class C>
bool Offer(C& container, IDataMask* mask)
{
    if (!dynamic_cast<MDataMaskBase<T>*>(mask))
        return false;
    container.Accept(mask);
    return true;
}

} // namespace

// After renumbering, the slots hold all indices below the slot count, so none is left to be free:
// the stack is emptied and the count set to match.
void MStlTriangleMaskContainer::CompactIndices()
{
    MStlTriangleStore& store = m_mesh->GetElementStores().Triangles();
    CompactStore(*this, store, FreeStack(), m_masks);
    FreeStack().Destroy();
    SetCount(store.GetSlotCount());
}

void MStlTriangleMaskContainer::BuildIndexTable()
{
    MakeTable();
    FillTable(m_mesh->GetElementStores().Triangles(), *this);
}

void MStlPointMaskContainer::CompactIndices()
{
    MStlPointStore& store = m_mesh->GetElementStores().Points();
    CompactStore(*this, store, FreeStack(), m_masks);
    FreeStack().Destroy();
    SetCount(store.GetSlotCount());
}

void MStlPointMaskContainer::BuildIndexTable()
{
    MakeTable();
    FillTable(m_mesh->GetElementStores().Points(), *this);
}

namespace {
MStlGraphEdgePool* GraphEdgePoolOf(MStlBase* mesh)
{
    MStlGraphFeature* f = mesh ? mesh->GetGraphFeature() : nullptr;
    return f ? &f->GetPool() : nullptr;
}
} // namespace

void MStlGraphEdgeMaskContainer::CompactIndices()
{
    MStlGraphEdgePool* pool = GraphEdgePoolOf(m_mesh);
    if (!pool)
        return;
    const uint32_t n = uint32_t(pool->GetBlockCount() * pool->GetEdgesPerBlock());
    MBlockStorage<uint32_t>& free = FreeStack();
    uint32_t cursor = 0;
    bool complete = true;
    // A return inside the callback ends only the visit of one element, so the flag makes the
    // remaining visits do nothing and keeps the free stack and count from being reset below.
    pool->ForEachElement([&](MStlGraphEdgeNode& node) {
        uint32_t& index = node.value.index;
        if (index < n || !complete)
            return;
        while (cursor < free.GetCount() && free[cursor] >= n)
            ++cursor;
        if (cursor >= free.GetCount()) {
            complete = false; // cannot happen while every index is with an element or free
            return;
        }
        const uint32_t g = free[cursor];
        for (IDataMask* m : m_masks)
            m->CopyInfoAt(index, g);
        // index is a reference into the node: the old number has to go to the free stack before it
        // is overwritten.
        free[cursor] = index;
        index = g;
    });
    if (!complete)
        return;
    free.Destroy();
    SetCount(n);
    // Entries of an existing table stand under the old indices, so it is filled anew.
    if (HasIndexTable())
        BuildIndexTable();
}

void MStlGraphEdgeMaskContainer::BuildIndexTable()
{
    MakeTable();
    if (MStlGraphEdgePool* pool = GraphEdgePoolOf(m_mesh))
        pool->ForEachElement([this](MStlGraphEdgeNode& node) { SetElement(node.value.index, &node.value); });
}

MStlBaseMasks::MStlBaseMasks(MStlBase* mesh)
    : m_mesh(mesh), m_triangles(mesh), m_points(mesh), m_surfaces(mesh),
      m_graphEdges(std::make_unique<MStlGraphEdgeMaskContainer>(mesh)), m_parkedTriangles(mesh), m_parkedPoints(mesh),
      m_parkedGraphEdges(std::make_unique<MStlGraphEdgeMaskContainer>(mesh))
{
}

MStlBaseMasks::~MStlBaseMasks() = default;

// Offers the mask to one container after another and stops at the first that takes it. Surface
// masks have no parked counterpart and go to the same container in either state.
bool MStlBaseMasks::RegisterMask(IDataMask* mask)
{
    Guard guard(*this);
    m_all.push_back(mask);
    MStlTriangleMaskContainer& triangles = m_parked ? m_parkedTriangles : m_triangles;
    MStlPointMaskContainer& points = m_parked ? m_parkedPoints : m_points;
    MStlGraphEdgeMaskContainer& edges = m_parked ? *m_parkedGraphEdges : *m_graphEdges;
    return Offer<MStlSurface>(m_surfaces, mask) || Offer<MStlPoint>(points, mask) ||
           Offer<MStlTriangle>(triangles, mask) || Offer<MStlGraphEdge>(edges, mask);
}

void MStlBaseMasks::UnregisterMask(IDataMask* mask)
{
    Guard guard(*this);
    MStlTriangleMaskContainer& triangles = m_parked ? m_parkedTriangles : m_triangles;
    MStlPointMaskContainer& points = m_parked ? m_parkedPoints : m_points;
    MStlGraphEdgeMaskContainer& edges = m_parked ? *m_parkedGraphEdges : *m_graphEdges;
    if (!triangles.Drop(mask) && !points.Drop(mask) && !m_surfaces.Drop(mask))
        edges.Drop(mask);
    auto it = std::find(m_all.begin(), m_all.end(), mask);
    if (it != m_all.end())
        m_all.erase(it);
}

// Only the lists of masks change hands; the masks and their values stay as they are. With its list
// empty, an active container no longer reaches them when its elements change.
void MStlBaseMasks::ParkMasks()
{
    m_parkedTriangles.GetMasks() = std::move(m_triangles.GetMasks());
    m_triangles.GetMasks().clear();
    m_parkedPoints.GetMasks() = std::move(m_points.GetMasks());
    m_points.GetMasks().clear();
    m_parkedGraphEdges->GetMasks() = std::move(m_graphEdges->GetMasks());
    m_graphEdges->GetMasks().clear();
    m_parked = true;
}

void MStlBaseMasks::RestoreMasks()
{
    auto restore = [](auto& active, auto& parked) {
        active.GetMasks() = std::move(parked.GetMasks());
        parked.GetMasks().clear();
        // The element count may have changed while the masks were out of the container's reach, so
        // each is fitted to the present count before it is used again.
        for (IDataMask* m : active.GetMasks())
            m->Resize(active.GetCount());
    };
    restore(m_triangles, m_parkedTriangles);
    restore(m_points, m_parkedPoints);
    restore(*m_graphEdges, *m_parkedGraphEdges);
    m_parked = false;
}

bool MStlBaseMaskContainer::RegisterMask(IDataMask* mask)
{
    if (!dynamic_cast<MDataMaskBase<MStlBase>*>(mask))
        return false;
    Guard guard(*this);
    Accept(mask);
    return true;
}

void MStlBaseMaskContainer::UnregisterMask(IDataMask* mask)
{
    Guard guard(*this);
    Drop(mask);
}

// The static is set up at the first call, and the language lets only one thread run that
// initialisation while others wait.
MStlBaseMaskContainer& GetStlBaseMaskContainer()
{
    // Never destroyed: a mesh held in a static leaves it during exit, after other statics.
    static auto* container = new MStlBaseMaskContainer;
    return *container;
}
