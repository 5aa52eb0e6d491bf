#pragma once
// What every customise dialog and page shares: the page adapter that turns a child dialog
// into a page of the customise dialog (the Apply button of the dialog around it follows the
// page's pending changes), the help lookup, the Help button's visibility and the default
// records of the current mode that the reset buttons go back to.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dyndialog/preferences/IPreferencesPage.h"
#include "dyndialog/preferences/IShowHelp.h"
#include "platform/mfc/CDialog.h"
#include "ui/guiframework/MGuiProfile.h"

class CListCtrl;
class MCommandInfoManager;
class MGuiManaged;
class MListCtrlAlpha;
class MSeparatorComboBox;
struct MCommandInfo;
class MGuiProfileAccelerator;
class MGuiProfileMenu;
class MGuiProfileToolbar;

// The help topic of the customise dialogs: the command-help message to the main window with
// the dialog's help id while the application's help file is "Help/HvnGuiManagement.chm"
// beside the program. False, and nothing sent, without an application object.
bool ShowCustomizeHelp(UINT helpId);
// Whether the main window (or, when it does not answer, the application) handles the
// Help command.
bool IsHelpCommandHandled();
// The dialog's Help control (57670) hidden unless the Help command is handled.
void ShowHelpControlIfHandled(CWnd& dialog);

// The menus of the GUI's current mode; null without a profile or that mode.
const std::vector<std::unique_ptr<MGuiProfileMenu>>* CurrentModeMenus(const MGuiManaged* gui);
// The GUI's current mode, added empty to its profile when missing; null without a profile.
MGuiProfileMode* CurrentModeForEditing(MGuiManaged* gui);

// The list emptied and filled with copies of the mode's records of that kind.
template <class Record>
void CopyModeRecords(const MGuiProfileMode& mode, std::vector<std::unique_ptr<Record>> MGuiProfileMode::*records,
                     std::vector<std::unique_ptr<Record>>& list)
{
    list.clear();
    for (const auto& record : mode.*records)
        list.push_back(std::make_unique<Record>(*record));
}

// The current mode's records in a profile freshly reset to the registrars' defaults. The
// list is emptied first and stays empty when the defaults have no such mode.
void LoadDefaultMenus(MGuiManaged& gui, std::vector<std::unique_ptr<MGuiProfileMenu>>& menus);
void LoadDefaultToolbars(MGuiManaged& gui, std::vector<std::unique_ptr<MGuiProfileToolbar>>& toolbars);
void LoadDefaultAccelerators(MGuiManaged& gui, std::vector<std::unique_ptr<MGuiProfileAccelerator>>& accelerators);

namespace customize {
constexpr UINT kApplyButton = 3;
constexpr UINT kHelpCommand = 57670;
constexpr UINT kAllCommandsText = 2014;
inline constexpr wchar_t kSeparatorCommand[] = L"Gui.Separator";
} // namespace customize

// "&Open" shown as "Open" ("&&" stays one "&"), a shortcut after a tab a few spaces off the
// name; the name where the caption is empty.
std::wstring CommandDisplayText(const MCommandInfo& command);
// One left-aligned column as wide as the list's client area less a vertical scroll bar.
void AddSoleColumn(CListCtrl& list);
// The command list of a customise dialog: one column, "Gui.Separator" rows as lines and the
// registry's images of kind 2.
void InitCommandList(MListCtrlAlpha& list, MCommandInfoManager* registry);
// The row selected, focused and made the selection mark.
void SelectRow(CListCtrl& list, int row);

// The category combo of the keyboard and toolbar editors: "All Commands", a separator, then
// the top-level menus (by their text) holding a command that `listed` accepts; empty when
// none does. Each menu entry carries its menu's id, looked up again in the menus given to
// FillMenuCommands.
using CommandFilter = std::function<bool(const MCommandInfo&)>;
void FillMenuCategories(MSeparatorComboBox& combo, const MCommandInfoManager& registry,
                        const std::vector<std::unique_ptr<MGuiProfileMenu>>& menus, const CommandFilter& listed);
// The accepted commands in registry order that the chosen category holds (any menu for the
// first entry); nothing without a choice. The first row is selected.
void FillMenuCommands(MListCtrlAlpha& list, const MSeparatorComboBox& combo, const MCommandInfoManager& registry,
                      const std::vector<std::unique_ptr<MGuiProfileMenu>>& menus, const CommandFilter& listed);
// Available now and not the separator: what the editors offer to bind.
bool IsOfferedCommand(const MCommandInfo& command);

// T derives from CDialog (constructed with template ID) and from this adapter.
template <class T, UINT ID>
class ICustomizeDialog : public IPreferencesPage, public IShowHelp {
public:
    static constexpr UINT kTemplateId = ID;

    bool Activate() override
    {
        DisableApply();
        return true;
    }
    // Leaving a page stores what it holds, so that Cancel later does not lose it.
    bool Deactivate() override
    {
        if (IsApplyEnabled()) {
            SaveChanges();
            EnableApply(true);
        }
        return true;
    }
    bool Apply() override
    {
        if (IsApplyEnabled()) {
            SaveChanges();
            EnableApply(false);
        }
        return true;
    }
    bool CreatePageWindow(CWnd* parent, const RECT*) override { return CreateChildPage(Window(), parent); }
    BOOL ShowPageWindow(int show) override { return Window().GetSafeHwnd() ? Window().ShowWindow(show) : FALSE; }
    BOOL DestroyPageWindow() override { return Window().GetSafeHwnd() ? Window().DestroyWindow() : FALSE; }
    HWND GetPageSafeHwnd() const override { return static_cast<const T*>(this)->GetSafeHwnd(); }
    bool CanResetToDefaults() override { return false; }
    void ShowHelp() override { ShowCustomizeHelp(GetHelpId()); }

    virtual void SaveChanges() = 0;
    virtual UINT GetHelpId() const { return ID; }
    void DisableApply() { EnableApply(false); }
    bool IsApplyEnabled() const
    {
        CWnd* button = ApplyButton();
        return button && button->IsWindowEnabled();
    }
    void EnableApply(bool enable)
    {
        if (CWnd* button = ApplyButton())
            button->EnableWindow(enable ? TRUE : FALSE);
    }

protected:
    // The mouse page's dialog has its Apply button under another id.
    virtual UINT GetApplyButtonId() const { return customize::kApplyButton; }

private:
    T& Window() { return *static_cast<T*>(this); }
    CWnd* ApplyButton() const
    {
        const T& self = *static_cast<const T*>(this);
        CWnd* parent = self.GetSafeHwnd() ? self.GetParent() : nullptr;
        return parent ? parent->GetDlgItem(int(GetApplyButtonId())) : nullptr;
    }
};
