/*
 * Turns a measured number into label text and draws that label, with its tolerance texts, on a GDI
 * device context or on the overlay renderer. The text comes from a template whose placeholders are
 * expanded here, the numbers being rounded first and then printed with the user's decimal
 * separator. Drawing chooses between a rotated and a boxed layout, asks PlaceLabel for centre and
 * angle, and takes the part sizes from MeasureLabel to position the texts, so measuring and
 * drawing must agree on paddings per tolerance type. The settings are also written as XML elements
 * and read back one element at a time.
 */
#include "measure/drawing/Measurement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/MUserUnit.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/parameters/ParameterSets.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/system/Locale.h"
#include "render/overlay/Render2D.h"
#include "xmlpersist/MSAXWriter.h"

namespace Measure {

namespace {

// Reads the user's locale setting on each call and caches nothing here. One character of the
// setting is used; a failed or empty answer falls back to a point.
wchar_t MeasurementDecimalSeparator()
{
    wchar_t buffer[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 0 && buffer[0])
        return buffer[0];
    return L'.';
}

int32_t MeasurementClamp(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : v > high ? high : v;
}

// Indexed by the integer value of ToleranceType, so the order must follow the enum.
// WriteMeasurementElements stores these words and ReadMeasurementElement compares with them
// exactly, so changing a word makes stored measurements unreadable for that element.
const wchar_t* const kMeasurementToleranceNames[] = {L"No", L"Symmetric", L"Bilateral", L"Limits"};

LONG MeasurementPixel(double v)
{
    // The limits keep the conversion to a 32-bit LONG defined: 3e12 becomes 1000000000. A NaN also
    // ends at -1e9, because fmax returns its other argument when one is NaN.
    return LONG(std::fmin(std::fmax(std::trunc(v), -1e9), 1e9));
}

// Text colour, background mode, alignment and font of a device context, put back at the end.
class MeasurementTextState {
public:
    // Members are initialised in the order they are declared, not as listed here: m_font has to
    // stay declared before m_previousFont, since SelectObject uses it. The calls that set colour,
    // mode and alignment return the old values, which the destructor needs.
    MeasurementTextState(HDC dc, const LOGFONTW& font, COLORREF colour, UINT align)
        : m_dc(dc), m_font(CreateFontIndirectW(&font)), m_previousFont(SelectObject(dc, m_font)),
          m_colour(SetTextColor(dc, colour)), m_mode(SetBkMode(dc, TRANSPARENT)), m_align(SetTextAlign(dc, align))
    {
    }
    ~MeasurementTextState()
    {
        SetTextAlign(m_dc, m_align);
        SetBkMode(m_dc, m_mode);
        SetTextColor(m_dc, m_colour);
        // The old font goes back first, as GDI must not be asked to delete a font that is still
        // selected. When selecting failed there is no old font to put back.
        if (m_previousFont)
            SelectObject(m_dc, m_previousFont);
        if (m_font)
            DeleteObject(m_font);
    }
    // A copy would restore the context and delete the same font twice.
    MeasurementTextState(const MeasurementTextState&) = delete;
    MeasurementTextState& operator=(const MeasurementTextState&) = delete;

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_previousFont;
    COLORREF m_colour;
    int m_mode;
    UINT m_align;
};

void MeasurementTextOut(HDC dc, double x, double y, const std::wstring& text)
{
    if (!text.empty())
        TextOutW(dc, MeasurementPixel(x), MeasurementPixel(y), text.c_str(), int(text.size()));
}

// DrawTextW breaks the text at line feeds unless DT_SINGLELINE is in the format, which is why the
// boxed layout comes through here and not through TextOutW.
void MeasurementDrawTextIn(HDC dc, const std::wstring& text, LONG l, LONG t, LONG r, LONG b, UINT format)
{
    if (text.empty())
        return;
    RECT rect{l, t, r, b};
    DrawTextW(dc, text.c_str(), int(text.size()), &rect, format);
}

// Where the rotated label's texts go (0 the value, 1 the upper, 2 the lower tolerance):
// along the label direction d and its upward normal n from the centre.
struct MeasurementAnchor {
    MPoint at;
    int32_t text;
};

// Each anchor is the bottom centre of its text, matching the alignment that the rotated drawing
// methods set. The sizes are the padded ones from MeasureLabel, and the centre is in view pixels.
std::vector<MeasurementAnchor> MeasurementRotatedAnchors(ToleranceType type, const LabelSize& size, const MPoint& c,
                                                         int32_t degrees)
{
    const double rad = degrees * M_PI / 180.0;
    // In pixels y grows downwards, so at 0 degrees d is (1, 0) and n is (0, -1), which is up on
    // the screen.
    const MPoint d(std::cos(rad), std::sin(rad), 0), n(std::sin(rad), -std::cos(rad), 0);
    switch (type) {
    case ToleranceType::Symmetric:
        // The seam between value and tolerance lies on the centre: with a value 60 wide and a
        // tolerance 30 wide, the texts are centred at -30 and +15 and cover -60 to 0 and 0 to 30.
        return {{c - d * (size.value.cx / 2.0), 0}, {c + d * (size.upper.cx / 2.0), 1}};
    case ToleranceType::Bilateral:
        // The lower tolerance shares the value's line and the upper one stands above it by the
        // lower one's height. Both are centred by the lower one's width.
        return {{c - d * (size.value.cx / 2.0), 0},
                {c + d * (size.lower.cx / 2.0), 2},
                {c + d * (size.lower.cx / 2.0) + n * double(size.lower.cy), 1}};
    case ToleranceType::Limits:
        // Limits replace the value, so there is no anchor with text 0 here.
        return {{c, 2}, {c + n * double(size.lower.cy), 1}};
    default:
        return {{c, 0}};
    }
}

} // namespace

std::wstring FormatLabelNumber(double value, int32_t decimals)
{
    decimals = MeasurementClamp(decimals, 0, MMeasurement::kMaxPrecision);
    // The largest double has 309 digits before the point; with sign, point and nine decimals it
    // still fits.
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", int(decimals), value);
    std::wstring text;
    const wchar_t separator = MeasurementDecimalSeparator();
    // A negative result from snprintf skips the loop and gives an empty text. The point is swapped
    // here because the C runtime's number format and the Windows user locale are separate
    // settings.
    for (int i = 0; i < n && i < int(sizeof buffer) - 1; ++i)
        text += buffer[i] == '.' ? separator : wchar_t(buffer[i]);
    return text;
}

MMeasurement::MMeasurement()
{
    // ExpandPlaceholder replaces %v with the rounded value, so a new measurement shows its number
    // alone.
    m_template = L"%v";
}

// ISAXReference is a virtual base, so this constructor has to initialise it itself; it starts
// fresh and takes nothing from the other object.
MMeasurement::MMeasurement(const MMeasurement& other)
    : ISAXReference(), MAnnotation(other), useX(other.useX), useY(other.useY), useZ(other.useZ),
      drawFeatures(other.drawFeatures), overruled(other.overruled), overruledValue(other.overruledValue),
      toleranceType(other.toleranceType), upperTolerance(other.upperTolerance), lowerTolerance(other.lowerTolerance),
      labelHidden(other.labelHidden), m_roundOff(other.m_roundOff), m_precision(other.m_precision),
      m_tolerancePrecision(other.m_tolerancePrecision)
{
    m_template = other.GetLabelTemplate();
}

void MMeasurement::Assign(const MAnnotation& other, StubCopy stubs)
{
    MAnnotation::Assign(other, stubs);
    const auto* source = dynamic_cast<const MMeasurement*>(&other);
    // Another kind of annotation is accepted, but then just the part that MAnnotation::Assign
    // handles is taken over.
    if (!source || source == this)
        return;
    useX = source->useX;
    useY = source->useY;
    useZ = source->useZ;
    m_roundOff = source->m_roundOff;
    m_precision = source->m_precision;
    overruled = source->overruled;
    toleranceType = source->toleranceType;
    upperTolerance = source->upperTolerance;
    lowerTolerance = source->lowerTolerance;
    m_tolerancePrecision = source->m_tolerancePrecision;
    labelHidden = source->labelHidden;
}

void MMeasurement::SetRoundOff(int32_t value)
{
    // Bounds the power of ten that FormatValue forms. Values read from XML pass through here as
    // well, so m_roundOff stays within the limits whatever the element holds.
    m_roundOff = MeasurementClamp(value, kMinRoundOff, kMaxRoundOff);
}

void MMeasurement::SetPrecision(int32_t value)
{
    m_precision = MeasurementClamp(value, 0, kMaxPrecision);
}

void MMeasurement::SetTolerancePrecision(int32_t value)
{
    m_tolerancePrecision = MeasurementClamp(value, 0, kMaxPrecision);
}

std::wstring MMeasurement::FormatValue(double x) const
{
    // The scale stays single precision as the label always rounded with it; the rounding
    // itself runs in double, so large values do not overflow an integer.
    const float f = std::pow(10.0f, float(m_roundOff));
    double y = x * double(f);
    // Adding half away from zero and then truncating rounds halves away from zero on both sides.
    // With a round-off of 2, 2.346 becomes 234.6, 235.1, 235 and prints as 2.35; -2.346 gives
    // -2.35. The precision then sets the decimals printed, independent of the round-off.
    y = y >= 0 ? y + 0.5 : y - 0.5;
    const double n = std::trunc(y);
    return FormatLabelNumber(n / double(f), m_precision);
}

std::wstring MMeasurement::WithLengthUnit(const std::wstring& text) const
{
    // A %t in the template stands for the typed text, which gets no unit while the value is
    // overruled. An empty text stays empty rather than becoming a bare unit.
    if (text.empty() || (overruled && GetLabelTemplate().find(L"%t") != std::wstring::npos))
        return text;
    const std::wstring unit = MUserUnit::GetInstance().GetAbbreviation();
    return unit.empty() ? text : text + L" " + unit;
}

// The base class gets the first try, so a placeholder it handles cannot be redefined here. Here p
// is the index of the percent sign; on success the two characters are replaced in place, and on
// false the text is untouched.
bool MMeasurement::ExpandPlaceholder(std::wstring& text, size_t p) const
{
    if (MAnnotation::ExpandPlaceholder(text, p))
        return true;
    // A percent sign at the very end has no letter after it.
    if (p + 1 >= text.size())
        return false;
    std::wstring value;
    switch (text[p + 1]) {
    case L'v':
        value = FormatValue(GetValue());
        break;
    case L'o':
        value = FormatValue(overruledValue);
        break;
    case L't':
        value = overruledText;
        break;
    case L'r':
        // Without parameters the factor is 1, so a real value of 50 prints as 50.00 with the
        // default round-off and precision.
        value = FormatValue(double(m_parameters ? m_parameters->GetUnitFactor() : 1.0f) * double(m_realLife));
        break;
    default:
        return false;
    }
    text.replace(p, 2, value);
    return true;
}

// An empty result means there is no such text, and the measuring and drawing methods skip it. The
// tolerance is printed with its own precision and does not go through the value's round-off. For a
// value of 10 with an upper tolerance of 0.2, Limits gives 10.20.
std::wstring MMeasurement::GetUpperToleranceText() const
{
    switch (toleranceType) {
    case ToleranceType::Symmetric:
        return L"\u00B1 " + FormatLabelNumber(upperTolerance, m_tolerancePrecision);
    case ToleranceType::Bilateral:
        return L"+ " + FormatLabelNumber(upperTolerance, m_tolerancePrecision);
    case ToleranceType::Limits:
        return FormatLabelNumber(GetValue() + upperTolerance, m_tolerancePrecision);
    default:
        return {};
    }
}

// Symmetric has one text for both directions, which GetUpperToleranceText returns, so this one is
// empty then. For a value of 10 and a lower tolerance of 0.1, Limits gives 9.90; the stored lower
// tolerance is a positive distance downwards.
std::wstring MMeasurement::GetLowerToleranceText() const
{
    switch (toleranceType) {
    case ToleranceType::Bilateral:
        return L"- " + FormatLabelNumber(lowerTolerance, m_tolerancePrecision);
    case ToleranceType::Limits:
        return FormatLabelNumber(GetValue() - lowerTolerance, m_tolerancePrecision);
    default:
        return {};
    }
}

int32_t MMeasurement::AcceptStub(IMeasurementStub* stub)
{
    // With handle 0, 1 or 4 current, the stub replaces the one at that handle; the three-point
    // angle uses 4 for its corner. With no handle current, the stub goes wherever the kind has
    // room for it. Other handles ignore the stub.
    if (m_handle == 0 || m_handle == 1 || m_handle == 4) {
        const int32_t result = SetStubAtHandle(stub);
        if (overruled)
            return result;
        // While the value is not overruled, the overruled value follows the measured one, so
        // switching the override on later starts from the current measurement.
        overruledValue = GetValue();
        return 0;
    }
    if (m_handle == kNoHandle) {
        SetStubAnywhere(stub);
        return m_handle;
    }
    return m_handle;
}

MPoint MMeasurement::GetComponentPoint(const ICoordinateSystem* target) const
{
    const MPoint a = GetPointFrom(), b = GetPointTo();
    MPoint p;
    if (useX && useY && useZ)
        p = b;
    else if (useX && !useY && useZ)
        p = {b.x, a.y, b.z};
    else if (!useX && useY && useZ)
        p = {a.x, b.y, b.z};
    else if (!useX && !useY && useZ)
        p = {b.x, a.y, b.z};
    else if (useX || useY)
        p = {b.x, b.y, a.z};
    else
        p = {};
    return Express(p, target);
}

const RPCoordinateSystem* MMeasurement::LabelSystem() const
{
    // The cast gives null both for no override and for an override of another type, and then the
    // annotation's own system is used, which may itself be null.
    const ICoordinateSystem* override = m_parameters ? m_parameters->GetCoordinateSystemOverride() : nullptr;
    if (const auto* system = dynamic_cast<const RPCoordinateSystem*>(override))
        return system;
    return m_system;
}

bool MMeasurement::LabelLogFont(LOGFONTW& font, const RPCoordinateSystem* view, bool scaled) const
{
    const MFontMillimeters& own = LabelFont();
    font = own.GetLogFont();
    if (!scaled)
        return true;
    const double pixel = GetPixelSize(view, LabelSystem(), false);
    // The pixel size is the length one pixel covers, so the division gives the size the view
    // shows. A size of 6 at 0.5 per pixel gives 12 points, 120 tenths and a height of 16. A pixel
    // size of zero or less gives no height.
    const double points = pixel > 0.0 ? std::trunc(double(own.GetSize()) / pixel) : 0.0;
    const double tenths = std::fmin(points, 1e5) * 10.0;
    // Tenths of a point at 96 pixels per inch.
    font.lfHeight = -LONG(std::trunc(tenths * 96.0 / 720.0));
    // GDI reads a height of 0 as a request for its default size, so text too small to show has to
    // be reported to the caller instead of drawn.
    return font.lfHeight != 0;
}

// GetTextExtentPoint32W does not break lines, so the text is split at line feeds and the pieces
// are measured one by one.
SIZE MMeasurement::MeasureTextBlock(const std::wstring& text, HDC dc)
{
    SIZE total{0, 0};
    if (text.empty())
        return total;
    if (text.find(L'\n') == std::wstring::npos) {
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &total);
        return total;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        SIZE piece{0, 0};
        // An empty line keeps its height by measuring a space, but adds no width.
        if (end > start)
            GetTextExtentPoint32W(dc, text.c_str() + start, int(end - start), &piece);
        else
            GetTextExtentPoint32W(dc, L" ", 1, &piece), piece.cx = 0;
        total.cx = std::max(total.cx, piece.cx);
        total.cy += piece.cy;
        // Steps over the line feed. A line feed at the very end therefore adds no further line:
        // "a" followed by one still counts as one line.
        start = end + 1;
    }
    return total;
}

