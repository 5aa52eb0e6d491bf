// The rows that keep a window of their own: the keyed list box (choices, the picture printed
// while hidden, the keys it sends on) and the rich text box printed through its band display.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MControlPermaWnd.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

using namespace MControls;

// Checked while compiling: the list box must refuse copy construction and the rich text box copy
// assignment, or two objects could end up holding one window.
static_assert(!std::is_copy_constructible_v<MControlPermaListBox> && !std::is_copy_assignable_v<MControlPermaRichEdit>,
              "a window has one owner");

// Records what the rows report to their page: deletions, menu commands and, through the base
// class, how often the page was told of a change.
class ListPage : public topictest::CountingPage {
public:
    int deleted = 0;
    std::vector<UINT> commands;
    void OnItemDeleted(ControlHandle) override { ++deleted; }
    void OnContextMenuCommand(ControlHandle, UINT command) override { commands.push_back(command); }
    // Owner-drawn rows: the second one on red.
    void GetItemColors(ControlHandle, UINT item, COLORREF&, COLORREF& back) override
    {
        // The item is the position in the list and not its key: Fill gives the entries the keys
        // 10, 11, 12 and so on, and position 1 is the entry with key 11.
        if (item == 1)
            back = RGB(255, 0, 0);
    }
};

class PermaTest : public topictest::PageTest<ListPage, 300, 250> {
protected:
    // The entries share one text and differ by key alone, so the tests must tell them apart by
    // key; n = 3 gives 10, 11 and 12.
    static void Fill(MControlPermaListBox* list, int n)
    {
        for (int i = 0; i < n; ++i)
            list->AddItem(L"entry", UINT(10 + i));
    }
    // Pixels of the scroll bar picture's track at the row's right edge.
    int TrackInk(topictest::Picture& picture, const IControl* control)
    {
        CRect cell;
        m_page.GetRectControl(control, cell);
        long top = 0, bottom = 0;
        control->GetTopBottom(top, bottom);
        // A strip 13 pixels wide just inside the right edge, over the height of the row. It is
        // meaningful only after Layout and Draw, and the test compares two rows instead of
        // expecting an exact count.
        return picture.Inked(CRect(cell.right - 15, int(top), cell.right - 2, int(bottom - 1)));
    }
};

} // namespace

TEST_F(PermaTest, ChoicesOfSingleAndMultipleLists)
{
    // The first flag allows several choices, the second asks for rows coloured by the page.
    auto* single = m_page.Add<MControlPermaListBox>(false, false);
    auto* multiple = m_page.Add<MControlPermaListBox>(true, false);
    Fill(single, 3);
    Fill(multiple, 3);
    CWndListBox* window = single->GetListBox();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetDlgCtrlID(), 1002);
    EXPECT_FALSE(window->IsWindowVisible()) << "hidden until the row is edited";

    // The answer of SelectItem tells whether the choice changed, so asking for a state that
    // already holds gives false.
    EXPECT_FALSE(single->SelectItem(11, false)) << "nothing chosen: nothing to clear";
    EXPECT_TRUE(single->SelectItem(11, true));
    EXPECT_FALSE(single->SelectItem(11, true)) << "the choice already";
    // In a single list the new choice replaces the old one: 11 is dropped without being cleared
    // first.
    EXPECT_TRUE(single->SelectItem(12, true));
    for (bool select : {true, false}) {
        EXPECT_FALSE(single->SelectItem(99, select)) << "an unknown key changes nothing";
        EXPECT_EQ(single->GetSelectedItem(), 12u);
    }
    // The choice is 12, but clearing with the known key 10 still removes it, whereas the unknown
    // key 99 above did not.
    EXPECT_TRUE(single->SelectItem(10, false)) << "clearing clears whichever is chosen";
    EXPECT_EQ(single->GetSelectedItem(), IItemContainer::kNoItem);

    EXPECT_TRUE(multiple->SelectItem(10, true));
    EXPECT_TRUE(multiple->SelectItem(12, true));
    EXPECT_FALSE(multiple->SelectItem(12, true)) << "reselecting changes nothing";
    // The 99 put in beforehand shows that keys are appended and the vector is not emptied. The
    // count returned is that of the keys added, 2, not the vector's size of 3.
    std::vector<UINT> keys{99};
    EXPECT_EQ(multiple->GetSelectedItems(keys), 2u);
    EXPECT_EQ(keys, (std::vector<UINT>{99, 10, 12})) << "appended in list order";
    EXPECT_TRUE(multiple->SelectItem(10, false));
    // Needed because GetSelectedItems appends; the keys of the earlier call would otherwise stay
    // in front.
    keys.clear();
    multiple->GetSelectedItems(keys);
    EXPECT_EQ(keys, std::vector<UINT>{12});

    keys = {1};
    single->GetItems(keys);
    EXPECT_EQ(keys, (std::vector<UINT>{1, 10, 11, 12}));
    single->RemoveItem(11);
    EXPECT_EQ(single->GetItemCount(), 2u);
    // Entries of this list cannot be made read-only: the request is refused and the state stays as
    // it was.
    EXPECT_FALSE(single->SetItemReadOnly(10, true));
    EXPECT_FALSE(single->IsItemReadOnly(10));
}

