/*
 * Asks a question with button captions of the caller's choice, or with the platform's plain box
 * when there are none. The captions come from the parameters, as text or loaded by id, and are
 * split at line feeds; an empty result selects the plain box. The meaning of the answer therefore
 * depends on the captions: custom numbers in one case, the platform's own in the other.
 */
#include "ui/mainframe/XMessageBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/strings/LoadResourceText.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Prompter.h"

namespace {

std::vector<std::wstring> SplitButtons(const wchar_t* text)
{
    std::vector<std::wstring> out;
    std::wstring current;
    // An empty caption between two line feeds still counts as a button: "Yes\n\nNo" gives three
    // captions, so "No" is the third and answers 25. An empty rest at the end is dropped: "Yes\n"
    // gives one.
    for (const wchar_t* c = text; *c && out.size() < 4; ++c) {
        if (*c == L'\n') {
            out.push_back(current);
            current.clear();
        } else {
            current += *c;
        }
    }
    if (!current.empty() && out.size() < 4)
        out.push_back(current);
    return out;
}

void CopyText(wchar_t (&to)[260], const std::wstring& from)
{
    // Longer text is cut to 259 characters so that the closing zero still fits at index 259.
    const size_t n = std::min(from.size(), size_t(259));
    std::copy_n(from.begin(), n, to);
    to[n] = 0;
}

} // namespace

void InitMessageBoxParams(XMessageBoxParams& params)
{
    params = XMessageBoxParams{};
    // The type's own defaults are 0, 0, so the centred position has to be set after the reset.
    params.x = -1;
    params.y = -1;
}

int XMessageBox(HWND parent, LPCWSTR message, LPCWSTR caption, UINT style, XMessageBoxParams* params)
{
    std::vector<std::wstring> buttons;
    if (params) {
        // A caption text already present wins over the id. The loaded text is written into the
        // caller's parameters and is still there after the call.
        if (!params->customButtons[0] && params->customButtonsId)
            CopyText(params->customButtons, LoadResourceText(params->customButtonsId));
        buttons = SplitButtons(params->customButtons);
    }
    if (buttons.empty())
        return MessageBoxW(parent, message, caption, style);
    if (hvn::win::PeopleAnswer()) {
        // A person sees the platform box: OK stands for the first button, Cancel for the
        // second (or, with one button, for none).
        const int answer = MessageBoxW(parent, message, caption, MB_OKCANCEL | (style & MB_ICONMASK));
        return answer == IDOK ? IDCUSTOM1 : buttons.size() > 1 ? IDCUSTOM2 : IDCANCEL;
    }
    hvn::win::Prompt question;
    question.kind = L"XMessageBox";
    question.text = message ? message : L"";
    question.caption = caption ? caption : L"";
    question.type = style;
    question.icon = style & MB_ICONMASK;
    question.owner = parent;
    question.subject = params;
    // The default-button bits sit in the third hex digit, so MB_DEFBUTTON4, 0x300, gives 3. With
    // two captions that is held to 1, and 24 is passed as the default answer.
    const int defaultButton = std::min(int((style & MB_DEFMASK) >> 8), int(buttons.size()) - 1);
    const int answer = hvn::win::Ask(question, IDCUSTOM1 + defaultButton).answer;
    return answer;
}

bool AskAssemblyConversion(const std::wstring& message)
{
    XMessageBoxParams params;
    InitMessageBoxParams(params);
    CopyText(params.customButtons, LoadResourceText(2164) + L"\n" + LoadResourceText(33821));
    CWnd* main = AfxGetMainWnd();
    return XMessageBox(main ? main->m_hWnd : nullptr, message.c_str(), LoadResourceText(57344).c_str(), MB_ICONWARNING,
                       &params) == IDCUSTOM1;
}
