#include "kernel/modelling/MStlBaseOperatorRaycast.h"
#include <algorithm>
#include <cmath>
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/predicates/RobustPredicates.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"

namespace {

constexpr double kTiny = 1.0 / 67108864.0; // 2^-26

using V3 = MMPoint3d<double>;

bool Finite(const double v[3])
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

} // namespace

bool RaycastHitOrder::operator()(const RaycastHit& a, const RaycastHit& b) const
{
    if (a.position != b.position)
        return a.position < b.position;
    if (a.triangle->index != b.triangle->index)
        return a.triangle->index < b.triangle->index;
    return a.triangle < b.triangle;
}

void MStlBaseOperatorRaycast::Reset()
{
    mesh = nullptr;
    m_hits.clear();
}

void MStlBaseOperatorRaycast::BuildFrame()
{
    V3 d{direction[0], direction[1], direction[2]};
    NormalizeVector(d);
    const V3 z{0, 0, 1};
    // A direction (nearly) along z turns about x: a cross product too short to normalise
    // would leave the last ray's frame in place.
    V3 axis = ::Cross(d, z);
    if (!NormalizeVector(axis))
        axis = V3{1, 0, 0};
    const double angle = std::acos(std::clamp(DotProduct(d, z), -1.0, 1.0));
    m_frame.SetRotationAroundAxis(V3{origin[0], origin[1], origin[2]}, axis, angle);
}

bool MStlBaseOperatorRaycast::Cross(MStlTriangle* t, RaycastHit& hit) const
{
    const double qx = origin[0], qy = origin[1];
    V3 p[3];
    unsigned flags = 0;
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* c = t->points[k];
        m_frame.Transform(p[k], V3{double(c->x), double(c->y), double(c->z)}, false);
        flags |= (p[k].x <= qx ? 1u : 0u) | (p[k].x >= qx ? 2u : 0u) | (p[k].y <= qy ? 4u : 0u) |
                 (p[k].y >= qy ? 8u : 0u);
    }
    // The projected box misses the line's foot.
    if (flags != 15)
        return false;
    // Orientations with exact signs: a shared edge seen from its two triangles then gives
    // opposite answers, whatever rounding the frame's rotation left in the corners.
    const MMPoint2d<double> q{qx, qy};
    const MMPoint2d<double> c[3] = {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}};
    const double D = orient2d(c[0], c[1], c[2]);
    if (D == 0)
        return false; // seen edge-on
    for (int i = 0; i < 3; ++i) {
        const MMPoint2d<double>& from = c[i];
        const MMPoint2d<double>& to = c[(i + 1) % 3];
        const double g = orient2d(from, to, q);
        if ((D > 0 && g < 0) || (D < 0 && g > 0))
            return false;
        // On the edge's line the edge decides, so that of two triangles on one edge exactly
        // one takes the line when they face alike, and both or neither when they do not.
        // Differences of doubles have exact signs.
        const double ex = to.x - from.x, ey = to.y - from.y;
        if (g == 0 && ((ey > 0 && D < 0) || (ey < 0 && D > 0) || (ey == 0 && ex > 0 && D < 0) ||
                       (ey == 0 && ex < 0 && D > 0)))
            return false;
    }
    V3 n = ::Cross(p[1] - p[0], p[2] - p[0]);
    NormalizeVector(n);
    const double d = -DotProduct(n, p[0]);
    const V3 o{origin[0], origin[1], origin[2]};
    const double along = -(DotProduct(n, o) + d) / n.z;
    const V3 crossing{o.x, o.y, o.z + along};
    V3 back;
    m_frame.InverseTransform(back, crossing, false);
    hit.triangle = t;
    hit.point[0] = back.x;
    hit.point[1] = back.y;
    hit.point[2] = back.z;
    hit.position = crossing.z;
    hit.facing = D > 0 ? 1 : 0;
    return true;
}

void MStlBaseOperatorRaycast::Run()
{
    if (!mesh)
        return;
    // A line needs a point and a direction.
    if (!Finite(origin) || !Finite(direction) ||
        VectorLength(V3{direction[0], direction[1], direction[2]}) < kTiny)
        return;
    BuildFrame();
    std::shared_ptr<MeshQueries::M3DTriangleTree> tree = MeshQueries::GetTriangleTree(mesh);
    if (!tree)
        return;
    // The line the frame stands for (the frame keeps its last value where a direction close
    // to +-Z gives no axis), so the candidates are those the rule is asked about.
    V3 along;
    m_frame.InverseTransform(along, V3{0, 0, 1}, true);
    const double line[3] = {along.x, along.y, along.z};
    tree->CollectAlongLine(origin, line, m_candidates);
    RaycastHit hit;
    for (const uint32_t i : m_candidates)
        if (Cross(tree->GetTriangle(i), hit))
            m_hits.insert(hit);
}

void MStlBaseOperatorRaycast::Cast(MStlBase* target, const double o[3], const double d[3],
                                   std::vector<IMeshRayCaster::Hit>& hits)
{
    Reset();
    mesh = target;
    std::copy_n(o, 3, origin);
    std::copy_n(d, 3, direction);
    Run();
    hits.clear();
    hits.reserve(m_hits.size());
    for (const RaycastHit& h : m_hits)
        hits.push_back({h.triangle, h.position, h.facing != 0});
}
