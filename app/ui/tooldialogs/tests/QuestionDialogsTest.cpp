// The small questions run modally through the prompter's script: each button's answer and
// what the check boxes report, hidden offers, replaced captions, and the message taking the
// picture's place when there is none.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/tooldialogs/QuestionDialogs.h"

namespace {

// Runs three small question dialogs modally on real windows with no user, and checks their results
// and public fields afterwards. Run queues a callback that the prompter calls with the open
// dialog; there the tests read captions, visibility and rectangles, tick the check box and click a
// button. What the callback saw is kept in locals and compared after DoModal has returned, since
// the controls can only be asked while the dialog is open.
class QuestionDialogs : public ::testing::Test {
protected:
    QuestionDialogs()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    ~QuestionDialogs() override
    {
        // Script and log are reached through static functions and outlive the fixture, so they are
        // emptied here for the next test.
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    // `act` sees the dialog open and ends it.
    static INT_PTR Run(CDialog& dialog, const std::function<void(HWND)>& act)
    {
        // The tests' callbacks end the dialog with a click, so the result comes from that click
        // and not from the IDCANCEL step queued behind it.
        hvn::win::Prompter::ScriptSteps({{0, act, {}}, {IDCANCEL, nullptr, {}}});
        const INT_PTR result = dialog.DoModal();
        hvn::win::Prompter::ClearScript();
        return result;
    }
    // Sends the parent the message a pressed button sends. SendMessage returns only after the
    // handler has run, and the control needs neither focus nor to be visible.
    static void Click(HWND d, int id)
    {
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(d, id)));
    }
    // IsWindowVisible also requires the parents to be shown, so this only tells something while
    // the dialog is open. A missing control counts as not visible.
    static bool Visible(HWND d, UINT id) { return ::IsWindowVisible(::GetDlgItem(d, int(id))) != FALSE; }
    // Text beyond 255 characters is cut; the zeroed buffer gives an empty string when nothing is
    // read.
    static std::wstring Text(HWND d, int id)
    {
        wchar_t buffer[256] = {};
        ::GetDlgItemTextW(d, id, buffer, 256);
        return buffer;
    }
    // GetWindowRect answers in screen coordinates. Mapping both corners as two points into the
    // dialog's client area makes the rectangles of its controls comparable.
    static RECT ClientRect(HWND d, UINT id)
    {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(d, int(id)), &r);
        ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    CWinApp app{L"QuestionDialogs"};
    CWnd main;
};

TEST_F(QuestionDialogs, FileExistsAnswersByButtonAndAppliesToAllOnlyWhenOffered)
{
    // The callback ticks the box in every row. The last row hides it, and there the tick must not
    // count: a choice the user was never offered stays false. Cancel still reports the tick here.
    struct Case {
        int button;
        bool offered;
        int answer;
        INT_PTR result;
        bool appliesToAll;
    } cases[] = {
        {IDOK, true, CDlgFileExists::kOverwrite, IDOK, true},
        {int(CDlgFileExists::kChooseName), true, CDlgFileExists::kRename, IDOK, true},
        {int(CDlgFileExists::kGenerateName), true, CDlgFileExists::kNewName, IDOK, true},
        {IDCANCEL, true, CDlgFileExists::kCancel, IDCANCEL, true},
        {IDOK, false, CDlgFileExists::kOverwrite, IDOK, false},
    };
    for (const Case& c : cases) {
        CDlgFileExists dialog(&main);
        dialog.message = L"part.stl exists";
        dialog.offerApplyToAll = c.offered;
        // Both start at a value that fails a check below, the box in the row where it is hidden
        // and the picture in each row, so a callback that never ran is noticed.
        bool boxShown = true, pictureShown = false;
        std::wstring shown;
        EXPECT_EQ(Run(dialog,
                      [&](HWND d) {
                          boxShown = Visible(d, CDlgFileExists::kApplyToAll);
                          pictureShown = Visible(d, CDlgFileExists::kPicture);
                          shown = Text(d, int(CDlgFileExists::kMessage));
                          ::CheckDlgButton(d, int(CDlgFileExists::kApplyToAll), BST_CHECKED);
                          Click(d, c.button);
                      }),
                  c.result)
            << c.button;
        EXPECT_EQ(dialog.answer, c.answer) << c.button;
        EXPECT_EQ(dialog.AppliesToAll(), c.appliesToAll) << c.button << c.offered;
        EXPECT_EQ(dialog.applyToAll != 0, c.appliesToAll) << c.button << c.offered;
        EXPECT_EQ(boxShown, c.offered);
        EXPECT_TRUE(pictureShown);
        EXPECT_EQ(shown, L"part.stl exists");
    }
}

