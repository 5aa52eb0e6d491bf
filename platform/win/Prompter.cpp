#include "platform/win/Prompter.h"

#include <mutex>

namespace {

struct PrompterState {
    std::mutex lock;
    hvn::win::Prompter::Responder responder;
    std::vector<hvn::win::Prompt> log;
};

PrompterState& State()
{
    static auto* state = new PrompterState;
    return *state;
}

} // namespace

namespace hvn::win {

void Prompter::SetResponder(Responder responder)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().responder = std::move(responder);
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
}

int Prompter::DefaultAnswer(UINT type)
{
    static const int buttons[6][3] = {{IDOK, IDOK, IDOK},         {IDOK, IDCANCEL, IDCANCEL},
                                      {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                      {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
    const UINT kind = type & 0xFu;
    const UINT which = (type >> 8) & 0xFu;
    return kind < 6 ? buttons[kind][which < 3 ? which : 0] : IDOK;
}

} // namespace hvn::win

extern "C" int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type)
{
    hvn::win::Prompt prompt{text ? text : L"", caption ? caption : L"", type, 0};
    hvn::win::Prompter::Responder responder;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        responder = State().responder;
    }
    prompt.answer = responder ? responder(prompt) : hvn::win::Prompter::DefaultAnswer(type);
    std::lock_guard<std::mutex> guard(State().lock);
    State().log.push_back(prompt);
    return prompt.answer;
}
