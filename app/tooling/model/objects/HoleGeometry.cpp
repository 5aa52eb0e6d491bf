// The geometry of the hole kinds: cross-sections, solids, outlines, boxes and drawing.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/MStlShapeBuilder.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tooling/model/objects/Holes.h"

namespace {

// Saturates instead of wrapping, so a sum beyond the int32 range stops at the limit and keeps its
// sign.
int32_t ClampHoleCoordinate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// INT32_MIN has no positive counterpart in int32, so it becomes INT32_MAX rather than overflowing.
int32_t NegatedHeight(int32_t v)
{
    return v == INT32_MIN ? INT32_MAX : -v;
}

// The part's directions of the local frame's x, y and z. Local x and y are the first and
// second in-plane coordinates and local z the punch axis, turned without a mirror: along Y
// local z is the part's -y, which is why the heights are negated there.
using LocalAxes = std::array<std::array<int, 3>, 3>;

// Each row is one local axis in part coordinates. The third row is the cross product of the first
// two; for side 2, X cross Z gives -Y. Any side other than 1 or 2 is treated as punching along Z.
LocalAxes LocalAxesOf(int side)
{
    switch (side) {
    case 1:
        return {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
    case 2:
        return {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};
    default:
        return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    }
}

// Built from the same axes that FromLocal uses, so the solid and its outline land in the same
// place. The origin stays at zero because the local coordinates already contain the hole's
// position.
MMTransformMatrix LocalFrameOf(int side)
{
    const LocalAxes a = LocalAxesOf(side);
    const auto axis = [](const std::array<int, 3>& d) { return MMPoint3d<double>(d[0], d[1], d[2]); };
    MMTransformMatrix frame;
    frame.SetFromFrame(axis(a[0]), axis(a[1]), axis(a[2]), MMPoint3d<double>(0, 0, 0));
    return frame;
}

} // namespace

// Twelve points 30 degrees apart, whatever the radius, for outlines rather than solids. The sine
// is subtracted, so the ring first runs towards smaller y: with centre (0, 0) and radius 100,
// point 3 is (0, -100).
std::vector<ToolingPoint2> HoleOutlineCircle(int32_t cx, int32_t cy, int32_t radius)
{
    std::vector<ToolingPoint2> ring;
    ring.reserve(12);
    for (int k = 0; k < 12; ++k) {
        const double a = double(k) * std::numbers::pi / 6.0;
        ring.push_back({ToolingRound(double(cx) + std::cos(a) * radius), ToolingRound(double(cy) - std::sin(a) * radius)});
    }
    return ring;
}

// ---- common parts

int32_t MHole::SolidTop() const
{
    // Height along local z. For side 2 a top at y = 30 is at local z = -30, and the local frame
    // turns it back to y = 30.
    return side == 2 ? NegatedHeight(top) : top;
}

int32_t MHole::SolidBottom() const
{
    return side == 2 ? NegatedHeight(bottom) : bottom;
}

// Drops the coordinate along the punch axis. The two that remain are in the order of the first two
// rows of LocalAxesOf, as FromLocal expects.
ToolingPoint2 MHole::LocalCentre() const
{
    switch (side) {
    case 1:
        return {position.y, position.z};
    case 2:
        return {position.x, position.z};
    default:
        return {position.x, position.y};
    }
}

ToolingPoint3 MHole::FromLocal(ToolingPoint2 p, int32_t height) const
{
    const LocalAxes a = LocalAxesOf(side);
    int32_t out[3] = {0, 0, 0};
    // Sums in 64 bits and clamps at the end. For side 2 the point (10, 20) at height -30 becomes
    // (10, 30, 20) in the part.
    for (size_t i = 0; i < 3; ++i)
        out[i] = ClampHoleCoordinate(int64_t(a[0][i]) * p.x + int64_t(a[1][i]) * p.y + int64_t(a[2][i]) * height);
    return {out[0], out[1], out[2]};
}

// The box in part coordinates: halfA runs along the first in-plane axis and halfB along the
// second. A side outside 1 to 3 leaves the old box unchanged.
void MHole::SetBox(int32_t halfA, int32_t halfB)
{
    int axis = 0, first = 0, second = 0;
    switch (side) {
    case 1:
        axis = 0, first = 1, second = 2;
        break;
    case 2:
        axis = 1, first = 0, second = 2;
        break;
    case 3:
        axis = 2, first = 0, second = 1;
        break;
    default:
        return;
    }
    const int32_t centre[3] = {position.x, position.y, position.z};
    // The heights may run either way, so the smaller one is picked rather than taking bottom as
    // the minimum.
    boxMin[size_t(axis)] = std::min(bottom, top);
    boxMax[size_t(axis)] = std::max(bottom, top);
    boxMin[size_t(first)] = ClampHoleCoordinate(int64_t(centre[first]) - halfA);
    boxMax[size_t(first)] = ClampHoleCoordinate(int64_t(centre[first]) + halfA);
    boxMin[size_t(second)] = ClampHoleCoordinate(int64_t(centre[second]) - halfB);
    boxMax[size_t(second)] = ClampHoleCoordinate(int64_t(centre[second]) + halfB);
}

// Replaces the hole's solid. `build` fills an empty mesh in local coordinates; the result is then
// shifted and turned into the part's coordinates, so `build` itself must not apply the side's
// rotation.
template <typename F>
void MHole::MakePart(CorvanCore::DataSet* dataSet, F build)
{
    // The hole owns its part alone (copies never share it): the old solid goes.
    DeletePart();
    auto* made = new CorvanCore::Part(new MStlBase);
    part = made;
    build(*made->GetStl());
    // Without a data set, or with one that has no database, the part is still built but is not
    // moved into any data set.
    if (dataSet && dataSet->GetDatabase())
        dataSet->GetDatabase()->MoveItemToDataSet(dataSet, made, false);
    visible = 1;
    made->SetVisible(true);
    // The shift has to come before the turn: here z is still the punch axis, while afterwards it
    // would be the part's z for every side.
    made->Translate(0, 0, level);
    made->ApplyTransform(LocalFrameOf(side));
    made->SetName(name);
}

// Makes a solid with the same cross-section all the way through. The ring is in local coordinates
// and drawn at height 0; the extrusion supplies the real heights.
void MHole::BuildPrism(CorvanCore::DataSet* dataSet, const std::vector<ToolingPoint2>& ring)
{
    MakePart(dataSet, [&](MStlBase& mesh) {
        MStlShapeBuilder builder(&mesh);
        mesh.Clear(false);
        for (const ToolingPoint2& p : ring)
            builder.AddPathPoint(p.x, p.y, 0);
        // For side 2 with top 30 and bottom 0 this runs from -30 to 0, which the turn brings back
        // to y from 30 to 0.
        builder.ExtrudeBetween(SolidTop(), SolidBottom());
    });
}

void MHole::SetViewOutline(const CorvanCore::ViewPoint& view, const std::vector<ToolingPoint2>& topRing,
                           const std::vector<ToolingPoint2>& bottomRing)
{
    // One list holds the whole top ring and then the whole bottom ring, in part coordinates. Two
    // rings of 12 give 24 points, with the bottom one starting at index 12.
    viewOutline.clear();
    viewOutline.reserve(topRing.size() + bottomRing.size());
    for (const ToolingPoint2& p : topRing)
        viewOutline.push_back(FromLocal(p, SolidTop()));
    for (const ToolingPoint2& p : bottomRing)
        viewOutline.push_back(FromLocal(p, SolidBottom()));
    UpdateScreenPosition(view, side);
    UpdateBox();
}

// ---- box

std::vector<ToolingPoint2> MHoleBox::CrossSection() const
{
    const auto at = [](int64_t x, int64_t y) { return ToolingPoint2{ClampHoleCoordinate(x), ClampHoleCoordinate(y)}; };
    const ToolingPoint2 centre = LocalCentre();
    // Integer halves: a width of 101 gives 50 on each side, so the section is 100 wide. The sums
    // are 64-bit and clamped by `at`.
    const int64_t x = centre.x, y = centre.y, hw = width / 2, hh = height / 2;
    return {at(x - hw, y - hh), at(x + hw, y - hh), at(x + hw, y + hh), at(x - hw, y + hh)};
}

void MHoleBox::BuildPart(CorvanCore::DataSet* dataSet)
{
    BuildPrism(dataSet, CrossSection());
}

void MHoleBox::ProjectOutline(const CorvanCore::ViewPoint& view)
{
    // The walls are parallel, so the same ring serves for top and bottom.
    const auto ring = CrossSection();
    SetViewOutline(view, ring, ring);
}

void MHoleBox::DrawPlacingShape(IToolingDrawing& drawing, ToolingPoint2 screen)
{
    const double s = drawing.Zoom();
    // Sizes are scaled to the screen and centred on the point passed in, not on the stored
    // screenPosition.
    const int32_t hx = ToolingRound(s * 0.5 * width), hy = ToolingRound(s * 0.5 * height);
    drawing.BeginInverted();
    drawing.Rectangle(screen.x - hx, screen.y - hy, screen.x + hx + 1, screen.y + hy + 1);
    drawing.EndInverted();
}

// ---- cut box

std::vector<ToolingPoint2> MHoleCutBox::CrossSection(int32_t cx, int32_t cy, int32_t hw, int32_t hh, int32_t ex,
                                                     int32_t ey) const
{
    const auto at = [](int64_t x, int64_t y) { return ToolingPoint2{ClampHoleCoordinate(x), ClampHoleCoordinate(y)}; };
    const int64_t x = cx, y = cy;
    // Two points for each corner, ex away from it along x and ey along y. With centre (0, 0), half
    // sizes 50 and 30 and cuts 10 and 5, the ring starts (-50, -25), (-40, -30). Zero cuts make
    // each pair coincide at the plain corner.
    return {at(x - hw, y - hh + ey), at(x - hw + ex, y - hh), at(x + hw - ex, y - hh), at(x + hw, y - hh + ey),
            at(x + hw, y + hh - ey), at(x + hw - ex, y + hh), at(x - hw + ex, y + hh), at(x - hw, y + hh - ey)};
}

void MHoleCutBox::BuildPart(CorvanCore::DataSet* dataSet)
{
    const ToolingPoint2 c = LocalCentre();
    // The halves are passed, while the chamfers go in at full size; ProjectOutline must use the
    // same values to match the solid.
    BuildPrism(dataSet, CrossSection(c.x, c.y, width / 2, height / 2, chamferX, chamferY));
}

void MHoleCutBox::ProjectOutline(const CorvanCore::ViewPoint& view)
{
    const ToolingPoint2 c = LocalCentre();
    const auto ring = CrossSection(c.x, c.y, width / 2, height / 2, chamferX, chamferY);
    SetViewOutline(view, ring, ring);
}

void MHoleCutBox::DrawPlacingShape(IToolingDrawing& drawing, ToolingPoint2 screen)
{
    const double s = drawing.Zoom();
    const auto scaled = [s](double v) { return ToolingRound(std::trunc(s * v)); };
    // The screen ring reuses the solid's cross-section with each size scaled on its own.
    auto ring = CrossSection(screen.x, screen.y, scaled(width / 2), scaled(height / 2), scaled(chamferX),
                             scaled(chamferY));
    // A polyline is open, so the first point is repeated to draw the last edge.
    ring.push_back(ring.front());
    drawing.BeginInverted();
    drawing.Polyline(ring);
    drawing.EndInverted();
}

// ---- rounded box

std::vector<ToolingPoint2> MHoleRoundedBox::Ring(int32_t cx, int32_t cy, double scale) const
{
    // Stays 0 when no segments are returned; the ring then uses no arc points.
    double step = 0;
    const int32_t n = ComputeCircleSegments(cornerRadius, accuracy, minSegments, step);
    // Segments per quarter. The index layout below needs n to be a multiple of four, which a
    // minSegments of 4 keeps.
    const int32_t c = n / 4;
    const double r = double(cornerRadius);
    // The centres of the corner arcs. For a 100 by 60 box with radius 10 at (0, 0) and scale 1, x
    // is -40 and 40, and y is -20 and 20.
    const int32_t x0 = ToolingRound(cx - scale * (0.5 * width - r)), x1 = ToolingRound(cx + scale * (0.5 * width - r));
    const int32_t y0 = ToolingRound(cy - scale * (0.5 * height - r)), y1 = ToolingRound(cy + scale * (0.5 * height - r));
    const int64_t rr = ToolingRound(scale * r);
    const auto at = [](int64_t x, int64_t y) { return ToolingPoint2{ClampHoleCoordinate(x), ClampHoleCoordinate(y)}; };
    // With a zero corner radius rr is 0 too, and these four points are the corners of a plain box.
    if (n == 0)
        return {at(x0, y0 - rr), at(x1 + rr, y0), at(x1, y1 + rr), at(x0 - rr, y1)};
    // Each arc has c + 1 points, both ends included, hence n + 4. With n = 8, c is 2 and the arcs
    // fill 0 to 2, 3 to 5, 6 to 8 and 9 to 11.
    std::vector<ToolingPoint2> ring(size_t(n) + 4);
    const auto put = [&](int32_t index, int64_t x, int64_t y) { ring[size_t(index)] = at(x, y); };
    // The arc ends are set directly, without sine and cosine, so that the straight sides are
    // exactly parallel to the axes.
    put(0, x0 - rr, y0);
    put(c, x0, y0 - rr);
    put(c + 1, x1, y0 - rr);
    put(2 * c + 1, x1 + rr, y0);
    put(2 * c + 2, x1 + rr, y1);
    put(3 * c + 2, x1, y1 + rr);
    put(3 * c + 3, x0, y1 + rr);
    put(4 * c + 3, x0 - rr, y1);
    // One sine and cosine pair serves all four corners by mirroring, which keeps the ring
    // symmetric after rounding. The indices alternate between counting up and down so that the
    // points follow one another round the ring.
    for (int32_t i = 1; i < c; ++i) {
        const int64_t dx = ToolingRound(std::cos(i * step) * scale * r);
        const int64_t dy = ToolingRound(std::sin(i * step) * scale * r);
        put(i, x0 - dx, y0 - dy);
        put(2 * c + 1 - i, x1 + dx, y0 - dy);
        put(2 * c + 2 + i, x1 + dx, y1 + dy);
        put(4 * c + 3 - i, x0 - dx, y1 + dy);
    }
    return ring;
}

void MHoleRoundedBox::BuildPart(CorvanCore::DataSet* dataSet)
{
    const ToolingPoint2 c = LocalCentre();
    BuildPrism(dataSet, Ring(c.x, c.y, 1.0));
}

void MHoleRoundedBox::ProjectOutline(const CorvanCore::ViewPoint& view)
{
    const ToolingPoint2 c = LocalCentre();
    const auto ring = Ring(c.x, c.y, 1.0);
    SetViewOutline(view, ring, ring);
}

void MHoleRoundedBox::DrawPlacingShape(IToolingDrawing& drawing, ToolingPoint2 screen)
{
    drawing.BeginInverted();
    // The ring is not closed by hand here, unlike the cut box's polyline.
    drawing.Polygon(Ring(screen.x, screen.y, drawing.Zoom()));
    drawing.EndInverted();
}

// ---- cylinder

void MHoleCylinder::BuildPart(CorvanCore::DataSet* dataSet)
{
    double step = 0;
    // The solid's segment count follows the radius and accuracy; the outline below has twelve
    // points regardless.
    const int32_t n = ComputeCircleSegments(radius, accuracy, minSegments, step);
    const ToolingPoint2 centre = LocalCentre();
    std::vector<ToolingPoint2> ring;
    ring.reserve(size_t(n));
    for (int32_t k = 0; k < n; ++k)
        ring.push_back({ToolingRound(centre.x + std::cos(k * step) * radius),
                        ToolingRound(centre.y - std::sin(k * step) * radius)});
    BuildPrism(dataSet, ring);
}

void MHoleCylinder::ProjectOutline(const CorvanCore::ViewPoint& view)
{
    const ToolingPoint2 c = LocalCentre();
    const auto ring = HoleOutlineCircle(c.x, c.y, radius);
    SetViewOutline(view, ring, ring);
}

void MHoleCylinder::DrawPlacingShape(IToolingDrawing& drawing, ToolingPoint2 screen)
{
    const int32_t d = ToolingRound(drawing.Zoom() * radius);
    drawing.BeginInverted();
    drawing.Ellipse(screen.x - d, screen.y - d, screen.x + d, screen.y + d);
    drawing.EndInverted();
}

void MHoleCylinder::DrawInEditor(IToolingDrawing& drawing, uint32_t colour, int sideIn)
{
    // A hole shows as a circle only when seen along its own punch axis, so other sides draw
    // nothing.
    if (sideIn != side)
        return;
    const int32_t d = ToolingRound(drawing.Zoom() * radius);
    drawing.BeginPen(colour);
    // Uses the stored screenPosition, which has to be brought up to date whenever the view or the
    // position changes.
    drawing.Ellipse(screenPosition.x - d, screenPosition.y - d, screenPosition.x + d + 1, screenPosition.y + d + 1);
    drawing.EndPen();
}

// ---- cone

void MHoleCone::BuildPart(CorvanCore::DataSet* dataSet)
{
    const bool rising = bottom < top;
    // Added in 64 bits, since the sum of two int32 heights can overflow.
    const int64_t middle = (int64_t(bottom) + top) / 2;
    double zc = 0, lower = 0, upper = 0;
    // Each radius stays at its own end whichever way the heights run.
    if (side == 2) {
        // Negating the heights swaps the ends. With bottom 0 and top 30 the solid spans -30 to 0,
        // centred at -15, and its lower end is the top, so `lower` takes topRadius.
        zc = double(-middle);
        lower = rising ? topRadius : bottomRadius;
        upper = rising ? bottomRadius : topRadius;
    } else {
        zc = double(middle);
        lower = rising ? bottomRadius : topRadius;
        upper = rising ? topRadius : bottomRadius;
    }
    MStlShapeCommand cone;
    cone.type = 8;
    const ToolingPoint2 c = LocalCentre();
    cone.centre[0] = c.x;
    cone.centre[1] = c.y;
    cone.centre[2] = zc;
    cone.param1 = lower;
    cone.param2 = upper;
    // The cone's height, without a sign and taken in double so that extreme heights cannot
    // overflow.
    cone.param3 = std::fabs(double(top) - double(bottom));
    cone.param4 = ToolingRound(accuracy);
    MakePart(dataSet, [&](MStlBase& mesh) {
        MStlShapeBuilder builder(&mesh);
        mesh.Clear(false);
        builder.Build(cone);
    });
}

void MHoleCone::ProjectOutline(const CorvanCore::ViewPoint& view)
{
    const ToolingPoint2 c = LocalCentre();
    // Unlike the other kinds, the two rings differ: each end gets its own radius at its own
    // height.
    SetViewOutline(view, HoleOutlineCircle(c.x, c.y, topRadius), HoleOutlineCircle(c.x, c.y, bottomRadius));
}

void MHoleCone::DrawPlacingShape(IToolingDrawing& drawing, ToolingPoint2 screen)
{
    const double s = drawing.Zoom();
    drawing.BeginInverted();
    // Both ends are drawn as concentric circles, since the view looks along the axis.
    for (int32_t r : {topRadius, bottomRadius}) {
        const int32_t d = ToolingRound(s * r);
        drawing.Ellipse(screen.x - d, screen.y - d, screen.x + d, screen.y + d);
    }
    drawing.EndInverted();
}

void MHoleCone::DrawInEditor(IToolingDrawing& drawing, uint32_t colour, int sideIn)
{
    if (sideIn != side)
        return;
    const double s = drawing.Zoom();
    drawing.BeginPen(colour);
    // The same two circles as while placing, but at the hole's own screen position and in the
    // given colour.
    for (int32_t r : {topRadius, bottomRadius}) {
        const int32_t d = ToolingRound(s * r);
        drawing.Ellipse(screenPosition.x - d, screenPosition.y - d, screenPosition.x + d + 1,
                        screenPosition.y + d + 1);
    }
    drawing.EndPen();
}
