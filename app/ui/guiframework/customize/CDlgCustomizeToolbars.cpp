#include "ui/guiframework/customize/CDlgCustomizeToolbars.h"

#include <algorithm>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/guiframework/customize/TextPrompt.h"

namespace {

const wchar_t kCustomPrefix[] = L"Custom.";

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Toolbar buttons need a picture: commands without one are not offered.
bool HasImageAndIsOffered(const MCommandInfo& command)
{
    return command.imageIndex != -1 && IsOfferedCommand(command);
}

} // namespace

void StoreToolbarsAndRebuild(MGuiManaged& gui, const std::vector<std::unique_ptr<MGuiProfileToolbar>>& toolbars)
{
    gui.StoreToolbars(toolbars);
    MGuiToolbarHost* host = gui.GetToolbarHost();
    if (!host || !host->KeepsOwnLayout())
        gui.SaveModeState();
    gui.Rebuild();
}

CDlgCustomizeToolbars::CDlgCustomizeToolbars(MCommandInfoManager* registry, MGuiManaged* gui, UINT templateId,
                                             CWnd* parent)
    : CDialog(templateId, parent), m_registry(registry), m_gui(gui)
{
}

CDlgCustomizeToolbars::~CDlgCustomizeToolbars() = default;

void CDlgCustomizeToolbars::LoadWorkingList()
{
    if (const MGuiProfileMode* mode = CurrentModeForEditing(m_gui))
        CopyModeRecords(*mode, &MGuiProfileMode::m_toolbars, m_working);
}

BOOL CDlgCustomizeToolbars::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_category = std::make_unique<MSeparatorComboBox>();
    m_category->SubclassDlgItem(kCategory, this);
    m_toolbars = std::make_unique<MSeparatorComboBox>();
    m_toolbars->SubclassDlgItem(kToolbars, this);
    m_commands.SubclassDlgItem(kCommands, this);
    m_items.SubclassDlgItem(kItems, this);
    ShowHelpControlIfHandled(*this);
    InitCommandList(m_commands, m_registry);
    InitCommandList(m_items, m_registry);
    FillAll();
    StoreAll();
    return TRUE;
}

void CDlgCustomizeToolbars::StoreAll()
{
    if (m_gui)
        StoreToolbarsAndRebuild(*m_gui, m_working);
    SetApplyEnabled(false);
}

void CDlgCustomizeToolbars::FillAll()
{
    FillCategories();
    FillCommands();
    FillToolbars();
    FillItems(false);
}

void CDlgCustomizeToolbars::FillCategories()
{
    if (!m_category || !m_category->GetSafeHwnd())
        return;
    m_category->ResetContent();
    if (const auto* menus = CurrentModeMenus(m_gui); menus && m_registry)
        FillMenuCategories(*m_category, *m_registry, *menus, IsOfferedCommand);
}

void CDlgCustomizeToolbars::FillCommands()
{
    if (!HasControls())
        return;
    m_commands.DeleteAllItems();
    if (const auto* menus = CurrentModeMenus(m_gui); menus && m_registry && m_category)
        FillMenuCommands(m_commands, *m_category, *m_registry, *menus, HasImageAndIsOffered);
}

void CDlgCustomizeToolbars::FillToolbars()
{
    if (!m_toolbars || !m_toolbars->GetSafeHwnd())
        return;
    m_toolbars->ResetContent();
    const CString unnamed = Text(kUnnamedText);
    std::vector<std::wstring> named;
    bool anyUnnamed = false;
    for (const auto& toolbar : m_working) {
        const std::wstring display = toolbar->GetCaption();
        const bool hasItems = toolbar->CountAvailableCommands(false) > 0;
        if (!display.empty()) {
            // A custom toolbar stays reachable while it is still empty.
            if (hasItems || toolbar->m_id.starts_with(kCustomPrefix))
                named.push_back(display);
        } else if (hasItems) {
            m_toolbars->AddString(unnamed);
            anyUnnamed = true;
        }
    }
    std::sort(named.begin(), named.end());
    for (const std::wstring& name : named)
        m_toolbars->AddString(name.c_str());
    if (anyUnnamed)
        m_toolbars->AddSeparator(0);
    m_toolbars->SetCurSel(0);
}

