/*
 * Builds a tree of bounding boxes by splitting triangle ranges in place, then answers
 * nearest-point and ray queries by descending it. Build works level by level: nodes are created
 * serially, child items are queued with the address of the slot they will fill, and their boxes
 * and partitions are then prepared, possibly in threads. Each node refers to a range of the shared
 * triangle order, so reordering must stay inside an item's own range. Both queries visit the
 * closest child first and tighten a limit as they find results, which prunes the remaining
 * children.
 */
#include "kernel/TriangleBoxTree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <utility>
#include "kernel/MStlBase.h"
#include "kernel/geometry/PointTriangleDistance.h"
#include "kernel/geometry/VectorMath.h"

// A node still to be created. Prepare or PrepareLarge fills the box and the split before the level
// loop turns the item into a node.
struct TriangleBoxTree::WorkItem {
    Node** slot = nullptr;
    uint32_t begin = 0, end = 0;
    double box[6] = {0, 0, 0, 0, 0, 0};
    // An axis is set here once the item descends from a straddling group of that axis; 7 means no
    // axis is left to split.
    uint8_t exhausted = 0; // bit per axis
    uint8_t firstAxis = 0;
    uint8_t splitAxis = 0;
    bool partitioned = false;
    uint32_t split[2] = {0, 0}; // below = [begin, split[0]), straddling, above = [split[1], end)
};

// The ray during one descent. maxT shrinks to the nearest hit so far, so later boxes and triangles
// must beat it.
struct TriangleBoxTree::RayQuery {
    MMPoint3d<double> origin;
    MMPoint3d<double> direction;
    double maxT = DBL_MAX;
};

namespace {

MMPoint3d<double> Corner(const MStlTriangle& t, int k)
{
    const MStlPoint* p = t.points[k];
    return {double(p->x), double(p->y), double(p->z)};
}

int32_t Saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Zero for a point inside the box. It is never more than the squared distance to anything in the
// box, which is what allows Nearest to skip a whole subtree.
double BoxDistance2(const int32_t box[6], const MMPoint3d<double>& p)
{
    double d2 = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double lo = box[2 * a], hi = box[2 * a + 1], v = p[a];
        const double d = v < lo ? lo - v : (v > hi ? v - hi : 0.0);
        d2 += d * d;
    }
    return d2;
}

// Liang-Barsky clip of [t0, t1] against one face.
bool Clip(double denom, double numer, double& t0, double& t1)
{
    // Keeps the part where denom * t >= numer. With denom 2, numer 6 and [0, 10], t0 becomes 3.
    // Comparing products first means a division happens only when a bound really moves.
    if (denom > 0.0) {
        if (numer > denom * t1)
            return false;
        if (numer > denom * t0)
            t0 = numer / denom;
        return true;
    }
    if (denom < 0.0) {
        if (numer > denom * t0)
            return false;
        if (numer > denom * t1)
            t1 = numer / denom;
        return true;
    }
    // The ray is parallel to the face: it is either inside for its whole length or misses.
    return numer <= geo::kZeroLength;
}

uint32_t ChunkEnd(uint32_t begin, uint32_t end, uint32_t chunk)
{
    // The sum is made in 64 bits, as begin + chunk could wrap near the top of the 32-bit range.
    return uint32_t(std::min<uint64_t>(end, uint64_t(begin) + chunk));
}

// Up to three children ordered by key (ascending, stable).
int SortChildren(const TriangleBoxTree::Node* const children[3], const double keys[3], int order[3])
{
    int n = 0;
    // Children are packed from the first slot, so the first null ends the list.
    while (n < 3 && children[n])
        ++n;
    for (int i = 0; i < n; ++i)
        order[i] = i;
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && keys[order[j]] < keys[order[j - 1]]; --j)
            std::swap(order[j], order[j - 1]);
    return n;
}

} // namespace

TriangleBoxTree::TriangleBoxTree(MStlBase& mesh, bool parallel, bool precomputeBoxes, unsigned leafSize)
    : m_precompute_boxes(precomputeBoxes), m_leaf_size(leafSize)
{
    m_triangles.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([this](MStlTriangle* t) { Append(t); });
    Build(parallel);
}

TriangleBoxTree::~TriangleBoxTree() = default;

void TriangleBoxTree::Append(MStlTriangle* t)
{
    // Ranges are 32-bit.
    if (m_triangles.size() >= UINT32_MAX)
        throw std::length_error("TriangleBoxTree: too many triangles");
    m_triangles.push_back(t);
}

