/*
 * Lays out, draws, hit-tests, edits and persists radius and diameter annotations for arcs, spheres
 * and circles through three points. The base class asks its stub for centre, normal, radius and
 * arc ends; the three-point kind replaces those getters with a fit, so the layout and drawing code
 * serves both. LayOut turns circle, flags and the extension vector into a Figure in view
 * coordinates, which DrawDC, Draw2D and HitTestLabel share so that picking matches the picture.
 * The extension vector runs from the centre to where the user put the label, and dragging or
 * swapping a feature must keep it in the circle's plane. On loading, tags are read first and stub
 * references resolved afterwards.
 */
#include "measure/drawing/MeasurementRadius.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kernel/geometry/transforms/MMTransform.h"
#include "measure/drawing/DrawingVectors.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/parameters/ParameterSets.h"
#include "platform/win/gdi/Gdi.h"
#include "render/overlay/Render2D.h"
#include "xmlpersist/MSAXWriter.h"

namespace Measure {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
// A circle on the screen never needs more chords than this.
constexpr double kRadiusMaxChords = 720.0;

// Null for a null stub and for one that is no IRadius. The circle getters below then fall back to
// radius 0, the origin and the z axis, so callers get a degenerate circle instead of a crash.
const IRadius* RadiusOf(const IMeasurementStub* stub)
{
    return dynamic_cast<const IRadius*>(stub);
}

IMeasurementStub* RadiusStubOf(IMeasurementFeature* feature)
{
    return dynamic_cast<IMeasurementStub*>(feature);
}

// The circle through three points in space; false when they lie on one line.
bool RadiusCircleThrough(const MPoint& a, const MPoint& b, const MPoint& c, MPoint& centre, MPoint& normal,
                         double& radius)
{
    // Example: a = (0,0,0), b = (2,0,0), c = (0,2,0) give n = (0,0,4) and nn = 16. The cross
    // product below is (32,32,0), divided by 32, so the centre is (1,1,0) and the radius the
    // square root of 2. The normal's sign follows the order of the points.
    const MPoint u = b - a, v = c - a;
    const MPoint n = drawing::Cross(u, v);
    const double nn = drawing::Dot(n, n);
    // nn equals scale times the squared sine of the angle at a, so the limit of 1e-20 refuses
    // angles whose sine is at most about 1e-10. Writing the first test as !(nn > 0.0) catches NaN
    // as well as zero.
    const double scale = drawing::Dot(u, u) * drawing::Dot(v, v);
    // Relative to the points' spread, so that tiny and huge circles are judged alike.
    if (!(nn > 0.0) || nn <= scale * 1e-20 || !std::isfinite(nn))
        return false;
    centre = a + drawing::Cross(v * drawing::Dot(u, u) - u * drawing::Dot(v, v), n) / (2.0 * nn);
    normal = n / std::sqrt(nn);
    radius = drawing::Length(a - centre);
    return drawing::IsFinite(centre) && std::isfinite(radius);
}

} // namespace

MMeasurementRadius::MMeasurementRadius(IMeasurementStub* feature, IParametersAnnotation* parameters)
{
    m_parameters = parameters;
    m_stubFrom = feature;
}

// ISAXReference is default-constructed, not copied, so the copy does not take over the other
// object's reference state.
MMeasurementRadius::MMeasurementRadius(const MMeasurementRadius& other)
    : ISAXReference(), MMeasurement(other), showAsDiameter(other.showAsDiameter),
      useExtensionLines(other.useExtensionLines), textInsideCircle(other.textInsideCircle),
      useShelfForText(other.useShelfForText)
{
}

void MMeasurementRadius::Assign(const MAnnotation& other, StubCopy stubs)
{
    CopyRadiusData(other, stubs);
}

// The extension vector comes from any kind of annotation, but the four flags only from another
// radius measurement; otherwise this object keeps its own flags. The three-point kind extends this
// step with its third stub.
void MMeasurementRadius::CopyRadiusData(const MAnnotation& other, StubCopy stubs)
{
    MMeasurement::Assign(other, stubs);
    m_extension = other.GetExtensionVector();
    if (const auto* source = dynamic_cast<const MMeasurementRadius*>(&other)) {
        showAsDiameter = source->showAsDiameter;
        useExtensionLines = source->useExtensionLines;
        textInsideCircle = source->textInsideCircle;
        useShelfForText = source->useShelfForText;
    }
}

// A null m_system stands for the world system. Points and vectors kept in the measurement,
// m_extension among them, are in this system.
const RPCoordinateSystem& MMeasurementRadius::MeasurementSystem() const
{
    return m_system ? *m_system : RPCoordinateSystem::World();
}

// ---- the circle

double MMeasurementRadius::GetRadius(const ICoordinateSystem* target) const
{
    // The sign is dropped and a non-finite value becomes 0, so that layout and tessellation never
    // meet a negative or NaN radius from here. A result of 0 therefore also means that there is no
    // usable circle.
    const IRadius* r = RadiusOf(m_stubFrom);
    const double value = r ? r->GetRadius(target) : 0.0;
    return std::isfinite(value) ? std::fabs(value) : 0.0;
}

