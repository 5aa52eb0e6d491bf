// What the frame links up when its window is made: the 3D mouse (motion events on to the
// active view) and the measurement pages' projections across the views' 2D mode.
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/ThreeDMouse.h"
#include "ui/mainframe/windows/ThreeDMouseNavigation.h"
#include "ui/mainframe/windows/ToolPageState.h"
#include "ui/view/CorvanView.h"

namespace {
// The event rate the frame asks of the driver.
constexpr LPARAM kThreeDMouseRate = 250;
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
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_threeDMouse)
        HandleThreeDMouseMessage(m_threeDMouse, m_hWnd, message, wParam, lParam,
                                 dynamic_cast<CorvanCore::DataSetView*>(GetActiveView()));
    return CmdTargetAdapter::WindowProc(message, wParam, lParam);
}
