#pragma once
// Fitted features of older project files (point, line, plane, arc, cylinder, sphere) that
// their measurements refer to: read from their child elements, drawn, compared, picked,
// transformed and kept in binary form. All geometry is in doubles, internal units.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/gdi/Gdi.h"

class MMTransform;
#include "xmlpersist/SAXPersist.h"

namespace Old {

class STL_DATA;
class MStlVirtualCopy;

// Screen position of a model point; false when it has none.
class IViewProjection {
public:
    virtual ~IViewProjection() = default;
    virtual bool Project(const double point[3], POINT& screen) const = 0;
};

// What a pick reports of a feature: its kind and its geometry as integers.
struct FeaturePickRecord {
    enum Kind : int32_t { Point = 5, Line = 6, Arc = 7, Plane = 9, Cylinder = 10, Sphere = 11 };
    int32_t kind = 0;
    int32_t points[3][3] = {};
    int32_t value = 0;        // a line's length, the radius of an arc, cylinder or sphere
    float normal[3] = {0, 0, 0}; // a plane's normal
};

// Arguments of Transform by operation code: '(' translate by `vector`; ')' the matrix
// (12 values, rotation by rows then translation); '*' scale about `centre` by `factors`;
// '+' mirror about the plane where axis `axis` has the value `position`.
struct FeatureTransform {
    char op = '(';
    double vector[3] = {0, 0, 0};
    double matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    double centre[3] = {0, 0, 0};
    double factors[3] = {1, 1, 1};
    int axis = 0;
    double position = 0;
};

class IMeasurementFeature : public virtual ISAXReference {
public:
    ~IMeasurementFeature() override = default;

    virtual void Draw(HDC dc, const IViewProjection& view) const = 0;
    virtual bool IsEqual(const IMeasurementFeature& other) const = 0;
    virtual void FillPickRecord(FeaturePickRecord& record) const = 0;
    virtual void Transform(const FeatureTransform& t) = 0;
    // Each double as 8 little-endian bytes, in the order of the child elements.
    virtual void WriteBinary(std::vector<uint8_t>& out) const = 0;
    // False, nothing changed, when the bytes run short.
    virtual bool ReadBinary(const std::vector<uint8_t>& in, size_t& offset) = 0;
    virtual const wchar_t* GetTypeName() const = 0;
    virtual void Clear() = 0;
    virtual bool HandleTag(const std::wstring& tag, MSAXReader& reader) = 0;
    virtual bool Write(MSAXWriter& writer) const = 0;

    // The part on which it was measured.
    STL_DATA* part = nullptr;
    MStlVirtualCopy* copy = nullptr;

