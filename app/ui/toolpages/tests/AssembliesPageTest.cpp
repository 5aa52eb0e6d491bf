// The assemblies page in a tool box on a frame, over a real model, document and operation
// manager: the tree's numbering and collapsing, the commands' enable rules and permission
// checks, the forward button, and drags of rows onto rows and the background.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "ToolPagesTestSupport.h"
#include "common/MUserUnit.h"
#include "model/operations/assemblies/AssemblyHelpers.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "slicing/properties/PersistentProperties.h"
#include "ui/toolpages/partlist/PartListController.h"
#include "ui/toolpages/assemblies/ToolPageAssemblies.h"

using CorvanCore::Part;
using HvnAM::AssemblyComponent;
using Page = CToolPageAssemblies;

namespace {

// Drives a real tool page in a host window the way the user would, through list-view
// notifications, mouse messages and commands, and checks the outcome both in the tree and in the
// model. A test usually fills the data set first, shows the page, selects rows, acts, and then
// compares rows, selection, part count and undo count. Selection comes before any command or drag
// because both act on the selected rows. Row indices are looked up by name or component, since
// they shift whenever the tree is rebuilt or collapsed. Dialogs are answered from a script that
// has to be queued before the action that opens them.
constexpr int32_t kMm = 10000;

// A main window whose menu may hold the forwarded command, enabled as the test says, and
// that records the commands it gets.
struct MainFrame : CFrameWnd {
    // The base version deletes the object, which must not happen here because the frame is a plain
    // member of the fixture.
    void PostNcDestroy() override {}
    // Answers both halves of MFC command routing for the forwarded id: the state query gets the
    // flag set by the test, and the command itself is counted. Returning TRUE marks it as handled;
    // everything else goes on to the base frame. The cast is needed because CN_UPDATE_COMMAND_UI
    // is an unsigned constant while the code arrives as an int.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (id == Page::kForwardedCommand && UINT(code) == CN_UPDATE_COMMAND_UI) {
            static_cast<CCmdUI*>(extra)->Enable(enableForwarded);
            return TRUE;
        }
        if (id == Page::kForwardedCommand && code == CN_COMMAND) {
            ++forwarded;
            return TRUE;
        }
        return CFrameWnd::OnCmdMsg(id, code, extra, info);
    }
    bool enableForwarded = true;
    int forwarded = 0;
};

