// The cut tool's preview: the curtain swept from the drawn line through the selection's
// depth, the traces the swept line leaves on a part's triangles (inner end points and edge
// crossings, on the triangle's plane), show and hide with the camera given back, and what
// a paint draws of it.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../model/scene/render/tests/RecordingRenderer.h"
#include "ViewTestSupport.h"
#include "model/scene/database/ViewPoint.h"
#include "ui/view/CutPreview.h"
#include "ui/view/FrameDrawing.h"

namespace {

using P = CutPreview::LinePoint;
using V3 = MMPoint3d<double>;

// A data set whose camera is turned off every axis, so that view and model coordinates
// differ; parts are built from their corners in view coordinates.
struct CutScene {
    viewtest::ViewRig rig;
    CorvanCore::Database& database = *rig.app.GetDatabase();
    CorvanCore::DataSet* set = database.GetActiveDataSet();

    CutScene() { set->GetViewPoint().SetStandardView(7); }
    const MMTransformMatrix& Rotation() const { return set->GetViewPoint().GetRotationMatrix(); }
    int32_t Model(const V3& view, int axis) const
    {
        V3 m;
        Rotation().InverseTransform(m, view, false);
        return int32_t(std::lround(axis == 0 ? m.x : axis == 1 ? m.y : m.z));
    }
    V3 View(int32_t x, int32_t y, int32_t z) const
    {
        V3 v;
        Rotation().Transform(v, V3(x, y, z), false);
        return v;
    }
    CorvanCore::Part* AddPart(const std::vector<std::array<V3, 3>>& triangles, bool selected = true)
    {
        auto* mesh = new MStlBase();
        for (const auto& t : triangles) {
            int32_t c[3][3];
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                    c[k][a] = Model(t[k], a);
            mesh->AddTriangle(c[0], c[1], c[2]);
        }
        auto* part = new CorvanCore::Part(mesh);
        part->SetSelected(selected);
        database.MoveItemToDataSet(set, part, false);
        return part;
    }
    // The pieces of the first trace, each as its points in view coordinates.
    std::vector<std::vector<V3>> Pieces(const CutPreview& preview) const
    {
        std::vector<std::vector<V3>> pieces;
        if (preview.GetTraces().empty())
            return pieces;
        for (const MStlBorderContour* c = preview.GetTraces()[0]->head; c; c = c->next) {
            pieces.emplace_back();
            const MStlBorderPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
                pieces.back().push_back(View(p->data.point->x, p->data.point->y, p->data.point->z));
        }
        return pieces;
    }
};

// The view-coordinate triangle the trace cases cut: a slope whose depth is
// z = 5000 + x / 2 + y.
const std::array<V3, 3> kSlope{V3(0, 0, 5000), V3(20000, 0, 15000), V3(0, 20000, 25000)};
double SlopeDepth(double x, double y)
{
    return 5000 + x / 2 + y;
}

TEST(CutPreviewTrace, InnerEndPointsAndEdgeCrossingsOnTheTrianglesPlane)
{
    struct Case {
        const char* name;
        P a, b;
        std::vector<P> expected; // the first piece's points in order; none: no piece
    };
    const Case cases[] = {
        {"inside", {2000, 3000}, {6000, 5000}, {{2000, 3000}, {6000, 5000}}},
        {"crossing", {-4000, 4000}, {30000, 4000}, {{16000, 4000}, {0, 4000}}},
        {"one end inside", {4000, 4000}, {30000, 4000}, {{4000, 4000}, {16000, 4000}}},
        // An end on an edge is no inner point: it comes as that edge's crossing.
        {"end on an edge", {0, 4000}, {6000, 4000}, {{6000, 4000}, {0, 4000}}},
        {"outside", {30000, 30000}, {40000, 30000}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutScene scene;
        scene.AddPart({kSlope});
        CutPreview preview;
        ASSERT_TRUE(preview.Show(true, {c.a, c.b}, scene.set));
        ASSERT_EQ(preview.GetTraces().size(), 1u);
        const auto pieces = scene.Pieces(preview);
        // The line is a closed polygon: its one segment is walked there and back.
        ASSERT_EQ(pieces.size(), c.expected.empty() ? 0u : 2u);
        if (c.expected.empty())
            continue;
        ASSERT_EQ(pieces[0].size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const V3& got = pieces[0][i];
            EXPECT_NEAR(got.x, c.expected[i].x, 2) << i;
            EXPECT_NEAR(got.y, c.expected[i].y, 2) << i;
            EXPECT_NEAR(got.z, SlopeDepth(got.x, got.y), 2) << i;
        }
        // The way back finds the same points.
        ASSERT_EQ(pieces[1].size(), pieces[0].size());
        for (const V3& p : pieces[1])
            EXPECT_TRUE(std::any_of(pieces[0].begin(), pieces[0].end(), [&](const V3& q) {
                return std::abs(p.x - q.x) < 1e-6 && std::abs(p.y - q.y) < 1e-6;
            }));
    }
}

// A polyline across a strip of many triangles: every triangle it crosses gives exactly one
// piece per segment, whichever way the tree groups them.
TEST(CutPreviewTrace, EveryCrossedTriangleOfAStripOnce)
{
    CutScene scene;
    std::vector<std::array<V3, 3>> strip;
    constexpr int kCells = 200;
    for (int i = 0; i < kCells; ++i) {
        const double x0 = i * 1000.0, x1 = x0 + 1000;
        strip.push_back({V3(x0, 0, 0), V3(x1, 0, 0), V3(x1, 1000, 0)});
        strip.push_back({V3(x0, 0, 0), V3(x1, 1000, 0), V3(x0, 1000, 0)});
    }
    scene.AddPart(strip);
    CutPreview preview;
    // Along the strip at mid height: every triangle has two crossings (the ones at the ends
    // an inner end point and one crossing), once each way.
    ASSERT_TRUE(preview.Show(true, {{100, 500}, {199900, 500}}, scene.set));
    const auto pieces = scene.Pieces(preview);
    EXPECT_EQ(pieces.size(), size_t(2 * 2 * kCells));
    for (const auto& piece : pieces)
        ASSERT_EQ(piece.size(), 2u);
}

TEST(CutPreviewCurtain, AStraightCutIsItsQuadBothWaysThroughTheSelectionsDepth)
{
    CutScene scene;
    // Depth 5000 to 25000 in view coordinates; the deselected part lies deeper.
    scene.AddPart({kSlope});
    scene.AddPart({{V3(0, 0, 90000), V3(1000, 0, 90000), V3(0, 1000, 90000)}}, false);
    CutPreview preview;
    ASSERT_TRUE(preview.Show(false, {{-1000, 2000}, {3000, 2000}}, scene.set));
    const MStlBase& mesh = preview.GetMesh();
    EXPECT_EQ(mesh.CountTriangles(), 4u);
    double zLow = 1e300, zHigh = -1e300, xLow = 1e300, xHigh = -1e300;
    const_cast<MStlBase&>(mesh).ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k) {
            const V3 v = scene.View(t->points[k]->x, t->points[k]->y, t->points[k]->z);
            zLow = std::min(zLow, v.z), zHigh = std::max(zHigh, v.z);
            xLow = std::min(xLow, v.x), xHigh = std::max(xHigh, v.x);
            EXPECT_NEAR(v.y, 2000, 2);
        }
    });
    EXPECT_NEAR(zLow, 5000 - CutPreview::kDepthMargin, 3);
    EXPECT_NEAR(zHigh, 25000 + CutPreview::kDepthMargin, 3);
    EXPECT_NEAR(xLow, -1000, 2);
    EXPECT_NEAR(xHigh, 3000, 2);
}

