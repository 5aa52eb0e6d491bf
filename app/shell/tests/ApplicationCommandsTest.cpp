// The application object's own commands: the part-tag switches with their status, the path
// notice, the about box's texts and the printer-software query.
#include <string>
#include <vector>

#include <sys/utsname.h>

#include <gtest/gtest.h>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/Process.h"
#include "platform/win/system/SystemFacts.h"
#include "shell/ApplicationCommands.h"
#include "shell/startup/LanguageLibrary.h"

namespace {

using hvn::win::Prompter;

// Runs the application's commands against a small part database and reads the results from
// recorders instead of a screen. The fixture loads the language library, sets the tag switches to
// their defaults and installs a callback that notes each rebuild; its cases then toggle tags or
// open a web page and compare the noted rebuilds and the boxes in the prompter's log. Cases
// outside the fixture set up what they need themselves. Dialogs run modally under scripted steps,
// so a script has to be queued before DoModal is called.
struct StatusProbe : CCmdUI {
    BOOL enabled = TRUE;
    // Starts at -1, which no update passes, so a check of 0 proves that SetCheck was called.
    int check = -1;
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int c) override { check = c; }
};

// The argument of each rebuild in call order. It stands outside the fixture because the callback
// is a plain function with no object to write to; SetUp empties it, or the rebuilds of an earlier
// case would be compared too.
std::vector<bool> g_rebuilds;
void RecordRebuild(bool show)
{
    g_rebuilds.push_back(show);
}

// The model is declared after the CWinApp and so is destroyed before it, once TearDown has
// unhooked the callback.
struct CommandsFixture : ::testing::Test {
    CWinApp app{L"CommandsTest"};
    CorvanCore::Application model;

    void SetUp() override
    {
        // A fatal failure here skips the body of the case, while TearDown still runs.
        ASSERT_TRUE(LoadLanguageLibrary(1));
        // The switches are reached by a reference to state that outlives the fixture. One left on
        // would turn the next case's toggle into switching off, so they are reset on both ends.
        Corvan::GetPartTagDisplay() = Corvan::PartTagDisplay{};
        g_rebuilds.clear();
        Corvan::SetPartTagRebuild(&RecordRebuild);
        Prompter::ClearLog();
    }
    void TearDown() override
    {
        Corvan::SetPartTagRebuild(nullptr);
        Corvan::GetPartTagDisplay() = Corvan::PartTagDisplay{};
        AfxSetResourceHandle(nullptr);
    }

    // A part whose mesh came from no file.
    void AddPart()
    {
        // One triangle is enough for a part to exist. The mesh goes into the part and the part
        // into the active data set; nothing here deletes either.
        auto* mesh = new MStlBase();
        mesh->AddTriangle(mesh->AddPoint(0, 0, 0, true), mesh->AddPoint(10, 0, 0, true), mesh->AddPoint(0, 10, 0, true));
        CorvanCore::Database& db = *model.GetDatabase();
        db.MoveItemToDataSet(db.GetActiveDataSet(), new CorvanCore::Part(mesh), false);
    }
};

// Takes the update handler through no part, parts with a callback, and parts without one. The
// check mark follows the argument even when the entry is disabled, as the first probe shows.
TEST_F(CommandsFixture, TagSwitchesAreDisabledWithoutPartsOrRebuildAndCheckedWhenOn)
{
    StatusProbe none;
    Corvan::UpdateTagToggle(&none, true);
    EXPECT_FALSE(none.enabled);
    EXPECT_EQ(none.check, 1);

    AddPart();
    for (bool on : {false, true}) {
        StatusProbe probe;
        Corvan::UpdateTagToggle(&probe, on);
        EXPECT_TRUE(probe.enabled);
        EXPECT_EQ(probe.check, on ? 1 : 0);
    }
    // Nothing to draw the tags: greyed.
    Corvan::SetPartTagRebuild(nullptr);
    StatusProbe unbuilt;
    Corvan::UpdateTagToggle(&unbuilt, false);
    EXPECT_FALSE(unbuilt.enabled);
}

// The callback receives whether tags are still to be shown, not the state of the switch just
// toggled.
TEST_F(CommandsFixture, NamesOnAndOffAgainLeaveNoTags)
{
    AddPart();
    Corvan::ToggleTagNames();
    Corvan::ToggleTagNames();
    EXPECT_EQ(g_rebuilds, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Corvan::GetPartTagDisplay().Any());

    // With the index still on, turning names off keeps the tags.
    Corvan::ToggleTagIndex();
    Corvan::ToggleTagNames();
    Corvan::ToggleTagNames();
    // The last three entries are index on, names on and names off; the final one stays true
    // because the index is still set.
    EXPECT_EQ(g_rebuilds, (std::vector<bool>{true, false, true, true, true}));
}

