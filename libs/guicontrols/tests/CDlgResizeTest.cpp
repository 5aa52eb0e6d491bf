// The resizable dialog: its remembered placement in the profile (written on cancel and
// destruction, restored after initialisation), its grip and its bound controls.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/resize/CDlgResize.h"
#include "guicontrols/resize/WindowPlacement.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

// A captioned popup template without controls.
std::vector<WORD> PlainTemplate(DWORD style = WS_POPUP | WS_CAPTION | WS_THICKFRAME)
{
    DLGTEMPLATE head{};
    head.style = style;
    head.cx = 120;
    head.cy = 80;
    // The header takes 18 bytes, which is 9 words; three zero words follow for menu, class and
    // title, 12 in all. None of the styles used here has DS_SETFONT, so no font data is needed
    // after them.
    std::vector<WORD> words(sizeof head / 2 + 3, 0); // then no menu, default class, no title
    std::memcpy(words.data(), &head, sizeof head);
    return words;
}

// The result points into the vector, which must stay alive and unchanged while the dialog is being
// created.
const DLGTEMPLATE* Bytes(const std::vector<WORD>& words)
{
    return reinterpret_cast<const DLGTEMPLATE*>(words.data());
}

class DlgResize : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        std::filesystem::create_directories(m_folder.File("registry"));
        // The registry calls are sent to a folder of the test's own, so each test starts without
        // stored placements.
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
        m_app.SetRegistryKey(L"ResizeTest");
    }
    void TearDown() override { hvn::win::SetRegistryFolder(""); }

    // The rectangle call takes no show state, so State is written by itself; the pair makes a
    // complete stored placement.
    void WriteRect(const wchar_t* section, CRect r, int state)
    {
        EXPECT_TRUE(CDlgResize::SaveLoadRectInRegistry(r, section, true));
        m_app.WriteProfileInt(section, L"State", state);
    }
    // The normal position is the restored rectangle even while the window is minimised or
    // maximised, so one helper serves all the cases. The length has to be filled in before the
    // call.
    CRect Normal(CWnd& wnd)
    {
        WINDOWPLACEMENT p{};
        p.length = sizeof p;
        wnd.GetWindowPlacement(&p);
        return p.rcNormalPosition;
    }

    // Declared before the application object, so the folder is the last of the two to be
    // destroyed.
    testsupport::TempFolder m_folder{"corvan-dlgresize-"};
    CWinApp m_app{L"ResizeTest"};
};

} // namespace

TEST_F(DlgResize, CancelWritesThePlacementOnlyWhenKept)
{
    const std::vector<WORD> bytes = PlainTemplate();
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept);
        // A section for each pass, so the second cannot find what the first one wrote.
        const wchar_t* section = kept ? L"Kept" : L"NotKept";
        CDlgResize dialog(100u);
        dialog.KeepWindowPlacement(kept, section);
        EXPECT_EQ(dialog.KeepsWindowPlacement(), kept);
        ASSERT_TRUE(dialog.CreateIndirect(Bytes(bytes)));
        dialog.MoveWindow(40, 30, 300, 220);
        // DestroyWindow follows after the checks, so what they read was written by the cancel
        // command.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_EQ(dialog.m_nModalResult, IDCANCEL);
        // Starts with values that differ from the expected ones, so a load that left it untouched
        // could not pass.
        CRect stored(-1, -1, -1, -1);
        EXPECT_EQ(CDlgResize::SaveLoadRectInRegistry(stored, section, false), kept);
        if (kept) {
            EXPECT_EQ(int(m_app.GetProfileInt(section, L"State", -1)), SW_SHOWNORMAL);
            // The stored sides are edges, not sizes: 40 + 300 = 340 and 30 + 220 = 250.
            EXPECT_EQ(stored, CRect(40, 30, 340, 250));
        }
        dialog.DestroyWindow();
    }
    CDlgResize dialog(100u);
    dialog.KeepWindowPlacement(true, L"");
    EXPECT_FALSE(dialog.KeepsWindowPlacement()) << "no section, nothing kept";
}

