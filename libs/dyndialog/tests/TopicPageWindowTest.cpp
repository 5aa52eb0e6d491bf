// The topic page's window: rows laid out from the scroll origin, the scroll bar exactly when
// the content does not fit, scrolling steps, and the painted page read back: underlines,
// block corners beside the selection, and tree lines drawn with every other pixel.
#include <gtest/gtest.h>

#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MTopicPageBase.h"
#include "dyndialog/topics/WindowClasses.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/ScrollBar.h"
#include "platform/win/window/Window.h"

namespace {

using MControls::IControl;
using MControls::MControl;

class Row : public MControl {
public:
    explicit Row(MTopicPageBase* page) : MControl(page) {}
    void Draw(CDC&, const MControls::MDrawInfo&) const override {}
};

constexpr COLORREF kTopicBack = RGB(250, 250, 200), kBackground = RGB(10, 20, 30), kControlBack = RGB(255, 255, 255),
                   kSelectedBack = RGB(0, 0, 255), kTreeLine = RGB(200, 0, 0);

class Page : public MTopicPageBase {
public:
    // H = 16 whatever the fonts measure.
    void RowHeight16()
    {
        m_rowHeight = 16;
        m_leadingSpace = 8;
    }
    Row* Add()
    {
        auto* row = new Row(this);
        _AddControl(row, L"row");
        return row;
    }
    using MTopicPageBase::_DoScroll;
    using MTopicPageBase::_RecalcLayout;
    using MTopicPageBase::_SelectControl;
    using MTopicPageBase::_SetTreeStructureLines;
};

// The page's client area printed into a picture.
class Picture : public topictest::Picture {
public:
    Picture(HWND page, int width, int height) : topictest::Picture(width, height)
    {
        SendMessageW(page, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC().m_hDC), 0);
    }
};

class TopicPageWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_page.Create(&m_host, 7));
        m_page.RowHeight16();
        m_page.SetTopicColorBack(kTopicBack);
        m_page.SetBackgroundColor(kBackground);
        m_page.SetControlColorBack(kControlBack);
        m_page.SetSelectedColorBack(kSelectedBack);
        m_page.SetTreeStructureLineColor(kTreeLine);
        m_page.MoveWindow(0, 0, 300, 280, TRUE);
    }
    void TearDown() override
    {
        m_page.DestroyWindow();
        m_host.DestroyWindow();
    }
    static long Top(const IControl* c)
    {
        long top = 0, bottom = 0;
        c->GetTopBottom(top, bottom);
        return top;
    }
    static long Bottom(const IControl* c)
    {
        long top = 0, bottom = 0;
        c->GetTopBottom(top, bottom);
        return bottom;
    }

    CWnd m_host;
    Page m_page;
};

} // namespace

TEST_F(TopicPageWindowTest, RowsFollowTheOriginAndTheScrollBarComesWhenNeeded)
{
    WNDCLASSW info{};
    EXPECT_TRUE(GetClassInfoW(MControls::TopicsModule(), L"MTopicPageBase", &info));
    EXPECT_EQ(info.style, UINT(CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
    m_page.UpdateWindow();
    CRect dirty;
    EXPECT_FALSE(GetUpdateRect(m_page.m_hWnd, &dirty, FALSE)) << "an empty page asks for no further paint";

    auto topic = m_page.AddTopic(L"first", true);
    std::vector<Row*> rows;
    for (int i = 0; i < 14; ++i)
        rows.push_back(m_page.Add());
    m_page.InvalidateLayout();
    m_page._RecalcLayout();
    EXPECT_EQ(Top(topic.Get()), 5);
    EXPECT_EQ(Bottom(topic.Get()), 22);
    EXPECT_EQ(Top(rows[0]), 23);
    EXPECT_EQ(Bottom(rows[0]), 40);
    EXPECT_EQ(Top(rows[1]), 40) << "the next row starts at the gap line's bottom";
    struct Fit {
        int rows;
        bool bar;
    } fits[] = {{14, false}, {15, true}};
    for (const Fit& f : fits) {
        while (int(rows.size()) < f.rows)
            rows.push_back(m_page.Add());
        m_page.InvalidateLayout();
        m_page._RecalcLayout();
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(m_page.m_hWnd, SB_VERT, &si);
        EXPECT_EQ((GetWindowLongW(m_page.m_hWnd, GWL_STYLE) & WS_VSCROLL) != 0, f.bar) << f.rows;
        if (f.bar) {
            EXPECT_EQ(si.nPage, 270u) << "the client height less the insets";
            EXPECT_EQ(si.nMax, 18 + 18 * f.rows);
        }
    }
    for (int i = 0; i < 10; ++i)
        rows.push_back(m_page.Add());
    m_page.InvalidateLayout();
    m_page._RecalcLayout();
    m_page.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(GetScrollPos(m_page.m_hWnd, SB_VERT), 100);
    m_page._RecalcLayout();
    EXPECT_EQ(Top(topic.Get()), 5 - 100) << "rows move with the origin";
    m_page.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 37));
    EXPECT_EQ(GetScrollPos(m_page.m_hWnd, SB_VERT), 37);
    m_page._DoScroll(25L);
    EXPECT_EQ(GetScrollPos(m_page.m_hWnd, SB_VERT), 12) << "a positive delta goes towards the top";
}

