/*
 * Supports the customise dialogs with help lookup, default records, caption clean-up and the
 * category-and-command lists. The two fill functions work as a pair: FillMenuCategories puts an
 * interned menu id on each menu entry of the combo, and FillMenuCommands turns the chosen entry's
 * id back into a menu from the list it is given. Both must therefore receive the same kind of
 * menus and the same filter, categories first. Default records are copied out of a temporary
 * profile, so loading them leaves the profile in use as it is.
 */
#include <string>

#include <algorithm>
#include <set>

#include "guicontrols/input/ComboBoxes.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/modules/Module.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/guiframework/customize/CustomizePage.h"
#include "ui/guiframework/customize/MListCtrlAlpha.h"

namespace {

std::wstring HelpFilePath()
{
    return hvn::win::Utf8ToWide(hvn::win::ProgramFolder()) + L"/Help/HvnGuiManagement.chm";
}

// The records of the current mode of a profile reset to the defaults.
template <class Record>
void CopyDefaults(MGuiManaged& gui, std::vector<std::unique_ptr<Record>>& list,
                  std::vector<std::unique_ptr<Record>> MGuiProfileMode::*records)
{
    // The list is emptied before anything can fail, so a caller left without defaults sees no
    // stale records. CopyModeRecords makes new records, which is why the temporary profile may be
    // destroyed on return.
    list.clear();
    std::unique_ptr<MGuiProfile> defaults(gui.CreateProfile());
    if (!defaults)
        return;
    defaults->ResetToDefaults(true, false, nullptr);
    if (const MGuiProfileMode* mode = defaults->FindMode(gui.GetCurrentModeName()))
        CopyModeRecords(*mode, records, list);
}

} // namespace

// The path is swapped through a raw pointer into a local string. That holds because SendMessage
// returns only after the message is handled, and the old pointer is back before the string is
// destroyed. Help id 2002 (0x7D2) is sent as 0x207D2. Without a main window nothing is sent and
// the result is false.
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
    // With a handler-info structure passed, MFC's OnCmdMsg only reports whether a handler exists.
    // Passing null instead would run the Help command each time a dialog asks.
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

// Copies the caption character by character. "&Save && Close\tCtrl+S" becomes "Save & Close
// Ctrl+S": the first "&" is dropped, the pair advances the index once more and leaves one, and the
// tab turns into four spaces. A lone "&" at the end is dropped too, so a caption of just "&" falls
// back to the name.
std::wstring CommandDisplayText(const MCommandInfo& command)
{
    std::wstring text;
    for (size_t i = 0; i < command.caption.size(); ++i) {
        if (command.caption[i] == L'&') {
            if (i + 1 < command.caption.size() && command.caption[i + 1] == L'&')
                text += command.caption[++i];
            continue;
        }
        // A list draws a tab or another control character as a box: the shortcut after
        // the tab stands a few spaces off the name instead, as in a menu.
        if (command.caption[i] == L'\t')
            text += L"    ";
        else if (command.caption[i] < L' ')
            text += L' ';
        else
            text += command.caption[i];
    }
    return text.empty() ? command.name : text;
}

void AddSoleColumn(CListCtrl& list)
{
    CRect client;
    list.GetClientRect(&client);
    // A client width of 300 with a 17 pixel scroll bar gives a column of 283, so the column still
    // fits once rows overflow. The lower bound of 0 covers a list narrower than the bar.
    list.InsertColumn(0, L"", LVCFMT_LEFT, std::max(0, client.Width() - GetSystemMetrics(SM_CXVSCROLL)));
}

void SelectRow(CListCtrl& list, int row)
{
    // Other rows are not deselected here; in a list allowing several selections they stay
    // selected. The mark is the anchor from which a Shift selection extends.
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetSelectionMark(row);
}

const std::vector<std::unique_ptr<MGuiProfileMenu>>* CurrentModeMenus(const MGuiManaged* gui)
{
    const MGuiProfile* profile = gui ? gui->GetProfile() : nullptr;
    const MGuiProfileMode* mode = profile ? profile->FindMode(gui->GetCurrentModeName()) : nullptr;
    return mode ? &mode->m_menus : nullptr;
}