TEST_F(DlgResize, TemplateNamesGiveTheirOwnSectionAndComeBack)
{
    const std::vector<WORD> bytes = PlainTemplate();
    {
        // A numeric template id appears in the section name as "#." and the number.
        CDlgResize dialog(130u);
        dialog.KeepWindowPlacementAuto(true);
        EXPECT_EQ(std::wstring(dialog.GetPlacementSection().GetString()), L"Dlgs\\#.130\\Pos\\Auto\\");
        ASSERT_TRUE(dialog.CreateIndirect(Bytes(bytes)));
        dialog.MoveWindow(60, 40, 320, 240);
    } // destroyed: saved
    const wchar_t* section = L"Dlgs\\#.130\\Pos\\Auto\\";
    // -7 is the default for a missing entry and differs from every value stored here, so reading
    // anything else proves that the entry exists.
    for (const wchar_t* entry : {L"Left", L"Right", L"Top", L"Bottom", L"State"})
        EXPECT_NE(int(m_app.GetProfileInt(section, entry, -7)), -7) << entry;
    CDlgResize again(130u);
    again.KeepWindowPlacementAuto(true);
    ASSERT_TRUE(again.CreateIndirect(Bytes(bytes)));
    // The second object shares nothing with the first but the section name: 60 + 320 = 380 and 40
    // + 240 = 280 come from the profile.
    EXPECT_EQ(Normal(again), CRect(60, 40, 380, 280));

    CDlgResize named(L"Filter/Page");
    named.KeepWindowPlacementAuto(true);
    // A named template gets "N." before its name, and the slash in it becomes a backslash, so that
    // Page is a key below N.Filter.
    EXPECT_EQ(std::wstring(named.GetPlacementSection().GetString()), L"Dlgs\\N.Filter\\Page\\Pos\\Auto\\");
    CDlgResize inMemory;
    inMemory.KeepWindowPlacementAuto(true);
    EXPECT_FALSE(inMemory.KeepsWindowPlacement()) << "an in-memory template has no name to keep it under";
}

