// The log options dialog: level masks as letters and slider positions, the edits of the
// plug-in list, and what OK and Cancel leave behind; the log window's layout.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "shell/startup/LanguageLibrary.h"
#include "shell/status/LogOptionsDialogs.h"

namespace {

using hvn::win::Prompter;
using hvn::win::PromptStep;

// A mask holds one bit per level: 8 is T, 4 is I, 2 is W and 1 is E. So 9 (8 + 1) prints as T.E, 6
// (4 + 2) as I.W, and 0 as "no".
TEST(LogOptions, MasksAsLettersAndSliderPositions)
{
    struct Text {
        int32_t file, window, std;
        const wchar_t* text;
    };
    const Text texts[] = {{0, 0, 0, L"[no; no;no]"},
                          {15, 0, 0, L"[T.I.W.E; no;no]"},
                          {1, 1, 1, L"[E; E;E]"},
                          {9, 6, 0, L"[T.E; I.W;no]"}};
    for (const Text& t : texts)
        EXPECT_EQ(std::wstring(Corvan::FormatLogOutputLevels(t.file, t.window, t.std).GetString()), t.text);

    // Each slider step to the right drops the most detailed level left, which is 15 shifted right
    // by the position. These four masks survive the round trip.
    const int32_t masks[] = {15, 7, 3, 1};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(Corvan::LevelMaskFromSliderPosition(p), masks[p]) << p;
        EXPECT_EQ(Corvan::SliderPositionFromLevelMask(masks[p]), p) << p;
    }
    struct Back {
        int32_t mask;
        int position;
    };
    // Going back, the highest set bit alone decides, so masks with gaps lose detail: 9 gives
    // position 0 just as 15 does, and 5 gives 1 just as 7 does. An empty mask has no position and
    // gives -1.
    const Back backs[] = {{8, 0}, {4, 1}, {2, 2}, {9, 0}, {5, 1}, {0, -1}};
    for (const Back& b : backs)
        EXPECT_EQ(Corvan::SliderPositionFromLevelMask(b.mask), b.position) << b.mask;

    int32_t file = 0, window = 0, std = 0;
    // Each mask takes four bits: window lowest, file next, standard output above them. Here that
    // is 6 + (9 << 4) + (1 << 8) = 0x196.
    const uint32_t packed = Corvan::PackLevelMasks(9, 6, 1);
    EXPECT_EQ(packed, 0x196u);
    Corvan::UnpackLevelMasks(packed, file, window, std);
    EXPECT_EQ(file, 9);
    EXPECT_EQ(window, 6);
    EXPECT_EQ(std, 1);
}

// Reads one cell of the list through its window message. The buffer starts zeroed, so a cell that
// yields nothing compares as an empty string.
std::wstring ItemText(HWND list, int item, int column)
{
    wchar_t buffer[128] = {};
    LVITEMW lv{};
    lv.iSubItem = column;
    lv.pszText = buffer;
    lv.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(item), reinterpret_cast<LPARAM>(&lv));
    return buffer;
}

// Selects a row by message, as a click would. The state mask confines the change to the selection
// bit and leaves the row's other states alone.
void Select(HWND list, int item)
{
    LVITEMW lv{};
    lv.stateMask = LVIS_SELECTED;
    lv.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, WPARAM(item), reinterpret_cast<LPARAM>(&lv));
}

