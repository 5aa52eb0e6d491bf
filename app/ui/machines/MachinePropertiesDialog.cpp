#include "ui/machines/MachinePropertiesDialog.h"

#include <algorithm>

#include "document/commands/LockedAreas.h"
#include "machines/MSAXMachine.h"
#include "ui/machines/MachineSelection.h"
#include "ui/machines/MachineSelectionDialog.h"
#include "ui/machines/MachineTexts.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/shell/HtmlHelp.h"
#include "ui/preferences/PreferencePageBase.h"
#include "ui/preferences/PreferencesDialog.h"

namespace machines_ui {

namespace {

constexpr const wchar_t* kOtherChapter = L"General/Other";
constexpr const wchar_t* kLastPage = L"machine_properties_page_last_opened";
const EGridPosition kFill = GP_HFILL | GP_VFILL;

bool IsPrinter(const PrinterId& printer)
{
    return std::any_of(printer.begin(), printer.end(), [](uint8_t b) { return b != 0; });
}

// The machine item takes the edited definition and its plate follows.
void GiveMachine(MachineLayer::IMachine* machine, const MSAXMachine& edited)
{
    machine->SetMachineDefinition(edited);
    if (auto* base = dynamic_cast<MachineLayer::MachineBase*>(machine))
        base->UpdateIfNeeded(false);
    LockedAreas::EnsureManager(machine);
}

bool PlatformMatches(const PropertiesTargets& targets, CorvanCore::DataSet* platform, MachineLayer::IMachine* machine,
                     const std::wstring& machineName, const PrinterId& printer)
{
    if (!IsPrinter(printer))
        return machine->GetName() == machineName;
    PrinterId connected{};
    return targets.catalogue && targets.catalogue->PlatformPrinter(platform, connected) && connected == printer;
}

PropertiesTargets ApplicationTargets()
{
    PropertiesTargets targets;
    if (CorvanCore::Application* application = CorvanCore::Application::Instance())
        targets.database = application->GetDatabase();
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        targets.folders = FoldersFromPreferences(*preferences);
    targets.catalogue = CatalogueSlot();
    return targets;
}

} // namespace

void ApplyMachineProperties(const PropertiesTargets& targets, MSAXMachine& edited, const std::wstring& machineName,
                            const PrinterId& printer, unsigned options)
{
    CorvanCore::Database* database = targets.database;
    if (options & kApplyToAll) {
        if (database)
            for (CorvanCore::DataSet* platform : database->GetDataSets())
                if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(platform);
                    machine && PlatformMatches(targets, platform, machine, machineName, printer))
                    GiveMachine(machine, edited);
        if (IsPrinter(printer) && targets.catalogue) {
            try {
                targets.catalogue->SetPrinterMachine(printer, edited);
            } catch (...) {
                ShowLoadError(std::current_exception());
            }
        }
        RedrawViewsNow();
    } else if (options & kApplyToCurrent) {
        if (MachineLayer::IMachine* machine = MachineLayer::GetActiveMachine(database))
            GiveMachine(machine, edited);
        RedrawViewsNow();
    }
    if (options & kSaveFile)
        SavePropertiesTarget(targets.folders, edited);
}

std::function<void(CDlgMachineProperties&)>& MachinePropertyPages()
{
    static std::function<void(CDlgMachineProperties&)> pages;
    return pages;
}

BEGIN_MESSAGE_MAP(CDlgMachineProperties, CDlgPreferences)
ON_WM_GETMINMAXINFO()
ON_BN_CLICKED(CDlgMachineProperties::IDC_APPLY, OnApply)
ON_BN_CLICKED(CDlgMachineProperties::IDC_CURRENT, OnCurrentClicked)
ON_BN_CLICKED(CDlgMachineProperties::IDC_ALL, OnAllClicked)
ON_BN_CLICKED(CDlgMachineProperties::IDC_SAVE, OnSaveClicked)
ON_BN_CLICKED(CDlgMachineProperties::IDC_HELP_BUTTON, OnHelpButton)
END_MESSAGE_MAP()

