#pragma once
// Walks of the point list shared among threads: the list is a chain through memory, so one
// thread spends a cache miss per point, and several threads walking stretches of it at once
// wait for several misses at a time.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/elements/MStlPointContainer.h"

// A box of points: min x, max x, min y, max y, min z, max z; empty (minimum above maximum)
// until a point widens it. Boxes of stretches widen one another in any order alike.
struct MStlPointBox {
    int32_t v[6] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};

    void Widen(int32_t x, int32_t y, int32_t z)
    {
        const int32_t c[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            if (c[k] < v[2 * k])
                v[2 * k] = c[k];
            if (c[k] > v[2 * k + 1])
                v[2 * k + 1] = c[k];
        }
    }
    void Widen(const MStlPointBox& other)
    {
        if (other.v[0] > other.v[1])
            return;
        Widen(other.v[0], other.v[2], other.v[4]);
        Widen(other.v[1], other.v[3], other.v[5]);
    }
};

// Below this many points a walk stays on one thread.
constexpr int32_t kPointRunSize = int32_t(1) << 15;

// Calls visit(run, point) for every point of every run, in list order within a run, the
// runs on all cores (on `runner`'s threads when one is given), and notes each run's last
// node. False when the runs do not join up into the list as it stands (an index out of step
// with it): what was visited must then be walked again by the caller, on one thread.
template <class Visit>
bool WalkPointRuns(std::vector<MStlPointRun>& runs, Visit&& visit, const PartsRunner* runner = nullptr)
{
    const int64_t n = int64_t(runs.size());
    std::vector<MStlPointNode*> after(runs.size(), nullptr);
    std::vector<uint8_t> stopped(runs.size(), 0);
    const auto walk = [&](int64_t r) {
        MStlPointRun& run = runs[size_t(r)];
        MStlPointNode* node = run.first;
        MStlPointNode* last = nullptr;
        for (int32_t k = 0; k < run.count; ++k) {
            if (!node) {
                stopped[size_t(r)] = 1;
                break;
            }
            visit(size_t(r), &node->value);
            last = node;
            node = node->next;
        }
        run.last = last;
        after[size_t(r)] = node;
    };
    if (runner && n > 1) {
        (*runner)(size_t(n), [&walk](size_t r) { walk(int64_t(r)); });
    } else {
#pragma omp parallel for schedule(dynamic, 1) if (n > 1)
        for (int64_t r = 0; r < n; ++r)
            walk(r);
    }
    for (size_t r = 0; r < runs.size(); ++r)
        if (stopped[r] || after[r] != (r + 1 < runs.size() ? runs[r + 1].first : nullptr))
            return false;
    return true;
}

// Whether no two neighbours in the list lie in one place, found by walking the index's
// buckets, many at a time on each thread and on all cores: one thread following one chain
// waits for each node in turn, one stepping through several chains at once waits for
// several nodes at a time. On the way every point's duplicate rank is set to 0 and `box`
// is widened by every point, which is all a ranking walk of such a list would give. False,
// with ranks and box of no use, when two neighbours coincide or the buckets do not join up
// into the list as it stands: the caller then walks the list itself. The groups of buckets
// are shared out by `runner` when one is given.
inline bool PointsApart(const MStlPointContainer& c, MStlPointBox& box, const PartsRunner* runner = nullptr)
{
    const std::vector<MStlPointIndex::Bucket> buckets = c.Buckets();
    constexpr size_t kLanes = 8;
    const size_t groups = (buckets.size() + kLanes - 1) / kLanes;
    if (groups < 2)
        return false;
    const auto samePlace = [](const MStlPoint& a, const MStlPoint& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    std::vector<MStlPointBox> boxes(groups);
    // Whether group g is walked whole and apart; `going` false once some group found it is not.
    const auto walkGroup = [&](int64_t g, bool going) {
        const size_t from = size_t(g) * kLanes;
        const size_t lanes = std::min(kLanes, buckets.size() - from);
        MStlPointNode* at[kLanes];
        const MStlPointNode* previous[kLanes];
        int32_t left[kLanes];
        for (size_t l = 0; l < lanes; ++l) {
            at[l] = buckets[from + l].first;
            previous[l] = nullptr;
            left[l] = buckets[from + l].count;
        }
        MStlPointBox& own = boxes[size_t(g)];
        bool ok = going;
        for (bool busy = ok; busy && ok;) {
            busy = false;
            for (size_t l = 0; l < lanes; ++l) {
                if (left[l] == 0)
                    continue;
                MStlPointNode* n = at[l];
                if (!n) {
                    ok = false;
                    break;
                }
                MStlPoint& p = n->value;
                if (previous[l] && samePlace(previous[l]->value, p))
                    ok = false;
                if (p.duplicateRank != 0)
                    p.duplicateRank = 0;
                own.Widen(p.x, p.y, p.z);
                previous[l] = n;
                at[l] = n->next;
                busy = --left[l] > 0 || busy;
            }
        }
        // Each bucket's last node leads to the next bucket's first, in another place.
        for (size_t l = 0; ok && l < lanes; ++l) {
            const size_t k = from + l + 1;
            const MStlPointNode* following = k < buckets.size() ? buckets[k].first : nullptr;
            ok = at[l] == following && (!following || !samePlace(previous[l]->value, following->value));
        }
        return ok;
    };
    int apart = 1;
    if (runner) {
        // Parts of many groups each: a group is only a few dozen points.
        constexpr size_t kGroupsPerPart = 64;
        std::atomic<bool> going{true};
        (*runner)((groups + kGroupsPerPart - 1) / kGroupsPerPart, [&](size_t part) {
            for (size_t g = part * kGroupsPerPart, end = std::min(groups, g + kGroupsPerPart); g < end; ++g)
                if (!walkGroup(int64_t(g), going.load(std::memory_order_relaxed)))
                    going.store(false, std::memory_order_relaxed);
        });
        apart = going.load();
    } else {
#pragma omp parallel for schedule(static) reduction(& : apart)
        for (int64_t g = 0; g < int64_t(groups); ++g)
            apart &= int(walkGroup(g, apart != 0));
    }
    if (!apart)
        return false;
    for (const MStlPointBox& b : boxes)
        box.Widen(b);
    return true;
}
