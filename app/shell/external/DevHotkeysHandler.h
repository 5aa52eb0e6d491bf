#pragma once
// System-wide hot keys on the main frame for quick developer actions. The table is fixed at
// start; a key that another program holds is logged and left out.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

class CMainFrame;

namespace Corvan {

struct HotKeyDefinition {
    void (*action)();
    std::wstring name;  // for the log when the key cannot be registered
    uint32_t modifiers; // MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4
    uint32_t key;       // virtual-key code
};

// The table: "Change user units", Alt+Control+1.
const HotKeyDefinition* GetDevHotkeys(size_t& count);

// Switches the unit preference between millimetres and inches (after turning off the unit
// taken from the machine) and brings the user unit in line with the active data set.
void ToggleUserUnits();

// Binds the frame's WM_HOTKEY to the dispatch of the process's handler, replacing an
// earlier binding. The binding refers to no handler, so a press that arrives after the
// handler is gone is still taken and does nothing. Always true.
bool RegisterHotKeyMessageHandler(CMainFrame* frame);

class DevHotkeysHandler {
public:
    // Without a frame the handler stays empty. Otherwise the frame's WM_HOTKEY is bound
    // first, so that no press arrives unbound, then the table's keys are registered on the
    // frame's window, each under a global atom "DevHotKey<index>".
    explicit DevHotkeysHandler(CMainFrame* frame);
    // Unregisters every key it registered.
    ~DevHotkeysHandler();
    DevHotkeysHandler(const DevHotkeysHandler&) = delete;
    DevHotkeysHandler& operator=(const DevHotkeysHandler&) = delete;

    // WM_HOTKEY of the main window: the action of the id in the low 16 bits; false for an
    // id that is not ours.
    bool OnHotKey(WPARAM wParam);
    size_t GetRegisteredCount() const { return m_actions.size(); }

    // The main frame's handler while it lives, else null.
    static DevHotkeysHandler* GetInstance();

private:
    void _RegisterHotKeys(CMainFrame* frame);

    HWND m_window = nullptr;
    std::map<uint16_t, void (*)()> m_actions;
    DevHotkeysHandler* m_previous;
};

} // namespace Corvan
