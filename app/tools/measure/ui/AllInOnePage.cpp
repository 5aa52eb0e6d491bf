#include "measure/ui/AllInOnePage.h"

#include "measure/ui/AnglePage.h"
#include "measure/ui/RadiusPage.h"
#include "ui/guiframework/IToolsheetManager.h"

namespace Measure {

CToolPageMeasureAllInOne::CToolPageMeasureAllInOne()
    : CToolPageMeasureDistance(kName, false), m_radius(new CToolPageMeasureRadius()),
      m_angle(new CToolPageMeasureAngle())
{
    if (!IToolsheetManager::GetInstance()) {
        m_ownRadius.reset(m_radius);
        m_ownAngle.reset(m_angle);
    }
}

CToolPageMeasureAllInOne::~CToolPageMeasureAllInOne() = default;

BOOL CToolPageMeasureAllInOne::OnInitDialog()
{
    const BOOL result = CToolPageMeasureDistance::OnInitDialog();
    // Components are always X, Y and Z; a distance shows in the view, a radius or an angle
    // also in its embedded page's text.
    SetXYZState(7);
    ComponentsMenu().ShowWindow(SW_HIDE);
    if (CWnd* info = GetDlgItem(kInfoText))
        info->ShowWindow(SW_HIDE);
    CRect own;
    GetClientRect(&own);
    int bottom = own.bottom;
    for (CDockToolPage* page : {static_cast<CDockToolPage*>(m_radius), static_cast<CDockToolPage*>(m_angle)}) {
        if (!page->CreatePage(this))
            continue;
        CRect block;
        page->GetWindowRect(&block);
        page->SetWindowPos(nullptr, 0, bottom + kGap, own.Width(), block.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
        bottom += kGap + block.Height();
    }
    SetWindowPos(nullptr, 0, 0, own.Width(), bottom + kGap, SWP_NOZORDER | SWP_NOMOVE);
    SetHeight(bottom + kGap);
    return result;
}

} // namespace Measure
