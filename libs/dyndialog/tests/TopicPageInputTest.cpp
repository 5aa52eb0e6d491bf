// The topic page under the mouse and the keyboard: hits by row, editors opened in the value
// column and closed from the label cell, expand boxes, traversal out of the page, the wheel
// and the keyboard's context menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/ScrollBar.h"
#include "platform/win/window/Window.h"

namespace {

using MControls::IControl;
using MControls::MControl;

class Value : public MControl {
public:
    explicit Value(MTopicPageBase* page) : MControl(page) {}
    void Draw(CDC&, const MControls::MDrawInfo&) const override {}
    bool StartTracking(UINT message, CPoint) override
    {
        started.push_back(message);
        return true;
    }
    BOOL OnMouseWheel(UINT, short delta, CPoint) override
    {
        wheel.push_back(delta);
        return TRUE;
    }
    void OnContextMenu(CPoint point) override { menuAt.push_back(point); }
    std::vector<UINT> started;
    std::vector<short> wheel;
    std::vector<CPoint> menuAt;
};

class Page : public MTopicPageBase {
public:
    std::vector<std::string> heard;
    void OnSelectionChanged(ControlHandle h) override { heard.push_back(h.IsNull() ? "none" : "some"); }
    void OnTopicExpanded(TopicHandle) override { heard.push_back("expanded"); }
    void RowHeight16()
    {
        m_rowHeight = 16;
        m_leadingSpace = 8;
    }
    Value* Add()
    {
        auto* v = new Value(this);
        _AddControl(v, L"value");
        return v;
    }
    using MTopicPageBase::_RecalcLayout;
};

class TopicPageInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_before.CreateEx(0, L"BUTTON", L"before", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 5, 5),
                                      &m_host, 3));
        ASSERT_TRUE(m_page.Create(&m_host, 7));
        m_page.RowHeight16();
        m_page.MoveWindow(0, 0, 300, 200, TRUE);
        m_topic = m_page.AddTopic(L"topic", true);
        for (int i = 0; i < 3; ++i)
            m_values.push_back(m_page.Add());
        m_page.InvalidateLayout();
        m_page._RecalcLayout();
        m_page.heard.clear();
    }
    void TearDown() override
    {
        m_page.DestroyWindow();
        m_host.DestroyWindow();
    }
    void Send(UINT message, int x, int y) { m_page.SendMessage(message, 0, MAKELPARAM(x, y)); }
    static long Top(const IControl* c)
    {
        long top = 0, bottom = 0;
        c->GetTopBottom(top, bottom);
        return top;
    }
    // A point inside a row's value cell and one inside its label cell.
    int ValueX() const { return 16 + 150 + 20; }
    int LabelX() const { return 40; }

    CWnd m_host;
    CWnd m_before;
    Page m_page;
    IControlNotify::TopicHandle m_topic;
    std::vector<Value*> m_values;
};

} // namespace

TEST_F(TopicPageInputTest, PressesSelectByRowAndOpenEditorsInTheValueColumn)
{
    Value* a = m_values[0];
    Send(WM_LBUTTONDOWN, ValueX(), int(Top(a)) + 5);
    EXPECT_TRUE(m_page.IsSelected(a));
    EXPECT_TRUE(m_page.IsActive(a)) << "the value column opens the editor at once";
    EXPECT_EQ(a->started, std::vector<UINT>{WM_LBUTTONDOWN});
    Send(WM_LBUTTONDOWN, LabelX(), int(Top(a)) + 5);
    EXPECT_TRUE(m_page.IsSelected(a));
    EXPECT_FALSE(m_page.IsActive(a)) << "the label cell closes the row's editor";
    EXPECT_EQ(a->started.size(), 1u);
    m_page.heard.clear();
    Send(WM_LBUTTONDOWN, LabelX(), int(Top(m_values[1])));
    EXPECT_TRUE(m_page.GetSelectedControl().IsNull()) << "a row's top pixel belongs to no item";
    EXPECT_EQ(m_page.heard, std::vector<std::string>{"none"});

    m_page.SetReadOnly(IControlNotify::ControlHandle(m_values[2]), true);
    EXPECT_FALSE(m_page.SetToFocus(IControlNotify::ControlHandle(m_values[2])));
    EXPECT_TRUE(m_page.SetToFocus(IControlNotify::ControlHandle(m_values[1])));
    EXPECT_EQ(m_values[1]->started, std::vector<UINT>{0u});
    EXPECT_TRUE(m_page.IsActive(m_values[1]));
}

