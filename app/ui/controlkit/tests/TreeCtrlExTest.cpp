// The multi-selection tree: clicks with and without Ctrl and Shift, label editing on a
// second click, dragging the selection with drop targets and auto-scrolling, keys.
#include <gtest/gtest.h>

#include <vector>

#include "platform/tests/ResourceModule.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/trees/TreeCtrlEx.h"

namespace {

// The tree's parent: records the tree's own notifications and answers the questions.
class Host : public CWnd {
public:
    struct Heard {
        int code;
        HTREEITEM item;
        UINT action;
    };
    std::vector<Heard> heard;
    bool allowDrag = true;
    bool allowDrop = true;
    bool takeCheckBoxClicks = false;
    std::vector<std::pair<UINT, CPoint>> rightClicks;

    std::vector<int> Codes(int code) const
    {
        std::vector<int> found;
        for (const Heard& h : heard)
            if (h.code == code)
                found.push_back(h.code);
        return found;
    }
    const Heard* Last(int code) const
    {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP)
            rightClicks.emplace_back(message, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        if (message == WM_NOTIFY) {
            const auto* record = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            const int code = static_cast<int>(record->hdr.code);
            if (code >= CTreeCtrlEx::kCheckBoxClicked && code <= CTreeCtrlEx::kCanDrag) {
                heard.push_back({code, record->itemNew.hItem, record->action});
                if (code == CTreeCtrlEx::kCanDrag)
                    return allowDrag;
                if (code == CTreeCtrlEx::kCanDrop)
                    return allowDrop;
                if (code == CTreeCtrlEx::kCheckBoxClicked)
                    return takeCheckBoxClicks;
                return 0;
            }
            if (record->hdr.code == UINT(TVN_BEGINDRAGW))
                heard.push_back({code, record->itemNew.hItem, 0});
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TreeEx : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 400), nullptr, 0));
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_EDITLABELS, CRect(0, 0, 300, 400), &host, 7));
        a = tree.InsertItem(L"Part A");
        for (const wchar_t* text : {L"A1", L"A2", L"A3", L"A4"})
            as.push_back(tree.InsertItem(text, a));
        b = tree.InsertItem(L"Part B");
        b1 = tree.InsertItem(L"B1", b);
        tree.Expand(a, TVE_EXPAND);
        tree.Expand(b, TVE_EXPAND);
    }
    void TearDown() override { host.DestroyWindow(); }

    CPoint Label(HTREEITEM item) const
    {
        CRect r;
        tree.GetItemRect(item, &r, TRUE);
        return r.CenterPoint();
    }
    void Click(HTREEITEM item, WPARAM keys = 0)
    {
        const CPoint at = Label(item);
        tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
        tree.SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
    }
    void Move(CPoint at, WPARAM keys = MK_LBUTTON)
    {
        CPoint screen = at;
        tree.ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        tree.SendMessage(WM_MOUSEMOVE, keys, MAKELPARAM(at.x, at.y));
        Pump(); // the move the cursor's new place posts
    }
    void StartDrag(HTREEITEM item)
    {
        const CPoint at = Label(item);
        tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        Move(CPoint(at.x + 6, at.y + 6));
    }
    static void Pump()
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    }
    std::vector<HTREEITEM> Selected() const { return tree.GetSelection(); }
    bool ShowsSelected(HTREEITEM item) const { return (tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0; }

public:
    Host host;
    CTreeCtrlEx tree;
    HTREEITEM a = nullptr, b = nullptr, b1 = nullptr;
    std::vector<HTREEITEM> as;
};

