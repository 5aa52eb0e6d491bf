// The main frame made as the program makes it: its placement on the screen, the parts it
// cannot open without, its title, the route a command takes, its texts, the questions it
// asks before closing and what it leaves behind when it goes.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/logging/ILogWnd.h"
#include "base/logging/MLogManager.h"
#include "dyndialog/progress/CDlgProgress.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "platform/com/OleFactory.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileDockState.h"
#include "platform/win/shell/HtmlHelp.h"
#include "ui/mainframe/registrars/GuiRegistrarCorvan.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "ui/mainframe/services/CustomizeLauncher.h"
#include "ui/mainframe/bars/MStatusBar.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/MainWindowPlacement.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/PreferencesDialog.h"
#include "platform/win/CodePage.h"
#include "ui/view/CommandBlocker.h"
#include "document/commands/CommandReasons.h"
#include "ui/view/CorvanView.h"

namespace {

using namespace frametest;

// The key the tests create by hand under HKEY_CURRENT_USER; its company part matches the fixture's
// SetRegistryKey call. Its existence alone changes where a new frame opens, so a test makes it
// only when it wants the stored placement or a version value.
constexpr const wchar_t* kKey = L"SOFTWARE\\Harrowgrove\\CorvanV";

// A frame whose fixed toolbars or status bar can be made to fail.
class TestFrame : public CMainFrame {
public:
    // Both flags have to be set before Create, because the frame calls the two overrides below
    // while its window is being made.
    bool toolbarsFail = false;
    bool statusBarFails = false;
    using CMainFrame::ForgetFirstShow;

protected:
    // Does not call the base, so the frames of these tests have no fixed toolbars even when this
    // succeeds.
    bool CreateFixedToolbars() override { return !toolbarsFail; }
    // The flag is asked first: a failing bar is not created at all, while a succeeding one is the
    // real bar that the tests examine.
    bool CreateStatusBar() override { return !statusBarFails && CMainFrame::CreateStatusBar(); }
};

// Sets up what a main frame needs around it: an application, a private registry, a host and
// recording services. A test calls Make, drives the frame through messages or OnCmdMsg and reads
// the effect from the host, the services or the windows. Host and services are installed as
// pointers to members, so they must be taken out again before the fixture ends.
class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest()
    {
        // A fixed screen of 1600 x 1200 makes the expected placements computable on any machine.
        hvn::win::SetSystemMetricForTesting(SM_CXSCREEN, 1600);
        hvn::win::SetSystemMetricForTesting(SM_CYSCREEN, 1200);
        host.facts.title = L"Corvan%v";
        // The application's profile in the test's registry.
        app.SetRegistryKey(L"Harrowgrove");
        MainFrameHooks::InstallFrameHost(&host);
        InstallFrameServices(&services);
        // The stored show state applies to the first show in the process, and that memory outlives
        // a frame. Without this reset the result of a test would depend on which tests ran before
        // it.
        TestFrame::ForgetFirstShow();
    }
    ~MainFrameTest() override
    {
        // A window that goes deletes its frame but leaves this pointer set. The separately kept
        // handle therefore decides whether the frame may still be used.
        if (frame && IsWindow(hwnd))
            frame->DestroyWindow();
        // Comes after the frame's end, because a frame that is going still calls the services and
        // the host.
        InstallFrameServices(nullptr);
        MainFrameHooks::InstallFrameHost(nullptr);
        hvn::win::ResetSystemTables();
    }
    // The frame of the document template, not yet shown.
    bool Make(bool toolbarsFail = false, bool statusBarFails = false)
    {
        // No one deletes this object explicitly: the frame belongs to its window and goes with it.
        // A second call to Make overwrites the pointer, so a test that still needs the earlier
        // frame has to keep its own copy.
        frame = new TestFrame;
        frame->toolbarsFail = toolbarsFail;
        frame->statusBarFails = statusBarFails;
        if (!frame->Create(nullptr, L"", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100))) {
            // The failed window deleted its frame as it went.
            frame = nullptr;
            return false;
        }
        // Kept apart from the frame so that IsWindow can be asked after the frame object is gone.
        hwnd = frame->m_hWnd;
        return true;
    }
    // Leaves an empty key behind and opens it if it exists already. The function returns void
    // because the ASSERT macros leave by a plain return.
    static void MakeKey()
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Writes the value that IsNewCorvanInstalled reads, making the key if needed. The size
    // includes the end mark: for "17.5" it is (4 + 1) * 2 = 10 bytes.
    static void SetVersionText(const wchar_t* text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The store counts two bytes a character.
        RegSetValueExW(key, L"NewCorvanInstalled", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       DWORD((wcslen(text) + 1) * 2));
        RegCloseKey(key);
    }
    CRect WindowRect() const
    {
        CRect r;
        frame->GetWindowRect(&r);
        return r;
    }
    // Asked anew on each call, so the tests see the controller that is installed at that moment,
    // also after ReplaceController.
    MGuiController& Controller() { return *MGuiManagement::GetController(); }
    // The registry's id of a command, which differs from the command's own local id. The signed
    // result is cast to unsigned, so a caller that wants to be sure the name was found has to cast
    // back and check the sign.
    uint32_t GlobalId(const wchar_t* name) { return uint32_t(Controller().GetCommandId(name)); }

    HelpApp app;
    PrivateRegistry registry;
    Host host;
    RecordingServices services;
    TestFrame* frame = nullptr;
    HWND hwnd = nullptr;
};

// ---- creation ---------------------------------------------------------------------------------------

TEST_F(MainFrameTest, AFailingToolbarOrStatusBarKeepsTheWindowFromOpening)
{
    // A failed Make needs no cleaning up: the window took its frame along and Make set the pointer
    // back to null. The third call shows that the failures left nothing in the way of a good
    // frame.
    EXPECT_FALSE(Make(true, false));
    EXPECT_FALSE(Make(false, true));
    ASSERT_TRUE(Make());
    MStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetCount(), 3);
    EXPECT_EQ(bar->GetDlgCtrlID(), int(CMainFrame::kStatusBarId));
    // The progress control is made together with the bar and stays hidden, so whoever runs a
    // progress has to show it.
    CProgressCtrl& progress = bar->GetPaneExtra(MStatusBar::kProgressPane)->m_progress;
    EXPECT_TRUE(progress.m_hWnd && !progress.IsWindowVisible()) << "the progress shows only while it runs";
}

TEST_F(MainFrameTest, WithoutTheKeyTheWindowFillsTheScreenElseTakesTheStoredRectangleScaled)
{
    // Asks for the placement without making a window. PreCreateWindow fills position and size,
    // which are turned into corners here so that they compare with a rectangle.
    auto asked = [] {
        TestFrame unmade;
        CREATESTRUCT cs{};
        EXPECT_TRUE(unmade.PreCreateWindow(cs));
        return CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    };
    // Five pixels stay free on each side: 1600 - 5 = 1595 and 1200 - 5 = 1195.
    EXPECT_EQ(asked(), CRect(5, 5, 1595, 1195));
    // The preferences' default placement was taken on a screen of 800 x 600. A frame closed
    // by an earlier case stored its placement in the root made on first use, which lives on.
    CPreferencesRP preferences;
    // The key is made without any value in it; its existence is what turns the answer from the
    // filled screen to the preferences' rectangle.
    MakeKey();
    // The screen is twice 800 x 600 both ways, so 1200 x 800 comes from a stored 600 x 400.
    EXPECT_EQ(asked(), CRect(0, 0, 1200, 800));
}

TEST_F(MainFrameTest, TheStoredShowStateIsAppliedAtTheFirstShowOnly)
{
    CPreferencesRP preferences;
    WINDOWPLACEMENT stored{};
    stored.length = sizeof stored;
    stored.showCmd = SW_SHOWMAXIMIZED;
    stored.rcNormalPosition = {100, 50, 500, 350};
    stored.ptMinPosition = {-32000, -32000};
    stored.ptMaxPosition = {-1, -1};
    // Stored together with the screen it was taken on, because the rectangle is scaled by the
    // ratio of the two screens when it is read.
    MainWindowPlacement::Store(stored, SIZE{800, 600});
    MakeKey();
    ASSERT_TRUE(Make());
    // Twice the stored 100, 50, 500, 350, since 1600 / 800 and 1200 / 600 are both 2. The window
    // has its normal size here; the maximised state waits for the first show.
    EXPECT_EQ(WindowRect(), CRect(200, 100, 1000, 700));
    // The caller asks for a plain show, and the frame puts the stored maximised state in its
    // place.
    frame->ShowWindow(SW_SHOW);
    EXPECT_TRUE(frame->IsZoomed());
    frame->DestroyWindow();

    // The key and the stored state are still there, so only the memory of the first show can
    // account for the different result.
    ASSERT_TRUE(Make());
    frame->ShowWindow(SW_SHOW);
    EXPECT_FALSE(frame->IsZoomed()) << "the second show in the process keeps the window as it is";
}

TEST(MainWindowPlacement, AWindowClosedMinimisedReopensNormalOrMaximised)
{
    struct Case {
        UINT show, flags, next;
    };
    // The restore flag counts for a minimised window only. The last row sets it on a normal
    // window, which stays normal, so a rule that looked at the flag alone would fail there.
    const Case cases[] = {
        {SW_SHOWMINIMIZED, 0, SW_SHOW},
        {SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED, SW_SHOWMAXIMIZED},
        {SW_SHOWMAXIMIZED, 0, SW_SHOWMAXIMIZED},
        {SW_SHOWNORMAL, WPF_RESTORETOMAXIMIZED, SW_SHOWNORMAL},
    };
    for (const Case& c : cases) {
        WINDOWPLACEMENT p{};
        p.showCmd = c.show;
        p.flags = c.flags;
        EXPECT_EQ(MainWindowPlacement::ForNextStart(p).showCmd, c.next) << c.show << " " << c.flags;
    }
}

TEST_F(MainFrameTest, TheTitleIsTheProductsWithoutVersionOrDocument)
{
    ASSERT_TRUE(Make());
    // TRUE asks for the document's name in the title. The host's title is "Corvan%v", and the
    // result has neither a document nor the %v mark.
    frame->OnUpdateFrameTitle(TRUE);
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, CString(L"Corvan"));
}

// ---- the GUI the registrars build ------------------------------------------------------------------

TEST_F(MainFrameTest, TheProfileIsBuiltFromTheRegistrarsAndBelongsToTheProgram)
{
    // Creating the frame is enough to have the profile filled; the test loads no profile file.
    ASSERT_TRUE(Make());
    MGuiProfile* profile = frame->GetProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_NE(profile->FindMode(L"Main"), nullptr);
    EXPECT_TRUE(frame->ManagesAccelerators());
    EXPECT_TRUE(frame->ManagesMenus()) << "the menu bar comes from the profile's mode";
    EXPECT_FALSE(frame->ManagesToolbars());
    EXPECT_EQ(frame->GetProfileFileName(), L"Corvan.uip");

    struct Case {
        const wchar_t* product;
        const wchar_t* language;
        bool matches;
    };
    const Case cases[] = {
        {L"Corvan", L"English", true},
        {L"CorvanDesktop", L"English", false},
        {L"Corvan", L"German", false},
    };
    for (const Case& c : cases) {
        // Starts from the program's own data and changes product and language as the row says. The
        // last two rows each differ in one field, so either field alone must be enough to reject a
        // profile.
        MSAXApplicationInfo info = profile->GetApplicationInfo();
        info.m_product = c.product;
        info.m_language = c.language;
        MGuiProfile other(profile->GetProductInfo(), info);
        // Resets the new profile with the altered info, so the comparison sees a profile that
        // really carries it.
        other.ResetToDefaults(false, false, &info);
        EXPECT_EQ(frame->ProfileMatchesProgram(&other), c.matches) << c.product << " " << c.language;
    }
    EXPECT_TRUE(frame->ProfileMatchesProgram());
}