// Works on a memory context, so labels can be placed and hit-tested without a drawing in progress.
// When the font or the context cannot be had, the sizes stay zero. The part sizes come back with
// the paddings the drawing methods expect.
LabelSize MMeasurement::MeasureLabel(const RPCoordinateSystem* view) const
{
    LabelSize size;
    const bool scaled = m_parameters && m_parameters->IsTextScaledWithView();
    const bool aligned = m_parameters && m_parameters->IsTextAligned();
    LOGFONTW lf{};
    // The view counts for the pixel size just when the label lies along the line; a boxed label is
    // measured without it.
    if (!LabelLogFont(lf, aligned ? view : nullptr, scaled))
        return size;
    const HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return size;
    {
        // The inner block ends the selection before DeleteDC destroys the context it refers to.
        ScopedGdiSelection font(dc, CreateFontIndirectW(&lf));
        size.value = MeasureTextBlock(GetLabelText(), dc);
        const std::wstring upper = GetUpperToleranceText(), lower = GetLowerToleranceText();
        if (!upper.empty())
            GetTextExtentPoint32W(dc, upper.c_str(), int(upper.size()), &size.upper);
        if (!lower.empty())
            GetTextExtentPoint32W(dc, lower.c_str(), int(lower.size()), &size.lower);
    }
    DeleteDC(dc);
    SIZE &v = size.value, &u = size.upper, &l = size.lower;
    switch (toleranceType) {
    case ToleranceType::No:
        size.width = v.cx + 10;
        size.height = v.cy + 6;
        break;
    // With a value of 40 by 16 and a tolerance of 20 by 16, the parts become 50 by 22 and 25 by 22
    // and the label 75 by 22.
    case ToleranceType::Symmetric:
        v.cx += 10, v.cy += 6, u.cx += 5, u.cy += 6;
        size.width = v.cx + u.cx;
        size.height = std::max(v.cy, u.cy);
        break;
    case ToleranceType::Bilateral:
        // The tolerances are stacked beside the value. A value of 40 by 16, an upper text of 20 by
        // 16 and a lower one of 18 by 16 give a label 75 wide and 22 + 19 = 41 high.
        v.cx += 10, v.cy += 6, u.cx += 5, u.cy += 3, l.cx += 5, l.cy += 6;
        size.width = v.cx + std::max(u.cx, l.cx);
        size.height = std::max(v.cy, l.cy) + u.cy;
        break;
    case ToleranceType::Limits:
        // The value has been measured but takes no room, as the two limits are shown in its place.
        size.width = std::max(u.cx, l.cx) + 10;
        u.cy += 3, l.cy += 6;
        size.height = u.cy + l.cy;
        break;
    }
    return size;
}

