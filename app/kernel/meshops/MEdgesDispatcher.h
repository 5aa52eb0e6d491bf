#pragma once
// A stable integer id for every undirected edge of a mesh, kept current while the mesh is
// edited, and per-edge and per-vertex values that follow it.
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/mesh/core/MStlHandle.h"
#include <functional>
#include "stdbase/MDataMask.h"
#include "stdbase/fastsig.h"

namespace HvnMesh::Generic {

class MEdgesPropertyBase;

class MEdgesDispatcher {
public:
    using View = StlBase::Handle::StlConstHandle;
    static constexpr uint32_t NoEdge = UINT32_MAX;

    // The edges of one vertex that is their lower-handle end: the other ends ascending, and
    // their ids alongside. One allocation holds both arrays.
    class MPivotVertexIndices {
    public:
        MPivotVertexIndices() = default;
        MPivotVertexIndices(const MPivotVertexIndices& o);
        MPivotVertexIndices(MPivotVertexIndices&& o) noexcept { Swap(o); }
        MPivotVertexIndices& operator=(const MPivotVertexIndices& o);
        MPivotVertexIndices& operator=(MPivotVertexIndices&& o) noexcept;
        ~MPivotVertexIndices() { ::operator delete(m_others); }
        void Swap(MPivotVertexIndices& o) noexcept;
        friend void swap(MPivotVertexIndices& a, MPivotVertexIndices& b) noexcept { a.Swap(b); }

        uint32_t GetCount() const { return m_count; }
        MStlPoint* GetOther(uint32_t i) const { return m_others[i]; }
        uint32_t GetId(uint32_t i) const { return Ids()[i]; }
        uint32_t Find(const MStlPoint* other) const; // NoEdge when absent
        void Insert(MStlPoint* other, uint32_t id);  // kept ascending
        uint32_t Remove(const MStlPoint* other);     // the id, NoEdge when absent
        // Unsorted, for the first numbering: appends unless present.
        void AppendUnique(MStlPoint* other);
        void Sort();
        void Number(uint32_t& next); // ids next, next + 1, ... in entry order

    private:
        uint32_t* Ids() const { return reinterpret_cast<uint32_t*>(m_others + m_capacity); }
        void Grow();
        uint32_t LowerBound(const MStlPoint* other) const;
        uint32_t m_count = 0;
        uint32_t m_capacity = 0;
        MStlPoint** m_others = nullptr;
    };

    explicit MEdgesDispatcher(const View& view);
    MEdgesDispatcher(const MEdgesDispatcher&) = delete;
    MEdgesDispatcher& operator=(const MEdgesDispatcher&) = delete;
    // The properties still registered turn stale: they read their default from then on.
    ~MEdgesDispatcher();

    // The mesh's shared index, numbered on first request; null for null and for a mesh out of
    // its editable representation. Converting the mesh out of it drops the index.
    static MEdgesDispatcher* For(MStlBase* mesh);

    const View& GetView() const { return m_view; }
    uint32_t GetEdgeId(const MStlPoint* u, const MStlPoint* w) const;
    // Ids given so far, retired ones included; the next new edge gets this one.
    uint32_t GetEdgeCount() const { return m_edgeCount; }
    uint32_t GetRemovedEdgeCount() const { return m_removedCount; }
    uint32_t GetLiveEdgeCount() const { return m_edgeCount - m_removedCount; }
    const MPivotVertexIndices& GetPivotEntry(const MStlPoint& p) const { return m_pivots->GetInfo(p); }

private:
    friend class MEdgesPropertyBase;

    static bool Lower(const MStlPoint* a, const MStlPoint* b) { return std::less<const MStlPoint*>()(a, b); }
    MPivotVertexIndices& PivotOf(const MStlPoint* u, const MStlPoint* w) const
    {
        return m_pivots->GetInfo(*(Lower(u, w) ? u : w));
    }
    void Number();
    void AddEdge(MStlPoint* u, MStlPoint* w, uint32_t id);
    uint32_t RemoveEdge(MStlPoint* u, MStlPoint* w);
    uint32_t NewEdgeId();
    void OnAdded(MStlTriangle* t);
    void OnRemove(MStlTriangle* t);
    void OnModify(MStlTriangle* t, uint8_t corner, MStlPoint* w);

