#pragma once
// What the 2D support editor's mouse modes share: the view transformation they carry (model
// units to window pixels and back), the 45-degree snapping, the segment tests that keep
// outlines simple, and the overlay pens and shapes they draw with on a device context.
#include <cstdint>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "platform/win/Geometry.h"
#include "ui/mouse/MouseMode.h"

class CDC;
struct HPEN__;
using HPEN = HPEN__*;
class MSupport;
class MSupportSurface;
namespace CorvanCore {
class IRenderingContext;
}
class SupportPlane;

namespace Edit2D {

using ModelPoint = MMPoint2d<double>;

// The mouse-event flags the modes read.
constexpr UINT kLeftButton = 0x0001;
constexpr UINT kShift = 0x0004;
constexpr UINT kControl = 0x0008;

// The forward transformation of (x, y, 0), each coordinate truncated toward zero (and held
// within the 32-bit range).
POINT ModelToPixel(const MMTransformMatrix& transformation, const ModelPoint& model);
// The inverse transformation of (x, y, 0), unrounded.
ModelPoint PixelToModel(const MMTransformMatrix& transformation, POINT pixel);
// ModelToPixel with the view matrix of the context's view point at paint time; the
// identity without one.
POINT ModelPointToPixel(const CorvanCore::IRenderingContext* context, const ModelPoint& model);

// The point moved onto the nearest 45-degree ray from the anchor, at its distance
// (truncated toward the anchor). The differences count as signed 16-bit values, as the
// window messages carry them.
void SnapTo45Degrees(POINT anchor, POINT& point);
// Whether segment a-b and segment c-d cross: an end point inside the other segment does,
// a shared end point and collinear overlap do not. Exact for every 32-bit coordinate.
bool SegmentsCross(POINT a, POINT b, POINT c, POINT d);
// Whether appending p to the open polyline and closing it would make it cross itself;
// never below 3 points.
bool PolylineExtensionCrosses(const std::vector<POINT>& points, POINT p);
// Whether the closed polygon crosses itself; never below 3 points.
bool PolygonSelfIntersects(const std::vector<POINT>& points);
// The squared distance from p to segment a-b; 3.4028235e38 (the largest float) for a
// segment of no length. `nearerToB` when p is farther from a than from b.
double PointSegmentDistanceSquared(POINT p, POINT a, POINT b, bool& nearerToB);

// The white overlay pen's width: 1000 model units in pixels, rounded half away from zero,
// 0 meaning the device's 1-pixel line, and never wider than `cap` pixels (a far zoom would
// ask for pens of 10^5 pixels).
int OverlayPenWidth(const MMTransformMatrix& transformation, int cap);

// A box in model units, left <= right and top <= bottom.
struct ModelBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The view transformation a 2D mode keeps: the host copies the view's matrix in whenever
// the view changes, so that the mode converts clicks without asking the view.
class MMouse2DTrans {
public:
    void SetTransformation(const MMTransformMatrix& view) { m_transformation = view; }
    const MMTransformMatrix& GetTransformation() const { return m_transformation; }
    POINT ToPixel(const ModelPoint& model) const { return ModelToPixel(m_transformation, model); }
    ModelPoint ToModel(POINT pixel) const { return PixelToModel(m_transformation, pixel); }
    // The corners of the pixel box in model units, in single precision, ordered and each
    // truncated toward zero.
    ModelBox ToModelBox(const RECT& pixels) const;

protected:
    MMTransformMatrix m_transformation;
};

// What the line, cut and selection modes share: a tool kind the host chooses and the
// support whose current surface they edit (null: clicks that would edit do nothing).
class MMouse2DEdit : public MMOUSE, public MMouse2DTrans {
public:
    // Every mouse move reaches the mode, pressed button or not.
    MMouse2DEdit(CWnd* owner, int cursorId) : MMOUSE(owner, cursorId) { SetTrackOnlyWhileDown(false); }
    void SetToolKind(int kind) { m_tool = kind; }
    int GetToolKind() const { return m_tool; }
    void SetSupport(MSupport* support) { m_support = support; }
    // The support being edited as it is now: undo, redo and reloads replace a part's support
    // object, so the one the host gave is only the sign that editing is on, and the live one
    // of the active data set's first part is looked up. Null while editing is off.
    MSupport* EditedSupport() const;
    // Its current surface; null without one.
    MSupportSurface* EditedSurface() const;
    // The cursor resource of a tool kind; 0 for none.
    virtual int ToolCursor(int tool) const
    {
        (void)tool;
        return 0;
    }
    // The tool's own cursor where the language library has it, else the arrow.
    void UpdateCursor(UINT flags, const POINT* point) override;

protected:
    // Never dereferenced: it may be gone (see EditedSupport).
    MSupport* m_support = nullptr;
    int m_tool = 0;
};

// The cursor resource shown, else the arrow.
void ShowToolCursor(int resource);

// The overlay shapes, drawn on the context's device context with the white pen (made,
// selected and freed by each call) unless a pen is given. Nothing without a device context.
void DrawOverlaySegment(const CorvanCore::IRenderingContext* context, POINT from, POINT to);
void DrawOverlayRectangle(const CorvanCore::IRenderingContext* context, POINT a, POINT b);
void DrawSelectionFrame(const CorvanCore::IRenderingContext* context, const RECT& rect);
void DrawOverlayCircle(const CorvanCore::IRenderingContext* context, POINT centre, int16_t radius, HPEN pen = nullptr);
void DrawModelPolyline(const CorvanCore::IRenderingContext* context, const std::vector<ModelPoint>& points);
void DrawPixelOutline(const CorvanCore::IRenderingContext* context, const std::vector<POINT>& points, bool markVertices,
                      bool closed, HPEN pen = nullptr);
// Each line from the pixel of its start to the pixel of its end.
void DrawLineNodes(const CorvanCore::IRenderingContext* context, const std::vector<SupportPlane>& lines);

} // namespace Edit2D
