/*
 * Measures the distance between two features and draws it as a dimension line with extension
 * lines, arrowheads and a label. Each kind supplies GetPointFrom and GetPointTo for its pair of
 * features, while the shared base code turns those points into values, drawings, drags and saved
 * elements. The use flags decide which axes count, and the two extension vectors carry the
 * dimension line away from the measured points. The current handle decides what a drag changes,
 * and a drag fills in default vectors first when there are none. Points are worked out in the
 * measurement's own system and expressed in the requested one at the end.
 */
#include "measure/drawing/MeasurementDistance.h"

#include <cmath>

#include "measure/features/CoordinateSystem.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/parameters/ParameterSets.h"
#include "platform/win/gdi/Gdi.h"
#include "render/overlay/Render2D.h"
#include "xmlpersist/MSAXWriter.h"

namespace Measure {

namespace {

constexpr double kDistanceTiny = 3.140185e-16;
// Serves as a limit for lengths and also for squared lengths. As a squared length it stands for
// about 0.00012, so the foot and segment tests treat lines shorter than that as points.
constexpr double kDistanceUnitLimit = 1.4901161193847656e-08; // 2^-26

double DistanceDot(const MPoint& a, const MPoint& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

MPoint DistanceCross(const MPoint& a, const MPoint& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double DistanceLength(const MPoint& a)
{
    return std::sqrt(DistanceDot(a, a));
}

// A vector shorter than the limit comes back unchanged, not as zero and not with length 1. Callers
// that need a true unit vector must rule out short input themselves.
MPoint DistanceUnit(MPoint v, double limit = kDistanceUnitLimit)
{
    const double len = DistanceLength(v);
    return len >= limit ? v / len : v;
}

LONG DistancePixel(double v)
{
    // Fractions are cut towards zero (2.9 becomes 2, -2.9 becomes -2). The clamp keeps far-off
    // points inside the range of LONG, where the conversion would otherwise be undefined; a NaN
    // ends up at -1e9 because fmax returns its other operand.
    return LONG(std::fmin(std::fmax(std::trunc(v), -1e9), 1e9));
}

// v turned about the unit axis by the angle (right-handed).
MPoint DistanceTurn(const MPoint& v, const MPoint& k, double angle)
{
    // This is Rodrigues' rotation formula and needs k to have length 1. Turning (1, 0, 0) about
    // (0, 0, 1) by 90 degrees gives (0, 1, 0).
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + DistanceCross(k, v) * s + k * (DistanceDot(k, v) * (1.0 - c));
}

// A system given by the caller wins over the measurement's own, and the world system is the last
// resort, so the result is a usable reference even when both pointers are null.
const RPCoordinateSystem& DistanceSystemOr(const RPCoordinateSystem* other, const RPCoordinateSystem* own)
{
    return other ? *other : own ? *own : RPCoordinateSystem::World();
}

// Directions must be passed with vector set: they go through TransformVector, positions through
// TransformPoint.
MPoint DistanceToSystem(const RPCoordinateSystem& system, const MPoint& p, const RPCoordinateSystem* from, bool vector)
{
    MPoint out;
    if (vector)
        system.TransformVector(out, p, from);
    else
        system.TransformPoint(out, p, from);
    return out;
}

void DistanceLine(HDC dc, const MPoint& a, const MPoint& b)
{
    MoveToEx(dc, DistancePixel(a.x), DistancePixel(a.y), nullptr);
    LineTo(dc, DistancePixel(b.x), DistancePixel(b.y));
}

void DistanceLine2D(IVRender2D& r, const MPoint& a, const MPoint& b)
{
    r.Line(DistancePixel(a.x), DistancePixel(a.y), DistancePixel(b.x), DistancePixel(b.y));
}

// The chosen axis of the defaults of the line kinds (the line's direction with all three).
MPoint DistanceLineKindAxis(bool x, bool y, bool z)
{
    // The result is an axis that is not being measured, so its cross product with the measured
    // direction has a length. X with Y gives Z, Y with Z gives X, X with Z or Z alone gives Y, and
    // X or Y alone falls through to Z.
    if (x && y && !z)
        return {0, 0, 1};
    if (y && z)
        return {1, 0, 0};
    if (!y && z)
        return {0, 1, 0};
    return {0, 0, 1};
}

} // namespace

MPoint DistanceFootOnLine(const MPoint& a, const MPoint& p1, const MPoint& p2)
{
    const MPoint d = p2 - p1;
    const double len2 = DistanceDot(d, d);
    // The parameter is not limited to 0..1, so the foot may lie beyond either end of the segment.
    // For a line from (0, 0, 0) to (10, 0, 0) and the point (15, 3, 0), t is 150 / 100 = 1.5 and
    // the foot is (15, 0, 0). A line too short to have a direction yields its midpoint.
    const double t = len2 < kDistanceUnitLimit ? 0.5 : DistanceDot(a - p1, d) / len2;
    return p1 * (1.0 - t) + p2 * t;
}

MPoint DistanceFootOnPlane(const MPoint& a, const MPoint& q, const MPoint& n)
{
    // Dividing by the squared length lets the normal have any length. With n = (0, 0, 2), q at the
    // origin and a = (1, 2, 5) the factor is 10 / 4 = 2.5 and the foot is (1, 2, 0). A zero normal
    // gives back the point itself, hence a distance of 0.
    const double len2 = DistanceDot(n, n);
    if (len2 == 0.0)
        return a;
    return a - n * (DistanceDot(n, a - q) / len2);
}

MMeasurementDistance::MMeasurementDistance(IMeasurementStub* from, IMeasurementStub* to,
                                           IParametersAnnotation* parameters, bool x, bool y, bool z)
{
    // The stubs are stored as they come and may be null; the kinds check them each time a point is
    // asked for.
    m_parameters = parameters;
    m_stubFrom = from;
    m_stubTo = to;
    useX = x;
    useY = y;
    useZ = z;
}

MMeasurementDistance::MMeasurementDistance(const MMeasurementDistance& other)
    : ISAXReference(), MMeasurement(other), turning(other.turning), m_extensionTo(other.m_extensionTo)
{
}

void MMeasurementDistance::Assign(const MAnnotation& other, StubCopy stubs)
{
    CopyDistanceData(other, stubs);
}

void MMeasurementDistance::CopyDistanceData(const MAnnotation& other, StubCopy stubs)
{
    MMeasurement::Assign(other, stubs);
    // The base part is assigned first. Another kind of annotation as the source leaves the second
    // vector and the turning flag alone.
    if (const auto* source = dynamic_cast<const MMeasurementDistance*>(&other); source && source != this) {
        m_extensionTo = source->m_extensionTo;
        turning = source->turning;
    }
}

double MMeasurementDistance::GetDistance(const ICoordinateSystem* target) const
{
    // The system matters for the result, because the axes dropped below are those of the target.
    // Between (0, 0, 0) and (3, 4, 12) all axes give 13, while X and Y alone give 5, before the
    // unit factor.
    const ICoordinateSystem* t = target ? target : m_system;
    MPoint d = GetPointFrom(t) - GetPointTo(t);
    if (!useX)
        d.x = 0;
    if (!useY)
        d.y = 0;
    if (!useZ)
        d.z = 0;
    return DistanceLength(d) * double(m_parameters ? m_parameters->GetUnitFactor() : 1.0f);
}

void MMeasurementDistance::GetComponents(double& length, double& dx, double& dy, double& dz,
                                         const ICoordinateSystem* target) const
{
    MPoint a = GetPointFrom(target), b = GetPointTo(target);
    // Clearing both points on an unused axis makes that component 0 and removes it from the length
    // as well. Unlike GetDistance this applies no unit factor, so ExpandPlaceholder multiplies by
    // it afterwards.
    for (int i = 0; i < 3; ++i)
        if (!(i == 0 ? useX : i == 1 ? useY : useZ))
            a[i] = b[i] = 0;
    length = DistanceLength(a - b);
    dx = std::fabs(b.x - a.x);
    dy = std::fabs(b.y - a.y);
    dz = std::fabs(b.z - a.z);
}

MPoint MMeasurementDistance::GetExtensionVectorFrom(const ICoordinateSystem* target) const
{
    return ExpressVector(m_extension, target);
}

MPoint MMeasurementDistance::GetExtensionVectorTo(const ICoordinateSystem* target) const
{
    return ExpressVector(m_extensionTo, target);
}

MPoint MMeasurementDistance::GetExtensionEndFrom(const ICoordinateSystem* target) const
{
    return GetPointFrom(target) + GetExtensionVectorFrom(target);
}

MPoint MMeasurementDistance::GetExtensionEndTo(const ICoordinateSystem* target) const
{
    // This end starts from the component point and not from GetPointTo; DrawDC bridges those two
    // points with the component line.
    return GetComponentPoint(target) + GetExtensionVectorTo(target);
}

bool MMeasurementDistance::HasDirectionHandle(const ICoordinateSystem* target) const
{
    if (!m_parameters || !m_parameters->GetSecondFlag() || AxisCount() == 1)
        return false;
    // With a view as the target, z is the depth. The handle is offered when the measured ends
    // differ in depth by at least 0.1, and not for a measurement along a single axis.
    return std::fabs(GetPointFrom(target).z - GetComponentPoint(target).z) >= double(0.1f);
}

bool MMeasurementDistance::GetLabelHandlePosition(MPoint& out, const ICoordinateSystem* system) const
{
    // This is the midpoint of the dimension line, the mean of both extension ends. With a = (0,
    // 0), c = (10, 0) and both vectors (0, 4) it is (5, 4).
    out = ((GetPointFrom(system) + GetComponentPoint(system)) +
           (GetExtensionVectorFrom(system) + GetExtensionVectorTo(system))) *
          0.5;
    return true;
}

bool MMeasurementDistance::GetHandlePosition(int32_t index, MPoint& out, const ICoordinateSystem* system) const
{
    // Index 3 is the grip that turns the extension direction, the same number DragLabel tests. It
    // sits at the From end and is refused where HasDirectionHandle says there is none.
    if (index == 3) {
        if (!HasDirectionHandle(system))
            return false;
        out = GetExtensionEndFrom(system);
        return true;
    }
    return MMeasurement::GetHandlePosition(index, out, system);
}

bool MMeasurementDistance::ExpandPlaceholder(std::wstring& text, size_t p) const
{
    // The base class gets the first try, so the letters it knows are never seen below.
    if (MMeasurement::ExpandPlaceholder(text, p))
        return true;
    if (p + 1 >= text.size())
        return false;
    const wchar_t letter = text[p + 1];
    if (letter != L'x' && letter != L'y' && letter != L'z')
        return false;
    double length = 0, d[3] = {0, 0, 0};
    GetComponents(length, d[0], d[1], d[2]);
    const double f = m_parameters ? m_parameters->GetUnitFactor() : 1.0f;
    // The two characters at p are replaced by the formatted number, and the letters x, y and z
    // index the components 0 to 2. For y with a component of 2.5 and a factor of 2 the text
    // receives the value 5. On a false return this method has left the text alone.
    text.replace(p, 2, FormatValue(f * d[letter - L'x']));
    return true;
}

void MMeasurementDistance::PlaceLabel(MPoint& centre, int32_t& angle, int32_t& width, int32_t& height,
                                      const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view) const
{
    // The label sits in the middle of the dimension line, and HitTestLabel calls this same method
    // so that the clickable area follows the same layout.
    centre = (p1 + p2) * 0.5;
    const double dx = std::round(p2.x - p1.x), dy = std::round(p2.y - p1.y);
    angle = dx != 0.0 ? int32_t(std::trunc(std::atan(dy / dx) * 180.0 / M_PI)) : 270;
    const LabelSize size = MeasureLabel(&view);
    width = size.width;
    height = size.height;
}

// ---- drawing

void MMeasurementDistance::DrawDC(HDC dc, const RPCoordinateSystem& view, bool handles)
{
    // Handles 0 and 1 stand for the ends whose feature is being replaced, and nothing is drawn
    // while one of them is current. The null check here also covers the line and arrow helpers
    // below, which use m_parameters without testing it.
    if (m_handle == 0 || m_handle == 1 || !m_parameters)
        return;
    const MPoint a = GetPointFrom(&view), b = GetPointTo(&view), c = GetComponentPoint(&view);
    const MPoint eF = GetExtensionVectorFrom(&view), eT = GetExtensionVectorTo(&view);
    // The dimension line joins the outer ends of the extension lines. Arrowheads, label and
    // handles follow the lines so that they are painted over them.
    DrawMeasureLineDC(dc, a + eF, c + eT, view);
    DrawComponentLineDC(dc, b, c, view);
    DrawExtensionLinesDC(dc, a, c, eF, eT, view);
    if (drawFeatures) {
        DrawFeatureExtensionFromDC(dc, a, b, view);
        DrawFeatureExtensionToDC(dc, a, b, view);
    }
    DrawArrowsDC(dc, a + eF, c + eT, view);
    DrawLabelDC(dc, a + eF, c + eT, view);
    if (handles)
        DrawHandlesDC(dc, view);
}

void MMeasurementDistance::Draw2D(IVRender2D& r, const RPCoordinateSystem& view, bool handles)
{
    if (m_handle == 0 || m_handle == 1 || !m_parameters)
        return;
    // The helpers change pen colour and width on the shared renderer, so its attributes are copied
    // here and put back after the last drawing step.
    const IVRender2D::DrawAttributes kept = r.GetAttributes();
    const MPoint a = GetPointFrom(&view), b = GetPointTo(&view), c = GetComponentPoint(&view);
    const MPoint eF = GetExtensionVectorFrom(&view), eT = GetExtensionVectorTo(&view);
    DrawMeasureLine2D(r, a + eF, c + eT, view);
    DrawComponentLine2D(r, b, c, view);
    DrawExtensionLines2D(r, a, c, eF, eT, view);
    DrawArrows2D(r, a + eF, c + eT, view);
    DrawLabel2D(r, a + eF, c + eT, view);
    if (handles)
        DrawHandles2D(r, view);
    r.GetAttributes() = kept;
}

void MMeasurementDistance::DrawMeasureLineDC(HDC dc, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view)
{
    ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, LineWidthPixels(m_parameters->GetLineWidth(), &view),
                                         AnnotationColorref(m_parameters->GetLineColour())));
    DistanceLine(dc, p1, p2);
}

void MMeasurementDistance::DrawExtensionLinesDC(HDC dc, const MPoint& a, const MPoint& c, const MPoint& eF,
                                                const MPoint& eT, const RPCoordinateSystem& view)
{
    ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, LineWidthPixels(m_parameters->GetFrameLineWidth(), &view),
                                         AnnotationColorref(m_parameters->GetExtensionColour())));
    DistanceLine(dc, a, a + eF);
    DistanceLine(dc, c, c + eT);
}

