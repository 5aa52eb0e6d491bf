// The 2D support view and edit window headless: zooms by wheel, drag and button, the
// orientation, the right press that reaches the tools, and the dialog's options.
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/MUserUnit.h"

#include "Edit2DTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "render/RenderFactory.h"
#include "support/editing/edit2d/CutMode.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "support/editing/edit2d/DlgVolumeEdit2D.h"
#include "support/editing/edit2d/Edit2DTools.h"
#include "support/editing/edit2d/Edit2DWindows.h"
#include "support/editing/edit2d/ItemView.h"
#include "support/editing/edit2d/LineMode.h"
#include "support/editing/edit2d/SelectMode.h"
#include "support/editing/edit2d/SupportEditors.h"
#include "support/editing/edit2d/VolumeMode.h"
#include "ui/controlkit/controls/SmallControls.h"
#include "platform/win/window/Prompter.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/camera/CameraPanZoom.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

// Runs the 2D support view and its two dialogs as real windows, feeds them window messages or
// direct tool calls, and checks the view window, the tools' state, the surface's walls, the undo
// steps and the stored preferences. ItemViewScene hosts a bare view, EditWindowScene the wall
// editor and VolumeWindowScene the outline editor, all on the scene of a box part with one support
// surface. The modes have to be registered before a view is made, and windows are closed before
// the modes go again. Message boxes are answered from a script and read back from the Prompter's
// log.
constexpr int kSide = 206; // a 200-pixel viewport inside the 3-pixel margin

class ItemViewScene : public edit2dtest::SurfaceScene {
protected:
    ItemViewScene()
    {
        // The three modes are registered before the child window exists, because the view takes
        // its tools from what is registered when it is made.
        RegisterLineMode(true);
        RegisterCutMode(true);
        RegisterSelectMode(true);
        EXPECT_TRUE(CItemView::RegisterWindowClass());
        EXPECT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP, CRect(0, 0, 300, 300), nullptr, 0));
        HWND child = ::CreateWindowExW(0, CItemView::kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, kSide, kSide,
                                       host.m_hWnd, reinterpret_cast<HMENU>(uintptr_t(2950)), AfxGetInstanceHandle(),
                                       nullptr);
        // The window class makes the C++ object itself, so it is looked up by its handle. The cast
        // gives null when the window or its object is missing, which is why the tests assert view
        // before using it.
        view = dynamic_cast<CItemView*>(CWnd::FromHandlePermanent(child));
        if (view) {
            view->SetSupport(support);
            // For the view, false means seen from above: larger x lies further right.
            view->SetOrientation(false);
            // 200000 units across a viewport of 200 pixels, so about 1000 units a pixel.
            view->GetViewPoint().SetViewWindow(-100000, -100000, 100000, 100000);
        }
    }
    ~ItemViewScene() override
    {
        // Destroying the host takes the child view with it, so no view is left when the modes are
        // unregistered below.
        host.DestroyWindow();
        RegisterLineMode(false);
        RegisterCutMode(false);
        RegisterSelectMode(false);
    }
    // x min, x max, y min, y max of the view window.
    std::array<double, 4> Window() const
    {
        // The view window has six limits; the last two, beyond x and y, are not passed on.
        double w[6];
        view->GetViewPoint().GetViewWindow(w);
        return {w[0], w[1], w[2], w[3]};
    }
    POINT PixelOf(double x, double y) const
    {
        // Asks for the matrix at each call, so the answer follows zooms and turns made in between.
        MMTransformMatrix m;
        view->GetViewPoint().GetViewMatrix(m);
        return Edit2D::ModelToPixel(m, Edit2D::ModelPoint{x, y});
    }
    void Wheel(short delta, POINT client)
    {
        // A wheel message carries screen coordinates, unlike the other mouse messages, so the
        // client point is converted first.
        POINT screen = client;
        ::ClientToScreen(view->m_hWnd, &screen);
        ::SendMessageW(view->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(screen.x, screen.y));
    }
    void Mouse(UINT message, UINT flags, POINT client)
    {
        ::SendMessageW(view->m_hWnd, message, flags, MAKELPARAM(client.x, client.y));
    }

    CWnd host;
    CItemView* view = nullptr;
};

TEST_F(ItemViewScene, TheTemplateClassMakesTheViewWithItsTools)
{
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->GetLineMode(), nullptr);
    EXPECT_NE(view->GetCutMode(), nullptr);
    EXPECT_NE(view->GetSelectMode(), nullptr);
    EXPECT_FALSE(view->GetMouseManager().GetActiveMode()) << "no tool until a dialog picks one";
}

TEST_F(ItemViewScene, ABackEndSwitchDropsTheSurfaceMadeOnTheOldOne)
{
    ASSERT_NE(view, nullptr);
    auto stub = std::make_unique<IVRenderFactoryStubSoftware>();
    ASSERT_TRUE(stub->Init(1));
    SetCurrentRenderFactoryStub(std::move(stub));
    // The new size has to come after the factory is set, since it is what makes the view create
    // its render objects from that factory.
    view->MoveWindow(0, 0, kSide + 10, kSide + 10);
    EXPECT_TRUE(view->HasRenderSurface()) << "a size makes the render objects";
    // After this notification the view must have let go of what it made, because the factory
    // behind it is about to be replaced.
    CorvanCore::PostDocumentNotification(30, nullptr);
    EXPECT_FALSE(view->HasRenderSurface());
    CorvanCore::PostDocumentNotification(31, nullptr);
    // The factory is shared by the whole program, so it is taken out again and the next test
    // starts without one.
    SetCurrentRenderFactoryStub(nullptr);
}

// The application's camera modes in the factory for the fixture's life, made before the view.
struct CameraModeRows {
    CameraModeRows() { RegisterCameraModes(); }
    ~CameraModeRows()
    {
        // The same indexes are registered again with an empty entry, so that views made by later
        // tests do not find these camera modes.
        for (const int index : {CorvanCore::MouseModes::Rotation, CorvanCore::MouseModes::Pan,
                                CorvanCore::MouseModes::WheelZoom, CorvanCore::MouseModes::ZoomWindow,
                                CorvanCore::MouseModes::Select})
            RegisterMouseMode(index, {});
    }
};

// Bases are built from left to right, so the camera modes are registered before ItemViewScene
// makes its view, and unregistered only after that view has been destroyed.
class ItemViewCameraScene : private CameraModeRows, public ItemViewScene {};

