// The dialog base: its placement record in the current GUI mode, the drop containers that
// fold and restack it, context help and the colour under a point.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "KitTestSupport.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/SystemFacts.h"
#include "ui/controlkit/dialogs/CDropContainer.h"

using namespace kittest;

namespace {

// Shared by the dialogs and the records, because a record is found by its dialog id.
constexpr UINT kDialogId = 4711;

// A dialog with a tab control it answers, for the stored tab.
class TabbedDialog : public CDialogXPStyle {
public:
    TabbedDialog() : CDialogXPStyle(kDialogId, nullptr) {}
    // Returns null until the tab window exists, so the base class can ask at any time in the
    // dialog's life.
    CTabCtrl* GetTabCtrl() override { return m_tabs.m_hWnd ? &m_tabs : nullptr; }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // Counted before the base class handles the message. The constant is converted because
        // NMHDR holds the code unsigned.
        if (reinterpret_cast<NMHDR*>(lParam)->code == UINT(TCN_SELCHANGE))
            ++selChanges;
        return CDialogXPStyle::OnNotify(wParam, lParam, result);
    }
    CTabCtrl m_tabs;
    int selChanges = 0;
};

class DialogBase : public ::testing::Test {
protected:
    // Every dialog comes from the same template, so two of them start with the same size and can
    // be compared. A failed ASSERT here leaves only this helper, not the calling test.
    void Create(CDialogXPStyle& dialog) { ASSERT_TRUE(dialog.CreateIndirect(Bytes(m_template))); }
    // Stores a placement under the given mode's name. The rectangle is split into position and
    // size: (70, 60, 570, 460) becomes position 70, 60 and size 500 by 400.
    MGuiProfileModalDialog* Record(const std::wstring& mode, CRect r)
    {
        auto* record = new MGuiProfileModalDialog;
        record->m_dialogId = kDialogId;
        record->m_posX = r.left;
        record->m_posY = r.top;
        record->m_sizeX = r.Width();
        record->m_sizeY = r.Height();
        m_gui.gui.Mode(mode)->m_modalDialogs.emplace_back(record);
        return record;
    }

    std::vector<WORD> m_template = PlainTemplate();
    InstalledGui m_gui;
};

} // namespace

TEST_F(DialogBase, StoredPlacementIsAppliedAtTheFirstShowingOnly)
{
    struct Case {
        const wchar_t* currentMode;
        const wchar_t* recordMode;
        bool storingSize;
        bool placed; // where the record says
    };
    const Case cases[] = {
        {L"Edit", L"Edit", false, true},
        {L"Edit", L"Edit", true, true},
        {L"", L"Main", false, true}, // an empty mode name uses "Main"
        {L"Edit", L"Main", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode '" << std::string(c.currentMode, c.currentMode + wcslen(c.currentMode))
                                        << "' size " << c.storingSize);
        // The GUI object lives through all passes, and a dialog writes a record when it is
        // destroyed. Without clearing both modes, a pass could find the placement left by the one
        // before.
        for (const wchar_t* mode : {L"Main", L"Edit"})
            m_gui.gui.Mode(mode)->m_modalDialogs.clear();
        m_gui.gui.m_mode = c.currentMode;
        Record(c.recordMode, CRect(70, 60, 570, 460));
        CXPDialogManager::GetInstance()->SetGuiManagedWnd(&m_gui.gui);

        CDialogXPStyle dialog(kDialogId, nullptr);
        dialog.EnableStoringSize(c.storingSize);
        Create(dialog);
        // Taken before the first showing: this is the size the dialog must keep when it does not
        // store its size.
        const CRect before = WindowRect(dialog);
        // A second dialog of the same size, with an id that has no record, is centred explicitly
        // to give the expected rectangle.
        CDialogXPStyle centred(kDialogId + 1, nullptr);
        Create(centred);
        centred.CenterWindow();

        // The first showing applies the record. With size storing off only the position is taken,
        // so the 500 by 400 of the record is ignored.
        dialog.ShowWindow(SW_SHOW);
        const CRect shown = WindowRect(dialog);
        if (c.placed) {
            EXPECT_EQ(shown.TopLeft(), CPoint(70, 60));
            EXPECT_EQ(shown.Size(), c.storingSize ? CSize(500, 400) : before.Size());
        } else {
            EXPECT_EQ(shown, WindowRect(centred)) << "no record: centred";
        }
        dialog.ShowWindow(SW_HIDE);
        // Moved while hidden, so that applying the record a second time would bring it back to 70,
        // 60 and be noticed.
        dialog.MoveWindow(5, 6, shown.Width(), shown.Height());
        dialog.ShowWindow(SW_SHOW);
        EXPECT_EQ(WindowRect(dialog).TopLeft(), CPoint(5, 6)) << "placed once per window";
        dialog.DestroyWindow();
        centred.DestroyWindow();
    }
}

