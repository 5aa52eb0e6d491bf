// The feature triangle walk: an empty subtree gives begin equal to end; over nested features
// with empty features and surfaces between, it visits each triangle of the subtree once, in
// preorder, and never steps out of the subtree it was started on.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlFeatureTriangles.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace {

int32_t g_next = 0;

void AddTriangles(MStlBase& mesh, MStlSurface* surface, int n)
{
    for (int i = 0; i < n; ++i, ++g_next)
        mesh.AddTriangle(g_next * 10, 0, 0, g_next * 10 + 5, 0, 0, g_next * 10, 5, 0, surface);
}

std::vector<MStlTriangle*> Walk(MStlFeature* feature)
{
    std::vector<MStlTriangle*> seen;
    ForEachFeatureTriangle(feature, [&](MStlTriangle* t, MStlSurface* s) {
        EXPECT_EQ(t->owner, &s->GetTriangles());
        seen.push_back(t);
    });
    return seen;
}

// The same order told by recursion.
std::vector<MStlTriangle*> Expected(MStlFeature* feature)
{
    std::vector<MStlTriangle*> out;
    feature->VisitSurfaces([&](MStlSurface* s) {
        for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next())
            out.push_back(t);
    });
    return out;
}

} // namespace

TEST(FeatureTriangles, AnEmptySubtreeBeginsAtItsEnd)
{
    MStlBase mesh;
    MStlFeature* root = &mesh.GetSurfaceList();
    EXPECT_TRUE(BeginFeatureTriangles(root) == EndFeatureTriangles(root));
    // Features and surfaces without triangles change nothing.
    MStlFeature* child = root->NewFeature();
    child->NewSurface();
    child->NewFeature()->NewFeature();
    EXPECT_TRUE(BeginFeatureTriangles(root) == EndFeatureTriangles(root));
    EXPECT_TRUE(BeginFeatureTriangles(nullptr) == EndFeatureTriangles(nullptr));
    // Stepping an ended cursor keeps it at the end.
    MStlFeatureTriangleCursor c = BeginFeatureTriangles(root);
    NextFeatureTriangle(c);
    EXPECT_TRUE(c == EndFeatureTriangles(root));
}

TEST(FeatureTriangles, ThePreorderWalkVisitsEachTriangleOnceAndStaysInItsSubtree)
{
    MStlBase mesh;
    MStlFeature* root = &mesh.GetSurfaceList();
    // root: default surface (3), empty surface, surface (2)
    //   a: empty
    //     a1: surface (4)
    //     a2: empty surface
    //   b: surface (1), surface (5)
    //     b1: empty
    //       b11: surface (2)
    //   c: empty, last child
    AddTriangles(mesh, mesh.GetDefaultSurface(), 3);
    root->NewSurface();
    AddTriangles(mesh, root->NewSurface(), 2);
    MStlFeature* a = root->NewFeature();
    AddTriangles(mesh, a->NewFeature()->NewSurface(), 4);
    a->NewFeature()->NewSurface();
    MStlFeature* b = root->NewFeature();
    AddTriangles(mesh, b->NewSurface(), 1);
    AddTriangles(mesh, b->NewSurface(), 5);
    MStlFeature* b11 = b->NewFeature()->NewFeature();
    AddTriangles(mesh, b11->NewSurface(), 2);
    root->NewFeature();

    for (MStlFeature* start : {root, a, b, b11}) {
        const std::vector<MStlTriangle*> seen = Walk(start);
        EXPECT_EQ(seen, Expected(start));
        EXPECT_EQ(std::set<MStlTriangle*>(seen.begin(), seen.end()).size(), seen.size());
    }
    EXPECT_EQ(Walk(root).size(), 17u);
    EXPECT_EQ(Walk(b).size(), 8u);

    // Over the whole mesh it agrees with the mesh's own triangle cursor.
    std::vector<MStlTriangle*> all;
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take())
        all.push_back(t);
    EXPECT_EQ(Walk(root), all);
}

TEST(FeatureTriangles, TheNodeWalkGoesDownThenAcrossThenBackUp)
{
    MStlBase mesh;
    MStlFeature* root = &mesh.GetSurfaceList();
    MStlFeature* a = root->NewFeature();
    MStlFeature* a1 = a->NewFeature();
    MStlFeature* a2 = a->NewFeature();
    MStlFeature* b = root->NewFeature();
    MStlFeature* b1 = b->NewFeature();
    const struct {
        MStlFeature* start;
        std::vector<MStlFeature*> order;
    } cases[] = {{root, {root, a, a1, a2, b, b1}}, {a, {a, a1, a2}}, {a2, {a2}}, {b, {b, b1}}};
    for (const auto& c : cases) {
        MStlFeatureNodeCursor nodes{c.start, c.start, false};
        std::vector<MStlFeature*> order;
        while (!nodes.atEnd) {
            order.push_back(nodes.node);
            NextFeatureNode(nodes);
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(nodes.node, nullptr);
    }
}