MGuiProfileMode* CurrentModeForEditing(MGuiManaged* gui)
{
    MGuiProfile* profile = gui ? gui->GetProfile() : nullptr;
    if (!profile)
        return nullptr;
    const std::wstring name = gui->GetCurrentModeName();
    MGuiProfileMode* mode = profile->FindMode(name);
    // Only a missing mode changes the profile. Use CurrentModeMenus where merely looking must not
    // add one.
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

bool IsOfferedCommand(const MCommandInfo& command)
{
    const MGuiController* controller = MGuiManagement::GetController();
    return controller && command.name != customize::kSeparatorCommand &&
           controller->IsCommandAvailable(command.name, 0);
}

namespace {

// Menu ids kept for the process: a category carries its menu's id, never the record, so
// that a profile imported or reset while the page is open leaves nothing pointing at menus
// that are gone. The nodes of a set stay where they are.
const std::wstring* InternedMenuId(const std::wstring& id)
{
    // Inserting an id already present returns the existing node, so equal ids share one pointer
    // and the set grows only with distinct ids.
    static std::set<std::wstring> ids;
    return &*ids.insert(id).first;
}

} // namespace

void FillMenuCategories(MSeparatorComboBox& combo, const MCommandInfoManager& registry,
                        const std::vector<std::unique_ptr<MGuiProfileMenu>>& menus, const CommandFilter& listed)
{
    combo.ResetContent();
    // The set drops duplicates when several commands lead to the same menu, and hands the ids out
    // in sorted order rather than menu order.
    std::set<std::wstring> ids;
    for (const auto& entry : registry.GetCommands()) {
        if (!listed(*entry.second))
            continue;
        for (const auto& menu : menus)
            if (menu->ContainsCommand(entry.second->name))
                ids.insert(menu->m_id);
    }
    if (ids.empty())
        return;
    CString all;
    all.LoadString(customize::kAllCommandsText);
    combo.AddString(all);
    for (const std::wstring& id : ids) {
        // The search cannot fail, because each id was taken from these same menus. If two menus
        // share an id the first one counts, as it does in FillMenuCommands.
        const auto first = std::find_if(menus.begin(), menus.end(), [&](const auto& m) { return m->m_id == id; });
        const MCommandInfo* named = registry.FindCommandByName(id);
        const std::wstring text = named ? CommandDisplayText(*named) : (*first)->m_name;
        const int index = combo.AddString(text.c_str());
        // The id is attached at the index AddString returned, so text and id stay together
        // wherever the combo placed the entry.
        combo.SetItemDataPtr(index, const_cast<std::wstring*>(InternedMenuId(id)));
    }
    combo.AddSeparator(0);
    combo.SetCurSel(0);
}

void FillMenuCommands(MListCtrlAlpha& list, const MSeparatorComboBox& combo, const MCommandInfoManager& registry,
                      const std::vector<std::unique_ptr<MGuiProfileMenu>>& menus, const CommandFilter& listed)
{
    list.DeleteAllItems();
    const int choice = combo.GetSafeHwnd() ? combo.GetCurSel() : -1;
    if (choice < 0)
        return;
    // Entry 0 carries no id, and a null id leaves `chosen` null, which below means a match in any
    // menu.
    const auto* chosenId = choice > 0 ? static_cast<const std::wstring*>(combo.GetItemDataPtr(choice)) : nullptr;
    const MGuiProfileMenu* chosen = nullptr;
    if (chosenId) {
        const auto first = std::find_if(menus.begin(), menus.end(), [&](const auto& m) { return m->m_id == *chosenId; });
        // A category whose menu went with the profile shows nothing.
        if (first == menus.end())
            return;
        chosen = first->get();
    }
    for (const auto& entry : registry.GetCommands()) {
        const MCommandInfo& command = *entry.second;
        if (!listed(command))
            continue;
        // A command that is in no menu is left out even under the first entry.
        const bool shown = chosen ? chosen->ContainsCommand(command.name)
                                  : std::any_of(menus.begin(), menus.end(),
                                                [&](const auto& m) { return m->ContainsCommand(command.name); });
        if (shown)
            list.AddCommandRow(CommandDisplayText(command), &command);
    }
    if (list.GetItemCount() > 0)
        SelectRow(list, 0);
}
