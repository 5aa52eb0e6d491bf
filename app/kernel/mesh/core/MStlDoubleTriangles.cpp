#include "kernel/mesh/core/MStlDoubleTriangles.h"

#include <algorithm>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

constexpr uint32_t kNone = UINT32_MAX;
// A few chunks are not worth waking the threads for.
constexpr size_t kParallelFrom = size_t(1) << 15;

struct CornerSet {
    uintptr_t p[3]; // ascending
    bool odd;       // the triangle runs against the ascending order
};

CornerSet CornersOf(const MStlTriangle* t)
{
    uintptr_t a = uintptr_t(t->points[0]), b = uintptr_t(t->points[1]), c = uintptr_t(t->points[2]);
    // Rotate the smallest corner first: copies then agree on the order of the other two,
    // opposite pairs disagree.
    if (b < a && b <= c)
        std::swap(a, b), std::swap(b, c);
    else if (c < a && c < b)
        std::swap(a, c), std::swap(b, c);
    CornerSet k;
    k.odd = c < b;
    k.p[0] = a;
    k.p[1] = k.odd ? c : b;
    k.p[2] = k.odd ? b : c;
    return k;
}

uint64_t HashOf(const CornerSet& k)
{
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uintptr_t v : k.p) {
        h ^= uint64_t(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return h;
}

bool SameSet(const CornerSet& a, const CornerSet& b)
{
    return a.p[0] == b.p[0] && a.p[1] == b.p[1] && a.p[2] == b.p[2];
}

} // namespace

int NormaliseDoubleTriangleMode(int mode)
{
    return mode == 1 || mode == 2 ? mode : 0;
}

std::vector<MStlTriangle*> FindDoubleTriangles(const std::vector<MStlTriangle*>& order, int sameOrientationMode,
                                               int oppositeOrientationMode, std::vector<OppositePair>* opposite)
{
    if (opposite)
        opposite->clear();
    const int sameMode = NormaliseDoubleTriangleMode(sameOrientationMode);
    const int oppositeMode = NormaliseDoubleTriangleMode(oppositeOrientationMode);
    std::vector<MStlTriangle*> out;
    const size_t n = order.size();
    if ((sameMode == 0 && oppositeMode == 0) || n < 2 || n >= kNone)
        return out;

    // Groups of triangles on one corner set, each chained in order from its first member.
    // The triangles are first spread by the top bits of their hash into parts of a size
    // whose table stays in cache, keeping container order within each part; one table over
    // the whole mesh would miss the cache on nearly every probe of a large mesh. A table
    // entry holds a position in its part; triangles are read again only when two full
    // hashes agree.
    std::vector<uint32_t> next(n, kNone), tail(n, kNone);
    std::vector<uint8_t> odd(n);
    constexpr size_t kPartSize = size_t(1) << 16;
    int bits = 0;
    while (bits < 16 && (n >> bits) > kPartSize)
        ++bits;
    const size_t parts = size_t(1) << bits;
    struct Keyed {
        uint64_t hash;
        uint32_t index;
    };
    std::vector<Keyed> keyed(n);
    std::vector<size_t> start(parts + 1, 0);
    // Reading the corners of every triangle is most of the cost: the hashes are made on all
    // threads; the spreading that follows keeps container order within each part.
    const bool parallel = n >= kParallelFrom;
    {
        std::vector<uint64_t> hashes(n);
#pragma omp parallel for schedule(static) if (parallel)
        for (int64_t i = 0; i < int64_t(n); ++i) {
            const CornerSet k = CornersOf(order[size_t(i)]);
            odd[size_t(i)] = k.odd;
            hashes[size_t(i)] = HashOf(k);
        }
        for (uint32_t i = 0; i < n; ++i)
            ++start[(bits ? size_t(hashes[i] >> (64 - bits)) : 0) + 1];
        for (size_t p = 0; p < parts; ++p)
            start[p + 1] += start[p];
        std::vector<size_t> fill(start.begin(), start.end() - 1);
        for (uint32_t i = 0; i < n; ++i)
            keyed[fill[bits ? size_t(hashes[i] >> (64 - bits)) : 0]++] = Keyed{hashes[i], i};
    }
    // Equal corner sets have equal hashes and so share a part: the parts' chains never meet,
    // and each part is grouped by one thread, in its own order. A group's members are marked
    // by the thread of its part once the part's chains are complete; groups never share a
    // member, so the marks do not depend on the order the parts are taken in.
    std::vector<uint8_t> removal(n, 0);
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> partPairs(parts); // later, earlier
    int any = 0;
#pragma omp parallel for schedule(dynamic, 1) reduction(| : any) if (parallel && parts > 1)
    for (size_t p = 0; p < parts; ++p) {
        const size_t first = start[p], count = start[p + 1] - first;
        size_t size = 16;
        while (size < 2 * count)
            size <<= 1;
        std::vector<uint32_t> table(size, kNone);
        bool joined = false;
        for (size_t j = first; j < first + count; ++j) {
            const Keyed& e = keyed[j];
            for (size_t slot = size_t(e.hash) & (size - 1);; slot = (slot + 1) & (size - 1)) {
                const uint32_t entry = table[slot];
                if (entry == kNone) {
                    table[slot] = uint32_t(j - first);
                    tail[e.index] = e.index;
                    break;
                }
                const Keyed& h = keyed[first + entry];
                if (h.hash == e.hash && SameSet(CornersOf(order[h.index]), CornersOf(order[e.index]))) {
                    next[tail[h.index]] = e.index;
                    tail[h.index] = e.index;
                    joined = true;
                    break;
                }
            }
        }
        if (!joined)
            continue;
        any = 1;
        std::vector<uint32_t> members;
        for (size_t j = first; j < first + count; ++j) {
            const uint32_t head = keyed[j].index;
            if (tail[head] == kNone || next[head] == kNone)
                continue; // not the first of a group, or alone
            members.clear();
            uint32_t sides[2] = {0, 0};
            uint32_t firstOf[2] = {kNone, kNone};
            for (uint32_t i = head; i != kNone; i = next[i]) {
                members.push_back(i);
                if (firstOf[odd[i]] == kNone)
                    firstOf[odd[i]] = i;
                ++sides[odd[i]];
            }
            if (opposite && sides[0] > 0 && sides[1] > 0)
                partPairs[p].emplace_back(std::max(firstOf[0], firstOf[1]), std::min(firstOf[0], firstOf[1]));
            // Marking every member of an orientation happens at most once per orientation,
            // so a group costs its size, not its size squared.
            bool sameDone[2] = {false, false}, oppositeDone[2] = {false, false};
            for (uint32_t t : members) {
                if (removal[t])
                    continue;
                const int side = odd[t];
                bool dropSelf = false;
                if (sameMode != 0 && sides[side] > 1) {
                    if (!sameDone[side]) {
                        for (uint32_t s : members)
                            if (s != t && odd[s] == side)
                                removal[s] = 1;
                        sameDone[side] = true;
                    }
                    dropSelf = dropSelf || sameMode == 2;
                }
                if (oppositeMode != 0 && sides[1 - side] > 0) {
                    if (!oppositeDone[1 - side]) {
                        for (uint32_t s : members)
                            if (odd[s] != side)
                                removal[s] = 1;
                        oppositeDone[1 - side] = true;
                    }
                    dropSelf = dropSelf || oppositeMode == 2;
                }
                if (dropSelf)
                    removal[t] = 1;
            }
        }
    }
    if (!any)
        return out;
    std::vector<std::pair<uint32_t, uint32_t>> pairs; // later, earlier
    for (const auto& part : partPairs)
        pairs.insert(pairs.end(), part.begin(), part.end());
    for (uint32_t i = 0; i < n; ++i)
        if (removal[i])
            out.push_back(order[i]);
    if (opposite) {
        std::sort(pairs.begin(), pairs.end());
        opposite->reserve(pairs.size());
        for (const auto& [later, earlier] : pairs)
            opposite->emplace_back(order[earlier], order[later]);
    }
    return out;
}

