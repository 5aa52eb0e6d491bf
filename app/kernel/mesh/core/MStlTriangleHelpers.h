#pragma once
// Small questions about triangles and points of a mesh that repair and remeshing share.
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"

class MStlSurface;

// What SignedBend answers for two triangles that share no edge.
inline constexpr double STL_NO_SHARED_EDGE_BEND = 1.0248189854026301e18;

// The surface whose list holds the triangle; null when it is in none.
MStlSurface* SurfaceOfTriangle(const MStlTriangle* t);

// The angle in radians between the stored unit normals of two triangles that share an
// edge (corners compared by coordinates), positive where the pair folds away from t's
// normal side (a convex edge), negative for a concave one; STL_NO_SHARED_EDGE_BEND when
// they share no edge.
double SignedBend(const MStlTriangle* t, const MStlTriangle* u);

// The signed angle in radians between the stored unit normals of a and b, where b has an
// edge that a runs the other way (corners compared by coordinates; the first such edge of
// b): positive for a ridge, as seen along b's normal, negative for a valley or a flat pair
// (-0). STL_NO_SHARED_EDGE_BEND when no edge is shared that way, so a pair that is not
// consistently oriented counts as not adjacent. Triangle ratings use this one.
double SignedDihedralAngle(const MStlTriangle* a, const MStlTriangle* b);

// The distinct corners of the triangles around p, p excluded, in fan and corner order,
// each once; with a surface filter only the triangles of that surface count. Nothing is
// marked on the mesh, so concurrent callers on one mesh do not disturb each other.
void CollectPointNeighbours(const MStlPoint* p, std::vector<MStlPoint*>& out, const MStlSurface* filter = nullptr);

// The triangles of a point in the order of its fan, with a surface filter only those whose
// list belongs to that surface: `for (MStlTriangle* t : PointTriangleRing(p))`. The fan
// must not change while the ring is walked.
class PointTriangleRing {
public:
    explicit PointTriangleRing(const MStlPoint* p, const MStlSurface* filter = nullptr) : m_point(p), m_filter(filter) {}

    class Iterator {
    public:
        Iterator(const PointTriangleRing* ring, uint32_t i) : m_ring(ring), m_i(i) { Skip(); }
        MStlTriangle* operator*() const { return m_ring->m_point->fan[m_i]; }
        Iterator& operator++()
        {
            ++m_i;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& o) const { return m_i != o.m_i; }

    private:
        void Skip()
        {
            if (m_ring->m_filter && m_ring->m_point->fan)
                while (m_i < m_ring->m_point->fanCount && SurfaceOfTriangle(m_ring->m_point->fan[m_i]) != m_ring->m_filter)
                    ++m_i;
        }
        const PointTriangleRing* m_ring;
        uint32_t m_i;
    };

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_point->fan ? m_point->fanCount : 0); }

private:
    const MStlPoint* m_point;
    const MStlSurface* m_filter;
};
