#pragma once
// Distances: the value with its X, Y and Z components between the two points a kind
// measures, the two extension vectors that hold the dimension line away from them (their
// defaults, dragging and following feature changes), the figure on a device context and on
// the overlay renderer, and the six kinds between points, lines and planes.
#include <cstdint>
#include <string>

#include "kernel/geometry/shapes/MMArc.h"
#include "measure/drawing/Measurement.h"

namespace Measure {

class IMeasurementFeature;

class MMeasurementDistance : public MMeasurement {
public:
    MMeasurementDistance() = default;
    MMeasurementDistance(IMeasurementStub* from, IMeasurementStub* to, IParametersAnnotation* parameters, bool x,
                         bool y, bool z);
    MMeasurementDistance(const MMeasurementDistance& other);
    void Assign(const MAnnotation& other, StubCopy stubs = StubCopy::Clone) override;
    // The measurement's values, the to-vector and the turning flag.
    virtual void CopyDistanceData(const MAnnotation& other, StubCopy stubs = StubCopy::Clone);

    double GetDistance(const ICoordinateSystem* target = nullptr) const;
    // Length in model units and the component magnitudes, axes that do not count left out.
    void GetComponents(double& length, double& dx, double& dy, double& dz, const ICoordinateSystem* target = nullptr) const;
    double GetValue() const override { return GetDistance(); }
    std::wstring GetLabelText() const override { return WithLengthUnit(MMeasurement::GetLabelText()); }
    MPoint GetExtensionVectorFrom(const ICoordinateSystem* target = nullptr) const;
    MPoint GetExtensionVectorTo(const ICoordinateSystem* target = nullptr) const;
    void SetExtensionVectors(const MPoint& from, const MPoint& to)
    {
        m_extension = from;
        m_extensionTo = to;
    }

    void DragMeasureLine(MPoint& from, MPoint& to, double x, double y, const RPCoordinateSystem& view,
                         const RPCoordinateSystem* other) const;
    void DragExtensionDirection(MPoint& from, MPoint& to, double x, double y, const RPCoordinateSystem& view,
                                const RPCoordinateSystem* other) const;
    virtual void ComputeDefaultExtensionVectors(MPoint& from, MPoint& to, const RPCoordinateSystem* view,
                                                const RPCoordinateSystem* other) const;
    void FollowFromMove(MPoint& from, MPoint& to, const MPoint& newA, const MPoint& newC) const;
    void FollowToMove(MPoint& from, MPoint& to, const MPoint& newA, const MPoint& newC) const;
    void TurnExtensionVectors(MPoint& from, MPoint& to, const MPoint& oldA, const MPoint& oldC, const MPoint& newA,
                              const MPoint& newC) const;
    // With the turning flag clear and one axis: the vectors keep their directions.
    void ShiftExtensionVectors(MPoint& from, MPoint& to, const MPoint&, const MPoint&, const MPoint&,
                               const MPoint&) const
    {
        from = m_extension;
        to = m_extensionTo;
    }

    virtual void DrawFeatureExtensionFromDC(HDC, const MPoint&, const MPoint&, const RPCoordinateSystem&) {}
    virtual void DrawFeatureExtensionToDC(HDC, const MPoint&, const MPoint&, const RPCoordinateSystem&) {}
    void DrawMeasureLineDC(HDC dc, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view);
    void DrawExtensionLinesDC(HDC dc, const MPoint& a, const MPoint& c, const MPoint& eF, const MPoint& eT,
                              const RPCoordinateSystem& view);
    void DrawArrowsDC(HDC dc, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view);
    void DrawMeasureLine2D(IVRender2D& r, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view);
    void DrawExtensionLines2D(IVRender2D& r, const MPoint& a, const MPoint& c, const MPoint& eF, const MPoint& eT,
                              const RPCoordinateSystem& view);
    void DrawArrows2D(IVRender2D& r, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view);

    MPoint GetExtensionEndFrom(const ICoordinateSystem* target = nullptr) const;
    MPoint GetExtensionEndTo(const ICoordinateSystem* target = nullptr) const;
    bool HasDirectionHandle(const ICoordinateSystem* target) const;

