// The small modal dialogs through the prompter's script and through the slots the
// document's commands and the part import ask: stitching values, the container password
// and the identical-triangle choices.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartContainer.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/commands/SmallToolDialogs.h"
#include "ui/tooldialogs/commands/ToolCommandDialogs.h"
#include "ToolDialogsTestSupport.h"

namespace {

// Gives the dialogs a main window as owner and fills the slots through which the document's
// commands reach them. Both the slots and the prompter's script and log are shared beyond the
// fixture, so the destructor empties them for the next test.
class SmallDialogs : public ::testing::Test {
protected:
    SmallDialogs()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        RegisterToolCommandDialogs();
    }
    ~SmallDialogs() override
    {
        DocumentHooks::InstallToolDialogs(nullptr);
        SetContainerPasswordAsker(nullptr);
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        // Cleared before the window is destroyed, so the application never points at a dead main
        // window.
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    // Has to be called before the dialog is opened, because a modal run does not return until the
    // dialog closes. By default OK is pressed after act.
    static void Script(const std::function<void(HWND)>& act, int button = IDOK)
    {
        tooldialogstest::ScriptDialog(act, button);
    }
    static std::wstring Text(HWND d, UINT id)
    {
        // Zeroed so that a missing control reads as an empty text; texts over 127 characters are
        // cut.
        wchar_t buffer[128] = {};
        ::GetWindowTextW(::GetDlgItem(d, int(id)), buffer, 128);
        return buffer;
    }
    static void Type(HWND d, UINT id, const wchar_t* text) { ::SetWindowTextW(::GetDlgItem(d, int(id)), text); }

    CWinApp app{L"SmallDialogs"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
};

TEST_F(SmallDialogs, TheStitcherRefusesAToleranceOfZeroOrLess)
{
    using Stitcher = CDlgMarkedTrianglesStitcher;
    // Zero itself is refused, so the tolerance has to be strictly positive.
    struct Case {
        const wchar_t* typed;
        bool accepted;
    } cases[] = {{L"0.25", true}, {L"0", false}, {L"-1", false}};
    for (const Case& c : cases) {
        // The message is looked up as the first log entry below, so entries from the previous case
        // must be gone.
        hvn::win::Prompter::ClearLog();
        std::wstring shownTolerance, shownUnit;
        // The shown values are read before anything is typed over them. Capturing by reference
        // works because the dialog runs and closes within this pass of the loop.
        Script([&](HWND d) {
            shownTolerance = Text(d, Stitcher::kTolerance);
            shownUnit = Text(d, Stitcher::kUnitName);
            Type(d, Stitcher::kTolerance, c.typed);
            Type(d, Stitcher::kAngle, L"7");
        });
        double length = 0.1, angle = 5.0;
        // For "0" and "-1" OK brings up the range message, the script confirms it and then cancels
        // the dialog, which makes the run return false.
        EXPECT_EQ(DocumentHooks::GetToolDialogs().RunMarkedTrianglesStitcher(length, angle), c.accepted) << c.typed;
        EXPECT_EQ(shownTolerance, L"0.1");
        EXPECT_EQ(shownUnit, MUserUnit::GetInstance().GetName());
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(length, 0.25);
            EXPECT_EQ(angle, 7.0);
            continue;
        }
        EXPECT_EQ(length, 0.1) << "a refused run keeps the values";
        // The expected text is built from the same string resource the dialog uses, with 0 as the
        // limit, so the check does not depend on the wording.
        CString format, expected;
        format.LoadString(Stitcher::kRangeMessage);
        ASSERT_FALSE(hvn::win::Prompter::Log().empty());
        expected.Format(format.GetString(), L"0");
        EXPECT_EQ(hvn::win::Prompter::Log().front().text, std::wstring(expected.GetString()));
    }
}

TEST_F(SmallDialogs, TheContainerPasswordGoesOnlyToTheReaderThatAsked)
{
    const std::wstring secret = L"s3cr3t-Passw0rd";
    // The password is typed straight into the control, so it could reach the log only if the
    // dialog or the prompter put it there.
    Script([&](HWND d) { Type(d, CDlgPassword::kPassword, secret.c_str()); });
    const ContainerPasswordPrompt typed = CDlgPassword::Ask(L"C:\\parts\\box.cvx");
    EXPECT_TRUE(typed.ok);
    EXPECT_EQ(std::wstring(typed.password.GetString()), secret);
    for (const auto& prompt : hvn::win::Prompter::Log()) {
        EXPECT_EQ(prompt.text.find(secret), std::wstring::npos);
        EXPECT_EQ(prompt.answerText.find(secret), std::wstring::npos);
    }
    // The password returned to the caller must not also end up in the shared container password.
    EXPECT_EQ(std::wstring(GetNdoContainerPassword().GetString()).find(secret), std::wstring::npos);

    // Types the password and then cancels: the text was in the control, yet the result must come
    // back empty.
    Script([&](HWND d) { Type(d, CDlgPassword::kPassword, secret.c_str()); }, IDCANCEL);
    const ContainerPasswordPrompt cancelled = CDlgPassword::Ask(L"box.cvx");
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.password.IsEmpty());
}

TEST_F(SmallDialogs, IdenticalTriangleChoicesAreStoredOnlyWhenAsked)
{
    using Remove = CDlgRemoveIdenticalTriangles;
    // The fallback of -1 is neither 0 nor 1, so a key that is not there cannot pass for a stored
    // choice.
    const auto stored = [](const wchar_t* key) { return CorvanCore::GetPreference<int32_t>(Remove::kChapter, key, -1); };
    EXPECT_EQ(stored(L"identical_triangles"), 1);
    EXPECT_EQ(stored(L"opposite_triangles"), 0);
    // The run without storing comes first. The storing run changes the preferences to 0 and 1, and
    // a run after it would no longer open with 1 and 0.
    for (bool store : {false, true}) {
        int shownIdentical = -1, shownOpposite = -1;
        // Notes the defaults shown, then reverses both choices. BM_SETCHECK changes just the
        // button it is sent to, so both buttons of a pair are set by hand.
        Script([&](HWND d) {
            shownIdentical = ::IsDlgButtonChecked(d, 1065) == BST_CHECKED ? 1 : 0;
            shownOpposite = ::IsDlgButtonChecked(d, 1066) == BST_CHECKED ? 1 : 0;
            ::SendMessageW(::GetDlgItem(d, 1063), BM_SETCHECK, BST_CHECKED, 0);
            ::SendMessageW(::GetDlgItem(d, 1065), BM_SETCHECK, BST_UNCHECKED, 0);
            ::SendMessageW(::GetDlgItem(d, 1064), BM_SETCHECK, BST_UNCHECKED, 0);
            ::SendMessageW(::GetDlgItem(d, 1066), BM_SETCHECK, BST_CHECKED, 0);
        });
        Remove dialog(&main);
        dialog.storeAsDefaults = store;
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(shownIdentical, 1) << "the stored defaults";
        EXPECT_EQ(shownOpposite, 0);
        // The dialog's fields carry the reversed choices whether or not they are stored; the
        // preferences follow them in the storing run alone.
        EXPECT_EQ(dialog.identical, 0);
        EXPECT_EQ(dialog.opposite, 1);
        EXPECT_EQ(stored(L"identical_triangles"), store ? 0 : 1);
        EXPECT_EQ(stored(L"opposite_triangles"), store ? 1 : 0);
    }
}

} // namespace
