#pragma once
// Roots of one-variable functions: a bracketed root of any function and the real roots of
// a quadratic.
#include <functional>

// Ridders' method on [x1, x2], at most 60 iterations, until two estimates or the bracket
// come within `accuracy`. Without a sign change x1 is returned when f(x1) is 0, else x2
// when f(x2) is 0, else 0; 0 also when the iterations run out, so 0 can mean failure.
double FindRootRidders(const std::function<double(double)>& f, double x1, double x2, double accuracy);

// a x^2 + b x + c = 0.
struct MQuadratic {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double discriminant = 0.0;
    double root1 = 0.0; // the smaller root for a > 0
    double root2 = 0.0;
    int rootCount = 0;
};

// Stores the discriminant and the real roots (a double root twice, counted once). False with
// no roots for a negative (or undefined) discriminant, and for a = 0, which is no quadratic.
bool SolveQuadratic(MQuadratic& q);
