// Window placements kept apart from the dialogs' profile: the 17-byte binary record put
// back inside the work area, the text values scaled to the screen they are read on, and
// the placement restored through system commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/settings/COXRegistry.h"
#include "base/settings/MRegKey.h"
#include "guicontrols/resize/WindowPlacement.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Window.h"

namespace {

// Each test gets an empty registry folder of its own, and TearDown undoes what reaches beyond the
// test: windows, system tables, screen facts and the registry folder.
class Placement : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp makes gtest skip the test body, so no test runs against a
        // folder that was not created.
        ASSERT_TRUE(m_folder.IsValid());
        std::filesystem::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
    }
    void TearDown() override
    {
        for (HWND w : m_windows)
            DestroyWindow(w);
        hvn::win::ResetSystemTables();
        hvn::win::SetSystemFactsForTesting(nullptr);
        hvn::win::SetRegistryFolder("");
    }
    // The window is created without WS_VISIBLE, so a visible window in a test was shown by the
    // code under test. The default style has a sizing border, which decides whether a recall may
    // change the size. The rectangle gives edges: the default {100, 100, 500, 400} becomes a 400 x
    // 300 window at 100,100.
    HWND Window(DWORD style = WS_POPUP | WS_CAPTION | WS_THICKFRAME, RECT r = {100, 100, 500, 400})
    {
        const HWND w = CreateWindowExW(0, L"Static", L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                       nullptr, nullptr, nullptr, nullptr);
        // Kept for TearDown, because tests that loop over cases create one window per case and
        // never destroy it themselves.
        m_windows.push_back(w);
        return w;
    }
    static MRegKey Key() { return MRegKey(L"Software\\PlacementTest", MRegKey(HKEY_CURRENT_USER, 0)); }
    // Builds the record by hand instead of through SaveWndPos, so that recall can be tested with
    // states and corners a real window would not produce.
    static void WriteRecord(BYTE state, RECT r)
    {
        // One state byte, then left, top, right and bottom as 32 bits each, low byte first: 1 + 4
        // * 4 = 17 bytes. The cast to uint32_t makes the shifts work on the bit pattern, so -2 is
        // stored as FE FF FF FF.
        std::vector<BYTE> bytes{state};
        for (LONG v : {r.left, r.top, r.right, r.bottom})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * i)));
        ASSERT_TRUE(Key().SetRegBinary(L"Pos", bytes));
    }
    // Reads the restored rectangle, which Windows keeps apart from the current one, so it can be
    // checked while the window is hidden, minimised or maximised.
    static RECT Normal(HWND w)
    {
        WINDOWPLACEMENT p{};
        // GetWindowPlacement expects the length to be filled in before the call.
        p.length = sizeof p;
        GetWindowPlacement(w, &p);
        return p.rcNormalPosition;
    }
    // Writes to the key that LoadRegistry(L"Software\\Test", L"Main") reads. It only adds or
    // overwrites values, so a test that needs one missing must delete the key first. A failed
    // ASSERT here ends this helper, not the calling test.
    static void WriteTexts(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& values)
    {
        COXRegistry reg;
        ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
        ASSERT_TRUE(reg.CreateKey(L"Software\\Test\\Main"));
        for (const auto& [name, text] : values)
            ASSERT_TRUE(reg.SetStringValue(name, text));
    }

    testsupport::TempFolder m_folder{"corvan-placement-"};
    std::vector<HWND> m_windows;
};

// RECT has no operator==, so both sides of a comparison go through CRect.
CRect PlacedRect(const RECT& r)
{
    return CRect(r);
}

// A complete, valid set saved on a 1920 x 1080 screen. Tests change entries by position (2 is
// MinPosition, 4 NormalStateRect, 5 ScreenSize), so the order must stay. The names must match what
// SaveRegistry writes letter for letter, MaxPositoin included.
std::vector<std::pair<const wchar_t*, const wchar_t*>> PlacementTexts()
{
    return {{L"Flags", L"0"},
            {L"ShowCmd", L"1"},
            {L"MinPosition", L"-1 -1"},
            {L"MaxPositoin", L"-1 -1"},
            {L"NormalStateRect", L"960 540 1360 840"},
            {L"ScreenSize", L"1920 1080"}};
}

} // namespace

