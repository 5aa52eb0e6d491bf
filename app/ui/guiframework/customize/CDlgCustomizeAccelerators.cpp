/*
 * Runs the editing of shortcut keys on m_working, a list of records apart from the profile. The
 * list has to be loaded before the dialog is shown, since OnInitDialog only fills controls from
 * it. Filling runs downwards: categories decide the commands, the selected command decides the
 * keys. Assign, Remove and Reset change the working list, refill the controls and mark changes as
 * pending; the profile is reached only through StoreAccelerators. The page variant reloads the
 * list on each activation and also saves and rebuilds the GUI when it stores.
 */
#include "ui/guiframework/customize/CDlgCustomizeAccelerators.h"

#include <algorithm>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"

namespace {

// Assign and Remove find rows by comparing this text, so the key list and both searches must all
// build it here.
std::wstring KeyText(const MGuiProfileAccelerator& record)
{
    return MCommandInfoManager::FormatKey(record.m_key, record.m_shift, record.m_ctrl, record.m_alt, record.m_extended);
}

} // namespace

CDlgCustomizeAccelerators::CDlgCustomizeAccelerators(MCommandInfoManager* registry, MGuiManaged* gui, UINT templateId,
                                                     CWnd* parent)
    : CDialog(templateId, parent), m_registry(registry), m_gui(gui)
{
}

CDlgCustomizeAccelerators::~CDlgCustomizeAccelerators() = default;

// Without a mode to edit, the working list keeps what it held.
void CDlgCustomizeAccelerators::LoadWorkingList()
{
    if (const MGuiProfileMode* mode = CurrentModeForEditing(m_gui))
        CopyModeRecords(*mode, &MGuiProfileMode::m_accelerators, m_working);
}

BOOL CDlgCustomizeAccelerators::OnInitDialog()
{
    // The controls exist once the base call has run, and the fill methods return early for
    // controls not yet attached. That fixes the order: base, attaching, columns, filling.
    CDialog::OnInitDialog();
    m_category = std::make_unique<MSeparatorComboBox>();
    m_category->SubclassDlgItem(kCategory, this);
    m_commands.SubclassDlgItem(kCommands, this);
    m_keys.SubclassDlgItem(kKeys, this);
    m_hotKey.SubclassDlgItem(kHotKey, this);
    ShowHelpControlIfHandled(*this);
    InitCommandList(m_commands, m_registry);
    AddSoleColumn(m_keys);
    FillAll();
    // The hot-key field starts empty, so this turns Assign off and hides the in-use label.
    CheckCombination();
    return TRUE;
}

void CDlgCustomizeAccelerators::FillAll()
{
    FillCategories();
    FillCommands();
}

std::wstring CDlgCustomizeAccelerators::DisplayText(const std::wstring& commandName) const
{
    const MCommandInfo* command = m_registry ? m_registry->FindCommandByName(commandName) : nullptr;
    // A record can name a command the registry does not know; its raw name is then shown.
    return command ? CommandDisplayText(*command) : commandName;
}

void CDlgCustomizeAccelerators::FillCategories()
{
    if (!m_category || !m_category->GetSafeHwnd())
        return;
    m_category->ResetContent();
    if (const auto* menus = CurrentModeMenus(m_gui); menus && m_registry)
        FillMenuCategories(*m_category, *m_registry, *menus, IsOfferedCommand);
}

void CDlgCustomizeAccelerators::FillCommands()
{
    if (!HasControls())
        return;
    m_commands.DeleteAllItems();
    if (const auto* menus = CurrentModeMenus(m_gui); menus && m_registry && m_category)
        FillMenuCommands(m_commands, *m_category, *m_registry, *menus, IsOfferedCommand);
    // The command rows have just been replaced, so the keys shown for the former selection must be
    // refreshed too.
    FillKeys();
}

const MCommandInfo* CDlgCustomizeAccelerators::GetSelectedCommand() const
{
    if (!HasControls())
        return nullptr;
    const int row = m_commands.GetNextItem(-1, LVNI_SELECTED);
    return row < 0 ? nullptr : m_commands.GetRowCommand(row);
}

