/*
 * Draws two percentages with their labels in the top right corner of a client area and supplies
 * the figures for it. NestingDensitySource hands out one shared, replaceable function that starts
 * as ActiveMachineNestingDensities; its answer has the form PaintNestingDensity takes. The column
 * widths belong to the caller and carry over from one paint to the next.
 */
#include "ui/preferences/overlays/NestingDensityOverlay.h"

#include <algorithm>

#include "platform/mfc/CString.h"
#include "platform/win/gdi/GdiText.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "ui/preferences/overlays/OverlayTextRows.h"

void PaintNestingDensity(HDC dc, const RECT& client, NestingDensityColumns& columns,
                         const std::optional<NestingDensities>& densities)
{
    if (!dc || !densities)
        return;
    // Ten points in pixels, with 36 added to round to the nearest: at 96 dpi (960 + 36) / 72 gives
    // 13. The minus sign asks for character height instead of cell height.
    const int height = -((10 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72);
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0,
                             0, 0, FF_DONTCARE, L"Tahoma");
    OverlayRows::TextDrawingState saved;
    saved.dc = dc;
    // Stays null when the font could not be created; the text then uses the context's current font
    // and the restore leaves the font alone.
    saved.font = font ? SelectObject(dc, font) : nullptr;
    saved.colour = SetTextColor(dc, RGB(255, 255, 255));
    saved.backgroundMode = SetBkMode(dc, TRANSPARENT);

    CString labels[2];
    labels[0].LoadString(2152);
    labels[1].LoadString(2153);
    CString values[2];
    values[0].Format(L"%.2f%%", densities->first);
    values[1].Format(L"%.2f%%", densities->second);
    constexpr int kPadding = OverlayRows::kRightMargin;
    // Measured only after the font is selected, because the width depends on it. A width of 0
    // means not measured yet.
    if (columns.labelWidth == 0)
        columns.labelWidth = OverlayRows::MaxTextWidth(dc, labels[0].GetString(), labels[1].GetString()) + kPadding;
    columns.valueWidth = std::max(
        columns.valueWidth, OverlayRows::MaxTextWidth(dc, values[0].GetString(), values[1].GetString()) + kPadding);

    // The rows are laid out from the client's corner, which need not be the context's.
    for (int n = 1; n <= 2; ++n) {
        RECT label, value;
        OverlayRows::LabelValueRowRects(columns.labelWidth, columns.valueWidth, client.right - client.left, n, label,
                                        value);
        OffsetRect(&label, client.left, client.top);
        OffsetRect(&value, client.left, client.top);
        OverlayRows::DrawLabelValueTexts(dc, label, labels[n - 1].GetString(), value, values[n - 1].GetString());
    }

    // The old font has to go back first: GDI cannot delete a font that is still selected into a
    // context.
    OverlayRows::RestoreTextDrawingState(saved);
    if (font)
        DeleteObject(font);
}

std::optional<NestingDensities> ActiveMachineNestingDensities()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    const CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (database && database->GetActiveDataSet() == database->GetMainDataSet())
        return std::nullopt;
    const MachineLayer::IMachine* machine = MachineLayer::GetActiveMachine(database);
    if (!machine)
        return std::nullopt;
    const Operations::PlatformFillFigures figures = Operations::ComputePlatformFillFigures(machine);
    return NestingDensities{figures.fillPercent, figures.densityPercent};
}

std::function<std::optional<NestingDensities>()>& NestingDensitySource()
{
    // Set up on the first call and returned by reference, so an assignment to the result changes
    // the source for later callers.
    static std::function<std::optional<NestingDensities>()> source = ActiveMachineNestingDensities;
    return source;
}