TEST_F(DialogBase, WithoutGuiManagerItIsCentredAndKeepsNothing)
{
    // Without a GUI manager there is nowhere to look up or store a placement.
    CXPDialogManager::GetInstance()->SetGuiManagedWnd(nullptr);
    CDialogXPStyle dialog(kDialogId, nullptr);
    Create(dialog);
    CDialogXPStyle centred(kDialogId, nullptr);
    Create(centred);
    centred.CenterWindow();
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(WindowRect(dialog), WindowRect(centred));
    // Centring counts as placing too, even though no record was involved.
    EXPECT_TRUE(dialog.IsPlaced());
    // Both dialogs go before the manager is set again; otherwise their destruction could write a
    // record and the checks below would find it.
    dialog.DestroyWindow();
    centred.DestroyWindow();
    CXPDialogManager::GetInstance()->SetGuiManagedWnd(&m_gui.gui);
    EXPECT_EQ(CXPDialogManager::GetInstance()->GetDialogInfo(kDialogId), nullptr);
    EXPECT_TRUE(m_gui.gui.Mode(L"Main")->m_modalDialogs.empty());
}

TEST_F(DialogBase, DestroyingWritesTheRecordWithFoldoutsAndTab)
{
    m_gui.gui.m_mode = L"Edit";
    // Icon 0 gives the containers no drop button. The setting is static, so it applies to every
    // container made afterwards.
    CDropContainer::SetDropIcon(0);
    TabbedDialog dialog;
    Create(dialog);
    dialog.MoveWindow(30, 40, 300, 400);
    AddChild(dialog, WC_BUTTONW, 201, CRect(10, 10, 200, 130), WS_VISIBLE | BS_GROUPBOX);
    AddChild(dialog, WC_BUTTONW, 202, CRect(10, 150, 200, 270), WS_VISIBLE | BS_GROUPBOX);
    dialog.AddDropContainer(L"One", 201, true, true, false);
    dialog.AddDropContainer(L"Two", 202, true, true, false);
    // Called once all placeholders are registered, because it works out the containers' order,
    // gaps and controls from the whole set.
    dialog.InitDropContainers();
    dialog.UnDrop(202); // without a drop button only folding takes effect
    ASSERT_TRUE(dialog.m_tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 300, 200, 330), &dialog, 300));
    for (int i = 0; i < 3; ++i)
        dialog.m_tabs.InsertItem(i, L"tab");
    dialog.m_tabs.SetCurSel(2);
    // Read while the window still exists; the record written on destruction is compared with it.
    const CRect window = WindowRect(dialog);
    dialog.DestroyWindow();

    MGuiProfileModalDialog* record = CXPDialogManager::GetInstance()->GetDialogInfo(kDialogId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_dialogId, kDialogId);
    // The record holds position and size, so the far corner is put together again before
    // comparing.
    EXPECT_EQ(CRect(record->m_posX, record->m_posY, record->m_posX + record->m_sizeX, record->m_posY + record->m_sizeY),
              window);
    // One entry per container, true for open: "One" was left open and "Two" folded.
    EXPECT_EQ(record->m_foldouts, (std::vector<bool>{true, false}));
    EXPECT_EQ(record->m_activeTab, 2);
    EXPECT_EQ(m_gui.gui.Mode(L"Edit")->m_modalDialogs.size(), 1u);
    EXPECT_TRUE(dialog.GetContainers().empty()) << "the containers go with the window";

    // A second life of the dialog takes the record and reopens the tab.
    TabbedDialog again;
    Create(again);
    ASSERT_TRUE(again.m_tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 300, 200, 330), &again, 300));
    // The tabs have to be there before the dialog is shown, because the stored tab is selected
    // during the first showing.
    for (int i = 0; i < 3; ++i)
        again.m_tabs.InsertItem(i, L"tab");
    again.ShowWindow(SW_SHOW);
    EXPECT_EQ(again.m_tabs.GetCurSel(), 2);
    // Selecting a tab with TCM_SETCURSEL sends no TCN_SELCHANGE by itself, so the count of 1 shows
    // that the dialog is told about the reopened tab, and only once.
    EXPECT_EQ(again.selChanges, 1);
    EXPECT_EQ(m_gui.gui.Mode(L"Edit")->m_modalDialogs.size(), 1u) << "the record is reused";
    again.DestroyWindow();
}

