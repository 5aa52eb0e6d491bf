// The main frame made as the program makes it: its placement on the screen, the parts it
// cannot open without, its title, the route a command takes, its texts, the questions it
// asks before closing and what it leaves behind when it goes.
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "platform/com/OleFactory.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/mainframe/MStatusBar.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/MainWindowPlacement.h"
#include "ui/mainframe/ToolSheetManager.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/view/CorvanView.h"

namespace {

using namespace frametest;

constexpr const wchar_t* kKey = L"SOFTWARE\\Harrowgrove\\CorvanV";

// A frame whose fixed toolbars or status bar can be made to fail.
class TestFrame : public CMainFrame {
public:
    bool toolbarsFail = false;
    bool statusBarFails = false;
    using CMainFrame::ForgetFirstShow;

protected:
    bool CreateFixedToolbars() override { return !toolbarsFail; }
    bool CreateStatusBar() override { return !statusBarFails && CMainFrame::CreateStatusBar(); }
};

class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest()
    {
        hvn::win::SetSystemMetricForTesting(SM_CXSCREEN, 1600);
        hvn::win::SetSystemMetricForTesting(SM_CYSCREEN, 1200);
        host.facts.title = L"Corvan%v";
        // The application's profile in the test's registry.
        app.SetRegistryKey(L"Harrowgrove");
        MainFrameHooks::InstallFrameHost(&host);
        InstallFrameServices(&services);
        TestFrame::ForgetFirstShow();
    }
    ~MainFrameTest() override
    {
        if (frame && IsWindow(hwnd))
            frame->DestroyWindow();
        InstallFrameServices(nullptr);
        MainFrameHooks::InstallFrameHost(nullptr);
        hvn::win::ResetSystemTables();
    }
    // The frame of the document template, not yet shown.
    bool Make(bool toolbarsFail = false, bool statusBarFails = false)
    {
        frame = new TestFrame;
        frame->toolbarsFail = toolbarsFail;
        frame->statusBarFails = statusBarFails;
        if (!frame->Create(nullptr, L"", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100))) {
            // The failed window deleted its frame as it went.
            frame = nullptr;
            return false;
        }
        hwnd = frame->m_hWnd;
        return true;
    }
    static void MakeKey()
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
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
    MGuiController& Controller() { return *MGuiManagement::GetController(); }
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
    EXPECT_FALSE(Make(true, false));
    EXPECT_FALSE(Make(false, true));
    ASSERT_TRUE(Make());
    MStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetCount(), 3);
    EXPECT_EQ(bar->GetDlgCtrlID(), int(CMainFrame::kStatusBarId));
    CProgressCtrl& progress = bar->GetPaneExtra(MStatusBar::kProgressPane)->m_progress;
    EXPECT_TRUE(progress.m_hWnd && !progress.IsWindowVisible()) << "the progress shows only while it runs";
}

TEST_F(MainFrameTest, WithoutTheKeyTheWindowFillsTheScreenElseTakesTheStoredRectangleScaled)
{
    auto asked = [] {
        TestFrame unmade;
        CREATESTRUCT cs{};
        EXPECT_TRUE(unmade.PreCreateWindow(cs));
        return CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    };
    EXPECT_EQ(asked(), CRect(5, 5, 1595, 1195));
    // The preferences' default placement was taken on a screen of 800 x 600.
    MakeKey();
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
    MainWindowPlacement::Store(stored, SIZE{800, 600});
    MakeKey();
    ASSERT_TRUE(Make());
    EXPECT_EQ(WindowRect(), CRect(200, 100, 1000, 700));
    frame->ShowWindow(SW_SHOW);
    EXPECT_TRUE(frame->IsZoomed());
    frame->DestroyWindow();

    ASSERT_TRUE(Make());
    frame->ShowWindow(SW_SHOW);
    EXPECT_FALSE(frame->IsZoomed()) << "the second show in the process keeps the window as it is";
}

TEST(MainWindowPlacement, AWindowClosedMinimisedReopensNormalOrMaximised)
{
    struct Case {
        UINT show, flags, next;
    };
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
    frame->OnUpdateFrameTitle(TRUE);
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, CString(L"Corvan"));
}

// ---- the GUI the registrars build ------------------------------------------------------------------

