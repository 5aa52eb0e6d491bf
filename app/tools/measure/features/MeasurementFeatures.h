#pragma once
// The features measurements are taken on: points, lines, planes, arcs, cylinders and spheres
// lying on a part (their picked item), kept in model coordinates and internal units. They
// are data items of their own: they follow the operations on their part, draw themselves,
// persist as elements, binary records and undo records, fill their information records and
// show in trees. Measurements read their geometry through the stub interfaces.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "kernel/geometry/shapes/MMCylinder.h"
#include "kernel/geometry/shapes/MMLine.h"
#include "kernel/geometry/shapes/MMSphere.h"
#include "model/scene/core/TreeItems.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"
#include "platform/win/gdi/RasterDC.h"

class MFile;
class MSAXReader;
class MSAXWriter;

namespace CorvanCore {
struct MeasureInfo;
struct MeasurementUpdateRecord;
} // namespace CorvanCore

namespace Measure {

class ICoordinateSystem;

// A feature's link to what it lies on. Every change is counted process-wide, so that a
// lookup of the features by what they lie on knows it must be built again; it reads like
// the pointer it holds.
class PickedLink {
public:
    PickedLink() = default;
    PickedLink(CorvanCore::IPickable* item) : m_item(item) {}
    PickedLink(const PickedLink& other) : m_item(other.m_item) {}
    PickedLink& operator=(CorvanCore::IPickable* item)
    {
        if (item != m_item) {
            m_item = item;
            Changed();
        }
        return *this;
    }
    PickedLink& operator=(const PickedLink& other) { return *this = other.m_item; }
    operator CorvanCore::IPickable*() const { return m_item; }
    CorvanCore::IPickable* operator->() const { return m_item; }
    CorvanCore::IPickable* get() const { return m_item; }
    // Deduced, so that a comparison with any pointer is no closer to the built-in one.
    template <class T>
    friend bool operator==(const PickedLink& link, T* item)
    {
        return link.m_item == item;
    }
    friend bool operator==(const PickedLink& link, std::nullptr_t) { return link.m_item == nullptr; }
    friend bool operator==(const PickedLink& a, const PickedLink& b) { return a.m_item == b.m_item; }

    // How many links changed since start-up.
    static uint64_t Revision();

private:
    static void Changed();
    CorvanCore::IPickable* m_item = nullptr;
};

// The kinds measurements ask of their features (the bounding box is a part's box).
enum class FeatureKind : int32_t { Point, Line, Plane, Arc, Cylinder, Sphere, BoundingBox };

// The operation codes features follow, with what the update record carries for each.
enum FeatureOperation : int32_t {
    kFeatureTranslated = 40,  // values: the vector
    kFeatureTransformed = 41, // transform
    kFeatureScaled = 42,      // values: the centre; factors; transform: the part's as before
    kFeatureMirrored = 43,    // values[0]: the position; planeKind: the axis; transform: the mirroring
};

// The geometry getters take a coordinate system or none: with one, points come mapped by
// its TransformPoint (no other system), without one as stored.
class IMeasurementStub {
public:
    // A new feature of the same class and geometry, on no item and in no data set.
    virtual IMeasurementStub* CloneFeature() const = 0;
    virtual ~IMeasurementStub() = default;
};

class IPoint {
public:
    virtual ~IPoint() = default;
    virtual MMPoint3d<double> GetPoint(const ICoordinateSystem* system = nullptr) const = 0;
};

class ILine {
public:
    virtual ~ILine() = default;
    virtual MMPoint3d<double> GetFirstPoint(const ICoordinateSystem* system = nullptr) const = 0;
    virtual MMPoint3d<double> GetSecondPoint(const ICoordinateSystem* system = nullptr) const = 0;
    virtual MMLine GetLine() const = 0;
    // The distance of the two points as the getters give them.
    double GetLength(const ICoordinateSystem* system = nullptr) const
    {
        return GetFirstPoint(system).Distance(GetSecondPoint(system));
    }
};

class IPlane {
public:
    virtual ~IPlane() = default;
    virtual MMPoint3d<double> GetPoint(const ICoordinateSystem* system = nullptr) const = 0;
    virtual MMPoint3d<double> GetNormal(const ICoordinateSystem* system = nullptr) const = 0;
    // Two unit vectors perpendicular to the normal and to each other.
    virtual MMPoint3d<double> GetFirstAxis() const = 0;
    virtual MMPoint3d<double> GetSecondAxis() const = 0;
    virtual MMPlane GetPlane() const = 0;
};

class IArc {
public:
    virtual ~IArc() = default;
    virtual MMArc GetArc() const = 0;
    // Stored as given.
    virtual void SetArc(const MMArc& arc) = 0;
};

class IRadius {
public:
    virtual ~IRadius() = default;
    virtual MMPoint3d<double> GetCentre(const ICoordinateSystem* system = nullptr) const = 0;
    virtual MMPoint3d<double> GetAxis(const ICoordinateSystem* system = nullptr) const = 0;
    virtual double GetRadius(const ICoordinateSystem* system = nullptr) const = 0;
    virtual bool IsSphere() const = 0;
    virtual bool IsFullCircle() const = 0;
    virtual MMPoint3d<double> GetBegin() const = 0;
    virtual MMPoint3d<double> GetEnd() const = 0;
};

class IMeasurementPoint : public virtual IMeasurementStub, public IPoint {};
class IMeasurementLine : public virtual IMeasurementStub, public ILine {};
class IMeasurementPlane : public virtual IMeasurementStub, public IPlane {};
class IMeasurementArc : public virtual IMeasurementStub, public IArc {};
class IMeasurementRadius : public virtual IMeasurementStub, public IRadius {};

class IMeasurementFeature : public CorvanCore::IDataItem, public CorvanCore::IRenderable {
public:
    IMeasurementFeature() = default;
    // A whole copy: same picked item, in no data set, unregistered, in no tree.
    IMeasurementFeature(const IMeasurementFeature& other);
    IMeasurementFeature& operator=(const IMeasurementFeature&) = delete;
    // The feature's tree items forget it.
    ~IMeasurementFeature() override;

