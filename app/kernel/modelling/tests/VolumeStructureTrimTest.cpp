// A structure trimmed by the part it belongs to, graphs included, and a mesh cut to a slab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/modelling/structures/VolumeStructureTrim.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"

namespace {

// Starts inverted, so the first point sets both ends; a mesh without triangles leaves it that way.
struct Extent {
    int32_t low[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, high[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
};
// Goes through triangles, so points used only by a graph edge don't widen the extent.
Extent PointsOf(MStlBase& m)
{
    Extent e;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (MStlPoint* p : t->points) {
            const int32_t c[3] = {p->x, p->y, p->z};
            for (int a = 0; a < 3; ++a) {
                e.low[a] = std::min(e.low[a], c[a]);
                e.high[a] = std::max(e.high[a], c[a]);
            }
        }
    });
    return e;
}

TEST(VolumeStructureTrim, StructureByItsPart)
{
    struct Case {
        std::string name;
        int32_t lo, hi; // of the structure box; the part is 0..100
        uint32_t triangles; // 0: some, checked by extent
        int edges;
    };
    const Case cases[] = {
        {"inside", 20, 80, 12, 1},
        {"outside", 200, 300, 0, 0},
        {"across", 50, 150, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase part, structure;
        solid_test::AddBox(part, 0, 0, 0, 100, 100, 100);
        solid_test::AddBox(structure, c.lo, c.lo, c.lo, c.hi, c.hi, c.hi);
        const int32_t mid = (c.lo + c.hi) / 2;
        // One graph edge along x through the middle of the box, from face to face. In the "across"
        // case it runs from (50, 100, 100) to (150, 100, 100) and leaves the part at x = 100.
        structure.GetGraphFeature()->NewGraph()->GetEdges().AddEdge(structure.AddPoint(c.lo, mid, mid),
                                                                     structure.AddPoint(c.hi, mid, mid));
        ASSERT_EQ(TrimMeshByMesh(&structure, &part, false), MrtOperatorBoolean::kDone);
        EXPECT_EQ(modellingtest::GraphEdges(structure), c.edges);
        // The triangle count depends on how the cut faces get triangulated, so the overlap of
        // 50..150 with 0..100 is checked instead.
        if (c.name == "across") {
            const Extent e = PointsOf(structure);
            for (int a = 0; a < 3; ++a) {
                EXPECT_EQ(e.low[a], 50);
                EXPECT_EQ(e.high[a], 100);
            }
            // The shortened graph edge has to end on a mesh point where it leaves the part.
            EXPECT_NE(structure.FindPoint(100, mid, mid), nullptr);
        } else {
            EXPECT_EQ(structure.CountTriangles(), c.triangles);
        }
    }
    MStlBase m;
    // A null structure and a mesh trimmed by itself give the same code.
    EXPECT_EQ(TrimMeshByMesh(nullptr, &m, false), MrtOperatorBoolean::kNoOperands);
    EXPECT_EQ(TrimMeshByMesh(&m, &m, false), MrtOperatorBoolean::kNoOperands);
}

TEST(VolumeStructureTrim, CutToASlab)
{
    MStlBase box;
    solid_test::AddBox(box, 0, 0, 0, 100, 100, 100);
    ASSERT_TRUE(CutMeshToSlab({20, 60, &box}));
    const Extent e = PointsOf(box);
    EXPECT_EQ(e.low[2], 20);
    EXPECT_EQ(e.high[2], 60);
    // The cut has to be closed again at both planes; the volume below relies on a closed mesh.
    EXPECT_EQ(modellingtest::BadEdges(box), 0);
    // The height left is 60 - 20 = 40.
    EXPECT_NEAR(modellingtest::Volume(box), 100.0 * 100 * 40, 1e-6);
    // Low and high equal: nothing of the box has volume there.
    MStlBase flat;
    solid_test::AddBox(flat, 0, 0, 0, 100, 100, 100);
    // The return value is left unchecked; only the missing volume matters here.
    CutMeshToSlab({50, 50, &flat});
    EXPECT_NEAR(modellingtest::Volume(flat), 0.0, 1e-6);
    EXPECT_FALSE(CutMeshToSlab({0, 1, nullptr}));
}

} // namespace
