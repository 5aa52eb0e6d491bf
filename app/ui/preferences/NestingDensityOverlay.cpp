/*
 * Draws two rows of label and percentage against the right edge of a view, and holds the
 * replaceable callback that supplies such figures. PaintNestingDensity measures the texts, updates
 * the caller's column widths, draws, and then restores the device context. It does not call the
 * callback itself but takes the densities as an argument.
 */
#include "ui/preferences/NestingDensityOverlay.h"

#include <algorithm>

#include "platform/mfc/CString.h"
#include "platform/win/gdi/GdiText.h"

namespace {

constexpr int kRowHeight = 22;
constexpr int kPadding = 10;

// Measures with the font selected in the context at that moment, so the font has to be selected
// first.
int TextWidth(HDC dc, const CString& text)
{
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
    return size.cx;
}

} // namespace

void PaintNestingDensity(HDC dc, const RECT& client, NestingDensityColumns& columns,
                         const std::optional<NestingDensities>& densities)
{
    if (!dc || !densities)
        return;
    // Ten points in pixels, rounded to the nearest: at 96 dpi (960 + 36) / 72 gives 13. The minus
    // sign asks for character height instead of cell height.
    const int height = -((10 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72);
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0,
                             0, 0, FF_DONTCARE, L"Tahoma");
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
    const int oldMode = SetBkMode(dc, TRANSPARENT);

    CString labels[2];
    labels[0].LoadString(2152);
    labels[1].LoadString(2153);
    CString values[2];
    values[0].Format(L"%.2f%%", densities->first);
    values[1].Format(L"%.2f%%", densities->second);
    if (columns.labelWidth == 0)
        columns.labelWidth = std::max(TextWidth(dc, labels[0]), TextWidth(dc, labels[1])) + kPadding;
    // A text 40 pixels wide makes the column 50; a later one of 35 would need 45 and leaves it at
    // 50.
    columns.valueWidth =
        std::max(columns.valueWidth, std::max(TextWidth(dc, values[0]), TextWidth(dc, values[1])) + kPadding);

    const int width = client.right - client.left;
    for (int n = 1; n <= 2; ++n) {
        const int top = client.top + kRowHeight * n;
        // With a client from 0 to 300, labels 90 wide and values 60, the label takes 150 to 240
        // and the value 240 to 290.
        RECT label{client.left + width - columns.labelWidth - columns.valueWidth, top,
                   client.left + width - columns.valueWidth, top + kRowHeight};
        DrawTextW(dc, labels[n - 1].GetString(), -1, &label, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        RECT value{client.left + width - columns.valueWidth, top, client.left + width - kPadding, top + kRowHeight};
        DrawTextW(dc, values[n - 1].GetString(), -1, &value, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    }

    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    // The font must leave the context before it is deleted, as GDI objects may not be deleted
    // while selected.
    if (oldFont)
        SelectObject(dc, oldFont);
    if (font)
        DeleteObject(font);
}

std::function<std::optional<NestingDensities>()>& NestingDensitySource()
{
    // One callback for the whole process, handed out by reference so that assigning to it installs
    // a source. It starts empty and has to be tested before it is called.
    static std::function<std::optional<NestingDensities>()> source;
    return source;
}
