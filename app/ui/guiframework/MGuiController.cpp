/*
 * Stands between the main window and the registrars: messages arrive with global command ids, are
 * looked up in the registry and go on to the owning registrar under its local id. Init has to
 * supply the main window and registrars have to be added before Build registers their commands and
 * loads the menu images. Prompts and tooltips follow the same lookup and are loaded as string
 * resources by local id. The controller owns the registry, the menu enhancer and the registrars in
 * its list.
 */
#include "ui/guiframework/MGuiController.h"

#include <algorithm>
#include <cwctype>

#include "guicontrols/menus/MMenuEnhancer.h"
#include "guicontrols/skin/CSkinner.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Window.h"
#include "ui/guiframework/CommandListExport.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "ui/guiframework/MMenuEnhancerCIM.h"

namespace {

// Notification codes are negative numbers in an unsigned field.
constexpr int32_t kNeedTextAnsi = -520;
constexpr int32_t kNeedTextWide = -530;
// The size of the text buffer inside the tooltip structures, terminator included.
constexpr size_t kTooltipUnits = 80;

// A command's string holds the status prompt before the line feed and the tooltip after it: "Opens
// a file\nOpen" gives "Opens a file".
std::wstring BeforeLineFeed(const std::wstring& text)
{
    const size_t at = text.find(L'\n');
    return at == std::wstring::npos ? text : text.substr(0, at);
}

// On failure the caller's text stays as it was.
bool LoadCommandString(uint32_t localId, std::wstring& text)
{
    CString loaded;
    if (!loaded.LoadString(localId))
        return false;
    text = loaded.GetString();
    return true;
}

} // namespace

// The enhancer gets a plain pointer to the registry, so the registry has to be made first and
// outlive it.
MGuiController::MGuiController()
    : m_registry(std::make_unique<MCommandInfoManager>()),
      m_menuEnhancer(std::make_unique<MMenuEnhancerCIM>(m_registry.get()))
{
}

// The list is emptied before the registrars are deleted, so a destructor that calls
// RemoveRegistrar does not change the vector being walked. The registry goes last, since
// registrars and the menu enhancer may still use it until then.
MGuiController::~MGuiController()
{
    std::vector<MGuiRegistrar*> registrars;
    registrars.swap(m_registrars);
    for (MGuiRegistrar* registrar : registrars)
        delete registrar;
    m_menuEnhancer.reset();
    m_registry.reset();
}

// A command without a registrar is available once it is registered. Otherwise one registrar that
// agrees is enough, and all in the list are asked by name, not just the one that registered it.
bool MGuiController::IsCommandAvailable(const std::wstring& name, int kind) const
{
    const MCommandInfo* info = m_registry ? m_registry->FindCommandByName(name) : nullptr;
    if (!info || info->localId == -1)
        return false;
    if (!info->registrar)
        return true;
    for (const MGuiRegistrar* registrar : m_registrars)
        if (registrar->IsCommandAvailable(name, kind))
            return true;
    return false;
}

bool MGuiController::ExportCommands(const std::wstring& folder) const
{
    return m_registry && ExportCommandList(*m_registry, folder);
}

// Without a window the call changes nothing, and earlier values stay in force. The pointers are
// kept but not owned.
void MGuiController::Init(CWnd* mainWindow, void* childWindowSource, void* notificationSink)
{
    if (!mainWindow)
        return;
    m_mainWindow = mainWindow;
    m_childWindowSource = childWindowSource;
    m_notificationSink = notificationSink;
}

void MGuiController::ResetMainWindow(CWnd* mainWindow)
{
    // A later window given to Init stays.
    if (!mainWindow || mainWindow != m_mainWindow)
        return;
    m_mainWindow = nullptr;
    m_childWindowSource = nullptr;
    m_notificationSink = nullptr;
}

