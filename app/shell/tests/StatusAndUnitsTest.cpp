// The status record's progress mode and the user-unit helpers.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/MUserUnit.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Window.h"
#include "shell/ApplicationUtilities.h"
#include "shell/startup/LanguageLibrary.h"
#include "shell/status/MStatusInfo.h"

namespace {

// Tests the status record and the user-unit conversions independently of each other. Recorder
// takes the place of the progress window: it stores the levels and steps it is given and answers
// with a cancel flag the test sets, which shows both what the record forwards and what it returns.
// The unit test works on a process-wide current unit, so each SetUserUnit call governs the
// conversions below it until the next one.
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
    // The record takes ownership of the window in the next statement, so this plain pointer is the
    // test's only way to reach it afterwards.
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
    // The recorder's cancel flag is still true here, so the false answers show that the window was
    // not asked.
    EXPECT_FALSE(record.StepProgress(4, nullptr));
    EXPECT_FALSE(record.SendStatus(1));
    // Keep-the-text leaves the text alone.
    record.m_flags = MStatusInfo::KeepText | MStatusInfo::FormatOnly;
    record.FormatStatus(L"other");
    // The expected text dates from the first FormatStatus call; the step text sent in between did
    // not replace it either.
    EXPECT_EQ(record.m_text, CString(L"Reading part.stl"));
}

// The inner block makes the record's destructor run before the last check.
TEST(StatusInfo, TheSlotIsClearedWithTheRecord)
{
    {
        MStatusInfo record(nullptr);
        EXPECT_EQ(MStatusInfo::GetInstance(), &record);
    }
    EXPECT_EQ(MStatusInfo::GetInstance(), nullptr);
}

TEST(UserUnits, NamesAndConversions)
{
    CWinApp app(L"UnitsTest");
    ASSERT_TRUE(LoadLanguageLibrary(1));
    struct Case {
        const wchar_t* text;
        int32_t unit;
    };
    // Case is ignored, and an unknown or empty name gives 0, the same as millimetres.
    const Case cases[] = {{L"mm", 0}, {L"INCH", 1}, {L"inch", 1}, {L"furlong", 0}, {L"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Corvan::UnitFromDisplayName(CString(c.text)), c.unit) << c.text;
    EXPECT_EQ(Corvan::GetUnitDisplayName(1), CString(L"inch"));
    // An index without a unit, here 7, also falls back to millimetres.
    EXPECT_EQ(Corvan::GetUnitDisplayName(7), CString(L"mm"));

    Corvan::SetUserUnit(Corvan::UnitInches);
    EXPECT_DOUBLE_EQ(Corvan::UserToMillimetres(2.0), 50.8);
    EXPECT_DOUBLE_EQ(Corvan::MillimetresToUser(25.4), 1.0);
    // One internal unit is 0.0001 mm, so an inch of 25.4 mm is 254000 units.
    EXPECT_EQ(Corvan::UserToInternal(1.0), 254000);
    EXPECT_EQ(Corvan::UserToInternal(-0.000002), -1); // -0.508 internal units: half away from zero
    Corvan::SetUserUnit(Corvan::UnitMillimetres);
    // 0.00005 mm is exactly half an internal unit and rounds to 1; its negative rounds to -1,
    // where truncation would give 0 for both.
    EXPECT_EQ(Corvan::UserToInternal(0.00005), 1);
    EXPECT_EQ(Corvan::UserToInternal(-0.00005), -1);
    EXPECT_DOUBLE_EQ(Corvan::InternalToMillimetres(25400), 2.54);
    EXPECT_DOUBLE_EQ(Corvan::InternalToInches(254000), 1.0);
    EXPECT_EQ(Corvan::GetUserUnitAreaName(), Corvan::GetUserUnitName() + CString(L"\u00B2"));
    AfxSetResourceHandle(nullptr);
}

} // namespace
