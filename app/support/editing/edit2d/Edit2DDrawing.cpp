/*
 * Paints the 2D support scene as pixel segments from back to front: each step draws over the
 * earlier ones, so the current surface ends up on top of the others. DrawSupport sets a pen and
 * hands model coordinates to the painter, which projects both ends of a segment through the view
 * matrix and passes them to the renderer. The pen is renderer state that stays until the next
 * change, so a colour has to be set before the shapes meant for it. Borders are ensured and wire
 * frames refreshed while painting, so a paint can update cached data of the surfaces although the
 * support comes in as const.
 */
#include "support/editing/edit2d/Edit2DDrawing.h"

#include <algorithm>
#include <cmath>

#include "common/MColor.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "machines/hatching/ScanLineHatcher.h"
#include "render/overlay/Render2D.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportStlSet.h"
#include "support/editing/edit2d/Edit2DTools.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace Edit2D {

namespace {

constexpr Rgb kEdit2DOtherBorder{100, 100, 100};
constexpr Rgb kEdit2DActiveBorder{0, 200, 200};
constexpr Rgb kEdit2DOtherLines{150, 100, 100};
constexpr Rgb kEdit2DMarker{200, 0, 0};
// Darkened colours show where walls end at the platform height.
constexpr int kEdit2DDarkening = -150;
constexpr int kEdit2DOtherDarkening = -60;

Rgb Edit2DRgbOf(const MColor& colour)
{
    // The packed value holds red in its lowest byte, then green, then blue: 0x0000FFFF unpacks to
    // 255, 255, 0.
    const uint32_t packed = ColorToColorref(colour);
    return Rgb{int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF)};
}

// Walls drawn only where they lie: gusset requests and the gussets on a block's border.
bool Edit2DNominalOnly(uint8_t type)
{
    return type == 26 || type == 42 || type == 43;
}

bool Edit2DHasMarker(uint8_t type)
{
    // Type 27 is the one kind here that gets a marker and can still have an adjusted line; the
    // other three are drawn only where they lie.
    return type == 26 || type == 27 || type == 42 || type == 43;
}

class Edit2DPainter {
public:
    // Keeps references only, so the renderer and the matrix must outlive the painter; it is meant
    // to live for one paint.
    Edit2DPainter(IVRender2D& renderer, const MMTransformMatrix& view) : m_renderer(renderer), m_view(view) {}

    void Pen(Rgb colour, int width)
    {
        // The renderer takes channels from 0 to 1, so 200 becomes about 0.784; the alpha of 1
        // keeps lines opaque.
        m_renderer.SetPenColor(float(colour.r) / 255.0f, float(colour.g) / 255.0f, float(colour.b) / 255.0f, 1.0f);
        m_renderer.SetPenWidth(width);
    }
    void Segment(double x0, double y0, double x1, double y1)
    {
        const POINT a = ModelToPixel(m_view, ModelPoint{x0, y0});
        const POINT b = ModelToPixel(m_view, ModelPoint{x1, y1});
        m_renderer.Line(a.x, a.y, b.x, b.y);
    }
    void Line(const PlaneLine& line)
    {
        // The end is start plus direction, added in double so that the sum cannot overflow an
        // integer.
        Segment(line.startX, line.startY, double(line.startX) + line.dirX, double(line.startY) + line.dirY);
    }
    void Marker(int32_t x, int32_t y)
    {
        const POINT p = ModelToPixel(m_view, ModelPoint{double(x), double(y)});
        // The diagonal spans one pixel either way of the point at every zoom; only the pen width
        // makes a marker look larger.
        m_renderer.Line(p.x - 1, p.y - 1, p.x + 1, p.y + 1);
    }
    void Border(MSupportSurface& surface)
    {
        // The border has to be ensured before the flag is read; a surface whose border stays
        // invalid is left out.
        surface.EnsureBorder();
        if (!surface.borderValid)
            return;
        for (const MStlBorderContour* c = surface.border.head; c; c = c->next) {
            const MStlBorderPoint* p = c->head;
            // The point count ends the walk, not only a null link, since a closed contour also
            // needs the step from its last point to its first. With 4 points, a closed contour
            // gives 4 segments and an open one 3.
            for (uint32_t i = 0; p && i < c->pointCount; ++i, p = MStlBorderContour::Next(p)) {
                const MStlBorderPoint* q = MStlBorderContour::Next(p);
                if (!q || (i + 1 == c->pointCount && !c->closed))
                    break;
                Segment(X(*p), Y(*p), X(*q), Y(*q));
            }
        }
    }

