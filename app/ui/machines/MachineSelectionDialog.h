#pragma once
// The machine selection dialog of a platform, and the slots through which the machine
// connections module gives the dialogs its catalogue and its Kyvern printer manager.
#include <memory>
#include <optional>

#include "ui/machines/MachineFiles.h"
#include "ui/machines/MachineSelection.h"
#include "ui/controlkit/dialogs/CDialogXPStyle.h"

namespace CorvanCore {
class DataSet;
}

namespace machines_ui {

// Filled by the module that knows the printers; null until then.
IMachineCatalogue*& CatalogueSlot();
IKyvernManager*& KyvernManagerSlot();

class CDlgMachineSelection : public CDialogXPStyle {
public:
    enum {
        IDD = 1354,
        IDC_MATERIAL = 4535,
        IDC_COMMENTS = 5299,
        IDC_MACHINES = 5298,
        IDC_PROGRESS = 1002,
    };
    CDlgMachineSelection(IMachineCatalogue& catalogue, CorvanCore::DataSet* platform, const MachineFolders& folders,
                         CWnd* parent = nullptr);
    ~CDlgMachineSelection() override;

    bool m_offerNoMachine = true;
    // After OK: a copy of the chosen definition, null for the no-machine entry.
    std::unique_ptr<MSAXMachine> m_chosen;
    // After OK: the chosen printer's id when the choice is a printer.
    std::optional<PrinterId> m_chosenPrinter;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSelectionChange();
    LRESULT OnMachineLoaded(WPARAM, LPARAM);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void Show();
    // Hides the texts that say nothing and moves the buttons and the dialog's end up to them.
    void FitToTexts();
    // The heights the template gives the texts under the list, in pixels (0: not yet read).
    int m_textRoom[3] = {0, 0, 0};

    IMachineCatalogue& m_catalogue;
    CorvanCore::DataSet* m_platform;
    MachineFolders m_folders;
    std::unique_ptr<MachineSelection> m_selection;
};

// Runs the dialog for the platform; false on Cancel or without a catalogue. On OK
// `machine` holds the chosen definition (null for no machine).
bool SelectMachineFor(CorvanCore::DataSet* platform, const MachineFolders& folders, std::unique_ptr<MSAXMachine>& machine);

// Puts the machine dialogs (selection, setup, properties) behind the platform commands
// (the folders from the application's preferences), unless another installer got there
// first; false removes them.
void InstallMachineDialogs(bool install);

} // namespace machines_ui