void MMeasurementDistance::DrawMeasureLine2D(IVRender2D& r, const MPoint& p1, const MPoint& p2,
                                             const RPCoordinateSystem& view)
{
    float colour[4];
    AnnotationRenderColour(m_parameters->GetLineColour(), colour);
    r.SetPenColor(colour[0], colour[1], colour[2], colour[3]);
    r.SetPenWidth(LineWidthPixels(m_parameters->GetLineWidth(), &view));
    r.EnablePen(true);
    DistanceLine2D(r, p1, p2);
}

void MMeasurementDistance::DrawExtensionLines2D(IVRender2D& r, const MPoint& a, const MPoint& c, const MPoint& eF,
                                                const MPoint& eT, const RPCoordinateSystem& view)
{
    float colour[4];
    AnnotationRenderColour(m_parameters->GetExtensionColour(), colour);
    r.SetPenColor(colour[0], colour[1], colour[2], colour[3]);
    r.SetPenWidth(LineWidthPixels(m_parameters->GetFrameLineWidth(), &view));
    r.EnablePen(true);
    DistanceLine2D(r, a, a + eF);
    DistanceLine2D(r, c, c + eT);
}

namespace {
// Half-width and length vectors of the arrowheads between the two ends.
bool DistanceArrowVectors(const MMeasurementDistance& m, const IParametersAnnotation& p, const MPoint& p1,
                          const MPoint& p2, const RPCoordinateSystem& view, const RPCoordinateSystem* system,
                          MPoint& h, MPoint& l)
{
    // Arrow style 3 means no arrowheads.
    if (p.GetArrowStyle() == 3)
        return false;
    // The comparison is written so that a NaN pixel size is refused along with zero and negative
    // ones, since the arrow sizes are divided by it.
    const double px = m.GetPixelSize(&view, system, false);
    if (!(px > 0.0))
        return false;
    const double w = p.GetArrowWidth() / px, len = p.GetArrowHeight() / px;
    // The direction runs from p2 to p1 in the view plane, and h stands at a right angle to it. For
    // p1 = (10, 0), p2 = (0, 0), width 4, length 6 and a pixel size of 1, h is (0, -2) and l is
    // (6, 0). Coinciding ends leave both vectors at zero.
    const MPoint u = DistanceUnit(MPoint(p1.x - p2.x, p1.y - p2.y, 0), kDistanceTiny);
    h = MPoint(u.y, -u.x, 0) * (w / 2.0);
    l = u * len;
    return true;
}
} // namespace

