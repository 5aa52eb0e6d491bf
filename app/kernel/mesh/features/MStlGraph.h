#pragma once
// Graphs of straight edges between mesh points. All edges of a mesh come from one pool
// held by the mesh's graph feature, so that edges are never allocated one by one and
// their mask indices (per-edge values) are reused; every point knows the graph edges
// that end at it.
#include <cstdint>
#include <vector>
#include "kernel/mesh/containers/DList.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/tracking/MRegisteredID.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class MStlGraph;
class MStlGraphEdgeList;
class MStlGraphFeature;

struct MStlGraphEdge {
    uint32_t index = 0; // mask index, fixed for the life of the pooled element
    MStlPoint* first = nullptr;
    MStlPoint* second = nullptr;
    MStlGraphEdgeList* owner = nullptr; // null while free

    MStlGraphEdge* Next() const
    {
        DLIST_ELEMENT<MStlGraphEdge>* n = DLIST_ELEMENT<MStlGraphEdge>::FromValue(this)->next;
        return n ? &n->value : nullptr;
    }
};

using MStlGraphEdgeNode = DLIST_ELEMENT<MStlGraphEdge>;

// The graph edges that end at one point. Copies are deep: each value owns its array.
class MStlGraphVertexInfo {
public:
    // A point may carry at most this many graph edges.
    static constexpr uint32_t MAX_EDGES = 0xFFFF;
    // Arrays up to this capacity grow and shrink by 2 entries.
    static constexpr uint32_t SMALL_CAPACITY = 16;

    MStlGraphVertexInfo() = default;
    MStlGraphVertexInfo(const MStlGraphVertexInfo& other) { CopyArray(other); }
    MStlGraphVertexInfo(MStlGraphVertexInfo&& other) noexcept
        : count(other.count), capacity(other.capacity), edges(other.edges)
    {
        other.count = other.capacity = 0;
        other.edges = nullptr;
    }
    MStlGraphVertexInfo& operator=(const MStlGraphVertexInfo& other);
    MStlGraphVertexInfo& operator=(MStlGraphVertexInfo&& other) noexcept;
    ~MStlGraphVertexInfo() { delete[] edges; }

    // False when the point already carries MAX_EDGES edges; a full array grows by 2.
    bool Add(MStlGraphEdgeNode* edge);
    // Nothing changes when the edge is not held.
    void Remove(MStlGraphEdgeNode* edge);
    uint16_t GetCount() const { return count; }
    uint16_t GetCapacity() const { return capacity; }
    MStlGraphEdgeNode* operator[](uint32_t i) const { return edges[i]; }
    bool HasArray() const { return edges != nullptr; }

private:
    void CopyArray(const MStlGraphVertexInfo& other);
    void Reallocate(uint16_t newCapacity);

    uint16_t count = 0;
    uint16_t capacity = 0;
    MStlGraphEdgeNode** edges = nullptr;
};

using MStlGraphVertexMask = MDataMask<MStlPoint, MStlGraphVertexInfo>;

// The mesh's graph-edge elements, in blocks of 1000 that are kept until the pool goes.
class MStlGraphEdgePool {
public:
    static constexpr uint32_t EDGES_PER_BLOCK = 1000;

    explicit MStlGraphEdgePool(MStlBase* mesh, uint32_t edgesPerBlock = EDGES_PER_BLOCK);
    MStlGraphEdgePool(const MStlGraphEdgePool&) = delete;
    MStlGraphEdgePool& operator=(const MStlGraphEdgePool&) = delete;
    ~MStlGraphEdgePool();

    // An element off the free list (the pool grows when it is empty), links, points and
    // owner cleared, every per-edge mask value reset.
    MStlGraphEdgeNode* Take();
    // Back on the free list, first to be taken again; it keeps its mask index.
    void Release(MStlGraphEdgeNode* node);

    uint32_t GetFreeCount() const { return m_free.count; }
    // Grows until at least n elements are free.
    void Reserve(uint32_t n)
    {
        while (m_free.count < n)
            Grow();
    }
    size_t GetBlockCount() const { return m_blocks.size(); }
    uint32_t GetEdgesPerBlock() const { return m_edgesPerBlock; }
    MStlGraphEdgeNode* GetLastTaken() const { return m_last; }
    // Every element, free or not, in block order.
    template <class F>
    void ForEachElement(F&& f) const
    {
        for (MStlGraphEdgeNode* block : m_blocks)
            for (uint32_t i = 0; i < m_edgesPerBlock; ++i)
                f(block[i]);
    }

private:
    void Grow();

