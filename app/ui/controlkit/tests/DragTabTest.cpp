// The tool boxes' tab strip: a second row, then titles shrinking with ".." one character at a time, the full
// titles kept as tool tips, and where the insertion mark puts a dragged tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/docking/CDragTabCtrl.h"

namespace {

class DragTabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 800, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The strip is a child of the parent window, so it is destroyed first.
        m_tabs.DestroyWindow();
        m_parent.DestroyWindow();
    }
    // Shortening is switched on before any tab exists, so it applies from the first insert.
    // Passing TCS_MULTILINE as the style gives a strip of rows.
    void Make(int width, DWORD style = 0)
    {
        ASSERT_TRUE(m_tabs.Create(WS_CHILD | WS_VISIBLE | style, CRect(0, 0, width, 100), &m_parent, 139));
        m_tabs.AllowEllipsis(true);
    }
    // The title as the tab shows it, possibly shortened; GetFullTitle() gives the whole one.
    std::wstring Text(int i) { return m_tabs._GetItemText(i).GetString(); }

    CWnd m_parent;
    CDragTabCtrl m_tabs;
};

} // namespace

TEST_F(DragTabs, LongTitlesShrinkOneCharacterAtATimeKeepingTheSelectedWhole)
{
    Make(780);
    const wchar_t* titles[] = {L"Part information", L"Support parameters", L"Measurement results"};
    for (int i = 0; i < 3; ++i)
        m_tabs.InsertItem(i, titles[i]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Text(i), titles[i]) << "room enough: whole";

    // Too narrow for three whole titles. The selected tab keeps its own, so the other two have to
    // give way.
    m_tabs.MoveWindow(0, 0, 160, 100);
    m_tabs.SetCurSel(1);
    EXPECT_EQ(Text(1), titles[1]) << "the selected tab keeps its title";
    RECT last{};
    m_tabs.GetItemRect(2, &last);
    for (int i = 0; i < 3; ++i) {
        const std::wstring text = Text(i);
        const std::wstring full = titles[i];
        if (i != 1) {
            // Two dots and at least one character of the title must be left.
            ASSERT_GE(text.size(), 3u);
            EXPECT_EQ(text.substr(text.size() - 2), L"..");
            // The part before the dots must be the start of the full title: "Part infor.." is
            // compared over its first 10 characters.
            EXPECT_EQ(full.compare(0, text.size() - 2, text, 0, text.size() - 2), 0) << "cut from the end";
        }
        EXPECT_EQ(std::wstring(m_tabs.GetFullTitle(i).GetString()), full);
        CString tip;
        ASSERT_NE(m_tabs.GetToolTips(), nullptr);
        // The tool tip for a tab is registered under its index plus one, so tab 0 has ID 1.
        m_tabs.GetToolTips()->GetText(tip, &m_tabs, UINT_PTR(i + 1));
        EXPECT_EQ(std::wstring(tip.GetString()), full) << "the tool tip keeps the full title";
    }

    m_tabs.MoveWindow(0, 0, 780, 100);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Text(i), titles[i]) << "widened: whole again";
    // The remaining tabs move down by one, and the stored full titles must move with them.
    m_tabs.DeleteItem(0);
    EXPECT_EQ(std::wstring(m_tabs.GetFullTitle(0).GetString()), titles[1]);
    EXPECT_EQ(std::wstring(m_tabs.GetFullTitle(1).GetString()), titles[2]);
}

