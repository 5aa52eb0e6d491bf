#pragma once
// Answers instead of people: MessageBoxW asks the prompter, which logs every question and
// takes its answer from the script a test or an automation run installed (in order), else
// from the responder, else the default button of the box's type. Questions are asked in a
// modal loop: the owner is disabled, waiting messages are handled, and the answer is taken
// when the thread is idle; enabling, activation and focus come back afterwards. Modal
// dialogs use the same loop (RunModalLoop) with steps that act on the dialog.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Geometry.h"
#include "platform/win/Types.h"

#define MB_OK 0x0u
#define MB_OKCANCEL 0x1u
#define MB_ABORTRETRYIGNORE 0x2u
#define MB_YESNOCANCEL 0x3u
#define MB_YESNO 0x4u
#define MB_RETRYCANCEL 0x5u
#define MB_ICONERROR 0x10u
#define MB_ICONHAND MB_ICONERROR
#define MB_ICONSTOP MB_ICONERROR
#define MB_ICONQUESTION 0x20u
#define MB_ICONWARNING 0x30u
#define MB_ICONEXCLAMATION MB_ICONWARNING
#define MB_ICONINFORMATION 0x40u
#define MB_ICONASTERISK MB_ICONINFORMATION
#define MB_DEFBUTTON1 0x000u
#define MB_DEFBUTTON2 0x100u
#define MB_DEFBUTTON3 0x200u
#define MB_APPLMODAL 0x0000u
#define MB_SYSTEMMODAL 0x1000u
#define MB_TASKMODAL 0x2000u
#define MB_TYPEMASK 0x000Fu
#define MB_ICONMASK 0x00F0u
#define MB_DEFMASK 0x0F00u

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
    UINT type = 0;
    int answer = 0;
    HWND owner = nullptr;
    UINT icon = 0;    // MB_ICON... of the type
    UINT buttons = 0; // MB_OK... of the type
    bool scripted = false;
    // What asks: "MessageBox", "Menu", "FileOpen", "FileSave", "Color", "Font", "Folder".
    std::wstring kind = L"MessageBox";
    // A text answer (a file name, a folder) where the question takes one.
    std::wstring answerText;
    // What the question is about, for the question on the screen: the menu, the file
    // dialog's structure, the colour or font dialog's; the point a menu opens at.
    void* subject = nullptr;
    POINT at{0, 0};
    UINT flags = 0;
};

// One step of a script: an answer for a message box (or a dialog that takes answers), or
// an action on the modal dialog that is waiting.
struct PromptStep {
    int answer = 0;
    std::function<void(HWND dialog)> action;
    std::wstring text; // the text answer of questions that take one
};

class HVN_PLATFORM_API Prompter {
public:
    using Responder = std::function<int(const Prompt&)>;
    using OverrunHandler = std::function<void(const Prompt&)>;

    // Installs a responder for every following question (empty: default answers).
    static void SetResponder(Responder responder);
    // Answers the next questions in this order; a question past the end is an overrun.
    static void Script(const std::vector<int>& answers);
    static void ScriptSteps(std::vector<PromptStep> steps);
    // No script: questions go to the responder or get their default again.
    static void ClearScript();
    static size_t StepsLeft();
    // Called for a question asked after an installed script ran out (tests fail there);
    // the question then gets its default answer.
    static void SetOverrunHandler(OverrunHandler handler);
    static unsigned Overruns();
    // The questions asked so far, with their answers.
    static std::vector<Prompt> Log();
    static void ClearLog();
    // The default button of a box type.
    static int DefaultAnswer(UINT type);
    // The responder's answer to `question`, or `defaultAnswer` without one: what a dialog of
    // its own asks when its modal loop found no scripted step.
    static int Respond(const Prompt& question, int defaultAnswer);
};

// Whether questions go to a person: a display shows the windows and neither a script nor a
// responder is installed. Headless runs, scripts and responders keep their answers.
HVN_PLATFORM_API bool PeopleAnswer();
// Asks a person on the screen instead of the default answer (a kind's own window: the
// message box, the menu, the file dialog...): fills the answer (and its text) and answers
// true, or false when it could not show, and the default answer holds.
using ScreenAsker = std::function<bool(Prompt&)>;
HVN_PLATFORM_API void SetScreenAsker(const std::wstring& kind, ScreenAsker asker);
// Handles the calling thread's messages, waiting for them, until `done` holds, the window
// `alive` is gone or WM_QUIT comes (it is posted again for the outer loop). The modal loop
// of questions a person answers: timers, paints and messages sent by other threads flow.
HVN_PLATFORM_API void RunPeopleLoop(HWND alive, const std::function<bool()>& done);

// The modal loop of message boxes and dialogs, on the calling thread: disables `owner`
// (when it is enabled) and handles messages until `done` answers true. Each time the
// thread is idle, the owner hears WM_ENTERIDLE and the next scripted step is taken (an
// action runs with `dialog`, an answer goes to `answer`); past an installed script the
// overrun handler hears `question` and `fallback` ends the loop, as it does at once
// without a script. Enabling, activation and focus are then restored.
// Asks one question in the modal loop and logs it: a scripted answer (with its text), else
// the responder's, else `defaultAnswer`. Returns the prompt with its answer filled in.
HVN_PLATFORM_API Prompt Ask(Prompt question, int defaultAnswer);
// Adds a question that was settled elsewhere (a modal dialog's end) to the log.
HVN_PLATFORM_API void LogPrompt(const Prompt& prompt);

HVN_PLATFORM_API void RunModalLoop(HWND owner, HWND dialog, const Prompt& question, const std::function<bool()>& done,
                                   const std::function<void(int)>& answer, const std::function<void()>& fallback,
                                   std::wstring* answerText = nullptr);

} // namespace hvn::win
