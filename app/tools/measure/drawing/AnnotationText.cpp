/*
 * Lays out, draws, hit-tests and persists a text label tied to an anchor point. The text centre is
 * the anchor plus m_extension, or a fixed view point; GetBoxSize measures the lines, LayoutBorder
 * builds the border polygon from that box, and GetAttachPoint picks where the connection line
 * meets it. DrawDC and Draw2D run the same sequence of connection, border, text and grips, on a
 * device context and on the overlay renderer. Reading takes two steps: HandleTag keeps the fixed
 * point's reference id, and ResolveReferences later turns it into a stub.
 */
#include "measure/drawing/AnnotationText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>

#include "measure/drawing/DrawingVectors.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/parameters/ParameterSets.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "render/overlay/Render2D.h"
#include "xmlpersist/MSAXWriter.h"

namespace Measure {

namespace {

// Indexed by the enumerator's value in both directions, so the order must match the enum. The
// names are also what Write puts into files: renaming one makes files that hold the old name
// unreadable for that element.
constexpr const wchar_t* kAlignmentNames[] = {L"Left", L"Center", L"Right"};
constexpr const wchar_t* kBorderNames[] = {L"None",    L"Underline", L"Circle",  L"Triangle",   L"Box",
                                           L"Diamond", L"Pentagon",  L"Hexagon", L"Flag3Sided", L"Flag5Sided"};
// A circle border never needs more chords than this, nor fewer.
constexpr int32_t kMaxCircleChords = 720, kMinCircleChords = 8;
constexpr double kDegrees = M_PI / 180.0;

const IPoint* TextPointOf(const IMeasurementStub* stub)
{
    // The cast gives null both for a null stub and for one that is not a point, so callers need
    // one test for the two cases.
    return dynamic_cast<const IPoint*>(stub);
}

POINT TextPixel(const MPoint& p)
{
    return POINT{drawing::Pixel(p.x), drawing::Pixel(p.y)};
}

// The font of the point size in tenths of a point at 96 pixels per inch.
LONG TextFontHeight(double tenths)
{
    // 12 points are 120 tenths, and 120 * 96 / 720 = 16 gives -16; a negative height asks GDI for
    // the character height rather than the cell height. fmax turns NaN into 0, and the upper limit
    // keeps the cast in range.
    return -LONG(std::trunc(std::fmin(std::fmax(tenths, 0.0), 1e5) * 96.0 / 720.0));
}

// The point p turned about c by the angle, counter-clockwise on a screen whose y grows
// downwards.
MPoint TextTurn(const MPoint& p, const MPoint& c, double cosine, double sine)
{
    // At 90 degrees (cosine 0, sine 1) a point one pixel right of c moves to one pixel above it,
    // which is y - 1 on the screen. The result is flat, with z = 0.
    const double dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * cosine + dy * sine, c.y - dx * sine + dy * cosine, 0.0};
}

} // namespace

const wchar_t* TextAlignmentName(TextAlignment alignment)
{
    // A negative enumerator becomes a huge size_t, so the one comparison catches values out of
    // range on either side.
    const auto i = size_t(alignment);
    return i < std::size(kAlignmentNames) ? kAlignmentNames[i] : kAlignmentNames[0];
}

const wchar_t* BorderTypeName(AnnotationBorderType border)
{
    const auto i = size_t(border);
    return i < std::size(kBorderNames) ? kBorderNames[i] : kBorderNames[0];
}

namespace {

// The enumerator whose name it is; the value stays for any other name.
template <class Enum, size_t N>
bool TextEnumOfName(const std::wstring& name, const wchar_t* const (&names)[N], Enum& out)
{
    // The comparison is exact, including case, and the index found becomes the enumerator.
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            out = Enum(i);
            return true;
        }
    return false;
}

} // namespace

bool TextAlignmentOfName(const std::wstring& name, TextAlignment& out)
{
    return TextEnumOfName(name, kAlignmentNames, out);
}

bool BorderTypeOfName(const std::wstring& name, AnnotationBorderType& out)
{
    return TextEnumOfName(name, kBorderNames, out);
}

MAnnotationText::MAnnotationText(IParametersAnnotation* parameters, IMeasurementPoint* anchor)
{
    m_parameters = parameters;
    // The anchor is only pointed to, not cloned, so its owner must keep it alive.
    m_stubFrom = anchor;
    if (parameters)
        textColor = AnnotationColorref(parameters->GetTextColour());
}

// The base constructor cannot reach this class's overrides while it runs, so the text fields are
// copied here. The ISAXReference base starts fresh instead of being copied.
MAnnotationText::MAnnotationText(const MAnnotationText& other) : ISAXReference(), MAnnotation(other)
{
    CopyTextFields(other);
}