// Owns the windows and supplies the helpers shared by the tests. The page exists from ShowPage
// until the destructor, or until a test deletes it itself.
class AssembliesPageTest : public doctest_support::DocumentTest {
protected:
    AssembliesPageTest()
    {
        // The page hears about finished operations through this proxy, so it has to be enabled
        // before a test sends anything. The image list drag state is reached through free
        // functions and so outlives a single fixture; resetting it keeps one test's drag out of
        // the next.
        Db()->GetNotificationProxy()->SetEnabled(true);
        hvn::win::ResetImageListDragState();
    }
    ~AssembliesPageTest() override
    {
        // Teardown runs from the page outwards: the page leaves the box before it is freed, then
        // the application lets go of the frame, then the frame window is destroyed while its C++
        // object still exists. A test that has already removed and reset its page skips the first
        // step.
        if (page) {
            host.box.RemovePage(page.get(), true);
            page.reset();
        }
        // Cleared only when a test has put this frame there, because the pointer would otherwise
        // outlive the fixture.
        if (winApp.m_pMainWnd == &main)
            winApp.m_pMainWnd = nullptr;
        if (main.m_hWnd)
            main.DestroyWindow();
        ReleasePartListController();
    }
    void ShowPage()
    {
        // Parts added before this call are in the tree at once; parts added later need
        // RebuildTree, a completed-operation notification or a reactivation. A failed ASSERT here
        // leaves this helper but not the test that called it.
        page = std::make_unique<Page>();
        host.Show(*page);
        ASSERT_NE(page->m_hWnd, nullptr);
        ASSERT_NE(Tree().m_hWnd, nullptr);
    }
    CtrlReportTree& Tree() { return *page->GetTree(); }
    Part* AddPart(const std::wstring& name, int32_t size = kMm)
    {
        // The size is the edge length of the part's cube, one millimetre by default.
        Part* part = scenetest::NewPart(name, size);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        return part;
    }
    // A part holding its own cube, a child component and under it a grandchild.
    struct Assembly {
        Part* part;
        AssemblyComponent *child, *grandchild;
    };
    Assembly AddAssembly(const std::wstring& name)
    {
        Assembly a{AddPart(name), nullptr, nullptr};
        // The assembly info is requested with true so that it exists before its root component is
        // fetched; the children then hang below that root. The cubes have edges of 1, 2 and 3 mm
        // from part to grandchild. The child names come from AddNamedChild, so tests find these
        // rows by component pointer.
        HvnAM::GetAssemblyInfo(a.part->GetStl(), true);
        AssemblyComponent* root = HvnAM::GetAssemblyComponent(a.part->GetStl());
        a.child = Operations::AddNamedChild(root);
        a.child->SetMesh(scenetest::Cube(2 * kMm), true);
        a.grandchild = Operations::AddNamedChild(a.child);
        a.grandchild->SetMesh(scenetest::Cube(3 * kMm), true);
        return a;
    }
    std::vector<std::wstring> RowNames()
    {
        // Lists just the rows the tree currently shows, from top to bottom; rows hidden under a
        // collapsed one are absent.
        std::vector<std::wstring> out;
        for (int i = 0; i < Tree().GetItemCount(); ++i)
            out.push_back(page->GetController().ItemOf(i)->GetName());
        return out;
    }
    int RowOf(const std::wstring& name)
    {
        // The first match wins, so part names within a test should be distinct. A miss records a
        // failure and returns -1 without stopping the test, and -1 means the background to
        // PageClientPointOf.
        const auto names = RowNames();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return int(i);
        ADD_FAILURE() << "no row " << std::string(name.begin(), name.end());
        return -1;
    }
    int RowOf(const AssemblyComponent* component)
    {
        // Compares component addresses, not names. Rows of another item type give null in the cast
        // and are passed over.
        for (int i = 0; i < Tree().GetItemCount(); ++i)
            if (auto* item = dynamic_cast<AssemblyTreeItemSubPart*>(page->GetController().ItemOf(i));
                item && item->GetSubPart()->GetComponent() == component)
                return i;
        ADD_FAILURE() << "no row of the component";
        return -1;
    }
    void Select(std::vector<int> rows)
    {
        // Replaces the previous selection. Setting the item state makes the list view notify the
        // page, which carries the selection into the model, so commands see it as if the user had
        // clicked.
        Tree().DeselectAll();
        for (int row : rows)
            Tree().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    std::vector<int> Selected()
    {
        std::vector<int> rows;
        Tree().GetSelectedIndices(rows);
        return rows;
    }
    // Counting undo entries tells whether an operation ran: one more entry per executed command or
    // drop, none for a refused or pointless one.
    size_t Undos() { return manager.GetUndoList().size(); }
    size_t PartCount() { return Parts().size(); }

    // A point in the page's client area over the middle of the row; -1 below the last row.
    CPoint PageClientPointOf(int row)
    {
        CRect r;
        if (row >= 0) {
            Tree().GetItemRect(row, &r, LVIR_BOUNDS);
        } else {
            // The background strip starts 2 pixels below the last row and ends 1 pixel above the
            // bottom of the client area. It needs at least one row and a tree that is not filled
            // to the bottom, which the height check reports.
            CRect last, client;
            Tree().GetItemRect(Tree().GetItemCount() - 1, &last, LVIR_BOUNDS);
            Tree().GetClientRect(&client);
            r = CRect(last.left, last.bottom + 2, last.right, client.bottom - 1);
            EXPECT_GT(r.Height(), 0) << "no background below the rows";
        }
        CPoint p((r.left + r.right) / 2 + 10, (r.top + r.bottom) / 2);
        // Tree and page are different windows, so the point goes through screen coordinates. The
        // page receives the mouse messages during a drag and expects its own client coordinates.
        Tree().ClientToScreen(&p);
        page->ScreenToClient(&p);
        return p;
    }
    void BeginDrag(int row)
    {
        // Imitates the notification a list view sends its parent when a drag starts. What gets
        // dragged is taken from the selection, not from this row, so Select has to come first.
        NMLISTVIEW record{};
        record.hdr.hwndFrom = Tree().m_hWnd;
        record.hdr.idFrom = Page::kTreeId;
        record.hdr.code = LVN_BEGINDRAG;
        record.iItem = row;
        record.ptAction = CPoint(20, 5);
        page->SendMessage(WM_NOTIFY, Page::kTreeId, reinterpret_cast<LPARAM>(&record));
    }
    // The message goes straight to the page's window procedure, so the real cursor does not move.
    // Each coordinate travels in 16 bits.
    void MoveTo(CPoint p) { page->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y)); }
    void Release(CPoint p) { page->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
    int Highlighted()
    {
        // Returns -2 when no row is highlighted, because -1 already stands for the background in
        // the tracker's hover row. Two highlighted rows at once count as a failure.
        int found = -2;
        for (int i = 0; i < Tree().GetItemCount(); ++i)
            if (Tree().GetItemState(i, LVIS_DROPHILITED) & LVIS_DROPHILITED) {
                EXPECT_EQ(found, -2) << "two rows highlighted";
                found = i;
            }
        return found;
    }

    toolpagestest::PageHost host{L"Part"};
    std::unique_ptr<Page> page;
    MainFrame main;
};

} // namespace

