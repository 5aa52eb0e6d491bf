// Filled and 3D slice layers: triangulated once per layer, drawn only at requested heights,
// through a recording back-end in place of the 3D view's.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/tests/RecordingRenderer.h"
#include "slicing/layers/M2DSlice.h"
#include "ui/sliceviewer/SliceRepresentations.h"

namespace {

using namespace SliceViewer;

// Triangulates small hand-made layers and checks the triangles directly, then as they reach a
// recording renderer. TriangulateContours turns a layer's contours into a flat mesh, from which
// BuildSliceSlab makes a closed slab and TriangulateSliceFlat makes plain triangles. SolidSlices
// and Slices3D are the drawing side: a layer has to be prepared before Draw can show it, and Draw
// picks layers by their own heights. The fixture counts what was drawn from the back-end's log,
// which tests clear between draws.
void AddRing(M2DSlice& slice, std::initializer_list<std::pair<int32_t, int32_t>> points, bool closed = true)
{
    M2DSliceContoursAccess contours = slice.EditContours();
    M2DSliceContour* c = contours->AddContour();
    for (const auto& [x, y] : points)
        c->AddPoint(x, y);
    c->closed = closed;
}

// Half the absolute cross product of two edges in x and y. The winding doesn't matter and z is
// ignored, so an upright wall would count as 0. Half of the 1000 square gives 500000.
double Area(const SlabTriangle& t)
{
    const double* a = t.points[0];
    const double* b = t.points[1];
    const double* c = t.points[2];
    return std::abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
}

TEST(SliceRepresentations, SquareSlabHasFacesAndWallsWithItsTopOneBelowTheNextLayer)
{
    M2DSlice slice{M2DSliceZRange(500)};
    AddRing(slice, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    const FlatLayerMesh mesh = TriangulateContours(slice.GetContours().GetLayer());
    ASSERT_EQ(mesh.FaceCount(), 2u);

    const std::vector<SlabTriangle> slab = BuildSliceSlab(mesh, 500, 100);
    // Two face triangles at the bottom and two at the top, then two for each of the four sides: 4
    // + 8 = 12.
    ASSERT_EQ(slab.size(), 12u);
    double bottom = 0, top = 0;
    // Faces come first, alternating bottom and top. The top is at 500 + 100 - 1 = 599, so it never
    // shares a plane with a layer starting at 600.
    for (size_t k = 0; k < 4; ++k) {
        const double z = slab[k].points[0][2];
        EXPECT_EQ(z, k % 2 ? 599 : 500) << k;
        (k % 2 ? top : bottom) += Area(slab[k]);
    }
    EXPECT_DOUBLE_EQ(bottom, 1e6);
    EXPECT_DOUBLE_EQ(top, 1e6);
    // Every wall triangle must reach both planes; one lying flat in either plane would fail here.
    for (size_t k = 4; k < 12; ++k) {
        double zMin = 1e9, zMax = -1e9;
        for (const auto& p : slab[k].points) {
            zMin = std::min(zMin, p[2]);
            zMax = std::max(zMax, p[2]);
        }
        EXPECT_EQ(zMin, 500) << k;
        EXPECT_EQ(zMax, 599) << k;
    }
}

TEST(SliceRepresentations, HolesAndEitherOrientationFillTheRightArea)
{
    // Outline counter-clockwise, hole clockwise, then both the other way round.
    for (bool reversed : {false, true}) {
        M2DSlice slice{M2DSliceZRange(0)};
        if (!reversed) {
            AddRing(slice, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
            AddRing(slice, {{300, 300}, {300, 700}, {700, 700}, {700, 300}});
        } else {
            AddRing(slice, {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
            AddRing(slice, {{300, 300}, {700, 300}, {700, 700}, {300, 700}});
        }
        // Areas add up without sign, so a filled hole can't cancel out. The hole is 400 by 400,
        // which leaves 1000000 - 160000 = 840000.
        double area = 0;
        for (const SlabTriangle& t : TriangulateSliceFlat(TriangulateContours(slice.GetContours().GetLayer())))
            area += Area(t);
        EXPECT_DOUBLE_EQ(area, 1e6 - 0.16e6) << reversed;
    }
    // An open contour gives all its points but the last.
    M2DSlice open{M2DSliceZRange(0)};
    // The last point repeats the first, so the three remaining points are still the whole
    // triangle.
    AddRing(open, {{0, 0}, {100, 0}, {100, 100}, {0, 0}}, false);
    EXPECT_EQ(TriangulateContours(open.GetContours().GetLayer()).points.size(), 3u);
}

class DrawnSlices : public ::testing::Test {
protected:
    DrawnSlices()
    {
        context.renderer = backEnd.renderer;
        AddRing(square, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    }
    size_t Triangles() const
    {
        size_t n = 0;
        // Batches of other kinds count as 0. The sum runs over everything logged since the last
        // clear.
        for (const scenetest::Batch& b : backEnd.log.batches)
            n += b.kind == 't' ? b.vertices.size() / 3 : 0;
        return n;
    }

    // Declared before the context that refers to its renderer, so it is built first and destroyed
    // last.
    scenetest::RecordingBackEnd backEnd;
    CorvanCore::FixedRenderingContext context;
    M2DSlice square{M2DSliceZRange(500)};
    M2DSlice empty{M2DSliceZRange(600)};
};

TEST_F(DrawnSlices, SolidLayersArePreparedOnceAndDrawnFromBothSidesAtTheirPlacedHeight)
{
    SolidSlices solid;
    solid.Prepare(square);
    const FlatLayerMesh* first = solid.Find(&square);
    solid.Prepare(square);
    // A layer without contours gets an entry too, with no faces. Adding it must not move the
    // square's mesh, whose address is compared below.
    solid.Prepare(empty);
    EXPECT_EQ(solid.Size(), 2u);
    EXPECT_EQ(solid.Find(&square), first) << "an entry is never made again";
    EXPECT_EQ(solid.Find(&empty)->FaceCount(), 0u);

    // 700 was never prepared and 600 holds the empty layer; both must be passed over without
    // drawing.
    solid.Draw(context, {700, 600}, MColor(1, 0, 0, 1), 99);
    EXPECT_EQ(Triangles(), 0u) << "the heights drawn hold no face";
    backEnd.log.Clear();

    // Layers are chosen by their own height, 500, and the offset 99 is added only for drawing,
    // which gives 599.
    solid.Draw(context, {500}, MColor(1, 0, 0, 1), 99);
    ASSERT_EQ(Triangles(), 4u);
    const std::vector<scenetest::Vertex>& v = backEnd.log.batches.back().vertices;
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].position[2], 599.f);
        // i / 3 is the triangle's number: vertices 0 to 2 face down, 3 to 5 face up, and so on in
        // turn.
        EXPECT_EQ(v[i].normal[2], (i / 3) % 2 ? 1.f : -1.f) << i;
    }
    // Each face twice, the second time wound the other way.
    EXPECT_EQ(v[1].position[0], v[5].position[0]);
    // The second corner of the first triangle is the third of its copy, which is what reverses the
    // winding.
    EXPECT_EQ(v[1].position[1], v[5].position[1]);
    EXPECT_EQ(backEnd.renderer->frontMaterial.diffuse.r, 1.f);
    EXPECT_FALSE(backEnd.renderer->lighting);
}

TEST_F(DrawnSlices, SlabsDrawOnlyRequestedHeightsWithTheirOwnHeightsAndUnitNormals)
{
    // Takes the layer thickness, since the slab's height is part of its geometry.
    Slices3D slabs(100);
    slabs.Prepare(square);
    slabs.Prepare(empty);
    slabs.Draw(context, {600}, MColor(0, 1, 0, 1), 99);
    EXPECT_EQ(Triangles(), 0u);
    backEnd.log.Clear();

    slabs.Draw(context, {500, 600}, MColor(0, 1, 0, 1), 99);
    ASSERT_EQ(Triangles(), 12u);
    for (const scenetest::Vertex& v : backEnd.log.batches.back().vertices) {
        // The offset 99 passed to Draw must not move slabs: adding it would give 599 and 698
        // instead of 500 and 599.
        EXPECT_TRUE(v.position[2] == 500.f || v.position[2] == 599.f) << v.position[2];
        const float length = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
        EXPECT_NEAR(length, 1.f, 1e-5f);
    }
}

} // namespace