TEST_F(DlgResize, RestoringBringsThePlacementOntoTheScreen)
{
    // Asked from the system, so the first case lies beyond the right edge on a screen of any
    // width.
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    // The rectangle is moved until its centre is on the screen, with its size kept. The first is
    // 400 wide with its centre at screen + 300, so it moves 300 left; the second has its centre at
    // -250 and comes down by 250, from -400 to -150. An empty expected rectangle means that it is
    // worked out in the loop.
    struct Case {
        const char* name;
        DWORD style;
        CRect stored;
        CRect expected;
    } cases[] = {
        {"a centre beyond the right edge is pulled onto it", WS_POPUP | WS_CAPTION | WS_THICKFRAME,
         CRect(screen + 100, 50, screen + 500, 350), CRect(screen - 200, 50, screen + 200, 350)},
        {"a centre above the screen comes down", WS_POPUP | WS_CAPTION | WS_THICKFRAME, CRect(10, -400, 410, -100),
         CRect(10, -150, 410, 150)},
        {"a fixed-size dialog keeps its size", WS_POPUP | WS_CAPTION, CRect(30, 20, 900, 700), CRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<WORD> bytes = PlainTemplate(c.style);
        WriteRect(L"Screen", c.stored, SW_SHOWNORMAL);
        CDlgResize dialog(100u);
        dialog.KeepWindowPlacement(true, L"Screen");
        ASSERT_TRUE(dialog.CreateIndirect(Bytes(bytes)));
        CRect expected = c.expected;
        // The size a fixed dialog gets from its template is not known beforehand, so a second
        // dialog without a kept placement supplies it; the position is still the stored one.
        if (expected.IsRectNull()) {
            CDlgResize plain(100u);
            ASSERT_TRUE(plain.CreateIndirect(Bytes(bytes)));
            const CRect size = Normal(plain);
            expected = CRect(c.stored.TopLeft(), size.Size());
        }
        EXPECT_EQ(Normal(dialog), expected);
    }

    // A left of -1 reads as missing: nothing is restored.
    const std::vector<WORD> bytes = PlainTemplate();
    // Shows where the same template lands with no placement kept, for the comparison at the end.
    CDlgResize plain(100u);
    ASSERT_TRUE(plain.CreateIndirect(Bytes(bytes)));
    WriteRect(L"Minus", CRect(-1, 20, 300, 200), SW_SHOWNORMAL);
    CDlgResize dialog(100u);
    dialog.KeepWindowPlacement(true, L"Minus");
    ASSERT_TRUE(dialog.CreateIndirect(Bytes(bytes)));
    EXPECT_EQ(Normal(dialog), Normal(plain));
}

TEST_F(DlgResize, AModelessDialogRememberedMaximisedIsPlacedHiddenWithTheStyle)
{
    const std::vector<WORD> bytes = PlainTemplate();
    // The rectangle stored with a maximised state is the one to return to, which is why it is
    // compared with the normal position below.
    WriteRect(L"Max", CRect(20, 20, 420, 320), SW_SHOWMAXIMIZED);
    CDlgResize dialog(100u);
    dialog.KeepWindowPlacement(true, L"Max");
    ASSERT_TRUE(dialog.CreateIndirect(Bytes(bytes)));
    EXPECT_FALSE(dialog.IsWindowVisible());
    // The style bit alone carries the maximised state while the dialog is hidden.
    EXPECT_TRUE(dialog.GetStyle() & WS_MAXIMIZE);
    EXPECT_FALSE(dialog.GetStyle() & WS_MINIMIZE);
    EXPECT_EQ(Normal(dialog), CRect(20, 20, 420, 320));
}

TEST_F(DlgResize, TheGripSitsInTheClientCornerAndControlsFollowTheSize)
{
    const std::vector<WORD> bytes = PlainTemplate();
    CDlgResize dialog(100u);
    ASSERT_TRUE(dialog.CreateIndirect(Bytes(bytes)));
    // A known client size makes the later growth exact: 330 - 300 = 30 across and 220 - 200 = 20
    // down.
    ASSERT_TRUE(hvn::win::SetClientSize(dialog.m_hWnd, 300, 200));
    const HWND list = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, dialog.m_hWnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(1001)), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    // The result is the index of the new binding, 0 for the first one; an unknown control id gives
    // -1.
    EXPECT_EQ(dialog.BindToByID(1001, CResizeParams::eGripTopLeft, &dialog, CResizeParams::eGripBottomRight,
                                CResizeParams::eBindStretch),
              0);
    EXPECT_EQ(dialog.BindToByID(4242, CResizeParams::eGripTopLeft, &dialog, CResizeParams::eGripBottomRight,
                                CResizeParams::eBindMove),
              -1)
        << "no such control";
    dialog.Bind();
    dialog.ShowWindow(SW_SHOW);

    // The grip is a child of the dialog with the id 0xFFFF. It is looked up after ShowWindow, when
    // it has to exist.
    const HWND grip = ::GetDlgItem(dialog.m_hWnd, 0xFFFF);
    ASSERT_NE(grip, nullptr) << "shown with a sizing border";
    EXPECT_TRUE(IsWindowVisible(grip));
    RECT r{};
    GetWindowRect(grip, &r);
    dialog.ScreenToClient(&r);
    // Right and bottom edges are exclusive, so 300 and 200 mean that the grip touches the corner
    // of the client area.
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 200);
    EXPECT_EQ(r.right - r.left, 12) << "the grip takes its picture's size";

    // Forgets the batches of the set-up, so that the next count covers a single size change.
    hvn::win::ClearDeferredBatches();
    ASSERT_TRUE(hvn::win::SetClientSize(dialog.m_hWnd, 330, 220));
    EXPECT_EQ(hvn::win::DeferredBatches().size(), 1u) << "one batch per size change";
    GetWindowRect(list, &r);
    dialog.ScreenToClient(&r);
    // The list's top left corner stays and its bottom right one takes the whole growth: 110 + 30 =
    // 140 and 60 + 20 = 80.
    EXPECT_EQ(CRect(r), CRect(10, 10, 140, 80));
    GetWindowRect(grip, &r);
    dialog.ScreenToClient(&r);
    EXPECT_EQ(r.right, 330);
    EXPECT_EQ(r.bottom, 220);

    // The dialog cannot be made smaller than it was created.
    MINMAXINFO info{};
    dialog.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The structure was zeroed, so a positive width must have been filled in while the message was
    // handled.
    EXPECT_GT(info.ptMinTrackSize.x, 0);

    dialog.DisableControls();
    EXPECT_FALSE(IsWindowEnabled(list));
    dialog.EnableControls();
    EXPECT_TRUE(IsWindowEnabled(list));
}

