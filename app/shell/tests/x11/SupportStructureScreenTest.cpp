// The support rotate dialog as a person reaches it in the running program: with a part whose
// current support surface holds an imported structure, command 38812 shows the dialog; 90
// typed as the Z angle and Apply clicked on the screen turn the structure once, one undo
// step of kind 1056.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/SupportStlSet.h"
#include "support/editing/dialogs/RotateSupportDialog.h"
#include "support/editing/dialogs/SupportStructureEdits.h"

using app_screen::AppScreenHarness;
using app_screen::SharedRunTest;

using app_screen::Centre;
using app_screen::UndoSteps;
namespace {

// Yields the first item of the active data set that casts to a Part, or null when there is no
// application, no active set or no part in it. Null is an ordinary answer here, since the first
// step of the test uses this call as its condition.
CorvanCore::Part* FirstPart()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::DataSet* set = application ? application->GetDatabase()->GetActiveDataSet() : nullptr;
    if (!set)
        return nullptr;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
            return part;
    return nullptr;
}

// A 10 mm flat plate from the origin, 10 by 2 by 1 mm: a quarter turn about Z swaps its
// width and depth.
std::unique_ptr<MStlBase> Plate()
{
    auto mesh = std::make_unique<MStlBase>();
    // Coordinates count 10000 units to the millimetre, so x = 100000 is 10 mm; the expected sizes
    // in the test use the same scale.
    const int32_t x = 100000, y = 20000, z = 10000;
    const int32_t p[8][3] = {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0}, {0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}};
    // Two triangles per side, wound counter-clockwise as seen from outside: 0, 2, 1 on the bottom
    // gives a normal along -Z. Keep that order when changing the corners.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        mesh->AddTriangle(p[t[0]], p[t[1]], p[t[2]]);
    return mesh;
}

using SupportStructureScreen = SharedRunTest;

TEST_F(SupportStructureScreen, RotateCommandShowsTheDialogAndApplyTurnsTheStructureOnce)
{
    // The steps share these locals by reference. A condition may fill what its own action or a
    // later step needs, as with part and dialog.
    CorvanCore::Part* part = nullptr;
    HWND dialog = nullptr;
    size_t before = 0;
    const std::string stuck = harness->Run({
        {"a part with an imported support structure, selected",
         [&] { return (part = FirstPart()) != nullptr; },
         [&] {
             ::PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
             MSupportSurface* surface = support->NewSurface(16);
             support->currentSurface = surface;
             // front() needs a surface that already has a mesh entry, so the plate goes into the
             // one NewSurface supplied.
             surface->meshes.items.front()->raw = Plate();
         }},
        {"the structure found", [&] { return SupportGeneration::CurrentStructure() != nullptr; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 38812, 0); }},
        {"the rotate dialog on the screen",
         [&] {
             // Passes only once the dialog exists and its window is mapped, because the clicks
             // that follow aim at screen positions.
             CDlgRotateSupport* window = CDlgRotateSupport::GetInstance();
             dialog = window ? window->m_hWnd : nullptr;
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(CDlgRotateSupport::kAngleEdits[2])))));
         }},
        {"the Z angle focused", [&] { return ::GetFocus() == ::GetDlgItem(dialog, int(CDlgRotateSupport::kAngleEdits[2])); },
         [&] {
             // With the caret at the end, ten backspaces clear a preset value of up to ten
             // characters. Anything left over would keep the text from equalling 90.
             AppScreenHarness::Key(XK_End);
             for (int i = 0; i < 10; ++i)
                 AppScreenHarness::Key(XK_BackSpace);
             AppScreenHarness::Key(XK_9);
             AppScreenHarness::Key(XK_0);
         }},
        {"90 typed",
         [&] {
             wchar_t text[32] = {};
             ::GetWindowTextW(::GetDlgItem(dialog, int(CDlgRotateSupport::kAngleEdits[2])), text, 32);
             return std::wstring(text) == L"90";
         },
         [&] {
             // Read before the click, so the next step can ask for exactly one more: 3 steps
             // before means 4 after. The undo step later waits for this same count.
             before = UndoSteps();
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(CDlgRotateSupport::kApply)))));
         }},
        {"one turn", [&] { return UndoSteps() == before + 1; },
         [&] {
             EXPECT_EQ(GetGlobalOperationManager()->GetUndoList().back()->GetOperation()->GetKind(), 1056);
             SupportGeneration::StructureBox box;
             // A failed ASSERT leaves only this lambda, so the Cancel click below would not
             // happen.
             ASSERT_TRUE(SupportGeneration::MeasureStructure(*SupportGeneration::CurrentStructure(), box));
             // Extents are compared, not positions, so the centre of the turn does not matter. The
             // tolerance of 2 units is 0.0002 mm.
             EXPECT_NEAR(box.max[0] - box.min[0], 20000, 2) << "width and depth swapped";
             EXPECT_NEAR(box.max[1] - box.min[1], 100000, 2);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL))));
         }},
        // The run goes on for the other screen tests: the turn undone, the support gone,
        // nothing selected.
        {"the dialog hidden", [&] { return !::IsWindowVisible(dialog); },
         [&] { ::PostMessageW(frame, WM_COMMAND, 57643, 0); }}, // Edit.Undo
        {"the turn undone", [&] { return UndoSteps() == before; },
         [&] {
             // The support is removed only after the undo count is back, so the undo still has its
             // structure to act on.
             if (CorvanCore::Part* first = FirstPart())
                 SupportAttachment::Remove(first->GetStl(), nullptr);
             ::PostMessageW(frame, WM_COMMAND, 38533, 0); // Edit.SelectedInvert: all were selected
         }},
    });
    // An empty string means no step got stuck; otherwise its text becomes the failure message.
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
