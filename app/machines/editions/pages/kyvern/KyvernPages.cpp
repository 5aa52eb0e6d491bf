/*
 * Shows and sets the surface quality and support style of the selected parts, and builds the
 * Kyvern pages the tray container asks for. Entering the page rebuilds its part list from the
 * active data set and sets the two radio groups from the selected parts, or from the preferences
 * when no part is selected. Choosing a row changes the selection and enters the page again, so
 * that list, status line and radios follow it. Applying writes both values to the parts and to the
 * preferences, then leaves the colouring to the module.
 */
#include "machines/editions/pages/kyvern/KyvernPages.h"

#include "common/MColor.h"
#include "common/strings/LoadResourceText.h"
#include "machines/editions/pages/subpages/ContainerDialogs.h"
#include "machines/editions/pages/kyvern/KyvernJobPages.h"
#include "machines/editions/pages/kyvern/KyvernModule.h"
#include "machines/editions/pages/kyvern/KyvernSettingPages.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "machines/editions/pages/platform/PlacementPages.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/KyvernProperties.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "model/scene/core/Notifications.h"
#include "ui/mouse/MouseManager.h"
#include "ui/preferences/chapters/EditionChapters.h"

namespace Corvan::Editions {

namespace {

// The choice of a two-radio group: 0, 1, or -1 when neither is checked.
int32_t RadioChoice(const CWnd& page, int first, int second)
{
    if (page.IsDlgButtonChecked(first) == BST_CHECKED)
        return 0;
    if (page.IsDlgButtonChecked(second) == BST_CHECKED)
        return 1;
    return -1;
}

// A choice of -1 clears both buttons, and RadioChoice reads that state back as -1. This is how a
// mixed selection travels from OnEnter to Apply.
void ShowRadioChoice(CWnd& page, int first, int second, int32_t choice)
{
    page.CheckDlgButton(first, choice == 0 ? BST_CHECKED : BST_UNCHECKED);
    page.CheckDlgButton(second, choice == 1 ? BST_CHECKED : BST_UNCHECKED);
}

} // namespace

int32_t SharedValue(const std::vector<int32_t>& values, int32_t withoutSelection)
{
    if (values.empty())
        return withoutSelection;
    // Comparing with the first value is enough: {1, 1} gives 1, while {0, 1} stops at the second
    // value and gives -1.
    for (int32_t v : values)
        if (v != values.front())
            return -1;
    return values.front();
}

BOOL CDlgKyvernSubSurfaceQuality::OnInitDialog()
{
    SubPageDialog::OnInitDialog();
    // The control is bound to m_list once, here; filling the list and reading its selection both
    // go through that binding.
    m_list.SubclassDlgItem(kQualityPartList, this);
    SetDlgItemText(kKyvernStatusText, LoadResourceText(kQualityStatusText).c_str());
    return TRUE;
}

void CDlgKyvernSubSurfaceQuality::OnEnter()
{
    // The rows and m_parts are emptied and refilled together, because ChoosePart takes a row
    // number as an index into m_parts. This holds only while the list box keeps the order in which
    // strings are added.
    m_list.ResetContent();
    m_parts.clear();
    CorvanCore::CollectPartsOfDataSet(m_parts, PagesActiveDataSet());
    std::vector<int32_t> qualities, styles;
    int lastSelected = -1;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        m_list.AddString(m_parts[i]->GetName().c_str());
        if (m_parts[i]->IsSelected()) {
            lastSelected = int(i);
            qualities.push_back(CorvanCore::GetSurfaceQuality(*m_parts[i]));
            styles.push_back(CorvanCore::GetSupportStyle(*m_parts[i]));
        }
    }
    if (qualities.size() >= 2) {
        // No single part to show in the list: the status says why.
        m_list.SetCurSel(-1);
        SetDlgItemText(kKyvernStatusText, LoadResourceText(kSeveralPartsText).c_str());
    } else {
        // At most one part is selected here, so lastSelected is that part's row; with none it is
        // still -1, which clears the list's selection.
        m_list.SetCurSel(lastSelected);
        SetDlgItemText(kKyvernStatusText, LoadResourceText(kQualityStatusText).c_str());
    }
    CPreferencesRPKyvern* preferences = KyvernPreferenceChapter();
    // These values count only when no part is selected. A missing chapter or element gives 0.
    const int32_t quality = preferences && preferences->surfaceQuality ? preferences->surfaceQuality->GetValue() : 0;
    const int32_t style = preferences && preferences->supportStyle ? preferences->supportStyle->GetValue() : 0;
    ShowRadioChoice(*this, kQualityMatte, kQualityGlossy, SharedValue(qualities, quality));
    ShowRadioChoice(*this, kSupportStyle0, kSupportStyle1, SharedValue(styles, style));
}