    virtual FeatureKind GetKind() const = 0;
    std::wstring GetDescription() const override;
    std::wstring GetTreeLabel() const { return L"IMeasurementFeature"; }
    // Draws with the device context's pen, every point mapped by the system and truncated
    // to whole pixels.
    virtual void DrawFeature(HDC dc, const ICoordinateSystem& system) const = 0;
    // Of exactly the same class with exactly the same geometry.
    virtual bool IsSameFeature(const IMeasurementFeature& other) const = 0;
    virtual void FillMeasureInfo(CorvanCore::MeasureInfo& info) const = 0;
    // The geometry after an operation on the picked item (codes 40 to 43; others change
    // nothing).
    virtual void FollowOperation(int32_t code, const CorvanCore::MeasurementUpdateRecord& data) = 0;
    // The geometry as 8-byte doubles in the file's byte order; always true.
    virtual bool WriteBinary(MFile& file) const = 0;
    virtual bool ReadBinary(MFile& file) = 0;
    // "Point3D", "Line3D", "Plane3D", "Arc3D", "Cylinder", "Sphere".
    virtual const wchar_t* GetTypeName() const = 0;
    virtual void ResetGeometry() = 0;
    // One child element of the feature's project element: false for another tag or an
    // empty text, and then nothing is stored.
    virtual bool ReadElement(const std::wstring& tag, MSAXReader& reader) = 0;
    virtual bool WriteElements(MSAXWriter& writer) const = 0;
    // A whole copy (see the copy constructor).
    virtual IMeasurementFeature* Copy() const = 0;

    // The picked item's undo reference (0 for none), then the geometry.
    void SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos) override;
    void LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;

    // Nothing while "draw_features" is off; else the feature in the feature colour, in the
    // context's view.
    void Render(CorvanCore::IRenderingContext* context) override;

    UILayer::ITreeItem* CreateTreeItem();

    // The part or virtual copy the feature lies on; not owned.
    PickedLink pickedItem;

protected:
    virtual void SaveGeometry(CorvanCore::UndoStreamOut& stream) const = 0;
    virtual void LoadGeometry(CorvanCore::UndoStreamIn& stream) = 0;
};

// The operations every feature class of its own geometry implements.
#define MEASURE_FEATURE_OPERATIONS                                                                                     \
    bool IsSameFeature(const IMeasurementFeature& other) const override;                                               \
    void FillMeasureInfo(CorvanCore::MeasureInfo& info) const override;                                                \
    void FollowOperation(int32_t code, const CorvanCore::MeasurementUpdateRecord& data) override;                      \
    bool WriteBinary(MFile& file) const override;                                                                      \
    bool ReadBinary(MFile& file) override;                                                                             \
    bool ReadElement(const std::wstring& tag, MSAXReader& reader) override;                                            \
    bool WriteElements(MSAXWriter& writer) const override;                                                             \
                                                                                                                       \