std::wstring CDlgCustomizeToolbars::SelectedEntry() const
{
    const int index = m_toolbars && m_toolbars->GetSafeHwnd() ? m_toolbars->GetCurSel() : -1;
    if (index < 0)
        return std::wstring();
    CString text;
    m_toolbars->GetLBText(index, text);
    return text.GetString();
}

MGuiProfileToolbar* CDlgCustomizeToolbars::FindByEntry(const std::wstring& entry) const
{
    for (const auto& toolbar : m_working)
        if (toolbar->GetCaption() == entry)
            return toolbar.get();
    if (entry == Text(kUnnamedText).GetString())
        for (const auto& toolbar : m_working)
            if (toolbar->GetCaption().empty())
                return toolbar.get();
    return nullptr;
}

MGuiProfileToolbar* CDlgCustomizeToolbars::GetSelectedToolbar() const
{
    const int index = m_toolbars && m_toolbars->GetSafeHwnd() ? m_toolbars->GetCurSel() : -1;
    return index < 0 ? nullptr : FindByEntry(SelectedEntry());
}

bool CDlgCustomizeToolbars::IsShown(const std::wstring& commandName) const
{
    const MGuiController* controller = MGuiManagement::GetController();
    return m_registry && controller && m_registry->FindCommandByName(commandName) &&
           controller->IsCommandAvailable(commandName, 0);
}

size_t CDlgCustomizeToolbars::ItemOfRow(const MGuiProfileToolbar& toolbar, int row) const
{
    int shown = 0;
    for (size_t i = 0; i < toolbar.m_commands.size(); ++i)
        if (IsShown(toolbar.m_commands[i]) && shown++ == row)
            return i;
    return std::wstring::npos;
}

void CDlgCustomizeToolbars::FillItems(bool edited)
{
    if (!HasControls())
        return;
    int top = 0, rowHeight = 0;
    if (edited) {
        top = m_items.GetTopIndex();
        CRect first;
        if (m_items.GetItemCount() > 0 && m_items.GetItemRect(0, &first, LVIR_BOUNDS))
            rowHeight = first.Height();
        m_items.SetRedraw(FALSE);
    }
    m_items.DeleteAllItems();
    if (IsPage())
        if (CWnd* rename = GetDlgItem(kRename))
            rename->EnableWindow(FALSE);
    if (const MGuiProfileToolbar* toolbar = GetSelectedToolbar()) {
        if (IsPage() && toolbar->m_id.find(kCustomPrefix) != std::wstring::npos)
            if (CWnd* rename = GetDlgItem(kRename))
                rename->EnableWindow(TRUE);
        for (const std::wstring& name : toolbar->m_commands)
            if (IsShown(name))
                m_items.AddCommandRow(CommandDisplayText(*m_registry->FindCommandByName(name)),
                                      m_registry->FindCommandByName(name));
        if (m_items.GetItemCount() > 0)
            SelectRow(m_items, 0);
    }
    if (edited) {
        m_items.SendMessage(LVM_SCROLL, 0, LPARAM(top * rowHeight));
        m_items.SetRedraw(TRUE);
        m_items.Invalidate(FALSE);
    }
}

