// The label tags as a person reaches them in the running program: Tools.LabelTags (32837)
// maps the dialog, Place tags takes mouse mode 53, a click on a plate puts a tag there that
// the view draws, Apply merges it as one undo step; Close and Undo leave the program as it was.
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
#include "tools/advanced/labeltags/LabelTagsDialog.h"
#include "tools/advanced/labeltags/LabelTagsMode.h"
#include "tools/creation/CreatePartShapes.h"
#include "tools/creation/tests/CreationTestSupport.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::LastKind;
using app_screen::UndoSteps;

namespace {

// The application is used without a null check, so the first step of the run tests Instance()
// before it calls this.
CorvanCore::Database* TheDatabase()
{
    return CorvanCore::Application::Instance()->GetDatabase();
}

// Counts the parts that carry tags, not the tags: two tags on one plate would still give 1. The
// test therefore asks TagsOfPart for the exact number.
size_t Tags()
{
    return LabelTags::PartsWithTags(TheDatabase()->GetActiveDataSet()).size();
}

bool ModeActive()
{
    return CorvanCore::IMouseManager::GetInstance()->IsModeActive(LabelTags::kMouseMode);
}

class LabelTagsScreenTest : public app_screen::SharedRunTest {};

TEST_F(LabelTagsScreenTest, AClickOnAPartPlacesATagThatApplyMergesAsOneUndoStep)
{
    ASSERT_NE(harness->Frame(), nullptr);

    constexpr UINT kFitView = 32813, kLabelTags = 32837, kUndo = 57643, kStartView = 32792;
    // The step lambdas capture these by reference and hand results on through them, so they are
    // declared outside the step list and outlive the run.
    CorvanCore::Part* plate = nullptr;
    HWND dialog = nullptr;
    size_t steps = 0;
    unsigned long long clickedAt = 0;
    double volume = 0;
    POINT clicked{};
    // The rectangle is read at each call, so the point follows the dialog after it has been moved.
    const auto button = [&](int id) { return Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, id))); };
    const auto clickAgain = [&](int id) {
        // On a loaded machine the server may still have had the dialog where it was when the
        // click came: a person would click again.
        if (GetTickCount64() - clickedAt > 4000) {
            AppScreenHarness::Click(button(id));
            // Restarts the wait; without it each later poll would click again. After a click at
            // tick 10000, polls up to 14000 do nothing and the one at 14001 clicks.
            clickedAt = GetTickCount64();
        }
    };
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() && TheDatabase(); },
         [&] {
             // 60 x 60 x 2 mm about x = 150 mm. At 10000 units per mm the plate spans x from
             // 1200000 to 1800000, and its top face lies at z = 10000.
             CreatePart::Parameters box;
             box.type = 0;
             box.values[0] = box.values[1] = 60;
             box.values[2] = 2;
             box.centre[0] = 150;
             plate = new CorvanCore::Part(CreatePart::BuildBody(box, 10000.0).release());
             plate->SetName(L"tagged plate");
             // The plate joins the data set before the commands are posted, so the fit takes it
             // in; posted messages are handled in the order they were sent.
             TheDatabase()->MoveItemToDataSet(TheDatabase()->GetActiveDataSet(), plate, false);
             // The plate's top face in sight, whatever view an earlier case left.
             ::PostMessageW(frame, WM_COMMAND, kStartView, 0);
             ::PostMessageW(frame, WM_COMMAND, kFitView, 0);
             ::PostMessageW(frame, WM_COMMAND, kLabelTags, 0);
         }},
        {"the label tags on the screen",
         [&] {
             // Looked up afresh at each poll until the window is mapped; the later steps use this
             // handle for their buttons.
             dialog = ::FindWindowW(nullptr, L"Label Tags");
             return LabelTags::CDlgLabelTags::Instance() && dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             wchar_t text[64] = {};
             ::GetWindowTextW(dialog, text, 64);
             EXPECT_EQ(std::wstring(text), L"Label Tags");
             EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, LabelTags::CDlgLabelTags::kApply))) << "no tag yet";
             ::SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
         }},
        {"the dialog in the corner", [&] { return AppScreenHarness::ScreenRect(dialog).left == 0; },
         [&] {
             AppScreenHarness::Click(button(LabelTags::CDlgLabelTags::kPlace));
             // Starts the wait for clickAgain. Left at 0, the first poll would already count as
             // overdue and click a second time.
             clickedAt = GetTickCount64();
         }},
        {"mode 53",
         [&] {
             if (ModeActive())
                 return true;
             clickAgain(LabelTags::CDlgLabelTags::kPlace);
             return false;
         },
         [&] {
             // Undo steps and volume are noted before the tag exists, because the later checks are
             // relative: the shared run may already hold steps of earlier cases.
             steps = UndoSteps();
             volume = creationtest::Volume(*plate->GetStl());
             CView* active = harness->Frame()->GetActiveView();
             auto* sceneView = dynamic_cast<CorvanCore::DataSetView*>(active);
             // A failed ASSERT leaves only this lambda, not the whole test.
             ASSERT_NE(sceneView, nullptr);
             // The plate's top face, off its centre.
             MMPoint3d<double> at;
             // In mm this is (155, 5, 1): 5 mm off the centre along x and y, at the height of the
             // top face.
             sceneView->GetViewTransformation().Transform(at, MMPoint3d<double>(1'550'000, 50'000, 10'000), false);
             clicked = POINT{LONG(at.x), LONG(at.y)};
             ::ClientToScreen(active->m_hWnd, &clicked);
             AppScreenHarness::MoveTo(clicked);
             AppScreenHarness::Click(clicked);
         }},
        {"one tag placed and drawn, Apply enabled",
         [&] {
             // Only the 80 x 80 pixels about the click are searched: for a click at (500, 300), x
             // from 460 to 540 and y from 260 to 340.
             const RECT around{clicked.x - 40, clicked.y - 40, clicked.x + 40, clicked.y + 40};
             return Tags() == 1 && ::IsWindowEnabled(::GetDlgItem(dialog, LabelTags::CDlgLabelTags::kApply)) &&
                    AppScreenHarness::CountPixels(around, LabelTags::TagColour(), 8) > 0;
         },
         [&] {
             const std::vector<LabelTags::LabelTagsItem*> tags =
                 LabelTags::TagsOfPart(TheDatabase()->GetActiveDataSet(), plate);
             ASSERT_EQ(tags.size(), 1u);
             // On the top face, standing up from it by the connector's length.
             EXPECT_NEAR(tags[0]->GetAnchor().z, 10'000, 50);
             // 110000 units is 11 mm, so the tag must rise more than 10 mm above the plate's top
             // face.
             EXPECT_GT(tags[0]->GetMesh().GetBoundingBoxMaxZ(), 10'000 + 100'000);
             AppScreenHarness::Click(button(LabelTags::CDlgLabelTags::kApply));
         }},
        {"the tag merged as one undo step", [&] { return UndoSteps() == steps + 1 && Tags() == 0; },
         [&] {
             EXPECT_EQ(LastKind(), LabelTags::kApplyKind);
             EXPECT_GT(creationtest::Volume(*plate->GetStl()), volume);
             // The merge must leave a closed mesh, not only a larger volume.
             EXPECT_EQ(creationtest::OpenEdges(*plate->GetStl()), 0);
             AppScreenHarness::Click(button(LabelTags::CDlgLabelTags::kClose));
         }},
        {"the tool closed, its mode left",
         [&] { return !LabelTags::CDlgLabelTags::Instance() && !::IsWindow(dialog) && !ModeActive(); },
         [&] { ::PostMessageW(frame, WM_COMMAND, kUndo, 0); }},
        {"the plate as it was", [&] { return UndoSteps() == steps; },
         [&] {
             // The tolerance is relative, one millionth of the volume: 0.0072 for a volume of
             // 7200.
             EXPECT_NEAR(creationtest::Volume(*plate->GetStl()), volume, 1e-6 * volume);
             // Later cases share this run and must not find the plate.
             TheDatabase()->RemoveItem(plate, false);
             ::PostMessageW(frame, WM_COMMAND, kFitView, 0);
         }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