TEST_F(PermaTest, HeightAndThePrintedPicture)
{
    auto* three = m_page.Add<MControlPermaListBox>(false, false);
    auto* four = m_page.Add<MControlPermaListBox>(false, false);
    Fill(three, 3);
    Fill(four, 4);
    // Asked of the window itself, since the height of an entry depends on the font; the expected
    // heights are multiples of it.
    const int item = int(three->GetListBox()->SendMessage(LB_GETITEMHEIGHT));
    ASSERT_GT(item, 0);
    EXPECT_EQ(three->GetMinHeight(), 3 * item);
    // The minimum height is given in entries, not in pixels, and may exceed the number of entries
    // present: 5 for a list of 4.
    four->SetMinHeight(5);
    EXPECT_EQ(four->GetMinHeight(), 5 * item);
    // The heights must be settled first, as the rectangles read below come from this layout.
    Layout();

    topictest::Picture picture(300, 250);
    MDrawInfo info;
    info.colorText = RGB(0, 0, 0);
    three->Draw(picture.DC(), info);
    four->Draw(picture.DC(), info);
    const int threeInk = TrackInk(picture, three), fourInk = TrackInk(picture, four);
    EXPECT_GT(fourInk, threeInk) << "only more than three entries show a scroll bar picture";
    CRect cell;
    m_page.GetRectControl(four, cell);
    long top = 0, bottom = 0;
    four->GetTopBottom(top, bottom);
    // The list's window is still hidden here, so these buttons and the arrow are painted by the
    // row and can be checked at fixed distances from its corner.
    EXPECT_EQ(picture.At(cell.right - 4, int(top) + 2), RGB(192, 192, 192)) << "the up button";
    EXPECT_EQ(picture.At(cell.right - 9, int(top) + 6), RGB(0, 0, 0)) << "its arrow";
    EXPECT_EQ(picture.At(cell.right - 4, int(bottom) - 4), RGB(192, 192, 192)) << "the down button";
    // The hidden list's entries are printed into the value cell.
    m_page.GetRectControl(three, cell);
    // The right 20 pixels are left out so that ink from the edge where a scroll bar picture goes
    // cannot pass for text.
    EXPECT_GT(picture.Inked(CRect(cell.left, cell.top, cell.right - 20, cell.bottom)), 0);

    // Edited, the window lies over the row and takes the click; left, it hides again.
    EXPECT_TRUE(m_page.SetToFocus(IControlNotify::ControlHandle(three)));
    EXPECT_TRUE(three->GetListBox()->IsWindowVisible());
    // False means that the row does not take the key, which leaves it to the list box for moving
    // its own selection.
    EXPECT_FALSE(three->TraverseControl(VK_DOWN, false, false)) << "arrows stay with the list";
    m_page.Select(IControlNotify::ControlHandle(four));
    EXPECT_FALSE(three->GetListBox()->IsWindowVisible());
}

