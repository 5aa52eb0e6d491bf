// Keyed choices: the item list's selection rules and the radio group's lines, clicks and
// arrow keys.
#include <gtest/gtest.h>

#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MControlRadio.h"
#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

using namespace MControls;

using Page = topictest::CountingPage;

// A group of three keyed choices followed by an empty group. The second one gives the arrow keys
// somewhere to go when they leave the first, and serves as the case without entries.
class RadioTest : public topictest::PageTest<Page, 300, 250> {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the rows are added to its page; Layout comes last so
        // that both groups have their rectangles before a test asks for them.
        PageTest::SetUp();
        m_radio = m_page.Add<MControlRadio>();
        m_radio->AddItem(L"A", 10);
        m_radio->AddItem(L"B", 20);
        m_radio->AddItem(L"C", 30);
        m_after = m_page.Add<MControlRadio>();
        Layout();
    }
    CPoint Button(int line) const
    {
        CRect cell;
        m_page.GetRectControl(m_radio, cell);
        const int h = m_page.GetDefaultItemHeight() + 1;
        return CPoint(cell.left + m_page.GetLeadingSpace() + h / 2, cell.top + line * h + h / 2);
    }

    MControlRadio* m_radio = nullptr;
    MControlRadio* m_after = nullptr;
};

} // namespace

TEST_F(RadioTest, TheListKeepsOneChoiceAndRefusesWhatCannotBe)
{
    // The steps build on one another. SelectItem returns whether the choice changed, so choosing
    // 10 twice, or clearing 10 while 30 is chosen, gives false. Clearing the chosen key leaves
    // kNoItem, and an unknown key changes nothing.
    struct Step {
        UINT key;
        bool select;
        bool changed;
        UINT chosen;
    } steps[] = {
        {10, true, true, 10},   {10, true, false, 10},  {30, true, true, 30},         {10, false, false, 30},
        {30, false, true, IItemContainer::kNoItem},     {IItemContainer::kNoItem, true, false, IItemContainer::kNoItem},
        {99, true, false, IItemContainer::kNoItem},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(m_radio->SelectItem(s.key, s.select), s.changed) << s.key << s.select;
        EXPECT_EQ(m_radio->GetSelectedItem(), s.chosen) << s.key << s.select;
    }
    EXPECT_TRUE(m_radio->SetItemReadOnly(20, true));
    // The result again means "changed": false for a state already set, and below for a key that is
    // not in the list.
    EXPECT_FALSE(m_radio->SetItemReadOnly(20, true));
    EXPECT_FALSE(m_radio->SelectItem(20, true)) << "read-only entries are not chosen";
    EXPECT_FALSE(m_radio->SetItemReadOnly(99, true));

    // The plain container allows several choices at once; the single choice seen above belongs to
    // the radio group.
    MItemContainer many;
    many.AddItem(L"x", 1);
    many.AddItem(L"y", 2);
    many.SelectItem(1, true);
    many.SelectItem(2, true);
    std::vector<UINT> keys{7};
    EXPECT_EQ(many.GetSelectedItems(keys), 2u);
    EXPECT_EQ(keys, (std::vector<UINT>{1, 2})) << "not exclusive: both, the vector cleared first";
    many.RemoveItem(1);
    EXPECT_EQ(many.GetItemCount(), 1u);
}

TEST_F(RadioTest, ClicksAndArrowsMoveTheChoice)
{
    const int h = m_page.GetDefaultItemHeight();
    EXPECT_EQ(m_radio->GetMinHeight(), 3 * (h + 1));
    EXPECT_EQ(m_after->GetMinHeight(), 0) << "an empty group";
    m_radio->OnLButtonDown(0, Button(0));
    EXPECT_EQ(m_radio->GetSelectedItem(), 10u);
    CPoint label = Button(2);
    // Moves the point from the button's centre to beyond its right edge, on the same line.
    label.x += h + 10;
    m_radio->OnLButtonUp(0, label);
    EXPECT_EQ(m_radio->GetSelectedItem(), 10u) << "a label is not a button";
    EXPECT_EQ(m_page.told, 2) << "but the page hears every click";

    // With B read-only, Down from A must land on C, and Up from C further below must return to A.
    m_radio->SetItemReadOnly(20, true);
    m_page.Select(IControlNotify::ControlHandle(m_radio));
    EXPECT_TRUE(m_radio->TraverseControl(VK_DOWN, false, false));
    EXPECT_EQ(m_radio->GetSelectedItem(), 30u) << "over the read-only entry";
    EXPECT_EQ(m_page.told, 3);
    // C is the last entry, so the key is passed to the page, which selects the next group. The
    // result is still true because the key was used, and the choice in this group stays.
    EXPECT_TRUE(m_radio->TraverseControl(VK_DOWN, false, false));
    EXPECT_TRUE(m_page.IsSelected(m_after)) << "at the end the key goes to the page";
    EXPECT_EQ(m_radio->GetSelectedItem(), 30u);
    EXPECT_TRUE(m_radio->TraverseControl(VK_UP, false, false));
    EXPECT_EQ(m_radio->GetSelectedItem(), 10u);

    // Drawn: one checked button, none once nothing is chosen.
    topictest::Picture one(300, 250), none(300, 250);
    CRect cell;
    m_page.GetRectControl(m_radio, cell);
    const MDrawInfo info{nullptr, RGB(0, 0, 0), RGB(255, 255, 255), cell};
    m_radio->Draw(one.DC(), info);
    m_radio->SelectItem(10, false);
    m_radio->Draw(none.DC(), info);
    const CPoint centre = Button(0);
    EXPECT_NE(one.At(centre.x, centre.y), none.At(centre.x, centre.y)) << "the chosen button's dot";
    topictest::Picture empty(300, 250);
    // The info still carries the first group's rectangle, so there is room to draw in; nothing
    // appears because there are no entries.
    m_after->Draw(empty.DC(), info);
    EXPECT_EQ(empty.Inked(CRect(0, 0, 300, 250)), 0) << "an empty group draws nothing";
}