TEST_F(Placement, MaximisedWindowWritesStateThreeAndTheNormalRectangle)
{
    const HWND w = Window();
    ShowWindow(w, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(IsZoomed(w));
    SaveWndPos(w, Key(), L"Pos");
    std::vector<BYTE> bytes;
    ASSERT_TRUE(Key().GetRegBinary(L"Pos", bytes));
    // State 3, then 100, 100, 500 and 400: 500 is 0x1F4, stored as F4 01 00 00, and 400 is 0x190,
    // stored as 90 01 00 00. These are the edges from before maximising, not those of the zoomed
    // window.
    const std::vector<BYTE> expected{3, 100, 0, 0, 0, 100, 0, 0, 0, 0xF4, 1, 0, 0, 0x90, 1, 0, 0};
    EXPECT_EQ(bytes, expected);

    // Minimised and normal windows, and a negative corner, little-endian two's complement.
    ShowWindow(w, SW_RESTORE);
    // A width of 300 from -2 puts the right edge at 298 (0x12A), and a height of 200 from 5 puts
    // the bottom at 205 (0xCD).
    MoveWindow(w, -2, 5, 300, 200, TRUE);
    SaveWndPos(w, Key(), L"Pos");
    ASSERT_TRUE(Key().GetRegBinary(L"Pos", bytes));
    EXPECT_EQ(bytes, (std::vector<BYTE>{1, 0xFE, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0x2A, 1, 0, 0, 0xCD, 0, 0, 0}));
    ShowWindow(w, SW_MINIMIZE);
    SaveWndPos(w, Key(), L"Pos");
    ASSERT_TRUE(Key().GetRegBinary(L"Pos", bytes));
    EXPECT_EQ(bytes.at(0), 2);
}

TEST_F(Placement, RecallRejectsOtherTypesAndLengths)
{
    struct Case {
        const char* what;
        int show;
    };
    // The show flag varies between the cases because a rejected record must still honour it: the
    // window is shown or left hidden, and the answer is 1 both ways.
    for (const Case c : {Case{"missing", 1}, Case{"dword", 1}, Case{"16 bytes", 1}, Case{"18 bytes", 0},
                         Case{"state 0", 1}, Case{"state 4", 0}}) {
        SCOPED_TRACE(c.what);
        // The registry lasts for the whole test, so the value of the previous case has to go, or
        // "missing" would find it.
        Key().DeleteValue(L"Pos");
        const std::string what = c.what;
        // The DWORD 3 and the 16 and 18 byte records filled with 3 all begin with the byte for
        // maximised. Only the check of type or length can turn them down, and the IsZoomed test
        // below would show it if one were accepted.
        if (what == "dword")
            Key().SetRegDWORD(L"Pos", 3);
        else if (what.rfind("state", 0) == 0)
            WriteRecord(static_cast<BYTE>(what.back() - '0'), {20, 30, 220, 130});
        else if (what != "missing")
            Key().SetRegBinary(L"Pos", std::vector<BYTE>(what == "16 bytes" ? 16 : 18, 3));
        const HWND w = Window();
        EXPECT_EQ(RecallWndPos(w, Key(), L"Pos", 1, c.show), 1);
        EXPECT_EQ(IsWindowVisible(w) != 0, c.show != 0);
        EXPECT_FALSE(IsZoomed(w));
        EXPECT_EQ(PlacedRect(Normal(w)), CRect(100, 100, 500, 400)) << "left where it was";
    }
}

TEST_F(Placement, RecallKeepsTheRectangleInsideTheWorkArea)
{
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
    // The limits apply to the top left corner, not to the far edges: two caption heights and a
    // border are kept free to its right, one caption height and a border below it.
    const LONG maxLeft = work.right - work.left - 2 * m.iCaptionHeight - m.iBorderWidth;
    const LONG maxTop = work.bottom - work.top - m.iCaptionHeight - m.iBorderWidth;
    struct Case {
        RECT stored;
        RECT expected;
    } cases[] = {
        {{5000, 3000, 5400, 3300}, {maxLeft, maxTop, maxLeft + 400, maxTop + 300}},
        {{-300, -50, 100, 250}, {work.left, work.top, work.left + 400, work.top + 300}},
        {{20, 30, 220, 130}, {20, 30, 220, 130}},
    };
    // The first two records are 400 x 300 and keep that size when moved: -300,-50 goes to the
    // corner of the work area, and 5000,3000 back to the largest allowed corner. The third lies
    // inside and is not touched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.left);
        WriteRecord(1, c.stored);
        const HWND w = Window();
        EXPECT_EQ(RecallWndPos(w, Key(), L"Pos", 0, 1), 1);
        EXPECT_EQ(PlacedRect(Normal(w)), PlacedRect(c.expected));
        EXPECT_TRUE(IsWindowVisible(w));
    }
    // Damaged corners: no overflow, the corner still at the work area's.
    WriteRecord(1, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    const HWND damaged = Window();
    EXPECT_EQ(RecallWndPos(damaged, Key(), L"Pos", 0, 1), 1);
    // The width of this record, INT32_MAX - INT32_MIN, does not fit in 32 signed bits, so only the
    // corner is compared.
    EXPECT_EQ(CRect(Normal(damaged)).TopLeft(), CPoint(work.left, work.top));
    // Without a sizing border the window keeps its own size; only the corner comes back.
    WriteRecord(1, {20, 30, 220, 130});
    // The style leaves out WS_THICKFRAME. The stored record is 200 x 100, but the window stays 50
    // x 60, so from the corner 20,30 it ends at 70,90.
    const HWND fixed = Window(WS_POPUP | WS_CAPTION, {0, 0, 50, 60});
    RecallWndPos(fixed, Key(), L"Pos", 0, 1);
    EXPECT_EQ(PlacedRect(Normal(fixed)), CRect(20, 30, 70, 90));
}

TEST_F(Placement, RecallShowStates)
{
    struct Case {
        BYTE stored;
        int allowMinimised, show;
        // The state RecallWndPos answers: 1 normal, 2 minimised, 3 maximised. It can differ from
        // the stored one, as in the first row, where 2 becomes 1.
        int result;
        bool visible, iconic, zoomed;
    } cases[] = {
        {2, 0, 1, 1, true, false, false},  // minimised not allowed: shown normally
        {2, 1, 1, 2, true, true, false},   // allowed
        {3, 0, 1, 3, true, false, true},   // maximised
        {3, 0, 0, 3, false, false, false}, // placed hidden, the stored state still answered
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: stored 2, allowed 1, show 1
        // reads 211.
        SCOPED_TRACE(int(c.stored) * 100 + c.allowMinimised * 10 + c.show);
        WriteRecord(c.stored, {20, 30, 220, 130});
        const HWND w = Window();
        EXPECT_EQ(RecallWndPos(w, Key(), L"Pos", c.allowMinimised, c.show), c.result);
        EXPECT_EQ(IsWindowVisible(w) != 0, c.visible);
        EXPECT_EQ(IsIconic(w) != 0, c.iconic);
        EXPECT_EQ(IsZoomed(w) != 0, c.zoomed);
        // The stored rectangle becomes the normal position in every case, so a minimised or
        // maximised window has it to return to.
        EXPECT_EQ(PlacedRect(Normal(w)), CRect(20, 30, 220, 130));
    }
}

TEST_F(Placement, TextValuesAreWrittenUnderKeyAndName)
{
    MSWindowPlacement p;
    p.m_wp.flags = 2;
    p.m_wp.showCmd = 3;
    p.m_wp.ptMinPosition = {-1, -1};
    p.m_wp.ptMaxPosition = {-8, -8};
    p.m_wp.rcNormalPosition = {10, 20, 330, 260};
    p.SaveRegistry(L"Software\\Test", L"Main");
    COXRegistry reg;
    ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
    ASSERT_TRUE(reg.OpenKey(L"Software\\Test\\Main", KEY_READ));
    // ScreenSize is the one value not set above; SaveRegistry adds it from the screen, and a later
    // load scales by it.
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"Flags", L"2"},          {L"ShowCmd", L"3"},
        {L"MinPosition", L"-1 -1"}, {L"MaxPositoin", L"-8 -8"},
        {L"NormalStateRect", L"10 20 330 260"}, {L"ScreenSize", L"1920 1080"}};
    // The texts are read without MSWindowPlacement, since a round trip alone would not notice a
    // changed name or format.
    for (const auto& [name, text] : expected) {
        CString read;
        EXPECT_TRUE(reg.GetStringValue(name, read)) << name;
        EXPECT_EQ(std::wstring(read.GetString()), text) << name;
    }
    MSWindowPlacement back;
    ASSERT_TRUE(back.LoadRegistry(L"Software\\Test", L"Main"));
    EXPECT_EQ(back.m_wp.flags, 2u);
    EXPECT_EQ(back.m_wp.showCmd, 3u);
    EXPECT_EQ(PlacedRect(back.m_wp.rcNormalPosition), CRect(10, 20, 330, 260)) << "same screen: nothing scaled";
}

