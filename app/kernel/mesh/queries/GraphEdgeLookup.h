#pragma once
// The lookup a triangle list's owner (a surface of the feature tree) holds for snapping a
// picked point to the mesh's feature graphs: one node per graph of the mesh's graph feature
// (its own graphs, then its sub-features'), each with a box tree of its edges. One lookup
// serves every owner of a mesh; cached until its graphs, points, geometry or feature tree
// change.
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlDependency.h"

class MStlBase;
class MStlFeature;
class MStlFeatureItem;
class MStlGraph;
struct MStlGraphEdge;
struct MStlPoint;

namespace MeshQueries {

// One edge of a node: its two end points with the edge's position in its graph and the
// node's position in the lookup, and whether each end is open (no other edge of the graph
// ends there). All zero when nothing was found.
struct LookupEntry {
    MStlPoint* first = nullptr;
    MStlPoint* second = nullptr;
    uint32_t edgeIndex = 0;
    uint32_t nodeIndex = 0;
    bool firstOpen = false;
    bool secondOpen = false;
    bool IsEmpty() const { return first == nullptr; }
};

class LookupNode {
public:
    explicit LookupNode(MStlGraph& graph);
    LookupNode(const LookupNode&) = delete;
    LookupNode& operator=(const LookupNode&) = delete;

    MStlGraph& GetGraph() const { return *m_graph; }
    size_t CountEdges() const { return m_edges.size(); }
    // The edge nearest to p nearer than `bound` (the first in graph order on ties), with
    // its distance; false (outputs unchanged) when none is.
    bool FindNearest(const double p[3], double bound, uint32_t nodeIndex, LookupEntry& entry, double& distance) const;

private:
    MStlGraph* m_graph;
    std::vector<MStlGraphEdge*> m_edges;
    // Per edge: 1 when its first end is open, 2 when its second is.
    std::vector<uint8_t> m_openEnds;
    // Positions in m_edges; the tree holds pointers into it.
    std::vector<uint32_t> m_positions;
    std::unique_ptr<BoxTree<const uint32_t>> m_tree;
};

class GraphEdgeLookup {
public:
    explicit GraphEdgeLookup(MStlFeature* feature);
    size_t CountNodes() const { return m_nodes.size(); }
    const LookupNode& GetNode(size_t i) const { return *m_nodes[i]; }
    // The node whose nearest edge to p is nearest (the first on ties); null without edges.
    const LookupNode* FindNode(const double p[3]) const;
    // That node's nearest edge; empty without one.
    LookupEntry FindEntry(const double p[3]) const;

private:
    const LookupNode* Search(const double p[3], LookupEntry& entry) const;
    std::vector<std::unique_ptr<LookupNode>> m_nodes;
};

class GraphEdgeLookupProperty : public IStlDependency {
public:
    explicit GraphEdgeLookupProperty(MStlBase* mesh);
    std::shared_ptr<GraphEdgeLookup> lookup;
    MCacheSlotSet slot;
};

// The owner's lookup, brought up to date first; null without an owner.
std::shared_ptr<const GraphEdgeLookup> GetOwnerLookup(const MStlFeatureItem* owner);

} // namespace MeshQueries