// Two parts without a file give one box, so the notice belongs to the toggle and not to the part,
// and the switch goes on in spite of it.
TEST_F(CommandsFixture, PathsWithoutFilesAreToldOnceAndStillShown)
{
    AddPart();
    AddPart();
    Corvan::ToggleTagPaths();
    const std::vector<hvn::win::Prompt> asked = Prompter::Log();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].icon, MB_ICONINFORMATION);
    EXPECT_EQ(asked[0].text, L"Some parts were not loaded from a file and have no path to show.");
    EXPECT_TRUE(Corvan::GetPartTagDisplay().paths);
    // Turning them off asks nothing.
    Corvan::ToggleTagPaths();
    EXPECT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(g_rebuilds, (std::vector<bool>{true, false}));
}

// A computer where no program starts: neither the desktop's opener nor a browser.
struct RefusingLauncher : hvn::win::ILauncher {
    // Leaves the process pointer untouched, as a start that failed has no process to hand out.
    bool Launch(const hvn::win::LaunchRequest&, std::shared_ptr<hvn::win::IProcess>&, DWORD& error) override
    {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
};

// Where nothing opens web pages, the address is told in a box under the program's title.
TEST_F(CommandsFixture, AnAddressNoBrowserOpensIsToldUnderTheProgramsTitle)
{
    RefusingLauncher refusing;
    hvn::win::ILauncher* previous = hvn::win::SetLauncherForTesting(&refusing);
    hvn::win::PromptStep ok;
    ok.answer = IDOK;
    Prompter::ScriptSteps({ok});
    const bool opened = Corvan::OpenWebPage(L"https://corvan.invalid/help");
    // Put back before the first check, because a failing ASSERT leaves the case at once and the
    // launcher would then point at a destroyed local.
    hvn::win::SetLauncherForTesting(previous);
    EXPECT_FALSE(opened);
    const std::vector<hvn::win::Prompt> asked = Prompter::Log();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, L"Corvan");
    EXPECT_EQ(asked[0].icon, MB_ICONINFORMATION);
    EXPECT_NE(asked[0].text.find(L"https://corvan.invalid/help"), std::wstring::npos);
}

// The dialog's texts can be read only while it runs, so the scripted action copies them into
// locals and the comparisons follow after DoModal.
TEST(ApplicationCommands, AboutBoxShowsVersionAndMemoryInMiB)
{
    CWinApp app(L"AboutTest");
    ASSERT_TRUE(LoadLanguageLibrary(1));
    // Whole MiB, rounded down: 3 * 1048576 + 1048575 bytes is one byte short of 4 MiB and still
    // reads 3 MB.
    EXPECT_EQ(CDlgAbout::FormatMemory(int64_t(3) * 1024 * 1024 + 1048575), CString(L"3 MB"));
    EXPECT_EQ(CDlgAbout::FormatMemory(0), CString(L"0 MB"));

    // A machine of 1 GiB free memory and 2 GiB free swap (the free commit holds both).
    hvn::win::SystemFacts facts = hvn::win::GetSystemFacts();
    facts.processorName = L"Test processor 3000";
    facts.availablePhysical = uint64_t(1) << 30;
    // Free swap is free commit less free physical memory: 3 GiB - 1 GiB gives the 2048 MB expected
    // below.
    facts.availableCommit = uint64_t(3) << 30;
    hvn::win::SetSystemFactsForTesting(&facts);
    std::wstring product, title, memory, system, processor, freeMemory, freeSwap;
    int bigWidth = 0, smallWidth = 0, labels = 0;
    hvn::win::PromptStep step;
    step.action = [&](HWND dialog) {
        // The program's icon in both sizes, from the language library's group 128.
        std::vector<uint32_t> pixels;
        int cy = 0;
        // WM_GETICON with 1 asks for the big icon and with 0 for the small one.
        hvn::win::IconPixels(reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, 1, 0)), bigWidth, cy, pixels);
        hvn::win::IconPixels(reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, 0, 0)), smallWidth, cy, pixels);
        wchar_t buffer[512] = {};
        GetDlgItemTextW(dialog, CDlgAbout::IDC_PRODUCT, buffer, 512);
        product = buffer;
        GetWindowTextW(dialog, buffer, 512);
        title = buffer;
        GetDlgItemTextW(dialog, CDlgAbout::IDC_TOTAL_MEMORY, buffer, 512);
        memory = buffer;
        // Returns a copy, since the next call overwrites the shared buffer.
        const auto value = [&](int id) {
            GetDlgItemTextW(dialog, id, buffer, 512);
            return std::wstring(buffer);
        };
        system = value(CDlgAbout::IDC_SYSTEM);
        processor = value(CDlgAbout::IDC_PROCESSOR);
        freeMemory = value(CDlgAbout::IDC_FREE_MEMORY);
        freeSwap = value(CDlgAbout::IDC_FREE_PAGEFILE);
        // Each value has its label.
        for (const wchar_t* label : {L"System:", L"Processor:", L"Memory:", L"Free memory:", L"Free swap space:"})
            labels += FindWindowExW(dialog, nullptr, L"Static", label) ? 1 : 0;
    };
    hvn::win::PromptStep ok;
    ok.answer = IDOK;
    Prompter::ScriptSteps({step, ok});
    CDlgAbout dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(title, L"About Corvan");
    EXPECT_EQ(bigWidth, 32);
    EXPECT_EQ(smallWidth, 16);
    EXPECT_NE(product.find(L"All rights reserved."), std::wstring::npos);
    EXPECT_NE(product.find(L" V"), std::wstring::npos);
    EXPECT_EQ(product.find(L"CAD converter"), std::wstring::npos);
    // One digit and " MB" make four characters; the total is the real machine's, so the unit alone
    // is compared.
    ASSERT_GE(memory.size(), 4u);
    EXPECT_EQ(memory.substr(memory.size() - 3), L" MB");
    EXPECT_EQ(labels, 5);
    // The values are this machine's, not a table of other systems' names.
    utsname names{};
    EXPECT_EQ(uname(&names), 0);
    // Searching backwards from position 0 is a prefix test: the text has to begin with the system
    // name uname gives and a blank.
    EXPECT_EQ(system.rfind(hvn::win::Utf8ToWide(names.sysname) + L" ", 0), 0u) << hvn::win::WideToUtf8(system);
    EXPECT_EQ(processor, L"Test processor 3000");
    EXPECT_EQ(freeMemory, L"1024 MB");
    EXPECT_EQ(freeSwap, L"2048 MB");
    hvn::win::SetSystemFactsForTesting(nullptr);
    AfxSetResourceHandle(nullptr);
}