TEST_F(Placement, LoadingOnASmallerScreenScalesTheCornerThenLimits)
{
    // Starts from the current facts so that only the screen size differs.
    hvn::win::SystemFacts facts = hvn::win::GetSystemFacts();
    facts.screenWidth = 1280;
    facts.screenHeight = 1024;
    // The facts and metrics are replaced before p is constructed, because its screen size and
    // limits are checked before anything is loaded.
    hvn::win::SetSystemFactsForTesting(&facts);
    hvn::win::SetSystemMetricForTesting(SM_CXICON, 32);
    hvn::win::SetSystemMetricForTesting(SM_CYICON, 32);
    hvn::win::SetSystemMetricForTesting(SM_CYSMCAPTION, 20);
    auto texts = PlacementTexts();
    texts[2].second = L"1900 1070"; // past the limits once scaled
    WriteTexts(texts);
    MSWindowPlacement p;
    ASSERT_EQ(p.m_screen, CSize(1280, 1024));
    // The limits leave room for an icon, and below also for a small caption: 1280 - 32 = 1248 and
    // 1024 - 32 - 20 = 972.
    EXPECT_EQ(p.m_limits, CRect(0, 0, 1248, 972));
    ASSERT_TRUE(p.LoadRegistry(L"Software\\Test", L"Main"));
    // 960 * 1280 / 1920 = 640; 540 * 1024 / 1080 = 512; the size stays 400 x 300.
    EXPECT_EQ(PlacedRect(p.m_wp.rcNormalPosition), CRect(640, 512, 1040, 812));
    // 1900 * 1280 / 1920 = 1266.7 rounds to 1267, and 1070 * 1024 / 1080 = 1014.5 to 1015. Both
    // pass the limits, which shows that limiting comes after scaling.
    EXPECT_EQ(p.m_wp.ptMinPosition.x, 1248) << "1267 limited";
    EXPECT_EQ(p.m_wp.ptMinPosition.y, 972) << "1015 limited";

    // MulDiv rounds to the nearest: 1 * 1280 / 1920 = 0.67 gives 1, 1 * 1024 / 1080 = 0.95 gives 1.
    EXPECT_EQ(p.ScalePoint(CPoint(1, 1), CSize(1920, 1080)), CPoint(1, 1));
    // 2 * 1280 / 1920 = 1.33 gives 1, while 2 * 1024 / 1080 = 1.9 gives 2: each axis has its own
    // ratio.
    EXPECT_EQ(p.ScalePoint(CPoint(2, 2), CSize(1920, 1080)), CPoint(1, 2));
    // Rectangles move into the limits without changing size; a point past them only on its axis.
    EXPECT_EQ(p.ScaleRect(CRect(2000, -40, 2100, 60), CSize(1280, 1024)), CRect(1248, 0, 1348, 100));
    EXPECT_EQ(p.ScaleRect(CRect(-30, 1500, 70, 1600), CSize(1280, 1024)), CRect(0, 972, 100, 1072));
}

