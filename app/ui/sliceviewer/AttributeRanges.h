#pragma once
// The texts of the attribute value lists the advanced view settings edit ("1-5, 7, 10-"),
// kept normalised, and the values the data set's imported slice sets actually use.
#include <cstdint>
#include <set>
#include <string>

#include "ui/sliceviewer/ViewSettings.h"

namespace CorvanCore {
class DataSet;
}

namespace SliceViewer {

// The string ids of the "none" texts of the three lists (attributes 0, 2 and 6).
namespace AttributeNoneText {
enum : uint32_t { Attribute0 = 38890, Attribute2 = 1505, Attribute6 = 1507 };
}

// Each range as "low-high", "low" alone when both ends are one value; an open end is left
// out. An empty list gives the text of the string `noneTextId`.
std::wstring FormatRanges(const RangeList& ranges, uint32_t noneTextId);
// Every text made of digits, commas, dashes and spaces reads into some list: items at
// commas (empty items are (0, 0)), a number per side of a dash, a space ending a number.
// Numbers past the int32 range saturate. An empty text or any "none" text is no list.
RangeList ParseRanges(const std::wstring& text);
// Sorted by low end, overlapping ranges merged; ranges that only touch stay apart.
void NormalizeRanges(RangeList& ranges);
// Runs of consecutive values as ranges.
RangeList RangesFromValues(const std::set<int32_t>& ascending);
// The values of attribute 0, 2 or 6 that the data set's imported slice sets use.
std::set<int32_t> CollectAvailableAttributeValues(const CorvanCore::DataSet* dataSet, int attributeKey);

} // namespace SliceViewer
