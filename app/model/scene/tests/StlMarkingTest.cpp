/*
 * Marks triangles of a cube through one marking and checks that its count, list and border follow
 * each change, and that a second marking of the same mesh keeps marks of its own; a
 * single-triangle mesh then shows the border's highlight cleared along with the marks.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SceneTestSupport.h"
#include "model/scene/parts/StlMarking.h"

using namespace CorvanCore;
using namespace scenetest;

TEST(StlMarking, CountListAndBorderFollowTheMarks)
{
    std::unique_ptr<MStlBase> mesh(Cube());
    StlMarking marking(mesh.get());
    EXPECT_EQ(marking.CountMarkedTriangles(), 0u);
    EXPECT_EQ(marking.GetMarkedBorder()->GetCount(), 0);
    const std::vector<MStlTriangle*> t = Triangles(*mesh);
    // The two triangles of the bottom face, and one of the top.
    marking.Mark(t[0]);
    marking.Mark(t[1]);
    marking.MarkBit(t[3], 5);
    EXPECT_EQ(marking.CountMarkedTriangles(), 3u);
    EXPECT_EQ(marking.GetMarkedTriangle(0), t[0]);
    EXPECT_EQ(marking.GetMarkedTriangle(2), t[3]);
    // The two bottom triangles share an edge and give one outline; the top one touches neither and
    // gives a second, which goes when it is unmarked.
    EXPECT_EQ(marking.GetMarkedBorder()->GetCount(), 2);
    marking.Unmark(t[3]);
    EXPECT_EQ(marking.CountMarkedTriangles(), 2u);
    EXPECT_EQ(marking.GetMarkedBorder()->GetCount(), 1);

    // Another marking of the same mesh sees none of it, and takes a copy on request.
    StlMarking other(mesh.get());
    EXPECT_EQ(other.CountMarkedTriangles(), 0u);
    other.CopyMarksFrom(marking);
    EXPECT_EQ(other.CountMarkedTriangles(), 2u);

    marking.UnmarkAll();
    EXPECT_EQ(marking.CountMarkedTriangles(), 0u);
    EXPECT_EQ(marking.GetChannelCount(), 0);
    // The copy has marks of its own, so clearing the source leaves its two.
    EXPECT_EQ(other.CountMarkedTriangles(), 2u);
}

TEST(StlMarking, UnmarkAllClearsTheEdgeMarksOfTheBorder)
{
    MStlBase mesh;
    mesh.AddTriangle(mesh.AddPoint(0, 0, 0), mesh.AddPoint(10, 0, 0), mesh.AddPoint(0, 10, 0));
    StlMarking marking(&mesh);
    MStlSurfaceBorderBadEdges& border = mesh.GetSurfaceBorder(true);
    ASSERT_EQ(border.GetCount(), 1);
    border.GetFirst()->SetHighlighted(true);
    marking.UnmarkAll();
    EXPECT_FALSE(border.GetFirst()->IsHighlighted());
}