TEST_F(ItemViewCameraScene, ThePanAndZoomWindowModesWorkOnTheViewsOwnWindow)
{
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetMouseManager().FindMode(CorvanCore::MouseModes::Pan), nullptr);
    ASSERT_NE(view->GetMouseManager().FindMode(CorvanCore::MouseModes::ZoomWindow), nullptr);
    const auto before = Window();
    // Shift and the right button pan while held; releasing Shift ends the pan.
    Mouse(WM_MOUSEMOVE, MK_RBUTTON | MK_SHIFT, POINT{100, 100});
    // The first move with the buttons held switches the mode; the second one, 20 pixels further,
    // does the panning.
    EXPECT_EQ(view->GetMouseManager().GetActiveModeIndex(), CorvanCore::MouseModes::Pan);
    Mouse(WM_MOUSEMOVE, MK_RBUTTON | MK_SHIFT, POINT{120, 100});
    Mouse(WM_MOUSEMOVE, MK_RBUTTON, POINT{120, 100});
    // The right button is still down in the last move, so it is the missing Shift that ends the
    // pan.
    EXPECT_NE(view->GetMouseManager().GetActiveModeIndex(), CorvanCore::MouseModes::Pan);
    const auto after = Window();
    EXPECT_NEAR(after[1] - after[0], before[1] - before[0], 1e-6) << "a pan keeps the size";
    EXPECT_NE(after[0], before[0]) << "and moves the window";
    view->ActivateZoomWindow();
    EXPECT_EQ(view->GetMouseManager().GetActiveModeIndex(), CorvanCore::MouseModes::ZoomWindow);
}

TEST_F(ItemViewScene, WheelTurnsZoomAboutTheCursorByWholeNotches)
{
    ASSERT_NE(view, nullptr);
    const POINT cursor{150, 60};
    // The model point under the cursor is noted first; a zoom about the cursor must leave it under
    // the same pixel.
    const MMPoint2d<double> under = view->WindowPointOf(cursor);
    const auto before = Window();
    Wheel(60, cursor);
    // A notch is 120, so 60 is less than one and the window must stay exactly as it was.
    EXPECT_EQ(Window(), before) << "half a notch zooms nothing";
    Wheel(-240, cursor);
    const auto after = Window();
    // -240 is two notches backwards and widens the window by 0.4 of its width: 200000 units would
    // become 280000.
    EXPECT_NEAR(after[1] - after[0], 1.4 * (before[1] - before[0]), 1e-6);
    const MMPoint2d<double> still = view->WindowPointOf(cursor);
    EXPECT_NEAR(still.x, under.x, 1e-6);
    EXPECT_NEAR(still.y, under.y, 1e-6);
}

TEST_F(ItemViewScene, ControlRightDragZoomsAboutWhereItStartedAndTheWindowStaysSquare)
{
    ASSERT_NE(view, nullptr);
    const auto before = Window();
    const POINT start{50, 50};
    const MMPoint2d<double> anchor = view->WindowPointOf(start);
    // The first move with Control and the right button fixes the start, the second drags 10 pixels
    // down, and the third, with nothing held, ends the drag.
    Mouse(WM_MOUSEMOVE, MK_RBUTTON | MK_CONTROL, start);
    Mouse(WM_MOUSEMOVE, MK_RBUTTON | MK_CONTROL, POINT{50, 60});
    Mouse(WM_MOUSEMOVE, 0, POINT{50, 60});
    const auto after = Window();
    // 10 pixels make a factor of 1.1, which is one percent a pixel.
    EXPECT_NEAR(after[1] - after[0], 1.1 * (before[1] - before[0]), 1e-6);
    EXPECT_NEAR(after[3] - after[2], after[1] - after[0], 1e-6);
    // The share of the window's width that lies left of the anchor. If it is the same after the
    // zoom, the anchor has kept its pixel column.
    const double fx = (anchor.x - before[0]) / (before[1] - before[0]);
    EXPECT_NEAR((anchor.x - after[0]) / (after[1] - after[0]), fx, 1e-9) << "the start point keeps its place";

    // Zoomed in as far as it goes: 6 units across, however much further.
    for (int i = 0; i < 60; ++i)
        view->ZoomAboutPoint(0.5, 0, 0);
    // Sixty halvings would leave far less than one unit, so the width of 6 shows the lower limit
    // at work, in both directions.
    EXPECT_NEAR(Window()[1] - Window()[0], 6, 1e-9);
    EXPECT_NEAR(Window()[3] - Window()[2], 6, 1e-9);
}

TEST_F(ItemViewScene, SeenFromBelowLargerXLiesLeft)
{
    ASSERT_NE(view, nullptr);
    // The scene starts seen from above; this is the order that the turn must reverse.
    EXPECT_LT(PixelOf(0, 0).x, PixelOf(10000, 0).x);
    view->SetOrientation(true);
    view->ZoomToSupport();
    EXPECT_GT(PixelOf(0, 0).x, PixelOf(10000, 0).x);
    EXPECT_TRUE(view->IsFromBelow());
}

TEST_F(ItemViewScene, TheSurfaceZoomTakesInTheNearestCornerOfItsSurroundingsOnRequest)
{
    ASSERT_NE(view, nullptr);
    const auto wall = [](MSupportSurface& s, int32_t x, int32_t y, int32_t dx, int32_t dy) {
        auto plane = std::make_unique<SupportPlane>();
        MakePlaneLine(*plane, x, y, dx, dy);
        plane->type = 22;
        s.planes.Append(std::move(plane));
    };
    surface->box = SupportBox();
    wall(*surface, 0, 0, 10000, 10000);
    MSupportSurface* far = support->NewSurface(1);
    wall(*far, 50000, 0, 10000, 0);
    // The first surface is made current explicitly, because the zoom to the active surface depends
    // on it and a surface has just been added.
    support->currentSurface = surface;
    view->ZoomToActiveSurface(false);
    const auto alone = Window();
    // The wall spans 10000 by 10000, and 10 percent on top gives 11000.
    EXPECT_NEAR(alone[1] - alone[0], 11000, 1e-6) << "the walls' box, 10 % larger";
    view->ZoomToActiveSurface(true);
    const auto around = Window();
    // The nearest pair of corners: (10000, 0) here and (50000, 0) there.
    EXPECT_NEAR(around[1] - around[0], 1.1 * 50000, 1e-6);
    // The window runs about x 0 to 50000. The far wall's other end at 60000 stays out, since only
    // its nearest corner is taken in.
    EXPECT_NEAR((around[0] + around[1]) / 2, 25000, 1e-6);

    // The far wall reaches past the part on one side: the support fit shows the walls' box
    // (x 0 to 60000), not the part's.
    view->ZoomToSupport();
    const auto fit = Window();
    // Unlike the surface zoom, this fit adds no margin: 60000 is the walls' box itself.
    EXPECT_NEAR(fit[1] - fit[0], 60000, 1e-6);
    EXPECT_NEAR((fit[0] + fit[1]) / 2, 30000, 1e-6);
}