// ---------------------------------------------------------------- containers

namespace {

constexpr UINT kDropIcon = 1253;

// Fixture for containers with a drop button, in a dialog 300 by 600. The icon is static state, so
// it is set before any container is created and returned to 0 afterwards, where it would otherwise
// affect other tests.
class Containers : public DialogBase {
protected:
    void SetUp() override
    {
        CDropContainer::SetDropIcon(kDropIcon);
        Create(m_dialog);
        m_dialog.MoveWindow(0, 0, 300, 600);
    }
    void TearDown() override
    {
        m_dialog.DestroyWindow();
        CDropContainer::SetDropIcon(0);
    }
    // The index follows the order from top to bottom set up by InitDropContainers, not the order
    // of adding. The reference is good only until the dialog's window is destroyed.
    CDropContainer& At(size_t i) { return *m_dialog.GetContainers()[i].m_container; }
    int Height() const { return WindowRect(m_dialog).Height(); }
    HWND Item(UINT id) const { return ::GetDlgItem(m_dialog.m_hWnd, int(id)); }

    CDialogXPStyle m_dialog{kDialogId, nullptr};
};

} // namespace

TEST_F(Containers, FoldingChangesTheContainerAndTheDialogByTheDifference)
{
    AddChild(m_dialog, WC_BUTTONW, 201, CRect(10, 10, 250, 130), WS_VISIBLE | BS_GROUPBOX);
    // It spans y 120 to 140 while the group ends at 130, so only its upper half lies inside.
    HWND straddling = AddChild(m_dialog, WC_EDITW, 210, CRect(20, 120, 100, 140)); // over the bottom edge
    // Style 0 leaves out WS_VISIBLE: this control is hidden from the start and must stay so after
    // folding and opening.
    HWND hidden = AddChild(m_dialog, WC_EDITW, 211, CRect(20, 40, 100, 60), 0);
    HWND free = AddChild(m_dialog, WC_EDITW, 220, CRect(20, 200, 100, 220));
    m_dialog.AddDropContainer(nullptr, 201, true, true, false);
    m_dialog.InitDropContainers();
    ASSERT_EQ(m_dialog.GetContainers().size(), 1u);
    EXPECT_EQ(m_dialog.GetContainers()[0].m_gap, 0);
    EXPECT_TRUE(At(0).IsControlMy(210)) << "any overlap makes a control inner";
    // The owner is given as a container index, with -1 for a control that belongs to none.
    EXPECT_EQ(m_dialog.GetDropOwner(211), 0);
    EXPECT_EQ(m_dialog.GetDropOwner(220), -1);
    ASSERT_EQ(m_dialog.GetFreeControls().count(220), 1u);
    // The gap runs from the container's bottom to the control's top: 200 - 130 = 70.
    EXPECT_EQ(m_dialog.GetFreeControls().at(220).m_gap, 70);

    const int full = Height();
    EXPECT_EQ(RectIn(At(0).m_hWnd, m_dialog).Height(), 120);
    m_dialog.UnDrop(201);
    EXPECT_FALSE(m_dialog.IsDrop(201));
    EXPECT_EQ(RectIn(At(0).m_hWnd, m_dialog).Height(), 40);
    // The container shrinks from 120 to 40, and the dialog loses the same 80.
    EXPECT_EQ(Height(), full - 80);
    EXPECT_FALSE(::IsWindowVisible(straddling));
    EXPECT_EQ(RectIn(free, m_dialog).top, 10 + 40 + 70) << "free controls follow the folded bottom";

    // The control is already invisible because of the fold; what counts is the wish kept for the
    // next opening, checked after Drop.
    m_dialog.SetControlVisible(201, 210, false); // remembered while folded
    m_dialog.Drop(201);
    EXPECT_EQ(RectIn(At(0).m_hWnd, m_dialog).Height(), 120);
    EXPECT_EQ(Height(), full);
    EXPECT_FALSE(::IsWindowVisible(straddling));
    EXPECT_FALSE(::IsWindowVisible(hidden)) << "only the controls that were visible come back";
    EXPECT_EQ(RectIn(free, m_dialog).top, 200);

    // From here on the container still folds, but the dialog no longer follows its height.
    m_dialog.SetChangeableSize(false);
    m_dialog.UnDrop(201);
    EXPECT_EQ(Height(), full) << "a fixed-size dialog keeps its size";
}

