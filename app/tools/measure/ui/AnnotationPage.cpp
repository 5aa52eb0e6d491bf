#include "measure/ui/AnnotationPage.h"

#include "measure/ui/TextMode.h"
#include "model/scene/items/MeasureInfo.h"
#include "ui/mouse/MouseManager.h"

namespace Measure {

namespace {

using MenuItem = CMeasurementXYZGroupedDockPropertyPage::MenuItem;
constexpr MenuItem kItems[] = {{CToolPageMeasureAnnotation::ITEM_FREE, 37278, 0},
                               {CToolPageMeasureAnnotation::ITEM_ANCHORED, 37279, 1}};

} // namespace

CToolPageMeasureAnnotation::CToolPageMeasureAnnotation() : CMeasurementXYZGroupedDockPropertyPage(kName) {}

BOOL CToolPageMeasureAnnotation::OnInitDialog()
{
    const BOOL result = CMeasurementXYZGroupedDockPropertyPage::OnInitDialog();
    PrepareMenus();
    for (const MenuItem& item : kItems)
        AddItem(FirstMenu(), item);
    FirstMenu().SET_CURRENT_ITEM(MMouseMeasureAnnotationText::Anchored() ? ITEM_ANCHORED : ITEM_FREE);
    // One point, or none, for each text.
    SecondMenu().ShowWindow(SW_HIDE);
    ComponentsMenu().ShowWindow(SW_HIDE);
    return result;
}

void CToolPageMeasureAnnotation::ChooseFirst(int32_t item)
{
    if (FirstMenu().m_hWnd)
        FirstMenu().SET_CURRENT_ITEM(item);
    MMouseMeasureAnnotationText::Anchored() = item == ITEM_ANCHORED;
    ShowMeasureInfo(CorvanCore::MeasureInfo(), *this);
    StartMode();
}

void CToolPageMeasureAnnotation::StartMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (!mouse)
        return;
    SetActivePage(this);
    // The menu's choice holds from the first use on.
    if (FirstMenu().m_hWnd)
        MMouseMeasureAnnotationText::Anchored() = GetFirstItem() == ITEM_ANCHORED;
    if (auto* mode = dynamic_cast<MMouseMeasureAnnotationText*>(mouse->ActivateMode(kPageMode)))
        mode->Reset();
}

} // namespace Measure