// Used by both the copy constructor and Assign, so a new text field belongs in this list or copies
// lose it. The fixed point is copied as a pointer: both texts then refer to the same stub.
void MAnnotationText::CopyTextFields(const MAnnotationText& other)
{
    textAngle = other.textAngle;
    m_width = other.m_width;
    m_height = other.m_height;
    m_fontSize = other.m_fontSize;
    useFontSize = other.useFontSize;
    textColor = other.textColor;
    m_fixedPoint = other.m_fixedPoint;
    showConnection = other.showConnection;
    showArrow = other.showArrow;
    hideNearConnection = other.hideNearConnection;
    alignment = other.alignment;
    border = other.border;
}

void MAnnotationText::Assign(const MAnnotation& other, StubCopy stubs)
{
    MAnnotation::Assign(other, stubs);
    // From an annotation of another kind only the base part is taken, and the text fields stay as
    // they are.
    if (const auto* text = dynamic_cast<const MAnnotationText*>(&other); text && text != this)
        CopyTextFields(*text);
}

// Takes the look of another text over the base part, with the features shared rather than cloned.
// Box size, fixed point, textColor, showArrow and hideNearConnection are left alone.
void MAnnotationText::AssignStyle(const MAnnotationText& other)
{
    if (&other == this)
        return;
    MAnnotation::Assign(other, StubCopy::Share);
    textAngle = other.textAngle;
    m_fontSize = other.m_fontSize;
    useFontSize = other.useFontSize;
    alignment = other.alignment;
    border = other.border;
    showConnection = other.showConnection;
}

IMeasurementPoint* MAnnotationText::GetAnchor() const
{
    return dynamic_cast<IMeasurementPoint*>(m_stubFrom);
}

void MAnnotationText::SetWidth(int32_t width)
{
    // A value below 1 leaves the width to be measured by GetBoxSize; -1 is the lowest one stored.
    m_width = std::clamp(width, -1, kMaxBoxSize);
}

void MAnnotationText::SetHeight(int32_t height)
{
    m_height = std::clamp(height, -1, kMaxBoxSize);
}

void MAnnotationText::SetFontSize(float size)
{
    // NaN is tested for first because std::clamp would hand it through unchanged.
    m_fontSize = std::isfinite(size) ? std::clamp(size, kMinFontSize, kMaxFontSize) : 12.0f;
}

// Returns at least one line: empty text gives one empty line, and a trailing line feed gives an
// empty last line. "a\r\nb" becomes "a" and "b"; a carriage return without a line feed after it
// stays in the text.
std::vector<std::wstring> MAnnotationText::SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        const size_t lf = text.find(L'\n', start);
        if (lf == std::wstring::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        // Requiring lf > start keeps the look back inside the current line, and inside the string
        // when it begins with a line feed.
        const size_t end = lf > start && text[lf - 1] == L'\r' ? lf - 1 : lf;
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
}

// The anchor's point taken from m_system into view pixels; without an anchor the result is the
// origin.
MPoint MAnnotationText::GetAnchorPosition(const RPCoordinateSystem& view) const
{
    const IPoint* anchor = TextPointOf(m_stubFrom);
    if (!anchor)
        return {};
    MPoint p = anchor->GetPoint();
    view.TransformPoint(p, p, m_system);
    return p;
}

MPoint MAnnotationText::GetTextPosition(const RPCoordinateSystem& view) const
{
    // A fixed point is already in view pixels, so neither the anchor nor the extension moves the
    // text.
    if (const IPoint* fixed = TextPointOf(m_fixedPoint))
        return fixed->GetPoint();
    // Transformed as a vector, so the view's origin does not enter twice when it is added to the
    // anchor's position.
    MPoint offset = m_extension;
    view.TransformVector(offset, offset, m_system);
    return GetAnchorPosition(view) + offset;
}

// Fills in the font and returns false when the text would have no height; callers then skip
// measuring or drawing.
bool MAnnotationText::TextLogFont(LOGFONTW& font, const RPCoordinateSystem* view) const
{
    const MFontMillimeters& own = LabelFont();
    font = own.GetLogFont();
    if (m_parameters && m_parameters->IsTextScaledWithView()) {
        const double size = useFontSize ? double(m_fontSize) : double(own.GetSize());
        const double pixel = GetPixelSize(view, m_system, false);
        // With size 12 and a pixel worth 2 model units, 12 / 2 * 10 = 60 tenths, which gives a
        // height of -8. A pixel size that is zero, negative or NaN gives height 0.
        font.lfHeight = TextFontHeight(pixel > 0.0 ? size / pixel * 10.0 : 0.0);
        // GDI reads a height of 0 as a request for its default size, so text zoomed down to
        // nothing has to be refused here.
        return font.lfHeight != 0;
    }
    if (useFontSize)
        font.lfHeight = TextFontHeight(double(m_fontSize) * 10.0);
    return true;
}

