// Dimension boxes and surface borders, read back from a recording device context and a
// recording back-end.
#include <gtest/gtest.h>

#include "RecordingRenderer.h"
#include "common/MInternalUnits.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/BoxOverlays.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/render/BorderDrawing.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"

using namespace CorvanCore;

namespace {

struct Overlay {
    Overlay() : dc(hvn::win::CreateRecordingDC(300, 300)), cdc(dc)
    {
        view.SetViewportRect(0, 0, 300, 300);
        view.SetViewWindow(-150000, -150000, 150000, 150000);
        view.SetDepthRange(-100000, 100000);
        context.dc = &cdc;
        context.viewPoint = &view;
    }
    ~Overlay() { DeleteDC(dc); }
    HDC dc;
    CDC cdc;
    ViewPoint view;
    FixedRenderingContext context;
};

TEST(BoxOverlays, LabelsInTheUserUnit)
{
    StdBase::MInternalUnits& units = StdBase::MInternalUnits::GetInstance();
    struct Case {
        double factor;
        double size;
        const wchar_t* text;
    };
    const Case cases[] = {{1.0, 254000, L"X: 25.400"}, {25.4, 254000, L"X: 1.0000"}, {1.0, 0, L"X: 0.000"}};
    for (const Case& c : cases) {
        units.SetConversionFactor(c.factor);
        EXPECT_EQ(DimensionLabel(L'X', c.size), c.text);
    }
    units.SetConversionFactor(1.0);
}

TEST(BoxOverlays, DimensionBoxEdgesAndFramedLabels)
{
    Overlay o;
    const IntegerBox box(-50000, 50000, -20000, 20000, 0, 0); // flat in z
    DrawDimensionBox(&o.context, box, MColor(1, 1, 0, 1), true);
    const auto log = hvn::win::RecordedPrimitives(o.dc);
    int thin = 0, wide = 0, rectangles = 0;
    std::vector<std::wstring> texts;
    for (const auto& r : log) {
        if (r.op == "LineTo")
            (r.penWidth == 1 ? thin : wide)++;
        if (r.op == "LineTo" && r.penWidth == 1)
            EXPECT_EQ(r.pen, RGB(64, 64, 0)); // a quarter of the colour
        if (r.op == "Rectangle") {
            ++rectangles;
            EXPECT_EQ(r.brush, RGB(255, 255, 255));
        }
        if (r.op == "TextOut") {
            texts.push_back(r.text);
            EXPECT_EQ(r.fontFace, L"Arial");
            EXPECT_EQ(r.bkMode, TRANSPARENT);
        }
    }
    EXPECT_EQ(thin, 3);
    EXPECT_EQ(wide, 9);
    EXPECT_EQ(rectangles, 3);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"X: 10.000", L"Y: 4.000", L"Z: 0.000"}));
    // The frame reaches 3 pixels past the text on every side.
    for (size_t i = 0; i + 1 < log.size(); ++i)
        if (log[i].op == "Rectangle" && log[i + 1].op == "TextOut")
            EXPECT_EQ(log[i + 1].points[0].x - log[i].points[0].x, 3);
    EXPECT_EQ(GetBkMode(o.dc), OPAQUE);

    // Without labels only the twelve edges.
    hvn::win::ClearRecordedPrimitives(o.dc);
    DrawDimensionBox(&o.context, box, MColor(1, 1, 0, 1), false);
    EXPECT_EQ(hvn::win::RecordedPrimitives(o.dc).size(), 12u);
}

TEST(BoxOverlays, EdgeEndsAreTheOuterTenths)
{
    Overlay o;
    DrawEdgeEnds(&o.context, 0, 0, 100, -15);
    const auto log = hvn::win::RecordedPrimitives(o.dc);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].points[1].x, 10);
    EXPECT_EQ(log[0].points[1].y, -2); // -1.5 rounds away from zero
    EXPECT_EQ(log[1].points[0].x, 90);
    EXPECT_EQ(log[1].points[0].y, -14); // -13.5
}