CDlgMachineProperties::CDlgMachineProperties(const MSAXMachine& definition, const std::wstring& firstPage,
                                             unsigned options, unsigned enabled, CWnd* parent)
    : CDlgPreferences(LoadText(kTextPropertiesTitle).c_str(), parent), m_edited(std::make_unique<MSAXMachine>(definition)),
      m_machineName(definition.GetName()), m_firstPage(firstPage), m_options(options), m_enabled(enabled)
{
    m_singleExpand = true;
    m_expandOnInsert = false;
}

CDlgMachineProperties::~CDlgMachineProperties() = default;

void CDlgMachineProperties::SetPrinterTarget(const PrinterId& printer)
{
    m_printer = printer;
    m_options = kApplyToAll;
    m_enabled = 0;
}

BOOL CDlgMachineProperties::OnInitDialog()
{
    if (MachinePropertyPages())
        MachinePropertyPages()(*this);
    SetStartPage(m_firstPage.c_str());
    const BOOL result = CDlgPreferences::OnInitDialog();
    const std::wstring title = LoadText(kTextPropertiesTitle) + L" : " + m_machineName;
    SetWindowText(title.c_str());
    HDC screen = ::GetDC(nullptr);
    const WindowSize size = PropertiesWindowSize(::GetDeviceCaps(screen, LOGPIXELSX), ::GetDeviceCaps(screen, LOGPIXELSY));
    ::ReleaseDC(nullptr, screen);
    SetWindowPos(nullptr, 0, 0, std::max(size.width, kPropertiesMinimumSize.width),
                 std::max(size.height, kPropertiesMinimumSize.height), SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();
    return result;
}

CGridItem* CDlgMachineProperties::_InitControlsCreate()
{
    CGridItem* main = CDlgPreferences::_InitControlsCreate();
    m_ok.SetWindowText(LoadText(33852).c_str());
    m_cancel.SetWindowText(LoadText(33853).c_str());
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_apply.Create(LoadText(33854).c_str(), style | BS_PUSHBUTTON, CRect(0, 0, 63, 22), this, IDC_APPLY);
    m_help.Create(LoadText(36453).c_str(), style | BS_PUSHBUTTON, CRect(0, 0, 63, 22), this, IDC_HELP_BUTTON);
    m_group.Create(L"", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(0, 0, 100, 60), this, IDC_GROUP);
    m_label.Create(LoadText(40013).c_str(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 16), this, IDC_LABEL);
    m_current.Create(LoadText(40014).c_str(), style | BS_AUTOCHECKBOX, CRect(0, 0, 200, 16), this, IDC_CURRENT);
    m_all.Create(LoadText(40015).c_str(), style | BS_AUTOCHECKBOX, CRect(0, 0, 200, 16), this, IDC_ALL);
    m_save.Create(LoadText(40016).c_str(), style | BS_AUTOCHECKBOX, CRect(0, 0, 200, 16), this, IDC_SAVE);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_apply, &m_help, &m_group, &m_label, &m_current, &m_all, &m_save})
        control->SetFont(GetFont(), FALSE);
    for (CButton* button : {&m_ok, &m_cancel})
        button->SetWindowPos(nullptr, 0, 0, 63, 22, SWP_NOMOVE | SWP_NOZORDER);
    ShowOptions();
    return main;
}

void CDlgMachineProperties::_InitControlsAdd(CGridItem*)
{
    const CSize none(0, 0);
    CSize margin(2, 2);
    CGridItem* group = m_layout.GetRoot()->AddSibling(true, 70, 0.0f, margin, nullptr);
    group->AddControl(m_group.GetSafeHwnd(), kFill);
    CGridItem* inside = m_layout.AddInsets(group, CRect(8, 14, 8, 6));
    CGridItem* labelRow = m_layout.AddRow(inside, 18, 0.0f, none);
    labelRow->AddControl(m_label.GetSafeHwnd(), kFill);
    CGridItem* boxes = m_layout.AddRow(inside, 18, 0.0f, none);
    for (CButton* box : {&m_current, &m_all, &m_save})
        m_layout.AddColumn(boxes, 0, 33.0f, none)->AddControl(box->GetSafeHwnd(), kFill);
    margin = none;
    CGridItem* buttons = m_layout.GetRoot()->AddSibling(true, 30, 0.0f, margin, nullptr);
    m_layout.AddColumn(buttons, 0, 100.0f, none);
    for (CButton* button : {&m_ok, &m_cancel, &m_apply, &m_help})
        m_layout.AddColumn(buttons, 67, 0.0f, CSize(2, 4))->AddControl(button->GetSafeHwnd(), kFill);
    m_layout.AddColumn(buttons, 8, 0.0f, none);
}

