/*
 * Lets the user choose what a distance is measured between, and turns the menu choices into kinds
 * and options for the distance mode. A choice updates its menu, then the controls that depend on
 * it, and last starts or reconfigures the mode. In the other direction the mode presses the
 * buttons and can set the menus without being restarted. The page with the box also has a caliper
 * list and a delete button, and is remembered as the live page so that selection changes reach it.
 * InstallMeasurementTools connects modes and pages to the rest of the program through callbacks.
 */
#include "measure/ui/DistancePage.h"

#include <algorithm>
#include <utility>

#include "common/strings/LoadResourceText.h"

#include "measure/ui/AngleMode.h"
#include "measure/ui/RadiusMode.h"
#include "measure/ui/DistanceMode.h"
#include "measure/ui/InfoMode.h"
#include "measure/ui/TextMode.h"
#include "measure/Measurements.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "ui/mouse/MouseManager.h"
#include "ui/view/CorvanView.h"
#include "ui/mouse/tooling/ToolingServices.h"

namespace Measure {

namespace {

using MenuItem = CMeasurementXYZGroupedDockPropertyPage::MenuItem;
// The order of the rows counts: FillSecondMenu takes them from the front, so cylinder and sphere
// must stay fifth and sixth, with through-part and box behind them.
constexpr MenuItem kFeatureItems[] = {{CToolPageMeasureDistance::ITEM_POINT, 34129, 0},
                                      {CToolPageMeasureDistance::ITEM_LINE, 34639, 2},
                                      {CToolPageMeasureDistance::ITEM_ARC, 34130, 3},
                                      {CToolPageMeasureDistance::ITEM_PLANE, 34640, 5},
                                      {CToolPageMeasureDistance::ITEM_CYLINDER, 34173, 7},
                                      {CToolPageMeasureDistance::ITEM_SPHERE, 34641, 6},
                                      {CToolPageMeasureDistance::ITEM_THROUGH, 36430, 8},
                                      {CToolPageMeasureDistance::ITEM_BOX, 2267, 19}};
// The second menu offers the kinds of feature: the first four, six on the page with the box.
constexpr size_t kFeatureKinds = 4, kAllFeatureKinds = 6;

// These two items are offered just on the page with the box, in both menus.
bool IsRound(int32_t item)
{
    return item == CToolPageMeasureDistance::ITEM_CYLINDER || item == CToolPageMeasureDistance::ITEM_SPHERE;
}
// Centres, nearest points, farthest points.
constexpr UINT kFirstCaliperCaption = 36398, kCaliperCaptions = 3;

// The feature items and the kind bit each measures.
constexpr std::pair<int32_t, int32_t> kItemKinds[] = {
    {CToolPageMeasureDistance::ITEM_POINT, MMouseMeasureDistance::KIND_POINT},
    {CToolPageMeasureDistance::ITEM_LINE, MMouseMeasureDistance::KIND_LINE},
    {CToolPageMeasureDistance::ITEM_ARC, MMouseMeasureDistance::KIND_ARC},
    {CToolPageMeasureDistance::ITEM_PLANE, MMouseMeasureDistance::KIND_PLANE},
    {CToolPageMeasureDistance::ITEM_CYLINDER, MMouseMeasureDistance::KIND_CYLINDER},
    {CToolPageMeasureDistance::ITEM_SPHERE, MMouseMeasureDistance::KIND_SPHERE}};

// The bounding box's kind on the frame's side.
constexpr int32_t kBoxKind = 64;

// Any other item (through the part, the box) measures from a point.
int32_t KindOfItem(int32_t item)
{
    for (const auto& [i, kind] : kItemKinds)
        if (i == item)
            return kind;
    return MMouseMeasureDistance::KIND_POINT;
}

// 0 for a kind no feature item measures.
int32_t ItemOfKind(int32_t kind)
{
    for (const auto& [item, k] : kItemKinds)
        if (k == kind)
            return item;
    return 0;
}

constexpr UINT kDeleteSelectedCaption = 36401, kHideCaption = 36402;

// The distance page with a window, whose delete button the selection keeps in step.
CToolPageMeasureDistance*& LivePage()
{
    // The pointer does not own the page. OnInitDialog sets it on the page with the box, and the
    // destructor clears it again.
    static CToolPageMeasureDistance* page = nullptr;
    return page;
}

// Null when the application, its database or an active data set is missing; callers have to test
// for that.
CorvanCore::DataSet* ActiveSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

} // namespace

CToolPageMeasureDistance::CToolPageMeasureDistance() : CMeasurementXYZGroupedDockPropertyPage(kName) {}

CToolPageMeasureDistance::~CToolPageMeasureDistance()
{
    // A page that is not the registered one must leave the entry alone, or its end would cut off
    // the page still in use.
    if (LivePage() == this)
        LivePage() = nullptr;
}

CToolPageMeasureDistance::CToolPageMeasureDistance(const std::wstring& name, bool offersBox)
    : CMeasurementXYZGroupedDockPropertyPage(name), m_offersBox(offersBox)
{
}

BOOL CToolPageMeasureDistance::OnInitDialog()
{
    const BOOL result = CMeasurementXYZGroupedDockPropertyPage::OnInitDialog();
    PrepareMenus();
    // The page with the box gets all eight items; the other skips box, cylinder and sphere and
    // gets five.
    for (const MenuItem& item : kFeatureItems)
        if (m_offersBox || (item.data != ITEM_BOX && !IsRound(item.data)))
            AddItem(FirstMenu(), item);
    // The first item must be set before the second menu is filled, because FillSecondMenu adds the
    // axes and planes only when the first item is a point.
    FirstMenu().SET_CURRENT_ITEM(ITEM_POINT);
    FillSecondMenu();
    SetXYZState(7);
    if (m_offersBox) {
        // Below the information text; the page grows to hold it.
        CRect info(0, 0, 240, 80);
        if (CWnd* text = GetDlgItem(int(kInfoText))) {
            text->GetWindowRect(&info);
            ScreenToClient(&info);
        }
        // GetWindowRect answers in screen coordinates, so the rectangle was converted to the
        // page's own; without an information text its initial values serve as the place.
        const int x = info.left, y = info.bottom + 6;
        // For a drop-down list the height given here includes the opened list, so the 100 does not
        // collide with the button placed 28 below the same top.
        if (m_caliper.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,
                             CRect(x, y, x + 160, y + 100), this, kCaliperCombo)) {
            m_caliper.SetFont(GetFont());
            for (UINT i = 0; i < kCaliperCaptions; ++i)
                m_caliper.AddString(LoadResourceText(kFirstCaliperCaption + i).c_str());
            m_caliper.SetCurSel(0);
        }
        if (m_deleteSelected.Create(LoadResourceText(kDeleteSelectedCaption).c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                    CRect(x, y + 28, x + 110, y + 50), this, kDeleteSelectedButton))
            m_deleteSelected.SetFont(GetFont());
        if (m_hide.Create(LoadResourceText(kHideCaption).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                          CRect(x + 116, y + 30, x + 260, y + 48), this, kHideMeasurementsCheck))
            m_hide.SetFont(GetFont());
        CRect own;
        GetClientRect(&own);
        // The page may grow but not shrink. The button ends at y + 50 and 6 more are left below
        // it: with an information text ending at 80, y is 86 and the page is at least 142 high.
        const int bottom = std::max(int(own.bottom), y + 56);
        SetWindowPos(nullptr, 0, 0, own.Width(), bottom, SWP_NOZORDER | SWP_NOMOVE);
        SetHeight(bottom);
        // Both menus start on a point here, so the caliper list begins disabled.
        UpdateCaliperCombo();
        LivePage() = this;
    } else if (CWnd* text = GetDlgItem(int(kInfoText))) {
        // The page without the box shows no information text: the check box takes its place.
        CRect info;
        text->GetWindowRect(&info);
        ScreenToClient(&info);
        if (m_hide.Create(LoadResourceText(kHideCaption).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                          CRect(info.left, info.top, info.left + 160, info.top + 18), this, kHideMeasurementsCheck))
            m_hide.SetFont(GetFont());
        // Opened, it shows the measurements, as its box starts unchecked.
        HideMeasurements(false);
    }
    // Brings the controls created above in line with the current data set.
    RefreshSelectionControls();
    return result;
}

