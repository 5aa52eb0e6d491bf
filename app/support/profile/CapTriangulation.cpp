/*
 * Hands the kernel's hole merging and ear clipping one shared pairing rule, so both calls match
 * holes to outer contours alike.
 */
#include "support/profile/CapTriangulation.h"

namespace {

bool SameKind(const MIntBorderContour& outer, const MIntBorderContour& hole)
{
    return outer.closed == hole.closed;
}

} // namespace

void MergeCapHoles(MIntBorder& border)
{
    MergeHoles(border, SameKind);
}

std::vector<CapTriangle> TriangulateContours(MIntBorder& border)
{
    return Triangulate(border, SameKind);
}
