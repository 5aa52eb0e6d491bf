// The modification tools as a person reaches them in the running program: the mirror command
// (32775) on the selected part shows the mirror dialog, its OK clicked on the screen mirrors
// as one undo step of kind 43 and leaves the dialog open, its Close hides it; the smoothing
// command (33466) shows its dialog, whose OK smooths the part as one step of kind 123 that
// undo takes back; the triangle reduction command
// (32959) shows its dialog with the unit's tolerance, whose OK reduces as one step of kind 59
// and hides it; the create command (32897) shows the create-part dialog, where the cylinder
// and OK clicked on the screen add one part as one step of kind 62, which the fitted view
// shows (its pixels read back differ from the fitted view before); the rescale command (32778)
// after a distance measured on the part: on the Match tab "Measured length" clicked and a length
// twice the measured one typed, OK scales the part by 2 as one step of kind 42.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "RescaleOnScreen.h"

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/items/MeasurementItem.h"
#include "measure/parameters/ParameterSets.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "tools/creation/CreatePartDialog.h"
#include "tools/modification/transform/MirrorDialog.h"
#include "tools/modification/transform/RescaleDialog.h"
#include "tools/modification/mesh/TriangleReductionDialog.h"

using app_screen::AppScreenHarness;
using app_screen::Step;

using app_screen::Centre;
using app_screen::UndoSteps;
using app_screen::LastKind;
namespace {

// The shared run with its main window focused; null (the reason reported) when it is not
// running.
AppScreenHarness* FocusedRun(HWND& frame)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    EXPECT_TRUE(failure.empty()) << failure;
    frame = run && run->Running() && run->Frame() ? run->FrameWindow() : nullptr;
    if (!frame)
        return nullptr;
    AppScreenHarness::FocusOnScreen(frame);
    return run;
}

// A hash of the points of the active data set's parts, whatever order their lists have
// (undo reloads a part).
uint64_t PointSignature()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::DataSet* set = application ? application->GetDatabase()->GetActiveDataSet() : nullptr;
    if (!set)
        return 0;
    uint64_t sum = 0;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, set);
    for (CorvanCore::Part* part : parts)
        if (MStlBase* mesh = part->GetStl())
            for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
                uint64_t hash = 1469598103934665603ull;
                for (const int32_t c : {p->x, p->y, p->z})
                    hash = (hash ^ uint64_t(uint32_t(c))) * 1099511628211ull;
                sum += hash;
            }
    return sum;
}

