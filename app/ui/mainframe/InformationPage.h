#pragma once
// The information page as far as the frame needs it: while its browser window covers the 3D
// view, the tool box is hidden and the view blocks all but a few commands.
#include "platform/mfc/CDocView.h"

class CCorvanView;
class ICommandBlocker;

// Shows (true) or hides the frame's tool box, its right dock bar; 0.
int ShowToolBox(CFrameWnd* frame, bool show);

class InformationPageTab {
public:
    // The view and its browser window are the caller's.
    InformationPageTab(CCorvanView& view, CWnd& browser) : m_view(view), m_browser(browser) {}
    ~InformationPageTab();
    InformationPageTab(const InformationPageTab&) = delete;
    InformationPageTab& operator=(const InformationPageTab&) = delete;

    // False when the browser has no window or already shows.
    bool Activate();
    // False when the browser has no window or does not show.
    bool Deactivate();
    bool Focus();

private:
    CFrameWnd* Frame() const;

    CCorvanView& m_view;
    CWnd& m_browser;
    // The blocker this page put on the view, while it shows.
    ICommandBlocker* m_blocker = nullptr;
};
