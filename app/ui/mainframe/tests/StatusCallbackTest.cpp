// The application's status callback: the progress display over the disabled main window,
// the progress scopes, the status texts and the message boxes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/progress/IStatusCallback.h"
#include "common/progress/MProgress.h"
#include "dyndialog/progress/CDlgProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/bars/ApplicationStatusCallback.h"
#include "ui/mainframe/bars/MStatusInfo.h"

namespace {

constexpr UINT kPosition = MProgressManager::WM_PROGRESS_POSITION;
constexpr UINT kText = MProgressManager::WM_PROGRESS_TEXT;

// The progress messages the main window heard: texts and the last percentage.
struct Heard {
    std::vector<std::wstring> texts;
    // Stays -1 when no position message came, which keeps "nothing heard" apart from 0 percent.
    LPARAM lastPercent = -1;
};

// Keeps the texts in the order they arrived but only the last position; other messages in the
// recording are skipped.
Heard Progress(hvn::win::RecordingWindow& window)
{
    Heard heard;
    for (const hvn::win::RecordedMessage& m : window.Take()) {
        if (m.message == kText)
            heard.texts.push_back(m.text);
        else if (m.message == kPosition)
            heard.lastPercent = m.lParam;
    }
    return heard;
}

// The application with a recording main window and the callback registered.
class StatusCallback : public ::testing::Test {
protected:
    StatusCallback()
    {
        // What other tests asked before this one is not this test's.
        hvn::win::Prompter::ClearLog();
        // The recorder must know that this message carries a text in lParam before the first one
        // arrives, since Progress reads the recorded text and not the pointer.
        recorder.TreatLParamAsText(kText);
        main.Attach(recorder.Handle());
        app.m_pMainWnd = &main;
    }
    ~StatusCallback() override
    {
        app.m_pMainWnd = nullptr;
        // The CWnd only borrows the recorder's window. Detaching it here, before the members are
        // destroyed, keeps its destructor from destroying a window that belongs to the recorder.
        main.Detach();
        // The targets and the abort flag are static and outlive the fixture, so they are reset for
        // the next test.
        MProgressManager::ResetUITargets();
        MProgressManager::ResetAbortFlag();
        hvn::win::Prompter::ClearLog();
    }
    bool MainEnabled() const { return IsWindowEnabled(recorder.Handle()); }

    CWinApp app{L"StatusCallbackTest"};
    hvn::win::RecordingWindow recorder{[] {
        hvn::win::RecordingWindow::Options options;
        options.style = WS_OVERLAPPED | WS_VISIBLE;
        return options;
    }()};
    CWnd main;
    // Declared last, so it is built after the application and the windows and destroyed before
    // them.
    ApplicationStatusCallback callback;
};

TEST_F(StatusCallback, TheModeChoosesTheDialogItsSecondBarAndItsAbortButton)
{
    struct Case {
        uint32_t mode;
        unsigned short kind;
        bool foreground;
        bool secondBar, abort;
    };
    // The first case shows both extras and comes to the foreground; the second shows neither.
    // Running them in one loop also shows that a stopped display can be started again in another
    // mode.
    for (const Case& c : {Case{2, 2, true, true, true}, Case{10, 0, false, false, false}}) {
        IStatusCallback::STATUS_MODE(c.mode, c.kind, c.foreground);
        IStatusCallback::STATUS_INIT(L"Slicing %d parts", 3);
        MProgressController* controller = callback.GetProgressController();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(controller->GetDialog(), nullptr);
        // The handle is kept because the controller is gone after STATUS_STOP, and the test still
        // has to ask whether the window was destroyed.
        HWND dialog = controller->GetDialog()->GetSafeHwnd();
        ASSERT_TRUE(IsWindow(dialog));
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, CDlgProgress::kSecondBar)) != FALSE, c.secondBar);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, CDlgProgress::kCancel)) != FALSE, c.abort);
        // Checked only when the foreground was asked for; otherwise the test makes no claim about
        // which window is in front.
        if (c.foreground) {
            EXPECT_EQ(GetForegroundWindow(), dialog);
        }
        EXPECT_FALSE(MainEnabled());
        IStatusCallback::STATUS_STOP();
        EXPECT_EQ(callback.GetProgressController(), nullptr);
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_TRUE(MainEnabled());
    }
}

