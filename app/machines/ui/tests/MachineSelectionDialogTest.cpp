/*
 * Drives the machine selection dialog through its window, with a fake catalogue behind it, and
 * checks who may occupy the platform dialog slot. SelectMachineFor does not return while the
 * dialog is open, so a step scripted beforehand does the clicking and copies what it sees into
 * locals, which are checked after the call. The catalogue slot and the dialog slot are global
 * state, so the tests set them back to null when they are done.
 */
#include "FakeCatalogue.h"
#include "MachineUiTestSupport.h"
#include "document/commands/PlatformCommands.h"
#include "machines/ui/MachineSelectionDialog.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

using namespace machines_ui;
using hvn::win::Prompter;
using machines_ui_test::FakeCatalogue;
using machines_ui_test::FakeEntry;
using machines_ui_test::MachineUiTest;

std::wstring Text(HWND dialog, int id)
{
    wchar_t text[256] = {};
    ::GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

class MachineSelectionDialogTest : public MachineUiTest {
protected:
    MachineSelectionDialogTest()
    {
        catalogue.specs = {{FakeEntry::None, L"No machine", FakeEntry::Loads, 0},
                           {FakeEntry::File, L"Desk", FakeEntry::Loads, 0},
                           {FakeEntry::Printer, L"P1", FakeEntry::Loads, 1}};
        CatalogueSlot() = &catalogue;
    }
    // The slot holds a plain pointer to a member of the fixture, so it is emptied before that
    // member is destroyed.
    ~MachineSelectionDialogTest() override { CatalogueSlot() = nullptr; }
    FakeCatalogue catalogue;
};

TEST_F(MachineSelectionDialogTest, OkGivesTheChosenMachineAndCancelNothing)
{
    for (const int button : {IDOK, IDCANCEL}) {
        int count = 0;
        // The start values are the opposite of the expected ones, so a step that never runs fails
        // the test.
        bool okEnabled = false, okWhileLoading = true;
        std::wstring comments;
        hvn::win::PromptStep step;
        step.action = [&](HWND dialog) {
            const HWND combo = ::GetDlgItem(dialog, CDlgMachineSelection::IDC_MACHINES);
            // CB_SETCURSEL sends no CBN_SELCHANGE, so the step sends that notification itself
            // after each change.
            count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
            ::SendMessageW(combo, CB_SETCURSEL, 2, 0);
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgMachineSelection::IDC_MACHINES, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo));
            // Item 2 is the printer P1, whose load is expected to be pending here; item 1 is the
            // file entry Desk, usable at once.
            okWhileLoading = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK));
            ::SendMessageW(combo, CB_SETCURSEL, 1, 0);
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgMachineSelection::IDC_MACHINES, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo));
            okEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK));
            comments = Text(dialog, CDlgMachineSelection::IDC_COMMENTS);
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        };
        Prompter::ScriptSteps({step});
        std::unique_ptr<MSAXMachine> machine;
        EXPECT_EQ(SelectMachineFor(nullptr, folders, machine), button == IDOK);
        EXPECT_EQ(count, 3);
        EXPECT_FALSE(okWhileLoading);
        EXPECT_TRUE(okEnabled);
        EXPECT_EQ(comments, L"about Desk");
        EXPECT_EQ(machine != nullptr, button == IDOK);
        if (machine) {
            EXPECT_EQ(machine->GetName(), L"Desk");
        }
    }
    CatalogueSlot() = nullptr;
    std::unique_ptr<MSAXMachine> machine;
    EXPECT_FALSE(SelectMachineFor(nullptr, folders, machine));
}

TEST(MachineDialogsInstall, TakesOnlyAnEmptySlotAndRemovesOnlyItsOwn)
{
    struct Other : IPlatformDialogs {
        bool SelectMachine(CorvanCore::DataSet*, std::unique_ptr<MSAXMachine>&) override { return true; }
        bool ChoosePartsToAdd(std::vector<CorvanCore::Part*>&) override { return true; }
    } other;
    // Start from an empty slot, whatever ran before.
    InstallPlatformDialogs(nullptr);
    InstallMachineDialogs(true);
    IPlatformDialogs* mine = GetPlatformDialogs();
    ASSERT_NE(mine, nullptr);
    std::vector<CorvanCore::Part*> parts;
    EXPECT_FALSE(mine->ChoosePartsToAdd(parts));
    InstallMachineDialogs(false);
    EXPECT_EQ(GetPlatformDialogs(), nullptr);

    InstallPlatformDialogs(&other);
    InstallMachineDialogs(true);
    // Neither call may touch a slot that it did not fill, so the other object stays through both.
    EXPECT_EQ(GetPlatformDialogs(), &other);
    InstallMachineDialogs(false);
    EXPECT_EQ(GetPlatformDialogs(), &other);
    // The other object is a local, so the global pointer to it must go before the test returns.
    InstallPlatformDialogs(nullptr);
}

} // namespace
