// The label and value rows of the view's corner overlay.
#include <gtest/gtest.h>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "ui/preferences/overlays/OverlayTextRows.h"

namespace {

using namespace OverlayRows;

TEST(OverlayTextRows, RowsStackAndValuesStayClearOfTheEdge)
{
    struct Row {
        int labelWidth, valueWidth, viewWidth, row;
        RECT label, value;
    } rows[] = {
        {60, 50, 400, 0, {290, 0, 350, 22}, {350, 0, 390, 22}},
        {60, 50, 400, 1, {290, 22, 350, 44}, {350, 22, 390, 44}},
        // A longer label pushes only the label column left.
        {200, 50, 400, 1, {150, 22, 350, 44}, {350, 22, 390, 44}},
    };
    for (const Row& r : rows) {
        RECT label{}, value{};
        LabelValueRowRects(r.labelWidth, r.valueWidth, r.viewWidth, r.row, label, value);
        EXPECT_TRUE(EqualRect(&label, &r.label)) << r.labelWidth << " row " << r.row;
        EXPECT_TRUE(EqualRect(&value, &r.value)) << r.labelWidth << " row " << r.row;
    }
}

TEST(OverlayTextRows, WidestTextAndTheStateRestored)
{
    HDC dc = hvn::win::CreateRecordingDC(400, 100);
    ASSERT_NE(dc, nullptr);
    const int shortWidth = MaxTextWidth(dc, L"ab", L"");
    const int longWidth = MaxTextWidth(dc, L"ab", L"abcdefgh");
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(longWidth, shortWidth);
    EXPECT_EQ(MaxTextWidth(dc, L"abcdefgh", L"ab"), longWidth);

    TextDrawingState saved{dc, nullptr, GetTextColor(dc), GetBkMode(dc)};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawLabelValueRow(60, L"Fill", 50, dc, 400, 0, L"12.50%");
    RestoreTextDrawingState(saved);
    EXPECT_EQ(GetBkMode(dc), saved.backgroundMode);
    EXPECT_EQ(GetTextColor(dc), saved.colour);
    RestoreTextDrawingState(TextDrawingState{}); // no context: nothing
    DeleteDC(dc);
}

} // namespace
