/*
 * Turns the records of a profile's current mode into a live menu bar, toolbars, accelerators and
 * tool boxes, and writes the user's changes back into those records. Init sets up the profile,
 * menu bar, toolbar host and internal registrar; Rebuild then clears the GUI and applies the mode
 * afresh, and Shutdown takes it all down except the profile. Command names in the records are
 * resolved through the controller's registry, and unknown or unavailable ones are left out. Which
 * mode is current comes from a stack shared by the whole process. Live state has to be saved
 * before a rebuild or a mode switch, because both work from the records.
 */
#include "ui/guiframework/MGuiManaged.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "base/system/SystemInfo.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/customize/CDlgCustomizeAccelerators.h"
#include "ui/guiframework/customize/CDlgCustomizeAll.h"
#include "ui/guiframework/customize/CDlgCustomizeMenus.h"
#include "ui/guiframework/customize/CDlgCustomizeToolbars.h"

namespace {

// Names that stand in a profile's command lists beside real commands. AppendMenuCommand handles
// the first two itself, before it looks in the registry; the prefix starts the name of each
// toolbar's show/hide command.
const std::wstring kSeparator = L"Gui.Separator";
const std::wstring kToolbarsMenu = L"Gui.Toolbars";
const std::wstring kToolbarsPrefix = L"Gui.Toolbars.";

// The last entry is the current mode. A name occurs once at most, since SwitchMode cuts the stack
// back to an entry it already holds.
std::vector<std::wstring> g_modeStack;

bool LastItemIsSeparator(CMenu& menu)
{
    const UINT count = menu.GetMenuItemCount();
    // Without this, count - 1 would wrap round to the largest UINT.
    if (count == 0)
        return false;
    // A pop-up's state carries its item count in the high byte, which may look like the flag.
    const UINT state = menu.GetMenuState(count - 1, MF_BYPOSITION);
    // A pop-up with 8 items has 0x0800 in its state, the very value of MF_SEPARATOR, so MF_POPUP
    // must be ruled out first.
    return !(state & MF_POPUP) && (state & MF_SEPARATOR) != 0;
}

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

using Version = std::array<int32_t, 4>;

// The running program's file version, 16 bits a part.
Version OwnVersion()
{
    MVersionInfo info;
    if (!info.GET_MODULE_VERSION_INFO(nullptr))
        return Version{0, 0, 0, 0};
    const VS_FIXEDFILEINFO& fixed = info.GetFixedInfo();
    return Version{int32_t(HIWORD(fixed.dwFileVersionMS)), int32_t(LOWORD(fixed.dwFileVersionMS)),
                   int32_t(HIWORD(fixed.dwFileVersionLS)), int32_t(LOWORD(fixed.dwFileVersionLS))};
}

// The sub-folders of the folder, by name, as Windows paths below it.
std::vector<std::wstring> SubFolders(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    std::error_code error;
    const std::filesystem::path root(hvn::win::ToFsPath(folder));
    // The error_code overloads keep a missing or unreadable folder from throwing; the list then
    // stays empty or ends early.
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (it->is_directory(kind))
            names.push_back(hvn::win::Utf8ToWide(it->path().filename().string()));
    }
    // Directory order is unspecified. Sorting makes the choice in LoadProfile repeatable when two
    // folders state the same version.
    std::sort(names.begin(), names.end());
    return names;
}

// The records become deep copies of the given ones, in their order.
template <class Record>
void ReplaceWithCopies(std::vector<std::unique_ptr<Record>>& records, const std::vector<std::unique_ptr<Record>>& given)
{
    // The copies are complete before the old records go, so a failed copy leaves the mode as it
    // was, and the given list may even be the mode's own. The old records die with the move: raw
    // pointers to them, such as those AddToolbar passes to the host, must not be used afterwards.
    std::vector<std::unique_ptr<Record>> copies;
    copies.reserve(given.size());
    for (const auto& record : given)
        copies.push_back(std::make_unique<Record>(*record));
    records = std::move(copies);
}

