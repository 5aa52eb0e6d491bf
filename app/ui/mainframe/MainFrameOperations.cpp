// What other subsystems ask of the frame: its tool windows closed or destroyed, the unit,
// section, bottom-plane and support-list relays, and the frame's input switched off while a
// dialog picks parts in the view.
#include <algorithm>
#include <iterator>

#include "platform/mfc/CDocView.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/window/Input.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSetView.h"
#include "ui/history/PartHistoryDialog.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/fix/FixWizardHooks.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/mainframe/toolwindows/FrameToolWindows.h"

namespace {

// The application module in which the support list follows its support.
constexpr int32_t kSupportModule = 1;

} // namespace

void CMainFrame::DestroyToolWindows()
{
    using FrameHandling::Window;
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    auto own = [this](FrameToolWindow slot) { SetToolWindow(slot, nullptr); };
    services.DestroyWindow(Window::RefineSmooth);
    own(FrameToolWindow::Alignment);
    services.DestroyWindow(Window::LabelDialog);
    own(FrameToolWindow::UserCoordinateSystem);
    services.DestroyWindow(Window::PaintPart);
    for (FrameToolWindow slot :
         {FrameToolWindow::FillHoleOptions, FrameToolWindow::VolumeRemovalWizard, FrameToolWindow::QuotationSnapshots,
          FrameToolWindow::Cut, FrameToolWindow::Extrude, FrameToolWindow::Smoothing,
          FrameToolWindow::TriangleReduction, FrameToolWindow::Offset, FrameToolWindow::Translate,
          FrameToolWindow::Rotate, FrameToolWindow::WallThicknessResults, FrameToolWindow::LabelTags})
        own(slot);
    services.DestroyWindow(Window::TetraShell);
    if (CDlgPartHistory* history = CDlgPartHistory::GetInstance(); history && history->m_hWnd)
        history->DestroyWindow();
}

void CMainFrame::CloseModelessToolWindows()
{
    for (std::unique_ptr<CWnd>& window : m_toolWindows)
        if (window && window->m_hWnd && window->IsWindowVisible())
            window->ShowWindow(SW_HIDE);
}

void CMainFrame::CloseToolWindows()
{
    using FrameHandling::Window;
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    auto destroy = [&services](Window window) {
        if (services.WindowExists(window))
            services.DestroyWindow(window);
    };
    auto close = [&services](Window window) {
        if (services.WindowExists(window))
            services.CloseWindow(window);
    };
    auto hideOwn = [this](FrameToolWindow slot) {
        if (CWnd* window = GetToolWindow(slot); window && window->m_hWnd)
            window->ShowWindow(SW_HIDE);
    };
    auto closeOwn = [this](FrameToolWindow slot) {
        if (CWnd* window = GetToolWindow(slot); window && window->m_hWnd)
            window->SendMessage(WM_CLOSE);
    };
    destroy(Window::RefineSmooth);
    destroy(Window::PaintPart);
    hideOwn(FrameToolWindow::UserCoordinateSystem);
    if (services.WindowExists(Window::LabelDialog))
        services.SendWindowCommand(Window::LabelDialog, IDCANCEL);
    services.Run(FrameHandling::Action::CloseToolPageEditors);
    hideOwn(FrameToolWindow::FillHoleOptions);
    hideOwn(FrameToolWindow::BottomPlane);
    // The cut window's preview lives in the view, which ends it on this command.
    if (CWnd* cut = GetToolWindow(FrameToolWindow::Cut); cut && cut->m_hWnd && cut->IsWindowVisible())
        if (CView* view = GetActiveView(); view && view->m_hWnd)
            view->SendMessage(WM_COMMAND, 33346);
    closeOwn(FrameToolWindow::IgesPoints);
    closeOwn(FrameToolWindow::Alignment);
    hideOwn(FrameToolWindow::SlicePreview);
    close(Window::InteractiveTranslate);
    close(Window::InteractiveRotate);
    destroy(Window::OrientationTool);
    close(Window::FoamCreator);
    destroy(Window::NoSupportZones);
    destroy(Window::LabelPlanning);
    destroy(Window::TriangleAngle);
    destroy(Window::OriginalPosition);
    destroy(Window::TrappedVolumes);
}

