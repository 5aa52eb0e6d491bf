#include "ui/machines/MachineSetupOldStyleDialog.h"

#include <algorithm>

#include "common/files/MFileName.h"
#include "machines/MSAXMachine.h"
#include "ui/machines/MachineLibraryDialog.h"
#include "ui/machines/MachinePropertiesDialog.h"
#include "ui/machines/MachineSelectionDialog.h"
#include "ui/machines/MachineSetup.h"
#include "ui/machines/MachineTexts.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace machines_ui {

BEGIN_MESSAGE_MAP(CDlgMachineSetupOldStyle, CDialogXPStyle)
ON_CBN_SELCHANGE(CDlgMachineSetupOldStyle::IDC_MACHINE, OnMachineChange)
ON_LBN_SELCHANGE(CDlgMachineSetupOldStyle::IDC_MACHINES, OnListChange)
ON_BN_CLICKED(CDlgMachineSetupOldStyle::IDC_SELECT, OnSelect)
ON_BN_CLICKED(CDlgMachineSetupOldStyle::IDC_FLAG, OnFlag)
ON_BN_CLICKED(CDlgMachineSetupOldStyle::IDC_PROPERTIES, OnProperties)
ON_BN_CLICKED(CDlgMachineSetupOldStyle::IDC_LIBRARY, OnLibrary)
ON_BN_CLICKED(CDlgMachineSetupOldStyle::IDC_COPY, OnCopy)
ON_BN_CLICKED(CDlgMachineSetupOldStyle::IDC_DELETE, OnDelete)
END_MESSAGE_MAP()

CDlgMachineSetupOldStyle::CDlgMachineSetupOldStyle(IMachineCatalogue& catalogue, CorvanCore::IPreferences& preferences,
                                                   const MSAXMachine* definition, CWnd* parent)
    : CDialogXPStyle(IDD, parent), m_catalogue(catalogue), m_preferences(preferences),
      m_working(definition ? std::make_unique<MSAXMachine>(*definition) : std::make_unique<MSAXMachine>())
{
    // Without a definition m_working is still an empty machine and not null, so the code uses it
    // without a test; m_hasMachine tells the two cases apart.
    if (definition)
        m_startName = definition->GetName();
    m_hasMachine = definition != nullptr;
}

CDlgMachineSetupOldStyle::~CDlgMachineSetupOldStyle() = default;

std::wstring& CDlgMachineSetupOldStyle::LastChosenName()
{
    // Static, so the name outlives the dialog: a machine taken with OnSelect serves as the
    // fallback when the dialog opens again in the same run.
    static std::wstring name;
    return name;
}

BOOL CDlgMachineSetupOldStyle::OnInitDialog()
{
    CDialogXPStyle::OnInitDialog();
    const HWND window = GetSafeHwnd();
    ::ShowWindow(::GetDlgItem(window, IDCANCEL), SW_HIDE);
    ::SetDlgItemTextW(window, IDOK, LoadText(kTextCloseButton).c_str());
    ::CheckDlgButton(window, IDC_FLAG,
                     m_preferences.Get<bool>(kFlagChapter, kFlagName, false) ? BST_CHECKED : BST_UNCHECKED);
    m_folders = FoldersFromPreferences(m_preferences);
    Fill();
    if (m_names.size() <= 1) {
        // OnLibrary fills and selects by itself, hence the return without another SelectMachine.
        OnLibrary();
        return TRUE;
    }
    SelectMachine(m_startName);
    return TRUE;
}