void MMeasurementDistance::DrawArrowsDC(HDC dc, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view)
{
    MPoint h, l;
    if (!DistanceArrowVectors(*this, *m_parameters, p1, p2, view, LabelSystem(), h, l))
        return;
    DrawArrowFromDC(dc, p1, h, l, view);
    DrawArrowToDC(dc, p2, h, l, view);
}

void MMeasurementDistance::DrawArrows2D(IVRender2D& r, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view)
{
    MPoint h, l;
    if (!DistanceArrowVectors(*this, *m_parameters, p1, p2, view, LabelSystem(), h, l))
        return;
    DrawArrowFrom2D(r, p1, h, l, view);
    DrawArrowTo2D(r, p2, h, l, view);
}

void MMeasurementDistance::CollectExtraGrips(std::vector<MPoint>& out, const RPCoordinateSystem& view) const
{
    // The From end is a grip in any case; the To end joins it when the third flag of the
    // parameters is set.
    out.push_back(GetExtensionEndFrom(&view));
    if (m_parameters && m_parameters->GetThirdFlag())
        out.push_back(GetExtensionEndTo(&view));
}

// ---- hit test and dragging

bool MMeasurementDistance::HitTestLabel(const MPoint& point, const RPCoordinateSystem& view, int32_t tolerance) const
{
    if (!m_parameters)
        return false;
    // The label is laid out again from the current points, so a hit test doesn't depend on an
    // earlier draw.
    const MPoint p1 = GetExtensionEndFrom(&view), p2 = GetExtensionEndTo(&view);
    MPoint centre;
    int32_t a = 0, w = 0, h = 0;
    PlaceLabel(centre, a, w, h, p1, p2, view);
    const double w2 = double(w / 2), h2 = double(h / 2), t = tolerance;
    if (m_parameters->IsTextAligned()) {
        const double rad = a * M_PI / 180.0;
        const MPoint d(std::cos(rad), std::sin(rad), 0), n(std::sin(rad), -std::cos(rad), 0);
        const MPoint v(point.x - centre.x, point.y - centre.y, 0);
        const double across = DistanceDot(v, n);
        const double square = DistanceDot(v, v) - across * across;
        // The difference of squares can come out slightly negative through rounding when the point
        // lies straight across from the centre; such values count as 0 so that the square root
        // stays valid.
        const double along = square < kDistanceTiny ? 0.0 : std::sqrt(square);
        // The distance from the line through the label's top edge, along d.
        const MPoint edge = centre + d * w2 + n * h2;
        const MPoint q(point.x - edge.x, point.y - edge.y, 0);
        const double fromEdge = std::fabs(DistanceDot(q, n));
        return along < w2 + t && fromEdge < h2 + t;
    }
    // Upright text is tested against a box around the centre, widened by the tolerance on each
    // side. A width of 41 halves to 20 in integers, so with a tolerance of 3 the reach is 23.
    return std::fabs(point.x - centre.x) < w2 + t && std::fabs(point.y - centre.y) < h2 + t;
}

int32_t MMeasurementDistance::DragLabel(double x, double y, const RPCoordinateSystem& view,
                                        const RPCoordinateSystem* other)
{
    // A zero vector has no direction along which the dimension line could be moved, so the
    // defaults are stored before either kind of drag begins.
    if (DistanceLength(m_extension) == 0.0)
        ComputeDefaultExtensionVectors(m_extension, m_extensionTo, &view, other);
    // The drag methods work on copies that are stored afterwards. When one of them finds no
    // solution it leaves the copies untouched and the vectors keep their values.
    MPoint from = m_extension, to = m_extensionTo;
    if (m_handle == 2)
        DragMeasureLine(from, to, x, y, view, other);
    else if (m_handle == 3)
        DragExtensionDirection(from, to, x, y, view, other);
    else
        return m_handle;
    m_extension = from;
    m_extensionTo = to;
    return m_handle;
}

