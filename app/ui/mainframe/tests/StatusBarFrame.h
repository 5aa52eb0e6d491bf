#pragma once
// The status bar tests' frame: it hears the bar's pane double-clicks.
#include <vector>

#include "platform/mfc/CDocView.h"
#include "ui/mainframe/bars/MStatusBar.h"

namespace status_bar_test {

class Frame : public CFrameWnd {
public:
    std::vector<WPARAM> doubleClicked;
    void PostNcDestroy() override {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_STATUS_PANE_DBLCLK)
            doubleClicked.push_back(wParam);
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace status_bar_test
