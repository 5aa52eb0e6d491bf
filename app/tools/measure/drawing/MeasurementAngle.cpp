/*
 * Measures and draws the angle between two legs that meet at a corner, for three points, two
 * lines, a line and a plane, or two planes. The kinds supply the corner and the leg directions,
 * and the shared code derives arc, legs, arrowheads and label from them. One vector, m_extension,
 * runs from the corner to a point on the arc: its length is the radius, and its direction selects
 * one of the sectors that crossing legs form. Geometry is worked out in the measurement's own
 * system and expressed in the view for drawing, while dragging takes view coordinates back to the
 * measurement's system.
 */
#include "measure/drawing/MeasurementAngle.h"

#include <algorithm>
#include <cmath>

#include "measure/drawing/DrawingVectors.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/parameters/ParameterSets.h"
#include "platform/win/gdi/Gdi.h"
#include "render/overlay/Render2D.h"
#include "xmlpersist/MSAXWriter.h"

namespace Measure {

namespace {

// How far, in radians, the angle between the legs may be from pi and still count as opposed in
// SectorPoints.
constexpr double kAngleOpposed = 1.4901161e-7;
// More segments than any arc on a screen needs.
constexpr double kAngleMaxSegments = 720.0;

// A vector of almost no length gives 0, which acos turns into 90 degrees, instead of a division by
// zero. The clamp is needed because rounding can push the quotient just past 1, where acos returns
// NaN.
double AngleClampedCosine(const MPoint& x, const MPoint& y)
{
    const double lengths = drawing::Length(x) * drawing::Length(y);
    const double k = lengths < drawing::kUnitLimit ? 0.0 : drawing::Dot(x, y) / lengths;
    return std::clamp(k, -1.0, 1.0);
}

// The angle from x to y about n, in [0, 2 pi).
double AngleOriented(const MPoint& x, const MPoint& y, const MPoint& n)
{
    // The arc cosine alone reaches from 0 to pi, so the side of the cross product decides the
    // rest. From (1, 0, 0) to (0, -1, 0) about (0, 0, 1) the cross product points along -z, and 90
    // degrees becomes 270. Only the sign is used, so n need not have unit length.
    const double a = std::acos(AngleClampedCosine(x, y));
    return drawing::Dot(drawing::Cross(x, y), n) < 0.0 ? 2.0 * M_PI - a : a;
}

// Rodrigues' rotation of v about k, which must have unit length. Turning (1, 0, 0) by 90 degrees
// about (0, 0, 1) gives (0, 1, 0).
MPoint AngleTurn(const MPoint& v, const MPoint& k, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + drawing::Cross(k, v) * s + k * (drawing::Dot(k, v) * (1.0 - c));
}

// Null for a missing stub as well as for one that is no point. The line and plane casts below work
// alike, so callers test one pointer for both cases.
const IPoint* AnglePointOf(const IMeasurementStub* stub)
{
    return dynamic_cast<const IPoint*>(stub);
}

const ILine* AngleLineOf(const IMeasurementStub* stub)
{
    return dynamic_cast<const ILine*>(stub);
}

const IPlane* AnglePlaneOf(const IMeasurementStub* stub)
{
    return dynamic_cast<const IPlane*>(stub);
}

IMeasurementStub* AngleStubOf(IMeasurementFeature* feature)
{
    return dynamic_cast<IMeasurementStub*>(feature);
}

double AngleGeometryTolerance(const IParametersAnnotation* p)
{
    return p ? p->GetGeometryTolerance() : 0.0001;
}

} // namespace

MMeasurementAngle::MMeasurementAngle(IMeasurementStub* from, IMeasurementStub* to, IParametersAnnotation* parameters,
                                     bool x, bool y, bool z)
{
    m_parameters = parameters;
    m_stubFrom = from;
    m_stubTo = to;
    // Gives a new angle an arc of radius 1000 around the corner until the arc is dragged or
    // another vector is read.
    m_extension = MPoint(1000.0, 0.0, 0.0);
    useX = x;
    useY = y;
    useZ = z;
}

MMeasurementAngle::MMeasurementAngle(const MMeasurementAngle& other) : ISAXReference(), MMeasurement(other) {}

void MMeasurementAngle::Assign(const MAnnotation& other, StubCopy stubs)
{
    CopyAngleData(other, stubs);
}

// Shared by Assign and by the kinds with more state, which call this first and then copy their own
// part. The extension vector is read through MAnnotation, so no cast is needed for it.
void MMeasurementAngle::CopyAngleData(const MAnnotation& other, StubCopy stubs)
{
    MMeasurement::Assign(other, stubs);
    m_extension = other.GetExtensionVector();
}

// Dragging needs a system to convert into, so a measurement without one counts as given in world
// coordinates.
const RPCoordinateSystem& MMeasurementAngle::MeasurementSystem() const
{
    return m_system ? *m_system : RPCoordinateSystem::World();
}

// ---- value and reference points

void MMeasurementAngle::SectorPoints(MPoint& from, MPoint& to, const MPoint& c, const MPoint& d1, const MPoint& d2,
                                     bool opposedShortcut) const
{
    // With this order of the product, the oriented angle from d1 to d2 comes out as 2 pi minus the
    // plain one; theta brings it back into 0 to pi.
    const MPoint n = drawing::Cross(d2, d1);
    const double gamma = AngleOriented(d1, d2, n);
    const double theta = gamma > M_PI ? std::fabs(gamma - 2.0 * M_PI) : gamma;
    // Opposed legs span no plane, so there is no sector to choose. The ends are then the corner
    // plus the bare leg directions, without the radius.
    if (opposedShortcut && std::fabs(theta - M_PI) < kAngleOpposed) {
        from = c + d1;
        to = c + d2;
        return;
    }
    const MPoint& w = m_extension;
    // Finds the sector that m_extension points into. For d1 along x and d2 along y, a vector (1,
    // 1, 0) gives 45 and 315 degrees. Their sum is 360, so both legs share a sign, and the
    // difference of 270 makes it positive.
    const double a1 = AngleOriented(w, d1, n), a2 = AngleOriented(w, d2, n), h = a1 + a2;
    double s1, s2;
    if (theta > std::fabs(h - 2.0 * M_PI)) {
        s1 = s2 = std::fabs(a1 - a2) > M_PI ? 1.0 : -1.0;
    } else {
        // The vector lies in a sector beside the legs, so one leg is reversed. With the same legs,
        // (-1, 1, 0) gives 135 and 45 degrees, a sum of 180, and the sector between -d1 and d2.
        s1 = h > 2.0 * M_PI ? 1.0 : -1.0;
        s2 = -s1;
    }
    const double r = drawing::Length(w);
    from = c + d1 * (s1 * r);
    to = c + d2 * (s2 * r);
}

// The points are computed in the measurement's own system and converted at the end. When the kind
// cannot give leg directions, the corner itself is returned.
MPoint MMeasurementAngle::SectorPoint(bool first, const ICoordinateSystem* target) const
{
    const MPoint c = GetCornerPoint(nullptr);
    MPoint d1, d2;
    if (!LegDirections(d1, d2))
        return Express(c, target);
    MPoint from, to;
    SectorPoints(from, to, c, d1, d2, OpposedShortcut());
    return Express(first ? from : to, target);
}

// Axes that are switched off are dropped from both vectors, so the angle is that of the projection
// along the target's axes. From the corner to (1, 0, 1) and (0, 1, 1) it is 60 degrees with the
// three axes on, and 90 with Z off.
double MMeasurementAngle::GetAngleDegrees(const ICoordinateSystem* target) const
{
    const MPoint c = GetCornerPoint(target);
    MPoint a = GetPointFrom(target) - c, b = GetPointTo(target) - c;
    if (!useX)
        a.x = b.x = 0.0;
    if (!useY)
        a.y = b.y = 0.0;
    if (!useZ)
        a.z = b.z = 0.0;
    // Vectors on one line have no cross product, and neither has a point on the corner; the answer
    // is then 0.
    if (drawing::IsZero(drawing::Cross(a, b)))
        return 0.0;
    return std::acos(AngleClampedCosine(a, b)) * 180.0 / M_PI;
}

// Puts the end of a leg on the arc: from the corner towards p, as far as the extension vector is
// long. With the corner at the origin, Z off and a radius of 10, (3, 4, 5) is flattened to (3, 4,
// 0) and gives (6, 8, 0).
MPoint MMeasurementAngle::LegEnd(const MPoint& p, const ICoordinateSystem* target) const
{
    const MPoint c = GetCornerPoint(nullptr);
    MPoint q;
    if (!useX && !useY && !useZ)
        q = MPoint();
    else if (!useZ)
        q = MPoint(p.x, p.y, c.z);
    else if (!useY)
        q = MPoint(p.x, c.y, p.z);
    else if (!useX)
        q = MPoint(c.x, p.y, p.z);
    else
        q = p;
    return Express(c + drawing::Unit(q - c) * drawing::Length(m_extension), target);
}

MPoint MMeasurementAngle::GetFirstLegEnd(const ICoordinateSystem* target) const
{
    return LegEnd(GetPointFrom(), target);
}

MPoint MMeasurementAngle::GetSecondLegEnd(const ICoordinateSystem* target) const
{
    return LegEnd(GetPointTo(), target);
}

// ---- label

MPoint MMeasurementAngle::LabelAnchor(const MPoint& e1, const MPoint& e2) const
{
    const MPoint c = GetCornerPoint(nullptr);
    const MPoint d = drawing::Unit((e1 + e2) * 0.5 - c);
    return c + d * drawing::Length(e1 - c);
}

bool MMeasurementAngle::GetLabelHandlePosition(MPoint& out, const ICoordinateSystem* system) const
{
    out = Express(LabelAnchor(GetFirstLegEnd(), GetSecondLegEnd()), system);
    return true;
}

bool MMeasurementAngle::GetHandlePosition(int32_t index, MPoint& out, const ICoordinateSystem* system) const
{
    switch (index) {
    case 0:
        out = GetFirstLegEnd(system);
        return true;
    case 1:
        out = GetSecondLegEnd(system);
        return true;
    default:
        // The corner's handle number comes from a function of the kind, so it cannot be a case
        // label.
        if (index == CornerHandle()) {
            out = GetCornerPoint(system);
            return true;
        }
        return MMeasurement::GetHandlePosition(index, out, system);
    }
}

// Unlike the base version, this takes both points in the measurement's system and converts them
// itself. The label runs parallel to the chord between the arc's ends.
void MMeasurementAngle::PlaceLabel(MPoint& centre, int32_t& angle, int32_t& width, int32_t& height, const MPoint& p1,
                                   const MPoint& p2, const RPCoordinateSystem& view) const
{
    centre = Express(LabelAnchor(p1, p2), &view);
    const MPoint a = Express(p1, &view), b = Express(p2, &view);
    const double dx = std::round(b.x - a.x), dy = std::round(b.y - a.y);
    // The arc tangent stays between -90 and 90 degrees, so the text is never upside down:
    // differences of (100, -100) and (-100, 100) both give -45. Rounding to whole pixels first
    // makes a nearly vertical chord count as vertical, and the zero test avoids the division.
    angle = dx != 0.0 ? int32_t(std::trunc(std::atan(dy / dx) * 180.0 / M_PI)) : 90;
    const LabelSize size = MeasureLabel(&view);
    width = size.width;
    height = size.height;
}

// The point and the tolerance are in view pixels. The test repeats the placement used for drawing,
// so it has to change together with PlaceLabel and the two layouts.
bool MMeasurementAngle::HitTestLabel(const MPoint& point, const RPCoordinateSystem& view, int32_t tolerance) const
{
    if (!m_parameters)
        return false;
    MPoint centre;
    int32_t a = 0, w = 0, h = 0;
    PlaceLabel(centre, a, w, h, GetFirstLegEnd(), GetSecondLegEnd(), view);
    const double w2 = double(w / 2), t = tolerance;
    const MPoint r(point.x - centre.x, point.y - centre.y, 0);
    if (m_parameters->IsTextAligned()) {
        const double rad = a * M_PI / 180.0;
        // The second vector points up from the label, as the normal of the rotated layout does.
        // Rotated text stands on the centre, so the accepted height runs from the centre upwards:
        // at height 22 and tolerance 3, from -3 to 25.
        const MPoint u(-std::cos(rad), -std::sin(rad), 0), v(std::sin(rad), -std::cos(rad), 0);
        const double along = std::fabs(drawing::Dot(r, u)), across = drawing::Dot(r, v);
        return along < w2 + t && -t < across && across < h + t;
    }
    // A boxed label is centred on the anchor, so both directions are tested symmetrically.
    return std::fabs(r.x) < w2 + t && std::fabs(r.y) < double(h / 2) + t;
}

// ---- dragging

void MMeasurementAngle::DragArc(double x, double y, const RPCoordinateSystem& view)
{
    const MPoint c = GetCornerPoint(nullptr);
    MPoint n = drawing::Cross(GetFirstLegEnd() - c, GetSecondLegEnd() - c);
    MPoint d1, d2;
    // Arc ends on the corner (a zero vector) span no plane: the legs still do.
    if (drawing::IsZero(n) && LegDirections(d1, d2))
        n = drawing::Cross(d1, d2);
    const RPCoordinateSystem& system = MeasurementSystem();
    MPoint p, dir;
    // The view's z axis is the line of sight. The point on it is a position and the direction is a
    // vector, which is why the two use different transforms.
    system.TransformPoint(p, MPoint(x, y, 0.0), &view);
    system.TransformVector(dir, MPoint(0.0, 0.0, 1.0), &view);
    const double denominator = drawing::Dot(n, dir);
    // The line of sight runs along the plane and does not cut it at a single point, so the arc
    // stays as it was.
    if (denominator == 0.0 || !std::isfinite(denominator))
        return;
    // The length of n cancels out, so it need not be a unit vector. With n along z, the corner at
    // the origin and a sight line through (3, 4, 10) along z, t is -10, the cut is (3, 4, 0) and
    // the radius becomes 5.
    const double t = drawing::Dot(n, c - p) / denominator;
    const MPoint hit = p + dir * t;
    if (std::isfinite(hit.x) && std::isfinite(hit.y) && std::isfinite(hit.z))
        m_extension = hit - c;
}

int32_t MMeasurementAngle::DragLabel(double x, double y, const RPCoordinateSystem& view, const RPCoordinateSystem*)
{
    // Label and arc move as one, because the label's place is derived from the arc.
    DragArc(x, y, view);
    return m_handle;
}

// ---- drawing

std::vector<MPoint> MMeasurementAngle::ArcPoints(const MPoint& e1, const MPoint& e2, const MPoint& c,
                                                 const RPCoordinateSystem& view) const
{
    const double r = drawing::Length(e1 - c);
    const MPoint n = drawing::Unit(drawing::Cross(e1 - c, e2 - c));
    const bool flat = drawing::IsZero(n);
    // Puts a point into the arc's plane and then on its circle, so that both ends have exactly the
    // same radius. Without a plane, every point falls on the corner.
    auto onCircle = [&](const MPoint& p) {
        if (flat)
            return c;
        const MPoint inPlane = p - n * drawing::Dot(p - c, n);
        const MPoint radial = inPlane - c;
        const double len = drawing::Length(radial);
        return len > 0.0 ? c + radial * (r / len) : inPlane;
    };
    const MPoint start = onCircle(e1), end = onCircle(e2);
    std::vector<MPoint> out;
    int32_t segments = 1;
    double sweep = 0.0;
    if (r > 0.0 && !flat) {
        const MPoint s = start - c, e = end - c;
        // With both points on the circle, the dot product divided by the squared radius is the
        // cosine of the sweep; the clamp guards against rounding.
        sweep = std::acos(std::clamp(drawing::Dot(s, e) / (r * r), -1.0, 1.0));
        if (drawing::Dot(drawing::Cross(s, e), n) <= 0.0)
            sweep = 2.0 * M_PI - sweep;
        double t = m_parameters ? m_parameters->GetTessellationTolerance() : 10.0;
        if (!(t > 0.0) || !std::isfinite(t))
            t = 1.0;
        // The half step is the angle at which a chord lies t below the arc. A radius of 100 and a
        // tolerance of 1 give a step of about 16.2 degrees, so a sweep of 90 degrees takes 6
        // segments. A tolerance above the diameter is clamped to a single segment.
        const double step = 2.0 * std::acos(std::clamp((r - t) / r, -1.0, 1.0));
        const double wanted = step > 0.0 ? std::ceil(std::fabs(sweep) / step) : kAngleMaxSegments;
        segments = int32_t(std::clamp(wanted, 1.0, kAngleMaxSegments));
    }
    // The two ends are added outside the loop, so the result has at least two points and starts
    // and ends precisely on the legs. Callers rely on this when they read the first point
    // untested.
    out.push_back(Express(start, &view));
    for (int32_t i = 1; i < segments; ++i)
        out.push_back(Express(c + AngleTurn(start - c, n, sweep * i / segments), &view));
    out.push_back(Express(end, &view));
    return out;
}

// The ends and the corner are in the measurement's system, as ArcPoints converts them. The
// parameters must exist, which DrawDC checks beforehand.
void MMeasurementAngle::DrawArcDC(HDC dc, const MPoint& e1, const MPoint& e2, const MPoint& c,
                                  const RPCoordinateSystem& view)
{
    ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, LineWidthPixels(m_parameters->GetLineWidth(), &view),
                                         AnnotationColorref(m_parameters->GetLineColour())));
    const std::vector<MPoint> points = ArcPoints(e1, e2, c, view);
    MoveToEx(dc, drawing::Pixel(points[0].x), drawing::Pixel(points[0].y), nullptr);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(dc, drawing::Pixel(points[i].x), drawing::Pixel(points[i].y));
}