MPoint MMeasurementRadius::GetCenter(const ICoordinateSystem* target) const
{
    const IRadius* r = RadiusOf(m_stubFrom);
    return Express(r ? r->GetCentre() : MPoint(), target);
}

MPoint MMeasurementRadius::GetNormal(const ICoordinateSystem* target) const
{
    const IRadius* r = RadiusOf(m_stubFrom);
    return ExpressVector(r ? drawing::Unit(r->GetAxis()) : MPoint(0, 0, 1), target);
}

MPoint MMeasurementRadius::GetArcStart(const ICoordinateSystem* target) const
{
    const IRadius* r = RadiusOf(m_stubFrom);
    return Express(r ? r->GetBegin() : MPoint(), target);
}

MPoint MMeasurementRadius::GetArcEnd(const ICoordinateSystem* target) const
{
    const IRadius* r = RadiusOf(m_stubFrom);
    return Express(r ? r->GetEnd() : MPoint(), target);
}

bool MMeasurementRadius::IsFullCircle() const
{
    const IRadius* r = RadiusOf(m_stubFrom);
    // An arc whose ends coincide exactly counts as closed even if the stub does not say so;
    // otherwise it would be drawn as an arc of no length.
    return r && (r->IsFullCircle() || r->GetBegin() == r->GetEnd());
}

bool MMeasurementRadius::IsSphere() const
{
    const IRadius* r = RadiusOf(m_stubFrom);
    return r && r->IsSphere();
}

// Without extension lines the scaled vector is cut or stretched to the radius, so that centre plus
// vector lies on the circle. With extension lines the length is kept whatever scale says, because
// there it is the offset of the dimension line from the centre.
MPoint MMeasurementRadius::GetScaledExtension(const ICoordinateSystem* target, bool scale) const
{
    MPoint v = m_extension;
    if (!useExtensionLines && scale)
        v = drawing::Unit(v) * GetRadius();
    return ExpressVector(v, target);
}

// A radius starts at the centre, a plain diameter on the side of the circle opposite the label.
// With extension lines the start is the end of the diameter perpendicular to the offset: normal
// (0,0,1), offset (0,5,0) and radius 2 give centre + (-2,0,0), and GetLeaderEnd gives centre +
// (2,0,0).
MPoint MMeasurementRadius::GetLeaderStart(const ICoordinateSystem* target) const
{
    const MPoint c = GetCenter();
    const MPoint v = GetScaledExtension(nullptr, true);
    MPoint p = c;
    if (showAsDiameter && useExtensionLines)
        p = c + drawing::Unit(drawing::Cross(GetNormal(), v)) * GetRadius();
    else if (showAsDiameter)
        p = c - v;
    return Express(p, target);
}

// With scale the end lies on the circle; without it, and without extension lines, it is the
// label's own position. A radius with extension lines yields just the centre, a combination that
// LayOut turns down.
MPoint MMeasurementRadius::GetLeaderEnd(const ICoordinateSystem* target, bool scale) const
{
    const MPoint c = GetCenter();
    MPoint p = c;
    if (!useExtensionLines)
        p = c + GetScaledExtension(nullptr, scale);
    else if (showAsDiameter)
        p = c - drawing::Unit(drawing::Cross(GetNormal(), GetScaledExtension(nullptr, true))) * GetRadius();
    return Express(p, target);
}

std::wstring MMeasurementRadius::GetPrefix() const
{
    // The diameter sign itself, in the label's own font (no symbol code page here).
    return showAsDiameter ? std::wstring(L"\u2300 ") : std::wstring(L"R ");
}

// Example: radius 5 with a unit factor of 25.4 gives 127 as a radius and 254 as a diameter.
// Without parameters the factor is 1.
double MMeasurementRadius::GetValue() const
{
    const double unit = m_parameters ? m_parameters->GetUnitFactor() : 1.0;
    return unit * GetRadius() * (showAsDiameter ? 2.0 : 1.0);
}

std::wstring MMeasurementRadius::GetLabelText() const
{
    const std::wstring text = MMeasurement::GetLabelText();
    // An overruled text is returned as it is; prefix and length unit are added to the measured
    // value alone.
    return overruled ? text : GetPrefix() + WithLengthUnit(text);
}

MMArc MMeasurementRadius::MainArc() const
{
    const MPoint c = GetCenter(), n = GetNormal();
    const double r = GetRadius();
    MMArc arc = MakeCircle(c, n, r);
    if (!IsFullCircle()) {
        arc.SetStart(GetArcStart());
        arc.SetEnd(GetArcEnd());
    }
    return arc;
}

