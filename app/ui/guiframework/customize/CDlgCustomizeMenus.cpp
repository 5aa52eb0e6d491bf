#include "ui/guiframework/customize/CDlgCustomizeMenus.h"

#include <algorithm>
#include <set>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/guiframework/customize/CustomizePage.h"
#include "ui/guiframework/customize/TextPrompt.h"

namespace {

// The group in front of the first full stop; a name without one has the empty group.
std::wstring Category(const std::wstring& name)
{
    const size_t stop = name.find(L'.');
    return stop == std::wstring::npos ? std::wstring() : name.substr(0, stop);
}

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

CDlgCustomizeMenus::CDlgCustomizeMenus(MCommandInfoManager* registry, MGuiManaged* gui, CWnd* parent)
    : CDialog(IDD, parent), m_registry(registry), m_gui(gui)
{
}

CDlgCustomizeMenus::~CDlgCustomizeMenus() = default;

void CDlgCustomizeMenus::LoadWorkingList()
{
    if (const MGuiProfileMode* mode = CurrentModeForEditing(m_gui))
        CopyModeRecords(*mode, &MGuiProfileMode::m_menus, m_working);
}

BOOL CDlgCustomizeMenus::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_category = std::make_unique<MSeparatorComboBox>();
    m_category->SubclassDlgItem(kCategory, this);
    m_commands.SubclassDlgItem(kCommands, this);
    m_tree.SubclassDlgItem(kTree, this);
    ShowHelpControlIfHandled(*this);
    InitCommandList(m_commands, m_registry);
    m_root = m_tree.InsertItem(L"Menu");
    FillCategories();
    FillCommands();
    ShowNode(nullptr, true);
    return TRUE;
}

void CDlgCustomizeMenus::FillCategories()
{
    m_category->ResetContent();
    const MGuiController* controller = MGuiManagement::GetController();
    if (!controller || !m_registry)
        return;
    std::set<std::wstring> categories;
    for (const auto& entry : m_registry->GetCommands()) {
        const std::wstring& name = entry.second->name;
        if (name != customize::kSeparatorCommand && controller->IsCommandAvailable(name, 0))
            categories.insert(Category(name));
    }
    if (categories.empty())
        return;
    m_category->AddString(Text(kAllCommandsText));
    for (const std::wstring& category : categories)
        m_category->AddString(category.c_str());
    m_category->AddSeparator(0);
    m_category->SetCurSel(0);
}

void CDlgCustomizeMenus::FillCommands()
{
    m_commands.DeleteAllItems();
    const MGuiController* controller = MGuiManagement::GetController();
    const int choice = m_category->GetCurSel();
    if (!controller || !m_registry || choice < 0)
        return;
    CString chosen;
    m_category->GetLBText(choice, chosen);
    for (const auto& entry : m_registry->GetCommands()) {
        const MCommandInfo& command = *entry.second;
        if (command.name == customize::kSeparatorCommand || !controller->IsCommandAvailable(command.name, 0))
            continue;
        if (choice == 0 || Category(command.name) == chosen.GetString())
            m_commands.AddCommandRow(command.name, &command);
    }
    if (m_commands.GetItemCount() > 0)
        SelectRow(m_commands, 0);
}

void CDlgCustomizeMenus::FillBranch(HTREEITEM parent, const MGuiProfileMenu& menu)
{
    for (const auto& sub : menu.GetSubItems()) {
        if (auto* nested = dynamic_cast<const MGuiProfileMenu*>(sub.get())) {
            HTREEITEM node = m_tree.InsertItem(nested->GetCaption().c_str(), parent);
            m_tree.SetItemData(node, reinterpret_cast<DWORD_PTR>(sub.get()));
            FillBranch(node, *nested);
        } else if (auto* item = dynamic_cast<const MGuiProfileMenuItem*>(sub.get())) {
            HTREEITEM node = m_tree.InsertItem(item->m_command.c_str(), parent);
            m_tree.SetItemData(node, reinterpret_cast<DWORD_PTR>(sub.get()));
        }
    }
}

void CDlgCustomizeMenus::FillTree()
{
    while (HTREEITEM child = m_tree.GetChildItem(m_root))
        m_tree.DeleteItem(child);
    for (const auto& menu : m_working) {
        HTREEITEM node = m_tree.InsertItem(menu->GetCaption().c_str(), m_root);
        m_tree.SetItemData(node, reinterpret_cast<DWORD_PTR>(static_cast<IGuiProfileMenuSubItem*>(menu.get())));
        FillBranch(node, *menu);
    }
}

IGuiProfileMenuSubItem* CDlgCustomizeMenus::Record(HTREEITEM item) const
{
    return item && item != m_root ? reinterpret_cast<IGuiProfileMenuSubItem*>(m_tree.GetItemData(item)) : nullptr;
}

HTREEITEM CDlgCustomizeMenus::FindNode(HTREEITEM start, const IGuiProfileMenuSubItem* record) const
{
    for (HTREEITEM item = m_tree.GetChildItem(start); item; item = m_tree.GetNextSiblingItem(item)) {
        if (Record(item) == record)
            return item;
        if (HTREEITEM found = FindNode(item, record))
            return found;
    }
    return nullptr;
}

void CDlgCustomizeMenus::ShowNode(const IGuiProfileMenuSubItem* record, bool expand)
{
    FillTree();
    HTREEITEM node = record ? FindNode(m_root, record) : m_root;
    if (!node)
        node = m_root;
    m_tree.SelectItem(node);
    if (expand)
        m_tree.Expand(node, TVE_EXPAND);
    m_tree.EnsureVisible(node);
}

