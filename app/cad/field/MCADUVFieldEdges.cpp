/*
 * Answers 3D and neighbourhood questions about a UV triangulation while its triangles are being
 * split. The triangle context and the edge take corner ids from the field and positions from its
 * mesh points, and keep what they found at construction, so either must be built anew once the
 * field's triangles change. The neighbour iterator holds only point ids and a state and reads the
 * field at each step. Its center must be set before Start, and Start must run before Next.
 */
#include "cad/field/MCADUVFieldEdges.h"

#include <cfloat>
#include <cmath>

#include "cad/field/MCADUVField.h"
#include "kernel/geometry/predicates/ClosestPointOnTriangle.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

constexpr double kContextSmallLength = 1.4901161193847656e-08; // 2^-26
constexpr double kContextTooSmallArea = 0.7071;

MMPoint3d<double> ContextCross(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double ContextDot(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

MMPoint3d<double> ContextMeshPoint(const MCADUVField& field, uint32_t point)
{
    const MStlPoint* m = field.GetMeshPoint(point);
    return m ? MMPoint3d<double>{double(m->x), double(m->y), double(m->z)} : MMPoint3d<double>{0, 0, 0};
}

} // namespace

// The world axes go in first, so a triangle too small to measure keeps them while its lengths,
// area and origin are still set. For corners (0,0,0), (4,0,0), (0,3,0) the lengths 01, 02 and 12
// are 4, 3 and 5, the cross product is (0,0,12), the area 6 and Z (0,0,1).
MCADUVFieldTriangleRefineContext::MCADUVFieldTriangleRefineContext(const MCADUVField& field, uint32_t triangle)
    : m_field(&field), m_triangle(triangle)
{
    origin = {0, 0, 0};
    axisX = {1, 0, 0};
    axisY = {0, 1, 0};
    axisZ = {0, 0, 1};
    const uint32_t* c = field.GetField().Triangle(triangle).corners;
    const MMPoint3d<double> p0 = ContextMeshPoint(field, c[0]), p1 = ContextMeshPoint(field, c[1]),
                            p2 = ContextMeshPoint(field, c[2]);
    const MMPoint3d<double> e1 = p1 - p0, e2 = p2 - p0;
    m_length01 = std::sqrt(ContextDot(e1, e1));
    m_length02 = std::sqrt(ContextDot(e2, e2));
    const MMPoint3d<double> e12 = e2 - e1;
    m_length12 = std::sqrt(ContextDot(e12, e12));
    const MMPoint3d<double> n = ContextCross(e1, e2);
    const double nl = std::sqrt(ContextDot(n, n));
    m_area = nl / 2;
    m_tooSmall = m_area <= kContextTooSmallArea;
    if (!m_tooSmall) {
        axisX = m_length01 >= kContextSmallLength ? e1 * (1.0 / m_length01) : e1;
        axisZ = nl >= kContextSmallLength ? n * (1.0 / nl) : n;
        axisY = ContextCross(axisZ, axisX);
    }
    origin = p0;
    // These offsets make the dot product of an axis and a point, plus the offset, a local
    // coordinate that is zero at corner 0. They need the final axes and origin, so they come last.
    dX = -ContextDot(axisX, origin);
    dY = -ContextDot(axisY, origin);
    dZ = -ContextDot(axisZ, origin);
}

// The result doubles as a corner index: edge i runs from corner i to corner i + 1, so edge 2 is
// the 0-2 side. SplitLongestEdge relies on that numbering.
int MCADUVFieldTriangleRefineContext::GetLongestEdge() const
{
    if (m_length12 < m_length01)
        return m_length02 < m_length01 ? 0 : 2;
    return m_length12 < m_length02 ? 2 : 1;
}

MCADUV GetUVCentroid(const MCADUVFieldTriangleRefineContext& context)
{
    MCADUV sum(0, 0);
    for (uint32_t k : context.m_field->GetField().Triangle(context.m_triangle).corners) {
        const MCADUV p = context.m_field->GetPointUV(k);
        sum.x += p.x;
        sum.y += p.y;
    }
    return {sum.x / 3, sum.y / 3};
}

MCADUVFieldEdge::MCADUVFieldEdge(const MCADUVField& field, uint32_t a, uint32_t b) : m_field(&field)
{
    first = a;
    second = b;
    const M2dField& f = field.GetField();
    if (a >= f.GetPointCount() || b >= f.GetPointCount())
        return;
    // Looking through the first point's triangles is enough, since a triangle on the edge has both
    // ends as corners. Both directions are tested because neighbours normally run along a shared
    // edge in opposite order.
    for (uint32_t t : f.Point(a).triangles) {
        const uint32_t* c = f.Triangle(t).corners;
        for (int i = 0; i < 3; ++i) {
            const uint32_t p = c[i], q = c[(i + 1) % 3];
            if ((p == a && q == b) || (p == b && q == a))
                m_triangles.push_back(t);
        }
    }
}

// When there are triangles but none can be measured, the result is DBL_MAX with found false, so
// test found before using the distance.
double MCADUVFieldEdge::GetDistanceToEdgeTriangles(const MMPoint3d<double>& q, bool& found) const
{
    found = false;
    if (m_triangles.empty())
        return 0.0;
    double best = DBL_MAX;
    for (uint32_t t : m_triangles) {
        const uint32_t* c = m_field->GetField().Triangle(t).corners;
        int32_t corners[3][3];
        MMPoint3d<double> p[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = ContextMeshPoint(*m_field, c[i]);
            corners[i][0] = int32_t(p[i].x);
            corners[i][1] = int32_t(p[i].y);
            corners[i][2] = int32_t(p[i].z);
        }
        float normal[3];
        // A triangle collinear in 3D has no normal and no closest feature.
        if (!CalculateStlNormal(corners[0], corners[1], corners[2], normal))
            continue;
        const MMPoint3d<double> n{normal[0], normal[1], normal[2]};
        MMPoint3d<double> closest, direction;
        int region = 0;
        const double d = std::sqrt(ClosestPointOnTriangle(p, n, q, closest, region, direction));
        if (d < best)
            best = d;
        found = true;
    }
    return best;
}

// With the forward sense, center 5 and neighbour 7, the triangle (5, 7, 9) gives 9. Swapping the
// arguments, as Previous does, finds the triangle on the other side of the same edge.
uint32_t MCADUVFieldNeighbourIterator::ThirdVertex(uint32_t c, uint32_t p) const
{
    if (c == kNone || p == kNone || c >= m_field->GetPointCount())
        return kNone;
    const uint32_t from = m_direction ? c : p, to = m_direction ? p : c;
    for (uint32_t t : m_field->Point(c).triangles) {
        const uint32_t* k = m_field->Triangle(t).corners;
        for (int i = 0; i < 3; ++i)
            if (k[i] == from && k[(i + 1) % 3] == to) {
                for (int j = 0; j < 3; ++j)
                    if (k[j] != c && k[j] != p)
                        return k[j];
            }
    }
    return kNone;
}

// From state 0 this only makes the current neighbour valid, without moving. A closed ring ends
// with m_current back at m_stop, an open one with m_current none.
void MCADUVFieldNeighbourIterator::Next()
{
    if (m_state == 0) {
        m_state = 1;
        return;
    }
    const uint32_t third = ThirdVertex(m_center, m_current);
    if (third == kNone) {
        m_current = kNone;
        m_state = 2;
        return;
    }
    m_current = third;
    if (m_current == m_stop)
        m_state = 2;
}

void MCADUVFieldNeighbourIterator::Previous()
{
    if (m_state == 2) {
        m_state = 1;
        return;
    }
    if (m_current == m_stop)
        m_state = 0;
    if (!m_backwardEnabled || m_current == kNone)
        return;
    const uint32_t third = ThirdVertex(m_current, m_center);
    if (third != kNone)
        m_current = third;
    else
        m_state = 0;
}

void MCADUVFieldNeighbourIterator::Start()
{
    if (m_center == kNone || m_center >= m_field->GetPointCount() || m_field->Point(m_center).triangles.empty()) {
        m_stop = kNone;
        return;
    }
    const uint32_t* c = m_field->Triangle(m_field->Point(m_center).triangles.front()).corners;
    m_current = c[0] == m_center ? c[1] : c[0];
    m_state = 1;
    const uint32_t first = m_current;
    // One step back before m_stop is set keeps the loop below from meeting its stop at the very
    // first neighbour. On a border the walk back ends where no earlier triangle exists; on a
    // closed ring it ends after passing the first neighbour again.
    if (m_stop == kNone)
        Previous();
    m_stop = first;
    // The step limit ends the walk on a ring that never returns to the first neighbour.
    for (int steps = 0; m_state != 0 && steps < 10000; ++steps)
        Previous();
    Next();
    m_stop = m_current;
}
