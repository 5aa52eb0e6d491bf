// The attribute value list texts: reading, normalising, writing back, lists from the values
// the imported sets use.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "platform/mfc/CString.h"
#include "ui/sliceviewer/AttributeRanges.h"

namespace {

using namespace SliceViewer;

// Open ends are stored as the limits of int32_t, so "10-" becomes {10, INT32_MAX}. An upper end
// that saturates is then the same as an open one, which is why "1-99999999999" is written back as
// "1-".
constexpr int32_t kOpenLo = INT32_MIN;
constexpr int32_t kOpenHi = INT32_MAX;

TEST(AttributeRanges, TextsReadIntoNormalisedListsAndWriteBack)
{
    struct Case {
        std::wstring text;
        RangeList ranges;
        std::wstring written;
    };
    // An empty piece reads as 0: "1," gives 0 and 1, and "2-8,,5" gives 0 and 2-8, the 5 being
    // swallowed by 2-8.
    const Case cases[] = {
        {L"1-5, 7,  10-", {{1, 5}, {7, 7}, {10, kOpenHi}}, L"1-5, 7, 10-"},
        {L"7, 3-4, 4-6", {{3, 6}, {7, 7}}, L"3-6, 7"},
        {L"1,", {{0, 0}, {1, 1}}, L"0, 1"},
        {L"1-3, 4-6", {{1, 3}, {4, 6}}, L"1-3, 4-6"}, // touching ranges stay apart
        {L"-8", {{kOpenLo, 8}}, L"-8"},
        {L"-", {{kOpenLo, kOpenHi}}, L"-"},
        {L"1-2-3", {{2, 3}}, L"2-3"},
        {L"1 2", {{12, 12}}, L"12"},
        {L"5 -8", {{kOpenLo, 8}}, L"-8"},
        {L"5-8 ", {{5, kOpenHi}}, L"5-"},
        {L"2-8,,5", {{0, 0}, {2, 8}}, L"0, 2-8"},
        {L"99999999999", {{kOpenHi, kOpenHi}}, L"2147483647"}, // saturates
        {L"1-99999999999", {{1, kOpenHi}}, L"1-"},
    };
    for (const Case& c : cases) {
        const RangeList read = ParseRanges(c.text);
        EXPECT_EQ(read, c.ranges) << c.text;
        EXPECT_EQ(FormatRanges(read, AttributeNoneText::Attribute0), c.written) << c.text;
    }
}

TEST(AttributeRanges, EmptyListsAndNoneTexts)
{
    // The text for an empty list comes from the string resources. It must read back as an empty
    // list, or showing and rereading it would invent values.
    CString none0, none6;
    none0.LoadString(AttributeNoneText::Attribute0);
    none6.LoadString(AttributeNoneText::Attribute6);
    ASSERT_FALSE(none0.IsEmpty());
    EXPECT_EQ(FormatRanges({}, AttributeNoneText::Attribute0), std::wstring(none0.GetString()));
    EXPECT_TRUE(ParseRanges(L"").empty());
    EXPECT_TRUE(ParseRanges(none6.GetString()).empty());
}

TEST(AttributeRanges, NormalisingMergesOverlapsInAnyOrder)
{
    // 5-12, 10-20 and 15-30 overlap in a chain and become 5-30. 0 and 1, like 30 and 31, merely
    // touch, so they stay separate.
    RangeList ranges = {{10, 20}, {kOpenLo, 0}, {15, 30}, {1, 1}, {5, 12}, {31, kOpenHi}};
    NormalizeRanges(ranges);
    EXPECT_EQ(ranges, (RangeList{{kOpenLo, 0}, {1, 1}, {5, 30}, {31, kOpenHi}}));
}

TEST(AttributeRanges, ValuesBecomeRunsOfConsecutiveValues)
{
    EXPECT_TRUE(RangesFromValues({}).empty());
    EXPECT_EQ(RangesFromValues({-25536, 1, 2, 3, 5, 7, 8}), (RangeList{{-25536, -25536}, {1, 3}, {5, 5}, {7, 8}}));
    // The distance between these two neighbours does not fit in int32_t, so a run must not be
    // detected by a plain 32-bit subtraction.
    EXPECT_EQ(RangesFromValues({INT32_MIN, INT32_MAX}), (RangeList{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}}));
}

} // namespace
