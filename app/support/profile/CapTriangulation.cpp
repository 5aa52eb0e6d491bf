#include "support/profile/CapTriangulation.h"

void MergeCapHoles(MIntBorder& border)
{
    MergeHoles(border, [](const MIntBorderContour& outer, const MIntBorderContour& hole) {
        return outer.closed == hole.closed;
    });
}

std::vector<CapTriangle> TriangulateContours(MIntBorder& border)
{
    MergeCapHoles(border);
    size_t total = 0;
    for (const MIntBorderContour* c = border.head; c; c = c->next)
        if (c->pointCount > 2)
            total += c->pointCount - 2;
    std::vector<CapTriangle> out;
    out.reserve(total);
    for (MIntBorderContour* c = border.head; c; c = c->next)
        EarClip(*c, out);
    return out;
}
