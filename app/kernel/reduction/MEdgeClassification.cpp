/*
 * Answers topological questions about edges and points from the triangles around them.
 * ClassifyPoint puts ClassifyEdge to the neighbours of a point, and ClassifyEdge fills a query of
 * its own through FillEdgeQuery and judges by the lengths of its two direction lists. The two
 * record functions do without the query: they share one scan over the fan of the record's first
 * point.
 */
#include "kernel/reduction/MEdgeClassification.h"
#include <algorithm>
#include <vector>
#include "kernel/mesh/core/MStlTriangleHelpers.h"

void FillEdgeQuery(MStlEdgeQuery& query, MStlPoint* a, MStlPoint* b)
{
    const bool walkB = b->fanCount < a->fanCount || (b->fanCount == a->fanCount && b->index < a->index);
    query.walked = walkB ? b : a;
    query.other = walkB ? a : b;
    query.walkedIsSecond = walkB;
    query.collectBackward = true;
    CollectEdgeTriangles(query);
}

int ClassifyEdge(MStlPoint* a, MStlPoint* b)
{
    if (!a || !b || a == b)
        return EDGE_CLASS_NONE;
    MStlEdgeQuery query;
    FillEdgeQuery(query, a, b);
    const size_t na = query.Edges(0).size(), nb = query.Edges(1).size();
    if (na + nb == 0)
        return EDGE_CLASS_NONE;
    if (na + nb == 1)
        return EDGE_CLASS_OPEN;
    // A single triangle is ruled out above, so this also catches two triangles one way and none
    // the other. Past it the counts are exactly 1 and 1, which makes element 0 of both lists
    // readable.
    if (na > 1 || nb > 1)
        return EDGE_CLASS_NON_MANIFOLD;
    return SurfaceOfTriangle(query.Edges(0)[0].triangle) == SurfaceOfTriangle(query.Edges(1)[0].triangle)
               ? EDGE_CLASS_INNER
               : EDGE_CLASS_SURFACE_BORDER;
}

int ClassifyPoint(MStlPoint* p, std::set<MStlPoint*>* borderNeighbours)
{
    if (!p)
        return POINT_CLASS_ORDINARY;
    std::vector<MStlPoint*> neighbours;
    CollectPointNeighbours(p, neighbours);
    int borders = 0;
    for (MStlPoint* n : neighbours) {
        const int c = ClassifyEdge(p, n);
        // Non-manifold edges are not counted, so a point with no other special edges stays
        // ordinary.
        if (c == EDGE_CLASS_OPEN || c == EDGE_CLASS_SURFACE_BORDER) {
            ++borders;
            if (borderNeighbours)
                borderNeighbours->insert(n);
        }
    }
    std::vector<const MStlSurface*> surfaces;
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        const MStlSurface* s = SurfaceOfTriangle(p->fan[i]);
        if (std::find(surfaces.begin(), surfaces.end(), s) == surfaces.end())
            surfaces.push_back(s);
    }
    if (borders == 2)
        return POINT_CLASS_BORDER;
    if (borders < 3 || surfaces.size() < 3)
        return POINT_CLASS_ORDINARY;
    return POINT_CLASS_CORNER;
}

namespace {

bool FindEdgeTriangle(MEdgeTriangleRecord& record, bool forward)
{
    MStlPoint* a = record.a;
    MStlPoint* b = record.b;
    record.triangle = nullptr;
    record.third = nullptr;
    if (!a || !b)
        return false;
    MStlTriangle* along = nullptr;
    MStlTriangle* against = nullptr;
    for (uint32_t i = 0; i < a->fanCount; ++i) {
        MStlTriangle* t = a->fan[i];
        const int k = t->CornerOf(a);
        // With a at corner 1, b at corner 2 means the triangle runs a->b, and b at corner 0 means
        // b->a.
        MStlTriangle** slot = t->points[(k + 1) % 3] == b ? &along : t->points[(k + 2) % 3] == b ? &against : nullptr;
        if (!slot)
            continue;
        // A second triangle the same way ends the search; the record's results were emptied before
        // the scan, so they stay null.
        if (*slot)
            return false;
        *slot = t;
    }
    if (!along || !against)
        return false;
    record.triangle = forward ? along : against;
    record.third = record.triangle->GetOtherCorner(a, b);
    return true;
}

} // namespace

bool FindEdgeTriangleForward(MEdgeTriangleRecord& record)
{
    return FindEdgeTriangle(record, true);
}

bool FindEdgeTriangleBackward(MEdgeTriangleRecord& record)
{
    return FindEdgeTriangle(record, false);
}
