/*
 * Keeps the process's one GUI controller and lets registrars feed their commands, toolbar images,
 * menu texts and accelerators into that controller's registry. A registration goes into the
 * registrar's own name and id tables first and then into the registry, while toolbars, menus and
 * accelerator tables are loaded as temporary resources, handed to the registry and destroyed
 * again. In the other direction, commands and drop-down notifications arrive under a registrar's
 * local ids and go on to its command target or its virtual hooks. Without a controller, lookups
 * answer -1 or null and the registry steps are skipped.
 */
#include "ui/guiframework/MGuiRegistrar.h"

#include "platform/mfc/CMenu.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/modules/Resource.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"

namespace {

MGuiController* g_controller = nullptr;

// Made with the program's static objects, so the controller exists before any window.
MGuiManagement g_management;

// Fetched anew at each use rather than cached, because ReplaceController can swap the controller
// between two calls.
MCommandInfoManager* Registry()
{
    return g_controller ? g_controller->GetRegistry() : nullptr;
}

// The name with its first "TOOLBAR" replaced; empty for numbered resources or names
// without it.
std::wstring StripName(LPCWSTR resourceName, const wchar_t* replacement)
{
    // A numbered resource is an integer stored in the pointer, so reading it as text would access
    // an invalid address.
    if (!resourceName || IS_INTRESOURCE(resourceName))
        return std::wstring();
    std::wstring name(resourceName);
    const size_t at = name.find(L"TOOLBAR");
    if (at == std::wstring::npos)
        return std::wstring();
    // The 7 is the length of "TOOLBAR": with "TOOLBAR_LARGE", "TOOLBAR::MAIN_TOOLS" becomes
    // "TOOLBAR_LARGE::MAIN_TOOLS".
    return name.replace(at, 7, replacement);
}

} // namespace

MGuiManagement::MGuiManagement()
{
    if (!g_controller)
        g_controller = new MGuiController;
}

MGuiManagement::~MGuiManagement()
{
    // Deletes whichever controller is in place now, which after ReplaceController need not be the
    // one the constructor made.
    delete g_controller;
    g_controller = nullptr;
}

MGuiController* MGuiManagement::GetController()
{
    return g_controller;
}

MGuiController* MGuiManagement::ReplaceController(MGuiController* controller)
{
    MGuiController* previous = g_controller;
    g_controller = controller;
    return previous;
}

MGuiRegistrar::MGuiRegistrar(CCmdTarget* target) : m_target(target) {}

MGuiRegistrar::~MGuiRegistrar() = default;

int32_t MGuiRegistrar::GetCommandId(const std::wstring& name) const
{
    return g_controller ? g_controller->GetCommandId(name) : -1;
}

int32_t MGuiRegistrar::GetLocalCommandId(const std::wstring& name) const
{
    return g_controller ? g_controller->GetLocalCommandId(name) : -1;
}

std::wstring MGuiRegistrar::GetCommandName(uint32_t localId) const
{
    auto it = m_ids.find(localId);
    return it == m_ids.end() ? std::wstring() : it->second;
}

bool MGuiRegistrar::IsCommandAvailable(const std::wstring& name, int kind) const
{
    const MCommandInfoManager* registry = Registry();
    const MCommandInfo* info = registry ? registry->FindCommandByName(name) : nullptr;
    if (!info)
        return false;
    // The registry knows the commands of all registrars; the own name table narrows the answer to
    // this one. CheckCommand is asked last, so an override sees only registered, available names.
    if (m_names.count(name) && !info->unavailable)
        return CheckCommand(name, kind);
    return false;
}

void MGuiRegistrar::RegisterAll()
{
    RegisterCommands();
    RegisterToolbars();
    RegisterMenus();
    RegisterExtra1();
    RegisterExtra2();
}

bool MGuiRegistrar::RouteCommand(uint32_t localId, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // A null target leaves the command unhandled.
    return m_target && m_target->OnCmdMsg(localId, code, extra, handlerInfo) == 1;
}

bool MGuiRegistrar::RouteMessage(int, NMHDR* record, LRESULT* result, void* extra)
{
    // Set before the record is checked, so the caller gets a defined result even when false is
    // returned.
    if (result)
        *result = 0;
    if (!record)
        return false;
    // The cast holds only for toolbar notifications, whose structure begins with the NMHDR; the
    // code is not checked here, so callers must pass no other kind.
    const auto* toolbar = reinterpret_cast<const NMTOOLBARW*>(record);
    const RECT r = extra ? *static_cast<const RECT*>(extra) : RECT{0, 0, 0, 0};
    return ShowDropDown(uint32_t(toolbar->iItem), r.left, r.top, r.right, r.bottom);
}

bool MGuiRegistrar::ShowDropDown(uint32_t, int, int, int, int)
{
    return true;
}

bool MGuiRegistrar::CheckCommand(const std::wstring&, int) const
{
    return true;
}

