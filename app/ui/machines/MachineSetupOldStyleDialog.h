#pragma once
// The older machine setup dialog: the machine files of the user's folder only, around a
// working copy of one definition that the caller takes on OK.
#include <memory>
#include <string>
#include <vector>

#include "ui/machines/MachineCatalogue.h"
#include "ui/machines/MachineFiles.h"
#include "ui/controlkit/dialogs/CDialogXPStyle.h"

namespace CorvanCore {
class IPreferences;
}

namespace machines_ui {

class CDlgMachineSetupOldStyle : public CDialogXPStyle {
public:
    enum {
        IDD = 1365,
        IDC_MACHINE = 5298,
        IDC_MATERIAL = 4535,
        IDC_COMMENTS = 5299,
        IDC_FLAG = 5300,
        IDC_MACHINES = 5301,
        IDC_PROPERTIES = 5302,
        IDC_SELECT = 4532,
        IDC_LIBRARY = 5303,
        IDC_COPY = 1380,
        IDC_DELETE = 1381,
    };
    // The preference the check box stands for.
    static constexpr const wchar_t* kFlagChapter = L"General/Other";
    static constexpr const wchar_t* kFlagName = L"machine_setup_on_new_project";

    // `definition` (may be null) is the machine to start from.
    CDlgMachineSetupOldStyle(IMachineCatalogue& catalogue, CorvanCore::IPreferences& preferences,
                             const MSAXMachine* definition, CWnd* parent = nullptr);
    ~CDlgMachineSetupOldStyle() override;

    // After OK: the chosen machine, unless NoMachineChosen.
    const MSAXMachine& WorkingCopy() const { return *m_working; }
    bool NoMachineChosen() const { return m_noMachine; }
    // The name the dialog remembers while the program runs.
    static std::wstring& LastChosenName();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnMachineChange();
    void OnListChange();
    void OnSelect();
    void OnFlag();
    void OnProperties();
    void OnLibrary();
    void OnCopy();
    void OnDelete();
    DECLARE_MESSAGE_MAP()

private:
    // The machine files as lines, the first standing for no machine.
    void Fill();
    // Selects the combo line of the name, else of the remembered name, else the first.
    void SelectMachine(const std::wstring& name);
    // The combo's line into the working copy (the first: no machine).
    void LoadChosen();
    void ShowTexts();
    void EnableListButtons();
    // The selected list line's name; empty (and told when `tell`) for none or the first.
    std::wstring SelectedName(bool tell) const;
    // The selected list line's machine read from its file; false (told) without one.
    bool LoadSelected(std::wstring& name, MSAXMachine& machine) const;

    IMachineCatalogue& m_catalogue;
    CorvanCore::IPreferences& m_preferences;
    MachineFolders m_folders;
    std::unique_ptr<MSAXMachine> m_working;
    std::wstring m_startName;
    bool m_noMachine = true;
    // Whether the working copy holds a machine (given or read).
    bool m_hasMachine = false;
    std::vector<std::wstring> m_names;
    // The file of each line, as the catalogue has it: a display name need not be the stem.
    std::vector<std::wstring> m_paths;
};

} // namespace machines_ui
