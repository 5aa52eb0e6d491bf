/*
 * Keeps the geometry that measurements refer to, in world coordinates, and carries it through
 * drawing, storage, undo and operations on the picked item. The base class does the shared work,
 * such as the pen and the undo reference, and then calls the derived class for its strokes or
 * numbers. FollowOperation passes the stored values through a FeatureMotion built from one
 * operation record; the bounding box asks the picked item for a new box instead. The binary, undo
 * and plain-value forms carry no tags, so each has to be read in the order it was written, while
 * XML elements are matched by tag.
 */
#include "measure/features/MeasurementFeatures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <typeinfo>
#include <cstdint>
#include <vector>

#include "common/files/MFile.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/parameters/ParameterSets.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/UndoPersist.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/MeasureInfo.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/preferences/chapters/MeasurementChapter.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/MStreamText.h"

namespace Measure {

namespace {
// One counter for the whole process. It goes up by one with each call of Changed, so two different
// values from Revision mean that a change was reported between them.
std::atomic<uint64_t> linkChanges{0};
} // namespace

// Relaxed order keeps the count exact across threads but orders no other memory: a new number says
// that something changed, and does not by itself make the changed data visible to the reading
// thread.
uint64_t PickedLink::Revision() { return linkChanges.load(std::memory_order_relaxed); }

void PickedLink::Changed() { linkChanges.fetch_add(1, std::memory_order_relaxed); }

using FeaturePoint = MMPoint3d<double>;
using CorvanCore::MeasurementUpdateRecord;

namespace {

// ---- coordinates, records and texts

FeaturePoint FeatureMapped(const ICoordinateSystem* system, const FeaturePoint& p)
{
    // Features store world coordinates, so a missing system needs no mapping and the point goes
    // back as it is.
    if (!system)
        return p;
    FeaturePoint out;
    system->TransformPoint(out, p);
    return out;
}

// Toward zero into 32 bits; NaN gives 0, values beyond the range the nearest end.
int32_t FeatureTruncated(double v)
{
    // NaN is the one value that differs from itself. The range tests have to come before the cast,
    // because converting a double that does not fit into int32_t is undefined in C++. Within the
    // range 2.9 becomes 2 and -2.9 becomes -2.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}

void FeatureFillPoint(int32_t out[3], const FeaturePoint& p)
{
    out[0] = FeatureTruncated(p.x);
    out[1] = FeatureTruncated(p.y);
    out[2] = FeatureTruncated(p.z);
}

// The numbers go out in list order with no count or tag before them, so the matching ReadBinary
// has to ask for the same number of values in the same order.
void FeatureWriteDoubles(MFile& file, std::initializer_list<double> values)
{
    for (double v : values)
        file.WRITE(&v, 1);
}

void FeatureWritePoint(MFile& file, const FeaturePoint& p)
{
    FeatureWriteDoubles(file, {p.x, p.y, p.z});
}

FeaturePoint FeatureReadPoint(MFile& file)
{
    // Set to zero first, so that the point returned never holds uninitialised memory.
    double v[3] = {0, 0, 0};
    file.READ(v, 3);
    return {v[0], v[1], v[2]};
}

double FeatureReadDouble(MFile& file)
{
    double v = 0;
    file.READ(&v, 1);
    return v;
}

void FeatureSavePoint(CorvanCore::UndoStreamOut& stream, const FeaturePoint& p)
{
    const double v[3] = {p.x, p.y, p.z};
    stream.WriteDoubles(v, 3);
}

void FeatureSaveDouble(CorvanCore::UndoStreamOut& stream, double v)
{
    stream.WriteDoubles(&v, 1);
}

// Reads into a local copy and changes the point only when the stream reports success; otherwise
// the old coordinates stay.
void FeatureLoadPoint(CorvanCore::UndoStreamIn& stream, FeaturePoint& p)
{
    double v[3] = {p.x, p.y, p.z};
    if (stream.ReadDoubles(v, 3))
        p = {v[0], v[1], v[2]};
}

void FeatureLoadDouble(CorvanCore::UndoStreamIn& stream, double& v)
{
    stream.ReadDoubles(&v, 1);
}

} // namespace

// Numbers in the writer's double form (17 significant digits), a point's three one blank
// apart.
bool WritePointElement(MSAXWriter& writer, const wchar_t* tag, const MMPoint3d<double>& p)
{
    std::wstring text;
    for (int i = 0; i < 3; ++i) {
        std::wstring number = HvnSAX::FormatReal(p[i], 17, false);
        // Any blanks at the end of a number are cut before joining, which keeps the separator at
        // exactly one blank.
        while (!number.empty() && number.back() == L' ')
            number.pop_back();
        text += (i ? L" " : L"") + number;
    }
    writer.WriteStartTag(tag);
    writer.WriteValue(text);
    writer.WriteEndTag(tag);
    return true;
}

namespace {

bool FeatureWriteNumberElement(MSAXWriter& writer, const wchar_t* tag, double v)
{
    // Seventeen significant digits are enough for a double to be read back as the same value.
    return writer.WriteValue(tag, v, 17, false);
}

bool FeatureReadPointElement(MSAXReader& reader, FeaturePoint& p)
{
    // Needs no initial values, since it is used only after ReadValue has succeeded. On failure the
    // point keeps its old coordinates.
    double v[3];
    if (!reader.ReadValue(v))
        return false;
    p = {v[0], v[1], v[2]};
    return true;
}

// ---- following operations

// The placement change of an operation applied to positions and directions.
class FeatureMotion {
public:
    // For a scaling, prepares the matrix between the frame the factors act in and world
    // coordinates: the inverse of the record's transform, joined with the picked item's
    // transformation if there is an item. The inversion comes first because it concerns the
    // record's transform alone. Other codes leave m_working as constructed and do not use it. The
    // record is kept by reference and has to outlive this object.
    FeatureMotion(int32_t code, const MeasurementUpdateRecord& data, const CorvanCore::IPickable* picked)
        : m_code(code), m_data(data)
    {
        if (code == kFeatureScaled) {
            m_working = data.transform;
            m_working.Invert();
            if (picked)
                m_working.PostMultiply(picked->GetPickTransformation(), false);
        }
    }

