/*
 * Counts the noise shells of the current part with its analyser, marks them, and deletes or moves
 * on whatever the shell list has selected. Update runs the count and Refresh shows the stored
 * result; marking makes the same analyser call with noiseMark switched on in the fix profile. The
 * list's selection links the steps: marking ends by refreshing the list, and the delete and move
 * handlers then work on what is selected there. Fix runs mark, delete and refresh inside one
 * history batch.
 */
#include "ui/fix/FixWizardPageNoiseShells.h"

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "ui/fix/UserPoints.h"

using namespace Corvan::Fix;

namespace {

// The marking button leads; delete and move on share the second row.
constexpr PageButton kNoiseButtons[3] = {
    {CDlgFixWizardPageNoiseImpl::kMark, 36567, 17},
    {CDlgFixWizardPageNoiseImpl::kDelete, 36563, 18},
    {CDlgFixWizardPageNoiseImpl::kMoveOn, 36562, 19},
};
constexpr uint32_t kAnalysingText = 1551;

} // namespace

// The handlers for refreshing the list, selecting all, inverting and showing only the selected
// shells are inherited. The mark button is bound straight to MarkNoiseShells, so a click runs the
// same code that the fix starts with.
BEGIN_MESSAGE_MAP(CDlgFixWizardPageNoiseImpl, CDlgFixWizardShellListPage)
ON_WM_DESTROY()
ON_CONTROL(1, CDlgFixWizardPageNoiseImpl::kRefreshControl, OnRefreshList)
ON_BN_CLICKED(CDlgFixWizardPageNoiseImpl::kDelete, OnDeleteShells)
ON_BN_CLICKED(CDlgFixWizardPageNoiseImpl::kMoveOn, OnMoveShellsOn)
ON_BN_CLICKED(CDlgFixWizardPageNoiseImpl::kSelectAll, OnSelectAll)
ON_BN_CLICKED(CDlgFixWizardPageNoiseImpl::kInvert, OnInvert)
ON_BN_CLICKED(CDlgFixWizardPageNoiseImpl::kOnlySelected, OnOnlySelected)
ON_BN_CLICKED(CDlgFixWizardPageNoiseImpl::kMark, MarkNoiseShells)
END_MESSAGE_MAP()

CDlgFixWizardPageNoiseImpl::~CDlgFixWizardPageNoiseImpl()
{
    // The window has to go while this object is still whole: in a base destructor the virtual
    // message map would no longer be this class's, and OnDestroy below would not be reached.
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizardPageNoiseImpl::CreateControls()
{
    return CDlgFixWizardRepairPage::CreateControls() &&
           CreateShellControls({kGroup, kSelectAll, kInvert, kOnlySelected}, kNoiseButtons, 3);
}

void CDlgFixWizardPageNoiseImpl::Layout(bool apply)
{
    // Passing false holds back the applying of the layout until the shell group has been added, so
    // that it happens once for the whole page.
    CDlgFixWizardRepairPage::Layout(false);
    LayoutShellGroup();
    if (apply)
        ApplyLayout();
}

void CDlgFixWizardPageNoiseImpl::MarkNoiseShells()
{
    CWaitCursorScope wait(*this);
    CorvanCore::Part* part = GetCurrentPart();
    if (!part)
        return;
    Deactivate();
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    MStlAnalyser* analyser = AnalyserOfPart(part);
    if (profile && analyser && !m_items.empty()) {
        // The flag stays set in the profile after marking; Update clears it again before it
        // counts. The analyser has to be given the profile before the count is asked for.
        profile->shells.noiseMark = true;
        analyser->profile = profile;
        DocumentHooks::ScopedStatusMessage status(kAnalysingText);
        m_items.front()->SetValue(analyser->GetNoiseShellsCount());
        m_items.front()->ShowBold();
    }
    // MarkAndDeleteNoiseShells reads the list's selected count straight after this call, so the
    // list must be brought up to date here, even when the analysis was skipped.
    m_shellList.RefreshShells();
}

void CDlgFixWizardPageNoiseImpl::MarkAndDeleteNoiseShells()
{
    MarkNoiseShells();
    // The list's selection decides, not the analyser's count: with 0 shells selected the user gets
    // the message and nothing is deleted.
    if (m_shellList.GetSelectedCount() > 0) {
        DeleteSelectedShells(GetCurrentPart(), m_shellList);
        m_shellList.RefreshShells();
    } else {
        AfxMessageBox(FixWizardText(kNothingToDeleteText).GetString(), MB_OK | MB_ICONINFORMATION);
    }
}

void CDlgFixWizardPageNoiseImpl::Fix()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    CorvanCore::Database* db = app ? app->GetDatabase() : nullptr;
    // Stops at the first selected part, so the vector holds one part or none. With an unselected
    // part at 0 and selected ones at 1 and 2, only the part at 1 is taken.
    if (CorvanCore::DataSet* set = db ? db->GetActiveDataSet() : nullptr)
        for (uint32_t i = 0; i < set->GetItemCount() && parts.empty(); ++i)
            if (auto* p = dynamic_cast<CorvanCore::Part*>(set->GetItem(i)); p && p->IsSelected())
                parts.push_back(p);
    {
        // The inner braces end the batch before the open events are closed below.
        CorvanCore::HistoryUtilities::BatchOfScopedEvents history(parts, 13);
        MarkAndDeleteNoiseShells();
        Refresh();
    }
    CorvanCore::HistoryUtilities::CloseOpenEventsOfMainParts(parts);
}