TEST_F(TreeEx, ClicksWithCtrlAndShiftBuildTheSelection)
{
    Click(as[0]);
    EXPECT_EQ(Selected(), std::vector<HTREEITEM>({as[0]}));
    Click(as[2], MK_CONTROL);
    EXPECT_EQ(Selected(), std::vector<HTREEITEM>({as[0], as[2]}));
    EXPECT_TRUE(ShowsSelected(as[0]) && ShowsSelected(as[2])) << "every selected item keeps its state";
    Click(as[0], MK_CONTROL);
    EXPECT_EQ(Selected(), std::vector<HTREEITEM>({as[2]}));

    // A range runs from the anchor among its siblings; under another parent nothing changes.
    Click(as[0]);
    Click(as[3], MK_SHIFT);
    EXPECT_EQ(Selected(), std::vector<HTREEITEM>({as[0], as[1], as[2], as[3]}));
    EXPECT_EQ(tree.GetCaret(), as[3]);
    EXPECT_EQ(tree.GetAnchor(), as[0]);
    Click(as[1], MK_SHIFT);
    EXPECT_EQ(Selected(), std::vector<HTREEITEM>({as[0], as[1]})) << "the range shrinks back to the anchor";
    host.heard.clear();
    Click(b1, MK_SHIFT);
    EXPECT_EQ(Selected(), std::vector<HTREEITEM>({as[0], as[1]}));
    EXPECT_TRUE(host.Codes(CTreeCtrlEx::kSelectionChanged).empty());

    // Every change is told, with the mouse flag.
    Click(b1);
    ASSERT_NE(host.Last(CTreeCtrlEx::kSelectionChanged), nullptr);
    EXPECT_EQ(host.Last(CTreeCtrlEx::kSelectionChanged)->item, b1);
    EXPECT_EQ(host.Last(CTreeCtrlEx::kSelectionChanged)->action, 1u);
    EXPECT_FALSE(ShowsSelected(as[0]));

    // A deleted item leaves the selection.
    Click(as[0]);
    Click(as[1], MK_CONTROL);
    tree.DeleteItem(as[1]);
    EXPECT_EQ(Selected(), std::vector<HTREEITEM>({as[0]}));
}

// A press on a check box is offered to the parent first: taken, the selection stays; left,
// it selects as a press on the label does. Ctrl and Shift presses are never offered.
TEST_F(TreeEx, ACheckBoxPressIsOfferedToTheParentFirst)
{
    tree.ModifyStyle(0, TVS_CHECKBOXES);
    tree.SetCheck(as[1], FALSE); // made before the style: no box until it gets a state
    CRect r;
    tree.GetItemRect(as[1], &r, TRUE);
    // The box lies just before the label.
    const CPoint box(r.left - 6, r.CenterPoint().y);
    UINT flags = 0;
    ASSERT_EQ(tree.HitTest(box, &flags), as[1]);
    ASSERT_TRUE(flags & TVHT_ONITEMSTATEICON);
    tree.HitTest(r.CenterPoint(), &flags);
    EXPECT_EQ(flags, UINT(TVHT_ONITEMLABEL));
    const auto press = [&](WPARAM keys) {
        tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(box.x, box.y));
        tree.SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(box.x, box.y));
    };
    Click(as[0]);
    const struct {
        bool take;
        WPARAM keys;
        size_t offers;
        std::vector<HTREEITEM> selected;
    } cases[] = {
        {true, 0, 1, {as[0]}},
        {false, 0, 1, {as[1]}},
        {true, MK_CONTROL, 0, {as[2], as[1]}},
    };
    for (const auto& c : cases) {
        if (c.keys)
            Click(as[2]);
        host.takeCheckBoxClicks = c.take;
        host.heard.clear();
        press(c.keys);
        EXPECT_EQ(host.Codes(CTreeCtrlEx::kCheckBoxClicked).size(), c.offers) << c.take << c.keys;
        if (c.offers)
            EXPECT_EQ(host.Last(CTreeCtrlEx::kCheckBoxClicked)->item, as[1]);
        EXPECT_EQ(Selected(), c.selected) << c.take << c.keys;
    }
}

TEST_F(TreeEx, ASecondClickEditsTheOnlySelectedLabelAndReducesSeveral)
{
    auto editor = [&] { return ::GetWindow(tree.m_hWnd, GW_CHILD); };
    Click(as[0]);
    EXPECT_EQ(editor(), nullptr) << "the first click only selects";
    Click(as[1], MK_CONTROL);
    Click(as[1]);
    EXPECT_EQ(Selected(), std::vector<HTREEITEM>({as[1]}));
    EXPECT_EQ(editor(), nullptr) << "one of several: the selection shrinks, nothing is edited";
    Click(as[1]);
    EXPECT_NE(editor(), nullptr);
}