TEST(BorderDrawing, SegmentsByContourKindAndMarkedColour)
{
    scenetest::RecordingBackEnd backEnd;
    FixedRenderingContext context;
    context.renderer = backEnd.renderer;
    MStlBase mesh;
    // Two separate triangles: two closed bad-edge contours of three segments.
    for (int32_t x : {0, 1000})
        mesh.AddTriangle(mesh.AddPoint(x, 0, 0), mesh.AddPoint(x + 10, 0, 0), mesh.AddPoint(x, 10, 0));
    MStlSurfaceBorder& border = mesh.GetSurfaceBorder(true);
    ASSERT_NE(border.GetFirst(), nullptr);
    ASSERT_NE(border.GetFirst()->next, nullptr);
    border.GetFirst()->SetMarked(true);
    border.GetFirst()->next->SetClosed(false);
    const float colour[4] = {0, 0, 1, 1}, marked[4] = {1, 0, 0, 1};
    DrawSurfaceBorderLines(&context, &border, colour, marked);
    ASSERT_EQ(backEnd.log.batches.size(), 1u);
    const auto& v = backEnd.log.batches[0].vertices;
    ASSERT_EQ(v.size(), 2u * (3 + 2)); // closed: 3, open: 2
    EXPECT_EQ(v[0].colour[0], 255);
    EXPECT_EQ(v[6].colour[2], 255);
    EXPECT_EQ(v[6].colour[0], 0);

    // Thick lines in the overlay pass: one polyline a segment, in the marked colour first.
    Overlay o;
    MMTransformMatrix identity;
    DrawSurfaceBorderThick(&o.context, &border, colour, marked, identity, 3);
    const auto log = hvn::win::RecordedPrimitives(o.dc);
    ASSERT_EQ(log.size(), 2u); // the pen change flushes
    EXPECT_EQ(log[0].counts.size(), 3u);
    EXPECT_EQ(log[0].pen, RGB(255, 0, 0));
    EXPECT_EQ(log[0].penWidth, 3);
    EXPECT_EQ(log[1].counts.size(), 2u);
    EXPECT_EQ(log[1].pen, RGB(0, 0, 255));
}

// Plain borders: an open contour of four points has three segments, a closed one four (the
// last back to the first); renderer lines give the end point first, mesh points their
// own height.
TEST(BorderDrawing, PlainBorderSegmentsOpenAndClosed)
{
    MStlBase mesh;
    MStlPoint* raised = mesh.AddPoint(0, 0, 77);
    struct Case {
        bool closed;
        size_t segments;
    };
    for (const Case& c : {Case{false, 3}, Case{true, 4}}) {
        MStlBorder border;
        MStlBorderContour* contour = border.AddContour();
        contour->closed = c.closed;
        MStlBorderPointData onMesh;
        onMesh.point = raised;
        contour->AddPoint(onMesh, 0, 0);
        for (const auto& [x, y] : {std::pair{100, 0}, {100, 100}, {0, 100}})
            contour->AddPoint(MStlBorderPointData{}, x, y);
        scenetest::RecordingBackEnd backEnd;
        FixedRenderingContext context;
        context.renderer = backEnd.renderer;
        const float colour[4] = {0, 1, 0, 1};
        DrawBorderLines(&context, &border, colour);
        ASSERT_EQ(backEnd.log.batches.size(), 1u) << c.closed;
        const auto& v = backEnd.log.batches[0].vertices;
        ASSERT_EQ(v.size(), 2 * c.segments) << c.closed;
        EXPECT_EQ(v[0].position[0], 100.f); // segment 0 ends at the second point
        EXPECT_EQ(v[1].position[2], 77.f);  // and starts at the mesh point
        EXPECT_EQ(v[0].colour[1], 255);
        if (c.closed) {
            EXPECT_EQ(v[v.size() - 2].position[2], 77.f); // back to the first point
        }

        Overlay o;
        DrawBorderThick(&o.context, &border, colour, MMTransformMatrix(), 2);
        const auto log = hvn::win::RecordedPrimitives(o.dc);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].counts.size(), c.segments) << c.closed;
        EXPECT_EQ(log[0].penWidth, 2);
    }
    // No border, no context: nothing, no crash.
    DrawBorderLines(nullptr, nullptr, nullptr);
}

} // namespace
