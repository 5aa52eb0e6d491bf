#pragma once
// What every customise dialog and page shares: the page adapter that turns a child dialog
// into a page of the customise dialog (the Apply button of the dialog around it follows the
// page's pending changes), the help lookup, the Help button's visibility and the default
// records of the current mode that the reset buttons go back to.
#include <memory>
#include <string>
#include <vector>

#include "dyndialog/preferences/IPreferencesPage.h"
#include "platform/mfc/CDialog.h"

class MGuiManaged;
class MGuiProfileAccelerator;
class MGuiProfileMenu;
class MGuiProfileToolbar;

class IShowHelp {
public:
    virtual ~IShowHelp() = default;
    virtual bool ShowHelp() = 0;
};

// The help topic of the customise dialogs: the command-help message to the main window with
// the dialog's help id while the application's help file is "Help/HvnGuiManagement.chm"
// beside the program. False, and nothing sent, without an application object.
bool ShowCustomizeHelp(UINT helpId);
// Whether the main window (or, when it does not answer, the application) handles the
// Help command.
bool IsHelpCommandHandled();
// The dialog's Help control (57670) hidden unless the Help command is handled.
void ShowHelpControlIfHandled(CWnd& dialog);

// The current mode's records in a profile freshly reset to the registrars' defaults. The
// list is emptied first and stays empty when the defaults have no such mode.
void LoadDefaultMenus(MGuiManaged& gui, std::vector<std::unique_ptr<MGuiProfileMenu>>& menus);
void LoadDefaultToolbars(MGuiManaged& gui, std::vector<std::unique_ptr<MGuiProfileToolbar>>& toolbars);
void LoadDefaultAccelerators(MGuiManaged& gui, std::vector<std::unique_ptr<MGuiProfileAccelerator>>& accelerators);

namespace customize {
constexpr UINT kApplyButton = 3;
constexpr UINT kHelpCommand = 57670;
} // namespace customize

// T derives from CDialog (constructed with template ID) and from this adapter.
template <class T, UINT ID> class ICustomizeDialog : public IPreferencesPage, public IShowHelp {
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
    bool ShowHelp() override { return ShowCustomizeHelp(GetHelpId()); }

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