// Finds the rest of the circle beyond the main arc. A diameter needs the whole remainder, since
// its line touches both sides; a radius needs just enough to reach the label's direction. False
// means that there is nothing to add, as on a full circle.
bool MMeasurementRadius::SecondArc(MMArc& out) const
{
    if (IsFullCircle())
        return false;
    const MMArc main = MainArc();
    if (!(main.radius > 0.0))
        return false;
    out = main;
    if (showAsDiameter) {
        out.start = main.end;
        out.end = main.start;
        return out.start != out.end;
    }
    if (m_extension == MPoint())
        return false;
    MPoint label = main.centre + m_extension;
    main.ProjectOntoCircle(label);
    // Angles count from the start of the main arc, so a label at an angle up to aE already lies
    // over the drawn arc and needs no addition.
    const double aL = main.AngleOf(label), aE = main.AngleOf(main.end);
    if (!(aL > aE))
        return false;
    // Takes the shorter way to the label. With the arc ending at 90 degrees and the label at 300,
    // the gap from the end is 210 and the gap to the start 60, so the piece runs from label to
    // start. At 120 degrees it would run from the end to the label.
    if (aL - aE > kTwoPi - aL) {
        out.start = label;
        out.end = main.start;
    } else {
        out.start = main.end;
        out.end = label;
    }
    return out.start != out.end;
}

// Chords are made in the measurement's system and converted to the view afterwards, so the
// tolerance is in the circle's units, not in pixels. An unusable radius gives an empty list, which
// the drawing loops accept.
std::vector<MPoint> MMeasurementRadius::ArcPolyline(const MMArc& arc, const RPCoordinateSystem& view) const
{
    std::vector<MPoint> points;
    if (!(arc.radius > 0.0) || !std::isfinite(arc.radius))
        return points;
    double t = m_parameters ? m_parameters->GetTessellationTolerance() : 10.0;
    if (!(t > 0.0) || !std::isfinite(t))
        t = 1.0;
    // Never finer than a whole circle in kRadiusMaxChords chords.
    const double finest = arc.radius * (1.0 - std::cos(M_PI / kRadiusMaxChords));
    arc.Tessellate(points, std::max(t, finest));
    for (MPoint& p : points)
        p = Express(p, &view);
    return points;
}

// ---- layout

bool MMeasurementRadius::LayOut(Figure& out, const RPCoordinateSystem& view) const
{
    if (useExtensionLines && !showAsDiameter)
        return false;
    const MPoint p1 = GetLeaderStart(&view);
    const MPoint p2 = GetLeaderEnd(&view, true);
    const MPoint p2label = GetLeaderEnd(&view, textInsideCircle);
    if (!useExtensionLines) {
        // The line must reach both the circle and the label, so it goes to the farther one while
        // the arrow stays on the circle. For a radius of 10 and a label at 25, the leader ends at
        // 25 and the arrow at 10; with the label at 4, the leader ends at 10.
        const double toEnd = drawing::Length(p2 - p1), toLabel = drawing::Length(p2label - p1);
        out.leaderFrom = p1;
        out.leaderTo = toEnd > toLabel ? p2 : p2label;
        out.labelFrom = p1;
        out.labelTo = p2label;
        out.arrowFrom = p1;
        out.arrowTo = p2;
        return true;
    }
    // The dimension line is the diameter shifted by the offset as seen in the view; depth is
    // dropped since the shift is a matter of screen position. The drawing code subtracts
    // out.extension again to find the feet of the extension lines on the circle.
    MPoint v = GetScaledExtension(&view, true);
    v.z = 0.0;
    out.dimension = true;
    out.extension = v;
    out.leaderFrom = out.labelFrom = out.arrowFrom = p1 + v;
    out.leaderTo = out.labelTo = out.arrowTo = p2 + v;
    return true;
}

// h is half the arrow's width across the line, l its length from the tip at 'to' back towards
// 'from', both in pixels. False means no arrow: no parameters, style 3, or a pixel size that
// cannot be divided by.
bool MMeasurementRadius::ArrowVectors(const MPoint& from, const MPoint& to, const RPCoordinateSystem& view, MPoint& h,
                                      MPoint& l) const
{
    if (!m_parameters || m_parameters->GetArrowStyle() == 3)
        return false;
    const auto* custom = dynamic_cast<const RPCoordinateSystem*>(m_parameters->GetCoordinateSystemOverride());
    const double pixel = GetPixelSize(&view, custom ? custom : m_system, false);
    if (!(pixel > 0.0) || !std::isfinite(pixel))
        return false;
    const MPoint u = drawing::Unit(MPoint(from.x - to.x, from.y - to.y, 0.0));
    // Example: a width of 4 and a height of 6 at a pixel size of 0.5 give an h of length 4 and an
    // l of length 12.
    h = MPoint(u.y, -u.x, 0.0) * (m_parameters->GetArrowWidth() / pixel / 2.0);
    l = u * (m_parameters->GetArrowHeight() / pixel);
    return true;
}

// The outputs are the label's centre in the view, its size in pixels and its angle in whole
// degrees. Drawing conventions aside, HitTestLabel depends on these same values.
void MMeasurementRadius::PlaceLabel(MPoint& centre, int32_t& angle, int32_t& width, int32_t& height, const MPoint& p1,
                                    const MPoint& p2, const RPCoordinateSystem& view) const
{
    const LabelSize size = MeasureLabel(&view);
    width = size.width;
    height = size.height;
    const double dx = std::round(p2.x - p1.x), dy = std::round(p2.y - p1.y);
    // The arctangent keeps the angle within -90 to 90, so the text is not turned upside down, and
    // the cast drops the fraction: dx = 10, dy = 5 gives 26. Rounding dx first sends nearly
    // vertical lines, and lines of no length, to 90 without a division by zero.
    angle = dx != 0.0 ? int32_t(std::trunc(std::atan(dy / dx) * 180.0 / M_PI)) : 90;
    const MPoint d = drawing::Unit(MPoint(p2.x - p1.x, p2.y - p1.y, 0.0));
    // The label is centred on its line when that line lies within the circle or is a dimension
    // line. On a shelf it is horizontal and begins at p2; otherwise it follows the leader and ends
    // at p2, hence the shift by half the width.
    if (useExtensionLines || textInsideCircle) {
        centre = (p1 + p2) * 0.5;
    } else if (useShelfForText) {
        angle = 0;
        centre = p2 + MPoint(double(width / 2), 0.0, 0.0);
    } else {
        centre = p2 - d * double(width / 2);
    }
    centre.z = 0.0;
}