TEST_F(AssembliesPageTest, AnEmptyDataSetDisablesEveryCommandAndLeavesTheCaptionEmpty)
{
    ShowPage();
    EXPECT_EQ(Tree().GetItemCount(), 0);
    EXPECT_EQ(page->GetCaptionText(), L"");
    // No message loop runs in the test, so the enable states are refreshed by hand.
    page->OnUpdateCmdUI();
    for (UINT id : {Page::kCmdCreate, Page::kCmdUnload, Page::kCmdExplode, Page::kCmdMerge, Page::kCmdFlatten,
                    Page::kCmdCollapseAll, Page::kCmdExpandAll}) {
        EXPECT_FALSE(page->GetCommandBar().IsButtonEnabled(int(id))) << id;
        // A click on a disabled button runs nothing.
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(page->GetCommandBar().m_hWnd));
    }
    EXPECT_FALSE(page->GetForwardBar().IsButtonEnabled(int(Page::kCmdForward)));
    EXPECT_EQ(Undos(), 0u);
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 0u);
}

// The displayed number is the index plus one. With nothing listed, "b" gets index 1 and shows 2.
// Once two parts are listed with indices 0 and 1, they show 1 and 2, and the unlisted "c" takes
// index 2 and shows 3.
TEST_F(AssembliesPageTest, RowsAreNumberedInPartListOrderAndUnlistedPartsAfterTheLargest)
{
    // Without any listed part the first part gets index 1.
    ShowPage();
    AddPart(L"b");
    page->GetController().RebuildTree();
    ASSERT_EQ(Tree().GetItemCount(), 1);
    EXPECT_EQ(page->GetController().ItemOf(0)->GetNumber(), 2);

    AddPart(L"a");
    GetPartListController(Db()).Rebuild();
    std::vector<Part*> listed;
    std::vector<int> rows;
    // The expected order of the first two rows is read from the part list, so the test does not
    // depend on how that list sorts "a" and "b".
    CollectPartsInPartListOrder(listed, rows);
    ASSERT_EQ(listed.size(), 2u);
    // Added after the part list was rebuilt, so it has no place there.
    AddPart(L"c");
    page->GetController().RebuildTree();
    ASSERT_EQ(Tree().GetItemCount(), 3);
    const std::vector<std::wstring> expected{listed[0]->GetName(), listed[1]->GetName(), L"c"};
    EXPECT_EQ(RowNames(), expected);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page->GetController().ItemOf(i)->GetNumber(), i + 1) << i;
    EXPECT_EQ(Tree().GetTreeRow(0)->GetStyle(), uint32_t(CtrlReportTreeRow::kBold));
}

