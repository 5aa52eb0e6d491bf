#include "ui/machines/MachineSelectionDialog.h"

#include <algorithm>

#include "document/commands/PlatformCommands.h"
#include "machines/MSAXMachine.h"
#include "ui/machines/MachinePropertiesDialog.h"
#include "ui/machines/MachineSetupDialog.h"
#include "ui/machines/platforms/AddPartsDialog.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace machines_ui {

IMachineCatalogue*& CatalogueSlot()
{
    static IMachineCatalogue* catalogue = nullptr;
    return catalogue;
}

IKyvernManager*& KyvernManagerSlot()
{
    static IKyvernManager* manager = nullptr;
    return manager;
}

BEGIN_MESSAGE_MAP(CDlgMachineSelection, CDialogXPStyle)
ON_CBN_SELCHANGE(CDlgMachineSelection::IDC_MACHINES, OnSelectionChange)
ON_MESSAGE(kMessageMachineLoaded, OnMachineLoaded)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgMachineSelection::CDlgMachineSelection(IMachineCatalogue& catalogue, CorvanCore::DataSet* platform,
                                           const MachineFolders& folders, CWnd* parent)
    : CDialogXPStyle(IDD, parent), m_catalogue(catalogue), m_platform(platform), m_folders(folders)
{
}

CDlgMachineSelection::~CDlgMachineSelection() = default;

BOOL CDlgMachineSelection::OnInitDialog()
{
    CDialogXPStyle::OnInitDialog();
    const MachineLayer::IMachine* current = m_platform ? MachineLayer::GetMachine(m_platform) : nullptr;
    const std::wstring path = current ? MachineFilePath(m_folders, current->GetName()) : std::wstring();
    const HWND window = GetSafeHwnd();
    // Workers only post; a window gone by then drops the message, and the records stay
    // queued until the selection is freed.
    m_selection = std::make_unique<MachineSelection>(m_catalogue, current, path, m_offerNoMachine,
                                                     [window] { ::PostMessageW(window, kMessageMachineLoaded, 0, 0); });
    const HWND combo = ::GetDlgItem(window, IDC_MACHINES);
    for (const std::wstring& line : m_selection->Lines())
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    ::EnableWindow(combo, TRUE);
    Show();
    return TRUE;
}

void CDlgMachineSelection::Show()
{
    const HWND window = GetSafeHwnd();
    ::SendDlgItemMessageW(window, IDC_MACHINES, CB_SETCURSEL, static_cast<WPARAM>(m_selection->SelectedLine()), 0);
    ::SetDlgItemTextW(window, IDC_MATERIAL, m_selection->MaterialText().c_str());
    ::SetDlgItemTextW(window, IDC_COMMENTS, m_selection->CommentsText().c_str());
    ::SetDlgItemTextW(window, IDC_PROGRESS, m_selection->ProgressText().c_str());
    ::ShowWindow(::GetDlgItem(window, IDC_PROGRESS), m_selection->ProgressVisible() ? SW_SHOW : SW_HIDE);
    ::EnableWindow(::GetDlgItem(window, IDOK), m_selection->OkEnabled() ? TRUE : FALSE);
    FitToTexts();
}

