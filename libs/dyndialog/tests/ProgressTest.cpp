// The progress dialog and its controllers: times, bars and texts from the progress
// manager's messages, Cancel, the disabled main window and the dialog on its own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/progress/MProgress.h"
#include "dyndialog/progress/CDlgProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "guicontrols/tests/GuiTestSupport.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

// The dialog looks its texts up by number, so the strings expected below are put together from
// this table: 1133 followed by a time gives "Elapsed: 0m 5s".
const std::map<unsigned, std::wstring> kTexts = {
    {1131, L"Processing"}, {1132, L"Progress"}, {1133, L"Elapsed:"},          {1134, L"Cancel"},
    {1135, L"Left:"},      {784, L"HvnDynDialog"}, {11597, L"Cancelling ..."},
};

// The texts of the dialog's child windows, in creation order.
std::vector<std::wstring> ChildTexts(HWND dialog)
{
    std::vector<std::wstring> texts;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t buffer[256] = {};
        GetWindowTextW(child, buffer, 256);
        texts.push_back(buffer);
    }
    return texts;
}

// Compares whole texts, not parts: "Left:" matches only while no time follows it.
bool HasText(HWND dialog, const std::wstring& text)
{
    const auto texts = ChildTexts(dialog);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

int BarPosition(HWND dialog, int id)
{
    // Sending waits for the window's own thread to answer, so this also works for the dialog that
    // runs on another thread.
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, id), PBM_GETPOS, 0, 0));
}

CRect Placed(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The abort flag and the targets of the progress manager are static and shared by all tests. They
// are reset on both sides, or a Cancel in one test would mark the next as cancelled.
class Progress : public ::testing::Test {
protected:
    void SetUp() override { MProgressManager::ResetAbortFlag(); }
    void TearDown() override
    {
        MProgressManager::ResetAbortFlag();
        MProgressManager::ResetUITargets();
    }
    guitest::Texts m_texts{kTexts};
};

} // namespace