void MAnnotationText::GetBoxSize(int32_t& width, int32_t& height, const RPCoordinateSystem* view) const
{
    // With both sizes set, no device context is created and no text is expanded.
    if (m_width >= 1 && m_height >= 1) {
        width = m_width;
        height = m_height;
        return;
    }
    // Zero by zero tells LayoutBorder that there is no box, whichever early return follows.
    width = 0;
    height = 0;
    LOGFONTW lf{};
    if (!TextLogFont(lf, view))
        return;
    const HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return;
    // Two lines in a font 16 pixels high, the wider one 80 pixels, give w = 80 + 12 = 92 and h = 5
    // + 2 * 16 = 37. INT_MIN does not survive, as SplitLines returns at least one line.
    int32_t w = INT_MIN, h = 5;
    {
        // This inner scope ends before DeleteDC, so the font is deselected and deleted while the
        // context still exists.
        ScopedGdiSelection font(dc, CreateFontIndirectW(&lf));
        SIZE space{0, 0};
        // The height of a space serves for each line, so empty lines take up as much room as the
        // others.
        GetTextExtentPoint32W(dc, L" ", 1, &space);
        for (const std::wstring& line : SplitLines(BuildLabelText())) {
            SIZE extent{0, 0};
            if (!line.empty())
                GetTextExtentPoint32W(dc, line.c_str(), int(line.size()), &extent);
            w = std::max(w, int32_t(extent.cx) + 12);
            h += space.cy;
        }
    }
    DeleteDC(dc);
    // A single fixed side replaces its measured one; the other stays measured.
    width = m_width > 0 ? m_width : w;
    height = m_height > 0 ? m_height : h;
}

// Unit vectors along the turned text on a screen whose y grows downwards. At 0 degrees left is
// (-1,0) and up is (0,-1); at 90 degrees left is (0,1) and up is (-1,0), so the text runs upwards.
void MAnnotationText::GetDirections(MPoint& left, MPoint& up) const
{
    const double a = double(textAngle) * kDegrees;
    left = MPoint(-std::cos(a), std::sin(a), 0.0);
    up = MPoint(-std::sin(a), -std::cos(a), 0.0);
}

// Gives the place of the bottom line, because the drawing methods start with the last line and
// step up. For a box of 92 by 37 at angle 0 it lies 18 - 3 = 15 pixels below the centre and,
// aligned left, 46 - 6 = 40 pixels to its left. Centred text gets no sideways shift.
MPoint MAnnotationText::GetFirstLineOrigin(int32_t width, int32_t height, const MPoint& left, const MPoint& up,
                                           const RPCoordinateSystem& view) const
{
    MPoint origin = GetTextPosition(view) - up * double(height / 2 - 3);
    const MPoint side = left * double(width / 2 - 6);
    if (alignment == TextAlignment::Left)
        origin = origin + side;
    else if (alignment == TextAlignment::Right)
        origin = origin - side;
    return origin;
}