TEST_F(Placement, MalformedTextsLeaveTheRecordUnchanged)
{
    // One value is spoilt per case: too few numbers, a missing value, a screen side of 0, which
    // would be a divisor in the scaling, text that is no number, and 4294967296, which is 2^32 and
    // one more than a UINT holds.
    struct Case {
        int index;
        const wchar_t* text; // null: the value is missing
    } cases[] = {
        {4, L"1 2 3"}, {5, nullptr}, {0, L""}, {3, L"5"}, {5, L"0 1024"}, {5, L"1280 0"}, {1, L"4294967296"},
        {2, L"x 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Without this, a value erased from the list would still be there from the previous case.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Test");
        auto texts = PlacementTexts();
        if (c.text)
            texts[c.index].second = c.text;
        else
            texts.erase(texts.begin() + c.index);
        WriteTexts(texts);
        MSWindowPlacement p;
        // Marker values that none of the texts contain. A load must take over all values or none:
        // when only ScreenSize is bad, the valid ShowCmd of 1 must not replace the 9.
        p.m_wp.rcNormalPosition = {1, 2, 3, 4};
        p.m_wp.showCmd = 9;
        EXPECT_FALSE(p.LoadRegistry(L"Software\\Test", L"Main"));
        EXPECT_EQ(PlacedRect(p.m_wp.rcNormalPosition), CRect(1, 2, 3, 4));
        EXPECT_EQ(p.m_wp.showCmd, 9u);
    }
    MSWindowPlacement p;
    EXPECT_FALSE(p.LoadRegistry(L"Software\\Nothing", L"Here"));
}