void CMainFrame::AlignToThreePoints(CWnd* coordinateSystemWindow, const double a[3], const double b[3], const double c[3])
{
    auto* shown = dynamic_cast<FrameTools::IUserCoordinateSystemWindow*>(coordinateSystemWindow);
    if (!shown || !a || !b || !c)
        return;
    const FrameTools::Vector3 pa{a[0], a[1], a[2]}, pb{b[0], b[1], b[2]}, pc{c[0], c[1], c[2]};
    // Points on one line would hand the window a singular system.
    if (!FrameTools::PointsSpanAFrame(pa, pb, pc))
        return;
    const FrameTools::CoordinateFrame frame = FrameTools::FrameFromThreePoints(pa, pb, pc);
    FrameTools::Matrix4 transform = FrameTools::FrameTransform(frame);
    double base[16] = {};
    if (FrameHandling::Services().GetFirstCoordinateSystem(base)) {
        FrameTools::Matrix4 first;
        std::copy(std::begin(base), std::end(base), first.begin());
        transform = FrameTools::Multiply(first, transform);
    }
    {
        CorvanCore::UndoableActionScope action(252);
        shown->SetShownCoordinateSystem(frame, transform);
    }
    ViewFit::RedrawAllViews();
}

CorvanCore::SlicePreviewPlane CMainFrame::GetSlicePreviewPlane() const
{
    CorvanCore::SlicePreviewPlane plane;
    CWnd* window = GetToolWindow(FrameToolWindow::SlicePreview);
    const auto* preview = dynamic_cast<const FrameTools::ISlicePreviewWindow*>(window);
    if (!preview || !window->m_hWnd || !window->IsWindowVisible())
        return plane;
    plane.shown = true;
    const FrameTools::SlicePreviewDisplay display = preview->GetDisplay();
    plane.planeOn = preview->GetCurrentHeight(plane.height) && display.hideFront;
    plane.hatchings = display.hatchings;
    plane.showParts = display.showParts;
    plane.kinds = display.kinds;
    plane.insideContours = display.insideContours;
    plane.insideOffset = display.insideOffset;
    plane.supports = display.supports;
    auto* view = dynamic_cast<CorvanCore::DataSetView*>(GetActiveView());
    if (view && view->GetDataSet()) {
        MMPoint3d<double> up;
        if (view->GetViewTransformation().Transform(up, MMPoint3d<double>(0, 0, 1), true))
            plane.downward = up.z > 0;
    }
    return plane;
}

void CMainFrame::TakeSlicePreviewSpan(bool any, int32_t lowest, int32_t highest)
{
    CWnd* window = GetToolWindow(FrameToolWindow::SlicePreview);
    if (auto* preview = dynamic_cast<FrameTools::ISlicePreviewWindow*>(window); preview && window->m_hWnd)
        preview->TakePartSpan(any, lowest, highest);
}

namespace {

constexpr FrameToolWindow kEditors[] = {FrameToolWindow::SupportEdit2D, FrameToolWindow::VolumeEdit2D};
constexpr FrameToolWindow kPartingDialogs[] = {FrameToolWindow::PartingPlanesHorizontal,
                                              FrameToolWindow::PartingPlanesProjectionAngle,
                                              FrameToolWindow::AutomaticProjection};

bool Shows(CWnd* window) { return window && window->m_hWnd && window->IsWindowVisible(); }

} // namespace

void CMainFrame::OpenToolingDialogs(int32_t kind)
{
    switch (kind) {
    case 0:
        if (!m_editorsOpen) {
            for (FrameToolWindow slot : kEditors)
                EnsureToolWindow(slot);
            m_editorsOpen = true;
        }
        break;
    case 1:
    case 5:
        if (!m_partingDialogsOpen) {
            for (FrameToolWindow slot : kPartingDialogs)
                EnsureToolWindow(slot);
            m_partingDialogsOpen = true;
        }
        break;
    case 4:
        OpenVolumeRemovalWizard();
        break;
    default:
        break;
    }
}

void CMainFrame::CloseToolingDialogs(int32_t kind)
{
    switch (kind) {
    case 1:
        if (m_editorsOpen) {
            for (FrameToolWindow slot : kEditors)
                SetToolWindow(slot, nullptr);
            SetToolWindow(FrameToolWindow::ToolingEdit2D, nullptr);
            m_editorsOpen = false;
        }
        break;
    case 2:
        if (m_partingDialogsOpen) {
            for (FrameToolWindow slot : kPartingDialogs)
                SetToolWindow(slot, nullptr);
            m_partingDialogsOpen = false;
        }
        break;
    case 5:
        CloseVolumeRemovalWizard();
        break;
    default:
        break;
    }
}