TEST_F(AssembliesPageTest, CollapsedRowsStayCollapsedAcrossRebuildsAndNewOnesExpand)
{
    Assembly a = AddAssembly(L"a");
    a.grandchild->SetMesh(nullptr, false);
    ShowPage();
    ASSERT_EQ(RowNames(), (std::vector<std::wstring>{L"a", a.child->GetName(), a.grandchild->GetName()}));
    // A component without geometry shows grey.
    EXPECT_EQ(Tree().GetTreeRow(2)->GetStyle(), uint32_t(CtrlReportTreeRow::kGrey));
    EXPECT_EQ(Tree().GetTreeRow(1)->GetStyle(), 0u);

    // The child collapsed and selected, then the part collapsed.
    Tree().Expand(Tree().GetTreeRow(1), CtrlReportTree::kCollapse);
    Select({1});
    EXPECT_TRUE(a.part->GetSubPart()->GetChild(0)->IsSelected());
    Tree().Expand(Tree().GetTreeRow(0), CtrlReportTree::kCollapse);
    Assembly b = AddAssembly(L"b");
    page->GetController().RebuildTree();
    // The collapsed "a" hides both its components, while "b" is new to the tree and appears with
    // all three of its rows.
    ASSERT_EQ(RowNames(), (std::vector<std::wstring>{L"a", L"b", b.child->GetName(), b.grandchild->GetName()}));
    EXPECT_TRUE(Tree().GetTreeRow(0)->IsCollapsed());
    // The hidden selected child selects no other row.
    EXPECT_EQ(Selected(), std::vector<int>{});
    Tree().Expand(Tree().GetTreeRow(0), CtrlReportTree::kExpand);
    // Five rows: "a", its still collapsed child without the grandchild, and the three rows of "b".
    EXPECT_EQ(Tree().GetItemCount(), 5);
    EXPECT_TRUE(Tree().GetTreeRow(1)->IsCollapsed()) << "the child kept its own state";
    // The child stayed selected in the model while it had no row; now that the row is back, the
    // sync can mark it.
    page->GetController().SyncSelectionFromModel();
    EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(AssembliesPageTest, CommandsFollowTheSelection)
{
    Assembly a = AddAssembly(L"a");
    AddPart(L"b");
    ShowPage();
    const int partA = RowOf(L"a"), child = RowOf(a.child), grandchild = RowOf(a.grandchild),
              partB = RowOf(L"b");
    struct Case {
        std::vector<int> rows;
        bool create, merge, flatten;
    };
    // Create needs at least one selected row, and Unload is checked against the same column. Merge
    // takes one row with children or the two-row selection, and Flatten is on only for the two
    // rows.
    const Case cases[] = {
        {{}, false, false, false},
        {{partA}, true, true, false},       // one row with children merges
        {{grandchild}, true, false, false}, // one row without children does not
        {{partB}, true, false, false},
        {{child, partB}, true, true, true},
    };
    for (const Case& c : cases) {
        const size_t k = size_t(&c - cases);
        Select(c.rows);
        page->OnUpdateCmdUI();
        const auto& bar = page->GetCommandBar();
        EXPECT_EQ(bar.IsButtonEnabled(int(Page::kCmdCreate)) != 0, c.create) << k;
        EXPECT_EQ(bar.IsButtonEnabled(int(Page::kCmdUnload)) != 0, c.create) << k;
        EXPECT_EQ(bar.IsButtonEnabled(int(Page::kCmdMerge)) != 0, c.merge) << k;
        EXPECT_EQ(bar.IsButtonEnabled(int(Page::kCmdFlatten)) != 0, c.flatten) << k;
        EXPECT_TRUE(bar.IsButtonEnabled(int(Page::kCmdCollapseAll))) << k;
    }
    page->RunCommand(Page::kCmdCollapseAll);
    // Collapsed, just the two parts remain; expanded, the child and grandchild of "a" return,
    // giving four rows.
    EXPECT_EQ(Tree().GetItemCount(), 2);
    page->RunCommand(Page::kCmdExpandAll);
    EXPECT_EQ(Tree().GetItemCount(), 4);
}

TEST_F(AssembliesPageTest, ARowWithoutThePermissionStopsTheCommandWithAMessage)
{
    Assembly a = AddAssembly(L"a");
    AddPart(L"b");
    // Zero clears every permission bit of this one component. Part "b" keeps its rights, so the
    // test shows that a single refusing row stops the command for the whole selection.
    a.child->GetProperties()->SetTyped<uint32_t>(L"AssemblyComponentPermissions", 0u);
    ShowPage();
    Select({RowOf(L"b"), RowOf(a.child)});
    // The answer is queued first because the message appears while the command is still running.
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    page->RunCommand(Page::kCmdCreate);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(CToolpageAssembliesController::kPermissionMessage)});
    EXPECT_EQ(Undos(), 0u);
    EXPECT_EQ(PartCount(), 2u);
    EXPECT_EQ(Selected().size(), 2u);
}

