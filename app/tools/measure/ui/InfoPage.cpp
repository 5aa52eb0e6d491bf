/*
 * Lets the user choose a feature kind from one menu and runs the information mode with it. The
 * menu's item number is turned into a kind bit by GetFirstKind, and StartMode passes that bit to
 * the mode, so a new choice takes effect by starting the mode again. The second and the components
 * menu of the base page exist but stay hidden.
 */
#include "measure/ui/InfoPage.h"

#include "measure/ui/InfoMode.h"
#include "ui/mouse/MouseManager.h"

namespace Measure {

namespace {

using MenuItem = CMeasurementXYZGroupedDockPropertyPage::MenuItem;
// Each entry is item number, caption resource and picture index. The numbers run without gaps from
// ITEM_POINT, which the lookup in kKinds relies on.
constexpr MenuItem kItems[] = {{CToolPageMeasureInfo::ITEM_POINT, 34129, 0},    {CToolPageMeasureInfo::ITEM_LINE, 34639, 2},
                               {CToolPageMeasureInfo::ITEM_ARC, 36989, 3},      {CToolPageMeasureInfo::ITEM_TRIANGLE, 36375, 4},
                               {CToolPageMeasureInfo::ITEM_CYLINDER, 36990, 7}, {CToolPageMeasureInfo::ITEM_SPHERE, 34641, 6}};
// The kind bits of the items in their order.
constexpr int32_t kKinds[] = {MMouseMeasureInfo::KIND_POINT, MMouseMeasureInfo::KIND_LINE,
                              MMouseMeasureInfo::KIND_ARC,   MMouseMeasureInfo::KIND_PLANE,
                              MMouseMeasureInfo::KIND_CYLINDER, MMouseMeasureInfo::KIND_SPHERE};

} // namespace

CToolPageMeasureInfo::CToolPageMeasureInfo() : CMeasurementXYZGroupedDockPropertyPage(kName) {}

BOOL CToolPageMeasureInfo::OnInitDialog()
{
    // The base call creates the menu buttons, so items can be added only after it.
    const BOOL result = CMeasurementXYZGroupedDockPropertyPage::OnInitDialog();
    PrepareMenus();
    for (const MenuItem& item : kItems)
        AddItem(FirstMenu(), item);
    FirstMenu().SET_CURRENT_ITEM(ITEM_POINT);
    // One feature is looked at, in every component.
    SecondMenu().ShowWindow(SW_HIDE);
    ComponentsMenu().ShowWindow(SW_HIDE);
    return result;
}

int32_t CToolPageMeasureInfo::GetFirstKind() const
{
    const int32_t item = GetFirstItem();
    // ITEM_ARC (3) reads kKinds[2], which is KIND_ARC. An item outside 1 to 6 falls back to a
    // point instead of reading past the table.
    return item >= ITEM_POINT && item <= ITEM_SPHERE ? kKinds[item - ITEM_POINT] : int32_t(MMouseMeasureInfo::KIND_POINT);
}

void CToolPageMeasureInfo::ChooseFirst(int32_t item)
{
    if (FirstMenu().m_hWnd)
        FirstMenu().SET_CURRENT_ITEM(item);
    StartMode();
}

void CToolPageMeasureInfo::StartMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (!mouse)
        return;
    // DeleteSelectedMeasurements clears the record of the active page, so the page names itself
    // here.
    SetActivePage(this);
    // The cast also covers a null answer or a mode of another type, which is then left
    // unconfigured.
    if (auto* mode = dynamic_cast<MMouseMeasureInfo*>(mouse->ActivateMode(kPageMode)))
        mode->Configure(GetFirstKind());
}

} // namespace Measure
