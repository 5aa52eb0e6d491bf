// The multi-platform page: the rules over the database (activation, moving and copying parts
// between platforms, the check boxes' visibility rule, the visibility buttons and their
// enabling) and the page in a tool box, read back through its tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../model/scene/tests/SceneTestSupport.h"
#include "MachineUiTestSupport.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/operations/DisplayNames.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/controlkit/trees/TreeCtrlEx.h"
#include "ui/machines/platforms/PlatformTree.h"
#include "ui/machines/platforms/ToolPagePartPlatform.h"

using CorvanCore::DataSet;
using CorvanCore::Part;
using Page = CToolPagePartPlatform;

namespace {

// Two empty platforms beside the database's main data set, which plays the part list. The tests on
// this fixture call the rules in platform_tree directly, without any window.
class MultiPlatform : public machines_ui_test::MachineUiTest {
protected:
    MultiPlatform()
    {
        for (int i = 0; i < 2; ++i) {
            auto* set = new DataSet();
            db.AddDataSet(set);
            platforms.push_back(set);
        }
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // Puts the part itself in the part list and a virtual copy of it on the platform, and returns
    // the copy. Each call therefore also fills the part list, on which AddPartsEnabled depends.
    Part* AddPart(DataSet* set, const std::wstring& name)
    {
        Part* part = scenetest::NewPart(name);
        db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
        Part* copy = part->CreateVirtualCopy();
        db.MoveItemToDataSet(set, copy, false);
        return copy;
    }
    static void GiveMachine(DataSet* set)
    {
        auto* machine = new MachineLayer::MachineRP();
        machine->SetMachineDefinition(MSAXMachine());
        MachineLayer::SetMachine(set, machine);
    }
    // In the order of PartsOf, so comparisons of these names check the order of the parts as well.
    static std::vector<std::wstring> Names(const DataSet* set)
    {
        std::vector<std::wstring> names;
        for (const Part* part : platform_tree::PartsOf(set))
            names.push_back(part->GetName());
        return names;
    }

    // The order of these two counts: db is bound through application, which has to be built first.
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    std::vector<DataSet*> platforms;
};

TEST_F(MultiPlatform, DroppedPartsMoveOrWithCtrlGainAVirtualCopy)
{
    // ontoOwn and keep are the input, the target and the Ctrl key; first and second are the names
    // expected on the two platforms after the drop.
    const struct {
        const char* what;
        bool ontoOwn, keep;
        std::vector<std::wstring> first, second;
    } cases[] = {
        {"onto its own platform: nothing", true, false, {L"a", L"b"}, {}},
        {"moved", false, false, {L"b"}, {L"a"}},
        {"copied with Ctrl", false, true, {L"a", L"b"}, {L"a"}},
    };
    for (const auto& c : cases) {
        auto* first = new DataSet();
        auto* second = new DataSet();
        db.AddDataSet(first);
        db.AddDataSet(second);
        Part* a = AddPart(first, L"a");
        AddPart(first, L"b");
        const auto made = platform_tree::DropParts(db, c.ontoOwn ? first : second, {a}, c.keep);
        EXPECT_EQ(made.size(), c.ontoOwn ? 0u : 1u) << c.what;
        EXPECT_EQ(Names(first), c.first) << c.what;
        EXPECT_EQ(Names(second), c.second) << c.what;
        if (!made.empty()) {
            // A move also leaves a new part on the target, so a caller has to go on with the
            // returned pointers and not with the dragged ones.
            EXPECT_NE(made[0], a);
            EXPECT_EQ(made[0]->GetStl(), a->GetStl()) << "the copy shares the mesh";
        }
    }
    // The user interface hears nothing while the parts move, and every change afterwards.
    struct Heard : MListener {
        int count = 0;
        void OnNotify(INotification*) override { ++count; }
    } heard;
    auto* proxy = db.GetNotificationProxy();
    proxy->SetEnabled(true);
    proxy->AddListener(&heard);
    heard.SetEnabled(true);
    proxy->ResetChanges();
    Part* moving = AddPart(platforms[0], L"moving");
    // Adding the part may itself notify and mark changes, so both are cleared to leave only what
    // DropParts does.
    heard.count = 0;
    proxy->ResetChanges();
    platform_tree::DropParts(db, platforms[1], {moving}, false);
    EXPECT_EQ(heard.count, 0);
    // Silence alone would also fit a drop that did nothing; the recorded changes show that there
    // was something to tell.
    EXPECT_NE(*proxy->GetChanges(), 0u);
    EXPECT_TRUE(proxy->IsEnabled());
    // heard is a local object, so the proxy must let go of it before the test ends.
    proxy->RemoveListener(&heard);

    // The part list is no platform to drop onto.
    Part* p = AddPart(platforms[0], L"p");
    EXPECT_TRUE(platform_tree::DropParts(db, db.GetMainDataSet(), {p}, false).empty());
}

// ToggleVisibility returns whether the part is visible afterwards, not whether it changed: true
// for the lone part that refuses to hide, and true again once it has been shown.
TEST_F(MultiPlatform, TheOnlyVisiblePartOfAPlatformKeepsItsCheckBox)
{
    Part* alone = AddPart(platforms[0], L"alone");
    EXPECT_FALSE(platform_tree::MayToggleVisibility(*alone));
    EXPECT_TRUE(platform_tree::ToggleVisibility(*alone)) << "still visible";
    // SetVisible does not apply the rule, which is how the lone part gets hidden at all.
    alone->SetVisible(false);
    EXPECT_TRUE(platform_tree::ToggleVisibility(*alone)) << "an invisible part may always be shown";

    Part* one = AddPart(platforms[1], L"one");
    AddPart(platforms[1], L"two");
    EXPECT_FALSE(platform_tree::ToggleVisibility(*one));
    EXPECT_TRUE(platform_tree::ToggleVisibility(*one));
}

// Both Activate and ApplyVisibility return whether anything changed, so a repeated Activate or a
// ShowAll with all parts shown gives false.
TEST_F(MultiPlatform, VisibilityButtonsActOnTheActivePlatformOnly)
{
    Part* a = AddPart(platforms[0], L"a");
    Part* b = AddPart(platforms[0], L"b");
    EXPECT_FALSE(platform_tree::ApplyVisibility(db, platform_tree::VisibilityAction::Invert))
        << "the part list is active";
    ASSERT_TRUE(platform_tree::Activate(db, platforms[0]));
    EXPECT_FALSE(platform_tree::Activate(db, platforms[0])) << "already active";

    // Inverting two visible parts hides both: the rule that keeps the last visible part holds for
    // check boxes, not for this button.
    EXPECT_TRUE(platform_tree::ApplyVisibility(db, platform_tree::VisibilityAction::Invert));
    EXPECT_FALSE(a->IsVisible() || b->IsVisible());
    EXPECT_TRUE(platform_tree::ApplyVisibility(db, platform_tree::VisibilityAction::ShowAll));
    EXPECT_TRUE(a->IsVisible() && b->IsVisible());
    EXPECT_FALSE(platform_tree::ApplyVisibility(db, platform_tree::VisibilityAction::ShowAll));
    a->SetSelected(true);
    EXPECT_TRUE(platform_tree::ApplyVisibility(db, platform_tree::VisibilityAction::HideUnselected));
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
}

// The bool argument says that the shelling dialog is open. The conditions are met one at a time,
// so a failure points to a single one.
TEST_F(MultiPlatform, ButtonsNeedAMachineAndPartsAndNoShellingDialog)
{
    platform_tree::Activate(db, platforms[0]);
    EXPECT_FALSE(platform_tree::PlatformButtonsEnabled(db, false)) << "no machine";
    GiveMachine(platforms[0]);
    EXPECT_FALSE(platform_tree::PlatformButtonsEnabled(db, false)) << "no parts";
    EXPECT_FALSE(platform_tree::AddPartsEnabled(db, false)) << "nothing in the part list";
    AddPart(platforms[1], L"elsewhere");
    EXPECT_TRUE(platform_tree::AddPartsEnabled(db, false)) << "the part list's parts count";
    // The new part lies on the other platform, and the platform buttons count only those of the
    // active one.
    EXPECT_FALSE(platform_tree::PlatformButtonsEnabled(db, false));
    AddPart(platforms[0], L"here");
    EXPECT_TRUE(platform_tree::PlatformButtonsEnabled(db, false));
    EXPECT_FALSE(platform_tree::PlatformButtonsEnabled(db, true));
    EXPECT_FALSE(platform_tree::AddPartsEnabled(db, true));
}

// A main window that records the commands it gets and enables every command.
struct RecordingFrame : CFrameWnd {
    // CFrameWnd deletes itself here, which must not happen to a frame that is a member of the
    // fixture.
    void PostNcDestroy() override {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        // Enabling whatever is asked about leaves the page's own conditions as the only reason for
        // a grey button.
        if (UINT(code) == CN_UPDATE_COMMAND_UI && extra) {
            static_cast<CCmdUI*>(extra)->Enable(TRUE);
            return TRUE;
        }
        // With info set, MFC only asks who would handle the command; that is not a click and goes
        // on to the base class.
        if (code == CN_COMMAND && !info) {
            commands.push_back(id);
            return TRUE;
        }
        return CFrameWnd::OnCmdMsg(id, code, extra, info);
    }
    std::vector<UINT> commands;
};

// The page in a docked tool box of a visible frame, with a and b on the first platform, which is
// active, and c alone on the second.
class MultiPlatformPage : public MultiPlatform {
protected:
    MultiPlatformPage() : box(std::wstring(L"Part"))
    {
        db.GetNotificationProxy()->SetEnabled(true);
        // The frame comes first, as the tool box is created as its child, and docking is enabled
        // on both before DockControlBar.
        frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700));
        CDockBarEx::FrameEnableDocking(&frame, CBRS_ALIGN_ANY, false, false, 0);
        box.Create(&frame, 139, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT);
        box.EnableDocking(CBRS_ALIGN_ANY);
        frame.DockControlBar(&box, AFX_IDW_DOCKBAR_RIGHT);
        // The page's commands and context menus go to the application's main window, so the
        // recording frame takes that role.
        AfxGetApp()->m_pMainWnd = &frame;
        a = AddPart(platforms[0], L"a");
        b = AddPart(platforms[0], L"b");
        c = AddPart(platforms[1], L"c");
        platform_tree::Activate(db, platforms[0]);
        page = std::make_unique<Page>();
        box.AddPage(page.get());
        frame.ShowControlBar(&box, TRUE, FALSE);
        box.Activate(0);
        // Lays out the docked box and its page, so that the tests' mouse points fall on a tree
        // with a size.
        frame.RecalcLayout();
    }
    ~MultiPlatformPage() override
    {
        // The query is static and would otherwise stay set for later tests.
        Page::SetShellingDialogQuery(nullptr);
        // The page leaves the box before it is deleted, and the box's window goes before that of
        // its parent frame.
        box.RemovePage(page.get(), true);
        page.reset();
        AfxGetApp()->m_pMainWnd = nullptr;
        box.DestroyWindow();
        frame.DestroyWindow();
    }
    CColumnTreeCtrl& Tree() { return *page->GetTree(); }
    // Each platform's name, then its parts as "name" or "name (hidden)".
    std::vector<std::wstring> ReadTree()
    {
        std::vector<std::wstring> rows;
        for (HTREEITEM p = Tree().GetRootItem(); p; p = Tree().GetNextSiblingItem(p)) {
            rows.push_back(L"[" + std::wstring(Tree().GetItemText(p).GetString()) + L"]");
            for (HTREEITEM i = Tree().GetChildItem(p); i; i = Tree().GetNextSiblingItem(i))
                rows.push_back(std::wstring(Tree().GetItemText(i).GetString()) + (Tree().GetCheck(i) ? L"" : L" (hidden)"));
        }
        return rows;
    }
    void PressCheckBox(HTREEITEM item)
    {
        // A part under a closed platform has no place on the screen, so the parent is opened
        // before the box's point is asked for.
        Tree().Expand(Tree().GetParentItem(item), TVE_EXPAND);
        const CPoint box = page->CheckBoxPoint(item);
        // An x of -1 means no check box to press. The fatal check leaves only this helper, and the
        // test goes on.
        ASSERT_NE(box.x, -1);
        Tree().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
        Tree().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(box.x, box.y));
    }

    // Handles what is already in the queue and returns once it is empty, so posted messages take
    // effect before the next check.
    static void Pump()
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    }

    RecordingFrame frame;
    CDockToolBox box;
    std::unique_ptr<Page> page;
    Part *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(MultiPlatformPage, TheTreeShowsEveryPlatformWithItsParts)
{
    ASSERT_NE(page->GetTree(), nullptr);
    const std::wstring first = CorvanCore::GetDataSetDisplayName(platforms[0]);
    const std::wstring second = CorvanCore::GetDataSetDisplayName(platforms[1]);
    EXPECT_EQ(ReadTree(), (std::vector<std::wstring>{L"[" + first + L"]", L"a", L"b", L"[" + second + L"]", L"c"}));
    EXPECT_EQ(Tree().GetSelection(), std::vector<HTREEITEM>{page->FindItem(platforms[0])});
    int image = 0, selected = 0;
    Tree().GetItemImage(page->FindItem(platforms[0]), image, selected);
    EXPECT_EQ(image, Page::ActivePlatformImage + 1) << "active and open";
    Tree().GetItemImage(page->FindItem(platforms[1]), image, selected);
    EXPECT_EQ(image, int(Page::PlatformImage));
    // State image 0 is how a tree view marks an item without a check box.
    EXPECT_EQ(Tree().GetItemState(page->FindItem(platforms[0]), TVIS_STATEIMAGEMASK), 0u) << "no check box";
}