// Adds a backslash only where the folder does not end in a separator: "a" and "b" give "a\b", "a/"
// and "b" give "a/b". An empty folder gives the bare name, not a path from the root.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name;
    const wchar_t last = folder.back();
    return (last == L'\\' || last == L'/') ? folder + name : folder + L"\\" + name;
}

} // namespace

// Shutdown has to come first: the toolbar host is not released here, and the registrar must have
// left the controller's list before its owner goes.
MGuiManaged::~MGuiManaged()
{
    delete m_profile;
    m_popups.clear();
}

// The caller owns the result. Init keeps one as the object's profile, LoadProfile makes another
// just to probe files.
MGuiProfile* MGuiManaged::CreateProfile()
{
    return new MGuiProfile(MSAXProductInfo(), MSAXApplicationInfo());
}

MGuiController* MGuiManaged::GetController() const
{
    return MGuiManagement::GetController();
}

// Null while there is no controller, so callers check before use.
MCommandInfoManager* MGuiManaged::Registry() const
{
    MGuiController* controller = GetController();
    return controller ? controller->GetRegistry() : nullptr;
}

// Finds the current mode's record or adds an empty one, so that saving has somewhere to write.
// Null only without a profile.
MGuiProfileMode* MGuiManaged::EnsureCurrentMode()
{
    MGuiProfile* profile = GetProfile();
    if (!profile)
        return nullptr;
    const std::wstring name = GetCurrentModeName();
    MGuiProfileMode* mode = profile->FindMode(name);
    if (!mode) {
        mode = new MGuiProfileMode(name);
        profile->AddMode(mode);
    }
    return mode;
}

void MGuiManaged::Init(bool manageMenus, bool manageToolbars, bool manageAccelerators)
{
    // A second call is ignored, even with other flags, until Shutdown has run.
    if (m_initialised)
        return;
    m_manageMenus = manageMenus;
    m_manageToolbars = manageToolbars;
    m_manageAccelerators = manageAccelerators;
    // Shutdown leaves the profile in place, so a later Init finds the old one here and replaces
    // it.
    delete m_profile;
    m_profile = CreateProfile();
    if (m_manageMenus) {
        m_menuBar = std::make_unique<CMenu>();
        m_menuBar->CreateMenu();
    }
    if (m_manageToolbars)
        m_toolbarHost = CreateToolbarHost();
    // Built after the host because it is given the host's pointer, which stays null when toolbars
    // are not managed.
    m_internalRegistrar = std::make_unique<MGuiRegistrarInternal>(m_toolbarHost);
    if (MGuiController* controller = GetController())
        controller->AddRegistrar(m_internalRegistrar.get());
    m_initialised = true;
}

void MGuiManaged::Shutdown(bool deleteToolbarHost)
{
    // Comes first, while the menu bar and the host still exist to be emptied.
    ClearGui();
    // The controller lists the registrar by raw pointer and deletes what is still listed when it
    // ends, so the registrar must be off the list before it is freed here. It also goes before the
    // host whose pointer it was given.
    if (m_internalRegistrar) {
        if (MGuiController* controller = GetController())
            controller->RemoveRegistrar(m_internalRegistrar.get(), m_profile);
        m_internalRegistrar.reset();
    }
    if (m_toolbarHost) {
        if (m_toolbarHost->GetSafeHwnd())
            m_toolbarHost->DestroyWindow();
        // With false the window is gone but the object lives on, and whoever else holds it has to
        // delete it.
        if (deleteToolbarHost)
            delete m_toolbarHost;
        m_toolbarHost = nullptr;
    }
    if (m_menuBar) {
        m_menuBar->DestroyMenu();
        m_menuBar.reset();
    }
    m_initialised = false;
}

