// The message box with buttons of its own and the assembly-conversion question it asks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/strings/LoadResourceText.h"
#include "platform/win/window/Prompter.h"
#include "ui/mainframe/XMessageBox.h"

namespace {

using hvn::win::Prompt;
using hvn::win::Prompter;

// What the box showed while it was asked.
struct Seen {
    std::wstring text, caption, buttons;
    UINT icon = 0;
    std::wstring kind;
};

// Answers every prompt with one fixed result while it lives and records what was shown. The
// responder captures this, so the object must stay where it is until the destructor removes the
// responder.
class Answering {
public:
    explicit Answering(int answer)
    {
        Prompter::SetResponder([this, answer](const Prompt& p) {
            const auto* params = static_cast<const XMessageBoxParams*>(p.subject);
            // The buttons are kept as the raw newline-separated string; a prompt without a subject
            // records none.
            seen.push_back(Seen{p.text, p.caption, params ? params->customButtons : L"", p.icon, p.kind});
            return answer;
        });
    }
    ~Answering() { Prompter::SetResponder(nullptr); }
    std::vector<Seen> seen;
};

TEST(XMessageBox, TheAssemblyQuestionHasTwoButtonsTheTitleAndTheWarningIcon)
{
    ResourceTextTable texts;
    texts.Set(2164, L"Convert");
    texts.Set(33821, L"Keep them");
    texts.Set(57344, L"Corvan");
    ScopedResourceTextProvider provider(&texts);
    // Only the first button converts. Cancelling counts as a refusal, just like the second button.
    const struct {
        int answer;
        bool converts;
    } cases[] = {{IDCUSTOM1, true}, {IDCUSTOM2, false}, {IDCANCEL, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Answering answering(c.answer);
        EXPECT_EQ(AskAssemblyConversion(L"Convert the parts?"), c.converts);
        // Asserted rather than expected, because the next line reads the first element.
        ASSERT_EQ(answering.seen.size(), 1u);
        const Seen& s = answering.seen[0];
        EXPECT_EQ(s.kind, L"XMessageBox");
        EXPECT_EQ(s.text, L"Convert the parts?");
        EXPECT_EQ(s.caption, L"Corvan");
        // Texts 2164 and 33821 joined by a newline, in button order; the caption above is text
        // 57344.
        EXPECT_EQ(s.buttons, L"Convert\nKeep them");
        EXPECT_EQ(s.icon, UINT(MB_ICONWARNING));
    }
}

TEST(XMessageBox, CustomButtonsAnswerFrom23AndTheDefaultIsTheStylesButton)
{
    XMessageBoxParams params;
    InitMessageBoxParams(params);
    EXPECT_EQ(params.x, -1);
    EXPECT_EQ(params.y, -1);
    EXPECT_EQ(params.timeoutSeconds, 0);
    EXPECT_EQ(params.customButtons[0], L'\0');
    // Without buttons of its own it is the platform box.
    Prompter::ClearLog();
    EXPECT_EQ(XMessageBox(nullptr, L"plain", L"Title", MB_YESNO, &params), IDYES);
    // The log was cleared just before, so the single entry belongs to this call.
    ASSERT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(Prompter::Log()[0].kind, L"MessageBox");

    wcscpy(params.customButtons, L"One\nTwo\nThree");
    // The style 0x300 points beyond MB_DEFBUTTON3; with three buttons it ends at the last one.
    const struct {
        UINT style;
        int answer;
    } defaults[] = {{0, IDCUSTOM1}, {MB_DEFBUTTON2, IDCUSTOM2}, {MB_DEFBUTTON3, IDCUSTOM3}, {0x300, IDCUSTOM3}};
    for (const auto& d : defaults)
        EXPECT_EQ(XMessageBox(nullptr, L"three", L"Title", d.style, &params), d.answer) << d.style;
    // Style 0 would give IDCUSTOM1 by default, so IDCUSTOM2 can only come from the script.
    Prompter::Script({IDCUSTOM2});
    EXPECT_EQ(XMessageBox(nullptr, L"three", L"Title", 0, &params), IDCUSTOM2);
    // Leftover answers would otherwise reach later prompts.
    Prompter::ClearScript();
}

} // namespace