protected:                                                                                                             \
    void SaveGeometry(CorvanCore::UndoStreamOut& stream) const override;                                               \
    void LoadGeometry(CorvanCore::UndoStreamIn& stream) override;                                                      \
                                                                                                                       \
public:

class RPMeasurementPoint : public IMeasurementPoint, public IMeasurementFeature {
public:
    RPMeasurementPoint() = default;
    explicit RPMeasurementPoint(const MMPoint3d<double>& point) : m_point(point) {}

    IMeasurementStub* CloneFeature() const override { return new RPMeasurementPoint(m_point); }
    MMPoint3d<double> GetPoint(const ICoordinateSystem* system = nullptr) const override;
    // Points that follow something else than a pick (a name tag's part centre) are placed.
    void SetPoint(const MMPoint3d<double>& point) { m_point = point; }

    FeatureKind GetKind() const override { return FeatureKind::Point; }
    void DrawFeature(HDC dc, const ICoordinateSystem& system) const override;
    MEASURE_FEATURE_OPERATIONS
    const wchar_t* GetTypeName() const override { return L"Point3D"; }
    void ResetGeometry() override { m_point = {}; }
    IMeasurementFeature* Copy() const override { return new RPMeasurementPoint(*this); }

private:
    MMPoint3d<double> m_point;
};

class RPMeasurementLine : public IMeasurementLine, public IMeasurementFeature {
public:
    RPMeasurementLine() = default;
    explicit RPMeasurementLine(const MMLine& line) : m_line(line) {}

    IMeasurementStub* CloneFeature() const override { return new RPMeasurementLine(m_line); }
    MMPoint3d<double> GetFirstPoint(const ICoordinateSystem* system = nullptr) const override;
    MMPoint3d<double> GetSecondPoint(const ICoordinateSystem* system = nullptr) const override;
    MMLine GetLine() const override { return m_line; }

    FeatureKind GetKind() const override { return FeatureKind::Line; }
    void DrawFeature(HDC dc, const ICoordinateSystem& system) const override;
    MEASURE_FEATURE_OPERATIONS
    const wchar_t* GetTypeName() const override { return L"Line3D"; }
    void ResetGeometry() override { m_line = MMLine(); }
    IMeasurementFeature* Copy() const override { return new RPMeasurementLine(*this); }

private:
    MMLine m_line;
};

// The normal is kept as given, whatever its length.
class RPMeasurementPlane : public IMeasurementPlane, public IMeasurementFeature {
public:
    RPMeasurementPlane() = default;
    explicit RPMeasurementPlane(const MMPlane& plane) : m_plane(plane) {}

    IMeasurementStub* CloneFeature() const override { return new RPMeasurementPlane(m_plane); }
    MMPoint3d<double> GetPoint(const ICoordinateSystem* system = nullptr) const override;
    MMPoint3d<double> GetNormal(const ICoordinateSystem* system = nullptr) const override;
    MMPoint3d<double> GetFirstAxis() const override;
    MMPoint3d<double> GetSecondAxis() const override;
    MMPlane GetPlane() const override { return m_plane; }

    FeatureKind GetKind() const override { return FeatureKind::Plane; }
    void DrawFeature(HDC, const ICoordinateSystem&) const override {}
    MEASURE_FEATURE_OPERATIONS
    const wchar_t* GetTypeName() const override { return L"Plane3D"; }
    void ResetGeometry() override { m_plane = MMPlane(); }
    IMeasurementFeature* Copy() const override { return new RPMeasurementPlane(*this); }

private:
    MMPlane m_plane;
};