uint32_t RemoveDoubleTrianglesOf(MStlBase& mesh, int sameOrientationMode, int oppositeOrientationMode,
                                 const std::function<void(std::vector<MStlTriangle*>&)>& collect, bool update,
                                 std::vector<OppositePair>* opposite)
{
    if (opposite)
        opposite->clear();
    if (NormaliseDoubleTriangleMode(sameOrientationMode) == 0 &&
        NormaliseDoubleTriangleMode(oppositeOrientationMode) == 0)
        return 0;
    mesh.MergeCoincidentPoints();
    std::vector<MStlTriangle*> order;
    collect(order);
    const std::vector<MStlTriangle*> doomed = FindDoubleTriangles(order, sameOrientationMode, oppositeOrientationMode, opposite);
    order.clear();
    order.shrink_to_fit();
    // Taking a triangle out of a kept fan searches and shifts that fan: when the doomed
    // triangles sit on crowded points, dropping the fans and building them again afterwards
    // (linear in the mesh) is cheaper.
    uint64_t fanWork = 0;
    const int64_t counted = mesh.GetKeepFans() ? int64_t(doomed.size()) : 0;
#pragma omp parallel for schedule(static) reduction(+ : fanWork) if (counted >= int64_t(kParallelFrom) / 8)
    for (int64_t i = 0; i < counted; ++i)
        for (const MStlPoint* p : doomed[size_t(i)]->points)
            fanWork += p->fanCount;
    const bool rebuildFans = fanWork > 4 * uint64_t(mesh.CountTriangles()) + 64;
    if (rebuildFans)
        mesh.SetKeepFans(false);
    mesh.RemoveTriangles(doomed);
    if (rebuildFans)
        mesh.SetKeepFans(true);
    if (update)
        mesh.UpdateAll(false);
    return uint32_t(doomed.size());
}
