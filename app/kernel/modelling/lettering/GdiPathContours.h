#pragma once
// The contours of a GDI path (the points and PT_ types GetPath hands): a move starts a
// contour, lines add their points, a closing line adds the figure's start again, and a
// Bézier adds steps - 1 points on the cubic and its end (and the start again when it
// closes). Every contour text tool shares this one walk; each says through `add` how a
// path position becomes a point of its border.
#include "platform/win/gdi/GdiPath.h"

namespace lettering {

// add(contour, x, y) appends the path position (x, y), in path units (fractions on
// curves), to the contour; answering false stops the walk, and the function then answers
// false too.
template <class Border, class Add>
bool AppendGdiPath(const POINT* points, const BYTE* types, int count, int steps, Border& out, Add&& add)
{
    typename Border::ContourType* contour = nullptr;
    POINT start{}, current{};
    for (int i = 0; i < count; ++i) {
        const BYTE type = types[i] & ~BYTE(PT_CLOSEFIGURE);
        const bool closes = (types[i] & PT_CLOSEFIGURE) != 0;
        if (type == PT_MOVETO) {
            contour = out.AddContour();
            if (!add(*contour, double(points[i].x), double(points[i].y)))
                return false;
            start = current = points[i];
        } else if (!contour) {
            continue; // a path never starts without a move; nothing to hang it on
        } else if (type == PT_LINETO) {
            if (!add(*contour, double(points[i].x), double(points[i].y)))
                return false;
            current = points[i];
            if (closes && !add(*contour, double(start.x), double(start.y)))
                return false;
        } else if (type == PT_BEZIERTO && i + 2 < count) {
            const POINT& p0 = current;
            const POINT& p1 = points[i];
            const POINT& p2 = points[i + 1];
            const POINT& p3 = points[i + 2];
            for (int k = 1; k < steps; ++k) {
                const double t = double(k) / steps, u = 1.0 - t;
                const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
                if (!add(*contour, a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y))
                    return false;
            }
            if (!add(*contour, double(p3.x), double(p3.y)))
                return false;
            current = p3;
            if (((types[i] | types[i + 2]) & PT_CLOSEFIGURE) && !add(*contour, double(start.x), double(start.y)))
                return false;
            i += 2;
        }
    }
    return true;
}

} // namespace lettering
