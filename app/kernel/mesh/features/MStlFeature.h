/*
 * Keeps the children of a feature in linked lists and gives them positions through a vector index.
 * The std::list is the truth; the index may be invalid, and GetIndex and Get rebuild it before
 * reading. Appending and removing at either end keep a valid index valid, while inserting, or
 * removing in the middle, drops it. Lists link items without owning them, and a linked item points
 * back to its feature, its list and its node. MStlFeature joins five such lists into a tree.
 */
#pragma once
// The feature tree of a mesh: features hold surfaces, curve sets, curves, graphs and
// sub-features, each kind in its own list with a lazily rebuilt flat index.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MRegisteredID.h"

// The lists below use dynamic_cast to their item type, so code that instantiates Append or
// RebuildIndex needs the header of that type.
class MStlBase;
class MStlFeature;
class MStlFeatureItem;
class MStlSurface;
class MStlFeatureItemCurve;
class MStlFeatureItemCurveSet;
class MStlGraph;

class IStlFeatureItemContainer {
public:
    virtual void RebuildIndex() = 0;
    virtual int32_t GetIndex(const MStlFeatureItem* item) = 0;

protected:
    // Protected and not virtual: a list can't be deleted through this interface.
    ~IStlFeatureItemContainer() = default;
};

class MStlFeatureItem {
public:
    explicit MStlFeatureItem(MStlBase* mesh) : m_mesh(mesh) {}
    MStlFeatureItem(const MStlFeatureItem&) = delete;
    MStlFeatureItem& operator=(const MStlFeatureItem&) = delete;
    virtual ~MStlFeatureItem() = default;

    virtual const wchar_t* GetName() const { return m_name ? m_name.get() : L"NoName"; }
    void SetName(const wchar_t* name);
    bool HasOwnName() const { return m_name != nullptr; }

    MStlBase* GetMesh() const { return m_mesh; }
    MStlFeature* GetParent() const { return m_parent; }
    IStlFeatureItemContainer* GetOwnerList() const { return m_ownerList; }
    // The raw slot in the index, which differs from GetPosition once items were removed from the
    // front, and may be out of date while the index is invalid.
    uint32_t GetListIndex() const { return m_listIndex; }
    // Position among the children of its kind; 0 when in no list.
    int32_t GetPosition() const { return m_ownerList ? m_ownerList->GetIndex(this) : 0; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    // The parent of an item that is held outside the feature lists (a curve of a curve set).
    void SetParentOnly(MStlFeature* parent) { m_parent = parent; }
    MChangeTracker& GetTracker() { return m_tracker; }

protected:
    MStlBase* m_mesh;
    MChangeTracker m_tracker;

private:
    template <class T>
    friend class MStlFeatureItemList;
    MStlFeature* m_parent = nullptr;
    IStlFeatureItemContainer* m_ownerList = nullptr;
    std::list<MStlFeatureItem*>::iterator m_listNode{};
    // Tells whether m_listNode may be used; a default iterator can't be tested for that.
    bool m_hasNode = false;
    uint32_t m_listIndex = 0;
    std::unique_ptr<wchar_t[]> m_name;
    bool m_visible = true;
};

template <class T>
class MStlFeatureItemList : public IStlFeatureItemContainer {
public:
    explicit MStlFeatureItemList(MStlFeature* owner) : m_owner(owner) {}
    MStlFeatureItemList(const MStlFeatureItemList&) = delete;
    MStlFeatureItemList& operator=(const MStlFeatureItemList&) = delete;
    // Items that outlive the list are left without parent or list instead of pointing at a dead
    // one.
    ~MStlFeatureItemList() { Clear(); }

    void Clear()
    {
        for (MStlFeatureItem* item : m_items)
            Detach(item);
        m_items.clear();
        m_index.clear();
        m_frontOffset = 0;
        // An empty index matches an empty list, so it counts as valid.
        m_indexValid.store(true, std::memory_order_release);
    }

    void Append(MStlFeatureItem* item)
    {
        if (m_indexValid.load(std::memory_order_acquire)) {
            // The raw slot, front offset included: after 3 items lose their first, the index still
            // has 3 entries and the offset is 1, so the new item gets slot 3 and position 2.
            item->m_listIndex = uint32_t(m_index.size());
            m_index.push_back(dynamic_cast<T*>(item));
        }
        m_items.push_back(item);
        Attach(item, std::prev(m_items.end()));
    }

