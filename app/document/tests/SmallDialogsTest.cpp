#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "common/progress/MProgress.h"
#include "document/dialogs/SmallDialogs.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

using doctest_support::DialogStep;
using doctest_support::ItemText;
using doctest_support::MakeStep;
using hvn::win::Prompter;
using hvn::win::PromptStep;

PromptStep Act(std::function<void(HWND)> action)
{
    PromptStep step;
    step.action = std::move(action);
    return step;
}

void Click(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

int WindowWidth(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r.right - r.left;
}

class SmallDialogs : public ::testing::Test {
protected:
    SmallDialogs()
    {
        Prompter::ClearLog();
        Prompter::ClearScript();
    }
    ~SmallDialogs() override { Prompter::ClearScript(); }

    CWinApp app{L"SmallDialogsTest"};
    doctest_support::EnglishResources english;
};

TEST_F(SmallDialogs, TextEntryTakesTheValueOnlyOnOk)
{
    for (const int button : {IDOK, IDCANCEL}) {
        std::wstring shown, caption, label;
        DialogStep step;
        step.inspect = [&](HWND d) {
            shown = ItemText(d, CDlgTextEntry::IDC_VALUE);
            label = ItemText(d, CDlgTextEntry::IDC_LABEL);
            wchar_t title[64] = {};
            GetWindowTextW(d, title, 64);
            caption = title;
        };
        step.texts = {{CDlgTextEntry::IDC_VALUE, L"new value"}};
        step.button = button;
        Prompter::ScriptSteps({MakeStep(step)});
        CString text = L"old";
        EXPECT_EQ(button == IDOK, ShowTextEntryDialog(L"Part name", text));
        EXPECT_EQ(button == IDOK ? L"new value" : L"old", std::wstring(text.GetString()));
        EXPECT_EQ(L"old", shown);
        EXPECT_EQ(L"Part name", caption);
        EXPECT_EQ(L"Part name", label) << "the box has its words beside it";
    }
}

TEST_F(SmallDialogs, RenameOnSaveEnablesOkOnlyWithAName)
{
    std::vector<bool> okEnabled;
    bool cancelVisible = true;
    CSaveRename dialog;
    bool modal = false;
    Prompter::ScriptSteps({Act([&](HWND d) {
        modal = dialog.IsRunningModal();
        okEnabled.push_back(IsWindowEnabled(GetDlgItem(d, IDOK)));
        cancelVisible = IsWindowVisible(GetDlgItem(d, IDCANCEL));
        SetDlgItemTextW(d, CSaveRename::IDC_NEW_NAME, L"b.stl");
        okEnabled.push_back(IsWindowEnabled(GetDlgItem(d, IDOK)));
        SetDlgItemTextW(d, CSaveRename::IDC_NEW_NAME, L"");
        okEnabled.push_back(IsWindowEnabled(GetDlgItem(d, IDOK)));
        SetDlgItemTextW(d, CSaveRename::IDC_NEW_NAME, L"c.stl");
        Click(d, IDOK);
    })});
    dialog.m_message = L"/parts/a.stl exists.";
    dialog.m_hideCancel = true;
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ((std::vector<bool>{false, true, false}), okEnabled);
    EXPECT_FALSE(cancelVisible);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(dialog.IsRunningModal());
    EXPECT_EQ(L"c.stl", std::wstring(dialog.m_newName.GetString()));
}

TEST_F(SmallDialogs, NameDialogGrowsForItsTitleUpToALimit)
{
    const struct {
        int text, edit, growth;
    } cases[] = {{1000, 200, 200}, {300, 200, 100}, {200, 200, 0}, {150, 200, 0}, {500, 450, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.growth, CDlgName::Growth(c.text, c.edit)) << c.text << " " << c.edit;

    // A title far wider than the edit: dialog and edit widen alike, the buttons follow.
    const auto measure = [&](const CString& title, int& dialogWidth, int& editWidth, int& okLeft) {
        Prompter::ScriptSteps({Act([&](HWND d) {
            dialogWidth = WindowWidth(d);
            editWidth = WindowWidth(GetDlgItem(d, CDlgName::IDC_NAME));
            // From the dialog's own left: a modal dialog opens centred, so a wider one starts
            // further left on the screen.
            RECT ok{}, frame{};
            GetWindowRect(GetDlgItem(d, IDOK), &ok);
            GetWindowRect(d, &frame);
            okLeft = ok.left - frame.left;
            Click(d, IDCANCEL);
        })});
        CDlgName dialog(title);
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
    };
    int shortDialog = 0, shortEdit = 0, shortOk = 0, longDialog = 0, longEdit = 0, longOk = 0;
    measure(L"Name", shortDialog, shortEdit, shortOk);
    measure(CString(L'W', 200), longDialog, longEdit, longOk);
    EXPECT_GT(longDialog, shortDialog);
    EXPECT_EQ(longDialog - shortDialog, longEdit - shortEdit);
    EXPECT_EQ(longDialog - shortDialog, longOk - shortOk);
}

TEST_F(SmallDialogs, RejectedNameKeepsTheDialogOpen)
{
    struct NoBlanks final : INameValidator {
        bool IsAcceptable(const CString& text) override
        {
            asked.push_back(text.GetString());
            return text.Find(L' ') < 0;
        }
        std::vector<std::wstring> asked;
    } validator;
    bool stillOpen = false;
    Prompter::ScriptSteps({Act([](HWND d) {
                               SetDlgItemTextW(d, CDlgName::IDC_NAME, L"a b");
                               Click(d, IDOK);
                           }),
                           Act([&](HWND d) {
                               stillOpen = IsWindow(d) && ItemText(d, CDlgName::IDC_NAME) == L"a b";
                               SetDlgItemTextW(d, CDlgName::IDC_NAME, L"ab");
                               Click(d, IDOK);
                           })});
    CDlgName dialog(L"New folder", &validator);
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ((std::vector<std::wstring>{L"a b", L"ab"}), validator.asked);
    EXPECT_EQ(L"ab", std::wstring(dialog.m_text.GetString()));
}

TEST_F(SmallDialogs, WrongUnitsAnswersAndTheSameForAllFlag)
{
    const struct {
        int button;
        bool check;
        INT_PTR result;
        int answer;
    } cases[] = {
        {IDCANCEL, true, IDCANCEL, 2},
        {CDlgWrongUnits::IDC_CONVERT, false, IDOK, 0},
        {CDlgWrongUnits::IDC_KEEP, true, IDOK, 1},
    };
    for (const auto& c : cases) {
        std::wstring message, question;
        DialogStep step;
        step.inspect = [&](HWND d) {
            message = ItemText(d, CDlgWrongUnits::IDC_MESSAGE);
            question = ItemText(d, CDlgWrongUnits::IDC_QUESTION);
        };
        step.checks = {{CDlgWrongUnits::IDC_SAME_FOR_ALL, c.check}};
        step.button = c.button;
        Prompter::ScriptSteps({MakeStep(step)});
        CDlgWrongUnits dialog;
        dialog.SetWrongUnitsTexts(CDlgWrongUnits::KindTooSmall, L"bracket", 0.5);
        EXPECT_EQ(c.result, dialog.DoModal());
        EXPECT_EQ(c.answer, dialog.m_answer);
        EXPECT_EQ(c.check, dialog.m_sameForAll);
        EXPECT_NE(std::wstring::npos, message.find(L"\"bracket\" is only 0.5")) << message;
        EXPECT_EQ(L"Convert it from inches to millimetres?", question);
    }
}

TEST_F(SmallDialogs, RenameAndWrongUnitsStandOnTheirContainers)
{
    // The container takes the placeholder's place and holds the controls it covers; the
    // buttons below stay free.
    CSaveRename rename;
    CDlgWrongUnits units;
    const struct {
        CDialogXPStyle& dialog;
        UINT container, inner;
    } cases[] = {{rename, CSaveRename::IDC_CONTAINER, CSaveRename::IDC_NEW_NAME},
                 {units, CDlgWrongUnits::IDC_CONTAINER, CDlgWrongUnits::IDC_SAME_FOR_ALL}};
    for (const auto& c : cases) {
        int owner = -2, buttonOwner = -2;
        size_t containers = 0;
        Prompter::ScriptSteps({Act([&](HWND d) {
            containers = c.dialog.GetContainers().size();
            owner = c.dialog.GetDropOwner(c.inner);
            buttonOwner = c.dialog.GetDropOwner(IDCANCEL);
            Click(d, IDCANCEL);
        })});
        EXPECT_EQ(IDCANCEL, c.dialog.DoModal());
        EXPECT_EQ(containers, 1u) << c.container;
        EXPECT_EQ(owner, 0);
        EXPECT_EQ(buttonOwner, -1);
    }
}

TEST_F(SmallDialogs, WrongUnitsStoresItsPlacementOnCancelOnlyWhenAsked)
{
    testsupport::TempFolder folder;
    hvn::win::SetRegistryFolder(folder.Path());
    app.SetRegistryKey(L"SmallDialogsTest");
    for (const bool keep : {false, true}) {
        const CString section = keep ? L"UnitsKept" : L"UnitsNotKept";
        Prompter::ScriptSteps({Act([](HWND d) {
            SetWindowPos(d, nullptr, 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            Click(d, IDCANCEL);
        })});
        CDlgWrongUnits dialog;
        dialog.KeepWindowPlacement(keep, section);
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        EXPECT_EQ(dialog.m_answer, 2);
        EXPECT_EQ(app.GetProfileInt(section, L"Left", -1), keep ? 33 : -1);
        EXPECT_EQ(app.GetProfileInt(section, L"Top", -1), keep ? 44 : -1);
    }
    hvn::win::SetRegistryFolder("");
}

TEST_F(SmallDialogs, StatusLinesBelowTheMinimumStayOutAndNestingIndents)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
    const HWND list = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, window.m_hWnd,
                                      nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    const struct {
        int level, nesting;
        const wchar_t* line; // null: not added
    } cases[] = {{1, 1, nullptr}, {2, 1, L"read"}, {3, 0, L"read"}, {2, 3, L"\t\tread"}};
    for (const auto& c : cases) {
        const LRESULT before = SendMessageW(list, LB_GETCOUNT, 0, 0);
        EXPECT_FALSE(AddStatusLine(window, list, 2, c.nesting, c.level, L"read"));
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        ASSERT_EQ(count, before + (c.line ? 1 : 0)) << c.level;
        if (!c.line)
            continue;
        wchar_t text[64] = {};
        SendMessageW(list, LB_GETTEXT, WPARAM(count - 1), reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::wstring(text), c.line);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), count - 1) << "the new line is selected";
    }
    // The answer is the task's cancellation, also when the line stays out.
    MProgress::SetAbortFlag(true);
    EXPECT_TRUE(AddStatusLine(window, list, 2, 1, 0, L"late"));
    MProgress::SetAbortFlag(false);
    window.DestroyWindow();
}

