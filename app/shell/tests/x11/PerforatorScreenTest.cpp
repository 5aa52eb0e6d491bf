// The perforator as a person reaches it in the running program: Tools.Perforator (38760)
// maps the dialog, Keep parts is ticked, its Place cones button takes the cone mouse mode,
// a click on a plate places a cone there and Perforate cuts it out as one undo step that
// leaves the cut-out piece as a part; Close and Undo leave the program as it was.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"
#include "tools/advanced/perforator/PerforatorDialog.h"
#include "tools/creation/CreatePartShapes.h"
#include "tools/creation/tests/CreationTestSupport.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::LastKind;
using app_screen::UndoSteps;

namespace {

CorvanCore::Database* TheDatabase() { return CorvanCore::Application::Instance()->GetDatabase(); }

size_t Parts() { return CorvanCore::ItemsOf<CorvanCore::Part>(TheDatabase()->GetActiveDataSet()).size(); }

size_t PlacedCones()
{
    std::vector<CorvanCore::IDataItem*> items;
    return size_t(Perforator::CollectPerforatorCones(TheDatabase()->GetActiveDataSet(), items));
}

TEST(PerforatorScreenTest, AClickOnAPartPlacesAConeAndPerforateCutsItAsOneUndoStep)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(run && run->Running() && run->Frame());
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();
    AppScreenHarness::FocusOnScreen(frame);

    constexpr UINT kFitView = 32813, kPerforator = 38760, kUndo = 57643;
    CorvanCore::Part* plate = nullptr;
    HWND dialog = nullptr;
    size_t steps = 0, parts = 0;
    unsigned long long clickedAt = 0;
    double volume = 0;
    const auto button = [&](int id) { return Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, id))); };
    const std::string stuck = harness.Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() && TheDatabase(); },
         [&] {
             // A wide plate 2 mm thick about z = 0 beside the parts already there.
             CreatePart::Parameters box;
             box.type = 0;
             box.values[0] = box.values[1] = 60;
             box.values[2] = 2;
             box.centre[0] = 150;
             plate = new CorvanCore::Part(CreatePart::BuildBody(box, 10000.0).release());
             plate->SetName(L"perforated plate");
             TheDatabase()->MoveItemToDataSet(TheDatabase()->GetActiveDataSet(), plate, false);
             ::PostMessageW(frame, WM_COMMAND, kFitView, 0);
             ::PostMessageW(frame, WM_COMMAND, kPerforator, 0);
         }},
        {"the perforator on the screen",
         [&] {
             dialog = ::FindWindowW(nullptr, L"Perforator");
             return Perforator::CDlgPerforator::Instance() && dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             wchar_t text[64] = {};
             ::GetWindowTextW(dialog, text, 64);
             EXPECT_EQ(std::wstring(text), L"Perforator");
             EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK))) << "nothing to cut yet";
             // Out of the way of the plate in the middle of the view.
             ::SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
         }},
        {"the dialog in the corner", [&] { return AppScreenHarness::ScreenRect(dialog).left == 0; },
         [&] {
             // Settings of an earlier run may have it ticked already.
             if (!Perforator::CDlgPerforator::Instance()->Values().keepParts)
                 AppScreenHarness::Click(button(Perforator::CDlgPerforator::kKeepParts));
             clickedAt = GetTickCount64();
         }},
        {"keep parts ticked",
         [&] {
             if (Perforator::CDlgPerforator::Instance()->Values().keepParts)
                 return true;
             if (GetTickCount64() - clickedAt > 4000) {
                 AppScreenHarness::Click(button(Perforator::CDlgPerforator::kKeepParts));
                 clickedAt = GetTickCount64();
             }
             return false;
         },
         [&] {
             AppScreenHarness::Click(button(Perforator::CDlgPerforator::kPlace));
             clickedAt = GetTickCount64();
         }},
        {"the cone mode",
         [&] {
             if (CorvanCore::IMouseManager::GetInstance()->IsModeActive(Perforator::Controller::kConeMode))
                 return true;
             // On a loaded machine the server may still have had the dialog where it was when
             // the click came: a person would click again.
             if (GetTickCount64() - clickedAt > 4000) {
                 AppScreenHarness::Click(button(Perforator::CDlgPerforator::kPlace));
                 clickedAt = GetTickCount64();
             }
             return false;
         },
         [&] {
             steps = UndoSteps();
             parts = Parts();
             volume = creationtest::Volume(*plate->GetStl());
             CView* active = harness.Frame()->GetActiveView();
             auto* sceneView = dynamic_cast<CorvanCore::DataSetView*>(active);
             ASSERT_NE(sceneView, nullptr);
             // The plate's top face, off its centre.
             MMPoint3d<double> at;
             sceneView->GetViewTransformation().Transform(at, MMPoint3d<double>(1'550'000, 50'000, 10'000), false);
             POINT point{LONG(at.x), LONG(at.y)};
             ::ClientToScreen(active->m_hWnd, &point);
             AppScreenHarness::MoveTo(point);
             AppScreenHarness::Click(point);

         }},
        {"one cone placed, Perforate enabled",
         [&] { return PlacedCones() == 1 && ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)); },
         [&] { AppScreenHarness::Click(button(IDOK)); }},
        {"the cone cut as one undo step",
         [&] { return UndoSteps() == steps + 1 && PlacedCones() == 0; },
         [&] {
             EXPECT_EQ(LastKind(), 7);
             EXPECT_EQ(Parts(), parts + 1) << "the cut-out piece kept as a part";
             EXPECT_LT(creationtest::Volume(*plate->GetStl()), volume);
             EXPECT_EQ(creationtest::OpenEdges(*plate->GetStl()), 0);
             EXPECT_EQ(Perforator::CDlgPerforator::Instance() != nullptr, true) << "the dialog stays open";
             // Closed first: the undo takes the piece away, and a part going closes the tool.
             AppScreenHarness::Click(button(IDCANCEL));
         }},
        {"the perforator closed, its mode left",
         [&] {
             return !Perforator::CDlgPerforator::Instance() && !::IsWindow(dialog) &&
                    !CorvanCore::IMouseManager::GetInstance()->IsModeActive(Perforator::Controller::kConeMode);
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, kUndo, 0); }},
        {"the plate whole again", [&] { return UndoSteps() == steps; },
         [&] {
             EXPECT_EQ(Parts(), parts) << "the piece goes with the undo";
             EXPECT_NEAR(creationtest::Volume(*plate->GetStl()), volume, 1e-6 * volume);
             TheDatabase()->RemoveItem(plate, false);
             ::PostMessageW(frame, WM_COMMAND, kFitView, 0);
         }},
    });
    const Perforator::ConeParams& cone = Perforator::Controller::GetInstance()->GetCone();
    EXPECT_TRUE(stuck.empty()) << stuck << " cone at " << cone.basePoint.x << " " << cone.basePoint.y << " " << cone.basePoint.z << " length " << cone.length << " part " << cone.pickedItem;
}

} // namespace
