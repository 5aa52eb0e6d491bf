#include "kernel/mesh/core/MStlDoubleTriangles.h"

#include <algorithm>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

constexpr uint32_t kNone = UINT32_MAX;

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
                                               int oppositeOrientationMode)
{
    const int sameMode = NormaliseDoubleTriangleMode(sameOrientationMode);
    const int oppositeMode = NormaliseDoubleTriangleMode(oppositeOrientationMode);
    std::vector<MStlTriangle*> out;
    const size_t n = order.size();
    if ((sameMode == 0 && oppositeMode == 0) || n < 2 || n >= kNone)
        return out;

    // Groups of triangles on one corner set, each chained in order from its first member.
    // A table entry holds the high half of the hash beside the first member's position, so
    // a probe reads no triangle unless the halves agree.
    std::vector<uint32_t> next(n, kNone), tail(n, kNone);
    std::vector<uint8_t> odd(n);
    size_t size = 16;
    while (size < 2 * n)
        size <<= 1;
    constexpr uint64_t kEmpty = UINT64_MAX;
    std::vector<uint64_t> table(size, kEmpty);
    bool any = false;
    for (uint32_t i = 0; i < n; ++i) {
        const CornerSet k = CornersOf(order[i]);
        odd[i] = k.odd;
        const uint64_t h = HashOf(k);
        const uint64_t high = h & 0xFFFFFFFF00000000ull;
        for (size_t slot = size_t(h) & (size - 1);; slot = (slot + 1) & (size - 1)) {
            const uint64_t entry = table[slot];
            if (entry == kEmpty) {
                table[slot] = high | i;
                tail[i] = i;
                break;
            }
            const uint32_t head = uint32_t(entry);
            if ((entry & 0xFFFFFFFF00000000ull) == high && SameSet(CornersOf(order[head]), k)) {
                next[tail[head]] = i;
                tail[head] = i;
                any = true;
                break;
            }
        }
    }
    if (!any)
        return out;

    std::vector<uint8_t> removal(n, 0);
    std::vector<uint32_t> members;
    for (uint32_t head = 0; head < n; ++head) {
        if (tail[head] == kNone || next[head] == kNone)
            continue; // not the first of a group, or alone
        members.clear();
        uint32_t count[2] = {0, 0};
        for (uint32_t i = head; i != kNone; i = next[i]) {
            members.push_back(i);
            ++count[odd[i]];
        }
        // Marking every member of an orientation happens at most once per orientation,
        // so a group costs its size, not its size squared.
        bool sameDone[2] = {false, false}, oppositeDone[2] = {false, false};
        for (uint32_t t : members) {
            if (removal[t])
                continue;
            const int side = odd[t];
            bool dropSelf = false;
            if (sameMode != 0 && count[side] > 1) {
                if (!sameDone[side]) {
                    for (uint32_t s : members)
                        if (s != t && odd[s] == side)
                            removal[s] = 1;
                    sameDone[side] = true;
                }
                dropSelf = dropSelf || sameMode == 2;
            }
            if (oppositeMode != 0 && count[1 - side] > 0) {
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
    for (uint32_t i = 0; i < n; ++i)
        if (removal[i])
            out.push_back(order[i]);
    return out;
}

uint32_t RemoveDoubleTrianglesOf(MStlBase& mesh, int sameOrientationMode, int oppositeOrientationMode,
                                 const std::function<void(std::vector<MStlTriangle*>&)>& collect)
{
    if (NormaliseDoubleTriangleMode(sameOrientationMode) == 0 &&
        NormaliseDoubleTriangleMode(oppositeOrientationMode) == 0)
        return 0;
    mesh.MergeCoincidentPoints();
    std::vector<MStlTriangle*> order;
    collect(order);
    const std::vector<MStlTriangle*> doomed = FindDoubleTriangles(order, sameOrientationMode, oppositeOrientationMode);
    order.clear();
    order.shrink_to_fit();
    // Taking a triangle out of a kept fan searches and shifts that fan: when the doomed
    // triangles sit on crowded points, dropping the fans and building them again afterwards
    // (linear in the mesh) is cheaper.
    uint64_t fanWork = 0;
    if (mesh.GetKeepFans())
        for (MStlTriangle* t : doomed)
            for (const MStlPoint* p : t->points)
                fanWork += p->fanCount;
    const bool rebuildFans = fanWork > 4 * uint64_t(mesh.CountTriangles()) + 64;
    if (rebuildFans)
        mesh.SetKeepFans(false);
    for (MStlTriangle* t : doomed)
        mesh.RemoveTriangle(t);
    if (rebuildFans)
        mesh.SetKeepFans(true);
    mesh.UpdateAll(false);
    return uint32_t(doomed.size());
}