// On success the controller takes over the registrar and deletes it in its destructor; on false,
// for null or one already listed, nothing changes.
bool MGuiController::AddRegistrar(MGuiRegistrar* registrar)
{
    if (!registrar || std::find(m_registrars.begin(), m_registrars.end(), registrar) != m_registrars.end())
        return false;
    m_registrars.push_back(registrar);
    return true;
}

// Takes the registrar out without deleting it, so the caller has to do that. The profile is
// handled first, while the registry still holds the registrar's records. True also comes back for
// a registrar that was not in the list.
bool MGuiController::RemoveRegistrar(MGuiRegistrar* registrar, MGuiProfile* profile)
{
    if (!registrar)
        return false;
    if (profile)
        profile->RemoveRegistrarCommands(registrar);
    if (m_registry)
        m_registry->RemoveCommandsOf(registrar);
    m_registrars.erase(std::remove(m_registrars.begin(), m_registrars.end(), registrar), m_registrars.end());
    return true;
}

void MGuiController::FillProfile(MGuiProfile& profile)
{
    // A copy: a registrar may add or remove registrars while it fills.
    const std::vector<MGuiRegistrar*> registrars = m_registrars;
    for (MGuiRegistrar* registrar : registrars)
        registrar->FillProfile(profile);
}

int32_t MGuiController::GetCommandId(const std::wstring& name) const
{
    const MCommandInfo* info = m_registry ? m_registry->FindCommandByName(name) : nullptr;
    return info ? int32_t(info->globalId) : -1;
}

// For a registrar's command with global id 10005 and local id 120 this gives 120 and the
// registrar's name. Any id that cannot be translated comes back unchanged with an empty name,
// which is how a caller tells the cases apart.
int32_t MGuiController::ToLocalCommand(int32_t id, std::wstring& registrarName) const
{
    registrarName.clear();
    const MCommandInfo* info = m_registry && id >= 0 ? m_registry->FindCommand(uint32_t(id)) : nullptr;
    if (!info || !info->registrar || info->localId == -1)
        return id;
    registrarName = info->registrar->GetName();
    return info->localId;
}

int32_t MGuiController::GetLocalCommandId(const std::wstring& name) const
{
    const MCommandInfo* info = m_registry ? m_registry->FindCommandByName(name) : nullptr;
    return info ? info->localId : -1;
}

std::wstring MGuiController::GetCommandCaption(const std::wstring& name) const
{
    const MCommandInfo* info = m_registry ? m_registry->FindCommandByName(name) : nullptr;
    return info ? MCommandInfoManager::GetCommandCaption(*info, true) : std::wstring();
}

// Does nothing until Init has given a main window. The images are loaded last, when the registrars
// have registered their commands.
void MGuiController::Build()
{
    if (!m_menuEnhancer || !m_registry || !m_mainWindow)
        return;
    RegisterSeparator();
    // Walks a copy, so a registrar that changes the list while registering does not disturb the
    // loop.
    const std::vector<MGuiRegistrar*> registrars = m_registrars;
    for (MGuiRegistrar* registrar : registrars)
        registrar->RegisterAll();
    if (auto* painter = dynamic_cast<MMenuEnhancerCIM*>(m_menuEnhancer.get()))
        painter->LoadImages(m_registry.get());
}

void MGuiController::RefreshSkin()
{
    CSkinner::OnSysColorChange();
}

// The window's system menu holds no commands of the registry and is left alone.
void MGuiController::OnInitMenuPopup(CMenu* menu, UINT index, BOOL systemMenu)
{
    if (!systemMenu && m_menuEnhancer)
        m_menuEnhancer->OnInitMenuPopup(menu, index, systemMenu);
}

LRESULT MGuiController::OnMenuChar(UINT character, UINT flags, CMenu* menu)
{
    return m_menuEnhancer ? m_menuEnhancer->OnMenuChar(character, flags, menu) : 0;
}

// The control id is not used; false tells the caller that the item was not measured here.
bool MGuiController::OnMeasureItem(int, MEASUREITEMSTRUCT* measure)
{
    return m_menuEnhancer && measure && m_menuEnhancer->OnMeasureItem(measure);
}