TEST(TransformToolsScreenTest, MirrorAndSmoothingCommandsShowTheirDialogsOnTheScreen)
{
    HWND frame = nullptr;
    AppScreenHarness* run = FocusedRun(frame);
    ASSERT_NE(run, nullptr);
    AppScreenHarness& harness = *run;

    HWND dialog = nullptr;
    size_t before = 0, smoothBefore = 0;
    uint64_t shape = 0;
    auto mirror = [&]() -> CWnd* {
        return harness.Frame() ? harness.Frame()->GetToolWindow(FrameToolWindow::Mirror) : nullptr;
    };
    const std::string stuck = harness.Run({
        {"a part to mirror, selected",
         [] {
             CorvanCore::Application* application = CorvanCore::Application::Instance();
             return application && CorvanCore::DataSet::CountParts(application->GetDatabase()->GetActiveDataSet(),
                                                                   false) > 0;
         },
         [&] {
             ::PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             ::PostMessageW(frame, WM_COMMAND, 32775, 0); // Tools.Mirror
         }},
        {"the mirror dialog on the screen",
         [&] {
             CWnd* window = mirror();
             dialog = window ? window->m_hWnd : nullptr;
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             before = UndoSteps();
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK))));
         }},
        {"one mirror step, the dialog still open",
         [&] { return UndoSteps() == before + 1; },
         [&] {
             EXPECT_EQ(LastKind(), CDlgMirrorParts::kMirrorKind);
             EXPECT_TRUE(AppScreenHarness::Mapped(dialog));
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL))));
         }},
        {"the dialog hidden by Close", [&] { return !::IsWindowVisible(dialog) && !AppScreenHarness::Mapped(dialog); },
         [&] { ::PostMessageW(frame, WM_COMMAND, 33466, 0); }}, // Tools.Smoothing
        {"the smoothing dialog on the screen",
         [&] {
             CWnd* window = harness.Frame() ? harness.Frame()->GetToolWindow(FrameToolWindow::Smoothing) : nullptr;
             dialog = window ? window->m_hWnd : nullptr;
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             smoothBefore = UndoSteps();
             shape = PointSignature();
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK))));
         }},
        {"one smoothing step that moved the part's points, the dialog hidden",
         [&] { return UndoSteps() == smoothBefore + 1 && !AppScreenHarness::Mapped(dialog); },
         [&] {
             EXPECT_EQ(LastKind(), 123);
             EXPECT_NE(PointSignature(), shape);
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        // The run goes on for the other screen tests: the mirror undone, nothing selected.
        {"the smoothing undone",
         [&] { return UndoSteps() == smoothBefore; },
         [&] {
             EXPECT_EQ(PointSignature(), shape);
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
             ::PostMessageW(frame, WM_COMMAND, 38533, 0); // Edit.SelectedInvert: all were selected
         }},
        {"the mirror undone", [&] { return UndoSteps() == before; }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

TEST(TransformToolsScreenTest, TriangleReductionCommandShowsItsDialogAndReducesOnOk)
{
    HWND frame = nullptr;
    AppScreenHarness* run = FocusedRun(frame);
    ASSERT_NE(run, nullptr);
    AppScreenHarness& harness = *run;

    HWND dialog = nullptr;
    size_t before = 0;
    const std::string stuck = harness.Run({
        {"a part to reduce, selected",
         [] {
             CorvanCore::Application* application = CorvanCore::Application::Instance();
             return application && CorvanCore::DataSet::CountParts(application->GetDatabase()->GetActiveDataSet(),
                                                                   false) > 0;
         },
         [&] {
             ::PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             ::PostMessageW(frame, WM_COMMAND, 32959, 0); // Tools.TriangleReduction
         }},
        {"the reduction dialog on the screen with the unit's tolerance",
         [&] {
             CWnd* window = harness.Frame()->GetToolWindow(FrameToolWindow::TriangleReduction);
             dialog = window ? window->m_hWnd : nullptr;
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             auto* reduction =
                 dynamic_cast<CDlgTriangleReduction*>(harness.Frame()->GetToolWindow(FrameToolWindow::TriangleReduction));
             ASSERT_NE(reduction, nullptr);
             EXPECT_DOUBLE_EQ(reduction->GetAngle(), 10.0);
             EXPECT_GT(reduction->GetDetail(), 0.0);
             before = UndoSteps();
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK))));
         }},
        {"one reduction step, the dialog hidden",
         [&] { return UndoSteps() == before + 1 && !AppScreenHarness::Mapped(dialog); },
         [&] {
             EXPECT_EQ(LastKind(), 59);
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
             ::PostMessageW(frame, WM_COMMAND, 38533, 0); // Edit.SelectedInvert: all were selected
         }},
        {"the reduction undone", [&] { return UndoSteps() == before; }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

// A hash of the active 3D view's pixels as the screen shows them; 0 when they cannot be read.
uint64_t ViewPixels(AppScreenHarness& harness)
{
    CView* view = harness.Frame() ? harness.Frame()->GetActiveView() : nullptr;
    return view && view->m_hWnd ? AppScreenHarness::PixelHash(AppScreenHarness::ScreenRect(view->m_hWnd)) : 0;
}

TEST(TransformToolsScreenTest, CreateCommandAddsTheClickedShapeAsANewPart)
{
    HWND frame = nullptr;
    AppScreenHarness* run = FocusedRun(frame);
    ASSERT_NE(run, nullptr);
    AppScreenHarness& harness = *run;

    const auto parts = [] {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        return application ? CorvanCore::DataSet::CountParts(application->GetDatabase()->GetActiveDataSet(), false) : 0;
    };
    constexpr UINT kFitView = 32813;
    HWND dialog = nullptr;
    size_t before = 0;
    int partsBefore = 0;
    uint64_t shown = 0, previous = 0;
    // The view's picture once it stops changing, other than `before`.
    const auto settledOtherThan = [&](uint64_t earlier) {
        const uint64_t now = ViewPixels(harness);
        const bool still = now != 0 && now == previous;
        previous = now;
        return still && now != earlier;
    };
    const std::string stuck = harness.Run({
        {"the program ready", [&] { return parts() > 0; }, [&] { ::PostMessageW(frame, WM_COMMAND, kFitView, 0); }},
        {"the fitted view read back",
         [&] {
             const uint64_t now = ViewPixels(harness);
             const bool still = now != 0 && now == previous;
             previous = now;
             return still;
         },
         [&] {
             shown = previous;
             before = UndoSteps();
             partsBefore = int(parts());
             ::PostMessageW(frame, WM_COMMAND, 32897, 0); // Edit.Create
         }},
        {"the create-part dialog on the screen",
         [&] {
             dialog = ::FindWindowW(nullptr, L"Create Part");
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             HWND list = ::GetDlgItem(dialog, int(CDlgCreateSTL::kList));
             RECT item{};
             ::SendMessageW(list, LB_GETITEMRECT, 1, LPARAM(&item)); // the cylinder
             RECT screen = AppScreenHarness::ScreenRect(list);
             AppScreenHarness::Click(POINT{screen.left + (item.left + item.right) / 2, screen.top + (item.top + item.bottom) / 2});
         }},
        {"the cylinder chosen, its diameter slot shown",
         [&] { return ::IsWindowVisible(::GetDlgItem(dialog, int(CDlgCreateSTL::kFirstEdit + 3))) != FALSE; },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK)))); }},
        {"one create step and one part more, the dialog closed",
         [&] { return UndoSteps() == before + 1 && int(parts()) == partsBefore + 1 && !::IsWindow(dialog); },
         [&] {
             EXPECT_EQ(LastKind(), 62);
             ::PostMessageW(frame, WM_COMMAND, kFitView, 0);
         }},
        // The cylinder stands about the origin, partly outside the loaded parts.
        {"the new part in the fitted view", [&] { return settledOtherThan(shown); },
         [&] { ::PostMessageW(frame, WM_COMMAND, 57643, 0); }}, // Edit.Undo
        {"the part taken away again", [&] { return UndoSteps() == before && int(parts()) == partsBefore; }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

TEST(TransformToolsScreenTest, RescaleMatchesAMeasuredDistanceToATypedLength)
{
    HWND frame = nullptr;
    AppScreenHarness* run = FocusedRun(frame);
    ASSERT_NE(run, nullptr);
    AppScreenHarness& harness = *run;

    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    CorvanCore::Part* part = nullptr;
    std::vector<CorvanCore::IDataItem*> measured;
    HWND dialog = nullptr;
    size_t before = 0;
    double width = 0;
    const auto widthOf = app_screen::PartWidth;
    const auto control = [&](UINT id) { return app_screen::RescaleControl(dialog, id); };
    const std::string stuck = harness.Run({
        {"the program ready", [&] { return db->GetActiveDataSet() != nullptr; },
         [&] {
             // A part of its own, the only one selected, so that what earlier tests left on
             // the other parts does not matter.
             auto* mesh = new MStlBase();
             const int32_t size = 200000, o[3] = {0, 0, 0}, x[3] = {size, 0, 0}, y[3] = {0, size, 0},
                           z[3] = {0, 0, size};
             mesh->AddTriangle(o, y, x);
             mesh->AddTriangle(o, x, z);
             mesh->AddTriangle(o, z, y);
             mesh->AddTriangle(x, y, z);
             part = new CorvanCore::Part(mesh);
             part->SetName(L"Rescaled");
             db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
             std::vector<CorvanCore::Part*> parts;
             CorvanCore::CollectPartsOfDataSet(parts, db->GetActiveDataSet());
             for (CorvanCore::Part* p : parts)
                 p->SetSelected(p == part);

             // A distance of 10 user units measured on the part, the newest.
             using namespace Measure;
             const double ten = 10.0 * MUnit::GetIE() * MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
             auto* a = new RPMeasurementPoint(MMPoint3d<double>(0, 0, 0));
             auto* b = new RPMeasurementPoint(MMPoint3d<double>(ten, 0, 0));
             a->pickedItem = part;
             b->pickedItem = part;
             auto* distance = new RPMeasurementDistance(MeasurementKind::DistancePointToPoint, a, b,
                                                        &RPParametersMeasurementDistance::Shared());
             measured = {a, b, distance};
             for (CorvanCore::IDataItem* item : measured)
                 db->MoveItemToDataSet(db->GetActiveDataSet(), item, false);
             width = widthOf(part);
             ::PostMessageW(frame, WM_COMMAND, 32778, 0); // Tools.Rescale
         }},
        {"the rescale dialog on the screen",
         [&] {
             dialog = ::FindWindowW(nullptr, L"Rescale");
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             before = UndoSteps();
             app_screen::ClickRescaleTab(dialog, CDlgRescale::kMatchPage);
         }},
        {"the match page shown",
         [&] { return ::IsWindowVisible(::GetParent(control(CDlgRescale::kMatchAxes[3]))) != FALSE; },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control(CDlgRescale::kMatchAxes[3])))); }},
        {"the measured length taken, the target open",
         [&] { return ::IsWindowEnabled(control(CDlgRescale::kMatchTarget)) != FALSE; },
         [&] {
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control(CDlgRescale::kMatchTarget))));
             AppScreenHarness::Key(0x32); // 2
             AppScreenHarness::Key(0x30); // 0
         }},
        {"the factor 2 on the factor page",
         [&] { return app_screen::RescaleFactorX(dialog) == L"2"; },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK)))); }},
        {"one rescale step doubling the part",
         [&] { return UndoSteps() == before + 1 && !::IsWindow(dialog); },
         [&] {
             EXPECT_EQ(LastKind(), 42);
             EXPECT_NEAR(widthOf(part), 2 * width, 2.0);
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"the rescale undone", [&] { return UndoSteps() == before && std::abs(widthOf(part) - width) < 2.0; },
         [&] {
             for (auto it = measured.rbegin(); it != measured.rend(); ++it)
                 db->DetachItem(*it, false);
             db->DetachItem(part, false);
         }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
