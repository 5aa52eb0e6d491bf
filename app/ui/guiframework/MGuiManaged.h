#pragma once
// The managed GUI: the current mode of a GUI profile made live. From the mode's records it
// sets the accelerator keys, builds the menu bar with its pop-ups and the toolbars of the
// toolbar host, applies the tool boxes and the docking layout, and stores them back into
// the mode. Each of the three (menus, toolbars, accelerators) is switched on or off once,
// at Init. Every build starts from an empty GUI, so the dynamic ids of toolbars and of the
// Toolbars menu are handed out afresh (from 5001) by each Rebuild.
//
// The mode stack is process-wide: the last name on it is the current mode, none the base
// mode (""). SwitchMode stores the leaving mode's state first; ModeScope enters a mode for
// its lifetime's start and rebuilds the GUI when it ends.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CMenu.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWnd.h"
#include "ui/guiframework/MGuiRegistrar.h"

class MCommandInfoManager;
class MGuiController;
class MGuiProfile;
class MGuiProfileAccelerator;
class MGuiProfileDockState;
class MGuiProfileMenu;
class MGuiProfileMode;
class MGuiProfileToolbar;
class MGuiProfileToolbox;
class IPreferencesPage;

// The toolbar host: a window that shows the mode's toolbars, those with a name as tabs and
// the others merged into one fixed bar. The tabbed toolbars derive from it.
class MGuiToolbarHost : public CWnd, public IGuiToolbarHost {
public:
    // A tab of the source bar's buttons under the name, as one group of the id.
    virtual bool AddTab(const std::wstring& name, CToolBar& source, UINT groupId, int imageKind,
                        const MGuiProfileToolbar* record) = 0;
    // The source bar's buttons appended to the fixed bar as one more group.
    virtual bool SetFixedBar(CToolBar& source, UINT groupId, int imageKind, const MGuiProfileToolbar* record) = 0;
    virtual bool RemoveAll() = 0;
    virtual bool SelectTab(const std::wstring& name) = 0;
    virtual void ShowTab(const std::wstring& name, bool show) = 0;
    virtual bool IsTabVisible(const std::wstring& name) const = 0;
    // A tab that asks for a bar of its own (its "Separated" value); nothing by default.
    virtual void Separate(const std::wstring&, UINT) {}
    // Whether the host keeps its layout itself, so that customising needs no stored state.
    virtual bool KeepsOwnLayout() { return false; }
    virtual bool StoreLayout() { return true; }
    virtual void SetCommandRegistry(MCommandInfoManager* registry) { m_registry = registry; }
    virtual void SetTearOffAllowed(bool allowed) { m_tearOffAllowed = allowed; }

    bool IsToolbarVisible(const std::wstring& name) const override { return IsTabVisible(name); }
    void ShowToolbar(const std::wstring& name, bool show) override { ShowTab(name, show); }

protected:
    MCommandInfoManager* m_registry = nullptr;
    bool m_tearOffAllowed = true;
};

struct MenuTextOptions {
    bool stripFullStops = true;
};

// A page the GUI's owner adds to the customise dialog; the dialog takes the page over.
struct CustomizeExtraPage {
    std::wstring title;
    IPreferencesPage* page = nullptr;
    std::wstring parentPath; // empty: at the top of the tree
};

// What the customise dialog is opened with.
struct CustomizeOptions {
    std::vector<CustomizeExtraPage> extraPages;
    bool showApply = true;
    bool hideGeneralPage = false;
    bool singleExpandTree = false;
    std::wstring startPage;
};

class MGuiManaged {
public:
    static constexpr int32_t kFirstDynamicId = 5001;
    static constexpr UINT kToolbarId = 0xE800;
    // Strings of the language library the managed GUI shows itself.
    static constexpr UINT kProfileUnusableText = 683;
    static constexpr UINT kOlderProfileQuestion = 1136;
    static constexpr UINT kToolbarsMenuText = 2015;
    static constexpr UINT kUnnamedToolbarText = 2016;
    static constexpr UINT kGeneralPageText = 2032;
    static constexpr UINT kKeyboardPageText = 2030;

    explicit MGuiManaged(CWnd* window = nullptr) : m_window(window) {}
    // Deletes the profile and frees the pop-ups.
    virtual ~MGuiManaged();
    MGuiManaged(const MGuiManaged&) = delete;
    MGuiManaged& operator=(const MGuiManaged&) = delete;

