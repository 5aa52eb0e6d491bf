#pragma once
// The main window: the frame that the document template makes around the view. It creates
// the process's status record when it is built and shows each text the record sends
// (WM_USER+1500) in its status line. Its own commands and private messages are not in a
// message map: it binds them by id on its dispatchers when it is constructed (the handlers
// are in handlers/, by topic). What it takes from the application shell comes through
// MainFrameHooks, what it takes from other subsystems through FrameHandling's services.
#include <memory>
#include <vector>

#include "guicontrols/buttons/CWindowsCalculator.h"
#include "mfcext/Extras.h"
#include "platform/mfc/CDocView.h"
#include "ui/view/CorvanView.h"
#include "ui/mainframe/ApplicationStatusCallback.h"
#include "ui/mainframe/MStatusInfo.h"

#include "ui/mainframe/MainFrameHooks.h"

class CorvanApiProvider;
class MStatusBar;
class MainFrameRegistration;

namespace FrameHandling {
struct Binding;
}

// A tool that waits for the frame to let it finish (message 1267).
class IPendingFrameTool {
public:
    virtual ~IPendingFrameTool() = default;
    virtual void Finish() = 0;
};

class CMainFrame : public MFCA::CmdTargetAdapter<MFCA::WndAdapter<CFrameWnd>> {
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

    // Binds every command, update-UI and window-message handler of the frame, each id once.
    static void RegisterCommandHandlers(MFCA::CmdMessageDispatcher& commands, MFCA::WndMessageDispatcher& messages);
    // The same, listing each binding in order when `bound` is given.
    static void DescribeCommandHandlers(MFCA::CmdMessageDispatcher& commands, MFCA::WndMessageDispatcher& messages,
                                        std::vector<FrameHandling::Binding>* bound);

    // The status bar among the frame's control bars; null without one.
    MStatusBar* GetStatusBar() const;
    CWindowsCalculator& GetCalculator() { return m_calculator; }
    // The view action that message 1438 completes.
    bool IsViewActionPending() const { return m_viewActionPending; }
    void SetViewActionPending(bool on) { m_viewActionPending = on; }
    void SetPendingTool(std::unique_ptr<IPendingFrameTool> tool) { m_pendingTool = std::move(tool); }
    IPendingFrameTool* GetPendingTool() const { return m_pendingTool.get(); }
    std::unique_ptr<IPendingFrameTool> TakePendingTool() { return std::move(m_pendingTool); }
    // The IGES point dialog was opened by its command (not by a tool).
    bool IsIgesPointOpenedByCommand() const { return m_igesByCommand; }
    void SetIgesPointOpenedByCommand(bool on) { m_igesByCommand = on; }
    // The command whose help a help request without context asks for (0: none).
    UINT GetTrackedCommand() const { return m_trackedCommand; }
    void SetTrackedCommand(UINT id) { m_trackedCommand = id; }
    // The status texts' memory (WM_USER+1500).
    void RememberStatusText(const CString& text);

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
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
    CWindowsCalculator m_calculator;
    std::unique_ptr<IPendingFrameTool> m_pendingTool;
    bool m_viewActionPending = false;
    bool m_igesByCommand = false;
    UINT m_trackedCommand = 0;
};

