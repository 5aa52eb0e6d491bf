// The program's menu bar worked on the screen as a person works it: mode Main's seven menus
// in the strip above the top bar, opened by a click or F10, the pop-up under its item;
// moving along the bar opens the neighbour; Escape and a click on the open item close.
// One start of the program serves the file.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Window.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/mainframe/MainFrame.h"

using app_screen::AppScreenHarness;
using app_screen::Step;

using app_screen::Centre;
namespace {

class MenusScreenTest : public app_screen::SharedRunTest {
protected:
    void SetUp() override
    {
        SharedRunTest::SetUp();
        if (HasFatalFailure())
            return;
        bar = GetMenu(frame);
        ASSERT_NE(bar, nullptr) << "the frame has a menu bar";
    }
    RECT Item(int index) const
    {
        RECT r{};
        GetMenuItemRect(frame, bar, UINT(index), &r);
        return r;
    }

    HMENU bar = nullptr;
};

TEST_F(MenusScreenTest, TheBarHoldsModeMainsSevenMenusInTheStripAboveTheClientArea)
{
    ASSERT_EQ(GetMenuItemCount(bar), 7);
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(GetSubMenu(bar, i), nullptr);
        const RECT r = Item(i);
        EXPECT_EQ(r.bottom, origin.y);
        EXPECT_EQ(r.top, origin.y - GetSystemMetrics(SM_CYMENU));
    }
}

