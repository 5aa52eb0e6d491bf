/*
 * Marks or unmarks the triangle beside each segment of a contour, following the contour's own
 * highlight; the triangle comes from the border or, without one, from the fan of the segment's
 * first point.
 */
#include "kernel/mesh/regions/SurfaceBorderContourTool.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

namespace {

// The triangle of the mesh that has the segment from r to its successor: one running it
// forward first, else any triangle with both ends.
MStlTriangle* TriangleOfSegment(const MStlSurfaceBorderContour& contour, const MStlContourPoint* r)
{
    if (MStlSurfaceBorder* border = contour.GetBorder())
        return border->FindTriangleOfSegment(r);
    const MStlPoint* p = r->point;
    const MStlPoint* q = r->next ? r->next->point : nullptr;
    if (!p || !q || !p->fan)
        return nullptr;
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        MStlTriangle* t = p->fan[i];
        const int k = t->CornerOf(p);
        if (k >= 0 && t->points[(k + 1) % 3] == q)
            return t;
    }
    // No triangle runs from p to q, so one that has the edge the other way round, from q to p, is
    // taken.
    for (uint32_t i = 0; i < p->fanCount; ++i)
        if (p->fan[i]->CornerOf(q) >= 0)
            return p->fan[i];
    return nullptr;
}

} // namespace

void SurfaceBorderContourTool::Run()
{
    if (!mesh || !contour || !(options & MarkAdjacentTriangles))
        return;
    IStlMarkTriangles& marking = mesh->GetMarking();
    const bool mark = contour->IsHighlighted();
    const int segments = contour->GetSegmentCount();
    const MStlContourPoint* r = contour->GetFirst();
    // The segment count ends the walk even when the points link round in a ring. A triangle on two
    // segments is visited twice, with the same outcome.
    for (int i = 0; i < segments && r; ++i, r = r->next) {
        MStlTriangle* t = TriangleOfSegment(*contour, r);
        if (!t)
            continue;
        if (mark)
            marking.Mark(t);
        else
            marking.Unmark(t);
    }
}
