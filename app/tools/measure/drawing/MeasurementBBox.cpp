/*
 * Turns the integer box of a measured feature into either a wire frame or one dimension line with
 * a label, depending on the current axis. GetBox is the gate: value and drawing both go through
 * it, and a missing or empty box yields 0 and no lines. DrawDC projects the corners into the view
 * and stores the dimension line of the current axis in m_lines; the handle and hit-test methods
 * read that array, so they answer for the last draw of each axis. The per-axis templates and
 * real-life values are saved and loaded under the names in the two tables below.
 */
#include "measure/drawing/MeasurementBBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "measure/drawing/DrawingVectors.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/parameters/ParameterSets.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "xmlpersist/MSAXWriter.h"

namespace Measure {

namespace {

// Per corner (bit 2 the maximum X, bit 1 Y, bit 0 Z): the corner and its neighbours along X,
// Y and Z. The first four rows and the last four each hold all twelve edges.
constexpr int kBoxEdges[8][4] = {{0, 4, 2, 1}, {3, 7, 1, 2}, {5, 1, 7, 4}, {6, 2, 4, 7},
                                 {1, 5, 3, 0}, {2, 6, 0, 3}, {4, 0, 6, 5}, {7, 3, 5, 6}};
constexpr const wchar_t* kRealNames[3] = {L"BoundingBoxRealX", L"BoundingBoxRealY", L"BoundingBoxRealZ"};
constexpr const wchar_t* kFormatNames[3] = {L"FormatStringX", L"FormatStringY", L"FormatStringZ"};

// Finds the row by its first column, because the rows are grouped by edge coverage and not by
// corner number: corner 3 sits in row 1 and corner 4 in row 6.
int BoxRowOf(int corner)
{
    for (int row = 0; row < 8; ++row)
        if (kBoxEdges[row][0] == corner)
            return row;
    return 0;
}

} // namespace

MMeasurementBBox::MMeasurementBBox(IMeasurementFeature* box, IParametersAnnotation* parameters)
{
    SetBoxFeature(box);
    m_parameters = parameters;
    // An axis without a template of its own shows its value.
    m_template = L"%v";
}

// The current axis and the stored dimension lines are not taken over, so a copy starts on axis 0
// with zeroed lines until it is drawn.
MMeasurementBBox::MMeasurementBBox(const MMeasurementBBox& other) : ISAXReference(), MMeasurement(other)
{
    // A copy measures the very box feature: the box follows its part through that feature.
    m_stubFrom = other.m_stubFrom;
    m_realLife = other.m_realLife;
    m_templates = other.m_templates;
}

void MMeasurementBBox::Assign(const MAnnotation& other, StubCopy stubs)
{
    MMeasurement::Assign(other, stubs);
    // The base part has been assigned by now; a source of another kind leaves the per-axis data as
    // it was. The target also keeps its own current axis.
    if (const auto* box = dynamic_cast<const MMeasurementBBox*>(&other); box && box != this) {
        m_realLife = box->m_realLife;
        m_templates = box->m_templates;
    }
}

IMeasurementFeature* MMeasurementBBox::GetBoxFeature() const
{
    return dynamic_cast<IMeasurementFeature*>(m_stubFrom);
}

void MMeasurementBBox::SetBoxFeature(IMeasurementFeature* box)
{
    // A feature that is not also a stub is stored as null, after which GetBox reports false.
    m_stubFrom = dynamic_cast<IMeasurementStub*>(box);
}

bool MMeasurementBBox::GetBox(std::array<int32_t, 6>& out) const
{
    const auto* feature = dynamic_cast<const IMeasurementBBox*>(m_stubFrom);
    if (!feature)
        return false;
    // The order is minimum then maximum for X, Y and Z. The array is already filled when an empty
    // axis makes the result false, so callers must go by the return value. Equal limits pass, so a
    // flat box still counts.
    out = feature->GetIntegerBox();
    // An empty axis measures nothing: the box is drawn whole or not at all.
    for (size_t axis = 0; axis < 3; ++axis)
        if (out[2 * axis + 1] < out[2 * axis])
            return false;
    return true;
}

double MMeasurementBBox::GetValue() const
{
    std::array<int32_t, 6> box{};
    if (m_axis == 0 || !GetBox(box))
        return 0.0;
    const int a = m_axis - 1;
    // Converting before subtracting keeps a wide box from overflowing 32 bits. With axis 1 and X
    // running from -100 to 250 this gives 350, then scaled by the unit factor.
    const double extent = std::fabs(double(box[size_t(2 * a + 1)]) - double(box[size_t(2 * a)]));
    return extent * (m_parameters ? m_parameters->GetUnitFactor() : 1.0);
}

std::wstring MMeasurementBBox::GetLabelTemplate() const
{
    const std::wstring& own = m_templates[size_t(m_axis)];
    return own.empty() ? MMeasurement::GetLabelTemplate() : own;
}

void MMeasurementBBox::SetLabelTemplate(const std::wstring& text)
{
    m_templates[size_t(m_axis)] = text;
}

void MMeasurementBBox::DrawDC(HDC dc, const RPCoordinateSystem& view, bool handles)
{
    std::array<int32_t, 6> box{};
    if (!m_parameters || !GetBox(box))
        return;
    POINT corners[8];
    int nearest = 0;
    double nearestDepth = std::numeric_limits<double>::infinity();
    for (int c = 0; c < 8; ++c) {
        // The bits of the corner number pick the limits: corner 5 (binary 101) takes maximum X,
        // minimum Y and maximum Z, that is box[1], box[2] and box[5].
        MPoint p(box[(c & 4) ? 1 : 0], box[(c & 2) ? 3 : 2], box[(c & 1) ? 5 : 4]);
        view.TransformPoint(p, p, m_system);
        corners[c] = POINT{drawing::Pixel(p.x), drawing::Pixel(p.y)};
        // A smaller view z counts as nearer to the viewer. The strict comparison keeps the lower
        // corner number on a tie.
        if (p.z < nearestDepth) {
            nearestDepth = p.z;
            nearest = c;
        }
    }
    if (m_axis == 0) {
        const MColor line = m_parameters->GetLineColour();
        const MColor faint(line.red * 0.25f, line.green * 0.25f, line.blue * 0.25f, line.alpha);
        // Taking the half of the table that contains the nearest corner draws each edge once and
        // makes the three edges at that corner start from its own row, where they get the thin,
        // faint pen. For corner 4 (row 6) that is rows 4 to 7.
        const int first = BoxRowOf(nearest) < 4 ? 0 : 4;
        for (int row = first; row < first + 4; ++row) {
            const bool closest = kBoxEdges[row][0] == nearest;
            ScopedGdiSelection pen(dc,
                                   CreatePen(PS_SOLID, closest ? 1 : 2, AnnotationColorref(closest ? faint : line)));
            const POINT from = corners[kBoxEdges[row][0]];
            for (int along = 1; along <= 3; ++along) {
                MoveToEx(dc, from.x, from.y, nullptr);
                LineTo(dc, corners[kBoxEdges[row][along]].x, corners[kBoxEdges[row][along]].y);
            }
        }
    } else {
        // Subtracting from 7 flips all three bits, which gives the diagonally opposite corner: 5
        // becomes 2. Column m_axis of its row is the neighbour along that axis, so for corner 2
        // and X the edge runs to corner 6.
        const int opposite = 7 - nearest;
        const POINT a = corners[opposite], b = corners[kBoxEdges[BoxRowOf(opposite)][m_axis]];
        auto& line = m_lines[size_t(m_axis - 1)];
        line[0] = MPoint(a.x, a.y, 0);
        line[1] = MPoint(b.x, b.y, 0);
        DrawLabelDC(dc, line[0], line[1], view);
    }
    if (handles)
        DrawHandlesDC(dc, view);
}

void MMeasurementBBox::DrawHandlesDC(HDC dc, const RPCoordinateSystem&)
{
    MPoint at;
    if (!m_parameters || m_axis == 0)
        return;
    // Uses the line stored by the last draw of this axis, so DrawDC calls this after it has
    // refreshed m_lines.
    const auto& line = m_lines[size_t(m_axis - 1)];
    at = (line[0] + line[1]) * 0.5;
    const int32_t r = m_parameters->GetHandleRadius();
    const COLORREF colour = AnnotationColorref(m_parameters->GetHandleColour());
    ScopedGdiSelection pen(dc, CreatePen(PS_SOLID, 1, colour));
    ScopedGdiSelection brush(dc, CreateSolidBrush(colour));
    Ellipse(dc, drawing::Pixel(at.x) - r, drawing::Pixel(at.y) - r, drawing::Pixel(at.x) + r, drawing::Pixel(at.y) + r);
}

bool MMeasurementBBox::GetLabelHandlePosition(MPoint& out, const ICoordinateSystem*) const
{
    if (m_axis == 0)
        return false;
    const auto& line = m_lines[size_t(m_axis - 1)];
    out = (line[0] + line[1]) * 0.5;
    return true;
}

void MMeasurementBBox::PlaceLabel(MPoint& centre, int32_t& angle, int32_t& width, int32_t& height, const MPoint& p1,
                                  const MPoint& p2, const RPCoordinateSystem& view) const
{
    const LabelSize size = MeasureLabel(&view);
    width = size.width;
    height = size.height;
    centre = (p1 + p2) * 0.5;
    centre.z = 0.0;
    const double dx = std::round(p2.x - p1.x), dy = std::round(p2.y - p1.y);
    // The arc tangent gives the same slope whichever end comes first. A step of 4 across and 3
    // down yields 36 (36.87 truncated); a horizontal step that rounds to 0 would divide by zero
    // and gets 270 instead.
    angle = dx != 0.0 ? int32_t(std::trunc(std::atan(dy / dx) * 180.0 / M_PI)) : 270;
}

bool MMeasurementBBox::HitTestLabel(const MPoint& point, const RPCoordinateSystem& view, int32_t) const
{
    // The template and the value depend on m_axis, so it is switched for each label tried. A hit
    // leaves it on the axis found; a miss puts the former axis back.
    const int32_t kept = m_axis;
    for (int32_t axis = 1; axis <= 3; ++axis) {
        // The label of that axis, laid out as it was drawn.
        m_axis = axis;
        MPoint c;
        int32_t angle = 0, w = 0, h = 0;
        const auto& line = m_lines[size_t(axis - 1)];
        PlaceLabel(c, angle, w, h, line[0], line[1], view);
        // The test rectangle is upright and includes its left and top edges but not the right and
        // bottom ones. A width of 31 around x = 100 covers 85 up to, but not including, 116.
        const double left = std::trunc(c.x - w / 2), top = std::trunc(c.y - h / 2);
        if (point.x >= left && point.x < left + w && point.y >= top && point.y < top + h)
            return true;
    }
    m_axis = kept;
    return false;
}

bool MMeasurementBBox::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (ReadAnnotationElement(tag, reader) || ReadMeasurementElement(tag, reader))
        return true;
    for (size_t axis = 0; axis < 3; ++axis) {
        if (tag == kRealNames[axis]) {
            // Reading into a local first keeps the stored value when the element can't be read.
            // The slot is axis + 1 because slot 0 belongs to the whole box.
            int value = -1;
            if (!reader.ReadValue(value))
                return false;
            m_realLife[axis + 1] = value;
            return true;
        }
        if (tag == kFormatNames[axis])
            return reader.ReadValue(m_templates[axis + 1]);
    }
    return false;
}

void MMeasurementBBox::ResolveReferences(MSAXReader& reader)
{
    RemapStubs(reader.GetReferenceTable());
}

bool MMeasurementBBox::Write(MSAXWriter& writer) const
{
    bool ok = WriteAnnotationElements(writer);
    // The call stands before the && so that a failed element doesn't stop the following ones from
    // being written; one failure still makes the result false.
    ok = WriteMeasurementElements(writer) && ok;
    for (size_t axis = 0; axis < 3; ++axis)
        ok = writer.WriteValue(kRealNames[axis], std::to_wstring(m_realLife[axis + 1])) && ok;
    for (size_t axis = 0; axis < 3; ++axis)
        ok = writer.WriteValue(kFormatNames[axis], m_templates[axis + 1]) && ok;
    return ok;
}

} // namespace Measure