int CDlgCustomizeToolbars::SelectedRow() const
{
    return HasControls() ? m_items.GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CDlgCustomizeToolbars::AfterEdit(int row)
{
    FillItems(true);
    const int count = m_items.GetItemCount();
    if (count > 0) {
        for (int i = 0; i < count; ++i)
            m_items.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        SelectRow(m_items, std::clamp(row, 0, count - 1));
    }
    SetApplyEnabled(true);
}

// Below the selected row, in front of the item the next row shows, so that hidden items
// between them keep their place; with no row, or the last one, selected: at the end.
void CDlgCustomizeToolbars::InsertBelowSelection(const std::wstring& commandName)
{
    MGuiProfileToolbar* toolbar = GetSelectedToolbar();
    if (!toolbar)
        return;
    const int row = SelectedRow();
    const int rows = m_items.GetItemCount();
    if (row >= 0 && row < rows - 1) {
        toolbar->InsertCommand(ItemOfRow(*toolbar, row + 1), commandName);
        AfterEdit(row + 1);
    } else {
        toolbar->AddCommand(commandName);
        AfterEdit(m_items.GetItemCount());
    }
}

void CDlgCustomizeToolbars::OnAddCommand()
{
    const int row = HasControls() ? m_commands.GetNextItem(-1, LVNI_SELECTED) : -1;
    const MCommandInfo* command = row < 0 ? nullptr : m_commands.GetRowCommand(row);
    if (command)
        InsertBelowSelection(command->name);
}

void CDlgCustomizeToolbars::OnInsertSeparator()
{
    InsertBelowSelection(customize::kSeparatorCommand);
}

void CDlgCustomizeToolbars::OnRemoveItem()
{
    MGuiProfileToolbar* toolbar = GetSelectedToolbar();
    const int row = SelectedRow();
    const size_t item = toolbar && row >= 0 ? ItemOfRow(*toolbar, row) : std::wstring::npos;
    if (item == std::wstring::npos)
        return;
    toolbar->m_commands.erase(toolbar->m_commands.begin() + std::ptrdiff_t(item));
    AfterEdit(row);
}

void CDlgCustomizeToolbars::SwapRows(int row, int other)
{
    MGuiProfileToolbar* toolbar = GetSelectedToolbar();
    if (!toolbar || row < 0 || other < 0 || row >= m_items.GetItemCount() || other >= m_items.GetItemCount())
        return;
    const size_t a = ItemOfRow(*toolbar, row), b = ItemOfRow(*toolbar, other);
    if (a == std::wstring::npos || b == std::wstring::npos)
        return;
    std::swap(toolbar->m_commands[a], toolbar->m_commands[b]);
    AfterEdit(other);
}

void CDlgCustomizeToolbars::OnMoveUp()
{
    const int row = SelectedRow();
    if (row >= 1)
        SwapRows(row, row - 1);
}

void CDlgCustomizeToolbars::OnMoveDown()
{
    const int row = SelectedRow();
    if (row >= 0)
        SwapRows(row, row + 1);
}

bool CDlgCustomizeToolbars::IsNameTaken(const std::wstring& name) const
{
    const std::wstring unnamed = Text(kUnnamedText).GetString();
    return std::any_of(m_working.begin(), m_working.end(), [&](const auto& toolbar) {
        const std::wstring display = toolbar->GetCaption();
        return SameName(display, name) || (display.empty() && SameName(name, unnamed));
    });
}

void CDlgCustomizeToolbars::SelectToolbarEntry(const std::wstring& entry)
{
    const int found = m_toolbars->FindStringExact(-1, entry.c_str());
    m_toolbars->SetCurSel(std::max(found, 0));
}

void CDlgCustomizeToolbars::MakeToolbar(bool copy)
{
    if (!HasControls())
        return;
    const std::wstring original = SelectedEntry();
    if (copy && m_toolbars->GetCurSel() < 0)
        return;
    CString answer = copy ? CString(original.c_str()) : CString();
    // An empty name would make a toolbar the combo cannot list until it has items.
    if (!AskForText(Text(kPromptTitle), answer, Text(kNewPrompt), this) || answer.IsEmpty())
        return;
    const std::wstring name = answer.GetString();
    if (IsNameTaken(name))
        return;
    auto record = std::make_unique<MGuiProfileToolbar>();
    record->SetDefaults();
    if (copy)
        if (const MGuiProfileToolbar* source = FindByEntry(original))
            *record = *source;
    record->m_id = UniqueCustomId(name, [this](const std::wstring& id) {
        return std::any_of(m_working.begin(), m_working.end(),
                           [&](const auto& toolbar) { return SameName(toolbar->m_id, id); });
    });
    record->m_name = name;
    m_working.push_back(std::move(record));
    FillToolbars();
    SelectToolbarEntry(name);
    FillItems(false);
    SetApplyEnabled(true);
}

void CDlgCustomizeToolbars::OnRenameToolbar()
{
    if (!HasControls() || m_toolbars->GetCurSel() < 0)
        return;
    const std::wstring old = SelectedEntry();
    if (old == Text(kUnnamedText).GetString())
        return;
    CString answer(old.c_str());
    if (!AskForText(Text(kPromptTitle), answer, Text(kRenamePrompt), this) || answer.IsEmpty())
        return;
    const std::wstring name = answer.GetString();
    if (IsNameTaken(name))
        return;
    const auto last = std::find_if(m_working.rbegin(), m_working.rend(),
                                   [&](const auto& toolbar) { return toolbar->GetCaption() == old; });
    if (last == m_working.rend())
        return;
    (*last)->m_name = name;
    FillToolbars();
    SelectToolbarEntry(name);
    FillItems(false);
    SetApplyEnabled(true);
}

void CDlgCustomizeToolbars::OnDeleteToolbar()
{
    if (!HasControls())
        return;
    const int index = m_toolbars->GetCurSel();
    const MGuiProfileToolbar* toolbar = GetSelectedToolbar();
    if (!toolbar)
        return;
    m_working.erase(
        std::find_if(m_working.begin(), m_working.end(), [toolbar](const auto& t) { return t.get() == toolbar; }));
    FillToolbars();
    m_toolbars->SetCurSel(std::min(index, m_toolbars->GetCount() - 1));
    FillItems(false);
    SetApplyEnabled(true);
}

void CDlgCustomizeToolbars::OnReset()
{
    if (m_gui)
        LoadDefaultToolbars(*m_gui, m_working);
    FillAll();
    StoreAll();
}

void CDlgCustomizeToolbars::SetApplyEnabled(bool enable)
{
    if (CWnd* apply = GetDlgItem(customize::kApplyButton))
        apply->EnableWindow(enable ? TRUE : FALSE);
}

void CDlgCustomizeToolbars::OnApply()
{
    if (m_gui)
        m_gui->StoreToolbars(m_working);
    SetApplyEnabled(false);
}

BOOL CDlgCustomizeToolbars::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == kCategory || id == kToolbars) {
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            if (id == kCategory)
                FillCommands();
            else
                FillItems(false);
        }
        return TRUE;
    }
    switch (id) {
    case kNew:
        OnNewToolbar();
        return TRUE;
    case kCopy:
        OnCopyToolbar();
        return TRUE;
    case kRename:
        OnRenameToolbar();
        return TRUE;
    case kDelete:
        OnDeleteToolbar();
        return TRUE;
    case kAdd:
        OnAddCommand();
        return TRUE;
    case kSeparator:
        OnInsertSeparator();
        return TRUE;
    case kRemove:
        OnRemoveItem();
        return TRUE;
    case kUp:
        OnMoveUp();
        return TRUE;
    case kDown:
        OnMoveDown();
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

BOOL CDlgCustomizeToolbars::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == UINT(NM_DBLCLK) && (header->idFrom == kCommands || header->idFrom == kItems)) {
        if (header->idFrom == kCommands)
            OnAddCommand();
        else
            OnRemoveItem();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

LRESULT CDlgCustomizeToolbars::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HELP) {
        ShowCustomizeHelp(IDD);
        return TRUE;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- the page

CDlgCustomizeToolbarsPage::CDlgCustomizeToolbarsPage(MCommandInfoManager* registry, MGuiManaged* gui)
    : CDlgCustomizeToolbars(registry, gui, IDD)
{
}

// Stored also without a window: a page never opened would otherwise lose its reset when the
// customise dialog resets all pages.
void CDlgCustomizeToolbarsPage::ResetToDefaults()
{
    if (m_gui)
        LoadDefaultToolbars(*m_gui, m_working);
    if (GetSafeHwnd())
        FillAll();
    StoreAll();
}