    void Position(FeaturePoint& p) const
    {
        // The record's three values change their role with the code: they are the offset of a
        // translation but the fixed point of a scaling. A code without a case here leaves the
        // point unchanged.
        switch (m_code) {
        case kFeatureTranslated: p = p + FeaturePoint(m_data.values[0], m_data.values[1], m_data.values[2]); break;
        case kFeatureTransformed:
        case kFeatureMirrored: {
            // The input is copied because p is also the output.
            const FeaturePoint in = p;
            m_data.transform.Transform(p, in, false);
            break;
        }
        case kFeatureScaled: {
            FeaturePoint local;
            // The point is taken into the scaling frame, stretched there axis by axis about the
            // fixed point, and taken back. With a fixed value of 10 and a factor of 2, the
            // coordinate 13 becomes 10 + (13 - 10) * 2 = 16, while 10 stays 10.
            m_working.InverseTransform(local, p, false);
            for (int axis = 0; axis < 3; ++axis)
                local[axis] = m_data.values[axis] + (local[axis] - m_data.values[axis]) * m_data.factors[axis];
            m_working.Transform(p, local, false);
            break;
        }
        default: break;
        }
    }
    // Directions turn with general transforms and mirrorings only.
    void Direction(FeaturePoint& d) const
    {
        if (m_code == kFeatureTransformed || m_code == kFeatureMirrored) {
            const FeaturePoint in = d;
            m_data.transform.Transform(d, in, true);
        }
    }
    // A plane's normal under the mirroring: the plane's own image (the inverse transpose).
    void PlaneNormal(FeaturePoint& n) const
    {
        if (m_code == kFeatureTransformed) {
            Direction(n);
        } else if (m_code == kFeatureMirrored) {
            // The loop uses the upper left 3 by 3 part of the record's stored inverse, so
            // translations have no effect, and the record's matrix must carry a valid inverse. A
            // mirroring at the plane x = 0 has the inverse diagonal (-1, 1, 1), which turns the
            // normal (1, 0, 0) into (-1, 0, 0).
            const double* inv = m_data.transform.inverse;
            // Each new component needs all three old ones, so the old normal is kept while n is
            // overwritten.
            const FeaturePoint in = n;
            for (int i = 0; i < 3; ++i)
                n[i] = inv[0 * 4 + i] * in.x + inv[1 * 4 + i] * in.y + inv[2 * 4 + i] * in.z;
        }
    }
    // Radii scale only with three equal factors.
    void Radius(double& r) const
    {
        // The factors are compared exactly. Factors (2, 2, 2) turn a radius of 5 into 10; with (2,
        // 2, 1) the circle would become an ellipse, which one radius cannot describe, and 5 stays.
        if (m_code == kFeatureScaled && m_data.factors[0] == m_data.factors[1] &&
            m_data.factors[1] == m_data.factors[2])
            r *= m_data.factors[0];
    }

private:
    int32_t m_code;
    // A reference, not a copy: a motion is meant to live no longer than the FollowOperation call
    // that received the record.
    const MeasurementUpdateRecord& m_data;
    MMTransformMatrix m_working;
};

// ---- drawing

POINT FeatureScreen(const ICoordinateSystem& system, const FeaturePoint& p)
{
    FeaturePoint out;
    system.TransformPoint(out, p);
    return POINT{LONG(FeatureTruncated(out.x)), LONG(FeatureTruncated(out.y))};
}

// A cross of two 15-pixel strokes from 5 before the point to 10 after it.
void FeatureDrawCross(HDC dc, POINT at)
{
    // LineTo leaves out its end pixel, so a point at x = 100 gets the pixels 95 to 109.
    MoveToEx(dc, at.x - 5, at.y, nullptr);
    LineTo(dc, at.x + 10, at.y);
    MoveToEx(dc, at.x, at.y - 5, nullptr);
    LineTo(dc, at.x, at.y + 10);
}

void FeatureDrawSegment(HDC dc, const ICoordinateSystem& system, const FeaturePoint& a, const FeaturePoint& b)
{
    const POINT s = FeatureScreen(system, a), e = FeatureScreen(system, b);
    MoveToEx(dc, s.x, s.y, nullptr);
    LineTo(dc, e.x, e.y);
}

// The arc is cut into points in its own coordinates before the mapping, so the scale of the view
// has no influence on how finely it is cut. As the points are mapped one by one, a circle seen at
// a slant comes out as an ellipse.
void FeatureDrawArc(HDC dc, const ICoordinateSystem& system, const MMArc& arc)
{
    std::vector<FeaturePoint> points;
    arc.Tessellate(points, 1.0);
    std::vector<POINT> screen;
    screen.reserve(points.size());
    for (const FeaturePoint& p : points)
        screen.push_back(FeatureScreen(system, p));
    // A line needs two points; with fewer, nothing is drawn.
    if (screen.size() >= 2)
        Polyline(dc, screen.data(), int(screen.size()));
}

// A full circle; it starts where the arc's own construction puts a circle's start, which
// lies on the circle whatever the normal (a fixed start point would fall onto the centre
// for some normals and centres).
void FeatureDrawCircle(HDC dc, const ICoordinateSystem& system, const FeaturePoint& centre, const FeaturePoint& normal, double radius)
{
    MMArc circle;
    circle.Set(centre, normal, radius);
    FeatureDrawArc(dc, system, circle);
}

// The arc's normal made unit (a vector shorter than 2^-26 stays) and its begin and end put
// back on the circle; with no normal there is no circle and they stay.
void FeatureSettleArc(MMArc& arc)
{
    // The normal is made unit before the two projections, which work on the circle it defines.
    // Centre and radius must have their final values before this function is called.
    NormalizeVector(arc.normal);
    if (VectorLength(arc.normal) == 0.0)
        return;
    arc.ProjectOntoCircle(arc.start);
    arc.ProjectOntoCircle(arc.end);
}

// Gives the typed pointer only when both objects have exactly the same dynamic class, and null
// otherwise. A cast alone would also accept an object of a class derived from T, and the
// comparison could then depend on which of the two is asked.
template <class T>
const T* FeatureSameClass(const IMeasurementFeature& self, const IMeasurementFeature& other)
{
    return typeid(self) == typeid(other) ? dynamic_cast<const T*>(&other) : nullptr;
}

} // namespace

// ======================================================================== the base

IMeasurementFeature::IMeasurementFeature(const IMeasurementFeature& other)
    : CorvanCore::IDataItem(other), CorvanCore::IRenderable(other), pickedItem(other.pickedItem)
{
}

// The key is made from the address of the IDataItem part. With several base classes the addresses
// of the parts can differ, so the cast has to name the same part under which the tree knows the
// object. The derived part is already destroyed here, and just the address is passed on.
IMeasurementFeature::~IMeasurementFeature()
{
    UILayer::NotifyTreeObjectDestroyed(UILayer::TreeKey(static_cast<const CorvanCore::IDataItem*>(this)));
}

std::wstring IMeasurementFeature::GetDescription() const
{
    // Indexed by the value of FeatureKind, so the order has to follow that enumeration, and a new
    // kind needs its name at the same position.
    static const wchar_t* const names[] = {L"Point", L"Line", L"Plane", L"Arc", L"Cylinder", L"Sphere", L"Bounding Box"};
    const auto kind = size_t(GetKind());
    // The conversion to size_t turns a negative kind into a very large number, so this single test
    // covers both ends.
    return kind < std::size(names) ? names[kind] : L"Feature";
}

void IMeasurementFeature::SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo&)
{
    // The picked item by its undo reference, never by its address.
    stream.WriteReference(dynamic_cast<const CorvanCore::IUndoPersist*>(pickedItem.get()));
    // Follows the reference, as LoadUndoState reads the reference first.
    SaveGeometry(stream);
}

// Restores the link to the picked item and then the geometry. If the reference cannot be read, the
// function stops and both stay as they were. A zero reference, a missing registry or an object
// that is no IPickable leaves the feature without an item, but its geometry is still loaded.
void IMeasurementFeature::LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo&)
{
    CorvanCore::UndoReference reference = 0;
    if (!stream.ReadDword(reference))
        return;
    CorvanCore::IUndoPersist* object = reference && GetRegistry() ? GetRegistry()->Find(reference) : nullptr;
    pickedItem = dynamic_cast<CorvanCore::IPickable*>(object);
    LoadGeometry(stream);
}

