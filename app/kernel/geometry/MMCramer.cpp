/*
 * Applies Cramer's rule to a system whose columns and right-hand side are filled in before Solve,
 * leaving the division of each numerator by the determinant to the caller.
 */
#include "kernel/geometry/solvers/MMCramer.h"

#include <utility>

MMCramer::MMCramer(int32_t size)
    : n(size), columns(size_t(size), std::vector<double>(size_t(size), 0.0)), rhs(size_t(size), 0.0),
      numerators(size_t(size), 0.0)
{
}

void MMCramer::Solve()
{
    determinant = Determinant();
    for (int32_t i = 0; i < n; ++i) {
        std::swap(columns[size_t(i)], rhs);
        numerators[size_t(i)] = Determinant();
        // The second swap restores both vectors for the next unknown.
        std::swap(columns[size_t(i)], rhs);
    }
    // Flipping every sign together keeps the quotients unchanged.
    if (determinant < 0) {
        determinant = -determinant;
        for (double& v : numerators)
            v = -v;
    }
}