void MMeasurementAngle::PaintArc(IVRender2D& r, const MPoint& e1, const MPoint& e2, const MPoint& c,
                                 const RPCoordinateSystem& view)
{
    drawing::PenOn(r, m_parameters->GetLineColour(), LineWidthPixels(m_parameters->GetLineWidth(), &view));
    const std::vector<MPoint> points = ArcPoints(e1, e2, c, view);
    for (size_t i = 1; i < points.size(); ++i)
        r.Line(drawing::Pixel(points[i - 1].x), drawing::Pixel(points[i - 1].y), drawing::Pixel(points[i].x),
               drawing::Pixel(points[i].y));
}

// In contrast to the arc, the legs get their points already expressed in the view, so they are
// drawn without conversion.
void MMeasurementAngle::DrawLegsDC(HDC dc, const MPoint& e1, const MPoint& e2, const MPoint& c,
                                   const RPCoordinateSystem& view)
{
    ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, LineWidthPixels(m_parameters->GetFrameLineWidth(), &view),
                                         AnnotationColorref(m_parameters->GetExtensionColour())));
    for (const MPoint* e : {&e1, &e2}) {
        MoveToEx(dc, drawing::Pixel(c.x), drawing::Pixel(c.y), nullptr);
        LineTo(dc, drawing::Pixel(e->x), drawing::Pixel(e->y));
    }
}

