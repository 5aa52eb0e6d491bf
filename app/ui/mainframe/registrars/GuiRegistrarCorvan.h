#pragma once
// The application's layer over the GUI framework's registrars: the base of the edition
// registrars, which routes commands and update requests to the main frame, fills a new
// profile from the edition's profile file beside the program (else from its built-in
// default) and turns entries of the shortcut library's accelerator table into profile
// accelerators; the header of the application's GUI profile; the default command groups
// the editions register and put into their default profiles.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "platform/win/controls/Menu.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "ui/mainframe/MainFrameHooks.h"

class CWnd;
class MGuiProfile;
class MGuiProfileAccelerator;
class MGuiProfileCorvan;
class MGuiProfileMenu;
class MGuiProfileMode;

class MGuiRegistrarCorvan : public MGuiRegistrar {
public:
    // The shortcut library and its accelerator tables by language.
    static constexpr const wchar_t* kShortcutLibrary = L"Corvan_Shortcuts.dll";
    // The key and value whose presence says the printer maker's own program is installed
    // (under HKEY_LOCAL_MACHINE); only then does its launch command exist.
    static constexpr const wchar_t* kMakerProgramKey = L"SOFTWARE\\Quillane, Inc.\\General";
    static constexpr const wchar_t* kMakerProgramValue = L"Install Directory";

    // target: the main frame, which the commands are routed to.
    explicit MGuiRegistrarCorvan(CCmdTarget* target);

    // The edition profile file's mode when there is one, else the built-in default.
    void FillProfile(MGuiProfile& profile) override;
    // Update requests carry the command's id; one that no handler answers stays enabled.
    bool RouteCommand(uint32_t localId, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    // The file's mode of the registrar's mode name merged into the profile's: its menus and
    // toolbars replace those of the same Id in place or are appended; its accelerators,
    // dialogs and tool boxes are taken only where the mode has none, its dock state only
    // when the mode has none. False (nothing changed) without a readable file or that mode.
    virtual bool MergeEditionProfile(MGuiProfile& profile);
    virtual void BuildDefaultProfile(MGuiProfile&) {}

    // Entries of the table by command number; a later entry of a number replaces an earlier.
    bool LoadShortcutTable(HACCEL table);
    // The table's key of the command number for the command, or none.
    std::unique_ptr<MGuiProfileAccelerator> MakeAccelerator(const std::wstring& command, uint16_t number) const;

    // The undo and redo buttons' drop-downs show the frame's undo or redo list at the
    // button's lower-left corner; every drop-down counts as handled.
    bool ShowDropDown(uint32_t localId, int left, int top, int right, int bottom) override;
    // The frame's list windows, which it keeps.
    void SetUndoRedoPopUps(CWnd* undoList, CWnd* redoList)
    {
        m_undoList = undoList;
        m_redoList = redoList;
    }

    static bool IsMakerProgramInstalled();
    // The printer maker's install folder; false when it is not installed.
    static bool ReadMakerProgramFolder(std::wstring& folder);
    // Toolbar resources of the current resource module, then menu resources, in order.
    void RegisterToolbarResources(std::span<const wchar_t* const> names);
    void RegisterMenuResources(std::span<const UINT> ids);

    const std::wstring& GetModeName() const { return m_modeName; }
    void SetModeName(const std::wstring& name) { m_modeName = name; }
    // The program's folder with the edition's profile name and ".uip"; empty when the
    // program's path cannot be had.
    virtual std::wstring GetEditionProfilePath() const;

private:
    // Command number -> (flag byte, virtual key).
    std::map<uint16_t, std::pair<uint8_t, uint16_t>> m_shortcuts;
    std::wstring m_modeName;
    CWnd* m_undoList = nullptr;
    CWnd* m_redoList = nullptr;
};

std::unique_ptr<MGuiProfileAccelerator> MakeProfileAccelerator(const std::wstring& command, uint16_t key, bool shift,
                                                               bool ctrl, bool alt, bool extended);
// The shortcut library's table for the user-interface language: 1002 German (3), 1001
// Japanese (6), 1000 any other.
UINT ShortcutTableId(int32_t languageCode = MainFrameHooks::FrameHost().GetProduct().languageCode);

// The application's GUI profile with its header: product line "Corvan" and the program's
// file version (16-bit words), which the preference root's "Corvan/Version" also takes;
// the product definition's edition profile name, versions and language.
MGuiProfileCorvan* CreateApplicationProfile();

// ---------------------------------------------------------------- default command groups

// One row of an edition's command table.
struct RegistrarCommand {
    enum Flag : uint8_t {
        kHidden = 1,
        kDropDown = 2,
        // Only when the printer maker's program is installed.
        kInstalledOnly = 4,
        // Not a command: the id is the index of a shared default group registered here
        // (0 standard views, 1 shading, 2 view navigation, 3 marking, 4 the fixture module).
        kSharedGroup = 8,
    };
    uint32_t id;
    const wchar_t* name;
    uint8_t flags;
};

// The rows in order; the framework keeps the first registration of an id.
void RegisterCommandTable(MGuiRegistrar& registrar, std::span<const RegistrarCommand> commands);

void RegisterDefaultViewCommands(MGuiRegistrar& registrar);
void RegisterShadingCommands(MGuiRegistrar& registrar);
void RegisterViewNavigationCommands(MGuiRegistrar& registrar);
void RegisterMarkCommands(MGuiRegistrar& registrar);
// The fixture module's way in and out, files, sheet, pages and beam and base-plate tools.
void RegisterFixtureCommands(MGuiRegistrar& registrar);

void AddDefaultViewsMenu(MGuiProfileMenu& menu);
void AddShadingMenu(MGuiProfileMenu& menu);
void AddViewNavigationMenu(MGuiProfileMenu& menu);
void AddMarkMenu(MGuiProfileMenu& menu);

void AddEditAccelerators(const MGuiRegistrarCorvan& registrar, MGuiProfileMode& mode);
void AddMarkAccelerators(const MGuiRegistrarCorvan& registrar, MGuiProfileMode& mode);
void AddViewAccelerators(const MGuiRegistrarCorvan& registrar, MGuiProfileMode& mode);

