#pragma once
// A part's bounding box measured along the model's axes: the wire frame of the box (its
// corner nearest the viewer drawn thin) and one label per axis on the box edge through the
// corner opposite it. The current axis (0 the whole box, 1 to 3 for X, Y, Z) chooses what a
// draw shows and which of the per-axis templates and real-life values the measurement's
// operations work on.
#include <array>
#include <cstdint>
#include <string>

#include "measure/drawing/Measurement.h"

namespace Measure {

class IMeasurementFeature;

class MMeasurementBBox : public MMeasurement {
public:
    MMeasurementBBox() = default;
    MMeasurementBBox(IMeasurementFeature* box, IParametersAnnotation* parameters);
    MMeasurementBBox(const MMeasurementBBox& other);
    MAnnotation* Clone() const override { return new MMeasurementBBox(*this); }
    // The measurement's values, the box feature, the per-axis templates and real-life values.
    void Assign(const MAnnotation& other, StubCopy stubs = StubCopy::Clone) override;

    // The box as whole internal units (minimum, maximum per axis); false when it is empty or
    // spans more than 32 bits, where nothing is measured or drawn.
    bool GetBox(std::array<int32_t, 6>& out) const;
    // The box feature is the first stub.
    IMeasurementFeature* GetBoxFeature() const;
    void SetBoxFeature(IMeasurementFeature* box);

    int32_t GetAxis() const { return m_axis; }
    void SetAxis(int32_t axis) { m_axis = axis >= 0 && axis <= 3 ? axis : 0; }
    // The extent of the current axis in the user's unit; 0 for the whole box.
    double GetValue() const override;
    // The current axis's template, else the annotation's.
    std::wstring GetLabelTemplate() const override;
    void SetLabelTemplate(const std::wstring& text) override;
    bool HasAxisRealLife() const { return m_realLife[size_t(m_axis)] > 0; }
    int32_t GetAxisRealLife() const { return m_realLife[size_t(m_axis)]; }
    void SetAxisRealLife(int32_t value) { m_realLife[size_t(m_axis)] = value; }
    // The same on a given axis (0 to 3; others read -1 or nothing and change nothing).
    int32_t GetAxisRealLife(int32_t axis) const { return InRange(axis) ? m_realLife[size_t(axis)] : -1; }
    void SetAxisRealLife(int32_t axis, int32_t value)
    {
        if (InRange(axis))
            m_realLife[size_t(axis)] = value;
    }
    std::wstring GetAxisTemplate(int32_t axis) const { return InRange(axis) ? m_templates[size_t(axis)] : L""; }
    void SetAxisTemplate(int32_t axis, const std::wstring& text)
    {
        if (InRange(axis))
            m_templates[size_t(axis)] = text;
    }

    void DrawDC(HDC dc, const RPCoordinateSystem& view, bool handles) override;
    // Boxes are drawn on device contexts only.
    void Draw2D(IVRender2D&, const RPCoordinateSystem&, bool) override {}
    void DrawHandlesDC(HDC dc, const RPCoordinateSystem& view) override;
    bool GetLabelHandlePosition(MPoint& out, const ICoordinateSystem* system) const override;
    void PlaceLabel(MPoint& centre, int32_t& angle, int32_t& width, int32_t& height, const MPoint& p1, const MPoint& p2,
                    const RPCoordinateSystem& view) const override;
    // The labels of X, Y and Z in this order; a hit makes its axis current.
    bool HitTestLabel(const MPoint& point, const RPCoordinateSystem& view, int32_t tolerance) const override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    static bool InRange(int32_t axis) { return axis >= 0 && axis <= 3; }

    // Changed by hit tests, which look but do not change what is measured.
    mutable int32_t m_axis = 0;
    std::array<int32_t, 4> m_realLife{-1, -1, -1, -1};
    std::array<std::wstring, 4> m_templates;
    // The dimension line of each axis in view pixels, as last drawn.
    std::array<std::array<MPoint, 2>, 3> m_lines{};
};

} // namespace Measure
