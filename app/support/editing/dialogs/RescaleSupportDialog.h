#pragma once
// The support rescale dialog: three scale factors (factor page) or three wanted changes of
// the structure's size (size page), coupled so that either follows the other, one factor for
// all axes while uniform is on. OK scales the current support structure about its box
// centre as one undoable step. Made once as a child of the main frame; OK and Cancel hide
// it. The sizes are measured each time it shows, so the size changes fit the structure
// then current.
#include <array>

#include "guicontrols/input/MEdit.h"
#include "guicontrols/skin/CGradientTabCtrl.h"
#include "support/editing/dialogs/SupportStructureEdits.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"

class CDlgRescaleSupport;

// One page: three edits bound to the factors or to the size changes, and the uniform box.
class CDlgRescaleSupportTab : public CGradientTabDialog {
public:
    CDlgRescaleSupportTab(CDlgRescaleSupport& owner, bool sizes);

    bool IsSizePage() const { return m_sizes; }
    MEdit& Edit(int axis) { return m_edits[axis]; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnEditChanged(UINT id);
    void OnUniform();
    DECLARE_MESSAGE_MAP()

private:
    CDlgRescaleSupport& m_owner;
    bool m_sizes;
    MEdit m_edits[3];
};

class CDlgRescaleSupport : public ModelessDialogSingleton<CDlgRescaleSupport, CDialogCorvan> {
public:
    static constexpr UINT kTemplate = 283;
    static constexpr UINT kFactorTemplate = 5022, kSizeTemplate = 5023;
    static constexpr UINT kTabs = 1451, kUniform = 3366;
    static constexpr UINT kFactorEdits[3] = {1167, 1168, 1169};
    static constexpr UINT kSizeEdits[3] = {1170, 1171, 1172};
    static constexpr UINT kUnitNames[3] = {3373, 3374, 3375};
    static constexpr UINT kPageCaptions[2] = {34473, 37045};
    static constexpr UINT kFactorsNotPositive = 34872;
    // Shared with the part rescale dialog.
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Rescale_Part";

    CDlgRescaleSupport();
    ~CDlgRescaleSupport() override;

    // The command: made once with the main window as parent, then shown.
    static CDlgRescaleSupport* Open();
    // The structure measured again, the size changes made to fit the factors, shown.
    void ShowDialog();

    const SupportGeneration::RescaleValues& GetValues() const { return m_values; }
    int GetPage() const { return m_page; }
    void ShowPage(int page);
    CDlgRescaleSupportTab& GetFactorPage() { return m_factorPage; }
    CDlgRescaleSupportTab& GetSizePage() { return m_sizePage; }

    // From the pages: an edit of the axis changed to the text's value; the uniform box.
    void OnValueTyped(bool sizes, int axis);
    void OnUniformChanged(bool checked);
    void UpdateEnabling();
    bool IsUpdating() const { return m_updating; }

    void OnOK() override;
    void OnCancel() override;

protected:
    BOOL OnInitDialog() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void OnSelChange(NMHDR* header, LRESULT* result);
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    void Measure();
    // The edits of both pages show the values (factors with six decimals, changes four).
    void ShowValues(bool sizes, int except);

    SupportGeneration::RescaleValues m_values;
    int m_page = 0;
    bool m_updating = false;
    CGradientTabCtrl m_tabs;
    CDlgRescaleSupportTab m_factorPage;
    CDlgRescaleSupportTab m_sizePage;
};
