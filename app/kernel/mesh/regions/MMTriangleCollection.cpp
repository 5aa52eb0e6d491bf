/*
 * Groups a mesh's triangles into collections and applies marking, visibility, copying and removal
 * to whole groups. The manager owns the collections and a mask that names each triangle's
 * collection; small collections may also keep an array of their triangles. Operations bring the
 * manager up to date first and then walk the mesh by the mask. Walks that change the topology must
 * not update on the way, because an update can replace the collections; the iterator does update,
 * and uses the generation counter to notice a replacement.
 */
#include "kernel/mesh/regions/MMTriangleCollection.h"
#include <algorithm>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

// ---- one collection ----

void MMTriangleCollection::AddTriangle(MStlTriangle* t)
{
    // Asks for the mid height again for each triangle; a caller adding many can work it out once
    // and use the other overload. Without a manager or mesh the volume is measured against height
    // 0.
    AddTriangle(t, MStlTriangleCollectionManagerBase::MidHeight(m_manager ? m_manager->GetMesh() : nullptr));
}

void MMTriangleCollection::AddTriangle(MStlTriangle* t, int32_t midHeight)
{
    // Only the totals and the array change here. The triangle's mask entry is left to the caller,
    // and without it the walks by mask will not find the triangle.
    ++m_count;
    m_area += t->CalculateArea();
    m_volume += t->GetSignedVolumeAbove(midHeight);
    if (m_keepArray)
        m_triangles.push_back(t);
}

MStlTriangle* MMTriangleCollection::GetTriangle(uint32_t i) const
{
    if (i >= m_count)
        return nullptr;
    // The count can exceed the array, since AddMeasuredRun raises the count without storing
    // triangles; such an index gives null.
    if (m_keepArray)
        return i < m_triangles.size() ? m_triangles[i] : nullptr;
    // Index i costs i + 1 steps of a fresh walk from the start of the mesh, so looping over all
    // indices this way is quadratic; use one iterator instead.
    MMTriangleCollectionIterator it(this);
    MStlTriangle* t = it.Next();
    for (uint32_t k = 0; k < i && t; ++k)
        t = it.Next();
    return t;
}

template <class F>
void MMTriangleCollection::VisitByMask(F&& f)
{
    if (m_keepArray) {
        for (MStlTriangle* t : m_triangles)
            f(t);
        return;
    }
    MStlBase* mesh = m_manager ? m_manager->GetMesh() : nullptr;
    if (!mesh)
        return;
    uint32_t given = 0;
    MStlTriangleCursor cursor(mesh);
    // Stops at the last member instead of scanning the rest of the mesh, which relies on the count
    // agreeing with the mask.
    while (given < m_count) {
        MStlTriangle* t = cursor.Take();
        if (!t)
            break;
        if (m_manager->GetCollectionOf(t) == this) {
            // Membership is read and counted before f runs, because f may remove the triangle.
            ++given;
            f(t);
        }
    }
}

void MMTriangleCollection::SetMarked(bool marked)
{
    // Written before the walk, whose updates may delete this collection; nothing of it is touched
    // after the loop.
    m_marked = marked;
    MStlBase* mesh = m_manager ? m_manager->GetMesh() : nullptr;
    if (!mesh)
        return;
    IStlMarkTriangles& marking = mesh->GetMarking();
    MMTriangleCollectionIterator it(this);
    while (MStlTriangle* t = it.Next()) {
        if (marked)
            marking.Mark(t);
        else
            marking.Unmark(t);
    }
}

void MMTriangleCollection::SetVisible(bool visible)
{
    MStlBase* mesh = m_manager ? m_manager->GetMesh() : nullptr;
    if (mesh) {
        IStlMarkTriangles& marking = mesh->GetMarking();
        MChangeTracker& tracker = mesh->GetTracker(TrackVisibility);
        MMTriangleCollectionIterator it(this);
        while (MStlTriangle* t = it.Next()) {
            // Triangles already in the wanted state are passed over, so they keep their mark and
            // do not count as a visibility change. Those that do change lose their mark, whether
            // they are shown or hidden.
            if (t->IsVisible() == visible)
                continue;
            marking.Unmark(t);
            if (visible)
                t->attributes[1] = uint8_t(t->attributes[1] | STL_TRI_VISIBLE);
            else
                t->attributes[1] = uint8_t(t->attributes[1] & ~STL_TRI_VISIBLE);
            tracker.MarkChanged();
        }
    }
    m_visible = visible;
}