TEST_F(Progress, TimesShowMinutesAndSecondsAndHoursFromAnHourOn)
{
    struct Case {
        float ms;
        const wchar_t* text;
    };
    // Parts of a second are cut off, not rounded: 999 ms shows 0s, and 3599999 ms is still 59m
    // 59s. 3723000 ms is 3600000 + 120000 + 3000, so 1h 2m 3s.
    const Case cases[] = {
        {75000.0f, L"Elapsed: 1m 15s"}, {5000.0f, L"Elapsed: 0m 5s"},     {999.0f, L"Elapsed: 0m 0s"},
        {3599999.0f, L"Elapsed: 59m 59s"}, {3723000.0f, L"Elapsed: 1h 2m 3s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(CDlgProgress::FormatTime(L"Elapsed:", c.ms).GetString()), c.text);
    // The suffix comes from the manager's flag and not from an argument, so each time formatted
    // after a Cancel carries it.
    MProgressManager::SetAbortFlag(true);
    EXPECT_EQ(std::wstring(CDlgProgress::FormatTime(L"Elapsed:", 5000.0f).GetString()),
              L"Elapsed: 0m 5s - Cancelling ...");
}

TEST_F(Progress, TheRemainingTimeIsEstimatedFromTheFirstBar)
{
    // Time moves only when the test advances it, which makes the times shown exact.
    hvn::win::VirtualClockScope clock;
    // The first three flags ask for the second bar, the remaining time and the Cancel button.
    CDlgProgress dlg(false, true, false, nullptr, false);
    ASSERT_TRUE(dlg.Create(L"Work", nullptr));
    HWND h = dlg.GetSafeHwnd();
    EXPECT_TRUE(HasText(h, L"Left:")); // no estimate before the first progress
    EXPECT_TRUE(HasText(h, L"Elapsed: 0m 0s"));
    hvn::win::AdvanceVirtualClock(10000);
    // The first parameter picks the bar, the second is its position. 25 per cent in 10 s means 40
    // s in all, so 30 s are left.
    SendMessageW(h, MProgressManager::WM_PROGRESS_POSITION, 0, 25);
    EXPECT_EQ(BarPosition(h, 1024), 25);
    EXPECT_TRUE(HasText(h, L"25%"));
    EXPECT_TRUE(HasText(h, L"Elapsed: 0m 10s"));
    EXPECT_TRUE(HasText(h, L"Left: 0m 30s"));
    // The caption is the general text 1132; the title given to Create appears in the first label
    // instead.
    EXPECT_EQ(std::wstring(L"Progress"), [&] {
        wchar_t caption[64] = {};
        GetWindowTextW(h, caption, 64);
        return std::wstring(caption);
    }());
    dlg.DestroyWindow();
}

TEST_F(Progress, ARepeatedPositionRefreshesOnlyTheTexts)
{
    hvn::win::VirtualClockScope clock;
    CDlgProgress dlg(false, false, false, nullptr, false);
    ASSERT_TRUE(dlg.Create(L"Work", nullptr));
    HWND h = dlg.GetSafeHwnd();
    SendMessageW(h, MProgressManager::WM_PROGRESS_POSITION, 0, 40);
    hvn::win::AdvanceVirtualClock(2000);
    // The same position again leaves the bar alone but must still bring the elapsed time up to
    // date, from 0 to 2 seconds.
    SendMessageW(h, MProgressManager::WM_PROGRESS_POSITION, 0, 40);
    EXPECT_EQ(BarPosition(h, 1024), 40);
    EXPECT_TRUE(HasText(h, L"Elapsed: 0m 2s"));
    dlg.DestroyWindow();
}

TEST_F(Progress, TheSecondBarAndItsLabelAnswerOnlyWhenShown)
{
    for (bool two : {false, true}) {
        CDlgProgress dlg(two, false, false, nullptr, false);
        ASSERT_TRUE(dlg.Create(L"Work", nullptr));
        HWND h = dlg.GetSafeHwnd();
        EXPECT_EQ(GetDlgItem(h, 1025) != nullptr, two);
        // With one bar, a position for the second is dropped and must not move the first.
        SendMessageW(h, MProgressManager::WM_PROGRESS_POSITION, 1, 60);
        SendMessageW(h, MProgressManager::WM_PROGRESS_TEXT, 1, reinterpret_cast<LPARAM>(L"Inner step"));
        // There is no label with index 7 in either form, so the text vanishes without an error.
        SendMessageW(h, MProgressManager::WM_PROGRESS_TEXT, 7, reinterpret_cast<LPARAM>(L"Nowhere"));
        EXPECT_EQ(BarPosition(h, 1024), 0) << two;
        EXPECT_EQ(HasText(h, L"Inner step"), two);
        EXPECT_FALSE(HasText(h, L"Nowhere"));
        if (two) {
            EXPECT_EQ(BarPosition(h, 1025), 60);
            EXPECT_TRUE(HasText(h, L"60%"));
        }
        {
            std::wstring text = L"Loading";
            SendMessageW(h, MProgressManager::WM_PROGRESS_TEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            text = L"changed"; // copied on receipt
        }
        // The first label puts the dialog's title before the text, while the second one shows its
        // text as it comes.
        EXPECT_TRUE(HasText(h, L"Work: Loading"));
        dlg.DestroyWindow();
    }
}

TEST_F(Progress, CancelRaisesTheAbortFlagAndTheButtonFollowsMessage2028)
{
    CDlgProgress dlg(false, true, true, nullptr, false);
    ASSERT_TRUE(dlg.Create(L"Work", nullptr));
    HWND h = dlg.GetSafeHwnd();
    HWND cancel = GetDlgItem(h, 1026);
    ASSERT_NE(cancel, nullptr);
    struct Step {
        LPARAM state;
        bool enabled;
    };
    // The lowest bit of the state decides: 2 is binary 10 and disables, 5 is 101 and enables. The
    // last step leaves the button enabled for the click that follows.
    for (const Step& s : {Step{0, false}, Step{2, false}, Step{1, true}, Step{5, true}}) {
        SendMessageW(h, MProgressManager::WM_PROGRESS_ABORT_BUTTON, 0, s.state);
        EXPECT_EQ(IsWindowEnabled(cancel) != FALSE, s.enabled) << s.state;
    }
    SendMessageW(cancel, BM_CLICK, 0, 0);
    EXPECT_TRUE(MProgressManager::GetAbortFlag());
    EXPECT_TRUE(IsWindow(h)); // it stays
    // The click itself only raises the flag; the labels take up the suffix when the dialog next
    // handles its queue.
    dlg.ProcessQueuedMessages();
    EXPECT_TRUE(HasText(h, L"Elapsed: 0m 0s - Cancelling ..."));
    // Without any progress there is no estimate, so the suffix follows the bare label.
    EXPECT_TRUE(HasText(h, L"Left: - Cancelling ..."));
    // Lowered again so that the second check can pass only if Escape raises it too.
    MProgressManager::ResetAbortFlag();
    SendMessageW(h, WM_COMMAND, IDCANCEL, 0); // Escape
    EXPECT_TRUE(MProgressManager::GetAbortFlag());
    dlg.DestroyWindow();
}

// While a step's progress window pumps, another window's keys still reach the thread's
// filters (a modeless window's dialog keys), through the dialog's pump and, without a
// dialog, the controller's; a key a filter takes is not dispatched again.
TEST_F(Progress, OtherWindowsKeysReachTheirFiltersWhileTheProgressPumps)
{
    HWND other = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    std::vector<WPARAM> filtered;
    // The filter holds a reference to the local vector, so it has to be popped before that vector
    // goes out of scope. Answering true takes the key and keeps it from being dispatched.
    hvn::win::PushMessageFilter([&filtered, other](MSG& msg) {
        if (msg.hwnd != other || msg.message != WM_KEYDOWN)
            return false;
        filtered.push_back(msg.wParam);
        return true;
    });
    for (bool withDialog : {true, false}) {
        filtered.clear();
        // The fifth argument opens the dialog at once. When it is false there is no window yet,
        // and Refresh has to pump the messages without one.
        MProgressController controller(L"Step", false, false, true, withDialog, nullptr, false);
        ASSERT_EQ(controller.GetDialog() && controller.GetDialog()->GetSafeHwnd(), withDialog);
        // Posted, not sent: a sent message goes straight to the window procedure and would never
        // pass the filters.
        PostMessageW(other, WM_KEYDOWN, VK_TAB, 0);
        controller.Refresh();
        EXPECT_EQ(filtered, std::vector<WPARAM>{VK_TAB}) << withDialog;
    }
    hvn::win::PopMessageFilter();
    DestroyWindow(other);
}

// A slow step reports the same percentage for long: a Cancel click or Escape waiting in the
// queue meanwhile must still be heard before the next per cent, also through an inner level
// that has no bar of its own, and also before the first per cent.
TEST_F(Progress, ACancelWaitingWhileThePercentageStandsStillIsHeardBeforeTheNextStep)
{
    struct Case {
        const char* name;
        bool escape;
        bool inner;
        double at; // where the level stands while the input waits
    };
    const Case cases[] = {
        {"the Cancel button at 5 %", false, false, 5.0},
        {"Escape before the first per cent", true, false, 0.0},
        {"the Cancel button under an inner level", false, true, 40.0},
    };
    for (const Case& c : cases) {
        hvn::win::VirtualClockScope clock;
        // The case before ended with the flag raised, which would make this one look heard at its
        // first report.
        MProgressManager::ResetAbortFlag();
        MProgressController controller(L"Nesting", false, false, true, true, nullptr, false);
        HWND h = controller.GetDialog()->GetSafeHwnd();
        ASSERT_NE(h, nullptr) << c.name;
        MProgress outer(0, 100);
        // In the nested case the outer level stands at 20 and the inner one at 40; the dialog has
        // a single bar, which belongs to the outer level.
        outer.SetCurrentPosition(c.inner ? 20.0 : c.at);
        std::unique_ptr<MProgress> inner;
        if (c.inner) {
            inner = std::make_unique<MProgress>(0, 100);
            inner->SetCurrentPosition(c.at);
        }
        MProgress& level = c.inner ? *inner : outer;
        // Read after the levels are set up and before the input is posted, to show later that the
        // bar never moved.
        const int bar = BarPosition(h, CDlgProgress::kFirstBar);
        if (c.escape)
            PostMessageW(GetDlgItem(h, CDlgProgress::kCancel), WM_KEYDOWN, VK_ESCAPE, 0);
        else
            PostMessageW(GetDlgItem(h, CDlgProgress::kCancel), BM_CLICK, 0, 0);
        bool heard = false;
        // At most 100 reports of 0.001, or 0.1 per cent in total, and half a second of virtual
        // time: from 5.0 the level cannot reach the next per cent.
        for (int report = 0; report < 100 && !heard; ++report) {
            hvn::win::AdvanceVirtualClock(5);
            // An increment of zero keeps the level before its first per cent and still counts as a
            // report, which gives the waiting input its chance.
            level.Increment(c.at > 0.0 ? 0.001 : 0.0);
            heard = MProgressManager::GetAbortFlag();
        }
        EXPECT_TRUE(heard) << c.name;
        EXPECT_EQ(BarPosition(h, CDlgProgress::kFirstBar), bar) << c.name << ": heard in the same per cent";
        inner.reset();
    }
}

TEST_F(Progress, TheDialogIsCentredOnItsParentElseAtAFixedPlace)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"Message", L"", WS_POPUP | WS_VISIBLE, CRect(100, 50, 900, 650), nullptr, 0));
    struct Case {
        bool two, abort;
        CWnd* parent;
        CRect expected;
    };
    // The dialog is 430 wide and 105 high; the Cancel button adds 30 and the second bar 45, so
    // both give 180. The parent's centre is (500, 350): 500 - 215 = 285, and 350 - 67.5 is cut to
    // 282.
    const Case cases[] = {
        {false, false, nullptr, CRect(200, 100, 630, 205)},
        {true, true, nullptr, CRect(200, 100, 630, 280)},
        {false, true, &parent, CRect(285, 282, 715, 417)},
    };
    for (const Case& c : cases) {
        CDlgProgress dlg(c.two, false, c.abort, nullptr, false);
        ASSERT_TRUE(dlg.Create(L"Work", c.parent));
        EXPECT_EQ(Placed(dlg.GetSafeHwnd()), c.expected);
        EXPECT_TRUE(IsWindowVisible(dlg.GetSafeHwnd()));
        dlg.DestroyWindow();
    }
    CDlgProgress hidden(false, false, false, nullptr, false);
    // The last argument creates the window without showing it.
    ASSERT_TRUE(hidden.Create(L"Work", nullptr, false));
    EXPECT_FALSE(IsWindowVisible(hidden.GetSafeHwnd()));
    hidden.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(Progress, AControllerShowsOneDialogOverTheDisabledMainWindowUntilStop)
{
    CWinApp app(L"Corvan");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, L"Message", L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 800), nullptr, 0));
    // The controller is not told which window to disable; it finds the main window through the
    // application object.
    app.m_pMainWnd = &main;
    {
        MProgressController controller(L"Slicing", false, false, false, false, nullptr, false);
        ASSERT_NE(controller.GetDialog(), nullptr);
        EXPECT_EQ(controller.GetDialog()->GetSafeHwnd(), nullptr); // nothing before Start
        EXPECT_TRUE(main.IsWindowEnabled());
        controller.Start();
        HWND first = controller.GetDialog()->GetSafeHwnd();
        ASSERT_NE(first, nullptr);
        // A second Start while the dialog is open must keep the same window and not open another.
        controller.Start();
        EXPECT_EQ(controller.GetDialog()->GetSafeHwnd(), first);
        EXPECT_FALSE(main.IsWindowEnabled());
        // The main window's centre is (500, 400). Half of 430 by 105 taken off gives 285 and
        // 347.5, cut to 347.
        EXPECT_EQ(Placed(first), CRect(285, 347, 715, 452)); // centred on the main window
        {
            MProgress level(0, 100);
            level.SetCurrentPosition(30);
        }
        EXPECT_EQ(BarPosition(first, 1024), 30);
        controller.Stop();
        EXPECT_TRUE(main.IsWindowEnabled());
        EXPECT_FALSE(IsWindow(first));
        // Left running on purpose: the end of the scope then shows that the destructor alone
        // brings the main window back.
        controller.Start(); // again, with a new window
        EXPECT_NE(controller.GetDialog()->GetSafeHwnd(), nullptr);
        EXPECT_FALSE(main.IsWindowEnabled());
    }
    EXPECT_TRUE(main.IsWindowEnabled()); // the destructor enables it too
    // The application object must not keep the address of a window that is about to go.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST_F(Progress, TwoBarsTakeTheManagersFirstAndSecondLevels)
{
    MProgressController controller(L"Two", true, false, false, true, nullptr, false);
    HWND h = controller.GetDialog()->GetSafeHwnd();
    ASSERT_NE(h, nullptr);
    MProgress outer(0, 100);
    outer.SetCurrentPosition(20);
    {
        // The inner level has its own range, so 7 of 10 arrives at the second bar as 70 per cent,
        // while the first stays at 20.
        MProgress inner(0, 10);
        inner.SetCurrentPosition(7);
        EXPECT_EQ(BarPosition(h, 1025), 70);
    }
    EXPECT_EQ(BarPosition(h, 1024), 20);

    // Made from an existing dialog, the controller only passes progress on to it and owns none,
    // hence the null answer.
    MProgressController window(controller.GetDialog()); // only a target
    EXPECT_EQ(window.GetDialog(), nullptr);
}

