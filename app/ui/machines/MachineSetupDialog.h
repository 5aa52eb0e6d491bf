#pragma once
// The machine setup dialog: every machine and printer, the active machines with their
// positions, save-as, delete and the machine library.
#include <memory>
#include <string>

#include "dyndialog/layout/GridLayout.h"
#include "ui/machines/MachineSetup.h"
#include "ui/controlkit/dialogs/CDialogXPStyle.h"

namespace CorvanCore {
class IPreferences;
}

namespace machines_ui {

class CDlgMachineSetup : public CDialogXPStyle {
public:
    enum {
        IDD = 252,
        IDC_MACHINES = 5301,
        IDC_POSITION = 40536,
        IDC_POSITION_LABEL = 40537,
        IDC_NAME = 40535,
        IDC_PROPERTIES = 5302,
        IDC_TOGGLE = 4532,
        IDC_LIBRARY = 5303,
        IDC_SAVE_AS = 1380,
        IDC_DELETE = 1381,
    };
    // `currentName` is the "Name" of the active platform's machine, empty for none.
    CDlgMachineSetup(IMachineCatalogue& catalogue, CorvanCore::IPreferences& preferences,
                     const std::wstring& currentName, CWnd* parent = nullptr);
    ~CDlgMachineSetup() override;

    // After OK: a copy of the chosen entry's definition, null when it has none.
    std::unique_ptr<MSAXMachine> m_chosen;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSelectionChange();
    void OnPositionChange();
    void OnToggle();
    void OnLibrary();
    void OnSaveAs();
    void OnDelete();
    void OnProperties();
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void Fill();
    void Show();
    // The list grows with the window, the buttons keep to its right edge.
    void BuildLayout();

    CorvanCore::IPreferences& m_preferences;
    std::wstring m_currentName;
    MachineFolders m_folders;
    std::unique_ptr<MachineSetupList> m_list;
    IMachineCatalogue& m_catalogue;
    CGridLayout m_layout;
    bool m_laidOut = false;
    // The space the template leaves around the controls.
    CRect m_margin;
};

} // namespace machines_ui
