// The value prompt of a report on the screen: a report chain meeting the tag
// UserDef:"Customer" shows the prompt dialog over the running program; typing ACME and
// clicking OK gives the tag that value, Cancel gives it an empty one. A picture tag of the
// same chain gets a JPEG file of the platform that an outside reader takes.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdio>
#include <string>

#include "AppScreenHarness.h"

#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Input.h"
#include "reports/chain/LoopParserFactory.h"
#include "reports/tags/DocumentTags.h"
#include "reports/tags/UserValueDialog.h"

using app_screen::AppScreenHarness;

namespace {

// Holds a stand-alone tag and the steps that answer its prompt, so the OK and Cancel cases differ
// in nothing but the button clicked.
class ReportPromptScreenTest : public app_screen::SharedRunTest {
protected:
    // One tag resolved by a report chain of the running program.
    class Element : public reports::ITagElementIO {
    public:
        std::wstring GetTagText() override { return L"UserDef:\"Customer\""; }
        void GetPictureSize(int32_t& w, int32_t& h) override { w = h = 0; }
        // The flag is kept beside the text because Cancel replaces the tag with an empty string;
        // the value alone could not tell that from a tag never replaced.
        void ReplaceWithText(const std::wstring& t) override { value = t, replaced = true; }
        void ReplaceWithPicture(const std::wstring&) override {}
        bool BeginLoop(const std::wstring&) override { return false; }
        bool BeginCondition(const std::wstring&) override { return false; }
        std::wstring value;
        bool replaced = false;
    };

    // The shown prompt dialog, null while there is none.
    static HWND Prompt()
    {
        HWND found = nullptr;
        ::EnumWindows(
            [](HWND w, LPARAM l) -> BOOL {
                // Both the value edit and the prompt text must be there, so another visible window
                // that happens to have one of the two ids is not taken for the prompt.
                if (::IsWindowVisible(w) && ::GetDlgItem(w, int(reports::CDlgUserDef::kValue)) &&
                    ::GetDlgItem(w, int(reports::CDlgUserDef::kPrompt))) {
                    *reinterpret_cast<HWND*>(l) = w;
                    return FALSE;
                }
                return TRUE;
            },
            LPARAM(&found));
        return found;
    }

    // Runs the chain over the tag, answering the prompt with the button.
    std::string Answer(UINT button, Element& element, std::wstring& promptShown)
    {
        // Set in the first action and read by the last condition, across the steps in between that
        // work on the open dialog.
        bool finished = false;
        HWND dialog = nullptr;
        return harness->Run({
            {"the scene there", [] { return reports::ReportDataSet() != nullptr; },
             [&] {
                 reports::MDocGen document(reports::BuildLoopParserChain(reports::kOutputDocument), nullptr,
                                           reports::ReportDataSet(), reports::kOutputDocument);
                 // This call does not return until the prompt has been answered. The following
                 // steps therefore run while this action is still on the stack, and `document` and
                 // `element` stay alive under the dialog.
                 document.ProcessElement(element);
                 finished = true;
             }},
            {"the prompt on the screen", [&] { return (dialog = Prompt()) != nullptr && AppScreenHarness::Mapped(dialog); },
             [&] {
                 wchar_t text[64] = {};
                 ::GetWindowTextW(::GetDlgItem(dialog, int(reports::CDlgUserDef::kPrompt)), text, 64);
                 // Copied out while the dialog is open, since the text goes away with the window.
                 promptShown = text;
                 AppScreenHarness::FocusOnScreen(dialog);
                 AppScreenHarness::Click(
                     app_screen::Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(reports::CDlgUserDef::kValue)))));
             }},
            {"the value's edit has the focus",
             [&] { return ::GetFocus() == ::GetDlgItem(dialog, int(reports::CDlgUserDef::kValue)); },
             [] {
                 // The letters are sent with Shift held, to come out as capitals.
                 for (unsigned long key : {XK_A, XK_C, XK_M, XK_E})
                     AppScreenHarness::Key(key, {XK_Shift_L});
             }},
            {"ACME typed",
             [&] {
                 // The button is clicked once the edit really holds ACME; an earlier click could
                 // overtake the keys. The text is typed for Cancel as well, so the empty value
                 // there shows that typed text is dropped.
                 wchar_t text[16] = {};
                 ::GetWindowTextW(::GetDlgItem(dialog, int(reports::CDlgUserDef::kValue)), text, 16);
                 return std::wstring(text) == L"ACME";
             },
             [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(button))))); }},
            {"the chain finished", [&] { return finished && Prompt() == nullptr; }, [] {}},
        });
    }
};

TEST_F(ReportPromptScreenTest, OkGivesTheTypedValueCancelNone)
{
    Element typed;
    std::wstring prompt;
    const std::string stuck = Answer(IDOK, typed, prompt);
    EXPECT_TRUE(stuck.empty()) << stuck;
    EXPECT_EQ(prompt, L"Customer");
    EXPECT_TRUE(typed.replaced);
    EXPECT_EQ(typed.value, L"ACME");

    // A fresh element, so `replaced` starts false and cannot be left over from the OK case.
    Element cancelled;
    const std::string stuckCancel = Answer(IDCANCEL, cancelled, prompt);
    EXPECT_TRUE(stuckCancel.empty()) << stuckCancel;
    EXPECT_TRUE(cancelled.replaced) << "the tag is replaced all the same";
    EXPECT_EQ(cancelled.value, L"");
}

// The platform picture of the running program, through the services filled at start-up.
TEST_F(ReportPromptScreenTest, ViewTagGivesAJpegOfThePlatform)
{
    class PictureElement : public reports::ITagElementIO {
    public:
        std::wstring GetTagText() override { return L"View:Iso,Unzoom"; }
        // The size the tag asks for, in contrast to the prompt's element, which gives 0 by 0.
        void GetPictureSize(int32_t& w, int32_t& h) override { w = 96, h = 72; }
        void ReplaceWithText(const std::wstring&) override {}
        // The chain hands over the path of a picture file, not the picture itself; the file is
        // opened and removed below.
        void ReplaceWithPicture(const std::wstring& p) override { path = p; }
        bool BeginLoop(const std::wstring&) override { return false; }
        bool BeginCondition(const std::wstring&) override { return false; }
        std::wstring path;
    } element;
    bool finished = false;
    const std::string stuck = harness->Run({
        {"the scene there", [] { return reports::ReportDataSet() != nullptr; },
         [&] {
             reports::MDocGen document(reports::BuildLoopParserChain(reports::kOutputDocument), nullptr,
                                       reports::ReportDataSet(), reports::kOutputDocument);
             document.ProcessElement(element);
             finished = true;
         }},
        {"the chain finished", [&] { return finished; }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
    // Stops here on an empty path, since everything below works on the file it names.
    ASSERT_FALSE(element.path.empty()) << "the View tag got no picture";
    // The shell command and the removal need the path in the form of the file system.
    const std::string file = hvn::win::ToFsPath(element.path);
    std::string identified;
    // The format name is printed without a line break, so it can be compared as it is. Error
    // output is discarded: if the tool is absent or cannot read the file, the text stays empty and
    // the comparison fails.
    if (FILE* pipe = ::popen(("identify -format '%m' '" + file + "' 2>/dev/null").c_str(), "r")) {
        char buffer[64] = {};
        while (std::fgets(buffer, sizeof buffer, pipe))
            identified += buffer;
        ::pclose(pipe);
    }
    EXPECT_EQ(identified, "JPEG") << file;
    // The picture was written for this case, so it is removed once it has been identified.
    std::remove(file.c_str());
}

} // namespace
