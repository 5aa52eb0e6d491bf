#pragma once
// What the modelling tests ask of a mesh they made: positions, volume, and whether it is
// closed, manifold and consistently oriented.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"

namespace modellingtest {

inline MMPoint3d<double> Pos(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

// The quad a, b, c, d as the triangles (a, b, c) and (a, c, d).
inline void AddQuad(MStlBase& mesh, MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlPoint* d)
{
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(a, c, d);
}

// A closed box of side `side` at the origin, each face cut into k x k squares of two
// triangles facing out; `skip(face, i, j)` leaves squares out (face 5 is the top, z = side)
// and `surface(face, i, j)`, when given, names each square's surface.
inline void AddSquaredBox(MStlBase& mesh, int32_t side, int k, const std::function<bool(int, int, int)>& skip,
                          const std::function<MStlSurface*(int, int, int)>& surface = nullptr)
{
    using V3 = MMPoint3d<double>;
    const struct {
        V3 origin, u, v;
    } faces[6] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},  {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) {
                if (skip(f, i, j))
                    continue;
                const auto at = [&](int a, int b) {
                    const V3 p = (faces[f].origin + faces[f].u * (double(a) / k) + faces[f].v * (double(b) / k)) * side;
                    return mesh.AddPoint(int32_t(std::lround(p.x)), int32_t(std::lround(p.y)), int32_t(std::lround(p.z)));
                };
                MStlSurface* s = surface ? surface(f, i, j) : nullptr;
                mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), s);
                mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), s);
            }
}

// The signed volume the triangles enclose (positive for outward normals).
inline double Volume(MStlBase& mesh)
{
    double v = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        v += DotProduct(Pos(t->points[0]), Cross(Pos(t->points[1]), Pos(t->points[2]))) / 6.0;
    });
    return v;
}

// Every directed edge of the triangles with how often it is used.
inline std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> DirectedEdges(MStlBase& mesh)
{
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> edges;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++edges[{t->points[k], t->points[(k + 1) % 3]}];
    });
    return edges;
}

// Every directed edge once as one integer (from, to), in order, with how often it is used:
// sorted arrays, as the checks run on envelopes of 10^5 triangles in unoptimised builds.
struct CountedEdges {
    using Key = unsigned __int128;
    std::vector<Key> edges;
    std::vector<int> uses;
    int Uses(Key e) const
    {
        const auto it = std::lower_bound(edges.begin(), edges.end(), e);
        return it != edges.end() && *it == e ? uses[size_t(it - edges.begin())] : 0;
    }
    static Key Reverse(Key e) { return (e << 64) | (e >> 64); }
};

inline CountedEdges CountDirectedEdges(MStlBase& mesh)
{
    std::vector<CountedEdges::Key> all;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            all.push_back((CountedEdges::Key(reinterpret_cast<uintptr_t>(t->points[k])) << 64) |
                          reinterpret_cast<uintptr_t>(t->points[(k + 1) % 3]));
    });
    std::sort(all.begin(), all.end());
    CountedEdges counted;
    for (size_t i = 0; i < all.size();) {
        size_t j = i;
        while (j < all.size() && all[j] == all[i])
            ++j;
        counted.edges.push_back(all[i]);
        counted.uses.push_back(int(j - i));
        i = j;
    }
    return counted;
}

// Directed edges used more than once: 0 where no two triangles fold onto each other, also
// on an open sheet.
inline int OverusedEdges(MStlBase& mesh)
{
    const CountedEdges counted = CountDirectedEdges(mesh);
    int over = 0;
    for (int n : counted.uses)
        over += n > 1;
    return over;
}

// Directed edges that are not used once, with their reverse used once: 0 for a closed,
// manifold, consistently oriented mesh.
inline int BadEdges(MStlBase& mesh)
{
    const CountedEdges counted = CountDirectedEdges(mesh);
    int bad = 0;
    for (size_t i = 0; i < counted.edges.size(); ++i)
        bad += counted.uses[i] != 1 || counted.Uses(CountedEdges::Reverse(counted.edges[i])) != 1;
    return bad;
}

// The edges of every graph of the mesh.
inline int GraphEdges(MStlBase& mesh)
{
    std::vector<MStlGraph*> graphs;
    CollectStlGraphs(mesh.GetGraphFeature(), graphs);
    int n = 0;
    for (MStlGraph* g : graphs)
        n += g->GetEdgeCount();
    return n;
}

} // namespace modellingtest