TEST_F(ItemViewScene, ARightPressReachesTheToolsThatAreNotActive)
{
    ASSERT_NE(view, nullptr);
    MMouse2DLine* line = view->GetLineMode();
    MMouse2DCut* cut = view->GetCutMode();
    ASSERT_TRUE(line && cut);
    // The tools are called directly below, so their transformations are brought up to date first;
    // otherwise their pixels would not match the view.
    view->UpdateModeTransforms();
    // Given straight to the line tool, because no tool is active and a message to the window would
    // not start this input.
    line->OnLButtonDown(MK_LBUTTON, POINT{20, 20});
    ASSERT_EQ(line->GetInputState(), MMouse2DLine::Collecting);
    cut->SetToolKind(1);
    // This press goes through the window, as it is the view's passing on to both inactive tools
    // that is being tested.
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON, POINT{30, 30});
    EXPECT_EQ(line->GetInputState(), MMouse2DLine::Idle) << "the two-click input is cancelled";
    ASSERT_EQ(Steps(), 1u) << "the polygon cut runs, empty as it is";
    EXPECT_EQ(LastKind(), MMouse2DCut::kPolygonKind);
}

// A 2D edit window destroyed, and the modes its making registered gone again.
void CloseEdit2DWindow(std::unique_ptr<CWnd>& window)
{
    // The order matters: first the window goes, then its object, then the registered modes. The
    // handle is checked because a test may have destroyed the window already.
    if (window && window->m_hWnd)
        window->DestroyWindow();
    window.reset();
    RegisterEdit2DWindowParts(false);
}

// The edit window from its template, with the English resources.
class EditWindowScene : public edit2dtest::SurfaceScene {
protected:
    EditWindowScene()
    {
        window = MakeSupportEdit2DWindow(nullptr);
        // Points into window, which owns the object; null when the template made something else,
        // so the tests assert it first.
        dialog = dynamic_cast<CDlgEdit2D*>(window.get());
    }
    ~EditWindowScene() override { CloseEdit2DWindow(window); }
    HWND Item(UINT id) const { return ::GetDlgItem(dialog->m_hWnd, int(id)); }
    void Toggle(UINT id)
    {
        // The check mark is changed by hand, because a WM_COMMAND sent to the dialog only reports
        // a click and does not make the button toggle itself.
        const bool on = ::IsDlgButtonChecked(dialog->m_hWnd, int(id)) == BST_CHECKED;
        ::CheckDlgButton(dialog->m_hWnd, int(id), on ? BST_UNCHECKED : BST_CHECKED);
        ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Item(id)));
    }
    bool Checked(UINT id) const { return ::IsDlgButtonChecked(dialog->m_hWnd, int(id)) == BST_CHECKED; }

    // Built before the constructor body makes the window and destroyed after the destructor has
    // closed it, so the dialog reads and writes its preferences within this object's life.
    preferencestest::TestRoot m_test{"corvan-edit2dwindow-"};
    std::unique_ptr<CWnd> window;
    CDlgEdit2D* dialog = nullptr;
};

TEST_F(EditWindowScene, AutomaticApplyDisablesApplyAndReachesTheLineTool)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd && dialog->GetView());
    dialog->RefreshFromSupport(true);
    // With automatic apply on there is nothing for the button to do, so it is greyed.
    EXPECT_FALSE(::IsWindowEnabled(Item(CDlgEdit2D::kApply)));
    MMouse2DLine* line = dialog->GetView()->GetLineMode();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->GetAutomaticApply());
    Toggle(CDlgEdit2D::kAutoApply);
    EXPECT_TRUE(::IsWindowEnabled(Item(CDlgEdit2D::kApply)));
    EXPECT_FALSE(line->GetAutomaticApply());
    // The fallback passed here is true, so false can only come from a stored value.
    EXPECT_FALSE(PreferenceValue<bool>(L"Module_Settings/Support", L"AutoApplyEdit2D", true));

    // A wall drawn now waits; switching automatic apply back on applies it.
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgEdit2D::kLineTools[0], BN_CLICKED), 0);
    EXPECT_EQ(dialog->GetView()->GetMouseManager().GetActiveModeIndex(), MMouse2DLine::kModeIndex);
    // Two clicks make one wall, from pixel 40 to pixel 140 on the same row. With automatic apply
    // off it joins the pending lines and makes no undo step.
    line->OnLButtonDown(MK_LBUTTON, POINT{40, 100});
    line->OnLButtonDown(MK_LBUTTON, POINT{140, 100});
    EXPECT_EQ(line->GetPendingLines().size(), 1u);
    EXPECT_EQ(Steps(), 0u);
    Toggle(CDlgEdit2D::kAutoApply);
    EXPECT_TRUE(line->GetPendingLines().empty());
    EXPECT_EQ(Steps(), 1u);
    EXPECT_FALSE(::IsWindowEnabled(Item(CDlgEdit2D::kApply)));
}

TEST_F(EditWindowScene, WallsNotAppliedOutliveARedoRefreshATurnAndANewSize)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd && dialog->GetView());
    dialog->RefreshFromSupport(true);
    Toggle(CDlgEdit2D::kAutoApply);
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgEdit2D::kLineTools[0], BN_CLICKED), 0);
    MMouse2DLine* line = dialog->GetView()->GetLineMode();
    ASSERT_NE(line, nullptr);
    line->OnLButtonDown(MK_LBUTTON, POINT{40, 100});
    line->OnLButtonDown(MK_LBUTTON, POINT{140, 100});
    ASSERT_EQ(line->GetPendingLines().size(), 1u);
    // A copy, not a reference: the pending list is refreshed, turned and applied below, and the
    // values are compared with it afterwards.
    const SupportPlane drawn = line->GetPendingLines().front();

    dialog->Refresh();
    const bool wasFromBelow = dialog->GetView()->IsFromBelow();
    // The dialog's flag has the opposite sense of the view's: true asks for the view from above.
    // Passing the present IsFromBelow() therefore turns the view, for instance from false to true.
    dialog->SetOrientation(wasFromBelow);
    ASSERT_NE(dialog->GetView()->IsFromBelow(), wasFromBelow) << "turned";
    RECT r{};
    ::GetWindowRect(dialog->m_hWnd, &r);
    ::MoveWindow(dialog->m_hWnd, r.left, r.top, r.right - r.left + 40, r.bottom - r.top + 30, TRUE);
    ASSERT_EQ(line->GetPendingLines().size(), 1u);
    // Pending walls are held in model units, so neither the turn nor the new size may change their
    // start or direction.
    EXPECT_EQ(line->GetPendingLines().front().startX, drawn.startX) << "where it was drawn on the part";
    EXPECT_EQ(line->GetPendingLines().front().dirX, drawn.dirX);
    EXPECT_EQ(Steps(), 0u);

    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgEdit2D::kApply, BN_CLICKED), LPARAM(Item(CDlgEdit2D::kApply)));
    EXPECT_TRUE(line->GetPendingLines().empty());
    // The box part has no hand-drawn walls at first, so the one wall found here is the pending
    // one, now stored.
    ASSERT_EQ(HandWalls().size(), 1u);
    EXPECT_EQ(HandWalls().front()->startX, drawn.startX);
    EXPECT_EQ(Steps(), 1u);
}

