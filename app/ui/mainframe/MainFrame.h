#pragma once
// The main window as far as start-up and the status texts need it: the frame that the
// document template makes around the view. It creates the process's status record when it
// is built and shows each text the record sends (WM_USER+1500) in its status line. What it
// takes from the application shell comes through MainFrameHooks.
#include <memory>
#include <vector>

#include "platform/mfc/CDocView.h"
#include "ui/view/CorvanView.h"
#include "ui/mainframe/ApplicationStatusCallback.h"
#include "ui/mainframe/MStatusInfo.h"

#include "ui/mainframe/MainFrameHooks.h"

class CorvanApiProvider;
class MainFrameRegistration;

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
    // The process's status callback, made right after the record.
    std::unique_ptr<ApplicationStatusCallback> m_statusCallback;
    std::unique_ptr<MainFrameHooks::IHotKeys> m_hotkeys;
    // The main program's command set on the GUI controller while the frame lives.
    std::unique_ptr<MainFrameRegistration> m_registration;
    std::vector<CString> m_history;
};