// Draws the feature with a pen in the shared feature colour, leaving the strokes to DrawFeature.
// Nothing is drawn when the preference is off or when the context, its device context or its view
// point is missing. Without a preferences chapter the features are shown.
void IMeasurementFeature::Render(CorvanCore::IRenderingContext* context)
{
    const CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    if (chapter && !chapter->drawFeatures->GetValue())
        return;
    CDC* cdc = context ? context->GetDC() : nullptr;
    CorvanCore::ViewPoint* view = context ? context->GetViewPoint() : nullptr;
    if (!cdc || !cdc->m_hDC || !view)
        return;
    const HDC dc = cdc->m_hDC;
    // Width 0 gives a pen one pixel wide whatever the mapping of the device context.
    const HPEN pen = CreatePen(PS_SOLID, 0, ColorToColorref(RPParametersMeasurementDistance::Shared().GetFeatureColour()));
    const HGDIOBJ previous = SelectObject(dc, pen);
    DrawFeature(dc, RPCoordinateSystem(*view));
    // The old pen goes back before the deletion, because GDI must not be asked to delete a pen
    // that is still selected into a device context.
    SelectObject(dc, previous);
    DeleteObject(pen);
}

UILayer::ITreeItem* IMeasurementFeature::CreateTreeItem()
{
    // Each call makes a new item, and no pointer to it is kept here.
    return new UILayer::TreeItemBase<IMeasurementFeature>(this);
}

// ======================================================================== point

FeaturePoint RPMeasurementPoint::GetPoint(const ICoordinateSystem* system) const
{
    return FeatureMapped(system, m_point);
}

void RPMeasurementPoint::DrawFeature(HDC dc, const ICoordinateSystem& system) const
{
    FeatureDrawCross(dc, FeatureScreen(system, m_point));
}

// Compares the class and the position but not the picked item, so points taken at the same place
// on two items count as the same feature. The other classes also compare geometry alone.
bool RPMeasurementPoint::IsSameFeature(const IMeasurementFeature& other) const
{
    const auto* same = FeatureSameClass<RPMeasurementPoint>(*this, other);
    return same && same->m_point == m_point;
}

void RPMeasurementPoint::FillMeasureInfo(CorvanCore::MeasureInfo& info) const
{
    info.kind = 6;
    FeatureFillPoint(info.point, m_point);
}

void RPMeasurementPoint::FollowOperation(int32_t code, const MeasurementUpdateRecord& data)
{
    // The motion is needed for one point, so it lives for this statement only.
    FeatureMotion(code, data, pickedItem).Position(m_point);
}

bool RPMeasurementPoint::WriteBinary(MFile& file) const
{
    FeatureWritePoint(file, m_point);
    return true;
}

bool RPMeasurementPoint::ReadBinary(MFile& file)
{
    m_point = FeatureReadPoint(file);
    return true;
}

bool RPMeasurementPoint::ReadElement(const std::wstring& tag, MSAXReader& reader)
{
    // The tag is tested first, so the reader is not asked for a value when the element belongs to
    // someone else.
    return tag == L"Point" && FeatureReadPointElement(reader, m_point);
}

bool RPMeasurementPoint::WriteElements(MSAXWriter& writer) const
{
    return WritePointElement(writer, L"Point", m_point);
}

void RPMeasurementPoint::SaveGeometry(CorvanCore::UndoStreamOut& stream) const
{
    FeatureSavePoint(stream, m_point);
}

void RPMeasurementPoint::LoadGeometry(CorvanCore::UndoStreamIn& stream)
{
    FeatureLoadPoint(stream, m_point);
}

// ======================================================================== line

FeaturePoint RPMeasurementLine::GetFirstPoint(const ICoordinateSystem* system) const
{
    return FeatureMapped(system, m_line.A);
}

