/*
 * Checks the list behind the machine setup without opening a window: how activating a machine and
 * giving it a position change its line, and which line a machine name selects. The list works on
 * the catalogue, the folders and the ActiveMachineList passed to it, so a toggle made through the
 * list shows in the fixture's own object. Both tests call Fill before they select a line.
 */
#include "FakeCatalogue.h"
#include "MachineUiTestSupport.h"
#include "ui/machines/MachineSetup.h"

namespace {

using namespace machines_ui;
using machines_ui_test::FakeCatalogue;
using machines_ui_test::FakeEntry;
using machines_ui_test::MachineUiTest;

class MachineSetupTest : public MachineUiTest {
protected:
    MachineSetupTest()
    {
        catalogue.specs = {{FakeEntry::None, L"No machine", FakeEntry::Loads, 0},
                           {FakeEntry::File, L"Desk", FakeEntry::Loads, 0},
                           {FakeEntry::File, std::wstring(40, L'w'), FakeEntry::Loads, 0},
                           {FakeEntry::Printer, L"P1", FakeEntry::Loads, 1}};
        WriteMachine(MachineFilePath(folders, L"Desk"), L"Desk");
        WriteMachine(MachineFilePath(folders, L"P1"), L"P1");
    }
    FakeCatalogue catalogue;
    ActiveMachineList active;
};

TEST_F(MachineSetupTest, LinesMarkActiveMachinesAndTheirPositions)
{
    active.Add(L"Gone");
    active.Add(NoMachineName());
    MachineSetupList list(catalogue, folders, active);
    list.Fill();
    EXPECT_EQ(catalogue.asked, 0x16u);
    EXPECT_TRUE(active.Entries().empty()); // neither name has a machine file
    EXPECT_EQ(list.SelectedLine(), -1);

    list.Select(1);
    EXPECT_EQ(list.ToggleCaption(), L"Activate");
    EXPECT_FALSE(list.PositionEnabled());
    list.Toggle();
    EXPECT_EQ(list.SelectedLine(), 1);
    EXPECT_EQ(list.ToggleCaption(), L"Deactivate");
    EXPECT_TRUE(list.PositionEnabled());
    EXPECT_EQ(list.PositionIndex(), 0);
    // The index counts from 0 and the position from 1, so index 9 is position 10 and the line
    // reads "(10) *Desk".
    list.SetPositionIndex(9);
    EXPECT_EQ(active.Position(L"Desk"), 10);
    EXPECT_EQ(list.PositionIndex(), 9);

    list.Select(3);
    list.Toggle();
    EXPECT_EQ(list.Lines(), (std::vector<std::wstring>{L"No machine", L"(10) *Desk", std::wstring(40, L'w'),
                                                       L"(1) *Printer: P1"}));
    list.Select(2);
    // Only the name text is shortened: 27 letters and three dots make 30 characters, while the
    // line keeps all 40 letters.
    EXPECT_EQ(list.NameText(), std::wstring(27, L'w') + L"...");
    list.Select(1);
    list.Toggle();
    EXPECT_EQ(list.Lines()[1], L"Desk");
    EXPECT_EQ(active.Names(), std::vector<std::wstring>{L"P1"});
}

TEST_F(MachineSetupTest, InitialSelectionByMachineNameLoadsOnlyUpToTheMatch)
{
    MachineSetupList list(catalogue, folders, active);
    list.Fill();
    list.SelectByMachineName(std::wstring(40, L'w'));
    EXPECT_EQ(list.SelectedLine(), 2);
    EXPECT_EQ(catalogue.made[3]->loads.load(), 0);
    list.SelectByMachineName(L"");
    EXPECT_EQ(list.SelectedLine(), 0);
}

} // namespace
