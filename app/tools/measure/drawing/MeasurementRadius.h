#pragma once
// Radii and diameters: the value of one circular feature (an arc or circle, a sphere, or
// the circle through three points), the circle or arc with the rest of it towards the
// label, a leader or a dimension line between extension lines, arrowheads and a label
// behind "R " or the diameter sign, on a device context and on the overlay renderer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/geometry/shapes/MMArc.h"
#include "measure/drawing/Measurement.h"

namespace Measure {

class IMeasurementFeature;

class MMeasurementRadius : public MMeasurement {
public:
    MMeasurementRadius() = default;
    MMeasurementRadius(IMeasurementStub* feature, IParametersAnnotation* parameters);
    MMeasurementRadius(const MMeasurementRadius& other);
    void Assign(const MAnnotation& other, StubCopy stubs = StubCopy::Clone) override;
    // The measurement's values, the extension vector and the four flags.
    virtual void CopyRadiusData(const MAnnotation& other, StubCopy stubs = StubCopy::Clone);

    // The circle in the target (none: the measurement system).
    virtual double GetRadius(const ICoordinateSystem* target = nullptr) const;
    virtual MPoint GetCenter(const ICoordinateSystem* target = nullptr) const;
    virtual MPoint GetNormal(const ICoordinateSystem* target = nullptr) const;
    virtual MPoint GetArcStart(const ICoordinateSystem* target = nullptr) const;
    virtual MPoint GetArcEnd(const ICoordinateSystem* target = nullptr) const;
    virtual bool IsFullCircle() const;
    virtual bool IsSphere() const;

    // The extension vector; with `scale` and without extension lines made as long as the
    // radius; as a direction in the target.
    MPoint GetScaledExtension(const ICoordinateSystem* target, bool scale) const;
    MPoint GetLeaderStart(const ICoordinateSystem* target = nullptr) const;
    MPoint GetLeaderEnd(const ICoordinateSystem* target, bool scale) const;
    // "R " for a radius, the diameter sign and a blank for a diameter.
    std::wstring GetPrefix() const;

    double GetValue() const override;
    // The prefix and the value text; an overruled label stands alone.
    std::wstring GetLabelText() const override;

    // The circle or arc as drawn (start and end on it, a whole circle ending on its start)
    // and the rest towards the label point; false when there is no such rest.
    MMArc MainArc() const;
    bool SecondArc(MMArc& out) const;
    // The arc's polyline in view pixels.
    std::vector<MPoint> ArcPolyline(const MMArc& arc, const RPCoordinateSystem& view) const;

    void DrawDC(HDC dc, const RPCoordinateSystem& view, bool handles) override;
    void Draw2D(IVRender2D& r, const RPCoordinateSystem& view, bool handles) override;
    bool HitTestLabel(const MPoint& point, const RPCoordinateSystem& view, int32_t tolerance) const override;
    // The label point follows the cursor on the circle's plane.
    int32_t DragLabel(double x, double y, const RPCoordinateSystem& view, const RPCoordinateSystem* other) override;
    void PrepareFeatureReplacement(IMeasurementStub* stub) override;
    bool GetLabelHandlePosition(MPoint& out, const ICoordinateSystem* system) const override;
    bool ExpandPlaceholder(std::wstring& text, size_t p) const override;
    // p1 and p2 in view pixels.
    void PlaceLabel(MPoint& centre, int32_t& angle, int32_t& width, int32_t& height, const MPoint& p1, const MPoint& p2,
                    const RPCoordinateSystem& view) const override;