TEST_F(Containers, HiddenContainersAndFreeControlsRestack)
{
    // The groups are added as C, A, B, but their tops are 300, 10 and 120, so sorting has to put
    // 201 first and 203 last.
    AddChild(m_dialog, WC_BUTTONW, 203, CRect(10, 300, 250, 360), WS_VISIBLE | BS_GROUPBOX); // added first
    AddChild(m_dialog, WC_BUTTONW, 201, CRect(10, 10, 250, 100), WS_VISIBLE | BS_GROUPBOX);
    AddChild(m_dialog, WC_BUTTONW, 202, CRect(10, 120, 250, 280), WS_VISIBLE | BS_GROUPBOX);
    // Its top at 285 is below A and B but above C, which starts at 300. Only controls below all
    // containers count as free and move with them.
    HWND belowTwo = AddChild(m_dialog, WC_EDITW, 230, CRect(20, 285, 100, 295)); // above the third
    HWND free = AddChild(m_dialog, WC_EDITW, 231, CRect(20, 380, 100, 400));
    m_dialog.AddDropContainer(L"C", 203, true, true, false);
    m_dialog.AddDropContainer(L"A", 201, true, true, false);
    m_dialog.AddDropContainer(L"B", 202, true, true, false);
    m_dialog.InitDropContainers();
    ASSERT_EQ(m_dialog.GetContainers().size(), 3u);
    EXPECT_EQ(At(0).GetDlgCtrlID(), 201) << "ordered by top";
    // Gaps are measured from the bottom above to the next top: 120 - 100 = 20 and 300 - 280 = 20.
    EXPECT_EQ(m_dialog.GetContainers()[1].m_gap, 20);
    EXPECT_EQ(m_dialog.GetContainers()[2].m_gap, 20);
    EXPECT_EQ(m_dialog.GetFreeControls().count(230), 0u) << "below only two of three";
    EXPECT_EQ(m_dialog.GetFreeControls().count(231), 1u);

    const int full = Height();
    At(1).SetHidden(true);
    EXPECT_EQ(RectIn(At(2).m_hWnd, m_dialog).top, 120 + 20) << "the third moves to the middle's top plus its gap";
    // C now covers 140 to 200, and the free control keeps its own distance of 380 - 360 = 20,
    // which puts it at 220.
    EXPECT_EQ(RectIn(free, m_dialog).top, 140 + 60 + 20);
    EXPECT_EQ(RectIn(belowTwo, m_dialog).top, 285) << "not free: stays";
    // The dialog loses the hidden container's height, 280 - 120 = 160; the gap goes with the move
    // and is not subtracted again.
    EXPECT_EQ(Height(), full - 160);
    At(1).SetHidden(true);
    EXPECT_EQ(Height(), full - 160) << "the same value changes nothing";
    At(1).SetHidden(false);
    // Showing it again must restore the original positions exactly, without drift from the earlier
    // moves.
    EXPECT_EQ(RectIn(At(2).m_hWnd, m_dialog).top, 300);
    EXPECT_EQ(Height(), full);
}