// A strip of rows wraps before it shortens: every title whole and every tab in its place
// whichever is chosen; past two rows the titles give way as in one row.
TEST_F(DragTabs, AStripOfRowsTakesASecondRowBeforeAnyTitleShortens)
{
    Make(300, TCS_MULTILINE);
    const wchar_t* titles[] = {L"Automatic fix", L"Basic", L"Holes", L"Triangles", L"Shells", L"Overlaps", L"Points"};
    for (int i = 0; i < 7; ++i)
        m_tabs.InsertItem(i, titles[i]);
    EXPECT_EQ(m_tabs.GetRowCount(), 2);
    const auto places = [&] {
        std::vector<RECT> rects(7);
        for (int i = 0; i < 7; ++i)
            m_tabs.GetItemRect(i, &rects[size_t(i)]);
        return rects;
    };
    // The reference for the loop below. A standard tab control brings the row of the selected tab
    // next to the page, which would change these places; here they must hold for each choice.
    const std::vector<RECT> first = places();
    EXPECT_GT(first[6].top, first[0].top) << "the last tab in the second row";
    for (int chosen = 0; chosen < 7; ++chosen) {
        m_tabs.SetCurSel(chosen);
        const std::vector<RECT> now = places();
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(Text(i), titles[i]) << "chosen " << chosen;
            EXPECT_TRUE(EqualRect(&now[size_t(i)], &first[size_t(i)])) << "tab " << i << ", chosen " << chosen;
        }
    }
    // The loop left tab 6 selected, so that tab stays whole while tab 0 is shortened.
    m_tabs.MoveWindow(0, 0, 200, 100);
    EXPECT_LE(m_tabs.GetRowCount(), CDragTabCtrl::kMostRows);
    EXPECT_EQ(Text(6), titles[6]) << "the chosen tab keeps its title";
    EXPECT_EQ(Text(0).substr(Text(0).size() - 2), L"..");
}

TEST_F(DragTabs, TheMarkOnTheRightHalfOfTheLastTabMeansTheEnd)
{
    Make(400);
    // Inserting at the current count appends the tab.
    for (const wchar_t* title : {L"A", L"B", L"C"})
        m_tabs.InsertItem(m_tabs.GetItemCount(), title);
    RECT last{}, first{};
    m_tabs.GetItemRect(2, &last);
    m_tabs.GetItemRect(0, &first);
    struct Case {
        int x;
        int destination;
    };
    // The left half of a tab gives its own index and the right half the next one. For the last of
    // three tabs that is 3, one past the last index, which stands for the end.
    const Case cases[] = {
        {last.right - 2, 3},
        {last.left + 1, 2},
        {first.left + 1, 0},
        {first.right - 2, 1},
    };
    for (const Case& c : cases) {
        // Called directly, without a drag, since the destination depends on the point alone here.
        m_tabs._DrawIndicator(c.x, last.top + 2);
        EXPECT_EQ(m_tabs.GetDestinationIndex(), c.destination) << c.x;
    }
}

TEST_F(DragTabs, TheCallersItemParametersStayAndTitlesFollowInsertsInTheMiddle)
{
    Make(400);
    m_tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 0, L"First", -1, 101);
    m_tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 1, L"Last", -1, 303);
    // Inserted at index 1, which pushes "Last" to index 2. Its title and its parameter both have
    // to follow.
    m_tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 1, L"Middle", -1, 202);
    const struct {
        const wchar_t* title;
        LPARAM param;
    } expected[] = {{L"First", 101}, {L"Middle", 202}, {L"Last", 303}};
    for (int i = 0; i < 3; ++i) {
        TCITEMW item{};
        // Only the parameter is asked for. It must be the caller's own value, so the strip cannot
        // keep its full titles there.
        item.mask = TCIF_PARAM;
        ASSERT_TRUE(m_tabs.GetItem(i, &item));
        EXPECT_EQ(item.lParam, expected[i].param) << i;
        EXPECT_EQ(std::wstring(m_tabs.GetFullTitle(i).GetString()), expected[i].title) << i;
    }
    // Removing the middle tab brings "Last" back to index 1, again with title and parameter
    // together.
    m_tabs.DeleteItem(1);
    EXPECT_EQ(std::wstring(m_tabs.GetFullTitle(1).GetString()), L"Last");
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    ASSERT_TRUE(m_tabs.GetItem(1, &item));
    EXPECT_EQ(item.lParam, 303);
}
