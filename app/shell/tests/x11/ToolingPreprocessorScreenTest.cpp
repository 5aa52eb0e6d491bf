// The tooling preprocessor as a person reaches it: Modules > Tooling preprocessor on the
// selected part opens its dialog; walls chosen by their steepness and OK move a corner that
// stands 0.005 mm beside a vertical edge onto it, as one undo step that Edit > Undo takes back.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <string>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "tooling/design/dialogs/ToolingPreprocessorDialog.h"

namespace {

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::Step;

// The fixture base supplies the running program, reached through `harness` and `frame`. Since
// other tests share that run, this one works on a box of its own and takes it out again at the
// end.
class ToolingPreprocessorScreenTest : public app_screen::SharedRunTest {};

const wchar_t* const kPartName = L"leaning box";

// A closed 10 mm box whose corner (s, 0, s) leans `lean` units out along x.
MStlBase* LeaningBox(int32_t s, int32_t lean)
{
    // Triangles come in pairs, one pair to a wall, wound so that their normals point outwards.
    auto* mesh = new MStlBase();
    // The corners are taken by value, so the shift changes only this call's copies. Four triangles
    // name (s, 0, s) and each gets the same shift, which keeps the mesh closed. Of them only the
    // last one added leaves its wall's plane: it becomes (s, 0, 0), (s, s, s), (s + lean, 0, s),
    // while its partner stays exactly vertical.
    const auto add = [&](std::array<int32_t, 3> a, std::array<int32_t, 3> b, std::array<int32_t, 3> c) {
        for (auto* p : {&a, &b, &c})
            if ((*p)[0] == s && (*p)[1] == 0 && (*p)[2] == s)
                (*p)[0] += lean;
        mesh->AddTriangle(a.data(), b.data(), c.data());
    };
    add({0, 0, 0}, {0, s, 0}, {s, s, 0});
    add({0, 0, 0}, {s, s, 0}, {s, 0, 0});
    add({0, 0, s}, {s, 0, s}, {s, s, s});
    add({0, 0, s}, {s, s, s}, {0, s, s});
    add({0, 0, 0}, {s, 0, 0}, {s, 0, s});
    add({0, 0, 0}, {s, 0, s}, {0, 0, s});
    add({0, s, 0}, {0, s, s}, {s, s, s});
    add({0, s, 0}, {s, s, s}, {s, s, 0});
    add({0, 0, 0}, {0, 0, s}, {0, s, s});
    add({0, 0, 0}, {0, s, s}, {0, s, 0});
    add({s, 0, 0}, {s, s, 0}, {s, s, s});
    add({s, 0, 0}, {s, s, s}, {s, 0, s});
    mesh->Update(0xffff);
    return mesh;
}

// Looks the part up by name on every call instead of keeping a pointer, because undo can reload a
// part. Gives the first match, or null when there is none; the application and its database must
// already exist.
CorvanCore::Part* FindPart()
{
    CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
        if (part->GetName() == kPartName)
            return part;
    return nullptr;
}

// Whether the named part's mesh has a corner at x (y 0, z s).
bool CornerAt(int32_t x, int32_t s)
{
    // Coordinates are compared exactly, in internal units. A missing part or mesh also gives
    // false, so a step that waits for a corner to be gone pairs that with a corner that must be
    // there.
    CorvanCore::Part* part = FindPart();
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    bool found = false;
    if (mesh)
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            for (const MStlPoint* c : t->points)
                found = found || (c->x == x && c->y == 0 && c->z == s);
        });
    return found;
}

// Recognises the dialog by two of its control ids among the visible top-level windows. Null
// therefore also means closed or hidden, which the test uses to see that OK ended it.
HWND PreprocessorDialog()
{
    HWND found = nullptr;
    // The callback captures nothing, as EnumWindows takes a plain function pointer; the result
    // travels through the LPARAM.
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            if (::IsWindowVisible(w) && ::GetDlgItem(w, CDlgToolingPreprocessor::IDC_MODE_ANGLE) &&
                ::GetDlgItem(w, CDlgToolingPreprocessor::IDC_DISTANCE))
                *reinterpret_cast<HWND*>(l) = w;
            return TRUE;
        },
        LPARAM(&found));
    return found;
}

