#pragma once
// Search tree over triangles of the (u, v) plane: the triangle that contains a point and
// the triangle nearest to it. The tree keeps its own copies of the triangles and
// partitions them in place; nodes and leaves come from two pools that are reset, never
// freed one by one.
#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>
#include "stdbase/MBlockArray.h"

namespace MeshQueries {

// Below this a cross product counts as zero (the double epsilon).
inline constexpr double UV_TREE_EPSILON = 2.220446049250313e-16;

// Squared distance from P to the triangle V0, V1, V2 (note the argument order: V0, V2,
// V1), with the barycentric weights (w0, w1, w2) of the closest point for V0, V1, V2. A
// degenerate triangle is infinitely far: the largest double, weights (1, 0, 0).
double SquaredDistanceToTriangle(const double p[2], const double v0[2], const double v2[2], const double v1[2],
                                 double* weights);

// Whether the triangle contains q (edges and corners included).
bool TriangleContainsPoint(const double p0[2], const double p1[2], const double p2[2], const double q[2]);

// Equal-sized objects in blocks; the count of the next block is settable. Reset destroys
// every object and gives every block back at once.
template <class T>
class MFixedPool {
public:
    MFixedPool() = default;
    MFixedPool(const MFixedPool&) = delete;
    MFixedPool& operator=(const MFixedPool&) = delete;
    ~MFixedPool() { Reset(); }

    void SetNextSize(size_t n) { m_nextSize = std::max<size_t>(n, 1); }
    size_t GetNextSize() const { return m_nextSize; }
    size_t GetLiveCount() const { return m_live.size(); }

    template <class... Args>
    T* New(Args&&... args)
    {
        if (m_blocks.empty() || m_used == m_blockSizes.back()) {
            m_live.reserve(m_live.size() + m_nextSize);
            m_blocks.emplace_back(static_cast<unsigned char*>(::operator new(sizeof(T) * m_nextSize,
                                                                             std::align_val_t(alignof(T)))));
            m_blockSizes.push_back(m_nextSize);
            m_used = 0;
        }
        T* object = new (m_blocks.back().get() + sizeof(T) * m_used) T(std::forward<Args>(args)...);
        ++m_used;
        m_live.push_back(object);
        return object;
    }

    void Reset()
    {
        for (T* object : m_live)
            object->~T();
        m_live.clear();
        m_blocks.clear();
        m_blockSizes.clear();
        m_used = 0;
    }

private:
    struct BlockDelete {
        void operator()(unsigned char* p) const { ::operator delete(p, std::align_val_t(alignof(T))); }
    };
    std::vector<std::unique_ptr<unsigned char[], BlockDelete>> m_blocks;
    std::vector<size_t> m_blockSizes;
    std::vector<T*> m_live;
    size_t m_used = 0;
    size_t m_nextSize = 32;
};

// E: a triangle of the (u, v) plane with `m_uv[3][2]` (u, v of corners 0, 1, 2).
template <class E>
class M2DTriangleTree {
public:
    // Groups of more triangles than this are split.
    static constexpr size_t LEAF_LIMIT = 30;
    // Pool block counts while building.
    static constexpr size_t BUILD_POOL_BLOCK = 1000;

    class BaseNode {
    public:
        BaseNode(const M2DTriangleTree& tree, const BaseNode* parent, size_t begin, size_t end)
            : m_parent(parent), m_begin(begin), m_end(end)
        {
            ComputeBox(tree);
        }
        virtual ~BaseNode() = default;
        virtual const E* FindContainingTriangle(const M2DTriangleTree& tree, const double point[2]) const = 0;
        virtual const E* FindNearestTriangle(const M2DTriangleTree& tree, const double point[2],
                                             double* best) const = 0;

        bool BoxContains(const double p[2]) const
        {
            return p[0] >= m_box[0] && p[1] >= m_box[1] && p[0] <= m_box[2] && p[1] <= m_box[3];
        }
        double SquaredBoxDistance(const double p[2]) const
        {
            const double du = p[0] < m_box[0] ? m_box[0] - p[0] : p[0] > m_box[2] ? p[0] - m_box[2] : 0.0;
            const double dv = p[1] < m_box[1] ? m_box[1] - p[1] : p[1] > m_box[3] ? p[1] - m_box[3] : 0.0;
            return du * du + dv * dv;
        }

        // min u, min v, max u, max v.
        double m_box[4];
        const BaseNode* m_parent;
        size_t m_begin, m_end;

    private:
        void ComputeBox(const M2DTriangleTree& tree)
        {
            m_box[0] = m_box[1] = DBL_MAX;
            m_box[2] = m_box[3] = -DBL_MAX;
            for (size_t i = m_begin; i < m_end; ++i)
                for (const auto& c : tree.m_triangles[i].m_uv) {
                    m_box[0] = std::min(m_box[0], c[0]);
                    m_box[1] = std::min(m_box[1], c[1]);
                    m_box[2] = std::max(m_box[2], c[0]);
                    m_box[3] = std::max(m_box[3], c[1]);
                }
        }
    };

    class Leaf : public BaseNode {
    public:
        using BaseNode::BaseNode;
        const E* FindContainingTriangle(const M2DTriangleTree& tree, const double point[2]) const override
        {
            if (!this->BoxContains(point))
                return nullptr;
            for (size_t i = this->m_begin; i < this->m_end; ++i) {
                const E& t = tree.m_triangles[i];
                if (TriangleContainsPoint(t.m_uv[0], t.m_uv[1], t.m_uv[2], point))
                    return &t;
            }
            return nullptr;
        }
        const E* FindNearestTriangle(const M2DTriangleTree& tree, const double point[2], double* best) const override
        {
            const E* found = nullptr;
            for (size_t i = this->m_begin; i < this->m_end; ++i) {
                const E& t = tree.m_triangles[i];
                const double d = SquaredDistanceToTriangle(point, t.m_uv[0], t.m_uv[2], t.m_uv[1], nullptr);
                if (d < *best) {
                    *best = d;
                    found = &t;
                }
            }
            return found;
        }
    };