TriangleBoxTree::TriangleBox TriangleBoxTree::ComputeTriangleBox(const MStlTriangle& t)
{
    TriangleBox b;
    for (int a = 0; a < 3; ++a) {
        // Coordinates are indexed from x, so x, y and z must lie next to each other in this order
        // in MStlPoint.
        int32_t lo = (&t.points[0]->x)[a], hi = lo;
        for (int k = 1; k < 3; ++k) {
            const int32_t v = (&t.points[k]->x)[a];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The margin saturates at the ends of the coordinate range.
        b.v[2 * a] = Saturate(int64_t(lo) - 1);
        b.v[2 * a + 1] = Saturate(int64_t(hi) + 1);
    }
    return b;
}

// With precomputed boxes this is valid only during Build, which frees m_boxes at its end.
TriangleBoxTree::TriangleBox TriangleBoxTree::BoxOf(size_t i) const
{
    return m_precompute_boxes ? m_boxes[i] : ComputeTriangleBox(*m_triangles[i]);
}

// Hands out nodes from fixed blocks that never move, so child slot addresses held by work items
// survive a new block. The fields come uninitialised and Build must set all of them. It is not
// locked and is called only from the serial part of Build.
TriangleBoxTree::Node* TriangleBoxTree::NewNode()
{
    if (m_node_pool.empty() || m_pool_used == m_block_size) {
        m_node_pool.emplace_back(new Node[m_block_size]);
        m_pool_used = 0;
    }
    Node* n = &m_node_pool.back()[m_pool_used++];
    ++m_node_count;
    return n;
}

void TriangleBoxTree::SwapEntries(uint32_t x, uint32_t y)
{
    std::swap(m_triangles[x], m_triangles[y]);
    // The boxes are found by triangle position, so both arrays must be permuted together.
    if (m_precompute_boxes)
        std::swap(m_boxes[x], m_boxes[y]);
}

// Only widens the given box, so the caller seeds it with an inverted one (minimum DBL_MAX, maximum
// -DBL_MAX).
void TriangleBoxTree::UniteBoxes(uint32_t begin, uint32_t end, double box[6]) const
{
    for (uint32_t i = begin; i < end; ++i) {
        const TriangleBox b = BoxOf(i);
        for (int a = 0; a < 3; ++a) {
            box[2 * a] = std::min(box[2 * a], double(b.v[2 * a]));
            box[2 * a + 1] = std::max(box[2 * a + 1], double(b.v[2 * a + 1]));
        }
    }
}

// Three-way partition in place: boxes wholly below the split to the front, wholly above
// it to the back; [lo, hi) keeps the straddling ones.
void TriangleBoxTree::PartitionRange(uint32_t begin, uint32_t end, int axis, double split, uint32_t& lo,
                                     uint32_t& hi)
{
    uint32_t i = begin;
    lo = begin;
    hi = end;
    // Throughout, [begin, lo) is below, [lo, i) straddles, [i, hi) is unseen and [hi, end) is
    // above. A box that just touches the split straddles: at split 10, 2..9 is below, 10..14
    // straddles and 11..14 is above.
    while (i < hi) {
        const TriangleBox b = BoxOf(i);
        if (double(b.v[2 * axis + 1]) < split) {
            if (i != lo)
                SwapEntries(i, lo);
            ++lo;
            ++i;
        } else if (double(b.v[2 * axis]) > split) {
            --hi;
            // The entry swapped in from the back has not been looked at yet, so i must not
            // advance.
            SwapEntries(i, hi);
        } else {
            ++i;
        }
    }
}

// Returns false when the item is to stay a leaf: it is small enough, or every axis is exhausted. A
// leaf can therefore hold more than m_leaf_size triangles when their boxes overlap heavily.
bool TriangleBoxTree::ChooseSplit(WorkItem& item, double& split) const
{
    item.partitioned = false;
    if (item.end - item.begin <= m_leaf_size || item.exhausted == 7)
        return false;
    int axis = item.firstAxis;
    // Ends because at least one axis bit is clear after the test above.
    while (item.exhausted & (1u << axis))
        axis = (axis + 1) % 3;
    item.splitAxis = uint8_t(axis);
    // The midpoint of the united box, so neither the below nor the above group can take the whole
    // item: some box reaches each end. Only the straddling group can, and that uses up an axis, so
    // the splitting ends.
    split = (item.box[2 * axis] + item.box[2 * axis + 1]) * 0.5;
    return true;
}

void TriangleBoxTree::Prepare(WorkItem& item)
{
    double box[6] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
    UniteBoxes(item.begin, item.end, box);
    std::copy(box, box + 6, item.box);
    double split;
    if (!ChooseSplit(item, split))
        return;
    PartitionRange(item.begin, item.end, item.splitAxis, split, item.split[0], item.split[1]);
    item.partitioned = true;
}

// A large item is worked in fixed chunks, so that its threads share it while the level
// has few items; the chunking does not depend on the thread count, nor does the result.
// Each chunk partitions locally, then the groups are gathered through the scratch arrays.
void TriangleBoxTree::PrepareLarge(WorkItem& item, bool parallel)
{
    (void)parallel;
    const uint32_t n = item.end - item.begin;
    const int64_t chunks = int64_t((n + kChunk - 1) / kChunk);
    std::vector<double> partial(size_t(chunks) * 6);
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
#endif
    for (int64_t k = 0; k < chunks; ++k) {
        double* box = &partial[size_t(k) * 6];
        const double empty[6] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
        std::copy(empty, empty + 6, box);
        // With 200000 triangles there are 7 chunks of 32768, the last one holding 3392. Each
        // thread writes only its own chunk's six values of partial.
        const uint32_t b = item.begin + uint32_t(k) * kChunk;
        UniteBoxes(b, ChunkEnd(b, item.end, kChunk), box);
    }
    double box[6] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
    for (int64_t k = 0; k < chunks; ++k)
        for (int a = 0; a < 3; ++a) {
            box[2 * a] = std::min(box[2 * a], partial[size_t(k) * 6 + 2 * a]);
            box[2 * a + 1] = std::max(box[2 * a + 1], partial[size_t(k) * 6 + 2 * a + 1]);
        }
    std::copy(box, box + 6, item.box);
    double split;
    if (!ChooseSplit(item, split))
        return;

    std::vector<uint32_t> bounds(size_t(chunks) * 2);
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
#endif
    for (int64_t k = 0; k < chunks; ++k) {
        const uint32_t b = item.begin + uint32_t(k) * kChunk;
        PartitionRange(b, ChunkEnd(b, item.end, kChunk), item.splitAxis, split, bounds[size_t(k) * 2],
                       bounds[size_t(k) * 2 + 1]);
    }
    // Where each chunk's three groups go.
    uint32_t total[3] = {0, 0, 0};
    // Offset of each chunk's group within the whole group. If chunk 0 has sizes 3, 1, 2 and chunk
    // 1 has 2, 2, 4, chunk 1 starts at offsets 3, 1, 2, and the groups start at begin, begin + 5
    // and begin + 8.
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
            // The offsets give every chunk and group its own destination range, so the threads
            // never write the same entry.
            uint32_t to = start[g] + at[size_t(k) * 3 + g];
            for (uint32_t i = from[g]; i < from[g + 1]; ++i, ++to) {
                m_scratch_triangles[to] = m_triangles[i];
                if (m_precompute_boxes)
                    m_scratch_boxes[to] = m_boxes[i];
            }
        }
    }
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
#endif
    // Copying back must wait until the gathering loop has finished: a chunk's destination may
    // cover entries that another chunk still has to read.
    for (int64_t k = 0; k < chunks; ++k) {
        const uint32_t b = item.begin + uint32_t(k) * kChunk, e = ChunkEnd(b, item.end, kChunk);
        for (uint32_t i = b; i < e; ++i) {
            m_triangles[i] = m_scratch_triangles[i];
            if (m_precompute_boxes)
                m_boxes[i] = m_scratch_boxes[i];
        }
    }
    item.split[0] = start[1];
    item.split[1] = start[2];
    item.partitioned = true;
}

