/*
 * Activation and deactivation mirror each other, with the browser's own visibility as the state
 * that lets either act. The blocker is allocated on showing and freed on hiding, or by the
 * destructor if the page is still up.
 */
#include "ui/mainframe/InformationPage.h"

#include <algorithm>

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/CommandBlocker.h"
#include "ui/mainframe/MainFrame.h"

bool CommandBlocker::IsBlocked(UINT commandId) const
{
    // These ids stay usable and any other is blocked: 57600 is found, giving false, while 57601 is
    // not, giving true.
    static const UINT open[] = {57600, 38254, 33809, 38574, 38828, 41532};
    return std::find(std::begin(open), std::end(open), commandId) == std::end(open);
}

int ShowToolBox(CFrameWnd* frame, bool show)
{
    if (CControlBar* box = frame ? frame->GetControlBar(AFX_IDW_DOCKBAR_RIGHT) : nullptr)
        frame->ShowControlBar(box, show ? TRUE : FALSE, FALSE);
    return 0;
}

InformationPageTab::~InformationPageTab()
{
    if (m_blocker) {
        m_view.RemoveCommandBlocker(m_blocker);
        delete m_blocker;
    }
}

CFrameWnd* InformationPageTab::Frame() const
{
    if (CFrameWnd* frame = m_browser.m_hWnd ? m_browser.GetParentFrame() : nullptr)
        return frame;
    // Null when the main window is no CFrameWnd; ShowToolBox then does nothing.
    return dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
}

bool InformationPageTab::Activate()
{
    if (!m_browser.m_hWnd || m_browser.IsWindowVisible())
        return false;
    ShowToolBox(Frame(), false);
    m_browser.ShowWindow(SW_SHOW);
    Focus();
    m_blocker = new CommandBlocker;
    m_view.AddCommandBlocker(m_blocker);
    return true;
}

bool InformationPageTab::Deactivate()
{
    if (!m_browser.m_hWnd || !m_browser.IsWindowVisible())
        return false;
    // The page takes back its own blocker: one that a long call put on the view meanwhile
    // stays with its owner.
    if (m_blocker) {
        // Taken off the view before the delete, so the view keeps no dangling pointer.
        m_view.RemoveCommandBlocker(m_blocker);
        delete m_blocker;
        // Cleared so that the destructor does not delete it again.
        m_blocker = nullptr;
    }
    m_browser.ShowWindow(SW_HIDE);
    ShowToolBox(Frame(), true);
    return true;
}

bool InformationPageTab::Focus()
{
    if (m_browser.m_hWnd)
        m_browser.SetFocus();
    // True even without a browser window.
    return true;
}