TEST_F(MultiPlatformPage, SelectingAPartActivatesItsPlatform)
{
    Tree().SelectOnly(page->FindItem(c));
    EXPECT_EQ(db.GetActiveDataSet(), platforms[1]);
    int image = 0, selected = 0;
    Tree().GetItemImage(page->FindItem(platforms[1]), image, selected);
    EXPECT_GE(image, int(Page::ActivePlatformImage));
    // A selection holds parts only, or one platform.
    Tree().SelectToggle(page->FindItem(platforms[0]));
    EXPECT_EQ(Tree().GetSelection(), std::vector<HTREEITEM>{page->FindItem(c)});
}

TEST_F(MultiPlatformPage, ACheckBoxHidesAPartButNeverTheOnlyOne)
{
    PressCheckBox(page->FindItem(a));
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(Tree().GetCheck(page->FindItem(a)));
    PressCheckBox(page->FindItem(c));
    EXPECT_TRUE(c->IsVisible()) << "the only part of its platform";
    EXPECT_TRUE(Tree().GetCheck(page->FindItem(c)));
    PressCheckBox(page->FindItem(a));
    EXPECT_TRUE(a->IsVisible());
    EXPECT_EQ(db.GetActiveDataSet(), platforms[0]) << "a check box does not select";
}