TEST_F(MainFrameTest, RegistrarCommandsTakeIdsBelowTheFramesOwn)
{
    ASSERT_TRUE(Make());
    const auto& commands = Controller().GetRegistry()->GetCommands();
    ASSERT_FALSE(commands.empty());
    for (const auto& [id, info] : commands) {
        if (!info->registrar)
            continue; // the separator
        // The frame's own commands have ids from 32000 up, such as 32865 or 38274 further down. A
        // registrar's id in that range would be taken for one of them.
        EXPECT_GE(id, 6000u) << info->name;
        EXPECT_LT(id, 32000u) << info->name;
    }
}

// Every frame registers its commands again: they must find their old ids, or a long run of
// frames would climb into the frame's own ids and route them to registrars.
TEST_F(MainFrameTest, EveryNewFrameGivesTheCommandsTheIdsTheyHadBefore)
{
    // Collects the ids by name, with a list for each name because a name may occur more than once.
    // Comparing whole maps finds a lost or added command as well as a changed id.
    const auto ids = [this] {
        std::map<std::wstring, std::vector<uint32_t>> byName;
        for (const auto& [id, info] : Controller().GetRegistry()->GetCommands())
            byName[info->name].push_back(id);
        return byName;
    };
    ASSERT_TRUE(Make());
    const auto first = ids();
    // As many frames as would carry fresh ids past the frame's own.
    const size_t frames = MCommandInfoManager::kCommandIdLimit / Controller().GetRegistry()->GetCommands().size() + 2;
    for (size_t round = 0; round < frames; ++round) {
        SCOPED_TRACE(round);
        // The old frame goes before the next is made, as Make would overwrite the pointer to it.
        frame->DestroyWindow();
        ASSERT_TRUE(Make());
        // ASSERT stops at the first difference; otherwise a broken rule would be reported again
        // for each remaining frame.
        ASSERT_EQ(ids(), first);
    }
}

// Makes one record of a dock state: the bar's id, whether it floats and the bars it holds in
// order. It is returned as a plain pointer because m_arrBarInfo holds plain pointers.
CControlBarInfo* BarRecord(UINT id, bool floating, std::vector<DWORD> bars)
{
    auto* record = new CControlBarInfo;
    record->m_nBarID = id;
    record->m_bFloating = floating;
    record->m_arrBarID = std::move(bars);
    return record;
}

TEST(DockStateRepair, ABarListedTwiceStaysInTheFirstAndEmptiedFloatingFramesGo)
{
    // records go into the state in the order given, which decides who keeps a bar: the first
    // record that lists it. left is what each surviving record holds afterwards, and changed is
    // RepairDockState's answer.
    struct Case {
        const char* what;
        std::vector<std::tuple<UINT, bool, std::vector<DWORD>>> records;
        std::vector<std::vector<DWORD>> left;
        bool changed;
    };
    // Zeros are not bars and stay: {0, 2, 0, 3} without the repeated 2 becomes {0, 0, 3}. A
    // floating frame left with zeros is dropped, but one that was empty from the start does not
    // count as a change. 0x10001 is bar 1 again, as the low word names the bar, so it goes when 1
    // was seen before. A floating bar's own record with no bars stays, since it is no floating
    // frame.
    const Case cases[] = {
        {"nothing twice", {{59419, false, {0, 1, 2, 0}}, {59420, false, {0, 3}}}, {{0, 1, 2, 0}, {0, 3}}, false},
        {"twice in docked bars", {{59419, false, {0, 1, 2}}, {59421, false, {0, 2, 0, 3}}}, {{0, 1, 2}, {0, 0, 3}}, true},
        {"a floating frame of bars seen before",
         {{59419, false, {0, 1, 2}}, {AFX_IDW_DOCKBAR_FLOAT, true, {0, 2, 1}}, {AFX_IDW_DOCKBAR_FLOAT, true, {0, 4}}},
         {{0, 1, 2}, {0, 4}},
         true},
        {"an empty floating frame alone", {{AFX_IDW_DOCKBAR_FLOAT, true, {0}}, {59419, false, {0, 5}}}, {{0, 5}}, false},
        {"a floating bar's own record", {{59500, true, {}}, {AFX_IDW_DOCKBAR_FLOAT, true, {0, 59500, 0}}},
         {{}, {0, 59500, 0}}, false},
        {"hidden and shown", {{59419, false, {0, 1, 0}}, {59420, false, {0, 0x10001u, 0, 2}}}, {{0, 1, 0}, {0, 0, 2}},
         true},
    };
    // Collects the log lines, because the repair reports to the user through the log and not
    // through its return value alone.
    LogLines log;
    const std::wstring repaired = L"Corrupted toolsheet layout data for mode \"Main\" has been partially restored";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDockState state;
        for (const auto& [id, floating, bars] : c.records)
            state.m_arrBarInfo.push_back(BarRecord(id, floating, bars));
        EXPECT_EQ(RepairDockState(state, L"Main"), c.changed);
        // Copies what is left of each record in order, so a removed record shows as a shorter
        // list.
        std::vector<std::vector<DWORD>> left;
        for (const CControlBarInfo* record : state.m_arrBarInfo)
            left.push_back(record->m_arrBarID);
        EXPECT_EQ(left, c.left);
        // exchange empties the list while reading it, so a line from one case cannot be taken for
        // a line of the next.
        EXPECT_EQ(std::exchange(log.lines, {}), c.changed ? std::vector<std::wstring>{repaired} : std::vector<std::wstring>{})
            << "an emptied floating frame alone is not worth a line";
    }
    // The frame's own repair names no mode.
    CDockState state;
    state.m_arrBarInfo.push_back(BarRecord(59419, false, {0, 1}));
    state.m_arrBarInfo.push_back(BarRecord(59420, false, {0, 1}));
    // With an empty mode name the sentence leaves out the part about the mode instead of showing
    // empty quotes.
    EXPECT_TRUE(RepairDockState(state, std::wstring()));
    EXPECT_EQ(log.lines, std::vector<std::wstring>{L"Corrupted toolsheet layout data has been partially restored"});
}

TEST_F(MainFrameTest, AToolBoxRecordMakesItsBoxAndTheCompanyBoxNeverKeepsItsPin)
{
    ASSERT_TRUE(Make());
    ASSERT_NE(frame->GetToolSheetManager(), nullptr);
    for (const wchar_t* name : {L"View.Toolsheet.Parts", L"View.Toolsheet.Company"}) {
        MGuiProfileToolbox record(name);
        // "View.Toolsheet." has 15 characters, so index 15 is the first letter after it: P for
        // Parts or C for Company. The same letter decides the id here and the expected pin below.
        record.m_toolboxId = name[15] == L'C' ? 61501 : 61500;
        // Both records ask for the pin, so the Company box without one shows that the frame
        // overrides its record.
        record.m_pushpin = 1;
        record.AddToolsheet(new MGuiProfileToolsheet(L"View.Toolsheet.View.View", true));
        frame->ApplyToolbox(&record);
        // The box is looked up by the id from the record, which shows that the frame gave the new
        // box that very id.
        auto* box = dynamic_cast<CDockToolBox*>(frame->GetControlBar(record.m_toolboxId));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetPushPinEnabled(), name[15] != L'C') << std::wstring(name).size();
    }
    std::vector<std::unique_ptr<MGuiProfileToolbox>> collected;
    frame->CollectToolboxes(collected);
    ASSERT_EQ(collected.size(), 2u);
    // Collecting turns the boxes back into records under the ids they were made with, the Parts
    // box before the Company box.
    EXPECT_EQ(collected[0]->m_toolboxId, 61500u);
    EXPECT_EQ(collected[1]->m_toolboxId, 61501u);

    // A sheet command without its page is disabled through the frame's route.
    CCmdUI ui;
    ui.m_nID = 38274;
    // Starts enabled, so that the value read below can come only from the frame's handler.
    ui.m_bEnabled = TRUE;
    EXPECT_TRUE(frame->OnCmdMsg(38274, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    EXPECT_FALSE(ui.m_bEnabled);
}

TEST_F(MainFrameTest, EmptyToolBoxesOfTheModeGoOthersStay)
{
    ASSERT_TRUE(Make());
    // Opened before GetCurrentModeName is asked, because that name picks the mode whose list of
    // boxes is edited here.
    ModeScope scope(frame, L"Main");
    MGuiProfileMode* mode = frame->GetProfile()->FindMode(frame->GetCurrentModeName());
    ASSERT_NE(mode, nullptr);
    // Only the boxes below are listed (the registrars' own may share their ids).
    mode->m_toolboxes.clear();
    CToolSheetManager& sheets = *frame->GetToolSheetManager();
    // Enters a box in the mode's list by its control id. The box's name plays no part, as all the
    // records are called "box".
    auto list = [&](CDockToolBox* box) {
        auto record = std::make_unique<MGuiProfileToolbox>(L"box");
        record->m_toolboxId = box->GetDlgCtrlID();
        mode->m_toolboxes.push_back(std::move(record));
    };
    // A listed box with a tab and an empty one the profile does not list both stay.
    CDockToolBox* filled = sheets.CreateToolBox(L"Filled", 0);
    CDockToolBox* unlisted = sheets.CreateToolBox(L"Unlisted", 0);
    // Sheets are made through factories that are shared by the whole process; without one there
    // would be no page to put in the box.
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::View, [] {
        return new CDockToolPage(CToolSheetManager::GetSheetName(CToolSheetManager::View));
    });
    filled->AddPage(sheets.CreateToolPageByName(CToolSheetManager::GetSheetName(CToolSheetManager::View), false));
    // Taken out as soon as the page exists, since the factory would otherwise still be there for
    // the tests that follow.
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::View, nullptr);
    list(filled);
    // Shown without a new layout, which would itself put away a box without tabs.
    for (CDockToolBox* box : {filled, unlisted})
        frame->ShowControlBar(box, TRUE, TRUE);
    // Neither box may go: one is listed but has a tab, the other has no tab but is not listed. A
    // box needs both, a place in the list and no tabs, to be hidden.
    frame->HideEmptyToolBoxes();
    EXPECT_TRUE(filled->IsVisible());
    EXPECT_TRUE(unlisted->IsVisible());
    // A listed box without tabs goes.
    CDockToolBox* empty = sheets.CreateToolBox(L"Empty", 0);
    list(empty);
    frame->ShowControlBar(empty, TRUE, TRUE);
    // Shows that the box was visible before the call; without this the check after it would prove
    // nothing.
    ASSERT_TRUE(empty->IsVisible());
    frame->HideEmptyToolBoxes();
    EXPECT_FALSE(empty->IsVisible());
    EXPECT_TRUE(filled->IsVisible());
}