TEST_F(AssembliesPageTest, CreateRunsAsOneUndoableOperationAndShowsTheNewPartExpanded)
{
    AddPart(L"a");
    AddPart(L"b");
    ShowPage();
    Select({0, 1});
    page->RunCommand(Page::kCmdCreate);
    EXPECT_EQ(Undos(), 1u);
    // The two parts became components of one new part: the part count falls from 2 to 1, and the
    // tree shows three rows.
    ASSERT_EQ(PartCount(), 1u);
    EXPECT_NE(HvnAM::GetAssemblyInfo(Parts()[0]->GetStl(), false), nullptr);
    EXPECT_EQ(Tree().GetItemCount(), 3);
    EXPECT_FALSE(Tree().GetTreeRow(0)->IsCollapsed());
}

// Three parts are unloaded one at a time. Going from 3 to 2 selects nothing; going from 2 to 1
// selects the remaining part in both model and tree. The undo count ends at 2, so the automatic
// selection adds no step of its own.
TEST_F(AssembliesPageTest, AnUnloadLeavingOnePlainPartSelectsIt)
{
    for (const wchar_t* name : {L"a", L"b", L"c"})
        AddPart(name);
    ShowPage();
    // Two parts left: the selection stays as the operation left it.
    Select({RowOf(L"a")});
    page->RunCommand(Page::kCmdUnload);
    ASSERT_EQ(PartCount(), 2u);
    for (Part* p : Parts())
        EXPECT_FALSE(p->IsSelected());
    Select({RowOf(L"b")});
    page->RunCommand(Page::kCmdUnload);
    ASSERT_EQ(PartCount(), 1u);
    EXPECT_TRUE(Parts()[0]->IsSelected());
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(Undos(), 2u);
}

TEST_F(AssembliesPageTest, TheForwardButtonFollowsTheMainWindowsMenuItem)
{
    AddPart(L"a");
    ASSERT_TRUE(main.Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    winApp.m_pMainWnd = &main;
    ShowPage();
    Select({0});
    page->OnUpdateCmdUI();
    // The frame exists but has no menu yet, so the button stays off even though a part is selected
    // and the frame would enable the command.
    EXPECT_FALSE(page->GetForwardBar().IsButtonEnabled(int(Page::kCmdForward))) << "no menu item";

    CMenu menu, print;
    ASSERT_TRUE(menu.CreateMenu());
    ASSERT_TRUE(print.CreatePopupMenu());
    print.AppendMenu(MF_STRING, Page::kForwardedCommand, L"Configure");
    // A popup appended to a menu belongs to that menu, and a menu set on a window is destroyed
    // with the window. Both wrappers detach their handles so that their destructors do not destroy
    // them a second time.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(print.Detach()), L"Print");
    main.SetMenu(&menu);
    menu.Detach();
    // Going from on to off and on again shows that each refresh asks the frame anew.
    for (bool enable : {true, false, true}) {
        main.enableForwarded = enable;
        page->OnUpdateCmdUI();
        EXPECT_EQ(page->GetForwardBar().IsButtonEnabled(int(Page::kCmdForward)) != 0, enable);
    }
    Select({});
    page->OnUpdateCmdUI();
    EXPECT_FALSE(page->GetForwardBar().IsButtonEnabled(int(Page::kCmdForward))) << "nothing selected";
    // RunCommand does not go through the button, so the command reaches the frame although nothing
    // is selected and the button is disabled.
    page->RunCommand(Page::kCmdForward);
    EXPECT_EQ(main.forwarded, 1);
}

TEST_F(AssembliesPageTest, TooltipsComeFromTheCommandsTexts)
{
    ShowPage();
    NMTTDISPINFOW info{};
    info.hdr.code = TTN_GETDISPINFOW;
    info.hdr.idFrom = Page::kCmdMerge;
    // The page finds the text by the command id in idFrom and returns TRUE when it has one. For an
    // unknown id it returns FALSE and leaves the zeroed buffer untouched.
    EXPECT_EQ(page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
    EXPECT_EQ(std::wstring(info.lpszText), Text(Page::kCmdMerge));
    NMTTDISPINFOW unknown{};
    unknown.hdr.code = TTN_GETDISPINFOW;
    unknown.hdr.idFrom = 1;
    EXPECT_EQ(page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&unknown)), FALSE);
    EXPECT_EQ(unknown.szText[0], L'\0');
}

