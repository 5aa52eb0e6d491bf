#pragma once
// The customise dialog's launcher: the view and colour pages it shows beside the mouse
// page, the fix and measure commands put on the "Tools" toolbar of mode "Main" while it runs
// (only with no module active), and what is applied after it closes (a changed wireframe
// angle, changed measurements, a redraw).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dyndialog/preferences/IPreferencesPage.h"

class MGuiProfile;

struct CustomizeDialogPage {
    UINT caption;
    UINT parent; // 0: a root item
    std::unique_ptr<IPreferencesPage> page;
};

// What the customise dialog is given; the launcher keeps the last parameters for the run.
struct CustomizeDialogParameters {
    std::vector<CustomizeDialogPage> pages;
    std::wstring startPage;
    bool flags[3] = {false, false, true};
};

struct CustomizeLauncherHooks {
    // Pages of other subsystems by caption (the support, tooling, fixture, slice viewer and
    // light edition colours, the measurements page 36267); null or unset gives the mouse
    // page for 34273, a preference page of that caption, else the blank page.
    std::function<IPreferencesPage*(UINT caption)> makePage;
    std::function<MGuiProfile*()> currentProfile;
    // The application's active module is not 0.
    std::function<bool()> moduleActive;
    // The frame's GUI manager runs the customise dialog over the parameters (modal).
    std::function<void(CustomizeDialogParameters&)> runCustomizeDialog;
    // The frame's GUI manager rebuilds its toolbars and recalculates its layout.
    std::function<void()> rebuildToolbars;
    // The document redraws all its views.
    std::function<void()> redrawAllViews;
};

CustomizeLauncherHooks& CustomizeHooks();
// The parameters the launcher last gave the dialog (null before the first run).
CustomizeDialogParameters* CurrentCustomizeParameters();

// Commands placed on a toolbar of the current profile for a while.
class TemporaryToolbarCommands {
public:
    ~TemporaryToolbarCommands() { RemoveAll(); }
    // Appends the command to the mode's toolbar of that name and records it; false (nothing
    // added) without such a toolbar.
    bool Add(const std::wstring& command, const std::wstring& mode, const std::wstring& toolbar);
    // Takes every recorded command off its toolbar again, then has the toolbars rebuilt.
    void RemoveAll();
    size_t Count() const { return m_records.size(); }

private:
    struct Record {
        std::wstring mode, toolbar, command;
    };
    std::vector<Record> m_records;
};

// The twelve commands of the fix and measure tool sheets offered for customisation.
extern const wchar_t* const kTemporaryToolCommands[12];

// Runs the customise dialog on the page with that caption text (empty: the first).
void ShowCustomizeDialog(const wchar_t* startPage);
// When the wireframe angle changed since the last snapshot, the parts of the active data
// set whose wireframe has another angle take the new one, compute it again and drop their
// display data; the document is told (34). The number of parts rebuilt.
int ApplyWireframeAngleChange();
