#pragma once
// The program's message box with buttons of its own: a dialog template made in memory for
// each box, run modally in a loop of its own, answering the identifier of the pressed
// button. Beyond the platform box: up to four custom captions (one text separated by line
// feeds, answering 23, 24, 25 and 26 from the left), more button sets, Help and Report
// buttons, a "don't ask again" check box whose ticked answer is remembered in the registry
// under the caller's module name and line, a countdown that presses the default button, a
// time during which the buttons stay disabled, icons and colours of the caller's, a layout
// of later systems (buttons to the right on a band in the window colour) and Ctrl+C copying
// of the whole box. Headless runs answer it through the prompter as modal dialogs are: a
// scripted answer presses that button (with the check box ticked when the answer carries
// its bit), a scripted action works on the box; without a script the responder answers,
// else the default button.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/Types.h"

constexpr int IDCUSTOM1 = 23;
constexpr int IDCUSTOM2 = 24;
constexpr int IDCUSTOM3 = 25;
constexpr int IDCUSTOM4 = 26;

// Buttons beyond the platform box's (the system's names where it has them).
#ifndef IDTRYAGAIN
#define IDTRYAGAIN 10
#endif
#ifndef IDCONTINUE
#define IDCONTINUE 11
#endif
constexpr int IDSKIP = 14;
constexpr int IDSKIPALL = 15;
constexpr int IDIGNOREALL = 16;
constexpr int IDYESTOALL = 19;
constexpr int IDNOTOALL = 20;
constexpr int IDXMBHELP = 300;
constexpr int IDXMBREPORT = 301;
// Controls of the box.
constexpr int IDXMBICON = 1000;
constexpr int IDXMBMESSAGE = 1001;
constexpr int IDXMBCHECKBOX = 5555;

// Button sets beyond the platform box's (the low four bits of the style).
#ifndef MB_CANCELTRYCONTINUE
#define MB_CANCELTRYCONTINUE 6u
#endif
constexpr UINT MB_CONTINUEABORT = 7;
constexpr UINT MB_SKIPSKIPALLCANCEL = 8;
constexpr UINT MB_IGNOREIGNOREALLCANCEL = 9;
#ifndef MB_DEFBUTTON4
#define MB_DEFBUTTON4 0x300u
#endif
constexpr UINT MB_DEFBUTTON5 = 0x400;
constexpr UINT MB_DEFBUTTON6 = 0x500;
// Style flags of this box.
#ifndef MB_HELP
#define MB_HELP 0x4000u
#endif
#ifndef MB_SETFOREGROUND
#define MB_SETFOREGROUND 0x10000u
#endif
#ifndef MB_TOPMOST
#define MB_TOPMOST 0x40000u
#endif
constexpr UINT MB_YESTOALL = 0x08000000;
constexpr UINT MB_NOTOALL = 0x10000000;
constexpr UINT MB_NORESOURCE = 0x20000000;
constexpr UINT MB_NOSOUND = 0x40000000;
// Added to the answer when the countdown pressed the default button.
constexpr UINT kXMessageBoxTimedOut = 0x80000000u;

// Options of the parameter block.
constexpr DWORD kXmbRightJustify = 1;
constexpr DWORD kXmbVista = 2;
constexpr DWORD kXmbNarrow = 4;

// The Report button's call: the message text and the block's report data.
using XMessageBoxReportFunction = void (*)(LPCWSTR message, DWORD data);

// The 19 captions a caller may give (an empty one keeps the default), in this order.
enum XMessageBoxCaption {
    kXmbAbort, kXmbCancel, kXmbContinue, kXmbDontAskAgain, kXmbDontTellAgain, kXmbDontShowAgain, kXmbHelp,
    kXmbIgnore, kXmbIgnoreAll, kXmbNo, kXmbNoToAll, kXmbOk, kXmbReport, kXmbRetry, kXmbSkip, kXmbSkipAll,
    kXmbTryAgain, kXmbYes, kXmbYesToAll, kXmbCaptionCount
};

struct XMessageBoxParams {
    UINT helpContextId = 0;
    int timeoutSeconds = 0;
    int disabledSeconds = 0;
    // The box on the screen; 0, 0 (or -1, -1) centres it on its owner.
    int x = 0;
    int y = 0;
    DWORD options = 0;
    // Where language texts and icons come from; none: the program's.
    HINSTANCE stringsModule = nullptr;
    HINSTANCE iconModule = nullptr;
    DWORD iconId = 0;
    wchar_t iconName[260] = {};
    DWORD customButtonsId = 0;
    // Up to four captions separated by line feeds.
    wchar_t customButtons[260] = {};
    DWORD reportCaptionId = 0;
    wchar_t reportCaption[260] = {};
    wchar_t companyKey[260] = {};
    // With the line, names the remembered answer; not owned.
    const wchar_t* moduleName = nullptr;
    int32_t lineNumber = 0;
    DWORD reportData = 0;
    // None: no Report button.
    XMessageBoxReportFunction reportFunction = nullptr;
    COLORREF textColour = COLORREF(-1);
    COLORREF backgroundColour = COLORREF(-1);
    BOOL useCallerCaptions = FALSE;
    wchar_t callerCaptions[kXmbCaptionCount][260] = {};
};

// The check-box styles and the bits they add to the answer when ticked.
constexpr UINT MB_DONOTASKAGAIN = 0x01000000;
constexpr UINT MB_DONOTTELLAGAIN = 0x02000000;
constexpr UINT MB_DONOTSHOWAGAIN = 0x04000000;
constexpr UINT kXMessageBoxCheckBits = MB_DONOTASKAGAIN | MB_DONOTTELLAGAIN | MB_DONOTSHOWAGAIN;

// Defaults: centred (-1, -1), no timeout, empty texts.
void InitMessageBoxParams(XMessageBoxParams& params);

// The pressed button (a custom button's 23 and up) plus the ticked check box's bit and,
// when the countdown pressed it, kXMessageBoxTimedOut; -1 when the box could not be made.
// Message and caption may be language text ids (values up to 0xFFFF).
int XMessageBox(HWND parent, LPCWSTR message, LPCWSTR caption, UINT style, XMessageBoxParams* params);

// The captions of the custom buttons: at most four, split at line feeds.
std::vector<std::wstring> XMessageBoxCustomButtons(const wchar_t* text);
// The index of the default button among `count`: the style's, or the first when it has
// fewer buttons.
int XMessageBoxDefaultIndex(UINT style, int count);
// Where a remembered answer lives: the key below HKEY_CURRENT_USER and the value name made
// from the module name (its first 490 UTF-16 units) and the line.
std::wstring XMessageBoxRegistryKey(const std::wstring& companyKey, const std::wstring& programFile);
std::wstring XMessageBoxValueName(const std::wstring& moduleName, int32_t line);
// The box as copied to the clipboard: title, message and button captions between lines of
// dashes, CRLF line ends.
std::wstring XMessageBoxClipboardText(const std::wstring& title, const std::wstring& message,
                                      const std::vector<std::wstring>& captions);

// The question before assembly members become plain parts: the two buttons of texts 2164
// and 33821, the application's title, the warning icon; true for the first button.
bool AskAssemblyConversion(const std::wstring& message);
