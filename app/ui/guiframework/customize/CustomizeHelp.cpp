#include <string>

#include <algorithm>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/modules/Module.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/guiframework/customize/CustomizePage.h"
#include "ui/guiframework/customize/MListCtrlAlpha.h"

namespace {

std::wstring HelpFilePath()
{
    wchar_t buffer[4096] = {};
    const DWORD length = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    std::wstring path(buffer, length);
    const size_t slash = path.find_last_of(L"/\\");
    path = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    return path + L"Help/HvnGuiManagement.chm";
}

// The records of the current mode of a profile reset to the defaults.
template <class Record>
void CopyDefaults(MGuiManaged& gui, std::vector<std::unique_ptr<Record>>& list,
                  std::vector<std::unique_ptr<Record>> MGuiProfileMode::*records)
{
    list.clear();
    std::unique_ptr<MGuiProfile> defaults(gui.CreateProfile());
    if (!defaults)
        return;
    defaults->ResetToDefaults(true, false, nullptr);
    if (const MGuiProfileMode* mode = defaults->FindMode(gui.GetCurrentModeName()))
        CopyModeRecords(*mode, records, list);
}

} // namespace

bool ShowCustomizeHelp(UINT helpId)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return false;
    // The application's path is borrowed for one message and given back unchanged.
    const std::wstring helpFile = HelpFilePath();
    LPCWSTR previous = app->m_pszHelpFilePath;
    app->m_pszHelpFilePath = helpFile.c_str();
    LRESULT answer = 0;
    CWnd* main = AfxGetMainWnd();
    if (main && ::IsWindow(main->GetSafeHwnd()))
        answer = main->SendMessage(WM_COMMANDHELP, 0, LPARAM(0x20000 + helpId));
    app->m_pszHelpFilePath = previous;
    return answer != 0;
}

bool IsHelpCommandHandled()
{
    AFX_CMDHANDLERINFO info{};
    CWnd* main = AfxGetMainWnd();
    if (main && main->OnCmdMsg(customize::kHelpCommand, CN_COMMAND, nullptr, &info))
        return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(customize::kHelpCommand, CN_COMMAND, nullptr, &info);
}

void ShowHelpControlIfHandled(CWnd& dialog)
{
    if (CWnd* help = dialog.GetDlgItem(int(customize::kHelpCommand)))
        help->ShowWindow(IsHelpCommandHandled() ? SW_SHOW : SW_HIDE);
}

void LoadDefaultMenus(MGuiManaged& gui, std::vector<std::unique_ptr<MGuiProfileMenu>>& menus)
{
    CopyDefaults(gui, menus, &MGuiProfileMode::m_menus);
}

void LoadDefaultToolbars(MGuiManaged& gui, std::vector<std::unique_ptr<MGuiProfileToolbar>>& toolbars)
{
    CopyDefaults(gui, toolbars, &MGuiProfileMode::m_toolbars);
}

void LoadDefaultAccelerators(MGuiManaged& gui, std::vector<std::unique_ptr<MGuiProfileAccelerator>>& accelerators)
{
    CopyDefaults(gui, accelerators, &MGuiProfileMode::m_accelerators);
}

std::wstring CommandDisplayText(const MCommandInfo& command)
{
    std::wstring text;
    for (size_t i = 0; i < command.caption.size(); ++i) {
        if (command.caption[i] == L'&') {
            if (i + 1 < command.caption.size() && command.caption[i + 1] == L'&')
                text += command.caption[++i];
            continue;
        }
        text += command.caption[i];
    }
    return text.empty() ? command.name : text;
}

void AddSoleColumn(CListCtrl& list)
{
    CRect client;
    list.GetClientRect(&client);
    list.InsertColumn(0, L"", LVCFMT_LEFT, std::max(0, client.Width() - GetSystemMetrics(SM_CXVSCROLL)));
}

void SelectRow(CListCtrl& list, int row)
{
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetSelectionMark(row);
}

MGuiProfileMode* CurrentModeForEditing(MGuiManaged* gui)
{
    MGuiProfile* profile = gui ? gui->GetProfile() : nullptr;
    if (!profile)
        return nullptr;
    const std::wstring name = gui->GetCurrentModeName();
    MGuiProfileMode* mode = profile->FindMode(name);
    if (!mode) {
        mode = new MGuiProfileMode(name);
        profile->AddMode(mode);
    }
    return mode;
}

void InitCommandList(MListCtrlAlpha& list, MCommandInfoManager* registry)
{
    AddSoleColumn(list);
    list.SetSeparatorText(customize::kSeparatorCommand);
    if (registry)
        list.SetImageList(registry->GetImageList(2));
}