void CDlgFixWizardPageNoiseImpl::Update()
{
    // Counts with marking switched off; the page is refreshed only if the step reports success.
    const bool counted = RunAnalysisStep([](MStlBaseOperatorFixerProfile& p) { p.shells.noiseMark = false; },
                                         [](MStlAnalyser& a) { return int(a.GetNoiseShellsCount()); });
    if (counted)
        Refresh();
}

void CDlgFixWizardPageNoiseImpl::Refresh()
{
    m_shellList.RefreshShells();
    CorvanCore::Part* part = GetCurrentPart();
    MStlAnalyser* analyser = AnalyserOfPart(part);
    if (!part || !analyser || m_items.empty()) {
        EmptyResultRow();
        return;
    }
    // Showing the results shows every shell of the part again.
    ShowResult(
        [part, this](MStlAnalyser& a) {
            // The flag is set on the shells first, then the list is refreshed to follow it. A
            // count that is not valid is passed on as no value, which differs from a valid count
            // of 0.
            SetAllShellsFlagBit(part);
            m_shellList.RefreshShells();
            return a.IsNoiseShellsValid() ? std::optional<int>(a.noiseShells) : std::nullopt;
        },
        {36696, 36533, 0, 36481}, true);
}

void CDlgFixWizardPageNoiseImpl::OnDeleteShells()
{
    CorvanCore::Part* part = GetCurrentPart();
    UpdateData(TRUE);
    // Works on the selection as it stands, without marking noise shells first.
    DeleteSelectedShells(part, m_shellList);
}

void CDlgFixWizardPageNoiseImpl::OnMoveShellsOn()
{
    if (MoveSelectedShellsToNewPart(GetCurrentPart(), m_shellList))
        Refresh();
}

void CDlgFixWizardPageNoiseImpl::OnDestroy()
{
    // The group's state is stored before its controls are destroyed; the base class cleans up
    // last.
    StoreGroupState(kGroup, kManualGroupNoiseShells);
    DestroyShellControls();
    CDlgFixWizardRepairPage::OnDestroy();
}

CDlgFixWizardPage* Corvan::Fix::CreateNoiseShellsPage(IFixWizard* wizard)
{
    return CreateRepairPage<CDlgFixWizardPageNoiseImpl>(wizard);
}