// DropOn takes the tree item dropped on and whether Ctrl is held, and acts on the tree's
// selection, which is why SelectOnly comes first.
TEST_F(MultiPlatformPage, ADropMovesTheSelectedPartsAndCtrlCopiesThem)
{
    Tree().SelectOnly(page->FindItem(a));
    page->DropOn(page->FindItem(a), false);
    EXPECT_EQ(Names(platforms[0]), (std::vector<std::wstring>{L"a", L"b"})) << "onto its own platform";

    page->DropOn(page->FindItem(platforms[1]), true);
    EXPECT_EQ(Names(platforms[0]), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(Names(platforms[1]), (std::vector<std::wstring>{L"c", L"a"}));
    EXPECT_EQ(db.GetActiveDataSet(), platforms[1]);
    ASSERT_EQ(Tree().GetSelection().size(), 1u);
    Part* copy = page->PartOf(Tree().GetSelection().front());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDataSet(), platforms[1]) << "the new part is selected";

    Tree().SelectOnly(page->FindItem(b));
    page->DropOn(page->FindItem(platforms[1]), false);
    EXPECT_EQ(Names(platforms[0]), (std::vector<std::wstring>{L"a"}));
    EXPECT_EQ(Names(platforms[1]), (std::vector<std::wstring>{L"c", L"a", L"b"}));
}

