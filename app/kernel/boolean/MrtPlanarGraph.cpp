/*
 * Sets up a triangle's exact normal, projection axes and packed extreme vertices once, then serves
 * as the registry of constraint points found on it. Points are keyed by serial, so repeated
 * requests for one kernel point yield the same object. The graph frees its points and constraints,
 * while coincident graphs are only referenced.
 */
#include "kernel/boolean/arrangement/MrtPlanarGraph.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"

MrtPlanarGraph::MrtPlanarGraph(MStlTriangle* triangle) : m_triangle(triangle)
{
    origin = triangle->points[0];
    MrtTriangleNormal(*triangle, normal[0], normal[1], normal[2]);

    // First byte: min x, min y, min z, max x; second: max y, max z (2 bits each).
    int field[6];
    for (int axis = 0; axis < 3; ++axis) {
        int lo = 0, hi = 0;
        for (int k = 1; k < 3; ++k) {
            const int32_t c = MrtCoordinate(*triangle->points[k], axis);
            if (c < MrtCoordinate(*triangle->points[lo], axis))
                lo = k;
            if (c > MrtCoordinate(*triangle->points[hi], axis))
                hi = k;
        }
        field[axis] = lo;
        field[3 + axis] = hi;
    }
    // Six 2-bit vertex indices are packed from slot 0 up: minima 1, 0, 2 and max x 2 give 1 + 0 +
    // 32 + 128 = 161.
    m_extremes[0] = uint8_t(field[0] | field[1] << 2 | field[2] << 4 | field[3] << 6);
    m_extremes[1] = uint8_t(field[4] | field[5] << 2 | MRT_GRAPH_CHANGED);

    // The first non-zero component in the order y, x, z is the dropped axis. A degenerate
    // triangle still gets axes, as the pair procedures read them.
    if (normal[1] != 0)
        projection = 2 | 0 << 2; // (z, x)
    else if (normal[0] != 0)
        projection = 2 | 1 << 2; // (z, y)
    else
        projection = 0 | 1 << 2; // (x, y)
}

MrtPlanarGraph::~MrtPlanarGraph()
{
    for (auto& [serial, cp] : m_points)
        delete cp;
    m_points.clear();
    m_constraints.DeleteAll();
}

int MrtPlanarGraph::GetExtremeIndex(int axis, bool largest) const
{
    const int slot = (largest ? 3 : 0) + axis;
    // Largest y is slot 4, the lowest two bits of the second byte; the mask keeps the state bits
    // above out of the index.
    return slot < 4 ? (m_extremes[0] >> (2 * slot)) & 3 : (m_extremes[1] >> (2 * (slot - 4))) & 3;
}

void MrtPlanarGraph::AddCoincidentGraph(MrtPlanarGraph* g)
{
    // Only the last entry is compared, so a graph may recur further back; removal therefore erases
    // every copy.
    if (m_coincident.empty() || m_coincident.back() != g)
        m_coincident.push_back(g);
}

void MrtPlanarGraph::RemoveCoincidentGraph(const MrtPlanarGraph* g)
{
    m_coincident.erase(std::remove(m_coincident.begin(), m_coincident.end(), g), m_coincident.end());
}

mrt_constraint_point* MrtPlanarGraph::FindOrAddPoint(MrtRationalStlPoint* p, bool* created)
{
    const uint32_t serial = p->GetSerial();
    if (serial == 0)
        throw std::logic_error("constraint point of a point the exact mesh does not hold");
    auto it = m_points.lower_bound(serial);
    if (it != m_points.end() && it->first == serial) {
        if (created)
            *created = false;
        return it->second;
    }
    // The unique_ptr keeps ownership until the map insertion has succeeded, so a throwing
    // insertion leaks nothing.
    auto cp = std::make_unique<mrt_constraint_point>(p);
    m_points.emplace_hint(it, serial, cp.get());
    if (created)
        *created = true;
    return cp.release();
}

mrt_constraint_point* MrtPlanarGraph::FindPoint(const MrtRationalStlPoint* p) const
{
    const auto it = m_points.find(p->GetSerial());
    return it == m_points.end() ? nullptr : it->second;
}

int MrtProjectedTriangleOrientation(const MrtPlanarGraph& g)
{
    const MStlTriangle& t = *g.GetTriangle();
    // The minus turns the counter-clockwise-positive cross product into the clockwise-positive
    // convention of MrtOrientation.
    return -MrtIntegerCross2D(*t.points[0], *t.points[1], *t.points[2], g.U(), g.V());
}