bool Checked(HWND dialog, int id)
{
    return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::wstring Label(HWND dialog)
{
    wchar_t buffer[128] = {};
    GetDlgItemTextW(dialog, CDlgPickLogOptions::IDC_LABEL, buffer, 128);
    return buffer;
}

// Members are built in the order declared and destroyed in reverse, so the application and the log
// manager exist before the plug-ins and outlive them.
struct LogFixture : ::testing::Test {
    CWinApp app{L"LogOptionsTest"};
    MLogManager manager;
    MLogPlugIn quiet{L"Quiet", L"Silent source"};
    MLogPlugIn odd{L"Odd", L"Trace and errors"};

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no dialog is opened without
        // its resources.
        ASSERT_TRUE(LoadLanguageLibrary(1));
        for (int output : {MLogPlugIn::OUTPUT_FILE, MLogPlugIn::OUTPUT_WND, MLogPlugIn::OUTPUT_STD})
            quiet.SetLevel(output, 0);
        // 9 is trace plus errors with a gap between, a mask no slider position can express. The OK
        // and Cancel tests depend on that.
        odd.SetLevel(MLogPlugIn::OUTPUT_FILE, 9);
        odd.SetLevel(MLogPlugIn::OUTPUT_WND, 1);
        odd.SetLevel(MLogPlugIn::OUTPUT_STD, 0);
    }
    void TearDown() override
    {
        // Drops steps a failed test may have left queued, which would otherwise drive the next
        // test's dialog.
        Prompter::ClearScript();
        AfxSetResourceHandle(nullptr);
    }

    // Runs the dialog over both plug-ins: `edit` acts on it, then `button` ends it.
    INT_PTR Run(const std::function<void(HWND)>& edit, int button)
    {
        CDlgPickLogOptions dialog;
        // The dialog works on the fixture's own plug-ins by address, and this order sets the rows:
        // quiet is row 0, odd is row 1.
        dialog.m_plugIns = {&quiet, &odd};
        std::vector<PromptStep> steps(2);
        steps[0].action = edit;
        steps[1].answer = button;
        // The script has to be queued before DoModal, which does not return until a step has
        // answered the dialog. The first step edits, the second supplies the button.
        Prompter::ScriptSteps(steps);
        return dialog.DoModal();
    }
};

// Every plug-in's levels after the edits of one run: quiet keeps 0, odd's non-contiguous
// file mask (T.E) comes back as everything from trace down.
void EditBothPlugIns(HWND dialog)
{
    const HWND list = GetDlgItem(dialog, CDlgPickLogOptions::IDC_PLUGINS);
    EXPECT_EQ(ItemText(list, 0, 2), L"[no; no;no]");
    EXPECT_EQ(ItemText(list, 1, 2), L"[T.E; E;no]");
    EXPECT_EQ(ItemText(list, 1, 1), L"Trace and errors");
    EXPECT_EQ(Label(dialog), L"No plugin selected");
    // With no row selected there is nothing to edit, so the controls start disabled.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, CDlgPickLogOptions::IDC_FILE_CHECK)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, CDlgPickLogOptions::IDC_FILE_SLIDER)));

    Select(list, 0);
    EXPECT_EQ(Label(dialog), L"Output settings for Quiet");
    // Three empty masks leave the boxes clear but usable, while a slider stays disabled until its
    // box is checked.
    for (int id : {CDlgPickLogOptions::IDC_FILE_CHECK, CDlgPickLogOptions::IDC_WINDOW_CHECK,
                   CDlgPickLogOptions::IDC_STD_CHECK}) {
        EXPECT_FALSE(Checked(dialog, id)) << id;
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    }
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, CDlgPickLogOptions::IDC_FILE_SLIDER)));

    Select(list, 1);
    // Moving the selection away from quiet must not turn its empty masks into levels.
    EXPECT_EQ(ItemText(list, 0, 2), L"[no; no;no]");
    EXPECT_TRUE(Checked(dialog, CDlgPickLogOptions::IDC_FILE_CHECK));
    // File mask 9 shows as position 0 because its highest bit is trace; window mask 1 shows as
    // position 3.
    EXPECT_EQ(SendDlgItemMessageW(dialog, CDlgPickLogOptions::IDC_FILE_SLIDER, TBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageW(dialog, CDlgPickLogOptions::IDC_WINDOW_SLIDER, TBM_GETPOS, 0, 0), 3);
    // The user turns standard output on and drags its slider to warnings.
    SendMessageW(GetDlgItem(dialog, CDlgPickLogOptions::IDC_STD_CHECK), BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, CDlgPickLogOptions::IDC_STD_SLIDER)));
    // TBM_SETPOS moves the thumb without telling the parent, so the scroll message a real drag
    // would send has to follow by hand.
    SendDlgItemMessageW(dialog, CDlgPickLogOptions::IDC_STD_SLIDER, TBM_SETPOS, TRUE, 2);
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, CDlgPickLogOptions::IDC_STD_SLIDER)));
    // The row now reflects the controls for all three outputs: file position 0 gives 15, window
    // position 3 gives 1, and standard output position 2 gives 3. The file mask thus changes from
    // 9 to 15 though its slider was never touched.
    EXPECT_EQ(ItemText(list, 1, 2), L"[T.I.W.E; E;W.E]");
}

