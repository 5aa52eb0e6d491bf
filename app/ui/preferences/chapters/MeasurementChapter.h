#pragma once
// "Measurements": the settings of the measurement and annotation tools. The display
// settings are the measurement page's, the tolerances the quality page's, the brush the
// drawing page's; the measurement parameter sets read the elements live. Nothing here is
// mirrored to the registry: the chapter lives in the preference set file only.
#include <cstdint>
#include <string>

#include "ui/preferences/elements/PreferenceElements.h"

class CPreferencesRPMeasurements : public CPreferencesChapterRP {
public:
    static constexpr const wchar_t* kTag = L"Measurements";

    CPreferencesRPMeasurements();
    // Every element back to its default; both template lists end empty.
    void ResetToDefaults() override;

    // The label fonts' default: "Arial", height -13, the character set of the system's GUI
    // font, every other field 0; `face` replaces the face.
    static MFontMillimeters DefaultFont(const wchar_t* face = L"Arial");

    CPreferencesElementSimpleRP<bool>* drawFeatures = nullptr;
    CPreferencesElementSimpleRP<bool>* extensionLines = nullptr;
    CPreferencesElementSimpleRP<bool>* textAligned = nullptr;
    CPreferencesElementSimpleRP<bool>* xyzDistances = nullptr;
    CPreferencesElementSimpleRP<bool>* showLabel = nullptr;
    CPreferencesElementSimpleRP<int32_t>* arrows = nullptr;
    CPreferencesElementSimpleRP<MColor>* colorMeasurement = nullptr;
    CPreferencesElementSimpleRP<MColor>* colorExtension = nullptr;
    CPreferencesElementSimpleRP<MColor>* colorText = nullptr;
    CPreferencesElementSimpleRP<MColor>* colorGrip = nullptr;
    CPreferencesElementSimpleRP<MColor>* colorFeatures = nullptr;
    CPreferencesElementSimpleRP<int32_t>* arrowWidth = nullptr;
    CPreferencesElementSimpleRP<int32_t>* arrowHeight = nullptr;
    CPreferencesElementSimpleRP<int32_t>* gripSize = nullptr;
    CPreferencesElementSimpleRP<MFontMillimeters>* font = nullptr;
    CPreferencesElementSimpleRP<bool>* measureDiameter = nullptr;
    CPreferencesElementCollectionSimpleRP<std::wstring>* lastUsedTemplates = nullptr;
    CPreferencesElementCollectionSimpleRP<std::wstring>* lastUsedTemplatesFolder = nullptr;
    CPreferencesElementSimpleRP<bool>* annotationShowUserFont = nullptr;
    CPreferencesElementSimpleRP<bool>* deleteBoundingBoxMeasurements = nullptr;
    CPreferencesElementSimpleRP<MFontMillimeters>* annoTextFont = nullptr;
    CPreferencesElementSimpleRP<MColor>* annoColorText = nullptr;
    CPreferencesElementSimpleRP<MColor>* annoArrowColor = nullptr;
    CPreferencesElementSimpleRP<int32_t>* annoArrows = nullptr;
    CPreferencesElementSimpleRP<int32_t>* annoArrowWidth = nullptr;
    CPreferencesElementSimpleRP<int32_t>* annoArrowHeight = nullptr;
    CPreferencesElementSimpleRP<bool>* annoTextFixed = nullptr;
    CPreferencesElementSimpleRP<int32_t>* brushSize = nullptr;
    CPreferencesElementSimpleRP<MColor>* brushColor = nullptr;
    CPreferencesElementSimpleRP<bool>* useToleranceRelative = nullptr;
    CPreferencesElementSimpleRP<bool>* useToleranceAbsolute = nullptr;
    CPreferencesElementSimpleRP<float>* toleranceRelative = nullptr;
    CPreferencesElementDualRP<double>* toleranceAbsolute = nullptr;
    CPreferencesElementSimpleRP<int32_t>* toleranceCurrentMode = nullptr;
    CPreferencesElementSimpleRP<std::wstring>* advancedToleranceProfileName = nullptr;
    CPreferencesElementSimpleRP<bool>* showAdvancedToleranceType = nullptr;
    // The view's length-unit code for the measurement tools (0 millimetres), which the view
    // sets when the database's unit changes.
    CPreferencesElementSimpleRP<int32_t>* unit = nullptr;
};

// The chapter of the registered preference root; null while there is none.
CPreferencesRPMeasurements* CurrentMeasurementPreferences();