TEST_F(ToolingPreprocessorScreenTest, TheModulesMenuStraightensTheSelectedPartAndUndoRestoresIt)
{
    const int32_t s = int32_t(10 * StdBase::MInternalUnits::Get());
    // Must not come out as zero, or the leaning and the straightened corner would be the same
    // point. With 1000 units to the millimetre, s would be 10000 and lean 5.
    const int32_t lean = int32_t(StdBase::MInternalUnits::Get() / 200); // 0.005 mm
    HMENU bar = ::GetMenu(frame), modules = nullptr;
    int entry = -1;
    HWND dialog = nullptr;
    bool angleGreyedFirst = false;
    size_t stepsBefore = 0, stepsAfter = 0;
    int32_t kindAfter = -1;
    // The steps pass their findings on through the locals above, captured by reference. Run gives
    // back the name of the step whose condition was not met, or an empty string.
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() && CorvanCore::Application::Instance()->GetDatabase(); },
         [&] {
             CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
             // Clears the selection so that the command meets the new box alone.
             for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(db->GetActiveDataSet()))
                 part->SetSelected(false);
             auto* part = new CorvanCore::Part(LeaningBox(s, lean));
             part->SetName(kPartName);
             db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
             part->SetSelected(true);
             // Counted after the box is added, so the later difference covers the preprocessor
             // alone.
             stepsBefore = app_screen::UndoSteps();
             // Searches each submenu of the bar until one holds the command; `entry` then keeps
             // its position there. If none does, `modules` stays null and the run stops at the
             // next step.
             for (int i = 0; bar && i < ::GetMenuItemCount(bar) && !modules; ++i)
                 if ((entry = AppScreenHarness::MenuPosition(harness->Frame(), ::GetSubMenu(bar, i),
                                                             L"Tooling.Preprocessor")) >= 0) {
                     modules = ::GetSubMenu(bar, i);
                     RECT item{};
                     ::GetMenuItemRect(frame, bar, UINT(i), &item);
                     AppScreenHarness::Click(Centre(item));
                 }
         }},
        {"the menu open", [&] { return modules && AppScreenHarness::MenuPopup() != nullptr; },
         [&] {
             RECT item{};
             ::GetMenuItemRect(frame, modules, UINT(entry), &item);
             AppScreenHarness::Click(Centre(item));
         }},
        {"the preprocessor's dialog", [&] { return (dialog = PreprocessorDialog()) != nullptr && AppScreenHarness::Mapped(dialog); },
         [&] {
             // Read before the click, since choosing the angle mode is what enables this field.
             angleGreyedFirst = !::IsWindowEnabled(::GetDlgItem(dialog, CDlgToolingPreprocessor::IDC_ANGLE));
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, CDlgToolingPreprocessor::IDC_MODE_ANGLE))));
         }},
        {"the angle enabled by the steep walls",
         [&] { return ::IsWindowEnabled(::GetDlgItem(dialog, CDlgToolingPreprocessor::IDC_ANGLE)) != FALSE; },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK)))); }},
        {"the corner on the edge's line", [&] { return !PreprocessorDialog() && CornerAt(s, s) && !CornerAt(s + lean, s); },
         [&] {
             // Both values are taken before the undo is posted; the next step waits for its
             // effect.
             stepsAfter = app_screen::UndoSteps();
             kindAfter = app_screen::LastKind();
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"undone", [&] { return CornerAt(s + lean, s) && !CornerAt(s, s); }, {}},
    });
    // Expectations rather than assertions, so a failure here still reaches the removal of the box
    // below.
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_TRUE(angleGreyedFirst) << "the marked walls need no angle";
    EXPECT_EQ(stepsAfter, stepsBefore + 1) << "one step";
    EXPECT_EQ(kindAfter, 52);
    EXPECT_EQ(app_screen::UndoSteps(), stepsBefore);
    if (CorvanCore::Part* part = FindPart())
        CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(part, false);
}

} // namespace
