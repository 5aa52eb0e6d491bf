#pragma once
// Small closed meshes the edit-processor and edge-index tests share.
#include <cstdint>
#include "kernel/mesh/core/MStlBase.h"

// Eight faces around the origin, corners 100 units out on each axis.
struct Octahedron {
    MStlBase mesh;
    MStlPoint* p[6];
    Octahedron()
    {
        const int32_t c[6][3] = {{100, 0, 0}, {-100, 0, 0}, {0, 100, 0}, {0, -100, 0}, {0, 0, 100}, {0, 0, -100}};
        for (int i = 0; i < 6; ++i)
            p[i] = mesh.AddPoint(c[i][0], c[i][1], c[i][2]);
        const int f[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
        for (auto& t : f)
            mesh.AddTriangle(p[t[0]], p[t[1]], p[t[2]]);
    }
};
