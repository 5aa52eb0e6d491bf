/*
 * Runs the machine setup window: control messages become calls on a MachineSetupList, and the
 * list's state is copied back into the controls. Fill rewrites the list box and ends in Show,
 * which sets the selection, the captions and the enabled states. Line n of the list box is taken
 * as entry n of m_list, so a change of the entries must be followed by Fill here as well. Handlers
 * that need a machine's definition load it on the spot and report a load that throws. OK and
 * Cancel both end in OnOK, which leaves a copy of the selected definition in m_chosen.
 */
#include "ui/machines/MachineSetupDialog.h"

#include <algorithm>

#include "document/DocumentHooks.h"
#include "machines/MSAXMachine.h"
#include "ui/machines/MachineLibraryDialog.h"
#include "ui/machines/MachinePropertiesDialog.h"
#include "ui/machines/MachineSelection.h"
#include "ui/machines/MachineSelectionDialog.h"
#include "model/scene/core/Application.h"
#include "ui/machines/MachineTexts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace machines_ui {

BEGIN_MESSAGE_MAP(CDlgMachineSetup, CDialogXPStyle)
ON_LBN_SELCHANGE(CDlgMachineSetup::IDC_MACHINES, OnSelectionChange)
ON_CBN_SELCHANGE(CDlgMachineSetup::IDC_POSITION, OnPositionChange)
ON_BN_CLICKED(CDlgMachineSetup::IDC_TOGGLE, OnToggle)
ON_BN_CLICKED(CDlgMachineSetup::IDC_LIBRARY, OnLibrary)
ON_BN_CLICKED(CDlgMachineSetup::IDC_SAVE_AS, OnSaveAs)
ON_BN_CLICKED(CDlgMachineSetup::IDC_DELETE, OnDelete)
ON_BN_CLICKED(CDlgMachineSetup::IDC_PROPERTIES, OnProperties)
ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgMachineSetup::CDlgMachineSetup(IMachineCatalogue& catalogue, CorvanCore::IPreferences& preferences,
                                   const std::wstring& currentName, CWnd* parent)
    : CDialogXPStyle(IDD, parent), m_preferences(preferences), m_currentName(currentName), m_catalogue(catalogue)
{
}

CDlgMachineSetup::~CDlgMachineSetup() = default;

BOOL CDlgMachineSetup::OnInitDialog()
{
    CDialogXPStyle::OnInitDialog();
    const HWND window = GetSafeHwnd();
    // One button closes: OK in Cancel's place, with the close text.
    RECT cancel{};
    const HWND cancelButton = ::GetDlgItem(window, IDCANCEL);
    const HWND okButton = ::GetDlgItem(window, IDOK);
    ::GetWindowRect(cancelButton, &cancel);
    ::ScreenToClient(window, reinterpret_cast<POINT*>(&cancel.left));
    ::ScreenToClient(window, reinterpret_cast<POINT*>(&cancel.right));
    ::ShowWindow(cancelButton, SW_HIDE);
    ::MoveWindow(okButton, cancel.left, cancel.top, cancel.right - cancel.left, cancel.bottom - cancel.top, TRUE);
    ::SetWindowTextW(okButton, LoadText(kTextCloseButton).c_str());
    // Must follow the moving of the OK button, since the grid takes OK's row and the bottom margin
    // from where that button now stands.
    BuildLayout();
    for (int position = 1; position <= 10; ++position)
        ::SendDlgItemMessageW(window, IDC_POSITION, CB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(std::to_wstring(position).c_str()));
    m_folders = FoldersFromPreferences(m_preferences);
    m_list = std::make_unique<MachineSetupList>(m_catalogue, m_folders, ActiveMachines());
    m_list->Fill();
    // The query includes the no-machine entry, so a single line means that there is no machine
    // file or printer to show, and the library opens at once.
    if (m_list->Lines().size() <= 1)
        OnLibrary();
    // Comes after OnLibrary, which replaces m_list and its selection. When no definition carries
    // the name, the selection stays as it was.
    m_list->SelectByMachineName(m_currentName);
    Fill();
    return TRUE;
}