void MMeasurementAngle::PaintLegs(IVRender2D& r, const MPoint& e1, const MPoint& e2, const MPoint& c,
                                  const RPCoordinateSystem& view)
{
    drawing::PenOn(r, m_parameters->GetExtensionColour(), LineWidthPixels(m_parameters->GetFrameLineWidth(), &view));
    for (const MPoint* e : {&e1, &e2})
        r.Line(drawing::Pixel(c.x), drawing::Pixel(c.y), drawing::Pixel(e->x), drawing::Pixel(e->y));
}

namespace {
// The half-width and length vectors of both arrowheads in view pixels; false when none
// are drawn.
bool AngleArrowVectors(const MMeasurementAngle& m, const IParametersAnnotation& p, const MPoint& e1, const MPoint& e2,
                       const MPoint& c, const RPCoordinateSystem& view, const RPCoordinateSystem* own,
                       MPoint (&h)[2], MPoint (&l)[2])
{
    // Style 3 stands for no arrowheads.
    if (p.GetArrowStyle() == 3)
        return false;
    const auto* custom = dynamic_cast<const RPCoordinateSystem*>(p.GetCoordinateSystemOverride());
    // Arrow sizes are lengths in the model, so they are divided by the length one pixel covers: a
    // width of 4 at 0.5 per pixel becomes 8 pixels, and a half-width of 4.
    const double pixel = m.GetPixelSize(&view, custom ? custom : own, false);
    if (!(pixel > 0.0) || !std::isfinite(pixel))
        return false;
    const double w = p.GetArrowWidth() / pixel, len = p.GetArrowHeight() / pixel;
    const MPoint u[2] = {drawing::Unit(e1 - c), drawing::Unit(e2 - c)};
    const MPoint axis = drawing::Unit(drawing::Cross(u[0], u[1]));
    for (int i = 0; i < 2; ++i) {
        MPoint radial, tangent;
        view.TransformVector(radial, u[i], own);
        // Both tangents turn in the same sense, from the second leg towards the first. The head at
        // the first leg thus points away from the arc and the other vector points into it, and the
        // separate From and To drawing methods have to take that into account.
        view.TransformVector(tangent, drawing::Cross(u[i], axis), own);
        // Depth is removed before the vectors are scaled, so a head keeps its full pixel size even
        // when the arc is seen at a slant.
        radial.z = tangent.z = 0.0;
        h[i] = drawing::Unit(radial) * (w / 2.0);
        l[i] = drawing::Unit(tangent) * len;
    }
    return true;
}
} // namespace

