#pragma once
// What an outside checker asks of a mesh that should be a solid.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace solidchecks {

// Not empty, and every side of every triangle has exactly one triangle running the other way.
inline bool IsClosed(MStlBase& m)
{
    bool closed = m.CountTriangles() > 0;
    MStlEdgeQuery q;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            closed = closed && q.Collect(t->points[k], t->points[(k + 1) % 3]) != nullptr;
    });
    return closed;
}

// Not empty, and every side of every triangle has as many triangles running the other way
// as its own: closed, where solids may touch along an edge (four triangles on it).
inline bool IsClosedWhereSolidsTouch(MStlBase& m)
{
    bool closed = m.CountTriangles() > 0;
    MStlEdgeQuery q;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3 && closed; ++k)
            if (!q.Collect(t->points[k], t->points[(k + 1) % 3]))
                closed = !q.Edges(1).empty() && q.Edges(0).size() == q.Edges(1).size();
    });
    return closed;
}

// Triangles on the same three corners as an earlier one, whichever way they run.
inline size_t CountDuplicateFaces(MStlBase& m)
{
    std::vector<std::array<const MStlPoint*, 3>> faces;
    m.ForEachTriangle([&faces](MStlTriangle* t) {
        std::array<const MStlPoint*, 3> f{t->points[0], t->points[1], t->points[2]};
        std::sort(f.begin(), f.end(), std::less<const MStlPoint*>());
        faces.push_back(f);
    });
    std::sort(faces.begin(), faces.end());
    return size_t(faces.end() - std::unique(faces.begin(), faces.end()));
}

// Positive when the triangles face outwards.
inline double SignedVolume(MStlBase& m)
{
    double v = 0;
    m.ForEachTriangle([&v](MStlTriangle* t) {
        const MStlPoint *a = t->points[0], *b = t->points[1], *c = t->points[2];
        v += (double(a->x) * (double(b->y) * c->z - double(b->z) * c->y) -
              double(a->y) * (double(b->x) * c->z - double(b->z) * c->x) +
              double(a->z) * (double(b->x) * c->y - double(b->y) * c->x)) /
             6;
    });
    return v;
}

// The lean from upright, in degrees, of every triangle within 30 degrees of upright that
// does not lie wholly on one side of the mesh's outline in XY (a mould block's own sides);
// positive where it faces up.
inline std::vector<double> WallLeans(MStlBase& m)
{
    int32_t box[4] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points) {
            box[0] = std::min(box[0], p->x), box[1] = std::max(box[1], p->x);
            box[2] = std::min(box[2], p->y), box[3] = std::max(box[3], p->y);
        }
    });
    std::vector<double> leans;
    m.ForEachTriangle([&](MStlTriangle* t) {
        bool side = false;
        for (int k = 0; k < 4; ++k) {
            bool all = true;
            for (const MStlPoint* p : t->points)
                all = all && (k < 2 ? p->x : p->y) == box[k];
            side = side || all;
        }
        const MStlPoint &a = *t->points[0], &b = *t->points[1], &c = *t->points[2];
        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
        const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
        const double nz = ux * vy - uy * vx, flat = std::hypot(uy * vz - uz * vy, uz * vx - ux * vz);
        if (!side && flat > 2 * std::fabs(nz))
            leans.push_back(std::atan2(nz, flat) * 180 / M_PI);
    });
    return leans;
}

// The largest distance of those leans' sizes from `degrees`; -1 without walls.
inline double WorstLean(MStlBase& m, double degrees)
{
    double worst = -1;
    for (const double lean : WallLeans(m))
        worst = std::max(worst, std::fabs(std::fabs(lean) - degrees));
    return worst;
}

} // namespace solidchecks