// A page whose command its module refuses (the order information without the order system's
// connection) is greyed with the module's sentence and not made by its command; once nothing
// refuses it, the command makes and shows it.
TEST_F(MainFrameTest, ARefusedPagesCommandIsGreyedWithItsSentenceAndMakesNothing)
{
    ASSERT_TRUE(Make());
    CToolSheetManager& sheets = *frame->GetToolSheetManager();
    constexpr UINT kOrderInformation = 38306;
    const std::wstring sentence = L"The order system is not installed.";
    // With a factory in place the page could be made, so the refusal is the one reason left for it
    // not to appear.
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::PartOrdrixInfo, [] {
        return new CDockToolPage(CToolSheetManager::GetSheetName(CToolSheetManager::PartOrdrixInfo));
    });
    // The refused round must come first. Once the page exists it would be found in either round,
    // and the check for no page could not hold.
    for (bool refused : {true, false}) {
        // Captures by value, because the function is kept in a process-wide place beyond this
        // round. An empty sentence means that nothing refuses the page.
        CToolSheetManager::RegisterPageRefusal(CToolSheetManager::PartOrdrixInfo, [refused, sentence] {
            return refused ? sentence : std::wstring();
        });
        EXPECT_EQ(ToldReason(*frame, kOrderInformation), refused ? sentence : std::wstring()) << refused;
        EXPECT_EQ(GreyedReason(*frame, kOrderInformation).empty(), !refused) << refused;
        // Goes through the window's message route, so the refusal must hold for the command itself
        // and not just for its greyed entry.
        frame->SendMessage(WM_COMMAND, kOrderInformation, 0);
        EXPECT_EQ(sheets.GetToolPageByCommand(kOrderInformation) != nullptr, !refused) << refused;
    }
    // Refusal and factory are both process-wide and are taken out for the tests that follow.
    CToolSheetManager::RegisterPageRefusal(CToolSheetManager::PartOrdrixInfo, nullptr);
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::PartOrdrixInfo, nullptr);
}

// Ctrl+Z in an edit field takes back the typing there and leaves the document's steps alone;
// outside a field it is the document's undo.
TEST_F(MainFrameTest, CtrlZInAnEditFieldIsTheFieldsUndo)
{
    ASSERT_TRUE(Make());
    // The frame's own undo key, as the program's frame table has it.
    ACCEL undo{FVIRTKEY | FCONTROL, 'Z', 57643};
    // The frame is made here without the program's own table, so the test supplies one holding
    // just this key.
    frame->m_hAccelTable = ::CreateAcceleratorTableW(&undo, 1);
    ASSERT_NE(frame->m_hAccelTable, nullptr);
    HWND field = ::CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, frame->GetSafeHwnd(),
                                   reinterpret_cast<HMENU>(INT_PTR(4711)), nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    ::SetFocus(field);
    ::SendMessageW(field, WM_CHAR, L'a', 0);
    // One typed character gives the field something to undo; the last check sees the length fall
    // from 1 to 0.
    ASSERT_EQ(::GetWindowTextLengthW(field), 1);
    // The key messages below carry Z alone. Whether Ctrl is down is read from the keyboard state,
    // and that follows the messages taken from the queue, hence the pump after it.
    hvn::win::InjectKey(VK_CONTROL, true);
    hvn::win::PumpMessages();
    // The same key goes first to the field and then to the frame. FALSE means that the frame
    // leaves the message to the normal loop, TRUE that it has used it as its own command.
    const struct {
        HWND target;
        BOOL takenByTheFrame;
    } keys[] = {{field, FALSE}, {frame->GetSafeHwnd(), TRUE}};
    for (const auto& k : keys) {
        MSG key{k.target, WM_KEYDOWN, 'Z', 0, 0, {}};
        EXPECT_EQ(frame->PreTranslateMessage(&key), k.takenByTheFrame) << (k.target == field ? "field" : "frame");
        // PreTranslateMessage does not deliver an untaken message, so the test does what the
        // message loop would do next.
        if (!k.takenByTheFrame) {
            ::TranslateMessage(&key);
            ::DispatchMessageW(&key);
            hvn::win::PumpMessages();
        }
    }
    // The injected state belongs to the process: a Ctrl key left down would change the keys of
    // later tests.
    hvn::win::InjectKey(VK_CONTROL, false);
    hvn::win::PumpMessages();
    EXPECT_EQ(::GetWindowTextLengthW(field), 0) << "the field's typing was taken back";
    ::DestroyWindow(field);
}

// ---- routing -----------------------------------------------------------------------------------------

class Blocker : public ICommandBlocker {
public:
    // Blocks exactly one id. The tests give it the command's local id to see whether the frame
    // translates before it asks.
    explicit Blocker(UINT id) : m_id(id) {}
    bool IsBlocked(UINT id) const override { return id == m_id; }

private:
    UINT m_id;
};

// A command target that notes whatever reaches it. With claims TRUE it ends the route, with FALSE
// it hears the command and lets it go on.
class Target : public CCmdTarget {
public:
    BOOL OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO*) override
    {
        // Notes updates as well as commands, so an empty list means that neither came this far.
        heard.push_back({id, code});
        return claims;
    }
    std::vector<std::pair<UINT, int>> heard;
    BOOL claims = TRUE;
};