    // The sharp and open edges of each generated piece whose selected flag is the pass's,
    // each piece by its most finished mesh. A mesh not held in memory has no edges to trace.
    void Pieces(MSupportSurface& surface, bool selectedPass)
    {
        for (const std::unique_ptr<SupportStlItem>& item : surface.meshes.items) {
            if (!item || item->selected != selectedPass)
                continue;
            MStlBase* mesh = item->CurrentMesh();
            if (!mesh || mesh->GetStorageState() != MStlStorageState::Standard)
                continue;
            MStlDataWireFrame& wireframe = mesh->EnsureWireframe();
            wireframe.Refresh();
            for (const MStlSurfaceBorderContour* c = wireframe.GetFirst(); c; c = c->next)
                Polyline(*c);
        }
    }

private:
    void Polyline(const MStlSurfaceBorderContour& contour)
    {
        // Only x and y are used, so the mesh edges appear projected straight down. A contour point
        // without a mesh point drops the segments on both its sides, but the walk goes on after
        // it.
        const MStlContourPoint* p = contour.GetFirst();
        const int32_t segments = contour.GetSegmentCount();
        for (int32_t i = 0; p && p->next && i < segments; ++i, p = p->next)
            if (p->point && p->next->point)
                Segment(p->point->x, p->point->y, p->next->point->x, p->next->point->y);
    }
    // A border point tied to a mesh point takes its place from the mesh; the coordinates stored in
    // the point itself count only without that link.
    static double X(const MStlBorderPoint& p) { return p.data.point ? double(p.data.point->x) : p.x; }
    static double Y(const MStlBorderPoint& p) { return p.data.point ? double(p.data.point->y) : p.y; }

    IVRender2D& m_renderer;
    const MMTransformMatrix& m_view;
};

// The wall from its start to its end at the height, by its own angulation or its surface's.
bool Edit2DAdjustedLine(const SupportPlane& plane, float height, PlaneLine& out)
{
    // On false the output is left untouched, so callers must not draw it.
    if (!GetAngledTransformation(plane) || Edit2DNominalOnly(plane.type))
        return false;
    // Parameter 0 is the wall's start and 1 its end. The direction is the difference of the two
    // truncated ends, so start plus direction hits the truncated end exactly: ends at 10.7 and
    // 20.2 give start 10 and direction 10.
    out.startX = SupportTruncate(AngledPlaneX(plane, 0.0f, height));
    out.startY = SupportTruncate(AngledPlaneY(plane, 0.0f, height));
    out.dirX = SupportTruncate(AngledPlaneX(plane, 1.0f, height)) - out.startX;
    out.dirY = SupportTruncate(AngledPlaneY(plane, 1.0f, height)) - out.startY;
    return true;
}

// The region polygons crossed by lines 5 pixels apart at 45 and 135 degrees (none when 5
// pixels cover less than one unit), then their outlines.
void Edit2DHatchRegions(Edit2DPainter& paint, const CONTOUR_LAYER& regions, const MMTransformMatrix& view)
{
    if (!regions.head)
        return;
    // Subtracting two converted points cancels the view's shift, and fabs covers a view from
    // below, where x runs backwards. At 0.002 pixels per unit, 5 pixels give a spacing of 2500
    // units.
    const int32_t spacing = int32_t(std::fabs(PixelToModel(view, POINT{5, 0}).x - PixelToModel(view, POINT{0, 0}).x));
    HatchLines lines;
    for (const double angle : {45.0, 135.0}) {
        // This leaves only the hatching; the outlines below are still drawn.
        if (spacing < 1)
            break;
        lines.SetRotationMode(HatchLines::AnyAngle);
        lines.SetRotationAngle(angle);
        ScanLineHatcher hatcher(lines);
        hatcher.Begin(0, spacing);
        for (const CONTOUR* c = regions.head; c; c = c->next) {
            for (int32_t k = 0; k < c->count; ++k)
                hatcher.AddPoint(c->points[k].x, c->points[k].y);
            // Ends one polygon before the next begins, so that the points of two polygons are not
            // joined into one.
            hatcher.EndContour();
        }
        hatcher.Finish();
        // Back out of the hatch frame, where the lines run along its second axis.
        const auto back = [&lines](double across, double along, double& x, double& y) {
            x = lines.turnBack[0][0] * across + lines.turnBack[0][1] * along;
            y = lines.turnBack[1][0] * across + lines.turnBack[1][1] * along;
        };
        // A hatch segment has one position across the lines and two along them. The turn back
        // belongs to the angle set in this pass, so the segments are drawn before the next angle
        // is set.
        for (const HatchLines::Segment& segment : lines.segments) {
            double x0, y0, x1, y1;
            back(segment.position, segment.first, x0, y0);
            back(segment.position, segment.second, x1, y1);
            paint.Segment(x0, y0, x1, y1);
        }
    }
    for (const CONTOUR* c = regions.head; c; c = c->next)
        for (int32_t k = 0; k < c->count; ++k) {
            const CONTOUR_POINT& a = c->points[k];
            // The remainder closes the polygon: with 4 points, k = 3 joins point 3 to point 0.
            const CONTOUR_POINT& b = c->points[(k + 1) % c->count];
            paint.Segment(a.x, a.y, b.x, b.y);
        }
}

bool Edit2DSelected(const SupportPlane& plane)
{
    return (plane.flags & PLANE_SELECTED) != 0;
}

} // namespace

Rgb AdjustColorBrightness(Rgb colour, int amount)
{
    // Clamping works per channel: 255, 255, 0 moved by -150 gives 105, 105, 0, the zero channel
    // staying at 0.
    return Rgb{std::clamp(colour.r + amount, 0, 255), std::clamp(colour.g + amount, 0, 255),
               std::clamp(colour.b + amount, 0, 255)};
}

