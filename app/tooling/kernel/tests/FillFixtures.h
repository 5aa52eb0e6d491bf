#pragma once
// A root field with both half-fields and one parting surface whose sides live there, for
// the tests of the fills.
#include <cstdint>
#include <vector>
#include "kernel/field2d/surfaces/MtlPartingSurface.h"

namespace fillfixtures {

struct BorderCorner {
    int32_t x, y, height;
    int32_t lowerX = INT32_MIN; // another lower field point than the corner's own
};

struct SurfaceRig {
    M2dField root;
    M2dField& lower;
    M2dField& upper;
    MtlPartingSurface& surface;

    SurfaceRig()
        : lower(root.EnsureChild(FIELD_KIND_LOWER)), upper(root.EnsureChild(FIELD_KIND_UPPER)),
          surface(root.PartingSurfaces().Append())
    {
        surface.lowerSide = lower.SingleSurfaces().AddSide();
        surface.lowerSide->SetSurface(&surface);
        surface.upperSide = upper.SingleSurfaces().AddSide();
        surface.upperSide->SetSurface(&surface);
    }
    // A border contour through the corners, each on the field points at its place.
    MtlPartingBorderContour* AddContour(const std::vector<BorderCorner>& corners, uint8_t group = 0)
    {
        MtlPartingBorder& b = surface.Border();
        MtlPartingBorderContour* c = b.AppendNewContour();
        c->group = group;
        for (const BorderCorner& k : corners) {
            const uint32_t lp = lower.FindOrAddPoint(k.lowerX == INT32_MIN ? k.x : k.lowerX, k.y, 0, 0);
            const uint32_t up = upper.FindOrAddPoint(k.x, k.y, 0, 0);
            MtlPartingBorderPoint* p = b.AppendPointAt(root.PartingSurfaces().PointElements(), &lower, lp, &upper, up);
            p->x = k.x;
            p->y = k.y;
            p->data.height = k.height;
        }
        return c;
    }
    // A square from (x0, y0) to (x1, y1) at one height: clockwise, or the other way for a hole.
    MtlPartingBorderContour* AddSquare(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool hole, uint8_t group = 0,
                                       int32_t height = 0)
    {
        std::vector<BorderCorner> c = {{x0, y0, height}, {x0, y1, height}, {x1, y1, height}, {x1, y0, height}};
        if (hole)
            std::swap(c[1], c[3]);
        return AddContour(c, group);
    }
    size_t LowerCount() const { return surface.lowerSide->Triangles().size(); }
    size_t UpperCount() const { return surface.upperSide->Triangles().size(); }
};

} // namespace fillfixtures