bool MMeasurementRadius::HitTestLabel(const MPoint& point, const RPCoordinateSystem& view, int32_t tolerance) const
{
    Figure f;
    if (!m_parameters || labelHidden || !LayOut(f, view))
        return false;
    MPoint centre;
    int32_t a = 0, w = 0, h = 0;
    PlaceLabel(centre, a, w, h, f.labelFrom, f.labelTo, view);
    const double t = tolerance;
    const MPoint r(point.x - centre.x, point.y - centre.y, 0.0);
    if (m_parameters->IsTextAligned()) {
        const double rad = a * M_PI / 180.0;
        // Brings the point into the label's turned frame: u runs along the text, v across it. At
        // angle 0, across is -r.y, so the accepted band starts at the line and extends by the text
        // height towards smaller y, widened by the tolerance on both sides.
        const MPoint u(-std::cos(rad), -std::sin(rad), 0.0), v(std::sin(rad), -std::cos(rad), 0.0);
        const double along = std::fabs(drawing::Dot(r, u)), across = drawing::Dot(r, v);
        return along < double(w) / 2.0 + t && -t < across && across < h + t;
    }
    // Text that is not aligned is tested as an upright box centred on the label's position.
    return std::fabs(r.x) < double(w) / 2.0 + t && std::fabs(r.y) < double(h / 2) + t;
}

// The handle sits where the label's end is: on the circle if the text is kept inside it, otherwise
// at the stored extension vector.
bool MMeasurementRadius::GetLabelHandlePosition(MPoint& out, const ICoordinateSystem* system) const
{
    MPoint v = m_extension;
    if (textInsideCircle && !useExtensionLines)
        v = drawing::Unit(v) * GetRadius();
    out = Express(GetCenter() + v, system);
    return true;
}

// ---- editing

int32_t MMeasurementRadius::DragLabel(double x, double y, const RPCoordinateSystem& view, const RPCoordinateSystem*)
{
    const MPoint c = GetCenter(), n = GetNormal();
    MPoint p, dir;
    MeasurementSystem().TransformPoint(p, MPoint(x, y, 0.0), &view);
    MeasurementSystem().TransformVector(dir, MPoint(0.0, 0.0, 1.0), &view);
    // Zero means that the plane is seen edge on and the line of sight never crosses it, so the
    // label stays where it is.
    const double denominator = drawing::Dot(n, dir);
    if (denominator == 0.0 || !std::isfinite(denominator))
        return m_handle;
    // Example: n = (0,0,1), c at the origin, p = (3,4,10) and dir = (0,0,-1) give a factor of -10
    // / -1 = 10 and a hit at (3,4,0).
    const MPoint hit = p + dir * (drawing::Dot(n, c - p) / denominator);
    if (drawing::IsFinite(hit))
        m_extension = hit - c;
    return m_handle;
}

// Turns the extension vector by the rotation that takes the old normal to the new one, so the
// label stays in the circle's plane when that plane tilts.
void MMeasurementRadius::RotateExtension(const MPoint& newNormal, const MPoint& oldNormal)
{
    if (newNormal == oldNormal)
        return;
    const double lengths = drawing::Length(newNormal) * drawing::Length(oldNormal);
    // Rounding can push the cosine of nearly parallel normals just past 1, and acos would then
    // return NaN; the clamp prevents that.
    const double k = lengths < drawing::kUnitLimit ? 0.0 : std::clamp(drawing::Dot(newNormal, oldNormal) / lengths, -1.0, 1.0);
    // About old x new, so that the vector turns the way the circle's plane does.
    const MPoint axis = drawing::Unit(drawing::Cross(oldNormal, newNormal));
    // Parallel and opposite normals have no cross product to turn about. The vector lies in the
    // new plane as well then, so it can stay.
    if (drawing::Length(axis) < drawing::kUnitLimit)
        return;
    MMTransformMatrix turn;
    turn.SetIdentity();
    turn.SetRotationAroundAxis(MPoint(), axis, std::acos(k));
    MPoint turned;
    turn.Transform(turned, m_extension, true);
    if (drawing::IsFinite(turned))
        m_extension = turned;
}

// Must run before the stub is exchanged, because GetNormal() still has to describe the old circle.
// It acts for handle 0 alone, the one that stands for the measured feature.
void MMeasurementRadius::PrepareFeatureReplacement(IMeasurementStub* stub)
{
    if (m_handle != 0)
        return;
    const IRadius* next = RadiusOf(stub);
    if (!next)
        return;
    RotateExtension(drawing::Unit(next->GetAxis()), GetNormal());
}