// This version takes both points as view pixels already and centres the label between them,
// unrotated. An override must also return the centre in view pixels, the angle in whole degrees
// and the size from MeasureLabel.
void MMeasurement::PlaceLabel(MPoint& centre, int32_t& angle, int32_t& width, int32_t& height, const MPoint& p1,
                              const MPoint& p2, const RPCoordinateSystem& view) const
{
    centre = (p1 + p2) * 0.5;
    angle = 0;
    const LabelSize size = MeasureLabel(&view);
    width = size.width;
    height = size.height;
}

int32_t MMeasurement::DrawLabelDC(HDC dc, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view)
{
    // The layout methods below use m_parameters without testing it, so this check has to come
    // before them. The return value is 0 when nothing is drawn.
    if (labelHidden || !m_parameters)
        return 0;
    return m_parameters->IsTextAligned() ? DrawRotatedLabelDC(dc, p1, p2, view) : DrawBoxedLabelDC(dc, p1, p2, view);
}

int32_t MMeasurement::DrawRotatedLabelDC(HDC dc, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view)
{
    MPoint c;
    int32_t a = 0, w = 0, h = 0;
    PlaceLabel(c, a, w, h, p1, p2, view);
    const LabelSize size = MeasureLabel(&view);
    LOGFONTW lf{};
    if (!LabelLogFont(lf, &view, m_parameters->IsTextScaledWithView()))
        return 0;
    // GDI counts tenths of a degree anticlockwise, while the angle here runs clockwise on the
    // screen because y points down: 30 degrees becomes -300.
    lf.lfEscapement = lf.lfOrientation = -10 * a;
    const std::wstring value = GetLabelText(), upper = GetUpperToleranceText(), lower = GetLowerToleranceText();
    MeasurementTextState state(dc, lf, AnnotationColorref(m_parameters->GetTextColour()), TA_BOTTOM | TA_CENTER);
    // The order must match the text numbers in the anchors: value, upper, lower.
    const std::wstring* texts[3] = {&value, &upper, &lower};
    for (const MeasurementAnchor& anchor : MeasurementRotatedAnchors(toleranceType, size, c, a))
        MeasurementTextOut(dc, anchor.at.x, anchor.at.y, *texts[anchor.text]);
    return 1;
}