// Empties the GUI but keeps the menu bar, the host and the profile's records, so that ApplyMode
// can fill it again.
void MGuiManaged::ClearGui()
{
    for (const auto& popup : m_popups)
        popup->DestroyMenu();
    m_popups.clear();
    if (m_manageMenus && m_menuBar) {
        // Removing an entry moves up those behind it, so the loop runs from the end: three entries
        // go as 2, 1, 0. RemoveMenu only detaches a pop-up; destroying it is the job of the loop
        // over m_popups.
        for (UINT count = m_menuBar->GetMenuItemCount(); count > 0; --count)
            m_menuBar->RemoveMenu(count - 1, MF_BYPOSITION);
    }
    if (m_manageToolbars && m_toolbarHost)
        m_toolbarHost->RemoveAll();
    ResetDynamicIds();
    // Runs even if accelerators are not managed here, and clears the registry that the whole
    // process shares. Without it each rebuild would add the mode's keys on top of the earlier
    // ones.
    if (MCommandInfoManager* registry = Registry())
        registry->ClearAccelerators();
}

// The pop-up belongs to m_popups and the pointer holds until ClearGui. Pop-ups that turn out empty
// and are never attached to a parent are released there too.
CMenu* MGuiManaged::CreatePopupMenu()
{
    auto popup = std::make_unique<CMenu>();
    popup->CreatePopupMenu();
    m_popups.push_back(std::move(popup));
    return m_popups.back().get();
}

void MGuiManaged::AppendPopup(CMenu* parent, CMenu* popup, const std::wstring& caption)
{
    if (!parent || !popup)
        return;
    parent->AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup->GetSafeHmenu()), caption.c_str());
}

void MGuiManaged::AppendMenuCommand(CMenu* menu, const std::wstring& commandName)
{
    MGuiController* controller = GetController();
    MCommandInfoManager* registry = Registry();
    if (!controller || !registry || !menu)
        return;
    // The two special names are handled before the lookup, so they need neither a registry entry
    // nor an availability check in menus.
    if (commandName == kSeparator) {
        // Never two in a row; a leading one stays (FillMenu trims only the end).
        if (menu->GetMenuItemCount() > 0 && LastItemIsSeparator(*menu))
            return;
        menu->AppendMenu(MF_SEPARATOR);
        return;
    }
    if (commandName == kToolbarsMenu) {
        // A frame whose bars are its own shows none of the profile's toolbars: entries for
        // them would show and hide nothing.
        if (m_manageToolbars)
            BuildToolbarsMenu(menu);
        return;
    }
    const MCommandInfo* info = registry->FindCommandByName(commandName);
    // A command that is unknown or unavailable drops out silently. The profile still names it, so
    // it can return at a later rebuild.
    if (!info || !controller->IsCommandAvailable(commandName, 0))
        return;
    const std::wstring caption = MCommandInfoManager::GetCommandCaption(*info, !GetMenuTextOptions().stripFullStops);
    // The entry carries the global id, the number under which the registry and the controller know
    // the command across registrars.
    menu->AppendMenu(MF_STRING, info->globalId, caption.c_str());
}

// Tells a menu worth showing from one that is empty or holds nothing but separators, whose id is
// 0.
bool MGuiManaged::MenuHasCommands(CMenu* menu) const
{
    if (!menu)
        return false;
    const UINT count = menu->GetMenuItemCount();
    for (UINT i = 0; i < count; ++i) {
        const UINT id = menu->GetMenuItemID(int(i));
        // Pop-ups answer -1: a pop-up that was appended has commands of its own.
        if (id != 0)
            return true;
    }
    return false;
}

