/*
 * Walks marked triangles in two ways: a cursor that the caller steps itself, and a container that
 * calls back per triangle. One mesh of thirteen triangles on two surfaces serves both, and the
 * marks left by one stage are the starting state of the next, so the order of the blocks matters.
 */
#include <gtest/gtest.h>
#include <vector>
#include "MeshFixtures.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/mesh/regions/MarkedTriangleCursor.h"

TEST(MarkedTriangleCursor, WalksTheMarkedTrianglesOfEverySurfaceInListOrder)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlSurface* second = mesh.GetSurfaceList().NewSurface();
    MStlTriangle* far = mesh.AddTriangle(mesh.AddPoint(90, 0, 0), mesh.AddPoint(99, 0, 0), mesh.AddPoint(90, 9, 0), second);
    std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
    ASSERT_EQ(all.size(), 13u);
    // `far` is alone on the second surface and comes last, so index 12 in the expected lists shows
    // the walk crossing from one surface to the next.
    ASSERT_EQ(all.back(), far);
    IStlMarkTriangles& marking = mesh.GetMarking();
    for (size_t i : {2, 3, 7, 12})
        marking.Mark(all[i]);
    // Hidden triangles do not count as marked.
    all[7]->attributes[1] = uint8_t(all[7]->attributes[1] & ~STL_TRI_VISIBLE);

    std::vector<MStlTriangle*> seen;
    MarkedTriangleCursor cursor;
    for (cursor.Begin(&mesh); !cursor.AtEnd(); cursor.Next()) {
        EXPECT_EQ(cursor.GetMesh(), &mesh);
        seen.push_back(cursor.Get());
        // The walk has moved on: the triangle it gave may be unmarked.
        marking.Unmark(cursor.Get());
    }
    EXPECT_EQ(seen, (std::vector<MStlTriangle*>{all[2], all[3], all[12]}));

    // The loop unmarked what it visited and triangle 7 is still hidden, so a restarted cursor is
    // at its end at once.
    cursor.Begin(&mesh);
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(cursor.Get(), nullptr);
    cursor.Begin(nullptr);
    EXPECT_TRUE(cursor.AtEnd());

    // The marked-triangles container visits the same triangles and stops when told.
    marking.Mark(all[0]);
    marking.Mark(all[12]);
    std::vector<MStlTriangle*> visited;
    MStlMarkedTrianglesContainer(&mesh).ForEachTriangle([&](MStlTriangle* t) { return visited.push_back(t), true; });
    EXPECT_EQ(visited, (std::vector<MStlTriangle*>{all[0], all[12]}));
    visited.clear();
    // False from the callback ends the walk, so all[12] is not reached.
    MStlMarkedTrianglesContainer(&mesh).ForEachTriangle([&](MStlTriangle* t) { return visited.push_back(t), false; });
    EXPECT_EQ(visited, (std::vector<MStlTriangle*>{all[0]}));
}