TEST_F(EditWindowScene, AutoZoomAndAutoUnzoomExcludeEachOther)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    dialog->RefreshFromSupport(true);
    // Each row is one click and the state expected after it. Switching one option on puts the
    // other off, and the last row clicks the active one again, which leaves both off.
    const struct {
        UINT toggle;
        bool zoom, unzoom;
    } steps[] = {{CDlgEdit2D::kAutoZoom, true, false},
                 {CDlgEdit2D::kAutoUnzoom, false, true},
                 {CDlgEdit2D::kAutoZoom, true, false},
                 {CDlgEdit2D::kAutoZoom, false, false}};
    for (const auto& step : steps) {
        Toggle(step.toggle);
        EXPECT_EQ(Checked(CDlgEdit2D::kAutoZoom), step.zoom);
        EXPECT_EQ(Checked(CDlgEdit2D::kAutoUnzoom), step.unzoom);
        // The fallback is the opposite of the expected value, so a preference that was not written
        // fails the check.
        EXPECT_EQ(PreferenceValue<bool>(L"Module_Settings/Support", L"AutoZoomEdit2D", !step.zoom), step.zoom);
        EXPECT_EQ(PreferenceValue<bool>(L"Module_Settings/Support", L"AutoUnzoomEdit2D", !step.unzoom), step.unzoom);
    }
}

TEST_F(EditWindowScene, SurfacesNotEditedWithWallsDisableTheTools)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    for (const int32_t type : {0, 12, 13, 14, 15, 17}) {
        SCOPED_TRACE(type);
        surface->supportType = type;
        dialog->RefreshFromSupport(false);
        // Of the types tried here, 0 and 12 keep the tools enabled, while 13, 14, 15 and 17
        // disable them.
        const bool editable = type <= 12;
        for (const UINT id : CDlgEdit2D::kLineTools)
            EXPECT_EQ(bool(::IsWindowEnabled(Item(id))), editable) << id;
        for (const UINT id : {CDlgEdit2D::kCutBox, CDlgEdit2D::kCutPolygon, CDlgEdit2D::kSelectSingle,
                              CDlgEdit2D::kSelectChain, CDlgEdit2D::kAutoApply})
            EXPECT_EQ(bool(::IsWindowEnabled(Item(id))), editable) << id;
    }
}

TEST_F(EditWindowScene, ToolsShowTheirRowOfSettingsWhichReachThePreferences)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    // The dialog must be shown, because IsWindowVisible() also asks whether the parents are
    // visible and would answer false for the whole row.
    dialog->ShowWindow(SW_SHOW);
    dialog->RefreshFromSupport(true);
    const struct {
        int tool;
        CDlgEdit2D::ExtraRow row;
        UINT shown, hidden;
    } tools[] = {{9, CDlgEdit2D::kCircleRow, CDlgEdit2D::kCircleSegments, CDlgEdit2D::kCornerDistance},
                 {11, CDlgEdit2D::kCornerRow, CDlgEdit2D::kCornerDistance, CDlgEdit2D::kCircleSegments},
                 {3, CDlgEdit2D::kGussetRow, CDlgEdit2D::kGussetToBlock, CDlgEdit2D::kCornerLines},
                 {0, CDlgEdit2D::kNoRow, 0, CDlgEdit2D::kGussetToBlock}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool);
        ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgEdit2D::kLineTools[t.tool], BN_CLICKED), 0);
        EXPECT_EQ(dialog->GetExtraRow(), t.row);
        // The tool without a row of its own has 0 here, which stands for no control to look for.
        if (t.shown)
            EXPECT_TRUE(::IsWindowVisible(Item(t.shown)));
        EXPECT_FALSE(::IsWindowVisible(Item(t.hidden)));
    }
    // A typed count is kept when the edit loses the focus; one out of range gives way.
    for (const auto& [typed, kept] : {std::pair{L"12", 12}, std::pair{L"300000", 12}}) {
        ::SetWindowTextW(Item(CDlgEdit2D::kCircleSegments), typed);
        ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgEdit2D::kCircleSegments, EN_KILLFOCUS),
                       LPARAM(Item(CDlgEdit2D::kCircleSegments)));
        // 12 is taken over; 300000 is out of range, so both the dialog and the preference must
        // still hold the 12 from the round before.
        EXPECT_EQ(dialog->circleSegments, kept) << typed;
        EXPECT_EQ(PreferenceValue<int32_t>(L"Module_Settings/Support", L"m_edit2d_num_circle_segments", 0), kept);
    }
    // The distance's label names the unit once, however often the dialog is loaded.
    dialog->RefreshFromSupport(false);
    dialog->RefreshFromSupport(false);
    wchar_t label[256] = {};
    ::GetWindowTextW(Item(CDlgEdit2D::kCornerDistanceLabel), label, 256);
    const std::wstring text = label;
    // The first and the last opening bracket are the same one, so the unit was not appended again
    // by the repeated loads.
    EXPECT_EQ(text.find(L'('), text.rfind(L'(')) << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(L" ("), std::wstring::npos);
    EXPECT_EQ(text.back(), L')');
    EXPECT_EQ(text.find(L"()"), std::wstring::npos) << "a unit is named";
}