// Goes through no key, a key without the value, and the value itself; the key alone does not count
// as an installation.
TEST(ApplicationCommands, QuillaneSoftwareNeedsItsInstallFolderValue)
{
    testsupport::TempFolder folder{"corvan-quillane-"};
    hvn::win::SetRegistryFolder(folder.Path() + "/registry");
    EXPECT_FALSE(Corvan::QuillaneSoftwareInstalled());
    EXPECT_EQ(Corvan::QuillaneSoftwareFolder(), L"");

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quillane, Inc.\\General", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_FALSE(Corvan::QuillaneSoftwareInstalled());
    const std::wstring value = L"C:\\Quillane";
    // The size is in bytes and includes the closing zero: (11 + 1) * 2 = 24.
    ASSERT_EQ(RegSetValueExW(key, L"Install Directory", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD((value.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(Corvan::QuillaneSoftwareInstalled());
    EXPECT_EQ(Corvan::QuillaneSoftwareFolder(), value);
    hvn::win::SetRegistryFolder("");
}

// The flag is read after DoModal has returned, so the tick has to be taken over on both ways out
// of the dialog.
TEST(ApplicationCommands, NeverShowAgainCountsAfterOkAndAfterCancel)
{
    CWinApp app(L"AdviseTest");
    ASSERT_TRUE(LoadLanguageLibrary(1));
    for (int button : {IDOK, IDCANCEL}) {
        hvn::win::PromptStep tick;
        tick.action = [](HWND dialog) {
            SendMessageW(GetDlgItem(dialog, CDlgHardwareAccelerationAdvise::IDC_NEVER_AGAIN), BM_CLICK, 0, 0);
        };
        hvn::win::PromptStep end;
        end.answer = button;
        Prompter::ScriptSteps({tick, end});
        CDlgHardwareAccelerationAdvise dialog;
        EXPECT_EQ(dialog.DoModal(), button);
        EXPECT_EQ(dialog.m_neverShowAgain, 1) << button;
    }
    AfxSetResourceHandle(nullptr);
}

TEST(ApplicationCommands, AnOpenToolDialogIsSeenOnlyWhileVisible)
{
    CWnd perforator;
    ASSERT_TRUE(perforator.CreateEx(0, L"Message", L"Perforator", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, 0));
    // The slot is assigned through a reference. A window that exists but is hidden does not count
    // as open.
    Corvan::ToolDialogWindow(Corvan::ToolDialog::Perforator) = perforator.GetSafeHwnd();
    EXPECT_FALSE(Corvan::ToolDialogVisible());
    perforator.ShowWindow(SW_SHOW);
    EXPECT_TRUE(Corvan::ToolDialogVisible());
    EXPECT_TRUE(Corvan::PerforatorDialogVisible());
    EXPECT_FALSE(Corvan::TetrahedralShellDialogVisible());
    // A slot that still names a destroyed window counts as closed.
    perforator.DestroyWindow();
    EXPECT_FALSE(Corvan::ToolDialogVisible());
    Corvan::ToolDialogWindow(Corvan::ToolDialog::Perforator) = nullptr;
}

} // namespace

// Command 172 lets the mould set-up show its opening-distance controls from now on.
TEST(ApplicationCommands, MouldedPartSwitchesTheToolingModulesSetting)
{
    // Holds written preferences in a map while it lives; the key joins chapter and name with a
    // bar.
    saxtest::MapPreferences preferences;
    Corvan::SetMouldedPart();
    const auto it = preferences.values.find(L"Module_Settings/Tooling|MouldedPart");
    ASSERT_NE(it, preferences.values.end());
    // std::get throws if the value was stored under another type, so the type is checked along
    // with the value.
    EXPECT_EQ(std::get<bool>(it->second), true);
}
