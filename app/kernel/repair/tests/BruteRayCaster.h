#pragma once
// A ray caster for tests: every triangle of the mesh tried against the line with the usual
// barycentric test, positions measured from the origin. Tests of normal fixing and of the
// modelling library's ray cast compare against it.
#include <algorithm>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/fixes/MStlBaseOperatorFixNormals.h"

namespace repair_test {

// Every line through a mesh, crossing each triangle it passes inside; brute force.
class BruteRayCaster : public IMeshRayCaster {
public:
    void Cast(MStlBase* mesh, const double o[3], const double d[3], std::vector<Hit>& hits) override
    {
        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double u[3] = {d[0] / l, d[1] / l, d[2] / l};
        std::vector<MStlTriangle*> all;
        mesh->ForEachTriangle([&all](MStlTriangle* t) { all.push_back(t); });
        for (MStlTriangle* t : all) {
            double p[3][3];
            for (int k = 0; k < 3; ++k)
                p[k][0] = t->points[k]->x, p[k][1] = t->points[k]->y, p[k][2] = t->points[k]->z;
            const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const double h[3] = {u[1] * e2[2] - u[2] * e2[1], u[2] * e2[0] - u[0] * e2[2], u[0] * e2[1] - u[1] * e2[0]};
            const double a = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
            if (std::fabs(a) < 1e-9)
                continue;
            const double s[3] = {o[0] - p[0][0], o[1] - p[0][1], o[2] - p[0][2]};
            const double bu = (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]) / a;
            const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
            const double bv = (u[0] * q[0] + u[1] * q[1] + u[2] * q[2]) / a;
            if (bu < 0 || bv < 0 || bu + bv > 1)
                continue;
            const double position = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / a;
            const bool facing = t->normal[0] * u[0] + t->normal[1] * u[1] + t->normal[2] * u[2] > 0;
            hits.push_back({t, position, facing});
        }
        std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.position < y.position; });
    }
};

} // namespace repair_test
