#include "measure/ui/AnglePage.h"

#include "measure/ui/AngleMode.h"
#include "ui/mouse/MouseManager.h"

namespace Measure {

namespace {

using MenuItem = CMeasurementXYZGroupedDockPropertyPage::MenuItem;
constexpr MenuItem kFeatureItems[] = {{CToolPageMeasureAngle::ITEM_POINTS, 36234, 1},
                                      {CToolPageMeasureAngle::ITEM_LINE, 34639, 2},
                                      {CToolPageMeasureAngle::ITEM_PLANE, 34640, 5}};
constexpr int32_t kFirstSystemItem = 5, kLastSystemItem = 10;

int32_t KindOfItem(int32_t item)
{
    if (item == CToolPageMeasureAngle::ITEM_LINE || (item >= kFirstSystemItem && item < kFirstSystemItem + 3))
        return MMouseMeasureAngle::KIND_LINE;
    if (item == CToolPageMeasureAngle::ITEM_PLANE || (item >= kFirstSystemItem + 3 && item <= kLastSystemItem))
        return MMouseMeasureAngle::KIND_PLANE;
    return MMouseMeasureAngle::KIND_POINT;
}

} // namespace

CToolPageMeasureAngle::CToolPageMeasureAngle() : CMeasurementXYZGroupedDockPropertyPage(kName) {}

BOOL CToolPageMeasureAngle::OnInitDialog()
{
    const BOOL result = CMeasurementXYZGroupedDockPropertyPage::OnInitDialog();
    PrepareMenus();
    for (const MenuItem& item : kFeatureItems) {
        AddItem(FirstMenu(), item);
        AddItem(SecondMenu(), item);
    }
    AddSystemItems(SecondMenu(), ITEM_SYSTEM, kFirstSystemItem);
    FirstMenu().SET_CURRENT_ITEM(ITEM_POINTS);
    SecondMenu().SET_CURRENT_ITEM(ITEM_POINTS);
    SecondMenu().ENABLE(false);
    SetXYZState(7);
    return result;
}

int32_t CToolPageMeasureAngle::GetFirstKind() const
{
    return KindOfItem(GetFirstItem());
}

int32_t CToolPageMeasureAngle::GetSecondKind() const
{
    return KindOfItem(GetSecondItem());
}

int32_t CToolPageMeasureAngle::GetSecondOption() const
{
    const int32_t item = GetSecondItem();
    return item >= kFirstSystemItem && item <= kLastSystemItem ? item - kFirstSystemItem + 1 : 0;
}

void CToolPageMeasureAngle::ChooseFirst(int32_t item)
{
    if (FirstMenu().m_hWnd)
        FirstMenu().SET_CURRENT_ITEM(item);
    // Three points take a point second and nothing else; a line or plane never pairs with a
    // single point.
    const bool points = GetFirstItem() == ITEM_POINTS;
    if (SecondMenu().m_hWnd) {
        if (points)
            SecondMenu().SET_CURRENT_ITEM(ITEM_POINTS);
        else if (GetSecondItem() == ITEM_POINTS)
            SecondMenu().SET_CURRENT_ITEM(ITEM_LINE);
        SecondMenu().ENABLE(!points);
    }
    StartMode();
}

void CToolPageMeasureAngle::ChooseSecond(int32_t item)
{
    if (SecondMenu().m_hWnd)
        SecondMenu().SET_CURRENT_ITEM(item);
    if (GetSecondItem() == ITEM_POINTS) {
        ChooseFirst(ITEM_POINTS);
        return;
    }
    StartMode();
}

void CToolPageMeasureAngle::StartMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (!mouse)
        return;
    SetActivePage(this);
    if (auto* mode = dynamic_cast<MMouseMeasureAngle*>(mouse->ActivateMode(kPageMode)))
        mode->Configure(GetFirstKind(), GetSecondKind(), GetSecondOption(),
                        {IsXChecked(), IsYChecked(), IsZChecked()});
}

} // namespace Measure
