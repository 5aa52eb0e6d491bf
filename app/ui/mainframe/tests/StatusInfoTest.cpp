// The status record: its progress mode and its process-wide slot.
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/strings/LoadResourceText.h"
#include "document/DocumentHooks.h"
#include "document/StatusMessages.h"
#include "platform/win/window/RecordingWindow.h"
#include "ui/mainframe/bars/MStatusInfo.h"

namespace {

// Records what the record sends to its progress window. Both the pump and the step answer with the
// cancel field, so a test can play the user's cancel at any point.
struct Recorder : IStatusProgressWindow {
    std::vector<std::pair<int, std::wstring>> levels;
    std::vector<int> steps;
    bool cancel = false;
    void SetLevel(int level, int, const CString& text) override { levels.emplace_back(level, text.GetString()); }
    bool PumpAndCancelled() override { return cancel; }
    bool Step(int step, const CString&) override
    {
        steps.push_back(step);
        return cancel;
    }
};

TEST(StatusInfo, ProgressModeFeedsTheWindowAndAnswersItsCancel)
{
    MStatusInfo record(nullptr);
    EXPECT_EQ(MStatusInfo::GetInstance(), &record);
    auto window = std::make_unique<Recorder>();
    // The record takes ownership in the next step; this plain pointer is only for looking and is
    // valid as long as the record keeps the window.
    Recorder* w = window.get();
    record.SetProgressWindow(std::move(window));
    record.m_flags = MStatusInfo::ProgressMode;
    record.m_level = 1;
    record.FormatStatus(L"Reading %s", L"part.stl");
    ASSERT_EQ(w->levels.size(), 1u);
    EXPECT_EQ(w->levels[0], std::make_pair(1, std::wstring(L"Reading part.stl")));
    w->cancel = true;
    // True means cancelled. The answer comes from the window, through the pump for SendStatus and
    // through Step for StepProgress.
    EXPECT_TRUE(record.SendStatus(1));
    EXPECT_TRUE(record.StepProgress(3, L"step %d", 3));
    EXPECT_EQ(w->steps, std::vector<int>{3});
    // The overall level, and no level at all: then nothing goes to the window.
    record.m_level = -1;
    // The window would still answer cancel, so false shows that it was not asked at all. A null
    // format is accepted too.
    EXPECT_FALSE(record.StepProgress(4, nullptr));
    EXPECT_FALSE(record.SendStatus(1));
    // Keep-the-text leaves the text alone.
    record.m_flags = MStatusInfo::KeepText | MStatusInfo::FormatOnly;
    record.FormatStatus(L"other");
    EXPECT_EQ(record.m_text, CString(L"Reading part.stl"));
}

// The frame's side: what its status handler saw, text and flags word.
struct ShownText {
    std::wstring text;
    uint32_t flags;
    bool operator==(const ShownText&) const = default;
};

// Plays the application's side: status messages go through the installed hook to the record, the
// record tells the window, and the handler notes what it was given. The window is declared before
// the record because the record is built with its handle.
struct StatusFrame {
    StatusFrame()
    {
        // A note an earlier test left standing would stand in for the idle text.
        ClearStandingStatusNote();
        window.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_STATUS_INFO)
                return std::nullopt;
            // The message comes in two forms. A posted one carries its own text, and its flags are
            // read from the record at the time of arrival; a sent one carries the record itself,
            // which is read on the spot.
            if (wParam == kPostedStatusText) {
                shown.push_back({reinterpret_cast<const PostedStatusText*>(lParam)->text.GetString(), record.m_flags});
                return 1;
            }
            auto* from = reinterpret_cast<MStatusInfo*>(lParam);
            shown.push_back({from->m_text.GetString(), from->m_flags});
            return 1;
        });
        DocumentHooks::InstallStatusMessages(&delivery);
    }
    // The hook holds a pointer to the delivery member, so it has to be removed before that member
    // goes away.
    ~StatusFrame() { DocumentHooks::InstallStatusMessages(nullptr); }

    // Delivers as the application does.
    struct Delivery : DocumentHooks::IStatusMessages {
        void BeginStatusMessage(const std::wstring& text) override { SetStatusMessage(text); }
        void SetStatusMessage(const std::wstring& text) override
        {
            // The record is looked up at each delivery and may be missing, in which case the text
            // is dropped.
            if (MStatusInfo* record = MStatusInfo::GetInstance())
                record->DeliverText(text.c_str(), false);
        }
        void PostIdleStatusMessage() override
        {
            if (MStatusInfo* record = MStatusInfo::GetInstance())
                record->DeliverText(LoadResourceText(kIdleStatusText).c_str(), true);
        }
    } delivery;
    hvn::win::RecordingWindow window;
    MStatusInfo record{window.Handle()};
    std::vector<ShownText> shown;
};