TEST_F(StatusCallback, WithoutAModeTheMainWindowIsTheOnlyTargetAndDisabledUntilStop)
{
    // No STATUS_MODE comes before this, so there is a controller but no dialog. The main window is
    // disabled all the same.
    IStatusCallback::STATUS_INIT_TEXT(L"Repairing");
    ASSERT_NE(callback.GetProgressController(), nullptr);
    EXPECT_EQ(callback.GetProgressController()->GetDialog(), nullptr);
    EXPECT_FALSE(MainEnabled());

    // The first scope without a text clears the shown text; counts reach the main window.
    IStatusCallback::STATUS_BEGIN(0, 100, 0u);
    EXPECT_TRUE(IStatusCallback::STATUS_COUNT(50));
    IStatusCallback::STATUS_END();
    // After STATUS_END no scope is open, so counting is refused and sends nothing: the last
    // percentage stays 50 and does not become 60.
    EXPECT_FALSE(IStatusCallback::STATUS_COUNT(60));
    EXPECT_FALSE(IStatusCallback::STATUS_INC(1));
    const Heard heard = Progress(recorder);
    ASSERT_FALSE(heard.texts.empty());
    EXPECT_EQ(heard.texts.front(), L"");
    EXPECT_EQ(heard.lastPercent, 50);

    IStatusCallback::STATUS_STOP();
    EXPECT_TRUE(MainEnabled());
}

TEST_F(StatusCallback, RangesAreOrderedAndAnEmptyOneCountsAsOne)
{
    IStatusCallback::STATUS_INIT_TEXT(L"Counting");
    // Drops what the start itself sent, so that the first text heard in the loop is the scope's
    // own.
    recorder.Clear();
    struct Case {
        double from, to, count;
    };
    // All three come to 50 percent. 100 to 0 is turned round to 0 to 100, where 50 is half; 5 to 5
    // is empty and counts as length one, where 0.5 is half, so there is no division by zero.
    for (const Case& c : {Case{100, 0, 50}, Case{5, 5, 0.5}, Case{0, 100, 50}}) {
        IStatusCallback::STATUS_BEGIN(c.from, c.to, L"%s", L"scope");
        EXPECT_TRUE(IStatusCallback::STATUS_COUNT(c.count));
        IStatusCallback::STATUS_END();
        const Heard heard = Progress(recorder);
        ASSERT_FALSE(heard.texts.empty());
        EXPECT_EQ(heard.texts.front(), L"scope");
        EXPECT_EQ(heard.lastPercent, 50) << c.from << " " << c.to;
    }
    IStatusCallback::STATUS_STOP();
}

TEST_F(StatusCallback, TextsNeedTheStatusRecordAndBoxesTell)
{
    // With no status record alive the text has nowhere to go: the first call answers false and the
    // second does nothing visible.
    EXPECT_FALSE(IStatusCallback::STATUS_TEXT_INFO(L"%d parts", 2));
    IStatusCallback::STATUS(L"nothing to show");
    {
        // The record takes the process-wide slot for this block only. It has no window, yet the
        // formatted text still lands in m_text.
        MStatusInfo record(nullptr);
        IStatusCallback::STATUS(L"Reading %s", L"a.stl");
        EXPECT_EQ(record.m_text, CString(L"Reading a.stl"));
    }
    IStatusCallback::STATUS_MESSAGE(L"%d parts saved", 4);
    IStatusCallback::STATUS_WARNING(L"part %s is open", L"A");
    const std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
    // Exactly two prompts also means that the plain status texts above opened no box.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, L"4 parts saved");
    EXPECT_EQ(asked[0].icon, UINT(MB_ICONINFORMATION));
    EXPECT_EQ(asked[1].text, L"part A is open");
    EXPECT_EQ(asked[1].icon, UINT(MB_ICONWARNING));
}

TEST_F(StatusCallback, TheAbortQuestionRunsTheBusyPumpFirst)
{
    int pumped = 0;
    // The first service runs once per abort question, whatever the answer, so two questions give a
    // count of 2.
    ApplicationStatusCallback::SetServices({[&pumped] { ++pumped; }, {}});
    EXPECT_FALSE(IStatusCallback::STATUS_GET_ABORT());
    MProgressManager::SetAbortFlag(true);
    EXPECT_TRUE(IStatusCallback::STATUS_GET_ABORT());
    EXPECT_EQ(pumped, 2);
    // The service holds a reference to the local counter and has to be taken out before that
    // counter goes out of scope.
    ApplicationStatusCallback::SetServices({});
}

TEST(StatusCallbackInstance, TheNewerInstanceStaysRegistered)
{
    // Held by pointer so that it can be destroyed before the newer one, which the order of two
    // locals would not allow.
    auto older = std::make_unique<ApplicationStatusCallback>();
    ApplicationStatusCallback newer;
    // Destroying the older instance must leave the slot alone, because by now it belongs to the
    // newer one; only the newer one's StopListen empties it.
    older.reset();
    EXPECT_TRUE(IStatusCallback::HasInstance());
    newer.StopListen();
    EXPECT_FALSE(IStatusCallback::HasInstance());
}

} // namespace
