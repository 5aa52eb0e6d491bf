#pragma once
// The main window as far as start-up and the status texts need it: the frame that the
// document template makes around the view. It creates the process's status record when it
// is built and shows each text the record sends (WM_USER+1500) in its status line. What it
// takes from the application shell comes through MainFrameHooks.
#include <memory>
#include <vector>

#include "platform/mfc/CDocView.h"
#include "ui/mainframe/MStatusInfo.h"

#include "ui/mainframe/MainFrameHooks.h"

class CorvanApiProvider;
class ICommandBlocker;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // The texts shown, oldest first (headless runs and tests read them).
    const std::vector<CString>& GetStatusHistory() const { return m_history; }

    // The process's one automation service (the shell's, through the frame's hooks).
    virtual CorvanApiProvider* GetApiProvider();
    // A command that a blocker of the active view blocks is disabled and not executed.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    LRESULT OnStatusInfo(WPARAM wParam, LPARAM lParam);
    // The developer hot keys (registered while the frame lives).
    LRESULT OnHotKey(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<MStatusInfo> m_statusInfo;
    std::unique_ptr<MainFrameHooks::IHotKeys> m_hotkeys;
    std::vector<CString> m_history;
};

// The 3D view's place in the frame; drawing comes with the render layers.
class CCorvanView : public CView {
    DECLARE_DYNCREATE(CCorvanView)
public:
    void OnDraw(CDC*) override {}

    // The view does not own its blockers; each takes itself out again.
    void AddCommandBlocker(ICommandBlocker* blocker) { m_blockers.push_back(blocker); }
    void RemoveCommandBlocker(ICommandBlocker* blocker);
    bool IsCommandBlocked(UINT id) const;
    const std::vector<ICommandBlocker*>& GetCommandBlockers() const { return m_blockers; }
    // Off while a long call runs: the view then skips drawing.
    bool IsRenderingEnabled() const { return m_renderingEnabled; }
    void SetRenderingEnabled(bool on) { m_renderingEnabled = on; }

private:
    bool m_renderingEnabled = true;
    std::vector<ICommandBlocker*> m_blockers;
};
