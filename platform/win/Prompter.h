#pragma once
// Answers instead of people: MessageBoxW asks the prompter, which logs every question and
// takes its answer from the responder a test or an automation script installed; without
// one it answers with the default button of the box's type.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define MB_OK 0x0u
#define MB_OKCANCEL 0x1u
#define MB_ABORTRETRYIGNORE 0x2u
#define MB_YESNOCANCEL 0x3u
#define MB_YESNO 0x4u
#define MB_RETRYCANCEL 0x5u
#define MB_ICONERROR 0x10u
#define MB_ICONQUESTION 0x20u
#define MB_ICONWARNING 0x30u
#define MB_ICONINFORMATION 0x40u
#define MB_DEFBUTTON2 0x100u
#define MB_DEFBUTTON3 0x200u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

extern "C" {
HVN_PLATFORM_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
}

namespace hvn::win {

struct Prompt {
    std::wstring text;
    std::wstring caption;
    UINT type;
    int answer;
};

class HVN_PLATFORM_API Prompter {
public:
    using Responder = std::function<int(const Prompt&)>;

    // Installs a responder for every following question (empty: default answers).
    static void SetResponder(Responder responder);
    // The questions asked so far, with their answers.
    static std::vector<Prompt> Log();
    static void ClearLog();
    // The default button of a box type.
    static int DefaultAnswer(UINT type);
};

} // namespace hvn::win