// Follows one command along its route and closes the route earlier each time: first free, then
// with a target that claims it, then with a target that passes it on, and last with a blocker in
// front of the target.
TEST_F(MainFrameTest, CommandsGoBlockersTemporaryTargetRegistrarsThenTheBoundHandler)
{
    ASSERT_TRUE(Make());
    const uint32_t shade = GlobalId(L"View.Shading.Shade");
    // The bound handler stores the shading the user chose.
    RecordingPreferences preferences;
    // Reading takes the value out, so each call tells about the commands sent since the last one.
    // That is how a false can follow an earlier true.
    auto handled = [&] { return preferences.Take(L"View/Mode/shading_mode") == 1; };

    // The registrar hands the command back under its local id, whose bound handler runs.
    EXPECT_TRUE(frame->OnCmdMsg(shade, int(CN_COMMAND), nullptr, nullptr));
    EXPECT_TRUE(handled());

    Target target;
    {
        // Sets the target for the length of this block; its end is checked after the block, where
        // no target may be left.
        CMainFrame::TemporaryCommandTarget scope(&target);
        EXPECT_TRUE(frame->OnCmdMsg(shade, int(CN_COMMAND), nullptr, nullptr));
        EXPECT_FALSE(handled()) << "the temporary target claimed it";
        target.claims = FALSE;
        EXPECT_TRUE(frame->OnCmdMsg(shade, int(CN_COMMAND), nullptr, nullptr));
        EXPECT_TRUE(handled()) << "an unclaimed command goes on";

        CCorvanView view;
        // A blocker knows the command by its own id; the managed entry sends the registry's.
        const int32_t own = Controller().GetLocalCommandId(L"View.Shading.Shade");
        ASSERT_GT(own, 0);
        // The two ids must differ, or the blocked command below would not show that the frame
        // translates the registry's id into the local one.
        ASSERT_NE(uint32_t(own), shade);
        Blocker blocker{UINT(own)};
        view.AddCommandBlocker(&blocker);
        // The frame finds blockers through its active view, so adding one to the view has no
        // effect until the view is active.
        frame->SetActiveView(&view, FALSE);
        target.heard.clear();
        target.claims = TRUE;
        CCmdUI ui;
        ui.m_nID = shade;
        ui.m_bEnabled = TRUE;
        // Returns TRUE although the command is blocked: the frame counts the entry as handled by
        // greying it, so no later handler can enable it again.
        EXPECT_TRUE(frame->OnCmdMsg(shade, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
        EXPECT_FALSE(ui.m_bEnabled);
        EXPECT_TRUE(frame->OnCmdMsg(shade, int(CN_COMMAND), nullptr, nullptr));
        EXPECT_TRUE(target.heard.empty()) << "the blocker comes first";
        EXPECT_FALSE(handled());
        // The view is a local object and ends with this block, so the frame must let go of it
        // first.
        frame->SetActiveView(nullptr, FALSE);
    }
    EXPECT_EQ(CMainFrame::GetTemporaryCommandTarget(), nullptr);
}

// The operation whose main step runs `during`, as a progress window's message loop would run
// what arrives meanwhile; it leaves no undo step.
class OperationRunning : public CorvanCore::IOperation {
public:
    // Takes over the function and runs it once, inside Execute. Whatever the function checks is
    // therefore checked while the operation counts as running.
    explicit OperationRunning(std::function<void()> during) : m_during(std::move(during)) {}
    bool _DoOperation() override
    {
        // Called on the caller's stack, so the lambdas may capture the locals of their tests by
        // reference.
        m_during();
        return true;
    }
    bool IsDiscardedAfterExecute() override { return true; }
    int32_t GetKind() override { return 0; }

private:
    std::function<void()> m_during;
};

// While an operation runs, a command that reaches the frame (a key, a posted message, a
// toolbar) is refused and its entries grey with why, the status bar telling the same;
// once it has ended the same command runs.
TEST_F(MainFrameTest, WhileAnOperationRunsEveryCommandIsGreyedAndRefusedThenRunsAgain)
{
    ASSERT_TRUE(Make());
    OperationManager operations;
    const uint32_t shade = GlobalId(L"View.Shading.Shade");
    RecordingPreferences preferences;
    auto handled = [&] { return preferences.Take(L"View/Mode/shading_mode") == 1; };
    Target target;
    // Passes commands on but still notes them. A note made during the operation would show that a
    // command got past the refusal.
    target.claims = FALSE;
    CMainFrame::TemporaryCommandTarget scope(&target);
    ReasonRecordingCmdUI ui;
    ui.m_nID = shade;
    ui.m_bEnabled = TRUE;
    // Starts as true, so an operation whose step did not run at all would fail the test too.
    bool ranDuring = true;
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<OperationRunning>([&] {
        EXPECT_TRUE(frame->OnCmdMsg(shade, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
        EXPECT_TRUE(frame->OnCmdMsg(shade, int(CN_COMMAND), nullptr, nullptr));
        // The high word 1 marks an accelerator's command. It goes through the window procedure, so
        // both ways into the frame are tried.
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(shade, 1), 0); // as an accelerator sends it
        // Looks for either trace of a command that got through: the stored shading or a note in
        // the target.
        ranDuring = handled() || !target.heard.empty();
    });
    ASSERT_TRUE(operations.Execute(operation));
    EXPECT_FALSE(ranDuring);
    EXPECT_FALSE(ui.m_bEnabled);
    EXPECT_EQ(ui.GetReason(), L"an operation is still running");
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    // Looks for a part of the sentence, because the status bar's text may have more around it than
    // the reason of the entry.
    EXPECT_NE(std::wstring(frame->GetStatusBar()->GetPaneText(0).GetString()).find(L"operation is still running"),
              std::wstring::npos);

    // Set back by hand, as the refusal left it FALSE and the update handler may leave an allowed
    // entry untouched.
    ui.m_bEnabled = TRUE;
    frame->OnCmdMsg(shade, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
    EXPECT_TRUE(ui.m_bEnabled);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(shade, 1), 0);
    EXPECT_TRUE(handled()) << "the operation's end lets the command through again";
}

// A tool window of the frame (its own buttons reach their handlers past the frame) greys while
// a step runs under a disabled main window, a progress window's Cancel excepted, and gets back
// exactly what it had: the button it had greyed itself stays greyed, the focus returns. A step
// that disables nothing greys nothing. The view refuses its own commands meanwhile.
TEST_F(MainFrameTest, WhileAStepRunsUnderTheDisabledWindowTheToolWindowsGreyAndComeBackAsTheyWere)
{
    ASSERT_TRUE(Make());
    frame->ShowWindow(SW_SHOW);
    OperationManager operations;
    // The main window is its owner, which is how the frame can find it among its tool windows.
    HWND tool = ::CreateWindowExW(0, L"Static", L"tool", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, hwnd, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(tool, nullptr);
    HWND apply = ::CreateWindowExW(0, L"Button", L"Apply", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 60, 20, tool,
                                   nullptr, nullptr, nullptr);
    // Disabled from the start. If the end of the step simply enabled everything, this button would
    // come back wrongly enabled.
    HWND greyed = ::CreateWindowExW(0, L"Button", L"Undo", WS_CHILD | WS_VISIBLE | WS_DISABLED, 70, 5, 60, 20,
                                    tool, nullptr, nullptr, nullptr);
    // Made without WS_VISIBLE and owned by the frame too, to show that hidden windows are passed
    // over.
    HWND hidden = ::CreateWindowExW(0, L"Static", L"hidden", WS_POPUP, 0, 0, 50, 50, hwnd, nullptr, nullptr, nullptr);
    CDlgProgress progress(false, false, true, frame, false);
    ASSERT_TRUE(progress.Create(L"step", frame, true));
    HWND cancel = GetDlgItem(progress.GetSafeHwnd(), int(CDlgProgress::kCancel));
    // The state is noted instead of assumed, since the check is that the step does not change it,
    // whichever it is.
    const bool cancelBefore = cancel && IsWindowEnabled(cancel);
    SetFocus(apply);
    ASSERT_EQ(GetFocus(), apply);
    CCorvanView view;
    ReasonRecordingCmdUI viewUi;
    viewUi.m_nID = 33338;
    viewUi.m_bEnabled = TRUE;

    // Starts as the wrong answer, so that a step that did not run cannot pass.
    bool quickGreyed = true;
    std::unique_ptr<CorvanCore::IOperation> quick =
        std::make_unique<OperationRunning>([&] { quickGreyed = !IsWindowEnabled(apply); });
    ASSERT_TRUE(operations.Execute(quick));
    EXPECT_FALSE(quickGreyed) << "a step the window stays enabled for greys nothing";

    // Apart from cancelDuring these start with the opposite of what is expected, so each check
    // needs the step to have run and set its value.
    bool applyDuring = true, toolDuring = true, hiddenDuring = false, cancelDuring = false, viewTaken = false;
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<OperationRunning>([&] {
        // Disabling the main window is what triggers the greying: the quick step above ran in the
        // same way without it and left the tool window alone.
        frame->EnableWindow(FALSE); // as the progress window does when it shows
        applyDuring = IsWindowEnabled(apply) != FALSE;
        toolDuring = IsWindowEnabled(tool) != FALSE;
        hiddenDuring = IsWindowEnabled(hidden) != FALSE;
        cancelDuring = cancel && IsWindowEnabled(cancel);
        viewTaken = view.OnCmdMsg(33338, int(CN_UPDATE_COMMAND_UI), &viewUi, nullptr) != FALSE;
        // Enabling the main window again does not bring the tool window back. The greying lasts
        // until the operation itself has ended.
        frame->EnableWindow(TRUE); // its end comes before the step's
        EXPECT_FALSE(IsWindowEnabled(apply)) << "the step still runs";
    });
    ASSERT_TRUE(operations.Execute(operation));
    EXPECT_FALSE(applyDuring);
    // The tool window is disabled as a whole and not just its buttons, so a button that its own
    // code enables during the step still gets no clicks.
    EXPECT_FALSE(toolDuring) << "a control the window enables meanwhile would still take a click";
    EXPECT_TRUE(hiddenDuring) << "a hidden window is left as it is";
    EXPECT_EQ(cancelDuring, cancelBefore) << "the progress window's Cancel stays as it was";
    EXPECT_TRUE(viewTaken);
    EXPECT_FALSE(viewUi.m_bEnabled);
    EXPECT_EQ(viewUi.GetReason(), L"an operation is still running");

    EXPECT_TRUE(IsWindowEnabled(apply));
    EXPECT_TRUE(IsWindowEnabled(tool));
    EXPECT_FALSE(IsWindowEnabled(greyed)) << "what the window had greyed itself stays greyed";
    // A disabled window cannot hold the focus, so the frame has to remember where it was and give
    // it back.
    EXPECT_EQ(GetFocus(), apply);
    // Enabled again by hand; after the end the view may still grey the entry by its own rule, so
    // the reason is checked and not the state.
    viewUi.m_bEnabled = TRUE;
    view.OnCmdMsg(33338, int(CN_UPDATE_COMMAND_UI), &viewUi, nullptr);
    EXPECT_TRUE(viewUi.GetReason().empty()) << "after the end the view's own rule answers";
    // The windows made here go before the fixture destroys the frame that owns them.
    progress.DestroyWindow();
    ::DestroyWindow(hidden);
    ::DestroyWindow(tool);
}

// Under the information page's blocker the managed entries of its few open commands stay
// enabled (they come with the registry's ids), every other entry is greyed.
TEST_F(MainFrameTest, TheInformationPagesBlockerKnowsManagedEntriesByTheirCommands)
{
    ASSERT_TRUE(Make());
    CCorvanView view;
    // The real blocker with its own list of open commands, not the single-id one used above.
    CommandBlocker page;
    view.AddCommandBlocker(&page);
    frame->SetActiveView(&view, FALSE);
    struct Case {
        const wchar_t* name;
        bool enabled;
    };
    // Three commands that must stay open on the page and two that must be closed. They are given
    // by name and sent by the registry's id, so the blocker's list matches only after the
    // translation to the local ids.
    for (const Case& c : {Case{L"File.Project.Load", true}, Case{L"File.Project.New", true},
                          Case{L"Options.Options", true}, Case{L"View.Shading.Shade", false}, Case{L"Edit.Undo", false}}) {
        SCOPED_TRACE(hvn::win::WideToUtf8(c.name));
        const uint32_t id = GlobalId(c.name);
        // Cast back to signed to see that the name was found; a mistyped name should fail here and
        // not in the checks below.
        ASSERT_GT(int32_t(id), 0);
        ReasonRecordingCmdUI ui;
        ui.m_nID = id;
        ui.m_bEnabled = TRUE;
        frame->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        EXPECT_EQ(ui.m_bEnabled != FALSE, c.enabled);
        // A command greyed by the page names why: a person who paged to it by the next-scene
        // key otherwise sees the whole menu greyed for no reason.
        EXPECT_EQ(ui.GetReason().empty(), c.enabled);
    }
    // The view and the blocker are locals, so the frame lets go of the view before either of them
    // ends.
    frame->SetActiveView(nullptr, FALSE);
    view.RemoveCommandBlocker(&page);
}

TEST_F(MainFrameTest, AnAcceleratorReachesItsHandler)
{
    ASSERT_TRUE(Make());
    RecordingPreferences preferences;
    MCommandInfoManager& registry = *Controller().GetRegistry();
    MCommandInfo* shade = registry.FindCommand(GlobalId(L"View.Shading.Shade"));
    ASSERT_NE(shade, nullptr);
    // Zero stands for no key; the ASSERT after the loop fails if none of the candidates could be
    // added.
    uint16_t key = 0;
    // AddAccelerator answers false for a key it does not accept. Several candidates are tried, so
    // the test does not depend on which keys the registrars have given out already.
    for (uint16_t candidate : {uint16_t(VK_F12), uint16_t(0x78), uint16_t(0x7A), uint16_t('J')})
        if (registry.AddAccelerator(*shade, candidate, false, false, false, false, true)) {
            key = candidate;
            break;
        }
    ASSERT_NE(key, 0);
    // A message made by hand and put straight into PreTranslateMessage, as the message loop would
    // do with the real key.
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    EXPECT_TRUE(frame->PreTranslateMessage(&msg));
    // The queue is emptied before the effect is read, so a command that was posted counts as well.
    hvn::win::PumpMessages();
    EXPECT_EQ(preferences.Take(L"View/Mode/shading_mode"), 1);
}

TEST_F(MainFrameTest, AGreyedCommandsPromptAndTipEndWithWhy)
{
    // The prompts come from the language library, so without it the texts would be empty and the
    // comparisons would tell nothing.
    EnglishResources english;
    ASSERT_NE(english.library, nullptr);
    ASSERT_TRUE(Make());
    // The print-queue menu, without a print-queue module.
    const UINT printQueue = 38843;
    const std::wstring why = L"No print-queue server can be reached from this computer.";
    CString prompt;
    frame->GetMessageString(printQueue, prompt);
    EXPECT_TRUE(std::wstring(prompt.GetString()).ends_with(why)) << prompt.GetString();
    const std::wstring tip = frame->GetTooltipText(printQueue);
    // A command with a name of its own gets the reason after a colon, one without a name shows the
    // reason alone; either form is right.
    EXPECT_TRUE(tip.ends_with(L": " + why) || tip == why) << tip;
    // A command not greyed with a sentence keeps its prompt as it is.
    const UINT savePart = 32865;
    CString plain;
    frame->GetMessageString(savePart, plain);
    CString loaded;
    loaded.LoadString(savePart);
    // A command's string holds the prompt, a line feed and then the tip, and the prompt ends
    // before the line feed. If there is none, Find gives -1, which as a length means the whole
    // string.
    EXPECT_EQ(std::wstring(plain.GetString()), std::wstring(loaded.GetString()).substr(0, loaded.Find(L'\n')));
}

TEST_F(MainFrameTest, TooltipsAndHelpTakeTheGuisTextsAndIds)
{
    EnglishResources english;
    ASSERT_NE(english.library, nullptr);
    ASSERT_TRUE(Make());
    RecordingPreferences preferences;
    MCommandInfoManager& registry = *Controller().GetRegistry();
    MCommandInfo* shade = registry.FindCommand(GlobalId(L"View.Shading.Shade"));
    ASSERT_NE(shade, nullptr);
    // Without a key: the tip after the prompt's line feed.
    EXPECT_EQ(frame->GetTooltipText(shade->globalId), L"Shade");
    const std::wstring tip = L"Shade";
    ASSERT_TRUE(registry.AddAccelerator(*shade, 'J', false, true, false, false, true));
    // With a key the tip is followed by the key's text in brackets. The text is taken from the
    // registry and not written out here, as the names of the keys are not this test's concern.
    EXPECT_EQ(frame->GetTooltipText(shade->globalId), tip + L" (" + MCommandInfoManager::GetKeyText(*shade, 0) + L")");
    // Not a command: its string as it is.
    EXPECT_EQ(frame->GetTooltipText(CMainFrame::kFirstPaneTip), L"Status");
    // The local id finds its command too.
    EXPECT_EQ(frame->GetTooltipText(UINT(shade->localId)), frame->GetTooltipText(shade->globalId));

    // Zero means that no menu entry is being tracked, so the help has to come from the arguments.
    frame->SetTrackedCommand(0);
    // A given command leads to its local id plus 0x10000, although it was passed by its global id:
    // the help topics know local ids.
    EXPECT_EQ(frame->CommandHelpContext(0, true, shade->globalId), DWORD_PTR(shade->localId) + 0x10000);
    // With no context, no command and nothing tracked, the answer is 0, meaning no topic.
    EXPECT_EQ(frame->CommandHelpContext(0, false, 0), 0u);
    frame->SetTrackedCommand(32910);
    // The tracked entry counts when the arguments name nothing: 32910 is 0x808E, which gives
    // 0x2808E.
    EXPECT_EQ(frame->CommandHelpContext(0, false, 0), DWORD_PTR(32910 + 0x20000));
    // A context that is given wins over both the command and the entry still being tracked.
    EXPECT_EQ(frame->CommandHelpContext(0x30123, true, shade->globalId), DWORD_PTR(0x30123));
}

TEST_F(MainFrameTest, AToolbarDropDownOpensTheUndoListUnderItsButton)
{
    ASSERT_TRUE(Make());
    // Away from the screen's corner, so a place in client coordinates cannot pass for one on the
    // screen.
    frame->MoveWindow(100, 50, 800, 600);
    CWnd list;
    ASSERT_TRUE(list.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 120, 200), frame, 0));
    // The cast fails if the last of the frame's registrars is of another type, and the ASSERT then
    // stops before the null pointer is used.
    auto* registrar = dynamic_cast<MGuiRegistrarCorvan*>(frame->GetFrameRegistrars().back());
    ASSERT_NE(registrar, nullptr);
    // The registrar now holds a pointer to a local window, which is taken back at the end of the
    // test.
    registrar->SetUndoRedoPopUps(&list, nullptr);

    CWnd toolbar;
    ASSERT_TRUE(toolbar.CreateEx(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, CRect(10, 20, 400, 60), frame, 59392));
    const int undo = int(GlobalId(L"Edit.Undo"));
    // A plain button stands in front, so the one with the arrow does not begin at the toolbar's
    // left edge and its position has to be really asked for.
    TBBUTTON buttons[2] = {};
    buttons[0].idCommand = 1;
    buttons[1].idCommand = undo;
    buttons[1].fsStyle = BTNS_DROPDOWN;
    // The toolbar control must know the size of a button record before it can take any buttons.
    toolbar.SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    toolbar.SendMessage(TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
    RECT button{};
    ASSERT_TRUE(toolbar.SendMessage(TB_GETRECT, WPARAM(undo), reinterpret_cast<LPARAM>(&button)));
    // The list opens with its top left corner at the button's bottom left, in screen coordinates.
    POINT corner{button.left, button.bottom};
    ::ClientToScreen(toolbar.m_hWnd, &corner);

    // The drop-down notification made by hand, as the toolbar would send it to its parent.
    NMTOOLBARW notification{};
    notification.hdr.hwndFrom = toolbar.m_hWnd;
    notification.hdr.idFrom = 59392;
    notification.hdr.code = UINT(TBN_DROPDOWN);
    notification.iItem = undo;
    frame->SendMessage(WM_NOTIFY, 59392, reinterpret_cast<LPARAM>(&notification));
    EXPECT_TRUE(list.IsWindowVisible());
    CRect at;
    list.GetWindowRect(&at);
    EXPECT_EQ(at.TopLeft(), CPoint(corner.x, corner.y));
    // The registrar works with local ids, so the frame may exchange the id on the way, but the
    // sender's structure must hold its own id again afterwards.
    EXPECT_EQ(notification.iItem, undo) << "the notification goes on under the global id";
    registrar->SetUndoRedoPopUps(nullptr, nullptr);
}

// A controller that records the menu, colour and owner-draw messages the frame hands it.
class MenuController : public MGuiController {
public:
    void RefreshSkin() override { heard.push_back("colours"); }
    void OnInitMenuPopup(CMenu*, UINT index, BOOL) override { heard.push_back("popup " + std::to_string(index)); }
    LRESULT OnMenuChar(UINT character, UINT, CMenu*) override
    {
        heard.push_back("char " + std::to_string(character));
        // Easy to recognise in the frame's answer: the test checks that the frame returns the
        // controller's result to Windows and does not replace it.
        return MAKELRESULT(2, MNC_EXECUTE);
    }
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT*) override
    {
        heard.push_back("measure " + std::to_string(id));
        return true;
    }
    bool OnDrawItem(int id, DRAWITEMSTRUCT*) override
    {
        heard.push_back("draw " + std::to_string(id));
        return true;
    }
    std::vector<std::string> heard;
};

TEST_F(MainFrameTest, MenuColourAndOwnerDrawMessagesReachTheGuiController)
{
    // Installed before Make, so the frame is built on this controller from the start.
    auto* controller = new MenuController;
    // ReplaceController hands back the controller that was installed, and this pointer keeps it
    // until it is put back below.
    std::unique_ptr<MGuiController> previous(MGuiManagement::ReplaceController(controller));
    ASSERT_TRUE(Make());
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    MEASUREITEMSTRUCT measure{};
    // The type marks a menu's item; owner-drawn controls send the same message with other types.
    measure.CtlType = ODT_MENU;
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    frame->SendMessage(WM_SYSCOLORCHANGE);
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), 3);
    EXPECT_EQ(frame->SendMessage(WM_MENUCHAR, MAKEWPARAM('x', MF_POPUP), reinterpret_cast<LPARAM>(popup.m_hMenu)),
              MAKELRESULT(2, MNC_EXECUTE));
    frame->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
    frame->SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
    // The character comes as its code, 120 for 'x', and the popup with its place in the menu, 3.
    EXPECT_EQ(controller->heard,
              (std::vector<std::string>{"colours", "popup 3", "char 120", "measure 0", "draw 0"}));
    // The frame works with the installed controller and so has to go before that controller is
    // deleted.
    frame->DestroyWindow();
    // release gives up the old controller so that it can be installed again; what comes back is
    // the recording one, deleted here.
    delete MGuiManagement::ReplaceController(previous.release());
}