void CDlgCustomizeAccelerators::FillKeys()
{
    if (!HasControls())
        return;
    m_keys.DeleteAllItems();
    const MCommandInfo* command = GetSelectedCommand();
    if (!command)
        return;
    for (const auto& record : m_working)
        if (record->m_command == command->name)
            m_keys.InsertItem(m_keys.GetItemCount(), KeyText(*record).c_str());
    // Selecting the first row gives Remove something to act on at once.
    if (m_keys.GetItemCount() > 0)
        SelectRow(m_keys, 0);
}

// Searches the records of all commands, not just the selected one, because a combination may serve
// one command only. All four modifiers must agree: Ctrl+K does not match Ctrl+Shift+K, and the
// extended flag separates the arrow keys from those of the numeric pad.
const MGuiProfileAccelerator* CDlgCustomizeAccelerators::FindHolder(WORD key, WORD modifiers) const
{
    const bool shift = modifiers & HOTKEYF_SHIFT, ctrl = modifiers & HOTKEYF_CONTROL, alt = modifiers & HOTKEYF_ALT,
               extended = modifiers & HOTKEYF_EXT;
    const auto holder = std::find_if(m_working.begin(), m_working.end(), [&](const auto& r) {
        return r->m_key == key && r->m_shift == shift && r->m_ctrl == ctrl && r->m_alt == alt &&
               r->m_extended == extended;
    });
    return holder == m_working.end() ? nullptr : holder->get();
}

// Leaves Assign and the label in one of three states: no key gives Assign off and no label, a
// taken key gives Assign off and the holder's name, a free key gives Assign on and no label. The
// selected command plays no part, so OnAssign has to test for one itself.
void CDlgCustomizeAccelerators::CheckCombination()
{
    if (!m_hotKey.GetSafeHwnd())
        return;
    WORD key = 0, modifiers = 0;
    m_hotKey.GetHotKey(key, modifiers);
    CWnd* assign = GetDlgItem(kAssign);
    CWnd* label = GetDlgItem(kInUse);
    if (key == 0) {
        if (assign)
            assign->EnableWindow(FALSE);
        if (label)
            label->ShowWindow(SW_HIDE);
        return;
    }
    if (const MGuiProfileAccelerator* holder = FindHolder(key, modifiers)) {
        if (label) {
            label->SetWindowText(DisplayText(holder->m_command).c_str());
            label->ShowWindow(SW_SHOW);
        }
        if (assign)
            assign->EnableWindow(FALSE);
        return;
    }
    if (assign)
        assign->EnableWindow(TRUE);
    if (label)
        label->ShowWindow(SW_HIDE);
}

