#pragma once
// The page on which the user picks the CAD converter's parameter set, shown inside the
// preferences dialog or as a dialog of its own, and the embedding of a dialog page as a
// child window.
#include "document/dialogs/ConversionParameters.h"
#include "guicontrols/resize/CDlgResize.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"

class CPreferencesRP;

// What the preferences dialog asks of each of its pages.
class IPreferencesPage {
public:
    virtual ~IPreferencesPage() = default;
    // Shows the stored settings; true when the page is ready.
    virtual bool LoadPage() = 0;
    // Stores what the page shows; true when stored.
    virtual bool SavePage() = 0;
    virtual void DestroyPage() = 0;
    virtual CWnd* GetPageWindow() = 0;
};

// Creates the dialog from its template as a child of `parent` (no caption, popup or modal
// frame; a control parent) and shows it. False for a missing or empty template or when the
// window cannot be made.
bool CreateChildPage(CDialog& dialog, CWnd* parent);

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

    bool LoadPage() override;
    bool SavePage() override;
    void DestroyPage() override;
    CWnd* GetPageWindow() override { return this; }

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
