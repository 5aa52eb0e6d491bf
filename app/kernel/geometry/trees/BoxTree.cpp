#include "kernel/geometry/trees/BoxTree.h"

#include <algorithm>
#include <stdexcept>

struct BoxTreeCore::WorkItem {
    Node** slot = nullptr;
    uint32_t begin = 0, end = 0;
    int32_t box[6] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    bool boxKnown = false; // gathered by the parent's partition
    Box groups[3];         // boxes of the groups below, straddling, above, once partitioned
    uint8_t usedAxes = 0; // bit per axis
    uint8_t nextAxis = 0;
    uint8_t splitAxis = 0;
    bool partitioned = false;
    uint32_t split[2] = {0, 0}; // below = [begin, split[0]), straddling, above = [split[1], end)
};

namespace {

uint32_t ChunkEnd(uint32_t begin, uint32_t end, uint32_t chunk)
{
    return uint32_t(std::min<uint64_t>(end, uint64_t(begin) + chunk));
}

void Unite(int32_t box[6], const int32_t other[6])
{
    for (int a = 0; a < 3; ++a) {
        box[2 * a] = std::min(box[2 * a], other[2 * a]);
        box[2 * a + 1] = std::max(box[2 * a + 1], other[2 * a + 1]);
    }
}

} // namespace

BoxTreeCore::BoxTreeCore(Getter getter, bool parallel, bool cacheBoxes, unsigned leafSize)
    : m_getter(std::move(getter)), m_parallel(parallel), m_cache_boxes(cacheBoxes), m_leaf_size(leafSize)
{
}

BoxTreeCore::~BoxTreeCore() = default;

void BoxTreeCore::Append(void* item)
{
    if (m_items.size() >= UINT32_MAX)
        throw std::length_error("BoxTree: too many items");
    m_items.push_back(item);
}

void BoxTreeCore::DropBoxCache()
{
    m_cache_boxes = false;
    m_boxes.Free();
}

void BoxTreeCore::UniteBoxes(uint32_t begin, uint32_t end, int32_t box[6]) const
{
    for (uint32_t i = begin; i < end; ++i)
        Unite(box, BoxAt(i).v);
}

// Three-way partition in place, in one pass: boxes wholly below the split to the front,
// wholly above it to the back; [lo, hi) keeps the straddling ones. The boxes of the three
// groups are united on the way, so the children need no pass of their own for them.
template <bool kCached>
void BoxTreeCore::PartitionRangeOf(uint32_t begin, uint32_t end, int axis, int64_t split2, uint32_t& lo, uint32_t& hi,
                                   Box groups[3])
{
    auto swap = [this](uint32_t x, uint32_t y) {
        std::swap(m_items[x], m_items[y]);
        if constexpr (kCached)
            std::swap(m_boxes[x], m_boxes[y]);
    };
    uint32_t i = begin;
    lo = begin;
    hi = end;
    while (i < hi) {
        Box b;
        if constexpr (kCached)
            b = m_boxes[i];
        else
            b = m_getter(m_items[i]);
        if (2 * int64_t(b.v[2 * axis + 1]) < split2) {
            Unite(groups[0].v, b.v);
            if (i != lo)
                swap(i, lo);
            ++lo;
            ++i;
        } else if (2 * int64_t(b.v[2 * axis]) > split2) {
            Unite(groups[2].v, b.v);
            --hi;
            swap(i, hi);
        } else {
            Unite(groups[1].v, b.v);
            ++i;
        }
    }
}

void BoxTreeCore::PartitionRange(uint32_t begin, uint32_t end, int axis, int64_t split2, uint32_t& lo, uint32_t& hi,
                                 Box groups[3])
{
    if (m_cache_boxes)
        PartitionRangeOf<true>(begin, end, axis, split2, lo, hi, groups);
    else
        PartitionRangeOf<false>(begin, end, axis, split2, lo, hi, groups);
}

bool BoxTreeCore::ChooseSplit(WorkItem& item, int64_t& split2) const
{
    item.partitioned = false;
    if (item.end - item.begin <= m_leaf_size || item.usedAxes == 7)
        return false;
    int axis = item.nextAxis;
    while (item.usedAxes & (1u << axis))
        axis = (axis + 1) % 3;
    item.splitAxis = uint8_t(axis);
    split2 = int64_t(item.box[2 * axis]) + int64_t(item.box[2 * axis + 1]);
    return true;
}

void BoxTreeCore::Prepare(WorkItem& item)
{
    if (!item.boxKnown)
        UniteBoxes(item.begin, item.end, item.box);
    int64_t split2;
    if (!ChooseSplit(item, split2))
        return;
    PartitionRange(item.begin, item.end, item.splitAxis, split2, item.split[0], item.split[1], item.groups);
    item.partitioned = true;
}

