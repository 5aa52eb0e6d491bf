// The frame's side of the 3D mouse: the link made with the window, motion events on to the
// active view.
#include "model/scene/database/DataSetView.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/ThreeDMouse.h"
#include "ui/mainframe/ThreeDMouseNavigation.h"

namespace {
// The event rate the frame asks of the driver.
constexpr LPARAM kThreeDMouseRate = 250;
} // namespace

void CMainFrame::Start3DMouse()
{
    m_threeDMouse = Init3DMouse(m_hWnd);
    Post3DMouseCommand(m_threeDMouse, kThreeDMouseSetRate, kThreeDMouseRate);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_threeDMouse)
        HandleThreeDMouseMessage(m_threeDMouse, m_hWnd, message, wParam, lParam,
                                 dynamic_cast<CorvanCore::DataSetView*>(GetActiveView()));
    return CmdTargetAdapter::WindowProc(message, wParam, lParam);
}
