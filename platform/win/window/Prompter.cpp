/*
 * Settles modal questions from one process-wide state behind a single mutex. MessageBoxW packs its
 * arguments into a prompt for Ask, which tries the asker registered for the prompt's kind when a
 * person is there to answer, and otherwise runs RunModalLoop. That loop pumps messages until the
 * thread is idle, takes one scripted step per idle turn, and ends through the responder or the
 * default answer when no step is left. Responder, askers and overrun handler are copied out under
 * the lock and called after its release, so they may call back into the prompter.
 */
#include "platform/win/window/Prompter.h"

#include <deque>
#include <map>
#include <mutex>

#include "platform/win/window/DisplayBackend.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

// `scripted` stays true when `steps` runs empty: that is how a script that ran out is told from no
// script at all.
struct PrompterState {
    std::mutex lock;
    std::map<std::wstring, hvn::win::ScreenAsker> askers;
    hvn::win::Prompter::Responder responder;
    hvn::win::Prompter::OverrunHandler overrun;
    bool scripted = false;
    std::deque<hvn::win::PromptStep> steps;
    unsigned overruns = 0;
    std::vector<hvn::win::Prompt> log;
};

PrompterState& State()
{
    // Allocated once and not deleted, so a question asked while static objects are being destroyed
    // still finds its state.
    static auto* state = new PrompterState;
    return *state;
}

// The next step of the script: 1 taken, 0 no script, -1 the script ran out.
int NextStep(hvn::win::PromptStep& step)
{
    std::lock_guard<std::mutex> guard(State().lock);
    if (!State().scripted)
        return 0;
    if (State().steps.empty()) {
        ++State().overruns;
        return -1;
    }
    step = std::move(State().steps.front());
    State().steps.pop_front();
    return 1;
}

} // namespace

namespace hvn::win {

void Prompter::SetResponder(Responder responder)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().responder = std::move(responder);
}

void Prompter::Script(const std::vector<int>& answers)
{
    // Each number becomes a step without an action: {IDYES, IDNO} answers two questions, the first
    // with Yes.
    std::vector<PromptStep> steps;
    for (int a : answers)
        steps.push_back(PromptStep{a, nullptr, {}});
    ScriptSteps(std::move(steps));
}

void Prompter::ScriptSteps(std::vector<PromptStep> steps)
{
    std::lock_guard<std::mutex> guard(State().lock);
    // Steps left from an earlier script are replaced. An empty list counts as a script too, so the
    // next question is an overrun.
    State().scripted = true;
    State().steps.assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
}

void Prompter::ClearScript()
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().scripted = false;
    State().steps.clear();
}

size_t Prompter::StepsLeft()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().steps.size();
}

void Prompter::SetOverrunHandler(OverrunHandler handler)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().overrun = std::move(handler);
}

unsigned Prompter::Overruns()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().overruns;
}

std::vector<Prompt> Prompter::Log()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().log;
}

void Prompter::ClearLog()
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().log.clear();
    State().overruns = 0;
}