TEST_F(DlgResize, DraggingTheGapBetweenTwoPanesMovesTheSplitter)
{
    const std::vector<WORD> bytes = PlainTemplate();
    CDlgResize dialog(100u);
    ASSERT_TRUE(dialog.CreateIndirect(Bytes(bytes)));
    ASSERT_TRUE(hvn::win::SetClientSize(dialog.m_hWnd, 300, 300));
    // The panes cover 10 to 110 and 114 to 214 downwards, which leaves a gap of 4 between them; y
    // = 112 is in its middle.
    const HWND upper = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, dialog.m_hWnd,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(1)), nullptr, nullptr);
    const HWND lower = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 10, 114, 200, 100, dialog.m_hWnd,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(2)), nullptr, nullptr);
    const int u = dialog.BindToByID(1, CResizeParams::eGripTopLeft, &dialog, CResizeParams::eGripBottomRight,
                                    CResizeParams::eBindStretch);
    const int l = dialog.BindToByID(2, CResizeParams::eGripTopLeft, &dialog, CResizeParams::eGripBottomRight,
                                    CResizeParams::eBindStretch);
    // Takes the two indices that BindToByID returned, not control ids.
    ASSERT_TRUE(dialog.SetupVerticalSplitter(u, l));
    EXPECT_FALSE(dialog.SetupVerticalSplitter(u, 7)) << "no such binding";
    dialog.Bind();

    ResizeLogic::MResizeParams* hit = nullptr;
    EXPECT_EQ(dialog.IsMouseInSplitter(hit, CPoint(50, 112)), 1);
    // The hit reports the binding of the upper pane, the first one given to the splitter.
    EXPECT_EQ(hit, dialog.GetRParams(u));
    EXPECT_EQ(dialog.IsMouseInSplitter(hit, CPoint(50, 50)), 0) << "inside a pane";

    // A move without a button pressed changes the cursor over the gap; the drag begins with the
    // button message that follows.
    dialog.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 112));
    EXPECT_EQ(hvn::win::CursorName(GetCursor()), L"IDC_SIZENS");
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 112));
    EXPECT_EQ(GetCapture(), dialog.m_hWnd);
    // From 112 to 132 is 20 down: the upper pane grows to 120 and the lower one shrinks to 80.
    dialog.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 132));
    // 200 - 112 = 88 would leave the lower pane 100 - 88 = 12 high. That step is refused and the
    // last accepted sizes stay, as the checks below show.
    dialog.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 200)); // the lower pane would be 12 high
    dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 200));
    EXPECT_EQ(GetCapture(), nullptr);
    // Both rectangles are in screen coordinates; only differences are compared, so no conversion
    // is needed.
    RECT a{}, b{};
    GetWindowRect(upper, &a);
    GetWindowRect(lower, &b);
    EXPECT_EQ(a.bottom - a.top, 120);
    EXPECT_EQ(b.bottom - b.top, 80);
    EXPECT_EQ(b.top - a.bottom, 4) << "the gap moved along";
}

TEST_F(DlgResize, AWindowsOwnPlacementSectionComesBackOnlyWhenComplete)
{
    // Resizable windows keep at least their size, fixed ones exactly theirs; a visible
    // window is shown without being activated, minimised when it was; a hidden one stays
    // hidden unless asked to show what was stored.
    constexpr DWORD kSizable = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
    // The window is 300 x 200 before each restore. A stored 50 x 40 at (30, 20) is therefore
    // widened to (30, 20, 330, 220) for a resizable window, and the fixed one gets the same
    // rectangle although 500 x 400 was stored. A stored SW_HIDE neither hides a visible window nor
    // shows a hidden one.
    struct Case {
        DWORD style;
        bool visible, showWhenHidden;
        CRect stored;
        int state;
        CRect expected;
        bool shown, minimised;
    };
    const Case cases[] = {
        {kSizable, false, false, {30, 20, 530, 420}, SW_SHOWNORMAL, {30, 20, 530, 420}, false, false},
        {kSizable, true, false, {30, 20, 80, 60}, SW_SHOW, {30, 20, 330, 220}, true, false},
        {kSizable, true, false, {30, 20, 530, 420}, SW_HIDE, {30, 20, 530, 420}, true, false},
        {WS_POPUP | WS_CAPTION, true, false, {30, 20, 530, 420}, SW_SHOWMINIMIZED, {30, 20, 330, 220}, true, true},
        {kSizable, false, true, {30, 20, 530, 420}, SW_SHOWMINNOACTIVE, {30, 20, 530, 420}, true, true},
        {kSizable, false, true, {30, 20, 530, 420}, SW_HIDE, {30, 20, 530, 420}, false, false},
    };
    const std::vector<WORD> bytes = PlainTemplate();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " visible " << c.visible << " flag " << c.showWhenHidden);
        WriteRect(L"Own", c.stored, c.state);
        CDialog window;
        // The temporary template lives until the end of the full expression, so the pointer into
        // it stays valid for the whole call.
        ASSERT_TRUE(window.CreateIndirect(Bytes(PlainTemplate(c.style))));
        window.MoveWindow(0, 0, 300, 200);
        // Shown without activation, so that the active window noted next is not changed by the
        // set-up.
        if (c.visible)
            window.ShowWindow(SW_SHOWNOACTIVATE);
        const HWND active = ::GetActiveWindow();
        EXPECT_TRUE(RestoreWindowPlacement(&window, L"Own", c.showWhenHidden));
        EXPECT_EQ(Normal(window), c.expected);
        // The BOOL results may be any non-zero value, so they are turned into true or false before
        // they are compared.
        EXPECT_EQ(window.IsWindowVisible() != FALSE, c.shown);
        EXPECT_EQ(window.IsIconic() != FALSE, c.minimised);
        EXPECT_EQ(::GetActiveWindow(), active);
        window.DestroyWindow();
    }

    // The section still holds what the last case of the loop wrote.
    CRect back;
    EXPECT_TRUE(SaveWindowPlacementRect(back, L"Own", false));
    EXPECT_EQ(back, CRect(30, 20, 530, 420));
    CRect partial(1, 2, 3, 4);
    // This call stores the four sides and no State, which gives the incomplete section needed
    // below.
    EXPECT_TRUE(SaveWindowPlacementRect(partial, L"NoState", true));
    CDialog window;
    ASSERT_TRUE(window.CreateIndirect(Bytes(bytes)));
    window.MoveWindow(5, 6, 300, 200);
    EXPECT_FALSE(RestoreWindowPlacement(&window, L"NoState")) << "without State nothing is applied";
    EXPECT_FALSE(RestoreWindowPlacement(&window, L"Missing"));
    EXPECT_FALSE(RestoreWindowPlacement(&window, L""));
    // After three refused restores the window is still where MoveWindow put it: 5 + 300 = 305 and
    // 6 + 200 = 206.
    EXPECT_EQ(Normal(window), CRect(5, 6, 305, 206));
    window.DestroyWindow();
}