// A line drawn before the camera turned is swept along the direction it was drawn in: here
// the scene's own z, whatever the camera shows now.
TEST(CutPreviewCurtain, ALineOfAnotherPlaneIsSweptAlongThatPlanesDepth)
{
    CutScene scene;
    scene.AddPart({kSlope});
    CutPreview preview;
    const MMTransformMatrix scenePlane;
    ASSERT_TRUE(preview.Show(false, {{-1000, 2000}, {3000, 2000}}, scene.set, scenePlane));
    MStlBase& mesh = const_cast<MStlBase&>(preview.GetMesh());
    EXPECT_EQ(mesh.CountTriangles(), 4u);
    const double zLow = mesh.GetBoundingBoxMinZ(), zHigh = mesh.GetBoundingBoxMaxZ();
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t->points[k]->y, 2000);
            EXPECT_TRUE(t->points[k]->x == -1000 || t->points[k]->x == 3000) << t->points[k]->x;
        }
    });
    EXPECT_LT(zLow, zHigh);
    preview.Hide(scene.set);
}

TEST(CutPreviewState, ShowAndHideOnceEachAndTheCameraComesBack)
{
    CutScene scene;
    scene.AddPart({kSlope});
    CutPreview preview;
    EXPECT_FALSE(preview.Show(false, {{0, 0}}, scene.set));
    EXPECT_FALSE(preview.Hide(scene.set));
    const CorvanCore::ViewPoint before = scene.set->GetViewPoint();
    ASSERT_TRUE(preview.Show(true, {{0, 0}, {5000, 5000}}, scene.set));
    EXPECT_FALSE(preview.Show(false, {{0, 0}, {5000, 5000}}, scene.set));
    EXPECT_TRUE(preview.IsTraceMode());
    scene.set->GetViewPoint().SetStandardView(1);
    ASSERT_TRUE(preview.Hide(scene.set));
    EXPECT_FALSE(preview.Hide(scene.set));
    EXPECT_FALSE(preview.IsActive());
    EXPECT_TRUE(preview.GetTraces().empty());
    EXPECT_EQ(preview.GetMesh().CountPoints(), 0);
    const MMTransformMatrix& r = scene.set->GetViewPoint().GetRotationMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(r.matrix[i], before.GetRotationMatrix().matrix[i]) << i;
    // A selection without parts traces nothing, and its curtain keeps the margin.
    CorvanCore::DataSetQuery<CorvanCore::Part> parts(scene.set);
    for (CorvanCore::Part* part : parts)
        part->SetSelected(false);
    ASSERT_TRUE(preview.Show(true, {{0, 0}, {5000, 5000}}, scene.set));
    EXPECT_TRUE(preview.GetTraces().empty());
    preview.Hide(scene.set);
    ASSERT_TRUE(preview.Show(false, {{0, 0}, {5000, 5000}}, scene.set));
    EXPECT_EQ(preview.GetMesh().CountTriangles(), 4u);
}