TEST_F(PermaTest, KeysAndTheMenuOfTheList)
{
    auto* list = m_page.Add<MControlPermaListBox>(false, false);
    Fill(list, 2);
    CWndListBox* window = list->GetListBox();
    // Sent straight to the list's window, because the row has to catch the key there; the deletion
    // is done when the key is released.
    window->SendMessage(WM_KEYUP, VK_DELETE);
    EXPECT_EQ(list->GetItemCount(), 2u) << "no current entry: nothing goes";
    EXPECT_EQ(m_page.deleted, 1) << "but the owner still hears of it";
    EXPECT_EQ(m_page.told, 1);
    // With 11 chosen, the same key removes that entry, and key 10 is the one left in the list.
    list->SelectItem(11, true);
    window->SendMessage(WM_KEYUP, VK_DELETE);
    std::vector<UINT> keys;
    list->GetItems(keys);
    EXPECT_EQ(keys, std::vector<UINT>{10});
    EXPECT_EQ(m_page.deleted, 2);

    // Queues the answer for the popup menu in advance, so that the test does not wait for a user.
    hvn::win::Prompter::Script({0});
    list->OnContextMenu(CPoint(20, 20));
    EXPECT_EQ(m_page.commands, std::vector<UINT>{0}) << "an empty menu reports command 0";

    // A list box sends no LBN_SELCHANGE when its selection is set by message, so the notification
    // a user's click would cause is sent to the page by hand below.
    window->SendMessage(LB_SETCURSEL, 0);
    m_page.SendMessage(WM_COMMAND, MAKEWPARAM(window->GetDlgCtrlID(), LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(window->m_hWnd));
    // The count stood at 1 after the first deletion; the second deletion and this choice bring it
    // to 3.
    EXPECT_EQ(m_page.told, 3) << "a choice in the window tells the page";
}

TEST_F(PermaTest, RichTextPrintsIntoTheRow)
{
    auto* rich = m_page.Add<MControlPermaRichEdit>();
    Layout();
    CRichEditCtrl* edit = rich->GetRichEdit();
    ASSERT_NE(edit, nullptr);
    CRect cell;
    m_page.GetRectControl(rich, cell);
    topictest::Picture blank(300, 250);
    // An empty text must leave the cell blank; only then does the ink counted later prove that the
    // text was printed.
    rich->Draw(blank.DC(), MDrawInfo{});
    EXPECT_EQ(blank.Inked(cell), 0);

    edit->SetWindowText(L"Some formatted text");
    // The page, as parent, gets the edit's notification. Unlike the list's LBN_SELCHANGE, it must
    // not raise the count of changes.
    m_page.SendMessage(WM_COMMAND, MAKEWPARAM(edit->GetDlgCtrlID(), EN_CHANGE), reinterpret_cast<LPARAM>(edit->m_hWnd));
    EXPECT_EQ(m_page.told, 0) << "typing tells the page nothing";
    topictest::Picture drawn(300, 250);
    rich->Draw(drawn.DC(), MDrawInfo{});
    EXPECT_GT(drawn.Inked(cell), 0);
    // Looks at the whole width of the picture above the cell, where text printed without clipping
    // could spill over.
    EXPECT_EQ(drawn.Inked(CRect(0, 0, 300, cell.top)), 0) << "clipped to the value cell";
}

TEST_F(PermaTest, OwnerDrawnRowsTakeThePagesColours)
{
    // The second flag makes the list ask the page for its colours through GetItemColors, which
    // turns the entry at position 1 red.
    auto* list = m_page.Add<MControlPermaListBox>(false, true);
    Fill(list, 3);
    Layout();
    const int item = int(list->GetListBox()->SendMessage(LB_GETITEMHEIGHT));
    ASSERT_GT(item, 0);
    topictest::Picture picture(300, 250);
    list->Draw(picture.DC(), MDrawInfo{});
    const CRect cell = Cell(list);
    int red = 0, redOutside = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x) {
            const bool isRed = picture.At(x, y) == RGB(255, 0, 0);
            const bool secondRow = y >= cell.top + item && y < cell.top + 2 * item;
            (secondRow ? red : redOutside) += isRed;
        }
    EXPECT_GT(red, 0) << "the page coloured the second row";
    // Red anywhere else in the cell would mean that the colour of one entry had leaked into
    // another.
    EXPECT_EQ(redOutside, 0);
}
