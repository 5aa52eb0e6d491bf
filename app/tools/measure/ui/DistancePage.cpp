#include "measure/ui/DistancePage.h"

#include "common/strings/LoadResourceText.h"
#include "measure/ui/DistanceMode.h"
#include "ui/mouse/MouseManager.h"
#include "ui/view/CorvanView.h"
#include "ui/mouse/tooling/ToolingServices.h"

namespace Measure {

namespace {

// Menu button notifications: the current item clicked, an item chosen.
constexpr UINT kMenuClicked = 100, kMenuChosen = 101;

struct MenuItem {
    int32_t data;
    UINT caption;
    int image;
};
constexpr MenuItem kFeatureItems[] = {{CToolPageMeasureDistance::ITEM_POINT, 34129, 0},
                                      {CToolPageMeasureDistance::ITEM_LINE, 34639, 2},
                                      {CToolPageMeasureDistance::ITEM_PLANE, 34640, 5}};
constexpr MenuItem kThroughItem = {CToolPageMeasureDistance::ITEM_THROUGH, 36430, 8};
constexpr MenuItem kBoxItem = {CToolPageMeasureDistance::ITEM_BOX, 2062, 19};
constexpr MenuItem kSystemItems[] = {{8, 33878, 10}, {9, 33879, 11}, {10, 33880, 12},
                                     {11, 33881, 13}, {12, 33882, 14}, {13, 33883, 15}};
constexpr UINT kSystemHeader = 33886;
constexpr MenuItem kComponentItems[] = {{7, 36988, 16}, {3, 36985, 13}, {5, 36986, 14}, {6, 36987, 15},
                                        {1, 33878, 10}, {2, 33879, 11}, {4, 33880, 12}};

void Add(MButtonMenu& menu, const MenuItem& item, int parent = -1)
{
    const std::wstring caption = LoadResourceText(item.caption);
    if (parent < 0)
        menu.ADD_ITEM(item.data, item.image, item.image, caption.c_str());
    else
        menu.ADD_ITEM(item.data, item.image, item.image, caption.c_str(), parent);
}

int32_t KindOfItem(int32_t item)
{
    switch (item) {
    case CToolPageMeasureDistance::ITEM_LINE:
        return MMouseMeasureDistance::KIND_LINE;
    case CToolPageMeasureDistance::ITEM_PLANE:
        return MMouseMeasureDistance::KIND_PLANE;
    default:
        return MMouseMeasureDistance::KIND_POINT;
    }
}

} // namespace

CToolPageMeasureDistance::CToolPageMeasureDistance() : CMeasurementXYZGroupedDockPropertyPage(kName) {}

BOOL CToolPageMeasureDistance::OnInitDialog()
{
    const BOOL result = CMeasurementXYZGroupedDockPropertyPage::OnInitDialog();
    FirstMenu().SET_IMAGE_LIST_PNG(L"POPUP::ALIGNMENT", 16, 16);
    SecondMenu().SET_IMAGE_LIST_PNG(L"POPUP::ALIGNMENT", 16, 16);
    ComponentsMenu().SET_IMAGE_LIST_PNG(L"POPUP::ALIGNMENT", 16, 16);
    for (const MenuItem& item : kFeatureItems)
        Add(FirstMenu(), item);
    Add(FirstMenu(), kThroughItem);
    Add(FirstMenu(), kBoxItem);
    FirstMenu().SET_CURRENT_ITEM(ITEM_POINT);
    FillSecondMenu();
    for (const MenuItem& item : kComponentItems)
        Add(ComponentsMenu(), item);
    SetXYZState(7);
    return result;
}

void CToolPageMeasureDistance::FillSecondMenu()
{
    MButtonMenu& second = SecondMenu();
    const int32_t previous = second.Items().empty() ? ITEM_POINT : second.GET_DATA();
    second.REMOVE_ALL_ITEMS();
    for (const MenuItem& item : kFeatureItems)
        Add(second, item);
    if (GetFirstItem() == ITEM_POINT) {
        const std::wstring header = LoadResourceText(kSystemHeader);
        second.ADD_ITEM(ITEM_SYSTEM, -1, -1, header.c_str());
        for (const MenuItem& item : kSystemItems)
            Add(second, item, ITEM_SYSTEM);
    }
    // A feature kind stays chosen; an axis or plane only while the first feature is a point.
    const bool kept = previous == ITEM_POINT || previous == ITEM_LINE || previous == ITEM_PLANE ||
                      (GetFirstItem() == ITEM_POINT && previous >= 8 && previous <= 13);
    second.SET_CURRENT_ITEM(kept ? previous : ITEM_POINT);
}

int32_t CToolPageMeasureDistance::GetFirstItem() const
{
    const MButtonMenu& first = const_cast<CToolPageMeasureDistance*>(this)->FirstMenu();
    return first.Items().empty() ? ITEM_POINT : first.GET_DATA();
}

int32_t CToolPageMeasureDistance::GetSecondItem() const
{
    const MButtonMenu& second = const_cast<CToolPageMeasureDistance*>(this)->SecondMenu();
    return second.Items().empty() ? ITEM_POINT : second.GET_DATA();
}

int32_t CToolPageMeasureDistance::GetFirstKind() const
{
    return GetFirstItem() == ITEM_BOX ? 64 : KindOfItem(GetFirstItem());
}

int32_t CToolPageMeasureDistance::GetSecondKind() const
{
    const int32_t item = GetSecondItem();
    if (item >= 8 && item <= 10)
        return MMouseMeasureDistance::KIND_LINE;
    if (item >= 11 && item <= 13)
        return MMouseMeasureDistance::KIND_PLANE;
    return KindOfItem(item);
}

int32_t CToolPageMeasureDistance::GetSecondOption() const
{
    if (GetFirstItem() == ITEM_THROUGH)
        return MMouseMeasureDistance::THROUGH_PART;
    const int32_t item = GetSecondItem();
    return GetFirstItem() == ITEM_POINT && item >= 8 && item <= 13 ? item - 7 : 0;
}

void CToolPageMeasureDistance::ChooseFirst(int32_t item)
{
    if (FirstMenu().m_hWnd)
        FirstMenu().SET_CURRENT_ITEM(item);
    FillSecondMenu();
    // The box measures one part: no second feature, no components; the wall's other side is
    // a point.
    const bool box = GetFirstItem() == ITEM_BOX, through = GetFirstItem() == ITEM_THROUGH;
    if (through && SecondMenu().m_hWnd)
        SecondMenu().SET_CURRENT_ITEM(ITEM_POINT);
    SecondMenu().ENABLE(!box && !through);
    ComponentsMenu().ENABLE(!box);
    StartMode();
}

void CToolPageMeasureDistance::ChooseSecond(int32_t item)
{
    if (SecondMenu().m_hWnd)
        SecondMenu().SET_CURRENT_ITEM(item);
    MMouseManager* mouse = MMouseManager::GetInstance();
    auto* mode = mouse ? dynamic_cast<MMouseMeasureDistance*>(mouse->GetActiveMode()) : nullptr;
    if (mode)
        mode->SetSecond(GetSecondKind(), GetSecondOption());
    else
        StartMode();
}

void CToolPageMeasureDistance::StartMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (!mouse)
        return;
    SetActivePage(this);
    if (GetFirstItem() == ITEM_BOX) {
        mouse->ActivateMode(kBoxMode);
        return;
    }
    auto* mode = dynamic_cast<MMouseMeasureDistance*>(mouse->ActivateMode(kPageMode));
    if (mode)
        mode->Configure(GetFirstKind(), GetSecondKind(), GetSecondOption(),
                        {IsXChecked(), IsYChecked(), IsZChecked()});
}