void TriangleBoxTree::Build(bool parallel)
{
    const size_t count = m_triangles.size();
    // A small tree gets a first block of as many nodes as it has triangles, and a large one blocks
    // of 1000.
    m_block_size = uint32_t(std::clamp<size_t>(count, 1, 1000));
    // The root stays null for an empty tree, which both queries test for.
    if (count == 0)
        return;
    (void)parallel;

    if (m_precompute_boxes) {
        m_boxes.resize(count, TriangleBox());
        const int64_t n = int64_t(count);
        // Chunks of whole blocks: one triangle per chunk would make the scheduler the cost.
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1024) if (parallel)
#endif
        for (int64_t i = 0; i < n; ++i)
            m_boxes[size_t(i)] = ComputeTriangleBox(*m_triangles[size_t(i)]);
    }

    std::vector<WorkItem> level(1), next;
    level[0].slot = &m_root;
    level[0].begin = 0;
    level[0].end = uint32_t(count);
    if (count > kLargeItem) {
        m_scratch_triangles.resize(count);
        if (m_precompute_boxes)
            m_scratch_boxes.resize(count);
        PrepareLarge(level[0], parallel);
    } else {
        Prepare(level[0]);
    }

    while (!level.empty()) {
        // All nodes of the level are made before any child is queued, because children keep
        // addresses inside them. Running this serially also keeps node creation free of locks.
        for (WorkItem& item : level) {
            Node* node = NewNode();
            // The conversion is exact, since the doubles were united from 32-bit integers.
            for (int k = 0; k < 6; ++k)
                node->m_box[k] = int32_t(item.box[k]);
            node->m_begin = item.begin;
            node->m_end = item.end;
            node->m_children[0] = node->m_children[1] = node->m_children[2] = nullptr;
            *item.slot = node;
        }
        next.clear();
        for (WorkItem& item : level) {
            if (!item.partitioned)
                continue;
            const uint32_t bounds[4] = {item.begin, item.split[0], item.split[1], item.end};
            Node* node = *item.slot;
            int slot = 0;
            for (int g = 0; g < 3; ++g) {
                // Empty groups get no slot, which keeps the children packed. A partitioned item is
                // never empty, so its node has at least one child and IsLeaf stays false.
                if (bounds[g] == bounds[g + 1])
                    continue;
                WorkItem child;
                child.slot = &node->m_children[slot++];
                child.begin = bounds[g];
                child.end = bounds[g + 1];
                // Only the straddling group gives up the axis, as splitting there again need not
                // separate it. The other groups may use the axis again later with a narrower box.
                child.exhausted = uint8_t(item.exhausted | (g == 1 ? 1u << item.splitAxis : 0u));
                child.firstAxis = uint8_t((item.splitAxis + 1) % 3);
                next.push_back(child);
            }
        }
        const int64_t n = int64_t(next.size());
        // Large items run one after another, each spreading its chunks over the threads; the loop
        // after this one spreads the small items instead. The ranges in a level are disjoint, so
        // items do not disturb each other.
        for (WorkItem& item : next)
            if (item.end - item.begin > kLargeItem)
                PrepareLarge(item, parallel);
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
#endif
        for (int64_t i = 0; i < n; ++i)
            if (next[size_t(i)].end - next[size_t(i)].begin <= kLargeItem)
                Prepare(next[size_t(i)]);
        // The child slots point into pool nodes and not into these vectors, so swapping and
        // clearing them is harmless.
        std::swap(level, next);
    }
    m_boxes.Free();
    std::vector<MStlTriangle*>().swap(m_scratch_triangles);
    std::vector<TriangleBox>().swap(m_scratch_boxes);
}