RECT ChildRect(HWND dialog, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return r;
}

TEST_F(SmallDialogs, FolderPickerWithoutPromptLeavesNoGap)
{
    testsupport::TempFolder folder;
    const CString start(std::wstring(folder.Path().begin(), folder.Path().end()).c_str());
    RECT prompt[2]{}, edit[2]{}, tree[2]{}, ok[2]{};
    bool promptVisible[2] = {};
    for (int i = 0; i < 2; ++i) {
        Prompter::ScriptSteps({Act([&, i](HWND d) {
            prompt[i] = ChildRect(d, CDlgDirectory::IDC_PROMPT);
            edit[i] = ChildRect(d, CDlgDirectory::IDC_PATH);
            tree[i] = ChildRect(d, CDlgDirectory::IDC_TREE);
            ok[i] = ChildRect(d, IDOK);
            promptVisible[i] = IsWindowVisible(GetDlgItem(d, CDlgDirectory::IDC_PROMPT));
            Click(d, IDCANCEL);
        })});
        CDlgDirectory dialog(start, true, i == 0 ? L"Where do the parts go?" : L"");
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
    }
    EXPECT_TRUE(promptVisible[0]);
    EXPECT_FALSE(promptVisible[1]);
    const int up = edit[0].top - prompt[0].top;
    ASSERT_GT(up, 0);
    EXPECT_EQ(prompt[0].top, edit[1].top);
    EXPECT_EQ(ok[0].top - up, ok[1].top);
    EXPECT_EQ(tree[0].top - up, tree[1].top);
    EXPECT_EQ(tree[0].bottom, tree[1].bottom);
}