BOOL CDlgCustomizeAccelerators::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_KEYUP && m_hotKey.GetSafeHwnd() && msg->hwnd == m_hotKey.GetSafeHwnd())
        CheckCombination();
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CDlgCustomizeAccelerators::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HELP) {
        // Handled here without the base class, so F1 opens one help topic only.
        ShowCustomizeHelp(IDD);
        return TRUE;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgCustomizeAccelerators::OnAssign()
{
    const MCommandInfo* command = GetSelectedCommand();
    WORD key = 0, modifiers = 0;
    m_hotKey.GetHotKey(key, modifiers);
    // The button follows the field on key-up only: a taken combination may reach here.
    if (!command || key == 0 || FindHolder(key, modifiers)) {
        CheckCombination();
        return;
    }
    auto record = std::make_unique<MGuiProfileAccelerator>();
    record->m_command = command->name;
    record->m_key = key;
    record->m_shift = modifiers & HOTKEYF_SHIFT;
    record->m_ctrl = modifiers & HOTKEYF_CONTROL;
    record->m_alt = modifiers & HOTKEYF_ALT;
    record->m_extended = modifiers & HOTKEYF_EXT;
    // The hot-key control reports virtual-key codes, not characters.
    record->m_virtual = true;
    // Taken before the move below, which leaves the record pointer null.
    const std::wstring text = KeyText(*record);
    m_working.push_back(std::move(record));
    FillKeys();
    // Clearing the field by code sends no key-up, so the check is called by hand. It has to follow
    // the clearing, or the new record would be reported as the holder of its own combination.
    m_hotKey.SetHotKey(0, 0);
    CheckCombination();
    // FillKeys has selected the first row; this moves the selection to the key just added.
    for (int row = 0; row < m_keys.GetItemCount(); ++row)
        if (m_keys.GetItemText(row, 0).GetString() == text)
            SelectRow(m_keys, row);
    SetApplyEnabled(true);
}

void CDlgCustomizeAccelerators::OnRemove()
{
    const MCommandInfo* command = GetSelectedCommand();
    const int row = HasControls() ? m_keys.GetNextItem(-1, LVNI_SELECTED) : -1;
    if (!command || row < 0)
        return;
    // Read before FillKeys empties the list. The row holds no link to its record, so the command
    // name and this text together identify it.
    const std::wstring text = m_keys.GetItemText(row, 0).GetString();
    // The row is the selected command's: another command's record with the same key text
    // (a profile may hold one) stays.
    const auto found = std::find_if(m_working.begin(), m_working.end(), [&](const auto& r) {
        return r->m_command == command->name && KeyText(*r) == text;
    });
    if (found != m_working.end())
        m_working.erase(found);
    FillKeys();
    const int count = m_keys.GetItemCount();
    if (count > 0) {
        // Clears the first row that FillKeys selected, so that only the row chosen below stays
        // selected.
        for (int i = 0; i < count; ++i)
            m_keys.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        // The selection stays at the same place: removing row 1 of 4 selects the new row 1, and
        // removing the last of 3, row 2, selects row 1.
        SelectRow(m_keys, std::min(row, count - 1));
    }
    SetApplyEnabled(true);
}

// Replaces the working list only; the profile keeps its keys until the change is applied.
void CDlgCustomizeAccelerators::OnReset()
{
    if (m_gui)
        LoadDefaultAccelerators(*m_gui, m_working);
    FillAll();
    SetApplyEnabled(true);
}

void CDlgCustomizeAccelerators::SetApplyEnabled(bool enable)
{
    if (CWnd* apply = GetDlgItem(customize::kApplyButton))
        apply->EnableWindow(enable ? TRUE : FALSE);
}

// Puts the keys into the profile without saving or rebuilding, which the page does in SaveChanges.
void CDlgCustomizeAccelerators::OnApply()
{
    if (m_gui)
        m_gui->StoreAccelerators(m_working);
    SetApplyEnabled(false);
}

BOOL CDlgCustomizeAccelerators::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == kCategory) {
        // Other notifications of the combo box are also taken as handled, but change nothing.
        if (HIWORD(wParam) == CBN_SELCHANGE)
            FillCommands();
        return TRUE;
    }
    switch (id) {
    case kAssign:
        OnAssign();
        return TRUE;
    case kRemove:
        OnRemove();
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

BOOL CDlgCustomizeAccelerators::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kCommands && header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The list also reports focus changes and deselection. Going from row 2 to row 5 reports
        // both rows, and only the report of row 5 becoming selected refills the keys.
        if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
            m_commands.SetSelectionMark(change->iItem);
            FillKeys();
        }
        return TRUE;
    }
    // A double click on a key works as the Remove button does.
    if (header && header->idFrom == kKeys && header->code == UINT(NM_DBLCLK)) {
        OnRemove();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

// ---------------------------------------------------------------- the page

CDlgCustomizeAcceleratorsPage::CDlgCustomizeAcceleratorsPage(MCommandInfoManager* registry, MGuiManaged* gui)
    : CDlgCustomizeAccelerators(registry, gui, IDD)
{
}

// Stored at once, as the toolbar page does: the customise dialog activates a reset page
// before applying it, which clears the pending state, so a reset left pending would be lost.
void CDlgCustomizeAcceleratorsPage::ResetToDefaults()
{
    if (m_gui)
        LoadDefaultAccelerators(*m_gui, m_working);
    // The page may be reset before its window exists; the working list is enough for the store
    // that follows.
    if (GetSafeHwnd())
        FillAll();
    SaveChanges();
}

// The profile may have been imported or reset while another page was shown.
bool CDlgCustomizeAcceleratorsPage::Activate()
{
    // Loaded before filling, because the key rows are built from the working list.
    LoadWorkingList();
    if (GetSafeHwnd())
        FillAll();
    return ICustomizeDialog::Activate();
}

void CDlgCustomizeAcceleratorsPage::SaveChanges()
{
    if (m_gui) {
        // The store comes first: the two calls after it are given no list, so they can meet the
        // new keys only through what is stored here.
        m_gui->StoreAccelerators(m_working);
        m_gui->SaveModeState();
        m_gui->Rebuild();
    }
    DisableApply();
}
