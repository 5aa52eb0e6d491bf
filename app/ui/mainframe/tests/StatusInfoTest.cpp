// The status record: its progress mode and its process-wide slot.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ui/mainframe/MStatusInfo.h"

namespace {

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
    Recorder* w = window.get();
    record.SetProgressWindow(std::move(window));
    record.m_flags = MStatusInfo::ProgressMode;
    record.m_level = 1;
    record.FormatStatus(L"Reading %s", L"part.stl");
    ASSERT_EQ(w->levels.size(), 1u);
    EXPECT_EQ(w->levels[0], std::make_pair(1, std::wstring(L"Reading part.stl")));
    w->cancel = true;
    EXPECT_TRUE(record.SendStatus(1));
    EXPECT_TRUE(record.StepProgress(3, L"step %d", 3));
    EXPECT_EQ(w->steps, std::vector<int>{3});
    // The overall level, and no level at all: then nothing goes to the window.
    record.m_level = -1;
    EXPECT_FALSE(record.StepProgress(4, nullptr));
    EXPECT_FALSE(record.SendStatus(1));
    // Keep-the-text leaves the text alone.
    record.m_flags = MStatusInfo::KeepText | MStatusInfo::FormatOnly;
    record.FormatStatus(L"other");
    EXPECT_EQ(record.m_text, CString(L"Reading part.stl"));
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