FeaturePoint RPMeasurementLine::GetSecondPoint(const ICoordinateSystem* system) const
{
    return FeatureMapped(system, m_line.B);
}

void RPMeasurementLine::DrawFeature(HDC dc, const ICoordinateSystem& system) const
{
    FeatureDrawSegment(dc, system, m_line.A, m_line.B);
}

bool RPMeasurementLine::IsSameFeature(const IMeasurementFeature& other) const
{
    const auto* same = FeatureSameClass<RPMeasurementLine>(*this, other);
    // The ends are compared in order: a line from P to Q does not count as the same as one from Q
    // to P.
    return same && same->m_line.A == m_line.A && same->m_line.B == m_line.B;
}

void RPMeasurementLine::FillMeasureInfo(CorvanCore::MeasureInfo& info) const
{
    info.kind = 7;
    FeatureFillPoint(info.first, m_line.A);
    FeatureFillPoint(info.second, m_line.B);
    // The length comes from the unrounded ends and is cut afterwards, so it can differ from the
    // distance between the whole-numbered points. Ends at x = 0.9 and x = 3.1 are stored as 0 and
    // 3, while the value is 2.2 cut to 2.
    info.value = FeatureTruncated(m_line.A.Distance(m_line.B));
}

void RPMeasurementLine::FollowOperation(int32_t code, const MeasurementUpdateRecord& data)
{
    // One motion serves both ends, so the matrix for a scaling is prepared once.
    const FeatureMotion motion(code, data, pickedItem);
    motion.Position(m_line.A);
    motion.Position(m_line.B);
}

bool RPMeasurementLine::WriteBinary(MFile& file) const
{
    FeatureWritePoint(file, m_line.A);
    FeatureWritePoint(file, m_line.B);
    return true;
}

bool RPMeasurementLine::ReadBinary(MFile& file)
{
    m_line.A = FeatureReadPoint(file);
    m_line.B = FeatureReadPoint(file);
    return true;
}

// Each tag sets its own end, so the two elements may come in either order. An unknown tag gives
// false and changes nothing.
bool RPMeasurementLine::ReadElement(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Point1")
        return FeatureReadPointElement(reader, m_line.A);
    if (tag == L"Point2")
        return FeatureReadPointElement(reader, m_line.B);
    return false;
}

bool RPMeasurementLine::WriteElements(MSAXWriter& writer) const
{
    WritePointElement(writer, L"Point1", m_line.A);
    return WritePointElement(writer, L"Point2", m_line.B);
}

void RPMeasurementLine::SaveGeometry(CorvanCore::UndoStreamOut& stream) const
{
    FeatureSavePoint(stream, m_line.A);
    FeatureSavePoint(stream, m_line.B);
}

// The first end comes before the second, as SaveGeometry wrote them; the stream holds nothing that
// would reveal a swap.
void RPMeasurementLine::LoadGeometry(CorvanCore::UndoStreamIn& stream)
{
    FeatureLoadPoint(stream, m_line.A);
    FeatureLoadPoint(stream, m_line.B);
}

// ======================================================================== plane

FeaturePoint RPMeasurementPlane::GetPoint(const ICoordinateSystem* system) const
{
    return FeatureMapped(system, m_plane.point);
}

FeaturePoint RPMeasurementPlane::GetNormal(const ICoordinateSystem* system) const
{
    return FeatureMapped(system, m_plane.normal);
}

// Worked out from the normal at each call rather than stored, so it cannot fall behind when an
// operation or a file changes the normal.
FeaturePoint RPMeasurementPlane::GetFirstAxis() const
{
    FeaturePoint axis;
    PerpendicularVector(m_plane.normal, axis);
    return axis;
}

FeaturePoint RPMeasurementPlane::GetSecondAxis() const
{
    // The order of the factors makes the first axis, the second axis and the normal a right-handed
    // set: for the normal z and the first axis x, z cross x gives y.
    FeaturePoint axis = Cross(m_plane.normal, GetFirstAxis());
    // Without a normal the first axis is x: the second is y.
    return NormalizeVector(axis) ? axis : FeaturePoint(0, 1, 0);
}

bool RPMeasurementPlane::IsSameFeature(const IMeasurementFeature& other) const
{
    const auto* same = FeatureSameClass<RPMeasurementPlane>(*this, other);
    return same && same->m_plane.point == m_plane.point && same->m_plane.normal == m_plane.normal;
}

void RPMeasurementPlane::FillMeasureInfo(CorvanCore::MeasureInfo& info) const
{
    info.kind = 10;
    FeatureFillPoint(info.point, m_plane.point);
    // The normal is kept in floats, not in the whole numbers used for points: cut to an integer, a
    // component such as 0.6 would become 0.
    info.vector[0] = float(m_plane.normal.x);
    info.vector[1] = float(m_plane.normal.y);
    info.vector[2] = float(m_plane.normal.z);
}

void RPMeasurementPlane::FollowOperation(int32_t code, const MeasurementUpdateRecord& data)
{
    const FeatureMotion motion(code, data, pickedItem);
    motion.Position(m_plane.point);
    // Uses PlaneNormal instead of Direction, which matters for mirrorings: there the normal goes
    // through the inverse transpose so that it stays perpendicular to the mirrored plane.
    motion.PlaneNormal(m_plane.normal);
}

bool RPMeasurementPlane::WriteBinary(MFile& file) const
{
    FeatureWritePoint(file, m_plane.point);
    FeatureWritePoint(file, m_plane.normal);
    return true;
}

bool RPMeasurementPlane::ReadBinary(MFile& file)
{
    m_plane.point = FeatureReadPoint(file);
    m_plane.normal = FeatureReadPoint(file);
    return true;
}

// The normal is taken as it is read, without being brought to unit length as the arc's is.
bool RPMeasurementPlane::ReadElement(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Center")
        return FeatureReadPointElement(reader, m_plane.point);
    if (tag == L"Normal")
        return FeatureReadPointElement(reader, m_plane.normal);
    return false;
}

// The point is written under the tag Center, the name that ReadElement expects for it.
bool RPMeasurementPlane::WriteElements(MSAXWriter& writer) const
{
    WritePointElement(writer, L"Center", m_plane.point);
    return WritePointElement(writer, L"Normal", m_plane.normal);
}

