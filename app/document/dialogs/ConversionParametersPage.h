#pragma once
// The page on which the user picks the CAD converter's parameter set, shown inside the
// preferences dialog or as a dialog of its own.
#include "document/dialogs/ConversionParameters.h"
#include "dyndialog/preferences/IPreferencesPage.h"
#include "guicontrols/resize/CDlgResize.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"

class CPreferencesRP;

namespace ImportExport {

class HvnConvertParametersUI : public CDlgResize, public IPreferencesPage {
public:
    enum : int { IDD = 5594, IDC_SETS = 6666, IDC_LABEL = 6667 };
    // Profile section of the standalone dialog's placement.
    static constexpr const wchar_t* kPlacementSection = L"HvnConvertParametersUI";

    // `component` may be null (no converter installed).
    HvnConvertParametersUI(CPreferencesRP& preferences, IConversionParameterSets* component, CWnd* parent = nullptr);

    // Set by the creator when the page is its own dialog.
    bool m_standalone = false;

    void RefillList();
    void StoreChoice();

    // Shows the stored choice in a refilled list.
    bool Activate() override;
    // Leaving the page and confirming the dialog both store the choice.
    bool Deactivate() override;
    bool Apply() override;
    // The page as a child of `parent` (CreateChildPage); the dialog's layout places it.
    bool CreatePageWindow(CWnd* parent, const RECT* rect) override;
    BOOL ShowPageWindow(int show) override { return ShowWindow(show); }
    BOOL DestroyPageWindow() override;
    HWND GetPageSafeHwnd() const override { return GetSafeHwnd(); }
    // The choice has no default of its own: the page offers no reset.
    void ResetToDefaults() override {}
    bool CanResetToDefaults() override { return false; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    CPreferencesRP& m_preferences;
    IConversionParameterSets* m_component;
    CComboBox m_sets;
};

} // namespace ImportExport