void TriangleBoxTree::FindNearest(const MMPoint3d<double>& point, double& limit2, MStlTriangle*& result) const
{
    result = nullptr;
    if (m_root)
        Nearest(m_root, point, limit2, result);
}

void TriangleBoxTree::Nearest(const Node* node, const MMPoint3d<double>& p, double& limit2,
                              MStlTriangle*& result) const
{
    if (node->IsLeaf()) {
        for (uint32_t i = node->m_begin; i < node->m_end; ++i) {
            MStlTriangle* t = m_triangles[i];
            const double d2 = GetPointTriangleDistance2(Corner(*t, 0), p, Corner(*t, 1), Corner(*t, 2), nullptr);
            // A triangle exactly at the limit is accepted, and at equal distance the one visited
            // later wins. A NaN or infinite distance is ignored.
            if (std::isfinite(d2) && d2 <= limit2) {
                limit2 = d2;
                result = t;
            }
        }
        return;
    }
    double keys[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    for (int k = 0; k < 3 && node->m_children[k]; ++k)
        keys[k] = BoxDistance2(node->m_children[k]->m_box, p);
    int order[3];
    const int n = SortChildren(node->m_children, keys, order);
    for (int k = 0; k < n; ++k) {
        // limit2 is read afresh for each child, as the previous descent may have lowered it. With
        // keys 4 and 25, a triangle found at 9 in the first child rules out the second.
        const double d2 = keys[order[k]];
        if (std::isfinite(d2) && d2 <= limit2)
            Nearest(node->m_children[order[k]], p, limit2, result);
    }
}

bool TriangleBoxTree::IntersectRayTriangle(const MStlTriangle& triangle, const MMPoint3d<double>& origin,
                                           const MMPoint3d<double>& dir, double maxT, double& t)
{
    const MMPoint3d<double> v0 = Corner(triangle, 0);
    const MMPoint3d<double> e0 = Corner(triangle, 1) - v0, e1 = Corner(triangle, 2) - v0;
    const MMPoint3d<double> n = Cross(e0, e1);
    const double d = DotProduct(dir, n);
    // Written as a negation so that a NaN is rejected too.
    if (!(std::fabs(d) > geo::kZeroLength))
        return false;
    const MMPoint3d<double> q = origin - v0;
    // Solves for where the ray meets the plane through v0 with normal n. The strict bound against
    // maxT makes the first of two equal hits stay.
    const double hitT = -DotProduct(q, n) / d;
    if (!(hitT >= 0.0) || hitT >= maxT)
        return false;
    // Barycentric numerators of V1 and V2 over the denominator -d; the sign folded in.
    const double sign = d < 0.0 ? 1.0 : -1.0;
    // u and v stay scaled by |d|, which saves a division. For (0,0,0), (4,0,0), (0,4,0) and a ray
    // from (1,1,5) along (0,0,-1), d is -16, hitT 5, and u and v are both 4; their sum 8 is within
    // 16, so it hits.
    const double u = sign * DotProduct(q, Cross(dir, e1));
    if (u < 0.0)
        return false;
    const double v = sign * DotProduct(dir, Cross(q, e0));
    if (v < 0.0 || u + v > std::fabs(d))
        return false;
    t = hitT;
    return true;
}

double TriangleBoxTree::RayBoxEntry(const int32_t box[6], const MMPoint3d<double>& origin,
                                    const MMPoint3d<double>& dir, double maxT)
{
    double t0 = 0.0, t1 = maxT;
    for (int a = 0; a < 3; ++a) {
        const double lo = box[2 * a], hi = box[2 * a + 1];
        const double centre = (lo + hi) * 0.5, half = (hi - lo) * 0.5;
        // An inverted box, such as the default TriangleBox, counts as a miss.
        if (half < 0.0)
            return DBL_MAX;
        const double o = origin[a] - centre, d = dir[a];
        // Clips against the low face, then the high one. For a box 10..20, origin 0 and direction
        // 1, o is -15 and half is 5: the first call raises t0 to 10 and the second lowers t1 to
        // 20.
        if (!Clip(d, -o - half, t0, t1) || !Clip(-d, o - half, t0, t1))
            return DBL_MAX;
    }
    return t0 < maxT ? t0 : DBL_MAX;
}

bool TriangleBoxTree::FindFirstHit(const MMPoint3d<double>& origin, const MMPoint3d<double>& direction,
                                   RayHit& hit) const
{
    hit = RayHit();
    RayQuery query;
    query.origin = origin;
    query.direction = direction;
    // Normalising makes t a length, which the fixed tolerances and the hit parameter rely on.
    if (!NormalizeVector(query.direction) || !m_root)
        return false;
    if (RayBoxEntry(m_root->m_box, query.origin, query.direction, query.maxT) == DBL_MAX)
        return false;
    Cast(m_root, query, hit);
    if (!hit.triangle)
        return false;
    hit.point = origin + query.direction * hit.t;
    return true;
}

void TriangleBoxTree::Cast(const Node* node, RayQuery& query, RayHit& hit) const
{
    if (node->IsLeaf()) {
        for (uint32_t i = node->m_begin; i < node->m_end; ++i) {
            double t;
            if (IntersectRayTriangle(*m_triangles[i], query.origin, query.direction, query.maxT, t)) {
                // Lowering maxT here makes every later test, in this leaf and in other subtrees,
                // accept only nearer hits.
                query.maxT = t;
                hit.triangle = m_triangles[i];
                hit.t = t;
            }
        }
        return;
    }
    double keys[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    for (int k = 0; k < 3 && node->m_children[k]; ++k)
        keys[k] = RayBoxEntry(node->m_children[k]->m_box, query.origin, query.direction, query.maxT);
    int order[3];
    const int n = SortChildren(node->m_children, keys, order);
    for (int k = 0; k < n; ++k) {
        const double entry = keys[order[k]];
        // Sibling boxes can overlap, so a hit in one child does not end the search; a child is
        // skipped only if the ray enters it at or beyond the best hit. Missed children have the
        // key DBL_MAX and fail this test as well.
        if (entry < query.maxT)
            Cast(node->m_children[order[k]], query, hit);
    }
}
