/*
 * Keeps a list of labelled drilling points, saves and loads it as XML and draws it into a view.
 * Coordinates and sizes are stored as integers in STL units; the setters take user units, and the
 * ordering converts back to them. While loading, the list handles the outer tags and lends one
 * scratch point to the reader for each point's inner tags, copying it into the list at the end
 * tag. Drawing projects each point through the view matrix, circles first and labels after.
 */
#include "tooling/design/igespoints/IgesPointList.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "common/MUserUnit.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXError.h"

namespace IgesPoints {

namespace {

double ToUser(int32_t value)
{
    return MUserUnit::GetInstance().ConvertFromStlUnitsToUI(value);
}

int32_t FromUser(double value)
{
    return MUserUnit::GetInstance().ConvertFromUIToStlUnits(value);
}

bool ReadLong(MSAXReader& reader, int32_t& value)
{
    double read = 0;
    // The range is checked before the cast, since converting an out-of-range double to an integer
    // is undefined. On failure the value stays as it was; a fraction is cut off.
    if (!reader.ReadValue(read) || read < std::numeric_limits<int32_t>::min() ||
        read > std::numeric_limits<int32_t>::max())
        return false;
    value = int32_t(read);
    return true;
}

bool WriteInteger(MSAXWriter& writer, const wchar_t* tag, long long value)
{
    return writer.WriteValue(tag, std::to_wstring(value));
}

MMPoint3d<double> Project(const MMTransformMatrix& view, double x, double y, double z)
{
    MMPoint3d<double> out;
    view.Transform(out, MMPoint3d<double>(x, y, z), false);
    return out;
}

int RoundAway(double value)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::lround(value));
}

} // namespace

void IgesPoint::Clear()
{
    // The tolerance is not touched, so it survives the reuse of a point.
    label = 0;
    center = {0, 0, 0};
    diameter = 0;
    depth = 0;
}

void IgesPoint::SetX(double value)
{
    center[0] = FromUser(value);
}

void IgesPoint::SetY(double value)
{
    center[1] = FromUser(value);
}

void IgesPoint::SetZ(double value)
{
    center[2] = FromUser(value);
}

void IgesPoint::SetDiameter(double value)
{
    diameter = FromUser(value);
}

void IgesPoint::SetDepth(double value)
{
    depth = FromUser(value);
}

bool IgesPoint::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Label") {
        int value = 0;
        if (reader.ReadValue(value))
            label = value;
        return true;
    }
    if (tag == L"Center") {
        std::wstring text;
        reader.ReadValue(text);
        std::wistringstream in(text);
        long long x = 0, y = 0, z = 0;
        // All three numbers must parse before the centre is replaced; a partial text leaves the
        // old one.
        if (in >> x >> y >> z)
            center = {int32_t(x), int32_t(y), int32_t(z)};
        return true;
    }
    if (tag == L"Diameter")
        return ReadLong(reader, diameter), true;
    if (tag == L"Depth")
        return ReadLong(reader, depth), true;
    return false;
}

bool IgesPoint::Write(MSAXWriter& writer) const
{
    std::wstring centre;
    // Gives text such as "100 200 -50 "; the trailing space does no harm, as reading skips white
    // space.
    for (int32_t c : center)
        centre += std::to_wstring(c) + L" ";
    return writer.WriteStartTag(L"Point") && WriteInteger(writer, L"Label", label) &&
           writer.WriteValue(L"Center", centre) && WriteInteger(writer, L"Diameter", diameter) &&
           WriteInteger(writer, L"Depth", depth) && writer.WriteEndTag(L"Point");
}

bool IgesPointLess::operator()(const IgesPoint& a, const IgesPoint& b) const
{
    const double da = ToUser(a.diameter), db = ToUser(b.diameter);
    // The tolerance is in user units. With 0.01, diameters 10.000 and 10.004 tie and the depth
    // decides, while a difference of 0.02 settles the order here. Label is the last resort.
    if (!(std::fabs(da - db) < a.tolerance))
        return da < db;
    const double ha = ToUser(a.depth), hb = ToUser(b.depth);
    if (!(std::fabs(ha - hb) < a.tolerance))
        return ha < hb;
    return a.label < b.label;
}

void IgesPointsData::Reset()
{
    points.clear();
    nextLabel = 1;
}

IgesPoint& IgesPointsData::AddPoint(const std::array<int32_t, 3>& centre, int32_t diameter)
{
    IgesPoint& point = points.emplace_back();
    // Removing a point does not lower nextLabel, so its label is not handed out again in this
    // list. Loading recomputes the counter from the labels in the file.
    point.label = nextLabel++;
    point.center = centre;
    point.diameter = diameter;
    return point;
}

IgesPoint& IgesPointsData::FindByLabel(int32_t label)
{
    for (IgesPoint& point : points)
        if (point.label == label)
            return point;
    // A missing label throws here, whereas RemoveByLabel answers false.
    throw std::out_of_range("IgesPoint not found.");
}

bool IgesPointsData::RemoveByLabel(int32_t label)
{
    for (auto it = points.begin(); it != points.end(); ++it)
        if (it->label == label) {
            points.erase(it);
            return true;
        }
    return false;
}

bool IgesPointsData::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"PointList") {
        Reset();
        return true;
    }
    if (tag == L"Point") {
        // Cleared first, so a tag missing from this point reads as zero instead of the previous
        // point's value.
        m_readPoint.Clear();
        reader.PushTagHandler(&m_readPoint);
        return true;
    }
    return false;
}