void MMTriangleCollection::InvertTriangles()
{
    // Inverting changes the topology, which would make an updating walk recompute the
    // collections under it: walk the mask as it stands.
    VisitByMask([](MStlTriangle* t) { t->Invert(0); });
}

// ---- iteration ----

MMTriangleCollectionIterator::MMTriangleCollectionIterator(const MMTriangleCollection* collection)
    : m_collection(collection),
      m_manager(collection ? collection->GetManager() : nullptr),
      m_generation(m_manager ? m_manager->GetGeneration() : 0),
      m_count(collection ? collection->GetCount() : 0),
      m_cursor(collection && !collection->KeepsArray() && m_manager ? m_manager->GetMesh() : nullptr)
{
}

MStlTriangle* MMTriangleCollectionIterator::Next()
{
    // The count was taken at construction, so a collection of 3 ends after its third triangle
    // without searching the rest of the mesh.
    if (!m_collection || m_given >= m_count)
        return nullptr;
    if (m_collection->KeepsArray()) {
        const auto& a = m_collection->GetTriangles();
        return m_given < a.size() ? a[m_given++] : nullptr;
    }
    if (!m_manager)
        return nullptr;
    while (MStlTriangle* t = m_cursor.Take()) {
        // The update may rebuild the collections, so the generation is compared before the mask is
        // consulted. Afterwards m_collection could point to a deleted object; clearing it makes
        // later calls return null as well.
        m_manager->Update();
        if (m_manager->GetGeneration() != m_generation) {
            // The collection this walk follows has been deleted.
            m_collection = nullptr;
            return nullptr;
        }
        if (m_manager->GetCollectionOf(t) == m_collection) {
            ++m_given;
            return t;
        }
    }
    return nullptr;
}

// ---- the manager ----

namespace {
// Not owned: the manager's destructor clears it if it still points there.
MStlTriangleCollectionManagerBase* g_currentManager = nullptr;
}

MStlTriangleCollectionManagerBase* GetCurrentCollectionManager()
{
    return g_currentManager;
}

void SetCurrentCollectionManager(MStlTriangleCollectionManagerBase* manager)
{
    g_currentManager = manager;
}

MStlTriangleCollectionManagerBase::MStlTriangleCollectionManagerBase(MStlBase* mesh)
    : IStlDependency(mesh),
      m_mesh(mesh),
      m_slot(mesh ? &mesh->GetTracker(TrackTopology) : nullptr, L"Stl Triangle Collection")
{
    // Without a mesh there is no mask, so GetCollectionMask, which dereferences it, needs a
    // manager made with a mesh.
    if (mesh)
        m_mask = new MStlCollectionMask(&mesh->GetMasks(), nullptr);
    m_slot.Invalidate();
}

MStlTriangleCollectionManagerBase::~MStlTriangleCollectionManagerBase()
{
    if (g_currentManager == this)
        g_currentManager = nullptr;
    delete m_mask;
    m_mask = nullptr;
    for (MMTriangleCollection* c : m_collections)
        delete c;
    m_collections.clear();
    m_slot.UnregisterCacheSlot();
}

MMTriangleCollection* MStlTriangleCollectionManagerBase::GetCollectionOf(const MStlTriangle* t) const
{
    if (!t || !m_mask)
        return nullptr;
    MMTriangleCollection* c = m_mask->GetInfo(*t);
    // Both null and the all-ones pointer stand for no collection; callers get null for either and
    // never dereference the marker.
    return IsNoCollection(c) ? nullptr : c;
}

