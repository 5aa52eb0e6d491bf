#include "ui/fix/FixWizardPageShells.h"

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "dyndialog/layout/GridLayout.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/fix/UserPoints.h"

using namespace Corvan::Fix;

namespace {

struct ShellsButton {
    UINT id;
    unsigned text;
    int image;
};
constexpr ShellsButton kShellsButtons[5] = {
    {CDlgFixWizardPageShellsImpl::kMarkShells, 36570, 29},
    {CDlgFixWizardPageShellsImpl::kDelete, 36563, 18},
    {CDlgFixWizardPageShellsImpl::kMoveOn, 36562, 19},
    {CDlgFixWizardPageShellsImpl::kDivide, 36569, 30},
    {CDlgFixWizardPageShellsImpl::kUnify, 36571, 28},
};
constexpr uint32_t kShellsAnalysingText = 1551;
constexpr unsigned kShellsDescription = 36541;

} // namespace

BEGIN_MESSAGE_MAP(CDlgFixWizardPageShellsImpl, CDlgFixWizardRepairPage)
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
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizardPageShellsImpl::CreateControls()
{
    if (!CDlgFixWizardRepairPage::CreateControls())
        return false;
    if (!m_items.empty())
        m_items.front()->SetThreshold(1);
    if (!m_shellList.CreateShellList(this, [this] { return GetCurrentPart(); }))
        return false;
    const CRect none(0, 0, 0, 0);
    if (!m_group.Create(FixWizardText(36476), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, none, this, kGroup) ||
        !m_selectAll.Create(FixWizardText(36582), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, none, this, kSelectAll) ||
        !m_invert.Create(FixWizardText(36565), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, none, this, kInvert) ||
        !m_onlySelected.Create(FixWizardText(36566), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, none, this,
                               kOnlySelected))
        return false;
    for (CWnd* w : {static_cast<CWnd*>(&m_shellList), static_cast<CWnd*>(&m_group), static_cast<CWnd*>(&m_selectAll),
                    static_cast<CWnd*>(&m_invert), static_cast<CWnd*>(&m_onlySelected)})
        w->SetFont(m_font.get());
    for (int i = 0; i < 5; ++i) {
        const ShellsButton& b = kShellsButtons[i];
        if (!m_buttons[i].Create(FixWizardText(b.text), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                                 CRect(0, 0, 125, 28), this, b.id))
            return false;
        m_buttons[i].INIT_PNG(L"BUTTONS_FIX_WIZARD", 20, 20, b.image, 2);
        m_buttons[i].SetFont(m_font.get());
    }
    return true;
}

void CDlgFixWizardPageShellsImpl::Layout(bool apply)
{
    CDlgFixWizardRepairPage::Layout(false);
    if (m_contentRow && m_group.m_hWnd) {
        CGridItem* column = m_layout->AddColumn(m_contentRow, 0, 100);
        column->AddControl(m_group.m_hWnd);
        CGridItem* inside = m_layout->AddInsets(column, 10);
        m_layout->AddRow(inside, 28, 0);
        m_layout->AddRow(inside, 0, 100)->AddControl(m_shellList.m_hWnd);
        CGridItem* block = m_layout->AddRow(inside, 84, 0);
        CGridItem* first = m_layout->AddRow(block, 28, 0);
        const std::pair<CWnd*, int> firstRow[4] = {
            {&m_buttons[0], 30}, {&m_selectAll, 25}, {&m_invert, 20}, {&m_onlySelected, 25}};
        for (const auto& [w, weight] : firstRow)
            m_layout->AddColumn(first, 0, float(weight))->AddControl(w->m_hWnd);
        for (int row = 0; row < 2; ++row) {
            CGridItem* line = m_layout->AddRow(block, 28, 0);
            for (int i = 1 + 2 * row; i < 3 + 2 * row; ++i)
                m_layout->AddColumn(line, 0, 50)->AddControl(m_buttons[i].m_hWnd);
        }
    }
    if (apply)
        ApplyLayout();
}

void CDlgFixWizardPageShellsImpl::Fix()
{
    if (!m_wizard)
        return;
    m_wizard->UnifySelectedPart();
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
    m_shellList.RefreshShells();
    CorvanCore::Part* part = GetCurrentPart();
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh || m_items.empty()) {
        EmptyResultRow();
        return;
    }
    if (MStlShellManager* manager = MStlShellManager::Find(mesh); manager) {
        m_items.front()->SetValue(int(MStlShellManager::GetShellCount(manager)));
        m_items.front()->ShowBold();
    } else {
        EmptyResultRow();
    }
    // Entering the page shows every shell again, so none stays hidden from an earlier visit.
    SetAllShellsFlagBit(part);
    m_shellList.RefreshShells();
    SetDescription(kShellsDescription);
    if (m_wizard)
        m_wizard->UpdateGoButton();
}

void CDlgFixWizardPageShellsImpl::RefreshShellList()
{
    m_shellList.RefreshShells();
    m_shellList.SyncSelectionFromShells();
}

void CDlgFixWizardPageShellsImpl::OnMarkShells()
{
    if (CWnd* frame = AfxGetMainWnd())
        frame->SendMessage(WM_COMMAND, kMarkShellCommand, 0);
}

void CDlgFixWizardPageShellsImpl::OnOnlySelected()
{
    ShowSelectedShellsOnly(m_shellList, m_onlySelected.GetCheck() == BST_CHECKED);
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
    StoreGroupState(kGroup, kManualGroupShells);
    for (MButtonBitmap& b : m_buttons)
        if (b.m_hWnd)
            b.DestroyWindow();
    for (CWnd* w : {static_cast<CWnd*>(&m_shellList), static_cast<CWnd*>(&m_group), static_cast<CWnd*>(&m_selectAll),
                    static_cast<CWnd*>(&m_invert), static_cast<CWnd*>(&m_onlySelected)})
        if (w->m_hWnd)
            w->DestroyWindow();
    CDlgFixWizardRepairPage::OnDestroy();
}

CDlgFixWizardPage* Corvan::Fix::CreateShellsPage(IFixWizard* wizard)
{
    return CreateRepairPage<CDlgFixWizardPageShellsImpl>(wizard);
}
