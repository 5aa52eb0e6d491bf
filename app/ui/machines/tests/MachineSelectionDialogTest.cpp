/*
 * Plays the user in the machine selection dialog and in the dialogs installed for platforms. A
 * scripted step is queued before the blocking call, works the controls through window messages,
 * keeps what it reads in locals and closes the dialog; the expectations follow once the call has
 * returned. The catalogue and the installed dialogs are reached through global slots, so whatever
 * a test or the fixture puts there has to be taken out again before it is destroyed.
 */
#include "FakeCatalogue.h"
#include "MachineUiTestSupport.h"
#include "document/commands/PlatformCommands.h"
#include "ui/machines/MachineSelectionDialog.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

using namespace machines_ui;
using hvn::win::Prompter;
using machines_ui_test::FakeCatalogue;
using machines_ui_test::FakeEntry;
using machines_ui_test::MachineUiTest;
using machines_ui_test::Text;

class MachineSelectionDialogTest : public MachineUiTest {
protected:
    MachineSelectionDialogTest()
    {
        // The order matters, as the tests choose by index: 1 is the file machine and 2 the
        // printer.
        catalogue.specs = {{FakeEntry::None, L"No machine", FakeEntry::Loads, 0},
                           {FakeEntry::File, L"Desk", FakeEntry::Loads, 0},
                           {FakeEntry::Printer, L"P1", FakeEntry::Loads, 1}};
        CatalogueSlot() = &catalogue;
    }
    // The slot holds a bare pointer to the member below, and this body runs before that member is
    // destroyed.
    ~MachineSelectionDialogTest() override { CatalogueSlot() = nullptr; }
    FakeCatalogue catalogue;
};

TEST_F(MachineSelectionDialogTest, OkGivesTheChosenMachineAndCancelNothing)
{
    for (const int button : {IDOK, IDCANCEL}) {
        int count = 0;
        bool okEnabled = false, okWhileLoading = true;
        std::wstring comments;
        hvn::win::PromptStep step;
        step.action = [&](HWND dialog) {
            const HWND combo = ::GetDlgItem(dialog, CDlgMachineSelection::IDC_MACHINES);
            // CB_SETCURSEL does not raise CBN_SELCHANGE by itself, so each choice below is
            // followed by the notification, sent by hand.
            count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
            ::SendMessageW(combo, CB_SETCURSEL, 2, 0);
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgMachineSelection::IDC_MACHINES, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo));
            // Read straight after choosing the printer, whose machine has still to be loaded; the
            // file machine chosen next enables OK at once.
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
        // Both rounds make the same choice and differ only in the button, so the null machine
        // after Cancel shows that the choice was dropped.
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
    // With no catalogue there is nothing to choose from, and the call returns false without a
    // scripted step.
    CatalogueSlot() = nullptr;
    std::unique_ptr<MSAXMachine> machine;
    EXPECT_FALSE(SelectMachineFor(nullptr, folders, machine));
}

// The installed dialogs: a new project's machine through the setup, machine items by class.
TEST_F(MachineSelectionDialogTest, InstalledDialogsAskTheSetupForANewProjectsMachine)
{
    machines_ui_test::MapPreferences preferences;
    preferences.values = {{L"machines_user_folder", folders.userFolder}};
    ActiveMachines().Clear();
    // InstallMachineDialogs takes only an empty slot, so the slot is emptied first.
    InstallPlatformDialogs(nullptr);
    InstallMachineDialogs(true);
    IPlatformDialogs* dialogs = GetPlatformDialogs();
    ASSERT_NE(dialogs, nullptr);
    std::vector<std::wstring> lines;
    hvn::win::PromptStep step;
    step.action = [&](HWND d) {
        const HWND list = ::GetDlgItem(d, 5301);
        for (int i = 0; i < static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
            // LB_GETTEXT is given no buffer size, so the lines in the list have to stay shorter
            // than 128 characters.
            wchar_t text[128] = {};
            ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            lines.emplace_back(text);
        }
        ::SendMessageW(list, LB_SETCURSEL, 1, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(5301, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    Prompter::ScriptSteps({step});
    std::unique_ptr<MSAXMachine> machine;
    EXPECT_TRUE(dialogs->ChooseNewProjectMachine(machine));
    // Only printer entries get a prefix: the entry "P1" is listed as "Printer: P1", the other two
    // under their bare names.
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"No machine", L"Desk", L"Printer: P1"}));
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->GetName(), L"Desk");

    int kyverns = 0;
    // The factory refers to the local counter and is therefore cleared right after its one use.
    ItemFactories().kyvern = [&kyverns] {
        ++kyverns;
        return new MachineLayer::MachineRP();
    };
    machine->SetMachineClass(L"KYVERN");
    // The caller owns the new item. The factory returns it without a name, so the "Desk" found
    // below was taken from the definition.
    std::unique_ptr<MachineLayer::IMachine> item(dialogs->CreateMachineItem(*machine));
    ItemFactories().kyvern = nullptr;
    EXPECT_EQ(kyverns, 1);
    EXPECT_EQ(item->GetName(), L"Desk");
    InstallMachineDialogs(false);
}

TEST(MachineDialogsInstall, TakesOnlyAnEmptySlotAndRemovesOnlyItsOwn)
{
    // Stands for another owner of the slot and is told apart by its address.
    struct Other : IPlatformDialogs {
        bool SelectMachine(CorvanCore::DataSet*, std::unique_ptr<MSAXMachine>&) override { return true; }
        bool ChoosePartsToAdd(std::vector<CorvanCore::Part*>&) override { return true; }
    } other;
    InstallPlatformDialogs(nullptr);
    InstallMachineDialogs(true);
    IPlatformDialogs* mine = GetPlatformDialogs();
    ASSERT_NE(mine, nullptr);
    std::vector<CorvanCore::Part*> parts;
    EXPECT_FALSE(mine->ChoosePartsToAdd(parts));
    InstallMachineDialogs(false);
    EXPECT_EQ(GetPlatformDialogs(), nullptr);

    InstallPlatformDialogs(&other);
    // The slot is taken, so neither this call nor the removal after it may disturb the other
    // owner.
    InstallMachineDialogs(true);
    EXPECT_EQ(GetPlatformDialogs(), &other);
    InstallMachineDialogs(false);
    EXPECT_EQ(GetPlatformDialogs(), &other);
    // The other owner lives on this test's stack, so the slot must not keep its address.
    InstallPlatformDialogs(nullptr);
}

} // namespace
