#pragma once
// The preferences dialog's page of the measurements' display: features, extension lines,
// text along the line, X, Y and Z distances, the label, arrows, colours, sizes and the font,
// edited on a working copy of the chapter that a live preview of a sample distance draws
// with; OK writes the copy back.
#include <array>
#include <memory>
#include <string>

#include "guicontrols/buttons/MButtonColor.h"
#include "measure/drawing/AnnotationText.h"
#include "measure/drawing/MeasurementAngle.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/parameters/ParameterSets.h"
#include "platform/mfc/AfxControls.h"
#include "ui/preferences/chapters/MeasurementChapter.h"
#include "ui/preferences/PreferencePageBase.h"

namespace Measure {

// The preview: the sample distance, the sample angle and the sample text drawn with 1000
// internal units a pixel.
class CStaticMeasurementView : public CStatic {
public:
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    virtual void SetSampleDistance(MMeasurementDistance* distance) { m_distance = distance; }
    virtual void SetSampleAngle(MMeasurementAngle* angle) { m_angle = angle; }
    virtual void SetSampleText(MAnnotationText* text) { m_text = text; }

private:
    MMeasurementDistance* m_distance = nullptr;
    MMeasurementAngle* m_angle = nullptr;
    MAnnotationText* m_text = nullptr;
};

class CPreferencesPageRPMeasurements : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 4915;
    static constexpr UINT kCaption = 7106;
    static constexpr UINT kDrawFeatures = 4962, kExtensionLines = 4969, kTextAligned = 1397, kXyz = 4963,
                          kShowLabel = 4965, kArrows = 4964, kColourMeasurement = 4967, kColourExtension = 1380,
                          kFont = 1383, kColourGrip = 1382, kColourFeatures = 4968, kArrowWidth = 1376,
                          kArrowHeight = 1377, kGripSize = 1375, kAdvancedType = 7033, kPlaceholder = 5915,
                          kPreview = 0xFFFF;
    static constexpr UINT kFirstArrowStyle = 36387;

    CPreferencesPageRPMeasurements();
    ~CPreferencesPageRPMeasurements() override;

    BOOL OnInitDialog() override;
    void ResetToDefaults() override;

    // The preview's working copy and its sample.
    const CPreferencesRPMeasurements& Working() const { return *m_working; }
    const MMeasurementDistance& Sample() const { return *m_sample; }
    const MMeasurementAngle& SampleAngle() const { return *m_sampleAngle; }
    const MAnnotationText& SampleText() const { return *m_sampleText; }
    CStaticMeasurementView& Preview() { return m_preview; }

protected:
    bool _UpdateValues() override;
    bool _UpdateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool Checked(UINT id) const;
    void Check(UINT id, bool on);
    void Enable(UINT id, bool on);
    int Number(UINT id) const;
    // The dimension line next to the measured points with extension lines, on the first
    // point without.
    void PlaceSample(bool extensionLines);
    void UpdateTemplate();
    void Redraw();
    void OnTextAligned();
    // The X, Y and Z distances and the label exclude each other; both may be clear.
    void OnExclusive(UINT id, UINT other, CPreferencesElementSimpleRP<bool>& mine,
                     CPreferencesElementSimpleRP<bool>& theirs);
    void OnFont();

    std::unique_ptr<CPreferencesRPMeasurements> m_working;
    RPParametersMeasurementDistance m_parameters;
    std::array<RPMeasurementPoint, 2> m_points;
    std::unique_ptr<MMeasurementDistance> m_sample;
    // The angle's legs end on the first two, its corner is the third.
    std::array<RPMeasurementPoint, 3> m_anglePoints;
    std::unique_ptr<MMeasurementAngle3Points> m_sampleAngle;
    // The sample text hangs on its anchor and stays at a fixed preview point.
    RPMeasurementPoint m_textAnchor, m_textPlace;
    std::unique_ptr<MAnnotationText> m_sampleText;
    CComboBox m_arrows;
    MButtonColor m_colours[4];
    CStaticMeasurementView m_preview;
    bool m_loading = false;
};

// The page for the preferences dialog's caption 7106; null for any other.
IPreferencesPage* MakeMeasurementPreferencePage(UINT caption);

} // namespace Measure
