/*
 * Keeps the edges of mesh graphs and, for each point, an array of the edges that end there. An
 * edge is taken from the graph feature's pool, given its two points, entered at both and linked
 * into a list; removal undoes this and returns the element to the free list. List, arrays and
 * owner field have to agree, so changes go through AddEdge and Unlink, which also mark the mesh's
 * trackers. The pool and the vertex mask belong to the graph feature, which has to outlive its
 * graphs.
 */
#include "kernel/mesh/features/MStlGraph.h"
#include <algorithm>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

// ---- vertex info ----

void MStlGraphVertexInfo::CopyArray(const MStlGraphVertexInfo& other)
{
    if (other.capacity) {
        edges = new MStlGraphEdgeNode*[other.capacity];
        std::copy(other.edges, other.edges + other.count, edges);
    }
    count = other.count;
    capacity = other.capacity;
}

MStlGraphVertexInfo& MStlGraphVertexInfo::operator=(const MStlGraphVertexInfo& other)
{
    if (this != &other) {
        MStlGraphVertexInfo copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MStlGraphVertexInfo& MStlGraphVertexInfo::operator=(MStlGraphVertexInfo&& other) noexcept
{
    if (this != &other) {
        delete[] edges;
        count = other.count;
        capacity = other.capacity;
        edges = other.edges;
        other.count = other.capacity = 0;
        other.edges = nullptr;
    }
    return *this;
}

void MStlGraphVertexInfo::Reallocate(uint16_t newCapacity)
{
    // The new array exists before the old one goes, so a throwing new changes nothing. The count
    // is not adjusted here, so newCapacity must not be below it.
    MStlGraphEdgeNode** array = newCapacity ? new MStlGraphEdgeNode*[newCapacity] : nullptr;
    if (array)
        std::copy(edges, edges + std::min(count, newCapacity), array);
    delete[] edges;
    edges = array;
    capacity = newCapacity;
}

bool MStlGraphVertexInfo::Add(MStlGraphEdgeNode* edge)
{
    if (count >= MAX_EDGES)
        return false;
    if (count == capacity) {
        // By 2 while small; geometrically beyond, so that a point with very many edges
        // does not cost quadratic copying.
        const uint32_t grow = capacity < SMALL_CAPACITY ? 2u : capacity / 2u;
        // From empty, capacities run 2, 4 and so on to 16, then 24, 36, 54. The sum is taken in 32
        // bits and capped before narrowing: 50000 + 25000 gives 65535 and does not wrap.
        Reallocate(uint16_t(std::min<uint32_t>(uint32_t(capacity) + grow, MAX_EDGES)));
    }
    edges[count++] = edge;
    return true;
}

void MStlGraphVertexInfo::Remove(MStlGraphEdgeNode* edge)
{
    MStlGraphEdgeNode** end = edges + count;
    MStlGraphEdgeNode** it = std::find(edges, end, edge);
    if (it == end)
        return;
    std::copy(it + 1, end, it);
    --count;
    const uint32_t spare = uint32_t(capacity) - count;
    // Two spare places, no edges left, or a large array more than half empty cut it to fit. With
    // capacity 24 and 17 edges, removals leave the array alone down to 12; at 11 the spare is 13,
    // more than 12, and it shrinks to 11.
    if (spare == 2 || count == 0 || (capacity > SMALL_CAPACITY && spare > capacity / 2u))
        Reallocate(count);
}

// ---- pool ----

MStlGraphEdgePool::MStlGraphEdgePool(MStlBase* mesh, uint32_t edgesPerBlock)
    : m_mesh(mesh), m_edgesPerBlock(edgesPerBlock ? edgesPerBlock : EDGES_PER_BLOCK)
{
}

MStlGraphEdgePool::~MStlGraphEdgePool()
{
    // The free list's nodes live in the blocks: forget them rather than delete them.
    m_free.head = m_free.tail = m_free.current = nullptr;
    m_free.count = 0;
    for (MStlGraphEdgeNode* block : m_blocks)
        delete[] block;
}

void MStlGraphEdgePool::Grow()
{
    // Room for the pointer is made before the block is allocated, so push_back cannot throw and
    // leak the block.
    if (m_blocks.size() == m_blocks.capacity())
        m_blocks.reserve(m_blocks.size() + 1000);
    MStlGraphEdgeNode* block = new MStlGraphEdgeNode[m_edgesPerBlock]();
    m_blocks.push_back(block);
    MStlGraphEdgeMaskContainer& masks = m_mesh->GetMasks().GraphEdges();
    for (uint32_t i = 0; i < m_edgesPerBlock; ++i) {
        MStlGraphEdgeNode& node = block[i];
        node.value.index = masks.TakeIndex();
        if (masks.HasIndexTable())
            masks.SetElement(node.value.index, &node.value);
        m_free.LinkTail(&node);
        node.value.owner = nullptr;
    }
}

MStlGraphEdgeNode* MStlGraphEdgePool::Take()
{
    MStlGraphEdgeNode* node = m_free.PopFront();
    if (!node) {
        Grow();
        node = m_free.PopFront();
        if (!node)
            return nullptr;
    }
    node->next = node->previous = nullptr;
    node->value.first = node->value.second = nullptr;
    node->value.owner = nullptr;
    // The index may have served an earlier edge, whose mask values must not show up on this one.
    m_mesh->GetMasks().GraphEdges().ResetElement(node->value.index);
    m_last = node;
    return node;
}

void MStlGraphEdgePool::Release(MStlGraphEdgeNode* node)
{
    node->value.owner = nullptr;
    // The same links serve the free list and an edge list, so a node must be out of its edge list
    // before it comes here.
    m_free.LinkHead(node);
}

// ---- edge list ----

MStlGraphEdgeList::~MStlGraphEdgeList()
{
    // Inside a destructor the virtual ReleaseEdge resolves to this class's own, so a derived class
    // that overrides it has to clear in its own destructor.
    Clear();
}

MStlGraphEdge* MStlGraphEdgeList::NewEdge()
{
    if (!m_feature)
        return nullptr;
    MStlGraphEdgeNode* node = m_feature->GetPool().Take();
    return node ? &node->value : nullptr;
}

void MStlGraphEdgeList::ReleaseEdge(MStlGraphEdge* edge)
{
    if (!edge || !m_feature)
        return;
    edge->owner = nullptr;
    m_feature->GetPool().Release(MStlGraphEdgeNode::FromValue(edge));
}

namespace {
void MarkGraphsChanged(MStlBase* mesh)
{
    if (!mesh)
        return;
    mesh->GetTracker(TrackGeometry).MarkChanged();
    mesh->GetTracker(TrackGraphs).MarkChanged();
}
} // namespace

bool MStlGraphEdgeList::AddEdge(MStlGraphEdge* edge)
{
    if (!edge || !m_feature || !edge->first || !edge->second)
        return false;
    m_feature->EnsureVertexMask();
    MStlGraphVertexMask& mask = *m_feature->GetVertexMask();
    MStlGraphEdgeNode* node = MStlGraphEdgeNode::FromValue(edge);
    MStlGraphVertexInfo& a = mask.GetInfo(*edge->first);
    if (!a.Add(node))
        return false;
    // An edge stands at both points or at neither: when the second is full, the entry at the first
    // is taken back.
    if (!mask.GetInfo(*edge->second).Add(node)) {
        a.Remove(node);
        return false;
    }
    m_edges.LinkHead(node);
    edge->owner = this;
    MarkGraphsChanged(m_feature->GetMesh());
    return true;
}

MStlGraphEdge* MStlGraphEdgeList::AddEdge(MStlPoint* p, MStlPoint* q)
{
    MStlGraphEdge* e = NewEdge();
    if (!e)
        return nullptr;
    e->first = p;
    e->second = q;
    if (!AddEdge(e)) {
        ReleaseEdge(e);
        return nullptr;
    }
    return e;
}

void MStlGraphEdgeList::Unlink(MStlGraphEdgeNode* node)
{
    MStlGraphEdge& e = node->value;
    // An edge from a point to itself was entered there twice; each Remove takes out one entry.
    if (MStlGraphVertexMask* mask = m_feature ? m_feature->GetVertexMask() : nullptr) {
        if (e.first)
            mask->GetInfo(*e.first).Remove(node);
        if (e.second)
            mask->GetInfo(*e.second).Remove(node);
    }
    m_edges.Remove(node);
    e.owner = nullptr;
    MarkGraphsChanged(m_feature ? m_feature->GetMesh() : nullptr);
}

void MStlGraphEdgeList::RemoveEdge(MStlGraphEdge* edge)
{
    if (!edge || edge->owner != this)
        return;
    MStlGraphEdgeNode* node = MStlGraphEdgeNode::FromValue(edge);
    Unlink(node);
    ReleaseEdge(edge);
}

void MStlGraphEdgeList::Clear()
{
    while (MStlGraphEdgeNode* node = m_edges.head) {
        Unlink(node);
        ReleaseEdge(&node->value);
    }
}

// ---- graph ----

MStlGraph::MStlGraph(MStlBase* mesh)
    : MStlFeatureItem(mesh), m_feature(mesh ? mesh->GetGraphFeature() : nullptr), m_edges(nullptr)
{
    m_edges = new MStlGraphEdgeList(m_feature, this);
    // The destructor does not run for a constructor that throws, so the list is deleted by hand.
    try {
        if (m_feature)
            m_feature->EnsureVertexMask();
    } catch (...) {
        delete m_edges;
        throw;
    }
}

MStlGraph::~MStlGraph()
{
    ReleaseRegisteredEntry(this);
    m_edges->Clear();
    delete m_edges;
}

// ---- graph feature ----

MStlGraphFeature::MStlGraphFeature(MStlBase* mesh)
    : MStlFeature(mesh, true, false, false, true), m_pool(mesh, MStlGraphEdgePool::EDGES_PER_BLOCK)
{
}

// Clearing cannot be left to the base destructor, which runs after m_pool is destroyed.
MStlGraphFeature::~MStlGraphFeature()
{
    // The items go while the pool and the vertex mask they use are still here.
    ClearSurfaces();
    ClearCurveSets();
    ClearFeatures();
    ClearCurves();
    ClearGraphs();
    delete m_vertexMask;
    m_vertexMask = nullptr;
}

void MStlGraphFeature::EnsureVertexMask()
{
    if (!m_vertexMask && m_mesh)
        m_vertexMask = new MStlGraphVertexMask(&m_mesh->GetMasks(), MStlGraphVertexInfo());
}

MStlGraphEdge* MStlGraphFeature::FindEdge(const MStlPoint* p, const MStlPoint* q) const
{
    if (!m_vertexMask || !p || !q)
        return nullptr;
    // An added edge is entered at both its points, so searching q's array is enough.
    const MStlGraphVertexInfo& info = m_vertexMask->GetInfo(*q);
    for (uint32_t i = 0; i < info.GetCount(); ++i) {
        MStlGraphEdge& e = info[i]->value;
        if ((e.first == q && e.second == p) || (e.first == p && e.second == q))
            return &e;
    }
    return nullptr;
}

void CollectStlGraphs(MStlFeature* feature, std::vector<MStlGraph*>& graphs)
{
    VisitStlGraphs(feature, [&graphs](MStlGraph* g) { graphs.push_back(g); });
}