void CDlgMachineSetupOldStyle::Fill()
{
    m_names = {NoMachineName()};
    // The empty path stands for the no-machine line and keeps both vectors at the same index.
    m_paths = {std::wstring()};
    for (const auto& entry : m_catalogue.Query(kCatalogueMachineFiles)) {
        m_names.push_back(entry->DisplayName());
        m_paths.push_back(entry->FilePath());
    }
    const HWND window = GetSafeHwnd();
    ::SendDlgItemMessageW(window, IDC_MACHINES, LB_RESETCONTENT, 0, 0);
    ::SendDlgItemMessageW(window, IDC_MACHINE, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& name : m_names) {
        ::SendDlgItemMessageW(window, IDC_MACHINES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        ::SendDlgItemMessageW(window, IDC_MACHINE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    // The reset has dropped the list box's selection, so the buttons go off until a line is
    // picked.
    EnableListButtons();
}

void CDlgMachineSetupOldStyle::SelectMachine(const std::wstring& name)
{
    const auto lineOf = [this](const std::wstring& wanted) -> int {
        if (wanted.empty())
            return -1;
        const auto at = std::find(m_names.begin() + 1, m_names.end(), wanted);
        return at == m_names.end() ? -1 : static_cast<int>(at - m_names.begin());
    };
    int line = lineOf(name);
    if (line < 0)
        line = lineOf(LastChosenName());
    if (line < 0)
        line = 0;
    ::SendDlgItemMessageW(GetSafeHwnd(), IDC_MACHINE, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
    // The working copy's own line keeps what the caller gave.
    if (line > 0 && m_hasMachine && m_names[line] == m_working->GetName()) {
        m_noMachine = false;
        ShowTexts();
        return;
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the load has to be started here.
    LoadChosen();
}

void CDlgMachineSetupOldStyle::LoadChosen()
{
    const int line = static_cast<int>(::SendDlgItemMessageW(GetSafeHwnd(), IDC_MACHINE, CB_GETCURSEL, 0, 0));
    if (line <= 0 || line >= static_cast<int>(m_names.size())) {
        m_noMachine = true;
    } else {
        // Read aside: a damaged file leaves the working copy as it was.
        MSAXMachine read;
        if (read.Load(MFileName(m_paths[size_t(line)].c_str()), true)) {
            m_working->Assign(read);
            m_working->SetName(read.GetName());
            m_hasMachine = true;
        }
        // Without a machine before, a damaged file chooses none rather than an empty one.
        m_noMachine = !m_hasMachine;
    }
    ShowTexts();
}

void CDlgMachineSetupOldStyle::ShowTexts()
{
    const HWND window = GetSafeHwnd();
    ::SetDlgItemTextW(window, IDC_MATERIAL, m_noMachine ? L"" : m_working->GetMaterialName().c_str());
    ::SetDlgItemTextW(window, IDC_COMMENTS, m_noMachine ? L"" : m_working->GetComments().c_str());
}

void CDlgMachineSetupOldStyle::EnableListButtons()
{
    const HWND window = GetSafeHwnd();
    const BOOL selected = ::SendDlgItemMessageW(window, IDC_MACHINES, LB_GETCURSEL, 0, 0) >= 0 ? TRUE : FALSE;
    for (const int id : {IDC_PROPERTIES, IDC_SELECT, IDC_COPY, IDC_DELETE})
        ::EnableWindow(::GetDlgItem(window, id), selected);
}

std::wstring CDlgMachineSetupOldStyle::SelectedName(bool tell) const
{
    const int line = static_cast<int>(::SendDlgItemMessageW(GetSafeHwnd(), IDC_MACHINES, LB_GETCURSEL, 0, 0));
    if (line < 0 || line >= static_cast<int>(m_names.size())) {
        if (tell)
            AfxMessageBox(LoadText(kTextNoSelection).c_str(), MB_OK | MB_ICONWARNING);
        return {};
    }
    // An empty result thus has two sources: no selection, which is told on request, and the
    // no-machine line, which passes without a message. Properties, copy and delete stop on either.
    return line == 0 ? std::wstring() : m_names[line];
}

void CDlgMachineSetupOldStyle::OnMachineChange() { LoadChosen(); }

void CDlgMachineSetupOldStyle::OnListChange() { EnableListButtons(); }

void CDlgMachineSetupOldStyle::OnSelect()
{
    const int line = static_cast<int>(::SendDlgItemMessageW(GetSafeHwnd(), IDC_MACHINES, LB_GETCURSEL, 0, 0));
    if (line < 0) {
        AfxMessageBox(LoadText(kTextNoSelection).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    LastChosenName() = line == 0 ? std::wstring() : m_names[line];
    SelectMachine(LastChosenName());
}

void CDlgMachineSetupOldStyle::OnFlag()
{
    // Written at each click, so the setting holds however the dialog is closed.
    m_preferences.SetValue(kFlagChapter, kFlagName, ::IsDlgButtonChecked(GetSafeHwnd(), IDC_FLAG) == BST_CHECKED);
}

bool CDlgMachineSetupOldStyle::LoadSelected(std::wstring& name, MSAXMachine& machine) const
{
    name = SelectedName(true);
    // The test for an empty name comes first, so no path is built for the no-machine line. `name`
    // is set even when the load fails.
    return !name.empty() && machine.Load(MFileName(MachineFilePath(m_folders, name).c_str()), true);
}

void CDlgMachineSetupOldStyle::OnProperties()
{
    std::wstring name;
    MSAXMachine machine;
    if (!LoadSelected(name, machine))
        return;
    // The edit goes to a machine read afresh for the list box's line, which need not be the one in
    // the combo.
    CDlgMachineProperties properties(machine, std::wstring(), kSaveFile, kApplyToAll | kSaveFile, this);
    PropertiesTargets targets;
    targets.folders = m_folders;
    targets.catalogue = &m_catalogue;
    properties.SetTargets(targets);
    if (properties.DoModal() != IDOK)
        return;
    MSAXMachine& edited = properties.EditedMachine();
    // Its own file, whatever the boxes said.
    edited.SetName(name);
    // With the name set back, the path comes out the same as the one LoadSelected read from, even
    // if the name was edited in the dialog.
    SavePropertiesTarget(m_folders, edited);
    // When the edited machine is also the one in use, the working copy follows, so that the
    // material and comments shown match the edit.
    if (!m_noMachine && m_working->GetName() == name) {
        m_working->Assign(edited);
        m_working->SetName(name);
        ShowTexts();
    }
}

void CDlgMachineSetupOldStyle::OnLibrary()
{
    // Leaves out the no-machine name at index 0; the test for an empty vector keeps the start
    // within its range.
    std::vector<std::wstring> names(m_names.begin() + (m_names.empty() ? 0 : 1), m_names.end());
    CDlgMachineLibrary library(m_preferences, names, this);
    library.DoModal();
    // The library gets the preferences, so the folders are read again before later actions build
    // file paths from them.
    m_folders = FoldersFromPreferences(m_preferences);
    Fill();
    SelectMachine(m_startName);
}

void CDlgMachineSetupOldStyle::OnCopy()
{
    std::wstring name;
    MSAXMachine machine;
    if (!LoadSelected(name, machine))
        return;
    if (SaveMachineAs(m_folders, machine, name)) {
        Fill();
        SelectMachine(m_working->GetName());
    }
}

void CDlgMachineSetupOldStyle::OnDelete()
{
    const std::wstring name = SelectedName(true);
    if (name.empty())
        return;
    DeleteMachine(m_folders, name, ActiveMachines());
    Fill();
    // With no machine in use an empty name is passed, so that the name still held by m_working is
    // not looked up. If the machine in use was the one deleted, its name is no longer listed and
    // SelectMachine falls back.
    SelectMachine(m_noMachine ? std::wstring() : m_working->GetName());
}

void CDlgMachineSetupOldStyle::OnOK()
{
    // Loads the combo's machine from its file once more, so that the Kyvern test below works on
    // the machine now chosen.
    LoadChosen();
    // A connection is tried only when a manager is there and not yet connected. If that fails, its
    // text is shown and the dialog stays open for another choice; with an empty slot the dialog
    // closes without connecting.
    if (!m_noMachine && IsKyvernMachine(*m_working))
        if (IKyvernManager* kyvern = KyvernManagerSlot(); kyvern && !kyvern->IsConnected() && !kyvern->Connect(*m_working)) {
            AfxMessageBox(kyvern->ErrorText().c_str(), MB_OK | MB_ICONERROR);
            return;
        }
    EndDialog(IDOK);
}

// Escape closes as OK does.
void CDlgMachineSetupOldStyle::OnCancel() { OnOK(); }

} // namespace machines_ui
