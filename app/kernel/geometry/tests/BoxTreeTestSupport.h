#pragma once
// Walking and comparing the nodes of box trees (BoxTree and TriangleBoxTree share them).
#include <gtest/gtest.h>

#include <vector>
#include "kernel/geometry/trees/BoxTree.h"

namespace boxtreetest {

inline void CollectLeaves(const BoxTreeCore::Node* n, std::vector<const BoxTreeCore::Node*>& out)
{
    if (n->IsLeaf()) {
        out.push_back(n);
        return;
    }
    for (auto* c : n->m_children)
        if (c)
            CollectLeaves(c, out);
}

// Same boxes, ranges, used axes and shape.
inline void ExpectSameTree(const BoxTreeCore::Node* a, const BoxTreeCore::Node* b)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a)
        return;
    for (int k = 0; k < 6; ++k)
        ASSERT_EQ(a->m_box[k], b->m_box[k]);
    ASSERT_EQ(a->m_begin, b->m_begin);
    ASSERT_EQ(a->m_end, b->m_end);
    ASSERT_EQ(a->m_usedAxes, b->m_usedAxes);
    for (int k = 0; k < 3; ++k)
        ExpectSameTree(a->m_children[k], b->m_children[k]);
}

} // namespace boxtreetest
