#include "shell/external/DevHotkeysHandler.h"

#include <string>

#include "base/logging/MLogManager.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/Format.h"
#include "platform/win/window/Input.h"
#include "shell/ApplicationUtilities.h"
#include "ui/mainframe/MainFrame.h"

#include <log4cxx/logger.h>

namespace Corvan {

namespace {

const HotKeyDefinition kHotkeys[] = {
    {&ToggleUserUnits, L"Change user units", 3, 0x31},
};

DevHotkeysHandler* g_instance = nullptr;

// WM_HOTKEY of the frame: the pressed key's identifier is in WPARAM. Taken whether or not a
// handler knows it.
bool DispatchHotKey(WPARAM id)
{
    if (DevHotkeysHandler* handler = DevHotkeysHandler::GetInstance())
        handler->OnHotKey(id);
    return true;
}

} // namespace

const HotKeyDefinition* GetDevHotkeys(size_t& count)
{
    count = sizeof(kHotkeys) / sizeof(kHotkeys[0]);
    return kHotkeys;
}

void ToggleUserUnits()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (preferences) {
        preferences->SetValue(L"Import/Auto_Unit_Conversion", L"link_to_machine_setup", false);
        const std::wstring name =
            preferences->Get<std::wstring>(L"General/Other", L"application_units", std::wstring());
        const int32_t unit = UnitFromDisplayName(CString(name.c_str()));
        const int32_t next = unit == UnitInches ? UnitMillimetres : UnitInches;
        preferences->SetValue(L"General/Other", L"application_units", std::wstring(GetUnitDisplayName(next).GetString()));
    }
    UpdateUserUnitFromActiveDataSet();
}

bool RegisterHotKeyMessageHandler(CMainFrame* frame)
{
    MFCA::SetMessageHandler<MFCA::Param::WParam>(frame->_GetDefaultWndMessageDispatcher(), WM_HOTKEY, &DispatchHotKey);
    return true;
}

DevHotkeysHandler::DevHotkeysHandler(CMainFrame* frame) : m_previous(g_instance)
{
    g_instance = this;
    if (!frame)
        return;
    if (RegisterHotKeyMessageHandler(frame))
        _RegisterHotKeys(frame);
}

void DevHotkeysHandler::_RegisterHotKeys(CMainFrame* frame)
{
    m_window = frame->GetSafeHwnd();
    size_t count = 0;
    const HotKeyDefinition* table = GetDevHotkeys(count);
    for (size_t i = 0; i < count; ++i) {
        const std::wstring atomName = hvn::win::FormatW(L"DevHotKey%d", int(i));
        const ATOM atom = GlobalAddAtomW(atomName.c_str());
        if (atom == 0)
            continue;
        if (RegisterHotKey(m_window, atom, table[i].modifiers, table[i].key)) {
            m_actions[uint16_t(atom)] = table[i].action;
            continue;
        }
        GlobalDeleteAtom(atom);
        const auto logger = MLogManager::GetLogger();
        if (logger && logger->isInfoEnabled())
            logger->forcedLog(log4cxx::Level::getInfo(),
                              L"Failed to register a required hotkey for " + table[i].name,
                              log4cxx::spi::LocationInfo("DevHotkeysHandler", "DevHotkeysHandler", "Register", 0));
    }
}

DevHotkeysHandler::~DevHotkeysHandler()
{
    // Global atoms outlive the program unless given back.
    for (const auto& entry : m_actions) {
        UnregisterHotKey(m_window, entry.first);
        GlobalDeleteAtom(ATOM(entry.first));
    }
    m_actions.clear();
    if (g_instance == this)
        g_instance = m_previous;
}

bool DevHotkeysHandler::OnHotKey(WPARAM wParam)
{
    const auto it = m_actions.find(uint16_t(wParam & 0xFFFF));
    if (it == m_actions.end())
        return false;
    it->second();
    return true;
}

DevHotkeysHandler* DevHotkeysHandler::GetInstance()
{
    return g_instance;
}

} // namespace Corvan