    void InsertAfter(MStlFeatureItem* item, MStlFeatureItem* after)
    {
        // Items behind the new one shift, so the index is rebuilt on the next read. An `after`
        // that is in no list means the front, like null; a linked one must belong to this list.
        Invalidate();
        auto pos = after && after->m_hasNode ? std::next(after->m_listNode) : m_items.begin();
        Attach(item, m_items.insert(pos, item));
    }

    void Remove(MStlFeatureItem* item)
    {
        if (m_indexValid.load(std::memory_order_acquire)) {
            // The item must be in this list. Its position is read before the erase, so
            // m_items.size() still counts it.
            const int32_t p = item->m_ownerList ? item->m_ownerList->GetIndex(item) : 0;
            // First item: the vector is left alone and reads start one slot later. Last item: its
            // slot is dropped. With A, B, C, removing A makes the offset 1, and C then has
            // position 2 - 1 = 1, the last of 2.
            if (p == 0)
                ++m_frontOffset;
            else if (size_t(p) + 1 == m_items.size()) {
                if (!m_index.empty())
                    m_index.pop_back();
            } else
                Invalidate();
        }
        if (item->m_hasNode && item->m_ownerList == this)
            m_items.erase(item->m_listNode);
        Detach(item);
    }

    void Invalidate()
    {
        // The lock keeps this from landing in the middle of a rebuild; it does not cover m_items,
        // so changes to the list must not overlap with reads.
        std::lock_guard<std::mutex> guard(m_indexLock);
        m_indexValid.store(false, std::memory_order_release);
    }

    void RebuildIndex() override
    {
        if (m_indexValid.load(std::memory_order_acquire))
            return;
        std::lock_guard<std::mutex> guard(m_indexLock);
        // Another thread may have rebuilt it while this one waited for the lock.
        if (m_indexValid.load(std::memory_order_acquire))
            return;
        m_index.clear();
        m_index.reserve(m_items.size());
        for (MStlFeatureItem* item : m_items) {
            item->m_listIndex = uint32_t(m_index.size());
            m_index.push_back(dynamic_cast<T*>(item));
        }
        m_frontOffset = 0;
        ++m_rebuildCount;
        // Set last: the release store pairs with the acquire load above, so a thread that reads
        // true also sees the filled vector.
        m_indexValid.store(true, std::memory_order_release);
    }

    int32_t GetIndex(const MStlFeatureItem* item) override
    {
        RebuildIndex();
        return int32_t(item->m_listIndex) - m_frontOffset;
    }

    // The i-th child (0 <= i < Count()).
    T* Get(size_t i)
    {
        RebuildIndex();
        // Slots below the offset still hold the pointers of removed items and are skipped.
        return m_index[size_t(m_frontOffset) + i];
    }
    size_t Count() const { return m_items.size(); }
    bool IsIndexValid() const { return m_indexValid.load(std::memory_order_acquire); }
    int32_t GetFrontOffset() const { return m_frontOffset; }
    uint32_t GetRebuildCount() const { return m_rebuildCount; }
    MStlFeature* GetOwner() const { return m_owner; }
    const std::list<MStlFeatureItem*>& Items() const { return m_items; }

private:
    void Attach(MStlFeatureItem* item, std::list<MStlFeatureItem*>::iterator node)
    {
        item->m_parent = m_owner;
        item->m_ownerList = this;
        item->m_listNode = node;
        item->m_hasNode = true;
    }
    static void Detach(MStlFeatureItem* item)
    {
        item->m_parent = nullptr;
        item->m_ownerList = nullptr;
        item->m_hasNode = false;
        item->m_listNode = {};
    }

