/*
 * Walks a feature's subtree triangle by triangle through a two-level cursor. NextFeatureNode moves
 * the node cursor in preorder, and Settle looks from the current node and surface index for a
 * triangle list that is not empty. The start and each change of surface go through Settle, which
 * also decides that the walk is over.
 */
#include "kernel/mesh/features/MStlFeatureTriangles.h"

#include "kernel/mesh/features/MStlSurface.h"

namespace {

// From the surface at `surfaceIndex` of the current node on, the first triangle; null when
// the walk is done.
void Settle(MStlFeatureTriangleCursor& c)
{
    while (!c.nodes.atEnd) {
        MStlFeatureSurfaceList& surfaces = c.nodes.node->Surfaces();
        for (size_t n = surfaces.Count(); c.surfaceIndex < n; ++c.surfaceIndex) {
            MStlSurface* surface = surfaces.Get(c.surfaceIndex);
            if (MStlTriangle* head = surface->GetTriangles().GetHead()) {
                c.surface = surface;
                c.triangle = head;
                return;
            }
        }
        NextFeatureNode(c.nodes);
        c.surfaceIndex = 0;
    }
    c.surface = nullptr;
    c.triangle = nullptr;
}

} // namespace

void NextFeatureNode(MStlFeatureNodeCursor& cursor)
{
    if (cursor.atEnd)
        return;
    MStlFeature* node = cursor.node;
    if (node->Features().Count() > 0) {
        cursor.node = node->Features().Get(0);
        return;
    }
    // Stopping at the root keeps the walk out of the root's own siblings. With three children,
    // position 1 leads to child 2; from position 2 the test 3 < 3 fails and the climb goes on.
    while (node != cursor.root) {
        MStlFeature* parent = node->GetParent();
        if (!parent)
            break;
        const size_t next = size_t(node->GetPosition()) + 1;
        if (next < parent->Features().Count()) {
            cursor.node = parent->Features().Get(next);
            return;
        }
        node = parent;
    }
    cursor.node = nullptr;
    cursor.atEnd = true;
}

MStlFeatureTriangleCursor BeginFeatureTriangles(MStlFeature* feature)
{
    MStlFeatureTriangleCursor c;
    c.nodes.root = feature;
    c.nodes.node = feature;
    c.nodes.atEnd = feature == nullptr;
    Settle(c);
    return c;
}

MStlFeatureTriangleCursor EndFeatureTriangles(MStlFeature* feature)
{
    MStlFeatureTriangleCursor c;
    c.nodes.root = feature;
    return c;
}

void NextFeatureTriangle(MStlFeatureTriangleCursor& cursor)
{
    if (!cursor.triangle)
        return;
    if (MStlTriangle* next = cursor.triangle->Next()) {
        cursor.triangle = next;
        return;
    }
    // Without this step Settle would find the same surface's head again.
    ++cursor.surfaceIndex;
    Settle(cursor);
}
