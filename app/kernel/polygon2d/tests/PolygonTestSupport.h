#pragma once
// Polygons for the 2D kernel tests: rings of numbered points and random simple polygons
// with holes.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>
#include "kernel/mesh/containers/M3dBorder.h"

namespace polytest {

using Pt = M3dBorderPoint<double, int>;
using Ring = M3dBorderContour<double, int, Pt>;
using Shape = M3dBorder<double, int, Ring>;

struct XY {
    double x, y;
};

// Points numbered on from `first`, in the given order.
inline Ring* AddRing(Shape& s, const std::vector<XY>& pts, int first = 0, uint8_t group = 0)
{
    Ring* r = s.AddContour();
    r->group = group;
    for (size_t i = 0; i < pts.size(); ++i)
        r->AddPoint(first + int(i), pts[i].x, pts[i].y);
    return r;
}

// Clockwise (outer) square with corner (x, y) and side a.
inline std::vector<XY> Square(double x, double y, double a)
{
    return {{x, y}, {x, y + a}, {x + a, y + a}, {x + a, y}};
}
inline std::vector<XY> Reversed(std::vector<XY> v)
{
    return {v.rbegin(), v.rend()};
}

// Trapezoid sum: positive for clockwise.
inline double Area(const std::vector<XY>& v)
{
    double s = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const XY& a = v[i];
        const XY& b = v[(i + 1) % v.size()];
        s += (a.y + b.y) * (b.x - a.x) * 0.5;
    }
    return s;
}

// A star-shaped ring around (cx, cy): n points at increasing angles, radii in [r0, r1],
// clockwise when `clockwise`. Integer coordinates.
inline std::vector<XY> Star(std::mt19937& rng, double cx, double cy, double r0, double r1, int n, bool clockwise)
{
    std::uniform_real_distribution<double> radius(r0, r1);
    std::vector<XY> v;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = radius(rng);
        v.push_back({std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a))});
    }
    // Counter-clockwise by construction (angles grow with y up).
    return clockwise ? Reversed(v) : v;
}

// A comb: a base of height 1 under `teeth` teeth of width 1, gaps of 1 and height h,
// clockwise.
inline std::vector<XY> Comb(int teeth, double h)
{
    std::vector<XY> v;
    v.push_back({0, -1});
    for (int i = 0; i < teeth; ++i) {
        const double x = 2.0 * i;
        v.push_back({x, h});
        v.push_back({x + 1, h});
        v.push_back({x + 1, 0});
        if (i + 1 < teeth)
            v.push_back({x + 2, 0});
    }
    v.push_back({2.0 * teeth - 1, -1});
    return v;
}

} // namespace polytest
