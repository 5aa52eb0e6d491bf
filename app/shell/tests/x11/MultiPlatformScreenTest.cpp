// The multi-platform page in the running program, as a person uses it: the part sheets
// show it, its command hides and shows it, and a click on a part's check box hides that
// part; the tree reads the platforms and parts back.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"
#include "PageScrollOnScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "ui/machines/platforms/PlatformTree.h"
#include "ui/machines/platforms/ToolPagePartPlatform.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

using app_screen::AppScreenHarness;

namespace {

class MultiPlatformScreenTest : public app_screen::SharedRunTest {
protected:
    CorvanCore::Database* Db() const
    {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        return application ? application->GetDatabase() : nullptr;
    }
    CToolPagePartPlatform* Page() const
    {
        CToolSheetManager* sheets = harness->Frame() ? harness->Frame()->GetToolSheetManager() : nullptr;
        return sheets ? dynamic_cast<CToolPagePartPlatform*>(sheets->GetPage(CToolSheetManager::MultiPlatform))
                      : nullptr;
    }
    bool Shown() const
    {
        CToolSheetManager* sheets = harness->Frame() ? harness->Frame()->GetToolSheetManager() : nullptr;
        CToolPagePartPlatform* page = Page();
        return page && page->m_hWnd && sheets->IsShown(page) && ::IsWindowVisible(page->m_hWnd) &&
               AppScreenHarness::Mapped(::GetAncestor(page->m_hWnd, GA_ROOT));
    }
    // The platforms' items and their parts' texts, a hidden part marked.
    std::vector<std::wstring> ReadTree() const
    {
        std::vector<std::wstring> rows;
        CColumnTreeCtrl* tree = Page() ? Page()->GetTree() : nullptr;
        for (HTREEITEM p = tree ? tree->GetRootItem() : nullptr; p; p = tree->GetNextSiblingItem(p)) {
            rows.push_back(L"[platform]");
            for (HTREEITEM i = tree->GetChildItem(p); i; i = tree->GetNextSiblingItem(i))
                rows.push_back(std::wstring(tree->GetItemText(i).GetString()) + (tree->GetCheck(i) ? L"" : L" (hidden)"));
        }
        return rows;
    }
};

TEST_F(MultiPlatformScreenTest, ThePageShowsByItsCommandAndAClickOnACheckBoxHidesThePart)
{
    CorvanCore::Database* db = Db();
    ASSERT_NE(db, nullptr);
    const std::vector<CorvanCore::Part*> mainParts = platform_tree::PartsOf(db->GetMainDataSet());
    ASSERT_GE(mainParts.size(), 2u) << "the shared run loads a block and a cube";
    // A platform of its own with both parts, active.
    auto* platform = new CorvanCore::DataSet();
    db->AddDataSet(platform);
    for (CorvanCore::Part* part : {mainParts[0], mainParts[1]})
        db->MoveItemToDataSet(platform, part->CreateVirtualCopy(), false);
    db->ActivateDataSet(platform);
    const std::vector<CorvanCore::Part*> parts = platform_tree::PartsOf(platform);
    const std::wstring first = parts[0]->GetName(), second = parts[1]->GetName();

    // The pages the part sheets bring are hidden again at the end.
    CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
    ASSERT_NE(sheets, nullptr);
    std::vector<CToolSheetManager::Kind> shownBefore, frontBefore;
    for (int kind = 0; kind < CToolSheetManager::KindCount; ++kind) {
        CDockToolPage* page = sheets->GetPage(CToolSheetManager::Kind(kind));
        if (sheets->IsShown(page)) {
            shownBefore.push_back(CToolSheetManager::Kind(kind));
            if (::IsWindowVisible(page->GetSafeHwnd()))
                frontBefore.push_back(CToolSheetManager::Kind(kind));
        }
    }

    POINT box{};
    unsigned long long turn = 0; // the last notch of the wheel over the page's bar
    const std::string stuck = harness->Run({
        {"the part sheets", [] { return true; }, [&] { ::PostMessageW(frame, WM_COMMAND, 38466, 0); }},
        {"the page shown", [&] { return Shown(); }, [&] { ::PostMessageW(frame, WM_COMMAND, 38271, 0); }},
        {"its command hides it", [&] { return Page() && !Shown(); },
         [&] { ::PostMessageW(frame, WM_COMMAND, 38271, 0); }},
        {"and shows it again", [&] { return Shown(); },
         [&] { EXPECT_EQ(ReadTree(), (std::vector<std::wstring>{L"[platform]", first, second})); }},
        // A box the full column shrank shows a few of the tree's rows, and a page taller than
        // its box scrolls inside it: the wheel over the tree, then over the page's bar, brings
        // the last part's box in sight (a notch turns the tree by three rows, to its end).
        {"the part's check box in sight",
         [&] {
             HWND tree = Page()->GetTree()->m_hWnd;
             HTREEITEM item = Page()->FindItem(parts[1]);
             const CPoint at = item ? Page()->CheckBoxPoint(item) : CPoint(-1, -1);
             if (at.x == -1)
                 return false;
             RECT client{};
             ::GetClientRect(tree, &client);
             const RECT around{at.x - 4, at.y - 4, at.x + 4, at.y + 4};
             if (around.top >= client.top && around.bottom <= client.bottom)
                 return app_screen::InSightOrWheel(tree, turn, &around);
             const unsigned long long now = ::GetTickCount64();
             if (now - turn >= 300) {
                 turn = now;
                 AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(tree)),
                                         around.top < client.top ? 4 : 5);
             }
             return false;
         },
         [&] {
             box = Page()->CheckBoxPoint(Page()->FindItem(parts[1]));
             ::ClientToScreen(Page()->GetTree()->m_hWnd, &box);
             EXPECT_EQ(::WindowFromPoint(box), Page()->GetTree()->m_hWnd) << "nothing lies over the page";
             AppScreenHarness::Click(box);
         }},
        {"the part hidden", [&] { return !parts[1]->IsVisible(); }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
    EXPECT_EQ(ReadTree(), (std::vector<std::wstring>{L"[platform]", first, second + L" (hidden)"}));
    EXPECT_EQ(db->GetActiveDataSet(), platform) << "the click on the box selects nothing";

    // The run goes on for other tests: the part list active again, every part shown. The
    // platform stays (its parts' last copies would take the part list's parts with them).
    for (int kind = 0; kind < CToolSheetManager::KindCount; ++kind)
        if (std::find(shownBefore.begin(), shownBefore.end(), CToolSheetManager::Kind(kind)) == shownBefore.end())
            sheets->HideToolPage(sheets->GetPage(CToolSheetManager::Kind(kind)));
    // The part sheets may have turned the boxes to other tabs: the pages shown before are in
    // their boxes again, and those in front before are in front again.
    for (CToolSheetManager::Kind kind : shownBefore)
        sheets->SetToolPageVisible(true, sheets->GetPage(kind), false);
    for (CToolSheetManager::Kind kind : frontBefore)
        sheets->SetToolPageVisible(true, sheets->GetPage(kind), true);
    db->ActivateDataSet(db->GetMainDataSet());
    for (CorvanCore::Part* part : parts)
        part->SetVisible(true);
    harness->PumpOnce();
    EXPECT_EQ(platform_tree::PartsOf(db->GetMainDataSet()).size(), mainParts.size());
}

} // namespace