TEST_F(AssembliesPageTest, DropTargetsRefuseTheDraggedRowsAndTheirDescendants)
{
    Assembly a = AddAssembly(L"a");
    Assembly b = AddAssembly(L"b");
    ShowPage();
    const int partA = RowOf(L"a"), childA = RowOf(a.child), grandA = RowOf(a.grandchild),
              partB = RowOf(L"b"), childB = RowOf(b.child);
    struct Case {
        int dragged, hover;
        bool allowed;
    };
    // A drag of a part over the background is accepted as a target here even though dropping it
    // there changes nothing.
    const Case cases[] = {
        {partA, childA, false},  // a part onto its own component
        {childA, grandA, false}, // a component onto its descendant
        {childA, childA, false}, // a selected row
        {grandA, childA, true},  // onto its parent component
        {childA, partB, true},   // onto another part
        {childA, childB, true},  // onto another part's component
        {partA, -1, true},       // the background
    };
    for (const Case& c : cases) {
        const size_t k = size_t(&c - cases);
        Select({c.dragged});
        BeginDrag(c.dragged);
        ASSERT_NE(page->GetDragTracker(), nullptr) << k;
        MoveTo(PageClientPointOf(c.hover));
        // A refused target reads the same as no target, -2. For partA over childA both checks
        // expect -2; for partA over the background the hover row is -1 while the highlight is
        // still -2, as there is no row to mark.
        EXPECT_EQ(page->GetDragTracker()->GetHoverRow(), c.allowed ? c.hover : -2) << k;
        EXPECT_EQ(Highlighted(), c.allowed && c.hover >= 0 ? c.hover : -2) << k;
        // Ends the drag without a drop, so the next case starts with no tracker and the undo count
        // stays at zero.
        page->CancelDrag();
        EXPECT_EQ(Highlighted(), -2) << k;
    }
    EXPECT_EQ(Undos(), 0u);
}

TEST_F(AssembliesPageTest, DropsMoveWhatIsDraggedAsOneOperation)
{
    Assembly a = AddAssembly(L"a");
    AddPart(L"b");
    AddPart(L"c");
    ShowPage();

    // A part dropped onto a component goes into it.
    Select({RowOf(L"b")});
    BeginDrag(RowOf(L"b"));
    const hvn::win::ImageListDragState started = hvn::win::GetImageListDragState();
    EXPECT_TRUE(started.dragging);
    EXPECT_EQ(started.hotSpot.x, 8);
    EXPECT_EQ(started.hotSpot.y, 8);
    // Locking the drag image to the desktop window lets it follow the cursor beyond the page, and
    // the mouse capture keeps the moves coming to the page out there.
    EXPECT_EQ(started.lock, ::GetDesktopWindow());
    EXPECT_EQ(::GetCapture(), page->m_hWnd);
    // Worked out once before the drop, because the drop changes the rows and the same index could
    // then mean another one.
    const CPoint onChild = PageClientPointOf(RowOf(a.child));
    MoveTo(onChild);
    Release(onChild);
    EXPECT_EQ(page->GetDragTracker(), nullptr);
    EXPECT_FALSE(hvn::win::GetImageListDragState().dragging);
    EXPECT_EQ(Undos(), 1u);
    // Part "b" is now a component, which leaves "a" and "c" as parts.
    EXPECT_EQ(PartCount(), 2u);
    int underChild = 0;
    // Depth counts from 0 at a part, so children of a.child sit at 2. Each matching row adds one
    // to the sum.
    for (int i = 0; i < Tree().GetItemCount(); ++i)
        underChild += Tree().GetTreeRow(i)->GetDepth() == 2;
    EXPECT_EQ(underChild, 2) << "the grandchild and the moved part";

    // Components dropped onto the background become parts of the data set.
    Select({RowOf(a.grandchild)});
    BeginDrag(RowOf(a.grandchild));
    MoveTo(PageClientPointOf(-1));
    EXPECT_EQ(page->GetDragTracker()->GetHoverRow(), -1);
    Release(PageClientPointOf(-1));
    EXPECT_EQ(Undos(), 2u);
    // The grandchild leaves "a" and becomes a part of its own beside "a" and "c".
    EXPECT_EQ(PartCount(), 3u);

    // A part dropped onto the background is already there: no step.
    Select({RowOf(L"c")});
    BeginDrag(RowOf(L"c"));
    MoveTo(PageClientPointOf(-1));
    Release(PageClientPointOf(-1));
    EXPECT_EQ(Undos(), 2u);
    EXPECT_EQ(PartCount(), 3u);

    // A part dropped onto another part joins it.
    Select({RowOf(L"c")});
    BeginDrag(RowOf(L"c"));
    MoveTo(PageClientPointOf(RowOf(L"a")));
    Release(PageClientPointOf(RowOf(L"a")));
    EXPECT_EQ(Undos(), 3u);
    EXPECT_EQ(PartCount(), 2u);
}