void CDlgMachineSelection::FitToTexts()
{
    // The texts under the machine's list take a line only when they say something, and the
    // buttons follow them: no empty area under a lone drop-down.
    const HWND window = GetSafeHwnd();
    const auto place = [window](int id) {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(window, id), &r);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // The first text's place under the list is where the texts start (it never moves).
    const int gap = 6;
    int y = int(place(IDC_MATERIAL).top);
    const bool progress = m_selection && m_selection->ProgressVisible();
    const int labels[] = {int(IDC_MATERIAL), int(IDC_COMMENTS), int(IDC_PROGRESS)};
    for (int i = 0; i < 3; ++i) {
        const int id = labels[i];
        const HWND label = ::GetDlgItem(window, id);
        if (m_textRoom[i] == 0) {
            const RECT r = place(id);
            m_textRoom[i] = std::max(1, int(r.bottom - r.top));
        }
        const bool says = ::GetWindowTextLengthW(label) > 0 && (id != IDC_PROGRESS || progress);
        ::ShowWindow(label, says ? SW_SHOW : SW_HIDE);
        if (!says)
            continue;
        // As tall as its text wraps to, at most the room the template gave it.
        const RECT r = place(id);
        const int given = m_textRoom[i];
        wchar_t text[1024] = {};
        const int length = ::GetWindowTextW(label, text, 1024);
        RECT needed{0, 0, r.right - r.left, 0};
        HDC dc = ::GetDC(label);
        HGDIOBJ font = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(label, WM_GETFONT, 0, 0)));
        ::DrawTextW(dc, text, length, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        ::SelectObject(dc, font);
        ::ReleaseDC(label, dc);
        const int height = std::clamp(int(needed.bottom - needed.top), 1, std::max(1, given));
        ::SetWindowPos(label, nullptr, r.left, y, int(r.right - r.left), height, SWP_NOZORDER | SWP_NOACTIVATE);
        y += height + gap;
    }
    y += gap;
    int bottom = y;
    for (const int id : {int(IDOK), int(IDCANCEL)}) {
        const RECT r = place(id);
        ::SetWindowPos(::GetDlgItem(window, id), nullptr, r.left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        bottom = y + int(r.bottom - r.top);
    }
    RECT client{}, frame{};
    ::GetClientRect(window, &client);
    ::GetWindowRect(window, &frame);
    const int height = int(frame.bottom - frame.top) - int(client.bottom) + bottom + 2 * gap;
    ::SetWindowPos(window, nullptr, 0, 0, int(frame.right - frame.left), height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgMachineSelection::OnSelectionChange()
{
    if (!m_selection)
        return;
    const LRESULT line = ::SendDlgItemMessageW(GetSafeHwnd(), IDC_MACHINES, CB_GETCURSEL, 0, 0);
    m_selection->Select(static_cast<int>(line));
    Show();
}

LRESULT CDlgMachineSelection::OnMachineLoaded(WPARAM, LPARAM)
{
    if (m_selection) {
        m_selection->HandleLoaded();
        Show();
    }
    return 0;
}

void CDlgMachineSelection::OnOK()
{
    if (!m_selection || !m_selection->Ok(KyvernManagerSlot())) {
        if (m_selection)
            Show();
        return;
    }
    const MSAXMachine* definition = m_selection->CurrentSelectedMachine();
    m_chosen = definition ? std::make_unique<MSAXMachine>(*definition) : nullptr;
    if (const MachineInformation* entry = m_selection->Current(); entry && !entry->IsNotPrinter())
        m_chosenPrinter = entry->PrinterIdentifier();
    m_selection.reset();
    EndDialog(IDOK);
}

void CDlgMachineSelection::OnCancel()
{
    m_selection.reset();
    CDialogXPStyle::OnCancel();
}

void CDlgMachineSelection::OnDestroy()
{
    m_selection.reset();
    CDialogXPStyle::OnDestroy();
}

bool SelectMachineFor(CorvanCore::DataSet* platform, const MachineFolders& folders, std::unique_ptr<MSAXMachine>& machine)
{
    IMachineCatalogue* catalogue = CatalogueSlot();
    if (!catalogue)
        return false;
    CDlgMachineSelection dialog(*catalogue, platform, folders);
    if (dialog.DoModal() != IDOK)
        return false;
    // The platform keeps a printer only while a printer is its machine.
    catalogue->PlatformMachineChosen(platform, dialog.m_chosenPrinter ? &*dialog.m_chosenPrinter : nullptr);
    machine = std::move(dialog.m_chosen);
    return true;
}

} // namespace machines_ui

namespace machines_ui {

namespace {

// The machine dialogs and the choice of parts for the active platform.
class MachinePlatformDialogs : public IPlatformDialogs {
public:
    bool SelectMachine(CorvanCore::DataSet* set, std::unique_ptr<MSAXMachine>& machine) override
    {
        CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
        if (!preferences)
            return false;
        return SelectMachineFor(set, FoldersFromPreferences(*preferences), machine);
    }
    bool ChoosePartsToAdd(std::vector<CorvanCore::Part*>& parts) override
    {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
        if (!db)
            return false;
        CWinApp* app = AfxGetApp();
        CDlgAddPartToPlatform dialog(db->GetMainDataSet(), app ? app->m_pMainWnd : nullptr);
        if (dialog.DoModal() != IDOK)
            return false;
        parts = dialog.GetChosenParts();
        return true;
    }
    void ShowMachineSetup() override
    {
        CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
        IMachineCatalogue* catalogue = CatalogueSlot();
        if (!preferences || !catalogue)
            return;
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        const MachineLayer::IMachine* machine =
            MachineLayer::GetActiveMachine(application ? application->GetDatabase() : nullptr);
        CWinApp* app = AfxGetApp();
        // The frame's command only looks after the machines: the choice is not taken.
        CDlgMachineSetup setup(*catalogue, *preferences, machine ? machine->GetName() : std::wstring(),
                               app ? app->m_pMainWnd : nullptr);
        setup.DoModal();
    }
    bool ChooseNewProjectMachine(std::unique_ptr<MSAXMachine>& machine) override
    {
        CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
        IMachineCatalogue* catalogue = CatalogueSlot();
        if (!preferences || !catalogue)
            return false;
        CWinApp* app = AfxGetApp();
        CDlgMachineSetup setup(*catalogue, *preferences, std::wstring(), app ? app->m_pMainWnd : nullptr);
        if (setup.DoModal() != IDOK)
            return false;
        machine = std::move(setup.m_chosen);
        return true;
    }
    MachineLayer::IMachine* CreateMachineItem(const MSAXMachine& definition) override
    {
        return machines_ui::CreateMachineItem(definition);
    }
    void ShowActiveMachineProperties() override
    {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        machines_ui::ShowActiveMachineProperties(application ? application->GetDatabase() : nullptr);
    }
};

MachinePlatformDialogs g_dialogs;

} // namespace

void InstallMachineDialogs(bool install)
{
    if (install && !GetPlatformDialogs())
        InstallPlatformDialogs(&g_dialogs);
    else if (!install && GetPlatformDialogs() == &g_dialogs)
        InstallPlatformDialogs(nullptr);
}

} // namespace machines_ui
