#pragma once
// A small square system A x = b by Cramer's rule, without dividing: the solver gives the
// determinant of A and, per variable, the determinant with that variable's column replaced
// by b, so the caller tests the determinant before it divides. The determinant given is
// never negative (all signs change together).
#include <cstddef>
#include <cstdint>
#include <vector>

class MMCramer {
public:
    explicit MMCramer(int32_t n = 2);
    virtual ~MMCramer() = default;
    MMCramer(const MMCramer&) = default;
    MMCramer& operator=(const MMCramer&) = default;

    // The determinant of the current columns.
    virtual double Determinant() const = 0;
    void Solve();

    int32_t n;
    std::vector<std::vector<double>> columns; // column i: the coefficients of variable i
    std::vector<double> rhs;
    std::vector<double> numerators;
    double determinant = 0;
};

class MMCramer2d : public MMCramer {
public:
    MMCramer2d() : MMCramer(2) {}
    double Determinant() const override { return columns[0][0] * columns[1][1] - columns[0][1] * columns[1][0]; }
};
