// The frame's command routing, its texts (prompts, tooltips, help) and its answers to the
// managed GUI's hooks.
#include <cwchar>
#include <string>

#include "document/GuiProfileCorvan.h"
#include "document/commands/CommandReasons.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Registry.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/shell/ShellFolders.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "ui/view/CommandBlocker.h"
#include "ui/mainframe/registrars/GuiRegistrarCorvan.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/bars/MStatusBar.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/mainframe/windows/DockStateRepair.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

namespace {

// The view's blockers (the information page, a window that holds the commands while it is
// open, another program driving this one) say only whether a command is blocked.
constexpr wchar_t kBlockedReason[] = L"the information page or an open window holds the commands";

// The help file a registrar's module names stays alive for the application's pointer.
std::wstring g_helpFilePath;

// The frame's own keys that an edit field has too (undo, redo, select all): in a field they
// are the field's, so Ctrl+Z takes back the typing there and the document's steps only
// outside.
bool IsKeyOfAnEditField(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || (msg.wParam != 'Z' && msg.wParam != 'Y' && msg.wParam != 'A'))
        return false;
    wchar_t name[6] = {};
    ::GetClassNameW(msg.hwnd, name, 6);
    return ::wcscasecmp(name, L"edit") == 0;
}

} // namespace

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const bool command = nCode == int(CN_COMMAND) || nCode == int(CN_UPDATE_COMMAND_UI);
    // One gate for every command, whatever sent it (a key the progress window passed on, a
    // message posted before the operation began, a toolbar).
    if (RefuseWhileStepRuns(nCode, pExtra, pHandlerInfo, [this](const wchar_t* status) {
            if (MStatusBar* bar = GetStatusBar(); bar && bar->m_hWnd && bar->GetCount() > 0)
                bar->SetPaneTextNow(0, status);
            else
                SetMessageText(status);
        }))
        return TRUE;
    const auto* view = dynamic_cast<const CCorvanView*>(GetActiveView());
    // The managed menus, toolbars and keys send the registry's id, the blockers know a
    // command by its own: the information page's few open commands were greyed there.
    UINT own = nID;
    if (MGuiController* controller = command && view ? GetController() : nullptr) {
        std::wstring registrar;
        if (const int32_t local = controller->ToLocalCommand(int32_t(nID), registrar); local > 0)
            own = UINT(local);
    }
    if (command && view && !pHandlerInfo && view->IsCommandBlocked(own)) {
        if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra)
            GreyCommand(*static_cast<CCmdUI*>(pExtra), kBlockedReason);
        // A blocked command counts as handled: nothing else runs it.
        return TRUE;
    }
    if (CCmdTarget* target = GetTemporaryCommandTarget(); target && target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (MGuiController* controller = GetController(); controller && controller->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CmdTargetAdapter::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg)
{
    if (MGuiController* controller = GetController(); controller && controller->PreTranslateMessage(this, msg))
        return TRUE;
    if (msg && IsKeyOfAnEditField(*msg))
        return FALSE;
    return CFrameWnd::PreTranslateMessage(msg);
}

void CMainFrame::GetMessageString(UINT id, CString& text) const
{
    // A greyed command says why instead of what it would do. (Asking is an update request
    // as the idle pass sends it: the frame's route stays the same, only the reason is kept.)
    if (const std::wstring reason = GreyedReason(const_cast<CMainFrame&>(*this), id); !reason.empty()) {
        text = ReasonSentence(reason).c_str();
        return;
    }
    std::wstring prompt;
    if (MGuiController* controller = GetController(); controller && controller->GetStatusPrompt(id, prompt)) {
        text = prompt.c_str();
        return;
    }
    // The string's part before its line feed.
    CString loaded;
    loaded.LoadString(id);
    const std::wstring whole = loaded.GetString();
    text = whole.substr(0, whole.find(L'\n')).c_str();
}

std::wstring CMainFrame::GetTooltipText(UINT id) const
{
    MGuiController* controller = GetController();
    // The language library's string, as the GUI loads its texts.
    CString loaded;
    loaded.LoadString(id);
    const std::wstring resource = loaded.GetString();
    MCommandInfoManager* registry = controller ? controller->GetRegistry() : nullptr;
    int32_t command = int32_t(id);
    if (registry && !registry->FindCommand(id))
        command = controller->FindGlobalId(int32_t(id));
    const MCommandInfo* info = registry && command >= 0 ? registry->FindCommand(uint32_t(command)) : nullptr;
    std::wstring text;
    if (info && controller->GetTooltip(uint32_t(command), text)) {
        if (!info->keys.empty())
            text += L" (" + MCommandInfoManager::GetKeyText(*info, 0) + L")";
    } else {
        const size_t feed = resource.find(L'\n');
        text = feed == std::wstring::npos ? resource : resource.substr(feed + 1);
    }
    // A greyed button's tip carries why, after what it does.
    if (const std::wstring reason = GreyedReason(const_cast<CMainFrame&>(*this), id); !reason.empty())
        text = text.empty() ? ReasonSentence(reason) : text + L" - " + ReasonSentence(reason);
    return text;
}

BOOL CMainFrame::OnToolTipText(UINT, NMHDR* notification, LRESULT* result)
{
    MGuiController* controller = GetController();
    if (!controller || !notification || !controller->IsCommandTooltipRequest(notification))
        return FALSE;
    const std::wstring text = GetTooltipText(UINT(notification->idFrom));
    if (text.empty())
        return FALSE;
    if (notification->code == UINT(TTN_NEEDTEXTW)) {
        m_tipText = text;
        auto* wide = reinterpret_cast<NMTTDISPINFOW*>(notification);
        wide->szText[0] = 0;
        wide->lpszText = m_tipText.data();
    } else {
        controller->SetTooltipText(notification, text);
    }
    if (result)
        *result = 0;
    return TRUE;
}

BOOL CMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* notification = reinterpret_cast<NMHDR*>(lParam);
    MGuiController* controller = GetController();
    if (controller && notification && notification->code == UINT(TBN_DROPDOWN) && notification->hwndFrom) {
        auto* toolbar = reinterpret_cast<NMTOOLBARW*>(notification);
        RECT button{};
        ::SendMessageW(notification->hwndFrom, TB_GETRECT, WPARAM(toolbar->iItem), reinterpret_cast<LPARAM>(&button));
        POINT corners[2] = {{button.left, button.top}, {button.right, button.bottom}};
        ::ClientToScreen(notification->hwndFrom, &corners[0]);
        ::ClientToScreen(notification->hwndFrom, &corners[1]);
        RECT screen{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        // The registrar sees its own id; the notification goes on under the global one.
        const int item = toolbar->iItem;
        LRESULT ignored = 0; // the frame's own answer below stands
        controller->RouteMessage(int(notification->code), notification, &ignored, &screen);
        toolbar->iItem = item;
    }
    return CFrameWnd::OnNotify(wParam, lParam, result);
}

LRESULT CMainFrame::OnHelpMessage(WPARAM, LPARAM lParam)
{
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    if (info && info->iContextType == HELPINFO_MENUITEM)
        MainFrameHooks::FrameHost().OpenManual();
    return TRUE;
}

void CMainFrame::OnSysColorChange()
{
    Default();
    if (MGuiController* controller = GetController())
        controller->RefreshSkin();
}

void CMainFrame::OnInitMenuPopup(CMenu* menu, UINT index, BOOL systemMenu)
{
    CFrameWnd::OnInitMenuPopup(menu, index, systemMenu);
    if (MGuiController* controller = GetController())
        controller->OnInitMenuPopup(menu, index, systemMenu);
}

LRESULT CMainFrame::OnMenuCharMessage(WPARAM wParam, LPARAM lParam)
{
    if (const LRESULT answer = Default())
        return answer;
    MGuiController* controller = GetController();
    CMenu* menu = CMenu::FromHandle(reinterpret_cast<HMENU>(lParam));
    return controller ? controller->OnMenuChar(LOWORD(wParam), HIWORD(wParam), menu) : 0;
}

void CMainFrame::OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure)
{
    // Menu items the menu painter draws are its own.
    if (MGuiController* controller = GetController(); controller && controller->OnMeasureItem(id, measure))
        return;
    CFrameWnd::OnMeasureItem(id, measure);
}

