#pragma once
// The ruled filler's chain of nearest ends as the plain scan of every point left builds it:
// quadratic, the measure the grid version is checked against (tests and benchmarks).
#include <cmath>
#include <cstdint>
#include <vector>
#include "kernel/geometry/MMPoint.h"

namespace modellingtest {

// The chain as the plain scan builds it: every point left, in order, first end first, a
// strictly nearer one replacing the best.
inline std::vector<uint32_t> PlainChain(const std::vector<MMPoint2d<double>>& points)
{
    std::vector<uint32_t> chain{0};
    std::vector<bool> left(points.size(), true);
    left[0] = false;
    const auto d2 = [&](uint32_t a, uint32_t b) {
        const double dx = points[a].x - points[b].x, dy = points[a].y - points[b].y;
        return dx * dx + dy * dy;
    };
    for (size_t n = 1; n < points.size(); ++n) {
        double best = INFINITY;
        uint32_t found = 0;
        bool atFirst = false;
        for (uint32_t i = 0; i < points.size(); ++i) {
            if (!left[i])
                continue;
            if (d2(i, chain.front()) < best) {
                best = d2(i, chain.front());
                found = i;
                atFirst = true;
            }
            if (d2(i, chain.back()) < best) {
                best = d2(i, chain.back());
                found = i;
                atFirst = false;
            }
        }
        left[found] = false;
        chain.insert(atFirst ? chain.begin() : chain.end(), found);
    }
    return chain;
}

} // namespace modellingtest
