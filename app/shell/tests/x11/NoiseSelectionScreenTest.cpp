// Tools > Mark > noise selection as a person reaches it: with one part selected that carries a
// loose triangle beside its body, the entry is offered, a click takes the loose triangle off
// in one step, and Undo gives it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "AppScreenHarness.h"
#include "PartListOnScreen.h"

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Window.h"

using app_screen::ActiveParts;
using app_screen::AppScreenHarness;

namespace {

class NoiseSelectionScreenTest : public app_screen::SharedRunTest {};

constexpr wchar_t kNoiseSelection[] = L"Tools.Shells.NoiseSelection";
// Where the loose triangle lies, in internal units: beyond any part of the run.
constexpr int32_t kLooseAt = 5000000;

// The screen rectangle of an entry while its pop-up is open, empty otherwise.
RECT EntryOnScreen(HWND frame, HMENU popup, int position)
{
    RECT r{};
    if (!popup || position < 0 || !::GetMenuItemRect(frame, popup, UINT(position), &r))
        return RECT{};
    return r;
}

CorvanCore::IntegerBox ExactBox(CorvanCore::Part& part)
{
    CorvanCore::IntegerBox box;
    static_cast<CorvanCore::IBoundingBox&>(part).GetBoundingBox(box, true, MMTransformMatrix());
    return box;
}

bool Shown(HWND frame, HMENU popup, int position)
{
    const RECT r = EntryOnScreen(frame, popup, position);
    return ::IsRectEmpty(&r) == FALSE;
}

TEST_F(NoiseSelectionScreenTest, TheMarkMenusNoiseSelectionRemovesTheLooseTriangleAndUndoBringsItBack)
{
    app_screen::PartSelectionKept keep;
    const std::vector<CorvanCore::Part*> parts = ActiveParts();
    ASSERT_FALSE(parts.empty());
    CorvanCore::Part* part = parts.front();
    ASSERT_NE(part->GetStl(), nullptr);
    for (CorvanCore::Part* p : parts)
        p->SetSelected(p == part);
    // A single triangle well away from the body: a shell of its own that no repair keeps.
    const CorvanCore::IntegerBox boxBefore = ExactBox(*part);
    MStlBase* mesh = part->GetStl();
    mesh->AddTriangle(kLooseAt, kLooseAt, 0, kLooseAt + 5000, kLooseAt, 0, kLooseAt, kLooseAt + 5000, 0);
    const size_t withNoise = mesh->CountTriangles();
    const size_t stepsBefore = app_screen::UndoSteps();

    HMENU bar = ::GetMenu(frame), tools = nullptr, mark = nullptr;
    int toolsAt = -1, markAt = -1, entryAt = -1;
    for (int i = 0; bar && i < ::GetMenuItemCount(bar) && !mark; ++i)
        for (int j = 0; j < ::GetMenuItemCount(::GetSubMenu(bar, i)) && !mark; ++j)
            if (HMENU sub = ::GetSubMenu(::GetSubMenu(bar, i), j);
                sub && AppScreenHarness::MenuPosition(harness->Frame(), sub, kNoiseSelection) >= 0) {
                toolsAt = i, markAt = j, tools = ::GetSubMenu(bar, i), mark = sub;
                entryAt = AppScreenHarness::MenuPosition(harness->Frame(), sub, kNoiseSelection);
            }
    ASSERT_NE(mark, nullptr) << "no sub-menu of the bar offers the noise selection";

    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] {
             RECT item{};
             ::GetMenuItemRect(frame, bar, UINT(toolsAt), &item);
             AppScreenHarness::Click(app_screen::Centre(item));
         }},
        {"the menu holding Mark open", [&] { return Shown(frame, tools, markAt); },
         [&] { AppScreenHarness::Click(app_screen::Centre(EntryOnScreen(frame, tools, markAt))); }},
        {"the Mark menu open", [&] { return Shown(frame, mark, entryAt); },
         [&] {
             EXPECT_EQ(::GetMenuState(mark, UINT(entryAt), MF_BYPOSITION) & MF_GRAYED, 0u)
                 << "greyed with one part selected";
             AppScreenHarness::Click(app_screen::Centre(EntryOnScreen(frame, mark, entryAt)));
         }},
        {"the loose triangle removed as one step",
         [&] { return !AppScreenHarness::MenuPopup() && part->GetStl()->CountTriangles() < withNoise; },
         [&] {
             EXPECT_EQ(part->GetStl()->CountTriangles(), withNoise - 1) << "only the loose triangle goes";
             EXPECT_EQ(app_screen::UndoSteps(), stepsBefore + 1);
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"Undo gave it back", [&] { return part->GetStl() && part->GetStl()->CountTriangles() == withNoise; },
         [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
    // The run's later cases meet the part as it was.
    if (MStlBase* now = part->GetStl()) {
        MStlTriangle* loose = nullptr;
        now->ForEachTriangle([&](MStlTriangle* t) {
            if (t->points[0]->x >= kLooseAt && t->points[0]->y >= kLooseAt)
                loose = t;
        });
        // Its corners go too: a point left without triangles still widens the part's box, and a
        // later case's quotation would see the part change size at its next undo.
        if (loose) {
            now->RemoveTriangle(loose);
            now->RemoveUnusedPointsAndUpdate(false);
        }
    }
    const CorvanCore::IntegerBox boxAfter = ExactBox(*part);
    EXPECT_TRUE(std::equal(std::begin(boxAfter.v), std::end(boxAfter.v), std::begin(boxBefore.v)))
        << "the part's box is not what it was before the loose triangle";
}

} // namespace