void CMainFrame::OnDrawItem(int id, LPDRAWITEMSTRUCT draw)
{
    // Menu items the menu painter draws are its own.
    if (MGuiController* controller = GetController(); controller && controller->OnDrawItem(id, draw))
        return;
    CFrameWnd::OnDrawItem(id, draw);
}

DWORD_PTR CMainFrame::CommandHelpContext(DWORD_PTR context, bool menuTracked, UINT trackedCommand)
{
    if (context != 0)
        return context;
    if (!menuTracked)
        return m_trackedCommand ? m_trackedCommand + 0x20000 : 0;
    MGuiController* controller = GetController();
    if (!controller || trackedCommand == 0)
        return 0;
    std::wstring registrarName;
    const int32_t local = controller->ToLocalCommand(int32_t(trackedCommand), registrarName);
    for (const MGuiRegistrar* registrar : controller->GetRegistrars()) {
        if (registrarName.empty() || registrar->GetName() != registrarName)
            continue;
        const std::wstring file = registrar->GetHelpFile();
        CWinApp* app = AfxGetApp();
        if (app && !file.empty() && (!app->m_pszHelpFilePath || file != app->m_pszHelpFilePath)) {
            g_helpFilePath = file;
            app->m_pszHelpFilePath = g_helpFilePath.c_str();
        }
        break;
    }
    return DWORD_PTR(local) + 0x10000;
}