// The corner distance is a length: a unit switch shows the same distance in the new unit and
// back again, and the label names the new unit.
TEST_F(EditWindowScene, TheCornerDistanceKeepsItsLengthThroughUnitSwitches)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    MUserUnit& unit = MUserUnit::GetInstance();
    // The unit is one for the whole program, so the test sets its starting point and does not rely
    // on what ran before.
    unit.SetUnit(MUserUnit::UNIT_MM);
    ::SetWindowTextW(Item(CDlgEdit2D::kCornerDistance), L"5");
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgEdit2D::kCornerDistance, EN_KILLFOCUS),
                   LPARAM(Item(CDlgEdit2D::kCornerDistance)));
    unit.SetUnit(MUserUnit::UNIT_INCH);
    // 5 mm are 5 / 25.4, about 0.19685 inch.
    EXPECT_NEAR(dialog->cornerDistance, 5.0 / 25.4, 1e-6);
    wchar_t text[64] = {};
    ::GetWindowTextW(Item(CDlgEdit2D::kCornerDistance), text, 64);
    // The text is compared more loosely than the value, since the edit shows a limited number of
    // digits.
    EXPECT_NEAR(std::wcstod(text, nullptr), 5.0 / 25.4, 1e-4);
    ::GetWindowTextW(Item(CDlgEdit2D::kCornerDistanceLabel), text, 64);
    EXPECT_NE(std::wstring(text).find(L"(" + std::wstring(unit.GetName()) + L")"), std::wstring::npos);
    unit.SetUnit(MUserUnit::UNIT_MM);
    // Exactly 5 is asked for: a rounding error left over from the way to inches and back would
    // fail here.
    EXPECT_EQ(dialog->cornerDistance, 5.0f);
    EXPECT_EQ(PreferenceValue<float>(L"Module_Settings/Support", L"m_edit2d_reinforcement_corner_distance", 0.f), 5.0f);
}

// The buttons name what they do in their tooltips and show their pictures: the view buttons
// those of the main view's strip, the tool buttons those of the 2D tools' strip.
TEST_F(EditWindowScene, ButtonsCarryTheirTooltipsAndPictures)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    std::unique_ptr<CWnd> volumeWindow = MakeVolumeEdit2DWindow(nullptr);
    auto* volume = dynamic_cast<CDlgVolumeEdit2D*>(volumeWindow.get());
    ASSERT_TRUE(volume && volume->m_hWnd);
    const struct {
        CWnd* window;
        size_t buttons;
    } windows[] = {{dialog, 21}, {volume, 14}}; // the template has no second view button (2615)
    for (const auto& w : windows) {
        EXPECT_NE(::SendMessageW(w.window->m_hWnd, WM_GETICON, 0, 0), 0) << "the window's small icon";
        // The two dialogs are different classes, so the button list is fetched through whichever
        // one the row's window stands for.
        const auto& buttons = w.window == dialog ? dialog->GetToolButtons() : volume->GetToolButtons();
        ASSERT_EQ(buttons.size(), w.buttons);
        for (const auto& button : buttons) {
            ASSERT_TRUE(button->m_hWnd);
            const UINT id = UINT(::GetDlgCtrlID(button->m_hWnd));
            SCOPED_TRACE(id);
            // The control found by its number in the dialog must be the very object in the list,
            // which shows that the button was attached to the template's window.
            EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(w.window->m_hWnd, int(id))), button.get());
            EXPECT_FALSE(button->GetToolTipText().empty()) << button->GetToolTipId();
            // The button's kind is held in the low style bits, so they are masked out before the
            // comparison.
            EXPECT_EQ(button->GetStyle() & BS_TYPEMASK, UINT(BS_OWNERDRAW)) << "a picture";
        }
    }
    volumeWindow->DestroyWindow();
}

// A main window that takes Delete as its shortcut and hears every key offered to it.
class ShortcutWindow : public CWnd {
public:
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // The key is noted before the answer, so the list also holds the keys that the frame does
        // not take.
        heard.push_back(UINT(msg->wParam));
        return msg->wParam == VK_DELETE;
    }
    std::vector<UINT> heard;
};

// The frame's shortcuts (undo, the support tools) work while a 2D window has the keyboard:
// a key press goes to the frame first and is used up when the frame takes it. The view
// button passes the focus through the main view and starts the tools over.
TEST_F(EditWindowScene, KeysReachTheFramesShortcutsFirstAndTheViewButtonComesBack)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd && dialog->GetView());
    std::unique_ptr<CWnd> volumeWindow = MakeVolumeEdit2DWindow(nullptr);
    ASSERT_TRUE(volumeWindow && volumeWindow->m_hWnd);
    CWinApp app{L"Edit2DKeys"};
    ShortcutWindow frame;
    ASSERT_TRUE(frame.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    // The dialogs find the frame through the application's main window, so it has to be in place
    // before the keys are sent.
    app.m_pMainWnd = &frame;
    for (CWnd* window : {static_cast<CWnd*>(dialog), volumeWindow.get()}) {
        frame.heard.clear();
        MSG key{window->m_hWnd, WM_KEYDOWN, VK_DELETE, 0, 0, {0, 0}};
        EXPECT_TRUE(window->PreTranslateMessage(&key)) << "the frame's shortcut";
        // Escape is offered as well but not taken by the frame; its return value is not checked,
        // just that the frame heard it.
        MSG other{window->m_hWnd, WM_SYSKEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
        window->PreTranslateMessage(&other);
        MSG typed{window->m_hWnd, WM_CHAR, L'a', 0, 0, {0, 0}};
        window->PreTranslateMessage(&typed);
        // The typed character is missing from the list: of the three messages, the two key presses
        // are offered to the frame.
        EXPECT_EQ(frame.heard, (std::vector<UINT>{VK_DELETE, VK_ESCAPE})) << "presses only";
    }
    // Delete typed into the surface number stays in the box.
    frame.heard.clear();
    // The same key as before, but aimed at the number's edit control instead of the dialog, where
    // Delete has to edit the text.
    MSG typing{Item(CDlgEdit2D::kSurfaceNumber), WM_KEYDOWN, VK_DELETE, 0, 0, {0, 0}};
    static_cast<CWnd*>(dialog)->PreTranslateMessage(&typing);
    EXPECT_TRUE(frame.heard.empty());
    // Both are locals, so the pointer is cleared before the frame's window goes and the
    // application object is not left pointing at it.
    app.m_pMainWnd = nullptr;
    frame.DestroyWindow();

    dialog->ShowWindow(SW_SHOW);
    dialog->RefreshFromSupport(true);
    MMouse2DLine* line = dialog->GetView()->GetLineMode();
    ASSERT_NE(line, nullptr);
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgEdit2D::kLineTools[0], BN_CLICKED), 0);
    // An input with one of its two clicks made, so that starting the tools over has something to
    // cancel.
    line->OnLButtonDown(MK_LBUTTON, POINT{20, 20});
    ASSERT_EQ(line->GetInputState(), MMouse2DLine::Collecting);
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgEdit2D::kFocusMainView, BN_CLICKED),
                   LPARAM(Item(CDlgEdit2D::kFocusMainView)));
    EXPECT_EQ(line->GetInputState(), MMouse2DLine::Idle);
    // The focus ends on the 2D view, so the keyboard works there again after the pass through the
    // main view.
    EXPECT_EQ(::GetFocus(), dialog->GetView()->m_hWnd);
    volumeWindow->DestroyWindow();
}

