/*
 * Checks how message boxes and modal dialogs are answered without a user: by a script of steps, by
 * a responder function, or by the default button when there is neither. Each question also goes
 * into a log with its owner, icon, buttons and whether it was scripted. Script, log and handlers
 * are shared by the whole program, so the fixture clears them before and after each test.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/window/Window.h"

using hvn::win::Prompt;
using hvn::win::Prompter;
using hvn::win::RecordingWindow;

namespace {

class Prompts : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prompter::ClearScript();
        Prompter::ClearLog();
        Prompter::SetResponder(nullptr);
        Prompter::SetOverrunHandler(nullptr);
    }
    // The same clearing again, since handlers set by a test capture its local variables by
    // reference.
    void TearDown() override { SetUp(); }
};

TEST_F(Prompts, ScriptAnswersInOrderAndTheLogKeepsOwnerIconAndButtons)
{
    RecordingWindow owner;
    Prompter::Script({IDNO, IDCANCEL});
    EXPECT_EQ(MessageBoxW(owner.Handle(), L"Save?", L"Corvan", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"Again?", L"Corvan", MB_RETRYCANCEL | MB_ICONWARNING), IDCANCEL);
    // Both steps are used up, so each box took exactly one.
    EXPECT_EQ(Prompter::StepsLeft(), 0u);
    const auto log = Prompter::Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].owner, owner.Handle());
    // The log holds the icon and button parts of the type separately; here they were passed
    // combined in one number.
    EXPECT_EQ(log[0].icon, MB_ICONQUESTION);
    EXPECT_EQ(log[0].buttons, MB_YESNOCANCEL);
    EXPECT_EQ(log[0].text, L"Save?");
    EXPECT_TRUE(log[0].scripted);
    EXPECT_EQ(log[1].owner, nullptr);
    EXPECT_EQ(log[1].icon, MB_ICONWARNING);
}

TEST_F(Prompts, WithoutAScriptTheDefaultButtonStays)
{
    // Without an answer the box returns its default button: the first, or the one MB_DEFBUTTON2 or
    // MB_DEFBUTTON3 picks. For MB_YESNO the second is No.
    struct Case {
        UINT type;
        int answer;
    } cases[] = {{MB_OK, IDOK},
                 {MB_YESNO, IDYES},
                 {MB_YESNO | MB_DEFBUTTON2, IDNO},
                 {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                 {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY}};
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxW(nullptr, L"Q", L"T", c.type), c.answer) << c.type;
    EXPECT_FALSE(Prompter::Log().front().scripted);
}

TEST_F(Prompts, AQuestionPastTheScriptFailsInBoundedTime)
{
    std::vector<std::wstring> overruns;
    // Takes the report of a question the script has no step for; the question itself still gets an
    // answer and does not wait.
    Prompter::SetOverrunHandler([&](const Prompt& p) { overruns.push_back(p.text); });
    Prompter::Script({IDYES});
    // The default is No for both boxes, so Yes can only have come from the script.
    EXPECT_EQ(MessageBoxW(nullptr, L"first", L"", MB_YESNO | MB_DEFBUTTON2), IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, L"second", L"", MB_YESNO | MB_DEFBUTTON2), IDNO); // default, and reported
    EXPECT_EQ(overruns, (std::vector<std::wstring>{L"second"}));
    EXPECT_EQ(Prompter::Overruns(), 1u);
}

TEST_F(Prompts, TheModalLoopDisablesTheOwnerHandlesMessagesThenRestores)
{
    RecordingWindow::Options o;
    o.style = WS_POPUP | WS_VISIBLE;
    // Records WM_USER alone, so the message count below is not disturbed by activation or focus
    // messages.
    RecordingWindow owner(o, WM_USER, WM_USER);
    RecordingWindow::Options c;
    c.style = WS_CHILD | WS_VISIBLE;
    c.parent = owner.Handle();
    RecordingWindow field(c);
    // The focus is in a child of the owner, and disabling the owner must not lose it for good.
    SetFocus(field.Handle());
    PostMessageW(owner.Handle(), WM_USER, 1, 0); // waiting when the question comes
    bool enabledDuring = true;
    size_t postedBefore = 0;
    // Runs inside the modal loop, the only place where the disabled owner can be seen; the values
    // are checked after the box has returned.
    Prompter::SetResponder([&](const Prompt&) {
        enabledDuring = IsWindowEnabled(owner.Handle()) != FALSE;
        postedBefore = owner.Messages().size();
        return IDOK;
    });
    EXPECT_EQ(MessageBoxW(owner.Handle(), L"Done.", L"Corvan", MB_OK), IDOK);
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(postedBefore, 1u); // handled before the answer was taken
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
    EXPECT_EQ(GetFocus(), field.Handle());
}

TEST_F(Prompts, ModalDialogsTakeActionStepsWhenIdle)
{
    RecordingWindow owner(WM_ENTERIDLE, WM_ENTERIDLE);
    RecordingWindow dialog;
    int ended = 0;
    std::vector<HWND> actedOn;
    // Answer 0 with an action means that the step works on the dialog and does not close it. The
    // first action leaves ended at 0, so the loop goes on to the second, which sets IDOK.
    Prompter::ScriptSteps({{0, [&](HWND d) { actedOn.push_back(d); }, L""},
                           {0,
                            [&](HWND d) {
                                actedOn.push_back(d);
                                ended = IDOK;
                            },
                            L""}});
    Prompt question;
    question.text = L"dialog 798";
    // The three functions tell the loop when it is over, take an answer, and supply the fallback
    // when nobody answers.
    hvn::win::RunModalLoop(
        owner.Handle(), dialog.Handle(), question, [&] { return ended != 0; }, [&](int a) { ended = a; },
        [&] { ended = IDCANCEL; });
    EXPECT_EQ(ended, IDOK);
    EXPECT_EQ(actedOn, (std::vector<HWND>{dialog.Handle(), dialog.Handle()}));
    // The owner hears WM_ENTERIDLE once before each of the two steps.
    EXPECT_EQ(owner.Numbers(), (std::vector<UINT>{WM_ENTERIDLE, WM_ENTERIDLE}));
    // Without a script the loop ends with its fallback at once.
    ended = 0;
    Prompter::ClearScript();
    hvn::win::RunModalLoop(
        owner.Handle(), dialog.Handle(), question, [&] { return ended != 0; }, [&](int a) { ended = a; },
        [&] { ended = IDCANCEL; });
    EXPECT_EQ(ended, IDCANCEL);
}

} // namespace