    bool WriteDistanceElements(MSAXWriter& writer) const;
    bool ReadDistanceElement(const std::wstring& name, MSAXReader& reader);

    void DrawDC(HDC dc, const RPCoordinateSystem& view, bool handles) override;
    void Draw2D(IVRender2D& r, const RPCoordinateSystem& view, bool handles) override;
    bool HitTestLabel(const MPoint& point, const RPCoordinateSystem& view, int32_t tolerance) const override;
    int32_t DragLabel(double x, double y, const RPCoordinateSystem& view, const RPCoordinateSystem* other) override;
    void PrepareFeatureReplacement(IMeasurementStub* stub) override;
    // The grip at the first extension end (and at the second where the parameters offer it).
    void CollectExtraGrips(std::vector<MPoint>& out, const RPCoordinateSystem& view) const override;
    bool GetHandlePosition(int32_t index, MPoint& out, const ICoordinateSystem* system) const override;
    bool GetLabelHandlePosition(MPoint& out, const ICoordinateSystem* system) const override;
    bool ExpandPlaceholder(std::wstring& text, size_t p) const override;
    void PlaceLabel(MPoint& centre, int32_t& angle, int32_t& width, int32_t& height, const MPoint& p1, const MPoint& p2,
                    const RPCoordinateSystem& view) const override;

    // The three element sets in order, and reference resolution: what every kind persists.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    bool turning = true;

protected:
    // The axis of the default vectors when all three axes count, for the kinds that take
    // it from a line; none for the others.
    void DefaultsAbout(MPoint& from, MPoint& to, const MPoint& axis, const RPCoordinateSystem* other) const;
    // The measured direction m (unit, in the system of the defaults).
    MPoint MeasuredDirection(const RPCoordinateSystem* other) const;
    // The defaults about the second feature's line, and the join of a measured point off
    // that line's segment (the kinds that measure to a line).
    void DefaultsAlongSecondLine(MPoint& from, MPoint& to, const RPCoordinateSystem* other) const;
    void JoinSecondLineDC(HDC dc, const MPoint& measured, const RPCoordinateSystem& view);

    MPoint m_extensionTo;
};

// The foot of `a` on the infinite line through p1 and p2 (the middle when they coincide).
MPoint DistanceFootOnLine(const MPoint& a, const MPoint& p1, const MPoint& p2);
// The foot of `a` on the plane through q with normal n along the normal.
MPoint DistanceFootOnPlane(const MPoint& a, const MPoint& q, const MPoint& n);

#define MEASURE_DISTANCE_KIND(Name)                                                                                    \
    class Name : public MMeasurementDistance {                                                                         \
    public:                                                                                                            \
        Name() = default;                                                                                              \
        Name(IMeasurementFeature* from, IMeasurementFeature* to, IParametersAnnotation* parameters, bool x, bool y,    \
             bool z);                                                                                                  \
        MAnnotation* Clone() const override { return new Name(*this); }                                                \
        MPoint GetPointFrom(const ICoordinateSystem* target = nullptr) const override;                                 \
        MPoint GetPointTo(const ICoordinateSystem* target = nullptr) const override;                                   \
        bool IsMeasurable() const override;

MEASURE_DISTANCE_KIND(MMeasurementDistancePointToPoint)
};

MEASURE_DISTANCE_KIND(MMeasurementDistancePointToLine)
void SetStubAnywhere(IMeasurementStub* stub) override;
void ComputeDefaultExtensionVectors(MPoint& from, MPoint& to, const RPCoordinateSystem* view,
                                    const RPCoordinateSystem* other) const override;
void DrawFeatureExtensionToDC(HDC dc, const MPoint& a, const MPoint& b, const RPCoordinateSystem& view) override;
};

MEASURE_DISTANCE_KIND(MMeasurementDistancePointToPlane)
void SetStubAnywhere(IMeasurementStub* stub) override;
void DrawFeatureExtensionToDC(HDC dc, const MPoint& a, const MPoint& b, const RPCoordinateSystem& view) override;
};