void LoadSupportColours(SupportDrawOptions& options)
{
    // Only the two colours are replaced; the other options keep what the caller set.
    constexpr const wchar_t* kPath = L"Visualisation/Colors/Support";
    options.current = Edit2DRgbOf(PreferenceValue<MColor>(kPath, L"current_support", MColor(1, 1, 0, 1)));
    options.selected = Edit2DRgbOf(PreferenceValue<MColor>(kPath, L"selected_support", MColor(0, 1, 0, 1)));
}

int SupportLineWidth(const MMTransformMatrix& view, const SupportDrawOptions& options)
{
    if (!options.lineWidthByScale)
        return 1;
    // For example, m00 = 0.002 gives 4 pixels, and 0.0001 gives 0.2, which rounds to 0 and is
    // raised to 1. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow.
    const double width = std::round(view.matrix[0] * 2000.0);
    return int(std::clamp(width, 1.0, double(std::max(options.widthCap, 1))));
}

void DrawSupport(IVRender2D& renderer, const MSupport& support, const MMTransformMatrix& view,
                 const SupportDrawOptions& options)
{
    MSupportSurface* active = support.currentSurface;
    if (!active)
        return;
    Edit2DPainter paint(renderer, view);
    const int w = SupportLineWidth(view, options);
    const float height = float(support.platformHeight);

    // 1. The other surfaces' borders.
    paint.Pen(kEdit2DOtherBorder, 1);
    for (const auto& surface : support.Surfaces())
        if (surface.get() != active)
            paint.Border(*surface);

    // 2. The other surfaces' walls and gussets, on request.
    if (options.showAll)
        for (const auto& surface : support.Surfaces()) {
            if (surface.get() == active)
                continue;
            // The darkened lines at the platform height go first, so the nominal walls drawn next
            // stay visible where both coincide.
            paint.Pen(AdjustColorBrightness(kEdit2DOtherLines, kEdit2DOtherDarkening), w);
            for (const auto& plane : surface->planes) {
                PlaneLine adjusted;
                if (Edit2DAdjustedLine(*plane, height, adjusted))
                    paint.Line(adjusted);
            }
            paint.Pen(kEdit2DOtherLines, w);
            for (const auto& plane : surface->planes)
                paint.Line(ContactLine(*plane));
            for (const auto& gusset : surface->gussets)
                paint.Line(ContactLine(*gusset));
            // Both passes use the same pen: together they cover every piece, and a selection on
            // another surface is not highlighted.
            paint.Pieces(*surface, false);
            paint.Pieces(*surface, true);
        }

    // 3. The current surface's border.
    paint.Pen(kEdit2DActiveBorder, 1);
    // Drawn after the other borders, so a shared edge shows the active colour, and before the
    // return below, so the border appears even when the content is switched off.
    paint.Border(*active);
    if (!options.drawActiveContent)
        return;

    // 4. The hatched region of a surface with a gap.
    if (active->parameters.gap.Enabled) {
        paint.Pen(options.current, 1);
        Edit2DHatchRegions(paint, active->volumeLines.layer, view);
    }

    // 5. Where the current surface's walls end at the platform height.
    const Rgb currentDark = AdjustColorBrightness(options.current, kEdit2DDarkening);
    // With the default colours the darkened pair is 105, 105, 0 for current walls and 0, 105, 0
    // for selected ones.
    const Rgb selectedDark = AdjustColorBrightness(options.selected, kEdit2DDarkening);
    for (const auto& plane : active->planes) {
        PlaneLine adjusted;
        if (!Edit2DAdjustedLine(*plane, height, adjusted))
            continue;
        paint.Pen(Edit2DSelected(*plane) ? selectedDark : currentDark, w);
        paint.Line(adjusted);
    }
    // 6. The walls where they lie, with the markers of the point-like kinds.
    for (const auto& plane : active->planes) {
        // A loop of its own, so that no wall's darkened line can cover the nominal line of another
        // wall. The pen is set anew for each wall, as the marker below may have changed it.
        paint.Pen(Edit2DSelected(*plane) ? options.selected : options.current, w);
        paint.Line(ContactLine(*plane));
        if (Edit2DHasMarker(plane->type)) {
            paint.Pen(kEdit2DMarker, w);
            paint.Marker(plane->startX, plane->startY);
        }
    }
    // 7. The gussets, each with its marker.
    for (const auto& gusset : active->gussets) {
        paint.Pen(Edit2DSelected(*gusset) ? options.selected : options.current, w);
        paint.Line(ContactLine(*gusset));
        paint.Pen(kEdit2DMarker, w);
        paint.Marker(gusset->startX, gusset->startY);
    }
    // 8. The generated pieces as wire frames, the selected ones last.
    paint.Pen(options.current, w);
    paint.Pieces(*active, false);
    paint.Pen(options.selected, w);
    paint.Pieces(*active, true);
}

} // namespace Edit2D
