// The points near a segment: every point within the margin is visited, each once, also
// for long segments over sparse and clustered points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernel/polygon2d/M2dPointGrid.h"

namespace {

double DistanceToSegment(double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::fmax(0.0, std::fmin(1.0, ((px - x0) * dx + (py - y0) * dy) / l2)) : 0.0;
    return std::hypot(x0 + t * dx - px, y0 + t * dy - py);
}

} // namespace

TEST(M2dPointGrid, NearFindsEveryPointWithinTheMarginOnce)
{
    struct Layout {
        const char* name;
        int32_t spread; // points in [-spread, spread]²
        int count;
    };
    // Cells of the smallest size, about the segments' length and far larger than the spread.
    for (const int64_t cell : {int64_t(64), int64_t(5000), int64_t(1) << 24})
    for (const Layout layout :
         {Layout{"dense", 300, 2000}, Layout{"sparse", 3000000, 300}, Layout{"clustered", 2000, 50},
          Layout{"many", 100000, 10000}, Layout{"whole range", INT32_MAX, 300}}) {
        SCOPED_TRACE(std::string(layout.name) + ", cell " + std::to_string(cell));
        std::mt19937 rng(7);
        std::uniform_int_distribution<int32_t> coordinate(-layout.spread, layout.spread);
        M2dPointGrid<int> grid(cell);
        std::vector<std::pair<int32_t, int32_t>> points;
        for (int i = 0; i < layout.count; ++i) {
            points.push_back({coordinate(rng), coordinate(rng)});
            grid.Add(points.back().first, points.back().second, i);
        }
        grid.Build();
        for (int s = 0; s < 200; ++s) {
            // Segments from point to point, so that they pass close to some.
            const auto& a = points[size_t(rng() % points.size())];
            const auto& b = points[size_t(rng() % points.size())];
            const double x0 = a.first + 0.25, y0 = a.second - 0.5, x1 = b.first - 0.75, y1 = b.second + 0.5;
            std::map<int, int> seen;
            grid.Near(x0, y0, x1, y1, 1.0, [&](const auto& e) { ++seen[e.value]; });
            for (const auto& [index, times] : seen)
                EXPECT_EQ(times, 1) << "point " << index;
            for (int i = 0; i < layout.count; ++i)
                if (DistanceToSegment(points[size_t(i)].first, points[size_t(i)].second, x0, y0, x1, y1) <= 1.0)
                    EXPECT_EQ(seen.count(i), 1u) << "point " << i << " of segment " << s;
        }
    }
}