MEASURE_DISTANCE_KIND(MMeasurementDistanceLineToLine)
void ComputeDefaultExtensionVectors(MPoint& from, MPoint& to, const RPCoordinateSystem* view,
                                    const RPCoordinateSystem* other) const override;
void DrawFeatureExtensionFromDC(HDC dc, const MPoint& a, const MPoint& b, const RPCoordinateSystem& view) override;
void DrawFeatureExtensionToDC(HDC dc, const MPoint& a, const MPoint& b, const RPCoordinateSystem& view) override;

private:
// The points of the lines nearest to each other; false for parallel lines.
bool ClosestPoints(MPoint& q1, MPoint& q2) const;
};

MEASURE_DISTANCE_KIND(MMeasurementDistanceLineToPlane)
void SetStubAnywhere(IMeasurementStub* stub) override;
void ComputeDefaultExtensionVectors(MPoint& from, MPoint& to, const RPCoordinateSystem* view,
                                    const RPCoordinateSystem* other) const override;
void DrawFeatureExtensionToDC(HDC dc, const MPoint& a, const MPoint& b, const RPCoordinateSystem& view) override;
};

MEASURE_DISTANCE_KIND(MMeasurementDistancePlaneToPlane)
void DrawFeatureExtensionToDC(HDC dc, const MPoint& a, const MPoint& b, const RPCoordinateSystem& view) override;
};

#undef MEASURE_DISTANCE_KIND

// Distances across circles as a caliper takes them: on each circle the point nearest to the
// other feature (type 1) or farthest from it (any other type).
class MMeasurementDistanceCaliper : public MMeasurementDistance {
public:
    MMeasurementDistanceCaliper() = default;
    MMeasurementDistanceCaliper(IMeasurementFeature* from, IMeasurementFeature* to, IParametersAnnotation* parameters,
                                int32_t type, bool x, bool y, bool z);
    // The distance's values and the caliper type.
    void CopyDistanceData(const MAnnotation& other, StubCopy stubs = StubCopy::Clone) override;
    // The two points differ.
    bool IsMeasurable() const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    bool Nearest() const { return caliperType == 1; }
    int32_t caliperType = 1;
};

// The point of the circle nearest to the reference (nearest) or farthest from it, in world
// coordinates; a reference on the circle's axis gives the centre.
MPoint CaliperPointOnCircle(const MMArc& circle, const MPoint& reference, bool nearest);

class MMeasurementDistanceCaliperArcToArc : public MMeasurementDistanceCaliper {
public:
    using MMeasurementDistanceCaliper::MMeasurementDistanceCaliper;
    MAnnotation* Clone() const override { return new MMeasurementDistanceCaliperArcToArc(*this); }
    // The first point lies on the second arc (towards the first centre), the second on the
    // first arc.
    MPoint GetPointFrom(const ICoordinateSystem* target = nullptr) const override;
    MPoint GetPointTo(const ICoordinateSystem* target = nullptr) const override;
};

class MMeasurementDistanceCaliperArcToLine : public MMeasurementDistanceCaliper {
public:
    using MMeasurementDistanceCaliper::MMeasurementDistanceCaliper;
    MAnnotation* Clone() const override { return new MMeasurementDistanceCaliperArcToLine(*this); }
    // The caliper point on the arc's circle for the foot of the centre on the line.
    MPoint GetPointFrom(const ICoordinateSystem* target = nullptr) const override;
    // The foot of the arc's centre on the (unbounded) line.
    MPoint GetPointTo(const ICoordinateSystem* target = nullptr) const override;
    // An arc becomes the first feature, a line the second; others are ignored.
    void SetStubAnywhere(IMeasurementStub* stub) override;
    void ComputeDefaultExtensionVectors(MPoint& from, MPoint& to, const RPCoordinateSystem* view,
                                        const RPCoordinateSystem* other) const override;
    void DrawFeatureExtensionToDC(HDC dc, const MPoint& a, const MPoint& b, const RPCoordinateSystem& view) override;
};

} // namespace Measure