// Begin and end lie on the circle and the normal is of unit length (unless shorter than
// 2^-26) whenever they are set from outside; begin equal to end is the full circle.
class RPMeasurementArc : public IMeasurementArc,
                         public IMeasurementPoint,
                         public IMeasurementRadius,
                         public IMeasurementFeature {
public:
    RPMeasurementArc() = default;
    explicit RPMeasurementArc(const MMArc& arc) : m_arc(arc) {}

    IMeasurementStub* CloneFeature() const override { return new RPMeasurementArc(m_arc); }
    MMArc GetArc() const override { return m_arc; }
    void SetArc(const MMArc& arc) override { m_arc = arc; }
    MMPoint3d<double> GetPoint(const ICoordinateSystem* system = nullptr) const override;
    MMPoint3d<double> GetCentre(const ICoordinateSystem* system = nullptr) const override;
    MMPoint3d<double> GetAxis(const ICoordinateSystem* = nullptr) const override { return m_arc.normal; }
    // With a system: the first component of its image of (radius, 0, 0) as a vector.
    double GetRadius(const ICoordinateSystem* system = nullptr) const override;
    bool IsSphere() const override { return false; }
    bool IsFullCircle() const override { return m_arc.start == m_arc.end; }
    MMPoint3d<double> GetBegin() const override { return m_arc.start; }
    MMPoint3d<double> GetEnd() const override { return m_arc.end; }

    FeatureKind GetKind() const override { return FeatureKind::Arc; }
    void DrawFeature(HDC dc, const ICoordinateSystem& system) const override;
    MEASURE_FEATURE_OPERATIONS
    const wchar_t* GetTypeName() const override { return L"Arc3D"; }
    void ResetGeometry() override { m_arc = MMArc(); }
    IMeasurementFeature* Copy() const override { return new RPMeasurementArc(*this); }

private:
    // The normal made unit, begin and end put back on the circle.
    void Settle();

    MMArc m_arc;
};

class RPMeasurementCylinder : public IMeasurementLine, public IMeasurementFeature, public IMeasurementRadius {
public:
    RPMeasurementCylinder() = default;
    explicit RPMeasurementCylinder(const MMCylinder& cylinder) : m_cylinder(cylinder) {}

    IMeasurementStub* CloneFeature() const override { return new RPMeasurementCylinder(m_cylinder); }
    MMPoint3d<double> GetFirstPoint(const ICoordinateSystem* system = nullptr) const override;
    MMPoint3d<double> GetSecondPoint(const ICoordinateSystem* system = nullptr) const override;
    MMLine GetLine() const override { return m_cylinder.axis; }
    MMCylinder GetCylinder() const { return m_cylinder; }
    void SetCylinder(const MMCylinder& cylinder) { m_cylinder = cylinder; }
    MMPoint3d<double> GetCentre(const ICoordinateSystem* system = nullptr) const override;
    MMPoint3d<double> GetAxis(const ICoordinateSystem* system = nullptr) const override;
    double GetRadius(const ICoordinateSystem* = nullptr) const override { return m_cylinder.radius; }
    bool IsSphere() const override { return false; }
    bool IsFullCircle() const override { return true; }
    MMPoint3d<double> GetBegin() const override;
    MMPoint3d<double> GetEnd() const override { return GetBegin(); }

    FeatureKind GetKind() const override { return FeatureKind::Cylinder; }
    void DrawFeature(HDC dc, const ICoordinateSystem& system) const override;
    MEASURE_FEATURE_OPERATIONS
    const wchar_t* GetTypeName() const override { return L"Cylinder"; }
    void ResetGeometry() override { m_cylinder = MMCylinder(); }
    IMeasurementFeature* Copy() const override { return new RPMeasurementCylinder(*this); }

private:
    MMCylinder m_cylinder;
};

class RPMeasurementSphere : public IMeasurementPoint, public IMeasurementRadius, public IMeasurementFeature {
public:
    RPMeasurementSphere() = default;
    explicit RPMeasurementSphere(const MMSphere& sphere) : m_sphere(sphere) {}

    IMeasurementStub* CloneFeature() const override { return new RPMeasurementSphere(m_sphere); }
    MMPoint3d<double> GetPoint(const ICoordinateSystem* system = nullptr) const override;
    MMSphere GetSphere() const { return m_sphere; }
    void SetSphere(const MMSphere& sphere) { m_sphere = sphere; }
    MMPoint3d<double> GetCentre(const ICoordinateSystem* system = nullptr) const override;
    MMPoint3d<double> GetAxis(const ICoordinateSystem* = nullptr) const override { return {0, 0, 1}; }
    double GetRadius(const ICoordinateSystem* = nullptr) const override { return m_sphere.radius; }
    bool IsSphere() const override { return true; }
    bool IsFullCircle() const override { return false; }
    MMPoint3d<double> GetBegin() const override { return {}; }
    MMPoint3d<double> GetEnd() const override { return {}; }