// The border polygon in view pixels, built upright round the text centre and then turned by
// textAngle.
std::vector<MPoint> MAnnotationText::LayoutBorder(const RPCoordinateSystem& view) const
{
    MPoint c = GetTextPosition(view);
    c.z = 0.0;
    int32_t w = 0, h = 0;
    GetBoxSize(w, h, &view);
    // A single point stands for no box; the border methods draw nothing with fewer than two
    // points, while the connection can still end at the centre.
    if (w == 0 || h == 0)
        return {c};
    // The halves are integer divisions, so a height of 37 gives 18.
    const double cx = c.x, cy = c.y, w2 = double(w / 2), h2 = double(h / 2);
    const double top = cy - h2, bottom = cy + h2, leftX = cx - w2, rightX = cx + w2;
    const double root3 = std::sqrt(3.0);
    std::vector<MPoint> p;
    switch (border) {
    case AnnotationBorderType::Underline: p = {{leftX, bottom, 0}, {rightX, bottom, 0}}; break;
    case AnnotationBorderType::Circle: {
        // The circle passes through the box corners.
        const double r = std::sqrt(w2 * w2 + h2 * h2);
        const double t = m_parameters ? m_parameters->GetTessellationTolerance() : 10.0;
        double n = double(kMinCircleChords);
        // acos((r - t) / r) is half the angle of a chord that strays t from the arc. With r = 100
        // and t = 1 this gives 22.2, hence 23 chords; with t = 10 it gives 7, raised to 8 below.
        if (t > 0.0 && t < r)
            n = std::ceil(2.0 * M_PI / (2.0 * std::acos((r - t) / r)));
        const int32_t chords = int32_t(std::clamp(std::isfinite(n) ? n : 0.0, double(kMinCircleChords),
                                                  double(kMaxCircleChords)));
        const double start = std::atan2(bottom - cy, leftX - cx);
        for (int32_t i = 0; i <= chords; ++i) {
            const double a = start + 2.0 * M_PI * double(i) / double(chords);
            // The last point is set to the starting corner itself, so rounding in the angles
            // leaves no gap in the outline.
            p.push_back(i == chords ? MPoint(leftX, bottom, 0) : MPoint(cx + r * std::cos(a), cy + r * std::sin(a), 0));
        }
        break;
    }
    case AnnotationBorderType::Triangle: {
        // Sides at 60 degrees to the base through the top corners.
        const double run = 2.0 * h2 / root3;
        // With w2 = 30 and h2 = 10, run is 11.5 and half 41.5; 20 pixels above the base the
        // triangle is then 30 wide on each side, exactly at the top corners.
        const double half = w2 + run;
        p = {{cx - half, bottom, 0}, {cx, bottom - half * root3, 0}, {cx + half, bottom, 0}};
        break;
    }
    case AnnotationBorderType::Diamond:
        // Sides at 45 degrees: the corners satisfy |dx| + |dy| = w2 + h2, as the box corners do.
        // With 30 and 10 each tip is 40 from the centre.
        p = {{cx - w2 - h2, cy, 0}, {cx, cy - h2 - w2, 0}, {cx + w2 + h2, cy, 0}, {cx, cy + h2 + w2, 0}};
        break;
    case AnnotationBorderType::Pentagon: {
        // Upper sides at 36 degrees through the top corners, lower sides at 72 degrees
        // through the bottom corners.
        const double c36 = std::cos(36.0 * kDegrees), s36 = std::sin(36.0 * kDegrees);
        const double c72 = std::cos(72.0 * kDegrees), s72 = std::sin(72.0 * kDegrees), t72 = s72 / c72;
        const double apex = top - w2 * (s36 / c36);
        // One side length serves all five sides. It solves for the lower left side, falling at 72
        // degrees from l, to pass x = cx - w2 at the height of the box bottom.
        const double side = (bottom - apex + w2 * t72) / (s36 + t72 * c36);
        const MPoint l(cx - side * c36, apex + side * s36, 0), r(cx + side * c36, apex + side * s36, 0);
        const double baseY = l.y + side * s72;
        p = {l, {cx, apex, 0}, r, {cx + side / 2.0, baseY, 0}, {cx - side / 2.0, baseY, 0}};
        break;
    }
    case AnnotationBorderType::Hexagon: {
        // Chosen so that (r - w2) * root3 = h2, which puts the box corners on the lines of the 60
        // degree sides. With w2 = 30 and h2 = 10, r is 35.8.
        const double r = w2 + h2 / root3;
        const double dy = r * root3 / 2.0;
        p = {{cx - r, cy, 0},          {cx - r / 2.0, cy - dy, 0}, {cx + r / 2.0, cy - dy, 0},
             {cx + r, cy, 0},          {cx + r / 2.0, cy + dy, 0}, {cx - r / 2.0, cy + dy, 0}};
        break;
    }
    case AnnotationBorderType::Flag3Sided: {
        // The two long sides run at 30 degrees to the horizontal through the right corners of the
        // box. With w2 = 30 and h2 = 10 the tip is 47.3 right of the centre and half is 44.6.
        const double tip = rightX + h2 * root3;
        const double half = (tip - leftX) / root3;
        p = {{leftX, cy + half, 0}, {leftX, cy - half, 0}, {tip, cy, 0}};
        break;
    }
    case AnnotationBorderType::Flag5Sided:
        p = {{leftX, bottom, 0}, {leftX, top, 0}, {rightX, top, 0}, {rightX + h2, cy, 0}, {rightX, bottom, 0}};
        break;
    // Text without a border gets the box as well: it is not drawn, but the connection line needs
    // its corners to attach to.
    case AnnotationBorderType::None:
    case AnnotationBorderType::Box:
    default: p = {{leftX, top, 0}, {leftX, bottom, 0}, {rightX, bottom, 0}, {rightX, top, 0}}; break;
    }
    if (textAngle != 0) {
        const double a = double(textAngle) * kDegrees, cosine = std::cos(a), sine = std::sin(a);
        for (MPoint& q : p)
            q = TextTurn(q, c, cosine, sine);
    }
    return p;
}

// Triangle and box offer the middles of their sides, the other shapes their polygon's points, such
// as the two ends of an underline.
std::vector<MPoint> MAnnotationText::GetAttachCandidates(const RPCoordinateSystem& view) const
{
    std::vector<MPoint> polygon = LayoutBorder(view);
    if ((border != AnnotationBorderType::Triangle && border != AnnotationBorderType::Box) || polygon.size() < 2)
        return polygon;
    std::vector<MPoint> middles;
    for (size_t i = 0; i + 1 < polygon.size(); ++i)
        middles.push_back((polygon[i] + polygon[i + 1]) * 0.5);
    // The loop joins neighbours only; the side from the last corner back to the first is added
    // here.
    middles.push_back((polygon.front() + polygon.back()) * 0.5);
    return middles;
}

