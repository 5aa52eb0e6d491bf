/*
 * Carries one point at a time between space and the frame, in the direction that toBox picks. Map
 * copies the source, hands it to SurfaceToBox or BoxToSurface, and writes out the result, or the
 * untouched copy if that call gives up. Both go through a nearest triangle and its barycentric
 * weights: one searches in space and blends the corners' texture coordinates, the other searches
 * in the texture plane and blends the corners' positions. The frame fields are read at each call,
 * so a change shows from the next point on.
 */
#include "kernel/modelling/texturing/MStlBaseOperator3DTransform2UV.h"
#include <cfloat>
#include <cmath>
#include "kernel/geometry/predicates/Barycentric2D.h"
#include "kernel/geometry/predicates/PointTriangleDistance.h"

namespace {

MMPoint3dD UVTransformCorner(const MStlTriangle& t, int i)
{
    return {double(t.points[i]->x), double(t.points[i]->y), double(t.points[i]->z)};
}

double UVTransformDot(const MMPoint3dD& a, const MMPoint3dD& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

double* MStlBaseOperator3DTransform2UV::Map(double destination[3], const double source[3])
{
    const MMPoint3dD p{source[0], source[1], source[2]};
    MMPoint3dD out = p;
    // The scales are tested up front because BoxToSurface divides by all three.
    if (m_context && scaleU != 0 && scaleV != 0 && scaleN != 0 && !(toBox ? SurfaceToBox(p, out) : BoxToSurface(p, out)))
        out = p;
    destination[0] = out.x;
    destination[1] = out.y;
    destination[2] = out.z;
    return destination;
}

bool MStlBaseOperator3DTransform2UV::SurfaceToBox(const MMPoint3dD& p, MMPoint3dD& out) const
{
    const TriangleBoxTree* tree = m_context->GetSurface().m_tree.get();
    const StlUVParameterization* parameterisation = m_context->GetParameterization();
    if (!tree || !parameterisation)
        return false;
    double limit2 = DBL_MAX;
    MStlTriangle* t = nullptr;
    tree->FindNearest(p, limit2, t);
    if (!t)
        return false;
    const MMPoint3dD c0 = UVTransformCorner(*t, 0);
    double w[3] = {1, 0, 0};
    const double distance2 = GetPointTriangleDistance2(c0, p, UVTransformCorner(*t, 1), UVTransformCorner(*t, 2), w);
    double distance = std::sqrt(std::max(distance2, 0.0));
    const MMPoint3dD normal{t->normal[0], t->normal[1], t->normal[2]};
    // A squared distance has no side, so the sign comes from the triangle's plane; a point in the
    // plane keeps plus.
    if (UVTransformDot(p - c0, normal) < 0)
        distance = -distance;
    const StlUVTriangle& uv = parameterisation->m_uv_mask.GetInfo(*t);
    double u = 0, v = 0;
    for (int i = 0; i < 3; ++i) {
        u += w[i] * uv.m_uv[i][0];
        v += w[i] * uv.m_uv[i][1];
    }
    // With the default origin and axes, u = 0.5 and scaleU = 10 land at 5 along axisU.
    out = origin + axisU * (u * scaleU) + axisV * (v * scaleV) + axisN * (distance * scaleN);
    return true;
}

bool MStlBaseOperator3DTransform2UV::BoxToSurface(const MMPoint3dD& p, MMPoint3dD& out) const
{
    const MMPoint3dD d = p - origin;
    // Undoes that sum by projection, which works only while the axes are unit length and at right
    // angles: 5 along axisU over scaleU = 10 gives u = 0.5 again.
    const double point[2] = {UVTransformDot(d, axisU) / scaleU, UVTransformDot(d, axisV) / scaleV};
    const double offset = UVTransformDot(d, axisN) / scaleN;
    double best2 = DBL_MAX;
    const StlUVTriangle* e = m_context->GetUVTree().FindNearestTriangle(point, &best2);
    if (!e || !e->m_triangle)
        return false;
    const auto w = BarycentricInTriangle2D({e->m_uv[0][0], e->m_uv[0][1]}, {e->m_uv[1][0], e->m_uv[1][1]},
                                           {e->m_uv[2][0], e->m_uv[2][1]}, {point[0], point[1]});
    const MStlTriangle& t = *e->m_triangle;
    out = UVTransformCorner(t, 0) * w[0] + UVTransformCorner(t, 1) * w[1] + UVTransformCorner(t, 2) * w[2];
    if (offset != 0) {
        static const NormalDirection vertexNormals;
        const IDirection* direction = m_context->GetDirection() ? m_context->GetDirection() : &vertexNormals;
        const double weights[3] = {w[0], w[1], w[2]};
        out = out + direction->GetDirection(t, weights) * offset;
    }
    return true;
}