void RPMeasurementPlane::SaveGeometry(CorvanCore::UndoStreamOut& stream) const
{
    FeatureSavePoint(stream, m_plane.point);
    FeatureSavePoint(stream, m_plane.normal);
}

void RPMeasurementPlane::LoadGeometry(CorvanCore::UndoStreamIn& stream)
{
    FeatureLoadPoint(stream, m_plane.point);
    FeatureLoadPoint(stream, m_plane.normal);
}

// ======================================================================== arc

FeaturePoint RPMeasurementArc::GetPoint(const ICoordinateSystem* system) const
{
    return FeatureMapped(system, m_arc.centre);
}

FeaturePoint RPMeasurementArc::GetCentre(const ICoordinateSystem* system) const
{
    return FeatureMapped(system, m_arc.centre);
}

double RPMeasurementArc::GetRadius(const ICoordinateSystem* system) const
{
    if (!system)
        return m_arc.radius;
    FeaturePoint out;
    system->TransformVector(out, FeaturePoint(m_arc.radius, 0, 0));
    return out.x;
}

void RPMeasurementArc::DrawFeature(HDC dc, const ICoordinateSystem& system) const
{
    FeatureDrawArc(dc, system, m_arc);
    FeatureDrawCross(dc, FeatureScreen(system, m_arc.centre));
}

bool RPMeasurementArc::IsSameFeature(const IMeasurementFeature& other) const
{
    const auto* same = FeatureSameClass<RPMeasurementArc>(*this, other);
    return same && same->m_arc == m_arc;
}

void RPMeasurementArc::FillMeasureInfo(CorvanCore::MeasureInfo& info) const
{
    info.kind = 8;
    FeatureFillPoint(info.point, m_arc.centre);
    info.value = FeatureTruncated(m_arc.radius);
}

// Called once the arc's values have been replaced together, by an operation, a binary file or
// undo. Reading XML does without it, as ReadElement settles each value when it arrives.
void RPMeasurementArc::Settle()
{
    FeatureSettleArc(m_arc);
}

// Moves the arc's parts one by one and then makes them agree again. With factors (2, 1, 1), an arc
// of radius 5 about the fixed point keeps its radius, while a start 5 away along x moves to 10
// away; Settle puts it back at 5. That is why Settle has to come last.
void RPMeasurementArc::FollowOperation(int32_t code, const MeasurementUpdateRecord& data)
{
    const FeatureMotion motion(code, data, pickedItem);
    motion.Position(m_arc.centre);
    motion.Position(m_arc.start);
    motion.Position(m_arc.end);
    motion.Direction(m_arc.normal);
    motion.Radius(m_arc.radius);
    Settle();
}

// Begin and end stand before the radius here, unlike in the undo and XML forms. ReadBinary follows
// this order, and changing one side alone would shift the numbers into the wrong fields.
bool RPMeasurementArc::WriteBinary(MFile& file) const
{
    FeatureWritePoint(file, m_arc.centre);
    FeatureWritePoint(file, m_arc.normal);
    FeatureWritePoint(file, m_arc.start);
    FeatureWritePoint(file, m_arc.end);
    FeatureWriteDoubles(file, {m_arc.radius});
    return true;
}

bool RPMeasurementArc::ReadBinary(MFile& file)
{
    // The values are read in separate statements because C++ does not fix the order in which the
    // arguments of a call are evaluated.
    const FeaturePoint centre = FeatureReadPoint(file);
    const FeaturePoint normal = FeatureReadPoint(file);
    const FeaturePoint begin = FeatureReadPoint(file);
    const FeaturePoint end = FeatureReadPoint(file);
    const double radius = FeatureReadDouble(file);
    // Set comes before the two assignments because it gives the arc a start and an end of its own,
    // which would otherwise replace the ones read.
    m_arc.Set(centre, normal, radius);
    m_arc.start = begin;
    m_arc.end = end;
    Settle();
    return true;
}

bool RPMeasurementArc::ReadElement(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Center")
        return FeatureReadPointElement(reader, m_arc.centre);
    if (tag == L"Normal") {
        if (!FeatureReadPointElement(reader, m_arc.normal))
            return false;
        // Made unit at once, since Begin and End are projected with this normal as soon as they
        // are read.
        NormalizeVector(m_arc.normal);
        return true;
    }
    if (tag == L"Radius")
        return reader.ReadValue(m_arc.radius);
    // Put on the circle as it stands when they are read; files write the circle first.
    FeaturePoint* end = tag == L"Begin" ? &m_arc.start : tag == L"End" ? &m_arc.end : nullptr;
    if (!end || !FeatureReadPointElement(reader, *end))
        return false;
    // Without a normal there is no plane to project in, and the point stays as read.
    if (VectorLength(m_arc.normal) > 0.0)
        m_arc.ProjectOntoCircle(*end);
    return true;
}

// The circle has to come before Begin and End, because ReadElement projects those two when it
// meets them. With Radius written last, they would be put on a circle of whatever radius the arc
// held before.
bool RPMeasurementArc::WriteElements(MSAXWriter& writer) const
{
    WritePointElement(writer, L"Center", m_arc.centre);
    WritePointElement(writer, L"Normal", m_arc.normal);
    FeatureWriteNumberElement(writer, L"Radius", m_arc.radius);
    WritePointElement(writer, L"Begin", m_arc.start);
    return WritePointElement(writer, L"End", m_arc.end);
}

// The order is centre, normal, radius, start, end, with the radius ahead of the two points, and
// LoadGeometry repeats it.
void RPMeasurementArc::SaveGeometry(CorvanCore::UndoStreamOut& stream) const
{
    FeatureSavePoint(stream, m_arc.centre);
    FeatureSavePoint(stream, m_arc.normal);
    FeatureSaveDouble(stream, m_arc.radius);
    FeatureSavePoint(stream, m_arc.start);
    FeatureSavePoint(stream, m_arc.end);
}

