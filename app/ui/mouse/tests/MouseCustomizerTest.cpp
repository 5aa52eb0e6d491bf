// The mouse-button page's editing: refused chords, assignment and removal, applying to
// the manager and resetting to the defaults.
#include <gtest/gtest.h>

#include "MouseTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "ui/mouse/MouseCustomizer.h"

using namespace mousetest;

namespace {

class MousePage : public ::testing::Test {
protected:
    // The modes are made from the factory rows, so rows must already exist; as a member it does.
    // Indexes 10 to 14 take in 12, 13 and 14, the commands that have default chords.
    void SetUp() override
    {
        manager = std::make_unique<MMouseManager>();
        for (int index = 10; index <= 14; ++index)
            manager->GetOrCreateMode(&view, index);
        page.Load();
    }
    // The position of a command in the list.
    int Position(int modeIndex) const
    {
        // A list position is not a mode index, so the command is searched for; -1 means that the
        // list has none for that mode.
        const auto commands = page.Commands();
        for (size_t i = 0; i < commands.size(); ++i)
            if (commands[i]->binding.modeIndex == modeIndex)
                return int(i);
        return -1;
    }

    // Members are destroyed in reverse, so the manager goes before the view, the rows and the log
    // its modes refer to.
    CPreferencesRP preferences; // the default mouse commands
    Log log;
    Rows rows{log};
    TestView view;
    std::unique_ptr<MMouseManager> manager;
    MouseCustomizer page;
};

TEST_F(MousePage, RefusedChords)
{
    const MouseChord ctrlLeft = MouseChord::Make(1, true, false, false);
    const MouseChord shiftRight = MouseChord::Make(3, false, false, true);
    const MouseChord altMiddle = MouseChord::Make(5, false, true, false);
    EXPECT_FALSE(page.CanAssign(altMiddle)); // no command selected
    page.Select(Position(12));
    EXPECT_FALSE(page.CanAssign(ctrlLeft));
    EXPECT_EQ(page.GetMessage(), LoadResourceText(41365));
    // Shift+right belongs to command 13 by default, and the refusal message is the name of the
    // command holding it.
    EXPECT_FALSE(page.CanAssign(shiftRight));
    EXPECT_EQ(page.GetMessage(), std::wstring(page.GetTable().at(13).binding.name));
    // A modifier without a button is no chord.
    EXPECT_FALSE(page.CanAssign(MouseChord::Make(0, true, false, false)));
    EXPECT_TRUE(page.CanAssign(altMiddle));
    EXPECT_EQ(page.GetMessage(), L"");
    EXPECT_TRUE(page.Assign(altMiddle));
    // A chord counts as taken even when the selected command itself holds it.
    EXPECT_FALSE(page.Assign(altMiddle)); // now taken
    // Chords come in set order, where the button byte decides first: 3 before 5.
    EXPECT_EQ(page.Chords(), (std::vector<MouseChord>{MouseChord::Make(3, false, false, false), altMiddle}));
}

TEST_F(MousePage, RemovingRotationLetsRightDragsThrough)
{
    ASSERT_TRUE(manager->FindBinding(0, 3, nullptr));
    page.Select(Position(12));
    // The argument is a position among the selected command's chords. Command 12 starts with one,
    // so the second call finds nothing.
    ASSERT_TRUE(page.Remove(0));
    EXPECT_FALSE(page.Remove(0)); // nothing left
    page.Apply(manager.get());
    manager->ActivateMode(11);
    EXPECT_FALSE(manager->BoundRButtonDown(MK_RBUTTON, {10, 10}));
    // The stored form took it too.
    MouseBindingMap stored;
    LoadMouseBindings(stored);
    // The command keeps its entry with an empty chord set; at() would throw if it were gone.
    EXPECT_TRUE(stored.at(12).chords.empty());
}

TEST_F(MousePage, ResetRestoresTheDefaults)
{
    page.Select(Position(13));
    // Command 13 has two default chords. Once the first is removed the other moves to position 0,
    // hence the same call twice.
    page.Remove(0);
    page.Remove(0);
    page.Apply(manager.get());
    page.Reset(manager.get());
    EXPECT_EQ(page.GetSelection(), -1);
    const MouseBindingMap& table = page.GetTable();
    ASSERT_EQ(table.size(), 3u);
    size_t chords = 0;
    for (const auto& [index, entry] : table)
        chords += entry.chords.size();
    // One chord for command 12 and two each for 13 and 14.
    EXPECT_EQ(chords, 5u);
    EXPECT_EQ(table.at(13).chords,
              (std::set<MouseChord>{MouseChord::Make(3, false, false, true), MouseChord::Make(5, false, false, false)}));
    MouseBinding found;
    // The middle button finds 13 without another Apply, so the reset reached the manager as well
    // as the page.
    ASSERT_TRUE(manager->FindBinding(0, 5, &found));
    EXPECT_EQ(found.modeIndex, 13);
}

} // namespace
