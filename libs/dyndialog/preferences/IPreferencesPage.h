#pragma once
// One page of a preferences dialog: its window made on first use, filled when it becomes
// the active page, its values taken back when the user leaves it or confirms the dialog.
// CDlgPreferencesPage is the base for pages that are dialogs with data exchange.
#include "dyndialog/DynDialogExport.h"
#include "platform/mfc/CDialog.h"

class HVN_DYNDIALOG_API IPreferencesPage {
public:
    // The preferences dialog deletes its pages through this interface.
    virtual ~IPreferencesPage() = default;
    // The page has just become active and visible.
    virtual bool Activate() = 0;
    // The user leaves the page; false keeps it active.
    virtual bool Deactivate() = 0;
    // The user confirmed the dialog on this page; false keeps the dialog open.
    virtual bool Apply() = 0;
    // The page's window as a child of `parent`; the dialog's layout places it afterwards.
    virtual bool CreatePageWindow(CWnd* parent, const RECT* rect) = 0;
    virtual BOOL ShowPageWindow(int show) = 0;
    virtual BOOL DestroyPageWindow() = 0;
    // Null while the window does not exist.
    virtual HWND GetPageSafeHwnd() const = 0;
    // Puts the page's settings back to their defaults (applications offer it; the dialog
    // never calls it).
    virtual void ResetToDefaults() = 0;
    virtual bool CanResetToDefaults() { return true; }
};

class HVN_DYNDIALOG_API CDlgPreferencesPage : public CDialog, public IPreferencesPage {
public:
    CDlgPreferencesPage() = default;
    ~CDlgPreferencesPage() override = default;

    // Fetches the settings (_UpdateControls), fills the controls and gives the dialog
    // around the page the page's help identifier.
    bool Activate() override;
    // Reads and checks the controls (false when a check failed: the user has been told),
    // then stores the values (_UpdateValues).
    bool Deactivate() override;
    bool Apply() override;
    BOOL ShowPageWindow(int show) override { return ShowWindow(show); }
    BOOL DestroyPageWindow() override { return DestroyWindow(); }
    HWND GetPageSafeHwnd() const override { return GetSafeHwnd(); }

protected:
    // The values read from the controls into the application's settings.
    virtual bool _UpdateValues() { return false; }
    // The settings into the members before they are shown.
    virtual bool _UpdateControls() { return false; }

private:
    bool _TakeValues();
};

// Creates the dialog from its template as a child of `parent` (no caption, popup or modal
// frame; a control parent) and shows it. False for a missing or empty template or when the
// window cannot be made.
HVN_DYNDIALOG_API bool CreateChildPage(CDialog& dialog, CWnd* parent);