// The expected levels are those of the edited rows, including the file mask widened from 9 to 15
// merely by editing another output of the same plug-in.
TEST_F(LogFixture, OkWritesTheEditedLevelsIntoThePlugIns)
{
    EXPECT_EQ(Run(EditBothPlugIns, IDOK), IDOK);
    EXPECT_EQ(quiet.GetLevel(MLogPlugIn::OUTPUT_FILE), 0);
    EXPECT_EQ(quiet.GetLevel(MLogPlugIn::OUTPUT_WND), 0);
    EXPECT_EQ(quiet.GetLevel(MLogPlugIn::OUTPUT_STD), 0);
    EXPECT_EQ(odd.GetLevel(MLogPlugIn::OUTPUT_FILE), 15);
    EXPECT_EQ(odd.GetLevel(MLogPlugIn::OUTPUT_WND), 1);
    EXPECT_EQ(odd.GetLevel(MLogPlugIn::OUTPUT_STD), 3);
}

// The same edits as in the OK test, so the dialog must hold them apart from the plug-ins until it
// is confirmed. Even the gapped mask 9 has to survive.
TEST_F(LogFixture, CancelLeavesEveryPlugInAsItWas)
{
    EXPECT_EQ(Run(EditBothPlugIns, IDCANCEL), IDCANCEL);
    EXPECT_EQ(odd.GetLevel(MLogPlugIn::OUTPUT_FILE), 9);
    EXPECT_EQ(odd.GetLevel(MLogPlugIn::OUTPUT_WND), 1);
    EXPECT_EQ(odd.GetLevel(MLogPlugIn::OUTPUT_STD), 0);
    EXPECT_EQ(quiet.GetLevel(MLogPlugIn::OUTPUT_FILE), 0);
}

TEST_F(LogFixture, LogFileChecksFollowTheirSwitchAndThePathIsReadOnly)
{
    CDlgPickLogOptions dialog;
    // Members set before DoModal are the state the controls open with: file logging off, window
    // options on.
    dialog.m_logToFile = 0;
    dialog.m_windowOptions = 1;
    dialog.m_filePath = L"/tmp/session.txt";
    std::vector<PromptStep> steps(2);
    steps[0].action = [](HWND d) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, CDlgPickLogOptions::IDC_FILE_PATH)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, CDlgPickLogOptions::IDC_FILE_OPTION1)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, CDlgPickLogOptions::IDC_BROWSE)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, CDlgPickLogOptions::IDC_GROUP_OPTION2)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, CDlgPickLogOptions::IDC_WINDOW_OPTION3)));
        // BM_CLICK toggles the box and notifies the dialog as a user's click does, which is what
        // enables the dependent controls.
        SendMessageW(GetDlgItem(d, CDlgPickLogOptions::IDC_LOG_TO_FILE), BM_CLICK, 0, 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, CDlgPickLogOptions::IDC_FILE_OPTION3)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, CDlgPickLogOptions::IDC_BROWSE)));
        SendMessageW(GetDlgItem(d, CDlgPickLogOptions::IDC_WINDOW_OPTIONS), BM_CLICK, 0, 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, CDlgPickLogOptions::IDC_WINDOW_OPTION1)));
    };
    steps[1].answer = IDOK;
    Prompter::ScriptSteps(steps);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // OK carries both toggled switches back into the members, while the path comes back as it went
    // in.
    EXPECT_EQ(dialog.m_logToFile, 1);
    EXPECT_EQ(dialog.m_windowOptions, 0);
    EXPECT_EQ(dialog.m_filePath, CString(L"/tmp/session.txt"));
}

// The log window's dialogs over a frame-like parent, with the language library's templates.
class LogWindowScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadLanguageLibrary(1));
        // The frame is placed away from the screen's origin, so a dialog left at 0, 0 would not
        // pass the check of its position.
        ASSERT_TRUE(
            parent.CreateEx(0, L"Message", L"Frame", WS_OVERLAPPED | WS_VISIBLE, 100, 80, 800, 600, nullptr, 0));
    }
    void TearDown() override
    {
        // The frame is destroyed while the application object still exists and before the resource
        // handle is reset.
        parent.DestroyWindow();
        AfxSetResourceHandle(nullptr);
    }
    CWinApp app{L"LogWindowTest"};
    CWnd parent;
};