void RPMeasurementArc::LoadGeometry(CorvanCore::UndoStreamIn& stream)
{
    FeatureLoadPoint(stream, m_arc.centre);
    FeatureLoadPoint(stream, m_arc.normal);
    FeatureLoadDouble(stream, m_arc.radius);
    FeatureLoadPoint(stream, m_arc.start);
    FeatureLoadPoint(stream, m_arc.end);
    // Waits until the whole circle and both ends are loaded, since projecting earlier would mix
    // new points with old circle values.
    Settle();
}

// ======================================================================== cylinder

FeaturePoint RPMeasurementCylinder::GetFirstPoint(const ICoordinateSystem* system) const
{
    return FeatureMapped(system, m_cylinder.axis.A);
}

FeaturePoint RPMeasurementCylinder::GetSecondPoint(const ICoordinateSystem* system) const
{
    return FeatureMapped(system, m_cylinder.axis.B);
}

// The centre is that of the circle at the first end of the axis, not the middle of the cylinder;
// it is the same point as GetFirstPoint.
FeaturePoint RPMeasurementCylinder::GetCentre(const ICoordinateSystem* system) const
{
    return FeatureMapped(system, m_cylinder.axis.A);
}

// The difference of two mapped points, so a translation in the system cancels out. The result is
// not a unit vector: it runs from the first end to the second and is zero when they coincide.
FeaturePoint RPMeasurementCylinder::GetAxis(const ICoordinateSystem* system) const
{
    return GetSecondPoint(system) - GetFirstPoint(system);
}

// A point on the circle round the first end, in world coordinates. With that end at the origin, a
// perpendicular of (1, 0, 0) and a radius of 5 it is (5, 0, 0). The perpendicular depends on the
// axis alone, so the point stays put as long as the axis and the radius do.
FeaturePoint RPMeasurementCylinder::GetBegin() const
{
    FeaturePoint across;
    PerpendicularVector(m_cylinder.axis.B - m_cylinder.axis.A, across);
    return m_cylinder.axis.A + across * m_cylinder.radius;
}

// Draws the circles at both ends and the axis between them, without lines along the surface. Both
// circles share one normal, taken from the axis and made unit first.
void RPMeasurementCylinder::DrawFeature(HDC dc, const ICoordinateSystem& system) const
{
    FeaturePoint normal = m_cylinder.axis.B - m_cylinder.axis.A;
    NormalizeVector(normal);
    FeatureDrawCircle(dc, system, m_cylinder.axis.A, normal, m_cylinder.radius);
    FeatureDrawCircle(dc, system, m_cylinder.axis.B, normal, m_cylinder.radius);
    FeatureDrawSegment(dc, system, m_cylinder.axis.A, m_cylinder.axis.B);
}

bool RPMeasurementCylinder::IsSameFeature(const IMeasurementFeature& other) const
{
    const auto* same = FeatureSameClass<RPMeasurementCylinder>(*this, other);
    return same && same->m_cylinder == m_cylinder;
}

void RPMeasurementCylinder::FillMeasureInfo(CorvanCore::MeasureInfo& info) const
{
    info.kind = 11;
    FeatureFillPoint(info.first, m_cylinder.axis.A);
    FeatureFillPoint(info.second, m_cylinder.axis.B);
    // Holds the radius, cut toward zero, while the line puts its length into the same field; the
    // height can be worked out from the two points.
    info.value = FeatureTruncated(m_cylinder.radius);
}

// The ends of the axis follow every operation that FeatureMotion knows, but the radius changes
// with equal factors only. Factors (1, 1, 3) on a cylinder along z make it three times as long and
// leave it as thick as before.
void RPMeasurementCylinder::FollowOperation(int32_t code, const MeasurementUpdateRecord& data)
{
    const FeatureMotion motion(code, data, pickedItem);
    motion.Position(m_cylinder.axis.A);
    motion.Position(m_cylinder.axis.B);
    motion.Radius(m_cylinder.radius);
}

// Both ends and then the radius, seven numbers in all, which ReadBinary takes back in the same
// order.
bool RPMeasurementCylinder::WriteBinary(MFile& file) const
{
    FeatureWritePoint(file, m_cylinder.axis.A);
    FeatureWritePoint(file, m_cylinder.axis.B);
    FeatureWriteDoubles(file, {m_cylinder.radius});
    return true;
}

bool RPMeasurementCylinder::ReadBinary(MFile& file)
{
    m_cylinder.axis.A = FeatureReadPoint(file);
    m_cylinder.axis.B = FeatureReadPoint(file);
    m_cylinder.radius = FeatureReadDouble(file);
    return true;
}

// The three values do not depend on each other, so the elements may come in any order, unlike
// those of the arc.
bool RPMeasurementCylinder::ReadElement(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Point1")
        return FeatureReadPointElement(reader, m_cylinder.axis.A);
    if (tag == L"Point2")
        return FeatureReadPointElement(reader, m_cylinder.axis.B);
    if (tag == L"Radius")
        return reader.ReadValue(m_cylinder.radius);
    return false;
}

bool RPMeasurementCylinder::WriteElements(MSAXWriter& writer) const
{
    WritePointElement(writer, L"Point1", m_cylinder.axis.A);
    WritePointElement(writer, L"Point2", m_cylinder.axis.B);
    return FeatureWriteNumberElement(writer, L"Radius", m_cylinder.radius);
}

void RPMeasurementCylinder::SaveGeometry(CorvanCore::UndoStreamOut& stream) const
{
    FeatureSavePoint(stream, m_cylinder.axis.A);
    FeatureSavePoint(stream, m_cylinder.axis.B);
    FeatureSaveDouble(stream, m_cylinder.radius);
}

void RPMeasurementCylinder::LoadGeometry(CorvanCore::UndoStreamIn& stream)
{
    FeatureLoadPoint(stream, m_cylinder.axis.A);
    FeatureLoadPoint(stream, m_cylinder.axis.B);
    FeatureLoadDouble(stream, m_cylinder.radius);
}

// ======================================================================== sphere

FeaturePoint RPMeasurementSphere::GetPoint(const ICoordinateSystem* system) const
{
    return FeatureMapped(system, m_sphere.centre);
}

FeaturePoint RPMeasurementSphere::GetCentre(const ICoordinateSystem* system) const
{
    return FeatureMapped(system, m_sphere.centre);
}

