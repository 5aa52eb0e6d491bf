#pragma once
// Unnamed groups of a mesh's triangles (shells are the main kind) and the manager that
// owns the groups of one mesh, knows each triangle's group and applies the repair
// interface's operations to whole groups.
#include <cstdint>
#include <functional>
#include <vector>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

class MStlBase;
class MStlTriangleCollectionManagerBase;

class MMTriangleCollection {
public:
    explicit MMTriangleCollection(MStlTriangleCollectionManagerBase* manager) : m_manager(manager) {}
    MMTriangleCollection(const MMTriangleCollection&) = delete;
    MMTriangleCollection& operator=(const MMTriangleCollection&) = delete;
    virtual ~MMTriangleCollection() = default;

    // Count, area and volume (against the mesh's mid height), and the array when kept.
    void AddTriangle(MStlTriangle* t);
    void AddTriangle(MStlTriangle* t, int32_t midHeight);
    // A run of triangles measured beforehand, their area and volume summed in order from zero.
    void AddMeasuredRun(uint32_t count, double area, double volume)
    {
        m_count += count;
        m_area += area;
        m_volume += volume;
    }
    // Null when i is not below the count. Without the array this walks the mesh.
    MStlTriangle* GetTriangle(uint32_t i) const;

    void SetMarked(bool marked);
    void SetVisible(bool visible);
    void InvertTriangles();

    MStlTriangleCollectionManagerBase* GetManager() const { return m_manager; }
    uint32_t GetIndex() const { return m_index; }
    void SetIndex(uint32_t index) { m_index = index; }
    uint32_t GetCount() const { return m_count; }
    bool IsMarked() const { return m_marked; }
    void SetMarkedField(bool marked) { m_marked = marked; }
    bool IsVisible() const { return m_visible; }
    double GetArea() const { return m_area; }
    double GetVolume() const { return m_volume; }
    bool KeepsArray() const { return m_keepArray; }
    // A collection filled by AddTriangle keeps its triangles in the array from now on.
    void SetKeepsArray(bool keep) { m_keepArray = keep; }
    const std::vector<MStlTriangle*>& GetTriangles() const { return m_triangles; }

private:
    friend class MStlTriangleCollectionManagerBase;
    // Every triangle whose group is this one, by the group mask as it stands (no update):
    // safe while f changes the topology or removes the triangle it is given.
    template <class F>
    void VisitByMask(F&& f);

    MStlTriangleCollectionManagerBase* m_manager;
    uint32_t m_index = 0;
    uint32_t m_count = 0;
    bool m_marked = false;
    bool m_visible = true;
    double m_area = 0;
    double m_volume = 0;
    bool m_keepArray = false;
    std::vector<MStlTriangle*> m_triangles;
};

using MStlCollectionMask = MDataMask<MStlTriangle, MMTriangleCollection*>;

class MStlTriangleCollectionManagerBase : public IStlDependency {
public:
    static constexpr uint32_t ARRAY_LIMIT = 500000;

    explicit MStlTriangleCollectionManagerBase(MStlBase* mesh);
    ~MStlTriangleCollectionManagerBase() override;

    // Brings the collections up to date; nothing in the base.
    virtual void Update() {}

    MStlBase* GetMesh() const { return m_mesh; }
    MCacheSlot& GetCacheSlot() { return m_slot; }
    bool IsSuspended() const { return m_suspended; }
    void SetSuspended(bool suspended) { m_suspended = suspended; }
    uint32_t GetArrayLimit() const { return m_arrayLimit; }

    const std::vector<MMTriangleCollection*>& GetCollections() const { return m_collections; }
    size_t GetCollectionCount() const { return m_collections.size(); }
    // The triangle's collection as the mask holds it (no update); null for none.
    MMTriangleCollection* GetCollectionOf(const MStlTriangle* t) const;
    MStlCollectionMask& GetCollectionMask() { return *m_mask; }
    // Counts every replacement of the collections, so that a walk can tell that the
    // collection it follows has gone.
    uint64_t GetGeneration() const { return m_generation; }