TEST_F(DlgResize, ARestoredWindowKeepsItsCentreOnTheNearestMonitor)
{
    // Two monitors side by side, the second one smaller: 1000 x 800 from x = 0 and 800 x 600 from
    // x = 1000.
    hvn::win::SetMonitorsForTesting({{RECT{0, 0, 1000, 800}, RECT{0, 0, 1000, 800}, true, L"\\\\.\\DISPLAY1"},
                                     {RECT{1000, 0, 1800, 600}, RECT{1000, 0, 1800, 600}, false, L"\\\\.\\DISPLAY2"}});
    struct Case {
        const char* name;
        CRect stored, expected;
    };
    // Only the centre counts. The first has it at (2700, 250) and moves 900 left to reach x =
    // 1800; the second at (1500, 900) goes up by 300 to y = 600. The fourth has it at (1100, 300)
    // on the second monitor and stays, though its left part lies on the first. The last is
    // 4294966000 wide, more than 32 signed bits hold, so its centre must be found without
    // overflow.
    const Case cases[] = {
        {"beyond every right edge: onto the second monitor's", {2500, 100, 2900, 400}, {1600, 100, 2000, 400}},
        {"below the second monitor: up to its bottom", {1300, 700, 1700, 1100}, {1300, 400, 1700, 800}},
        {"left of the first and above it", {-900, -700, -500, -300}, {-200, -200, 200, 200}},
        {"a centre on a monitor stays", {900, 100, 1300, 500}, {900, 100, 1300, 500}},
        {"a damaged far corner stays within 32 bits", {-2147483000, 0, 2147483000, 400},
         {-2147483000, 0, 2147483000, 400}},
    };
    const std::vector<WORD> bytes = PlainTemplate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rectangle is changed in place, so a copy keeps the stored one for the table.
        CRect kept = c.stored;
        KeepRectOnMonitor(kept);
        EXPECT_EQ(kept, c.expected);
    }
    // The same correction again, now on the whole way from the profile to the window. The stored
    // 400 x 300 is larger than the window's 300 x 200, so the size is kept as stored.
    WriteRect(L"Far", cases[0].stored, SW_SHOW);
    CDialog window;
    ASSERT_TRUE(window.CreateIndirect(Bytes(bytes)));
    window.MoveWindow(0, 0, 300, 200);
    EXPECT_TRUE(RestoreWindowPlacement(&window, L"Far"));
    EXPECT_EQ(Normal(window), cases[0].expected);
    window.DestroyWindow();
    // TearDown does not touch the monitor list, so the test clears its own.
    hvn::win::SetMonitorsForTesting({});
}