int32_t MStlTriangleCollectionManagerBase::MidHeight(MStlBase* mesh)
{
    if (!mesh)
        return 0;
    // Added in 64 bits because two large heights can overflow 32: 2000000000 and 1000000000 sum to
    // 3000000000, while the half, 1500000000, fits again.
    const int64_t high = int64_t(mesh->GetBoundingBoxMaxZ());
    const int64_t low = int64_t(mesh->GetBoundingBoxMinZ());
    return int32_t((high + low) / 2);
}

void MStlTriangleCollectionManagerBase::FreeCollections()
{
    for (MMTriangleCollection* c : m_collections)
        delete c;
    m_collections.clear();
    // Tells running iterators that their collection is gone. The mask still holds the old pointers
    // at this point, so the caller must rewrite or replace it before anything looks a triangle up.
    ++m_generation;
}

void MStlTriangleCollectionManagerBase::DeleteCollections()
{
    FreeCollections();
    // The mask would otherwise name the deleted collections.
    if (m_mask && m_mesh)
        m_mesh->ForEachTriangle([this](MStlTriangle* t) { m_mask->SetInfo(*t, nullptr); });
}

void MStlTriangleCollectionManagerBase::ReplaceMask(MStlCollectionMask* mask)
{
    // Passing the current mask must do nothing, as it would otherwise be deleted and then kept.
    // Any other mask becomes the manager's to delete.
    if (mask == m_mask)
        return;
    delete m_mask;
    m_mask = mask;
}

void MStlTriangleCollectionManagerBase::SortCollections(bool (*before)(const MMTriangleCollection*,
                                                                      const MMTriangleCollection*))
{
    std::sort(m_collections.begin(), m_collections.end(), before);
    // Indices must match list positions, since the walk over chosen collections ignores a
    // collection whose index leads to a different one. AppendCollection leaves the index alone, so
    // this also numbers collections added that way.
    for (size_t i = 0; i < m_collections.size(); ++i)
        m_collections[i]->SetIndex(uint32_t(i));
}

void MStlTriangleCollectionManagerBase::FillCollectionArrays()
{
    // Switching every array off first makes the collections fall back on the mask, including those
    // that get no array below.
    for (MMTriangleCollection* c : m_collections) {
        c->m_triangles.clear();
        c->m_keepArray = false;
    }
    if (!m_mesh || !m_mask)
        return;
    // Collections at the limit keep no array: without smaller ones there is nothing to fill.
    if (std::none_of(m_collections.begin(), m_collections.end(),
                     [this](const MMTriangleCollection* c) { return c && c->m_count < m_arrayLimit; }))
        return;
    m_mesh->ForEachTriangle([this](MStlTriangle* t) {
        MMTriangleCollection* c = GetCollectionOf(t);
        // The limit itself is excluded: with 500000, a collection of 499999 triangles gets an
        // array and one of 500000 does not. Counts must already be right, as they decide this and
        // size the reservation.
        if (!c || c->m_count >= m_arrayLimit)
            return;
        if (!c->m_keepArray) {
            c->m_triangles.reserve(c->m_count);
            c->m_keepArray = true;
        }
        c->m_triangles.push_back(t);
    });
}

void MStlTriangleCollectionManagerBase::DeleteCollectionTriangles(uint32_t index)
{
    Update();
    if (!m_mesh || index >= m_collections.size() || !m_collections[index])
        return;
    // The walk goes by the mask as it stands: the removals change the topology, and an
    // update in between would replace the collection being walked.
    MStlBase* mesh = m_mesh;
    m_collections[index]->VisitByMask([mesh](MStlTriangle* t) { mesh->RemoveTriangle(t); });
}