    MStlFeature* m_owner;
    std::list<MStlFeatureItem*> m_items;
    std::vector<T*> m_index;
    std::atomic<bool> m_indexValid{true};
    // Number of dead slots at the start of m_index; back to 0 on a rebuild or Clear.
    int32_t m_frontOffset = 0;
    uint32_t m_rebuildCount = 0;
    std::mutex m_indexLock;
};

class MStlFeatureSurfaceList : public MStlFeatureItemList<MStlSurface> {
    using MStlFeatureItemList::MStlFeatureItemList;
};
class MStlFeatureCurveSetList : public MStlFeatureItemList<MStlFeatureItemCurveSet> {
    using MStlFeatureItemList::MStlFeatureItemList;
};
class MStlFeatureCurveList : public MStlFeatureItemList<MStlFeatureItemCurve> {
    using MStlFeatureItemList::MStlFeatureItemList;
};
class MStlGraphList : public MStlFeatureItemList<MStlGraph> {
    using MStlFeatureItemList::MStlFeatureItemList;
};
class MStlFeatureFeatureList : public MStlFeatureItemList<MStlFeature> {
    using MStlFeatureItemList::MStlFeatureItemList;
};

class MStlFeature : public MStlFeatureItem, public MRegisteredObject<MRegisteredID<MStlFeature>, MStlFeature> {
public:
    MStlFeature(MStlBase* mesh, bool mayHoldFeatures, bool mayHoldSurfaces, bool mayHoldCurves, bool mayHoldGraphs);
    ~MStlFeature() override;

    const wchar_t* GetName() const override;
    virtual int CountTriangles();
    virtual int CountGraphEdges();
    virtual void DeleteFeature(MStlFeature* feature);

    MStlSurface* NewSurface(const MStlSurface* templ = nullptr);
    // Inserted behind `after` (at the front when null).
    MStlSurface* NewSurfaceAt(MStlSurface* after, const MStlSurface* templ = nullptr);
    MStlFeature* NewFeature();
    MStlFeatureItemCurveSet* NewCurveSet();
    MStlFeatureItemCurve* NewCurve();
    MStlGraph* NewGraph();

    int CountSurfaces(bool recursive);
    int CountCurveSets(bool recursive);
    int CountGraphs(bool recursive);
    int CountFeatures(bool recursive);
    int CountCurves(bool recursive);

    void ClearSurfaces();
    void ClearCurveSets();
    void ClearFeatures();
    void ClearCurves();
    void ClearGraphs();

    MStlFeatureSurfaceList& Surfaces() { return m_surfaces; }
    MStlFeatureCurveSetList& CurveSets() { return m_curveSets; }
    MStlFeatureCurveList& Curves() { return m_curves; }
    MStlGraphList& Graphs() { return m_graphs; }
    MStlFeatureFeatureList& Features() { return m_features; }
    bool MayHoldFeatures() const { return m_mayHoldFeatures; }
    bool MayHoldSurfaces() const { return m_mayHoldSurfaces; }
    bool MayHoldCurves() const { return m_mayHoldCurves; }
    bool MayHoldGraphs() const { return m_mayHoldGraphs; }
    void SetMayHoldFeatures(bool v) { m_mayHoldFeatures = v; }
    void SetMayHoldSurfaces(bool v) { m_mayHoldSurfaces = v; }
    void SetMayHoldCurves(bool v) { m_mayHoldCurves = v; }
    void SetMayHoldGraphs(bool v) { m_mayHoldGraphs = v; }

    // Surfaces of this feature in index order, then of each sub-feature, depth first.
    template <class F>
    void VisitSurfaces(F&& f)
    {
        // The count is read once, so f must not add to or take from the lists being walked.
        for (size_t i = 0, n = m_surfaces.Count(); i < n; ++i)
            f(m_surfaces.Get(i));
        for (size_t i = 0, n = m_features.Count(); i < n; ++i)
            m_features.Get(i)->VisitSurfaces(f);
    }

private:
    // Defined in MStlFeature.cpp, so only code there can instantiate it.
    template <class L>
    static void DeleteAll(L& list);

    MStlFeatureSurfaceList m_surfaces;
    MStlFeatureCurveSetList m_curveSets;
    MStlFeatureCurveList m_curves;
    MStlGraphList m_graphs;
    MStlFeatureFeatureList m_features;
    // Clearing one stops the matching New methods but leaves children already held. GetName also
    // derives the default name from them.
    bool m_mayHoldFeatures, m_mayHoldSurfaces, m_mayHoldCurves, m_mayHoldGraphs;
};
