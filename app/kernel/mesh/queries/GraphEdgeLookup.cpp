/*
 * Finds the graph edge nearest to a point across the graphs of a mesh's graph feature. Each node
 * gathers its graph's edges, notes which ends are open and builds a box tree over them. A search
 * visits the nodes in order and passes the best distance so far to the next one as its bound, so
 * later trees are pruned sooner. GetOwnerLookup goes from a feature item to its mesh and rebuilds
 * the cached lookup when it is stale. Nodes keep raw pointers to edges and points, so a lookup is
 * usable only while those exist.
 */
#include "kernel/mesh/queries/GraphEdgeLookup.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/queries/LineBoxWalk.h"

namespace MeshQueries {

namespace {

constexpr unsigned kLeafSize = 8;
// Larger than any distance between int32 points.
constexpr double kNoDistance = 8.9884e307;

double SegmentDistance(const double p[3], const MStlPoint& a, const MStlPoint& b)
{
    const double d[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double v[3] = {p[0] - a.x, p[1] - a.y, p[2] - a.z};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Projects p onto the edge's line and clamps to its ends. For an edge from (0,0,0) to (10,0,0)
    // and p (14,3,0), t is 1.4, clamped to 1, and the distance is 5. An edge of zero length takes
    // t = 0 and is measured as a point.
    double t = dd > 0 ? (d[0] * v[0] + d[1] * v[1] + d[2] * v[2]) / dd : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double e[3] = {v[0] - t * d[0], v[1] - t * d[1], v[2] - t * d[2]};
    return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
}

// Distance from p to the box, zero inside it. For a box from 0 to 10 on each axis and p (13,14,5)
// the gaps are 3, 4 and 0, giving 5. No edge inside the box can be nearer, which is what lets the
// search skip whole subtrees.
double BoxDistance(const double p[3], const int32_t box[6])
{
    double sum = 0;
    for (int a = 0; a < 3; ++a) {
        const double below = double(box[2 * a]) - p[a], above = p[a] - double(box[2 * a + 1]);
        const double gap = std::max({below, above, 0.0});
        sum += gap * gap;
    }
    return std::sqrt(sum);
}

} // namespace

LookupNode::LookupNode(MStlGraph& graph) : m_graph(&graph)
{
    // Edges lacking an end are left out, because the box and distance code dereference both.
    // Positions number the kept edges.
    for (MStlGraphEdge* e = graph.GetEdges().GetFirst(); e; e = e->Next())
        if (e->first && e->second)
            m_edges.push_back(e);
    // Ends are counted by point address, not by coordinates. For edges A-B and B-C, A and C count
    // 1 and B counts 2, so the first edge gets flag 1 and the second flag 2. An edge that starts
    // and ends at the same point counts it twice and so has no open end.
    std::unordered_map<const MStlPoint*, uint32_t> ends;
    for (const MStlGraphEdge* e : m_edges) {
        ++ends[e->first];
        ++ends[e->second];
    }
    m_openEnds.reserve(m_edges.size());
    for (const MStlGraphEdge* e : m_edges)
        m_openEnds.push_back(uint8_t((ends[e->first] == 1 ? 1 : 0) | (ends[e->second] == 1 ? 2 : 0)));
    m_positions.resize(m_edges.size());
    std::iota(m_positions.begin(), m_positions.end(), 0u);
    const uint32_t* positions = m_positions.data();
    m_tree = std::make_unique<BoxTree<const uint32_t>>(
        NumberAddresses{positions}, NumberAddresses{positions + m_positions.size()},
        [this](const uint32_t* i) {
            const MStlGraphEdge& e = *m_edges[*i];
            BoxTreeCore::Box box;
            box.v[0] = std::min(e.first->x, e.second->x);
            box.v[1] = std::max(e.first->x, e.second->x);
            box.v[2] = std::min(e.first->y, e.second->y);
            box.v[3] = std::max(e.first->y, e.second->y);
            box.v[4] = std::min(e.first->z, e.second->z);
            box.v[5] = std::max(e.first->z, e.second->z);
            return box;
        },
        false, true, kLeafSize);
}

bool LookupNode::FindNearest(const double p[3], double bound, uint32_t nodeIndex, LookupEntry& entry,
                             double& distance) const
{
    // Stays UINT32_MAX until an edge is strictly nearer than the bound. An edge exactly at the
    // bound is not taken; the tie rule applies only between edges of this node.
    uint32_t best = UINT32_MAX;
    double bestDistance = bound;
    // Kept per thread, so its capacity is reused between calls and searches on different threads
    // do not share it. The assign drops anything left from an earlier call.
    thread_local std::vector<const BoxTreeCore::Node*> stack;
    stack.assign(1, m_tree->GetRoot());
    while (!stack.empty()) {
        const BoxTreeCore::Node* node = stack.back();
        stack.pop_back();
        // A box exactly at the best distance is still entered, since it may hold an equally near
        // edge with a lower position.
        if (!node || node->m_begin == node->m_end || BoxDistance(p, node->m_box) > bestDistance)
            continue;
        if (!node->IsLeaf()) {
            // Stops at the first null child, so children must be packed from the front.
            for (int k = 0; k < 3 && node->m_children[k]; ++k)
                stack.push_back(node->m_children[k]);
            continue;
        }
        for (uint32_t i = node->m_begin; i < node->m_end; ++i) {
            const uint32_t position = *m_tree->GetItem(i);
            const MStlGraphEdge& e = *m_edges[position];
            const double d = SegmentDistance(p, *e.first, *e.second);
            // Ties go to the edge met first in the graph.
            if (d < bestDistance || (d == bestDistance && best != UINT32_MAX && position < best)) {
                best = position;
                bestDistance = d;
            }
        }
    }
    if (best == UINT32_MAX)
        return false;
    const MStlGraphEdge& e = *m_edges[best];
    entry.first = e.first;
    entry.second = e.second;
    entry.edgeIndex = best;
    entry.nodeIndex = nodeIndex;
    entry.firstOpen = (m_openEnds[best] & 1) != 0;
    entry.secondOpen = (m_openEnds[best] & 2) != 0;
    distance = bestDistance;
    return true;
}

GraphEdgeLookup::GraphEdgeLookup(MStlFeature* feature)
{
    VisitStlGraphs(feature, [this](MStlGraph* g) {
        if (g)
            m_nodes.push_back(std::make_unique<LookupNode>(*g));
    });
}

const LookupNode* GraphEdgeLookup::Search(const double p[3], LookupEntry& entry) const
{
    const LookupNode* best = nullptr;
    double bestDistance = kNoDistance;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        // Each node fills its own candidate, and the caller's entry is overwritten only by a
        // better one. Without any edge the entry stays as passed in, which is how FindEntry comes
        // to return an empty one.
        LookupEntry candidate;
        double d = 0;
        // Strictly nearer only: the first node wins ties.
        if (m_nodes[i]->FindNearest(p, bestDistance, uint32_t(i), candidate, d) && (!best || d < bestDistance)) {
            best = m_nodes[i].get();
            bestDistance = d;
            entry = candidate;
        }
    }
    return best;
}

const LookupNode* GraphEdgeLookup::FindNode(const double p[3]) const
{
    LookupEntry entry;
    return Search(p, entry);
}

LookupEntry GraphEdgeLookup::FindEntry(const double p[3]) const
{
    LookupEntry entry;
    Search(p, entry);
    return entry;
}

GraphEdgeLookupProperty::GraphEdgeLookupProperty(MStlBase* mesh) : IStlDependency(mesh)
{
    // Boxes, open ends and pointers are all taken at build time, so a change reported by any of
    // these four trackers makes the lookup stale.
    for (MStlChangeKind kind : {TrackGeometry, TrackTopology, TrackPoints, TrackGraphs})
        slot.AddSlot(&mesh->GetTracker(kind), L"GraphEdgeLookup");
}

std::shared_ptr<const GraphEdgeLookup> GetOwnerLookup(const MStlFeatureItem* owner)
{
    MStlBase* mesh = owner ? owner->GetMesh() : nullptr;
    if (!mesh)
        return nullptr;
    GraphEdgeLookupProperty* property = MStlDependency<GraphEdgeLookupProperty>::GetOrCreate(mesh)->data;
    if (!property->lookup || !property->slot.CheckEntriesUpToDate()) {
        // A caller holding the previous lookup keeps that object alive, but not the edges and
        // points it refers to.
        property->lookup = std::make_shared<GraphEdgeLookup>(mesh->GetGraphFeature());
        property->slot.ValidateAll();
    }
    return property->lookup;
}

} // namespace MeshQueries