template <class F>
void MStlTriangleCollectionManagerBase::VisitCollectionsByMask(const std::vector<bool>& chosen, F&& f)
{
    if (!m_mesh)
        return;
    // The sum of the chosen counts lets the walk end at the last wanted triangle. An empty
    // selection means all collections here, and an index past the end of a shorter selection
    // counts as not chosen.
    uint64_t left = 0;
    for (size_t i = 0; i < m_collections.size(); ++i)
        if (m_collections[i] && (chosen.empty() || (i < chosen.size() && chosen[i])))
            left += m_collections[i]->GetCount();
    MStlTriangleCursor cursor(m_mesh);
    while (left > 0) {
        MStlTriangle* t = cursor.Take();
        if (!t)
            break;
        const MMTriangleCollection* c = GetCollectionOf(t);
        if (IsNoCollection(c))
            continue;
        const uint32_t index = c->GetIndex();
        // Guards against a mask entry whose collection is not the one listed at its index; such
        // triangles are skipped.
        if (index >= m_collections.size() || m_collections[index] != c ||
            (!chosen.empty() && (index >= chosen.size() || !chosen[index])))
            continue;
        --left;
        if (!f(t, index))
            return;
    }
}

bool MStlTriangleCollectionManagerBase::DeleteCollectionsTriangles(const std::vector<bool>& chosen,
                                                                   const std::function<bool()>& keepGoing,
                                                                   uint32_t step)
{
    Update();
    // An empty selection has to leave here, since the walk below would take it to mean every
    // collection.
    if (!m_mesh || std::none_of(chosen.begin(), chosen.end(), [](bool b) { return b; }))
        return true;
    MStlBase* mesh = m_mesh;
    uint32_t sinceAsked = 0;
    bool finished = true;
    VisitCollectionsByMask(chosen, [&](MStlTriangle* t, uint32_t) {
        mesh->RemoveTriangle(t);
        // With a step of 4096 and 10000 triangles the callback is asked after 4096 and 8192
        // removals. A step of 0 never asks. Stopping keeps the removals already made.
        if (keepGoing && step > 0 && ++sinceAsked >= step) {
            sinceAsked = 0;
            finished = keepGoing();
        }
        return finished;
    });
    return finished;
}

void MStlTriangleCollectionManagerBase::CopyCollectionsToMeshes(const std::vector<MStlBase*>& targets)
{
    Update();
    std::vector<bool> chosen(targets.size());
    for (size_t i = 0; i < targets.size(); ++i)
        chosen[i] = targets[i] != nullptr;
    if (std::none_of(chosen.begin(), chosen.end(), [](bool b) { return b; }))
        return;
    VisitCollectionsByMask(chosen, [&](MStlTriangle* t, uint32_t index) {
        // The index is within targets and the entry is not null, because the walk passes on only
        // chosen collections.
        MStlBase* target = targets[index];
        MStlPoint* a = target->AddPoint(t->points[0], false);
        MStlPoint* b = target->AddPoint(t->points[1], false);
        MStlPoint* d = target->AddPoint(t->points[2], false);
        if (MStlTriangle* n = target->AddTriangle(a, b, d)) {
            CopyDerivedTriangleAttributes(t, n);
            NotifyTriangleDerived(target, n, t);
        }
        return true;
    });
}

uint64_t MStlTriangleCollectionManagerBase::SetCollectionsVisible(const std::vector<bool>& chosen, bool visible)
{
    Update();
    if (!m_mesh || std::none_of(chosen.begin(), chosen.end(), [](bool b) { return b; }))
        return 0;
    IStlMarkTriangles& marking = m_mesh->GetMarking();
    uint64_t changed = 0;
    VisitCollectionsByMask(chosen, [&](MStlTriangle* t, uint32_t) {
        if (t->IsVisible() != visible) {
            marking.Unmark(t);
            t->attributes[1] = visible ? uint8_t(t->attributes[1] | STL_TRI_VISIBLE)
                                       : uint8_t(t->attributes[1] & ~STL_TRI_VISIBLE);
            ++changed;
        }
        return true;
    });
    // The flag follows the request for each chosen collection, even where no triangle had to
    // change.
    for (size_t i = 0; i < m_collections.size() && i < chosen.size(); ++i)
        if (chosen[i] && m_collections[i])
            m_collections[i]->m_visible = visible;
    // Reported once for the whole walk, and not at all when each triangle already had the wanted
    // state.
    if (changed)
        m_mesh->GetTracker(TrackVisibility).MarkChanged();
    return changed;
}

