#pragma once
// Bounding-box tree over items that each have an axis-aligned int32 box. Built level by
// level: the nodes of a level are boxed and split in OpenMP threads, each on its own disjoint
// range of the item list, so the tree is the same for any thread count. A split divides a
// node at the middle of its box on one axis into the items wholly below, those straddling
// and those wholly above; a straddling group never splits on that axis again, so items
// that straddle every axis stay together in one leaf. Queries only read the tree and may
// run on many threads at once; the items must not move while the tree is used.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include "stdbase/MBlockArray.h"

class BoxTreeCore {
public:
    // min x, max x, min y, max y, min z, max z; the default is the empty box.
    struct Box {
        int32_t v[6] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    };
    struct Node {
        // The union of the node's item boxes, in the order of Box::v.
        int32_t m_box[6];
        // Half-open range of the tree's item order.
        uint32_t m_begin, m_end;
        // Existing child groups (below, straddling, above) packed from the first slot.
        Node* m_children[3];
        // Bit per axis that no longer splits this node; all three make it a leaf for good.
        uint8_t m_usedAxes;
        uint8_t m_nextAxis;
        bool IsLeaf() const { return m_children[0] == nullptr; }
    };
    // Called from several threads at once while the tree is built.
    using Getter = std::function<Box(void* item)>;

    // Both boxes valid (minimum <= maximum on every axis) and meeting on every axis;
    // touching counts.
    static bool BoxesOverlap(const int32_t a[6], const int32_t b[6])
    {
        return a[0] <= a[1] && a[2] <= a[3] && a[4] <= a[5] && b[0] <= b[1] && b[2] <= b[3] && b[4] <= b[5] &&
               a[0] <= b[1] && b[0] <= a[1] && a[2] <= b[3] && b[2] <= a[3] && a[4] <= b[5] && b[4] <= a[5];
    }

    BoxTreeCore(const BoxTreeCore&) = delete;
    BoxTreeCore& operator=(const BoxTreeCore&) = delete;
    ~BoxTreeCore();

    // Never null once built; an empty tree has a root leaf with the empty box.
    const Node* GetRoot() const { return m_root; }
    size_t GetItemCount() const { return m_items.size(); }
    size_t GetNodeCount() const { return m_nodes.count; }
    // Whether a stop cut the build short. Such a tree still answers every query rightly, its
    // unfinished nodes being leaves, but it may be slow to ask: its builder is to drop it.
    bool Stopped() const { return m_stopped; }
    unsigned GetLeafSize() const { return m_leaf_size; }
    bool CachesBoxes() const { return m_cache_boxes; }
    // The box of the i-th item of the tree's order (from the cache when there is one).
    Box BoxAt(size_t i) const { return m_cache_boxes ? m_boxes[i] : m_getter(m_items[i]); }

protected:
    BoxTreeCore(Getter getter, bool parallel, bool cacheBoxes, unsigned leafSize);
    void Reserve(size_t n) { m_items.reserve(n); }
    // Throws std::length_error past 2^32 - 1 items (node ranges are 32-bit).
    void Append(void* item);
    void Build();
    // Asked on the building thread between the stages of a build, never inside one.
    void SetStop(std::function<bool()> stop) { m_stop = std::move(stop); }
    // Boxes are fetched through the getter from then on.
    void DropBoxCache();
    void* ItemAt(size_t i) const { return m_items[i]; }

    // The query box prepared for the tests below; `box` must be valid.
    struct QueryBox {
#ifdef __SSE2__
        __m128i hiLoXY; // q1 q0 q3 q2
        __m128i hiLoYZ; // q3 q2 q5 q4
        explicit QueryBox(const Box& b)
            : hiLoXY(_mm_setr_epi32(b.v[1], b.v[0], b.v[3], b.v[2])),
              hiLoYZ(_mm_setr_epi32(b.v[3], b.v[2], b.v[5], b.v[4]))
        {
        }
#else
        Box box;
        explicit QueryBox(const Box& b) : box(b) {}
#endif
    };

    // Whether box c meets q on every axis; with `checkValid`, also whether c is valid.
    template <bool checkValid>
    static bool Meets(const int32_t* c, const QueryBox& q)
    {
#ifdef __SSE2__
        // Lanes of even index fail when a minimum of c lies above a maximum of q, lanes of
        // odd index when a minimum of q lies above a maximum of c.
        const __m128i even = _mm_setr_epi32(-1, 0, -1, 0);
        const __m128i xy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        const __m128i yz = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 2));
        __m128i lowAbove = _mm_or_si128(_mm_cmpgt_epi32(xy, q.hiLoXY), _mm_cmpgt_epi32(yz, q.hiLoYZ));
        const __m128i highBelow = _mm_or_si128(_mm_cmpgt_epi32(q.hiLoXY, xy), _mm_cmpgt_epi32(q.hiLoYZ, yz));
        if constexpr (checkValid) {
            // c0 > c1, c2 > c3 in the even lanes of xy; c4 > c5 in lane 2 of yz.
            lowAbove = _mm_or_si128(lowAbove, _mm_cmpgt_epi32(xy, _mm_shuffle_epi32(xy, _MM_SHUFFLE(2, 3, 0, 1))));
            lowAbove = _mm_or_si128(lowAbove, _mm_cmpgt_epi32(yz, _mm_shuffle_epi32(yz, _MM_SHUFFLE(2, 3, 0, 1))));
        }
        const __m128i fail = _mm_or_si128(_mm_and_si128(lowAbove, even), _mm_andnot_si128(even, highBelow));
        return _mm_movemask_epi8(fail) == 0;
