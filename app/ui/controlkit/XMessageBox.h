#pragma once
// The program's message box with buttons of its own: up to four captions, given as one text
// separated by line feeds, answer 23, 24, 25 and 26 from the left. This form asks through
// the platform's prompter (which logs the question and takes scripted answers); on a screen
// a box with custom buttons is the platform's OK/Cancel box, OK for the first button.
// A box with a "don't ask again" check box remembers a ticked answer in the registry under
// the caller's module name and line, and later calls there return it without asking.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/Types.h"

constexpr int IDCUSTOM1 = 23;
constexpr int IDCUSTOM2 = 24;
constexpr int IDCUSTOM3 = 25;
constexpr int IDCUSTOM4 = 26;

struct XMessageBoxParams {
    UINT helpContextId = 0;
    int timeoutSeconds = 0;
    int disabledSeconds = 0;
    // The box on the screen; -1, -1 centres it.
    int x = 0;
    int y = 0;
    DWORD options = 0;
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
    COLORREF textColour = COLORREF(-1);
    COLORREF backgroundColour = COLORREF(-1);
};

// The check-box styles and the bits they add to the answer when ticked.
constexpr UINT MB_DONOTASKAGAIN = 0x01000000;
constexpr UINT MB_DONOTTELLAGAIN = 0x02000000;
constexpr UINT MB_DONOTSHOWAGAIN = 0x04000000;
constexpr UINT kXMessageBoxCheckBits = MB_DONOTASKAGAIN | MB_DONOTTELLAGAIN | MB_DONOTSHOWAGAIN;

// Defaults: centred, no timeout, empty texts.
void InitMessageBoxParams(XMessageBoxParams& params);

// The pressed button: a custom button's 23 and up, else the platform box's answer.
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
