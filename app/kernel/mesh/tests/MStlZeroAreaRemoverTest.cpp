#include <gtest/gtest.h>
#include <vector>
#include "MeshFixtures.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MStlZeroAreaRemover.h"

namespace {

std::vector<MStlTriangle*> Triangles(MStlBase& m)
{
    std::vector<MStlTriangle*> v;
    m.ForEachTriangle([&](MStlTriangle* t) { v.push_back(t); });
    return v;
}

// Every edge has exactly one other triangle, running it the other way.
bool IsClosed(MStlBase& m)
{
    for (MStlTriangle* t : Triangles(m))
        for (int k = 0; k < 3; ++k)
            if (!t->GetConsistentNeighbourAcrossEdge(k))
                return false;
    return true;
}

size_t CountZeroArea(MStlBase& m)
{
    size_t n = 0;
    for (MStlTriangle* t : Triangles(m))
        n += MZeroTriangleRemover::HasZeroNormal(t) ? 1 : 0;
    return n;
}

// A closed tetrahedron whose face across edge a-c is cut at the points `inner` on that
// edge, the slit between them and a-c filled with zero-area triangles. Returns the face
// that runs a->c (the one the removal splits).
MStlTriangle* AddSlitTetrahedron(MStlBase& m, const std::vector<int32_t>& inner)
{
    MStlPoint* a = m.AddPoint(0, 0, 0);
    MStlPoint* c = m.AddPoint(60, 0, 0);
    MStlPoint* y = m.AddPoint(30, 40, 0);
    MStlPoint* x = m.AddPoint(30, 20, 50);
    MStlTriangle* acx = m.AddTriangle(a, c, x);
    m.AddTriangle(c, y, x);
    m.AddTriangle(a, x, y);
    std::vector<MStlPoint*> line{a};
    for (int32_t v : inner)
        line.push_back(m.AddPoint(v, 0, 0));
    line.push_back(c);
    // The old face (c, a, y) as a fan of pieces along the line.
    for (size_t i = 0; i + 1 < line.size(); ++i)
        m.AddTriangle(line[i + 1], line[i], y);
    // The slit: (a, b1, c), (b1, b2, c), ...
    for (size_t i = 0; i + 2 < line.size(); ++i)
        m.AddTriangle(line[i], line[i + 1], c);
    return acx;
}

TEST(MZeroTriangleRemover, MeshWithoutZeroAreaIsLeftAlone)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    const std::vector<MStlTriangle*> before = Triangles(m);
    MZeroTriangleRemover remover(&m);
    remover.Run();
    EXPECT_EQ(remover.GetRemovedCount(), 0u);
    EXPECT_EQ(Triangles(m), before);
    EXPECT_FALSE(m.RemoveZeroAreaTriangles(true));
}

TEST(MZeroTriangleRemover, SlitsCloseWithTheNeighbourSplit)
{
    struct Row {
        const char* name;
        std::vector<int32_t> inner;
        uint32_t removed;
    } rows[] = {{"one collinear triangle", {20}, 1}, {"two adjacent", {10, 35}, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MStlBase m;
        AddSlitTetrahedron(m, r.inner);
        ASSERT_TRUE(IsClosed(m));
        const uint32_t count = m.CountTriangles();
        ASSERT_EQ(CountZeroArea(m), r.removed);
        MZeroTriangleRemover remover(&m);
        remover.Run();
        EXPECT_EQ(remover.GetRemovedCount(), r.removed);
        EXPECT_EQ(remover.GetSplitCount(), r.removed);
        EXPECT_EQ(m.CountTriangles(), count);
        EXPECT_EQ(CountZeroArea(m), 0u);
        EXPECT_TRUE(IsClosed(m));
        for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next())
            EXPECT_EQ(p->state, 0);
        for (MStlTriangle* t : Triangles(m))
            EXPECT_EQ(t->attributes[3], 0);
    }
}

TEST(MZeroTriangleRemover, SplitHalvesKeepColourAndMarks)
{
    MStlBase m;
    MStlTriangle* face = AddSlitTetrahedron(m, {20});
    face->SetColor(0x00123456u);
    m.GetMarking().MarkBit(face, 2);
    face->attributes[2] = 0x5A;
    MStlPoint* apex = face->points[2];
    EXPECT_TRUE(m.RemoveZeroAreaTriangles(true));
    int halves = 0;
    for (MStlTriangle* t : Triangles(m)) {
        if (t->CornerOf(apex) < 0)
            continue;
        // the triangles at the apex on the line y = z = 0 are the two halves of the face
        int onLine = 0;
        for (MStlPoint* p : t->points)
            onLine += p->y == 0 && p->z == 0 ? 1 : 0;
        if (onLine != 2)
            continue;
        ++halves;
        EXPECT_EQ(t->GetColorRGB(), 0x123456u);
        EXPECT_EQ(m.GetMarking().GetMarks(t), 4);
        EXPECT_EQ(t->attributes[2], 0x5A);
    }
    EXPECT_EQ(halves, 2);
}

TEST(MZeroTriangleRemover, CoincidentFirstCornersOnlyDropTheTriangle)
{
    // Corners 0 and 1 at the same place: no direction, so nothing is split.
    MStlBase m;
    fixtures::AddGrid(m, 2);
    MStlPoint* a = m.FindPoint(0, 0, 0);
    MStlPoint* twin = m.AddPoint(0, 0, 0, true);
    MStlPoint* b = m.FindPoint(10, 0, 0);
    m.AddTriangle(a, twin, b);
    const uint32_t count = m.CountTriangles();
    MZeroTriangleRemover remover(&m);
    remover.Run();
    EXPECT_EQ(remover.GetRemovedCount(), 1u);
    EXPECT_EQ(remover.GetSplitCount(), 0u);
    EXPECT_EQ(m.CountTriangles(), count - 1);
}

} // namespace