    FeatureKind GetKind() const override { return FeatureKind::Sphere; }
    void DrawFeature(HDC dc, const ICoordinateSystem& system) const override;
    MEASURE_FEATURE_OPERATIONS
    const wchar_t* GetTypeName() const override { return L"Sphere"; }
    void ResetGeometry() override { m_sphere = MMSphere(); }
    IMeasurementFeature* Copy() const override { return new RPMeasurementSphere(*this); }

private:
    MMSphere m_sphere;
};

#undef MEASURE_FEATURE_OPERATIONS

// The stub a box measurement measures: minimum and maximum X, Y and Z in internal integer
// units. An axis that holds nothing, or more than 32 bits can, is empty: (2147483647,
// -2147483647).
class IMeasurementBBox : public virtual IMeasurementStub {
public:
    virtual std::array<int32_t, 6> GetIntegerBox() const = 0;
};

// A part's box (internal units: x, y and z minimum and maximum), taken again from the
// picked item after each operation on it; it does not draw or persist of its own. A box
// measurement refers to it as its first stub.
class RPMeasurementBoundingBox : public IMeasurementBBox, public IMeasurementFeature {
public:
    RPMeasurementBoundingBox() = default;
    explicit RPMeasurementBoundingBox(const double box[6]);

    const double* GetBox() const { return m_box; }
    std::array<int32_t, 6> GetIntegerBox() const override;

    FeatureKind GetKind() const override { return FeatureKind::BoundingBox; }
    void DrawFeature(HDC, const ICoordinateSystem&) const override {}
    bool IsSameFeature(const IMeasurementFeature& other) const override;
    void FillMeasureInfo(CorvanCore::MeasureInfo&) const override {}
    // Codes 40 to 43 take the box again from the picked item (kept when it has none).
    void FollowOperation(int32_t code, const CorvanCore::MeasurementUpdateRecord& data) override;
    // The picked item's box, with no transform of its own; false (nothing changed) without
    // an item that has one.
    bool RefreshBox();
    bool WriteBinary(MFile& file) const override;
    bool ReadBinary(MFile& file) override;
    const wchar_t* GetTypeName() const override { return L"BBoxFeature"; }
    void ResetGeometry() override;
    bool ReadElement(const std::wstring&, MSAXReader&) override { return false; }
    bool WriteElements(MSAXWriter&) const override { return true; }
    IMeasurementFeature* Copy() const override { return new RPMeasurementBoundingBox(*this); }
    IMeasurementStub* CloneFeature() const override { return new RPMeasurementBoundingBox(m_box); }

protected:
    void SaveGeometry(CorvanCore::UndoStreamOut& stream) const override;
    void LoadGeometry(CorvanCore::UndoStreamIn& stream) override;

private:
    double m_box[6] = {0, 0, 0, 0, 0, 0};
};

// The geometry as plain values, in storage order: point (3); line and cylinder (first and
// second point[, radius]); plane (centre, normal); arc (centre, normal, radius, begin, end);
// sphere (centre, radius); bounding box (x, y and z minimum and maximum).
std::vector<double> FeatureValues(const IMeasurementFeature& feature);
// A point element: the three numbers in the writer's double form (17 significant digits),
// one blank apart. Always true.
bool WritePointElement(MSAXWriter& writer, const wchar_t* tag, const MMPoint3d<double>& p);
// A new feature of the kind from such values, stored as given (an arc's record too); values
// it lacks are 0, values beyond its own are ignored.
IMeasurementFeature* MakeFeature(FeatureKind kind, const std::vector<double>& values);

} // namespace Measure

namespace UILayer {
// A feature has no children in a tree; its label is its tree label.
template <>
bool TreeItemBase<Measure::IMeasurementFeature>::HasChildrenInTree(const TreeFacade&) const;
template <>
void TreeItemBase<Measure::IMeasurementFeature>::RegisterChildrenInTree(TreeFacade&);
template <>
std::wstring TreeItemBase<Measure::IMeasurementFeature>::GetLabel() const;
template <>
CorvanCore::IDataItem* TreeItemBase<Measure::IMeasurementFeature>::GetIDataItem() const;
} // namespace UILayer
