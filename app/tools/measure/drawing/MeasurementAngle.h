#pragma once
// Angles: the value in degrees between two legs that meet at a corner, the sector the
// extension vector picks (the inner angle or its supplement), the arc with its legs and
// arrowheads on a device context and on the overlay renderer, dragging the arc, and the
// four kinds between three points, lines and planes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "measure/drawing/Measurement.h"

namespace Measure {

class IMeasurementFeature;

class MMeasurementAngle : public MMeasurement {
public:
    MMeasurementAngle() = default;
    MMeasurementAngle(IMeasurementStub* from, IMeasurementStub* to, IParametersAnnotation* parameters, bool x, bool y,
                      bool z);
    MMeasurementAngle(const MMeasurementAngle& other);
    void Assign(const MAnnotation& other, StubCopy stubs = StubCopy::Clone) override;
    // The measurement's values and the extension vector (the kinds add their own data).
    virtual void CopyAngleData(const MAnnotation& other, StubCopy stubs = StubCopy::Clone);

    double GetAngleDegrees(const ICoordinateSystem* target = nullptr) const;
    double GetValue() const override { return GetAngleDegrees(); }
    virtual MPoint GetCornerPoint(const ICoordinateSystem*) const { return {}; }
    // The arc's ends on the legs, after dropping the axes that do not count.
    MPoint GetFirstLegEnd(const ICoordinateSystem* target = nullptr) const;
    MPoint GetSecondLegEnd(const ICoordinateSystem* target = nullptr) const;

    // e1, e2 and c in the measurement system for the arc and arrowheads, in view pixels for
    // the legs.
    void DrawArcDC(HDC dc, const MPoint& e1, const MPoint& e2, const MPoint& c, const RPCoordinateSystem& view);
    void DrawLegsDC(HDC dc, const MPoint& e1, const MPoint& e2, const MPoint& c, const RPCoordinateSystem& view);
    void DrawArrowheadsDC(HDC dc, const MPoint& e1, const MPoint& e2, const MPoint& c, const RPCoordinateSystem& view);
    void PaintArc(IVRender2D& r, const MPoint& e1, const MPoint& e2, const MPoint& c, const RPCoordinateSystem& view);
    void PaintLegs(IVRender2D& r, const MPoint& e1, const MPoint& e2, const MPoint& c, const RPCoordinateSystem& view);
    void PaintArrowheads(IVRender2D& r, const MPoint& e1, const MPoint& e2, const MPoint& c,
                         const RPCoordinateSystem& view);
    // The arc's points in view pixels, start to end.
    std::vector<MPoint> ArcPoints(const MPoint& e1, const MPoint& e2, const MPoint& c,
                                  const RPCoordinateSystem& view) const;

    bool WriteExtensionVector(MSAXWriter& writer) const;
    bool ReadExtensionVector(const std::wstring& name, MSAXReader& reader);

    std::wstring GetLabelText() const override { return MMeasurement::GetLabelText() + L"\u00B0"; }
    // A tolerance text there is ends in the degree sign too.
    std::wstring GetUpperToleranceText() const override;
    std::wstring GetLowerToleranceText() const override;

