#pragma once
// Label and value rows drawn in the view's top-right corner (the platform fill figures):
// rows of 22 pixels, the label column left of the value column, both flush against the
// view's right edge, the values kept clear of its last 10 pixels.
#include "platform/win/Types.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"

namespace OverlayRows {

constexpr int kRowHeight = 22;
constexpr int kRightMargin = 10;

// The wider of the two texts as DrawText measures them on the device context.
int MaxTextWidth(HDC dc, const wchar_t* a, const wchar_t* b);

// Where row `row` puts its label and its value.
void LabelValueRowRects(int labelWidth, int valueWidth, int viewWidth, int row, RECT& label, RECT& value);
// The label single-line and vertically centred, the value the same and right-aligned.
void DrawLabelValueRow(int labelWidth, const wchar_t* label, int valueWidth, HDC dc, int viewWidth, int row,
                       const wchar_t* value);
// The same two texts into rectangles already placed.
void DrawLabelValueTexts(HDC dc, RECT label, const wchar_t* labelText, RECT value, const wchar_t* valueText);

// What the overlay changed on the device context, to be put back afterwards.
struct TextDrawingState {
    HDC dc = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF colour = 0;
    int backgroundMode = 0;
};
void RestoreTextDrawingState(const TextDrawingState& saved);

} // namespace OverlayRows