TEST_F(EditWindowScene, AnOutOfRangeSurfaceNumberIsPutBack)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    dialog->RefreshFromSupport(false);
    EXPECT_EQ(dialog->surfaceNumber, 1);
    // There is one surface, so 1 is the only valid number; 0 and 2 lie just below and just above
    // it.
    for (const wchar_t* typed : {L"0", L"2"}) {
        ::SetWindowTextW(Item(CDlgEdit2D::kSurfaceNumber), typed);
        ::SetFocus(Item(CDlgEdit2D::kSurfaceNumber));
        ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // The rejected number reaches neither the dialog's value nor the edit, which shows the old
        // one again.
        EXPECT_EQ(dialog->surfaceNumber, 1) << typed;
        wchar_t shown[8] = {};
        ::GetWindowTextW(Item(CDlgEdit2D::kSurfaceNumber), shown, 8);
        EXPECT_EQ(std::wstring(shown), L"1");
        EXPECT_TRUE(::IsWindow(dialog->m_hWnd)) << "Enter in the number keeps the window";
    }
    // Closing only hides it: the frame shows the same window again.
    dialog->ShowWindow(SW_SHOW);
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // The window still exists but is no longer visible.
    EXPECT_TRUE(::IsWindow(dialog->m_hWnd));
    EXPECT_FALSE(dialog->IsWindowVisible());
}

// The volume window's outlines belong to a volume surface: with another surface current it
// holds none, greys its editing, and a stale outline is never stored over that surface.
class VolumeWindowScene : public edit2dtest::SurfaceScene {
protected:
    VolumeWindowScene()
    {
        // Type 13 is what the volume window edits; it is set before the window is made.
        surface->supportType = 13;
        const int32_t corners[3][2] = {{0, 0}, {10000, 0}, {0, 10000}};
        for (int k = 0; k < 3; ++k) {
            auto plane = std::make_unique<SupportPlane>();
            const auto& a = corners[k];
            // The remainder closes the ring: the third wall runs from corner 2 back to corner 0.
            const auto& b = corners[(k + 1) % 3];
            MakePlaneLine(*plane, a[0], a[1], b[0] - a[0], b[1] - a[1]);
            // Type 28 marks an outline's first wall and 29 those that follow, which is how several
            // outlines in one list are told apart.
            plane->type = k == 0 ? 28 : 29;
            surface->planes.Append(std::move(plane));
        }
        window = MakeVolumeEdit2DWindow(nullptr);
        dialog = dynamic_cast<CDlgVolumeEdit2D*>(window.get());
    }
    ~VolumeWindowScene() override { CloseEdit2DWindow(window); }
    bool Enabled(UINT id) const { return ::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, int(id))); }
    size_t Walls() const
    {
        // Counts the entries that are set on the scene's own surface object, so it is meant for
        // tests in which nothing replaces the support.
        size_t n = 0;
        for (const auto& plane : surface->planes)
            n += plane ? 1 : 0;
        return n;
    }

    preferencestest::TestRoot m_test{"corvan-volumewindow-"};
    std::unique_ptr<CWnd> window;
    CDlgVolumeEdit2D* dialog = nullptr;
};

TEST_F(VolumeWindowScene, OnlyAVolumeSurfaceIsLoadedAndStored)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd && dialog->GetView());
    dialog->Refresh(true, false);
    MMouse2DVolume* volume = dialog->GetView()->GetVolumeMode();
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->Outlines().size(), 1u);
    EXPECT_EQ(volume->Outlines().front().model.size(), 3u);
    EXPECT_TRUE(Enabled(CDlgVolumeEdit2D::kApply));
    EXPECT_TRUE(Enabled(CDlgVolumeEdit2D::kToolButtons[0]));
    // Copied while the surface is still a volume surface, to be put back later as a leftover.
    const M2D_EDIT_POINT_LIST stale = volume->Outlines().front();

    surface->supportType = 1;
    dialog->Refresh(true, false);
    EXPECT_TRUE(volume->Outlines().empty());
    EXPECT_TRUE(volume->BorderOutlines().empty());
    EXPECT_FALSE(Enabled(CDlgVolumeEdit2D::kApply));
    EXPECT_FALSE(Enabled(CDlgVolumeEdit2D::kToolButtons[0]));
    EXPECT_FALSE(Enabled(CDlgVolumeEdit2D::kCheck));
    // Puts the old outline into the tool behind the dialog's back and marks it as edited, so that
    // Apply has something it must refuse because of the surface's type.
    volume->Outlines().push_back(stale);
    volume->SetModified(true);
    EXPECT_FALSE(dialog->Apply());
    // The three walls from the set-up are all there and no undo step was made.
    EXPECT_EQ(Walls(), 3u);
    EXPECT_EQ(Steps(), 0u);
}

