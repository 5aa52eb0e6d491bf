#pragma once
// System-wide hot keys on the main window for quick developer actions. The table is fixed at
// start; a key that another program holds is logged and left out.
#include <cstddef>
#include <map>

#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

namespace Corvan {

struct DevHotkey {
    const wchar_t* name;
    UINT modifiers; // MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4
    UINT key;       // virtual-key code
    void (*action)(WPARAM id);
};

// The table: "Change user units", Alt+Control+1.
const DevHotkey* GetDevHotkeys(size_t& count);

// Switches the unit preference between millimetres and inches (after turning off the unit
// taken from the machine) and brings the user unit in line with the active data set.
void ToggleUserUnits(WPARAM id = 0);

class DevHotkeysHandler {
public:
    // Registers the table's keys on the window, each under a global atom "DevHotKey<index>".
    explicit DevHotkeysHandler(HWND mainWindow);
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
    HWND m_window;
    std::map<ATOM, void (*)(WPARAM)> m_actions;
    DevHotkeysHandler* m_previous;
};

} // namespace Corvan