void CToolPageMeasureDistance::HideMeasurements(bool hide)
{
    CorvanCore::DataSet* set = ActiveSet();
    CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
    if (!database)
        return;
    // Read before the change below. The state changes when the measurements are shown and are to
    // be hidden, or hidden and to be shown; if shown already equals the wish, the redraw is saved.
    const bool changed = AreMeasurementsShown(database) == hide;
    SetMeasurementsShown(database, !hide);
    // Hidden measurements may not be deleted: what the user cannot see stays.
    SelectionChanged();
    // SelectionChanged reaches the live page, which need not be this one, so this page's own
    // controls are refreshed as well.
    RefreshSelectionControls();
    if (changed)
        ToolingModes::RedrawViews();
}

void CToolPageMeasureDistance::RefreshSelectionControls()
{
    const CorvanCore::DataSet* set = ActiveSet();
    // The check box follows the database rather than the last click, so it is also right after
    // another page has changed the setting. Without a data set it is unchecked.
    if (m_hide.m_hWnd)
        m_hide.SetCheck(set && !AreMeasurementsShown(set->GetDatabase()) ? BST_CHECKED : BST_UNCHECKED);
    // The button exists on the page with the box alone, and there too not before OnInitDialog has
    // created it.
    if (!m_deleteSelected.m_hWnd)
        return;
    m_deleteSelected.EnableWindow(set && CanDeleteSelectedMeasurements(*set) ? TRUE : FALSE);
}