    // An empty profile (no product, no application); the caller owns it.
    virtual MGuiProfile* CreateProfile();
    virtual void ClearGui();
    virtual bool IsProfileUsable(const MGuiProfile&) { return true; }
    virtual MenuTextOptions GetMenuTextOptions() const { return MenuTextOptions{}; }
    virtual CMenu* CreatePopupMenu();
    // None here: the window class that manages toolbars supplies its host.
    virtual MGuiToolbarHost* CreateToolbarHost() { return nullptr; }
    virtual void AppendPopup(CMenu* parent, CMenu* popup, const std::wstring& caption);
    static std::wstring MenuCaption(const MGuiProfileMenu& profileMenu);
    virtual void AppendMenuCommand(CMenu* menu, const std::wstring& commandName);
    virtual CMenu* BuildToolbarsMenu(CMenu* parent);
    virtual bool MenuHasCommands(CMenu* menu) const;
    virtual void AppendToolbarCommand(std::vector<UINT>& ids, const std::wstring& commandName);
    virtual bool HasCommands(const std::vector<UINT>& ids) const;
    virtual void BeginToolboxes() {}
    virtual void GetCustomizeOptions(CustomizeOptions&) {}
    // The customise dialog over the current mode, run modally; its pages have written their
    // changes into the profile by the time it returns.
    virtual void CustomizeAll();
    // The toolbar editor on its own; OK stores its toolbars into the mode and rebuilds.
    virtual void CustomizeToolbars();
    // The keyboard dialog on its own; OK stores its keys into the mode and rebuilds.
    virtual void CustomizeAccelerators();
    // The menu editor; OK stores its menus into the mode and rebuilds.
    virtual void CustomizeMenus();
    virtual void ResetDynamicIds() { m_nextDynamicId = kFirstDynamicId; }
    virtual void ApplyMode(const std::wstring& modeName, MGuiProfile* profile);
    virtual void BuildMenus(MGuiProfileMode* mode);
    virtual void BuildMenu(MGuiProfileMenu* menu);
    virtual void FillMenu(CMenu* menu, MGuiProfileMenu* profileMenu);
    virtual void BuildToolbars(MGuiProfileMode* mode);
    virtual void AddToolbar(MGuiProfileToolbar* toolbar);
    virtual void ApplyAccelerators(MGuiProfileMode* mode);
    virtual void AddAccelerator(MGuiProfileAccelerator* accelerator);
    virtual void ApplyToolboxes(MGuiProfileMode* mode);
    virtual void ApplyToolbox(MGuiProfileToolbox*) {}
    // True when a state is given.
    virtual bool ApplyDockState(MGuiProfileDockState* state) { return state != nullptr; }
    // The current mode's records of that kind replaced by copies of the given ones.
    virtual void StoreToolbars(const std::vector<std::unique_ptr<MGuiProfileToolbar>>& toolbars);
    virtual void StoreAccelerators(const std::vector<std::unique_ptr<MGuiProfileAccelerator>>& accelerators);
    virtual void StoreMenus(const std::vector<std::unique_ptr<MGuiProfileMenu>>& menus);
    virtual void CollectToolboxes(std::vector<std::unique_ptr<MGuiProfileToolbox>>&) {}
    virtual void StoreToolboxes();
    virtual void StoreDockState() {}
    virtual int32_t NextDynamicId() { return m_nextDynamicId++; }
    virtual std::wstring GetProfileFolder() const { return std::wstring(); }
    virtual std::wstring GetProfileFileName() const { return L"GUIProfile.uip"; }
    virtual bool OffersOlderProfile() const { return false; }
    virtual void Init(bool manageMenus, bool manageToolbars, bool manageAccelerators);
    virtual void Shutdown(bool deleteToolbarHost);
    virtual void Rebuild();
    virtual void OnProfileImported() {}
    virtual void SaveModeState();
    virtual void LoadProfile();
    virtual void ResetProfile();
    virtual MGuiController* GetController() const;
    virtual std::wstring GetCurrentModeName() const = 0;
    virtual CWnd* GetWindow() const { return m_window; }
    virtual CMenu* GetMenuBar() const { return m_menuBar.get(); }
    virtual MGuiToolbarHost* GetToolbarHost() const { return m_toolbarHost; }
    virtual MGuiProfile* GetProfile() const { return m_profile; }
    // The previous profile is not deleted: the caller keeps it.
    virtual void SetProfile(MGuiProfile* profile) { m_profile = profile; }
    // A temporary toolbar of the record's available commands, or null when none is.
    virtual std::unique_ptr<CToolBar> BuildToolBar(MGuiProfileToolbar* toolbar);

    bool IsInitialised() const { return m_initialised; }
    bool ManagesMenus() const { return m_manageMenus; }
    bool ManagesToolbars() const { return m_manageToolbars; }
    bool ManagesAccelerators() const { return m_manageAccelerators; }
    MGuiRegistrarInternal* GetInternalRegistrar() const { return m_internalRegistrar.get(); }
    const std::vector<std::unique_ptr<CMenu>>& GetPopupMenus() const { return m_popups; }

protected:
    void SetWindow(CWnd* window) { m_window = window; }
    MCommandInfoManager* Registry() const;
    // The current mode of the profile, added empty when it has none.
    MGuiProfileMode* EnsureCurrentMode();

private:
    CWnd* m_window;
    std::unique_ptr<CMenu> m_menuBar;
    MGuiToolbarHost* m_toolbarHost = nullptr;
    MGuiProfile* m_profile = nullptr;
    bool m_manageMenus = false;
    bool m_manageToolbars = false;
    bool m_manageAccelerators = false;
    bool m_initialised = false;
    std::vector<std::unique_ptr<CMenu>> m_popups;
    int32_t m_nextDynamicId = kFirstDynamicId;
    std::unique_ptr<MGuiRegistrarInternal> m_internalRegistrar;
};

// The process-wide mode stack.
const std::vector<std::wstring>& GetModeStack();
// The last name of the stack, "" when it is empty.
std::wstring GetCurrentMode();
// Stores the leaving mode's state (its mode made when missing), then: "" empties the
// stack; a name on it drops the names after it; a new name is appended. No rebuild.
void SwitchMode(MGuiManaged* gui, const std::wstring& modeName);

// Enters a mode for a scope: at its end a non-empty mode gets its profile mode (made when
// missing) and, unless told otherwise, the GUI is rebuilt.
class ModeScope {
public:
    ModeScope(MGuiManaged* gui, const std::wstring& modeName);
    ~ModeScope();
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;
    void SetRebuild(bool rebuild) { m_rebuild = rebuild; }

private:
    MGuiManaged* m_gui = nullptr;
    bool m_rebuild = true;
};
