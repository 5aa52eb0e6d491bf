#pragma once
// A flat textured square for the lettering tests: 20 mm on a side at z = 0, facing up, its
// two triangles textured with (u, v) equal to (x, y) over an image of the given period.
#include <array>
#include <cstdint>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"

namespace modellingtest {

inline MStlTexture* AddTexturedSquare(MStlBase& mesh, int type, int32_t period)
{
    constexpr int32_t side = 200000;
    MStlPoint* p[4] = {mesh.AddPoint(0, 0, 0), mesh.AddPoint(side, 0, 0), mesh.AddPoint(side, side, 0),
                       mesh.AddPoint(0, side, 0)};
    MStlTexture* texture = mesh.GetTextureFactory().CreateTexture();
    texture->m_bitmapSize[0] = texture->m_bitmapSize[1] = period;
    texture->m_type = type;
    for (const auto& f : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        MStlTriangle* t = mesh.AddTriangle(p[f[0]], p[f[1]], p[f[2]]);
        float uv[6];
        for (int i = 0; i < 3; ++i) {
            uv[i] = float(t->points[i]->x);
            uv[i + 3] = float(t->points[i]->y);
        }
        texture->AddTriangle(t, uv, false);
    }
    return texture;
}

} // namespace modellingtest