TEST_F(TopicPageInputTest, ExpandBoxesToggleOncePerClick)
{
    const CRect box = m_topic->GetExpandBox();
    const CPoint inBox = box.CenterPoint();
    struct Case {
        const char* what;
        std::vector<UINT> messages;
        CPoint at;
        bool toggles;
        size_t told;
    } cases[] = {
        {"a click on the box", {WM_LBUTTONDOWN, WM_LBUTTONUP}, inBox, true, 1},
        {"a double click on the box", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, inBox, false, 2},
        {"a double click on the label", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
         CPoint(60, inBox.y), true, 1},
    };
    for (const Case& c : cases) {
        m_page.heard.clear();
        const bool before = m_topic->IsExpanded();
        for (UINT m : c.messages)
            Send(m, c.at.x, c.at.y);
        EXPECT_EQ(m_topic->IsExpanded(), c.toggles ? !before : before) << c.what;
        size_t told = 0;
        for (const std::string& h : m_page.heard)
            told += h == "expanded";
        EXPECT_EQ(told, c.told) << c.what;
        EXPECT_EQ(m_values[0]->IsVisible(), m_topic->IsExpanded()) << c.what;
    }
}

TEST_F(TopicPageInputTest, TraversalLeavesThePageAndTheWheelScrollsOrReachesTheEditor)
{
    m_before.SetFocus();
    m_page.Select(IControlNotify::ControlHandle(m_values[0]));
    m_page.SetFocus();
    EXPECT_TRUE(m_page.OnTraverseControls(VK_TAB, true, false));
    EXPECT_TRUE(m_page.GetSelectedControl().IsNull()) << "Shift+Tab from the first control";
    EXPECT_EQ(::GetFocus(), m_before.m_hWnd) << "the focus goes to the dialog's previous item";

    m_page.Select(IControlNotify::ControlHandle(m_topic));
    EXPECT_TRUE(m_page.OnTraverseControls(VK_TAB, false, false));
    EXPECT_TRUE(m_page.GetSelectedControl().IsNull()) << "no next control after a topic";

    for (int i = 0; i < 20; ++i)
        m_page.Add();
    m_page.InvalidateLayout();
    m_page._RecalcLayout();
    m_page.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100));
    struct Notch {
        short delta;
        int position;
    } notches[] = {{120, 75}, {240, 25}, {-120, 50}};
    for (const Notch& n : notches) {
        MSG msg{m_page.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(n.delta)), 0, 0, {}};
        EXPECT_TRUE(m_page.PreTranslateMessage(&msg));
        EXPECT_EQ(GetScrollPos(m_page.m_hWnd, SB_VERT), n.position) << n.delta;
    }
    Value* a = m_values[0];
    EXPECT_TRUE(m_page.SetToFocus(IControlNotify::ControlHandle(a)));
    MSG wheel{m_page.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, 0, {}};
    m_page.PreTranslateMessage(&wheel);
    EXPECT_EQ(a->wheel, std::vector<short>{120}) << "with an editor open the wheel goes to its control";
    EXPECT_EQ(GetScrollPos(m_page.m_hWnd, SB_VERT), 50);

    CPoint cursor;
    ::GetCursorPos(&cursor);
    m_page.SendMessage(WM_CONTEXTMENU, WPARAM(m_page.m_hWnd), MAKELPARAM(-1, -1));
    ASSERT_EQ(a->menuAt.size(), 1u);
    EXPECT_EQ(a->menuAt[0], cursor) << "a keyboard menu opens at the cursor";
}