TEST_F(TreeEx, DraggingMovesTheWholeSelectionOntoAllowedTargets)
{
    // An unselected item does not drag.
    StartDrag(as[0]);
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_TRUE(host.Codes(CTreeCtrlEx::kCanDrag).empty());
    tree.SendMessage(WM_LBUTTONUP, 0, 0);

    // The parent may refuse.
    Click(as[0]);
    host.allowDrag = false;
    StartDrag(as[0]);
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_EQ(host.Codes(CTreeCtrlEx::kCanDrag).size(), 1u);
    tree.SendMessage(WM_LBUTTONUP, 0, 0);
    host.allowDrag = true;

    Click(as[1], MK_CONTROL);
    Click(as[2], MK_CONTROL);
    host.heard.clear();
    StartDrag(as[1]);
    ASSERT_TRUE(tree.IsDragging());
    EXPECT_EQ(host.Codes(int(TVN_BEGINDRAGW)).size(), 1u);
    EXPECT_EQ(Selected().size(), 3u) << "all three go";
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(tree.GetDragImage().GetSafeHandle(), &cx, &cy));
    CRect first, last;
    tree.GetItemRect(as[0], &first, TRUE);
    tree.GetItemRect(as[2], &last, TRUE);
    EXPECT_EQ(cy, last.bottom - first.top) << "the picture holds the three rows";

    // Selected items are never targets, and are not even asked about.
    host.heard.clear();
    Move(Label(as[0]));
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
    EXPECT_TRUE(host.Codes(CTreeCtrlEx::kCanDrop).empty());
    host.allowDrop = false;
    Move(Label(as[3]));
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
    host.allowDrop = true;
    host.heard.clear();
    Move(Label(b));
    EXPECT_EQ(tree.GetDropHilightItem(), b);
    Move(CPoint(Label(b).x + 1, Label(b).y));
    EXPECT_EQ(host.Codes(CTreeCtrlEx::kCanDrop).size(), 1u) << "a highlighted target is not asked again";

    // The picture follows the cursor over the empty part of the tree, and goes with the drop.
    auto inkBelowTheItems = [&] {
        tree.UpdateWindow();
        HBITMAP picture = hvn::win::CaptureWindowPicture(host.m_hWnd);
        HDC dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, picture);
        const COLORREF window = ::GetSysColor(COLOR_WINDOW);
        bool ink = false;
        for (int y = 250; y < 390 && !ink; ++y)
            for (int x = 0; x < 300 && !ink; ++x)
                ink = ::GetPixel(dc, x, y) != window;
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ::DeleteObject(picture);
        return ink;
    };
    Move(CPoint(first.left + 5, 300));
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
    EXPECT_TRUE(inkBelowTheItems());
    Move(Label(b));

    const CPoint drop = Label(b);
    tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
    EXPECT_FALSE(inkBelowTheItems());
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_EQ(tree.GetDragImage().GetSafeHandle(), nullptr);
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
    EXPECT_NE(::GetCapture(), tree.m_hWnd);
    ASSERT_NE(host.Last(CTreeCtrlEx::kDropped), nullptr);
    EXPECT_EQ(host.Last(CTreeCtrlEx::kDropped)->item, b);
}

TEST_F(TreeEx, TheBottomMarginScrollsAfter500ThenEvery250Milliseconds)
{
    hvn::win::VirtualClockScope clock;
    for (int i = 0; i < 60; ++i)
        tree.InsertItem(L"more", b);
    tree.Expand(b, TVE_EXPAND);
    Click(as[0]);
    StartDrag(as[0]);
    ASSERT_TRUE(tree.IsDragging());
    CRect client;
    tree.GetClientRect(&client);
    const HTREEITEM top = tree.GetFirstVisibleItem();
    Move(CPoint(40, client.bottom - 3));
    EXPECT_TRUE(tree.IsScrollTimerRunning());
    clock.Advance(499);
    Pump();
    EXPECT_EQ(tree.GetFirstVisibleItem(), top);
    clock.Advance(1);
    Pump();
    const HTREEITEM once = tree.GetFirstVisibleItem();
    EXPECT_EQ(once, tree.GetNextVisibleItem(top));
    EXPECT_EQ(tree.GetScrollInterval(), CTreeCtrlEx::kRepeatInterval);
    clock.Advance(250);
    Pump();
    EXPECT_EQ(tree.GetFirstVisibleItem(), tree.GetNextVisibleItem(once));

    Move(CPoint(40, client.Height() / 2));
    EXPECT_FALSE(tree.IsScrollTimerRunning());
    EXPECT_EQ(tree.GetScrollInterval(), CTreeCtrlEx::kFirstInterval);
    tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, client.Height() / 2));
}