    View m_view;
    std::unique_ptr<MDataMask<MStlPoint, MPivotVertexIndices>> m_pivots;
    uint32_t m_edgeCount = 0;
    uint32_t m_removedCount = 0;
    fastsig::connection m_connections[4];
    std::vector<MEdgesPropertyBase*> m_properties;
};

// Registered with a mesh's edge index, which grows it with every new edge id.
class MEdgesPropertyBase {
public:
    MEdgesPropertyBase(const MEdgesPropertyBase&) = delete;
    MEdgesPropertyBase& operator=(const MEdgesPropertyBase&) = delete;
    virtual ~MEdgesPropertyBase();
    // The index of the default value appended.
    virtual uint32_t AppendEdgeValue() = 0;
    virtual void CopyEdgeValue(uint32_t target, uint32_t source) = 0;
    // Null once its index has gone (the mesh died or left its editable representation).
    MEdgesDispatcher* GetDispatcher() const { return m_dispatcher; }

protected:
    explicit MEdgesPropertyBase(MStlBase* mesh);

private:
    friend class MEdgesDispatcher;
    MEdgesDispatcher* m_dispatcher = nullptr;
};

template <class View, class V>
class EdgesProperty : public MEdgesPropertyBase {
public:
    EdgesProperty(const View& view, const V& defaultValue)
        : MEdgesPropertyBase(view.GetMesh()), m_default(defaultValue)
    {
        if (GetDispatcher())
            m_values.Resize(GetDispatcher()->GetEdgeCount(), m_default);
    }
    uint32_t AppendEdgeValue() override
    {
        m_values.Push(m_default);
        return m_values.GetCount() - 1;
    }
    void CopyEdgeValue(uint32_t target, uint32_t source) override { m_values[target] = m_values[source]; }

    // A stale property or an id it never had reads the default and ignores writes.
    V Get(uint32_t id) const { return Holds(id) ? m_values[id] : m_default; }
    void Set(uint32_t id, const V& value)
    {
        if (Holds(id))
            m_values[id] = value;
    }
    V GetEdge(const MStlPoint* u, const MStlPoint* w) const
    {
        return GetDispatcher() ? Get(GetDispatcher()->GetEdgeId(u, w)) : m_default;
    }
    void SetEdge(const MStlPoint* u, const MStlPoint* w, const V& value)
    {
        if (GetDispatcher())
            Set(GetDispatcher()->GetEdgeId(u, w), value);
    }
    uint32_t GetCount() const { return m_values.GetCount(); }
    const V& GetDefault() const { return m_default; }

private:
    bool Holds(uint32_t id) const { return GetDispatcher() && id < m_values.GetCount(); }
    MBlockStorage<V> m_values;
    V m_default;
};

// One value per vertex, following the mesh's point edits.
template <class View, class V>
class VertexProperty {
public:
    VertexProperty(const View& view, const V& defaultValue) : m_mask(view.GetMaskOwner(), defaultValue) {}
    V Get(const MStlPoint& p) const { return p.index < m_mask.GetCount() ? m_mask.GetInfo(p) : m_mask.GetDefault(); }
    void Set(const MStlPoint& p, const V& value)
    {
        if (p.index < m_mask.GetCount())
            m_mask.SetInfo(p, value);
    }
    const V& GetDefault() const { return m_mask.GetDefault(); }

private:
    MDataMask<MStlPoint, V> m_mask;
};

using StlEdgesFlags = EdgesProperty<StlBase::Handle::StlConstHandle, bool>;
using StlVertexFlags = VertexProperty<StlBase::Handle::StlConstHandle, bool>;

} // namespace HvnMesh::Generic