MPoint MAnnotationText::GetAttachPoint(const RPCoordinateSystem& view) const
{
    const std::vector<MPoint> candidates = GetAttachCandidates(view);
    const MPoint a = GetAnchorPosition(view);
    MPoint best = candidates.empty() ? GetTextPosition(view) : candidates.front();
    double bestDistance = drawing::Length(best - a);
    // The candidate nearest to the anchor wins, the earlier one on a tie. The candidates all have
    // z = 0, so the anchor's own z does not change their order.
    for (const MPoint& c : candidates)
        if (const double d = drawing::Length(c - a); d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    return best;
}

// ---- drawing

namespace {

// The connection's ends and arrow vectors; false when nothing is drawn.
struct TextLeader {
    // from is the anchor's end, where the arrowhead or dot sits, and to is the end at the text.
    // length points from the text towards the anchor, with halfWidth at right angles to it.
    MPoint from, to, length, halfWidth;
    double dotRadius = 0.0;
};

} // namespace

// The connection comes first so that a filled border covers what runs beneath it, then the text,
// and the grips on top. The helpers use m_parameters without a test, so the check here is their
// precondition.
void MAnnotationText::DrawDC(HDC dc, const RPCoordinateSystem& view, bool selected)
{
    if (m_handle == 0 || !m_parameters)
        return;
    if (showConnection)
        DrawConnectionDC(dc, view);
    DrawBorderDC(dc, view);
    DrawTextLinesDC(dc, view);
    if (selected)
        DrawHandlesDC(dc, view);
}

void MAnnotationText::Draw2D(IVRender2D& r, const RPCoordinateSystem& view, bool selected)
{
    if (m_handle == 0 || !m_parameters)
        return;
    // The renderer keeps its pen, brush and text settings between calls, so a copy is taken here
    // and put back at the end for whatever draws next.
    const IVRender2D::DrawAttributes kept = r.GetAttributes();
    if (showConnection)
        DrawConnection2D(r, view);
    DrawBorder2D(r, view);
    DrawTextLines2D(r, view);
    if (selected)
        DrawHandles2D(r, view);
    r.GetAttributes() = kept;
}

namespace {

bool TextLeaderOf(const MAnnotationText& text, const IParametersAnnotation& parameters, const MPoint& a, MPoint p,
                  double pixel, TextLeader& out)
{
    if (const IPoint* fixed = TextPointOf(text.GetFixedPoint())) {
        const MPoint f = fixed->GetPoint();
        // With a fixed point the line ends at that point itself rather than at the border.
        p = MPoint(f.x, f.y, 0.0);
    }
    const MPoint flatA(a.x, a.y, 0.0), flatP(p.x, p.y, 0.0);
    if (text.hideNearConnection && drawing::Length(flatA - flatP) < MAnnotationText::kNearConnection)
        return false;
    out.from = flatA;
    out.to = flatP;
    const MPoint d = drawing::Unit(flatA - flatP);
    const MPoint n = drawing::Unit(MPoint(d.y, -d.x, 0.0));
    // Model lengths are divided by the pixel size, so an unusable one is replaced by 1. With pixel
    // 0.5, an arrow 6 high and 3 wide becomes 12 pixels long with a half-width of 3, and the dot's
    // radius is trunc(3 / 0.5 / 3) = 2.
    const double s = pixel > 0.0 && std::isfinite(pixel) ? pixel : 1.0;
    out.length = d * (parameters.GetArrowHeight() / s);
    out.halfWidth = n * (parameters.GetArrowWidth() / s / 2.0);
    out.dotRadius = std::trunc(parameters.GetArrowWidth() / s / 3.0);
    return true;
}

} // namespace

void MAnnotationText::DrawConnectionDC(HDC dc, const RPCoordinateSystem& view)
{
    // A coordinate system override in the parameters, if there is one, decides the model length of
    // a pixel and so the size of the arrowhead or dot.
    const auto* custom = dynamic_cast<const RPCoordinateSystem*>(m_parameters->GetCoordinateSystemOverride());
    TextLeader leader;
    if (!TextLeaderOf(*this, *m_parameters, GetAnchorPosition(view), GetAttachPoint(view),
                      GetPixelSize(&view, custom ? custom : m_system, false), leader))
        return;
    const COLORREF colour = AnnotationColorref(m_parameters->GetExtensionColour());
    {
        // The inner scope puts the line's pen back before the arrowhead or dot is drawn with a pen
        // of its own.
        ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, LineWidthPixels(m_parameters->GetLineWidth(), &view), colour));
        MoveToEx(dc, drawing::Pixel(leader.from.x), drawing::Pixel(leader.from.y), nullptr);
        LineTo(dc, drawing::Pixel(leader.to.x), drawing::Pixel(leader.to.y));
    }
    if (showArrow) {
        DrawArrowFromDC(dc, leader.from, leader.halfWidth, leader.length, view);
        return;
    }
    const double r = leader.dotRadius;
    ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, 1, colour));
    ScopedGdiSelection brush(dc, CreateSolidBrush(colour));
    Ellipse(dc, drawing::Pixel(leader.from.x - r), drawing::Pixel(leader.from.y - r), drawing::Pixel(r + leader.from.x),
            drawing::Pixel(r + leader.from.y));
}

