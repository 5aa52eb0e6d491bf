#pragma once
// The unit the program shows lengths in, with the automatic unit conversion of imported
// parts, and what the measurement tools snap to.
#include "guicontrols/buttons/MButtonColor.h"
#include "ui/preferences/PreferencePageBase.h"

class CPreferencesPageRPUnitSize : public CPreferencesPageRP {
public:
    static constexpr UINT IDD = 832;
    CPreferencesPageRPUnitSize() : CPreferencesPageRP(IDD) {}
    void ResetToDefaults() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;
    void OnEnableRule();
    DECLARE_MESSAGE_MAP()

private:
    // -1 until loaded, then 0 millimetres or 1 inches.
    int m_unit = -1;
    int m_inchToMm = 0, m_mmToInch = 0, m_linkToMachine = 0;
    float m_inchToMmBelow = 0, m_mmToInchAbove = 0;
};

class CPreferencesPageRPSnapping : public CPreferencesPageRP {
public:
    static constexpr UINT IDD = 877;
    CPreferencesPageRPSnapping() : CPreferencesPageRP(IDD) {}
    // Values reach the controls on the first activation.
    BOOL OnInitDialog() override;
    void ResetToDefaults() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;

private:
    MButtonColor m_colour;
    int m_size = 0;
    int m_checks[12] = {};
};