bool CMainFrame::IsNewCorvanInstalled()
{
    std::wstring text;
    if (!hvn::win::ReadRegistryString(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\CorvanV", L"NewCorvanInstalled", text))
        return false;
    const size_t point = text.find(L'.');
    if (point == std::wstring::npos || point < 1)
        return false;
    // Each side is a whole number: "17.50" is version 17.50, not 17.5.
    auto number = [](const std::wstring& digits, int& value) {
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
            return false;
        value = std::stoi(digits);
        return true;
    };
    int major = 0, minor = 0;
    return number(text.substr(0, point), major) && number(text.substr(point + 1), minor) && major == 17 &&
           minor == 5;
}

bool CMainFrame::ProfileMatchesProgram(const MGuiProfile* profile)
{
    if (!profile)
        profile = GetProfile();
    if (!profile)
        return false;
    const MainFrameHooks::ProductFacts facts = MainFrameHooks::FrameHost().GetProduct();
    const MSAXApplicationInfo& application = profile->GetApplicationInfo();
    return application.m_product == facts.editionProfileName && application.m_language == facts.languageName;
}

MGuiProfile* CMainFrame::CreateProfile()
{
    return CreateApplicationProfile();
}

MenuTextOptions CMainFrame::GetMenuTextOptions() const
{
    MenuTextOptions options;
    options.stripFullStops = false;
    return options;
}

void CMainFrame::GetCustomizeOptions(CustomizeOptions& options)
{
    options = m_customisation;
}

CustomizeOptions CMainFrame::SwapCustomisationRecord(const CustomizeOptions& options)
{
    CustomizeOptions previous = m_customisation;
    m_customisation = options;
    return previous;
}

void CMainFrame::BeginToolboxes()
{
    if (m_toolSheets)
        m_toolSheets->RemoveAllToolPages();
}

void CMainFrame::ApplyToolbox(MGuiProfileToolbox* record)
{
    if (!record || !m_toolSheets)
        return;
    const UINT id = UINT(record->m_toolboxId);
    if (!GetControlBar(id))
        ControlBarExists(id);
    CControlBar* bar = GetControlBar(id);
    auto* box = dynamic_cast<CDockToolBox*>(bar);
    if (!box) {
        // Another kind of bar under a tool box's id has no place in the layout.
        if (bar)
            RemoveControlBar(bar);
        return;
    }
    if (record->GetId() == L"View.Toolsheet.Company")
        box->SetPushPinEnabled(false);
    box->SetToolBoxInfo(record);
    std::vector<std::wstring> names;
    std::vector<bool> visible;
    for (const auto& sheet : record->GetToolsheets()) {
        names.push_back(sheet->m_name);
        visible.push_back(sheet->m_visible);
    }
    m_toolSheets->PopulateToolBox(visible, box, names, int(record->m_activeTab));
}

void CMainFrame::CollectToolboxes(std::vector<std::unique_ptr<MGuiProfileToolbox>>& toolboxes)
{
    if (!m_toolSheets)
        return;
    // A box the person made in one mode is no part of another mode's layout: recorded there
    // as it stood when that mode was left, it would come back shown there after the person
    // had closed it.
    const std::wstring mode = GetCurrentModeName();
    for (CDockToolBox* box : m_toolSheets->GetToolBoxes()) {
        if (!m_toolSheets->BelongsToMode(box, mode))
            continue;
        auto record = std::make_unique<MGuiProfileToolbox>(std::wstring());
        box->GetToolBoxInfo(record.get());
        toolboxes.push_back(std::move(record));
    }
}

bool CMainFrame::ApplyDockState(MGuiProfileDockState* state)
{
    if (state) {
        RepairDockState(*state, std::wstring());
        // Without managed toolbars the tabbed toolbar's container is never made: its place
        // in the layout is left out instead of failing the whole layout.
        if (!ManagesToolbars())
            DropBarFromDockState(*state, kTabbedToolbarContainerId);
    }
    const bool applied = MGuiManagedWnd::ApplyDockState(state);
    if (m_toolSheets)
        m_toolSheets->RestoreToolPages();
    return applied;
}

std::wstring CMainFrame::GetProfileFolder() const
{
    wchar_t appData[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE) || !appData[0])
        return std::wstring();
    return std::wstring(appData) + L"\\Harrowgrove\\Corvan\\GuiProfiles";
}

std::wstring CMainFrame::GetProfileFileName() const
{
    return MainFrameHooks::FrameHost().GetProduct().editionProfileName + L".uip";
}

void CMainFrame::Rebuild()
{
    MGuiManagedWnd::Rebuild();
    if (m_hWnd)
        RecalcLayout(TRUE);
    // A rebuild follows every change of the GUI settings.
    if (m_toolSheets)
        m_toolSheets->ApplyTabDragSetting();
    if (CorvanCore::Application* application = CorvanCore::Application::Instance())
        if (CorvanCore::Database* database = application->GetDatabase()) {
            Zirov3I::UIUpdated updated;
            database->Notify(&updated);
        }
}

void CMainFrame::OnProfileImported()
{
    if (MGuiProfile* profile = GetProfile())
        profile->ResetToDefaults(false, false, nullptr);
}

void CMainFrame::LoadProfile()
{
    // The registrars make every mode afresh; no profile file is read.
    if (MGuiProfile* profile = GetProfile())
        profile->ResetToDefaults(true, false, nullptr);
}

CFrameWnd* CMainFrame::GetFrame() const
{
    return const_cast<CMainFrame*>(this);
}

bool CMainFrame::ControlBarExists(uint32_t id) const
{
    if (GetControlBar(id))
        return true;
    // Only a tool box's id may make a box; any other bar the frame lacks is missing.
    return CDockToolBox::IsToolBoxId(UINT(id)) && m_toolSheets &&
           m_toolSheets->CreateToolBox(std::wstring(), UINT(id)) != nullptr;
}
