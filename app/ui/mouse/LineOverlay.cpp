/*
 * Draws lines, polylines and filled polygons into a view's overlay with plain GDI calls. The
 * snapping colour is looked up anew for each drawing, so a changed preference shows at the next
 * repaint. Only the single segment starts from world coordinates and is projected here; the other
 * shapes come as window pixels. Each function puts the context's former pen and brush back before
 * deleting its own, since GDI does not delete an object that is still selected.
 */
#include "ui/mouse/LineOverlay.h"

#include <cmath>

#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSetView.h"
#include "platform/mfc/AfxGdi.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

// Rounds to the nearest pixel, halves away from zero: 10.5 gives 11 and -10.5 gives -11. The
// caller keeps the values within the range of LONG.
POINT ToPixel(const MMPoint3d<double>& window)
{
    return {LONG(std::lround(window.x)), LONG(std::lround(window.y))};
}

MColor SnapColour()
{
    // This light blue serves when there are no preferences, and is also the fallback handed to the
    // lookup.
    MColor colour(0.41f, 0.71f, 1.0f, 1.0f);
    if (const CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        colour = preferences->Get<MColor>(L"Snapping", L"color_snap", colour);
    return colour;
}

} // namespace

void DrawLineSegment(const CorvanCore::DataSetView& view, const MMLine& line, CDC& dc, int width)
{
    const MMTransformMatrix toWindow = view.GetViewTransformation();
    MMPoint3d<double> a, b;
    toWindow.Transform(a, line.A, false);
    toWindow.Transform(b, line.B, false);
    // A point the view cannot place draws nothing rather than a line to a clamped corner.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y) ||
        std::fabs(a.x) > 1e9 || std::fabs(a.y) > 1e9 || std::fabs(b.x) > 1e9 || std::fabs(b.y) > 1e9)
        return;
    HDC hdc = dc.GetSafeHdc();
    HPEN pen = ::CreatePen(PS_SOLID, width, ButtonColour(SnapColour()));
    HGDIOBJ previous = ::SelectObject(hdc, pen);
    // Both ends are finite and at most 1e9 in size here, so they fit a 32-bit LONG.
    const POINT from = ToPixel(a), to = ToPixel(b);
    ::MoveToEx(hdc, from.x, from.y, nullptr);
    ::LineTo(hdc, to.x, to.y);
    ::SelectObject(hdc, previous);
    ::DeleteObject(pen);
}

void DrawSnapPolyline(CDC& dc, const std::vector<POINT>& points, int width, bool closed)
{
    DrawPolylineIn(dc, points, width, closed, SnapColour());
}

void DrawSnapPolygon(CDC& dc, const std::vector<POINT>& points)
{
    // Fewer than three points enclose no area. Polygon closes the outline itself, so the first
    // point need not be repeated.
    if (points.size() < 3)
        return;
    HDC hdc = dc.GetSafeHdc();
    const COLORREF colour = ButtonColour(SnapColour());
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = ::CreateSolidBrush(colour);
    HGDIOBJ previousPen = ::SelectObject(hdc, pen);
    HGDIOBJ previousBrush = ::SelectObject(hdc, brush);
    ::Polygon(hdc, points.data(), int(points.size()));
    ::SelectObject(hdc, previousBrush);
    ::SelectObject(hdc, previousPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

void DrawPolylineIn(CDC& dc, const std::vector<POINT>& points, int width, bool closed, const MColor& colour)
{
    if (points.size() < 2)
        return;
    // Polyline does not close a figure, so a closed path gets its first point again at the end:
    // four corners become five vertices. The copy leaves the caller's points untouched.
    std::vector<POINT> path = points;
    if (closed)
        path.push_back(points.front());
    HDC hdc = dc.GetSafeHdc();
    HPEN pen = ::CreatePen(PS_SOLID, width, ButtonColour(colour));
    HGDIOBJ previous = ::SelectObject(hdc, pen);
    ::Polyline(hdc, path.data(), int(path.size()));
    ::SelectObject(hdc, previous);
    ::DeleteObject(pen);
}
