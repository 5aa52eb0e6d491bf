/*
 * Converts attribute lists between text, ranges and plain values. ParseRanges splits a text at
 * commas, reads each item with ParseRangeItem and normalises the result; FormatRanges writes
 * ranges back as text. RangesFromValues turns the values collected from the imported slice sets
 * into ranges of the same form. The smallest and largest int32 stand for open ends in both
 * directions.
 */
#include "ui/sliceviewer/AttributeRanges.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include "model/scene/database/DataSet.h"
#include "platform/mfc/CString.h"
#include "ui/sliceviewer/ImportedSlices.h"

namespace SliceViewer {

namespace {

constexpr int32_t kOpenLow = std::numeric_limits<int32_t>::min();
constexpr int32_t kOpenHigh = std::numeric_limits<int32_t>::max();

std::wstring LoadNoneText(uint32_t id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(text.GetString());
}

// Reads one item in a single pass; a dash moves the number so far into `low` and starts the upper
// one. "3-7" gives (3, 7), "10-" gives (10, kOpenHigh) and "-5" gives (kOpenLow, 5), so a leading
// dash is an open end and not a minus sign.
ValueRange ParseRangeItem(const std::wstring& item)
{
    int64_t v = 0;
    bool digits = false, dash = false;
    int32_t low = kOpenLow;
    for (wchar_t c : item) {
        if (c >= L'0' && c <= L'9') {
            // Saturates: a list text has no way to say more than the largest int.
            v = std::min<int64_t>(v * 10 + (c - L'0'), kOpenHigh);
            digits = true;
        } else if (c == L'-') {
            low = digits ? int32_t(v) : kOpenLow;
            v = 0;
            dash = true;
            digits = false;
        } else {
            digits = false;
        }
    }
    if (!dash)
        return {int32_t(v), int32_t(v)};
    return {low, digits ? int32_t(v) : kOpenHigh};
}

} // namespace

// Ranges (1, 5), (7, 7) and (10, kOpenHigh) give "1-5, 7, 10-".
std::wstring FormatRanges(const RangeList& ranges, uint32_t noneTextId)
{
    if (ranges.empty())
        return LoadNoneText(noneTextId);
    std::wstring text;
    for (const ValueRange& r : ranges) {
        if (r.low == r.high) {
            text += std::to_wstring(r.low);
        } else {
            if (r.low != kOpenLow)
                text += std::to_wstring(r.low);
            text += L'-';
            if (r.high != kOpenHigh)
                text += std::to_wstring(r.high);
        }
        text += L", ";
    }
    // Drops the last ", ". The list is not empty here, so at least those two characters exist.
    text.resize(text.size() - 2);
    return text;
}

RangeList ParseRanges(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The "none" texts can come back from an edit that FormatRanges filled; without this test they
    // would be read as items and yield ranges.
    for (uint32_t id : {AttributeNoneText::Attribute0, AttributeNoneText::Attribute2, AttributeNoneText::Attribute6})
        if (text == LoadNoneText(id))
            return {};
    std::vector<std::wstring> items;
    boost::algorithm::split(items, text, boost::algorithm::is_any_of(L","));
    RangeList ranges;
    ranges.reserve(items.size());
    for (const std::wstring& item : items)
        ranges.push_back(ParseRangeItem(item));
    NormalizeRanges(ranges);
    return ranges;
}

void NormalizeRanges(RangeList& ranges)
{
    // The sweep compares a range with the last merged one only, which is enough once the low ends
    // ascend.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const ValueRange& a, const ValueRange& b) { return a.low < b.low; });
    // One sweep merges what repeated merging of the first overlapping neighbours would.
    RangeList merged;
    for (const ValueRange& r : ranges) {
        // (1, 5), (3, 8) and (9, 10) become (1, 8) and (9, 10). The maximum keeps a long range
        // from being cut by a shorter one inside it.
        if (!merged.empty() && r.low <= merged.back().high)
            merged.back().high = std::max(merged.back().high, r.high);
        else
            merged.push_back(r);
    }
    ranges = std::move(merged);
}

RangeList RangesFromValues(const std::set<int32_t>& ascending)
{
    RangeList ranges;
    for (int32_t value : ascending) {
        // Subtracts in 64 bits because two int32 values can lie further apart than an int32 holds.
        // Values 1, 2, 3 and 7 give (1, 3) and (7, 7).
        if (!ranges.empty() && int64_t(value) - ranges.back().high <= 1)
            ranges.back().high = value;
        else
            ranges.push_back({value, value});
    }
    return ranges;
}

std::set<int32_t> CollectAvailableAttributeValues(const CorvanCore::DataSet* dataSet, int attributeKey)
{
    // A stored 65535 is collected as -1 and therefore sorts before 0.
    std::set<int32_t> values;
    for (ImportedSlices* set : CorvanCore::DataSetQuery<ImportedSlices>(dataSet))
        for (uint16_t value : set->GetAttributeValues(attributeKey))
            values.insert(int16_t(value)); // the filter compares them as signed 16-bit values
    return values;
}

} // namespace SliceViewer
