// The part list page in a tool box on a frame: its captions, the action buttons' states and
// proportions, its commands and its notifications, over a real model and document.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "ToolPagesTestSupport.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CDocView.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/toolpages/partlist/ToolPagePartList.h"

using CorvanCore::Part;

namespace {

// The page is created on demand by Page(), so a test can add parts before or after the page
// exists. Notifications go through the database's proxy, which is why the constructor switches it
// on.
class PartListPageTest : public doctest_support::DocumentTest {
protected:
    PartListPageTest()
    {
        Db()->GetNotificationProxy()->SetEnabled(true);
    }
    ~PartListPageTest() override
    {
        // The query is static and may refer to a local variable of the test that has just ended,
        // so it must not reach the next page.
        CToolPagePartList::SetSceneLockingQuery(nullptr);
        // Some tests remove and reset the page themselves, so this runs only while there still is
        // one. The controller goes last, after the page that uses it.
        if (page) {
            host.box.RemovePage(page.get(), true);
            page.reset();
        }
        ReleasePartListController();
    }
    CToolPagePartList& Page()
    {
        page = std::make_unique<CToolPagePartList>();
        host.Show(*page);
        EXPECT_NE(page->m_hWnd, nullptr);
        return *page;
    }
    Part* AddPart(const std::wstring& name)
    {
        Part* part = scenetest::NewPart(name);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        return part;
    }
    // Sends the notification through the proxy, as the end of a real operation would, so that the
    // page hears it as a registered listener and not by a direct call.
    void Announce(uint32_t changes)
    {
        CorvanCore::Notifications::OperationCompleted completed(changes);
        Db()->GetNotificationProxy()->Notify(&completed);
    }
    bool Enabled(UINT id) const { return page->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    // The command's state as the page's update handler gives it: enabled, checked.
    std::pair<bool, int> State(UINT id)
    {
        // Asks by the route that the framework uses for menus and toolbars. OnCmdMsg returns false
        // when no handler takes the command, so an unknown id fails here instead of passing as
        // merely disabled.
        CCmdUI ui;
        ui.m_nID = id;
        EXPECT_TRUE(page->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << id;
        return {ui.m_bEnabled != FALSE, ui.m_nCheck};
    }
    int Width(UINT id) const
    {
        CRect r;
        page->GetDlgItem(int(id))->GetWindowRect(&r);
        return r.Width();
    }

    toolpagestest::PageHost host{L"Parts"};
    std::unique_ptr<CToolPagePartList> page;
};

const UINT kActionButtons[] = {CToolPagePartList::kSelectAllButton, CToolPagePartList::kInvertButton,
                               CToolPagePartList::kHideUnselectedButton, CToolPagePartList::kShowAllButton};

} // namespace

// Follows the page from no parts to one and then two, checking each time that the stored caption
// and the enabled states follow the model.
TEST_F(PartListPageTest, AnEmptyDataSetCountsNoPartsAndDisablesTheActions)
{
    CToolPagePartList& p = Page();
    // The first captions and button states come from this idle update. After the parts are added,
    // the notification alone has to do it.
    p.OnUpdateCmdUI();
    EXPECT_EQ(p.GetPartCountText(), L"0 parts");
    EXPECT_EQ(p.GetMachineText(), L"");
    CString shown;
    p.GetDlgItem(int(CToolPagePartList::kPartCountText))->GetWindowText(shown);
    EXPECT_EQ(shown, L"0 parts");
    for (UINT id : kActionButtons)
        EXPECT_FALSE(Enabled(id)) << id;
    for (UINT id : {38314u, 38315u, 38316u, 38318u})
        EXPECT_FALSE(State(id).first) << id;
    EXPECT_FALSE(p.GetDlgItem(int(CToolPagePartList::kRandomColoursButton))->IsWindowVisible());

    // A notification fills the rows, counts them and enables the actions at once; one part
    // is counted in the singular.
    AddPart(L"a");
    Announce(0x5);
    EXPECT_EQ(p.GetPartCountText(), L"1 part");
    AddPart(L"b");
    Announce(0x5);
    EXPECT_EQ(p.GetList()->GetItemCount(), 2);
    EXPECT_EQ(p.GetPartCountText(), L"2 parts");
    p.GetDlgItem(int(CToolPagePartList::kPartCountText))->GetWindowText(shown);
    EXPECT_EQ(shown, L"2 parts");
    for (UINT id : kActionButtons)
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(State(38314).first);

    // The machine of the active data set names itself in the first caption.
    auto* machine = new MachineLayer::MachineRP();
    machine->GetMachineDefinition().SetName(L"Printer 3");
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
    // Setting the machine is not announced here, so the idle update is what picks up its name.
    p.OnUpdateCmdUI();
    EXPECT_EQ(p.GetMachineText(), L"Machine: Printer 3");
}

TEST_F(PartListPageTest, SceneLockingDialogsDisableTheActionsAtTheNextIdle)
{
    AddPart(L"a");
    CToolPagePartList& p = Page();
    bool locked = false;
    // The lambda holds the flag by reference, so flipping it later changes the answer without
    // setting the query again.
    CToolPagePartList::SetSceneLockingQuery([&] { return locked; });
    p.OnUpdateCmdUI();
    EXPECT_TRUE(Enabled(CToolPagePartList::kSelectAllButton));
    EXPECT_TRUE(p.IsToolpageAvailable());
    locked = true;
    EXPECT_TRUE(Enabled(CToolPagePartList::kSelectAllButton)); // until the idle update
    // Availability is asked of the query directly and changes at once, whereas the buttons keep
    // their state until the next idle update.
    EXPECT_FALSE(p.IsToolpageAvailable());
    p.OnUpdateCmdUI();
    for (UINT id : kActionButtons)
        EXPECT_FALSE(Enabled(id)) << id;
    locked = false;
    p.OnUpdateCmdUI();
    EXPECT_TRUE(Enabled(CToolPagePartList::kShowAllButton));
}

TEST_F(PartListPageTest, TheButtonsShareTheirRowByCaptionWidth)
{
    CToolPagePartList& p = Page();
    for (UINT id : kActionButtons)
        p.GetDlgItem(int(id))->SetWindowText(L"Go");
    // Activating the page lays the buttons out again, which is needed after a caption has changed.
    // Equal captions must give equal widths, with one pixel allowed for rounding.
    p.OnSetActive();
    const int width = Width(kActionButtons[0]);
    EXPECT_GT(width, 10);
    for (UINT id : kActionButtons)
        EXPECT_NEAR(Width(id), width, 1) << id;
    p.GetDlgItem(int(CToolPagePartList::kInvertButton))->SetWindowText(L"Go go go go go go");
    p.OnSetActive();
    // The longer caption has 17 characters against 2, so even with some fixed margin its button
    // has to be well over three times as wide.
    EXPECT_GT(Width(CToolPagePartList::kInvertButton), 3 * Width(CToolPagePartList::kSelectAllButton));
}

// Sends the commands as the window would receive them, so the message map is tested along with the
// controller. Each step builds on the state that the one before it left.
TEST_F(PartListPageTest, CommandsRunTheControllerAndToggleColumns)
{
    Part* a = AddPart(L"a");
    Part* b = AddPart(L"b");
    CToolPagePartList& p = Page();
    p.SendMessage(WM_COMMAND, MAKEWPARAM(CToolPagePartList::kSelectAllButton, BN_CLICKED), 0);
    EXPECT_TRUE(a->IsSelected() && b->IsSelected());
    p.SendMessage(WM_COMMAND, MAKEWPARAM(CToolPagePartList::kCmdInvert, 0), 0);
    EXPECT_FALSE(a->IsSelected() || b->IsSelected());
    // The inversion has left neither part selected, so this hides both and gives ShowAll something
    // to bring back.
    p.SendMessage(WM_COMMAND, MAKEWPARAM(CToolPagePartList::kCmdHideUnselected, 0), 0);
    EXPECT_FALSE(a->IsVisible());
    p.SendMessage(WM_COMMAND, MAKEWPARAM(CToolPagePartList::kCmdShowAll, 0), 0);
    EXPECT_TRUE(a->IsVisible() && b->IsVisible());

    // Column toggles show and hide, and their state says which.
    EXPECT_EQ(State(38524), (std::pair<bool, int>{true, 0}));
    // Command 38524 stands for the column 0x800. The same command shows the column and hides it
    // again, and the check mark has to follow.
    p.SendMessage(WM_COMMAND, MAKEWPARAM(38524, 0), 0);
    EXPECT_TRUE(p.GetList()->IsColumnShown(0x800));
    EXPECT_EQ(State(38524).second, 1);
    p.SendMessage(WM_COMMAND, MAKEWPARAM(38524, 0), 0);
    EXPECT_FALSE(p.GetList()->IsColumnShown(0x800));
    // The main-part column waits for another data set than the main one.
    EXPECT_FALSE(State(CToolPagePartList::kCmdMainPartColumn).first);
    EXPECT_FALSE(State(CToolPagePartList::kCmdSecondListFlag).first);
    EXPECT_EQ(State(CToolPagePartList::kCmdFullPaths).second, 0);
    p.SendMessage(WM_COMMAND, MAKEWPARAM(CToolPagePartList::kCmdFullPaths, 0), 0);
    EXPECT_TRUE(p.GetList()->IsShowingFullPaths());
    EXPECT_EQ(State(CToolPagePartList::kCmdFullPaths).second, 1);
    p.SendMessage(WM_COMMAND, MAKEWPARAM(CToolPagePartList::kCmdFullPaths, 0), 0);
    EXPECT_FALSE(p.GetList()->IsShowingFullPaths());
}

TEST_F(PartListPageTest, AHiddenPageStillRebuildsTheRowsAndItsWindowLeavesTheNotifiers)
{
    CToolPagePartList& p = Page();
    // Hidden before the part is added, so the rows can only come from a page that keeps listening
    // while it is out of sight.
    p.ShowWindow(SW_HIDE);
    AddPart(L"a");
    Announce(0x5);
    EXPECT_EQ(p.GetList()->GetItemCount(), 1);
    EXPECT_TRUE(Db()->GetNotificationProxy()->HasListener(&p));
    EXPECT_TRUE(document->HasListener(&p));
    // The page object still exists after this call, so the checks show that losing its window is
    // enough to take it off both notifiers.
    host.box.RemovePage(page.get(), true);
    EXPECT_FALSE(Db()->GetNotificationProxy()->HasListener(&p));
    EXPECT_FALSE(document->HasListener(&p));
    // Leaves the pointer empty, so that the fixture's destructor does not remove the page a second
    // time.
    page.reset();
}

TEST_F(PartListPageTest, TheHistoryCommandShowsTheFirstSelectedPartOrTheDataSet)
{
    AddPart(L"a");
    Part* b = AddPart(L"b");
    CToolPagePartList& p = Page();
    EXPECT_TRUE(State(CToolPagePartList::kCmdPartHistory).first);
    // Each node of the history tree carries the address of its item, so the selected node can be
    // compared directly with a part or a data set.
    const auto shown = [] {
        CDlgPartHistory* history = CDlgPartHistory::GetInstance();
        EXPECT_TRUE(history && history->IsWindowVisible());
        CTreeCtrl& tree = history->GetDatabaseTree();
        return reinterpret_cast<const void*>(tree.GetItemData(tree.GetSelectedItem()));
    };
    p.SendMessage(WM_COMMAND, MAKEWPARAM(CToolPagePartList::kCmdPartHistory, 0), 0);
    // No part is selected yet, so the command falls back to the active data set. Once b is
    // selected, the same command moves the open history to it.
    EXPECT_EQ(shown(), Db()->GetActiveDataSet());
    b->SetSelected(true);
    p.SendMessage(WM_COMMAND, MAKEWPARAM(CToolPagePartList::kCmdPartHistory, 0), 0);
    EXPECT_EQ(shown(), b);
}

// The page answers through a hook of the document. True with no parts means that the page is shown
// and nothing is highlighted, while false means that it cannot be asked, and a caller has to tell
// the two apart.
TEST_F(PartListPageTest, TheDocumentAsksThePageForItsSelectedRowsOnlyWhileItIsShown)
{
    Part* a = AddPart(L"a");
    Part* b = AddPart(L"b");
    CToolPagePartList& p = Page();
    Announce(0x5);
    ASSERT_EQ(p.GetList()->GetItemCount(), 2);
    const DocumentHooks::PartListRowsQuery& rows = DocumentHooks::GetPartListSelectedRows();
    ASSERT_TRUE(rows);
    std::vector<Part*> parts;
    EXPECT_TRUE(rows(parts));
    EXPECT_TRUE(parts.empty()) << "no row highlighted";
    for (int row : {0, 1})
        p.GetList()->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(rows(parts));
    // Sorted by address on both sides, since the test is about which parts come back and not about
    // their order.
    std::sort(parts.begin(), parts.end());
    std::vector<Part*> both{a, b};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, parts);

    // Hides the whole tool box while the page stays in it. The hook is still set, but it now
    // refuses and leaves the vector empty, although both rows are still highlighted.
    host.frame.ShowControlBar(&host.box, FALSE, FALSE);
    parts.clear();
    EXPECT_FALSE(rows(parts)) << "the tool box is hidden";
    EXPECT_TRUE(parts.empty());

    host.box.RemovePage(page.get(), true);
    page.reset();
    EXPECT_FALSE(DocumentHooks::GetPartListSelectedRows()) << "the page is gone";
}