void MMeasurementAngle::DrawArrowheadsDC(HDC dc, const MPoint& e1, const MPoint& e2, const MPoint& c,
                                         const RPCoordinateSystem& view)
{
    MPoint h[2], l[2];
    if (!AngleArrowVectors(*this, *m_parameters, e1, e2, c, view, m_system, h, l))
        return;
    DrawArrowFromDC(dc, GetFirstLegEnd(&view), h[0], l[0], view);
    DrawArrowToDC(dc, GetSecondLegEnd(&view), h[1], l[1], view);
}

void MMeasurementAngle::PaintArrowheads(IVRender2D& r, const MPoint& e1, const MPoint& e2, const MPoint& c,
                                        const RPCoordinateSystem& view)
{
    MPoint h[2], l[2];
    if (!AngleArrowVectors(*this, *m_parameters, e1, e2, c, view, m_system, h, l))
        return;
    DrawArrowFrom2D(r, GetFirstLegEnd(&view), h[0], l[0], view);
    DrawArrowTo2D(r, GetSecondLegEnd(&view), h[1], l[1], view);
}

void MMeasurementAngle::DrawDC(HDC dc, const RPCoordinateSystem& view, bool handles)
{
    // Nothing is drawn while handle 0, 1 or 4 is the current one. The test for parameters also
    // covers the drawing steps below, which use them unchecked.
    if (m_handle == 0 || m_handle == 1 || m_handle == 4 || !m_parameters)
        return;
    const MPoint e1 = GetFirstLegEnd(), e2 = GetSecondLegEnd(), c = GetCornerPoint(nullptr);
    DrawArcDC(dc, e1, e2, c, view);
    // The legs take view coordinates and the other steps take the measurement's own. The label
    // comes after the lines so that its box covers them, and the handles are drawn on top.
    DrawLegsDC(dc, GetFirstLegEnd(&view), GetSecondLegEnd(&view), GetCornerPoint(&view), view);
    DrawArrowheadsDC(dc, e1, e2, c, view);
    DrawLabelDC(dc, e1, e2, view);
    if (handles)
        DrawHandlesDC(dc, view);
}

