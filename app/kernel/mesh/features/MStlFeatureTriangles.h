#pragma once
// A walk over every triangle of a feature's subtree: the features in preorder (a feature,
// then its sub-features in list order), and of each feature its own surfaces' triangles in
// list order. Features and surfaces without triangles are passed over. Cursors are plain
// values that allocate nothing; the tree and the lists must not change during a walk.
#include <cstddef>

class MStlFeature;
class MStlSurface;
struct MStlTriangle;

// Where the walk stands in the feature tree. `node` is null once the subtree is done.
struct MStlFeatureNodeCursor {
    MStlFeature* root = nullptr;
    MStlFeature* node = nullptr;
    bool atEnd = true;
};

struct MStlFeatureTriangleCursor {
    MStlTriangle* triangle = nullptr;
    // The surface whose list holds the triangle, and its place among the node's surfaces.
    MStlSurface* surface = nullptr;
    size_t surfaceIndex = 0;
    MStlFeatureNodeCursor nodes;

    // Equal when at the same triangle; every ended walk equals the end.
    bool operator==(const MStlFeatureTriangleCursor& other) const { return triangle == other.triangle; }
    bool operator!=(const MStlFeatureTriangleCursor& other) const { return triangle != other.triangle; }
};

// On the subtree's first triangle (equal to the end when it has none).
MStlFeatureTriangleCursor BeginFeatureTriangles(MStlFeature* feature);
MStlFeatureTriangleCursor EndFeatureTriangles(MStlFeature* feature);
void NextFeatureTriangle(MStlFeatureTriangleCursor& cursor);
// The next feature in preorder, climbing back towards the root past the last children.
void NextFeatureNode(MStlFeatureNodeCursor& cursor);

// Every triangle of the feature's subtree, in the walk's order.
template <class F>
void ForEachFeatureTriangle(MStlFeature* feature, F&& f)
{
    const MStlFeatureTriangleCursor end = EndFeatureTriangles(feature);
    for (MStlFeatureTriangleCursor c = BeginFeatureTriangles(feature); c != end; NextFeatureTriangle(c))
        f(c.triangle, c.surface);
}
