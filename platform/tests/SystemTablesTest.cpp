/*
 * Checks the platform's Win32 system queries: metrics, version records, parameters, monitors,
 * change broadcasts, built-in modules and parent background drawing. The fixture installs facts
 * for a 1600 by 900 screen and resets the shared tables, so the expected numbers follow from known
 * values. The tests then change that state, through the ForTesting setters or through Win32 calls,
 * and read it back through the public functions. Because the state is shared across the process,
 * it is reset again after each test.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/modules/BuiltInModules.h"
#include "platform/win/Errors.h"
#include "platform/win/modules/Module.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/system/SystemFacts.h"

namespace {

class SystemTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        hvn::win::SystemFacts facts;
        facts.screenWidth = 1600;
        facts.screenHeight = 900;
        hvn::win::SetSystemFactsForTesting(&facts);
        // Resetting here as well as in TearDown keeps values set earlier in the process out of
        // this test's expectations.
        hvn::win::ResetSystemTables();
    }
    void TearDown() override
    {
        hvn::win::ResetSystemTables();
        hvn::win::SetSystemFactsForTesting(nullptr);
        // One test marks dwmapi.dll and an entry of uxtheme.dll as missing; the reset keeps that
        // from reaching later tests.
        hvn::win::ResetBuiltInModules();
    }
};

TEST_F(SystemTables, MetricsComeFromTheFactsAndTestsSetTheirOwn)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1600);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 900);
    // With no monitor list set there is one monitor, so the virtual screen is as wide as the
    // screen itself.
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1600);
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
    hvn::win::SetSystemMetricForTesting(SM_CYCAPTION, 30);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 30);
    RECT r{0, 0, 100, 100};
    // The caption height set above must reach this calculation too: the top moves from 0 to 0 - 3
    // - 30.
    AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION, FALSE, 0);
    EXPECT_EQ(r.top, -33); // dialog frame 3, caption 30
    // An index without a metric answers 0 and not an error.
    EXPECT_EQ(GetSystemMetrics(12345), 0);
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
    hvn::win::SetDialogBaseUnitsForTesting(7, 15);
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(7, 15));
}

TEST_F(SystemTables, VersionRecordReportsTheFacts)
{
    // These facts replace the fixture's, screen size included, so this test reads version values
    // only.
    hvn::win::SystemFacts facts;
    facts.majorVersion = 5;
    facts.minorVersion = 1;
    facts.servicePack = L"Service Pack 3";
    facts.servicePackMajor = 3;
    hvn::win::SetSystemFactsForTesting(&facts);
    OSVERSIONINFOEXW ex{};
    // The size has to be filled in before the call, since it tells the extended record from the
    // plain one; wServicePackMajor exists only in the extended one.
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 5u);
    EXPECT_EQ(ex.dwMinorVersion, 1u);
    EXPECT_STREQ(ex.szCSDVersion, L"Service Pack 3");
    EXPECT_EQ(ex.wServicePackMajor, 3);
    // The one-word form: NT keeps the top bit clear.
    facts.buildNumber = 2600;
    hvn::win::SetSystemFactsForTesting(&facts);
    // The low byte is the major version 5, the next byte the minor version 1, and the high word
    // the build: 2600 is 0x0A28.
    EXPECT_EQ(GetVersion(), 0x0A280105u);
    facts.platformId = VER_PLATFORM_WIN32_WINDOWS;
    facts.majorVersion = 4;
    facts.minorVersion = 10;
    hvn::win::SetSystemFactsForTesting(&facts);
    // Here the top bit is set and the build number is left out, although it is still 2600; minor
    // version 10 gives the byte 0x0A.
    EXPECT_EQ(GetVersion(), 0x80000A04u);
    facts.platformId = VER_PLATFORM_WIN32_NT;
    OSVERSIONINFOW wrong{};
    // Four bytes short matches neither record size, so the call must refuse it.
    wrong.dwOSVersionInfoSize = sizeof wrong - 4;
    EXPECT_FALSE(GetVersionExW(&wrong));
    facts.versionAvailable = false;
    hvn::win::SetSystemFactsForTesting(&facts);
    OSVERSIONINFOW plain{};
    // The size is right this time, so the failure can come only from versionAvailable.
    plain.dwOSVersionInfoSize = sizeof plain;
    EXPECT_FALSE(GetVersionExW(&plain));
}

TEST_F(SystemTables, ParametersAnswerTheirDefaultsAndTheTestsValues)
{
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const RECT expected{0, 0, 1600, 860}; // a 40-pixel task bar
    EXPECT_TRUE(EqualRect(&work, &expected));
    UINT value = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &value, 0));
    EXPECT_EQ(value, 400u);
    // This setter takes its value in the second argument and needs no pointer, while the matching
    // getter writes through the pointer.
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, 5, nullptr, 0));
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &value, 0);
    EXPECT_EQ(value, 5u);
    hvn::win::SetSystemParameterForTesting(SPI_GETDRAGFULLWINDOWS, 0);
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &value, 0);
    EXPECT_EQ(value, 0u);
    // An action the table does not know fails instead of answering a default.
    EXPECT_FALSE(SystemParametersInfoW(0x7777, 0, &value, 0));
    const RECT top{0, 30, 1600, 900};
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, const_cast<RECT*>(&top), 0));
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.top, 30);
}

TEST_F(SystemTables, MonitorsByPointRectAndWindow)
{
    // The two monitors stand side by side with unequal heights. The virtual screen is 1600 + 1920
    // = 3520 wide, and the strip below the first one, from y 900 to 1200, belongs to no monitor.
    hvn::win::SetMonitorsForTesting({{RECT{0, 0, 1600, 900}, RECT{0, 0, 1600, 860}, true, L"\\\\.\\DISPLAY1"},
                                     {RECT{1600, 0, 3520, 1200}, RECT{1600, 0, 3520, 1200}, false, L"\\\\.\\DISPLAY2"}});
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3520);
    HMONITOR first = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
    HMONITOR second = MonitorFromPoint(POINT{2000, 1000}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(MonitorFromPoint(POINT{10, 1000}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{10, 1000}, MONITOR_DEFAULTTOPRIMARY), first);
    // The point lies about 100 below the second monitor but 100 across and 400 down from the
    // first, so the second is nearer.
    EXPECT_EQ(MonitorFromPoint(POINT{1700, 1300}, MONITOR_DEFAULTTONEAREST), second);
    // 100 columns of this rectangle lie on the first monitor and 300 on the second; the larger
    // share decides.
    const RECT mostlyRight{1500, 0, 1900, 100};
    EXPECT_EQ(MonitorFromRect(&mostlyRight, MONITOR_DEFAULTTONULL), second);
    MONITORINFOEXW info{};
    // The extended size is what asks for szDevice as well; a zero flags value below means that
    // this is not the primary monitor.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(second, reinterpret_cast<MONITORINFO*>(&info)));
    EXPECT_EQ(info.rcMonitor.right, 3520);
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_STREQ(info.szDevice, L"\\\\.\\DISPLAY2");
    MONITORINFO bad{};
    EXPECT_FALSE(GetMonitorInfoW(second, &bad)); // no size given
    hvn::win::RecordingWindow::Options o;
    o.style = WS_POPUP;
    o.rect = RECT{2000, 100, 2100, 200};
    hvn::win::RecordingWindow w(o);
    EXPECT_EQ(MonitorFromWindow(w.Handle(), MONITOR_DEFAULTTONULL), second);
    int count = 0;
    // The callback counts through the pointer in its LPARAM. Returning FALSE at 10 ends an
    // enumeration that would otherwise run on.
    EnumDisplayMonitors(
        nullptr, nullptr, [](HMONITOR, HDC, LPRECT, LPARAM n) -> BOOL { return ++*reinterpret_cast<int*>(n) < 10; },
        reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 2);
}

TEST_F(SystemTables, DisplayAndColourChangesReachTopLevelWindows)
{
    hvn::win::RecordingWindow top(WM_SYSCOLORCHANGE, WM_DISPLAYCHANGE);
    hvn::win::RecordingWindow::Options o;
    o.style = WS_CHILD;
    o.parent = top.Handle();
    hvn::win::RecordingWindow child(o, WM_SYSCOLORCHANGE, WM_DISPLAYCHANGE);
    hvn::win::ChangeDisplayForTesting(1280, 1024, 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    // Take empties the record, so the later check on the same window sees the colour message
    // alone.
    const auto got = top.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_DISPLAYCHANGE));
    EXPECT_EQ(got[0].wParam, 16u);
    EXPECT_EQ(got[0].lParam, MAKELPARAM(1280, 1024));
    const INT index = COLOR_WINDOW;
    const COLORREF old = GetSysColor(COLOR_WINDOW), colour = RGB(1, 2, 3);
    SetSysColors(1, &index, &colour);
    EXPECT_EQ(top.Numbers(), (std::vector<UINT>{WM_SYSCOLORCHANGE}));
    EXPECT_TRUE(child.Messages().empty()); // top-level windows only
    SetSysColors(1, &index, &old);
}

TEST_F(SystemTables, BuiltInModulesAndTheirEntries)
{
    HMODULE user32 = LoadLibraryW(L"user32.dll");
    ASSERT_NE(user32, nullptr);
    // The lookup ignores case and supplies the missing .dll extension.
    EXPECT_EQ(GetModuleHandleW(L"USER32"), user32);
    auto ghosting = reinterpret_cast<void (*)()>(GetProcAddress(user32, "DisableProcessWindowsGhosting"));
    ASSERT_NE(ghosting, nullptr);
    ghosting();
    EXPECT_TRUE(hvn::win::GhostingDisabled());
    EXPECT_EQ(GetProcAddress(user32, "NoSuchEntry"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(user32));

    // A directory in front of the file name does not keep the built-in module from being found.
    HMODULE dwm = LoadLibraryW(L"C:\\Windows\\System32\\dwmapi.dll");
    ASSERT_NE(dwm, nullptr);
    auto isEnabled = reinterpret_cast<HRESULT (*)(BOOL*)>(GetProcAddress(dwm, "DwmIsCompositionEnabled"));
    auto enable = reinterpret_cast<HRESULT (*)(UINT)>(GetProcAddress(dwm, "DwmEnableComposition"));
    ASSERT_NE(isEnabled, nullptr);
    ASSERT_NE(enable, nullptr);
    BOOL on = FALSE;
    EXPECT_EQ(isEnabled(&on), S_OK);
    EXPECT_TRUE(on);
    // The two entries share one state: disabling through this one changes what the other reports
    // next.
    EXPECT_EQ(enable(0), S_OK);
    isEnabled(&on);
    EXPECT_FALSE(on);

    // Only the named entry disappears; the module still loads and its other entries still resolve.
    hvn::win::SetBuiltInEntryMissing(L"uxtheme.dll", "IsThemeActive", true);
    HMODULE theme = LoadLibraryW(L"uxtheme.dll");
    ASSERT_NE(theme, nullptr);
    EXPECT_NE(GetProcAddress(theme, "IsAppThemed"), nullptr);
    EXPECT_EQ(GetProcAddress(theme, "IsThemeActive"), nullptr);
    // The module was loaded earlier in this test and not freed, yet a new load must fail once it
    // is marked missing.
    hvn::win::SetBuiltInModuleMissing(L"dwmapi.dll", true);
    EXPECT_EQ(LoadLibraryW(L"dwmapi.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(SystemTables, AParentPaintsItsBackgroundUnderAChild)
{
    // No visual style: no part of anything shows through.
    EXPECT_FALSE(IsThemeBackgroundPartiallyTransparent(nullptr, 6, 0));

    hvn::win::RecordingWindow::Options outer;
    outer.style = WS_POPUP | WS_VISIBLE;
    outer.rect = {0, 0, 200, 100};
    hvn::win::RecordingWindow parent(outer);
    std::vector<POINT> origins;
    parent.SetHandler([&origins](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        // Both messages carry the device context in wParam. Other messages return nullopt and so
        // are left to the window's usual handling.
        if (message != WM_ERASEBKGND && message != WM_PRINTCLIENT)
            return std::nullopt;
        POINT origin{};
        // The origin is read by setting a dummy one and taking the old value; the second call puts
        // it back, so the next message sees the same context.
        SetViewportOrgEx(reinterpret_cast<HDC>(wParam), 0, 0, &origin);
        SetViewportOrgEx(reinterpret_cast<HDC>(wParam), origin.x, origin.y, nullptr);
        origins.push_back(origin);
        return 1;
    });
    hvn::win::RecordingWindow::Options inner;
    inner.style = WS_CHILD | WS_VISIBLE;
    inner.parent = parent.Handle();
    inner.rect = {30, 20, 130, 46};
    hvn::win::RecordingWindow child(inner);

    HDC dc = CreateCompatibleDC(nullptr);
    // Messages from creating the windows are dropped, leaving only those that the drawing call
    // sends.
    parent.Clear();
    EXPECT_EQ(DrawThemeParentBackground(child.Handle(), dc, nullptr), S_OK);
    EXPECT_EQ(parent.Numbers(), (std::vector<UINT>{WM_ERASEBKGND, WM_PRINTCLIENT}));
    ASSERT_EQ(origins.size(), 2u);
    for (const POINT& origin : origins) {
        // The child sits at (30, 20) in its parent, so shifting the origin by the negative puts
        // the parent's pixel (30, 20) at the child's (0, 0).
        EXPECT_EQ(origin.x, -30);
        EXPECT_EQ(origin.y, -20);
    }
    POINT after{};
    SetViewportOrgEx(dc, 0, 0, &after);
    EXPECT_EQ(after.x, 0) << "the origin is restored";
    EXPECT_EQ(after.y, 0);
    DeleteDC(dc);
    EXPECT_EQ(DrawThemeParentBackground(parent.Handle(), nullptr, nullptr), E_FAIL) << "no parent, no dc";
}

} // namespace
