#pragma once
// How the tolerance of real measurements is judged: simple relative and absolute
// tolerances, or an advanced tolerance profile chosen from the profile folder; and the
// profile helpers the tolerance-folder page shares.
#include <string>
#include <vector>

#include "guicontrols/input/MEdit.h"
#include "platform/mfc/AfxControls.h"
#include "ui/preferences/PreferencePageBase.h"

// The profile file of a name in the profile folder; empty for a name that would leave the
// folder (a separator or "..").
std::wstring ToleranceProfileFile(const std::wstring& name);
// Whether the file reads as an advanced tolerance profile.
bool ReadToleranceProfile(const std::wstring& file);
// The names of the ".xml" files (any letter case) in the folder, without the extension, in
// the order the file system lists them; one empty name when there is none. Errors are
// logged and end the walk.
std::vector<std::wstring> ListToleranceProfileNames(const std::wstring& folder);
// In advanced mode, a current profile that cannot be read puts the mode back to its default.
void ReloadAdvancedToleranceProfile();

class CPreferencesPageRPQuality : public CPreferencesPageRP {
public:
    static constexpr UINT IDD = 2139;
    static constexpr UINT kProfileUnreadable = 1764;
    CPreferencesPageRPQuality() : CPreferencesPageRP(IDD) {}

    // The controls are filled by the activation that follows, once the folder is known.
    BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
    // Makes the profile folder when it is missing, then fills the page.
    bool Activate() override;
    // In advanced mode the chosen profile must read before anything is stored.
    bool Deactivate() override;
    bool Apply() override { return Deactivate(); }
    void ResetToDefaults() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;
    void OnModeOrSwitch();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateQualityControlStates();
    void FillToleranceProfileList();
    bool CheckToleranceProfile(const std::wstring& name);
    std::wstring SelectedProfile();

    MEdit m_relativeEdit, m_absoluteEdit;
    CComboBox m_profileList;
    int m_mode = 0, m_relative = 0, m_absolute = 0;
    float m_relativeTolerance = 0;
    double m_absoluteTolerance = 0;
    std::wstring m_folder;
};
