#pragma once
// What the modelling tests ask of a mesh they made: positions, volume, and whether it is
// closed, manifold and consistently oriented.
#include <map>
#include <utility>
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"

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

// The signed volume the triangles enclose (positive for outward normals).
inline double Volume(MStlBase& mesh)
{
    double v = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        v += DotProduct(Pos(t->points[0]), Cross(Pos(t->points[1]), Pos(t->points[2]))) / 6.0;
    });
    return v;
}

// Directed edges that are not used once, with their reverse used once: 0 for a closed,
// manifold, consistently oriented mesh.
inline int BadEdges(MStlBase& mesh)
{
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> edges;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++edges[{t->points[k], t->points[(k + 1) % 3]}];
    });
    int bad = 0;
    for (const auto& [e, n] : edges) {
        const auto back = edges.find({e.second, e.first});
        bad += n != 1 || back == edges.end() || back->second != 1;
    }
    return bad;
}

} // namespace modellingtest
