#pragma once
// Walks of the point list shared among threads: the list is a chain through memory, so one
// thread spends a cache miss per point, and several threads walking stretches of it at once
// wait for several misses at a time.
#include <cstddef>
#include <cstdint>
#include <vector>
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
// runs on all cores, and notes each run's last node. False when the runs do not join up
// into the list as it stands (an index out of step with it): what was visited must then be
// walked again by the caller, on one thread.
template <class Visit>
bool WalkPointRuns(std::vector<MStlPointRun>& runs, Visit&& visit)
{
    const int64_t n = int64_t(runs.size());
    std::vector<MStlPointNode*> after(runs.size(), nullptr);
    std::vector<uint8_t> stopped(runs.size(), 0);
#pragma omp parallel for schedule(dynamic, 1) if (n > 1)
    for (int64_t r = 0; r < n; ++r) {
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
    }
    for (size_t r = 0; r < runs.size(); ++r)
        if (stopped[r] || after[r] != (r + 1 < runs.size() ? runs[r + 1].first : nullptr))
            return false;
    return true;
}