TEST_F(Progress, TheThreadControllersDialogRunsOnItsOwnThreadFedByPosts)
{
    HWND dialog = nullptr;
    {
        MProgressDialogThreadController thread(L"Background");
        // Found by its caption, text 1132. No waiting is needed, because the constructor returns
        // only once the window exists.
        dialog = FindWindowW(nullptr, L"Progress"); // there when the constructor returns
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(GetWindowThreadProcessId(dialog, nullptr), GetCurrentThreadId());
        {
            MProgress level(0, 100);
            level.SetCurrentPosition(45);
            // The position is posted to the other thread and arrives some time later, so the test
            // looks again every 10 ms, for 5 seconds at most.
            for (int i = 0; i < 500 && BarPosition(dialog, 1024) != 45; ++i)
                Sleep(10);
        }
        EXPECT_EQ(BarPosition(dialog, 1024), 45);
        EXPECT_FALSE(thread.GetIsFinished());
        // End waits until the dialog is gone, so the checks after it need no polling.
        thread.End();
        EXPECT_TRUE(thread.GetIsFinished());
        EXPECT_FALSE(IsWindow(dialog)); // gone when End returns
    }
    // The setting is static and outlives the test, so it is put in place for the tests that run
    // afterwards.
    MProgressManager::SetProcessOnlyCurrentThreadWindows(true);
}
