#include "ui/mainframe/MainFrame.h"

#include <algorithm>
#include <cstdint>

#include "platform/mfc/CWinApp.h"
#include "ui/mainframe/CommandBlocker.h"
#include "ui/mainframe/MStatusBar.h"
#include "ui/mainframe/MainFrameRegistrar.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(WM_HOTKEY, OnHotKey)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
{
    RegisterCommandHandlers(_GetDefaultCmdMessageDispatcher(), _GetDefaultWndMessageDispatcher());
}

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    m_statusInfo = std::make_unique<MStatusInfo>(m_hWnd);
    // A replaced callback goes only after its successor is registered.
    auto callback = std::make_unique<ApplicationStatusCallback>();
    m_statusCallback = std::move(callback);
    m_hotkeys = MainFrameHooks::FrameHost().InstallHotKeys(m_hWnd);
    m_registration = std::make_unique<MainFrameRegistration>(*this);
    return 0;
}

void CMainFrame::OnDestroy()
{
    m_registration.reset();
    // The next start comes up where this window was (44 bytes, little-endian fields).
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this && GetWindowPlacement(&placement)) {
        const int32_t fields[11] = {int32_t(placement.length),
                                    int32_t(placement.flags),
                                    int32_t(placement.showCmd),
                                    placement.ptMinPosition.x,
                                    placement.ptMinPosition.y,
                                    placement.ptMaxPosition.x,
                                    placement.ptMaxPosition.y,
                                    placement.rcNormalPosition.left,
                                    placement.rcNormalPosition.top,
                                    placement.rcNormalPosition.right,
                                    placement.rcNormalPosition.bottom};
        BYTE bytes[44];
        for (int i = 0; i < 11; ++i)
            for (int b = 0; b < 4; ++b)
                bytes[4 * i + b] = BYTE(uint32_t(fields[i]) >> (8 * b));
        app->WriteProfileBinary(L"Settings", L"WindowPlacement", bytes, sizeof bytes);
    }
    m_hotkeys.reset();
    m_statusCallback.reset();
    m_statusInfo.reset();
    CFrameWnd::OnDestroy();
}

LRESULT CMainFrame::OnHotKey(WPARAM wParam, LPARAM)
{
    if (m_hotkeys)
        m_hotkeys->OnHotKey(wParam);
    return 0;
}

void CMainFrame::RememberStatusText(const CString& text)
{
    m_history.push_back(text);
    // A bounded memory of recent texts.
    if (m_history.size() > 64)
        m_history.erase(m_history.begin());
}

MStatusBar* CMainFrame::GetStatusBar() const
{
    return dynamic_cast<MStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR));
}

CorvanApiProvider* CMainFrame::GetApiProvider()
{
    return MainFrameHooks::FrameHost().GetApiProvider();
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const auto* view = dynamic_cast<const CCorvanView*>(GetActiveView());
    if (view && !pHandlerInfo && (nCode == int(CN_COMMAND) || nCode == int(CN_UPDATE_COMMAND_UI)) && view->IsCommandBlocked(nID)) {
        if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra)
            static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
        // A blocked command counts as handled: nothing else runs it.
        return TRUE;
    }
    return CmdTargetAdapter::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