void CDlgMachineProperties::ShowOptions()
{
    const std::pair<CButton*, unsigned> boxes[] = {{&m_current, kApplyToCurrent}, {&m_all, kApplyToAll}, {&m_save, kSaveFile}};
    for (const auto& [box, option] : boxes) {
        if (!box->GetSafeHwnd())
            continue;
        box->SetCheck((m_options & option) ? BST_CHECKED : BST_UNCHECKED);
        box->EnableWindow((m_enabled & option) ? TRUE : FALSE);
    }
}

void CDlgMachineProperties::OptionClicked(unsigned option, CButton& box)
{
    m_options = ToggleOption(m_options, m_enabled, option, box.GetCheck() == BST_CHECKED);
    ShowOptions();
}

void CDlgMachineProperties::OnCurrentClicked() { OptionClicked(kApplyToCurrent, m_current); }
void CDlgMachineProperties::OnAllClicked() { OptionClicked(kApplyToAll, m_all); }
void CDlgMachineProperties::OnSaveClicked() { OptionClicked(kSaveFile, m_save); }

bool CDlgMachineProperties::ApplyEdited()
{
    if (IPreferencesPage* page = _GetActivePage(); page && !page->Apply())
        return false;
    m_edited->GetPlatform().overlaps.SyncOlderOverlaps();
    m_done = true;
    ApplyMachineProperties(m_targets ? *m_targets : ApplicationTargets(), *m_edited, m_machineName, m_printer, m_options);
    return true;
}

void CDlgMachineProperties::OnApply() { ApplyEdited(); }

void CDlgMachineProperties::OnOK()
{
    if (!ApplyEdited())
        return;
    m_startPage = _GetFullPath(m_tree.GetSelectedItem());
    CDialogDynamic::OnOK();
}

void CDlgMachineProperties::OnHelpButton()
{
    // The guide answers for the dialog as a whole: its title's id names it.
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(kHelpContext, HH_HELP_CONTEXT);
}

void CDlgMachineProperties::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (info) {
        info->ptMinTrackSize.x = kPropertiesMinimumSize.width;
        info->ptMinTrackSize.y = kPropertiesMinimumSize.height;
    }
}

void ShowActiveMachineProperties(CorvanCore::Database* database)
{
    MachineLayer::IMachine* machine = MachineLayer::GetActiveMachine(database);
    if (!machine)
        return;
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    std::wstring page;
    if (preferences)
        if (const auto value = preferences->FindValue(kOtherChapter, kLastPage);
            value && std::holds_alternative<std::wstring>(*value))
            page = std::get<std::wstring>(*value);
    CWinApp* app = AfxGetApp();
    CDlgMachineProperties dialog(machine->GetMachineDefinition(), page, kApplyToCurrent,
                                 kApplyToCurrent | kApplyToAll | kSaveFile, app ? app->m_pMainWnd : nullptr);
    PropertiesTargets targets = ApplicationTargets();
    targets.database = database;
    PrinterId printer{};
    if (targets.catalogue && targets.catalogue->PlatformPrinter(database->GetActiveDataSet(), printer))
        dialog.SetPrinterTarget(printer);
    dialog.SetTargets(targets);
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK && preferences) {
        // The page's own label: the next dialog finds it wherever it lies in the tree.
        CString last = dialog.GetLastPage();
        const int slash = last.ReverseFind(L'\\');
        preferences->SetValue(kOtherChapter, kLastPage, std::wstring(last.Mid(slash + 1).GetString()));
    }
    // The machine may be another item now; its locked areas follow what it holds.
    LockedAreas::EnsureManager(MachineLayer::GetActiveMachine(database));
}

} // namespace machines_ui