TEST_F(MultiPlatformPage, APartDraggedOntoAPlatformMovesThereAndWithCtrlIsCopied)
{
    // c needs a row on screen before its rectangle can be asked for.
    Tree().Expand(page->FindItem(platforms[1]), TVE_EXPAND);
    const auto label = [&](HTREEITEM item) {
        CRect r;
        // TRUE asks for the rectangle of the text alone, so the click lands on the label and not
        // on the check box or the empty row beside it.
        Tree().GetItemRect(item, &r, TRUE);
        return r.CenterPoint();
    };
    // Moves the real cursor too, so code that asks for the cursor position gets the same point as
    // the message.
    const auto moveTo = [&](CPoint at) {
        CPoint screen = at;
        Tree().ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        Tree().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        Pump();
    };
    const auto drag = [&](Part* part, HTREEITEM over) {
        HTREEITEM item = page->FindItem(part);
        Tree().SelectOnly(item);
        const CPoint from = label(item);
        Tree().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        // A short first move starts the drag; the second one carries it to the target.
        moveTo(CPoint(from.x + 8, from.y + 8));
        moveTo(label(over));
        // Read before the button goes up, since the highlight belongs to the drag in progress.
        const bool target = Tree().GetDropHilightItem() == over;
        const CPoint to = label(over);
        Tree().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        return target;
    };
    EXPECT_FALSE(drag(a, page->FindItem(c))) << "a part takes no drop";
    EXPECT_EQ(Names(platforms[1]), std::vector<std::wstring>{L"c"});

    EXPECT_TRUE(drag(a, page->FindItem(platforms[1])));
    EXPECT_EQ(Names(platforms[0]), std::vector<std::wstring>{L"b"});
    EXPECT_EQ(Names(platforms[1]), (std::vector<std::wstring>{L"c", L"a"}));

    // Ctrl is held only around the drag and released before the checks, with the queue pumped each
    // time so the key state is up to date.
    hvn::win::InjectKey(VK_CONTROL, true);
    Pump();
    const bool dropped = drag(b, page->FindItem(platforms[1]));
    hvn::win::InjectKey(VK_CONTROL, false);
    Pump();
    EXPECT_TRUE(dropped);
    EXPECT_EQ(Names(platforms[0]), std::vector<std::wstring>{L"b"}) << "with Ctrl the part stays";
    EXPECT_EQ(Names(platforms[1]), (std::vector<std::wstring>{L"c", L"a", L"b"}));
}