TEST_F(MainFrameTest, TheProfileIsBuiltFromTheRegistrarsAndBelongsToTheProgram)
{
    ASSERT_TRUE(Make());
    MGuiProfile* profile = frame->GetProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_NE(profile->FindMode(L"Main"), nullptr);
    EXPECT_TRUE(frame->ManagesAccelerators());
    EXPECT_FALSE(frame->ManagesMenus());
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
        MSAXApplicationInfo info = profile->GetApplicationInfo();
        info.m_product = c.product;
        info.m_language = c.language;
        MGuiProfile other(profile->GetProductInfo(), info);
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
        EXPECT_GE(id, 6000u) << info->name;
        EXPECT_LT(id, 32000u) << info->name;
    }
}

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
    struct Case {
        const char* what;
        std::vector<std::tuple<UINT, bool, std::vector<DWORD>>> records;
        std::vector<std::vector<DWORD>> left;
        bool changed;
    };
    const Case cases[] = {
        {"nothing twice", {{59419, false, {0, 1, 2, 0}}, {59420, false, {0, 3}}}, {{0, 1, 2, 0}, {0, 3}}, false},
        {"twice in docked bars", {{59419, false, {0, 1, 2}}, {59421, false, {0, 2, 0, 3}}}, {{0, 1, 2}, {0, 0, 3}}, true},
        {"a floating frame of bars seen before",
         {{59419, false, {0, 1, 2}}, {AFX_IDW_DOCKBAR_FLOAT, true, {0, 2, 1}}, {AFX_IDW_DOCKBAR_FLOAT, true, {0, 4}}},
         {{0, 1, 2}, {0, 4}},
         true},
        {"an empty floating frame alone", {{AFX_IDW_DOCKBAR_FLOAT, true, {0}}, {59419, false, {0, 5}}}, {{0, 5}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDockState state;
        for (const auto& [id, floating, bars] : c.records)
            state.m_arrBarInfo.push_back(BarRecord(id, floating, bars));
        EXPECT_EQ(RepairDockState(state, L"Main"), c.changed);
        std::vector<std::vector<DWORD>> left;
        for (const CControlBarInfo* record : state.m_arrBarInfo)
            left.push_back(record->m_arrBarID);
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(MainFrameTest, AToolBoxRecordMakesItsBoxAndTheCompanyBoxNeverKeepsItsPin)
{
    ASSERT_TRUE(Make());
    ASSERT_NE(frame->GetToolSheetManager(), nullptr);
    for (const wchar_t* name : {L"View.Toolsheet.Parts", L"View.Toolsheet.Company"}) {
        MGuiProfileToolbox record(name);
        record.m_toolboxId = name[15] == L'C' ? 61501 : 61500;
        record.m_pushpin = 1;
        record.AddToolsheet(new MGuiProfileToolsheet(L"View.Toolsheet.View.View", true));
        frame->ApplyToolbox(&record);
        auto* box = dynamic_cast<CDockToolBox*>(frame->GetControlBar(record.m_toolboxId));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->IsPushPinEnabled(), name[15] != L'C') << std::wstring(name).size();
    }
    std::vector<std::unique_ptr<MGuiProfileToolbox>> collected;
    frame->CollectToolboxes(collected);
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0]->m_toolboxId, 61500u);
    EXPECT_EQ(collected[1]->m_toolboxId, 61501u);

    // A sheet command without its page is disabled through the frame's route.
    CCmdUI ui;
    ui.m_nID = 38274;
    ui.m_bEnabled = TRUE;
    EXPECT_TRUE(frame->OnCmdMsg(38274, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    EXPECT_FALSE(ui.m_bEnabled);
}

// ---- routing -----------------------------------------------------------------------------------------

class Blocker : public ICommandBlocker {
public:
    explicit Blocker(UINT id) : m_id(id) {}
    bool IsBlocked(UINT id) const override { return id == m_id; }

private:
    UINT m_id;
};

class Target : public CCmdTarget {
public:
    BOOL OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO*) override
    {
        heard.push_back({id, code});
        return claims;
    }
    std::vector<std::pair<UINT, int>> heard;
    BOOL claims = TRUE;
};

TEST_F(MainFrameTest, CommandsGoBlockersTemporaryTargetRegistrarsThenTheBoundHandler)
{
    ASSERT_TRUE(Make());
    const uint32_t shade = GlobalId(L"View.Shading.Shade");
    const std::vector<Call> handled{Ran(Action::ShadingPreference, 1), Ran(Action::ShadingMode, 1)};

    // The registrar hands the command back under its local id, whose bound handler runs.
    EXPECT_TRUE(frame->OnCmdMsg(shade, int(CN_COMMAND), nullptr, nullptr));
    EXPECT_EQ(std::exchange(services.calls, {}), handled);

    Target target;
    {
        CMainFrame::TemporaryCommandTarget scope(&target);
        EXPECT_TRUE(frame->OnCmdMsg(shade, int(CN_COMMAND), nullptr, nullptr));
        EXPECT_TRUE(services.calls.empty()) << "the temporary target claimed it";
        target.claims = FALSE;
        EXPECT_TRUE(frame->OnCmdMsg(shade, int(CN_COMMAND), nullptr, nullptr));
        EXPECT_EQ(std::exchange(services.calls, {}), handled) << "an unclaimed command goes on";

        CCorvanView view;
        Blocker blocker(shade);
        view.AddCommandBlocker(&blocker);
        frame->SetActiveView(&view, FALSE);
        target.heard.clear();
        target.claims = TRUE;
        CCmdUI ui;
        ui.m_nID = shade;
        ui.m_bEnabled = TRUE;
        EXPECT_TRUE(frame->OnCmdMsg(shade, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
        EXPECT_FALSE(ui.m_bEnabled);
        EXPECT_TRUE(frame->OnCmdMsg(shade, int(CN_COMMAND), nullptr, nullptr));
        EXPECT_TRUE(target.heard.empty()) << "the blocker comes first";
        EXPECT_TRUE(services.calls.empty());
        frame->SetActiveView(nullptr, FALSE);
    }
    EXPECT_EQ(CMainFrame::GetTemporaryCommandTarget(), nullptr);
}

TEST_F(MainFrameTest, AnAcceleratorReachesItsHandler)
{
    ASSERT_TRUE(Make());
    MCommandInfoManager& registry = *Controller().GetRegistry();
    MCommandInfo* shade = registry.FindCommand(GlobalId(L"View.Shading.Shade"));
    ASSERT_NE(shade, nullptr);
    uint16_t key = 0;
    for (uint16_t candidate : {uint16_t(VK_F12), uint16_t(0x78), uint16_t(0x7A), uint16_t('J')})
        if (registry.AddAccelerator(*shade, candidate, false, false, false, false, true)) {
            key = candidate;
            break;
        }
    ASSERT_NE(key, 0);
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    EXPECT_TRUE(frame->PreTranslateMessage(&msg));
    hvn::win::PumpMessages();
    EXPECT_EQ(services.calls, (std::vector<Call>{Ran(Action::ShadingPreference, 1), Ran(Action::ShadingMode, 1)}));
}

TEST_F(MainFrameTest, TooltipsAndHelpTakeTheGuisTextsAndIds)
{
    EnglishResources english;
    ASSERT_NE(english.library, nullptr);
    ASSERT_TRUE(Make());
    MCommandInfoManager& registry = *Controller().GetRegistry();
    MCommandInfo* shade = registry.FindCommand(GlobalId(L"View.Shading.Shade"));
    ASSERT_NE(shade, nullptr);
    // Without a key: the tip after the prompt's line feed.
    EXPECT_EQ(frame->GetTooltipText(shade->globalId), L"Shade");
    const std::wstring tip = L"Shade";
    ASSERT_TRUE(registry.AddAccelerator(*shade, 'J', false, true, false, false, true));
    EXPECT_EQ(frame->GetTooltipText(shade->globalId), tip + L" (" + MCommandInfoManager::GetKeyText(*shade, 0) + L")");
    // Not a command: its string as it is.
    EXPECT_EQ(frame->GetTooltipText(CMainFrame::kFirstPaneTip), L"Status");
    // The local id finds its command too.
    EXPECT_EQ(frame->GetTooltipText(UINT(shade->localId)), frame->GetTooltipText(shade->globalId));

    frame->SetTrackedCommand(0);
    EXPECT_EQ(frame->CommandHelpContext(0, true, shade->globalId), DWORD_PTR(shade->localId) + 0x10000);
    EXPECT_EQ(frame->CommandHelpContext(0, false, 0), 0u);
    frame->SetTrackedCommand(32910);
    EXPECT_EQ(frame->CommandHelpContext(0, false, 0), DWORD_PTR(32910 + 0x20000));
    EXPECT_EQ(frame->CommandHelpContext(0x30123, true, shade->globalId), DWORD_PTR(0x30123));
}

// ---- closing -------------------------------------------------------------------------------------------

TEST_F(MainFrameTest, HeldByAutomationTheWindowOnlyHides)
{
    ASSERT_TRUE(Make());
    frame->ShowWindow(SW_SHOW);
    AfxOleLockApp();
    frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(frame->IsWindowVisible());
    AfxOleUnlockApp();
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MainFrameTest, TheModuleAsksBeforeClosingAndThePlacementIsStoredEvenWhenRefused)
{
    struct Case {
        const char* what;
        int32_t module;
        int64_t changed, handOver, toolingState;
        std::map<UINT, int> answers;
        bool closes;
        std::vector<Call> calls;
    };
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
         {Box(129, MB_YESNOCANCEL), Ran(Action::QuotationClearChanged), Ran(Action::LeaveQuotationModule),
          Ran(Action::EndMeasurementMouseMode)}},
        {"quotation unchanged",
         6,
         0,
         0,
         0,
         {},
         true,
         {Ran(Action::QuotationClearChanged), Ran(Action::LeaveQuotationModule), Ran(Action::EndMeasurementMouseMode)}},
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
        frame->ShowWindow(SW_MINIMIZE);
        host.module = c.module;
        services.facts[Fact::QuotationChanged] = c.changed;
        services.facts[Fact::ToolingHandOver] = c.handOver;
        services.facts[Fact::FrameToolingState] = c.toolingState;
        services.answers = c.answers;
        services.calls.clear();
        app.WriteProfileBinary(L"Settings", L"WindowPlacement", nullptr, 0);

        frame->SendMessage(WM_CLOSE);
        EXPECT_EQ(IsWindow(hwnd) == FALSE, c.closes);
        EXPECT_EQ(services.calls, c.calls);
        BYTE* data = nullptr;
        UINT size = 0;
        ASSERT_TRUE(app.GetProfileBinary(L"Settings", L"WindowPlacement", &data, &size));
        ASSERT_EQ(size, 44u);
        EXPECT_EQ(data[8], BYTE(SW_SHOW)) << "closed minimised, it opens shown";
        delete[] data;
        if (!c.closes)
            frame->DestroyWindow();
    }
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
    const Case cases[] = {{L"17.5", true},  {L"17.50", false}, {L"17", false},
                          {L".5", false},   {L"18.5", false},  {L"17.x", false}};
    for (const Case& c : cases) {
        SetVersionText(c.text);
        EXPECT_EQ(frame->IsNewCorvanInstalled(), c.installed) << c.text;
    }
}

std::vector<int>& DestroyedSlots()
{
    static std::vector<int> slots;
    return slots;
}

class SlotWindow : public CWnd {
public:
    explicit SlotWindow(int slot) : m_slot(slot) {}
    ~SlotWindow() override { DestroyedSlots().push_back(m_slot); }

private:
    int m_slot;
};

TEST_F(MainFrameTest, GoingTheFrameDestroysItsToolWindowsInOrderAndForgetsTheNewVersion)
{
    ASSERT_TRUE(Make());
    SetVersionText(L"17.5");
    const FrameToolWindow slots[] = {FrameToolWindow::Mirror, FrameToolWindow::UndoList, FrameToolWindow::Cut,
                                     FrameToolWindow::Alignment};
    for (FrameToolWindow slot : slots) {
        auto window = std::make_unique<SlotWindow>(int(slot));
        ASSERT_TRUE(window->CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 10, 10), frame, 0));
        frame->SetToolWindow(slot, std::move(window));
    }
    DestroyedSlots().clear();
    frame->DestroyWindow();
    EXPECT_EQ(DestroyedSlots(), (std::vector<int>{int(FrameToolWindow::Alignment), int(FrameToolWindow::Cut),
                                                  int(FrameToolWindow::UndoList), int(FrameToolWindow::Mirror)}));
    std::wstring text;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_NE(RegQueryValueExW(key, L"NewCorvanInstalled", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
}

} // namespace