int32_t MMeasurement::DrawBoxedLabelDC(HDC dc, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view)
{
    MPoint c;
    int32_t a = 0, w = 0, h = 0;
    PlaceLabel(c, a, w, h, p1, p2, view);
    const LabelSize size = MeasureLabel(&view);
    // Halves are cut to whole pixels, so a label 75 wide gets a half-width of 37 and a box 74 wide
    // around the centre.
    const LONG hw = LONG(w * 0.5), hh = LONG(h * 0.5), cx = MeasurementPixel(c.x), cy = MeasurementPixel(c.y);
    LONG left = cx - hw, top = cy - hh;
    const LONG right = cx + hw, bottom = cy + hh;
    {
        ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, 0, AnnotationColorref(m_parameters->GetFrameColour())));
        ScopedGdiSelection brush(dc, CreateSolidBrush(AnnotationColorref(m_parameters->GetFillColour())));
        Rectangle(dc, left, top, right, bottom);
    }
    LOGFONTW lf = LabelFont().GetLogFont();
    MeasurementTextState state(dc, lf, AnnotationColorref(m_parameters->GetTextColour()), TA_LEFT | TA_TOP);
    const std::wstring value = GetLabelText(), upper = GetUpperToleranceText(), lower = GetLowerToleranceText();
    const bool lines = BuildLabelText().find(L'\n') != std::wstring::npos;
    // GDI honours DT_VCENTER for a single line of text; several lines are centred horizontally and
    // run down from the top.
    const UINT format = lines ? DT_CENTER : DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    const LONG wv = size.value.cx, wu = size.upper.cx, hv = size.value.cy, hl = size.lower.cy;
    switch (toleranceType) {
    case ToleranceType::No:
        // Keeps the first of several lines off the frame, as vertical centring does not apply to
        // them.
        if (lines)
            top += 2;
        MeasurementDrawTextIn(dc, value, left, top, right, bottom, format);
        break;
    case ToleranceType::Symmetric:
        MeasurementDrawTextIn(dc, value, left, top, left + wv, bottom, format);
        MeasurementDrawTextIn(dc, upper, left + wv, top, left + wv + wu, bottom, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        break;
    case ToleranceType::Bilateral:
        // Value and lower tolerance share the bottom row, hv high; the upper tolerance gets the
        // strip left above that row, beside the value's column.
        MeasurementDrawTextIn(dc, value, left, bottom - hv, left + wv, bottom, format);
        MeasurementDrawTextIn(dc, lower, left + wv, bottom - hv, right, bottom, DT_VCENTER | DT_SINGLELINE);
        MeasurementDrawTextIn(dc, upper, left + wv, top, right, bottom - hv, DT_BOTTOM | DT_SINGLELINE);
        break;
    case ToleranceType::Limits:
        MeasurementDrawTextIn(dc, lower, left, bottom - hl, right, bottom, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        MeasurementDrawTextIn(dc, upper, left, top, right, bottom - hl, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
        break;
    }
    return 1;
}

void MMeasurement::DrawLabel2D(IVRender2D& r, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view)
{
    if (labelHidden || !m_parameters)
        return;
    if (m_parameters->IsTextAligned())
        DrawRotatedLabel2D(r, p1, p2, view);
    else
        DrawBoxedLabel2D(r, p1, p2, m_parameters->IsLabelBoxed(), view);
}

void MMeasurement::DrawRotatedLabel2D(IVRender2D& r, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view)
{
    MPoint c;
    int32_t a = 0, w = 0, h = 0;
    PlaceLabel(c, a, w, h, p1, p2, view);
    const LabelSize size = MeasureLabel(&view);
    LOGFONTW lf{};
    if (!LabelLogFont(lf, &view, m_parameters->IsTextScaledWithView()))
        return;
    lf.lfEscapement = lf.lfOrientation = -10 * a;
    // The attributes are copied and written back at the end, so the caller's pen, brush and font
    // settings survive. The early return above comes before the first change and needs no
    // restoring.
    const IVRender2D::DrawAttributes kept = r.GetAttributes();
    float colour[4];
    AnnotationRenderColour(m_parameters->GetTextColour(), colour);
    r.SetTextColor(colour[0], colour[1], colour[2], colour[3]);
    r.SetFont(&lf);
    r.SetTextAlign(1, 1);
    const std::wstring value = GetLabelText(), upper = GetUpperToleranceText(), lower = GetLowerToleranceText();
    const std::wstring* texts[3] = {&value, &upper, &lower};
    for (const MeasurementAnchor& anchor : MeasurementRotatedAnchors(toleranceType, size, c, a))
        if (!texts[anchor.text]->empty())
            r.DrawText(texts[anchor.text]->c_str(), MeasurementPixel(anchor.at.x), MeasurementPixel(anchor.at.y));
    r.GetAttributes() = kept;
}

void MMeasurement::DrawBoxedLabel2D(IVRender2D& r, const MPoint& p1, const MPoint& p2, bool box,
                                    const RPCoordinateSystem& view)
{
    const IVRender2D::DrawAttributes kept = r.GetAttributes();
    MPoint c;
    int32_t a = 0, w = 0, h = 0;
    PlaceLabel(c, a, w, h, p1, p2, view);
    const LabelSize size = MeasureLabel(&view);
    const int hw = int(w * 0.5), hh = int(h * 0.5), cx = int(MeasurementPixel(c.x)), cy = int(MeasurementPixel(c.y));
    const int left = cx - hw, top = cy - hh, right = cx + hw, bottom = cy + hh;
    float colour[4];
    if (box) {
        AnnotationRenderColour(m_parameters->GetFrameColour(), colour);
        r.SetPenColor(colour[0], colour[1], colour[2], colour[3]);
        r.SetPenWidth(0);
        r.EnablePen(true);
        AnnotationRenderColour(m_parameters->GetFillColour(), colour);
        r.SetBrushColor(colour[0], colour[1], colour[2], colour[3]);
        r.EnableBrush(true);
        r.Rectangle(left, top, right, bottom);
    }
    // This colour must be the last one loaded into the array: the outline case below reads it
    // again to return from black to the text colour.
    AnnotationRenderColour(m_parameters->GetTextColour(), colour);
    r.SetTextColor(colour[0], colour[1], colour[2], colour[3]);
    const LOGFONTW lf = LabelFont().GetLogFont();
    r.SetFont(&lf);
    r.SetTextAlign(1, 0);
    const std::wstring value = GetLabelText(), upper = GetUpperToleranceText(), lower = GetLowerToleranceText();
    const int wv = size.value.cx, hv = size.value.cy, hl = size.lower.cy;
    auto text = [&r](const std::wstring& t, int x, int y) {
        if (!t.empty())
            r.DrawText(t.c_str(), x, y);
    };
    switch (toleranceType) {
    case ToleranceType::No: {
        int th = 0, tw = 0;
        r.GetTextExtent(value.c_str(), tw, th);
        // The y passed on is the top of the text: a height of 17 gives cy - 8. A height that is
        // not positive leaves the text starting at the centre.
        const int y = cy - (th > 0 ? th : 0) / 2;
        if (!box) {
            // A dark outline keeps the text readable over the model.
            r.SetTextColor(0, 0, 0, 1);
            static const int offsets[6][2] = {{0, 1}, {1, 0}, {1, 1}, {0, -1}, {-1, 0}, {-1, -1}};
            // The copies, shifted by one pixel, go down first so that the text itself covers them
            // in the middle.
            for (const auto& o : offsets)
                text(value, cx + o[0], y + o[1]);
            r.SetTextColor(colour[0], colour[1], colour[2], colour[3]);
        }
        text(value, cx, y);
        break;
    }
    case ToleranceType::Symmetric:
        text(value, left + wv / 2, top + 3);
        // The tolerance texts are placed by the left edge of their column, whereas the value was
        // placed by its centre.
        r.SetTextAlign(0, 0);
        text(upper, left + wv, top + 3);
        break;
    case ToleranceType::Bilateral:
        text(value, left + wv / 2, bottom - hv + 3);
        r.SetTextAlign(0, 0);
        text(lower, left + wv, bottom - hv + 3);
        text(upper, left + wv, top + 3);
        break;
    case ToleranceType::Limits:
        text(upper, cx, top + 3);
        text(lower, cx, bottom - hl + 3);
        break;
    }
    r.GetAttributes() = kept;
}

void MMeasurement::DrawComponentLineDC(HDC dc, const MPoint& from, const MPoint& to, const RPCoordinateSystem&)
{
    if (!m_parameters || from == to)
        return;
    ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, 0, AnnotationColorref(m_parameters->GetExtensionColour())));
    MoveToEx(dc, MeasurementPixel(from.x), MeasurementPixel(from.y), nullptr);
    LineTo(dc, MeasurementPixel(to.x), MeasurementPixel(to.y));
}