bool MGuiController::OnDrawItem(int, DRAWITEMSTRUCT* draw)
{
    return m_menuEnhancer && draw && m_menuEnhancer->OnDrawItem(draw);
}

// What a command's string can say: nothing for an unknown id or one without a local id, the
// caller's text for the separator (no registrar), else the local id.
MGuiController::TextSource MGuiController::_TextSource(uint32_t id, uint32_t& localId) const
{
    // The local id is written just for the string case; for the other two results the caller's
    // variable keeps its value.
    const MCommandInfo* info = m_registry ? m_registry->FindCommand(id) : nullptr;
    if (!info || (info->registrar && info->localId == -1))
        return TextSource::none;
    if (!info->registrar)
        return TextSource::kept;
    localId = uint32_t(info->localId);
    return TextSource::string;
}

// True means that the command is known, not that a prompt was found: if its string cannot be
// loaded, the text stays as given.
bool MGuiController::GetStatusPrompt(uint32_t id, std::wstring& text) const
{
    uint32_t localId = 0;
    const TextSource source = _TextSource(id, localId);
    std::wstring loaded;
    if (source == TextSource::string && LoadCommandString(localId, loaded))
        text = BeforeLineFeed(loaded);
    return source != TextSource::none;
}

// Stricter than GetStatusPrompt: a registrar's command whose tooltip cannot be loaded gives false,
// which lets GetTooltipText turn to the given text.
bool MGuiController::GetTooltip(uint32_t id, std::wstring& text) const
{
    uint32_t localId = 0;
    const TextSource source = _TextSource(id, localId);
    return source == TextSource::kept || (source == TextSource::string && GetCommandToolTip(localId, text));
}

bool MGuiController::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    const MCommandInfo* info = m_registry ? m_registry->FindCommand(id) : nullptr;
    if (!info)
        return false;
    // Local id 0 is settled before the test for a missing registrar, so the separator returns
    // false here, while a registrar's own command 0 is routed.
    if (info->localId == 0)
        return info->registrar && info->registrar->RouteCommand(0, code, extra, handlerInfo);
    // Other commands without a registrar count as handled, and nothing is run.
    if (!info->registrar)
        return true;
    if (info->localId == -1)
        return false;
    return info->registrar->RouteCommand(uint32_t(info->localId), code, extra, handlerInfo);
}

// Finds the registrar through the item id that follows the notification header, so it is meant for
// toolbar notifications; other structures have different data at that place.
bool MGuiController::RouteMessage(int code, NMHDR* notification, LRESULT* result, RECT* rect)
{
    if (result)
        *result = 0;
    if (!notification)
        return false;
    auto* toolbar = reinterpret_cast<NMTOOLBARW*>(notification);
    const MCommandInfo* info =
        m_registry && toolbar->iItem >= 0 ? m_registry->FindCommand(uint32_t(toolbar->iItem)) : nullptr;
    if (!info)
        return false;
    if (!info->registrar)
        return true;
    if (info->localId == -1)
        return false;
    // The registrar knows just its local ids, so the id is replaced in the sender's structure. It
    // is not put back afterwards, and a caller that needs the global id has to save it first.
    toolbar->iItem = info->localId;
    return info->registrar->RouteMessage(code, notification, result, rect);
}

// Keys typed into an edit control are left to it, so that editing keys such as Ctrl+C are not
// taken by an accelerator.
bool MGuiController::PreTranslateMessage(CWnd* window, MSG* message)
{
    if (!message)
        return false;
    // Room for five characters and the terminator, one more than "edit" needs: a class named
    // "EditBox" is cut to "EditB" and does not pass for an edit control.
    wchar_t name[6] = {};
    GetClassNameW(message->hwnd, name, 6);
    std::wstring lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    if (lower == L"edit")
        return false;
    // Accelerators start from key presses. WM_SYSKEYDOWN is needed for combinations with Alt.
    if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)
        return false;
    return TranslateAccelerator(window, message);
}