#else
        const int32_t* b = q.box.v;
        bool ok = (c[0] <= b[1]) & (b[0] <= c[1]) & (c[2] <= b[3]) & (b[2] <= c[3]) & (c[4] <= b[5]) & (b[4] <= c[5]);
        if constexpr (checkValid)
            ok &= (c[0] <= c[1]) & (c[2] <= c[3]) & (c[4] <= c[5]);
        return ok;
#endif
    }

    // Node boxes are only tested for meeting the query: a node whose box is invalid holds
    // only items whose own test fails.
    template <class Visitor>
    void QueryItems(const Node* node, const QueryBox& q, Visitor& visit) const
    {
        if (!node->IsLeaf()) {
            for (int k = 0; k < 3 && node->m_children[k]; ++k)
                if (Meets<false>(node->m_children[k]->m_box, q))
                    QueryItems(node->m_children[k], q, visit);
            return;
        }
        if (!m_cache_boxes) {
            for (uint32_t i = node->m_begin; i < node->m_end; ++i)
                if (Meets<true>(m_getter(m_items[i]).v, q))
                    visit(m_items[i]);
            return;
        }
        // Page by page, so that the inner loop walks plain arrays.
        for (uint32_t i = node->m_begin; i < node->m_end;) {
            const uint32_t stop = std::min<uint32_t>(node->m_end, (i / kPage + 1) * kPage);
            const Box* b = &m_boxes[i];
            void* const* item = &m_items[i];
            for (; i < stop; ++i, ++b, ++item) {
                if (Meets<true>(b->v, q))
                    visit(*item);
            }
        }
    }

private:
    struct WorkItem;
    // Nodes in blocks that never move.
    struct NodeBlocks {
        std::vector<std::unique_ptr<Node[]>> blocks;
        size_t blockSize = 1;
        size_t used = 0; // nodes taken from the last block
        size_t count = 0;
        Node* New();
        // Takes over the other's blocks.
        void Adopt(NodeBlocks& other);
    };
    static void FillNode(Node* node, const WorkItem& item);
    // The child work items of a partitioned item, their slots in `node`; their count.
    static int MakeChildren(const WorkItem& item, Node* node, WorkItem children[3]);
    void BuildSubtree(WorkItem& item, NodeBlocks& pool);
    void UniteBoxes(uint32_t begin, uint32_t end, int32_t box[6]) const;
    void PartitionRange(uint32_t begin, uint32_t end, int axis, int64_t split2, uint32_t& lo, uint32_t& hi,
                        Box groups[3]);
    template <bool kCached>
    void PartitionRangeOf(uint32_t begin, uint32_t end, int axis, int64_t split2, uint32_t& lo, uint32_t& hi,
                          Box groups[3]);
    bool ChooseSplit(WorkItem& item, int64_t& split2) const;
    bool StopAsked();
    void Prepare(WorkItem& item);
    void PrepareLarge(WorkItem& item);
    // Items above kLargeItem are worked in chunks of kChunk; at most kSubtree items become a
    // subtree built depth first.
    static constexpr uint32_t kLargeItem = 1u << 17;
    static constexpr uint32_t kChunk = 1u << 15;
    static constexpr uint32_t kSubtree = 1u << 14;

    Getter m_getter;
    bool m_parallel;
    bool m_cache_boxes;
    unsigned m_leaf_size;
    static constexpr uint32_t kPage = 1024;
    MBlockArray<void*, kPage> m_items;
    MBlockArray<Box, kPage> m_boxes;
    Node* m_root = nullptr;
    NodeBlocks m_nodes;
    std::function<bool()> m_stop;
    bool m_stopped = false;
    // Only while building.
    std::vector<void*> m_scratch_items;
    std::vector<Box> m_scratch_boxes;
};

// The tree over items of type T (held by pointer, never owned).
template <class T>
class BoxTree : public BoxTreeCore {
public:
    // Copies the item pointers of [first, last), fills the box cache when asked (in parallel
    // when asked) and builds. `getter(const T*)` returns an item's Box.
    template <class It, class F>
    BoxTree(It first, It last, F getter, bool parallel, bool cacheBoxes, unsigned leafSize)
        : BoxTree(std::move(getter), parallel, cacheBoxes, leafSize)
    {
        for (; first != last; ++first)
            Append(const_cast<void*>(static_cast<const void*>(*first)));
        Build();
    }
    // The same, asking `stop` now and then; see Stopped.
    template <class It, class F>
    BoxTree(It first, It last, F getter, bool parallel, bool cacheBoxes, unsigned leafSize, std::function<bool()> stop)
        : BoxTree(std::move(getter), parallel, cacheBoxes, leafSize)
    {
        SetStop(std::move(stop));
        for (; first != last; ++first)
            Append(const_cast<void*>(static_cast<const void*>(*first)));
        Build();
    }

    T* GetItem(size_t i) const { return static_cast<T*>(ItemAt(i)); }

    // Calls visit(T*) once for every item whose box overlaps `box`, below `node`.
    template <class Visitor>
    void Query(const Node* node, const Box& box, Visitor&& visit) const
    {
        auto typed = [&visit](void* item) { visit(static_cast<T*>(item)); };
        const int32_t* q = box.v;
        if (node && q[0] <= q[1] && q[2] <= q[3] && q[4] <= q[5])
            QueryItems(node, QueryBox(box), typed);
    }

protected:
    // Items are appended and the tree built by the derived class.
    template <class F>
    BoxTree(F getter, bool parallel, bool cacheBoxes, unsigned leafSize)
        : BoxTreeCore([g = std::move(getter)](void* item) -> Box { return g(static_cast<const T*>(item)); },
                      parallel, cacheBoxes, leafSize)
    {
    }
};