void MMeasurementDistance::DragMeasureLine(MPoint& from, MPoint& to, double x, double y, const RPCoordinateSystem& view,
                                           const RPCoordinateSystem* other) const
{
    const RPCoordinateSystem& s = DistanceSystemOr(other, m_system);
    const MPoint a = GetPointFrom(&view), c = GetComponentPoint(&view);
    const MPoint eF = GetExtensionVectorFrom(&view), eT = GetExtensionVectorTo(&view);
    MPoint k;
    // On screen, k is the direction of the dimension line. For a single axis it is that axis seen
    // in the view, otherwise the line between the two extension ends, flattened to the view plane.
    if (AxisCount() == 1) {
        const MPoint axis(useX ? 1 : 0, useY ? 1 : 0, useZ ? 1 : 0);
        k = DistanceToSystem(view, axis, &s, true);
        k.z = 0;
        k = DistanceUnit(k, 0.0);
    } else {
        k = (a + eF) - (c + eT);
        k.z = 0;
        k = DistanceUnit(k, kDistanceTiny);
    }
    // n keeps its depth and is used to rebuild the 3D vector; g is its flattened course, used for
    // the crossing in the view plane.
    const MPoint n = DistanceUnit(eF);
    const MPoint g = DistanceUnit(MPoint(n.x, n.y, 0), kDistanceTiny);
    // M + t k = A + u g, solved in x and y.
    const double det = k.x * (-g.y) - k.y * (-g.x);
    // Parallel directions never cross, so the vectors stay as they are.
    if (det == 0.0)
        return;
    const double rx = a.x - x, ry = a.y - y;
    // Cramer's rule for the mouse line and the extension line. With A = (0, 0), g = (0, 1), k =
    // (1, 0) and the mouse at (7, 5), det is -1, t is -7 and the lines cross at (0, 5): the
    // dimension line passes through the mouse while the extension keeps its course.
    const double t = (rx * (-g.y) - ry * (-g.x)) / det;
    const MPoint crossing(x + t * k.x, y + t * k.y, 0);
    double along = 0.0;
    // Dividing by a component of the full vector gives its length in three dimensions, not just on
    // screen. X is used unless it is too small to divide by, then Y; when both are small the
    // vector points almost straight at the viewer and the length stays 0.
    if (std::fabs(n.x) > double(0.05f))
        along = (crossing.x - a.x) / n.x;
    else if (std::fabs(n.y) > double(0.05f))
        along = (crossing.y - a.y) / n.y;
    const MPoint v = DistanceToSystem(s, n * along, &view, true);
    const MPoint as = DistanceToSystem(s, GetPointFrom(), m_system, false);
    const MPoint cs = DistanceToSystem(s, GetComponentPoint(), m_system, false);
    MPoint offset;
    // For a single axis the two ends must be level, or the dimension line would not follow that
    // axis. With X measured, a at height 8 and c at height 3, the To vector gets 5 more in Y, and
    // both ends then share the same height.
    if (AxisCount() == 1)
        offset = useX ? MPoint(0, as.y - cs.y, 0) : MPoint(as.x - cs.x, 0, 0);
    from = v;
    to = v + offset;
}

void MMeasurementDistance::DragExtensionDirection(MPoint& from, MPoint& to, double x, double y,
                                                  const RPCoordinateSystem& view, const RPCoordinateSystem* other) const
{
    const RPCoordinateSystem& s = DistanceSystemOr(other, m_system);
    const MPoint a = DistanceToSystem(s, GetPointFrom(), m_system, false);
    const MPoint c = DistanceToSystem(s, GetComponentPoint(), m_system, false);
    const MPoint dir = c - a;
    // Two view points at depths 0 and 1 under the mouse define the line of sight in the working
    // system.
    const MPoint p = DistanceToSystem(s, MPoint(x, y, 0), &view, false);
    const MPoint q = DistanceToSystem(s, MPoint(x, y, 1), &view, false);
    const double denominator = DistanceDot(q - p, dir);
    // The line of sight runs parallel to the plane, or the measured points coincide; either way
    // there is no single crossing and the vectors stay.
    if (denominator == 0.0)
        return;
    // The line of sight is cut with the plane through a at a right angle to the measured
    // direction. For a at the origin, direction (10, 0, 0), p = (4, 3, 0) and a sight step of (1,
    // 0, 0), t is -4 and the hit is (0, 3, 0). The extension therefore stays square to what is
    // measured.
    const double t = DistanceDot(a - p, dir) / denominator;
    const MPoint hit = p + (q - p) * t;
    const MPoint u = DistanceUnit(hit - a);
    // The mouse sets the direction alone; the former length is kept, and both vectors become
    // equal.
    const double length = DistanceLength(DistanceToSystem(s, m_extension, m_system, true));
    from = to = u * length;
}

MPoint MMeasurementDistance::MeasuredDirection(const RPCoordinateSystem* other) const
{
    const RPCoordinateSystem& s = DistanceSystemOr(other, m_system);
    const MPoint a = GetPointFrom();
    MPoint c = GetComponentPoint();
    // For a single axis the component point is first brought level with the From point, in Y when
    // X is measured and in X otherwise, so that this offset doesn't tilt the direction.
    if (AxisCount() == 1) {
        if (useX)
            c.y = a.y;
        else
            c.x = a.x;
    }
    const MPoint m = DistanceUnit(a - c);
    // Normalised again after the change of system, since a transform that scales would alter the
    // length.
    return DistanceUnit(DistanceToSystem(s, m, m_system, true));
}

void MMeasurementDistance::ComputeDefaultExtensionVectors(MPoint& from, MPoint& to, const RPCoordinateSystem* view,
                                                          const RPCoordinateSystem* other) const
{
    const RPCoordinateSystem& s = DistanceSystemOr(other, m_system);
    const MPoint a = DistanceToSystem(s, GetPointFrom(), m_system, false);
    const MPoint b = DistanceToSystem(s, GetPointTo(), m_system, false);
    // These offsets decide between the two candidate axes when a single axis is measured.
    const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y), dz = std::fabs(b.z - a.z);
    MPoint axis;
    // With all axes in use the view's depth direction is taken, so the extension lines lie in the
    // plane of the screen; without a view it is Z. With two axes in use it is the one left over.
    if (useX && useY && useZ)
        axis = view ? DistanceToSystem(s, MPoint(0, 0, 1), view, true) : MPoint(0, 0, 1);
    else if (useX && useY)
        axis = {0, 0, 1};
    else if (useX && useZ)
        axis = {0, 1, 0};
    else if (useY && useZ)
        axis = {1, 0, 0};
    else if (useZ)
        axis = dy > dx ? MPoint(1, 0, 0) : MPoint(0, 1, 0);
    else if (useX)
        axis = dy < dz ? MPoint(0, 1, 0) : MPoint(0, 0, 1);
    else
        axis = dx < dz ? MPoint(1, 0, 0) : MPoint(0, 0, 1);
    axis = DistanceUnit(axis);
    // The cross product stands at a right angle to both the measured direction and the chosen
    // axis.
    from = to = DistanceCross(MeasuredDirection(other), axis);
    if (AxisCount() == 1) {
        const MPoint c = DistanceToSystem(s, GetComponentPoint(), m_system, false);
        if (useX)
            to.y += a.y - c.y;
        else
            to.x += a.x - c.x;
    }
}

void MMeasurementDistance::DefaultsAbout(MPoint& from, MPoint& to, const MPoint& lineDirection,
                                         const RPCoordinateSystem* other) const
{
    // With all axes in use the extensions simply run along the given line, converted to the
    // working system. A zero direction passes through as a zero vector.
    if (useX && useY && useZ) {
        const RPCoordinateSystem& s = DistanceSystemOr(other, m_system);
        from = to = DistanceUnit(DistanceToSystem(s, lineDirection, m_system, true));
        return;
    }
    from = to = DistanceCross(MeasuredDirection(other), DistanceLineKindAxis(useX, useY, useZ));
}