void CToolPageMeasureDistance::SelectionChanged()
{
    // Does nothing while no page with the box is registered.
    if (CToolPageMeasureDistance* page = LivePage())
        page->RefreshSelectionControls();
}

bool CToolPageMeasureDistance::DeleteSelected()
{
    // Made the active page first, since code elsewhere finds the page to talk to through
    // GetActivePage.
    SetActivePage(this);
    CorvanCore::DataSet* set = ActiveSet();
    const bool deleted = set && DeleteSelectedMeasurements(*set);
    if (deleted)
        ToolingModes::RedrawViews();
    // Stale after an undo: greyed now rather than left pressable for nothing.
    RefreshSelectionControls();
    return deleted;
}

BOOL CToolPageMeasureDistance::OnSetActive()
{
    // The hidden state or the selection may have changed while another page was in front, and
    // SelectionChanged does not reach a page that is not the live one.
    RefreshSelectionControls();
    return CMeasurementXYZGroupedDockPropertyPage::OnSetActive();
}

int32_t CToolPageMeasureDistance::GetCaliper() const
{
    // Without the list circles are measured from their centres, which is type 0.
    if (!m_caliper.m_hWnd)
        return 0;
    // The position in the list is the caliper type itself: 0 centres, 1 nearest points, 2
    // farthest. GetCurSel gives -1 when nothing is selected, which becomes 0.
    return std::max(const_cast<CComboBox&>(m_caliper).GetCurSel(), 0);
}

void CToolPageMeasureDistance::ChooseCaliper(int32_t item)
{
    // An item of 5 becomes 2 and one of -1 becomes 0, so an out-of-range value cannot clear the
    // selection.
    if (m_caliper.m_hWnd)
        m_caliper.SetCurSel(std::clamp(item, 0, int32_t(kCaliperCaptions) - 1));
    StartMode();
}