// What a 3D pass draws of the preview: the curtain's faces and outline, the traces of parts
// still selected only.
TEST(CutPreviewDrawing, CurtainFacesAndOutlineTracesOfSelectedPartsOnly)
{
    CutScene scene;
    scenetest::RecordingBackEnd backEnd;
    CutPreview preview;
    CCorvanView::FrameLayers().cutPreview = &preview;
    struct Reset {
        ~Reset() { CCorvanView::FrameLayers() = ViewFrameLayers(); }
    } reset;
    const auto batches = [&](char kind) {
        backEnd.log.Clear();
        RenderingContext context(backEnd.renderer, nullptr, &scene.set->GetViewPoint());
        scene.rig.view->Draw3DPass(context);
        size_t vertices = 0;
        for (const scenetest::Batch& b : backEnd.log.batches)
            if (b.kind == kind)
                vertices += b.vertices.size();
        return vertices;
    };
    // The first frame sets the camera up; the part is built in the view it leaves.
    batches('t');
    CorvanCore::Part* part = scene.AddPart({kSlope});
    const size_t plainTriangles = batches('t'), plainLines = batches('l');
    ASSERT_TRUE(preview.Show(false, {{-1000, 2000}, {3000, 2000}}, scene.set));
    EXPECT_EQ(batches('t'), plainTriangles + 12);
    EXPECT_GT(batches('l'), plainLines);
    EXPECT_TRUE(backEnd.renderer->twoSided);
    preview.Hide(scene.set);
    EXPECT_EQ(batches('t'), plainTriangles);

    // A paint may have moved the camera's centre: the line goes through the part as it is
    // seen now.
    const MStlTriangle* t = nullptr;
    part->GetStl()->ForEachTriangle([&](MStlTriangle* each) { t = each; });
    V3 centre(0, 0, 0);
    for (int k = 0; k < 3; ++k)
        centre = centre + scene.View(t->points[k]->x, t->points[k]->y, t->points[k]->z) * (1.0 / 3);
    ASSERT_TRUE(preview.Show(true, {{centre.x - 1000, centre.y}, {centre.x + 1000, centre.y}}, scene.set));
    // The traces are screen lines two pixels wide: triangles.
    EXPECT_GT(batches('t'), plainTriangles);
    part->SetSelected(false);
    EXPECT_EQ(batches('t'), plainTriangles);
    EXPECT_EQ(preview.GetTracedParts().size(), 1u);
}

} // namespace
