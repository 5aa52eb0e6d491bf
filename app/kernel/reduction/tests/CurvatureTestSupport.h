#pragma once
// Meshes and helpers shared by the curvature estimation's tests.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/reduction/MStlCurvatureEstimation.h"

namespace curvature_test {

using Estimator = MStlBaseOperatorCurvatureEstEx<MStlBaseContainer>;
using MCurvInf = MStlBaseOperatorCurvatureEstExBase::MCurvInf;
using ResultMask = MStlBaseOperatorCurvatureEstExBase::ResultMask;

inline MStlTriangle* Add(MStlBase& m, std::array<int32_t, 3> a, std::array<int32_t, 3> b, std::array<int32_t, 3> c)
{
    return m.AddTriangle(a.data(), b.data(), c.data());
}

inline MStlPoint* Point(MStlBase& m, int32_t x, int32_t y, int32_t z)
{
    return m.FindPoint(x, y, z);
}

// The first triangle of the mesh with corner p.
inline MStlTriangle* TriangleAt(const MStlPoint* p)
{
    return p->fanCount ? p->fan[0] : nullptr;
}

// The regular octahedron with its vertices on the axes at distance r, outward normals.
inline void AddOctahedron(MStlBase& m, int32_t r)
{
    const std::array<int32_t, 3> px{r, 0, 0}, nx{-r, 0, 0}, py{0, r, 0}, ny{0, -r, 0}, pz{0, 0, r}, nz{0, 0, -r};
    Add(m, px, py, pz);
    Add(m, py, nx, pz);
    Add(m, nx, ny, pz);
    Add(m, ny, px, pz);
    Add(m, py, px, nz);
    Add(m, nx, py, nz);
    Add(m, ny, nx, nz);
    Add(m, px, ny, nz);
}

// A closed sphere of radius r around the origin whose rings of `slices` points are turned by
// half a step every other ring, so that its triangles are nearly equilateral (no right
// angles); `stacks` rings from pole to pole, outward normals unless `inward`.
inline void AddStaggeredSphere(MStlBase& m, double r, int slices, int stacks, bool inward = false)
{
    auto ring = [&](int j, int i) {
        const double u = 2 * M_PI * ((i % slices) + 0.5 * (j % 2)) / slices, v = M_PI * j / stacks;
        return m.AddPoint(int32_t(std::lround(r * std::sin(v) * std::cos(u))),
                          int32_t(std::lround(r * std::sin(v) * std::sin(u))), int32_t(std::lround(r * std::cos(v))));
    };
    auto add = [&](MStlPoint* a, MStlPoint* b, MStlPoint* c) {
        if (inward)
            std::swap(b, c);
        m.AddTriangle(a, b, c);
    };
    MStlPoint* north = m.AddPoint(0, 0, int32_t(std::lround(r)));
    MStlPoint* south = m.AddPoint(0, 0, -int32_t(std::lround(r)));
    for (int i = 0; i < slices; ++i) {
        add(north, ring(1, i), ring(1, i + 1));
        add(south, ring(stacks - 1, i + 1), ring(stacks - 1, i));
        for (int j = 1; j + 1 < stacks; ++j) {
            if (j % 2 == 0) {
                add(ring(j, i), ring(j + 1, i), ring(j, i + 1));
                add(ring(j, i + 1), ring(j + 1, i), ring(j + 1, i + 1));
            } else {
                add(ring(j, i), ring(j + 1, i + 1), ring(j, i + 1));
                add(ring(j, i), ring(j + 1, i), ring(j + 1, i + 1));
            }
        }
    }
}

// A closed cylinder of radius r and height h around the z axis, its side in `rows` rows of
// `segments` quads, its caps fans around their centres; outward normals.
inline void AddClosedCylinder(MStlBase& m, double r, int32_t h, int segments, int rows)
{
    auto at = [&](int i, int j) {
        const double a = 2 * M_PI * (i % segments) / segments;
        return m.AddPoint(int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a))),
                          int32_t(std::lround(double(h) * j / rows)));
    };
    MStlPoint* bottom = m.AddPoint(0, 0, 0);
    MStlPoint* top = m.AddPoint(0, 0, h);
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < rows; ++j) {
            m.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            m.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
        m.AddTriangle(bottom, at(i + 1, 0), at(i, 0));
        m.AddTriangle(top, at(i, rows), at(i + 1, rows));
    }
}

// The result mask as bytes, triangle by triangle in list order: what two runs must leave alike.
inline std::vector<uint8_t> MaskBytes(MStlBase& m, const ResultMask& mask)
{
    std::vector<uint8_t> out;
    m.ForEachTriangle([&](MStlTriangle* t) {
        const MCurvInf& v = mask.GetInfo(*t);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(v.value);
        out.insert(out.end(), b, b + sizeof(v.value));
    });
    return out;
}

// Every corner value of the mask, triangle by triangle.
inline std::vector<float> CornerValues(MStlBase& m, const ResultMask& mask)
{
    std::vector<float> out;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (float v : mask.GetInfo(*t).value)
            out.push_back(v);
    });
    return out;
}

// The three bytes red, green, blue of a 0x00BBGGRR colour.
inline std::array<int, 3> Bytes(uint32_t colour)
{
    return {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)};
}

} // namespace curvature_test