CMenu* MGuiManaged::BuildToolbarsMenu(CMenu* parent)
{
    MGuiProfile* profile = GetProfile();
    MGuiController* controller = GetController();
    MGuiProfileMode* mode = profile ? profile->FindMode(GetCurrentModeName()) : nullptr;
    CMenu* popup = CreatePopupMenu();
    // The toolbar commands of an earlier build leave the registry and every mode; the
    // registrar stays out of the controller's list, and its new commands still reach it
    // through their records.
    if (controller && m_internalRegistrar)
        controller->RemoveRegistrar(m_internalRegistrar.get(), profile);
    if (mode && m_internalRegistrar && controller) {
        // Counts the listed toolbars, not the records: of three toolbars with the second hidden
        // from this menu, the first gets 1 and the third gets 2.
        uint32_t number = 1;
        for (const auto& toolbar : mode->m_toolbars) {
            if (!toolbar->m_showInToolbarMenu || toolbar->CountAvailableCommands(true) == 0)
                continue;
            const std::wstring display = toolbar->GetCaption();
            // A toolbar captioned "Edit" gets the command "Gui.Toolbars.Edit". One without a
            // caption gets the bare prefix as its command and a stock text as its menu entry.
            const std::wstring command = kToolbarsPrefix + display;
            m_internalRegistrar->RegisterToolbarCommand(number, command);
            const int32_t id = m_internalRegistrar->GetCommandId(command);
            const CString text = display.empty() ? LoadText(kUnnamedToolbarText) : CString(display.c_str());
            if (id > 0)
                popup->AppendMenu(MF_STRING, UINT_PTR(id), text);
            ++number;
        }
    }
    if (MenuHasCommands(popup))
        AppendPopup(parent, popup, LoadText(kToolbarsMenuText).GetString());
    // Returned even when it was left empty and not attached; m_popups owns it either way.
    return popup;
}

void MGuiManaged::AppendToolbarCommand(std::vector<UINT>& ids, const std::wstring& commandName)
{
    MGuiController* controller = GetController();
    MCommandInfoManager* registry = Registry();
    // Unlike in menus, the separator is looked up like any command here, so it must have been
    // registered or toolbars get none.
    const MCommandInfo* info = registry ? registry->FindCommandByName(commandName) : nullptr;
    if (!controller || !info)
        return;
    // Compares with the last id kept, not the last name read: A, separator, unavailable B,
    // separator, C becomes A, separator, C.
    if (commandName == kSeparator && !ids.empty() && ids.back() == info->globalId)
        return;
    if (controller->IsCommandAvailable(commandName, 0))
        ids.push_back(info->globalId);
}

// An id of 0 is a separator, so a list of separators alone counts as empty and gets no bar.
bool MGuiManaged::HasCommands(const std::vector<UINT>& ids) const
{
    return std::any_of(ids.begin(), ids.end(), [](UINT id) { return id != 0; });
}

// Only adds to what is there, so ClearGui has to run first or menus and toolbars would appear
// twice. The steps accept a null mode and do nothing; the dock state needs its own check because
// the record is read right here.
void MGuiManaged::ApplyMode(const std::wstring& modeName, MGuiProfile* profile)
{
    if (!profile)
        return;
    MGuiProfileMode* mode = profile->FindMode(modeName);
    ApplyAccelerators(mode);
    BuildMenus(mode);
    BuildToolbars(mode);
    ApplyToolboxes(mode);
    if (mode)
        ApplyDockState(mode->m_dockState.get());
}

void MGuiManaged::BuildMenus(MGuiProfileMode* mode)
{
    if (!m_manageMenus || !mode)
        return;
    for (const auto& menu : mode->m_menus)
        BuildMenu(menu.get());
}

// A menu record's name, else (the default profiles name none) the caption of the group
// command its id names: without either the entry would be an empty, unreadable title.
std::wstring MGuiManaged::MenuCaption(const MGuiProfileMenu& profileMenu)
{
    return profileMenu.m_name.empty() ? profileMenu.GetCaption() : profileMenu.m_name;
}

void MGuiManaged::BuildMenu(MGuiProfileMenu* profileMenu)
{
    if (!m_menuBar || !profileMenu)
        return;
    CMenu* popup = CreatePopupMenu();
    FillMenu(popup, profileMenu);
    // Judged after filling, since availability decides what is left. A menu without commands gets
    // no title in the bar.
    if (MenuHasCommands(popup))
        AppendPopup(m_menuBar.get(), popup, MenuCaption(*profileMenu));
}