void CDlgKyvernSubSurfaceQuality::OnLeave()
{
    // The selection mode the page's button started ends with the page.
    MMouseManager* mouse = MMouseManager::GetInstance();
    // The mode is popped only while selecting is still the active one, so a different mode started
    // since then is left running.
    if (mouse && mouse->GetActiveModeIndex() == CorvanCore::MouseModes::Select)
        mouse->PopMode(true);
}

void CDlgKyvernSubSurfaceQuality::ChoosePart(int item)
{
    // Exactly the chosen row's part ends up selected. An item of -1 matches no index and deselects
    // the whole list.
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        m_parts[i]->SetSelected(int(i) == item);
    CorvanCore::RedrawAllViews();
    Reenter();
}

BOOL CDlgKyvernSubSurfaceQuality::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kQualitySelectButton && HIWORD(wParam) == BN_CLICKED) {
        SendMainWindowCommand(kSelectModeCommand);
        return TRUE;
    }
    if (LOWORD(wParam) == kQualityPartList && HIWORD(wParam) == LBN_SELCHANGE) {
        ChoosePart(m_list.GetCurSel());
        return TRUE;
    }
    return SubPageDialog::OnCommand(wParam, lParam);
}

void CDlgKyvernSubSurfaceQuality::Apply()
{
    const int32_t quality = RadioChoice(*this, kQualityMatte, kQualityGlossy);
    const int32_t style = RadioChoice(*this, kSupportStyle0, kSupportStyle1);
    // Parts of mixed values leave a group undecided: nothing is changed then.
    if (quality < 0 || style < 0)
        return;
    std::vector<CorvanCore::Part*> selected;
    // The selection is read afresh from the data set instead of from m_parts, so it is the current
    // one even if it changed after the list was filled.
    CorvanCore::CollectSelectedPartsOfDataSet(selected, PagesActiveDataSet());
    for (CorvanCore::Part* part : selected) {
        CorvanCore::SetSupportStyle(*part, style);
        CorvanCore::SetSurfaceQuality(*part, quality);
    }
    // The preferences are written even when no part was selected; the page then shows these values
    // on its next entry without a selection.
    if (CPreferencesRPKyvern* preferences = KyvernPreferenceChapter()) {
        if (preferences->surfaceQuality)
            preferences->surfaceQuality->SetValue(quality);
        if (preferences->supportStyle)
            preferences->supportStyle->SetValue(style);
    }
    // The module colours every part by its quality (and tells the views), keeping the first
    // colour of each for its close.
    KyvernModule::Instance().RefreshPlatform();
}

std::unique_ptr<ISubPagePreparePlatform> MakeKyvernPage(const SubPageEntry& entry, CWnd& container,
    const RECT& placeholder)
{
    switch (entry.kind) {
    case SubPageKind::KyvernSurfaceQuality:
        return PlaceNewPage<CDlgKyvernSubSurfaceQuality>(entry, container, placeholder);
    case SubPageKind::KyvernBuildParameters:
        return PlaceNewPage<CDlgKyvernSubBuildParameters>(entry, container, placeholder);
    case SubPageKind::KyvernBottomPlane: {
        // The bottom-plane page has to know whether it sits on the tools dialog, since only there
        // does it open the module itself. Any other kind of container window makes the cast null
        // and the flag false.
        auto* dialog = dynamic_cast<SubPageContainerDialog*>(&container);
        const bool onTools = dialog && dialog->Container().Kind() == ContainerKind::Tools;
        return PlaceNewPage<CDlgKyvernSubPageBottomPlane>(entry, container, placeholder, onTools);
    }
    case SubPageKind::KyvernPickAndPlace:
        return PlaceNewPage<CDlgKyvernSubPickAndPlace>(entry, container, placeholder);
    case SubPageKind::KyvernMerge:
        return PlaceNewPage<CDlgKyvernSubMerge>(entry, container, placeholder);
    case SubPageKind::KyvernAutoNesting:
        return PlaceNewPage<CDlgKyvernSubAutoNesting>(entry, container, placeholder);
    case SubPageKind::KyvernEstimate:
        return PlaceNewPage<CDlgKyvernSubEstimateConsumptions>(entry, container, placeholder);
    case SubPageKind::KyvernBuildPlatform:
        return PlaceNewPage<CDlgKyvernSubBuildPlatform>(entry, container, placeholder);
    default:
        return nullptr;
    }
}

} // namespace Corvan::Editions
