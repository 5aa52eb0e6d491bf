#include "kernel/mesh/core/MStlDoubleTriangles.h"

#include <algorithm>
#include <memory>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

constexpr uint32_t kNone = UINT32_MAX;
// What a triangle's byte in the search notes: to be removed, the later of an opposite pair.
constexpr uint8_t kRemoved = 1, kPaired = 2;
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
    // Every entry of these is written before it is read: they are not filled first, which on
    // a large mesh would be a serial walk through fresh memory.
    const auto odd = std::make_unique_for_overwrite<uint8_t[]>(n);
    constexpr size_t kPartSize = size_t(1) << 14;
    int bits = 0;
    while (bits < 16 && (n >> bits) > kPartSize)
        ++bits;
    const size_t parts = size_t(1) << bits;
    // Twelve bytes, not sixteen: on a large mesh these are the search's largest array.
    struct Keyed {
        uint32_t hashLow, hashHigh;
        uint32_t index;
        uint64_t Hash() const { return uint64_t(hashHigh) << 32 | hashLow; }
    };
    static_assert(sizeof(Keyed) == 12);
    const auto keyed = std::make_unique_for_overwrite<Keyed[]>(n);
    std::vector<size_t> start(parts + 1, 0);
    // Reading the corners of every triangle is most of the cost: the hashes are made on all
    // threads, and counted per part in fixed blocks of the order, so that each block is then
    // spread on its own thread, from where the blocks before it in the order end in each
    // part: container order within each part, at any number of threads.
    const bool parallel = n >= kParallelFrom;
    {
        const auto partOf = [bits](uint64_t hash) { return bits ? size_t(hash >> (64 - bits)) : 0; };
        const size_t blocks = parallel ? 64 : 1;
        const auto blockStart = [n, blocks](size_t b) { return n * b / blocks; };
        const auto hashes = std::make_unique_for_overwrite<uint64_t[]>(n);
        std::vector<size_t> at(blocks * parts, 0);
#pragma omp parallel for schedule(static) if (parallel)
        for (int64_t b = 0; b < int64_t(blocks); ++b) {
            size_t* counts = &at[size_t(b) * parts];
            for (size_t i = blockStart(size_t(b)); i < blockStart(size_t(b) + 1); ++i) {
                const CornerSet k = CornersOf(order[i]);
                odd[i] = k.odd;
                hashes[i] = HashOf(k);
                ++counts[partOf(hashes[i])];
            }
        }
        size_t filled = 0;
        for (size_t p = 0; p < parts; ++p) {
            start[p] = filled;
            for (size_t b = 0; b < blocks; ++b) {
                const size_t c = at[b * parts + p];
                at[b * parts + p] = filled;
                filled += c;
            }
        }
        start[parts] = filled;
#pragma omp parallel for schedule(static) if (parallel)
        for (int64_t b = 0; b < int64_t(blocks); ++b) {
            size_t* fill = &at[size_t(b) * parts];
            for (size_t i = blockStart(size_t(b)); i < blockStart(size_t(b) + 1); ++i)
                keyed[fill[partOf(hashes[i])]++] = Keyed{uint32_t(hashes[i]), uint32_t(hashes[i] >> 32), uint32_t(i)};
        }
    }
    // The chains are made only now, after the hashes went: the two never live together.
    const auto next = std::make_unique_for_overwrite<uint32_t[]>(n);
    const auto tail = std::make_unique_for_overwrite<uint32_t[]>(n);
    // Equal corner sets have equal hashes and so share a part: the parts' chains never meet,
    // and each part is grouped by one thread, in its own order. A group's members are marked
    // by the thread of its part once the part's chains are complete; groups never share a
    // member, so the marks do not depend on the order the parts are taken in.
    // Telling equal hashes apart reads two triangles at random; two different corner sets
    // with equal hashes are so rare that the groups are first made by the hashes alone and
    // then each member is compared with the first of its group, in the part's order, which
    // reads the triangles nearly in the order they lie. Only where some are not alike is the
    // part grouped again comparing the corners at every hash met.
    std::vector<uint8_t> removal(n, 0);
    const auto groupPart = [&](size_t p, bool compare) {
        const size_t first = start[p], count = start[p + 1] - first;
        size_t size = 16;
        while (size < 2 * count)
            size <<= 1;
        std::vector<uint32_t> table(size, kNone);
        bool joined = false;
        for (size_t j = first; j < first + count; ++j) {
            const Keyed& e = keyed[j];
            for (size_t slot = size_t(e.Hash()) & (size - 1);; slot = (slot + 1) & (size - 1)) {
                const uint32_t entry = table[slot];
                if (entry == kNone) {
                    table[slot] = uint32_t(j - first);
                    tail[e.index] = e.index;
                    next[e.index] = kNone;
                    break;
                }
                const Keyed& h = keyed[first + entry];
                if (h.Hash() == e.Hash() && (!compare || SameSet(CornersOf(order[h.index]), CornersOf(order[e.index])))) {
                    next[tail[h.index]] = e.index;
                    tail[h.index] = e.index;
                    tail[e.index] = kNone;
                    next[e.index] = kNone;
                    joined = true;
                    break;
                }
            }
        }
        if (!joined)
            return 0;
        // The first of each group, in the part's order.
        std::vector<uint32_t> heads;
        for (size_t j = first; j < first + count; ++j) {
            const uint32_t head = keyed[j].index;
            if (tail[head] != kNone && next[head] != kNone)
                heads.push_back(head);
        }
        if (!compare) {
            // The triangles ahead are asked for early, so that several are on their way.
            constexpr size_t kAhead = 8;
            for (size_t x = 0; x < heads.size(); ++x) {
                if (x + kAhead < heads.size()) {
                    __builtin_prefetch(order[heads[x + kAhead]]);
                    __builtin_prefetch(order[next[heads[x + kAhead]]]);
                }
                const CornerSet k = CornersOf(order[heads[x]]);
                for (uint32_t i = next[heads[x]]; i != kNone; i = next[i])
                    if (!SameSet(k, CornersOf(order[i])))
                        return -1;
            }
        }
        std::vector<uint32_t> members;
        for (const uint32_t head : heads) {
            members.clear();
            uint32_t sides[2] = {0, 0};
            uint32_t firstOf[2] = {kNone, kNone};
            for (uint32_t i = head; i != kNone; i = next[i]) {
                members.push_back(i);
                if (firstOf[odd[i]] == kNone)
                    firstOf[odd[i]] = i;
                ++sides[odd[i]];
            }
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
                                removal[s] = kRemoved;
                        sameDone[side] = true;
                    }
                    dropSelf = dropSelf || sameMode == 2;
                }
                if (oppositeMode != 0 && sides[1 - side] > 0) {
                    if (!oppositeDone[1 - side]) {
                        for (uint32_t s : members)
                            if (odd[s] != side)
                                removal[s] = kRemoved;
                        oppositeDone[1 - side] = true;
                    }
                    dropSelf = dropSelf || oppositeMode == 2;
                }
                if (dropSelf)
                    removal[t] = kRemoved;
            }
            // The later first of an orientation notes the earlier in its chain's tail,
            // which nothing reads any more: the pairs come out in its order below.
            if (opposite && sides[0] > 0 && sides[1] > 0) {
                const uint32_t later = std::max(firstOf[0], firstOf[1]);
                removal[later] |= kPaired;
                tail[later] = std::min(firstOf[0], firstOf[1]);
            }
        }
        return 1;
    };
    int any = 0;
#pragma omp parallel for schedule(dynamic, 1) reduction(| : any) if (parallel && parts > 1)
    for (size_t p = 0; p < parts; ++p) {
        // A part whose hashes lied is grouped again, its chains written over whole; nothing
        // of it was marked or paired yet.
        int found = groupPart(p, false);
        if (found < 0)
            found = groupPart(p, true);
        any |= found;
    }
    if (!any)
        return out;
    for (uint32_t i = 0; i < n; ++i) {
        if (removal[i] & kRemoved)
            out.push_back(order[i]);
        if (removal[i] & kPaired)
            opposite->emplace_back(order[tail[i]], order[i]);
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