void MMeasurementAngle::Draw2D(IVRender2D& r, const RPCoordinateSystem& view, bool handles)
{
    if (m_handle == 0 || m_handle == 1 || m_handle == 4 || !m_parameters)
        return;
    // The painting steps leave their pen settings behind, so the attributes are saved once for the
    // whole drawing and restored at the end.
    const IVRender2D::DrawAttributes kept = r.GetAttributes();
    const MPoint e1 = GetFirstLegEnd(), e2 = GetSecondLegEnd(), c = GetCornerPoint(nullptr);
    PaintArc(r, e1, e2, c, view);
    PaintLegs(r, GetFirstLegEnd(&view), GetSecondLegEnd(&view), GetCornerPoint(&view), view);
    PaintArrowheads(r, e1, e2, c, view);
    DrawLabel2D(r, e1, e2, view);
    if (handles)
        DrawHandles2D(r, view);
    r.GetAttributes() = kept;
}

// ---- persistence

std::wstring MMeasurementAngle::GetUpperToleranceText() const
{
    std::wstring text = MMeasurement::GetUpperToleranceText();
    // The degree sign is added to a text that exists; a lone sign would make the label methods
    // draw a tolerance that is not there.
    return text.empty() ? text : text + L"\u00B0";
}

std::wstring MMeasurementAngle::GetLowerToleranceText() const
{
    std::wstring text = MMeasurement::GetLowerToleranceText();
    return text.empty() ? text : text + L"\u00B0";
}

bool MMeasurementAngle::WriteExtensionVector(MSAXWriter& writer) const
{
    WritePointElement(writer, L"ExtensionVector", m_extension);
    return true;
}

bool MMeasurementAngle::ReadExtensionVector(const std::wstring& name, MSAXReader& reader)
{
    return name == L"ExtensionVector" && drawing::ReadPoint(reader, m_extension);
}

bool MMeasurementAngle::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The readers are tried in turn and the first that takes the element ends the chain. The kinds
    // with further elements call this and then try their own.
    return ReadAnnotationElement(tag, reader) || ReadMeasurementElement(tag, reader) || ReadExtensionVector(tag, reader);
}

void MMeasurementAngle::ResolveReferences(MSAXReader& reader)
{
    // Runs once the reference table is available and turns the stub references that were read into
    // stubs. The three-point angle adds its corner to this step.
    RemapStubs(reader.GetReferenceTable());
}

bool MMeasurementAngle::Write(MSAXWriter& writer) const
{
    WriteAnnotationElements(writer);
    WriteMeasurementElements(writer);
    return WriteExtensionVector(writer);
}

// ======================================================================== the kinds

#define MEASURE_ANGLE_DEFAULT(Name)                                                                                    \
    Name::Name()                                                                                                       \
    {                                                                                                                  \
        m_extension = MPoint(1000.0, 0.0, 0.0);                                                                        \
    }
// The default constructors start with the same arc of radius 1000 as the constructor that takes
// stubs.
MEASURE_ANGLE_DEFAULT(MMeasurementAngle3Points)
MEASURE_ANGLE_DEFAULT(MMeasurementAngleLineToLine)
MEASURE_ANGLE_DEFAULT(MMeasurementAngleLineToPlane)
MEASURE_ANGLE_DEFAULT(MMeasurementAnglePlaneToPlane)
#undef MEASURE_ANGLE_DEFAULT

#define MEASURE_ANGLE_CONSTRUCTOR(Name)                                                                                \
    Name::Name(IMeasurementFeature* from, IMeasurementFeature* to, IParametersAnnotation* parameters, bool x, bool y,  \
               bool z)                                                                                                 \
        : MMeasurementAngle(AngleStubOf(from), AngleStubOf(to), parameters, x, y, z)                                   \
    {                                                                                                                  \
    }
MEASURE_ANGLE_CONSTRUCTOR(MMeasurementAngleLineToLine)
MEASURE_ANGLE_CONSTRUCTOR(MMeasurementAngleLineToPlane)
MEASURE_ANGLE_CONSTRUCTOR(MMeasurementAnglePlaneToPlane)
#undef MEASURE_ANGLE_CONSTRUCTOR

// ---- three points

MMeasurementAngle3Points::MMeasurementAngle3Points(IMeasurementFeature* from, IMeasurementFeature* to,
                                                   IMeasurementFeature* corner, IParametersAnnotation* parameters,
                                                   bool x, bool y, bool z)
    : MMeasurementAngle(AngleStubOf(from), AngleStubOf(to), parameters, x, y, z), m_corner(AngleStubOf(corner))
{
}

MMeasurementAngle3Points::MMeasurementAngle3Points(const MMeasurementAngle3Points& other)
    : ISAXReference(), MMeasurementAngle(other)
{
    // The copy gets its own clone of the corner. The owning pointer keeps the clone alive, while
    // m_corner is the plain pointer that the rest of the class reads.
    if (other.m_corner) {
        m_ownedCorner.reset(other.m_corner->CloneFeature());
        m_corner = m_ownedCorner.get();
    }
}