void CDlgMachineSetup::BuildLayout()
{
    const HWND window = GetSafeHwnd();
    // GetWindowRect answers in screen coordinates; both corners are converted, because the grid
    // works in the dialog's client coordinates.
    const auto rectOf = [window](int id) {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(window, id), &r);
        ::ScreenToClient(window, reinterpret_cast<POINT*>(&r.left));
        ::ScreenToClient(window, reinterpret_cast<POINT*>(&r.right));
        return CRect(r);
    };
    // These measures are the template's own placement, so they have to be read before the grid
    // moves a control for the first time.
    const CRect list = rectOf(IDC_MACHINES);
    const CRect name = rectOf(IDC_NAME);
    const CRect label = rectOf(IDC_POSITION_LABEL);
    const CRect combo = rectOf(IDC_POSITION);
    const CRect ok = rectOf(IDOK);
    const long gap = rectOf(IDC_PROPERTIES).left - list.right;
    const long buttons = std::max(rectOf(IDC_PROPERTIES).Width(), ok.Width());
    m_layout.Clear();
    CGridItem* root = m_layout.GetRoot();
    // The weight of 100 lets the list's column and row take up extra space; the parts with 0 keep
    // their template size.
    CGridItem* left = m_layout.AddColumn(root, list.Width(), 100.0f);
    m_layout.AddRow(left, list.Height(), 100.0f)->AddControl(::GetDlgItem(window, IDC_MACHINES));
    m_layout.AddRow(left, name.top - list.bottom, 0.0f);
    m_layout.AddRow(left, name.Height(), 0.0f)->AddControl(::GetDlgItem(window, IDC_NAME));
    // Fills the left column down to OK's bottom edge, so that both columns add up to the same
    // height, ok.bottom - list.top.
    m_layout.AddRow(left, ok.bottom - name.bottom, 0.0f);
    m_layout.AddColumn(root, gap, 0.0f);
    CGridItem* right = m_layout.AddColumn(root, buttons, 0.0f);
    // `at` is the bottom edge of what the right column holds so far, and each control gets an
    // empty row from there to its own top. With the list's top at 10, a button from 10 to 34 and
    // the next at 40, the empty rows are 0 and 6 high. The ids must therefore run from top to
    // bottom, or a height turns negative.
    long at = list.top;
    for (const int id : {IDC_PROPERTIES, IDC_TOGGLE, IDC_POSITION, IDC_LIBRARY, IDC_SAVE_AS, IDC_DELETE}) {
        const CRect r = rectOf(id);
        // The position row holds the label and the combo side by side and takes the height of the
        // taller one.
        const long height = id == IDC_POSITION ? std::max(label.Height(), combo.Height()) : r.Height();
        m_layout.AddRow(right, r.top - at, 0.0f);
        CGridItem* row = m_layout.AddRow(right, height, 0.0f);
        at = r.top + height;
        if (id != IDC_POSITION) {
            row->AddControl(::GetDlgItem(window, id));
            continue;
        }
        m_layout.AddColumn(row, combo.left - label.left, 0.0f)->AddControl(::GetDlgItem(window, IDC_POSITION_LABEL));
        m_layout.AddColumn(row, combo.Width(), 100.0f)->AddControl(::GetDlgItem(window, IDC_POSITION));
    }
    // The one row of this column that grows: it keeps OK at the bottom while the other buttons
    // stay at the top.
    m_layout.AddRow(right, ok.top - at, 100.0f);
    CGridItem* okRow = m_layout.AddRow(right, ok.Height(), 0.0f);
    // Takes the slack to the left of OK, so that a narrower OK button keeps to the right edge:
    // with a column of 90 and an OK of 75 it is 15 wide.
    m_layout.AddColumn(okRow, buttons - ok.Width(), 100.0f);
    m_layout.AddColumn(okRow, ok.Width(), 0.0f)->AddControl(::GetDlgItem(window, IDOK));
    // Used as four distances and not as a rectangle. In a client area 400 wide whose controls end
    // at 390, `right` is 10, and after a resize to 500 OnSize lays out up to 490.
    m_margin = CRect(list.left, list.top, 0, 0);
    CRect client;
    GetClientRect(&client);
    m_margin.right = client.right - (list.left + list.Width() + gap + buttons);
    m_margin.bottom = client.bottom - ok.bottom;
    m_laidOut = true;
}

