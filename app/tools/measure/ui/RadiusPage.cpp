/*
 * Fills the radius page's controls and turns its choices into a running measuring mode. A choice
 * in the first menu or in the diameter combo ends in StartMode, which activates the mode and
 * passes it the kind and the diameter flag as read back from the controls. The diameter choice
 * lives in two places, the combo and the preferences; ChooseDiameter writes both, so the next page
 * starts with the last choice.
 */
#include "measure/ui/RadiusPage.h"

#include "common/strings/LoadResourceText.h"
#include "measure/ui/RadiusMode.h"
#include "ui/mouse/MouseManager.h"
#include "ui/preferences/chapters/MeasurementChapter.h"

namespace Measure {

namespace {

using MenuItem = CMeasurementXYZGroupedDockPropertyPage::MenuItem;
constexpr MenuItem kItems[] = {{CToolPageMeasureRadius::ITEM_ARC, 34130, 3},
                               {CToolPageMeasureRadius::ITEM_POINTS, 36234, 1},
                               {CToolPageMeasureRadius::ITEM_SPHERE, 34641, 6}};
constexpr UINT kRadiusCaption = 36732, kDiameterCaption = 36304;

bool StoredDiameter()
{
    const CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    return chapter && chapter->measureDiameter && chapter->measureDiameter->GetValue();
}

} // namespace

CToolPageMeasureRadius::CToolPageMeasureRadius() : CMeasurementXYZGroupedDockPropertyPage(kName) {}

BOOL CToolPageMeasureRadius::OnInitDialog()
{
    const BOOL result = CMeasurementXYZGroupedDockPropertyPage::OnInitDialog();
    PrepareMenus();
    for (const MenuItem& item : kItems)
        AddItem(FirstMenu(), item);
    FirstMenu().SET_CURRENT_ITEM(ITEM_ARC);
    // One circle is measured, whole.
    SecondMenu().ShowWindow(SW_HIDE);
    ComponentsMenu().ShowWindow(SW_HIDE);
    if (m_diameter.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(80, 10, 160, 70), this,
                          kDiameterCombo)) {
        m_diameter.SetFont(GetFont());
        m_diameter.AddString(LoadResourceText(kRadiusCaption).c_str());
        m_diameter.AddString(LoadResourceText(kDiameterCaption).c_str());
        m_diameter.SetCurSel(StoredDiameter() ? 1 : 0);
    }
    return result;
}

// The menu's item numbers are not the mode's kinds, so they are translated here. An item that is
// neither points nor sphere, including no selection, gives the arc.
int32_t CToolPageMeasureRadius::GetFirstKind() const
{
    switch (GetFirstItem()) {
    case ITEM_POINTS: return MMouseMeasureRadius::KIND_POINT;
    case ITEM_SPHERE: return MMouseMeasureRadius::KIND_SPHERE;
    default: return MMouseMeasureRadius::KIND_ARC;
    }
}

bool CToolPageMeasureRadius::IsDiameter() const
{
    if (m_diameter.m_hWnd)
        return const_cast<CComboBox&>(m_diameter).GetCurSel() == 1;
    return StoredDiameter();
}

void CToolPageMeasureRadius::ChooseDiameter(bool diameter)
{
    // Setting the selection from code sends no CBN_SELCHANGE, so this does not come back through
    // WindowProc.
    if (m_diameter.m_hWnd)
        m_diameter.SetCurSel(diameter ? 1 : 0);
    if (CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences(); chapter && chapter->measureDiameter)
        chapter->measureDiameter->SetValue(diameter);
    // Last, because StartMode reads the choice back through IsDiameter.
    StartMode();
}

void CToolPageMeasureRadius::ChooseFirst(int32_t item)
{
    if (FirstMenu().m_hWnd)
        FirstMenu().SET_CURRENT_ITEM(item);
    StartMode();
}

void CToolPageMeasureRadius::StartMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (!mouse)
        return;
    SetActivePage(this);
    // The cast gives null when the manager activated nothing or another kind of mode; then there
    // is nothing to configure.
    if (auto* mode = dynamic_cast<MMouseMeasureRadius*>(mouse->ActivateMode(kPageMode)))
        mode->Configure(GetFirstKind(), IsDiameter());
}

LRESULT CToolPageMeasureRadius::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The combo's notifications are the page's own (its id is the dialog's OK id).
    if (message == WM_COMMAND && LOWORD(wParam) == kDiameterCombo && lParam &&
        reinterpret_cast<HWND>(lParam) == m_diameter.m_hWnd) {
        // Other notifications of the combo end here too, so the base class never takes them for an
        // OK command.
        if (HIWORD(wParam) == CBN_SELCHANGE)
            ChooseDiameter(m_diameter.GetCurSel() == 1);
        return 0;
    }
    return CMeasurementXYZGroupedDockPropertyPage::WindowProc(message, wParam, lParam);
}

} // namespace Measure
