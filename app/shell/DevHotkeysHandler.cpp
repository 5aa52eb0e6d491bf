#include "shell/external/DevHotkeysHandler.h"

#include <string>

#include "base/logging/MLogManager.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/Format.h"
#include "platform/win/window/Input.h"
#include "shell/ApplicationUtilities.h"

#include <log4cxx/logger.h>

namespace Corvan {

namespace {

const DevHotkey kHotkeys[] = {
    {L"Change user units", 3, 0x31, &ToggleUserUnits},
};

DevHotkeysHandler* g_instance = nullptr;

} // namespace

const DevHotkey* GetDevHotkeys(size_t& count)
{
    count = sizeof(kHotkeys) / sizeof(kHotkeys[0]);
    return kHotkeys;
}

void ToggleUserUnits(WPARAM)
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

DevHotkeysHandler::DevHotkeysHandler(HWND mainWindow) : m_window(mainWindow), m_previous(g_instance)
{
    g_instance = this;
    size_t count = 0;
    const DevHotkey* table = GetDevHotkeys(count);
    for (size_t i = 0; i < count; ++i) {
        const std::wstring atomName = hvn::win::FormatW(L"DevHotKey%d", int(i));
        const ATOM atom = GlobalAddAtomW(atomName.c_str());
        if (atom == 0)
            continue;
        if (RegisterHotKey(m_window, atom, table[i].modifiers, table[i].key)) {
            m_actions[atom] = table[i].action;
            continue;
        }
        GlobalDeleteAtom(atom);
        const auto logger = MLogManager::GetLogger();
        if (logger && logger->isInfoEnabled())
            logger->forcedLog(log4cxx::Level::getInfo(),
                              std::wstring(L"Failed to register a required hotkey for ") + table[i].name,
                              log4cxx::spi::LocationInfo("DevHotkeysHandler", "DevHotkeysHandler", "Register", 0));
    }
}

DevHotkeysHandler::~DevHotkeysHandler()
{
    // Global atoms outlive the program unless given back.
    for (const auto& entry : m_actions) {
        UnregisterHotKey(m_window, entry.first);
        GlobalDeleteAtom(entry.first);
    }
    m_actions.clear();
    if (g_instance == this)
        g_instance = m_previous;
}

bool DevHotkeysHandler::OnHotKey(WPARAM wParam)
{
    const auto it = m_actions.find(ATOM(wParam & 0xFFFF));
    if (it == m_actions.end())
        return false;
    it->second(WPARAM(it->first));
    return true;
}

DevHotkeysHandler* DevHotkeysHandler::GetInstance()
{
    return g_instance;
}

} // namespace Corvan