void CDlgMachineSetup::OnSize(UINT type, int cx, int cy)
{
    CDialogXPStyle::OnSize(type, cx, cy);
    // WM_SIZE can arrive while the window is still being created, before BuildLayout has measured
    // the controls.
    if (!m_laidOut)
        return;
    CRect area(m_margin.left, m_margin.top, cx - m_margin.right, cy - m_margin.bottom);
    m_layout.Resize(area);
    m_layout.PositionControls();
}

void CDlgMachineSetup::Fill()
{
    const HWND list = ::GetDlgItem(GetSafeHwnd(), IDC_MACHINES);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::wstring& line : m_list->Lines())
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // Resetting the list box has also dropped its selection, so Show has to come last and set it
    // again.
    Show();
}

void CDlgMachineSetup::Show()
{
    const HWND window = GetSafeHwnd();
    ::SendDlgItemMessageW(window, IDC_MACHINES, LB_SETCURSEL, static_cast<WPARAM>(m_list->SelectedLine()), 0);
    ::SetDlgItemTextW(window, IDC_TOGGLE, m_list->ToggleCaption().c_str());
    ::SendDlgItemMessageW(window, IDC_POSITION, CB_SETCURSEL, static_cast<WPARAM>(m_list->PositionIndex()), 0);
    ::EnableWindow(::GetDlgItem(window, IDC_POSITION), m_list->PositionEnabled() ? TRUE : FALSE);
    ::SetDlgItemTextW(window, IDC_NAME, m_list->NameText().c_str());
    const BOOL selected = m_list->Current() != nullptr ? TRUE : FALSE;
    // Delete is enabled for printers and the no-machine entry as well; OnDelete itself returns
    // early for those.
    for (const int id : {IDC_TOGGLE, IDC_SAVE_AS, IDC_DELETE})
        ::EnableWindow(::GetDlgItem(window, id), selected);
    const MachineInformation* entry = m_list->Current();
    ::EnableWindow(::GetDlgItem(window, IDC_PROPERTIES), entry && !entry->IsNoMachine() ? TRUE : FALSE);
}

void CDlgMachineSetup::OnProperties()
{
    MachineInformation* entry = m_list->Current();
    if (!entry || entry->IsNoMachine())
        return;
    const bool printer = !entry->IsNotPrinter();
    try {
        if (printer) {
            // A printer answers over the network: the user sees that the program waits.
            const auto busy = DocumentHooks::GetApplicationHost().OpenElapsedTimeDialog(LoadText(kTextLoadingPrinter));
            // This call does the waiting while the elapsed-time dialog is held open. Its result is
            // dropped because the question is asked again below, after the block has ended.
            entry->HasDefinition();
        }
        if (!entry->HasDefinition() || !entry->Definition()) {
            if (printer)
                AfxMessageBox(LoadText(kTextPrinterNotLoaded).c_str(), MB_OK | MB_ICONWARNING);
            return;
        }
    } catch (...) {
        ShowLoadError(std::current_exception());
        return;
    }
    CDlgMachineProperties properties(*entry->Definition(), std::wstring(), kSaveFile, kApplyToAll | kSaveFile, this);
    if (printer)
        properties.SetPrinterTarget(entry->PrinterIdentifier());
    PropertiesTargets targets;
    if (CorvanCore::Application* application = CorvanCore::Application::Instance())
        targets.database = application->GetDatabase();
    targets.folders = m_folders;
    targets.catalogue = &m_catalogue;
    properties.SetTargets(targets);
    properties.DoModal();
    // Done() and not DoModal's result decides whether the list is refilled.
    if (!properties.Done())
        return;
    // The refill replaces the entries, so `entry` must not be used from here on; what follows
    // takes the machine from the properties dialog instead.
    m_list->Fill();
    Fill();
    // KyvernManagerSlot is null until a module fills it; the settings are passed on only when a
    // manager is there.
    if (IsKyvernMachine(properties.EditedMachine()))
        if (IKyvernManager* kyvern = KyvernManagerSlot())
            kyvern->ApplySettings(properties.EditedMachine());
}