int Prompter::DefaultAnswer(UINT type)
{
    static const int buttons[6][3] = {{IDOK, IDOK, IDOK},         {IDOK, IDCANCEL, IDCANCEL},
                                      {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                      {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
    // The low four bits pick the row and bits 8 to 11 the column: MB_YESNOCANCEL | MB_DEFBUTTON2
    // is 0x103, so row 3, column 1, IDNO. Rows with fewer than three buttons repeat their last
    // one; a column past 2 falls back to the first button, a row past 5 to IDOK.
    const UINT kind = type & 0xFu;
    const UINT which = (type >> 8) & 0xFu;
    return kind < 6 ? buttons[kind][which < 3 ? which : 0] : IDOK;
}

int Prompter::Respond(const Prompt& question, int defaultAnswer)
{
    Responder responder;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // Copied because the call below must run without the lock: a responder that reads Log()
        // would otherwise lock the mutex a second time.
        responder = State().responder;
    }
    return responder ? responder(question) : defaultAnswer;
}

bool PeopleAnswer()
{
    if (!detail::Backend())
        return false;
    std::lock_guard<std::mutex> guard(State().lock);
    return !State().scripted && !State().responder;
}

void SetScreenAsker(const std::wstring& kind, ScreenAsker asker)
{
    std::lock_guard<std::mutex> guard(State().lock);
    if (asker)
        State().askers[kind] = std::move(asker);
    else
        State().askers.erase(kind);
}

void RunPeopleLoop(HWND alive, const std::function<bool()>& done)
{
    // `done` is looked at between messages only, so a change to it is noticed once the next
    // message has been handled.
    while (!done() && (!alive || IsWindow(alive))) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The program is asked to end: the question ends, and the outer loop ends too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (got < 0)
            return;
        if (PreTranslate(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void RunModalLoop(HWND owner, HWND dialog, const Prompt& question, const std::function<bool()>& done,
                  const std::function<void(int)>& answer, const std::function<void()>& fallback,
                  std::wstring* answerText)
{
    const HWND focus = GetFocus();
    // Only an owner that was enabled is disabled here and enabled again below; one an outer modal
    // loop had disabled stays disabled.
    const bool disabled = owner && IsWindow(owner) && IsWindowEnabled(owner);
    if (disabled)
        EnableWindow(owner, FALSE);
    // Every idle turn takes a step, and the script is finite: the loop ends.
    while (!done()) {
        if (PumpMessages() > 0)
            continue;
        if (owner && IsWindow(owner))
            SendMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog));
        // The WM_ENTERIDLE handler may have settled the question; a step taken now would be lost
        // to the next one.
        if (done())
            break;
        PromptStep step;
        const int got = NextStep(step);
        if (got > 0) {
            if (step.action) {
                step.action(dialog);
            } else {
                // The text is stored first, so that `answer` already finds it in place.
                if (answerText)
                    *answerText = step.text;
                answer(step.answer);
            }
            continue;
        }
        if (got < 0) {
            Prompter::OverrunHandler handler;
            {
                std::lock_guard<std::mutex> guard(State().lock);
                handler = State().overrun;
            }
            if (handler)
                handler(question);
        }
        // The loop ends after the fallback whatever `done` says.
        fallback();
        break;
    }
    // Messages handled meanwhile may have destroyed the owner or the focus window, so both are
    // tested again.
    if (disabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    if (focus && IsWindow(focus))
        SetFocus(focus);
}

} // namespace hvn::win

namespace hvn::win {

void LogPrompt(const Prompt& prompt)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().log.push_back(prompt);
}

Prompt Ask(Prompt prompt, int defaultAnswer)
{
    if (PeopleAnswer()) {
        ScreenAsker asker;
        {
            std::lock_guard<std::mutex> guard(State().lock);
            auto it = State().askers.find(prompt.kind);
            if (it != State().askers.end())
                asker = it->second;
        }
        // An asker that answers false leads on to the modal loop, where the default answer
        // applies.
        if (asker && asker(prompt)) {
            std::lock_guard<std::mutex> guard(State().lock);
            State().log.push_back(prompt);
            return prompt;
        }
    }
    bool answered = false;
    // The callbacks write into the local `prompt`. The dialog is null here: a step with an action
    // runs with a null handle and leaves the question open, so the loop goes on to the next step.
    RunModalLoop(
        prompt.owner, nullptr, prompt, [&] { return answered; },
        [&](int a) {
            prompt.answer = a;
            prompt.scripted = true;
            answered = true;
        },
        [&] {
            prompt.answer = Prompter::Respond(prompt, defaultAnswer);
            answered = true;
        },
        &prompt.answerText);
    std::lock_guard<std::mutex> guard(State().lock);
    State().log.push_back(prompt);
    return prompt;
}

} // namespace hvn::win

extern "C" int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    hvn::win::Prompt prompt;
    prompt.text = text ? text : L"";
    prompt.caption = caption ? caption : L"";
    prompt.type = type;
    prompt.owner = owner;
    prompt.icon = type & MB_ICONMASK;
    prompt.buttons = type & MB_TYPEMASK;
    return hvn::win::Ask(prompt, hvn::win::Prompter::DefaultAnswer(type)).answer;
}