MMeasurementAngle3Points::~MMeasurementAngle3Points() = default;

void MMeasurementAngle3Points::CopyAngleData(const MAnnotation& other, StubCopy stubs)
{
    MMeasurementAngle::CopyAngleData(other, stubs);
    if (const auto* source = dynamic_cast<const MMeasurementAngle3Points*>(&other); source && source != this)
        m_corner = source->m_corner;
}

MPoint MMeasurementAngle3Points::GetCornerPoint(const ICoordinateSystem* target) const
{
    const IPoint* p = AnglePointOf(m_corner);
    // A corner that is missing or is no point gives the zero point.
    return p ? Express(p->GetPoint(), target) : MPoint();
}

bool MMeasurementAngle3Points::LegDirections(MPoint& d1, MPoint& d2) const
{
    const IPoint* a = AnglePointOf(m_stubFrom);
    const IPoint* b = AnglePointOf(m_stubTo);
    const IPoint* c = AnglePointOf(m_corner);
    if (!a || !b || !c)
        return false;
    const MPoint corner = c->GetPoint();
    // Unit vectors from the corner towards the two points; a point on the corner has no direction.
    d1 = drawing::Unit(a->GetPoint() - corner);
    d2 = drawing::Unit(b->GetPoint() - corner);
    return true;
}

// The leg ends lie on the arc, so equal ends mean that both legs run the same way, and an end on
// the corner means a leg without direction or a radius of zero.
bool MMeasurementAngle3Points::IsMeasurable() const
{
    const MPoint e1 = GetFirstLegEnd(), e2 = GetSecondLegEnd(), c = GetCornerPoint(nullptr);
    return e1 != e2 && c != e1 && c != e2;
}

void MMeasurementAngle3Points::CollectStubs(std::vector<IMeasurementStub*>& out) const
{
    // The corner is kept apart from the two stubs of the base class, so it has to be added for
    // code that works on the collected stubs.
    MMeasurementAngle::CollectStubs(out);
    if (m_corner)
        out.push_back(m_corner);
}

int32_t MMeasurementAngle3Points::SetStubAtHandle(IMeasurementStub* stub)
{
    // Handle 4 is the corner; the other handles, and a null stub, are left to the base class.
    if (stub && m_handle == 4) {
        m_corner = stub;
        return m_handle;
    }
    return MMeasurementAngle::SetStubAtHandle(stub);
}

// Fills the first free place in the order from, to, corner. Once the three are set, a further stub
// is ignored.
void MMeasurementAngle3Points::SetStubAnywhere(IMeasurementStub* stub)
{
    if (!stub)
        return;
    if (!m_stubFrom)
        m_stubFrom = stub;
    else if (!m_stubTo)
        m_stubTo = stub;
    else if (!m_corner)
        m_corner = stub;
}

bool MMeasurementAngle3Points::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (MMeasurementAngle::HandleTag(tag, reader))
        return true;
    // Just the reference is stored while reading; ResolveReferences looks up the stub afterwards,
    // when the features have been read.
    return tag == L"StubCorner" && drawing::ReadStubReference(reader, this, m_readCorner);
}

void MMeasurementAngle3Points::ResolveReferences(MSAXReader& reader)
{
    MMeasurementAngle::ResolveReferences(reader);
    if (m_readCorner)
        m_corner = drawing::ResolveStubReference(reader, m_readCorner);
}

bool MMeasurementAngle3Points::Write(MSAXWriter& writer) const
{
    MMeasurementAngle::Write(writer);
    writer.WriteReference(L"StubCorner", dynamic_cast<const ISAXReference*>(m_corner));
    return true;
}

// ---- line to line

MPoint MMeasurementAngleLineToLine::GetCornerPoint(const ICoordinateSystem* target) const
{
    const ILine* l1 = AngleLineOf(m_stubFrom);
    const ILine* l2 = AngleLineOf(m_stubTo);
    if (!l1 || !l2)
        return {};
    const MPoint a1 = l1->GetFirstPoint(), a2 = l2->GetFirstPoint();
    const MPoint d1 = drawing::Unit(l1->GetSecondPoint() - a1), d2 = drawing::Unit(l2->GetSecondPoint() - a2);
    const MPoint n = drawing::Cross(d2, d1);
    // The length of the product of two unit vectors is the sine of their angle, so this catches
    // nearly parallel lines, which have no usable corner. It also keeps the divisions below away
    // from zero, as both denominators are that length squared, negated.
    if (drawing::Length(n) < AngleGeometryTolerance(m_parameters) || drawing::IsZero(n))
        return Express(MPoint(), target);
    // Each line meets the plane that holds the other line and the common normal.
    const MPoint n1 = drawing::Cross(d1, n), n2 = drawing::Cross(d2, n);
    // p1 and p2 are the ends of the shortest link between the lines, equal when the lines meet.
    // For the x axis and a line along y through (5, -3, 2), they are (5, 0, 0) and (5, 0, 2).
    const MPoint p1 = a1 + d1 * (drawing::Dot(a2 - a1, n2) / drawing::Dot(d1, n2));
    const MPoint p2 = a2 + d2 * (drawing::Dot(a1 - a2, n1) / drawing::Dot(d2, n1));
    const MPoint off = p1 - a1;
    const double away = drawing::Length(off - d1 * drawing::Dot(off, d1));
    return Express(away < 0.0001 ? p1 : p2, target);
}

bool MMeasurementAngleLineToLine::LegDirections(MPoint& d1, MPoint& d2) const
{
    const ILine* l1 = AngleLineOf(m_stubFrom);
    const ILine* l2 = AngleLineOf(m_stubTo);
    if (!l1 || !l2)
        return false;
    const MPoint c = GetCornerPoint(nullptr);
    auto leg = [&c](const ILine& line) {
        const MPoint first = line.GetFirstPoint(), second = line.GetSecondPoint();
        // A direction along the line is enough here, as SectorPoints may reverse either leg.
        return drawing::Unit(c == first ? second - first : first - second);
    };
    d1 = leg(*l1);
    d2 = leg(*l2);
    return true;
}