TEST_F(MainFrameTest, HelpFromAMenuOpensTheManualDialogsTakeTheirContextHelp)
{
    // Counts how often the manual was asked for. It is local to the test, so the frame must be
    // gone and the fixture's host back in place before the test ends.
    struct ManualHost : Host {
        void OpenManual() override { ++opened; }
        int opened = 0;
    } manual;
    MainFrameHooks::InstallFrameHost(&manual);
    ASSERT_TRUE(Make());
    HELPINFO info{};
    info.cbSize = sizeof info;
    // The first request concerns a window, the second a menu entry. Just the second may open the
    // manual, yet both are answered as handled.
    info.iContextType = HELPINFO_WINDOW;
    EXPECT_TRUE(frame->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(manual.opened, 0) << "a window's help is its own";
    info.iContextType = HELPINFO_MENUITEM;
    EXPECT_TRUE(frame->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(manual.opened, 1);

    // Dialogs: German and Japanese runs open the help file at its start, others the topic.
    CToolSheetManager& sheets = *frame->GetToolSheetManager();
    // The path is given straight to the manager and comes back in each request; no file is read
    // here.
    sheets.SetHelpFile(L"/opt/corvan/help/Corvan.chm");
    info.iCtrlId = 1234;
    info.dwContextId = 0x50321;
    struct Case {
        int32_t language;
        UINT command;
        DWORD_PTR data;
    };
    // Languages 3 and 6 get the start page with data 0, and the control's context is ignored.
    // Language 0 passes the context 0x50321 on as it came.
    const Case cases[] = {{3, HH_DISPLAY_TOPIC, 0}, {6, HH_DISPLAY_TOPIC, 0}, {0, HH_HELP_CONTEXT, 0x50321}};
    for (const Case& c : cases) {
        manual.facts.languageCode = c.language;
        // The viewer is one for the process and collects requests, so it is emptied before each
        // case to make the count of 1 meaningful.
        hvn::win::HelpViewer::Instance().Reset();
        EXPECT_TRUE(sheets.ShowContextHelp(&info)) << c.language;
        const std::vector<hvn::win::HelpRequest> asked = hvn::win::HelpViewer::Instance().Requests();
        ASSERT_EQ(asked.size(), 1u) << c.language;
        EXPECT_EQ(asked[0].file, L"/opt/corvan/help/Corvan.chm");
        EXPECT_EQ(asked[0].command, c.command);
        EXPECT_EQ(asked[0].data, c.data);
    }
    // The frame still holds to the local host until it is destroyed; after that the fixture's host
    // takes its place again.
    frame->DestroyWindow();
    MainFrameHooks::InstallFrameHost(&host);
}

TEST_F(MainFrameTest, ADockStateShowsNoBoxWhoseTabsWereAllHiddenSinceAndKeepsTheOthersAsItSays)
{
    ASSERT_TRUE(Make());
    CToolSheetManager& sheets = *frame->GetToolSheetManager();
    struct Case {
        const wchar_t* title;
        bool shownInState, tabLeft, shownAfter;
    };
    // The rows vary what the state says and whether the tab is still there. A box is shown
    // afterwards only if both are true: Emptied fails on its tab, Closed on the state.
    const Case cases[] = {
        {L"Emptied", true, false, false},
        {L"Kept", true, true, true},
        {L"Closed", false, true, false},
    };
    std::vector<std::pair<CDockToolBox*, CDockToolPage*>> boxes;
    for (const Case& c : cases) {
        CDockToolBox* box = sheets.CreateToolBox(c.title, 0);
        ASSERT_NE(box, nullptr);
        // The manager owns the page from here.
        auto* page = new CDockToolPage(c.title);
        box->AddPage(page);
        // Sets what the dock state will remember about this box, while it still has its tab.
        frame->ShowControlBar(box, c.shownInState, FALSE);
        boxes.emplace_back(box, page);
    }
    MGuiProfileDockState state;
    // Taken while all three boxes have their tabs. The tabs hidden after this are thus unknown to
    // the state, which still calls Emptied shown.
    frame->GetDockState(state);
    for (size_t i = 0; i < boxes.size(); ++i)
        if (!cases[i].tabLeft)
            sheets.HideToolPage(boxes[i].second);
    // Returns true although one box is not shown as the state says: leaving out an empty box is no
    // failure.
    EXPECT_TRUE(frame->ApplyDockState(&state));
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i].first->IsVisible() != FALSE, cases[i].shownAfter) << cases[i].title;
}

