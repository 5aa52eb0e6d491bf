#include "machines/buildprep/connector/ConnectionErrorDialog.h"

#include <string>

#include "machines/MSAXMachine.h"
#include "machines/buildprep/connector/TalbrookCommunicator.h"
#include "machines/buildprep/connector/TalbrookParameters.h"
#include "platform/mfc/CWinApp.h"
#include "ui/machines/MachinePropertiesDialog.h"
#include "ui/machines/MachineSetup.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/preferences/pages/TalbrookMachinesPage.h"

namespace Talbrook {

BEGIN_MESSAGE_MAP(DlgTalbrookConnectionError, CDialog)
ON_BN_CLICKED(DlgTalbrookConnectionError::kPreferences, OnPreferences)
ON_BN_CLICKED(DlgTalbrookConnectionError::kMachineProperties, OnMachineProperties)
END_MESSAGE_MAP()

DlgTalbrookConnectionError::DlgTalbrookConnectionError(MSAXMachine& machine, TalbrookParameters& set, CWnd* parent)
    : CDialog(IDD, parent), m_machine(machine), m_set(set)
{
}

BOOL DlgTalbrookConnectionError::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* icon = GetDlgItem(kIcon))
        icon->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_WARNING)), 0);
    // The template's text is the pattern; only its first "%s" is the machine's name, so a
    // name holding "%" is shown as it is.
    CString pattern;
    GetDlgItemText(kMessage, pattern);
    std::wstring text = pattern.GetString();
    if (const size_t at = text.find(L"%s"); at != std::wstring::npos)
        text.replace(at, 2, m_machine.GetName());
    SetDlgItemText(kMessage, text.c_str());
    // Without the property pages the machine dialog would open empty.
    if (CWnd* button = GetDlgItem(kMachineProperties))
        button->EnableWindow(bool(machines_ui::MachinePropertyPages()));
    return TRUE;
}

void DlgTalbrookConnectionError::OnPreferences()
{
    CString page;
    page.LoadString(CPreferencesPageRPTalbrookMachines::kCaption);
    ShowPreferencesDialog(page.GetString());
    FindMatchingMachines(m_set, m_machine, false);
}

void DlgTalbrookConnectionError::OnMachineProperties()
{
    // The platform takes the corrected machine too, so the export dialog that follows opens
    // on what the user confirmed here.
    machines_ui::CDlgMachineProperties properties(m_machine, std::wstring(), machines_ui::kApplyToCurrent,
                                                  machines_ui::kApplyToCurrent, this);
    properties.DoModal();
    if (!properties.Done())
        return;
    m_machine = properties.EditedMachine();
    FindMatchingMachines(m_set, m_machine, false);
}

} // namespace Talbrook