// p is the position of the placeholder's first character and the letter after it selects a
// coordinate of the centre. The base class is asked first, so its own placeholders take
// precedence. A text that ends at p is left unchanged.
bool MMeasurementRadius::ExpandPlaceholder(std::wstring& text, size_t p) const
{
    if (MMeasurement::ExpandPlaceholder(text, p))
        return true;
    if (p + 1 >= text.size())
        return false;
    const MPoint c = GetCenter();
    const double unit = m_parameters ? m_parameters->GetUnitFactor() : 1.0;
    double v = 0.0;
    switch (text[p + 1]) {
    case L'x': v = c.x; break;
    case L'y': v = c.y; break;
    case L'z': v = c.z; break;
    default: return false;
    }
    char buffer[64];
    // Six decimals are written: a coordinate of 1.5 with a unit factor of 25.4 becomes 38.100000.
    // The result replaces both characters of the placeholder.
    std::snprintf(buffer, sizeof buffer, "%f", v * unit);
    text.replace(p, 2, std::wstring(buffer, buffer + std::char_traits<char>::length(buffer)));
    return true;
}

// ---- drawing

void MMeasurementRadius::DrawDC(HDC dc, const RPCoordinateSystem& view, bool handles)
{
    // Handles 0, 1 and 3 are those tied to measured points. While one of them is current nothing
    // is drawn, handles included.
    if (m_handle == 0 || m_handle == 1 || m_handle == 3 || !m_parameters)
        return;
    const int32_t lineWidth = LineWidthPixels(m_parameters->GetLineWidth(), &view);
    if (drawFeatures) {
        ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, lineWidth, AnnotationColorref(m_parameters->GetExtensionColour())));
        const std::vector<MPoint> main = ArcPolyline(MainArc(), view);
        for (size_t i = 0; i < main.size(); ++i)
            (i == 0 ? MoveToEx(dc, drawing::Pixel(main[i].x), drawing::Pixel(main[i].y), nullptr)
                    : LineTo(dc, drawing::Pixel(main[i].x), drawing::Pixel(main[i].y)));
        MMArc rest;
        if (SecondArc(rest)) {
            // Dashed: every other chord.
            const std::vector<MPoint> dashes = ArcPolyline(rest, view);
            for (size_t i = 0; i + 1 < dashes.size(); i += 2) {
                MoveToEx(dc, drawing::Pixel(dashes[i].x), drawing::Pixel(dashes[i].y), nullptr);
                LineTo(dc, drawing::Pixel(dashes[i + 1].x), drawing::Pixel(dashes[i + 1].y));
            }
        }
    }
    Figure f;
    // A failed layout skips line, label and arrows, but the arcs above and the handles below are
    // still drawn.
    if (LayOut(f, view)) {
        {
            // The inner block ends this pen's scope before DrawLabelDC selects its own objects
            // into the device context.
            ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, lineWidth, AnnotationColorref(m_parameters->GetLineColour())));
            MoveToEx(dc, drawing::Pixel(f.leaderFrom.x), drawing::Pixel(f.leaderFrom.y), nullptr);
            LineTo(dc, drawing::Pixel(f.leaderTo.x), drawing::Pixel(f.leaderTo.y));
        }
        DrawLabelDC(dc, f.labelFrom, f.labelTo, view);
        if (f.dimension) {
            ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, LineWidthPixels(m_parameters->GetFrameLineWidth(), &view),
                                                 AnnotationColorref(m_parameters->GetExtensionColour())));
            for (const MPoint* e : {&f.arrowFrom, &f.arrowTo}) {
                // Going back by the offset gives the point on the circle, so each extension line
                // runs from there to the dimension line.
                const MPoint base = *e - f.extension;
                MoveToEx(dc, drawing::Pixel(base.x), drawing::Pixel(base.y), nullptr);
                LineTo(dc, drawing::Pixel(e->x), drawing::Pixel(e->y));
            }
        }
        MPoint h, l;
        if (ArrowVectors(f.arrowFrom, f.arrowTo, view, h, l)) {
            DrawArrowToDC(dc, f.arrowTo, h, l, view);
            // The second arrow is for diameters; a radius line starts at the centre, where no
            // arrow belongs.
            if (showAsDiameter)
                DrawArrowFromDC(dc, f.arrowFrom, h, l, view);
        }
    }
    if (handles)
        DrawHandlesDC(dc, view);
}

