/*
 * Drives the machine setup dialog, and the properties dialog it opens, through their real windows,
 * with scripted steps in the place of the user. Each test fills a fake catalogue, queues its steps
 * with Prompter::ScriptSteps and then calls DoModal, during which the actions press buttons and
 * copy what they read into captured locals. The expectations run after DoModal has returned. The
 * list of active machines outlives a test, so each test empties it before it opens a dialog.
 */
#include "FakeCatalogue.h"
#include "MachineUiTestSupport.h"
#include "document/DocumentHooks.h"
#include "ui/machines/MachinePropertiesDialog.h"
#include "ui/machines/MachineSetupDialog.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

using namespace machines_ui;
using hvn::win::Prompter;
using machines_ui_test::FakeCatalogue;
using machines_ui_test::FakeEntry;
using machines_ui_test::MachineUiTest;
using machines_ui_test::Text;

TEST_F(MachineUiTest, SetupDialogTogglesAndClosesWithTheChosenMachine)
{
    FakeCatalogue catalogue;
    catalogue.specs = {{FakeEntry::None, L"No machine", FakeEntry::Loads, 0},
                       {FakeEntry::File, L"Desk", FakeEntry::Loads, 0},
                       {FakeEntry::File, L"Bench", FakeEntry::Loads, 0}};
    WriteMachine(MachineFilePath(folders, L"Desk"), L"Desk");
    machines_ui_test::MapPreferences preferences;
    preferences.values = {{L"machines_user_folder", folders.userFolder}};
    ActiveMachines().Clear();

    std::wstring okText, toggleBefore, toggleAfter, line;
    std::vector<long> grown;
    // The starting values are the opposite of the expected ones, so a step that never runs fails
    // the test.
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
        // LB_GETTEXT is given no buffer size, so the buffer has to hold the whole line and its
        // terminator; "(1) *Desk" takes 10 characters.
        wchar_t text[128] = {};
        ::SendDlgItemMessageW(d, CDlgMachineSetup::IDC_MACHINES, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
        line = text;
        // A bigger window: the list takes the room, the buttons keep to the right edge.
        const auto rectOf = [d](int id) {
            RECT r{};
            ::GetWindowRect(::GetDlgItem(d, id), &r);
            return r;
        };
        // Measured in screen coordinates before the resize. The frame keeps its left and top, so a
        // later difference is the control's own movement inside the dialog.
        const RECT list = rectOf(CDlgMachineSetup::IDC_MACHINES), properties = rectOf(CDlgMachineSetup::IDC_PROPERTIES),
                   ok = rectOf(IDOK);
        RECT frame{};
        ::GetWindowRect(d, &frame);
        ::MoveWindow(d, frame.left, frame.top, frame.right - frame.left + 100, frame.bottom - frame.top + 50, TRUE);
        const RECT list2 = rectOf(CDlgMachineSetup::IDC_MACHINES), properties2 = rectOf(CDlgMachineSetup::IDC_PROPERTIES),
                   ok2 = rectOf(IDOK);
        // For 100 more in width and 50 in height the list grows by both, Properties moves 100 to
        // the right at an unchanged height, and OK follows the bottom right corner.
        grown = {list2.right - list.right, list2.bottom - list.bottom, properties2.left - properties.left,
                 properties2.top - properties.top, ok2.bottom - ok.bottom, ok2.right - ok.right};
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); // Escape closes as OK
    };
    Prompter::ScriptSteps({step});
    CDlgMachineSetup dialog(catalogue, preferences, L"Desk");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(okText, L"Close");
    EXPECT_FALSE(cancelVisible);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(toggleBefore, L"Activate");
    EXPECT_EQ(toggleAfter, L"Deactivate");
    EXPECT_TRUE(positionEnabled);
    EXPECT_EQ(line, L"(1) *Desk");
    EXPECT_EQ(grown, (std::vector<long>{100, 50, 100, 0, 50, 100}));
    ASSERT_NE(dialog.m_chosen, nullptr);
    EXPECT_EQ(dialog.m_chosen->GetName(), L"Desk");
    EXPECT_EQ(ActiveMachines().Names(), std::vector<std::wstring>{L"Desk"});
    ActiveMachines().Clear();
}

// A damaged machine file before the current one: the dialog opens on the current machine;
// Save As and Close on the damaged one tell the load error and choose nothing.
TEST_F(MachineUiTest, SetupDialogPassesOverADamagedMachineFile)
{
    FakeCatalogue catalogue;
    // Broken stands before Desk, so the search for Desk meets the failing load first; a selection
    // of 2 shows that it went on past it.
    catalogue.specs = {{FakeEntry::None, L"No machine", FakeEntry::Loads, 0},
                       {FakeEntry::File, L"Broken", FakeEntry::ThrowsCorvan, 0},
                       {FakeEntry::File, L"Desk", FakeEntry::Loads, 0}};
    machines_ui_test::MapPreferences preferences;
    preferences.values = {{L"machines_user_folder", folders.userFolder}};
    ActiveMachines().Clear();

    int selected = -1;
    hvn::win::PromptStep step;
    step.action = [&](HWND d) {
        selected = static_cast<int>(::SendDlgItemMessageW(d, CDlgMachineSetup::IDC_MACHINES, LB_GETCURSEL, 0, 0));
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the notification is sent by hand, with the
        // list's handle as Windows would pass it.
        const HWND list = ::GetDlgItem(d, CDlgMachineSetup::IDC_MACHINES);
        ::SendMessageW(list, LB_SETCURSEL, 1, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgMachineSetup::IDC_MACHINES, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list));
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgMachineSetup::IDC_SAVE_AS, BN_CLICKED), 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    Prompter::ScriptSteps({step});
    CDlgMachineSetup dialog(catalogue, preferences, L"Desk");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(dialog.m_chosen, nullptr);
    // One message comes from Save As and one from Close; selecting the damaged line tells nothing.
    EXPECT_EQ(PromptTexts(), (std::vector<std::wstring>{L"printer offline", L"printer offline"}));
}