void MAnnotationText::DrawConnection2D(IVRender2D& r, const RPCoordinateSystem& view)
{
    const auto* custom = dynamic_cast<const RPCoordinateSystem*>(m_parameters->GetCoordinateSystemOverride());
    TextLeader leader;
    if (!TextLeaderOf(*this, *m_parameters, GetAnchorPosition(view), GetAttachPoint(view),
                      GetPixelSize(&view, custom ? custom : m_system, false), leader))
        return;
    drawing::PenOn(r, m_parameters->GetExtensionColour(), LineWidthPixels(m_parameters->GetLineWidth(), &view));
    r.Line(drawing::Pixel(leader.from.x), drawing::Pixel(leader.from.y), drawing::Pixel(leader.to.x),
           drawing::Pixel(leader.to.y));
    if (showArrow) {
        DrawArrowFrom2D(r, leader.from, leader.halfWidth, leader.length, view);
        return;
    }
    float rgba[4];
    AnnotationRenderColour(m_parameters->GetExtensionColour(), rgba);
    // The dot's outline is one pixel wide, so the pen set for the line has to be replaced. The
    // brush stays enabled afterwards, which DrawBorder2D has to allow for.
    drawing::PenOn(r, m_parameters->GetExtensionColour(), 1);
    r.SetBrushColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    r.EnableBrush(true);
    const double d = leader.dotRadius;
    r.Ellipse(drawing::Pixel(leader.from.x - d), drawing::Pixel(leader.from.y - d), drawing::Pixel(d + leader.from.x),
              drawing::Pixel(d + leader.from.y));
}

void MAnnotationText::DrawBorderDC(HDC dc, const RPCoordinateSystem& view)
{
    if (border == AnnotationBorderType::None)
        return;
    const std::vector<MPoint> polygon = LayoutBorder(view);
    if (polygon.size() < 2)
        return;
    std::vector<POINT> points;
    for (const MPoint& p : polygon)
        points.push_back(TextPixel(p));
    ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, LineWidthPixels(m_parameters->GetFrameLineWidth(), &view),
                                         AnnotationColorref(m_parameters->GetFrameColour())));
    if (m_parameters->IsTextAligned()) {
        // Polyline does not close its figure, so the first point is repeated; the Polygon call
        // below closes its own and fills it.
        points.push_back(points.front());
        Polyline(dc, points.data(), int(points.size()));
        return;
    }
    ScopedGdiSelection brush(dc, CreateSolidBrush(AnnotationColorref(m_parameters->GetFillColour())));
    Polygon(dc, points.data(), int(points.size()));
}

void MAnnotationText::DrawBorder2D(IVRender2D& r, const RPCoordinateSystem& view)
{
    if (border == AnnotationBorderType::None)
        return;
    const std::vector<MPoint> polygon = LayoutBorder(view);
    if (polygon.size() < 2)
        return;
    std::vector<POINT> points;
    for (const MPoint& p : polygon)
        points.push_back(TextPixel(p));
    points.push_back(points.front());
    drawing::PenOn(r, m_parameters->GetFrameColour(), LineWidthPixels(m_parameters->GetFrameLineWidth(), &view));
    if (m_parameters->IsTextAligned()) {
        // Switched off explicitly, because the connection's dot may have left the brush enabled.
        r.EnableBrush(false);
        r.Polyline(points.data(), int(points.size()));
        return;
    }
    float rgba[4];
    AnnotationRenderColour(m_parameters->GetFillColour(), rgba);
    r.SetBrushColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    r.EnableBrush(true);
    r.Polygon(points.data(), int(points.size()));
}