// A large item is worked in fixed chunks, so that its threads share it while the level
// has few items; the chunking does not depend on the thread count, nor does the result.
// Each chunk partitions locally, then the groups are gathered through the scratch arrays.
void BoxTreeCore::PrepareLarge(WorkItem& item)
{
    const bool parallel = m_parallel;
    (void)parallel;
    const uint32_t n = item.end - item.begin;
    const int64_t chunks = int64_t((n + kChunk - 1) / kChunk);
    if (!item.boxKnown) {
        std::vector<Box> partial(static_cast<size_t>(chunks));
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
#endif
        for (int64_t k = 0; k < chunks; ++k) {
            const uint32_t b = item.begin + uint32_t(k) * kChunk;
            UniteBoxes(b, ChunkEnd(b, item.end, kChunk), partial[size_t(k)].v);
        }
        for (const Box& b : partial)
            Unite(item.box, b.v);
    }
    int64_t split2;
    if (!ChooseSplit(item, split2))
        return;

    std::vector<uint32_t> bounds(size_t(chunks) * 2);
    std::vector<Box> groups(size_t(chunks) * 3);
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
#endif
    for (int64_t k = 0; k < chunks; ++k) {
        const uint32_t b = item.begin + uint32_t(k) * kChunk;
        PartitionRange(b, ChunkEnd(b, item.end, kChunk), item.splitAxis, split2, bounds[size_t(k) * 2],
                       bounds[size_t(k) * 2 + 1], &groups[size_t(k) * 3]);
    }
    for (int64_t k = 0; k < chunks; ++k)
        for (int g = 0; g < 3; ++g)
            Unite(item.groups[g].v, groups[size_t(k) * 3 + size_t(g)].v);
    // Where each chunk's three groups go.
    uint32_t total[3] = {0, 0, 0};
    std::vector<uint32_t> at(size_t(chunks) * 3);
    for (int64_t k = 0; k < chunks; ++k) {
        const uint32_t b = item.begin + uint32_t(k) * kChunk, e = ChunkEnd(b, item.end, kChunk);
        const uint32_t sizes[3] = {bounds[size_t(k) * 2] - b, bounds[size_t(k) * 2 + 1] - bounds[size_t(k) * 2],
                                   e - bounds[size_t(k) * 2 + 1]};
        for (int g = 0; g < 3; ++g) {
            at[size_t(k) * 3 + g] = total[g];
            total[g] += sizes[g];
        }
    }
    const uint32_t start[3] = {item.begin, item.begin + total[0], item.begin + total[0] + total[1]};
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
#endif
    for (int64_t k = 0; k < chunks; ++k) {
        const uint32_t b = item.begin + uint32_t(k) * kChunk, e = ChunkEnd(b, item.end, kChunk);
        const uint32_t from[4] = {b, bounds[size_t(k) * 2], bounds[size_t(k) * 2 + 1], e};
        for (int g = 0; g < 3; ++g) {
            uint32_t to = start[g] + at[size_t(k) * 3 + g];
            for (uint32_t i = from[g]; i < from[g + 1]; ++i, ++to) {
                m_scratch_items[to] = m_items[i];
                if (m_cache_boxes)
                    m_scratch_boxes[to] = m_boxes[i];
            }
        }
    }
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
#endif
    for (int64_t k = 0; k < chunks; ++k) {
        const uint32_t b = item.begin + uint32_t(k) * kChunk, e = ChunkEnd(b, item.end, kChunk);
        for (uint32_t i = b; i < e; ++i) {
            m_items[i] = m_scratch_items[i];
            if (m_cache_boxes)
                m_boxes[i] = m_scratch_boxes[i];
        }
    }
    item.split[0] = start[1];
    item.split[1] = start[2];
    item.partitioned = true;
}

void BoxTreeCore::FillNode(Node* node, const WorkItem& item)
{
    std::copy(item.box, item.box + 6, node->m_box);
    node->m_begin = item.begin;
    node->m_end = item.end;
    node->m_children[0] = node->m_children[1] = node->m_children[2] = nullptr;
    node->m_usedAxes = item.usedAxes;
    node->m_nextAxis = item.nextAxis;
}

int BoxTreeCore::MakeChildren(const WorkItem& item, Node* node, WorkItem children[3])
{
    if (!item.partitioned)
        return 0;
    const uint32_t bounds[4] = {item.begin, item.split[0], item.split[1], item.end};
    // A group that takes every item without straddling can only come from invalid boxes
    // (minimum above maximum); closing the axis for it keeps the build finite.
    const bool whole =
        bounds[1] - bounds[0] == item.end - item.begin || bounds[3] - bounds[2] == item.end - item.begin;
    int n = 0;
    for (int g = 0; g < 3; ++g) {
        if (bounds[g] == bounds[g + 1])
            continue;
        WorkItem& child = children[n];
        child.slot = &node->m_children[n];
        ++n;
        child.begin = bounds[g];
        child.end = bounds[g + 1];
        std::copy(item.groups[g].v, item.groups[g].v + 6, child.box);
        child.boxKnown = true;
        child.usedAxes = uint8_t(item.usedAxes | (g == 1 || whole ? 1u << item.splitAxis : 0u));
        child.nextAxis = uint8_t((item.splitAxis + 1) % 3);
    }
    return n;
}