bool MMeasurementAngleLineToLine::IsMeasurable() const
{
    const ILine* l1 = AngleLineOf(m_stubFrom);
    const ILine* l2 = AngleLineOf(m_stubTo);
    if (!l1 || !l2)
        return false;
    const MPoint n = drawing::Cross(drawing::Unit(l2->GetSecondPoint() - l2->GetFirstPoint()),
                                drawing::Unit(l1->GetSecondPoint() - l1->GetFirstPoint()));
    // The same limit as in GetCornerPoint, so a pair that counts as measurable does not end in the
    // fallback corner there. A tolerance of 0.0001 is about 0.006 degrees.
    return drawing::Length(n) >= AngleGeometryTolerance(m_parameters) && !drawing::IsZero(n);
}

// ---- line to plane

MPoint MMeasurementAngleLineToPlane::GetCornerPoint(const ICoordinateSystem* target) const
{
    const ILine* line = AngleLineOf(m_stubFrom);
    const IPlane* plane = AnglePlaneOf(m_stubTo);
    if (!line || !plane)
        return {};
    const MPoint n = drawing::Unit(plane->GetNormal());
    // The plane is written as n.x + e = 0. For the plane z = 2 and a line from the origin to (1,
    // 0, 1), e is -2, the factor in the last line is 2 and the corner is (2, 0, 2).
    const double e = -drawing::Dot(n, plane->GetPoint());
    const MPoint p = line->GetFirstPoint(), v = line->GetSecondPoint() - p;
    const double nv = drawing::Dot(n, v);
    // A line parallel to the plane never meets it, so the origin stands in for the corner.
    if (nv == 0.0)
        return Express(MPoint(), target);
    return Express(p + v * (-(drawing::Dot(n, p) + e) / nv), target);
}

bool MMeasurementAngleLineToPlane::LegDirections(MPoint& d1, MPoint& d2) const
{
    const ILine* line = AngleLineOf(m_stubFrom);
    const IPlane* plane = AnglePlaneOf(m_stubTo);
    if (!line || !plane)
        return false;
    const MPoint c = GetCornerPoint(nullptr);
    const MPoint n = drawing::Unit(plane->GetNormal());
    const MPoint leg = line->GetFirstPoint() - line->GetSecondPoint();
    const MPoint tip = c + leg;
    // The corner lies in the plane, so dropping a point of the line onto the plane gives the
    // second leg as the line's projection. This makes the result the angle between line and plane,
    // not the one between line and normal.
    const MPoint q = tip - n * drawing::Dot(n, tip - plane->GetPoint());
    MPoint across = q - c;
    // The direction across is formed by dividing by the largest component of the leg, which cannot
    // be zero for a real line. A leg of (0, 0, 5) gives (0, 1, 0).
    if (drawing::IsZero(across)) {
        // The line stands on the plane: any direction across it lies in the plane.
        if (std::fabs(leg.y) < std::fabs(leg.x) && std::fabs(leg.x) > std::fabs(leg.z))
            across = MPoint(-leg.z / leg.x, 0.0, 1.0);
        else if (std::fabs(leg.y) > std::fabs(leg.z))
            across = MPoint(1.0, -leg.x / leg.y, 0.0);
        else if (leg.z != 0.0)
            across = MPoint(0.0, 1.0, -leg.y / leg.z);
    }
    d1 = drawing::Unit(leg);
    d2 = drawing::Unit(across);
    return true;
}

bool MMeasurementAngleLineToPlane::IsMeasurable() const
{
    const ILine* line = AngleLineOf(m_stubFrom);
    const IPlane* plane = AnglePlaneOf(m_stubTo);
    if (!line || !plane)
        return false;
    // A line at 90 degrees to the normal runs parallel to the plane and has no corner. A line
    // without length also ends here, since its cosine is taken as 0.
    const double between = std::acos(AngleClampedCosine(plane->GetNormal(), line->GetSecondPoint() - line->GetFirstPoint()));
    return !(std::fabs(between - M_PI / 2.0) < AngleGeometryTolerance(m_parameters));
}

void MMeasurementAngleLineToPlane::SetStubAnywhere(IMeasurementStub* stub)
{
    // The type of the stub decides its place, so the order of picking does not matter and a new
    // pick replaces the earlier one of its type. Other stubs are ignored.
    if (AngleLineOf(stub))
        m_stubFrom = stub;
    else if (AnglePlaneOf(stub))
        m_stubTo = stub;
}

// ---- plane to plane

void MMeasurementAnglePlaneToPlane::CopyAngleData(const MAnnotation& other, StubCopy stubs)
{
    MMeasurementAngle::CopyAngleData(other, stubs);
    if (const auto* source = dynamic_cast<const MMeasurementAnglePlaneToPlane*>(&other); source && source != this)
        m_cornerPoint = source->m_cornerPoint;
}