void MMeasurementRadius::Draw2D(IVRender2D& r, const RPCoordinateSystem& view, bool handles)
{
    if (m_handle == 0 || m_handle == 1 || m_handle == 3 || !m_parameters)
        return;
    // A copy, because the pens set below change the renderer's attributes in place. It is written
    // back at the end, so any new return after this point must restore it too.
    const IVRender2D::DrawAttributes kept = r.GetAttributes();
    const int32_t lineWidth = LineWidthPixels(m_parameters->GetLineWidth(), &view);
    if (drawFeatures) {
        drawing::PenOn(r, m_parameters->GetExtensionColour(), lineWidth);
        std::vector<MPoint> points = ArcPolyline(MainArc(), view);
        MMArc rest;
        if (SecondArc(rest)) {
            const std::vector<MPoint> more = ArcPolyline(rest, view);
            for (size_t i = 1; i < more.size(); ++i)
                r.Line(drawing::Pixel(more[i - 1].x), drawing::Pixel(more[i - 1].y), drawing::Pixel(more[i].x),
                       drawing::Pixel(more[i].y));
        }
        for (size_t i = 1; i < points.size(); ++i)
            r.Line(drawing::Pixel(points[i - 1].x), drawing::Pixel(points[i - 1].y), drawing::Pixel(points[i].x),
                   drawing::Pixel(points[i].y));
    }
    Figure f;
    if (LayOut(f, view)) {
        // Line widths apply here only when they are given in model units; otherwise these lines
        // are one pixel wide, unlike in DrawDC.
        const int32_t thin = m_parameters->AreWidthsInModelUnits() ? lineWidth : 1;
        drawing::PenOn(r, m_parameters->GetLineColour(), thin);
        r.Line(drawing::Pixel(f.leaderFrom.x), drawing::Pixel(f.leaderFrom.y), drawing::Pixel(f.leaderTo.x),
               drawing::Pixel(f.leaderTo.y));
        DrawLabel2D(r, f.labelFrom, f.labelTo, view);
        if (f.dimension) {
            drawing::PenOn(r, m_parameters->GetExtensionColour(),
                        m_parameters->AreWidthsInModelUnits()
                            ? LineWidthPixels(m_parameters->GetFrameLineWidth(), &view)
                            : 1);
            for (const MPoint* e : {&f.arrowFrom, &f.arrowTo}) {
                const MPoint base = *e - f.extension;
                r.Line(drawing::Pixel(base.x), drawing::Pixel(base.y), drawing::Pixel(e->x), drawing::Pixel(e->y));
            }
        }
        MPoint h, l;
        if (ArrowVectors(f.arrowFrom, f.arrowTo, view, h, l)) {
            DrawArrowTo2D(r, f.arrowTo, h, l, view);
            if (showAsDiameter)
                DrawArrowFrom2D(r, f.arrowFrom, h, l, view);
        }
    }
    if (handles)
        DrawHandles2D(r, view);
    r.GetAttributes() = kept;
}

// ---- persistence

bool MMeasurementRadius::WriteRadiusElements(MSAXWriter& writer) const
{
    WritePointElement(writer, L"ExtensionVector", m_extension);
    writer.WriteValue(L"ShowAsDiameter", showAsDiameter);
    writer.WriteValue(L"UseExtensionLines", useExtensionLines);
    writer.WriteValue(L"TextInsideCircle", textInsideCircle);
    writer.WriteValue(L"UseShelfForText", useShelfForText);
    return true;
}

bool MMeasurementRadius::ReadRadiusElement(const std::wstring& name, MSAXReader& reader)
{
    if (name == L"ExtensionVector")
        return drawing::ReadPoint(reader, m_extension);
    if (name == L"ShowAsDiameter")
        return reader.ReadValue(showAsDiameter);
    if (name == L"UseExtensionLines")
        return reader.ReadValue(useExtensionLines);
    if (name == L"TextInsideCircle")
        return reader.ReadValue(textInsideCircle);
    if (name == L"UseShelfForText")
        return reader.ReadValue(useShelfForText);
    return false;
}

// Each reader is asked only if the earlier ones returned false, so a tag accepted by the
// annotation or measurement part never reaches the radius part.
bool MMeasurementRadius::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    return ReadAnnotationElement(tag, reader) || ReadMeasurementElement(tag, reader) || ReadRadiusElement(tag, reader);
}

// Stubs are known by reference until the whole document is read, so they are connected here and
// not while the tags are handled.
void MMeasurementRadius::ResolveReferences(MSAXReader& reader)
{
    RemapStubs(reader.GetReferenceTable());
}

bool MMeasurementRadius::Write(MSAXWriter& writer) const
{
    WriteAnnotationElements(writer);
    WriteMeasurementElements(writer);
    return WriteRadiusElements(writer);
}

// ======================================================================== the kinds

MMeasurementRadiusArc::MMeasurementRadiusArc(IMeasurementFeature* feature, IParametersAnnotation* parameters)
    : MMeasurementRadius(RadiusStubOf(feature), parameters)
{
}

// Asks the stub itself, because GetRadius() would turn a non-finite radius into 0 and hide it. The
// axis must have a length, since without one the circle has no plane to draw in. Both drawing
// methods below depend on this test.
bool MMeasurementRadiusArc::IsMeasurable() const
{
    const IRadius* r = RadiusOf(m_stubFrom);
    if (!r)
        return false;
    const MPoint axis = r->GetAxis();
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    return length > 0.0 && std::isfinite(length) && std::isfinite(r->GetRadius());
}

void MMeasurementRadiusArc::DrawDC(HDC dc, const RPCoordinateSystem& view, bool handles)
{
    if (IsMeasurable())
        MMeasurementRadius::DrawDC(dc, view, handles);
}

