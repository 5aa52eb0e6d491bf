/*
 * Converts between model units and window pixels for the 2D edit modes, tests pixel outlines for
 * self-crossing and draws the overlay shapes with GDI. Clicks are converted with the matrix a mode
 * carries, whereas shapes given in model units are projected with the context's own view matrix at
 * paint time. Shapes drawn with a pen hold it in a scope object, which puts the previous pen and
 * brush back when the function ends. The edited support and surface are looked up anew on each
 * call, so callers should not keep the pointers across an undo or reload.
 */
#include "support/editing/edit2d/Edit2DTools.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kernel/geometry/predicates/SegmentCrossing.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/SupportServices.h"
#include "ui/mouse/construct/ConstructOverlay.h"

namespace Edit2D {

namespace {

HDC Edit2DContextDC(const CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    return dc ? dc->GetSafeHdc() : nullptr;
}

// The white pen of the context's scale, capped at the larger side of its viewport.
HPEN Edit2DWhitePen(const CorvanCore::IRenderingContext* context)
{
    // The context is used without a null test, so callers must first have obtained a device
    // context from it. Without a view point the matrix stays the identity and the cap 1, which
    // brings the width of 1000 down to 1.
    MMTransformMatrix view;
    int cap = 1;
    if (CorvanCore::ViewPoint* viewPoint = context->GetViewPoint()) {
        viewPoint->GetViewMatrix(view);
        int32_t viewport[4] = {0, 0, 0, 0};
        viewPoint->GetViewportRect(viewport);
        cap = std::max({1, int(viewport[2]), int(viewport[3])});
    }
    return CreatePen(PS_SOLID, OverlayPenWidth(view, cap), RGB(255, 255, 255));
}

// A pen selected with the hollow brush for the scope of one shape.
class Edit2DPenScope {
public:
    // m_pen is set only when the scope makes the white pen itself; a pen passed in still belongs
    // to the caller and is not deleted.
    Edit2DPenScope(const CorvanCore::IRenderingContext* context, HPEN pen)
        : m_dc(Edit2DContextDC(context)), m_pen(pen ? nullptr : (m_dc ? Edit2DWhitePen(context) : nullptr))
    {
        if (!m_dc)
            return;
        m_oldPen = SelectObject(m_dc, pen ? pen : m_pen);
        // The hollow brush keeps rectangles, ellipses and polygons from filling over the scene
        // beneath.
        m_oldBrush = SelectObject(m_dc, GetStockObject(HOLLOW_BRUSH));
    }
    ~Edit2DPenScope()
    {
        if (!m_dc)
            return;
        // The old objects go back first, because GDI does not properly delete a pen that is still
        // selected into a device context.
        SelectObject(m_dc, m_oldBrush);
        SelectObject(m_dc, m_oldPen);
        if (m_pen)
            DeleteObject(m_pen);
    }
    // A copy would restore the old objects and delete the pen a second time.
    Edit2DPenScope(const Edit2DPenScope&) = delete;
    Edit2DPenScope& operator=(const Edit2DPenScope&) = delete;
    HDC dc() const { return m_dc; }

private:
    // Must stay declared before m_pen: members are initialised in this order, and the initialiser
    // of m_pen reads m_dc.
    HDC m_dc;
    HPEN m_pen;
    HGDIOBJ m_oldPen = nullptr;
    HGDIOBJ m_oldBrush = nullptr;
};

} // namespace

MSupport* MMouse2DEdit::EditedSupport() const
{
    return m_support ? SupportGeneration::GetPartSupport(SupportGeneration::GetFirstPart()) : nullptr;
}

void ShowToolCursor(int resource)
{
    if (!ConstructOverlay::ShowCursor(resource))
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void MMouse2DEdit::UpdateCursor(UINT, const POINT*)
{
    ShowToolCursor(ToolCursor(m_tool));
}

MSupportSurface* MMouse2DEdit::EditedSurface() const
{
    MSupport* support = EditedSupport();
    return support ? support->currentSurface : nullptr;
}

ModelBox MMouse2DTrans::ToModelBox(const RECT& pixels) const
{
    const ModelPoint a = ToModel(POINT{pixels.left, pixels.top});
    const ModelPoint b = ToModel(POINT{pixels.right, pixels.bottom});
    // The corners can change order on the way, as the left pixel has the larger x when m00 is
    // negative; min and max put them right. Single precision holds whole units exactly only up to
    // 16777216.
    const float ax = float(a.x), ay = float(a.y), bx = float(b.x), by = float(b.y);
    return ModelBox{SupportTruncate(std::min(ax, bx)), SupportTruncate(std::min(ay, by)),
                    SupportTruncate(std::max(ax, bx)), SupportTruncate(std::max(ay, by))};
}

POINT ModelToPixel(const MMTransformMatrix& transformation, const ModelPoint& model)
{
    MMPoint3d<double> out{0, 0, 0};
    transformation.Transform(out, MMPoint3d<double>{model.x, model.y, 0}, false);
    return POINT{SupportTruncate(out.x), SupportTruncate(out.y)};
}

ModelPoint PixelToModel(const MMTransformMatrix& transformation, POINT pixel)
{
    MMPoint3d<double> out{0, 0, 0};
    // Going to pixels and back does not return the same model point, since the pixel was
    // truncated: at 0.002 pixels per unit, one pixel spans 500 units.
    transformation.InverseTransform(out, MMPoint3d<double>{double(pixel.x), double(pixel.y), 0}, false);
    return ModelPoint{out.x, out.y};
}

POINT ModelPointToPixel(const CorvanCore::IRenderingContext* context, const ModelPoint& model)
{
    MMTransformMatrix view;
    if (context && context->GetViewPoint())
        context->GetViewPoint()->GetViewMatrix(view);
    return ModelToPixel(view, model);
}

void SnapTo45Degrees(POINT anchor, POINT& point)
{
    if (point.x == anchor.x && point.y == anchor.y)
        return;
    const int16_t dx = int16_t(point.x - anchor.x), dy = int16_t(point.y - anchor.y);
    const double r = std::sqrt(double(int32_t(dx) * dx + int32_t(dy) * dy));
    // Rounds the direction to a count of eighth turns. From anchor (0, 0), the point (10, 7) has r
    // = 12.2 and k = 0.78, rounded to 1, so it moves to 8.6 on both axes, truncated to (8, 8).
    const double k = std::round(std::atan2(double(dy), double(dx)) * 4 / M_PI);
    const double angle = k * M_PI / 4;
    point.x = anchor.x + SupportTruncate(r * std::cos(angle));
    point.y = anchor.y + SupportTruncate(r * std::sin(angle));
}

bool SegmentsCross(POINT a, POINT b, POINT c, POINT d)
{
    // Differences of 32-bit coordinates need 33 bits, their products 66.
    return ::SegmentsCross<__int128>(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
}

bool PolylineExtensionCrosses(const std::vector<POINT>& points, POINT p)
{
    const int16_t n = int16_t(points.size());
    if (n < 3)
        return false;
    const POINT first = points.front(), last = points[size_t(n) - 1];
    for (int16_t i = 1; i < n; ++i) {
        const POINT e0 = points[size_t(i) - 1], e1 = points[size_t(i)];
        // The new point would add two edges, one to each end of the polyline, and both are tested
        // against every existing edge. For (0, 0), (10, 0), (10, 10) and p = (5, -5), the edge
        // from p to (10, 10) crosses the first edge, so the result is true. Edges that merely meet
        // at the first or last point do not count.
        if (SegmentsCross(p, first, e0, e1) || SegmentsCross(p, last, e0, e1))
            return true;
    }
    return false;
}

bool PolygonSelfIntersects(const std::vector<POINT>& points)
{
    const size_t n = points.size();
    if (n < 3)
        return false;
    // Compares each pair of drawn edges; neighbours share an end point, which is no crossing. The
    // outline (0, 0), (10, 10), (10, 0), (0, 10) is caught here, its first and third edges meeting
    // at (5, 5).
    for (size_t i = 1; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (SegmentsCross(points[i - 1], points[i], points[j - 1], points[j]))
                return true;
    // The closing edge from the last point to the first is not in the list, so it gets a pass of
    // its own.
    for (size_t i = 1; i < n; ++i)
        if (SegmentsCross(points[i - 1], points[i], points[n - 1], points[0]))
            return true;
    return false;
}

double PointSegmentDistanceSquared(POINT p, POINT a, POINT b, bool& nearerToB)
{
    // The huge result lets an edge without length lose any search for the nearest one, and the
    // early return keeps the division below from dividing by zero.
    if (a.x == b.x && a.y == b.y) {
        nearerToB = false;
        return double(FLT_MAX);
    }
    const double px = p.x, py = p.y, ax = a.x, ay = a.y, bx = b.x, by = b.y;
    const double da = (px - ax) * (px - ax) + (py - ay) * (py - ay);
    const double db = (px - bx) * (px - bx) + (py - by) * (py - by);
    // At equal distance the flag stays false, so a wins.
    nearerToB = da > db;
    double fx, fy;
    if (ax == bx) {
        fx = ax;
        fy = std::clamp(py, std::min(ay, by), std::max(ay, by));
    } else if (ay == by) {
        fy = ay;
        fx = std::clamp(px, std::min(ax, bx), std::max(ax, bx));
    } else {
        const double ux = bx - ax, uy = by - ay;
        // t is where the perpendicular from p meets the line, held to 0..1 so that the foot stays
        // on the segment. For p = (4, 0), a = (0, 0), b = (4, 4), t is 16 / 32 = 0.5, the foot is
        // (2, 2) and the result 8.
        const double t = std::clamp(((px - ax) * ux + (py - ay) * uy) / (ux * ux + uy * uy), 0.0, 1.0);
        fx = ax + t * ux;
        fy = ay + t * uy;
    }
    return (px - fx) * (px - fx) + (py - fy) * (py - fy);
}

int OverlayPenWidth(const MMTransformMatrix& transformation, int cap)
{
    const double width = std::round(1000.0 * transformation.matrix[0]);
    // The sign is dropped for views from below: m00 = -0.002 gives 2 pixels. Capping in double,
    // before the cast, keeps a huge width from overflowing int.
    const double capped = std::min(std::fabs(width), double(std::max(cap, 1)));
    return int(capped);
}

void DrawOverlaySegment(const CorvanCore::IRenderingContext* context, POINT from, POINT to)
{
    Edit2DPenScope pen(context, nullptr);
    if (!pen.dc())
        return;
    MoveToEx(pen.dc(), from.x, from.y, nullptr);
    // LineTo leaves out the last pixel itself, so the segment stops just short of its end point.
    LineTo(pen.dc(), to.x, to.y);
}

void DrawOverlayRectangle(const CorvanCore::IRenderingContext* context, POINT a, POINT b)
{
    Edit2DPenScope pen(context, nullptr);
    if (pen.dc())
        Rectangle(pen.dc(), a.x, a.y, b.x, b.y);
}

void DrawSelectionFrame(const CorvanCore::IRenderingContext* context, const RECT& rect)
{
    HDC dc = Edit2DContextDC(context);
    if (!dc)
        return;
    // FrameRect paints with a brush rather than a pen, so this frame needs no pen scope and does
    // not widen with the zoom.
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawOverlayCircle(const CorvanCore::IRenderingContext* context, POINT centre, int16_t radius, HPEN circlePen)
{
    Edit2DPenScope pen(context, circlePen);
    // Ellipse takes the bounding box, hence the radius on each side of the centre.
    if (pen.dc())
        Ellipse(pen.dc(), centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
}

void DrawModelPolyline(const CorvanCore::IRenderingContext* context, const std::vector<ModelPoint>& points)
{
    if (points.empty())
        return;
    std::vector<POINT> pixels;
    pixels.reserve(points.size());
    for (const ModelPoint& p : points)
        pixels.push_back(ModelPointToPixel(context, p));
    Edit2DPenScope pen(context, nullptr);
    if (pen.dc())
        Polyline(pen.dc(), pixels.data(), int(pixels.size()));
}

void DrawPixelOutline(const CorvanCore::IRenderingContext* context, const std::vector<POINT>& points, bool markVertices,
                      bool closed, HPEN outlinePen)
{
    Edit2DPenScope pen(context, outlinePen);
    if (!pen.dc())
        return;
    if (!closed && !points.empty())
        Polyline(pen.dc(), points.data(), int(points.size()));
    if (markVertices)
        for (const POINT& p : points)
            Ellipse(pen.dc(), p.x - 2, p.y - 2, p.x + 2, p.y + 2);
    // Polygon joins the last point to the first by itself, so the list need not repeat the first
    // point. The vertex circles stay visible under it because the brush is hollow.
    if (closed && !points.empty())
        Polygon(pen.dc(), points.data(), int(points.size()));
}

void DrawLineNodes(const CorvanCore::IRenderingContext* context, const std::vector<SupportPlane>& lines)
{
    for (const SupportPlane& line : lines) {
        const ModelPoint start{double(line.startX), double(line.startY)};
        const ModelPoint end{double(line.startX) + line.dirX, double(line.startY) + line.dirY};
        // Each line is a separate segment with its own pen scope, so consecutive lines are not
        // joined.
        DrawOverlaySegment(context, ModelPointToPixel(context, start), ModelPointToPixel(context, end));
    }
}

} // namespace Edit2D
