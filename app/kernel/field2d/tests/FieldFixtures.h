#pragma once
// Grid fields for the tests of the field and of its users.
#include <cmath>
#include <cstdint>
#include "kernel/field2d/M2dField.h"

namespace fieldfixtures {

// An (n+1) x (n+1) grid of points, spacing h, starting at (origin, origin), two clockwise
// triangles per cell (the surface faces -z). cls(i, j) gives each point's class; fixed
// points get the height z(x, y), rounded, free points 0.
template <class Cls, class Z>
M2dField Grid(int n, double h, double origin, Cls cls, Z z)
{
    M2dField f;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = origin + i * h, y = origin + j * h;
            const int c = cls(i, j);
            f.AddPoint(x, y, c, c == FIELD_POINT_FREE ? 0 : int32_t(std::lround(z(x, y))));
        }
    auto at = [n](int i, int j) { return uint32_t(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            f.AddTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
            f.AddTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
        }
    return f;
}

} // namespace fieldfixtures