// Two outlines of 4 and 3 walls come in as 4 and 3 points and go back as the same 7 walls, each
// outline's first a 28. Apply refuses crossing outlines, outlines across the border and
// outlines outside it, each with its own message, and leaves the surface alone then.
TEST_F(VolumeWindowScene, OutlinesGoBackAsTheirWallsAndApplyRefusesWithItsReason)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd && dialog->GetView());
    using Ring = std::vector<std::array<int32_t, 2>>;
    // Replaces the surface's walls by closed rings, with a 28 at the start of each; a ring of four
    // points makes 28 29 29 29.
    const auto walls = [&](const std::vector<Ring>& rings) {
        surface->planes.Clear();
        for (const Ring& ring : rings)
            for (size_t k = 0; k < ring.size(); ++k) {
                auto plane = std::make_unique<SupportPlane>();
                const auto& a = ring[k];
                const auto& b = ring[(k + 1) % ring.size()];
                MakePlaneLine(*plane, a[0], a[1], b[0] - a[0], b[1] - a[1]);
                plane->type = k == 0 ? 28 : 29;
                surface->planes.Append(std::move(plane));
            }
    };
    const auto shown = [&] {
        std::vector<std::array<int32_t, 5>> out; // type, x, y, dx, dy
        // Read from the part and not from the fixture's pointer, so the walls are those of the
        // support the part has at that moment.
        for (const auto& plane : SupportGeneration::GetPartSupport(part)->currentSurface->planes)
            out.push_back({plane->type, plane->startX, plane->startY, plane->dirX, plane->dirY});
        return out;
    };
    const auto outline = [](const Ring& ring) {
        // Only the model points are filled in; Apply works from them, and the pixel points stay
        // empty.
        M2D_EDIT_POINT_LIST list;
        for (const auto& p : ring)
            list.model.push_back({p[0], p[1], 0});
        return list;
    };
    const Ring square{{0, 0}, {400, 0}, {400, 400}, {0, 400}}, triangle{{1000, 0}, {1400, 0}, {1000, 400}};
    walls({square, triangle});
    const auto before = shown();
    dialog->Refresh(true, false);
    MMouse2DVolume* volume = dialog->GetView()->GetVolumeMode();
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->Outlines().size(), 2u);
    EXPECT_EQ(volume->Outlines()[0].model.size(), 4u);
    EXPECT_EQ(volume->Outlines()[1].model.size(), 3u);
    const M2D_EDIT_POINT_LIST border = outline({{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}});

    // The border is replaced by a square from -5000 to 5000, so that the outlines at x 0 to 1400
    // lie well inside it.
    volume->BorderOutlines() = {border};
    volume->SetModified(true);
    hvn::win::Prompter::ClearLog();
    ASSERT_TRUE(dialog->Apply());
    // An empty log means that Apply stored the outlines without a message.
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), 108);
    EXPECT_EQ(shown(), before) << "7 walls, 28 29 29 29 28 29 29";

    // A figure of eight: the edge from (0, 0) to (400, 400) crosses the one from (400, 0) to (0,
    // 400) at (200, 200).
    const Ring eight{{0, 0}, {400, 400}, {400, 0}, {0, 400}};
    const struct {
        const char* name;
        std::vector<Ring> outlines;
        bool checkIntersection;
        uint32_t message; // 0: stored
    } cases[] = {
        {"crossing outlines", {eight}, true, CDlgVolumeEdit2D::kCrossing},
        {"across the border", {{{4000, 0}, {6000, 0}, {6000, 400}}}, true, CDlgVolumeEdit2D::kCrossingBorder},
        {"outside the border", {{{9000, 0}, {9400, 0}, {9000, 400}}}, true, CDlgVolumeEdit2D::kOutside},
        {"outside, the crossing checks off", {{{9000, 0}, {9400, 0}, {9000, 400}}}, false,
         CDlgVolumeEdit2D::kOutside},
        {"crossing, the crossing checks off", {eight}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        walls({square});
        // Walls and step count are taken afresh in each round, because a stored case adds a step
        // that the next round must not count as its own.
        const auto kept = shown();
        const size_t steps = Steps();
        volume->Outlines().clear();
        for (const Ring& ring : c.outlines)
            volume->Outlines().push_back(outline(ring));
        volume->BorderOutlines() = {border};
        volume->SetModified(true);
        dialog->checkIntersection = c.checkIntersection;
        hvn::win::Prompter::ClearLog();
        // One answer is prepared for the message box that a refusal brings up; the cases that
        // store do not use it, and it is cleared below.
        hvn::win::Prompter::Script({IDOK});
        EXPECT_EQ(dialog->Apply(), c.message == 0);
        const auto log = hvn::win::Prompter::Log();
        hvn::win::Prompter::ClearScript();
        if (c.message) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log.front().text, LoadResourceText(c.message));
            EXPECT_EQ(shown(), kept) << "the surface as it was";
            EXPECT_EQ(Steps(), steps);
            EXPECT_TRUE(volume->IsModified()) << "the outlines wait";
        } else {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(Steps(), steps + 1);
            // The figure of eight has four points and comes back as four walls.
            EXPECT_EQ(shown().size(), 4u) << "stored as they are";
        }
    }
    dialog->checkIntersection = true;
}

// The polygon's rubber band never reaches a place where the outline would cross itself: the
// pointer is put back on the last point. A vertex that cannot go or come says why.
TEST_F(VolumeWindowScene, ACrossingRubberBandPutsThePointerBackAndRefusedVertexEditsSayWhy)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd && dialog->GetView());
    dialog->ShowWindow(SW_SHOW);
    dialog->Refresh(true, false);
    CItemView* view = dialog->GetView();
    MMouse2DVolume* volume = view->GetVolumeMode();
    ASSERT_NE(volume, nullptr);
    volume->Outlines().clear();
    view->SelectVolumeTool(MMouse2DVolume::kPolygon);
    // Clicks go straight to the volume tool in view pixels, without passing through window
    // messages.
    const auto click = [&](int x, int y) { volume->OnLButtonDown(Edit2D::kLeftButton, POINT{x, y}); };
    click(100, 100);
    click(150, 100);
    click(100, 150);
    // Closing from (150, 150) would cross (150, 100)-(100, 150).
    ::SetCursorPos(0, 0);
    volume->OnMove(0, POINT{150, 150});
    // The edge from (150, 150) back to (100, 100) would meet the last edge at (125, 125). The
    // cursor was moved to the screen's corner before, so finding it on the last point means that
    // the tool put it there.
    POINT expected{100, 150}, at{};
    ::ClientToScreen(view->m_hWnd, &expected);
    ::GetCursorPos(&at);
    EXPECT_EQ(at.x, expected.x);
    EXPECT_EQ(at.y, expected.y);
    // Drops the three points, so that the next outline starts from nothing.
    volume->ClearPendingOutline();

    // A notch from the top dips below the line between the neighbours of the bottom vertex.
    const POINT notched[] = {{100, 150}, {150, 200}, {200, 150}, {200, 50}, {160, 50},
                             {150, 160}, {140, 50}, {100, 50}};
    volume->OnMove(0, notched[0]);
    for (const POINT& p : notched)
        click(p.x, p.y);
    // The double click closes the outline at its last point without adding a ninth.
    volume->OnLButtonDblClk(0, notched[7]);
    ASSERT_EQ(volume->Outlines().size(), 1u);
    ASSERT_EQ(volume->Outlines().front().pixels.size(), 8u);

    hvn::win::Prompter::ClearLog();
    // Two refusals are expected, so two answers are prepared, one for each message box.
    hvn::win::Prompter::Script({IDOK, IDOK});
    view->SelectVolumeTool(MMouse2DVolume::kDeleteVertex);
    click(150, 200);
    view->SelectVolumeTool(MMouse2DVolume::kInsertVertex);
    // Far outside the outline, so there is no edge near enough to take the new vertex.
    click(1200, 1200);
    const auto log = hvn::win::Prompter::Log();
    hvn::win::Prompter::ClearScript();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, LoadResourceText(34677)) << "the vertex stays";
    EXPECT_EQ(log[1].text, LoadResourceText(34678)) << "no edge near";
    EXPECT_EQ(volume->Outlines().front().pixels.size(), 8u);
}

