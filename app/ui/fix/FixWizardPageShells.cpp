/*
 * Shows a mesh's shell count in one result row above a list of its shells, and wires the buttons
 * that act on them. Update computes the shells anew, while Refresh displays what an existing shell
 * manager already holds, so handlers that change the part end with Refresh. Deleting and moving
 * take their selection from the shared shell list, dividing goes through the current document, and
 * unifying is left to the wizard. Teardown runs through OnDestroy, which saves the group's state
 * before the controls go.
 */
#include "ui/fix/FixWizardPageShells.h"

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/fix/UserPoints.h"

using namespace Corvan::Fix;

namespace {

// The marking button leads; then delete and move on, divide and unify.
constexpr PageButton kShellsButtons[5] = {
    {CDlgFixWizardPageShellsImpl::kMarkShells, 36570, 29},
    {CDlgFixWizardPageShellsImpl::kDelete, 36563, 18},
    {CDlgFixWizardPageShellsImpl::kMoveOn, 36562, 19},
    {CDlgFixWizardPageShellsImpl::kDivide, 36569, 30},
    {CDlgFixWizardPageShellsImpl::kUnify, 36571, 28},
};
constexpr uint32_t kShellsAnalysingText = 1551;
constexpr unsigned kShellsDescription = 36541;

} // namespace

BEGIN_MESSAGE_MAP(CDlgFixWizardPageShellsImpl, CDlgFixWizardShellListPage)
ON_WM_DESTROY()
ON_CONTROL(1, CDlgFixWizardPageShellsImpl::kRefreshControl, OnRefreshList)
ON_BN_CLICKED(CDlgFixWizardPageShellsImpl::kMarkShells, OnMarkShells)
ON_BN_CLICKED(CDlgFixWizardPageShellsImpl::kSelectAll, OnSelectAll)
ON_BN_CLICKED(CDlgFixWizardPageShellsImpl::kInvert, OnInvert)
ON_BN_CLICKED(CDlgFixWizardPageShellsImpl::kOnlySelected, OnOnlySelected)
ON_BN_CLICKED(CDlgFixWizardPageShellsImpl::kDelete, OnDelete)
ON_BN_CLICKED(CDlgFixWizardPageShellsImpl::kDivide, OnDivide)
ON_BN_CLICKED(CDlgFixWizardPageShellsImpl::kMoveOn, OnMoveOn)
ON_BN_CLICKED(CDlgFixWizardPageShellsImpl::kUnify, OnUnify)
END_MESSAGE_MAP()

CDlgFixWizardPageShellsImpl::~CDlgFixWizardPageShellsImpl()
{
    // The window has to go while the object is still of this class. In the base destructor the
    // message map would already be the base's, and this class's OnDestroy would not run.
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizardPageShellsImpl::CreateControls()
{
    if (!CDlgFixWizardRepairPage::CreateControls())
        return false;
    if (!m_items.empty())
        m_items.front()->SetThreshold(1);
    return CreateShellControls({kGroup, kSelectAll, kInvert, kOnlySelected}, kShellsButtons, 5);
}

void CDlgFixWizardPageShellsImpl::Layout(bool apply)
{
    // The base lays out with false so that nothing is applied before the shell group is in the
    // grid; the one ApplyLayout below then places everything together.
    CDlgFixWizardRepairPage::Layout(false);
    LayoutShellGroup();
    if (apply)
        ApplyLayout();
}

void CDlgFixWizardPageShellsImpl::Fix()
{
    if (!m_wizard)
        return;
    m_wizard->UnifySelectedPart();
    // The second half of the fix is borrowed from the noise shells page. Without such a page the
    // fix ends after unifying.
    if (CDlgFixWizardPage* noise = m_wizard->GetPage(kPageNoiseShells))
        noise->Fix();
}

void CDlgFixWizardPageShellsImpl::Update()
{
    CWaitCursorScope wait(*this);
    CorvanCore::Part* part = GetCurrentPart();
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh || m_items.empty())
        return;
    if (!DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, 0, true))
        return;
    Deactivate();
    GetMeshAnalyser(mesh).profile = GetCurrentFixProfile();
    DocumentHooks::ScopedStatusMessage status(kShellsAnalysingText);
    MStlShellManager* manager = MStlShellManager::Get(mesh);
    manager->ComputeShells();
    m_items.front()->SetValue(int(MStlShellManager::GetShellCount(manager)));
    m_items.front()->ShowBold();
}

void CDlgFixWizardPageShellsImpl::Refresh()
{
    // The list is refilled before the early return, so it follows the current part even when that
    // part has no mesh.
    m_shellList.RefreshShells();
    CorvanCore::Part* part = GetCurrentPart();
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh || m_items.empty()) {
        EmptyResultRow();
        return;
    }
    // Find may come back null, and then the row is emptied. Computing shells is left to Update, so
    // showing the page does not start an analysis.
    if (MStlShellManager* manager = MStlShellManager::Find(mesh); manager) {
        m_items.front()->SetValue(int(MStlShellManager::GetShellCount(manager)));
        m_items.front()->ShowBold();
    } else {
        EmptyResultRow();
    }
    // Entering the page shows every shell again, so none stays hidden from an earlier visit.
    SetAllShellsFlagBit(part);
    // The flag bits changed after the first refill, so the list is read a second time to show
    // them.
    m_shellList.RefreshShells();
    SetDescription(kShellsDescription);
    if (m_wizard)
        m_wizard->UpdateGoButton();
}

void CDlgFixWizardPageShellsImpl::OnMarkShells()
{
    if (CWnd* frame = AfxGetMainWnd())
        frame->SendMessage(WM_COMMAND, kMarkShellCommand, 0);
}

void CDlgFixWizardPageShellsImpl::OnDelete()
{
    UpdateData(TRUE);
    DeleteSelectedShells(GetCurrentPart(), m_shellList);
    Refresh();
}

void CDlgFixWizardPageShellsImpl::OnDivide()
{
    if (CorvanCore::Part* part = GetCurrentPart())
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->DivideInShells({part});
    Refresh();
}

void CDlgFixWizardPageShellsImpl::OnMoveOn()
{
    MoveSelectedShellsToNewPart(GetCurrentPart(), m_shellList);
    Refresh();
}

void CDlgFixWizardPageShellsImpl::OnUnify()
{
    if (m_wizard)
        m_wizard->UnifySelectedPart();
}

void CDlgFixWizardPageShellsImpl::OnDestroy()
{
    // The drop state is read from the group, so it must be stored before the controls are
    // destroyed.
    StoreGroupState(kGroup, kManualGroupShells);
    DestroyShellControls();
    CDlgFixWizardRepairPage::OnDestroy();
}

CDlgFixWizardPage* Corvan::Fix::CreateShellsPage(IFixWizard* wizard)
{
    return CreateRepairPage<CDlgFixWizardPageShellsImpl>(wizard);
}
