// The older machine setup dialog: machine files only, the first line for no machine, the
// remembered choice, list actions that need a line, OK kept open by a failed Kyvern
// connection.
#include "FakeCatalogue.h"
#include "MachineUiTestSupport.h"
#include "ui/machines/MachineSelectionDialog.h"
#include "ui/machines/MachineSetupOldStyleDialog.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

using namespace machines_ui;
using hvn::win::Prompter;
using machines_ui_test::FakeCatalogue;
using machines_ui_test::FakeEntry;
using machines_ui_test::MachineUiTest;
using machines_ui_test::MapPreferences;
using machines_ui_test::Text;

// Refuses each connection, so OK on a machine of class kyvern has to take the failing path;
// ErrorText is the text the user is then shown.
class FailingKyvern : public IKyvernManager {
public:
    bool IsConnected() override { return false; }
    bool Connect(const MSAXMachine&) override { return false; }
    std::wstring ErrorText() override { return L"no Kyvern printer"; }
    void ApplySettings(const MSAXMachine&) override {}
};

class OldStyleSetup : public MachineUiTest {
protected:
    OldStyleSetup()
    {
        // Desk is saved here and not through WriteMachine because it needs comments, by which the
        // tests tell that its file was read. EXPECT is used since a constructor cannot hold a
        // fatal gtest check.
        MSAXMachine desk;
        desk.SetName(L"Desk");
        desk.SetComments(L"the desk");
        EXPECT_TRUE(desk.Save(MFileName(MachineFilePath(folders, L"Desk").c_str())));
        WriteMachine(MachineFilePath(folders, L"Bench"), L"Bench");
        // The one machine of class kyvern, picked by the connection test.
        WriteMachine(MachineFilePath(folders, L"Cube"), L"Cube", L"kyvern");
        catalogue.specs = {{FakeEntry::File, L"Bench", FakeEntry::Loads, 0},
                           {FakeEntry::File, L"Cube", FakeEntry::Loads, 0},
                           {FakeEntry::File, L"Desk", FakeEntry::Loads, 0}};
        // Paths go by display name, and it is this path that the dialog reads.
        for (const wchar_t* name : {L"Bench", L"Cube", L"Desk"})
            catalogue.paths[name] = MachineFilePath(folders, name);
        preferences.values = {{L"machines_user_folder", folders.userFolder}};
        // The remembered name is static, so a choice made in one test would become the next test's
        // starting line; it is cleared before and after.
        CDlgMachineSetupOldStyle::LastChosenName().clear();
    }
    ~OldStyleSetup() override { CDlgMachineSetupOldStyle::LastChosenName().clear(); }

    static void Press(HWND d, int id) { ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Setting the selection by message raises no notification, so the dialog is told of it
    // separately.
    static void PickLine(HWND d, int line)
    {
        const HWND list = ::GetDlgItem(d, CDlgMachineSetupOldStyle::IDC_MACHINES);
        ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgMachineSetupOldStyle::IDC_MACHINES, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list));
    }
    // IDC_MACHINE is the combo box with the chosen machine, while IDC_MACHINES is the list whose
    // highlighted line the buttons act on.
    static int ComboLine(HWND d)
    {
        return static_cast<int>(::SendDlgItemMessageW(d, CDlgMachineSetupOldStyle::IDC_MACHINE, CB_GETCURSEL, 0, 0));
    }

    FakeCatalogue catalogue;
    MapPreferences preferences;
};

