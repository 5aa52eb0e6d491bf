/*
 * Lays out one printed page on the target device context, top to bottom: text lines first, then a
 * picture of the view in whatever height they leave. Text goes straight to the target, with its
 * font sized from the printer's resolution, while the picture is rendered into an off-screen
 * surface and then drawn into its region. Scale and viewport are set on a local view point.
 * White-background printing changes the shared colour preferences for the length of the rendering
 * and then puts the saved values back.
 */
#include "reports/printing/MPrintView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "common/MColor.h"
#include "document/CorvanDoc.h"
#include "document/parts/PartColumns.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CString.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/GdiText.h"
#include "reports/printing/MPrintSurfaceRP.h"
#include "ui/view/CorvanView.h"

namespace {

struct ColourEntry {
    const wchar_t* chapter;
    const wchar_t* name;
};

constexpr const wchar_t* kStl = L"Visualisation/Colors/Stl";
constexpr const wchar_t* kTooling = L"Visualisation/Colors/Tooling";
constexpr const wchar_t* kOther = L"Visualisation/Colors/Other";
constexpr const wchar_t* kMeasurements = L"Measurements";

// Drawn black on a white page; the background comes first and turns white.
constexpr ColourEntry kBlackOnWhite[] = {
    {kOther, L"background"},
    {kStl, L"bad_edges"},
    {kStl, L"bad_edges_selected"},
    {kStl, L"triangles_border"},
    {kStl, L"wireframe"},
    {kTooling, L"parting_line_active"},
    {kTooling, L"parting_line_normal"},
    {kTooling, L"parting_line_selected"},
    {kOther, L"measure"},
    {kOther, L"measure_selected"},
    {kOther, L"section1"},
    {kOther, L"section2"},
    {kOther, L"section3"},
    {kOther, L"section4"},
    {kOther, L"section5"},
    {kOther, L"axis_x"},
    {kOther, L"axis_y"},
    {kOther, L"axis_z"},
    {kOther, L"axis_ucs_name"},
    {kOther, L"grid_main"},
    {kOther, L"grid_primary"},
    {kOther, L"grid_secondary"},
    {kMeasurements, L"color_measurement"},
    {kMeasurements, L"color_extension"},
    {kMeasurements, L"color_text"},
    {kMeasurements, L"color_grip"},
    {kMeasurements, L"color_features"},
};
static_assert(std::size(kBlackOnWhite) == 27);

// The colours come back however the rendering ends.
class BlackOnWhite {
public:
    // Old values are saved in table order, so that the destructor can pair each with its entry by
    // index. The flag first holds for the background entry alone, which is why that entry must
    // stay at the head of the table.
    BlackOnWhite()
    {
        m_preferences = CorvanCore::IPreferences::GetInstance();
        if (!m_preferences)
            return;
        bool first = true;
        for (const ColourEntry& entry : kBlackOnWhite) {
            m_saved.push_back(m_preferences->FindValue(entry.chapter, entry.name));
            m_preferences->SetValue(entry.chapter, entry.name, first ? MColor(1, 1, 1, 1) : MColor(0, 0, 0, 1));
            first = false;
        }
    }
    ~BlackOnWhite()
    {
        if (!m_preferences)
            return;
        for (size_t i = 0; i < m_saved.size(); ++i)
            if (m_saved[i])
                m_preferences->SetValue(kBlackOnWhite[i].chapter, kBlackOnWhite[i].name, *m_saved[i]);
    }
    BlackOnWhite(const BlackOnWhite&) = delete;
    BlackOnWhite& operator=(const BlackOnWhite&) = delete;

private:
    CorvanCore::IPreferences* m_preferences = nullptr;
    std::vector<std::optional<CorvanCore::PreferenceValue>> m_saved;
};

} // namespace

// 254000 is one inch in internal units: 25.4 mm at 10000 a millimetre. A resolution of zero or
// less gives 0 instead of a division by zero.
long MPrintView::ModelExtent(int pixels, int dpi, float scale)
{
    if (dpi <= 0)
        return 0;
    return long(std::trunc((254000.0 / dpi * scale + 0.5) * pixels));
}

