#include "ui/preferences/chapters/PricoraChapters.h"

#include "ui/preferences/CPreferencesRP.h"

CPreferencesRPPricoraTuningParameters::CPreferencesRPPricoraTuningParameters()
    : CPreferencesChapterRP(L"TuningParameters")
{
    usePrivate = AddSimple(L"UsePrivate", true);
    fileName = AddSimple(L"Filename", std::wstring(L"<none>"));
    writeAccess = AddSimple(L"WriteAccess", false);
}

bool CPreferencesRPPricoraTuningParameters::EditingAllowed() const
{
    return usePrivate->GetValue() || writeAccess->GetValue();
}

CPreferencesRPPricoraAnalyses::CPreferencesRPPricoraAnalyses() : CPreferencesChapterRP(L"Analyses")
{
    colorRangeBegin = AddSimple(L"WallThicknessColorRangeBegin", MColor(1.0f, 0.0f, 0.0f, 1.0f));
    colorRangeEnd = AddSimple(L"WallThicknessColorRangeEnd", MColor(1.0f, 1.0f, 0.0f, 1.0f));
    wallMaxThickness = AddSimple(L"WallMaxThickness", 15000.0f);
    wallMinThickness = AddSimple(L"WallMinThickness", 5000.0f);
    maxEdgeSize = AddSimple(L"MaxEdgeSize", 20000.0f);
    wallMaxVisualisation = AddSimple(L"WallMaxVisualisation", wallMaxThickness->GetValue());
    wallMinVisualisation = AddSimple(L"WallMinVisualisation", wallMinThickness->GetValue());
    wallAngle = AddSimple(L"WallAngle", 45.0f);
    filterDistance = AddSimple(L"FilterDistance", 1000.0f);
    iterations = AddSimple<int32_t>(L"Iterat", 3);
    hideThickSections = AddSimple<int32_t>(L"HideThickSections", 0);
    hideThinSections = AddSimple<int32_t>(L"HideThinSections", 0);
}

void CPreferencesRPPricoraAnalyses::ResetToDefaults()
{
    colorRangeBegin->ResetToDefault();
    colorRangeEnd->ResetToDefault();
}

CPreferencesRPPricoraPricing::CPreferencesRPPricoraPricing() : CPreferencesChapterRP(L"Pricing")
{
    addPercentage = AddSimple<int32_t>(L"add_percentage", 30);
}

CPreferencesRPPricoraData::CPreferencesRPPricoraData() : CPreferencesChapterRP(L"Data")
{
    currentMachineName = AddSimple(L"current_machine_name", std::wstring());
    currentInjectionMaterial = AddSimple(L"current_injection_material_data", std::wstring());
}

CPreferencesRPPricora::CPreferencesRPPricora() : CPreferencesChapterRP(kTag)
{
    tuningParameters = static_cast<CPreferencesRPPricoraTuningParameters*>(
        AddChapter(std::make_unique<CPreferencesRPPricoraTuningParameters>()));
    analyses = static_cast<CPreferencesRPPricoraAnalyses*>(AddChapter(std::make_unique<CPreferencesRPPricoraAnalyses>()));
    pricing = static_cast<CPreferencesRPPricoraPricing*>(AddChapter(std::make_unique<CPreferencesRPPricoraPricing>()));
    data = static_cast<CPreferencesRPPricoraData*>(AddChapter(std::make_unique<CPreferencesRPPricoraData>()));
    ResetToDefaults();
}

CPreferencesRPPricora* CurrentPricoraPreferences()
{
    auto* root = dynamic_cast<CPreferencesRP*>(CorvanCore::IPreferences::GetInstance());
    return root ? dynamic_cast<CPreferencesRPPricora*>(root->FindChapterPath(CPreferencesRPPricora::kTag)) : nullptr;
}