TEST_F(Containers, InnerControlsKeepTheirKeyboardOrderAndGroups)
{
    // The placeholder stands between the controls above and below it, as in a template.
    HWND above = AddChild(m_dialog, WC_EDITW, 200, CRect(20, 0, 100, 8), WS_VISIBLE | WS_TABSTOP);
    AddChild(m_dialog, WC_BUTTONW, 201, CRect(10, 10, 250, 130), WS_VISIBLE | BS_GROUPBOX);
    HWND first = AddChild(m_dialog, WC_BUTTONW, 210, CRect(20, 30, 100, 45),
                          WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON);
    // Neither this button nor the next has WS_GROUP or WS_TABSTOP: they belong to the first one's
    // group and are reached with the arrow keys, not with Tab.
    HWND second = AddChild(m_dialog, WC_BUTTONW, 211, CRect(20, 50, 100, 65), WS_VISIBLE | BS_AUTORADIOBUTTON);
    HWND third = AddChild(m_dialog, WC_BUTTONW, 212, CRect(20, 70, 100, 85), WS_VISIBLE | BS_AUTORADIOBUTTON);
    // WS_GROUP on the edit closes the radio group before it.
    HWND edit = AddChild(m_dialog, WC_EDITW, 213, CRect(20, 95, 100, 115), WS_VISIBLE | WS_GROUP | WS_TABSTOP);
    HWND below = AddChild(m_dialog, WC_BUTTONW, 220, CRect(20, 200, 100, 220),
                          WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON);
    m_dialog.AddDropContainer(nullptr, 201, true, true, false);
    m_dialog.InitDropContainers();

    std::vector<int> order;
    // Sibling order among the dialog's direct children is what keyboard navigation follows.
    // Finding 210 to 213 here also shows that the inner controls remain children of the dialog,
    // not of the container.
    for (HWND child = ::GetWindow(m_dialog.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        order.push_back(::GetDlgCtrlID(child));
    EXPECT_EQ(order, (std::vector<int>{200, 201, 210, 211, 212, 213, 220})) << "the container takes the placeholder's place";

    EXPECT_EQ(::GetNextDlgGroupItem(m_dialog.m_hWnd, first, FALSE), second);
    // The search wraps inside the group, so the last radio button leads back to the first.
    EXPECT_EQ(::GetNextDlgGroupItem(m_dialog.m_hWnd, third, FALSE), first) << "the group ends before the edit";
    EXPECT_EQ(::GetNextDlgTabItem(m_dialog.m_hWnd, above, FALSE), first);
    // Tab skips the other two radio buttons, which lack WS_TABSTOP, and goes on to the edit.
    EXPECT_EQ(::GetNextDlgTabItem(m_dialog.m_hWnd, first, FALSE), edit);
    EXPECT_EQ(::GetNextDlgTabItem(m_dialog.m_hWnd, edit, FALSE), below);
}

TEST_F(Containers, APointerOverTheContainerLeavesItsControlsClickable)
{
    AddChild(m_dialog, WC_BUTTONW, 201, CRect(10, 10, 250, 130), WS_VISIBLE | BS_GROUPBOX);
    HWND radio = AddChild(m_dialog, WC_BUTTONW, 210, CRect(20, 60, 100, 75), WS_VISIBLE | BS_AUTORADIOBUTTON);
    m_dialog.AddDropContainer(nullptr, 201, true, true, false);
    m_dialog.InitDropContainers();
    m_dialog.ShowWindow(SW_SHOW);
    ASSERT_NE(At(0).GetDropButton().m_hWnd, nullptr);
    // The pointer comes in over the container's free space: it wakes up for its button.
    At(0).SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(150, 100));
    // WindowFromPoint passes over disabled windows, so the hit tests below mean something only
    // once the container is enabled and could cover its controls.
    ASSERT_TRUE(At(0).IsWindowEnabled());
    // Gives the centre of a window in screen coordinates, as WindowFromPoint expects.
    auto screenOf = [&](HWND w) {
        RECT r;
        ::GetWindowRect(w, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    EXPECT_EQ(::WindowFromPoint(screenOf(radio)), radio);
    EXPECT_EQ(::WindowFromPoint(screenOf(At(0).GetDropButton().m_hWnd)), At(0).GetDropButton().m_hWnd);
}

// A plain background group round a group with a fold button (as a repair page lays them
// out): neither takes the other as its control, so the inner group and its button lie over
// the outer one and a click reaches the button; folding hides only the inner group's own.
TEST_F(Containers, AContainerInsideAnotherStaysItsOwnAndItsButtonTakesThePointer)
{
    AddChild(m_dialog, WC_BUTTONW, 201, CRect(10, 10, 280, 500), WS_VISIBLE | BS_GROUPBOX);
    AddChild(m_dialog, WC_BUTTONW, 202, CRect(20, 100, 270, 300), WS_VISIBLE | BS_GROUPBOX);
    HWND inner = AddChild(m_dialog, WC_EDITW, 210, CRect(30, 150, 120, 170));
    // The third argument differs between the two: the outer group is added with false, while the
    // inner one gets true and has a drop button below.
    m_dialog.AddDropContainer(nullptr, 201, false, true, false);
    m_dialog.AddDropContainer(L"Manual", 202, true, true, false);
    m_dialog.InitDropContainers();
    m_dialog.ShowWindow(SW_SHOW);
    // Looks a container up by control id, so the test does not depend on the order the dialog
    // keeps them in. Null means there is none with that id.
    const auto byId = [&](int id) -> CDropContainer* {
        for (const CDropContainerInfo& info : m_dialog.GetContainers())
            if (info.m_container->GetDlgCtrlID() == id)
                return info.m_container;
        return nullptr;
    };
    CDropContainer* outer = byId(201);
    CDropContainer* group = byId(202);
    ASSERT_TRUE(outer && group);
    // The inner group lies wholly inside the outer one. The rule that any overlap makes a control
    // inner therefore must not apply between containers.
    EXPECT_FALSE(outer->IsControlMy(202));
    EXPECT_FALSE(group->IsControlMy(201));
    EXPECT_TRUE(group->IsControlMy(210));

    HWND button = group->GetDropButton().m_hWnd;
    ASSERT_NE(button, nullptr);
    RECT r;
    ::GetWindowRect(button, &r);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The pointer comes to the button through the dialog, as a person's does.
    POINT local = centre;
    // WM_MOUSEMOVE carries client coordinates, while the hit test needs the screen point, so a
    // converted copy is used.
    m_dialog.ScreenToClient(&local);
    m_dialog.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(local.x, local.y));
    EXPECT_EQ(::WindowFromPoint(centre), button);

    m_dialog.UnDrop(202);
    EXPECT_FALSE(::IsWindowVisible(inner));
    EXPECT_TRUE(outer->IsWindowVisible()) << "the outer group folds with nothing";
    m_dialog.Drop(202);
    EXPECT_TRUE(::IsWindowVisible(inner));
}

// The fold button's push face covers the whole button: a flat frame asked for without its
// kind drew a check box's square and left the rest of the button unpainted.
TEST_F(Containers, TheFoldButtonsFaceReachesItsRightEdge)
{
    AddChild(m_dialog, WC_BUTTONW, 201, CRect(10, 10, 250, 130), WS_VISIBLE | BS_GROUPBOX);
    m_dialog.AddDropContainer(nullptr, 201, true, true, false);
    m_dialog.InitDropContainers();
    m_dialog.ShowWindow(SW_SHOW);
    HWND button = At(0).GetDropButton().m_hWnd;
    ASSERT_NE(button, nullptr);
    // The open state comes first because the second pass folds the container and nothing opens it
    // again.
    for (const bool open : {true, false}) {
        if (!open)
            m_dialog.UnDrop(201);
        // Paints the dialog and its children at once, so that black pixels in the picture cannot
        // simply be areas still waiting to be painted.
        m_dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HBITMAP picture = hvn::win::CaptureWindowPicture(m_dialog.m_hWnd);
        HDC dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ previous = ::SelectObject(dc, picture);
        // Read again in each pass, since folding may move the button.
        const CRect r = RectIn(button, m_dialog);
        int unpainted = 0;
        // Looks at a strip five pixels wide near the right edge, leaving out the last column and
        // two rows at the top and bottom, where the border runs. Each pure black pixel adds one to
        // the count.
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.right - 6; x < r.right - 1; ++x)
                unpainted += ::GetPixel(dc, x, y) == RGB(0, 0, 0);
        ::SelectObject(dc, previous);
        ::DeleteDC(dc);
        ::DeleteObject(picture);
        EXPECT_EQ(unpainted, 0) << (open ? "open" : "folded") << ": a black strip at the button's right edge";
    }
}

TEST_F(Containers, ColourUnderAPointAndFlatLook)
{
    AddChild(m_dialog, WC_BUTTONW, 201, CRect(10, 10, 250, 130), WS_VISIBLE | BS_GROUPBOX);
    HWND check = AddChild(m_dialog, WC_BUTTONW, 240, CRect(20, 300, 100, 320), WS_VISIBLE | BS_AUTOCHECKBOX);
    HWND pushLike = AddChild(m_dialog, WC_BUTTONW, 241, CRect(20, 330, 100, 350),
                             WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE);
    HWND push = AddChild(m_dialog, WC_BUTTONW, 242, CRect(20, 360, 100, 380), WS_VISIBLE | BS_PUSHBUTTON);
    m_dialog.AddDropContainer(L"A", 201, false, true, false);
    m_dialog.InitDropContainers();
    // Only the ordinary check box is made flat; one that looks like a push button, and a real push
    // button, keep their style.
    EXPECT_TRUE(::GetWindowLongW(check, GWL_STYLE) & BS_FLAT);
    EXPECT_FALSE(::GetWindowLongW(pushLike, GWL_STYLE) & BS_FLAT);
    EXPECT_FALSE(::GetWindowLongW(push, GWL_STYLE) & BS_FLAT);

    CPoint outside(-1, 5);
    // A point outside the container has no background colour of its own, and plain red is the
    // answer for it.
    EXPECT_EQ(At(0).GetColorOfPoint(outside), RGB(255, 0, 0));
    // The points are in the container's coordinates: it is 120 high, so its rows run from 0 to
    // 119.
    CPoint top(5, 0), bottom(5, 119);
    const COLORREF first = At(0).GetColorOfPoint(top), last = At(0).GetColorOfPoint(bottom);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT), face = ::GetSysColor(COLOR_BTNFACE);
    // The background is a gradient, so its end rows may differ slightly from the system colours;
    // small tolerances allow for that.
    EXPECT_LE(std::abs(int(GetRValue(first)) - int(GetRValue(highlight))), 1) << "from the highlight at the top";
    EXPECT_LE(std::abs(int(GetGValue(last)) - int(GetGValue(face))), 2) << "towards the face at the bottom";
    // The container starts at (10, 10), so (15, 10) in the dialog is the container's (5, 0), the
    // point sampled above.
    CPoint inDialog(15, 10);
    EXPECT_EQ(m_dialog.GetColorOfPoint(inDialog), first) << "the dialog asks the container under the point";
    // No container lies here, so the dialog answers with its own face colour.
    CPoint elsewhere(280, 500);
    EXPECT_EQ(m_dialog.GetColorOfPoint(elsewhere), ::GetSysColor(COLOR_BTNFACE));
}

