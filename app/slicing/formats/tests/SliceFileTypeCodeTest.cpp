// The slice viewer's file-type codes: rows compared in table order with the language's texts,
// letter case counting, and nothing matched by an extension the library leaves empty.
#include <gtest/gtest.h>

#include "common/strings/LoadResourceText.h"
#include "slicing/formats/SliceFileFormats.h"

namespace {

TEST(SliceFileTypeCode, RowsInOrderAndNoMatchGivesZero)
{
    ResourceTextTable texts;
    texts.Set(36742, L"ABC");
    texts.Set(36743, L"ABC"); // a later row with the same text never wins
    texts.Set(34420, L"SLC");
    texts.Set(37609, L"XYZ");
    SetMResStringWrapper(&texts);
    const struct {
        const wchar_t* extension;
        int code;
    } cases[] = {{L"ABC", 26}, {L"SLC", 4}, {L"XYZ", 40}, {L"slc", 0}, {L"DEF", 0}, {L"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SliceFileTypeCode(c.extension), c.code) << '"' << c.extension << '"';
    SetMResStringWrapper(nullptr);
}

} // namespace