TEST_F(VolumeWindowScene, TurningTheViewKeepsUnappliedOutlinesAndReloadsOtherwise)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd && dialog->GetView());
    dialog->Refresh(true, false);
    MMouse2DVolume* volume = dialog->GetView()->GetVolumeMode();
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->Outlines().size(), 1u);
    M2D_EDIT_POINT_LIST drawn = volume->Outlines().front();
    drawn.state = M2D_EDIT_POINT_LIST::kChanged;
    // A second outline that the surface does not have: the count tells whether the tool kept its
    // own list (2) or loaded the surface's again (1).
    volume->Outlines().push_back(drawn);
    volume->SetModified(true);
    // For the dialog, false means seen from below, the opposite of the view's own flag.
    dialog->SetOrientation(false);
    EXPECT_TRUE(dialog->GetView()->IsFromBelow());
    EXPECT_EQ(volume->Outlines().size(), 2u) << "the unapplied outline stays";
    volume->SetModified(false);
    // With the modified flag cleared the turn is free to reload, which drops the copy added above.
    dialog->SetOrientation(true);
    EXPECT_FALSE(dialog->GetView()->IsFromBelow());
    EXPECT_EQ(volume->Outlines().size(), 1u) << "without edits the surface's outlines come again";
}

// Undo and redo reload the outlines: the question about unapplied ones comes before the step,
// and only No lets it run (Yes applies them as the newest step, which the undo would take away).
TEST_F(VolumeWindowScene, UnappliedOutlinesAreAskedAboutBeforeAnUndoStep)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd && dialog->GetView());
    dialog->ShowWindow(SW_SHOW);
    dialog->Refresh(true, false);
    MMouse2DVolume* volume = dialog->GetView()->GetVolumeMode();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(dialog->AskBeforeStep()) << "nothing unapplied: no question";

    struct Case {
        int answer;
        bool runs;
    };
    for (const Case c : {Case{IDCANCEL, false}, Case{IDNO, true}, Case{IDYES, false}}) {
        SCOPED_TRACE(c.answer);
        // Set again in each round, since an earlier answer may have cleared it.
        volume->SetModified(true);
        hvn::win::Prompter::ClearLog();
        // The second answer is for the message that follows Yes when the outline is refused; with
        // Cancel and No it is left over and cleared at the end of the round.
        hvn::win::Prompter::Script({c.answer, IDOK});
        EXPECT_EQ(SupportGeneration::SupportEditorsAllowUndoStep(), c.runs);
        const auto log = hvn::win::Prompter::Log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front().kind, L"MessageBox");
        // One entry for the question and, after Yes, one more for the refusal.
        EXPECT_EQ(log.size(), c.answer == IDYES ? 2u : 1u);
        if (c.answer == IDCANCEL)
            EXPECT_TRUE(volume->IsModified()) << "Cancel keeps the outlines";
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    // The scene's outline does not lie inside its border: Yes ran the checks, which refused it
    // with a second message and kept it unapplied; the undo still waits.
    EXPECT_EQ(Steps(), 0u);
    EXPECT_TRUE(volume->IsModified());

    volume->SetModified(true);
    // The outlines are still marked as unapplied, so it is the switch alone that lets the step
    // run.
    dialog->askForApply = false;
    EXPECT_TRUE(dialog->AskBeforeStep()) << "asking switched off";
    dialog->askForApply = true;
    dialog->ShowWindow(SW_HIDE);
    EXPECT_TRUE(dialog->AskBeforeStep()) << "a hidden window holds nothing back";
}

// A new project empties the windows; the orientation commands turn them and are stored.
TEST_F(VolumeWindowScene, ResetEmptiesTheWindowsAndTheOrientationIsStoredAndPassedOn)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd && dialog->GetView());
    dialog->Refresh(true, false);
    MMouse2DVolume* volume = dialog->GetView()->GetVolumeMode();
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(dialog->surfaceNumber, 1);

    // False turns the view to be seen from below; both the stored setting and the open window must
    // follow.
    SupportGeneration::SetSupportViewOrientation2D(false);
    EXPECT_FALSE(SupportGeneration::SupportViewOrientation2D());
    EXPECT_TRUE(dialog->GetView()->IsFromBelow());
    SupportGeneration::SetSupportViewOrientation2D(true);
    EXPECT_TRUE(SupportGeneration::SupportViewOrientation2D());
    EXPECT_FALSE(dialog->GetView()->IsFromBelow());

    SupportGeneration::ResetSupportEditors();
    // Number 0 stands for no surface, which also greys Apply and makes a direct call to it fail.
    EXPECT_EQ(dialog->surfaceNumber, 0);
    EXPECT_TRUE(volume->Outlines().empty());
    EXPECT_FALSE(Enabled(CDlgVolumeEdit2D::kApply));
    EXPECT_FALSE(dialog->Apply());
    // The reset empties the window and not the part: the surface still has its three walls.
    EXPECT_EQ(Walls(), 3u);

    // The next refresh finds the current surface again.
    SupportGeneration::RefreshSupportEditors(true, false);
    EXPECT_EQ(dialog->surfaceNumber, 1);
    EXPECT_EQ(volume->Outlines().size(), 1u);
}

// The frame ticks its 2D window command while the window that edits the current surface
// shows, and leaves the tick alone for surfaces neither window edits.
TEST_F(VolumeWindowScene, TheWindowOfTheCurrentSurfacesKindAnswersWhetherItShows)
{
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    std::unique_ptr<CWnd> edit = MakeSupportEdit2DWindow(nullptr);
    ASSERT_TRUE(edit && edit->m_hWnd);
    // Types 1 and 14 belong to the wall editor and 13 to the volume editor. The answer is 1 or 0
    // for whether that window shows, whatever the other one does, and -1 for 15 and 16, which have
    // no window here.
    const struct {
        int32_t type;
        bool editShown, volumeShown;
        int64_t answer;
    } cases[] = {
        {1, true, false, 1}, {1, false, true, 0}, {14, true, false, 1}, {13, false, true, 1},
        {13, true, false, 0}, {15, true, true, -1}, {16, false, false, -1},
    };
    for (const auto& c : cases) {
        surface->supportType = c.type;
        edit->ShowWindow(c.editShown ? SW_SHOW : SW_HIDE);
        dialog->ShowWindow(c.volumeShown ? SW_SHOW : SW_HIDE);
        EXPECT_EQ(SupportGeneration::SupportEditorOfSurfaceShown(), c.answer) << "type " << c.type;
    }
    // Without a current surface there is no window to ask about, so the answer is -1 as well.
    support->currentSurface = nullptr;
    EXPECT_EQ(SupportGeneration::SupportEditorOfSurfaceShown(), -1);
    CloseEdit2DWindow(edit);
}

} // namespace
