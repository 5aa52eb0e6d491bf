// The unload question: its text and path, and the answer each button gives.
#include <gtest/gtest.h>

#include <string>

#include "ModificationTestSupport.h"
#include "tools/modification/UnloadQuestion.h"

namespace {

using Dlg = CDlgUnloadQuestion;

class UnloadQuestion : public modtest::DialogTest {};

TEST_F(UnloadQuestion, EachButtonGivesItsAnswer)
{
    // Pairs each button with the number Ask returns. Closing by IDCANCEL counts as an answer of
    // its own, 3.
    const struct {
        UINT button;
        int answer;
    } cases[] = {{Dlg::kSave, 0}, {Dlg::kDoNotSave, 1}, {Dlg::kNoToAll, 2}, {IDCANCEL, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        std::wstring path;
        // Ask does not return until the dialog is answered, so the step is queued beforehand and
        // works on the open dialog through its handle. It copies the path before it presses the
        // button, as the window may be gone afterwards. Capturing by reference is enough because
        // Ask returns before the locals end.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              wchar_t text[128] = {};
                                              ::GetWindowTextW(::GetDlgItem(d, int(Dlg::kPath)), text, 128);
                                              path = text;
                                              ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED),
                                                             LPARAM(::GetDlgItem(d, int(c.button))));
                                          },
                                          {}}});
        Dlg question(34845, L"C:\\parts\\bracket.stl", &main);
        EXPECT_EQ(question.Ask(), c.answer);
        EXPECT_EQ(path, L"C:\\parts\\bracket.stl");
    }
}

} // namespace