TEST_F(MainFrameTest, TheLogWindowIsMadeHiddenWithTheFrameAndItsCommandTogglesIt)
{
    // Makes the window visible on purpose, so that the first round finds it hidden only if the
    // frame hid it.
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::LogWindow, [](CMainFrame& owner) {
        auto log = std::make_unique<CWnd>();
        EXPECT_TRUE(log->CreateEx(0, L"STATIC", L"Log", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), &owner, 0));
        return log;
    });
    // The result is kept first and checked later: an ASSERT here would leave the test at once and
    // the factory would stay registered.
    const bool made = Make();
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::LogWindow, nullptr);
    ASSERT_TRUE(made);
    CWnd* log = frame->GetToolWindow(FrameToolWindow::LogWindow);
    ASSERT_NE(log, nullptr);
    // Each round checks the window and the tick and then sends the command, which sets up the next
    // round: hidden, shown, hidden.
    for (const bool shown : {false, true, false}) {
        EXPECT_EQ(log->IsWindowVisible() != FALSE, shown);
        CCmdUI ui;
        ui.m_nID = 873;
        // Neither of the two expected values, so a tick of 0 shows that the handler really set it.
        ui.m_nCheck = 7;
        EXPECT_TRUE(frame->OnCmdMsg(873, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
        EXPECT_EQ(ui.m_nCheck, shown ? 1 : 0);
        frame->OnCmdMsg(873, int(CN_COMMAND), nullptr, nullptr);
    }
}

// Hears the frame's announcement and what the boxes looked like at that moment.
class UiUpdatedListener : public MListener {
public:
    // Registers with the notifier on construction. The box is kept by reference and has to live as
    // long as messages may arrive.
    explicit UiUpdatedListener(MNotifier& notifier, const CDockToolBox& box) : m_box(box)
    {
        notifier.AddListener(this);
        SetEnabled(true);
    }
    void OnNotify(INotification* n) override
    {
        // Reads the box at the moment of the message and not later, which is what shows that the
        // rebuild was done before the listeners were told. Other notifications are passed over.
        if (dynamic_cast<Zirov3I::UIUpdated*>(n))
            dragAllowedWhenHeard.push_back(m_box.GetTabControl().IsDraggingAllowed());
    }
    std::vector<bool> dragAllowedWhenHeard;

private:
    const CDockToolBox& m_box;
};

TEST_F(MainFrameTest, ARebuildGivesTheBoxesTheFramesTearOffAnswerThenTellsTheDatabasesListeners)
{
    // Made before the frame; it owns the database through which the frame announces that the
    // rebuild is done.
    CorvanCore::Application application;
    ASSERT_TRUE(Make());
    CToolSheetManager& sheets = *frame->GetToolSheetManager();
    CDockToolBox* box = sheets.CreateToolBox(L"Box", 0);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->GetTabControl().IsDraggingAllowed()) << "the main frame allows no tear-off";
    // Both the general setting and the box's own are turned the wrong way, so the rebuild must
    // correct each of them.
    CDialogBarEx::SetAllowDragging(true);
    box->GetTabControl().AllowDragging(true);
    UiUpdatedListener listener(*application.GetDatabase(), *box);
    frame->Rebuild();
    EXPECT_FALSE(CDialogBarEx::GetAllowDragging());
    EXPECT_FALSE(box->GetTabControl().IsDraggingAllowed());
    // One entry means one announcement, and its value false means that the box had been corrected
    // by then.
    EXPECT_EQ(listener.dragAllowedWhenHeard, std::vector<bool>{false}) << "once, after the rebuild";
}

// ---- closing -------------------------------------------------------------------------------------------

TEST_F(MainFrameTest, HeldByAutomationTheWindowOnlyHides)
{
    ASSERT_TRUE(Make());
    frame->ShowWindow(SW_SHOW);
    // Stands for an automation client that holds the program. While the lock counts, closing must
    // leave the window alive for that client.
    AfxOleLockApp();
    frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(frame->IsWindowVisible());
    AfxOleUnlockApp();
    // The same message on the hidden window ends it once the lock is gone.
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MainFrameTest, TheModuleAsksBeforeClosingAndThePlacementIsStoredEvenWhenRefused)
{
    // One close: the module with its facts, the button pressed for each message box by its id,
    // whether the window goes, and the calls that the close must make in order.
    struct Case {
        const char* what;
        int32_t module;
        int64_t changed, handOver, toolingState;
        std::map<UINT, int> answers;
        bool closes;
        std::vector<Call> calls;
    };
    // Cancel ends the list right after the box, so nothing is cleared on a refused close. No on a
    // changed quotation does the same clean-up as an unchanged one. For the tooling hand-over,
    // state 2 exports the parting planes before closing, while state 3 closes without the export.
    const Case cases[] = {
        {"main module", 0, 0, 0, 0, {}, true, {Ran(Action::EndMeasurementMouseMode)}},
        {"quotation changed, Cancel", 6, 1, 0, 0, {{129, IDCANCEL}}, false, {Box(129, MB_YESNOCANCEL)}},
        {"quotation changed, No",
         6,
         1,
         0,
         0,
         {{129, IDNO}},
         true,
         {Box(129, MB_YESNOCANCEL), Ran(Action::QuotationClearChanged), Ran(Action::RemoveAlignmentData),
          Ran(Action::UpdateAllViews), Ran(Action::ZoomToFit), Ran(Action::EndMeasurementMouseMode)}},
        {"quotation unchanged",
         6,
         0,
         0,
         0,
         {},
         true,
         {Ran(Action::QuotationClearChanged), Ran(Action::RemoveAlignmentData), Ran(Action::UpdateAllViews),
          Ran(Action::ZoomToFit), Ran(Action::EndMeasurementMouseMode)}},
        {"tooling hand-over, OK",
         2,
         0,
         1,
         2,
         {{36766, IDOK}},
         true,
         {Box(36766, MB_OKCANCEL), Ran(Action::ExportPartingPlanes), Ran(Action::EndMeasurementMouseMode)}},
        {"tooling hand-over at state 3, OK",
         2,
         0,
         1,
         3,
         {{36766, IDOK}},
         true,
         {Box(36766, MB_OKCANCEL), Ran(Action::EndMeasurementMouseMode)}},
        {"tooling hand-over, Cancel", 2, 0, 1, 2, {{36766, IDCANCEL}}, false, {Box(36766, MB_OKCANCEL)}},
        {"tooling, No", 2, 0, 0, 0, {{3349, IDNO}}, false, {Box(3349, MB_YESNO)}},
        {"tooling, Yes", 2, 0, 0, 0, {{3349, IDYES}}, true, {Box(3349, MB_YESNO), Ran(Action::EndMeasurementMouseMode)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Make());
        frame->ShowWindow(SW_SHOW);
        frame->ShowWindow(SW_RESTORE);
        // Minimised before closing, so the stored state shows whether it was turned into one fit
        // for the next start.
        frame->ShowWindow(SW_MINIMIZE);
        host.module = c.module;
        services.facts[Fact::QuotationChanged] = c.changed;
        services.facts[Fact::ToolingHandOver] = c.handOver;
        services.facts[Fact::FrameToolingState] = c.toolingState;
        services.answers = c.answers;
        // Making and showing the frame may call the services too; the list must start at the
        // close.
        services.calls.clear();
        // Clears what an earlier case stored, so the value read below can come only from this
        // close.
        app.WriteProfileBinary(L"Settings", L"WindowPlacement", nullptr, 0);

        frame->SendMessage(WM_CLOSE);
        EXPECT_EQ(IsWindow(hwnd) == FALSE, c.closes);
        // Only the main window's own end quits: leaving the quotation on the way out posts no
        // quit that a later refusal of the close could not take back.
        MSG quit{};
        // PM_REMOVE also takes a quit that should not be there out of the queue, so one failing
        // case does not disturb the next.
        EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        EXPECT_EQ(host.module, c.module) << "never switched back";
        // The support pages' states are handed on first, also when closing is refused.
        std::vector<Call> expected;
        // The page kinds are given one by one, as the row has gaps: 10 and 11 are missing.
        for (int kind : {2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14})
            expected.push_back(Ran(Action::SupportPageState, kind));
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(services.calls, expected);
        BYTE* data = nullptr;
        UINT size = 0;
        ASSERT_TRUE(app.GetProfileBinary(L"Settings", L"WindowPlacement", &data, &size));
        // The size of a WINDOWPLACEMENT: three numbers of 4 bytes, two points of 8 and a rectangle
        // of 16 give 12 + 16 + 16 = 44.
        ASSERT_EQ(size, 44u);
        // showCmd comes after length and flags of 4 bytes each, so its lowest byte is at offset 8.
        EXPECT_EQ(data[8], BYTE(SW_SHOW)) << "closed minimised, it opens shown";
        // GetProfileBinary allocates the block and leaves it to the caller.
        delete[] data;
        if (!c.closes)
            frame->DestroyWindow();
    }
}

TEST_F(MainFrameTest, ClosingEndsTheCurrentScopeOnceAndRefreshesTheCommands)
{
    struct ScopedHost : Host {
        // Tells whether there was a scope to end and takes one away: with 2 it answers true and
        // leaves 1, with 0 it answers false and stays at 0.
        bool EndCurrentScope() override { return scopes > 0 && scopes-- > 0; }
        int scopes = 2;
    } scoped;
    MainFrameHooks::InstallFrameHost(&scoped);
    ASSERT_TRUE(Make());
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd));
    // The close asks once and does not go on until the answer is false, so the outer scope is
    // still there.
    EXPECT_EQ(scoped.scopes, 1) << "one element a close";
    MainFrameHooks::InstallFrameHost(&host);
}

// ---- what other subsystems ask of the frame ---------------------------------------------------------

std::vector<int>& DestroyedSlots()
{
    // A static inside a function, so the slot windows can write to it from their destructors
    // without being given a list.
    static std::vector<int> slots;
    return slots;
}

// Tells by its slot number when its object is deleted. Closing the window alone leaves no trace in
// the list.
class SlotWindow : public CWnd {
public:
    explicit SlotWindow(int slot) : m_slot(slot) {}
    ~SlotWindow() override { DestroyedSlots().push_back(m_slot); }

private:
    int m_slot;
};


std::vector<std::string>& Heard()
{
    // Shared by all relaying windows and pages, so the order in which different ones are told can
    // be checked.
    static std::vector<std::string> heard;
    return heard;
}

// A window or page that takes every relay, telling which it heard under its name.
template <class Base>
class Relayed : public Base, public IUnitsListener, public ISectionPlaneListener, public ISupportSurfaceListPage {
public:
    // Takes the name for itself and hands the remaining arguments on to the base, so one template
    // serves a window without arguments and a page that needs its sheet name.
    template <class... Args>
    explicit Relayed(std::string name, Args&&... args) : Base(std::forward<Args>(args)...), m_name(std::move(name))
    {
    }
    void OnUnitsChanged() override { Heard().push_back(m_name + " units"); }
    void OnSectionPlaneChanged(double a, double b, double c) override
    {
        // The three numbers are noted as their sum: 1, 2 and 3 give "plane 6".
        Heard().push_back(m_name + " plane " + std::to_string(int(a + b + c)));
    }
    void OnSectionUpdateRequest() override { Heard().push_back(m_name + " update"); }
    void ReReadCurrentSupport() override { Heard().push_back(m_name + " reread"); }
    void SetCurrentItem(int32_t item) override { Heard().push_back(m_name + " item " + std::to_string(item)); }

private:
    std::string m_name;
};
using RelayedWindow = Relayed<CWnd>;
using RelayedPage = Relayed<CDockToolPage>;

TEST_F(MainFrameTest, ThePreferencesDestroyTheToolWindowsTheyAffectOwnOnesDeletedOthersOnlyClosed)
{
    ASSERT_TRUE(Make());
    // Three of these are touched by the preferences; Mirror and UndoList are there to show that
    // the others are left alone.
    const FrameToolWindow made[] = {FrameToolWindow::LabelTags, FrameToolWindow::Mirror, FrameToolWindow::Cut,
                                    FrameToolWindow::UndoList, FrameToolWindow::Alignment};
    for (FrameToolWindow slot : made) {
        auto window = std::make_unique<SlotWindow>(int(slot));
        ASSERT_TRUE(window->CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 10, 10), frame, 0));
        // The frame owns the window from here, so its deletion is the frame's decision.
        frame->SetToolWindow(slot, std::move(window));
    }
    DestroyedSlots().clear();
    services.calls.clear();
    frame->DestroyToolWindows();
    // The order is the frame's own, Alignment, Cut, LabelTags, and not the order in which the
    // windows were set, which was LabelTags, Cut, Alignment.
    EXPECT_EQ(DestroyedSlots(), (std::vector<int>{int(FrameToolWindow::Alignment), int(FrameToolWindow::Cut),
                                                  int(FrameToolWindow::LabelTags)}));
    EXPECT_NE(frame->GetToolWindow(FrameToolWindow::Mirror), nullptr) << "the preferences do not touch it";
    EXPECT_NE(frame->GetToolWindow(FrameToolWindow::UndoList), nullptr);
    // These windows belong to the process and not to a slot of the frame, so the frame asks the
    // services to destroy them. They are asked for whether or not they exist.
    const std::vector<Call> processWide{{"destroy", int64_t(Window::RefineSmooth)},
                                        {"destroy", int64_t(Window::LabelDialog)},
                                        {"destroy", int64_t(Window::PaintPart)},
                                        {"destroy", int64_t(Window::TetraShell)}};
    EXPECT_EQ(services.calls, processWide);
    // The preferences' reset of everything asks the frame while it lives.
    services.calls.clear();
    // Checked before the call, since calling an empty function object would throw.
    ASSERT_TRUE(PreferencesHooks().closeToolDialogs);
    PreferencesHooks().closeToolDialogs();
    EXPECT_EQ(services.calls, processWide);
    // A frame made later holds the hook: the first one going leaves it.
    TestFrame* first = frame;
    // The second frame puts its own function in the hook. The first one must notice that the hook
    // is no longer its own when it goes.
    ASSERT_TRUE(Make());
    first->DestroyWindow();
    EXPECT_TRUE(PreferencesHooks().closeToolDialogs);
    // The frame that holds the hook clears it, so nothing calls into a deleted frame.
    frame->DestroyWindow();
    EXPECT_FALSE(PreferencesHooks().closeToolDialogs);
}

