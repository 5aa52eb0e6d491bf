#pragma once
// What the drawing objects of measurements and annotations draw with: colours, the label
// font, arrow and grip sizes, tolerances and line widths, read live from the preference
// chapter "Measurements" so that a changed preference shows at the next drawing. Two shared
// sets exist, one for measurements and one for annotations; drawing objects never own them.
#include <cstdint>
#include <optional>

#include "common/MColor.h"
#include "guicontrols/drawing/MLogFont.h"

class CPreferencesRPMeasurements;

namespace Measure {

class ICoordinateSystem;

class IParametersAnnotation {
public:
    virtual MColor GetLineColour() const = 0;
    virtual MColor GetExtensionColour() const = 0;
    virtual MColor GetFrameColour() const = 0;
    virtual MColor GetFillColour() const = 0;
    virtual MColor GetTextColour() const = 0;
    virtual bool IsTextAligned() const = 0;
    virtual bool IsLabelBoxed() const = 0;
    virtual const MFontMillimeters& GetDefaultFont() const = 0;
    virtual bool GetFirstFlag() const = 0;
    // The shared set of the same class: copies of a drawing object share their set.
    virtual IParametersAnnotation* Clone() const = 0;
    // Internal units to user units.
    virtual float GetUnitFactor() const = 0;
    virtual int32_t GetArrowStyle() const = 0;
    // In internal units.
    virtual double GetArrowWidth() const = 0;
    virtual double GetArrowHeight() const = 0;
    virtual MColor GetHandleColour() const = 0;
    virtual int32_t GetHandleRadius() const = 0;
    virtual const ICoordinateSystem* GetCoordinateSystemOverride() const = 0;
    virtual bool GetSecondFlag() const = 0;
    virtual bool GetThirdFlag() const = 0;
    // The chord error allowed for circles.
    virtual double GetTessellationTolerance() const = 0;
    // The tolerance of the plane tests of distances.
    virtual double GetGeometryTolerance() const = 0;
    virtual bool IsTextScaledWithView() const = 0;
    virtual float GetLineWidth() const = 0;
    virtual float GetFrameLineWidth() const = 0;
    virtual bool AreWidthsInModelUnits() const = 0;
    virtual std::optional<float> GetMinPixelWidth() const = 0;
    virtual std::optional<float> GetMaxPixelWidth() const = 0;
    virtual ~IParametersAnnotation() = default;
    virtual MColor GetFeatureColour() const = 0;
};

class RPParametersMeasurementDistance : public IParametersAnnotation {
public:
    // The one shared measurement set, made on first use.
    static RPParametersMeasurementDistance& Shared();

    MColor GetLineColour() const override;
    MColor GetExtensionColour() const override;
    MColor GetFrameColour() const override { return MColor(0.0f, 0.0f, 0.0f, 1.0f); }
    MColor GetFillColour() const override { return m_fill; }
    MColor GetTextColour() const override;
    bool IsTextAligned() const override;
    bool IsLabelBoxed() const override { return true; }
    const MFontMillimeters& GetDefaultFont() const override;
    bool GetFirstFlag() const override { return false; }
    IParametersAnnotation* Clone() const override { return &Shared(); }
    float GetUnitFactor() const override;
    int32_t GetArrowStyle() const override;
    double GetArrowWidth() const override;
    double GetArrowHeight() const override;
    MColor GetHandleColour() const override;
    int32_t GetHandleRadius() const override;
    const ICoordinateSystem* GetCoordinateSystemOverride() const override { return nullptr; }
    bool GetSecondFlag() const override { return true; }
    bool GetThirdFlag() const override { return false; }
    double GetTessellationTolerance() const override { return 10.0; }
    double GetGeometryTolerance() const override { return 0.0001; }
    bool IsTextScaledWithView() const override { return false; }
    float GetLineWidth() const override { return 0.0f; }
    float GetFrameLineWidth() const override { return 0.0f; }
    bool AreWidthsInModelUnits() const override { return false; }
    std::optional<float> GetMinPixelWidth() const override { return std::nullopt; }
    std::optional<float> GetMaxPixelWidth() const override { return std::nullopt; }
    MColor GetFeatureColour() const override;

    // Red, green and blue of the fill from a COLORREF (red in the low byte); alpha stays.
    void SetFillColour(uint32_t colorref);

    // A set reading a chapter of its own (a preview's working copy), which outlives it.
    explicit RPParametersMeasurementDistance(const CPreferencesRPMeasurements& own) : m_own(&own) {}

protected:
    RPParametersMeasurementDistance() = default;
    const CPreferencesRPMeasurements& Source() const;
    // The current root's chapter, looked up on every query: roots come and go (a loaded
    // set, tests), the shared set outlives them. Null while there is none; then every
    // answer is the chapter's default.
    static const CPreferencesRPMeasurements* Chapter();
    static const CPreferencesRPMeasurements& Defaults();
    // trunc(internal units per millimetre) times a size in millimetres.
    static double InternalSize(int32_t millimetres);

private:
    MColor m_fill{246.0f / 255.0f, 236.0f / 255.0f, 214.0f / 255.0f, 1.0f};
    const CPreferencesRPMeasurements* m_own = nullptr;
};

class RPParametersAnnotations : public RPParametersMeasurementDistance {
public:
    // The one shared annotation set, made on first use.
    static RPParametersAnnotations& Shared();

    MColor GetLineColour() const override;
    MColor GetTextColour() const override;
    const MFontMillimeters& GetDefaultFont() const override;
    IParametersAnnotation* Clone() const override { return &Shared(); }
    int32_t GetArrowStyle() const override;
    double GetArrowWidth() const override;
    double GetArrowHeight() const override;

private:
    RPParametersAnnotations() = default;
};

} // namespace Measure
