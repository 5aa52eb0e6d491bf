/*
 * Checks when the marked-triangles fixer extends a marked region over unmarked triangles lying
 * between marked ones. Two flat meshes are built with a gap of known angle and width, the fixer
 * runs with limits just above or below those sizes, and the marks are counted afterwards. Each run
 * goes through Fix, which also checks that the mesh's scratch fields are back at zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/repair/fixes/MStlBaseOperatorMarkedTrianglesFixer.h"

namespace {

uint32_t CountMarked(MStlBase& mesh)
{
    uint32_t n = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) { n += mesh.GetMarking().IsMarked(t) ? 1 : 0; });
    return n;
}

// Success is expected in every case, also when the limits leave the gap open: finding nothing to
// fill is no failure.
void Fix(MStlBase& mesh, double angle, double maxEdgeLength)
{
    MStlBaseOperatorMarkedTrianglesFixer fixer;
    fixer.SetMesh(&mesh);
    fixer.angle = angle;
    fixer.maxEdgeLength = maxEdgeLength;
    EXPECT_TRUE(fixer.Fix());
    // Nothing of the grower stays behind in the mesh's scratch bytes.
    mesh.ForEachTriangle([](MStlTriangle* t) { EXPECT_EQ(t->attributes[3], 0); });
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        EXPECT_EQ(p->state, 0);
}

// A flat disk of 36 wedges of 10 degrees (radius 1000) around the origin, all marked but
// the first wedge: a notch 10 degrees wide with sides of 1000.
struct NotchedDisk {
    MStlBase mesh;
    MStlTriangle* notch = nullptr;
    NotchedDisk()
    {
        MStlPoint* centre = mesh.AddPoint(0, 0, 0);
        std::vector<MStlPoint*> rim;
        for (int i = 0; i < 36; ++i) {
            const double a = i * M_PI / 18;
            // Coordinates are whole numbers, so rim points are rounded: the one at 10 degrees
            // becomes (985, 174).
            rim.push_back(mesh.AddPoint(int32_t(std::lround(1000 * std::cos(a))),
                                        int32_t(std::lround(1000 * std::sin(a))), 0));
        }
        for (int i = 0; i < 36; ++i) {
            // The modulo joins the last wedge to the first rim point, which closes the disk.
            MStlTriangle* t = mesh.AddTriangle(centre, rim[size_t(i)], rim[size_t((i + 1) % 36)]);
            if (i == 0)
                notch = t;
            else
                mesh.GetMarking().Mark(t);
        }
    }
};

TEST(MarkedTrianglesFixer, NotchFillsWhenSharpOrShort)
{
    struct Case {
        const char* what;
        double angle, maxEdgeLength;
        bool filled;
    };
    // The notch opens by 10 degrees and has sides of 1000. An angle of 15 or a length of 1500 is
    // enough alone; 5 and 1 are both too small.
    const Case cases[] = {
        {"sharp: opening below the angle", 15, 1, true},
        {"short: sides within the edge length", 5, 1500, true},
        {"long and wide: neither", 5, 1, false},
    };
    for (const Case& c : cases) {
        NotchedDisk disk;
        Fix(disk.mesh, c.angle, c.maxEdgeLength);
        EXPECT_EQ(disk.mesh.GetMarking().IsMarked(disk.notch), c.filled) << c.what;
        EXPECT_EQ(CountMarked(disk.mesh), c.filled ? 36u : 35u) << c.what;
    }
}

// A grid of 10 x 5 squares of side 10 in z = 0; rows 0-1 and 3-4 marked, row 2 not.
struct TwoStrips {
    MStlBase mesh;
    // The 20 triangles of row 2, which separate two marked strips of 40 each.
    std::vector<MStlTriangle*> gap;
    TwoStrips()
    {
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 10; ++i) {
                const int32_t a[3] = {i * 10, j * 10, 0}, b[3] = {i * 10 + 10, j * 10, 0};
                const int32_t c[3] = {i * 10 + 10, j * 10 + 10, 0}, e[3] = {i * 10, j * 10 + 10, 0};
                for (MStlTriangle* t : {mesh.AddTriangle(a, b, c), mesh.AddTriangle(a, c, e)}) {
                    if (j == 2)
                        gap.push_back(t);
                    else
                        mesh.GetMarking().Mark(t);
                }
            }
    }
};

TEST(MarkedTrianglesFixer, NarrowGapJoinsFacingStrips)
{
    struct Case {
        const char* what;
        double maxEdgeLength;
        uint32_t marked;
    };
    // The gap is 10 wide. A length of 15 bridges it and gives 80 + 20 = 100 marks, while 5 leaves
    // the 80. The angle stays at 5 in both, so the length decides.
    const Case cases[] = {
        {"gap narrower than the length", 15, 100},
        {"gap wider than the length", 5, 80},
    };
    for (const Case& c : cases) {
        TwoStrips strips;
        Fix(strips.mesh, 5, c.maxEdgeLength);
        EXPECT_EQ(CountMarked(strips.mesh), c.marked) << c.what;
    }
}

TEST(MarkedTrianglesFixer, NothingMarkedChangesNothing)
{
    TwoStrips strips;
    strips.mesh.UnmarkAllTriangles();
    // These limits are wider than those that close the gap above, so only the lack of marks can
    // keep it open.
    Fix(strips.mesh, 45, 100);
    EXPECT_EQ(CountMarked(strips.mesh), 0u);
    MStlBaseOperatorMarkedTrianglesFixer noMesh;
    // A fixer without a mesh has nothing to do and reports success.
    EXPECT_TRUE(noMesh.Fix());
}

} // namespace