// Returns a point q on the line and its unit direction l, or false when a plane is missing or the
// planes are parallel.
bool MMeasurementAnglePlaneToPlane::IntersectionLine(MPoint& q, MPoint& l) const
{
    const IPlane* p1 = AnglePlaneOf(m_stubFrom);
    const IPlane* p2 = AnglePlaneOf(m_stubTo);
    if (!p1 || !p2)
        return false;
    const MPoint n1 = drawing::Unit(p1->GetNormal()), n2 = drawing::Unit(p2->GetNormal());
    const MPoint cross = drawing::Cross(n1, n2);
    if (drawing::IsZero(cross))
        return false;
    l = drawing::Unit(cross);
    const double e1 = drawing::Dot(n1, p1->GetPoint()), e2 = drawing::Dot(n2, p2->GetPoint());
    // Two of the coordinates from the two plane equations, the third set to 0.
    auto solve = [&](double a1, double b1, double a2, double b2, double& u, double& v) {
        const double det = a1 * b2 - a2 * b1;
        // A determinant near zero means that the line runs along this coordinate plane or beside
        // it, so the caller tries the next pair of coordinates.
        if (std::fabs(det) <= drawing::kUnitLimit)
            return false;
        u = (e1 * b2 - e2 * b1) / det;
        v = (a1 * e2 - a2 * e1) / det;
        return true;
    };
    double u = 0.0, v = 0.0;
    // For the planes x = 3 and y = 4, the first pair succeeds with q = (3, 4, 0) and l along z.
    if (solve(n1.x, n1.y, n2.x, n2.y, u, v))
        q = MPoint(u, v, 0.0);
    else if (solve(n1.x, n1.z, n2.x, n2.z, u, v))
        q = MPoint(u, 0.0, v);
    else if (solve(n1.y, n1.z, n2.y, n2.z, u, v))
        q = MPoint(0.0, u, v);
    else
        return false;
    return true;
}

MPoint MMeasurementAnglePlaneToPlane::GetCornerPoint(const ICoordinateSystem* target) const
{
    // Two planes share a whole line, so the corner is not determined by them. It is stored, and
    // MoveCorner slides it along the line.
    return Express(m_cornerPoint, target);
}

bool MMeasurementAnglePlaneToPlane::LegDirections(MPoint& d1, MPoint& d2) const
{
    const IPlane* p1 = AnglePlaneOf(m_stubFrom);
    const IPlane* p2 = AnglePlaneOf(m_stubTo);
    if (!p1 || !p2)
        return false;
    const MPoint n1 = drawing::Unit(p1->GetNormal()), n2 = drawing::Unit(p2->GetNormal());
    const MPoint l = drawing::Unit(drawing::Cross(n1, n2));
    // The product with the shared line lies in the plane and at right angles to that line, which
    // is where the angle between planes is measured. For a plane with its normal along x and a
    // shared line along z, it is the y direction.
    d1 = drawing::Unit(drawing::Cross(l, n1));
    d2 = drawing::Unit(drawing::Cross(l, n2));
    return true;
}

bool MMeasurementAnglePlaneToPlane::IsMeasurable() const
{
    const IPlane* p1 = AnglePlaneOf(m_stubFrom);
    const IPlane* p2 = AnglePlaneOf(m_stubTo);
    if (!p1 || !p2)
        return false;
    const MPoint n = drawing::Cross(drawing::Unit(p1->GetNormal()), drawing::Unit(p2->GetNormal()));
    // The absolute components are added up here, a sum that is never less than the vector's
    // length.
    return std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z) >= AngleGeometryTolerance(m_parameters);
}

// Slides the corner along the planes' shared line to the point that the view shows nearest to (x,
// y). Without a view, x and y belong to the measurement's own system.
void MMeasurementAnglePlaneToPlane::MoveCorner(double x, double y, const RPCoordinateSystem* view)
{
    MPoint q, l;
    if (!IntersectionLine(q, l))
        return;
    MPoint a = q, b = q + l;
    if (view) {
        a = Express(a, view);
        b = Express(b, view);
    }
    MPoint delta(b.x - a.x, b.y - a.y, 0.0);
    const MPoint dir = b - a;
    MPoint target(x, y, 0.0);
    // Without a view a line along z has no x-y extent: the corner's nearest point then.
    if (!view && drawing::IsZero(delta)) {
        delta = dir;
        target = m_cornerPoint;
    }
    const double denominator = drawing::Dot(delta, dir);
    // In a view that looks straight along the shared line, the cursor says nothing about the
    // position on it, so the corner stays.
    if (denominator == 0.0 || !std::isfinite(denominator))
        return;
    // Depth is left out of delta, so the nearest point is found on the screen while the result
    // keeps its depth. For a line from (0, 0, 0) towards (1, 0, 1) and a cursor at (5, 7), t is 5
    // and the corner is (5, 0, 5).
    const double t = drawing::Dot(delta, target - a) / denominator;
    MPoint corner = a + dir * t;
    // The result is in view coordinates, but m_cornerPoint is kept in the measurement's system.
    if (view) {
        MPoint back;
        MeasurementSystem().TransformPoint(back, corner, view);
        corner = back;
    }
    if (std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.z))
        m_cornerPoint = corner;
}

int32_t MMeasurementAnglePlaneToPlane::DragLabel(double x, double y, const RPCoordinateSystem& view,
                                                 const RPCoordinateSystem*)
{
    // Handle 2 changes the radius and sector, and handle 3 moves the corner along the shared line;
    // with another handle nothing moves.
    if (m_handle == 2)
        DragArc(x, y, view);
    else if (m_handle == 3)
        MoveCorner(x, y, &view);
    return m_handle;
}

void MMeasurementAnglePlaneToPlane::PrepareFeatureReplacement(IMeasurementStub*)
{
    // Puts the stored corner back on the line the current planes share, starting from its own x
    // and y.
    MoveCorner(m_cornerPoint.x, m_cornerPoint.y, nullptr);
}

bool MMeasurementAnglePlaneToPlane::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    return MMeasurementAngle::HandleTag(tag, reader) || (tag == L"CornerPoint" && drawing::ReadPoint(reader, m_cornerPoint));
}

bool MMeasurementAnglePlaneToPlane::Write(MSAXWriter& writer) const
{
    MMeasurementAngle::Write(writer);
    // The corner has to be stored, since it cannot be worked out again from the two planes.
    WritePointElement(writer, L"CornerPoint", m_cornerPoint);
    return true;
}

} // namespace Measure
