#pragma once
// The program's message box with buttons of its own: up to four captions, given as one text
// separated by line feeds, answer 23, 24, 25 and 26 from the left. This form asks through
// the platform's prompter (which logs the question and takes scripted answers); on a screen
// a box with custom buttons is the platform's OK/Cancel box, OK for the first button.
#include <string>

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
    COLORREF textColour = COLORREF(-1);
    COLORREF backgroundColour = COLORREF(-1);
};

// Defaults: centred, no timeout, empty texts.
void InitMessageBoxParams(XMessageBoxParams& params);

// The pressed button: a custom button's 23 and up, else the platform box's answer.
int XMessageBox(HWND parent, LPCWSTR message, LPCWSTR caption, UINT style, XMessageBoxParams* params);

// The question before assembly members become plain parts: the two buttons of texts 2164
// and 33821, the application's title, the warning icon; true for the first button.
bool AskAssemblyConversion(const std::wstring& message);