BOOL CToolPageMeasureDistance::OnSetActive()
{
    const BOOL result = CMeasurementXYZGroupedDockPropertyPage::OnSetActive();
    // Pages are made and laid out while the frame is still hidden: only a page the user sees
    // starts measuring.
    if (m_hWnd && ::IsWindowVisible(m_hWnd))
        StartMode();
    return result;
}

LRESULT CToolPageMeasureDistance::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && (HIWORD(wParam) == kMenuClicked || HIWORD(wParam) == kMenuChosen)) {
        switch (LOWORD(wParam)) {
        case kFirstMenu:
            if (HIWORD(wParam) == kMenuChosen)
                ChooseFirst(GetFirstItem());
            else
                StartMode();
            return 0;
        case kSecondMenu:
            ChooseSecond(GetSecondItem());
            return 0;
        case kComponentsMenu:
            if (HIWORD(wParam) == kMenuChosen)
                StartMode();
            return 0;
        default:
            break;
        }
    }
    return CMeasurementXYZGroupedDockPropertyPage::WindowProc(message, wParam, lParam);
}

void InstallMeasurementTools(bool install)
{
    RegisterDistanceMode(install);
    ToolingModes::Services services = ToolingModes::GetServices();
    services.showMeasurement = install ? std::function<void(const CorvanCore::MeasureInfo&)>(
                                             [](const CorvanCore::MeasureInfo& info) {
                                                 auto* page = dynamic_cast<CMeasurementGroupedDockPropertyPage*>(
                                                     CMeasurementGroupedDockPropertyPage::GetActivePage());
                                                 if (page)
                                                     ShowMeasureInfo(info, *page);
                                             })
                                       : nullptr;
    ToolingModes::SetServices(services);
    // The view's distance commands (point to point, kind 7 the wall thickness) name the kind
    // before they activate the distance mode: it starts here with that kind, and their
    // activation finds it running.
    CCorvanView::Hooks().showMeasurementPage = install ? std::function<void(int)>([](int kind) {
        constexpr int kThickness = 7;
        MMouseManager* mouse = MMouseManager::GetInstance();
        auto* mode = mouse ? dynamic_cast<MMouseMeasureDistance*>(mouse->ActivateMode(MMouseMeasureDistance::kIndex))
                           : nullptr;
        if (mode)
            mode->Configure(MMouseMeasureDistance::KIND_POINT, MMouseMeasureDistance::KIND_POINT,
                            kind == kThickness ? MMouseMeasureDistance::THROUGH_PART
                                               : MMouseMeasureDistance::PICK_SECOND,
                            {true, true, true});
    })
                                                       : nullptr;
}

} // namespace Measure