    class Node : public BaseNode {
    public:
        Node(const M2DTriangleTree& tree, const BaseNode* parent, size_t begin, size_t end)
            : BaseNode(tree, parent, begin, end)
        {
        }
        const E* FindContainingTriangle(const M2DTriangleTree& tree, const double point[2]) const override
        {
            if (!this->BoxContains(point))
                return nullptr;
            for (const BaseNode* child : m_children)
                if (child)
                    if (const E* t = child->FindContainingTriangle(tree, point))
                        return t;
            return nullptr;
        }
        const E* FindNearestTriangle(const M2DTriangleTree& tree, const double point[2], double* best) const override
        {
            struct Candidate {
                double distance;
                const BaseNode* node;
            };
            Candidate order[3];
            int n = 0;
            for (const BaseNode* child : m_children)
                if (child)
                    order[n++] = {child->SquaredBoxDistance(point), child};
            std::stable_sort(order, order + n,
                             [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
            const E* found = nullptr;
            for (int i = 0; i < n; ++i) {
                if (!(order[i].distance < *best))
                    break;
                if (const E* t = order[i].node->FindNearestTriangle(tree, point, best))
                    found = t;
            }
            return found;
        }

        // Below, straddling and above the split line; null for an empty group.
        const BaseNode* m_children[3] = {nullptr, nullptr, nullptr};
    };

    M2DTriangleTree() = default;
    M2DTriangleTree(const M2DTriangleTree&) = delete;
    M2DTriangleTree& operator=(const M2DTriangleTree&) = delete;
    ~M2DTriangleTree() { Clear(); }

    // Drops the copies and every node; the tree is empty until the next Build.
    void Clear()
    {
        m_root = nullptr;
        m_node_pool.Reset();
        m_leaf_pool.Reset();
        m_triangles.Free();
    }
    void Append(const E& triangle) { m_triangles.push_back(triangle); }
    void Reserve(size_t n) { m_triangles.reserve(n); }

    void Build()
    {
        m_root = nullptr;
        m_node_pool.Reset();
        m_leaf_pool.Reset();
        const size_t n = m_triangles.size();
        if (n == 0)
            return;
        m_node_pool.SetNextSize(BUILD_POOL_BLOCK);
        m_leaf_pool.SetNextSize(BUILD_POOL_BLOCK);
        if (n <= LEAF_LIMIT)
            m_root = m_leaf_pool.New(*this, nullptr, 0, n);
        else
            m_root = BuildNode(0, n, 0, 0, nullptr);
    }

    // A triangle of the tree's copies containing the point, in child order 0, 1, 2 and
    // range order; null when none does.
    const E* FindContainingTriangle(const double point[2]) const
    {
        return m_root ? m_root->FindContainingTriangle(*this, point) : nullptr;
    }
    // The nearest triangle closer than *bestSquaredDistance (which then receives its
    // squared distance); null, and *bestSquaredDistance untouched, when there is none.
    const E* FindNearestTriangle(const double point[2], double* bestSquaredDistance) const
    {
        return m_root ? m_root->FindNearestTriangle(*this, point, bestSquaredDistance) : nullptr;
    }

    const BaseNode* GetRoot() const { return m_root; }
    size_t GetTriangleCount() const { return m_triangles.size(); }
    const E& GetTriangle(size_t i) const { return m_triangles[i]; }

private:
    // exhausted: bit 0 for u, bit 1 for v.
    const BaseNode* BuildNode(size_t begin, size_t end, int preferred, unsigned exhausted, const BaseNode* parent)
    {
        Node* node = m_node_pool.New(*this, parent, begin, end);
        const int axis = (exhausted & (1u << preferred)) ? 1 - preferred : preferred;
        const double split = (node->m_box[axis] + node->m_box[axis + 2]) / 2;
        size_t front = begin, back = end, i = begin;
        while (i < back) {
            const E& t = m_triangles[i];
            const double a = t.m_uv[0][axis], b = t.m_uv[1][axis], c = t.m_uv[2][axis];
            const double lo = std::min({a, b, c}), hi = std::max({a, b, c});
            if (hi < split) {
                if (i != front)
                    std::swap(m_triangles[i], m_triangles[front]);
                ++front;
                ++i;
            } else if (lo > split) {
                --back;
                std::swap(m_triangles[i], m_triangles[back]);
            } else {
                ++i;
            }
        }
        const int other = 1 - axis;
        node->m_children[0] = BuildChild(begin, front, other, exhausted, false, node);
        const unsigned middleExhausted = exhausted | (1u << axis);
        node->m_children[1] = BuildChild(front, back, other, middleExhausted, middleExhausted == 3u, node);
        node->m_children[2] = BuildChild(back, end, other, exhausted, false, node);
        return node;
    }
    const BaseNode* BuildChild(size_t begin, size_t end, int preferred, unsigned exhausted, bool forceLeaf,
                               const BaseNode* parent)
    {
        if (begin == end)
            return nullptr;
        if (forceLeaf || end - begin <= LEAF_LIMIT)
            return m_leaf_pool.New(*this, parent, begin, end);
        return BuildNode(begin, end, preferred, exhausted, parent);
    }

    MBlockArray<E, 1024> m_triangles;
    const BaseNode* m_root = nullptr;
    MFixedPool<Node> m_node_pool;
    MFixedPool<Leaf> m_leaf_pool;
};

} // namespace MeshQueries
