/*
 * Lets a test run drawing code without a screen and then inspect what was drawn. The test sets the
 * public fields of TestParameters, gives the drawing code a RecordingOverlay and the context of a
 * RecordingPass, and afterwards reads the overlay's calls, whole or filtered by operation name.
 * The two recorders are separate: overlay shapes land in calls, while drawing through the CDC goes
 * to the device context. The context points into its pass, so the pass must outlive every use of
 * it.
 */
#pragma once
// What the drawing-object tests draw with: parameters of fixed sizes, a view system that
// maps model units one to one onto pixels, an overlay renderer that logs each call, and a
// drawing pass on a recording device context.
#include <string>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/parameters/ParameterSets.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/gdi/Gdi.h"
#include "render/overlay/Render2D.h"

namespace drawingtest {

class TestParameters : public Measure::RPParametersMeasurementDistance {
public:
    int32_t style = 1;
    bool aligned = false;
    bool scaled = false;
    float unit = 1.0f;

    int32_t GetArrowStyle() const override { return style; }
    bool IsTextAligned() const override { return aligned; }
    bool IsTextScaledWithView() const override { return scaled; }
    float GetUnitFactor() const override { return unit; }
    double GetArrowWidth() const override { return 4.0; }
    double GetArrowHeight() const override { return 10.0; }
    int32_t GetHandleRadius() const override { return 3; }
    // Returns this same object, not a copy: a field changed after cloning shows through the clone
    // too, and deleting the clone would delete the original.
    Measure::IParametersAnnotation* Clone() const override { return const_cast<TestParameters*>(this); }
};

// The factor is the same on all three axes, so angles keep and lengths grow: with 2, the point (1,
// 2, 3) goes to (2, 4, 6).
inline MMTransformMatrix ScaledView(double scale)
{
    MMTransformMatrix m;
    m.SetIdentity();
    m.SetScale(scale, scale, scale);
    return m;
}

struct OverlayCall {
    std::string op;
    // Shapes given by a box keep two corners here, so a rectangle from (10, 20) to (30, 40) logs
    // two points, not four.
    std::vector<POINT> points;
    std::wstring text;
    IVRender2D::DrawAttributes attributes;
};

class RecordingOverlay : public IVRender2D {
public:
    std::vector<OverlayCall> calls;

    // Matches the name exactly and keeps the call order; an operation that was not called gives an
    // empty vector.
    std::vector<OverlayCall> Of(const std::string& op) const
    {
        std::vector<OverlayCall> out;
        for (const OverlayCall& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }

    // These three leave no entry, so a test can count calls without allowing for the bracketing of
    // a pass.
    void Begin() override {}
    void End() override {}
    void Flush() override {}
    void SetPixel(int x, int y) override { Log("SetPixel", {{x, y}}); }
    void Line(int x1, int y1, int x2, int y2) override { Log("Line", {{x1, y1}, {x2, y2}}); }
    void Polyline(const POINT* p, int n) override { Log("Polyline", std::vector<POINT>(p, p + n)); }
    void Rectangle(int l, int t, int r, int b) override { Log("Rectangle", {{l, t}, {r, b}}); }
    void Triangle(const POINT& a, const POINT& b, const POINT& c) override { Log("Triangle", {a, b, c}); }
    void Quad(const POINT& a, const POINT& b, const POINT& c, const POINT& d) override { Log("Quad", {a, b, c, d}); }
    void Polygon(const POINT* p, int n) override { Log("Polygon", std::vector<POINT>(p, p + n)); }
    void Ellipse(int l, int t, int r, int b) override { Log("Ellipse", {{l, t}, {r, b}}); }
    // The corner sizes are dropped, as are the last four numbers of Pie, Arc and Chord; a test
    // cannot check them from the log.
    void RoundRect(int l, int t, int r, int b, int, int) override { Log("RoundRect", {{l, t}, {r, b}}); }
    void Bezier(const POINT p[4]) override { Log("Bezier", std::vector<POINT>(p, p + 4)); }
    void PolyBezier(const POINT* p, int n) override { Log("PolyBezier", std::vector<POINT>(p, p + n)); }
    void Pie(int l, int t, int r, int b, int, int, int, int) override { Log("Pie", {{l, t}, {r, b}}); }
    void Arc(int l, int t, int r, int b, int, int, int, int) override { Log("Arc", {{l, t}, {r, b}}); }
    void Chord(int l, int t, int r, int b, int, int, int, int) override { Log("Chord", {{l, t}, {r, b}}); }
    void DrawImage(const uint32_t*, int x, int y, int, int) override { Log("DrawImage", {{x, y}}); }
    void DrawText(const wchar_t* text, int x, int y) override
    {
        Log("DrawText", {{x, y}});
        // Must follow Log, which has just appended the entry that receives the text.
        calls.back().text = text;
    }
    void StaticText(StaticTextObject&, int x, int y) override { Log("StaticText", {{x, y}}); }
    void StaticPolyLine(StaticPolyLineObject&, int x, int y) override { Log("StaticPolyLine", {{x, y}}); }
    void StaticPolygon(StaticPolygonObject&, int x, int y) override { Log("StaticPolygon", {{x, y}}); }

private:
    void Log(const char* op, std::vector<POINT> points)
    {
        // Copies the attributes in force at this call, so changing them for the next shape leaves
        // earlier entries as they were.
        calls.push_back(OverlayCall{op, std::move(points), {}, m_attributes});
    }
};

// The overlay pass of a 400 by 400 pixel view of the square -200 … 200, drawing on a
// device context that records what it is asked to draw.
struct RecordingPass {
    explicit RecordingPass(double depth = 1000) : dc(hvn::win::CreateRecordingDC(400, 400)), cdc(dc)
    {
        view.SetViewportRect(0, 0, 400, 400);
        view.SetViewWindow(-200, -200, 200, 200);
        view.SetDepthRange(-depth, depth);
        context.dc = &cdc;
        context.viewPoint = &view;
    }
    ~RecordingPass() { DeleteDC(dc); }
    // A copy would hold the same DC and delete it a second time, and its context would still point
    // at the cdc and view of the source.
    RecordingPass(const RecordingPass&) = delete;
    RecordingPass& operator=(const RecordingPass&) = delete;

    // Stays declared before cdc, because members are initialised in declaration order and cdc is
    // built from this handle.
    HDC dc;
    CDC cdc;
    CorvanCore::ViewPoint view;
    CorvanCore::FixedRenderingContext context;
};

} // namespace drawingtest
