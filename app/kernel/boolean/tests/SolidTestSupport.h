#pragma once
// Closed test solids and the exact measure of a result: closedness, Euler characteristic,
// six times the volume and the zero-area triangles.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

namespace solid_test {

// An axis-parallel box with outward triangles.
inline void AddBox(MStlBase& m, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1)
{
    const int32_t c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                             {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    for (const auto& f : q) {
        m.AddTriangle(c[f[0]], c[f[1]], c[f[2]]);
        m.AddTriangle(c[f[0]], c[f[2]], c[f[3]]);
    }
}

struct Shape {
    bool closed = true;     // every directed edge has its reverse exactly once
    long euler = 0;         // V - E + F over the used points
    __int128 sixVolume = 0; // six times the enclosed volume, exactly
    size_t triangles = 0;
    size_t zeroArea = 0;    // triangles with collinear corners
};

inline Shape Measure(MStlBase& m)
{
    Shape s;
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> edges;
    std::set<const MStlPoint*> points;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take()) {
        ++s.triangles;
        if (MrtCollinear(t->points[0], t->points[1], t->points[2]))
            ++s.zeroArea;
        for (int i = 0; i < 3; ++i) {
            points.insert(t->points[i]);
            ++edges[{t->points[i], t->points[(i + 1) % 3]}];
        }
        const MStlPoint &a = *t->points[0], &b = *t->points[1], &c = *t->points[2];
        s.sixVolume += __int128(a.x) * (__int128(b.y) * c.z - __int128(b.z) * c.y) -
                       __int128(a.y) * (__int128(b.x) * c.z - __int128(b.z) * c.x) +
                       __int128(a.z) * (__int128(b.x) * c.y - __int128(b.y) * c.x);
    }
    std::set<std::pair<const MStlPoint*, const MStlPoint*>> undirected;
    for (const auto& [e, n] : edges) {
        auto r = edges.find({e.second, e.first});
        if (n != 1 || r == edges.end() || r->second != 1)
            s.closed = false;
        undirected.insert(std::minmax(e.first, e.second));
    }
    s.euler = long(points.size()) - long(undirected.size()) + long(s.triangles);
    return s;
}

} // namespace solid_test