TEST_F(OldStyleSetup, ChoosesAMachineFileAndRemembersIt)
{
    MSAXMachine given;
    given.SetName(L"Bench");
    // The Bench file has no comments, so this text shows whether the dialog kept the caller's
    // machine or read the file.
    given.SetComments(L"as given");
    std::wstring okText, comments, chosenComments;
    bool cancelVisible = true, enabledWithoutLine = true, enabledOnLine = false;
    int comboAtStart = -1, comboAfterSelect = -1, lines = 0;
    hvn::win::PromptStep step;
    step.action = [&](HWND d) {
        okText = Text(d, IDOK);
        cancelVisible = ::IsWindowVisible(::GetDlgItem(d, IDCANCEL));
        lines = static_cast<int>(::SendDlgItemMessageW(d, CDlgMachineSetupOldStyle::IDC_MACHINES, LB_GETCOUNT, 0, 0));
        comboAtStart = ComboLine(d);
        comments = Text(d, CDlgMachineSetupOldStyle::IDC_COMMENTS);
        enabledWithoutLine = ::IsWindowEnabled(::GetDlgItem(d, CDlgMachineSetupOldStyle::IDC_SELECT));
        Press(d, CDlgMachineSetupOldStyle::IDC_SELECT); // told: no line
        PickLine(d, 0);
        Press(d, CDlgMachineSetupOldStyle::IDC_DELETE); // the no-machine line: nothing
        PickLine(d, 3);
        enabledOnLine = ::IsWindowEnabled(::GetDlgItem(d, CDlgMachineSetupOldStyle::IDC_SELECT));
        Press(d, CDlgMachineSetupOldStyle::IDC_SELECT);
        comboAfterSelect = ComboLine(d);
        chosenComments = Text(d, CDlgMachineSetupOldStyle::IDC_COMMENTS);
        ::CheckDlgButton(d, CDlgMachineSetupOldStyle::IDC_FLAG, BST_CHECKED);
        // CheckDlgButton changes the box without BN_CLICKED, and it is the click that has the flag
        // stored.
        Press(d, CDlgMachineSetupOldStyle::IDC_FLAG);
        Press(d, IDCANCEL); // Escape closes as OK
    };
    hvn::win::PromptStep told;
    told.answer = IDOK;
    // The second step answers the message box that the first Select raises while the dialog's step
    // is still running.
    Prompter::ScriptSteps({step, told});
    CDlgMachineSetupOldStyle dialog(catalogue, preferences, &given);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(catalogue.asked, unsigned(kCatalogueMachineFiles));
    EXPECT_EQ(okText, L"Close");
    EXPECT_FALSE(cancelVisible);
    EXPECT_EQ(lines, 4) << "no machine and the three files";
    EXPECT_EQ(comboAtStart, 1);
    EXPECT_EQ(comments, L"as given") << "the caller's machine is kept until another is chosen";
    EXPECT_FALSE(enabledWithoutLine);
    EXPECT_TRUE(enabledOnLine);
    EXPECT_EQ(comboAfterSelect, 3);
    EXPECT_EQ(chosenComments, L"the desk");
    EXPECT_EQ(PromptTexts(), std::vector<std::wstring>{L"Please select a machine first."});
    // std::get throws if the flag was stored as another type than bool.
    EXPECT_EQ(std::get<bool>(preferences.values[CDlgMachineSetupOldStyle::kFlagName]), true);
    EXPECT_FALSE(dialog.NoMachineChosen());
    EXPECT_EQ(dialog.WorkingCopy().GetName(), L"Desk");
    EXPECT_EQ(CDlgMachineSetupOldStyle::LastChosenName(), L"Desk");

    // Without a machine of its own the next dialog starts on the remembered one.
    int comboNext = -1;
    hvn::win::PromptStep next;
    next.action = [&](HWND d) {
        comboNext = ComboLine(d);
        Press(d, IDOK);
    };
    Prompter::ScriptSteps({next});
    CDlgMachineSetupOldStyle again(catalogue, preferences, nullptr);
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(comboNext, 3);
    // Comments are not part of the remembered name, so the machine was read from its file again.
    EXPECT_EQ(again.WorkingCopy().GetComments(), L"the desk");
}

