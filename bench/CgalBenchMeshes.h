#pragma once
// A mesh of ours copied into a CGAL surface mesh, for the benchmarks that measure beside
// CGAL (the including program links CGAL).
#include <vector>

#include "kernel/mesh/core/MStlBase.h"

namespace benchmeshes {

template <class CgalMesh, class Point>
void CopyToCgal(MStlBase& source, CgalMesh& target)
{
    std::vector<typename CgalMesh::Vertex_index> vertex;
    for (MStlPoint* p = source.GetPointContainer().GetHead(); p; p = p->Next()) {
        if (p->index >= vertex.size())
            vertex.resize(p->index + 1);
        vertex[p->index] = target.add_vertex(Point(p->x, p->y, p->z));
    }
    source.ForEachTriangle([&](MStlTriangle* t) {
        target.add_face(vertex[t->points[0]->index], vertex[t->points[1]->index], vertex[t->points[2]->index]);
    });
}

} // namespace benchmeshes
