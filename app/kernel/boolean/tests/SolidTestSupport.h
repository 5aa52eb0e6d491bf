#pragma once
// Closed test solids, the boolean of two of them, and the exact measure of a result:
// closedness, Euler characteristic, six times the volume, zero-area, duplicate and crossing
// triangles and non-manifold edges.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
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

// A closed UV sphere, corners rounded to integers.
inline void AddSphere(MStlBase& m, double cx, double cy, double cz, double r, int slices, int stacks)
{
    auto at = [&](int i, int j) {
        const double th = M_PI * j / stacks, ph = 2 * M_PI * i / slices;
        return std::array<int32_t, 3>{int32_t(std::lround(cx + r * std::sin(th) * std::cos(ph))),
                                      int32_t(std::lround(cy + r * std::sin(th) * std::sin(ph))),
                                      int32_t(std::lround(cz + r * std::cos(th)))};
    };
    for (int j = 0; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            const auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (j > 0)
                m.AddTriangle(a.data(), d.data(), b.data());
            if (j < stacks - 1)
                m.AddTriangle(b.data(), d.data(), c.data());
        }
    }
}

// A closed torus around the z axis: n segments around, k around the tube.
inline void AddTorus(MStlBase& m, double cx, double cy, double cz, double big, double small, int n, int k)
{
    auto at = [&](int i, int j) {
        const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / k;
        return std::array<int32_t, 3>{int32_t(std::lround(cx + (big + small * std::cos(v)) * std::cos(u))),
                                      int32_t(std::lround(cy + (big + small * std::cos(v)) * std::sin(u))),
                                      int32_t(std::lround(cz + small * std::sin(v)))};
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < k; ++j) {
            const auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            m.AddTriangle(a.data(), b.data(), c.data());
            m.AddTriangle(a.data(), c.data(), d.data());
        }
    }
}

// The same torus turned a quarter about the x axis (its axis along y), so that it stays
// outward, centred at (cx, cy, cz).
inline void AddTorusAroundY(MStlBase& m, double cx, double cy, double cz, double big, double small, int n, int k)
{
    MStlBase upright;
    AddTorus(upright, 0, 0, 0, big, small, n, k);
    MStlTriangleCursor cursor(&upright);
    while (MStlTriangle* t = cursor.Take()) {
        int32_t p[3][3];
        for (int i = 0; i < 3; ++i) {
            const MStlPoint& q = *t->points[i];
            p[i][0] = int32_t(std::lround(cx + q.x));
            p[i][1] = int32_t(std::lround(cy - q.z));
            p[i][2] = int32_t(std::lround(cz + q.y));
        }
        m.AddTriangle(p[0], p[1], p[2]);
    }
}

struct Shape {
    bool closed = true;     // every directed edge has its reverse exactly once
    bool paired = true;     // every directed edge as often as its reverse (closed where it touches itself)
    long euler = 0;         // V - E + F over the used points
    __int128 sixVolume = 0; // six times the enclosed volume, exactly
    size_t triangles = 0;
    size_t zeroArea = 0;    // triangles with collinear corners
    size_t nonManifold = 0; // edges with more than two triangles
    size_t duplicates = 0;  // triangles on the corners of an earlier one, either way round
};

