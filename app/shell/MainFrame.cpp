#include "shell/MainFrame.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(WM_STATUS_INFO, OnStatusInfo)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    m_statusInfo = std::make_unique<MStatusInfo>(m_hWnd);
    return 0;
}

void CMainFrame::OnDestroy()
{
    m_statusInfo.reset();
    CFrameWnd::OnDestroy();
}

LRESULT CMainFrame::OnStatusInfo(WPARAM, LPARAM lParam)
{
    // The record travels by address; only the process's own record is read.
    auto* record = reinterpret_cast<MStatusInfo*>(lParam);
    if (!record || record != MStatusInfo::GetInstance())
        return 0;
    SetMessageText(record->m_text);
    m_history.push_back(record->m_text);
    // A bounded memory of recent texts.
    if (m_history.size() > 64)
        m_history.erase(m_history.begin());
    return 1;
}

IMPLEMENT_DYNCREATE(CCorvanView, CView)