// ---------------------------------------------------------------- help

TEST_F(Containers, HelpContextsAndTheHelpFileBesideTheProgram)
{
    RecordingSheets sheets;
    AddChild(m_dialog, WC_BUTTONW, 201, CRect(10, 10, 250, 130), WS_VISIBLE | BS_GROUPBOX);
    HWND inner = AddChild(m_dialog, WC_EDITW, 210, CRect(20, 40, 100, 60));
    ::SetWindowContextHelpId(inner, 99);
    m_dialog.AddDropContainer(L"A", 201, true, true, false);
    m_dialog.InitDropContainers();

    const std::filesystem::path before = std::filesystem::current_path();
    // With the working directory moved elsewhere, the help file's path can match only if it is
    // built from the program's folder.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    RECT innerRect;
    ::GetWindowRect(inner, &innerRect);
    struct Case {
        int control;
        POINT at;
        DWORD_PTR context;
    };
    // The first case reports the container, but the point lies on the edit inside it, so the edit
    // is meant: 0x80000000 + (4711 << 16) + 210 = 0x926700D2. It uses the control id 210, not the
    // help id 99 set above. The other two name no inner control and give the dialog's own context,
    // 4711 + 0x20000 = 0x21267.
    const Case cases[] = {
        {201, {innerRect.left + 2, innerRect.top + 2}, 0x80000000u + (kDialogId << 16) + 210},
        {201, {innerRect.right + 40, innerRect.top}, kDialogId + 0x20000},
        {0, {0, 0}, kDialogId + 0x20000},
    };
    for (const Case& c : cases) {
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, c.control, nullptr, 0, c.at};
        EXPECT_EQ(m_dialog.SendMessage(WM_HELP, 0, LPARAM(&info)), TRUE);
        EXPECT_EQ(sheets.contexts.back(), c.context);
    }
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(before);

    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    // Cuts the program's path at its last separator, leaving the folder without a trailing one.
    folder = folder.substr(0, folder.find_last_of(L"\\/"));
    EXPECT_EQ(sheets.helpFile, folder + L"\\help\\Corvan.chm");

    // Earlier requests are dropped so that the last one recorded comes from the command below.
    hvn::win::HelpViewer::Instance().Reset();
    CWinApp app(L"KitHelp");
    EXPECT_EQ(m_dialog.SendMessage(WM_COMMANDHELP, 0, 0), TRUE);
    const auto requests = hvn::win::HelpViewer::Instance().Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().data, DWORD_PTR(kDialogId + 0x20000));
    CDialogXPStyle unnamed;
    // A dialog made without an id reports 0.
    EXPECT_EQ(unnamed.GetDialogId(), 0u);
}
