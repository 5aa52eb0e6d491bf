#pragma once
// A closed cylinder about the z axis whose side carries a texture on a band of rings: the
// fixture of the texture label's tests and benchmark.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"

namespace modellingtest {

// `sides` sides of radius `radius` through rings at the heights (lowest first), closed by
// fans at both ends; the side between rings bandFrom and bandTo is textured with u = arc
// length, v = z (internal units), one image period covering the circumference and the
// whole height.
struct TexturedCylinder {
    MStlBase mesh;
    MStlTexture* texture = nullptr;
    TexturedCylinder(int sides, double radius, const std::vector<int32_t>& heights, size_t bandFrom, size_t bandTo)
    {
        constexpr double pi = 3.14159265358979323846;
        texture = mesh.GetTextureFactory().CreateTexture();
        texture->m_bitmapSize[0] = 2 * pi * radius;
        texture->m_bitmapSize[1] = double(heights.back());
        std::vector<MStlPoint*> previous, current;
        const auto ring = [&](int32_t z, std::vector<MStlPoint*>& out) {
            out.clear();
            for (int i = 0; i < sides; ++i) {
                const double a = 2 * pi * i / sides;
                out.push_back(mesh.AddPoint(int32_t(std::lround(radius * std::cos(a))),
                                            int32_t(std::lround(radius * std::sin(a))), z));
            }
        };
        ring(heights.front(), previous);
        MStlPoint* bottom = mesh.AddPoint(0, 0, heights.front());
        for (int i = 0; i < sides; ++i)
            mesh.AddTriangle(bottom, previous[size_t((i + 1) % sides)], previous[size_t(i)]);
        for (size_t k = 1; k < heights.size(); ++k) {
            ring(heights[k], current);
            const bool band = k > bandFrom && k <= bandTo;
            for (int i = 0; i < sides; ++i) {
                const size_t a = size_t(i), b = size_t((i + 1) % sides);
                MStlTriangle* t0 = mesh.AddTriangle(previous[a], previous[b], current[b]);
                MStlTriangle* t1 = mesh.AddTriangle(previous[a], current[b], current[a]);
                if (!band)
                    continue;
                const float u0 = float(radius * 2 * pi * i / sides), u1 = float(radius * 2 * pi * (i + 1) / sides);
                const float v0 = float(heights[k - 1]), v1 = float(heights[k]);
                const float uv0[6] = {u0, u1, u1, v0, v0, v1}, uv1[6] = {u0, u1, u0, v0, v1, v1};
                texture->AddTriangle(t0, uv0, false);
                texture->AddTriangle(t1, uv1, false);
            }
            std::swap(previous, current);
        }
        MStlPoint* top = mesh.AddPoint(0, 0, heights.back());
        for (int i = 0; i < sides; ++i)
            mesh.AddTriangle(top, previous[size_t(i)], previous[size_t((i + 1) % sides)]);
    }
};

} // namespace modellingtest