void MPrintView::DrawPage(MPrintInfo& info)
{
    const HDC target = info.GetTargetDC();
    const HDC printer = info.GetPrinterDC();
    CorvanCore::DataSet* set = m_view.GetDataSet();
    if (!target || !printer || !set)
        return;
    const CSize page = info.GetPageSize();
    const CRect& margins = info.GetPaperMargins();
    const CRect area(margins.left, margins.top, page.cx - margins.right, page.cy - margins.bottom);
    int y = area.top;

    std::vector<CorvanCore::Part*> selected;
    CorvanCore::CollectSelectedPartsOfDataSet(selected, set);
    if (selected.size() == 1) {
        LOGFONTW font = m_labelFont;
        // Tenths of a point, as a point font takes them, then in printer pixels.
        const int tenths = -10 * MulDiv(font.lfHeight, 3, 4);
        // Example: lfHeight -12 gives -9 and so 90 tenths; at 600 dpi that is 90 * 600 / 720 = 75,
        // stored as -75 because GDI reads a negative height as character height without the
        // internal leading.
        font.lfHeight = -std::abs(MulDiv(tenths, GetDeviceCaps(printer, LOGPIXELSY), 720));
        CFont made;
        made.CreateFontIndirect(&font);
        const HGDIOBJ previous = SelectObject(target, made.GetSafeHandle());
        SIZE eights{};
        // Digits stand for the line height. With 84 pixels the first line starts 42 below the
        // area's top and the lines follow 100 apart.
        GetTextExtentPoint32W(target, L"8888", 4, &eights);
        const int spacing = int(1.2 * eights.cy);
        y = area.top + int(0.5 * eights.cy);
        const int x = page.cx / 100 + margins.left;
        const CCorvanDoc* document = CCorvanDoc::GetCurrent();
        const std::vector<PartColumn>& labels = GetPartColumns();
        for (size_t i = 0; i < labels.size(); ++i) {
            const std::wstring line =
                labels[i].name + L":" + GetPartColumnText(selected.front(), int(i), document).GetString();
            TextOutW(target, x, y, line.c_str(), int(line.size()));
            y += spacing;
        }
        if (isScale) {
            CString caption;
            caption.LoadString(kScaleCaption);
            const std::wstring line = std::wstring(caption.GetString()) + scaleText;
            TextOutW(target, x, y, line.c_str(), int(line.size()));
            y += spacing;
        }
        // The old font must be back in the context before the CFont goes out of scope and deletes
        // its font.
        SelectObject(target, previous);
    }
    if (y >= area.bottom)
        return;

    CRect region(area.left, y, area.right, area.bottom);
    CorvanCore::ViewPoint viewPoint = set->GetViewPoint();
    if (isScale) {
        // True scale uses a square of the shorter side, kept at the top left. Its model extent is
        // worked out per axis because the printer's two resolutions may differ, and the window
        // keeps its centre: a centre of 500 and an extent of 2000 give -500 to 1500.
        const int side = std::min(region.Width(), region.Height());
        region.right = region.left + side;
        region.bottom = region.top + side;
        const double ex = double(ModelExtent(side, GetDeviceCaps(printer, LOGPIXELSX), scale));
        const double ey = double(ModelExtent(side, GetDeviceCaps(printer, LOGPIXELSY), scale));
        double window[6];
        viewPoint.GetViewWindow(window);
        const double cx = (window[0] + window[1]) / 2, cy = (window[2] + window[3]) / 2;
        viewPoint.SetViewWindow(cx - ex / 2, cy - ey / 2, cx + ex / 2, cy + ey / 2);
    }
    MPrintSurfaceRP surface(&info);
    if (!surface.Create(CSize(region.Width(), region.Height())))
        return;
    const BITMAPINFOHEADER& header = surface.GetHeader();
    // The viewport follows the bitmap's own size, which need not equal the region's.
    viewPoint.SetViewportRect(0, 0, header.biWidth, header.biHeight);
    {
        CDC dc(surface.GetDC());
        // The inner block ends the colour swap before the surface is drawn, and an exception out
        // of the rendering ends it too.
        std::optional<BlackOnWhite> colours;
        if (info.GetUseWhiteBackground())
            colours.emplace();
        m_view.DrawViewPointInto(viewPoint, surface.GetRenderSurface(), &dc,
                                 info.GetUseWhiteBackground() ? std::optional<COLORREF>(RGB(255, 255, 255))
                                                              : std::nullopt);
    }
    surface.Draw(region);
}