TEST_F(MainFrameTest, UnitsSectionsAndTheSupportListReachOnlyTheWindowsAndPagesThatShowThem)
{
    using Kind = CToolSheetManager::Kind;
    // Section and multi-section hear planes, units reach each page that has a window, and Grid is
    // there as a page that gets none.
    const Kind kinds[] = {Kind::Section, Kind::MultiSection, Kind::SupportSurfaceList, Kind::Grid};
    for (Kind kind : kinds)
        CToolSheetManager::RegisterPageFactory(kind, [kind] {
            return new RelayedPage(kind == Kind::Section ? "section" : kind == Kind::MultiSection ? "multi"
                                                       : kind == Kind::Grid                      ? "grid"
                                                                                                 : "list",
                                   CToolSheetManager::GetSheetName(kind));
        });
    // The factories stand ready before the frame exists, as the pages are made through its sheet
    // manager.
    ASSERT_TRUE(Make());
    CToolSheetManager& sheets = *frame->GetToolSheetManager();
    CDockToolPage* section = sheets.CreateToolPageByName(CToolSheetManager::GetSheetName(Kind::Section), false);
    CDockToolPage* multi = sheets.CreateToolPageByName(CToolSheetManager::GetSheetName(Kind::MultiSection), false);
    CDockToolPage* list = sheets.CreateToolPageByName(CToolSheetManager::GetSheetName(Kind::SupportSurfaceList), false);
    sheets.CreateToolPageByName(CToolSheetManager::GetSheetName(Kind::Grid), false); // never in a box: no window
    CDockToolBox* box = sheets.CreateToolBox(L"Sections", 0);
    for (CDockToolPage* page : {section, multi, list})
        box->AddPage(page);
    // One page of the box is in front at a time, and the section relays depend on which one it is.
    box->Activate(section);
    frame->ShowControlBar(box, TRUE, FALSE);
    for (FrameToolWindow slot : {FrameToolWindow::BottomPlane, FrameToolWindow::Alignment}) {
        auto window = std::make_unique<RelayedWindow>(slot == FrameToolWindow::BottomPlane ? "plane" : "alignment");
        ASSERT_TRUE(window->CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 10, 10), frame, 0));
        frame->SetToolWindow(slot, std::move(window));
    }

    Heard().clear();
    services.calls.clear();
    frame->OnUnitsChanged();
    // Units go to the tool window first and then to the pages, also to those behind the active
    // tab, because they would show old lengths when brought to the front.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"plane units", "section units", "multi units", "list units"}))
        << "the alignment window shows no lengths; a page without a window waits";
    EXPECT_EQ(services.calls, std::vector<Call>{Ran(Action::UnitsChanged)});

    Heard().clear();
    // Section is in front here, so it alone hears the plane and the update.
    frame->RelaySectionPlane(1, 2, 3);
    frame->RelaySectionUpdate();
    // With the other tab in front the next update reaches multi instead.
    box->Activate(multi);
    frame->RelaySectionUpdate();
    // In a hidden box no page counts as shown, so the plane sent after this is heard by none.
    frame->ShowControlBar(box, FALSE, FALSE);
    frame->RelaySectionPlane(1, 2, 3);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"section plane 6", "section update", "multi update"}));

    // surfaces is the number the services report for the first part, heard is what the list page
    // is told, and editor is the call that must follow for the support editor.
    struct Case {
        int32_t module;
        int64_t surfaces;
        std::vector<std::string> heard;
        Action editor;
    };
    // The item is the number plus one: 4 selects item 5, and -1 selects item 0 and clears the
    // current support. Outside module 1 the list is read again but no item is set.
    const Case cases[] = {{1, 4, {"list reread", "list item 5"}, Action::SupportTakeFirstPart},
                          {0, 4, {"list reread"}, Action::SupportTakeFirstPart},
                          {1, -1, {"list reread", "list item 0"}, Action::SupportClearCurrent}};
    for (const Case& c : cases) {
        host.module = c.module;
        services.facts[Fact::FirstPartSupportSurfaces] = c.surfaces;
        Heard().clear();
        services.calls.clear();
        frame->RefreshSupportSurfaceList();
        EXPECT_EQ(Heard(), c.heard) << c.module << " " << c.surfaces;
        EXPECT_EQ(services.calls, std::vector<Call>{Ran(c.editor)});
    }
    // The factories are process-wide and must not be met by later tests.
    for (Kind kind : kinds)
        CToolSheetManager::RegisterPageFactory(kind, nullptr);
}

TEST_F(MainFrameTest, TheBottomPlaneSettingsGoToTheFrontEndsCopyOnlyWhileItKeepsOne)
{
    // Host and store in one object. While runs is false it offers no store, and the frame must
    // then answer false and leave the settings to the tool.
    struct FrontEnd : Host, IBottomPlaneStore {
        IBottomPlaneStore* GetFrontEndBottomPlaneStore() override { return runs ? this : nullptr; }
        void ReadBottomPlane(BottomPlaneParameters& p) const override { p = kept; }
        void StoreBottomPlane(const BottomPlaneParameters& p) override { kept = p; }
        BottomPlaneParameters kept;
        bool runs = false;
    } frontEnd;
    MainFrameHooks::InstallFrameHost(&frontEnd);
    ASSERT_TRUE(Make());
    // Starts from the plain window, as a tool does that knows the main window without its type,
    // and has to find the interface by the cast.
    auto* settings = dynamic_cast<IBottomPlaneSettingsHost*>(static_cast<CWnd*>(frame));
    ASSERT_NE(settings, nullptr) << "the tool finds the main window's load and store";
    BottomPlaneParameters p;
    p.unitName = L"mm";
    p.surfaceTolerance = 2.5;
    EXPECT_FALSE(settings->StoreBottomPlane(p)) << "the tool's preference chapters keep them";
    EXPECT_FALSE(settings->ReadBottomPlane(p));
    // Still the value that the parameters are made with: the refused store did not write 2.5 here.
    EXPECT_EQ(frontEnd.kept.surfaceTolerance, 10.0);
    frontEnd.runs = true;
    ASSERT_TRUE(settings->StoreBottomPlane(p));
    // A fresh object, so the values checked below come from the store and not from what was put
    // in.
    BottomPlaneParameters read;
    ASSERT_TRUE(settings->ReadBottomPlane(read));
    EXPECT_EQ(read.unitName, L"mm");
    EXPECT_EQ(read.surfaceTolerance, 2.5);
    // The host is a local object, so the frame goes first and the fixture's host is then put back.
    frame->DestroyWindow();
    MainFrameHooks::InstallFrameHost(&host);
}

TEST_F(MainFrameTest, APickingDialogTakesTheFramesInputAndGivesItBack)
{
    ASSERT_TRUE(Make());
    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    bar.AppendMenu(MF_STRING, 1, L"File");
    bar.AppendMenu(MF_STRING, 2, L"Edit");
    // Detach keeps the menu alive beyond the CMenu object; once it is set, the window owns it.
    const HMENU menu = bar.Detach();
    ::SetMenu(hwnd, menu);
    // Asks by position, so both entries can be checked without regard to their ids.
    auto greyed = [&](UINT item) { return (::GetMenuState(menu, item, MF_BYPOSITION) & MF_GRAYED) != 0; };

    // true takes the input away and false gives it back. The frame itself stays enabled, because
    // the user still picks in its view, while the menu entries and the status bar are closed.
    frame->EnableFrameInput(true);
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_FALSE(frame->GetStatusBar()->IsWindowEnabled());
    EXPECT_TRUE(greyed(0) && greyed(1));
    frame->EnableFrameInput(false);
    EXPECT_TRUE(frame->GetStatusBar()->IsWindowEnabled());
    EXPECT_FALSE(greyed(0) || greyed(1));
}

// A 2D edit window: a view of a data set of its own.
class EditView : public CWnd, public CorvanCore::DataSetView {
public:
    // No data set, so the frame must be able to redraw the view without asking for one.
    CorvanCore::DataSet* GetDataSet() override { return nullptr; }
    void RequestRedraw() override { ++full; }
    void RequestOverlayRedraw() override { ++overlays; }
    // Full and overlay redraws are counted apart to show that each command asks for its own kind.
    int full = 0, overlays = 0;
};

