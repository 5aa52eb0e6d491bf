#pragma once
// "Pricora": the tooling quotation's settings. Where the technologies live and whether this
// user may change them, the wall-thickness analysis, the last surcharge of the cost page and
// the catalogue entries last chosen. Kept in the preference set file only.
#include <cstdint>
#include <string>

#include "ui/preferences/elements/PreferenceElements.h"

class CPreferencesRPPricoraTuningParameters : public CPreferencesChapterRP {
public:
    CPreferencesRPPricoraTuningParameters();
    // Whether technologies, their materials and tuning values may be changed.
    bool EditingAllowed() const;

    CPreferencesElementSimpleRP<bool>* usePrivate = nullptr;
    CPreferencesElementSimpleRP<std::wstring>* fileName = nullptr;
    CPreferencesElementSimpleRP<bool>* writeAccess = nullptr;
};

class CPreferencesRPPricoraAnalyses : public CPreferencesChapterRP {
public:
    CPreferencesRPPricoraAnalyses();
    // Only the two colours: the thickness limits are the user's tuning of the analysis and
    // survive a reset of the colour scale.
    void ResetToDefaults() override;

    CPreferencesElementSimpleRP<MColor>* colorRangeBegin = nullptr;
    CPreferencesElementSimpleRP<MColor>* colorRangeEnd = nullptr;
    // Lengths in internal units.
    CPreferencesElementSimpleRP<float>* wallMaxThickness = nullptr;
    CPreferencesElementSimpleRP<float>* wallMinThickness = nullptr;
    CPreferencesElementSimpleRP<float>* maxEdgeSize = nullptr;
    CPreferencesElementSimpleRP<float>* wallMaxVisualisation = nullptr;
    CPreferencesElementSimpleRP<float>* wallMinVisualisation = nullptr;
    CPreferencesElementSimpleRP<float>* wallAngle = nullptr;
    CPreferencesElementSimpleRP<float>* filterDistance = nullptr;
    CPreferencesElementSimpleRP<int32_t>* iterations = nullptr;
    CPreferencesElementSimpleRP<int32_t>* hideThickSections = nullptr;
    CPreferencesElementSimpleRP<int32_t>* hideThinSections = nullptr;
};

class CPreferencesRPPricoraPricing : public CPreferencesChapterRP {
public:
    CPreferencesRPPricoraPricing();
    CPreferencesElementSimpleRP<int32_t>* addPercentage = nullptr;
};

class CPreferencesRPPricoraData : public CPreferencesChapterRP {
public:
    CPreferencesRPPricoraData();
    CPreferencesElementSimpleRP<std::wstring>* currentMachineName = nullptr;
    CPreferencesElementSimpleRP<std::wstring>* currentInjectionMaterial = nullptr;
};

class CPreferencesRPPricora : public CPreferencesChapterRP {
public:
    static constexpr const wchar_t* kTag = L"Pricora";

    CPreferencesRPPricora();

    CPreferencesRPPricoraTuningParameters* tuningParameters = nullptr;
    CPreferencesRPPricoraAnalyses* analyses = nullptr;
    CPreferencesRPPricoraPricing* pricing = nullptr;
    CPreferencesRPPricoraData* data = nullptr;
};

// The chapter of the registered preference root; null while there is none.
CPreferencesRPPricora* CurrentPricoraPreferences();
