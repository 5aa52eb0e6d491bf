#pragma once
// A small closed part for the support tests: a 10 mm box standing 5 mm above the origin,
// two triangles per face, and its down-facing triangles.
#include <memory>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace supporttest {

inline std::unique_ptr<MStlBase> MakeBox(double cx = 0.0, double cy = 0.0, double cz = 10.0)
{
    auto mesh = std::make_unique<MStlBase>();
    const double centre[3] = {cx, cy, cz};
    CreateBoxPrimitive(mesh.get(), centre, MStlPrimitiveBoxOptions(), 10.0, 10.0, 10.0);
    mesh->RecalculateNormals(true);
    return mesh;
}

inline std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) { out.push_back(t); });
    return out;
}

inline std::vector<MStlTriangle*> DownFacing(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (t->normal[2] < 0)
            out.push_back(t);
    });
    return out;
}

} // namespace supporttest