TEST_F(TopicPageWindowTest, UnderlinesCornersAndTreeLinesAsPainted)
{
    auto collapsed = m_page.AddTopic(L"collapsed", false);
    m_page.Add();
    auto open = m_page.AddTopic(L"open", true);
    Row* first = m_page.Add();
    Row* second = m_page.Add();
    auto parent = m_page.AddTopic(L"parent", true);
    auto sub = m_page.AddTopic(parent, L"sub", false);
    auto sub2 = m_page.AddTopic(parent, L"sub2", false);
    m_page.InvalidateLayout();
    m_page._SelectControl(second);
    {
        Picture picture(m_page.m_hWnd, 300, 280);
        const long underline = Bottom(collapsed.Get());
        EXPECT_EQ(picture.At(16 + 2, int(underline)), kBackground) << "a collapsed topic is underlined";
        EXPECT_EQ(picture.At(250, int(underline)), kBackground);
        // The block's corners: the top one beside the first row, the bottom one beside the
        // selected last row.
        const int x = 16 + 2;
        EXPECT_EQ(picture.At(x + 2, int(Bottom(open.Get())) + 2), kControlBack);
        EXPECT_EQ(picture.At(x + 2, int(Bottom(second)) - 1 - 2), kSelectedBack);
        EXPECT_EQ(picture.At(x, int(Top(first)) + 5), kBackground) << "the block's frame";
        // Sub-topics have tree lines (every other pixel), top-level ones not by default.
        const CRect box = sub->GetExpandBox();
        const int cy = (box.top + box.bottom) / 2;
        EXPECT_EQ(picture.At(box.right, cy), kTreeLine);
        EXPECT_NE(picture.At(box.right + 1, cy), kTreeLine) << "dotted: every other pixel";
        EXPECT_EQ(picture.At(box.right + 2, cy), kTreeLine);
        const CRect next = sub2->GetExpandBox();
        EXPECT_EQ(picture.At((box.left + box.right) / 2, box.bottom), kTreeLine) << "down to the next sibling";
        (void)next;
        const CRect topBox = parent->GetExpandBox();
        EXPECT_NE(picture.At(topBox.right, (topBox.top + topBox.bottom) / 2), kTreeLine);
    }
    m_page._SetTreeStructureLines(true);
    m_page.SetTreeStructureLineType(MTopicPageBase::MSettings::TreeStructureLineSolid);
    Picture picture(m_page.m_hWnd, 300, 280);
    const CRect topBox = parent->GetExpandBox();
    const int cy = (topBox.top + topBox.bottom) / 2;
    EXPECT_EQ(picture.At(topBox.right, cy), kTreeLine) << "top-level topics on request";
    EXPECT_EQ(picture.At(topBox.right + 1, cy), kTreeLine) << "solid";
}

TEST_F(TopicPageWindowTest, TheLastOpenTopicKeepsItsRows)
{
    auto open = m_page.AddTopic(L"open", true);
    Row* first = m_page.Add();
    Row* second = m_page.Add();
    m_page.InvalidateLayout();
    m_page._SelectControl(second);
    Picture picture(m_page.m_hWnd, 300, 280);
    const int x = 16 + 2;
    // The page's background below starts under the last row, not under the topic.
    EXPECT_EQ(picture.At(x + 2, int(Bottom(open.Get())) + 2), kControlBack);
    EXPECT_EQ(picture.At(x + 2, int(Bottom(second)) - 1 - 2), kSelectedBack);
    EXPECT_EQ(picture.At(150, int(Bottom(second)) + 3), kTopicBack);
    (void)first;
}
