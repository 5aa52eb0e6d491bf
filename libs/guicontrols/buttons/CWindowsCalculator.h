#pragma once
// The system calculator at hand: started hidden, titled so that it is known again, raised
// above other windows, and closed on request or when the object goes. A calculator started
// by other means carries another title and is left alone.
#include "guicontrols/GuiControlsExport.h"
#include "platform/win/Types.h"

class HVN_GUI_API CWindowsCalculator {
public:
    CWindowsCalculator() = default;
    CWindowsCalculator(const CWindowsCalculator&) = default;
    CWindowsCalculator& operator=(const CWindowsCalculator&) = default;
    virtual ~CWindowsCalculator();

    // Starts it and waits up to a second for its window; false when it cannot be started
    // or shows no window in that time (it is then ended again).
    bool Activate();
    bool IsActive();
    // Asks a calculator it finds to close; false when there is none.
    bool Deactivate();
    bool Toggle();

private:
    HWND m_window = nullptr;
};
