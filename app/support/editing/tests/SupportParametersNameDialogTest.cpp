// The name dialog of saved parameter sets, scripted headless: the texts it shows, the typed
// name it answers and the refusal of a name the type already holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "support/editing/parameters/DlgSupportParametersName.h"

namespace {

// The buffer is zeroed, so a control that is missing or empty reads as an empty string; longer
// texts are cut at 255 characters.
std::wstring ItemText(HWND d, int id)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(::GetDlgItem(d, id), text, 256);
    return text;
}

} // namespace

TEST(SupportParametersNameDialog, TypedNamesAndDuplicates)
{
    CWinApp app{L"SupportEditing"};
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    // Ends the test at once, since the dialog is meant to take its resources from this module.
    ASSERT_NE(english, nullptr);
    AfxSetResourceHandle(english);
    const std::vector<std::wstring> taken{L"Coarse", L"Fine"};
    struct Case {
        const char* what;
        std::wstring typed;
        bool refused;  // the first OK is refused, then the dialog is cancelled
    };
    const Case cases[] = {
        {"a new name", L"Medium", false},
        {"an exact duplicate", L"Fine", true},
        {"another case is another name", L"fine", false},
        {"empty is no listed name", L"", false},
    };
    for (const Case& c : cases) {
        hvn::win::Prompter::ClearLog();
        std::wstring caption, prompt, initial;
        // The second step answers the refusal message. In the accepted cases no message opens and
        // the step stays unused, which is why the script is cleared after each run.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              // The three texts are read before the edit is
                                              // overwritten, or the initial name would be lost.
                                              wchar_t text[256] = {};
                                              ::GetWindowTextW(d, text, 256);
                                              caption = text;
                                              prompt = ItemText(d, CDlgSupportParametersName::kPrompt);
                                              initial = ItemText(d, CDlgSupportParametersName::kNameEdit);
                                              ::SetWindowTextW(::GetDlgItem(d, CDlgSupportParametersName::kNameEdit),
                                                               c.typed.c_str());
                                              ::SendMessageW(d, WM_COMMAND, WPARAM(IDOK), 0);
                                              // A refused name leaves the dialog open; without
                                              // this cancel Run() would not return.
                                              if (c.refused)
                                                  ::SendMessageW(d, WM_COMMAND, WPARAM(IDCANCEL), 0);
                                          },
                                          {}},
                                         {IDOK, nullptr, {}}});
        CDlgSupportParametersName dialog(taken, L"Rename", L"New name:", L"Old");
        // No case types this text, so a string left alone can be told from an answered one.
        std::wstring name = L"unchanged";
        const INT_PTR result = dialog.Run(name);
        hvn::win::Prompter::ClearScript();
        EXPECT_EQ(caption, L"Rename") << c.what;
        EXPECT_EQ(prompt, L"New name:") << c.what;
        EXPECT_EQ(initial, L"Old") << c.what;
        EXPECT_EQ(result, c.refused ? IDCANCEL : IDOK) << c.what;
        // Fine is in the taken list, so the caller's string stays as it was; fine differs only in
        // case, is accepted and comes back as typed.
        EXPECT_EQ(name, c.refused ? L"unchanged" : c.typed) << c.what;
        const auto log = hvn::win::Prompter::Log();
        // The check for an empty log comes first because front() on an empty container is
        // undefined.
        const bool told = !log.empty() && log.front().kind == L"MessageBox";
        EXPECT_EQ(told, c.refused) << c.what;
    }
    AfxSetResourceHandle(nullptr);
}
