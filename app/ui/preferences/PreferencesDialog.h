#pragma once
// The application's preferences dialog: its page tree by caption ids, the reset buttons,
// OK remembering the page, and the step that pushes what changed while the dialog was open
// into the running program. What lies above the preferences (views, the shell's
// association writer, modules, the document's pages) is reached through hooks that the
// program fills at start-up.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dyndialog/preferences/CDlgPreferences.h"

class CPreferencesRP;

struct PreferencesApplyHooks {
    // Pages of other subsystems by caption id (the CAD import parameters page 41432, the
    // measurement page 7106, ...); null or unset gives the blank page.
    std::function<IPreferencesPage*(UINT caption)> makePage;
    std::function<void()> redrawAllViews;
    std::function<void()> closeToolDialogs;
    // The boolean version in use from now on.
    std::function<void(int32_t)> setBooleanVersion;
    std::function<void()> coloursChanged;
    std::function<void()> shadingChanged;
    // Sends the active view its renderer message 1753.
    std::function<void()> recreateRenderer;
    // The back-end now in use, and whether a back-end id can run here.
    std::function<int32_t()> rendererInUse;
    std::function<bool(int32_t)> rendererUsable;
    std::function<void()> planeSelectionChanged;
    std::function<void()> toolingChanged;
    std::function<void()> machineColoursChanged;
    std::function<void()> modelColoursChanged;
    // Registers (or unregisters) the program's document type for the extension; true when
    // a registry value changed.
    std::function<bool(const wchar_t* extension, bool associate)> setAssociation;
    std::function<void()> measurementsChanged;
    std::function<void()> refreshMeasurementDisplay;

    // What the pages ask of the program around them.
    // Whether the advanced tolerance profile file can be read as a profile (unset: a
    // readable file that holds an XML element).
    std::function<bool(const std::wstring& file)> readToleranceProfile;
    // The length unit of the active data set's machine: true for inches; none without one.
    std::function<std::optional<bool>()> activeMachineInches;
    // The program switches its user unit and the frame shows it.
    std::function<void(bool inches)> switchUserUnit;
    // The folder picker opened at `folder`; true with the chosen one in it.
    std::function<bool(std::wstring& folder)> pickFolder;
};

// The process's hooks (empty until the program fills them).
PreferencesApplyHooks& PreferencesHooks();
// The views redrawn at once (the hook, else the main frame's handler).
void RedrawViewsNow();

class CDlgPreferencesRP : public CDlgPreferences {
public:
    static constexpr UINT kResetPage = 5;
    static constexpr UINT kResetAll = 3326;
    static constexpr UINT kHelp = 57670;
    // The help context of the dialog's Help button (its title's id above the dialogs' base).
    static constexpr DWORD kHelpContext = 0x20000 + 36268;
    static constexpr UINT kFirstRootCaption = 36244;
    // The PNG of the tree's pictures, 16 x 16 each.
    static constexpr UINT kTreeImages = 192;

    explicit CDlgPreferencesRP(CWnd* parent = nullptr);

    // The pages of the tree, each under its parent caption, in order.
    void AddApplicationPages();

    BOOL OnInitDialog() override;
    void OnOK() override;
    virtual void OnResetPage();
    virtual void OnResetAll();

protected:
    CGridItem* _InitControlsCreate() override;
    void _InitControlsAdd(CGridItem* main) override;
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnHelpButton();
    DECLARE_MESSAGE_MAP()

private:
    CButton m_resetPage;
    CButton m_resetAll;
    CButton m_help;
};

// A page of this subsystem by its caption in the preferences or the customise dialog; null
// for the captions of other subsystems' pages and of blank branches.
IPreferencesPage* MakePreferencePage(UINT caption);

// Builds and runs the dialog, opened on the item with that text (the first root item when
// none has it); after OK the views are redrawn and changed measurements refreshed.
INT_PTR ShowPreferencesDialog(const wchar_t* startPage);
// Pushes into the program what changed since the dialog's snapshot.
void ApplyPreferencesToApplication();
void RefreshMeasurementsIfChanged();