TEST_F(TreeEx, RightClicksGoToTheParentInItsCoordinates)
{
    tree.MoveWindow(30, 40, 200, 300);
    tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 6));
    tree.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
    ASSERT_EQ(host.rightClicks.size(), 2u);
    EXPECT_EQ(host.rightClicks[0].first, UINT(WM_RBUTTONDOWN));
    EXPECT_EQ(host.rightClicks[1].first, UINT(WM_RBUTTONUP));
    EXPECT_EQ(host.rightClicks[1].second, CPoint(35, 46));
}

TEST_F(TreeEx, HoldingCtrlShowsTheCopyCursor)
{
    testsupport::ResourceModule module;
    const uint8_t group[] = {0, 0, 2, 0, 1, 0};
    hvn::win::RegisterResource(module.Handle(), RT_GROUP_CURSOR, MAKEINTRESOURCEW(CTreeCtrlEx::kCopyCursor), group,
                               sizeof group);
    ::SetFocus(tree.m_hWnd);
    for (bool held : {true, false}) {
        hvn::win::InjectKey(VK_CONTROL, held);
        hvn::win::PumpMessages();
        tree.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(tree.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        const std::wstring shown = hvn::win::CursorName(::GetCursor());
        EXPECT_EQ(shown.find(L"#1335") != std::wstring::npos, held) << shown;
        if (!held)
            EXPECT_EQ(shown, L"IDC_ARROW");
    }
}

TEST_F(TreeEx, KeysMoveTheCaret)
{
    struct Case {
        HTREEITEM (*from)(TreeEx&);
        WORD key;
        bool shift;
        HTREEITEM (*caret)(TreeEx&);
        size_t selected;
    };
    const Case cases[] = {
        {[](TreeEx& t) { return t.as[1]; }, VK_DOWN, false, [](TreeEx& t) { return t.as[2]; }, 1},
        {[](TreeEx& t) { return t.as[0]; }, VK_UP, false, [](TreeEx& t) { return t.a; }, 1},
        {[](TreeEx& t) { return t.as[1]; }, VK_DOWN, true, [](TreeEx& t) { return t.as[2]; }, 2},
        {[](TreeEx& t) { return t.as[2]; }, VK_BACK, false, [](TreeEx& t) { return t.a; }, 1},
        {[](TreeEx& t) { return t.as[2]; }, VK_LEFT, false, [](TreeEx& t) { return t.a; }, 1},
        {[](TreeEx& t) { return t.b; }, VK_RIGHT, false, [](TreeEx& t) { return t.b1; }, 1},
        {[](TreeEx& t) { return t.b; }, VK_LEFT, false, [](TreeEx& t) { return t.b; }, 1},
    };
    int row = 0;
    for (const Case& c : cases) {
        tree.Expand(b, TVE_EXPAND);
        Click(c.from(*this));
        ::SetFocus(tree.m_hWnd);
        if (c.shift) {
            hvn::win::InjectKey(VK_SHIFT, true);
            hvn::win::PumpMessages();
        }
        tree.SendMessage(WM_KEYDOWN, c.key, 0);
        if (c.shift) {
            hvn::win::InjectKey(VK_SHIFT, false);
            hvn::win::PumpMessages();
        }
        EXPECT_EQ(tree.GetCaret(), c.caret(*this)) << row;
        EXPECT_EQ(Selected().size(), c.selected) << row;
        ++row;
    }
    EXPECT_FALSE(tree.GetItemState(b, TVIS_EXPANDED) & TVIS_EXPANDED) << "Left folds an open parent";
    EXPECT_NE(tree.GetChildItem(b), nullptr) << "children filled once stay";
}

} // namespace
