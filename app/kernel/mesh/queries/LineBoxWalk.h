#pragma once
// Box trees over numbered records, and the items of a box tree whose boxes, widened by a
// margin, an unbounded line meets: the walk prunes every node whose box the line misses.
#include <cstdint>
#include <vector>

#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"

namespace MeshQueries {

// Walks the addresses of an array's numbers: a tree over records by number holds pointers
// into such an array.
struct NumberAddresses {
    const uint32_t* at;
    const uint32_t* operator*() const { return at; }
    NumberAddresses& operator++()
    {
        ++at;
        return *this;
    }
    bool operator!=(const NumberAddresses& other) const { return at != other.at; }
};

// visit(T*) for each such item, in no particular order.
template <class T, class Visit>
void VisitNearLine(const BoxTree<T>& tree, const double origin[3], const double direction[3], double margin,
                   Visit&& visit)
{
    thread_local std::vector<const BoxTreeCore::Node*> stack;
    stack.assign(1, tree.GetRoot());
    while (!stack.empty()) {
        const BoxTreeCore::Node* node = stack.back();
        stack.pop_back();
        if (!node || node->m_begin == node->m_end || !LineMeetsBox(node->m_box, origin, direction, margin))
            continue;
        if (!node->IsLeaf()) {
            for (int k = 0; k < 3 && node->m_children[k]; ++k)
                stack.push_back(node->m_children[k]);
            continue;
        }
        for (uint32_t i = node->m_begin; i < node->m_end; ++i)
            if (LineMeetsBox(tree.BoxAt(i).v, origin, direction, margin))
                visit(tree.GetItem(i));
    }
}

} // namespace MeshQueries