void CToolPageMeasureDistance::UpdateCaliperCombo()
{
    if (!m_caliper.m_hWnd)
        return;
    const int32_t first = GetFirstItem(), second = GetSecondItem();
    // The same pairs for which DistanceItemKind makes a caliper distance. A disabled list keeps
    // its selection and GetCaliper still returns it, but the type has no effect on other pairs.
    const bool on = (first == ITEM_ARC && (second == ITEM_ARC || second == ITEM_LINE)) ||
                    (first == ITEM_LINE && second == ITEM_ARC);
    m_caliper.EnableWindow(on ? TRUE : FALSE);
}

LRESULT CToolPageMeasureDistance::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Controls created in code report here. Comparing lParam with the control's window keeps out
    // menu and accelerator commands that share the id, which carry no window.
    if (message == WM_COMMAND && LOWORD(wParam) == kCaliperCombo && lParam &&
        reinterpret_cast<HWND>(lParam) == m_caliper.m_hWnd) {
        if (HIWORD(wParam) == CBN_SELCHANGE)
            ChooseCaliper(m_caliper.GetCurSel());
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kHideMeasurementsCheck && lParam &&
        reinterpret_cast<HWND>(lParam) == m_hide.m_hWnd) {
        // An automatic check box has already changed its mark when BN_CLICKED arrives, so GetCheck
        // gives the new state.
        if (HIWORD(wParam) == BN_CLICKED)
            HideMeasurements(m_hide.GetCheck() == BST_CHECKED);
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kDeleteSelectedButton && lParam &&
        reinterpret_cast<HWND>(lParam) == m_deleteSelected.m_hWnd) {
        if (HIWORD(wParam) == BN_CLICKED)
            DeleteSelected();
        return 0;
    }
    return CMeasurementXYZGroupedDockPropertyPage::WindowProc(message, wParam, lParam);
}

void CToolPageMeasureDistance::FillSecondMenu()
{
    MButtonMenu& second = SecondMenu();
    // Remembered before the menu is emptied, so that the choice can be restored below. On the
    // first filling there is none, and the point stands in.
    const int32_t previous = second.Items().empty() ? ITEM_POINT : second.GET_DATA();
    second.REMOVE_ALL_ITEMS();
    const size_t kinds = m_offersBox ? kAllFeatureKinds : kFeatureKinds;
    for (size_t i = 0; i < kinds; ++i)
        AddItem(second, kFeatureItems[i]);
    if (GetFirstItem() == ITEM_POINT)
        AddSystemItems(second, ITEM_SYSTEM, 8);
    // A feature kind stays chosen; an axis or plane only while the first feature is a point.
    const bool kept = (previous >= ITEM_POINT && previous <= ITEM_PLANE) || (m_offersBox && IsRound(previous)) ||
                      (GetFirstItem() == ITEM_POINT && previous >= 8 && previous <= 13);
    // With axis item 9 chosen, changing the first item from a point to a line removes the axes
    // from the menu, so the second falls back to a point.
    second.SET_CURRENT_ITEM(kept ? previous : ITEM_POINT);
}

int32_t CToolPageMeasureDistance::GetFirstKind() const
{
    // Through-part has no row in kItemKinds and so comes out as a point, which is where its ray
    // starts.
    return GetFirstItem() == ITEM_BOX ? kBoxKind : KindOfItem(GetFirstItem());
}

int32_t CToolPageMeasureDistance::GetSecondKind() const
{
    const int32_t item = GetSecondItem();
    // Items 8 to 10 are the axes, measured as lines, and 11 to 13 the planes.
    if (item >= 8 && item <= 10)
        return MMouseMeasureDistance::KIND_LINE;
    if (item >= 11 && item <= 13)
        return MMouseMeasureDistance::KIND_PLANE;
    return KindOfItem(item);
}

