#pragma once
// CGAL's triangulate, refine and fair of one hole of a surface mesh, for the benchmarks that
// fill holes beside it (the including program links CGAL with Eigen).
#include <cstddef>
#include <iterator>
#include <tuple>
#include <vector>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>

namespace benchmeshes {

// The border halfedge whose end lies nearest the z axis: the hole in the middle.
template <class Mesh>
typename Mesh::Halfedge_index BorderNearestTheAxis(const Mesh& mesh)
{
    typename Mesh::Halfedge_index best;
    double nearest = 1e300;
    for (typename Mesh::Halfedge_index h : mesh.halfedges()) {
        if (!mesh.is_border(h))
            continue;
        const auto& q = mesh.point(mesh.target(h));
        const double d = q.x() * q.x() + q.y() * q.y();
        if (d < nearest) {
            nearest = d;
            best = h;
        }
    }
    return best;
}

// Fills the hole; false when CGAL could not fair it. `inner` receives the points it placed.
template <class Mesh>
bool RefineAndFair(Mesh& mesh, typename Mesh::Halfedge_index border, size_t& inner)
{
    std::vector<typename Mesh::Face_index> faces;
    std::vector<typename Mesh::Vertex_index> vertices;
    const bool faired = std::get<0>(CGAL::Polygon_mesh_processing::triangulate_refine_and_fair_hole(
        mesh, border, std::back_inserter(faces), std::back_inserter(vertices)));
    inner = vertices.size();
    return faired;
}

} // namespace benchmeshes
