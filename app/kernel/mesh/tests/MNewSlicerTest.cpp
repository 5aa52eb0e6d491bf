#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "kernel/mesh/queries/MNewSlicer.h"
#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBase.h"

using fixtures::AddCube;

TEST(MNewSlicer, EachShellGivesOneClosedContourOnThePlane)
{
    MStlBase mesh;
    AddCube(mesh, 10, 0, 0, 0);
    AddCube(mesh, 20, 100, 0, -5);
    MNewSlicer slicer;
    slicer.SetMesh(&mesh);
    // 2z - 10 = 0: the plane z = 5, given with a longer normal.
    slicer.SetPlane(0, 0, 2, -10);
    slicer.Slice();
    ASSERT_EQ(slicer.GetContours().contourCount, 2u);
    for (const MSliceContour* c = slicer.GetContours().head; c; c = c->next) {
        EXPECT_TRUE(c->closed);
        EXPECT_EQ(c->pointCount, 8u);
        std::set<std::tuple<const void*, const void*>> edges;
        const MSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = MSliceContour::Next(p)) {
            EXPECT_DOUBLE_EQ(p->data.z, 5.0);
            EXPECT_EQ(p->x, p->data.x);
            EXPECT_LE(p->data.source.below->z, 5);
            EXPECT_GT(p->data.source.above->z, 5);
            edges.insert({p->data.source.below, p->data.source.above});
        }
        EXPECT_EQ(edges.size(), 8u); // every crossed edge once
    }
    // Cutting again replaces the contours. A plane through the first cube's bottom face
    // counts that face as below: the walls still cross, at their lower corners.
    slicer.SetPlane(0, 0, 1, 0);
    slicer.Slice();
    ASSERT_EQ(slicer.GetContours().contourCount, 2u);
    EXPECT_DOUBLE_EQ(slicer.GetContours().head->head->data.z, 0.0);
    slicer.SetPlane(0, 0, 1, -1000);
    slicer.Slice();
    EXPECT_EQ(slicer.GetContours().contourCount, 0u);
}

TEST(MNewSlicer, WithoutMeshTheContoursStay)
{
    MStlBase mesh;
    AddCube(mesh, 10, 0, 0, 0);
    MNewSlicer slicer;
    slicer.SetMesh(&mesh);
    slicer.SetPlane(1, 0, 0, -5);
    slicer.Slice();
    slicer.SetMesh(nullptr);
    slicer.Slice();
    EXPECT_EQ(slicer.GetContours().contourCount, 1u);
}
