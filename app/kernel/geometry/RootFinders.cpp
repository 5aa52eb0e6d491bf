/*
 * Finds a root of a function between two ends with Ridders' method, and solves quadratics in
 * closed form; the two functions share no state.
 */
#include "kernel/geometry/solvers/RootFinders.h"

#include <cmath>

double FindRootRidders(const std::function<double(double)>& f, double x1, double x2, double accuracy)
{
    double fl = f(x1), fh = f(x2);
    // The method needs a sign change. Without one, an end that is itself a root is returned,
    // otherwise 0.0.
    if (!((fl > 0.0 && fh < 0.0) || (fl < 0.0 && fh > 0.0))) {
        if (fl == 0.0)
            return x1;
        if (fh == 0.0)
            return x2;
        return 0.0;
    }
    double xl = x1, xh = x2;
    double answer = -1.1111e30; // no estimate yet
    for (int iteration = 0; iteration < 60; ++iteration) {
        const double xm = 0.5 * (xl + xh);
        const double fm = f(xm);
        // fl and fh have opposite signs, so the value under the root cannot be negative.
        const double s = std::sqrt(fm * fm - fl * fh);
        if (s == 0.0)
            return answer;
        const double xnew = xm + (xm - xl) * ((fl >= fh ? 1.0 : -1.0) * fm / s);
        if (std::fabs(xnew - answer) <= accuracy)
            return answer;
        answer = xnew;
        const double fnew = f(answer);
        if (fnew == 0.0)
            return answer;
        // Keep a bracket: the new point against whichever old end it has a sign change with.
        if (std::copysign(fm, fnew) != fm) {
            xl = xm;
            fl = fm;
            xh = answer;
            fh = fnew;
        } else if (std::copysign(fl, fnew) != fl) {
            xh = answer;
            fh = fnew;
        } else if (std::copysign(fh, fnew) != fh) {
            xl = answer;
            fl = fnew;
        }
        if (std::fabs(xh - xl) <= accuracy)
            return answer;
    }
    return 0.0;
}

bool SolveQuadratic(MQuadratic& q)
{
    q.root1 = q.root2 = 0.0;
    q.discriminant = q.b * q.b - 4.0 * q.a * q.c;
    // Dividing by 2a would give infinite or undefined roots.
    if (q.a == 0.0 || !(q.discriminant >= 0.0)) {
        q.rootCount = 0;
        return false;
    }
    q.rootCount = q.discriminant != 0.0 ? 2 : 1;
    const double root = std::sqrt(q.discriminant);
    // For a = 1, b = -3, c = 2 the roots are 1 and 2; a negative a reverses their order.
    q.root1 = (-root - q.b) / (2.0 * q.a);
    q.root2 = (root - q.b) / (2.0 * q.a);
    return true;
}
