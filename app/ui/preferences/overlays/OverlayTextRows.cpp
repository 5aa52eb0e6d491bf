/*
 * Measures, places and draws label and value pairs at the right edge of a view, and puts a
 * context's text settings back. LabelValueRowRects places rows from a zero origin, so a caller
 * whose area starts elsewhere can shift the rectangles and call DrawLabelValueTexts itself;
 * DrawLabelValueRow does both steps unshifted.
 */
#include "ui/preferences/overlays/OverlayTextRows.h"

#include <algorithm>

#include "platform/win/gdi/GdiText.h"

namespace OverlayRows {

namespace {

int Measure(HDC dc, const wchar_t* text)
{
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT sizes the rectangle without drawing; -1 means the text ends at its null.
    DrawTextW(dc, text ? text : L"", -1, &r, DT_CALCRECT);
    return int(r.right - r.left);
}

} // namespace

int MaxTextWidth(HDC dc, const wchar_t* a, const wchar_t* b)
{
    return std::max(Measure(dc, a), Measure(dc, b));
}

void LabelValueRowRects(int labelWidth, int valueWidth, int viewWidth, int row, RECT& label, RECT& value)
{
    const int top = kRowHeight * row;
    // With a view of 500, columns of 100 and 60 and row 1, the label spans 340 to 440 and the
    // value 440 to 490, both from 22 to 44.
    label = RECT{viewWidth - labelWidth - valueWidth, top, viewWidth - valueWidth, top + kRowHeight};
    value = RECT{viewWidth - valueWidth, top, viewWidth - kRightMargin, top + kRowHeight};
}

void DrawLabelValueRow(int labelWidth, const wchar_t* label, int valueWidth, HDC dc, int viewWidth, int row,
                       const wchar_t* value)
{
    RECT labelRect, valueRect;
    LabelValueRowRects(labelWidth, valueWidth, viewWidth, row, labelRect, valueRect);
    DrawLabelValueTexts(dc, labelRect, label, valueRect, value);
}

void DrawLabelValueTexts(HDC dc, RECT label, const wchar_t* labelText, RECT value, const wchar_t* valueText)
{
    DrawTextW(dc, labelText ? labelText : L"", -1, &label, DT_SINGLELINE | DT_VCENTER);
    DrawTextW(dc, valueText ? valueText : L"", -1, &value, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

void RestoreTextDrawingState(const TextDrawingState& saved)
{
    if (!saved.dc)
        return;
    SetBkMode(saved.dc, saved.backgroundMode);
    SetTextColor(saved.dc, saved.colour);
    if (saved.font)
        SelectObject(saved.dc, saved.font);
}

} // namespace OverlayRows