void MGuiManaged::FillMenu(CMenu* menu, MGuiProfileMenu* profileMenu)
{
    if (!menu || !profileMenu)
        return;
    for (const auto& item : profileMenu->GetSubItems()) {
        if (auto* command = dynamic_cast<MGuiProfileMenuItem*>(item.get())) {
            AppendMenuCommand(menu, command->m_command);
        } else if (auto* sub = dynamic_cast<MGuiProfileMenu*>(item.get())) {
            CMenu* popup = CreatePopupMenu();
            // The sub-menu is filled before it is judged, so emptiness travels upwards: a menu
            // whose sub-menus all turn out empty disappears as well.
            FillMenu(popup, sub);
            if (MenuHasCommands(popup))
                AppendPopup(menu, popup, MenuCaption(*sub));
        } else {
            // An entry of no known kind ends the menu where it stands.
            return;
        }
    }
    // Entries left out after a separator can leave it at the end. Removing one is enough, because
    // AppendMenuCommand does not put two in a row.
    if (LastItemIsSeparator(*menu))
        menu->RemoveMenu(menu->GetMenuItemCount() - 1, MF_BYPOSITION);
}

void MGuiManaged::BuildToolbars(MGuiProfileMode* mode)
{
    if (!m_manageToolbars || !mode)
        return;
    for (const auto& toolbar : mode->m_toolbars)
        AddToolbar(toolbar.get());
    // The tab can be selected only once the loop has added it.
    if (!mode->m_activeTabbedToolbar.empty() && m_toolbarHost)
        m_toolbarHost->SelectTab(mode->m_activeTabbedToolbar);
}

void MGuiManaged::AddToolbar(MGuiProfileToolbar* toolbar)
{
    if (!toolbar || !m_toolbarHost)
        return;
    std::unique_ptr<CToolBar> bar = BuildToolBar(toolbar);
    if (!bar)
        return;
    // Taken after the bar was built, so a toolbar without usable commands uses up no id.
    const int32_t id = NextDynamicId();
    const std::wstring display = toolbar->GetCaption();
    if (!display.empty()) {
        // From here the host knows the tab by its caption, which is the key for Separate, ShowTab
        // and SelectTab.
        m_toolbarHost->AddTab(display, *bar, UINT(id), toolbar->m_imageType, toolbar);
        if (toolbar->m_separatedBar != 0)
            m_toolbarHost->Separate(display, toolbar->m_separatedBar);
        // A torn-off bar starts hidden: it shows when its record says so.
        if (!toolbar->m_visible || toolbar->m_separatedBar != 0)
            m_toolbarHost->ShowTab(display, toolbar->m_visible);
    } else {
        // A toolbar without a caption has no key to be a tab, so it becomes the host's fixed bar
        // and the separated and visible settings are not applied.
        m_toolbarHost->SetFixedBar(*bar, UINT(id), toolbar->m_imageType, toolbar);
    }
    // The bar is just a carrier of buttons for the host. It is a child of the main window and
    // would stay there if it were not destroyed.
    bar->DestroyWindow();
}

// The caller owns the bar. Null means there is nothing to show or a window step failed, and
// AddToolbar then skips the toolbar.
std::unique_ptr<CToolBar> MGuiManaged::BuildToolBar(MGuiProfileToolbar* toolbar)
{
    if (!toolbar)
        return nullptr;
    std::vector<UINT> ids;
    for (const std::wstring& command : toolbar->m_commands)
        AppendToolbarCommand(ids, command);
    // Checked before the window is made, so an empty toolbar costs no window.
    if (ids.empty() || !HasCommands(ids))
        return nullptr;
    auto bar = std::make_unique<CToolBar>();
    if (!bar->Create(GetWindow(), WS_CHILD | WS_VISIBLE | CBRS_TOP, kToolbarId))
        return nullptr;
    // Image indexes count the buttons only.
    if (!bar->SetButtons(ids.data(), int(ids.size())))
        return nullptr;
    return bar;
}

