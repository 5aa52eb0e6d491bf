#pragma once
// Meshes and checks shared by the local remesh tests.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/reduction/LocalRemeshTypes.h"

namespace remesh_test {

using Corner = fixtures::Corner;
using CornerTriangle = fixtures::CornerTriangle;

// Rotated so that the smallest corner comes first: the same triangle, same turning sense.
inline CornerTriangle Canonical(CornerTriangle t)
{
    const auto first = std::min_element(t.begin(), t.end()) - t.begin();
    std::rotate(t.begin(), t.begin() + first, t.end());
    return t;
}

inline CornerTriangle FromRecord(const RemeshTriangle& t)
{
    CornerTriangle c;
    for (int k = 0; k < 3; ++k)
        c[k] = {int32_t(t[k].x), int32_t(t[k].y), int32_t(t[k].z)};
    return c;
}

inline CornerTriangle FromTriangle(const MStlTriangle* t)
{
    CornerTriangle c;
    for (int k = 0; k < 3; ++k)
        c[k] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
    return c;
}

// The mesh as a sorted list of canonical triangles.
inline std::vector<CornerTriangle> Snapshot(MStlBase& m)
{
    std::vector<CornerTriangle> out;
    for (const CornerTriangle& t : fixtures::CornerTriangles(m))
        out.push_back(Canonical(t));
    std::sort(out.begin(), out.end());
    return out;
}

// What `after` holds beyond `before` (multiset difference).
inline std::vector<CornerTriangle> Added(const std::vector<CornerTriangle>& before,
                                         const std::vector<CornerTriangle>& after)
{
    std::vector<CornerTriangle> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(out));
    return out;
}

struct EdgeCounts {
    int doubled = 0;  // directed edges used twice or more
    int unpaired = 0; // directed edges without the reverse
    int duplicateTriangles = 0;
};

// A conforming, oriented closed mesh has all three counts 0; an open one only unpaired
// border edges.
inline EdgeCounts CountEdges(MStlBase& m)
{
    std::map<std::pair<Corner, Corner>, int> edges;
    std::map<std::array<Corner, 3>, int> triangles;
    for (const CornerTriangle& t : fixtures::CornerTriangles(m)) {
        for (int k = 0; k < 3; ++k)
            ++edges[{t[k], t[(k + 1) % 3]}];
        std::array<Corner, 3> key = t;
        std::sort(key.begin(), key.end());
        ++triangles[key];
    }
    EdgeCounts c;
    for (const auto& [e, n] : edges) {
        if (n > 1)
            ++c.doubled;
        if (!edges.count({e.second, e.first}))
            ++c.unpaired;
    }
    for (const auto& [t, n] : triangles)
        c.duplicateTriangles += n - 1;
    return c;
}

inline double SignedVolume(MStlBase& m)
{
    double v = 0;
    for (const CornerTriangle& t : fixtures::CornerTriangles(m)) {
        const double ax = t[0][0], ay = t[0][1], az = t[0][2], bx = t[1][0], by = t[1][1], bz = t[1][2],
                     cx = t[2][0], cy = t[2][1], cz = t[2][2];
        v += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    return v / 6.0;
}

inline MStlTriangle* Find(MStlBase& m, Corner a, Corner b, Corner c)
{
    MStlPoint* pa = m.FindPoint(a[0], a[1], a[2]);
    MStlPoint* pb = m.FindPoint(b[0], b[1], b[2]);
    MStlPoint* pc = m.FindPoint(c[0], c[1], c[2]);
    return pa && pb && pc ? m.FindTriangle(pa, pb, pc) : nullptr;
}

inline MStlTriangle* Add(MStlBase& m, Corner a, Corner b, Corner c, MStlSurface* s = nullptr)
{
    return m.AddTriangle(a.data(), b.data(), c.data(), s);
}

// A (n+1) x (n+1) point grid, step 1000, with small bumps in z; facing +z.
inline void AddBumpyGrid(MStlBase& m, int n)
{
    auto z = [](int i, int j) { return int32_t(((i * 7 + j * 13) % 5) * 40); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const Corner a{i * 1000, j * 1000, z(i, j)}, b{(i + 1) * 1000, j * 1000, z(i + 1, j)};
            const Corner c{(i + 1) * 1000, (j + 1) * 1000, z(i + 1, j + 1)}, e{i * 1000, (j + 1) * 1000, z(i, j + 1)};
            Add(m, a, b, c);
            Add(m, a, c, e);
        }
}

} // namespace remesh_test