// Depth first, by one thread: the subtree's ranges fit the caches, and its nodes lie together.
void BoxTreeCore::BuildSubtree(WorkItem& item, NodeBlocks& pool)
{
    Prepare(item);
    Node* node = pool.New();
    FillNode(node, item);
    *item.slot = node;
    WorkItem children[3];
    const int n = MakeChildren(item, node, children);
    for (int k = 0; k < n; ++k)
        BuildSubtree(children[k], pool);
}

void BoxTreeCore::Build()
{
    const bool parallel = m_parallel;
    (void)parallel;
    const size_t count = m_items.size();
    m_nodes.blockSize = std::clamp<size_t>(count, 1, 1000);

    if (m_cache_boxes && count) {
        m_boxes.resize(count, Box());
        const int64_t n = int64_t(count);
        // Chunks of whole blocks: one item per chunk would make the scheduler the cost.
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1024) if (parallel)
#endif
        for (int64_t i = 0; i < n; ++i)
            m_boxes[size_t(i)] = m_getter(m_items[size_t(i)]);
    }

    // Level by level while nodes are large, so that a level's nodes (and the chunks of the
    // largest) share the threads; every node of at most kSubtree items becomes a whole
    // subtree built by one thread. Neither changes the tree.
    std::vector<WorkItem> level(1), next, small;
    level[0].slot = &m_root;
    level[0].begin = 0;
    level[0].end = uint32_t(count);
    if (count <= kSubtree) {
        BuildSubtree(level[0], m_nodes);
        return;
    }
    if (count > kLargeItem) {
        m_scratch_items.resize(count);
        if (m_cache_boxes)
            m_scratch_boxes.resize(count);
        PrepareLarge(level[0]);
    } else {
        Prepare(level[0]);
    }

    while (!level.empty()) {
        // A stopped build leaves the level's nodes leaves: their boxes and ranges are known,
        // so the tree stays true, if slow.
        if (m_stopped || StopAsked()) {
            for (WorkItem& item : level) {
                Node* node = m_nodes.New();
                FillNode(node, item);
                *item.slot = node;
            }
            break;
        }
        next.clear();
        small.clear();
        for (WorkItem& item : level) {
            Node* node = m_nodes.New();
            FillNode(node, item);
            *item.slot = node;
            WorkItem children[3];
            const int n = MakeChildren(item, node, children);
            for (int k = 0; k < n; ++k)
                (children[k].end - children[k].begin <= kSubtree ? small : next).push_back(children[k]);
        }
        std::vector<NodeBlocks> pools(small.size());
        const int64_t subtrees = int64_t(small.size());
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
#endif
        for (int64_t i = 0; i < subtrees; ++i) {
            NodeBlocks& pool = pools[size_t(i)];
            pool.blockSize = std::clamp<size_t>((small[size_t(i)].end - small[size_t(i)].begin) / 8, 1, 256);
            BuildSubtree(small[size_t(i)], pool);
        }
        for (NodeBlocks& pool : pools)
            m_nodes.Adopt(pool);

        const int64_t n = int64_t(next.size());
        for (WorkItem& item : next)
            if (item.end - item.begin > kLargeItem && !m_stopped && !StopAsked())
                PrepareLarge(item);
        if (m_stopped) {
            std::swap(level, next);
            continue;
        }
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
#endif
        for (int64_t i = 0; i < n; ++i)
            if (next[size_t(i)].end - next[size_t(i)].begin <= kLargeItem)
                Prepare(next[size_t(i)]);
        std::swap(level, next);
    }
    std::vector<void*>().swap(m_scratch_items);
    std::vector<Box>().swap(m_scratch_boxes);
}

bool BoxTreeCore::StopAsked()
{
    m_stopped = m_stop && m_stop();
    return m_stopped;
}

BoxTreeCore::Node* BoxTreeCore::NodeBlocks::New()
{
    if (blocks.empty() || used == blockSize) {
        blocks.emplace_back(new Node[blockSize]);
        used = 0;
    }
    ++count;
    return &blocks.back()[used++];
}

void BoxTreeCore::NodeBlocks::Adopt(NodeBlocks& other)
{
    // The last block stays the one New fills.
    blocks.insert(blocks.end() - (blocks.empty() ? 0 : 1), std::make_move_iterator(other.blocks.begin()),
                  std::make_move_iterator(other.blocks.end()));
    count += other.count;
    other.blocks.clear();
    other.count = 0;
}