// Draws three great circles, perpendicular to the world's x, y and z axes. They are fixed in the
// model and not turned toward the viewer, so in a slanting view they appear as ellipses and the
// outline of the sphere itself is not drawn.
void RPMeasurementSphere::DrawFeature(HDC dc, const ICoordinateSystem& system) const
{
    for (const FeaturePoint& normal : {FeaturePoint(1, 0, 0), FeaturePoint(0, 1, 0), FeaturePoint(0, 0, 1)})
        FeatureDrawCircle(dc, system, m_sphere.centre, normal, m_sphere.radius);
}

bool RPMeasurementSphere::IsSameFeature(const IMeasurementFeature& other) const
{
    const auto* same = FeatureSameClass<RPMeasurementSphere>(*this, other);
    // The radii are compared exactly, with no tolerance: 5 and 5.0000001 make two different
    // spheres.
    return same && same->m_sphere.centre == m_sphere.centre && same->m_sphere.radius == m_sphere.radius;
}

void RPMeasurementSphere::FillMeasureInfo(CorvanCore::MeasureInfo& info) const
{
    info.kind = 12;
    FeatureFillPoint(info.point, m_sphere.centre);
    info.value = FeatureTruncated(m_sphere.radius);
}

// With unequal factors the centre still moves but the radius stays, so the feature remains a
// sphere.
void RPMeasurementSphere::FollowOperation(int32_t code, const MeasurementUpdateRecord& data)
{
    const FeatureMotion motion(code, data, pickedItem);
    motion.Position(m_sphere.centre);
    motion.Radius(m_sphere.radius);
}

bool RPMeasurementSphere::WriteBinary(MFile& file) const
{
    FeatureWritePoint(file, m_sphere.centre);
    FeatureWriteDoubles(file, {m_sphere.radius});
    return true;
}

bool RPMeasurementSphere::ReadBinary(MFile& file)
{
    // The centre and then the radius, matching WriteBinary.
    m_sphere.centre = FeatureReadPoint(file);
    m_sphere.radius = FeatureReadDouble(file);
    return true;
}

bool RPMeasurementSphere::ReadElement(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Center")
        return FeatureReadPointElement(reader, m_sphere.centre);
    if (tag == L"Radius")
        return reader.ReadValue(m_sphere.radius);
    return false;
}

bool RPMeasurementSphere::WriteElements(MSAXWriter& writer) const
{
    WritePointElement(writer, L"Center", m_sphere.centre);
    return FeatureWriteNumberElement(writer, L"Radius", m_sphere.radius);
}

void RPMeasurementSphere::SaveGeometry(CorvanCore::UndoStreamOut& stream) const
{
    FeatureSavePoint(stream, m_sphere.centre);
    FeatureSaveDouble(stream, m_sphere.radius);
}

void RPMeasurementSphere::LoadGeometry(CorvanCore::UndoStreamIn& stream)
{
    FeatureLoadPoint(stream, m_sphere.centre);
    FeatureLoadDouble(stream, m_sphere.radius);
}

// ======================================================================== bounding box

std::array<int32_t, 6> RPMeasurementBoundingBox::GetIntegerBox() const
{
    std::array<int32_t, 6> out{};
    for (size_t axis = 0; axis < 3; ++axis) {
        // The box holds a low and a high value for each axis in turn: x at 0 and 1, y at 2 and 3,
        // z at 4 and 5.
        const double low = m_box[2 * axis], high = m_box[2 * axis + 1];
        // Each axis is tested on its own. Besides both ends, the extent has to fit into 32 bits,
        // so that high minus low cannot overflow: -2000000000 to 1000000000 has two valid ends but
        // an extent of 3000000000, and is refused. NaN and infinite ends are refused by isfinite.
        const bool held = std::isfinite(low) && std::isfinite(high) && low <= high && low >= double(INT32_MIN) &&
                          high <= double(INT32_MAX) && high - low <= double(INT32_MAX);
        // A refused axis gets its low value above its high one, which marks it as empty; an axis
        // with equal ends is still held. Held values are cut toward zero, so 1.7 to 4.9 becomes 1
        // to 4.
        out[2 * axis] = held ? int32_t(low) : INT32_MAX;
        out[2 * axis + 1] = held ? int32_t(high) : -INT32_MAX;
    }
    return out;
}

RPMeasurementBoundingBox::RPMeasurementBoundingBox(const double box[6])
{
    // Reads six doubles whatever the caller passes, as an array parameter is only a pointer in
    // C++; the order is low and high for each axis.
    std::copy(box, box + 6, m_box);
}

bool RPMeasurementBoundingBox::IsSameFeature(const IMeasurementFeature& other) const
{
    const auto* same = FeatureSameClass<RPMeasurementBoundingBox>(*this, other);
    // All six numbers have to be equal. As NaN equals nothing, a box that contains one is not even
    // the same as itself.
    return same && std::equal(m_box, m_box + 6, same->m_box);
}

// The stored numbers are not transformed, since a turned box would no longer lie along the axes;
// the picked item is asked for its box after the operation instead. The item therefore has to be
// in its new place when this is called.
void RPMeasurementBoundingBox::FollowOperation(int32_t code, const MeasurementUpdateRecord&)
{
    // The codes are treated as one range, so a code added between these two would cause a refresh
    // as well.
    if (code >= kFeatureTranslated && code <= kFeatureMirrored)
        RefreshBox();
}

// Replaces the box with the picked item's present one and tells whether it could. Without an item,
// or with one that has no IBoundingBox, the result is false and the old box stays.
bool RPMeasurementBoundingBox::RefreshBox()
{
    auto* owner = dynamic_cast<CorvanCore::IBoundingBox*>(pickedItem.get());
    if (!owner)
        return false;
    CorvanCore::IntegerBox box;
    owner->GetBoundingBox(box, true, MMTransformMatrix());
    // The item delivers whole numbers, which are widened to double without loss, so a refreshed
    // box has no fractions even if the stored one had.
    std::copy(box.v, box.v + 6, m_box);
    return true;
}

