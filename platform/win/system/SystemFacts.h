#pragma once
// What the system says about itself, as the Windows queries would report it: version and
// edition, process architecture, processor, memory, screen and disk. Filled from uname,
// /proc, sysinfo and statvfs; tests inject facts of their own. Also the tables of the
// window system that tests set: system metrics (the screen's from these facts), system
// parameters, dialog base units and monitors.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/Geometry.h"

#include "platform/win/Export.h"
#include "platform/win/LogFont.h"
#include "platform/win/Types.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 1
#define VER_NT_DOMAIN_CONTROLLER 2
#define VER_NT_SERVER 3

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_MIPS 1
#define PROCESSOR_ARCHITECTURE_ALPHA 2
#define PROCESSOR_ARCHITECTURE_PPC 3
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_CMOUSEBUTTONS 43
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_CXMINIMIZED 57
#define SM_CYMINIMIZED 58
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_NETWORK 63
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_MOUSEWHEELPRESENT 75
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_SAMEDISPLAYFORMAT 81
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84
#define SM_TABLETPC 86
#define SM_MEDIACENTER 87
#define SM_STARTER 88
#define SM_MOUSEHORIZONTALWHEELPRESENT 91
#define SM_CXPADDEDBORDER 92
#define SM_REMOTESESSION 0x1000

#define SPI_GETBEEP 0x0001
#define SPI_GETDRAGFULLWINDOWS 0x0026
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_SETNONCLIENTMETRICS 0x002A
#define SPI_SETWORKAREA 0x002F
#define SPI_GETWORKAREA 0x0030
#define SPI_GETSCREENREADER 0x0046
#define SPI_GETSNAPTODEFBUTTON 0x005F
#define SPI_GETMOUSEHOVERWIDTH 0x0062
#define SPI_GETMOUSEHOVERHEIGHT 0x0064
#define SPI_GETMOUSEHOVERTIME 0x0066
#define SPI_SETMOUSEHOVERTIME 0x0067
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_SETWHEELSCROLLLINES 0x0069
#define SPI_GETMENUANIMATION 0x1002
#define SPI_GETGRADIENTCAPTIONS 0x1008
#define SPI_GETKEYBOARDCUES 0x100A
#define SPI_GETFLATMENU 0x1022
#define SPI_GETCLIENTAREAANIMATION 0x1042

#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001
#define CCHDEVICENAME 32

struct HMONITOR__;
using HMONITOR = HMONITOR__*;
struct HDC__;
using HDC = HDC__*;
using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, LPRECT, LPARAM);

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};

struct MONITORINFOEXW {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
    WCHAR szDevice[CCHDEVICENAME];
};

// The sizes and fonts of the non-client areas (SPI_GETNONCLIENTMETRICS). cbSize is the
// whole record, or the record without iPaddedBorderWidth as older callers give it.
struct NONCLIENTMETRICSW {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
};

// The version record; the extended form is told apart by its size.
struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    wchar_t szCSDVersion[128];
};
struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    wchar_t szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

extern "C" {
// Reports the system facts (injectable, see SystemFacts); fails for a record of another size
// or when the facts say the version cannot be asked.
HVN_PLATFORM_API BOOL GetVersionExW(OSVERSIONINFOW* info);
// The version in one word: major in the low byte, minor in the next, the build in the high
// word, whose top bit is set on systems other than NT.
HVN_PLATFORM_API DWORD GetVersion();
HVN_PLATFORM_API int GetSystemMetrics(int index);
// Integer and BOOL parameters answer through a UINT at `param`; the work area through a
// RECT. SPI_SETWORKAREA sets the primary monitor's, SPI_SETMOUSEHOVERTIME and
// SPI_SETWHEELSCROLLLINES take uiParam. SPI_GETNONCLIENTMETRICS and
// SPI_SETNONCLIENTMETRICS take a NONCLIENTMETRICSW whose cbSize (and uiParam, when not 0)
// is one of its two sizes; the fonts are "Segoe UI" of 12 pixels (the caption's bold)
// until set. Unknown actions fail.
HVN_PLATFORM_API BOOL SystemParametersInfoW(UINT action, UINT uiParam, LPVOID param, UINT winIni);
// Width in the low word, height in the high word.
HVN_PLATFORM_API LONG GetDialogBaseUnits();
HVN_PLATFORM_API HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HVN_PLATFORM_API HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
HVN_PLATFORM_API HMONITOR MonitorFromWindow(HWND window, DWORD flags);
// MONITORINFO or MONITORINFOEXW, told apart by cbSize.
HVN_PLATFORM_API BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
HVN_PLATFORM_API BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data);
}