TEST_F(SmallDialogs, FolderPickerCreatesAMissingFolderOnlyWhenAsked)
{
    testsupport::TempFolder folder;
    const CString start(std::wstring(folder.Path().begin(), folder.Path().end()).c_str());
    const struct {
        const char* typed; // below the temporary folder; empty: the folder itself
        int answer;        // to the question whether to create it; 0: not asked
        INT_PTR result;
        bool exists;
    } cases[] = {
        {"", 0, IDOK, true},
        {"a/b", IDNO, IDCANCEL, false},
        {"c/d", IDYES, IDOK, true},
    };
    for (const auto& c : cases) {
        const std::string path = *c.typed ? folder.File(c.typed) : folder.Path();
        const std::wstring wide(path.begin(), path.end());
        std::vector<PromptStep> steps{Act([&](HWND d) {
            SetDlgItemTextW(d, CDlgDirectory::IDC_PATH, wide.c_str());
            Click(d, IDOK);
        })};
        if (c.answer)
            steps.push_back(PromptStep{c.answer, nullptr, L""});
        Prompter::ClearLog();
        Prompter::ScriptSteps(steps);
        CDlgDirectory dialog(start, false, L"Folder");
        EXPECT_EQ(c.result, dialog.DoModal()) << c.typed;
        EXPECT_EQ(c.exists, std::filesystem::is_directory(path)) << c.typed;
        EXPECT_EQ(0u, Prompter::StepsLeft());
        if (c.result == IDOK)
            EXPECT_EQ(wide, std::wstring(dialog.m_selected.GetString()));
    }
}

} // namespace