void IgesPointsData::HandleEndTag(const std::wstring& tag)
{
    if (tag != L"Point")
        return;
    points.push_back(m_readPoint);
    // The highest label so far, so that a list saved out of order never hands out a label
    // twice.
    if (m_readPoint.label >= nextLabel && m_readPoint.label < std::numeric_limits<int32_t>::max())
        nextLabel = m_readPoint.label + 1;
}

bool IgesPointsData::Write(MSAXWriter& writer) const
{
    if (!writer.WriteStartTag(L"PointList"))
        return false;
    for (const IgesPoint& point : points)
        if (!point.Write(writer))
            return false;
    return writer.WriteEndTag(L"PointList");
}

bool IgesPointsData::SaveToFile(const std::wstring& path) const
{
    MSAXWriter writer;
    writer.SetXMLEncoding(XML_ENCODING_UTF8);
    writer.SetProjectTag(L"");
    if (!writer.OpenXMLBase64(path.c_str()))
        return false;
    const bool written = Write(writer);
    // Close comes first in the condition so that the file is closed even after a failed write.
    return writer.Close() && written;
}

bool IgesPointsData::LoadFromFile(const std::wstring& path)
{
    // Parsed into a separate list and swapped in at the end, so an exception leaves the current
    // points and counter whole.
    IgesPointsData read;
    try {
        MSAXReader reader;
        reader.Parse(path.c_str(), &read);
    } catch (...) {
        return false;
    }
    points.swap(read.points);
    nextLabel = read.nextLabel;
    return true;
}

int CircleSegmentCount(int32_t diameter)
{
    if (diameter <= 0)
        return 8;
    // x is the cosine of the angle t that sets the step. Diameter 2000 gives x = 0.95, t about
    // 0.318 and 8 + 4 * 2 = 16 segments; diameter 20000 gives 36. Below diameter 20 the integer
    // division yields 0, so x is 1, t is 0 and the check below avoids dividing by it.
    const double x = diameter / 2 >= 100 ? 1.0 - 100.0 / diameter : 1.0 - double(diameter / 20) / diameter;
    const double t = std::acos(x);
    if (!(t > 0))
        return 8;
    return 8 + 4 * int(M_PI / (4 * t));
}

void DrawIgesPointCircle(const IgesPoint& point, CDC& dc, const MMTransformMatrix& view)
{
    if (point.diameter <= 0)
        return;
    const HDC hdc = dc.GetSafeHdc();
    const HPEN pen = ::CreatePen(PS_SOLID, 2, RGB(220, 220, 0));
    const HGDIOBJ old = ::SelectObject(hdc, pen);
    const double cx = point.center[0], cy = point.center[1], cz = point.center[2];
    // Integer division: a diameter of 5 gives a radius of 2.
    const double r = point.diameter / 2;
    const int n = CircleSegmentCount(point.diameter);
    const MMPoint3d<double> centre = Project(view, cx, cy, cz);
    ::MoveToEx(hdc, RoundAway(centre.x), RoundAway(centre.y), nullptr);
    // The pen starts at the centre, so the first line is a radius to angle 0. Running from n down
    // to 0 takes n + 1 corners, which closes the circle.
    for (int i = n; i >= 0; --i) {
        const double angle = 2 * M_PI * i / n;
        const MMPoint3d<double> p =
            Project(view, std::trunc(cx + r * std::cos(angle)), std::trunc(cy + r * std::sin(angle)), cz);
        ::LineTo(hdc, RoundAway(p.x), RoundAway(p.y));
    }
    ::SelectObject(hdc, old);
    ::DeleteObject(pen);
}

void DrawIgesPointLabel(const IgesPoint& point, CDC& dc, const MMTransformMatrix& view)
{
    if (point.diameter <= 0)
        return;
    const HDC hdc = dc.GetSafeHdc();
    wchar_t text[16] = {};
    std::swprintf(text, 16, L"%u", unsigned(point.label));
    const int length = int(std::wcslen(text));
    SIZE extent{0, 0};
    ::GetTextExtentPoint32W(hdc, text, length, &extent);
    const MMPoint3d<double> at = Project(view, point.center[0], point.center[1], point.center[2]);
    const int px = RoundAway(at.x), py = RoundAway(at.y);
    // The 4 extra pixels leave 2 on each side of the text, which starts at px + 2.
    const int right = px + extent.cx + 4, bottom = py + extent.cy;
    if (right < 0 || px > ::GetDeviceCaps(hdc, HORZRES) || bottom < 0 || py > ::GetDeviceCaps(hdc, VERTRES))
        return;
    // With the null brush only the frame is drawn and the picture shows through; a stock object
    // needs no deletion.
    const HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
    const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    ::Rectangle(hdc, px, py, right, bottom);
    ::TextOutW(hdc, px + 2, py, text, length);
    ::SetBkMode(hdc, oldMode);
    ::SelectObject(hdc, oldBrush);
}

void DrawIgesPoints(const IgesPointsData& data, CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    CorvanCore::ViewPoint* viewPoint = context ? context->GetViewPoint() : nullptr;
    if (!data.shown || !dc || !viewPoint || data.points.empty())
        return;
    MMTransformMatrix view;
    viewPoint->GetViewMatrix(view);
    for (const IgesPoint& point : data.points)
        DrawIgesPointCircle(point, *dc, view);
    // A second pass, so that no circle is drawn over a label.
    for (const IgesPoint& point : data.points)
        DrawIgesPointLabel(point, *dc, view);
}

} // namespace IgesPoints