void MAnnotationText::DrawTextLinesDC(HDC dc, const RPCoordinateSystem& view)
{
    LOGFONTW lf{};
    if (!TextLogFont(lf, m_fixedPoint ? nullptr : &view))
        return;
    int32_t w = 0, h = 0;
    GetBoxSize(w, h, &view);
    MPoint left, up;
    GetDirections(left, up);
    // GDI counts both angles in tenths of a degree.
    lf.lfEscapement = lf.lfOrientation = textAngle * 10;
    // The character set comes from the font now selected in the context, so this has to happen
    // before the new font is created and selected.
    if (HFONT current = HFONT(GetCurrentObject(dc, OBJ_FONT))) {
        LOGFONTW selected{};
        if (GetObjectW(current, sizeof(selected), &selected))
            lf.lfCharSet = selected.lfCharSet;
    }
    ScopedGdiSelection font(dc, CreateFontIndirectW(&lf));
    const COLORREF keptColour = SetTextColor(dc, AnnotationColorref(m_parameters->GetTextColour()));
    const int keptMode = SetBkMode(dc, TRANSPARENT);
    // Must agree with the sideways shift in GetFirstLineOrigin, which moves the origin to the side
    // the text is aligned to.
    const UINT align = alignment == TextAlignment::Center ? 14u : alignment == TextAlignment::Right ? 10u : 8u;
    const UINT keptAlign = SetTextAlign(dc, align);
    SIZE space{0, 0};
    GetTextExtentPoint32W(dc, L" ", 1, &space);
    const std::vector<std::wstring> lines = SplitLines(BuildLabelText());
    MPoint at = GetFirstLineOrigin(w, h, left, up, view);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        TextOutW(dc, drawing::Pixel(at.x), drawing::Pixel(at.y), line->c_str(), int(line->size()));
        at = at + up * double(space.cy);
    }
    // The context belongs to the caller, so its alignment, background mode and colour are put back
    // by hand; the scope above does it for the font.
    SetTextAlign(dc, keptAlign);
    SetBkMode(dc, keptMode);
    SetTextColor(dc, keptColour);
}

void MAnnotationText::DrawTextLines2D(IVRender2D& r, const RPCoordinateSystem& view)
{
    LOGFONTW lf{};
    if (!TextLogFont(lf, m_fixedPoint ? nullptr : &view))
        return;
    int32_t w = 0, h = 0;
    GetBoxSize(w, h, &view);
    MPoint left, up;
    GetDirections(left, up);
    lf.lfEscapement = lf.lfOrientation = textAngle * 10;
    float rgba[4];
    AnnotationRenderColour(m_parameters->GetTextColour(), rgba);
    r.SetTextColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    r.SetFont(&lf);
    // The enumerator's value is passed on as a number, so the order of TextAlignment matters here
    // too.
    r.SetTextAlign(int(alignment), 1);
    std::wstring text = BuildLabelText();
    if (text.empty())
        text = L" ";
    // lfHeight is negative for a character height, so its magnitude is the step between lines: 12
    // points give 16 pixels.
    const double lineHeight = std::fabs(double(lf.lfHeight));
    const std::vector<std::wstring> lines = SplitLines(text);
    MPoint at = GetFirstLineOrigin(w, h, left, up, view);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        r.DrawText(line->c_str(), drawing::Pixel(at.x), drawing::Pixel(at.y));
        at = at + up * lineHeight;
    }
}

bool MAnnotationText::HitTestLabel(const MPoint& point, const RPCoordinateSystem& view, int32_t tolerance) const
{
    const MPoint c = GetTextPosition(view);
    int32_t w = 0, h = 0;
    GetBoxSize(w, h, &view);
    MPoint left, up;
    GetDirections(left, up);
    // Splits the offset from the centre into a part along up and, by Pythagoras, the part across
    // it, so the test follows the turned box. A box of 92 by 37 at angle 0 with tolerance 2 is hit
    // while |dx| < 48 and |dy| < 20.
    const MPoint v(point.x - c.x, point.y - c.y, 0.0);
    const double a = std::fabs(drawing::Dot(v, up));
    double b2 = drawing::Dot(v, v) - a * a;
    // Rounding can make the difference slightly negative, and the square root would then be NaN.
    if (b2 < 3.140185e-16)
        b2 = 0.0;
    const double b = std::sqrt(b2);
    return b < double(w / 2 + tolerance) && a < double(h / 2 + tolerance);
}

int32_t MAnnotationText::DragLabel(double x, double y, const RPCoordinateSystem& view, const RPCoordinateSystem* back)
{
    const MPoint a = GetAnchorPosition(view);
    // In view pixels: with the anchor at (100,100), dragging to (150,80) gives (50,-20).
    MPoint offset(x - a.x, y - a.y, 0.0);
    // Kept in the system the text position reads it in (the measurement system unless the
    // caller names another), so that the box centre lands on the point.
    const RPCoordinateSystem& keep = back ? *back : m_system ? *m_system : RPCoordinateSystem::World();
    keep.TransformVector(offset, offset, &view);
    // An offset that does not come out finite is dropped and the text stays where it was.
    if (drawing::IsFinite(offset))
        m_extension = offset;
    return m_handle;
}

bool MAnnotationText::GetLabelHandlePosition(MPoint& out, const ICoordinateSystem* system) const
{
    // A text held at a screen point is drawn there in any view, and so is its grip.
    if (const IPoint* fixed = TextPointOf(m_fixedPoint)) {
        out = fixed->GetPoint();
        return true;
    }
    const IPoint* anchor = TextPointOf(m_stubFrom);
    if (!anchor)
        return false;
    // The sum is formed before the conversion, as both parts are in the measurement system.
    out = Express(anchor->GetPoint() + m_extension, system);
    return true;
}