TEST(StatusInfo, SentTextsShowAtOnceAndPostedOnesWhenTheLoopRuns)
{
    const std::wstring idle = LoadResourceText(kIdleStatusText);
    for (const bool post : {false, true}) {
        StatusFrame frame;
        // Pane mode and a bit of the frame's own survive every delivery.
        constexpr uint32_t kept = MStatusInfo::ProgressMode | 0x1000;
        frame.record.m_flags = kept;
        StatusMessageScope scope;
        BeginStatusText(scope, L"Slicing %s", L"plate 1");
        scope.postIdleAtEnd = post;
        EndStatusMessage(scope);
        // Ending the scope a second time must add nothing. Without posting, the list stays at two
        // entries, the text and the idle text.
        EndStatusMessage(scope);
        const uint32_t during = kept | MStatusInfo::FormatOnly;
        std::vector<ShownText> expected{{L"Slicing plate 1", during}};
        if (!post)
            expected.push_back({idle, during});
        EXPECT_EQ(frame.shown, expected);
        // A sent text clears FormatOnly again when it is done, so the flags are back to the kept
        // ones. After a posted one the bit remains set, and the handler still sees it when the
        // loop runs.
        EXPECT_EQ(frame.record.m_flags, post ? during : kept);
        // Another thread's text in the record before the loop runs: the posted one still shows.
        const CString before = frame.record.m_text;
        frame.record.m_text = L"overwritten";
        hvn::win::PumpMessages();
        // Puts the text back after the loop has run, so that only the posted delivery met the
        // overwritten one.
        frame.record.m_text = before;
        if (post)
            expected.push_back({idle, during});
        EXPECT_EQ(frame.shown, expected) << post;
        // The next sent text clears the bit again.
        SetStatusMessage(kIdleStatusText);
        EXPECT_EQ(frame.record.m_flags, kept);
    }
}

TEST(StatusInfo, IgnoredTextsAndAWindowOfAnotherThreadShowNothing)
{
    StatusFrame frame;
    frame.record.m_flags = MStatusInfo::KeepText;
    frame.record.m_text = L"kept";
    SetStatusMessage(kIdleStatusText);
    // KeepText does not stop the message: the frame is still told once, but with the text that was
    // already there.
    ASSERT_EQ(frame.shown.size(), 1u);
    EXPECT_EQ(frame.shown[0].text, L"kept");
    frame.shown.clear();

    MStatusInfo* record = &frame.record;
    std::thread other([record] { record->DeliverText(L"elsewhere", false); });
    // Joining before pumping means that anything the other thread might have posted would already
    // be in the queue and would show up in the list.
    other.join();
    hvn::win::PumpMessages();
    EXPECT_TRUE(frame.shown.empty());
}

TEST(StatusInfo, TheSlotIsClearedWithTheRecord)
{
    {
        MStatusInfo record(nullptr);
        EXPECT_EQ(MStatusInfo::GetInstance(), &record);
    }
    EXPECT_EQ(MStatusInfo::GetInstance(), nullptr);
}

} // namespace