TEST_F(AssembliesPageTest, DragsEndWithoutADropOnEscapeCaptureLossOrAReleaseOutside)
{
    Assembly a = AddAssembly(L"a");
    AddPart(L"b");
    ShowPage();
    const int b = RowOf(L"b"), child = RowOf(a.child);
    CWnd other;
    // This popup has two uses: its centre at (1250, 950) on the screen is the point outside the
    // tree, and it takes the capture away in one of the rounds.
    ASSERT_TRUE(other.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(1200, 900, 1300, 1000), nullptr, 0));
    CPoint outside(1250, 950);
    page->ScreenToClient(&outside);

    enum End { kEscape, kCaptureLoss, kCancelMode, kReleaseOutside };
    // Each round starts a fresh drag of "b", leaves the tree and comes back, then ends the drag in
    // a different way. The counts checked at the end cover all rounds so far, so a drop in any of
    // them would show.
    for (End end : {kEscape, kCaptureLoss, kCancelMode, kReleaseOutside}) {
        Select({b});
        BeginDrag(b);
        ASSERT_NE(page->GetDragTracker(), nullptr) << end;
        MoveTo(PageClientPointOf(child));
        EXPECT_EQ(Highlighted(), child) << end;
        // Outside the tree the highlight goes, the drag goes on.
        MoveTo(outside);
        EXPECT_EQ(Highlighted(), -2) << end;
        ASSERT_NE(page->GetDragTracker(), nullptr) << end;
        MoveTo(PageClientPointOf(child));
        EXPECT_EQ(Highlighted(), child) << end;
        switch (end) {
        case kEscape: {
            // Escape is offered to PreTranslateMessage, where MFC windows see keys before
            // dispatch; TRUE means the key was consumed.
            MSG msg{page->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
            EXPECT_TRUE(page->PreTranslateMessage(&msg));
            break;
        }
        // Windows tells the page that it lost the capture. ReleaseCapture after the switch takes
        // it back from the other window, so the next round starts without a holder.
        case kCaptureLoss: other.SetCapture(); break;
        case kCancelMode: page->SendMessage(WM_CANCELMODE); break;
        case kReleaseOutside: Release(outside); break;
        }
        ::ReleaseCapture();
        EXPECT_EQ(page->GetDragTracker(), nullptr) << end;
        EXPECT_EQ(Highlighted(), -2) << end;
        EXPECT_EQ(Undos(), 0u) << end;
        EXPECT_EQ(PartCount(), 2u) << end;
    }
    other.DestroyWindow();
}

TEST_F(AssembliesPageTest, RowsWithoutTheDragBitStayBehind)
{
    Assembly a = AddAssembly(L"a");
    Part* b = AddPart(L"b");
    // A plain part has no assembly info of its own here, so it is requested with true before its
    // permission mask is written. The mask denies dragging for "b" alone.
    HvnAM::GetAssemblyInfo(b->GetStl(), true)->GetProperties()->SetTyped<uint32_t>(L"AssemblyPermissions", 0x5Fu);
    ShowPage();
    Select({RowOf(L"b"), RowOf(a.grandchild)});
    const auto data = page->GetController().MakeDragData();
    ASSERT_NE(data, nullptr);
    // The selection holds a part and a component; the part is filtered out and the drag goes on
    // with the rest.
    EXPECT_TRUE(data->dragged.parts.empty());
    ASSERT_EQ(data->dragged.components.size(), 1u);
    EXPECT_EQ(data->dragged.components[0].second, a.grandchild);
    // With only that row nothing is dragged and no drag starts.
    Select({RowOf(L"b")});
    // Null means that no selected row may be dragged, and the page then creates no tracker and
    // starts no image drag.
    EXPECT_EQ(page->GetController().MakeDragData(), nullptr);
    BeginDrag(RowOf(L"b"));
    EXPECT_EQ(page->GetDragTracker(), nullptr);
    EXPECT_FALSE(hvn::win::GetImageListDragState().dragging);
}