    // A point or vector of the geometry as the measurement interfaces hand it out: under
    // the transform when one is given (vectors as directions).
    static void Transformed(const double value[3], const MMTransform* transform, bool isVector, double out[3]);
};

// The features keep their values as a list of named slots, so that reading, writing,
// binary form and transforms share one description per class.
class RPMeasurementFeatureBase : public IMeasurementFeature {
public:
    void Draw(HDC dc, const IViewProjection& view) const override;
    bool IsEqual(const IMeasurementFeature& other) const override;
    void Transform(const FeatureTransform& t) override;
    void WriteBinary(std::vector<uint8_t>& out) const override;
    bool ReadBinary(const std::vector<uint8_t>& in, size_t& offset) override;
    void Clear() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

protected:
    enum SlotKind { PointSlot, NormalSlot, RadiusSlot };
    struct Slot {
        const wchar_t* tag;
        SlotKind kind;
        double* values;
    };
    virtual std::vector<Slot> Slots() = 0;
    std::vector<Slot> Slots() const { return const_cast<RPMeasurementFeatureBase*>(this)->Slots(); }
    // After a read of a child or a transform; an arc puts begin and end on its circle.
    virtual void AfterChange(const wchar_t*) {}
    // A normal read is normalised (arcs) or kept (planes).
    virtual bool NormalisesNormal() const { return false; }
};

class RPMeasurementPoint : public RPMeasurementFeatureBase {
public:
    const wchar_t* GetTypeName() const override { return L"Point3D"; }
    void FillPickRecord(FeaturePickRecord& record) const override;
    void GetPoint(double out[3], const MMTransform* t = nullptr) const { Transformed(point, t, false, out); }
    double point[3] = {0, 0, 0};

protected:
    std::vector<Slot> Slots() override { return {{L"Point", PointSlot, point}}; }
};

class RPMeasurementLine : public RPMeasurementFeatureBase {
public:
    const wchar_t* GetTypeName() const override { return L"Line3D"; }
    void FillPickRecord(FeaturePickRecord& record) const override;
    void GetPoint1(double out[3], const MMTransform* t = nullptr) const { Transformed(point1, t, false, out); }
    void GetPoint2(double out[3], const MMTransform* t = nullptr) const { Transformed(point2, t, false, out); }
    double point1[3] = {0, 0, 0};
    double point2[3] = {0, 0, 0};

protected:
    std::vector<Slot> Slots() override { return {{L"Point1", PointSlot, point1}, {L"Point2", PointSlot, point2}}; }
};

class RPMeasurementPlane : public RPMeasurementFeatureBase {
public:
    const wchar_t* GetTypeName() const override { return L"Plane3D"; }
    void FillPickRecord(FeaturePickRecord& record) const override;
    void GetCenter(double out[3], const MMTransform* t = nullptr) const { Transformed(center, t, false, out); }
    void GetNormal(double out[3], const MMTransform* t = nullptr) const { Transformed(normal, t, true, out); }
    double center[3] = {0, 0, 0};
    double normal[3] = {0, 0, 0};

protected:
    std::vector<Slot> Slots() override { return {{L"Center", PointSlot, center}, {L"Normal", NormalSlot, normal}}; }
};

class RPMeasurementArc : public RPMeasurementFeatureBase {
public:
    const wchar_t* GetTypeName() const override { return L"Arc3D"; }
    void FillPickRecord(FeaturePickRecord& record) const override;
    void Draw(HDC dc, const IViewProjection& view) const override;
    void GetCenter(double out[3], const MMTransform* t = nullptr) const { Transformed(center, t, false, out); }
    void GetNormal(double out[3], const MMTransform* t = nullptr) const { Transformed(normal, t, true, out); }
    void GetBegin(double out[3], const MMTransform* t = nullptr) const { Transformed(begin, t, false, out); }
    void GetEnd(double out[3], const MMTransform* t = nullptr) const { Transformed(end, t, false, out); }
    double GetRadius() const { return radius; }
    // True when begin and end are equal in all three coordinates.
    bool IsFullCircle() const;
    // The point projected onto the circle's plane and moved to the radius from the centre.
    void PutOnCircle(double p[3]) const;

    double center[3] = {0, 0, 0};
    double normal[3] = {0, 0, 0};
    double radius = 0;
    double begin[3] = {0, 0, 0};
    double end[3] = {0, 0, 0};

protected:
    std::vector<Slot> Slots() override
    {
        return {{L"Center", PointSlot, center}, {L"Normal", NormalSlot, normal}, {L"Radius", RadiusSlot, &radius},
                {L"Begin", PointSlot, begin},   {L"End", PointSlot, end}};
    }
    void AfterChange(const wchar_t* tag) override;
    bool NormalisesNormal() const override { return true; }
};

class RPMeasurementCylinder : public RPMeasurementFeatureBase {
public:
    const wchar_t* GetTypeName() const override { return L"Cylinder"; }
    void FillPickRecord(FeaturePickRecord& record) const override;
    void Draw(HDC dc, const IViewProjection& view) const override;
    // Point1 moved by the radius along a unit vector perpendicular to the axis.
    void SurfacePoint(double out[3]) const;
    void GetPoint1(double out[3], const MMTransform* t = nullptr) const { Transformed(point1, t, false, out); }
    void GetPoint2(double out[3], const MMTransform* t = nullptr) const { Transformed(point2, t, false, out); }
    // Point2 - Point1.
    void GetAxis(double out[3], const MMTransform* t = nullptr) const;
    double GetRadius() const { return radius; }

    double point1[3] = {0, 0, 0};
    double point2[3] = {0, 0, 0};
    double radius = 0;

protected:
    std::vector<Slot> Slots() override
    {
        return {{L"Point1", PointSlot, point1}, {L"Point2", PointSlot, point2}, {L"Radius", RadiusSlot, &radius}};
    }
};

class RPMeasurementSphere : public RPMeasurementFeatureBase {
public:
    const wchar_t* GetTypeName() const override { return L"Sphere"; }
    void FillPickRecord(FeaturePickRecord& record) const override;
    void GetCenter(double out[3], const MMTransform* t = nullptr) const { Transformed(center, t, false, out); }
    double GetRadius() const { return radius; }
    double center[3] = {0, 0, 0};
    double radius = 0;

protected:
    std::vector<Slot> Slots() override { return {{L"Center", PointSlot, center}, {L"Radius", RadiusSlot, &radius}}; }
};

} // namespace Old
