#pragma once
// Measures of a UV field that its tests and its benchmark check results with.
#include <cstdint>

#include "cad/field/MCADUVField.h"

namespace cadtest {

// The signed UV area of the field's live triangles.
inline double FieldUVArea(const MCADUVField& field)
{
    double area = 0;
    for (const M2dFieldTriangle& t : field.GetField().Triangles()) {
        if (t.IsRemoved())
            continue;
        const MCADUV a = field.GetPointUV(t.corners[0]), b = field.GetPointUV(t.corners[1]),
                     c = field.GetPointUV(t.corners[2]);
        area += ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    return area;
}

// Whether a triangle of the field joins the two points.
inline bool FieldHasEdge(const MCADUVField& field, uint32_t a, uint32_t b)
{
    for (uint32_t t : field.GetField().Point(a).triangles)
        for (uint32_t k : field.GetField().Triangle(t).corners)
            if (k == b)
                return true;
    return false;
}

} // namespace cadtest