void MStlTriangleCollectionManagerBase::CopyCollectionToMesh(uint32_t index, MStlBase* target)
{
    Update();
    if (!m_mesh || !target || index >= m_collections.size() || !m_collections[index])
        return;
    const MMTriangleCollection* c = m_collections[index];
    uint32_t given = 0;
    MStlTriangleCursor cursor(m_mesh);
    // The count, fixed before copying starts, also bounds a copy into the same mesh.
    while (given < c->GetCount()) {
        MStlTriangle* t = cursor.Take();
        if (!t)
            break;
        // New triangles in this mesh (a copy into itself) have no collection.
        if (GetCollectionOf(t) != c)
            continue;
        ++given;
        MStlPoint* a = target->AddPoint(t->points[0], false);
        MStlPoint* b = target->AddPoint(t->points[1], false);
        MStlPoint* d = target->AddPoint(t->points[2], false);
        MStlTriangle* n = target->AddTriangle(a, b, d);
        if (!n)
            continue;
        CopyDerivedTriangleAttributes(t, n);
        if (MStlBase* owner = n->GetMesh())
            NotifyTriangleDerived(owner, n, t);
    }
}

template <class Apply, class Wanted>
void MStlTriangleCollectionManagerBase::WalkConnected(MStlTriangle* seed, Apply&& apply, Wanted&& wanted)
{
    if (!seed || !m_mesh || seed->GetMesh() != m_mesh)
        return;
    Update();
    MMTriangleCollection* c = GetCollectionOf(seed);
    if (!c)
        return;
    // The seed is applied without testing its visibility or its mark, so the walk spreads even
    // from a seed that is already in the wanted state.
    apply(seed);
    // The fans list the triangles around each point and must outlive the loop that reads them.
    MStlFansForWalk fans(m_mesh);
    MStlTriangleQueue queue;
    queue.Push(seed);
    while (!queue.Empty()) {
        MStlTriangle* s = queue.Pop();
        for (MStlPoint* p : s->points) {
            if (!p->fan)
                continue;
            for (uint32_t i = 0; i < p->fanCount; ++i) {
                MStlTriangle* n = p->fan[i];
                // There is no visited list: apply has to make wanted false, or triangles would be
                // queued again without end. Triangles already in the target state therefore block
                // the way. If A touches B and B touches C, but A and C share no corner, marking
                // from A does not reach C when B is already marked.
                if (!n->IsVisible() || !wanted(n) || GetCollectionOf(n) != c)
                    continue;
                apply(n);
                queue.Push(n);
            }
        }
    }
}

void MStlTriangleCollectionManagerBase::MarkConnectedCollection(MStlTriangle* seed)
{
    if (!m_mesh)
        return;
    IStlMarkTriangles& marking = m_mesh->GetMarking();
    WalkConnected(
        seed, [&](MStlTriangle* t) { marking.Mark(t); }, [&](MStlTriangle* t) { return !marking.IsMarked(t); });
}

void MStlTriangleCollectionManagerBase::UnmarkConnectedCollection(MStlTriangle* seed)
{
    if (!m_mesh)
        return;
    IStlMarkTriangles& marking = m_mesh->GetMarking();
    WalkConnected(
        seed, [&](MStlTriangle* t) { marking.Unmark(t); }, [&](MStlTriangle* t) { return marking.IsMarked(t); });
}

void MarkCollectionsUpTo(bool marked, uint32_t last)
{
    MStlTriangleCollectionManagerBase* manager = g_currentManager;
    // The range includes last, and one past the end does nothing instead of being cut short: with
    // 5 collections, 4 covers all of them and 5 none.
    if (!manager || manager->GetCollectionCount() == 0 || last >= manager->GetCollectionCount())
        return;
    for (uint32_t i = 0; i <= last; ++i) {
        MMTriangleCollection* c = manager->GetCollections()[i];
        c->SetMarkedField(marked);
        c->SetMarked(marked);
    }
}