    MStlBase* m_mesh;
    D_LIST<MStlGraphEdge> m_free;
    MStlGraphEdgeNode* m_last = nullptr;
    std::vector<MStlGraphEdgeNode*> m_blocks;
    uint32_t m_edgesPerBlock;
};

class MStlGraphEdgeList {
public:
    MStlGraphEdgeList(MStlGraphFeature* feature, MStlGraph* graph) : m_feature(feature), m_graph(graph) {}
    MStlGraphEdgeList(const MStlGraphEdgeList&) = delete;
    MStlGraphEdgeList& operator=(const MStlGraphEdgeList&) = delete;
    virtual ~MStlGraphEdgeList();

    // A free element from the pool; null when the pool cannot grow.
    virtual MStlGraphEdge* NewEdge();
    virtual void ReleaseEdge(MStlGraphEdge* edge);
    // The caller has set both points. Links the edge at the front and enters it at both
    // end points; false (nothing linked) when an end point carries the most edges it can.
    bool AddEdge(MStlGraphEdge* edge);
    // A new edge between p and q, added; null when it could not be.
    MStlGraphEdge* AddEdge(MStlPoint* p, MStlPoint* q);
    // Unlinks the edge and returns it to the pool.
    void RemoveEdge(MStlGraphEdge* edge);
    void Clear();

    MStlGraphEdge* GetFirst() const { return m_edges.head ? &m_edges.head->value : nullptr; }
    uint32_t GetCount() const { return m_edges.count; }
    MStlGraph* GetGraph() const { return m_graph; }
    MStlGraphFeature* GetFeature() const { return m_feature; }

private:
    void Unlink(MStlGraphEdgeNode* node);

    D_LIST<MStlGraphEdge> m_edges;
    MStlGraphFeature* m_feature;
    MStlGraph* m_graph;
};

class MStlGraph : public MStlFeatureItem, public MRegisteredObject<MRegisteredID<MStlGraph>, MStlGraph>,
                  public ISAXReference {
public:
    explicit MStlGraph(MStlBase* mesh);
    ~MStlGraph() override;

    MStlGraphEdgeList& GetEdges() { return *m_edges; }
    const MStlGraphEdgeList& GetEdges() const { return *m_edges; }
    int GetEdgeCount() const { return int(m_edges->GetCount()); }
    MStlGraphFeature* GetGraphFeature() const { return m_feature; }

private:
    MStlGraphFeature* m_feature;
    MStlGraphEdgeList* m_edges;
};

class MStlGraphFeature : public MStlFeature {
public:
    explicit MStlGraphFeature(MStlBase* mesh);
    ~MStlGraphFeature() override;

    // Creates the vertex mask (registered with the mesh's point masks) when missing.
    void EnsureVertexMask();
    // The first edge between p and q in either direction; null when none.
    MStlGraphEdge* FindEdge(const MStlPoint* p, const MStlPoint* q) const;
    MStlGraphEdgePool& GetPool() { return m_pool; }
    MStlGraphVertexMask* GetVertexMask() const { return m_vertexMask; }
    // The edges that end at p; empty without a vertex mask.
    const MStlGraphVertexInfo& GetVertexInfo(const MStlPoint& p) const
    {
        return m_vertexMask ? m_vertexMask->GetInfo(p) : m_scratch;
    }

private:
    MStlGraphEdgePool m_pool;
    MStlGraphVertexInfo m_scratch;
    MStlGraphVertexMask* m_vertexMask = nullptr;
};

// Graphs of a feature and its sub-features: a feature's own graphs in index order first,
// then those of each child, depth first.
template <class F>
void VisitStlGraphs(MStlFeature* feature, F&& f)
{
    if (!feature)
        return;
    for (size_t i = 0, n = feature->Graphs().Count(); i < n; ++i)
        f(feature->Graphs().Get(i));
    for (size_t i = 0, n = feature->Features().Count(); i < n; ++i)
        VisitStlGraphs(feature->Features().Get(i), f);
}

void CollectStlGraphs(MStlFeature* feature, std::vector<MStlGraph*>& graphs);

// Every graph edge of the feature tree: graphs as VisitStlGraphs, edges in list order.
template <class F>
void VisitStlGraphEdges(MStlFeature* feature, F&& f)
{
    VisitStlGraphs(feature, [&f](MStlGraph* g) {
        for (MStlGraphEdge* e = g->GetEdges().GetFirst(); e; e = e->Next())
            f(e);
    });
}