void CDlgMachineSetup::OnSelectionChange()
{
    m_list->Select(static_cast<int>(::SendDlgItemMessageW(GetSafeHwnd(), IDC_MACHINES, LB_GETCURSEL, 0, 0)));
    // Show is enough here, since the text of the lines does not depend on which one is selected.
    Show();
}

void CDlgMachineSetup::OnPositionChange()
{
    m_list->SetPositionIndex(static_cast<int>(::SendDlgItemMessageW(GetSafeHwnd(), IDC_POSITION, CB_GETCURSEL, 0, 0)));
    // The position is part of a line's text, so the list box is rewritten as a whole.
    Fill();
}

void CDlgMachineSetup::OnToggle()
{
    m_list->Toggle();
    Fill();
}

void CDlgMachineSetup::OnLibrary()
{
    CDlgMachineLibrary library(m_preferences, m_list->Names(), this);
    library.DoModal();
    // The library gets the preferences, so the folders are read again afterwards. MachineSetupList
    // holds its own copy of them and is built anew for that reason; the new list starts without a
    // selection.
    m_folders = FoldersFromPreferences(m_preferences);
    m_list = std::make_unique<MachineSetupList>(m_catalogue, m_folders, ActiveMachines());
    m_list->Fill();
    Fill();
}

void CDlgMachineSetup::OnSaveAs()
{
    MachineInformation* entry = m_list->Current();
    try {
        if (!entry || !entry->HasDefinition() || !entry->Definition())
            return;
    } catch (...) {
        ShowLoadError(std::current_exception());
        return;
    }
    // Printers are not turned away here: a printer's definition can be saved as a machine file,
    // with its display name offered first.
    if (SaveMachineAs(m_folders, *entry->Definition(), entry->DisplayName())) {
        m_list->Fill();
        Fill();
    }
}

void CDlgMachineSetup::OnDelete()
{
    const MachineInformation* entry = m_list->Current();
    // Only machine files can be deleted; the no-machine entry and printers stop here.
    if (!entry || entry->IsNoMachine() || !entry->IsNotPrinter())
        return;
    DeleteMachine(m_folders, entry->DisplayName(), ActiveMachines());
    m_list->Fill();
    Fill();
}

void CDlgMachineSetup::OnOK()
{
    // m_list does not exist until OnInitDialog has made it.
    MachineInformation* entry = m_list ? m_list->Current() : nullptr;
    try {
        // A copy, because the entry's definition belongs to the list, which goes away with the
        // dialog.
        if (entry && !entry->IsNoMachine() && entry->HasDefinition() && entry->Definition())
            m_chosen = std::make_unique<MSAXMachine>(*entry->Definition());
    } catch (...) {
        // A machine that fails to load is told and not chosen; the dialog still closes.
        ShowLoadError(std::current_exception());
    }
    EndDialog(IDOK);
}

// Escape closes as OK does.
void CDlgMachineSetup::OnCancel() { OnOK(); }

} // namespace machines_ui