TEST_F(MultiPlatformPage, APartsContextMenuBelongsToTheMainWindowAndAPlatformHasNone)
{
    const auto rightClick = [&](HTREEITEM item) {
        CRect r;
        Tree().GetItemRect(item, &r, TRUE);
        const CPoint at = r.CenterPoint();
        // Emptied first, so the result holds just the menus of this click.
        hvn::win::ClearTrackedMenus();
        Tree().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
        Tree().SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        return hvn::win::TrackedMenus();
    };
    const auto onPart = rightClick(page->FindItem(a));
    ASSERT_EQ(onPart.size(), 1u);
    // Menu commands go to the owner window, so the frame gets them instead of the page.
    EXPECT_EQ(onPart[0].owner, frame.m_hWnd);
    CRect r;
    Tree().GetItemRect(page->FindItem(a), &r, TRUE);
    // Menus are placed in screen coordinates, so the label's centre is converted before the
    // comparison.
    CPoint at = r.CenterPoint();
    Tree().ClientToScreen(&at);
    EXPECT_EQ(onPart[0].at.x, at.x) << "at the cursor";
    EXPECT_EQ(onPart[0].at.y, at.y);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(Page::kPartMenu));
    const std::wstring items = hvn::win::DescribeMenu(menu.GetSubMenu(0)->m_hMenu);
    for (const wchar_t* command : {L"Cut", L"Copy", L"Paste"})
        EXPECT_NE(items.find(command), std::wstring::npos) << items;
    EXPECT_TRUE(rightClick(page->FindItem(platforms[0])).empty());
    // Paste works on the active platform: the menu of a part on another platform makes that
    // platform the active one first, so the copied parts land beside the part pointed at.
    ASSERT_EQ(db.GetActiveDataSet(), platforms[0]);
    Tree().Expand(page->FindItem(platforms[1]), TVE_EXPAND);
    const auto onOther = rightClick(page->FindItem(c));
    ASSERT_EQ(onOther.size(), 1u);
    EXPECT_EQ(onOther[0].owner, frame.m_hWnd);
    EXPECT_EQ(db.GetActiveDataSet(), platforms[1]);
    EXPECT_EQ(rightClick(page->FindItem(a)).size(), 1u);
    EXPECT_EQ(db.GetActiveDataSet(), platforms[0]) << "and back with a part of the first";
}