// ---- persistence

bool MAnnotationText::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The base gets the first look at each tag. False is returned for a tag that neither knows and
    // for a value that cannot be used.
    if (ReadAnnotationElement(tag, reader))
        return true;
    std::wstring text;
    if (tag == L"TextAlignment")
        return reader.ReadValue(text) && TextAlignmentOfName(text, alignment);
    if (tag == L"AnnotationBorderType")
        return reader.ReadValue(text) && BorderTypeOfName(text, border);
    if (tag == L"ExtensionVector")
        return drawing::ReadPoint(reader, m_extension);
    if (tag == L"ShowConnection")
        return reader.ReadValue(showConnection);
    if (tag == L"ShowArrow")
        return reader.ReadValue(showArrow);
    if (tag == L"UseFontSize")
        return reader.ReadValue(useFontSize);
    int value = 0;
    // The remainder keeps its sign, so 450 becomes 90 and -450 becomes -90, and textAngle * 10
    // stays small when the font is made.
    if (tag == L"TextAngle") {
        if (!reader.ReadValue(value))
            return false;
        // Whole turns say nothing more.
        textAngle = value % 360;
        return true;
    }
    if (tag == L"Width" || tag == L"Height") {
        if (!reader.ReadValue(value))
            return false;
        (tag == L"Width" ? m_width : m_height) = std::clamp(value, -1, kMaxBoxSize);
        return true;
    }
    if (tag == L"FontSize") {
        // Read as text: a number beyond a float's range is kept to the largest size.
        if (!reader.ReadValue(text))
            return false;
        wchar_t* end = nullptr;
        const double size = std::wcstod(text.c_str(), &end);
        if (end == text.c_str())
            return false;
        // Clamped as a double because converting one outside the float range is undefined. 1e50
        // ends at the largest size, while infinity and NaN become 12.
        SetFontSize(float(std::clamp(std::isfinite(size) ? size : 12.0, double(kMinFontSize), double(kMaxFontSize))));
        return true;
    }
    if (tag == L"TextColor") {
        unsigned int colour = 0;
        if (!reader.ReadValue(text))
            return false;
        wchar_t* end = nullptr;
        // Parsing stops at the blank that Write puts after the number; text without digits and
        // values beyond 32 bits are refused.
        const unsigned long long v = std::wcstoull(text.c_str(), &end, 10);
        if (end == text.c_str() || v > 0xFFFFFFFFull)
            return false;
        colour = unsigned(v);
        textColor = colour;
        return true;
    }
    // Only the id is kept here, as the point it names may come later in the file.
    if (tag == L"FixedPoint")
        return drawing::ReadStubReference(reader, this, m_readFixedPoint);
    return false;
}

void MAnnotationText::ResolveReferences(MSAXReader& reader)
{
    RemapStubs(reader.GetReferenceTable());
    // Without an id read, the fixed point stays as it is; an id that leads to something other than
    // a point gives null.
    if (m_readFixedPoint)
        m_fixedPoint = dynamic_cast<IMeasurementPoint*>(drawing::ResolveStubReference(reader, m_readFixedPoint));
}

bool MAnnotationText::Write(MSAXWriter& writer) const
{
    // The call stands before "&& ok" on each line, so the remaining elements are still written
    // after one fails; the other way round they would be skipped.
    bool ok = WriteAnnotationElements(writer);
    ok = writer.WriteValue(L"TextAlignment", std::wstring(TextAlignmentName(alignment))) && ok;
    ok = writer.WriteValue(L"AnnotationBorderType", std::wstring(BorderTypeName(border))) && ok;
    ok = WritePointElement(writer, L"ExtensionVector", m_extension) && ok;
    ok = writer.WriteValue(L"ShowConnection", showConnection) && ok;
    ok = writer.WriteValue(L"ShowArrow", showArrow) && ok;
    ok = writer.WriteValue(L"TextAngle", std::to_wstring(textAngle)) && ok;
    ok = writer.WriteValue(L"UseFontSize", useFontSize) && ok;
    // Left out when the text uses the size of its label font, so m_fontSize is not kept in the
    // file in that case.
    if (useFontSize)
        ok = writer.WriteValue(L"FontSize", m_fontSize, 6, false) && ok;
    if (m_fixedPoint)
        ok = writer.WriteReference(L"FixedPoint", dynamic_cast<const ISAXReference*>(m_fixedPoint)) && ok;
    ok = writer.WriteValue(L"TextColor", std::to_wstring(textColor) + L" ") && ok;
    ok = writer.WriteValue(L"Width", std::to_wstring(m_width)) && ok;
    ok = writer.WriteValue(L"Height", std::to_wstring(m_height)) && ok;
    return ok;
}

} // namespace Measure