TEST_F(QuestionDialogs, AMessageWithoutPictureTakesThePicturesArea)
{
    // The first round shows the picture, the second passes 0 for none.
    for (UINT picture : {UINT(CDlgMessageBoxWithCheckbox::kPng), 0u}) {
        CDlgMessageBoxWithCheckbox dialog(&main);
        dialog.pictureId = picture;
        RECT text{}, place{};
        std::wstring message, check;
        bool pictureShown = false;
        EXPECT_EQ(Run(dialog,
                      [&](HWND d) {
                          text = ClientRect(d, CDlgMessageBoxWithCheckbox::kMessage);
                          place = ClientRect(d, CDlgMessageBoxWithCheckbox::kPicture);
                          pictureShown = Visible(d, CDlgMessageBoxWithCheckbox::kPicture);
                          message = Text(d, int(CDlgMessageBoxWithCheckbox::kMessage));
                          check = Text(d, int(CDlgMessageBoxWithCheckbox::kCheck));
                          ::CheckDlgButton(d, int(CDlgMessageBoxWithCheckbox::kCheck), BST_CHECKED);
                          Click(d, IDOK);
                      }),
                  IDOK);
        EXPECT_EQ(dialog.ticked, 1);
        EXPECT_EQ(pictureShown, picture != 0);
        EXPECT_EQ(message, dialog.message.GetString());
        EXPECT_EQ(check, L"Do not show this message again");
        if (picture == 0) {
            EXPECT_EQ(text.left, place.left);
            EXPECT_EQ(text.top, place.top);
        } else {
            EXPECT_GT(text.left, place.right) << "beside the picture";
        }
        // Holds in both rounds: without a picture the message starts at the picture's corner but
        // still reaches past its right edge, so it is widened and not squeezed into the picture's
        // area.
        EXPECT_GT(text.right, place.right);
    }
}

TEST_F(QuestionDialogs, YesNoCancelEndsWithItsButtonAndReportsTheBoxWhenOffered)
{
    // An empty yes text keeps the caption "Yes". Two rows end with 0 although the callback ticks
    // the box: one because the box was not offered, the other because Cancel discards the tick.
    struct Case {
        int button;
        bool offered, warning;
        const wchar_t* yes;
        INT_PTR result;
        int ticked;
        const wchar_t* yesCaption;
    } cases[] = {
        {IDYES, true, false, L"", IDYES, 1, L"Yes"},
        {IDNO, true, true, L"Keep", IDNO, 1, L"Keep"},
        {IDYES, false, false, L"", IDYES, 0, L"Yes"},
        {IDCANCEL, true, false, L"", IDCANCEL, 0, L"Yes"},
    };
    for (const Case& c : cases) {
        CDlgYesNoCancel dialog(L"Replace the part?", &main);
        dialog.offerCheckBox = c.offered;
        dialog.warning = c.warning;
        dialog.yesText = c.yes;
        std::wstring yesCaption, message;
        bool boxShown = false;
        EXPECT_EQ(Run(dialog,
                      [&](HWND d) {
                          yesCaption = Text(d, IDYES);
                          message = Text(d, int(CDlgYesNoCancel::kMessage));
                          boxShown = Visible(d, CDlgYesNoCancel::kCheck);
                          ::CheckDlgButton(d, int(CDlgYesNoCancel::kCheck), BST_CHECKED);
                          Click(d, c.button);
                      }),
                  c.result)
            << c.button;
        EXPECT_EQ(dialog.ticked, c.ticked) << c.button << c.offered;
        EXPECT_EQ(yesCaption, c.yesCaption);
        EXPECT_EQ(message, L"Replace the part?");
        EXPECT_EQ(boxShown, c.offered);
        // LoadIconW with a null instance returns a shared system icon, so equal handles mean the
        // same icon and nothing has to be destroyed.
        EXPECT_EQ(dialog.GetShownIcon(), ::LoadIconW(nullptr, c.warning ? IDI_EXCLAMATION : IDI_QUESTION));
    }
}

} // namespace