// The wizard works in the view's top-left corner; the coordinate-system and fill-hole
// windows would cover it, so they step aside until it closes.
void CMainFrame::OpenVolumeRemovalWizard()
{
    CView* view = GetActiveView();
    // Opened again while open, it would take the windows it hid for hidden ones and never
    // bring them back.
    if (!GetToolWindow(FrameToolWindow::VolumeRemovalWizard)) {
        CWnd* coordinates = GetToolWindow(FrameToolWindow::UserCoordinateSystem);
        CWnd* fillHole = GetToolWindow(FrameToolWindow::FillHoleOptions);
        m_wizardHidCoordinateSystem = Shows(coordinates);
        m_wizardHidFillHoleOptions = Shows(fillHole);
        if (m_wizardHidCoordinateSystem)
            coordinates->ShowWindow(SW_HIDE);
        if (m_wizardHidFillHoleOptions)
            fillHole->ShowWindow(SW_HIDE);
        CWnd* wizard = EnsureToolWindow(FrameToolWindow::VolumeRemovalWizard);
        if (wizard && wizard->m_hWnd) {
            if (view && view->m_hWnd) {
                CPoint corner(0, 0);
                view->ClientToScreen(&corner);
                if (CWnd* parent = wizard->GetParent(); parent && (wizard->GetStyle() & WS_CHILD))
                    parent->ScreenToClient(&corner);
                wizard->SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }
            wizard->ShowWindow(SW_SHOW);
        }
    }
    if (view && view->m_hWnd)
        view->SetFocus();
}

void CMainFrame::CloseVolumeRemovalWizard()
{
    if (CWnd* coordinates = GetToolWindow(FrameToolWindow::UserCoordinateSystem);
        m_wizardHidCoordinateSystem && coordinates && coordinates->m_hWnd)
        coordinates->ShowWindow(SW_SHOW);
    if (CWnd* fillHole = GetToolWindow(FrameToolWindow::FillHoleOptions);
        m_wizardHidFillHoleOptions && fillHole && fillHole->m_hWnd)
        fillHole->ShowWindow(SW_SHOW);
    m_wizardHidCoordinateSystem = m_wizardHidFillHoleOptions = false;
    SetToolWindow(FrameToolWindow::VolumeRemovalWizard, nullptr);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    if (CView* view = GetActiveView(); view && view->m_hWnd)
        view->SetFocus();
}

void CMainFrame::HideEmptyToolBoxes()
{
    MGuiProfile* profile = GetProfile();
    MGuiProfileMode* mode = profile ? profile->FindMode(GetCurrentModeName()) : nullptr;
    if (!mode)
        return;
    for (const std::unique_ptr<MGuiProfileToolbox>& record : mode->m_toolboxes)
        if (auto* box = dynamic_cast<CDockToolBox*>(GetControlBar(UINT(record->m_toolboxId)));
            box && box->m_hWnd && box->GetTabCount() == 0)
            ShowControlBar(box, FALSE, FALSE);
}

CWnd* CMainFrame::GetHiddenToolDialog(FrameToolWindow slot)
{
    if (GetToolWindow(slot))
        return GetToolWindow(slot);
    CWnd* made = EnsureToolWindow(slot);
    if (made && made->m_hWnd)
        made->ShowWindow(SW_HIDE);
    return made;
}

void CMainFrame::SetExtrudeDirection(float x, float y, float z)
{
    auto* dialog = dynamic_cast<FrameTools::IExtrudeWindow*>(GetExtrudeDialog());
    if (!dialog)
        return;
    dialog->SetDirection(x, y, z);
    if (!dialog->HasOwnDirection())
        dialog->UseDefaultDirection();
    dialog->RefreshControls();
}

void CMainFrame::StartSlicePreviewTool()
{
    using FrameHandling::Fact;
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    if (services.GetFact(Fact::SelectedParts) != 1) {
        services.MessageBox(35469, MB_ICONINFORMATION);
        return;
    }
    if (services.GetFact(Fact::SelectedPartSliceData) && services.MessageBox(35592, MB_YESNO | MB_ICONQUESTION) == IDYES)
        return;
    services.Run(FrameHandling::Action::StartSlicingTool);
}

