#pragma once
// The base of every measurement drawing object: which of X, Y and Z count, the rounding and
// decimals of the value, an overruled value and text, a value measured on the real part, a
// tolerance of three types, and the label, laid out along the measured line or boxed, on a
// device context and on the overlay renderer. The kinds supply the value and the figure.
#include <cstdint>
#include <string>

#include "measure/drawing/Annotation.h"

namespace Measure {

enum class ToleranceType : int32_t { No = 0, Symmetric = 1, Bilateral = 2, Limits = 3 };

// The label's total size and its parts' sizes (padded as the tolerance type lays them out).
struct LabelSize {
    int32_t width = 0, height = 0;
    SIZE value{0, 0}, upper{0, 0}, lower{0, 0};
};

class MMeasurement : public MAnnotation {
public:
    // Values that go into a number format and a power of ten: kept to what prints.
    static constexpr int32_t kMaxPrecision = 9;
    static constexpr int32_t kMinRoundOff = -6;
    static constexpr int32_t kMaxRoundOff = 9;

    MMeasurement();
    MMeasurement(const MMeasurement& other);
    void Assign(const MAnnotation& other, StubCopy stubs = StubCopy::Clone) override;

    virtual void PlaceLabel(MPoint& centre, int32_t& angle, int32_t& width, int32_t& height, const MPoint& p1,
                            const MPoint& p2, const RPCoordinateSystem& view) const;
    virtual double GetValue() const { return 0.0; }
    virtual std::wstring GetLabelText() const { return BuildLabelText(); }
    // A length's label as shown: the value followed by the display's length unit ("2.34 mm"),
    // unless the user typed the text instead.
    std::wstring WithLengthUnit(const std::wstring& text) const;
    virtual std::wstring GetUpperToleranceText() const;
    virtual std::wstring GetLowerToleranceText() const;
    bool HasRealLifeValue() const { return m_realLife > 0; }
    void ClearRealLifeValue() { m_realLife = -1; }
    int32_t GetRealLifeValue() const { return m_realLife; }
    void SetRealLifeValue(int32_t value) { m_realLife = value; }
    virtual MPoint GetComponentPoint(const ICoordinateSystem* target = nullptr) const;

    virtual int32_t DrawLabelDC(HDC dc, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view);
    virtual int32_t DrawRotatedLabelDC(HDC dc, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view);
    virtual int32_t DrawBoxedLabelDC(HDC dc, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view);
    virtual void DrawLabel2D(IVRender2D& r, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view);
    virtual void DrawRotatedLabel2D(IVRender2D& r, const MPoint& p1, const MPoint& p2, const RPCoordinateSystem& view);
    virtual void DrawBoxedLabel2D(IVRender2D& r, const MPoint& p1, const MPoint& p2, bool box,
                                  const RPCoordinateSystem& view);
    virtual void DrawComponentLineDC(HDC dc, const MPoint& from, const MPoint& to, const RPCoordinateSystem& view);
    virtual void DrawComponentLine2D(IVRender2D& r, const MPoint& from, const MPoint& to, const RPCoordinateSystem& view);

    bool WriteMeasurementElements(MSAXWriter& writer) const;
    bool ReadMeasurementElement(const std::wstring& name, MSAXReader& reader);

    int32_t AcceptStub(IMeasurementStub* stub) override;
    bool ExpandPlaceholder(std::wstring& text, size_t p) const override;

    // The number rounded at the round-off and printed with the precision's decimals, with
    // the locale's decimal separator.
    std::wstring FormatValue(double x) const;
    LabelSize MeasureLabel(const RPCoordinateSystem* view) const;
    // The widest line and the sum of the line heights.
    static SIZE MeasureTextBlock(const std::wstring& text, HDC dc);

    bool useX = true, useY = true, useZ = true;
    bool drawFeatures = true;
    bool overruled = false;
    double overruledValue = 0.0;
    std::wstring overruledText;
    ToleranceType toleranceType = ToleranceType::No;
    double upperTolerance = 0.0;
    double lowerTolerance = 0.0;
    bool labelHidden = false;

    int32_t GetRoundOff() const { return m_roundOff; }
    void SetRoundOff(int32_t value);
    int32_t GetPrecision() const { return m_precision; }
    void SetPrecision(int32_t value);
    int32_t GetTolerancePrecision() const { return m_tolerancePrecision; }
    void SetTolerancePrecision(int32_t value);
    // How many of the axis flags are set.
    int32_t AxisCount() const { return int32_t(useX) + int32_t(useY) + int32_t(useZ); }

protected:
    // The label font for the view: the own description, or for text scaled with the view
    // the point font of the size the view shows; false when that font has no height.
    bool LabelLogFont(LOGFONTW& font, const RPCoordinateSystem* view, bool scaled) const;
    const RPCoordinateSystem* LabelSystem() const;

private:
    int32_t m_roundOff = 2;
    int32_t m_precision = 2;
    int32_t m_realLife = -1;
    int32_t m_tolerancePrecision = 2;
};

// A number with N decimals and the locale's decimal separator.
std::wstring FormatLabelNumber(double value, int32_t decimals);

} // namespace Measure
