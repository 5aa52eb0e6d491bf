#pragma once
// Bounding-box tree over items that each have an axis-aligned int32 box. Built level by
// level: the nodes of a level are boxed and split in OpenMP threads, each on its own disjoint
// range of the item list, so the tree is the same for any thread count. A split divides a
// node at the middle of its box on one axis into the items wholly below, those straddling
// and those wholly above; a straddling group never splits on that axis again, so items
// that straddle every axis stay together in one leaf. Queries only read the tree and may
// run on many threads at once; the items must not move while the tree is used.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include "kernel/MBlockArray.h"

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
    size_t GetNodeCount() const { return m_node_count; }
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
    // Boxes are fetched through the getter from then on.
    void DropBoxCache();
    void* ItemAt(size_t i) const { return m_items[i]; }

    template <class Visitor>
    void QueryItems(const Node* node, const Box& box, Visitor& visit) const
    {
        if (node->IsLeaf()) {
            for (uint32_t i = node->m_begin; i < node->m_end; ++i)
                if (BoxesOverlap(BoxAt(i).v, box.v))
                    visit(m_items[i]);
            return;
        }
        for (Node* child : node->m_children)
            if (child && BoxesOverlap(child->m_box, box.v))
                QueryItems(child, box, visit);
    }

private:
    struct WorkItem;
    Node* NewNode();
    void SwapEntries(uint32_t x, uint32_t y);
    void UniteBoxes(uint32_t begin, uint32_t end, int32_t box[6]) const;
    void PartitionRange(uint32_t begin, uint32_t end, int axis, double split, uint32_t& lo, uint32_t& hi);
    bool ChooseSplit(WorkItem& item, double& split) const;
    void Prepare(WorkItem& item);
    void PrepareLarge(WorkItem& item);
    // Items above kLargeItem are worked in chunks of kChunk.
    static constexpr uint32_t kLargeItem = 1u << 17;
    static constexpr uint32_t kChunk = 1u << 15;

    Getter m_getter;
    bool m_parallel;
    bool m_cache_boxes;
    unsigned m_leaf_size;
    MBlockArray<void*, 1024> m_items;
    MBlockArray<Box, 1024> m_boxes;
    Node* m_root = nullptr;
    std::vector<std::unique_ptr<Node[]>> m_node_pool;
    size_t m_pool_used = 0; // nodes taken from the last pool block
    size_t m_node_count = 0;
    uint32_t m_block_size = 1;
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

    T* GetItem(size_t i) const { return static_cast<T*>(ItemAt(i)); }

    // Calls visit(T*) once for every item whose box overlaps `box`, below `node`.
    template <class Visitor>
    void Query(const Node* node, const Box& box, Visitor&& visit) const
    {
        auto typed = [&visit](void* item) { visit(static_cast<T*>(item)); };
        if (node)
            QueryItems(node, box, typed);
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