void MMeasurementDistance::TurnExtensionVectors(MPoint& from, MPoint& to, const MPoint& oldA, const MPoint& oldC,
                                                const MPoint& newA, const MPoint& newC) const
{
    // Starting from the stored vectors means that each early return below hands back unchanged
    // ones.
    from = m_extension;
    to = m_extensionTo;
    // A measurement along one axis keeps its orientation when a point moves, so its vectors are
    // shifted instead of turned, unless turning is requested.
    if (!turning && AxisCount() == 1) {
        ShiftExtensionVectors(from, to, oldA, oldC, newA, newC);
        return;
    }
    MPoint p, o;
    // Both cases describe the course of the measured line before and after. Seen from the other
    // end both vectors change sign, which cancels in the cross and dot products, so the turn is
    // the same.
    if (m_handle == 0) {
        p = oldA - oldC;
        o = newA - newC;
    } else if (m_handle == 1) {
        p = oldC - oldA;
        o = newC - newA;
    } else {
        return;
    }
    if (p == o)
        return;
    const double lp = DistanceLength(p), lo = DistanceLength(o);
    // A course without length has no direction to turn from or to.
    if (lp == 0.0 || lo == 0.0)
        return;
    // The vectors turn as the measured direction turned, from its old to its new course.
    const MPoint axis = DistanceCross(p, o);
    const double la = DistanceLength(axis);
    // The old and new courses are parallel or exactly opposite, so no axis of rotation can be
    // derived and the vectors stay.
    if (la == 0.0)
        return;
    // Rounding can push the quotient just past 1, where acos returns NaN.
    const double cosine = std::fmax(-1.0, std::fmin(1.0, DistanceDot(p, o) / (lp * lo)));
    const double angle = std::acos(cosine);
    // Length and angle to the measured line are preserved. If the course goes from (10, 0, 0) to
    // (0, 5, 0), the axis is Z and the angle 90 degrees, and an extension of (0, 3, 0) becomes
    // (-3, 0, 0).
    from = DistanceTurn(from, axis / la, angle);
    to = DistanceTurn(to, axis / la, angle);
}

void MMeasurementDistance::FollowFromMove(MPoint& from, MPoint& to, const MPoint& newA, const MPoint& newC) const
{
    // The measurement must still hold its old features here, because its present points are taken
    // as the old course and the arguments as the new one.
    TurnExtensionVectors(from, to, GetPointFrom(), GetComponentPoint(), newA, newC);
}

void MMeasurementDistance::FollowToMove(MPoint& from, MPoint& to, const MPoint& newA, const MPoint& newC) const
{
    TurnExtensionVectors(from, to, newA, newC, GetPointFrom(), GetComponentPoint());
}

void MMeasurementDistance::PrepareFeatureReplacement(IMeasurementStub* stub)
{
    if (!stub)
        return;
    IMeasurementStub*& slot = m_handle == 0 ? m_stubFrom : m_stubTo;
    IMeasurementStub* const old = slot;
    // The new stub is put in place just long enough to ask for the points it would give. The old
    // one must be back before FollowFromMove runs, since that reads the present points as the old
    // course. The slot still holds the old stub on return, so the exchange itself is left to the
    // caller.
    slot = stub;
    const MPoint newA = GetPointFrom(), newC = GetComponentPoint();
    slot = old;
    MPoint from, to;
    FollowFromMove(from, to, newA, newC);
    m_extension = from;
    m_extensionTo = to;
}

// ---- persistence

bool MMeasurementDistance::WriteDistanceElements(MSAXWriter& writer) const
{
    // The element names must match those in ReadDistanceElement, or saved vectors would not be
    // found again.
    WritePointElement(writer, L"ExtensionVectorFrom", m_extension);
    WritePointElement(writer, L"ExtensionVectorTo", m_extensionTo);
    return true;
}

bool MMeasurementDistance::ReadDistanceElement(const std::wstring& name, MSAXReader& reader)
{
    if (name != L"ExtensionVectorFrom" && name != L"ExtensionVectorTo")
        return false;
    double v[3];
    // A failed read returns before the assignment, so the stored vector is not overwritten by
    // half-read numbers.
    if (!reader.ReadValue(v))
        return false;
    (name == L"ExtensionVectorFrom" ? m_extension : m_extensionTo) = MPoint(v[0], v[1], v[2]);
    return true;
}

bool MMeasurementDistance::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The readers are tried in turn and the first one to accept the tag ends the chain.
    return ReadAnnotationElement(tag, reader) || ReadMeasurementElement(tag, reader) || ReadDistanceElement(tag, reader);
}

void MMeasurementDistance::ResolveReferences(MSAXReader& reader)
{
    RemapStubs(reader.GetReferenceTable());
}

bool MMeasurementDistance::Write(MSAXWriter& writer) const
{
    WriteAnnotationElements(writer);
    WriteMeasurementElements(writer);
    WriteDistanceElements(writer);
    return true;
}

// ======================================================================== the kinds

namespace {

IMeasurementStub* DistanceStubOf(IMeasurementFeature* feature)
{
    return dynamic_cast<IMeasurementStub*>(feature);
}

// A null stub or one of another kind gives null. The kinds below use this both to check a stub and
// to sort stubs by what they are.
const IPoint* DistancePointOf(const IMeasurementStub* stub)
{
    return dynamic_cast<const IPoint*>(stub);
}

const ILine* DistanceLineOf(const IMeasurementStub* stub)
{
    return dynamic_cast<const ILine*>(stub);
}

const IPlane* DistancePlaneOf(const IMeasurementStub* stub)
{
    return dynamic_cast<const IPlane*>(stub);
}

// The feature-extension line of a measured point off a picked segment: from the nearer end.
void DistanceJoinSegment(HDC dc, const IParametersAnnotation& parameters, const ILine& line, const MPoint& measured,
                         const RPCoordinateSystem& view)
{
    const MPoint p1 = line.GetFirstPoint(&view), p2 = line.GetSecondPoint(&view);
    const MPoint d = p2 - p1;
    const double len2 = DistanceDot(d, d);
    // The distance is measured to the segment, not to the endless line: t below 0 counts from the
    // first end, t above 1 from the second.
    double distance;
    if (len2 < kDistanceUnitLimit) {
        distance = DistanceLength(measured - p1);
    } else {
        const double t = DistanceDot(measured - p1, d) / len2;
        distance = t < 0 ? DistanceLength(measured - p1) : t > 1 ? DistanceLength(measured - p2)
                                                                 : DistanceLength(measured - (p1 + d * t));
    }
    // A measured point that lies on the segment needs no connecting line.
    if (distance < kDistanceUnitLimit)
        return;
    // For a segment from (0, 0) to (10, 0) and a measured point at (14, 0), t is 1.4, the distance
    // is 4 and the line runs from (10, 0) to (14, 0). A pen of width 0 is one pixel wide.
    const MPoint nearer = DistanceLength(measured - p1) <= DistanceLength(measured - p2) ? p1 : p2;
    ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, 0, AnnotationColorref(parameters.GetExtensionColour())));
    DistanceLine(dc, nearer, measured);
}

