// What the frame links up when its window is made: the 3D mouse (motion events on to the
// active view), the measurement pages' projections across the views' 2D mode, and the tool
// windows' wait while an operation's step runs.
#include "dyndialog/progress/CDlgProgress.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/ThreeDMouse.h"
#include "ui/mainframe/windows/ThreeDMouseNavigation.h"
#include "ui/mainframe/windows/ToolPageState.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/mainframe/windows/ToolWindowsWait.h"
#include "ui/view/CorvanView.h"

namespace {
// The event rate the frame asks of the driver.
constexpr LPARAM kThreeDMouseRate = 250;

// The frame whose tool windows wait for the operation manager's steps.
const CMainFrame* g_stepWaitOwner = nullptr;

// The progress window carries the step's Cancel: it never waits.
bool IsProgressWindow(HWND window)
{
    return dynamic_cast<CDlgProgress*>(CWnd::FromHandlePermanent(window)) != nullptr;
}

} // namespace

void CMainFrame::StartLinks()
{
    m_threeDMouse = Init3DMouse(m_hWnd);
    Post3DMouseCommand(m_threeDMouse, kThreeDMouseSetRate, kThreeDMouseRate);
    // The view switches the active data set; in 2D the pages measure in the view plane.
    CCorvanView::Hooks().twoDModeChanged = [](bool on) {
        CorvanCore::Application* app = CorvanCore::Application::Instance();
        CorvanCore::Database* db = app ? app->GetDatabase() : nullptr;
        if (CorvanCore::DataSet* set = db ? db->GetActiveDataSet() : nullptr)
            ToolPages::SaveMeasureProjection(on, *set);
    };
    m_toolWindowsWait = std::make_unique<CToolWindowsWait>();
    OperationManager::SetRunningObserver([this](bool running) { OnStepRunning(running); });
    g_stepWaitOwner = this;
}

void CMainFrame::StopLinks()
{
    // Only this frame's own observer goes: another frame made later holds it now.
    if (g_stepWaitOwner == this) {
        OperationManager::SetRunningObserver(nullptr);
        g_stepWaitOwner = nullptr;
    }
    if (m_toolWindowsWait)
        m_toolWindowsWait->Restore();
}

void CMainFrame::OnStepRunning(bool running)
{
    if (!m_toolWindowsWait)
        return;
    if (!running) {
        m_toolWindowsWait->Restore();
        return;
    }
    // Most steps end before anything is pumped, and greying for them would only repaint
    // every page: the tool windows grey once the person has to wait, when this window is
    // disabled under a progress window or a question. A step begun while it already is (from
    // a dialog's button) greys now.
    if (m_hWnd && !IsWindowEnabled())
        GreyToolWindowsForStep();
}

void CMainFrame::GreyToolWindowsForStep()
{
    if (!m_toolWindowsWait || m_toolWindowsWait->IsGreyed())
        return;
    std::vector<HWND> boxes;
    if (m_toolSheets)
        for (CDockToolBox* box : m_toolSheets->GetToolBoxes())
            if (box)
                boxes.push_back(box->GetSafeHwnd());
    m_toolWindowsWait->Grey(WaitingToolWindows(m_hWnd, boxes, IsProgressWindow));
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IDLEUPDATECMDUI && m_toolSheets)
        m_toolSheets->EndModesOfHiddenMeasuringPages();
    if (message == WM_ENABLE && !wParam) {
        const OperationManager* manager = GetGlobalOperationManager();
        if (manager && manager->IsStepRunning())
            GreyToolWindowsForStep();
    }
    if (m_threeDMouse)
        HandleThreeDMouseMessage(m_threeDMouse, m_hWnd, message, wParam, lParam,
                                 dynamic_cast<CorvanCore::DataSetView*>(GetActiveView()));
    return CmdTargetAdapter::WindowProc(message, wParam, lParam);
}
