/*
 * Checks the report logic without a window: filtering, adding a user comment, line breaks for
 * display and time formatting. A card is filled with milestones, a filter and the card go through
 * BuildReport, and the headers of the resulting rows are compared in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/mesh/tracking/MHistory.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "ui/history/PartHistory.h"

namespace {

// A card whose history holds milestones with the given headers and comments.
struct Card {
    // All entries share the timestamp 1000, so the expected row order can come only from the order
    // of insertion.
    explicit Card(const std::vector<std::pair<std::wstring, std::wstring>>& entries) : card(true)
    {
        for (const auto& [header, comment] : entries)
            card.history->AddMilestone(L"Key", header, comment, 1000, L"ann", L"ws1", L"Corvan", card.globalGuid);
    }
    // The "?" is the text a row shows when its time cannot be formatted; it plays no part in the
    // header comparisons.
    std::vector<std::wstring> Headers(CMilestoneFilterBase& filter)
    {
        std::vector<std::wstring> headers;
        for (const auto& row : PartHistory::BuildReport(filter, &card, L"?"))
            headers.push_back(row.header);
        return headers;
    }
    MStlRevisionSystem::MIDCard card;
};

using Headers = std::vector<std::wstring>;

} // namespace

TEST(PartHistory, TextFiltersMatchByContainmentWithoutCase)
{
    Card c({{L"Fix normals", L"Second pass"}, {L"Import STL", L"from the SCANNER"}, {L"fixed holes", L""}});
    struct Case {
        const wchar_t* text;
        int32_t field;
        Headers expected;
    };
    const Case cases[] = {
        {L"FIX", CMilestoneFilterText::Header, {L"Fix normals", L"fixed holes"}},
        {L"scanner", CMilestoneFilterText::Comment, {L"Import STL"}},
        {L"", CMilestoneFilterText::Header, {L"Fix normals", L"Import STL", L"fixed holes"}},
        // Another field counts as empty: only the empty text matches it.
        {L"fix", 7, {}},
        {L"", 7, {L"Fix normals", L"Import STL", L"fixed holes"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        CMilestoneFilterText filter(k.text, k.field);
        EXPECT_EQ(c.Headers(filter), k.expected);
    }
    CMilestoneFilterNoFilter all;
    EXPECT_EQ(c.Headers(all).size(), 3u);
}

TEST(PartHistory, ANewCommentShowsAtOnceInTheSameReport)
{
    // The vector type is written out because a single pair in nested braces can be read as more
    // than one kind of argument.
    Card c(std::vector<std::pair<std::wstring, std::wstring>>{{L"Import STL", L""}});
    CMilestoneFilterNoFilter filter;
    ASSERT_EQ(c.Headers(filter).size(), 1u);
    // This filter object has already produced a one-row report. Using it again here and below
    // checks that the earlier result does not hide the new row.
    PartHistory::AddUserComment(&c.card, L"Checked", L"line one\nline two", filter);
    const std::vector<PartHistory::ReportRow> rows = PartHistory::BuildReport(filter, &c.card, L"?");
    ASSERT_EQ(rows.size(), 2u);
    // The newest milestone is at the last index. It keeps its bare line feed, and the conversion
    // happens only for display.
    const MHistoryMilestone& added = *c.card.history->Get(c.card.history->GetCount() - 1);
    EXPECT_NE(added.header.find(L"Checked"), std::wstring::npos);
    EXPECT_EQ(added.comment, L"line one\nline two");
    EXPECT_EQ(PartHistory::CommentForDisplay(added.comment), L"line one\r\nline two");
}

TEST(PartHistory, CommentsShowBareLineFeedsAsLines)
{
    // An existing pair must not gain a second carriage return, each line feed in a run is
    // converted separately, and a lone carriage return stays as it is.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"a\nb", L"a\r\nb"},
        {L"a\r\nb", L"a\r\nb"},
        {L"\n\n", L"\r\n\r\n"},
        {L"a\rb", L"a\rb"},
        {L"", L""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(PartHistory::CommentForDisplay(in), out);
}

TEST(PartHistory, TimesOutsideTheSystemRangeAreReportedNotShown)
{
    // Windows file time starts in 1601, which is 11644473600 seconds before 1970. That value is
    // the lowest accepted, and one second earlier yields no text.
    EXPECT_TRUE(PartHistory::FormatMilestoneTime(0).has_value());
    EXPECT_TRUE(PartHistory::FormatMilestoneTime(-11644473600LL).has_value());
    EXPECT_FALSE(PartHistory::FormatMilestoneTime(-11644473601LL).has_value());
    EXPECT_FALSE(PartHistory::FormatMilestoneTime(INT64_MAX).has_value());
    Card c(std::vector<std::pair<std::wstring, std::wstring>>{{L"Old", L""}});
    // A time that cannot be shown must not drop the row; only its time column falls back to the
    // given text.
    c.card.history->Get(0)->timestamp = INT64_MIN;
    CMilestoneFilterNoFilter filter;
    EXPECT_EQ(PartHistory::BuildReport(filter, &c.card, L"unknown")[0].time, L"unknown");
}