void MGuiRegistrar::RegisterCommand(uint32_t localId, const std::wstring& name, bool unavailable, bool dropDown,
                                    bool hidden)
{
    // The local tables are filled even when there is no registry, so GetCommandName works without
    // a controller. If one id is registered as "A" and then "B", it answers "B", while both names
    // stay in the name table.
    m_names[name] = localId;
    m_ids[localId] = name;
    MCommandInfoManager* registry = Registry();
    MCommandInfo* info = registry ? registry->RegisterCommand(this, int32_t(localId), name) : nullptr;
    if (!info)
        return;
    info->name = name;
    info->unavailable = unavailable ? 1 : 0;
    info->dropDown = dropDown ? 1 : 0;
    info->hidden = hidden ? 1 : 0;
}

void MGuiRegistrar::RegisterToolbar(HINSTANCE module, LPCWSTR resourceName)
{
    // The main window is needed as parent of the temporary toolbar, so toolbars registered before
    // it exists add no images.
    MCommandInfoManager* registry = Registry();
    CWnd* main = g_controller ? g_controller->GetMainWindow() : nullptr;
    if (!registry || !main || !resourceName)
        return;
    CToolBar toolbar;
    if (!toolbar.CreateEx(main, TBSTYLE_FLAT,
                          WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                              CBRS_SIZE_DYNAMIC,
                          0xE800))
        return;
    {
        // The bar is read from the module given, whatever the resource handle is.
        const HINSTANCE previous = AfxGetResourceHandle();
        if (module)
            AfxSetResourceHandle(module);
        toolbar.LoadToolBar(resourceName);
        AfxSetResourceHandle(previous);
    }
    if (const HIMAGELIST own = reinterpret_cast<HIMAGELIST>(toolbar.SendMessage(TB_GETIMAGELIST)))
        ImageList_SetBkColor(own, RGB(255, 0, 255));
    // Every kind takes as many cells as the toolbar's bitmap, so that one index fits them all.
    const long cells = registry->AddToolbarImages(module, toolbar, this, resourceName);
    // Numbered resources and names without "TOOLBAR" give an empty string here and below, and then
    // contribute only the toolbar's own images.
    const std::wstring large = StripName(resourceName, L"TOOLBAR_LARGE");
    if (!large.empty())
        registry->AddImages(L"large_png", module, large.c_str(), 24, cells);
    const std::wstring small = StripName(resourceName, L"TOOLBAR_SMALL");
    if (!small.empty())
        registry->AddImages(L"normal_png", module, small.c_str(), 16, cells);
    toolbar.DestroyWindow();
}

void MGuiRegistrar::RegisterMenu(UINT menuId)
{
    MCommandInfoManager* registry = Registry();
    if (!registry)
        return;
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return;
    // The menu lives only for this call; the captions have to be read before it is destroyed.
    registry->ImportMenuCaptions(menu.GetSafeHmenu(), this);
    menu.DestroyMenu();
}

void MGuiRegistrar::RegisterDropDownCommand(uint32_t localId, const std::wstring& name, bool unavailable)
{
    RegisterCommand(localId, name, unavailable, true, true);
}

void MGuiRegistrar::RegisterAcceleratorTable(HINSTANCE module, UINT tableId)
{
    MCommandInfoManager* registry = Registry();
    if (!registry)
        return;
    HACCEL table = LoadAcceleratorsW(module, MAKEINTRESOURCEW(tableId));
    if (!table)
        return;
    // The handle is valid only until the import returns, as the table is destroyed right after.
    registry->ImportAccelerators(table, this);
    DestroyAcceleratorTable(table);
}

MGuiRegistrarInternal::MGuiRegistrarInternal(IGuiToolbarHost* host) : MGuiRegistrar(nullptr), m_host(host) {}

bool MGuiRegistrarInternal::RouteCommand(uint32_t localId, int code, void* extra, AFX_CMDHANDLERINFO*)
{
    // The prefix has 4 + 8 + 1 = 13 characters, so "Gui.Toolbars.Main" yields "Main"; a name of 13
    // characters or fewer, or an unknown id, yields an empty toolbar name.
    const std::wstring command = GetCommandName(localId);
    // "Gui.Toolbars" and the dot.
    const std::wstring toolbar = command.size() > 13 ? command.substr(13) : std::wstring();
    // A command toggles the toolbar's present state. It counts as handled even without a host.
    if (code == 0) {
        if (m_host)
            m_host->ShowToolbar(toolbar, !m_host->IsToolbarVisible(toolbar));
        return true;
    }
    if (code == -1) {
        if (auto* ui = static_cast<CCmdUI*>(extra)) {
            ui->Enable(TRUE);
            // The check mark follows the host's current visibility, so no state is kept here that
            // could drift from it.
            ui->SetCheck(m_host && m_host->IsToolbarVisible(toolbar) ? 1 : 0);
        }
        return true;
    }
    return false;
}

void MGuiRegistrarInternal::RegisterToolbarCommand(uint32_t localId, const std::wstring& name)
{
    RegisterCommand(localId, name, false, false, true);
}

bool GetCommandToolTip(uint32_t localId, std::wstring& text)
{
    CString loaded;
    if (!loaded.LoadString(localId))
        return false;
    const std::wstring whole(loaded.GetString());
    const size_t at = whole.find(L'\n');
    if (at == std::wstring::npos)
        return false;
    // "Open a file\nOpen" gives "Open"; a string ending in the line feed gives an empty text and
    // still true.
    text = whole.substr(at + 1);
    return true;
}