TEST_F(LogWindowScreen, ViewFillsTheClientAreaWithinTwoPixelMargins)
{
    // The window is the manager's window output before it is made: what the plug-ins send
    // meanwhile is listed once it opens, the latest entries only.
    MLogManager manager;
    MLogPlugIn source(L"Source", L"window lines");
    // Mask 15 lets every level through to the window output, so both the info lines and the final
    // error count.
    source.SetLevel(MLogPlugIn::OUTPUT_WND, 15);
    CDlgLogging dialog(&manager, &parent);
    // Constructing the dialog is enough to register it as the output; its window does not exist
    // yet.
    EXPECT_TRUE(manager.IsLogWnd());
    // Together with the error line this sends DisplayLimit + 6 entries. The six oldest, "0" to
    // "5", fall out, which is why the first one kept is "6".
    for (unsigned i = 0; i < CLogOutputWnd::DisplayLimit + 5; ++i)
        source.Info(std::to_wstring(i).c_str());
    source.Error(L"last line");
    ASSERT_TRUE(dialog.Create(CDlgLogging::IDD, &parent));
    const HWND list = GetDlgItem(dialog.GetSafeHwnd(), CDlgLogging::IDC_LOG_VIEW);
    const CLogOutputWnd::Entries& entries = dialog.GetView().GetEntries();
    ASSERT_EQ(entries.size(), CLogOutputWnd::DisplayLimit);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), LRESULT(CLogOutputWnd::DisplayLimit));
    EXPECT_EQ(entries.front().text, L"6");
    EXPECT_EQ(entries.back().text, L"last line");
    EXPECT_EQ(entries.back().plugInId, L"Source");
    wchar_t title[64] = {};
    GetWindowTextW(dialog.GetSafeHwnd(), title, 64);
    EXPECT_STREQ(title, L"Log Window");
    // A size differing from the template's forces a new layout, so the margins below are those of
    // the resize handling.
    SetWindowPos(dialog.GetSafeHwnd(), nullptr, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{}, view{};
    GetClientRect(dialog.GetSafeHwnd(), &client);
    const HWND viewWindow = GetDlgItem(dialog.GetSafeHwnd(), CDlgLogging::IDC_LOG_VIEW);
    GetWindowRect(viewWindow, &view);
    // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points brings it
    // into the dialog's client area, where the margins can be compared.
    MapWindowPoints(nullptr, dialog.GetSafeHwnd(), reinterpret_cast<POINT*>(&view), 2);
    EXPECT_EQ(view.left, 2);
    EXPECT_EQ(view.top, 2);
    EXPECT_EQ(view.right, client.right - 2);
    EXPECT_EQ(view.bottom, client.bottom - 2);

    // Shown, it moves to the parent's client corner.
    dialog.ShowWindow(SW_SHOW);
    // The client area's origin in screen coordinates lies inside the frame's border and caption,
    // so it differs from the window's own corner.
    POINT corner{0, 0};
    ClientToScreen(parent.GetSafeHwnd(), &corner);
    RECT placed{};
    GetWindowRect(dialog.GetSafeHwnd(), &placed);
    EXPECT_EQ(placed.left, corner.x);
    EXPECT_EQ(placed.top, corner.y);
    dialog.DestroyWindow();
}

// The inner block ends the log window's life while the manager and the source live on, so its
// destructor has to take the output away.
TEST_F(LogWindowScreen, TheFramesLogWindowIsTheLogsWindowOutputWhileItLives)
{
    MLogManager manager;
    MLogPlugIn source(L"Source", L"window lines");
    source.SetLevel(MLogPlugIn::OUTPUT_WND, 15);
    {
        CLogWindow window(manager, &parent);
        EXPECT_TRUE(manager.IsLogWnd());
        source.Info(L"kept line");
        ASSERT_TRUE(window.Create(CDlgLogging::IDD, &parent));
        const HWND list = GetDlgItem(window.GetSafeHwnd(), CDlgLogging::IDC_LOG_VIEW);
        // This check is fatal because back() on an empty list is undefined behaviour.
        ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(window.GetView().GetEntries().back().text, L"kept line");
    }
    EXPECT_FALSE(manager.IsLogWnd());
    // Nothing reaches the lines that went with the window.
    source.Info(L"later line");
}

} // namespace
