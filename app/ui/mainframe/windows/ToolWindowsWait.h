#pragma once
// While an operation's step runs, the main window is disabled under its progress window (or a
// question the step asks), but the tool boxes' pages and the tool windows the frame owns are
// windows of their own: their buttons would still start work in the middle of the step. Their
// controls grey for as long as it runs and then get back exactly the state they had.
#include <vector>

#include "platform/win/window/Window.h"

class CToolWindowsWait {
public:
    // Every enabled window inside the shown roots is disabled and remembered, and so is a
    // top-level root itself (a control a page enables meanwhile still takes no click). A
    // second call before Restore does nothing.
    void Grey(const std::vector<HWND>& roots);
    // What Grey disabled is enabled again (windows destroyed since are skipped), and the
    // control that had the keyboard focus has it back.
    void Restore();
    bool IsGreyed() const { return m_greyed; }

private:
    void Disable(HWND window);

    std::vector<HWND> m_disabled;
    HWND m_focus = nullptr;
    bool m_greyed = false;
};

// The windows that wait while a step runs: the frame's tool boxes, and every shown top-level
// window of the frame's thread that the frame owns, directly or through another, except those
// `keeps` answers true for (the progress window the step shows its progress and Cancel in).
std::vector<HWND> WaitingToolWindows(HWND frame, const std::vector<HWND>& boxes, bool (*keeps)(HWND));