bool MGuiController::IsCommandTooltipRequest(const NMHDR* notification) const
{
    if (!notification)
        return false;
    const int32_t code = int32_t(notification->code);
    // With TTF_IDISHWND the id field holds a window handle, which must not be looked up as a
    // command id. Both structures have to be told apart, as their flags lie at different offsets.
    if (code == kNeedTextAnsi)
        return !(reinterpret_cast<const NMTTDISPINFOA*>(notification)->uFlags & TTF_IDISHWND);
    if (code == kNeedTextWide)
        return !(reinterpret_cast<const NMTTDISPINFOW*>(notification)->uFlags & TTF_IDISHWND);
    return true;
}

bool MGuiController::GetTooltipText(const NMHDR* notification, bool useGivenText, std::wstring& text) const
{
    if (!notification)
        return false;
    const uint32_t id = uint32_t(notification->idFrom);
    // Id 0 is answered with an empty text, which counts as a result and stops the caller from
    // looking further.
    if (id == 0) {
        text.clear();
        return true;
    }
    // A separate string keeps the given text intact for the fallback below when the lookup fails.
    std::wstring tip;
    if (GetTooltip(id, tip)) {
        text = tip;
        return true;
    }
    if (!useGivenText)
        return false;
    // Takes the part after the first line feed, so "Opens a file\nOpen" gives "Open"; a text
    // without a line feed is used whole.
    const size_t at = text.find(L'\n');
    if (at != std::wstring::npos)
        text = text.substr(at + 1);
    return true;
}

// Writes into the fixed buffer of the structure, cutting the text to 79 units plus terminator.
// Codes other than the ANSI request are treated as the wide structure, so the caller has to pass a
// tooltip text request.
void MGuiController::SetTooltipText(NMHDR* notification, const std::wstring& text) const
{
    if (!notification)
        return;
    if (int32_t(notification->code) == kNeedTextAnsi) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(notification);
        std::string ansi = hvn::win::WideToAnsi(text);
        // Whole characters only: Windows-1252 has one byte for each.
        if (ansi.size() >= kTooltipUnits)
            ansi.resize(kTooltipUnits - 1);
        std::copy(ansi.begin(), ansi.end(), info->szText);
        info->szText[ansi.size()] = '\0';
        return;
    }
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(notification);
    const size_t n = std::min(text.size(), kTooltipUnits - 1);
    std::copy(text.begin(), text.begin() + std::ptrdiff_t(n), info->szText);
    info->szText[n] = L'\0';
}

void MGuiController::RegisterSeparator()
{
    // Makes a repeated Build harmless: the separator is registered once, under local and global id
    // 0.
    if (!m_registry || m_registry->FindCommandId(0, nullptr) != -1)
        return;
    if (MCommandInfo* info = m_registry->RegisterCommand(nullptr, 0)) {
        info->name = L"Gui.Separator";
        info->unavailable = 0;
        info->hidden = 1;
        info->dropDown = 0;
    }
}

// A translated key reaches the target window as a command message with the global id, which
// OnCmdMsg can resolve. The given window comes first, and the main window stands in when it is
// null or has no handle.
bool MGuiController::TranslateAccelerator(CWnd* window, MSG* message)
{
    if (!m_registry || !message)
        return false;
    HACCEL table = m_registry->GetAcceleratorTable();
    if (!table)
        return false;
    HWND target = window ? window->GetSafeHwnd() : nullptr;
    if (!target && m_mainWindow)
        target = m_mainWindow->GetSafeHwnd();
    return target && TranslateAcceleratorW(target, table, message) != 0;
}

// Local ids may repeat between registrars; the one added earliest wins. Commands without a
// registrar are not searched.
int32_t MGuiController::FindGlobalId(int32_t localId) const
{
    if (!m_registry)
        return -1;
    for (const MGuiRegistrar* registrar : m_registrars) {
        const int32_t id = m_registry->FindCommandId(localId, registrar);
        if (id != -1)
            return id;
    }
    return -1;
}