namespace hvn::win {

struct SystemFacts {
    // Version record (extended form) and product information.
    bool versionAvailable = true;
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    DWORD majorVersion = 10;
    DWORD minorVersion = 0;
    DWORD buildNumber = 0;
    std::wstring servicePack; // e.g. "Service Pack 1"
    WORD servicePackMajor = 0;
    WORD servicePackMinor = 0;
    WORD suiteMask = 0;
    BYTE productType = VER_NT_WORKSTATION;
    DWORD productCode = 0;
    // Metrics asked for XP editions.
    bool mediaCenter = false;
    bool tabletPc = false;
    bool starter = false;
    // A 32-bit process on a 64-bit system.
    bool wow64 = false;
    // Processor, as the system information reports it.
    WORD processorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
    DWORD processorType = 0;
    WORD processorLevel = 0;    // family
    WORD processorRevision = 0; // model in the high byte, stepping in the low
    DWORD processorCount = 1;
    std::wstring processorName;
    std::wstring processorVendor;
    std::wstring processorIdentifier;
    // Memory in bytes.
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalCommit = 0;
    uint64_t availableCommit = 0;
    // Screen.
    int screenWidth = 1920;
    int screenHeight = 1080;
    int bitsPerPixel = 32;
    int planes = 1;
    int rasterCaps = 0; // 0x0100: palette device
    int paletteSize = 0;
};

// The facts now: injected ones when a test set them, else the system's (memory fresh).
HVN_PLATFORM_API SystemFacts GetSystemFacts();
// Facts for tests; null returns to the system's.
HVN_PLATFORM_API void SetSystemFactsForTesting(const SystemFacts* facts);
// Bytes available to the caller on the volume of a path; false when it cannot be asked.
HVN_PLATFORM_API bool FreeDiskSpace(const std::wstring& path, uint64_t& freeBytes);

// A metric of the tests' own (the screen's come from the facts unless set here).
HVN_PLATFORM_API void SetSystemMetricForTesting(int index, int value);
// A parameter of the tests' own, for the SPI_GET... actions that answer a UINT.
HVN_PLATFORM_API void SetSystemParameterForTesting(UINT action, UINT value);
HVN_PLATFORM_API void SetDialogBaseUnitsForTesting(int width, int height);

struct MonitorFacts {
    RECT area;
    RECT work;
    bool primary;
    std::wstring device; // "\\.\DISPLAY1"
};
// The monitors (empty: one primary monitor of the facts' screen with a 40-pixel task bar
// at the bottom).
HVN_PLATFORM_API std::vector<MonitorFacts> Monitors();
HVN_PLATFORM_API void SetMonitorsForTesting(const std::vector<MonitorFacts>& monitors);
// A new screen size and depth: the facts and the primary monitor change, and every
// top-level window hears WM_DISPLAYCHANGE (depth, MAKELPARAM(width, height)).
HVN_PLATFORM_API void ChangeDisplayForTesting(int width, int height, int bitsPerPixel);
// The screen's resolution in pixels per inch: a test's, else the display's (its Xft.dpi
// setting when the X server has one), else 96. Fonts given in points and the dialog units
// that follow them scale with it.
HVN_PLATFORM_API int ScreenDpi();
// 0 takes the test's resolution away.
HVN_PLATFORM_API void SetScreenDpiForTesting(int dpi);
// Every table above back to its defaults.
HVN_PLATFORM_API void ResetSystemTables();

} // namespace hvn::win

namespace hvn::win::detail {
// The screen of the display back-end (its size and work area) stands in for the default
// screen of the facts and monitors; a null work area takes it away again. Facts and
// monitors that tests set still win.
void SetScreenOfDisplay(int width, int height, const RECT* work);
// The display's resolution (0: none, the default of 96 holds).
void SetDpiOfDisplay(int dpi);
} // namespace hvn::win::detail