void DistanceJoinPlane(HDC dc, const IParametersAnnotation& parameters, const IPlane& plane, const MPoint& foot,
                       const RPCoordinateSystem& view)
{
    ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, 0, AnnotationColorref(parameters.GetExtensionColour())));
    // The line runs from the plane's own reference point to the foot of the measurement, both in
    // view coordinates.
    DistanceLine(dc, plane.GetPoint(&view), foot);
}

} // namespace

// Six kinds share this constructor, which differs in nothing but the class name. A feature that is
// not a stub is passed on as null, and the point getters then fall back to a default point.
#define MEASURE_DISTANCE_CONSTRUCTOR(Name)                                                                             \
    Name::Name(IMeasurementFeature* from, IMeasurementFeature* to, IParametersAnnotation* parameters, bool x, bool y,  \
               bool z)                                                                                                 \
        : MMeasurementDistance(DistanceStubOf(from), DistanceStubOf(to), parameters, x, y, z)                          \
    {                                                                                                                  \
    }
MEASURE_DISTANCE_CONSTRUCTOR(MMeasurementDistancePointToPoint)
MEASURE_DISTANCE_CONSTRUCTOR(MMeasurementDistancePointToLine)
MEASURE_DISTANCE_CONSTRUCTOR(MMeasurementDistancePointToPlane)
MEASURE_DISTANCE_CONSTRUCTOR(MMeasurementDistanceLineToLine)
MEASURE_DISTANCE_CONSTRUCTOR(MMeasurementDistanceLineToPlane)
MEASURE_DISTANCE_CONSTRUCTOR(MMeasurementDistancePlaneToPlane)
#undef MEASURE_DISTANCE_CONSTRUCTOR

// ---- point to point

MPoint MMeasurementDistancePointToPoint::GetPointFrom(const ICoordinateSystem* target) const
{
    const IPoint* p = DistancePointOf(m_stubFrom);
    // The coordinates are in the measurement's system and Express converts them to the target. A
    // missing point gives a default point.
    return p ? Express(p->GetPoint(), target) : MPoint();
}

MPoint MMeasurementDistancePointToPoint::GetPointTo(const ICoordinateSystem* target) const
{
    const IPoint* p = DistancePointOf(m_stubTo);
    return p ? Express(p->GetPoint(), target) : MPoint();
}

bool MMeasurementDistancePointToPoint::IsMeasurable() const
{
    // The comparison is exact. With both features missing both points are the default one, so the
    // result is false.
    return GetPointFrom() != GetPointTo();
}

// ---- point to line

MPoint MMeasurementDistancePointToLine::GetPointFrom(const ICoordinateSystem* target) const
{
    const IPoint* p = DistancePointOf(m_stubFrom);
    return p ? Express(p->GetPoint(), target) : MPoint();
}

MPoint MMeasurementDistancePointToLine::GetPointTo(const ICoordinateSystem* target) const
{
    const ILine* line = DistanceLineOf(m_stubTo);
    if (!line)
        return {};
    // The point and the line are combined in the measurement's own system and the finished foot is
    // converted once; asking GetPointFrom for the target system here would mix two systems. The
    // foot may lie beyond the ends of the picked segment.
    return Express(DistanceFootOnLine(GetPointFrom(), line->GetFirstPoint(), line->GetSecondPoint()), target);
}

bool MMeasurementDistancePointToLine::IsMeasurable() const
{
    return true;
}

void MMeasurementDistancePointToLine::SetStubAnywhere(IMeasurementStub* stub)
{
    // The role follows from the kind of feature, so the two may be picked in either order. A stub
    // that is neither a point nor a line changes nothing.
    if (DistancePointOf(stub))
        m_stubFrom = stub;
    else if (DistanceLineOf(stub))
        m_stubTo = stub;
}

void MMeasurementDistancePointToLine::ComputeDefaultExtensionVectors(MPoint& from, MPoint& to,
                                                                     const RPCoordinateSystem*,
                                                                     const RPCoordinateSystem* other) const
{
    // The foot is a perpendicular projection, so with all axes in use the line's own direction is
    // at a right angle to the measured line and suits the extensions. The view plays no part.
    DefaultsAlongSecondLine(from, to, other);
}

void MMeasurementDistance::DefaultsAlongSecondLine(MPoint& from, MPoint& to, const RPCoordinateSystem* other) const
{
    const ILine* line = DistanceLineOf(m_stubTo);
    DefaultsAbout(from, to, line ? line->GetSecondPoint() - line->GetFirstPoint() : MPoint(), other);
}

void MMeasurementDistance::JoinSecondLineDC(HDC dc, const MPoint& measured, const RPCoordinateSystem& view)
{
    // Shared by the kinds whose second feature is a line. It uses m_parameters unchecked and
    // relies on DrawDC having returned early when that is null.
    if (const ILine* line = DistanceLineOf(m_stubTo))
        DistanceJoinSegment(dc, *m_parameters, *line, measured, view);
}

void MMeasurementDistancePointToLine::DrawFeatureExtensionToDC(HDC dc, const MPoint&, const MPoint& b,
                                                               const RPCoordinateSystem& view)
{
    JoinSecondLineDC(dc, b, view);
}

// ---- point to plane

MPoint MMeasurementDistancePointToPlane::GetPointFrom(const ICoordinateSystem* target) const
{
    const IPoint* p = DistancePointOf(m_stubFrom);
    return p ? Express(p->GetPoint(), target) : MPoint();
}

MPoint MMeasurementDistancePointToPlane::GetPointTo(const ICoordinateSystem* target) const
{
    const IPlane* plane = DistancePlaneOf(m_stubTo);
    if (!plane)
        return {};
    // The distance is the shortest one to the unbounded plane; any point of the plane serves as
    // its reference point.
    return Express(DistanceFootOnPlane(GetPointFrom(), plane->GetPoint(), plane->GetNormal()), target);
}

bool MMeasurementDistancePointToPlane::IsMeasurable() const
{
    return true;
}

void MMeasurementDistancePointToPlane::SetStubAnywhere(IMeasurementStub* stub)
{
    if (DistancePointOf(stub))
        m_stubFrom = stub;
    else if (DistancePlaneOf(stub))
        m_stubTo = stub;
}

void MMeasurementDistancePointToPlane::DrawFeatureExtensionToDC(HDC dc, const MPoint&, const MPoint& b,
                                                                const RPCoordinateSystem& view)
{
    if (const IPlane* plane = DistancePlaneOf(m_stubTo))
        DistanceJoinPlane(dc, *m_parameters, *plane, b, view);
}

// ---- line to line