void MGuiManaged::ApplyAccelerators(MGuiProfileMode* mode)
{
    if (!m_manageAccelerators || !mode)
        return;
    for (const auto& accelerator : mode->m_accelerators)
        AddAccelerator(accelerator.get());
}

void MGuiManaged::AddAccelerator(MGuiProfileAccelerator* accelerator)
{
    MCommandInfoManager* registry = Registry();
    if (!accelerator || accelerator->m_command.empty() || !registry)
        return;
    MCommandInfo* command = registry->FindCommandByName(accelerator->m_command);
    // A key for a command that no one has registered stays in the profile but has no effect.
    if (!command)
        return;
    registry->AddAccelerator(*command, accelerator->m_key, accelerator->m_shift, accelerator->m_ctrl,
                             accelerator->m_alt, accelerator->m_extended, accelerator->m_virtual);
}

void MGuiManaged::ApplyToolboxes(MGuiProfileMode* mode)
{
    // A mode without tool box records returns before BeginToolboxes, so the tool boxes on screen
    // are left as they are.
    if (!mode || mode->m_toolboxes.empty())
        return;
    BeginToolboxes();
    for (const auto& toolbox : mode->m_toolboxes)
        ApplyToolbox(toolbox.get());
}

// Does nothing if the current mode has no record. The given list is copied, so a dialog may pass
// its working list and then close.
void MGuiManaged::StoreToolbars(const std::vector<std::unique_ptr<MGuiProfileToolbar>>& toolbars)
{
    if (MGuiProfileMode* mode = GetProfile() ? GetProfile()->FindMode(GetCurrentModeName()) : nullptr)
        ReplaceWithCopies(mode->m_toolbars, toolbars);
}

void MGuiManaged::StoreAccelerators(const std::vector<std::unique_ptr<MGuiProfileAccelerator>>& accelerators)
{
    if (MGuiProfileMode* mode = GetProfile() ? GetProfile()->FindMode(GetCurrentModeName()) : nullptr)
        ReplaceWithCopies(mode->m_accelerators, accelerators);
}

void MGuiManaged::StoreMenus(const std::vector<std::unique_ptr<MGuiProfileMenu>>& menus)
{
    if (MGuiProfileMode* mode = GetProfile() ? GetProfile()->FindMode(GetCurrentModeName()) : nullptr)
        ReplaceWithCopies(mode->m_menus, menus);
}

void MGuiManaged::StoreToolboxes()
{
    // The mode is made when missing, as the dock state does: a mode entered without a
    // profile record must not lose its tool boxes.
    MGuiProfileMode* mode = EnsureCurrentMode();
    if (!mode)
        return;
    // Gathered aside and then moved in, so the old records still exist while collecting. The
    // result replaces them and is not merged: a tool box no longer collected is gone from the
    // mode.
    std::vector<std::unique_ptr<MGuiProfileToolbox>> fresh;
    CollectToolboxes(fresh);
    mode->m_toolboxes = std::move(fresh);
}

// Reads the live windows, so it must run before ClearGui empties them.
void MGuiManaged::SaveModeState()
{
    StoreDockState();
    StoreToolboxes();
    if (m_toolbarHost)
        m_toolbarHost->StoreLayout();
}

void MGuiManaged::Rebuild()
{
    if (!m_initialised)
        return;
    CWnd* window = GetWindow();
    const HWND locked = window ? window->GetSafeHwnd() : nullptr;
    // Windows allows one locked window at a time and the call fails if another holds the lock. The
    // result is kept so that the end of this method releases only a lock taken here.
    const bool lockedHere = locked && LockWindowUpdate(locked);
    ClearGui();
    // Goes back to the records for everything, so live changes not saved by SaveModeState
    // beforehand are replaced by the stored state.
    ApplyMode(GetCurrentModeName(), GetProfile());
    if (m_menuBar && locked) {
        window->Invalidate();
        // The menu bar lies outside the client area, which Invalidate does not reach.
        DrawMenuBar(locked);
    }
    if (m_toolbarHost && m_toolbarHost->GetSafeHwnd())
        m_toolbarHost->Invalidate();
    if (lockedHere)
        LockWindowUpdate(nullptr);
}