    void DrawDC(HDC dc, const RPCoordinateSystem& view, bool handles) override;
    void Draw2D(IVRender2D& r, const RPCoordinateSystem& view, bool handles) override;
    bool HitTestLabel(const MPoint& point, const RPCoordinateSystem& view, int32_t tolerance) const override;
    int32_t DragLabel(double x, double y, const RPCoordinateSystem& view, const RPCoordinateSystem* other) override;
    // The extension vector from a view point on the angle's plane.
    void DragArc(double x, double y, const RPCoordinateSystem& view);
    bool GetHandlePosition(int32_t index, MPoint& out, const ICoordinateSystem* system) const override;
    bool GetLabelHandlePosition(MPoint& out, const ICoordinateSystem* system) const override;
    void PlaceLabel(MPoint& centre, int32_t& angle, int32_t& width, int32_t& height, const MPoint& p1, const MPoint& p2,
                    const RPCoordinateSystem& view) const override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

protected:
    // The sector rule: the arc's reference points from the corner and the unit leg
    // directions (`opposedShortcut`: legs pointing apart take unit distance from the corner).
    void SectorPoints(MPoint& from, MPoint& to, const MPoint& c, const MPoint& d1, const MPoint& d2,
                      bool opposedShortcut) const;
    // The leg directions of the kind, in the measurement system; false without features.
    virtual bool LegDirections(MPoint&, MPoint&) const { return false; }
    virtual bool OpposedShortcut() const { return false; }
    // The grip that shows the corner, where a kind has one.
    virtual int32_t CornerHandle() const { return -1; }
    MPoint SectorPoint(bool first, const ICoordinateSystem* target) const;
    const RPCoordinateSystem& MeasurementSystem() const;

private:
    MPoint LegEnd(const MPoint& p, const ICoordinateSystem* target) const;
    MPoint LabelAnchor(const MPoint& e1, const MPoint& e2) const;
};

#define MEASURE_ANGLE_KIND(Name)                                                                                       \
    class Name : public MMeasurementAngle {                                                                            \
    public:                                                                                                            \
        Name();                                                                                                        \
        MAnnotation* Clone() const override { return new Name(*this); }                                                \
        MPoint GetPointFrom(const ICoordinateSystem* target = nullptr) const override                                  \
        {                                                                                                              \
            return SectorPoint(true, target);                                                                          \
        }                                                                                                              \
        MPoint GetPointTo(const ICoordinateSystem* target = nullptr) const override                                    \
        {                                                                                                              \
            return SectorPoint(false, target);                                                                         \
        }                                                                                                              \
        MPoint GetCornerPoint(const ICoordinateSystem* target = nullptr) const override;                               \
        bool IsMeasurable() const override;                                                                            \
                                                                                                                       \
    protected:                                                                                                         \
        bool LegDirections(MPoint& d1, MPoint& d2) const override;                                                     \
                                                                                                                       \
    public:

MEASURE_ANGLE_KIND(MMeasurementAngle3Points)
MMeasurementAngle3Points(IMeasurementFeature* from, IMeasurementFeature* to, IMeasurementFeature* corner,
                         IParametersAnnotation* parameters, bool x, bool y, bool z);
MMeasurementAngle3Points(const MMeasurementAngle3Points& other);
~MMeasurementAngle3Points() override;
void CopyAngleData(const MAnnotation& other, StubCopy stubs = StubCopy::Clone) override;
IMeasurementStub* GetCornerStub() const { return m_corner; }
void SetCornerStub(IMeasurementStub* corner) { m_corner = corner; }
void CollectStubs(std::vector<IMeasurementStub*>& out) const override;
int32_t SetStubAtHandle(IMeasurementStub* stub) override;
void SetStubAnywhere(IMeasurementStub* stub) override;
bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
void ResolveReferences(MSAXReader& reader) override;
bool Write(MSAXWriter& writer) const override;

protected:
bool OpposedShortcut() const override { return true; }
int32_t CornerHandle() const override { return 4; }

private:
IMeasurementStub* m_corner = nullptr;
std::unique_ptr<IMeasurementStub> m_ownedCorner;
unsigned int m_readCorner = 0;
};

MEASURE_ANGLE_KIND(MMeasurementAngleLineToLine)
MMeasurementAngleLineToLine(IMeasurementFeature* from, IMeasurementFeature* to, IParametersAnnotation* parameters,
                            bool x, bool y, bool z);
};

MEASURE_ANGLE_KIND(MMeasurementAngleLineToPlane)
MMeasurementAngleLineToPlane(IMeasurementFeature* from, IMeasurementFeature* to, IParametersAnnotation* parameters,
                             bool x, bool y, bool z);
void SetStubAnywhere(IMeasurementStub* stub) override;
};

MEASURE_ANGLE_KIND(MMeasurementAnglePlaneToPlane)
MMeasurementAnglePlaneToPlane(IMeasurementFeature* from, IMeasurementFeature* to, IParametersAnnotation* parameters,
                              bool x, bool y, bool z);
void CopyAngleData(const MAnnotation& other, StubCopy stubs = StubCopy::Clone) override;
MPoint GetStoredCorner() const { return m_cornerPoint; }
void SetStoredCorner(const MPoint& p) { m_cornerPoint = p; }
// Slides the corner along the planes' intersection line to the point nearest the view
// point (no view: nearest in the measurement system's x and y).
void MoveCorner(double x, double y, const RPCoordinateSystem* view);
int32_t DragLabel(double x, double y, const RPCoordinateSystem& view, const RPCoordinateSystem* other) override;
void PrepareFeatureReplacement(IMeasurementStub* stub) override;
bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
bool Write(MSAXWriter& writer) const override;

protected:
int32_t CornerHandle() const override { return 3; }

private:
// The intersection line of the two planes; false when they are parallel.
bool IntersectionLine(MPoint& q, MPoint& l) const;
MPoint m_cornerPoint;
};

#undef MEASURE_ANGLE_KIND

} // namespace Measure