inline Shape Measure(MStlBase& m)
{
    // Edges as one integer (from, to) sorted in arrays, not pairs in trees: the checks run
    // on results of 10^5 triangles in an unoptimised build.
    using Key = unsigned __int128;
    const auto key = [](const MStlPoint* from, const MStlPoint* to) {
        return (Key(reinterpret_cast<uintptr_t>(from)) << 64) | reinterpret_cast<uintptr_t>(to);
    };
    Shape s;
    std::vector<Key> directed, undirected;
    std::vector<uintptr_t> points;
    std::vector<std::pair<Key, uintptr_t>> corners;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take()) {
        ++s.triangles;
        if (MrtCollinear(t->points[0], t->points[1], t->points[2]))
            ++s.zeroArea;
        for (int i = 0; i < 3; ++i) {
            const MStlPoint *from = t->points[i], *to = t->points[(i + 1) % 3];
            points.push_back(reinterpret_cast<uintptr_t>(from));
            directed.push_back(key(from, to));
            undirected.push_back(from < to ? key(from, to) : key(to, from));
        }
        const MStlPoint &a = *t->points[0], &b = *t->points[1], &c = *t->points[2];
        s.sixVolume += __int128(a.x) * (__int128(b.y) * c.z - __int128(b.z) * c.y) -
                       __int128(a.y) * (__int128(b.x) * c.z - __int128(b.z) * c.x) +
                       __int128(a.z) * (__int128(b.x) * c.y - __int128(b.y) * c.x);
        std::array<const MStlPoint*, 3> k{t->points[0], t->points[1], t->points[2]};
        std::sort(k.begin(), k.end());
        corners.emplace_back(key(k[0], k[1]), reinterpret_cast<uintptr_t>(k[2]));
    }
    // Each directed edge once, with how often it is used.
    std::sort(directed.begin(), directed.end());
    std::vector<Key> edges;
    std::vector<int> uses;
    for (size_t i = 0; i < directed.size();) {
        size_t j = i;
        while (j < directed.size() && directed[j] == directed[i])
            ++j;
        edges.push_back(directed[i]);
        uses.push_back(int(j - i));
        i = j;
    }
    for (size_t i = 0; i < edges.size(); ++i) {
        const Key reverse = (edges[i] << 64) | (edges[i] >> 64);
        const auto it = std::lower_bound(edges.begin(), edges.end(), reverse);
        const int back = it != edges.end() && *it == reverse ? uses[size_t(it - edges.begin())] : 0;
        if (uses[i] != 1 || back != 1)
            s.closed = false;
        if (back != uses[i])
            s.paired = false;
    }
    std::sort(undirected.begin(), undirected.end());
    size_t edgeCount = 0;
    for (size_t i = 0; i < undirected.size();) {
        size_t j = i;
        while (j < undirected.size() && undirected[j] == undirected[i])
            ++j;
        ++edgeCount;
        s.nonManifold += j - i > 2;
        i = j;
    }
    std::sort(points.begin(), points.end());
    const size_t pointCount = size_t(std::unique(points.begin(), points.end()) - points.begin());
    s.euler = long(pointCount) - long(edgeCount) + long(s.triangles);
    std::sort(corners.begin(), corners.end(), [](const std::pair<Key, uintptr_t>& x, const std::pair<Key, uintptr_t>& y) {
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    });
    for (size_t i = 1; i < corners.size(); ++i)
        s.duplicates += corners[i].first == corners[i - 1].first && corners[i].second == corners[i - 1].second;
    return s;
}

enum Op { kUnion, kDifference, kIntersection };

// a op b into a (keep mode 0: label 0 for union and difference, 1 for intersection; the
// subtracted mesh takes part turned inside out), on `threads` threads (0: the kernel's
// count); the boolean's result code. `after`, when given, sees the operator once it has run.
inline int Combine(MStlBase& a, MStlBase& b, Op op, int threads = 0,
                   const std::function<void(MrtOperatorBoolean&)>& after = {})
{
    if (op == kDifference)
        b.InvertNormals();
    MrtOperandSet set;
    set.AddMesh(&a, true, false);
    set.AddMesh(&b, true, false);
    int code;
    {
        MrtOperatorBoolean o;
        o.SetOperandSet(&set);
        o.SetKeepMode(0);
        o.SetKeepLabel(op == kIntersection ? 1 : 0);
        o.SetThreadCount(threads);
        o.AddTarget(&a);
        code = o.Execute();
        if (after)
            after(o);
    }
    if (op == kDifference)
        b.InvertNormals();
    return code;
}

inline long CountCrossing(const MStlBase& m) { return CountCrossingTriangles(m); }

} // namespace solid_test