void MMeasurementRadiusArc::Draw2D(IVRender2D& r, const RPCoordinateSystem& view, bool handles)
{
    if (IsMeasurable())
        MMeasurementRadius::Draw2D(r, view, handles);
}

MMeasurementRadiusSphere::MMeasurementRadiusSphere(IMeasurementFeature* feature, IParametersAnnotation* parameters)
    : MMeasurementRadius(RadiusStubOf(feature), parameters)
{
}

// A sphere has no plane of its own, so its circle is laid in the xy plane of the measurement's
// system.
MPoint MMeasurementRadiusSphere::GetNormal(const ICoordinateSystem* target) const
{
    return ExpressVector(MPoint(0.0, 0.0, 1.0), target);
}

bool MMeasurementRadiusSphere::GetHandlePosition(int32_t index, MPoint& out, const ICoordinateSystem* system) const
{
    // Handle 0 is the sphere's centre and handle 1 does not exist; the others are left to the base
    // class.
    if (index == 0) {
        out = GetCenter(system);
        return true;
    }
    if (index == 1)
        return false;
    return MMeasurementRadius::GetHandlePosition(index, out, system);
}

// ---- three points

MMeasurementRadius3Points::MMeasurementRadius3Points(IMeasurementFeature* first, IMeasurementFeature* second,
                                                     IMeasurementFeature* third, IParametersAnnotation* parameters)
    : MMeasurementRadius(RadiusStubOf(first), parameters), m_corner(RadiusStubOf(third))
{
    // The second point goes to m_stubTo though it lies between the arc's ends; the third, the far
    // end, is m_corner and has handle 3.
    m_stubTo = RadiusStubOf(second);
}

MMeasurementRadius3Points::MMeasurementRadius3Points(const MMeasurementRadius3Points& other)
    : ISAXReference(), MMeasurementRadius(other), closed(other.closed)
{
    // The copy gets its own clone of the third stub. m_ownedCorner holds the ownership and
    // m_corner is the pointer that the rest of the class uses, so the two must be set together.
    if (other.m_corner) {
        m_ownedCorner.reset(other.m_corner->CloneFeature());
        m_corner = m_ownedCorner.get();
    }
}

MMeasurementRadius3Points::~MMeasurementRadius3Points() = default;

void MMeasurementRadius3Points::CopyRadiusData(const MAnnotation& other, StubCopy stubs)
{
    MMeasurementRadius::CopyRadiusData(other, stubs);
    if (const auto* source = dynamic_cast<const MMeasurementRadius3Points*>(&other); source && source != this) {
        closed = source->closed;
        // With Share both measurements point at the same third stub; otherwise this object clones
        // it and owns the clone. A source without a corner clears the pointer, as there is nothing
        // to clone.
        if (stubs == StubCopy::Share || !source->m_corner) {
            m_corner = source->m_corner;
        } else {
            m_ownedCorner.reset(source->m_corner->CloneFeature());
            m_corner = m_ownedCorner.get();
        }
    }
}

// Takes the stubs as arguments so that PrepareFeatureReplacement can try points that are not in
// place yet. It fails, leaving 'out' untouched, if one is missing or is no IPoint, or if the
// points lie on one line.
bool MMeasurementRadius3Points::Fit(MMArc& out, IMeasurementStub* a, IMeasurementStub* b, IMeasurementStub* c) const
{
    const auto* pa = dynamic_cast<const IPoint*>(a);
    const auto* pb = dynamic_cast<const IPoint*>(b);
    const auto* pc = dynamic_cast<const IPoint*>(c);
    if (!pa || !pb || !pc)
        return false;
    const MPoint first = pa->GetPoint(), third = pc->GetPoint();
    // The second point only where the axes that count put it.
    MPoint second = pb->GetPoint();
    // An axis that is switched off takes its coordinate from the first point. With z off, (0,0,0),
    // (1,1,5) and (2,0,0) are fitted as if the second were (1,1,0), giving centre (1,0,0) and
    // radius 1.
    if (!useX)
        second.x = first.x;
    if (!useY)
        second.y = first.y;
    if (!useZ)
        second.z = first.z;
    MPoint centre, normal;
    double radius = 0.0;
    if (!RadiusCircleThrough(first, second, third, centre, normal, radius))
        return false;
    out = MakeCircle(centre, normal, radius);
    if (closed)
        return true;
    out.SetStart(first);
    out.SetEnd(third);
    // The arc has to pass through the second point. If that lies at 200 degrees and the end at 90,
    // the arc between would miss it, so the ends are swapped to take the other part. The arc may
    // thus start at the third point.
    if (out.AngleOf(second) > out.AngleOf(out.end))
        std::swap(out.start, out.end);
    return true;
}

// Nothing is cached: the getters below fit anew on every call, so they follow points that move, at
// the price of repeated fits during one drawing.
bool MMeasurementRadius3Points::FitNow(MMArc& out) const
{
    return Fit(out, m_stubFrom, m_stubTo, m_corner);
}

bool MMeasurementRadius3Points::IsMeasurable() const
{
    MMArc arc;
    return FitNow(arc);
}

double MMeasurementRadius3Points::GetRadius(const ICoordinateSystem*) const
{
    MMArc arc;
    return FitNow(arc) ? arc.radius : 0.0;
}