bool MMeasurementDistanceLineToLine::ClosestPoints(MPoint& q1, MPoint& q2) const
{
    const ILine* l1 = DistanceLineOf(m_stubFrom);
    const ILine* l2 = DistanceLineOf(m_stubTo);
    if (!l1 || !l2)
        return false;
    const MPoint a1 = l1->GetFirstPoint(), a2 = l2->GetFirstPoint();
    const MPoint d1 = DistanceUnit(l1->GetSecondPoint() - a1), d2 = DistanceUnit(l2->GetSecondPoint() - a2);
    const MPoint n = DistanceCross(d1, d2);
    const double tolerance = m_parameters ? m_parameters->GetGeometryTolerance() : 0.0001;
    // For unit directions the length of n is the sine of the angle between the lines.
    // Near-parallel lines have no unique closest pair and are left to the callers' fallback;
    // passing this test also keeps the divisors below from being zero, as their size is the
    // squared length of n.
    if (DistanceLength(n) <= tolerance)
        return false;
    // The plane through L1 containing n has the normal d1 x n; it meets L2 in Q2.
    const MPoint n1 = DistanceCross(d1, n), n2 = DistanceCross(d2, n);
    // Take one line through the origin along X and one through (3, -4, 5) along Y. Then n is (0,
    // 0, 1), s2 is 4 and s1 is 3, which gives q2 = (3, 0, 5), q1 = (3, 0, 0) and a distance of 5.
    const double s2 = DistanceDot(a1 - a2, n1) / DistanceDot(d2, n1);
    const double s1 = DistanceDot(a2 - a1, n2) / DistanceDot(d1, n2);
    q2 = a2 + d2 * s2;
    q1 = a1 + d1 * s1;
    return true;
}

MPoint MMeasurementDistanceLineToLine::GetPointFrom(const ICoordinateSystem* target) const
{
    MPoint q1, q2;
    if (ClosestPoints(q1, q2)) {
        const ILine* l1 = DistanceLineOf(m_stubFrom);
        const MPoint foot = DistanceFootOnLine(q2, l1->GetFirstPoint(), l1->GetSecondPoint());
        // Where the lines meet within 0.0001, the point on the second line is returned for this
        // end too, so that both ends coincide exactly and rounding doesn't leave a tiny distance.
        return Express(DistanceLength(foot - q2) <= 0.0001 ? q2 : q1, target);
    }
    const ILine* l1 = DistanceLineOf(m_stubFrom);
    // Parallel lines are equally far apart everywhere, so the first point of the first line stands
    // for it.
    return l1 ? Express(l1->GetFirstPoint(), target) : MPoint();
}

MPoint MMeasurementDistanceLineToLine::GetPointTo(const ICoordinateSystem* target) const
{
    MPoint q1, q2;
    if (ClosestPoints(q1, q2))
        return Express(q2, target);
    const ILine* l2 = DistanceLineOf(m_stubTo);
    if (!l2)
        return {};
    // GetPointFrom takes its own parallel branch here and never calls back into this method, so
    // the two don't recurse.
    return Express(DistanceFootOnLine(GetPointFrom(), l2->GetFirstPoint(), l2->GetSecondPoint()), target);
}

bool MMeasurementDistanceLineToLine::IsMeasurable() const
{
    MPoint q1, q2;
    // Parallel lines are accepted even when they coincide, and a missing line also ends up here.
    // Lines that cross within the tolerance are refused, because nothing is left to measure.
    if (!ClosestPoints(q1, q2))
        return true;
    const double tolerance = m_parameters ? m_parameters->GetGeometryTolerance() : 0.0001;
    return DistanceLength(q1 - q2) > tolerance;
}

void MMeasurementDistanceLineToLine::ComputeDefaultExtensionVectors(MPoint& from, MPoint& to,
                                                                    const RPCoordinateSystem*,
                                                                    const RPCoordinateSystem* other) const
{
    // The first line gives the direction; the closest connection is at a right angle to both
    // lines, so either would be square to it.
    const ILine* line = DistanceLineOf(m_stubFrom);
    DefaultsAbout(from, to, line ? line->GetSecondPoint() - line->GetFirstPoint() : MPoint(), other);
}

void MMeasurementDistanceLineToLine::DrawFeatureExtensionFromDC(HDC dc, const MPoint& a, const MPoint&,
                                                                const RPCoordinateSystem& view)
{
    // Closest points are found on the unbounded lines, so either end can fall outside its picked
    // segment and needs a connecting line.
    if (const ILine* line = DistanceLineOf(m_stubFrom))
        DistanceJoinSegment(dc, *m_parameters, *line, a, view);
}

void MMeasurementDistanceLineToLine::DrawFeatureExtensionToDC(HDC dc, const MPoint&, const MPoint& b,
                                                              const RPCoordinateSystem& view)
{
    if (const ILine* line = DistanceLineOf(m_stubTo))
        DistanceJoinSegment(dc, *m_parameters, *line, b, view);
}

// ---- line to plane

MPoint MMeasurementDistanceLineToPlane::GetPointFrom(const ICoordinateSystem* target) const
{
    const ILine* line = DistanceLineOf(m_stubFrom);
    // The first point may stand for the whole line because IsMeasurable accepts a line that is
    // parallel to the plane, where each of its points has the same distance.
    return line ? Express(line->GetFirstPoint(), target) : MPoint();
}

MPoint MMeasurementDistanceLineToPlane::GetPointTo(const ICoordinateSystem* target) const
{
    const IPlane* plane = DistancePlaneOf(m_stubTo);
    if (!plane)
        return {};
    return Express(DistanceFootOnPlane(GetPointFrom(), plane->GetPoint(), plane->GetNormal()), target);
}

bool MMeasurementDistanceLineToPlane::IsMeasurable() const
{
    const ILine* line = DistanceLineOf(m_stubFrom);
    const IPlane* plane = DistancePlaneOf(m_stubTo);
    if (!line || !plane)
        return false;
    const MPoint d = DistanceUnit(line->GetSecondPoint() - line->GetFirstPoint());
    const MPoint n = DistanceUnit(plane->GetNormal());
    // A line parallel to the plane is at 90 degrees to its normal, so the tolerance is in radians:
    // with 0.0001 a tilt of 0.01 is refused. The clamp keeps acos within its domain.
    const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, DistanceDot(d, n))));
    const double tolerance = m_parameters ? m_parameters->GetGeometryTolerance() : 0.0001;
    return std::fabs(angle - M_PI / 2) < tolerance;
}

void MMeasurementDistanceLineToPlane::SetStubAnywhere(IMeasurementStub* stub)
{
    // A line becomes the From feature and a plane the To feature, whichever is picked first.
    if (DistanceLineOf(stub))
        m_stubFrom = stub;
    else if (DistancePlaneOf(stub))
        m_stubTo = stub;
}

void MMeasurementDistanceLineToPlane::ComputeDefaultExtensionVectors(MPoint& from, MPoint& to,
                                                                     const RPCoordinateSystem*,
                                                                     const RPCoordinateSystem* other) const
{
    const ILine* line = DistanceLineOf(m_stubFrom);
    DefaultsAbout(from, to, line ? line->GetSecondPoint() - line->GetFirstPoint() : MPoint(), other);
}

void MMeasurementDistanceLineToPlane::DrawFeatureExtensionToDC(HDC dc, const MPoint&, const MPoint& b,
                                                               const RPCoordinateSystem& view)
{
    if (const IPlane* plane = DistancePlaneOf(m_stubTo))
        DistanceJoinPlane(dc, *m_parameters, *plane, b, view);
}

// ---- plane to plane

MPoint MMeasurementDistancePlaneToPlane::GetPointFrom(const ICoordinateSystem* target) const
{
    const IPlane* plane = DistancePlaneOf(m_stubFrom);
    // The reference point of the first plane stands for all of it, which holds for parallel
    // planes.
    return plane ? Express(plane->GetPoint(), target) : MPoint();
}