MGuiProfileMenu* CDlgCustomizeMenus::TargetMenu() const
{
    HTREEITEM selected = m_tree.GetSafeHwnd() ? m_tree.GetSelectedItem() : nullptr;
    IGuiProfileMenuSubItem* record = Record(selected);
    if (!record)
        return nullptr;
    if (auto* menu = dynamic_cast<MGuiProfileMenu*>(record))
        return menu;
    return dynamic_cast<MGuiProfileMenu*>(Record(m_tree.GetParentItem(selected)));
}

void CDlgCustomizeMenus::AppendToTarget(std::unique_ptr<IGuiProfileMenuSubItem> item)
{
    MGuiProfileMenu* target = TargetMenu();
    if (!target)
        return;
    IGuiProfileMenuSubItem* added = item.release();
    target->AddSubItem(added);
    ShowNode(added, false);
    EnableApply(true);
}

void CDlgCustomizeMenus::OnNewMenu()
{
    CString name;
    if (!AskForText(Text(kNewMenuTitle), name, Text(kNewMenuPrompt), this) || name.IsEmpty())
        return;
    // Menus nest: an id is taken anywhere in the tree.
    std::function<bool(const MGuiProfileMenu&, const std::wstring&)> holds = [&](const MGuiProfileMenu& menu,
                                                                                 const std::wstring& id) {
        return SameName(menu.m_id, id) ||
               std::any_of(menu.GetSubItems().begin(), menu.GetSubItems().end(), [&](const auto& item) {
                   const auto* sub = dynamic_cast<const MGuiProfileMenu*>(item.get());
                   return sub && holds(*sub, id);
               });
    };
    const std::wstring id = UniqueCustomId(name.GetString(), [&](const std::wstring& candidate) {
        return std::any_of(m_working.begin(), m_working.end(),
                           [&](const auto& menu) { return holds(*menu, candidate); });
    });
    auto menu = std::make_unique<MGuiProfileMenu>(id, name.GetString());
    MGuiProfileMenu* added = menu.get();
    if (MGuiProfileMenu* target = TargetMenu())
        target->AddSubItem(menu.release());
    else
        m_working.push_back(std::move(menu));
    ShowNode(added, true);
    EnableApply(true);
}

void CDlgCustomizeMenus::OnDeleteMenu()
{
    HTREEITEM selected = m_tree.GetSelectedItem();
    auto* menu = dynamic_cast<MGuiProfileMenu*>(Record(selected));
    if (!menu)
        return;
    IGuiProfileMenuSubItem* parentRecord = Record(m_tree.GetParentItem(selected));
    if (auto* parent = dynamic_cast<MGuiProfileMenu*>(parentRecord)) {
        parent->RemoveSubItem(menu);
    } else {
        const auto it =
            std::find_if(m_working.begin(), m_working.end(), [menu](const auto& m) { return m.get() == menu; });
        if (it != m_working.end())
            m_working.erase(it);
    }
    ShowNode(parentRecord, true);
    EnableApply(true);
}

void CDlgCustomizeMenus::OnAddCommand()
{
    const int row = m_commands.GetNextItem(-1, LVNI_SELECTED);
    const MCommandInfo* command = row < 0 ? nullptr : m_commands.GetRowCommand(row);
    if (command)
        AppendToTarget(std::make_unique<MGuiProfileMenuItem>(command->name));
}

void CDlgCustomizeMenus::OnAddSeparator()
{
    AppendToTarget(std::make_unique<MGuiProfileMenuItem>(customize::kSeparatorCommand));
}

void CDlgCustomizeMenus::OnRemoveItem()
{
    HTREEITEM selected = m_tree.GetSelectedItem();
    auto* item = dynamic_cast<MGuiProfileMenuItem*>(Record(selected));
    auto* parent = dynamic_cast<MGuiProfileMenu*>(Record(m_tree.GetParentItem(selected)));
    if (!item || !parent)
        return;
    parent->RemoveSubItem(item);
    ShowNode(parent, false);
    EnableApply(true);
}

void CDlgCustomizeMenus::OnReset()
{
    if (m_gui)
        LoadDefaultMenus(*m_gui, m_working);
    FillCategories();
    FillCommands();
    ShowNode(nullptr, true);
}

void CDlgCustomizeMenus::OnApply()
{
    if (m_gui)
        m_gui->StoreMenus(m_working);
    EnableApply(false);
}

void CDlgCustomizeMenus::EnableApply(bool enable)
{
    if (CWnd* apply = GetDlgItem(customize::kApplyButton))
        apply->EnableWindow(enable ? TRUE : FALSE);
}

BOOL CDlgCustomizeMenus::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kCategory:
        if (HIWORD(wParam) == CBN_SELCHANGE)
            FillCommands();
        return TRUE;
    case kNewMenu:
        OnNewMenu();
        return TRUE;
    case kDeleteMenu:
        OnDeleteMenu();
        return TRUE;
    case kAddCommand:
        OnAddCommand();
        return TRUE;
    case kAddSeparator:
        OnAddSeparator();
        return TRUE;
    case kRemoveItem:
        OnRemoveItem();
        return TRUE;
    case kReset:
        OnReset();
        return TRUE;
    case customize::kApplyButton:
        OnApply();
        return TRUE;
    case customize::kHelpCommand:
        ShowCustomizeHelp(IDD);
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CDlgCustomizeMenus::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kCommands && header->code == UINT(NM_DBLCLK)) {
        OnAddCommand();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

LRESULT CDlgCustomizeMenus::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HELP) {
        ShowCustomizeHelp(IDD);
        return TRUE;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
