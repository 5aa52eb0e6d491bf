#pragma once
// What the document's tests share: the English language library as the resource chain and
// a dialog step that sets controls and presses a button.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"

namespace doctest_support {

class EnglishResources {
public:
    EnglishResources()
    {
        m_module = LoadLibraryW(L"Corvan_English.dll");
        AfxSetResourceHandle(m_module);
    }
    ~EnglishResources() { AfxSetResourceHandle(nullptr); }
    HMODULE Module() const { return m_module; }

private:
    HMODULE m_module = nullptr;
};

// A step on the waiting dialog: texts into controls, boxes ticked or cleared, then a button.
struct DialogStep {
    std::vector<std::pair<int, std::wstring>> texts;
    std::vector<std::pair<int, bool>> checks;
    int button = IDOK;
    // What the dialog showed before the step, for the test to read.
    std::function<void(HWND)> inspect;
};

inline hvn::win::PromptStep MakeStep(DialogStep step)
{
    hvn::win::PromptStep p;
    p.action = [step](HWND dialog) {
        if (step.inspect)
            step.inspect(dialog);
        for (const auto& [id, text] : step.texts)
            SetDlgItemTextW(dialog, id, text.c_str());
        for (const auto& [id, on] : step.checks)
            CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(step.button, BN_CLICKED), 0);
    };
    return p;
}

inline std::wstring ItemText(HWND dialog, int id)
{
    wchar_t buffer[256] = {};
    GetDlgItemTextW(dialog, id, buffer, 256);
    return buffer;
}

} // namespace doctest_support