TEST_F(MultiPlatformPage, ButtonsSendTheirCommandsAndGreyWhileTheShellingDialogIsOpen)
{
    GiveMachine(platforms[0]);
    const struct {
        UINT button, command;
    } forwarded[] = {{Page::kAddPartsButton, 38577}, {Page::kNewPlatformButton, 38574}, {Page::kExportButton, 33093}};
    // The update is run by hand, since no idle loop does it in a test.
    page->OnUpdateCmdUI();
    for (const auto& f : forwarded) {
        CWnd* button = page->GetDlgItem(int(f.button));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsWindowEnabled()) << f.button;
        frame.commands.clear();
        page->SendMessage(WM_COMMAND, MAKEWPARAM(f.button, BN_CLICKED), LPARAM(button->m_hWnd));
        EXPECT_EQ(frame.commands, std::vector<UINT>{f.command});
    }
    Page::SetShellingDialogQuery([] { return true; });
    EXPECT_FALSE(page->IsToolpageAvailable());
    page->OnUpdateCmdUI();
    for (UINT id : {Page::kShowAllButton, Page::kInvertButton, Page::kHideUnselectedButton, Page::kAddPartsButton,
                    Page::kExportButton})
        EXPECT_FALSE(page->GetDlgItem(int(id))->IsWindowEnabled()) << id;

    // The visibility buttons by their clicks.
    Page::SetShellingDialogQuery(nullptr);
    // Sent straight to the page, so it works although the buttons were last greyed and no update
    // has run since.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(Page::kInvertButton, BN_CLICKED),
                      LPARAM(page->GetDlgItem(int(Page::kInvertButton))->m_hWnd));
    EXPECT_FALSE(a->IsVisible() || b->IsVisible());
    // Row 0 is the platform's name, so row 1 is its first part.
    EXPECT_EQ(ReadTree()[1], L"a (hidden)");
}

// A hidden page ignores the notification and makes up for it in OnSetActive, so the tree may be
// out of date in between and FindItem gives null for the newer part.
TEST_F(MultiPlatformPage, NotificationsRebuildTheTreeOnlyWhileItIsShown)
{
    Part* d = AddPart(platforms[1], L"d");
    CorvanCore::Notifications::OperationCompleted added(0x4);
    page->OnNotify(&added);
    EXPECT_NE(page->FindItem(d), nullptr);
    page->ShowWindow(SW_HIDE);
    Part* e = AddPart(platforms[1], L"e");
    page->OnNotify(&added);
    EXPECT_EQ(page->FindItem(e), nullptr);
    page->ShowWindow(SW_SHOW);
    page->OnSetActive();
    EXPECT_NE(page->FindItem(e), nullptr);
}

} // namespace