// The pen settings stay changed afterwards; a caller that needs the old ones has to save and
// restore them, as the label methods do.
void MMeasurement::DrawComponentLine2D(IVRender2D& r, const MPoint& from, const MPoint& to, const RPCoordinateSystem&)
{
    if (!m_parameters || from == to)
        return;
    float colour[4];
    AnnotationRenderColour(m_parameters->GetExtensionColour(), colour);
    r.SetPenColor(colour[0], colour[1], colour[2], colour[3]);
    r.SetPenWidth(0);
    r.EnablePen(true);
    r.Line(MeasurementPixel(from.x), MeasurementPixel(from.y), MeasurementPixel(to.x), MeasurementPixel(to.y));
}

// ---- persistence (the C locale: numbers go through the writer's own formatting)

bool MMeasurement::WriteMeasurementElements(MSAXWriter& writer) const
{
    std::wstring axes;
    if (useX)
        axes += L'X';
    if (useY)
        axes += L'Y';
    if (useZ)
        axes += L'Z';
    if (!axes.empty())
        writer.WriteValue(L"MeasurementXYZ", axes);
    auto integer = [&writer](const wchar_t* tag, int32_t v) { writer.WriteValue(tag, std::to_wstring(v)); };
    integer(L"RoundOff", m_roundOff);
    integer(L"Precision", m_precision);
    writer.WriteValue(L"Overruled", overruled);
    writer.WriteValue(L"OverruledValue", overruledValue, 17, false);
    writer.WriteValue(L"OverruledText", overruledText);
    integer(L"RealLifeValue", m_realLife);
    // The mask keeps the index within the four names whatever integer the enum holds.
    writer.WriteValue(L"ToleranceType", std::wstring(kMeasurementToleranceNames[int32_t(toleranceType) & 3]));
    writer.WriteValue(L"ToleranceLimitUpper", upperTolerance, 17, false);
    writer.WriteValue(L"ToleranceLimitLower", lowerTolerance, 17, false);
    integer(L"TolerancePrecision", m_tolerancePrecision);
    return true;
}