int32_t CToolPageMeasureDistance::GetSecondOption() const
{
    // Decided by the first menu alone; what the second one shows does not matter here.
    if (GetFirstItem() == ITEM_THROUGH)
        return MMouseMeasureDistance::THROUGH_PART;
    const int32_t item = GetSecondItem();
    // Maps items 8 to 13 onto options 1 to 6: item 8 gives 1, item 11 gives 4. Anything else gives
    // 0, a second feature picked by hand.
    return GetFirstItem() == ITEM_POINT && item >= 8 && item <= 13 ? item - 7 : 0;
}

void CToolPageMeasureDistance::ChooseFirst(int32_t item)
{
    if (FirstMenu().m_hWnd)
        FirstMenu().SET_CURRENT_ITEM(item);
    // Comes after the menu is set, since it reads the first item from there, and before StartMode,
    // which reads both menus.
    FollowFirstItem();
    StartMode();
}

// Adjusts the other controls without starting a mode, so TakeFirstKind can use it without dropping
// the features picked so far.
void CToolPageMeasureDistance::FollowFirstItem()
{
    FillSecondMenu();
    // The box measures one part: no second feature, no components; the wall's other side is
    // a point.
    const bool box = GetFirstItem() == ITEM_BOX, through = GetFirstItem() == ITEM_THROUGH;
    // Must follow FillSecondMenu, which would otherwise keep the previous feature kind chosen.
    if (through && SecondMenu().m_hWnd)
        SecondMenu().SET_CURRENT_ITEM(ITEM_POINT);
    SecondMenu().ENABLE(!box && !through);
    ComponentsMenu().ENABLE(!box);
    UpdateCaliperCombo();
}

void CToolPageMeasureDistance::TakeFirstKind(int32_t kind, int32_t special)
{
    if (!FirstMenu().m_hWnd)
        return;
    if (kind == 0) {
        // Kind 0 means that nothing is being picked: the button is released and the item stays.
        FirstMenu().SET_CHECK(false);
        return;
    }
    int32_t item = ItemOfKind(kind);
    // Through-part is reported as a point with special 7, so the point item found above is
    // replaced here.
    if (kind == MMouseMeasureDistance::KIND_POINT && special == MMouseMeasureDistance::THROUGH_PART)
        item = ITEM_THROUGH;
    else if (kind == kBoxKind)
        item = m_offersBox ? ITEM_BOX : 0;
    // An item the menu does not hold is refused by it, and the choice stays.
    if (item != 0 && item != GetFirstItem() && FirstMenu().SET_CURRENT_ITEM(item))
        FollowFirstItem();
}

void CToolPageMeasureDistance::TakeSecondKind(int32_t kind, int32_t special)
{
    if (!SecondMenu().m_hWnd)
        return;
    if (kind == 0) {
        SecondMenu().SET_CHECK(false);
        return;
    }
    int32_t item = ItemOfKind(kind);
    const bool axis = special >= 1 && special <= 3, plane = special >= 4 && special <= 6;
    // The special value counts only when it agrees with the kind: 5 with a plane selects
    // ITEM_SYSTEM + 5, while 5 with a line stays the plain line item.
    if ((axis && kind == MMouseMeasureDistance::KIND_LINE) || (plane && kind == MMouseMeasureDistance::KIND_PLANE))
        item = ITEM_SYSTEM + special;
    // The caliper list depends on both items, so it is updated once the menu has accepted the new
    // one.
    if (item != 0 && SecondMenu().SET_CURRENT_ITEM(item))
        UpdateCaliperCombo();
}

// Sets the enabled states anew from the current items. Unlike FollowFirstItem it does not refill
// the second menu, so the choices stay.
void CToolPageMeasureDistance::RefreshControls()
{
    const int32_t first = GetFirstItem();
    SecondMenu().ENABLE(first != ITEM_BOX && first != ITEM_THROUGH);
    ComponentsMenu().ENABLE(first != ITEM_BOX);
    UpdateCaliperCombo();
    RefreshSelectionControls();
}