TEST_F(AssembliesPageTest, TheTreeFollowsTheModelOnlyWhileThePageShows)
{
    AddPart(L"a");
    ShowPage();
    int redraws = 0;
    // The handler is global and holds a reference to a local variable, so it has to be cleared
    // before the test returns.
    CorvanCore::SetRedrawAllViewsHandler([&redraws] { ++redraws; });
    // A click in the visibility cell hides the part and redraws the views.
    NMLISTVIEW click{};
    click.hdr.hwndFrom = Tree().m_hWnd;
    click.hdr.idFrom = Page::kTreeId;
    // A click in the visibility cell reaches the page as a text change of column 1, not as a mouse
    // click.
    click.hdr.code = LVN_ITEMCHANGED;
    click.iItem = 0;
    click.iSubItem = 1;
    click.uChanged = LVIF_TEXT;
    page->SendMessage(WM_NOTIFY, Page::kTreeId, reinterpret_cast<LPARAM>(&click));
    EXPECT_FALSE(Parts()[0]->IsVisible());
    EXPECT_EQ(redraws, 1);

    auto* proxy = Db()->GetNotificationProxy();
    AddPart(L"b");
    // Adding a part through the helper runs no operation, so the completion is announced by hand
    // to make the tree update.
    CorvanCore::SendOperationCompleted(*proxy);
    EXPECT_EQ(RowNames().size(), 2u);
    // The model's selection shows in the rows.
    Parts()[1]->SetSelected(true);
    CorvanCore::SendOperationCompleted(*proxy);
    EXPECT_EQ(Selected(), std::vector<int>{RowOf(L"b")});

    page->ShowWindow(SW_HIDE);
    AddPart(L"c");
    CorvanCore::SendOperationCompleted(*proxy);
    EXPECT_EQ(RowNames().size(), 2u) << "hidden: nothing heard";
    page->ShowWindow(SW_SHOW);
    // Called directly to play the activation, after which the tree catches up with the part added
    // while the page was hidden.
    page->OnSetActive();
    EXPECT_EQ(RowNames().size(), 3u);
    CorvanCore::SetRedrawAllViewsHandler(nullptr);
}

TEST_F(AssembliesPageTest, APageDeletedWithItsWindowStillThereLeavesNothingBehind)
{
    Assembly a = AddAssembly(L"a");
    ShowPage();
    Select({RowOf(a.child)});
    BeginDrag(RowOf(a.child));
    ASSERT_NE(page->GetDragTracker(), nullptr);
    // False here, where the fixture's teardown passes true, leaves the page's window in place. The
    // page is then freed in the middle of a drag, so its own destruction has to end the drag.
    host.box.RemovePage(page.get(), false);
    page.reset();
    EXPECT_FALSE(hvn::win::GetImageListDragState().dragging) << "the running drag ended";
}

TEST_F(AssembliesPageTest, AUnitChangeRefreshesTheFiguresAndADoubleClickRenames)
{
    MUserUnit& unit = MUserUnit::GetInstance();
    // The unit is a process-wide setting, so the old value is kept and put back at the end for the
    // tests that follow.
    const auto kept = unit.GetUnit();
    unit.SetUnit(MUserUnit::UNIT_MM);
    // An edge of 10 mm gives 10 x 10 x 10 = 1000 cubic millimetres. In cubic inches that is 1000 /
    // 16387, about 0.06, which is shown as 0.
    AddPart(L"a", 10 * kMm);
    ShowPage();
    auto volume = [this] { return std::wstring(Tree().GET_CELL(0, 3)->GetText().C_STR()); };
    EXPECT_EQ(volume(), L"1000");
    unit.SetUnit(MUserUnit::UNIT_INCH);
    // The page is told of the change explicitly; its figures are recomputed here, not by setting
    // the unit.
    page->OnUnitsChanged();
    EXPECT_EQ(volume(), L"0") << "0.06 cubic inches";

    // The steps are queued before the double click because the rename dialog opens and closes
    // while that message is being handled.
    hvn::win::Prompter::ScriptSteps({toolpagestest::TypedName(L"Bracket"), {IDOK, nullptr, {}}});
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = Tree().m_hWnd;
    click.hdr.idFrom = Page::kTreeId;
    click.hdr.code = NM_DBLCLK;
    click.iItem = 0;
    // Column 2 holds the name; the same row has visibility in column 1 and volume in column 3.
    click.iSubItem = 2;
    page->SendMessage(WM_NOTIFY, Page::kTreeId, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(Parts()[0]->GetName(), L"Bracket");
    unit.SetUnit(kept);
}