bool RPMeasurementBoundingBox::WriteBinary(MFile& file) const
{
    file.WRITE(m_box, 6);
    return true;
}

bool RPMeasurementBoundingBox::ReadBinary(MFile& file)
{
    file.READ(m_box, 6);
    return true;
}

// Six zeros are a box without size at the origin. GetIntegerBox still takes that as held and does
// not report it as empty.
void RPMeasurementBoundingBox::ResetGeometry()
{
    std::fill(m_box, m_box + 6, 0.0);
}

void RPMeasurementBoundingBox::SaveGeometry(CorvanCore::UndoStreamOut& stream) const
{
    stream.WriteDoubles(m_box, 6);
}

void RPMeasurementBoundingBox::LoadGeometry(CorvanCore::UndoStreamIn& stream)
{
    stream.ReadDoubles(m_box, 6);
}

// ======================================================================== plain values

std::vector<double> FeatureValues(const IMeasurementFeature& feature)
{
    // Appends three numbers at the end, so the order of the calls below decides the layout that
    // MakeFeature reads by index.
    const auto point = [](std::vector<double>& out, const FeaturePoint& p) { out.insert(out.end(), {p.x, p.y, p.z}); };
    // Stays empty for a class that none of the branches knows.
    std::vector<double> out;
    if (const auto* f = dynamic_cast<const RPMeasurementPoint*>(&feature)) {
        point(out, f->GetPoint());
    } else if (const auto* f = dynamic_cast<const RPMeasurementLine*>(&feature)) {
        point(out, f->GetLine().A);
        point(out, f->GetLine().B);
    } else if (const auto* f = dynamic_cast<const RPMeasurementPlane*>(&feature)) {
        point(out, f->GetPlane().point);
        point(out, f->GetPlane().normal);
    } else if (const auto* f = dynamic_cast<const RPMeasurementArc*>(&feature)) {
        // Makes 13 numbers: centre at 0 to 2, normal at 3 to 5, radius at 6, start at 7 to 9 and
        // end at 10 to 12.
        const MMArc arc = f->GetArc();
        point(out, arc.centre);
        point(out, arc.normal);
        out.push_back(arc.radius);
        point(out, arc.start);
        point(out, arc.end);
    } else if (const auto* f = dynamic_cast<const RPMeasurementCylinder*>(&feature)) {
        point(out, f->GetCylinder().axis.A);
        point(out, f->GetCylinder().axis.B);
        out.push_back(f->GetCylinder().radius);
    } else if (const auto* f = dynamic_cast<const RPMeasurementSphere*>(&feature)) {
        point(out, f->GetSphere().centre);
        out.push_back(f->GetSphere().radius);
    } else if (const auto* f = dynamic_cast<const RPMeasurementBoundingBox*>(&feature)) {
        out.assign(f->GetBox(), f->GetBox() + 6);
    }
    return out;
}

// The counterpart of FeatureValues: builds a feature of the given kind from the same layout. The
// caller takes over the new object, which has no picked item set here, and gets null for a kind
// without a case.
IMeasurementFeature* MakeFeature(FeatureKind kind, const std::vector<double>& values)
{
    // A list that is too short is filled up with zeros and surplus values are ignored. A line made
    // from {1, 2, 3} alone runs from (1, 2, 3) to the origin.
    const auto at = [&values](size_t i) { return i < values.size() ? values[i] : 0.0; };
    const auto point = [&at](size_t i) { return FeaturePoint(at(i), at(i + 1), at(i + 2)); };
    switch (kind) {
    case FeatureKind::Point: return new RPMeasurementPoint(point(0));
    case FeatureKind::Line: {
        MMLine line;
        line.A = point(0);
        line.B = point(3);
        return new RPMeasurementLine(line);
    }
    case FeatureKind::Plane: {
        MMPlane plane;
        plane.point = point(0);
        plane.normal = point(3);
        return new RPMeasurementPlane(plane);
    }
    case FeatureKind::Arc: {
        // The radius at index 6 stands between the points, so start and end begin at 7 and 10 and
        // not at multiples of three.
        MMArc arc;
        arc.centre = point(0);
        arc.normal = point(3);
        arc.radius = at(6);
        arc.start = point(7);
        arc.end = point(10);
        return new RPMeasurementArc(arc);
    }
    case FeatureKind::Cylinder: {
        MMCylinder cylinder;
        cylinder.axis.A = point(0);
        cylinder.axis.B = point(3);
        cylinder.radius = at(6);
        return new RPMeasurementCylinder(cylinder);
    }
    case FeatureKind::Sphere: {
        MMSphere sphere;
        sphere.centre = point(0);
        // One point comes first, so the radius is at index 3: {1, 2, 3, 5} gives the centre (1, 2,
        // 3) and the radius 5.
        sphere.radius = at(3);
        return new RPMeasurementSphere(sphere);
    }
    case FeatureKind::BoundingBox: {
        const double box[6] = {at(0), at(1), at(2), at(3), at(4), at(5)};
        return new RPMeasurementBoundingBox(box);
    }
    }
    return nullptr;
}

} // namespace Measure

// ======================================================================== tree items

namespace UILayer {

// Features are leaves of the tree. The answer is the same for each feature and does not touch the
// object, and it has to agree with RegisterChildrenInTree, which adds nothing.
template <>
bool TreeItemBase<Measure::IMeasurementFeature>::HasChildrenInTree(const TreeFacade&) const
{
    return false;
}

// Empty on purpose of the rule above: a feature that gained children would need both functions
// changed together.
template <>
void TreeItemBase<Measure::IMeasurementFeature>::RegisterChildrenInTree(TreeFacade&)
{
}

// A fixed text that does not read the feature, so it can be asked for after the feature is gone.
template <>
std::wstring TreeItemBase<Measure::IMeasurementFeature>::GetLabel() const
{
    // A feature that is gone keeps the label of what the item showed.
    return L"IMeasurementFeature";
}

template <>
CorvanCore::IDataItem* TreeItemBase<Measure::IMeasurementFeature>::GetIDataItem() const
{
    // The pointer is converted to its IDataItem part, the same part whose address the feature's
    // destructor reports to the tree.
    return m_object;
}

} // namespace UILayer