void CToolPageMeasureDistance::ResetPressedLooks()
{
    if (!FirstMenu().m_hWnd || !SecondMenu().m_hWnd)
        return;
    // Sets a fixed state instead of reversing the present one; the mode relies on this before it
    // calls TogglePressedLooks.
    FirstMenu().SET_CHECK(true);
    SecondMenu().SET_CHECK(false);
    const int32_t first = GetFirstItem();
    SecondMenu().ENABLE(first != ITEM_BOX && first != ITEM_THROUGH);
}

void CToolPageMeasureDistance::TogglePressedLooks()
{
    if (!FirstMenu().m_hWnd || !SecondMenu().m_hWnd)
        return;
    // Starting from the state ResetPressedLooks leaves, this releases the first button and presses
    // the second.
    FirstMenu().SET_CHECK(!FirstMenu().GET_CHECK());
    SecondMenu().SET_CHECK(!SecondMenu().GET_CHECK());
}

void CToolPageMeasureDistance::ChooseSecond(int32_t item)
{
    if (SecondMenu().m_hWnd)
        SecondMenu().SET_CURRENT_ITEM(item);
    UpdateCaliperCombo();
    MMouseManager* mouse = MMouseManager::GetInstance();
    // A running distance mode is told through SetSecond, which keeps a first feature already
    // picked. With another mode active the cast gives null and the distance mode is started from
    // the beginning.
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
    // Must come before the mode is activated: the mode looks for the active page to show which
    // button is pressed.
    SetActivePage(this);
    if (GetFirstItem() == ITEM_BOX) {
        // The box has a mode of its own, which takes no kinds or options from this page.
        mouse->ActivateMode(kBoxMode);
        return;
    }
    auto* mode = dynamic_cast<MMouseMeasureDistance*>(mouse->ActivateMode(kPageMode));
    // Configure drops what was picked so far, so each start begins with the first feature.
    if (mode)
        mode->Configure(GetFirstKind(), GetSecondKind(), GetSecondOption(),
                        {IsXChecked(), IsYChecked(), IsZChecked()}, GetCaliper());
}

void InstallMeasurementTools(bool install)
{
    RegisterDistanceMode(install);
    RegisterAngleMode(install);
    RegisterRadiusMode(install);
    RegisterInfoMode(install);
    RegisterAnnotationTextMode(install);
    // The present services are read, two entries replaced and the whole set written back, so
    // entries installed by others survive.
    ToolingModes::Services services = ToolingModes::GetServices();
    services.showMeasurement = install ? std::function<void(const CorvanCore::MeasureInfo&)>(
                                             [](const CorvanCore::MeasureInfo& info) {
                                                 // The page is looked up when a measurement arrives,
                                                 // not at installation, so the information goes to
                                                 // whichever page is active then.
                                                 auto* page = dynamic_cast<CMeasurementGroupedDockPropertyPage*>(
                                                     CMeasurementGroupedDockPropertyPage::GetActivePage());
                                                 if (page)
                                                     ShowMeasureInfo(info, *page);
                                             })
                                       : nullptr;
    // A measured box leaves the distance page that started its mode with stale controls.
    services.refreshMeasurementPage = install ? std::function<void()>([] {
        if (auto* page = dynamic_cast<CToolPageMeasureDistance*>(CMeasurementGroupedDockPropertyPage::GetActivePage()))
            page->RefreshControls();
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
        // No caliper type is passed, so it defaults to 0, and all three components are switched on
        // whatever a page may show.
        if (mode)
            mode->Configure(MMouseMeasureDistance::KIND_POINT, MMouseMeasureDistance::KIND_POINT,
                            kind == kThickness ? int32_t(MMouseMeasureDistance::THROUGH_PART)
                                               : int32_t(MMouseMeasureDistance::PICK_SECOND),
                            {true, true, true});
    })
                                                       : nullptr;
}

} // namespace Measure
