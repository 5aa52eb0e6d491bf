/*
 * Finds triangles on the same three points and spreads one triangle's winding over its connected
 * neighbours.
 */
#include <vector>
#include "kernel/MStlBase.h"
#include "kernel/MStlEdgeQuery.h"

MStlTriangle* MStlTriangle::FindDuplicate(bool reversed) const
{
    MStlPoint* p0 = points[0];
    if (!p0->fan)
        return nullptr;
    for (uint32_t i = 0; i < p0->fanCount; ++i) {
        MStlTriangle* t = p0->fan[i];
        if (t == this)
            continue;
        const int k = t->CornerOf(p0);
        if (k < 0)
            continue;
        if (!reversed) {
            // Corners are compared cyclically from p0, so (C, A, B) matches (A, B, C): k is 1 and
            // the next two corners are B and C.
            if (t->points[(k + 1) % 3] == points[1] && t->points[(k + 2) % 3] == points[2])
                return t;
        } else if (t->points[(k + 1) % 3] == points[2] && t->points[(k + 2) % 3] == points[1]) {
            return t;
        }
    }
    return nullptr;
}

void MStlTriangle::PropagateOrientation()
{
    std::vector<MStlTriangle*> stack;
    stack.push_back(this);
    while (!stack.empty()) {
        MStlTriangle* t = stack.back();
        stack.pop_back();
        t->attributes[3] = 2;
        for (int i = 0; i < 3; ++i) {
            MStlTriangle* n = nullptr;
            if (CountEdgeNeighbours(t, i, n, false) != 1 || n->attributes[3] != 0)
                continue;
            const int a = n->CornerOf(t->points[i]);
            const int b = n->CornerOf(t->points[(i + 1) % 3]);
            // Consistent neighbours run the shared edge in opposite directions, giving c = 1. With
            // a = 0 and b = 1 both run it the same way, c is 2, and n is inverted.
            const int c = (a - b + 3) % 3;
            if (c == 2)
                n->Invert(a);
            else if (c != 1)
                continue;
            n->attributes[3] = 1;
            stack.push_back(n);
        }
    }
}
