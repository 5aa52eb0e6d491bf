// Drawings on the view: nothing for a click, one undo step per drawing that keeps the
// corners as dragged and the view it was drawn in; the label follows the pointer pixel for
// pixel.
#include <gtest/gtest.h>

#include "ToolingTestSupport.h"
#include "document/LabelData.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/gdi/Gdi.h"
#include "ui/mouse/tooling/DrawingModes.h"

using Measure::MeasurementKind;
using Measure::RPMeasurement;

namespace drawingtest {

class Drawing : public toolingtest::Scene {
protected:
    void Stroke(int subMode, std::vector<POINT> points)
    {
        MMouseDrawing* mode = Activate<MMouseDrawing>(MMouseDrawing::kIndex);
        ASSERT_NE(mode, nullptr);
        mode->SetSubMode(subMode);
        mouse->OnLButtonDown(MK_LBUTTON, points.front());
        for (size_t k = 1; k < points.size(); ++k)
            mouse->OnMouseMove(MK_LBUTTON, points[k]);
        mouse->OnLButtonUp(0, points.back());
    }
    static std::vector<std::array<int32_t, 2>> Corners(const RPMeasurement& m) { return m.screenPoints; }
};

TEST_F(Drawing, AClickWithoutMovementDrawsNothing)
{
    Stroke(DrawingSubMode::Rectangle, {{40, 40}});
    EXPECT_TRUE(view.Items<RPMeasurement>().empty());
    EXPECT_TRUE(Kinds().empty());
}

TEST_F(Drawing, EachShapeIsOneUndoStepWithItsViewAndPoints)
{
    struct Case {
        int subMode;
        MeasurementKind kind;
        std::vector<POINT> stroke;
        std::vector<std::array<int32_t, 2>> stored;
    };
    // The box is dragged back past its start: the two points stay as they are.
    const Case cases[] = {
        {DrawingSubMode::Rectangle,
         MeasurementKind::DrawingRectangle,
         {{50, 50}, {80, 90}, {20, 10}},
         {{50, 50}, {20, 10}}},
        {DrawingSubMode::Ellipse, MeasurementKind::DrawingEllipse, {{10, 10}, {30, 40}}, {{10, 10}, {30, 40}}},
        {DrawingSubMode::Freehand,
         MeasurementKind::DrawingFreehand,
         {{5, 5}, {6, 7}, {9, 9}},
         {{5, 5}, {6, 7}, {9, 9}}},
    };
    view.GetViewPoint().SetAngles(10, 20, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subMode);
        Stroke(c.subMode, c.stroke);
        const std::vector<RPMeasurement*> drawings = view.Items<RPMeasurement>();
        ASSERT_EQ(drawings.size(), 1u);
        EXPECT_EQ(drawings[0]->kind, c.kind);
        EXPECT_EQ(Corners(*drawings[0]), c.stored);
        ASSERT_TRUE(drawings[0]->viewPoint.has_value());
        double a[3];
        drawings[0]->viewPoint->GetAngles(a[0], a[1], a[2]);
        EXPECT_EQ((std::vector<double>{a[0], a[1], a[2]}), (std::vector<double>{10, 20, 30}));
        EXPECT_EQ(Kinds(), std::vector<int32_t>{MMouseDrawing::kUndoKind});
        ASSERT_TRUE(operations.Undo());
        EXPECT_TRUE(view.Items<RPMeasurement>().empty());
        operations.ClearUndoHistory();
    }
}