    bool WriteRadiusElements(MSAXWriter& writer) const;
    bool ReadRadiusElement(const std::wstring& name, MSAXReader& reader);
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    bool showAsDiameter = true;
    bool useExtensionLines = true;
    bool textInsideCircle = false;
    bool useShelfForText = false;

protected:
    // Turns the extension vector from the old circle normal to the new one.
    void RotateExtension(const MPoint& newNormal, const MPoint& oldNormal);
    const RPCoordinateSystem& MeasurementSystem() const;

private:
    // The two view points the label and the arrowheads go between, and the leader's ends;
    // false when nothing but the circle is drawn.
    struct Figure {
        MPoint leaderFrom, leaderTo, labelFrom, labelTo, arrowFrom, arrowTo;
        MPoint extension;
        bool dimension = false;
    };
    bool LayOut(Figure& out, const RPCoordinateSystem& view) const;
    bool ArrowVectors(const MPoint& from, const MPoint& to, const RPCoordinateSystem& view, MPoint& h, MPoint& l) const;
};

class MMeasurementRadiusArc : public MMeasurementRadius {
public:
    MMeasurementRadiusArc() = default;
    MMeasurementRadiusArc(IMeasurementFeature* feature, IParametersAnnotation* parameters);
    MAnnotation* Clone() const override { return new MMeasurementRadiusArc(*this); }
    // A circle without a plane (no normal) or without a finite radius, as a file may hold
    // one, spans nothing to measure or draw.
    bool IsMeasurable() const override;
    void DrawDC(HDC dc, const RPCoordinateSystem& view, bool handles) override;
    void Draw2D(IVRender2D& r, const RPCoordinateSystem& view, bool handles) override;
};

class MMeasurementRadiusSphere : public MMeasurementRadius {
public:
    MMeasurementRadiusSphere() = default;
    MMeasurementRadiusSphere(IMeasurementFeature* feature, IParametersAnnotation* parameters);
    MAnnotation* Clone() const override { return new MMeasurementRadiusSphere(*this); }
    // Flat in the measurement system whatever the view.
    MPoint GetNormal(const ICoordinateSystem* target = nullptr) const override;
    MPoint GetArcStart(const ICoordinateSystem* = nullptr) const override { return {}; }
    MPoint GetArcEnd(const ICoordinateSystem* = nullptr) const override { return {}; }
    bool IsFullCircle() const override { return true; }
    bool GetHandlePosition(int32_t index, MPoint& out, const ICoordinateSystem* system) const override;
};

class MMeasurementRadius3Points : public MMeasurementRadius {
public:
    MMeasurementRadius3Points() = default;
    MMeasurementRadius3Points(IMeasurementFeature* first, IMeasurementFeature* second, IMeasurementFeature* third,
                              IParametersAnnotation* parameters);
    MMeasurementRadius3Points(const MMeasurementRadius3Points& other);
    ~MMeasurementRadius3Points() override;
    MAnnotation* Clone() const override { return new MMeasurementRadius3Points(*this); }
    void CopyRadiusData(const MAnnotation& other, StubCopy stubs = StubCopy::Clone) override;

    double GetRadius(const ICoordinateSystem* target = nullptr) const override;
    MPoint GetCenter(const ICoordinateSystem* target = nullptr) const override;
    MPoint GetNormal(const ICoordinateSystem* target = nullptr) const override;
    MPoint GetArcStart(const ICoordinateSystem* target = nullptr) const override;
    MPoint GetArcEnd(const ICoordinateSystem* target = nullptr) const override;
    bool IsFullCircle() const override { return closed; }
    bool IsSphere() const override { return false; }
    // Whether the three points span a circle.
    bool IsMeasurable() const override;

    IMeasurementStub* GetCornerStub() const { return m_corner; }
    void SetCornerStub(IMeasurementStub* corner) { m_corner = corner; }
    void CollectStubs(std::vector<IMeasurementStub*>& out) const override;
    int32_t SetStubAtHandle(IMeasurementStub* stub) override;
    void SetStubAnywhere(IMeasurementStub* stub) override;
    bool GetHandlePosition(int32_t index, MPoint& out, const ICoordinateSystem* system) const override;
    void PrepareFeatureReplacement(IMeasurementStub* stub) override;
    void DrawDC(HDC dc, const RPCoordinateSystem& view, bool handles) override;
    void Draw2D(IVRender2D& r, const RPCoordinateSystem& view, bool handles) override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // Shows the whole circle instead of the arc through the three points.
    bool closed = false;

private:
    // The circle through the stubs' points (the arc from the first to the third through the
    // second); false for points on one line or missing ones.
    bool Fit(MMArc& out, IMeasurementStub* a, IMeasurementStub* b, IMeasurementStub* c) const;
    bool FitNow(MMArc& out) const;

    IMeasurementStub* m_corner = nullptr;
    std::unique_ptr<IMeasurementStub> m_ownedCorner;
    unsigned int m_readCorner = 0;
};

} // namespace Measure