// A click and F10 open the pop-up of its item under it, with the profile's entries;
// Escape closes it.
TEST_F(MenusScreenTest, PopUpsOpenUnderTheirItemsByClickAltLetterAndF10AndEscapeCloses)
{
    struct Case {
        const char* how;
        int item;
        std::function<void(const RECT&)> open;
    };
    const std::vector<Case> cases = {
        {"a click on File", 0, [](const RECT& r) { AppScreenHarness::Click(Centre(r)); }},
        {"a click on Help", 6, [](const RECT& r) { AppScreenHarness::Click(Centre(r)); }},
        {"F10", 0, [](const RECT&) { AppScreenHarness::Key(XK_F10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const RECT item = Item(c.item);
        RECT opened{};
        const std::string stuck = harness->Run({
            Step{"nothing open", [] { return !AppScreenHarness::MenuPopup(); }, [&] { c.open(item); }},
            Step{"the pop-up maps", [] { return AppScreenHarness::MenuPopup() != nullptr; },
                 [&] {
                     opened = AppScreenHarness::ScreenRect(AppScreenHarness::MenuPopup());
                     AppScreenHarness::Key(XK_Escape);
                 }},
            Step{"Escape closes it", [] { return !AppScreenHarness::MenuPopup(); }, {}},
        });
        EXPECT_EQ(stuck, "");
        EXPECT_EQ(opened.left, item.left);
        EXPECT_EQ(opened.top, item.bottom);
        EXPECT_GT(opened.bottom - opened.top, 4) << "entries in it";
    }
}

TEST_F(MenusScreenTest, MovingAlongTheBarOpensTheNeighbour)
{
    const RECT file = Item(0), edit = Item(1);
    RECT opened{};
    const std::string stuck = harness->Run({
        Step{"nothing open", [] { return !AppScreenHarness::MenuPopup(); },
             [&] { AppScreenHarness::Click(Centre(file)); }},
        Step{"File opens", [&] { return AppScreenHarness::MenuPopup() != nullptr; },
             [&] { AppScreenHarness::MoveTo(Centre(edit)); }},
        Step{"Edit opens",
             [&] {
                 HWND popup = AppScreenHarness::MenuPopup();
                 return popup && AppScreenHarness::ScreenRect(popup).left == edit.left;
             },
             [&] {
                 opened = AppScreenHarness::ScreenRect(AppScreenHarness::MenuPopup());
                 AppScreenHarness::Click(Centre(edit));
             }},
        Step{"a click on the open item closes it", [] { return !AppScreenHarness::MenuPopup(); }, {}},
    });
    EXPECT_EQ(stuck, "");
    EXPECT_EQ(opened.top, edit.bottom);
}

// Every File entry a person reaches by keys: Alt+F opens it, Down walks the enabled entries
// (greyed ones are passed over), Enter chooses; the command reaches the frame's routing.
// Without a selection Save part is greyed; a click on it leaves the menu open and sends
// nothing; a click on Exit then chooses it (the journeys see the program end through it).
TEST_F(MenusScreenTest, KeysWalkTheFileMenuToACommandAndGreyedEntriesAreNeverChosen)
{
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    MGuiController* controller = harness->Frame()->GetController();
    ASSERT_NE(controller, nullptr);
    // The frame hears the registry's ids of the commands (it turns them into their own).
    const UINT exitId = UINT(controller->GetCommandId(L"File.Exit"));
    const int exit = AppScreenHarness::MenuPosition(harness->Frame(), file, L"File.Exit");
    ASSERT_GE(exit, 0) << "File holds Exit";
    app_screen::CommandRecorder recorder;
    CMainFrame::TemporaryCommandTarget recording(&recorder);
    // Up from the first entry wraps round to the last, Exit.
    const std::string stuck = harness->Run({
        Step{"nothing open", [] { return !AppScreenHarness::MenuPopup(); },
             [] { AppScreenHarness::Key(XK_f, {XK_Alt_L}); }},
        Step{"Alt+F opens File", [] { return AppScreenHarness::MenuPopup() != nullptr; },
             [] {
                 AppScreenHarness::Key(XK_Down);
                 AppScreenHarness::Key(XK_Up);
                 AppScreenHarness::Key(XK_Up);
                 AppScreenHarness::Key(XK_Return);
             }},
        Step{"Enter chooses Exit", [&] { return recorder.Heard(exitId) && !AppScreenHarness::MenuPopup(); }, {}},
    });
    EXPECT_EQ(stuck, "");
    EXPECT_EQ(recorder.heard, std::vector<UINT>{exitId});

    // Without a selection there is no part to save: the update greys File > Save part when
    // the menu opens.
    std::vector<CorvanCore::Part*> selected;
    for (CorvanCore::Part* part : CorvanCore::ItemsOf<CorvanCore::Part>(
             CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet()))
        if (part->IsSelected()) {
            selected.push_back(part);
            part->SetSelected(false);
        }
    const int greyed = AppScreenHarness::MenuPosition(harness->Frame(), file, L"File.Part.Save");
    ASSERT_GE(greyed, 0) << "File holds Save part";
    bool greyedWhenOpen = false;
    RECT entry{};
    recorder.heard.clear();
    const std::string stuckGrey = harness->Run({
        Step{"nothing open", [] { return !AppScreenHarness::MenuPopup(); },
             [&] { AppScreenHarness::Click(Centre(Item(0))); }},
        Step{"File opens", [] { return AppScreenHarness::MenuPopup() != nullptr; },
             [&] {
                 greyedWhenOpen = (GetMenuState(file, UINT(greyed), MF_BYPOSITION) & MF_GRAYED) != 0;
                 GetMenuItemRect(frame, file, UINT(greyed), &entry);
                 AppScreenHarness::Click(Centre(entry));
             }},
        // The menu stays open after the click on the greyed entry: a click on Exit next is
        // the only command heard.
        Step{"still open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
             [&] {
                 GetMenuItemRect(frame, file, UINT(exit), &entry);
                 AppScreenHarness::Click(Centre(entry));
             }},
        Step{"Exit is chosen", [&] { return recorder.Heard(exitId) && !AppScreenHarness::MenuPopup(); }, {}},
    });
    EXPECT_EQ(stuckGrey, "") << "heard " << (recorder.heard.empty() ? 0u : recorder.heard[0]) << ", state "
                             << GetMenuState(file, UINT(greyed), MF_BYPOSITION);
    EXPECT_EQ(recorder.heard, std::vector<UINT>{exitId}) << "a greyed entry sends nothing and closes nothing";
    EXPECT_TRUE(greyedWhenOpen) << "Save part without a selection";
    for (CorvanCore::Part* part : selected)
        part->SetSelected(true);
}

// Edit's Invert selection, chosen with the mouse, turns the part list's selection over: the
// program's one part, selected, is then not.
TEST_F(MenusScreenTest, EditsInvertSelectionTurnsThePartsSelectionOver)
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
    ASSERT_FALSE(parts.empty());
    for (CorvanCore::Part* part : parts)
        part->SetSelected(true);
    const auto noneSelected = [&] {
        for (CorvanCore::Part* part : parts)
            if (part->IsSelected())
                return false;
        return true;
    };
    HMENU edit = GetSubMenu(bar, 1);
    ASSERT_NE(edit, nullptr);
    const int invert = AppScreenHarness::MenuPosition(harness->Frame(), edit, L"Edit.SelectedInvert");
    ASSERT_GE(invert, 0) << "Edit holds Invert selection";
    // Invert works on the part list, which an earlier case may have left behind another tab
    // of its box: the person brings it forward by its own command first.
    CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
    ASSERT_NE(sheets, nullptr);
    const auto partListInSight = [&] {
        const CDockToolPage* list = sheets->GetPage(CToolSheetManager::PartList);
        return list && list->m_hWnd && IsWindowVisible(list->m_hWnd);
    };
    RECT entry{};
    const std::string stuck = harness->Run({
        Step{"the part list's command", [] { return true; },
             [&] {
                 if (!partListInSight())
                     PostMessageW(frame, WM_COMMAND, 38284, 0);
             }},
        Step{"the part list in sight", partListInSight, {}},
        Step{"nothing open", [] { return !AppScreenHarness::MenuPopup(); },
             [&] { AppScreenHarness::Click(Centre(Item(1))); }},
        Step{"Edit opens", [] { return AppScreenHarness::MenuPopup() != nullptr; },
             [&] {
                 GetMenuItemRect(frame, edit, UINT(invert), &entry);
                 AppScreenHarness::Click(Centre(entry));
             }},
        Step{"Invert leaves no part selected", [&] { return !AppScreenHarness::MenuPopup() && noneSelected(); }, {}},
    });
    EXPECT_EQ(stuck, "");
    for (CorvanCore::Part* part : parts)
        part->SetSelected(true);
}

} // namespace