TEST_F(Placement, RestoringPostsTheSystemCommandOfTheStoredState)
{
    struct Case {
        UINT showCmd;
        WPARAM command; // 0: nothing posted
    } cases[] = {{SW_SHOWMAXIMIZED, SC_MAXIMIZE}, {SW_SHOWMINIMIZED, SC_MINIMIZE}, {SW_SHOWMINNOACTIVE, SC_MINIMIZE},
                 {SW_SHOWNORMAL, 0}, {SW_SHOWNA, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showCmd);
        const HWND w = Window();
        MWP wp(w);
        EXPECT_EQ(wp.m_wp.length, sizeof(WINDOWPLACEMENT));
        // GetRect hands out a reference, so the assignment changes the rectangle that Set applies.
        wp.GetRect() = RECT{30, 40, 230, 190};
        wp.m_wp.showCmd = c.showCmd;
        // Set in every case, to show that the flag alone does not maximise the window.
        wp.m_wp.flags = WPF_RESTORETOMAXIMIZED;
        wp.Set(w);
        EXPECT_TRUE(IsWindowVisible(w));
        // The command is only posted and no messages are pumped here, so the window is still in
        // its normal state when checked.
        EXPECT_FALSE(IsZoomed(w) || IsIconic(w)) << "restored normally first";
        RECT r{};
        GetWindowRect(w, &r);
        EXPECT_EQ(PlacedRect(r), CRect(30, 40, 230, 190));
        MSG msg{};
        // Takes the message out of the queue undispatched, so it neither changes the window nor
        // turns up in the final check below.
        const bool posted = PeekMessageW(&msg, w, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE);
        EXPECT_EQ(posted, c.command != 0);
        if (posted)
            EXPECT_EQ(msg.wParam, c.command);
    }
    MWP none;
    EXPECT_EQ(none.m_wp.length, sizeof(WINDOWPLACEMENT));
    none.m_wp.showCmd = SW_SHOWMAXIMIZED;
    none.Set(nullptr); // no window: nothing to restore, nothing posted
    MSG msg{};
    // A null window makes PeekMessage look at messages for any window of this thread, so a command
    // posted to the wrong one would be found too.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
}