// Records the busy windows the setup opens while a printer's machine loads.
class BusyHost : public DocumentHooks::DefaultApplicationHost {
public:
    struct Busy : DocumentHooks::IOpenDialog {
        // The prefix increment yields the host's counter itself, so m_open refers to
        // BusyHost::open and the destructor lowers the same number.
        explicit Busy(int& open) : m_open(++open) {}
        ~Busy() override { --m_open; }
        int& m_open;
    };
    std::unique_ptr<DocumentHooks::IOpenDialog> OpenElapsedTimeDialog(const std::wstring& text) override
    {
        texts.push_back(text);
        return std::make_unique<Busy>(open);
    }

    std::vector<std::wstring> texts;
    int open = 0;
};

// Selects the line and presses Properties.
void OpenProperties(HWND d, int line)
{
    ::SendDlgItemMessageW(d, CDlgMachineSetup::IDC_MACHINES, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgMachineSetup::IDC_MACHINES, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(::GetDlgItem(d, CDlgMachineSetup::IDC_MACHINES)));
    ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgMachineSetup::IDC_PROPERTIES, BN_CLICKED), 0);
}

// The two printers load through a busy window and both fail, each in its own way; the machine file
// opens its properties, and OK there writes it to the user folder.
TEST_F(MachineUiTest, SetupPropertiesLoadPrintersWhileBusyAndSaveTheEditedFile)
{
    FakeCatalogue catalogue;
    catalogue.specs = {{FakeEntry::None, L"No machine", FakeEntry::Loads, 0},
                       {FakeEntry::File, L"Desk", FakeEntry::Loads, 0},
                       {FakeEntry::Printer, L"Offline", FakeEntry::Empty, 4},
                       {FakeEntry::Printer, L"Broken", FakeEntry::ThrowsCorvan, 5}};
    machines_ui_test::MapPreferences preferences;
    preferences.values = {{L"machines_user_folder", folders.userFolder}};
    ActiveMachines().Clear();
    BusyHost host;
    // The host is a local and is installed by pointer, so it has to be taken out again before the
    // test returns.
    DocumentHooks::InstallApplicationHost(&host);
    bool noMachineProperties = true;
    std::vector<int> checks, enables;
    hvn::win::PromptStep setup;
    setup.action = [&](HWND d) {
        OpenProperties(d, 2); // no definition: told, no dialog
        OpenProperties(d, 3); // the load's error is shown
        ::SendDlgItemMessageW(d, CDlgMachineSetup::IDC_MACHINES, LB_SETCURSEL, 0, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgMachineSetup::IDC_MACHINES, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(::GetDlgItem(d, CDlgMachineSetup::IDC_MACHINES)));
        noMachineProperties = !::IsWindowEnabled(::GetDlgItem(d, CDlgMachineSetup::IDC_PROPERTIES));
        OpenProperties(d, 1);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    hvn::win::PromptStep properties;
    properties.action = [&](HWND d) {
        // This order fixes the places in both vectors: checks of {0, 0, 1} mean that only IDC_SAVE
        // is ticked, and enables of {0, 1, 1} that only IDC_CURRENT is greyed.
        for (UINT id : {CDlgMachineProperties::IDC_CURRENT, CDlgMachineProperties::IDC_ALL, CDlgMachineProperties::IDC_SAVE}) {
            const HWND box = ::GetDlgItem(d, id);
            checks.push_back(static_cast<int>(::SendMessageW(box, BM_GETCHECK, 0, 0)));
            enables.push_back(::IsWindowEnabled(box) ? 1 : 0);
        }
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    hvn::win::PromptStep ok;
    ok.answer = IDOK;
    Prompter::ScriptSteps({setup, ok, ok, properties});
    CDlgMachineSetup dialog(catalogue, preferences, L"Desk");
    dialog.DoModal();
    DocumentHooks::InstallApplicationHost(nullptr);

    // One busy window for each printer and none for Desk, which is a file.
    EXPECT_EQ(host.texts, std::vector<std::wstring>(2, L"Loading the printer's machine..."));
    EXPECT_EQ(host.open, 0);
    EXPECT_EQ(PromptTexts(), (std::vector<std::wstring>{L"The machine of this printer could not be loaded.",
                                                        L"printer offline"}));
    EXPECT_TRUE(noMachineProperties);
    EXPECT_EQ(checks, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(enables, (std::vector<int>{0, 1, 1}));
    // The test writes no Desk file itself, so this load succeeds only if the properties dialog
    // saved one.
    MSAXMachine saved;
    EXPECT_TRUE(saved.Load(MFileName(MachineFilePath(folders, L"Desk").c_str()), false));
    EXPECT_EQ(saved.GetComments(), L"about Desk");
}

} // namespace