// True means that the name was known and its value was read. False covers both an unknown name and
// a failed read, so callers can offer the element to the next reader in their chain.
bool MMeasurement::ReadMeasurementElement(const std::wstring& name, MSAXReader& reader)
{
    if (name == L"MeasurementXYZ") {
        std::wstring text;
        if (!reader.ReadValue(text))
            return false;
        // Order and case do not matter, and an axis that is not named is switched off: "xz" sets X
        // and Z and clears Y.
        useX = text.find_first_of(L"Xx") != std::wstring::npos;
        useY = text.find_first_of(L"Yy") != std::wstring::npos;
        useZ = text.find_first_of(L"Zz") != std::wstring::npos;
        return true;
    }
    struct Clamped {
        const wchar_t* name;
        void (MMeasurement::*set)(int32_t);
    };
    // These go through the setters so that stored values are clamped too: a precision of 20 is
    // taken as 9.
    static const Clamped clamped[] = {{L"RoundOff", &MMeasurement::SetRoundOff},
                                      {L"Precision", &MMeasurement::SetPrecision},
                                      {L"TolerancePrecision", &MMeasurement::SetTolerancePrecision}};
    for (const Clamped& c : clamped)
        if (name == c.name) {
            int v = 0;
            if (!reader.ReadValue(v))
                return false;
            (this->*c.set)(v);
            return true;
        }
    if (name == L"Overruled")
        return reader.ReadValue(overruled);
    if (name == L"OverruledValue")
        return reader.ReadValue(overruledValue);
    if (name == L"ToleranceLimitUpper")
        return reader.ReadValue(upperTolerance);
    if (name == L"ToleranceLimitLower")
        return reader.ReadValue(lowerTolerance);
    if (name == L"OverruledText")
        return reader.ReadValue(overruledText);
    if (name == L"RealLifeValue") {
        int v = 0;
        if (!reader.ReadValue(v))
            return false;
        m_realLife = v;
        return true;
    }
    if (name == L"ToleranceType") {
        std::wstring text;
        if (!reader.ReadValue(text))
            return false;
        // The comparison is exact, and an unknown word returns false with the tolerance type
        // unchanged.
        for (int32_t i = 0; i < 4; ++i)
            if (text == kMeasurementToleranceNames[i]) {
                toleranceType = ToleranceType(i);
                return true;
            }
        return false;
    }
    return false;
}

} // namespace Measure