// The drawing page's brush reaches the drawing and the stroke shown while it is drawn; a
// width below one pixel draws one pixel wide.
TEST_F(Drawing, NewDrawingsTakeTheDrawingPagesBrush)
{
    mousetest::RecordingOverlay overlay;
    struct Case {
        int32_t size;
        int32_t drawn;
    } cases[] = {{7, 7}, {0, 1}, {-3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        preferences.SetValue(L"Measurements", L"brush_size", c.size);
        preferences.SetValue(L"Measurements", L"brush_color", MColor(0.0f, 0.0f, 1.0f, 1.0f));
        MMouseDrawing* mode = Activate<MMouseDrawing>(MMouseDrawing::kIndex);
        mode->SetSubMode(DrawingSubMode::Freehand);
        mouse->OnLButtonDown(MK_LBUTTON, {10, 10});
        mouse->OnMouseMove(MK_LBUTTON, {20, 30});
        const std::vector<hvn::win::DrawRecord> drawn = overlay.Draw(*mode);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].pen, RGB(0, 0, 255));
        EXPECT_EQ(drawn[0].penWidth, c.drawn);
        mouse->OnLButtonUp(0, {20, 30});
        const std::vector<RPMeasurement*> drawings = view.Items<RPMeasurement>();
        ASSERT_EQ(drawings.size(), 1u);
        EXPECT_EQ(drawings[0]->brushSize, c.drawn);
        EXPECT_EQ(drawings[0]->brushColor, (std::array<float, 3>{0.0f, 0.0f, 1.0f}));
        ASSERT_TRUE(operations.Undo());
        operations.ClearUndoHistory();
    }
}

TEST_F(Drawing, TheStrokeIsShownWhileItIsDrawn)
{
    mousetest::RecordingOverlay overlay;
    MMouseDrawing* mode = Activate<MMouseDrawing>(MMouseDrawing::kIndex);
    struct Case {
        int subMode;
        const char* op;
        int rop2;
        size_t points;
    };
    // Boxes are drawn XOR into the screen, a freehand stroke plainly.
    const Case cases[] = {{DrawingSubMode::Rectangle, "Rectangle", R2_XORPEN, 2},
                          {DrawingSubMode::Ellipse, "Ellipse", R2_XORPEN, 2},
                          {DrawingSubMode::Freehand, "Polyline", R2_COPYPEN, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        mode->SetSubMode(c.subMode);
        mouse->OnLButtonDown(MK_LBUTTON, {10, 10});
        EXPECT_TRUE(overlay.Draw(*mode).empty()) << "one point draws nothing";
        mouse->OnMouseMove(MK_LBUTTON, {20, 30});
        mouse->OnMouseMove(MK_LBUTTON, {40, 50});
        mode->DrawOverlay(&overlay.context);
        const std::vector<hvn::win::DrawRecord> drawn = overlay.Drawn();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].op, c.op);
        EXPECT_EQ(drawn[0].rop2, c.rop2);
        EXPECT_EQ(drawn[0].points.size(), c.points);
        // The chapter's default brush: yellow, 4 pixels.
        EXPECT_EQ(drawn[0].pen, RGB(255, 255, 0));
        EXPECT_EQ(drawn[0].penWidth, 4);
        mouse->OnLButtonUp(0, {40, 50});
    }
}

TEST_F(Drawing, TheLabelMovesByThePointersPixels)
{
    MMouseLabel* mode = Activate<MMouseLabel>(MMouseLabel::kIndex);
    ASSERT_NE(mode, nullptr);
    MLabelData label;
    label.offsetX = 100.5;
    label.offsetY = 20.25;
    mode->SetLabel(&label);
    mouse->OnLButtonDown(MK_LBUTTON, {10, 10});
    mouse->OnMouseMove(MK_LBUTTON, {13, 6});
    mouse->OnMouseMove(MK_LBUTTON, {13, 6});
    mouse->OnMouseMove(MK_LBUTTON, {8, 16});
    mouse->OnLButtonUp(0, {8, 16});
    EXPECT_DOUBLE_EQ(label.offsetX, 98.5);
    EXPECT_DOUBLE_EQ(label.offsetY, 26.25);
    // Without a press the pointer does not drag it.
    mouse->OnMouseMove(0, {50, 50});
    EXPECT_DOUBLE_EQ(label.offsetX, 98.5);
}

} // namespace drawingtest
