/*
 * Provides 3D and 2D point templates whose arithmetic stays in the component type, while lengths
 * and distances are worked out in double. With integer components, sums, differences and products
 * can therefore overflow, so large coordinates are best converted to a double point first.
 * Conversion between component types is explicit in 3D and, towards an integer type, cuts off the
 * fraction.
 */
#pragma once
// Points and vectors of the geometry code. Mesh coordinates use the 32-bit
// integer form MMPoint3d<int32_t> (a Windows `long`).
#include <cmath>
#include <cstdint>

template <class T>
struct MMPoint3d {
    T x{};
    T y{};
    T z{};

    constexpr MMPoint3d() = default;
    constexpr MMPoint3d(T px, T py, T pz) : x(px), y(py), z(pz) {}
    // Conversion between the coordinate types (integer to double is exact).
    template <class U>
    constexpr explicit MMPoint3d(const MMPoint3d<U>& p)
        : x(static_cast<T>(p.x)), y(static_cast<T>(p.y)), z(static_cast<T>(p.z))
    {
    }

    // The factor has the component type: an integer point multiplied by 0.5 is multiplied by 0.
    constexpr MMPoint3d operator*(T s) const { return {x * s, y * s, z * s}; }
    // Zero is not checked for. Integer components round towards zero, so (7, -7, 0) / 2 gives (3,
    // -3, 0).
    constexpr MMPoint3d operator/(T s) const { return {x / s, y / s, z / s}; }
    constexpr MMPoint3d operator+(const MMPoint3d& q) const { return {x + q.x, y + q.y, z + q.z}; }
    constexpr MMPoint3d operator-(const MMPoint3d& q) const { return {x - q.x, y - q.y, z - q.z}; }
    constexpr MMPoint3d operator-() const { return {-x, -y, -z}; }
    MMPoint3d& operator+=(const MMPoint3d& q)
    {
        x += q.x;
        y += q.y;
        z += q.z;
        return *this;
    }
    MMPoint3d& operator-=(const MMPoint3d& q)
    {
        x -= q.x;
        y -= q.y;
        z -= q.z;
        return *this;
    }
    MMPoint3d& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Exact, component by component (a NaN equals nothing).
    constexpr bool operator==(const MMPoint3d& q) const { return x == q.x && y == q.y && z == q.z; }
    constexpr bool operator!=(const MMPoint3d& q) const { return !(*this == q); }

    // The index is not checked: whatever is neither 0 nor 1 selects z.
    T& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    T operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    // Divides by the length unless it is exactly 0: no threshold, however short.
    void Normalize()
    {
        const double len = std::sqrt(double(x) * double(x) + double(y) * double(y) + double(z) * double(z));
        if (len == 0.0)
            return;
        // Meant for floating-point components: with integers the fractions are cut off, and (3, 4,
        // 0) becomes (0, 0, 0).
        x = static_cast<T>(x / len);
        y = static_cast<T>(y / len);
        z = static_cast<T>(z / len);
    }

    double Distance(const MMPoint3d& q) const
    {
        // Widening before the subtraction keeps integer extremes exact: from -2147483648 to
        // 2147483647 the difference is 4294967295, which does not fit 32 bits.
        const double dx = double(q.x) - double(x);
        const double dy = double(q.y) - double(y);
        const double dz = double(q.z) - double(z);
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

template <class T>
struct MMPoint2d {
    T x{};
    T y{};

    constexpr MMPoint2d() = default;
    constexpr MMPoint2d(T px, T py) : x(px), y(py) {}

    constexpr MMPoint2d operator*(T s) const { return {x * s, y * s}; }
    constexpr MMPoint2d operator+(const MMPoint2d& q) const { return {x + q.x, y + q.y}; }
    constexpr MMPoint2d operator-(const MMPoint2d& q) const { return {x - q.x, y - q.y}; }
    // Exact like the 3D comparison, without a tolerance, so computed floating-point points seldom
    // match.
    constexpr bool operator==(const MMPoint2d& q) const { return x == q.x && y == q.y; }
    constexpr bool operator!=(const MMPoint2d& q) const { return !(*this == q); }

    // Squaring in double matters for integer components: 50000 squared already exceeds the 32-bit
    // range.
    double Length() const { return std::sqrt(double(x) * double(x) + double(y) * double(y)); }
};

using MMPoint3dD = MMPoint3d<double>;
using MMPoint3dF = MMPoint3d<float>;
using MMPoint3dL = MMPoint3d<int32_t>;
using MMPoint2dD = MMPoint2d<double>;