MPoint MMeasurementDistancePlaneToPlane::GetPointTo(const ICoordinateSystem* target) const
{
    const IPlane* plane = DistancePlaneOf(m_stubTo);
    if (!plane)
        return {};
    return Express(DistanceFootOnPlane(GetPointFrom(), plane->GetPoint(), plane->GetNormal()), target);
}

bool MMeasurementDistancePlaneToPlane::IsMeasurable() const
{
    const IPlane* p1 = DistancePlaneOf(m_stubFrom);
    const IPlane* p2 = DistancePlaneOf(m_stubTo);
    if (!p1 || !p2)
        return false;
    // The cross product vanishes for parallel normals, including opposite ones. The normals are
    // used at their given lengths, so longer normals make the test stricter. Unit normals tilted
    // by 0.001 give about 0.001 and fail a tolerance of 0.0001.
    const MPoint c = DistanceCross(p1->GetNormal(), p2->GetNormal());
    const double tolerance = m_parameters ? m_parameters->GetGeometryTolerance() : 0.0001;
    return std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z) < tolerance;
}

void MMeasurementDistancePlaneToPlane::DrawFeatureExtensionToDC(HDC dc, const MPoint&, const MPoint& b,
                                                                const RPCoordinateSystem& view)
{
    if (const IPlane* plane = DistancePlaneOf(m_stubTo))
        DistanceJoinPlane(dc, *m_parameters, *plane, b, view);
}

// ---- calipers

namespace {

const IArc* DistanceArcOf(const IMeasurementStub* stub)
{
    return dynamic_cast<const IArc*>(stub);
}

} // namespace

// Written out instead of using the constructor macro because calipers also carry their type.
MMeasurementDistanceCaliper::MMeasurementDistanceCaliper(IMeasurementFeature* from, IMeasurementFeature* to,
                                                         IParametersAnnotation* parameters, int32_t type, bool x,
                                                         bool y, bool z)
    : MMeasurementDistance(DistanceStubOf(from), DistanceStubOf(to), parameters, x, y, z), caliperType(type)
{
}

void MMeasurementDistanceCaliper::CopyDistanceData(const MAnnotation& other, StubCopy stubs)
{
    MMeasurementDistance::CopyDistanceData(other, stubs);
    // A source that is not a caliper leaves the type unchanged.
    if (const auto* caliper = dynamic_cast<const MMeasurementDistanceCaliper*>(&other))
        caliperType = caliper->caliperType;
}

bool MMeasurementDistanceCaliper::IsMeasurable() const
{
    return GetPointFrom() != GetPointTo();
}

bool MMeasurementDistanceCaliper::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The shared elements are tried first; the type is replaced after a successful read alone.
    if (MMeasurementDistance::HandleTag(tag, reader))
        return true;
    if (tag != L"CaliperType")
        return false;
    int type = 0;
    if (!reader.ReadValue(type))
        return false;
    caliperType = type;
    return true;
}

bool MMeasurementDistanceCaliper::Write(MSAXWriter& writer) const
{
    const bool ok = MMeasurementDistance::Write(writer);
    return writer.WriteValue(L"CaliperType", std::to_wstring(caliperType)) && ok;
}

MPoint CaliperPointOnCircle(const MMArc& circle, const MPoint& reference, bool nearest)
{
    const MPoint n = DistanceUnit(circle.normal);
    // The reference is dropped onto the plane of the circle, so a point above or below it is
    // judged by its sideways position.
    MPoint onPlane = reference - n * DistanceDot(reference - circle.centre, n);
    const MPoint d = DistanceUnit(onPlane - circle.centre);
    // A reference on the circle's axis favours no direction, so the centre is returned. The limit
    // equals the default one of DistanceUnit, so past this test d has length 1.
    if (DistanceLength(onPlane - circle.centre) < kDistanceUnitLimit)
        return circle.centre;
    // With the centre at the origin, normal Z, radius 5 and the reference (12, 0, 7), the
    // projection is (12, 0, 0), the near point (5, 0, 0) and the far point (-5, 0, 0).
    const MPoint q1 = circle.centre + d * circle.radius, q2 = circle.centre - d * circle.radius;
    return nearest ? q1 : q2;
}

MPoint MMeasurementDistanceCaliperArcToArc::GetPointFrom(const ICoordinateSystem* target) const
{
    const IArc* first = DistanceArcOf(m_stubFrom);
    const IArc* second = DistanceArcOf(m_stubTo);
    if (!first || !second)
        return {};
    // This end lies on the second circle, seen from the first centre, and GetPointTo mirrors it.
    // For coplanar circles of radius 3 and 5 with centres 20 apart, the near points are 12 apart
    // and the far ones 28.
    return Express(CaliperPointOnCircle(second->GetArc(), first->GetArc().centre, Nearest()), target);
}

MPoint MMeasurementDistanceCaliperArcToArc::GetPointTo(const ICoordinateSystem* target) const
{
    const IArc* first = DistanceArcOf(m_stubFrom);
    const IArc* second = DistanceArcOf(m_stubTo);
    if (!first || !second)
        return {};
    return Express(CaliperPointOnCircle(first->GetArc(), second->GetArc().centre, Nearest()), target);
}

MPoint MMeasurementDistanceCaliperArcToLine::GetPointTo(const ICoordinateSystem* target) const
{
    const IArc* arc = DistanceArcOf(m_stubFrom);
    const ILine* line = DistanceLineOf(m_stubTo);
    if (!arc || !line)
        return {};
    // The foot is taken from the arc's centre and not from GetPointFrom, which itself depends on
    // this point; calling it here would never end.
    return Express(DistanceFootOnLine(arc->GetArc().centre, line->GetFirstPoint(), line->GetSecondPoint()), target);
}

MPoint MMeasurementDistanceCaliperArcToLine::GetPointFrom(const ICoordinateSystem* target) const
{
    const IArc* arc = DistanceArcOf(m_stubFrom);
    if (!arc || !DistanceLineOf(m_stubTo))
        return {};
    // The circle point is chosen in relation to the foot on the line. With the centre at the
    // origin, radius 5 and a line at y = 12, the near point (0, 5) gives 7 and the far point (0,
    // -5) gives 17.
    return Express(CaliperPointOnCircle(arc->GetArc(), GetPointTo(), Nearest()), target);
}

void MMeasurementDistanceCaliperArcToLine::SetStubAnywhere(IMeasurementStub* stub)
{
    // An arc is assigned to the From side and a line to the To side, as the point getters expect;
    // other stubs are ignored.
    if (DistanceArcOf(stub))
        m_stubFrom = stub;
    else if (DistanceLineOf(stub))
        m_stubTo = stub;
}

void MMeasurementDistanceCaliperArcToLine::ComputeDefaultExtensionVectors(MPoint& from, MPoint& to,
                                                                          const RPCoordinateSystem*,
                                                                          const RPCoordinateSystem* other) const
{
    // As for a point and a line, the extensions follow the line, which is at a right angle to the
    // connection through the arc's centre.
    DefaultsAlongSecondLine(from, to, other);
}

void MMeasurementDistanceCaliperArcToLine::DrawFeatureExtensionToDC(HDC dc, const MPoint&, const MPoint& b,
                                                                    const RPCoordinateSystem& view)
{
    // The foot can lie beyond the picked segment here too, and is then joined to its nearer end.
    JoinSecondLineDC(dc, b, view);
}

} // namespace Measure