void MGuiManaged::LoadProfile()
{
    MGuiProfile* profile = GetProfile();
    if (!profile)
        return;
    const Version own = OwnVersion();
    // A separate profile probes the candidates, so the real one is untouched until the choice is
    // made.
    std::unique_ptr<MGuiProfile> scratch(CreateProfile());
    scratch->m_headerOnly = true;
    const std::wstring folder = GetProfileFolder();
    std::wstring sameVersion, bestOlder;
    Version best{0, 0, 0, 0};
    for (const std::wstring& sub : SubFolders(folder)) {
        const std::wstring path = JoinPath(JoinPath(folder, sub), GetProfileFileName());
        if (!scratch->LoadFile(path))
            continue;
        const MSAXProductInfo& product = scratch->GetProductInfo();
        const Version stated{product.m_major, product.m_minor, product.m_fixed, product.m_build};
        if (stated == own)
            sameVersion = path;
        else if (stated < own && stated > best) {
            best = stated;
            bestOlder = path;
        }
    }
    CString versionText;
    versionText.Format(L"%d.%d.%d.%.2d", best[0], best[1], best[2], best[3]);
    // Asks about the state the probing loop left in the scratch profile, so it has to come before
    // the reset.
    if (!IsProfileUsable(*scratch)) {
        AfxMessageBox(LoadText(kProfileUnusableText), MB_OK);
        profile->ResetToDefaults(true, false, nullptr);
        return;
    }
    scratch.reset();
    // If OffersOlderProfile says yes, the matching file is loaded directly only when no older one
    // was found; otherwise the question below decides.
    if (!sameVersion.empty() && (!OffersOlderProfile() || bestOlder.empty())) {
        profile->LoadFile(sameVersion);
        return;
    }
    if (!bestOlder.empty()) {
        CString question;
        question.Format(LoadText(kOlderProfileQuestion), versionText.GetString());
        if (AfxMessageBox(question, MB_YESNO) == IDYES) {
            profile->LoadFile(bestOlder);
            // Works on top of the file just loaded, so the two calls cannot change places. The
            // flags are the reverse of those used where no file is taken over.
            profile->ResetToDefaults(false, true, nullptr);
        } else {
            profile->ResetToDefaults(true, false, nullptr);
        }
        return;
    }
    profile->ResetToDefaults(true, false, nullptr);
}

void MGuiManaged::CustomizeAll()
{
    CustomizeOptions options;
    GetCustomizeOptions(options);
    CDlgCustomizeAll dialog(GetWindow());
    dialog.SetShowApply(options.showApply);
    dialog.SetSingleExpand(options.singleExpandTree);
    if (!options.hideGeneralPage)
        dialog.AddPage(LoadText(kGeneralPageText).GetString(), new CDlgCustomizeGeneralPage(this));
    auto* toolbars = new CDlgCustomizeToolbarsPage(Registry(), this);
    toolbars->LoadWorkingList();
    // The title is the Toolbars menu's text, whose mnemonic means nothing in the page tree.
    CString toolbarsTitle = LoadText(kToolbarsMenuText);
    toolbarsTitle.Remove(L'&');
    dialog.AddPage(toolbarsTitle.GetString(), toolbars);
    auto* keys = new CDlgCustomizeAcceleratorsPage(Registry(), this);
    keys->LoadWorkingList();
    dialog.AddPage(LoadText(kKeyboardPageText).GetString(), keys);
    // Added after the built-in pages. A page without a parent path passes null rather than an
    // empty string.
    for (const CustomizeExtraPage& extra : options.extraPages)
        dialog.AddPage(extra.title.c_str(), extra.page, extra.parentPath.empty() ? nullptr : extra.parentPath.c_str());
    dialog.SetStartPage(options.startPage.c_str());
    // Nothing is stored or rebuilt here after the dialog closes, unlike in the single dialogs
    // below.
    dialog.DoModal();
}