MPoint MMeasurementRadius3Points::GetCenter(const ICoordinateSystem* target) const
{
    MMArc arc;
    return Express(FitNow(arc) ? arc.centre : MPoint(), target);
}

MPoint MMeasurementRadius3Points::GetNormal(const ICoordinateSystem* target) const
{
    MMArc arc;
    return ExpressVector(FitNow(arc) ? arc.normal : MPoint(0.0, 0.0, 1.0), target);
}

MPoint MMeasurementRadius3Points::GetArcStart(const ICoordinateSystem* target) const
{
    MMArc arc;
    return Express(FitNow(arc) ? arc.start : MPoint(), target);
}

MPoint MMeasurementRadius3Points::GetArcEnd(const ICoordinateSystem* target) const
{
    MMArc arc;
    return Express(FitNow(arc) ? arc.end : MPoint(), target);
}

void MMeasurementRadius3Points::CollectStubs(std::vector<IMeasurementStub*>& out) const
{
    MMeasurementRadius::CollectStubs(out);
    if (m_corner)
        out.push_back(m_corner);
}

// Puts the stub in place first and then tests the fit. As a fit needs three points, this refuses
// to fill a measurement that is still incomplete; SetStubAnywhere does that. The result is the
// current handle, or -1 if nothing was changed.
int32_t MMeasurementRadius3Points::SetStubAtHandle(IMeasurementStub* stub)
{
    if (!stub)
        return -1;
    IMeasurementStub* kept[3] = {m_stubFrom, m_stubTo, m_corner};
    switch (m_handle) {
    case 0: m_stubFrom = stub; break;
    case 1: m_stubTo = stub; break;
    case 3: m_corner = stub; break;
    default: return -1;
    }
    MMArc arc;
    if (FitNow(arc))
        return m_handle;
    // Points that span no circle are refused: the measurement keeps its points.
    m_stubFrom = kept[0];
    m_stubTo = kept[1];
    m_corner = kept[2];
    return -1;
}

// Fills the empty places in the order first end, far end, point between, without testing the fit.
// Once all three are taken the stub is ignored.
void MMeasurementRadius3Points::SetStubAnywhere(IMeasurementStub* stub)
{
    if (!stub)
        return;
    if (!m_stubFrom)
        m_stubFrom = stub;
    else if (!m_corner)
        m_corner = stub;
    else if (!m_stubTo)
        m_stubTo = stub;
}

bool MMeasurementRadius3Points::GetHandlePosition(int32_t index, MPoint& out, const ICoordinateSystem* system) const
{
    // Indexed by handle number; place 2 is no point and goes to the base class.
    const IMeasurementStub* stubs[4] = {m_stubFrom, m_stubTo, nullptr, m_corner};
    if (index == 0 || index == 1 || index == 3) {
        const auto* p = dynamic_cast<const IPoint*>(stubs[index]);
        if (!p)
            return false;
        out = Express(p->GetPoint(), system);
        return true;
    }
    return MMeasurementRadius::GetHandlePosition(index, out, system);
}

// The members still hold the old points here, so 'now' is the old plane and 'next' the one to
// come. If either fit fails, the label's vector is left alone.
void MMeasurementRadius3Points::PrepareFeatureReplacement(IMeasurementStub* stub)
{
    IMeasurementStub* trial[3] = {m_stubFrom, m_stubTo, m_corner};
    switch (m_handle) {
    case 0: trial[0] = stub; break;
    case 1: trial[1] = stub; break;
    case 3: trial[2] = stub; break;
    default: return;
    }
    MMArc next, now;
    if (Fit(next, trial[0], trial[1], trial[2]) && FitNow(now))
        RotateExtension(next.normal, now.normal);
}

void MMeasurementRadius3Points::DrawDC(HDC dc, const RPCoordinateSystem& view, bool handles)
{
    if (IsMeasurable())
        MMeasurementRadius::DrawDC(dc, view, handles);
}

void MMeasurementRadius3Points::Draw2D(IVRender2D& r, const RPCoordinateSystem& view, bool handles)
{
    if (IsMeasurable())
        MMeasurementRadius::Draw2D(r, view, handles);
}

bool MMeasurementRadius3Points::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (MMeasurementRadius::HandleTag(tag, reader))
        return true;
    if (tag == L"Closed")
        return reader.ReadValue(closed);
    // Stores just the reference; m_corner is set from it in ResolveReferences.
    return tag == L"StubCorner" && drawing::ReadStubReference(reader, this, m_readCorner);
}

void MMeasurementRadius3Points::ResolveReferences(MSAXReader& reader)
{
    MMeasurementRadius::ResolveReferences(reader);
    // Without a reference read from the document, a corner already set is kept.
    if (m_readCorner)
        m_corner = drawing::ResolveStubReference(reader, m_readCorner);
}

bool MMeasurementRadius3Points::Write(MSAXWriter& writer) const
{
    MMeasurementRadius::Write(writer);
    // The cast yields null for a missing corner, so the element is requested in that case too.
    writer.WriteReference(L"StubCorner", dynamic_cast<const ISAXReference*>(m_corner));
    writer.WriteValue(L"Closed", closed);
    return true;
}

} // namespace Measure