void CMainFrame::OnUnitsChanged()
{
    FrameHandling::Services().Run(FrameHandling::Action::UnitsChanged);
    CView* view = GetActiveView();
    if (auto* listener = dynamic_cast<IUnitsListener*>(view))
        listener->OnUnitsChanged();
    for (FrameToolWindow slot : {FrameToolWindow::BottomPlane, FrameToolWindow::SlicePreview, FrameToolWindow::Cut,
                                 FrameToolWindow::Translate, FrameToolWindow::Rotate, FrameToolWindow::Mirror,
                                 FrameToolWindow::SupportEdit2D})
        if (auto* listener = dynamic_cast<IUnitsListener*>(GetToolWindow(slot)); listener && GetToolWindow(slot)->m_hWnd)
            listener->OnUnitsChanged();
    if (FixWizardHooks::IFixWizardSide* wizard = FixWizardHooks::GetFixWizardSide();
        wizard && DocumentHooks::GetFixUtilities().IsFixWizardRunning())
        wizard->BroadcastUnitChanged();
    if (m_toolSheets)
        m_toolSheets->RefreshToolPagesForUnits();
    if (view && view->m_hWnd)
        view->SetFocus();
}

namespace {

// The page when it is the one shown of a visible box.
ISectionPlaneListener* ShownSectionPage(CDockToolPage* page)
{
    CDockToolBox* box = page ? page->GetParentToolBox() : nullptr;
    if (!box || !box->IsVisible() || box->GetActivePage() != page)
        return nullptr;
    return dynamic_cast<ISectionPlaneListener*>(page);
}

} // namespace

void CMainFrame::RelaySectionPlane(double a, double b, double c)
{
    if (!m_toolSheets)
        return;
    for (CToolSheetManager::Kind kind : {CToolSheetManager::Section, CToolSheetManager::MultiSection})
        if (ISectionPlaneListener* page = ShownSectionPage(m_toolSheets->GetPage(kind)))
            page->OnSectionPlaneChanged(a, b, c);
}

void CMainFrame::RelaySectionUpdate()
{
    if (!m_toolSheets)
        return;
    for (CToolSheetManager::Kind kind : {CToolSheetManager::Section, CToolSheetManager::MultiSection})
        if (ISectionPlaneListener* page = ShownSectionPage(m_toolSheets->GetPage(kind)))
            page->OnSectionUpdateRequest();
}

bool CMainFrame::ReadBottomPlane(BottomPlaneParameters& parameters) const
{
    IBottomPlaneStore* store = MainFrameHooks::FrameHost().GetFrontEndBottomPlaneStore();
    if (store)
        store->ReadBottomPlane(parameters);
    return store != nullptr;
}

bool CMainFrame::StoreBottomPlane(const BottomPlaneParameters& parameters)
{
    IBottomPlaneStore* store = MainFrameHooks::FrameHost().GetFrontEndBottomPlaneStore();
    if (store)
        store->StoreBottomPlane(parameters);
    return store != nullptr;
}

void CMainFrame::RefreshSupportSurfaceList()
{
    using FrameHandling::Action;
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    auto* list = m_toolSheets ? dynamic_cast<ISupportSurfaceListPage*>(
                                    m_toolSheets->GetPage(CToolSheetManager::SupportSurfaceList))
                              : nullptr;
    if (list)
        list->ReReadCurrentSupport();
    const int64_t surfaces = services.GetFact(FrameHandling::Fact::FirstPartSupportSurfaces);
    if (surfaces >= 0) {
        services.Run(Action::SupportTakeFirstPart);
        if (list && MainFrameHooks::FrameHost().GetModule() == kSupportModule)
            list->SetCurrentItem(int32_t(surfaces + 1));
        return;
    }
    services.Run(Action::SupportClearCurrent);
    if (list)
        list->SetCurrentItem(0);
}

void CMainFrame::EnableFrameInput(bool disable)
{
    EnableWindow(TRUE);
    for (CControlBar* bar : GetControlBars())
        if (bar && bar->m_hWnd)
            bar->EnableWindow(!disable);
    if (CView* view = GetActiveView(); view && view->m_hWnd)
        if (CWnd* child = view->GetWindow(GW_CHILD))
            child->EnableWindow(!disable);
    const HMENU menu = ::GetMenu(m_hWnd);
    if (!menu)
        return;
    const int count = ::GetMenuItemCount(menu);
    for (int item = 0; item < count; ++item)
        ::EnableMenuItem(menu, UINT(item), MF_BYPOSITION | (disable ? MF_GRAYED : MF_ENABLED));
    ::DrawMenuBar(m_hWnd);
}