void MGuiManaged::CustomizeToolbars()
{
    CDlgCustomizeToolbars dialog(Registry(), this, CDlgCustomizeToolbars::IDD, GetWindow());
    dialog.LoadWorkingList();
    if (dialog.DoModal() == IDOK)
        StoreToolbarsAndRebuild(*this, dialog.GetWorkingList());
}

void MGuiManaged::CustomizeAccelerators()
{
    CDlgCustomizeAccelerators dialog(Registry(), this, CDlgCustomizeAccelerators::IDD, GetWindow());
    dialog.LoadWorkingList();
    if (dialog.DoModal() != IDOK)
        return;
    StoreAccelerators(dialog.GetWorkingList());
    // Saves docking and tool boxes before the rebuild, which would otherwise restore their last
    // stored state and undo what the user has moved since.
    SaveModeState();
    Rebuild();
}

void MGuiManaged::CustomizeMenus()
{
    CDlgCustomizeMenus dialog(Registry(), this, GetWindow());
    dialog.LoadWorkingList();
    if (dialog.DoModal() != IDOK)
        return;
    StoreMenus(dialog.GetWorkingList());
    SaveModeState();
    Rebuild();
}

// The live state is deliberately not saved first: that would write the old layout into the fresh
// defaults.
void MGuiManaged::ResetProfile()
{
    if (MGuiProfile* profile = GetProfile())
        profile->ResetToDefaults(true, false, nullptr);
    Rebuild();
}

// ---------------------------------------------------------------- the mode stack

const std::vector<std::wstring>& GetModeStack()
{
    return g_modeStack;
}

std::wstring GetCurrentMode()
{
    return g_modeStack.empty() ? std::wstring() : g_modeStack.back();
}

// Changes the stack but not the screen; a caller that wants the new mode shown has to rebuild.
void SwitchMode(MGuiManaged* gui, const std::wstring& modeName)
{
    // The mode being left is saved while it is still on top, because the store methods find their
    // record by the current mode's name. Its record is added first if missing.
    if (!g_modeStack.empty() && gui) {
        if (MGuiProfile* profile = gui->GetProfile()) {
            const std::wstring current = g_modeStack.back();
            if (!profile->FindMode(current))
                profile->AddMode(new MGuiProfileMode(current));
            gui->SaveModeState();
        }
    }
    if (modeName.empty()) {
        g_modeStack.clear();
        return;
    }
    // From A, B, C a switch to B leaves A, B, while a switch to D gives A, B, C, D. Switching to
    // C, already on top, changes nothing.
    const auto found = std::find(g_modeStack.begin(), g_modeStack.end(), modeName);
    if (found == g_modeStack.end())
        g_modeStack.push_back(modeName);
    else
        g_modeStack.erase(found + 1, g_modeStack.end());
}

ModeScope::ModeScope(MGuiManaged* gui, const std::wstring& modeName)
{
    // With an empty name m_gui is not set and the destructor does nothing, though SwitchMode still
    // saves and clears the stack.
    if (!modeName.empty())
        m_gui = gui;
    SwitchMode(gui, modeName);
}

// Does not go back to the earlier mode: the end of the scope is the moment to show the new one,
// after the code inside has done its work. The GUI object must outlive the scope.
ModeScope::~ModeScope()
{
    if (!m_gui)
        return;
    if (MGuiProfile* profile = m_gui->GetProfile()) {
        // Read now rather than remembered, since a switch inside the scope may have changed the
        // mode. The record is added so that the rebuild finds one.
        const std::wstring current = GetCurrentMode();
        if (!profile->FindMode(current))
            profile->AddMode(new MGuiProfileMode(current));
    }
    if (m_rebuild)
        m_gui->Rebuild();
    m_gui = nullptr;
}