TEST_F(MainFrameTest, TheDocumentsCommandsOpenTheFramesToolWindowsAndRedrawItsViewsWhileItLives)
{
    int made = 0;
    // Notes the settings it gets, which shows that the frame passes them on to a window that has
    // the interface.
    struct Mirror : CWnd, IToolWindowSettingsTarget {
        void ApplySettings(const DocumentHooks::ToolWindowSettings& s) override { locked = s.mirrorOptionLocked; }
        bool locked = false;
    };
    // Captures a local counter by reference, so it must be taken out before the test ends.
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::Mirror, [&made](CMainFrame& owner) {
        ++made;
        auto window = std::make_unique<Mirror>();
        window->CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), &owner, 0);
        return window;
    });
    ASSERT_TRUE(Make());
    // The document reaches the frame through this interface alone. The reference is to the live
    // frame's host and is not used after the frame has gone; the last check asks for the host
    // anew.
    DocumentHooks::ICommandHost& commands = DocumentHooks::GetCommandHost();
    EXPECT_EQ(commands.GetToolSheetWindow(), hwnd);

    EXPECT_FALSE(commands.IsToolWindowVisible(DocumentHooks::ToolWindow::Mirror));
    DocumentHooks::ToolWindowSettings settings;
    settings.mirrorOptionLocked = true;
    // Called twice to show that the second call finds the window in its slot and does not make
    // another.
    commands.ShowToolWindow(DocumentHooks::ToolWindow::Mirror, settings);
    commands.ShowToolWindow(DocumentHooks::ToolWindow::Mirror, settings);
    EXPECT_EQ(made, 1) << "made on first use only";
    auto* mirror = dynamic_cast<Mirror*>(frame->GetToolWindow(FrameToolWindow::Mirror));
    ASSERT_NE(mirror, nullptr);
    EXPECT_TRUE(mirror->locked);
    EXPECT_TRUE(commands.IsToolWindowVisible(DocumentHooks::ToolWindow::Mirror));
    EXPECT_FALSE(commands.IsToolWindowVisible(DocumentHooks::ToolWindow::Offset)) << "no factory, no window";
    // Without a factory the request has no effect and the slot stays empty.
    commands.ShowToolWindow(DocumentHooks::ToolWindow::Offset, settings);
    EXPECT_EQ(frame->GetToolWindow(FrameToolWindow::Offset), nullptr);

    services.calls.clear();
    // This window is run by the services and has no slot in the frame: both the show and the
    // question of its visibility go there.
    commands.ShowToolWindow(DocumentHooks::ToolWindow::TetraShell, settings);
    EXPECT_TRUE(commands.IsToolWindowVisible(DocumentHooks::ToolWindow::TetraShell));
    EXPECT_FALSE(commands.UndoAlignmentStep()) << "no alignment data";
    // The frame asks for this fact before each undo. While it was unset the call answered false,
    // and the action does not appear in the list below.
    services.facts[Fact::AlignmentData] = 1;
    EXPECT_TRUE(commands.UndoAlignmentStep());
    // The arguments arrive as numbers, true as 1, followed by the 2.
    commands.AfterUndoRedo(true, 2);
    EXPECT_EQ(services.calls, (std::vector<Call>{Shown(Window::TetraShell, true), Ran(Action::UndoAlignmentStep),
                                                 Ran(Action::AfterUndoRedo, 1, 2)}));

    auto edit = std::make_unique<EditView>();
    // Kept before the ownership moves to the frame, so the counters can be read afterwards.
    EditView* view = edit.get();
    frame->SetToolWindow(FrameToolWindow::SupportEdit2D, std::move(edit));
    commands.RedrawAllViews();
    EXPECT_EQ(view->full, 0) << "the 2D edit windows redraw in the support module only";
    // The module is asked at each redraw, so the change counts at once and nothing has to be told
    // to the frame.
    host.module = 1;
    commands.RedrawAllViews();
    commands.RefreshAllViewOverlays();
    // Still 1 after the overlay refresh, which therefore does not redraw the whole view.
    EXPECT_EQ(view->full, 1);
    EXPECT_EQ(view->overlays, 1);

    frame->DestroyWindow();
    EXPECT_EQ(DocumentHooks::GetCommandHost().GetToolSheetWindow(), nullptr) << "the default again";
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::Mirror, nullptr);
}

// ---- what the frame leaves --------------------------------------------------------------------------

TEST_F(MainFrameTest, TheInstalledVersionIs17Point5Only)
{
    ASSERT_TRUE(Make());
    EXPECT_FALSE(frame->IsNewCorvanInstalled()) << "no value";
    struct Case {
        const wchar_t* text;
        bool installed;
    };
    // The text has to match as it stands: "17.50" is the same number as 17.5 and is refused all
    // the same. The others lack a part or differ in one of the two.
    const Case cases[] = {{L"17.5", true},  {L"17.50", false}, {L"17", false},
                          {L".5", false},   {L"18.5", false},  {L"17.x", false}};
    for (const Case& c : cases) {
        SetVersionText(c.text);
        EXPECT_EQ(frame->IsNewCorvanInstalled(), c.installed) << c.text;
    }
}

TEST_F(MainFrameTest, GoingTheFrameDestroysItsToolWindowsInOrderAndForgetsTheNewVersion)
{
    ASSERT_TRUE(Make());
    // Put there so that its removal at the frame's end can be seen.
    SetVersionText(L"17.5");
    // Set in another order than the one in which they must go, so the order checked below is the
    // frame's own.
    const FrameToolWindow slots[] = {FrameToolWindow::Mirror, FrameToolWindow::UndoList, FrameToolWindow::Cut,
                                     FrameToolWindow::Alignment};
    for (FrameToolWindow slot : slots) {
        auto window = std::make_unique<SlotWindow>(int(slot));
        ASSERT_TRUE(window->CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 10, 10), frame, 0));
        frame->SetToolWindow(slot, std::move(window));
    }
    DestroyedSlots().clear();
    frame->DestroyWindow();
    // All four go here, also UndoList and Mirror, which DestroyToolWindows leaves alone.
    EXPECT_EQ(DestroyedSlots(), (std::vector<int>{int(FrameToolWindow::Alignment), int(FrameToolWindow::Cut),
                                                  int(FrameToolWindow::UndoList), int(FrameToolWindow::Mirror)}));
    std::wstring text;
    HKEY key = nullptr;
    // The key itself must still open; the frame takes away the single value and not the program's
    // settings.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_NE(RegQueryValueExW(key, L"NewCorvanInstalled", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(MainFrameTest, TheCustomiseCommandRunsTheGuisDialogOverTheLaunchersPagesAndTheProfilesToolbar)
{
    EnglishResources english;
    ASSERT_TRUE(Make());
    const CustomizeLauncherHooks& hooks = CustomizeHooks();
    // The frame fills these functions when it is made. An empty one would throw when called, so
    // they are checked before the first use.
    ASSERT_TRUE(hooks.currentProfile && hooks.moduleActive && hooks.runCustomizeDialog && hooks.rebuildToolbars &&
                hooks.redrawAllViews);
    EXPECT_EQ(hooks.currentProfile(), frame->GetProfile());
    // The launcher puts its temporary commands in this toolbar of the Main mode for as long as the
    // dialog is open.
    MGuiProfileToolbar* tools = frame->GetProfile()->FindMode(L"Main")->GetOrCreateToolbar(L"Tools");

    std::vector<std::wstring> labels;
    size_t commandsDuring = 0;
    hvn::win::PromptStep look;
    // Runs inside the modal dialog: it reads the top entries of the page tree, counts the commands
    // in the toolbar at that moment and then cancels, which lets the command below return.
    look.action = [&](HWND window) {
        auto* tree = dynamic_cast<CTreeCtrl*>(CWnd::FromHandlePermanent(GetDlgItem(window, int(CDlgPreferences::kTree))));
        for (HTREEITEM item = tree ? tree->GetRootItem() : nullptr; item; item = tree->GetNextSiblingItem(item))
            labels.push_back(tree->GetItemText(item).GetString());
        commandsDuring = tools->m_commands.size();
        SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    };
    // The script must be in place before the command is sent, as OnCmdMsg does not return until
    // the dialog is closed.
    hvn::win::Prompter::ScriptSteps({look});
    EXPECT_TRUE(frame->OnCmdMsg(GlobalId(L"Options.Main.Customize.All"), int(CN_COMMAND), nullptr, nullptr));
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u) << "the dialog was shown";
    // Loads the expected labels from the same resources as the dialog, so the check does not
    // depend on the wording.
    auto text = [](UINT id) {
        CString loaded;
        loaded.LoadString(id);
        return std::wstring(loaded.GetString());
    };
    // The GUI's own pages, then the launcher's root pages (the others hang below them).
    ASSERT_EQ(labels.size(), 5u);
    // Three entries belong to the GUI, at 0 to 2, so the launcher's two follow at 3 and 4.
    EXPECT_EQ(labels[3], text(34273));
    EXPECT_EQ(labels[4], text(36251));
    // Counted while the dialog was open. With no active module the toolbar holds the temporary
    // commands and nothing more.
    EXPECT_EQ(commandsDuring, std::size(kTemporaryToolCommands)) << "no module is active";
    EXPECT_TRUE(tools->m_commands.empty()) << "they leave the profile with the dialog";
    // The dialog deleted the pages it was given: the frame's record keeps none of them.
    CustomizeOptions kept;
    // A kept page would be a pointer to an object that the dialog has deleted, and the next call
    // of the command would use it.
    frame->GetCustomizeOptions(kept);
    EXPECT_TRUE(kept.extraPages.empty());

    frame->DestroyWindow();
    // The functions lead into the frame, so they are emptied when it goes.
    EXPECT_FALSE(hooks.currentProfile || hooks.runCustomizeDialog || hooks.rebuildToolbars);
}

} // namespace

namespace {

TEST_F(MainFrameTest, AToolSheetCommandGathersItsPagesInTheBoxOfItsCaption)
{
    using Kind = CToolSheetManager::Kind;
    // A factory for each kind, so that no page is missing from the group merely because it could
    // not be made.
    for (int kind = 0; kind < Kind::KindCount; ++kind)
        CToolSheetManager::RegisterPageFactory(
            Kind(kind), [kind] { return new CDockToolPage(CToolSheetManager::GetSheetName(Kind(kind))); });
    ASSERT_TRUE(Make());
    CToolSheetManager& sheets = *frame->GetToolSheetManager();
    CDockToolBox* old = sheets.CreateToolBox(L"Old", 0);
    // Puts the Section page in a visible box of another name, to see what the group command does
    // with pages that are already open elsewhere.
    old->AddPage(sheets.CreateToolPageByName(L"View.Toolsheet.View.Section", false));
    frame->ShowControlBar(old, TRUE, FALSE);

    EXPECT_TRUE(frame->OnCmdMsg(38461, int(CN_COMMAND), nullptr, nullptr));
    // Titled by the group's caption; where the edition registers no group command, by its
    // label in the language library or else the sheet's name: never untitled, as an untitled
    // box would be taken for any other.
    std::wstring caption = Controller().GetCommandCaption(L"View.Toolsheet.View");
    // Repeats the choice of title step by step, so the box is found whether or not this run has
    // the command or the language library.
    if (caption.empty())
        caption = CToolSheetManager::GetCommandLabel(38624);
    if (caption.empty())
        caption = L"View.Toolsheet.View";
    CDockToolBox* box = sheets.FindToolBoxByTitle(caption);
    ASSERT_NE(box, nullptr) << "titled by the group's caption";
    // The six pages of the group are gathered in this one box, with the ViewHoldrex page in front.
    EXPECT_EQ(box->GetTabCount(), 6);
    EXPECT_EQ(box->GetActivePage(), sheets.GetPage(Kind::ViewHoldrex));
    EXPECT_FALSE(sheets.IsShown(sheets.GetPage(Kind::Section)));
    // Its one page is no longer shown, so the box goes from the screen as well.
    EXPECT_FALSE(old->IsVisible());

    // A fixture page toggles and ticks.
    sheets.CreateToolPageByName(L"Holdrex.View.Toolsheet.Fixtures", false);
    EXPECT_TRUE(frame->OnCmdMsg(38738, int(CN_COMMAND), nullptr, nullptr));
    // Asks for the tick through the frame's update route, as an opening menu would, with a fresh
    // object each time so that no old value remains.
    auto ticked = [&] {
        CCmdUI ui;
        ui.m_nID = 33534;
        EXPECT_TRUE(frame->OnCmdMsg(33534, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
        return ui.m_nCheck;
    };
    CDockToolPage* fixtures = sheets.GetPage(Kind::HoldrexFixtures);
    // Brings the page to the front first, so the tick of 1 has a clear cause and the command that
    // follows has a shown page to hide.
    fixtures->GetParentToolBox()->Activate(fixtures);
    EXPECT_EQ(ticked(), 1);
    EXPECT_TRUE(frame->OnCmdMsg(33534, int(CN_COMMAND), nullptr, nullptr));
    EXPECT_EQ(ticked(), 0);
    // The frame and its pages go before the factories are taken out for the tests that follow.
    frame->DestroyWindow();
    for (int kind = 0; kind < Kind::KindCount; ++kind)
        CToolSheetManager::RegisterPageFactory(Kind(kind), nullptr);
}

} // namespace