    void DeleteCollections();
    // Takes the collection (made for this manager) as the last of its list, its index that
    // position; the caller points the triangles' mask entries at it.
    void AdoptCollection(MMTriangleCollection* c)
    {
        c->SetIndex(uint32_t(m_collections.size()));
        m_collections.push_back(c);
    }
    void FillCollectionArrays();
    void DeleteCollectionTriangles(uint32_t index);
    void CopyCollectionToMesh(uint32_t index, MStlBase* target);
    // Many collections in one walk of the mesh by the mask as it stands (never a walk per
    // collection): the triangles of every collection i with chosen[i] set are removed;
    // `keepGoing`, when given, is asked after every `step` removals and stops the walk
    // (false) when it answers false. True when the walk went to its end.
    bool DeleteCollectionsTriangles(const std::vector<bool>& chosen, const std::function<bool()>& keepGoing = {},
                                    uint32_t step = 4096);
    // The triangles of collection i copied into targets[i] (none where it is null), with
    // their attributes, in one walk.
    void CopyCollectionsToMeshes(const std::vector<MStlBase*>& targets);
    // Collection i with chosen[i] set shown or hidden through the triangles' visibility
    // bit: each triangle whose bit differs is unmarked in the mesh's marking and takes
    // the bit. One walk; returns how many triangles changed.
    uint64_t SetCollectionsVisible(const std::vector<bool>& chosen, bool visible);
    // Through shared corners, over visible triangles of the seed's collection.
    void MarkConnectedCollection(MStlTriangle* seed);
    void UnmarkConnectedCollection(MStlTriangle* seed);

    // The mid height that volumes are measured against: half the sum of the lowest and
    // highest Z of the mesh's box, truncated toward zero.
    static int32_t MidHeight(MStlBase* mesh);
    static bool IsNoCollection(const MMTriangleCollection* c)
    {
        return !c || reinterpret_cast<uintptr_t>(c) == ~uintptr_t(0);
    }

protected:
    // Deletes the collections and leaves the mask to the caller.
    void FreeCollections();
    // Takes a new mask in place of the current one (deleted).
    void ReplaceMask(MStlCollectionMask* mask);
    void AppendCollection(MMTriangleCollection* c) { m_collections.push_back(c); }
    void SortCollections(bool (*before)(const MMTriangleCollection*, const MMTriangleCollection*));

    MStlBase* m_mesh;
    MCacheSlot m_slot;
    bool m_suspended = false;
    std::vector<MMTriangleCollection*> m_collections;
    MStlCollectionMask* m_mask = nullptr;
    uint32_t m_arrayLimit = ARRAY_LIMIT;
    uint64_t m_generation = 0;

private:
    // f(t, index) for every triangle of a collection i with chosen[i] set (all when
    // `chosen` is empty), by the mask as it stands; f may remove t. Stops when f answers
    // false.
    template <class F>
    void VisitCollectionsByMask(const std::vector<bool>& chosen, F&& f);
    template <class Apply, class Wanted>
    void WalkConnected(MStlTriangle* seed, Apply&& apply, Wanted&& wanted);
};

// The triangles of a collection in order: the array when it is kept, else the mesh's
// triangles in list order whose mask names the collection, the manager brought up to date
// before each look-up. The walk ends early when the collections were replaced meanwhile.
class MMTriangleCollectionIterator {
public:
    explicit MMTriangleCollectionIterator(const MMTriangleCollection* collection);
    // The next triangle, or null at the end.
    MStlTriangle* Next();

private:
    const MMTriangleCollection* m_collection;
    MStlTriangleCollectionManagerBase* m_manager;
    uint64_t m_generation;
    uint32_t m_count;
    uint32_t m_given = 0;
    MStlTriangleCursor m_cursor;
};

// The repair pages' current collection manager; cleared when that manager dies.
MStlTriangleCollectionManagerBase* GetCurrentCollectionManager();
void SetCurrentCollectionManager(MStlTriangleCollectionManagerBase* manager);
// Collections 0 to `last` of the current manager, marked or unmarked.
void MarkCollectionsUpTo(bool marked, uint32_t last);