// The file read is the catalogue's: a display name other than the file's stem still reads it.
TEST_F(OldStyleSetup, TheChosenLineReadsTheCataloguesFile)
{
    // No file is named after this entry, so only the path in the catalogue can lead to the
    // comments of Desk.
    catalogue.specs = {{FakeEntry::File, L"Office desk", FakeEntry::Loads, 0}};
    catalogue.paths = {{L"Office desk", MachineFilePath(folders, L"Desk")}};
    std::wstring comments;
    hvn::win::PromptStep step;
    step.action = [&](HWND d) {
        PickLine(d, 1);
        Press(d, CDlgMachineSetupOldStyle::IDC_SELECT);
        comments = Text(d, CDlgMachineSetupOldStyle::IDC_COMMENTS);
        Press(d, IDOK);
    };
    Prompter::ScriptSteps({step});
    CDlgMachineSetupOldStyle dialog(catalogue, preferences, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(comments, L"the desk");
    // The name comes from inside the file, not from the catalogue line.
    EXPECT_EQ(dialog.WorkingCopy().GetName(), L"Desk");
}

// A damaged machine file chosen without a machine given: nothing is chosen, not an empty
// machine.
TEST_F(OldStyleSetup, ADamagedFileChosenLeavesNoMachine)
{
    const std::string desk = hvn::win::ToFsPath(MachineFilePath(folders, L"Desk"));
    const std::string broken = hvn::win::ToFsPath(MachineFilePath(folders, L"Broken"));
    std::filesystem::copy_file(desk, broken);
    // Half of a good file: it is there to be found, but its content ends too early to make a
    // machine.
    std::filesystem::resize_file(broken, std::filesystem::file_size(desk) / 2);
    // The entry itself is marked as loading, so the failure can come only from the file.
    catalogue.specs = {{FakeEntry::File, L"Broken", FakeEntry::Loads, 0}};
    catalogue.paths = {{L"Broken", MachineFilePath(folders, L"Broken")}};
    hvn::win::PromptStep step;
    step.action = [&](HWND d) {
        ::SendDlgItemMessageW(d, CDlgMachineSetupOldStyle::IDC_MACHINE, CB_SETCURSEL, 1, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgMachineSetupOldStyle::IDC_MACHINE, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(::GetDlgItem(d, CDlgMachineSetupOldStyle::IDC_MACHINE)));
        Press(d, IDOK);
    };
    Prompter::ScriptSteps({step});
    CDlgMachineSetupOldStyle dialog(catalogue, preferences, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.NoMachineChosen());
}

TEST_F(OldStyleSetup, FailedKyvernConnectionKeepsTheDialogOpen)
{
    FailingKyvern kyvern;
    // The slot outlives the test and is handed a local object, so the former manager must be back
    // before the test returns.
    IKyvernManager* before = KyvernManagerSlot();
    KyvernManagerSlot() = &kyvern;
    bool openAfterOk = false;
    hvn::win::PromptStep step;
    step.action = [&](HWND d) {
        ::SendDlgItemMessageW(d, CDlgMachineSetupOldStyle::IDC_MACHINE, CB_SETCURSEL, 2, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgMachineSetupOldStyle::IDC_MACHINE, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(::GetDlgItem(d, CDlgMachineSetupOldStyle::IDC_MACHINE)));
        Press(d, IDOK);
        openAfterOk = ::IsWindow(d) != FALSE;
        ::SendDlgItemMessageW(d, CDlgMachineSetupOldStyle::IDC_MACHINE, CB_SETCURSEL, 0, 0);
        Press(d, IDOK);
    };
    hvn::win::PromptStep told;
    told.answer = IDOK;
    Prompter::ScriptSteps({step, told});
    CDlgMachineSetupOldStyle dialog(catalogue, preferences, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    KyvernManagerSlot() = before;
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(PromptTexts(), std::vector<std::wstring>{L"no Kyvern printer"});
    EXPECT_TRUE(dialog.NoMachineChosen());
}

} // namespace
