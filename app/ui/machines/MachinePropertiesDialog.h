#pragma once
// The machine properties dialog: the pages of a copy of one machine definition in the
// preferences dialog's frame, and below them where the edited machine goes: the current
// platform, every platform with this machine, its machine file.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dyndialog/preferences/CDlgPreferences.h"
#include "ui/machines/MachineCatalogue.h"
#include "ui/machines/MachineFiles.h"
#include "ui/machines/MachineSetup.h"

class MSAXMachine;
namespace CorvanCore {
class Database;
class DataSet;
} // namespace CorvanCore

namespace machines_ui {

// Where an edited machine is applied and saved.
struct PropertiesTargets {
    CorvanCore::Database* database = nullptr;
    MachineFolders folders;
    IMachineCatalogue* catalogue = nullptr;
};

// Applies the edited machine as the options say: with kApplyToAll every platform whose
// machine is this one (by name, or by the printer connected to it when `printer` is not
// all zero) takes it, and the printer too; else with kApplyToCurrent the active platform;
// with kSaveFile the machine file of its name. The locked areas of every platform that
// took it follow it.
void ApplyMachineProperties(const PropertiesTargets& targets, MSAXMachine& edited, const std::wstring& machineName,
                            const PrinterId& printer, unsigned options);

class CDlgMachineProperties;
// Adds the pages of the edited definition (CDlgMachineProperties::EditedMachine) to the
// dialog; filled by the modules whose parameters a machine holds.
std::function<void(CDlgMachineProperties&)>& MachinePropertyPages();

class CDlgMachineProperties : public CDlgPreferences {
public:
    // The help context of the dialog's Help button (its title's id above the dialogs' base).
    static constexpr DWORD kHelpContext = 0x20000 + 36812;
    enum : UINT {
        IDC_APPLY = 1321,
        IDC_GROUP = 5915,
        IDC_LABEL = 5916,
        IDC_CURRENT = 6170,
        IDC_ALL = 6171,
        IDC_SAVE = 6172,
        IDC_HELP_BUTTON = 57670,
    };
    // `firstPage` names the page opened first (empty: the first page); `options` and
    // `enabled` are PropertyOption bits.
    CDlgMachineProperties(const MSAXMachine& definition, const std::wstring& firstPage, unsigned options,
                          unsigned enabled, CWnd* parent = nullptr);
    ~CDlgMachineProperties() override;

    // The machine of a printer: only every platform with it, nothing to choose.
    void SetPrinterTarget(const PrinterId& printer);
    // Unset, the application's database, the folders of its preferences and the catalogue.
    void SetTargets(const PropertiesTargets& targets) { m_targets = targets; }

    MSAXMachine& EditedMachine() { return *m_edited; }
    const std::wstring& MachineName() const { return m_machineName; }
    unsigned Options() const { return m_options; }
    // Whether OK or Apply got through the page's check.
    bool Done() const { return m_done; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    CGridItem* _InitControlsCreate() override;
    void _InitControlsAdd(CGridItem* main) override;
    void OnApply();
    void OnCurrentClicked();
    void OnAllClicked();
    void OnSaveClicked();
    void OnHelpButton();
    void OnGetMinMaxInfo(MINMAXINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    // The active page's check, then the machine applied; false when the page refused.
    bool ApplyEdited();
    void OptionClicked(unsigned option, CButton& box);
    void ShowOptions();

    std::unique_ptr<MSAXMachine> m_edited;
    std::wstring m_machineName;
    std::wstring m_firstPage;
    unsigned m_options;
    unsigned m_enabled;
    PrinterId m_printer{};
    bool m_done = false;
    std::optional<PropertiesTargets> m_targets;

    CButton m_apply, m_help, m_group, m_current, m_all, m_save;
    CStatic m_label;
};

// The frame's machine properties of the active platform: its definition with the current
// platform chosen and every box enabled, or its printer's; opened on the page shown last,
// whose name is kept for the next time. The platform's locked areas follow its machine.
void ShowActiveMachineProperties(CorvanCore::Database* database);

} // namespace machines_ui
