/*
 * Opens the machine setup dialog on a fake catalogue, activates a machine with the toggle button
 * and closes it with the cancel command. A step scripted before DoModal works on the open window
 * and copies control states into locals, which are checked once the dialog has ended. The list of
 * active machines is shared by the process, so the test clears it before and after.
 */
#include "FakeCatalogue.h"
#include "MachineUiTestSupport.h"
#include "machines/ui/MachineSetupDialog.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

using namespace machines_ui;
using hvn::win::Prompter;
using machines_ui_test::FakeCatalogue;
using machines_ui_test::FakeEntry;
using machines_ui_test::MachineUiTest;

class UserFolderPreferences : public CorvanCore::IPreferences {
public:
    std::wstring folder;
    // Answers for the user folder whatever the section is; any other name counts as not set.
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring&, const std::wstring& name) const override
    {
        if (name == L"machines_user_folder")
            return folder;
        return std::nullopt;
    }
    bool SetValue(const std::wstring&, const std::wstring&, const CorvanCore::PreferenceValue&) override { return false; }
};

std::wstring Text(HWND dialog, int id)
{
    // Zeroed, so a control without text gives an empty string; longer text is cut at 255
    // characters.
    wchar_t text[256] = {};
    ::GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

TEST_F(MachineUiTest, SetupDialogTogglesAndClosesWithTheChosenMachine)
{
    FakeCatalogue catalogue;
    catalogue.specs = {{FakeEntry::None, L"No machine", FakeEntry::Loads, 0},
                       {FakeEntry::File, L"Desk", FakeEntry::Loads, 0},
                       {FakeEntry::File, L"Bench", FakeEntry::Loads, 0}};
    // The fake entry's own path, "/m/Desk.mdf", is not created here, so a file for Desk is written
    // at the path derived from the test folders.
    WriteMachine(MachineFilePath(folders, L"Desk"), L"Desk");
    UserFolderPreferences preferences;
    preferences.folder = folders.userFolder;
    ActiveMachines().Clear();

    std::wstring okText, toggleBefore, toggleAfter, line;
    // Start values that the checks below would reject, in case the step never runs.
    bool cancelVisible = true, positionEnabled = false;
    int selected = -1;
    hvn::win::PromptStep step;
    step.action = [&](HWND d) {
        okText = Text(d, IDOK);
        cancelVisible = ::IsWindowVisible(::GetDlgItem(d, IDCANCEL));
        selected = static_cast<int>(::SendDlgItemMessageW(d, CDlgMachineSetup::IDC_MACHINES, LB_GETCURSEL, 0, 0));
        toggleBefore = Text(d, CDlgMachineSetup::IDC_TOGGLE);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgMachineSetup::IDC_TOGGLE, BN_CLICKED), 0);
        toggleAfter = Text(d, CDlgMachineSetup::IDC_TOGGLE);
        positionEnabled = ::IsWindowEnabled(::GetDlgItem(d, CDlgMachineSetup::IDC_POSITION));
        // LB_GETTEXT takes no buffer size, so the array has to be large enough for the line. It is
        // read after the click and thus shows Desk as active.
        wchar_t text[128] = {};
        ::SendDlgItemMessageW(d, CDlgMachineSetup::IDC_MACHINES, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
        line = text;
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); // Escape closes as OK
    };
    Prompter::ScriptSteps({step});
    CDlgMachineSetup dialog(catalogue, preferences, L"Desk");
    // The dialog was closed with IDCANCEL, yet it has to report IDOK and keep the chosen machine.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(okText, L"Close");
    EXPECT_FALSE(cancelVisible);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(toggleBefore, L"Activate");
    EXPECT_EQ(toggleAfter, L"Deactivate");
    EXPECT_TRUE(positionEnabled);
    EXPECT_EQ(line, L"(1) *Desk");
    ASSERT_NE(dialog.m_chosen, nullptr);
    EXPECT_EQ(dialog.m_chosen->GetName(), L"Desk");
    EXPECT_EQ(ActiveMachines().Names(), std::vector<std::wstring>{L"Desk"});
    ActiveMachines().Clear();
}

} // namespace
