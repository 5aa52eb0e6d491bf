// The combo box row: keys as the list's item data, the choice, the idle drawing and the
// list laid over the row while it is edited.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MControlComboBox.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

using namespace MControls;

static_assert(!std::is_copy_constructible_v<MControlComboBox> && !std::is_copy_assignable_v<MControlComboBox>,
              "a list window has one owner");

// Each test gets a fresh popup host, a page on it as child 7 and one combo row holding three
// items. The row comes from the page as a bare pointer, and the fixture never deletes it.
class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before its body runs, so nothing goes on with a page that
        // has no window.
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_page.Create(&m_host, 7));
        m_page.MoveWindow(0, 0, 300, 200, TRUE);
        m_page.AddTopic(L"t", true);
        m_combo = m_page.Add<MControlComboBox>(WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST);
        m_page.InvalidateLayout();
        m_page._RecalcLayout();
        // The keys 5, 6 and 9 differ from the list positions 0, 1 and 2, so mixing up a key and a
        // position would show.
        for (UINT key : {5u, 6u, 9u})
            m_combo->AddItem(key == 5 ? L"five" : key == 6 ? L"six" : L"nine", key);
    }
    void TearDown() override
    {
        // The page is a child window of the host, so it goes first, while its parent still exists.
        m_page.DestroyWindow();
        m_host.DestroyWindow();
    }
    CWnd m_host;
    topictest::CountingPage m_page;
    MControlComboBox* m_combo = nullptr;
};

} // namespace

TEST_F(ComboTest, KeysAndTheChoice)
{
    CComboBox* window = m_combo->GetComboBox();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsWindowVisible()) << "hidden until edited";
    EXPECT_EQ(window->GetDlgCtrlID(), 1002) << "a fresh id of the page";
    // The vector starts with a key of its own. An empty one could not tell "left alone" from
    // "cleared".
    std::vector<UINT> keys{1};
    EXPECT_EQ(m_combo->GetSelectedItems(keys), 0u);
    EXPECT_EQ(keys, std::vector<UINT>{1}) << "nothing chosen: untouched";
    EXPECT_EQ(m_combo->GetSelectedItem(), IItemContainer::kNoItem);
    EXPECT_TRUE(m_combo->SelectItem(5, true));
    // The result says whether the choice changed, not whether the key exists: 5 is in the list,
    // yet choosing it twice gives false.
    EXPECT_FALSE(m_combo->SelectItem(5, false)) << "the choice already";
    EXPECT_EQ(m_combo->GetSelectedItem(), 5u);
    EXPECT_TRUE(m_combo->SelectItem(6, false)) << "the flag is not used";
    EXPECT_EQ(m_combo->GetSelectedItem(), 6u);
    m_combo->SelectItem(5, true);
    m_combo->SetItemKey(5, 7);
    EXPECT_EQ(m_combo->GetSelectedItem(), 7u) << "a new key keeps the choice";
    // The result here is the vector's size after the append, 1 + 1 = 2, not the number of chosen
    // items.
    EXPECT_EQ(m_combo->GetSelectedItems(keys), 2u);
    EXPECT_EQ(keys, (std::vector<UINT>{1, 7})) << "appended";
    m_combo->RemoveItem(6);
    EXPECT_EQ(m_combo->GetItemCount(), 2u);
    EXPECT_TRUE(m_combo->SelectItem(99, true)) << "an unknown key clears the choice";
    EXPECT_EQ(m_combo->GetSelectedItem(), IItemContainer::kNoItem);
    EXPECT_FALSE(m_combo->SetItemReadOnly(7, true));
    EXPECT_FALSE(m_combo->IsItemReadOnly(7));
}

TEST_F(ComboTest, IdleDrawingAndTheListOverTheRow)
{
    CRect cell;
    m_page.GetRectControl(m_combo, cell);
    topictest::Picture picture(300, 200);
    m_combo->Draw(picture.DC(), MDrawInfo{});
    // The button is a square at the right end, as wide as the row is high; the rest of the row is
    // for text.
    const CRect text(cell.left, cell.top, cell.right - cell.Height(), cell.bottom);
    EXPECT_EQ(picture.Inked(text), 0) << "no choice: no text";
    // This is the middle of the button. With a right edge of 300 and a height of 20, x is (600 -
    // 20) / 2 = 290.
    const CPoint centre((2 * cell.right - cell.Height()) / 2, (cell.top + cell.bottom) / 2);
    int arrow = 0;
    for (int y = centre.y - 2; y <= centre.y; ++y)
        for (int x = centre.x - 2; x <= centre.x + 2; ++x)
            arrow += picture.At(x, y) == RGB(0x77, 0x77, 0x77);
    EXPECT_GE(arrow, 3) << "the arrow";
    EXPECT_EQ(picture.At(cell.right - 3, cell.top + 5), RGB(0xEE, 0xEE, 0xEE)) << "its button";

    EXPECT_TRUE(m_page.SetToFocus(IControlNotify::ControlHandle(m_combo)));
    CComboBox* window = m_combo->GetComboBox();
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_TRUE(window->SendMessage(CB_GETDROPPEDSTATE)) << "the list opens";
    EXPECT_FALSE(m_combo->TraverseControl(VK_DOWN, false, false)) << "arrows stay with the list";
    // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the test sends it itself. The wParam
    // carries the control's id in the low word and the notification in the high word.
    window->SendMessage(CB_SETCURSEL, 1);
    m_page.SendMessage(WM_COMMAND, MAKEWPARAM(window->GetDlgCtrlID(), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(window->m_hWnd));
    EXPECT_EQ(m_page.told, 1) << "a choice tells the page";
    m_page.SendMessage(WM_COMMAND, MAKEWPARAM(window->GetDlgCtrlID(), CBN_CLOSEUP),
                       reinterpret_cast<LPARAM>(window->m_hWnd));
    EXPECT_FALSE(window->IsWindowVisible()) << "closing the list hides it";
    // A second, blank picture is used, so that ink in the text area can only come from this
    // drawing.
    topictest::Picture chosen(300, 200);
    m_combo->Draw(chosen.DC(), MDrawInfo{});
    EXPECT_GT(chosen.Inked(text), 0) << "the chosen text";
}
