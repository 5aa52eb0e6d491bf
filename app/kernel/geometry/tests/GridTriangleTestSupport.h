#pragma once
// Pairs of grid triangles seen in every order of their corners, either triangle first: the
// tests on them must not depend on either.
#include <algorithm>
#include <array>

#include "kernel/geometry/predicates/GridTriangleCrossing.h"

namespace grid_triangle_test {

using T = std::array<GridPosition, 3>;

// Calls f(p, q) for every turn and flip of a's corners (with b's turned along), and again
// with the two swapped; f takes the shift and flip for its messages.
template <class F>
void ForEveryOrder(const T& a, const T& b, F&& f)
{
    for (int flip = 0; flip < 2; ++flip) {
        for (int shift = 0; shift < 3; ++shift) {
            T p = a, q = b;
            std::rotate(p.begin(), p.begin() + shift, p.end());
            std::rotate(q.begin(), q.begin() + (2 * shift) % 3, q.end());
            if (flip)
                std::swap(p[1], p[2]);
            f(p, q, shift, flip);
            f(q, p, shift, flip);
        }
    }
}

} // namespace grid_triangle_test
