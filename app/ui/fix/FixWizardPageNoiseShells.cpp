#include "ui/fix/FixWizardPageNoiseShells.h"

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "dyndialog/layout/GridLayout.h"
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

struct NoiseButton {
    UINT id;
    unsigned text;
    int image;
};
constexpr NoiseButton kNoiseButtons[3] = {
    {CDlgFixWizardPageNoiseImpl::kMark, 36567, 17},
    {CDlgFixWizardPageNoiseImpl::kDelete, 36563, 18},
    {CDlgFixWizardPageNoiseImpl::kMoveOn, 36562, 19},
};

constexpr uint32_t kAnalysingText = 1551;

} // namespace

BEGIN_MESSAGE_MAP(CDlgFixWizardPageNoiseImpl, CDlgFixWizardRepairPage)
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
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizardPageNoiseImpl::CreateControls()
{
    if (!CDlgFixWizardRepairPage::CreateControls())
        return false;
    if (!m_shellList.CreateShellList(this, [this] { return GetCurrentPart(); }))
        return false;
    const CRect none(0, 0, 0, 0);
    if (!m_selectAll.Create(FixWizardText(36582), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, none, this, kSelectAll) ||
        !m_invert.Create(FixWizardText(36565), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, none, this, kInvert) ||
        !m_onlySelected.Create(FixWizardText(36566), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, none, this,
                               kOnlySelected) ||
        !m_group.Create(FixWizardText(36476), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, none, this, kGroup))
        return false;
    for (CWnd* w : {static_cast<CWnd*>(&m_shellList), static_cast<CWnd*>(&m_selectAll), static_cast<CWnd*>(&m_invert),
                    static_cast<CWnd*>(&m_onlySelected), static_cast<CWnd*>(&m_group)})
        w->SetFont(m_font.get());
    for (int i = 0; i < 3; ++i) {
        const NoiseButton& b = kNoiseButtons[i];
        if (!m_buttons[i].Create(FixWizardText(b.text), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                                 CRect(0, 0, 125, 28), this, b.id))
            return false;
        m_buttons[i].INIT_PNG(L"BUTTONS_FIX_WIZARD", 20, 20, b.image, 2);
        m_buttons[i].SetFont(m_font.get());
    }
    return true;
}

void CDlgFixWizardPageNoiseImpl::Layout(bool apply)
{
    CDlgFixWizardRepairPage::Layout(false);
    if (m_contentRow && m_group.m_hWnd) {
        CGridItem* column = m_layout->AddColumn(m_contentRow, 0, 100);
        column->AddControl(m_group.m_hWnd);
        CGridItem* inside = m_layout->AddInsets(column, 10);
        m_layout->AddRow(inside, 28, 0);
        m_layout->AddRow(inside, 0, 100)->AddControl(m_shellList.m_hWnd);
        CGridItem* block = m_layout->AddRow(inside, 56, 0);
        CGridItem* first = m_layout->AddRow(block, 28, 0);
        const std::pair<CWnd*, int> firstRow[4] = {
            {&m_buttons[0], 30}, {&m_selectAll, 25}, {&m_invert, 20}, {&m_onlySelected, 25}};
        for (const auto& [w, weight] : firstRow)
            m_layout->AddColumn(first, 0, weight)->AddControl(w->m_hWnd);
        CGridItem* second = m_layout->AddRow(block, 28, 0);
        for (int i = 1; i < 3; ++i)
            m_layout->AddColumn(second, 125, 50)->AddControl(m_buttons[i].m_hWnd);
    }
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
        profile->shells.noiseMark = true;
        analyser->profile = profile;
        DocumentHooks::ScopedStatusMessage status(kAnalysingText);
        m_items.front()->SetValue(analyser->GetNoiseShellsCount());
        m_items.front()->ShowBold();
    }
    m_shellList.RefreshShells();
}

void CDlgFixWizardPageNoiseImpl::RefreshShellList()
{
    m_shellList.RefreshShells();
    m_shellList.SyncSelectionFromShells();
}

void CDlgFixWizardPageNoiseImpl::MarkAndDeleteNoiseShells()
{
    MarkNoiseShells();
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
    if (CorvanCore::DataSet* set = db ? db->GetActiveDataSet() : nullptr)
        for (uint32_t i = 0; i < set->GetItemCount() && parts.empty(); ++i)
            if (auto* p = dynamic_cast<CorvanCore::Part*>(set->GetItem(i)); p && p->IsSelected())
                parts.push_back(p);
    {
        CorvanCore::HistoryUtilities::BatchOfScopedEvents history(parts, 13);
        MarkAndDeleteNoiseShells();
        Refresh();
    }
    CorvanCore::HistoryUtilities::CloseOpenEventsOfMainParts(parts);
}

void CDlgFixWizardPageNoiseImpl::Update()
{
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
        m_shellList.RefreshShells();
        return;
    }
    // Showing the results shows every shell of the part again.
    ShowResult(
        [part, this](MStlAnalyser& a) {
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
    DeleteSelectedShells(part, m_shellList);
}

void CDlgFixWizardPageNoiseImpl::OnMoveShellsOn()
{
    if (MoveSelectedShellsToNewPart(GetCurrentPart(), m_shellList))
        Refresh();
}

void CDlgFixWizardPageNoiseImpl::OnOnlySelected()
{
    ShowSelectedShellsOnly(m_shellList, m_onlySelected.GetCheck() == BST_CHECKED);
}

void CDlgFixWizardPageNoiseImpl::OnDestroy()
{
    StoreGroupState(kGroup, kManualGroupNoiseShells);
    for (MButtonBitmap& b : m_buttons)
        if (b.m_hWnd)
            b.DestroyWindow();
    for (CWnd* w : {static_cast<CWnd*>(&m_shellList), static_cast<CWnd*>(&m_selectAll), static_cast<CWnd*>(&m_invert),
                    static_cast<CWnd*>(&m_onlySelected), static_cast<CWnd*>(&m_group)})
        if (w->m_hWnd)
            w->DestroyWindow();
    CDlgFixWizardRepairPage::OnDestroy();
}

CDlgFixWizardPage* Corvan::Fix::CreateNoiseShellsPage(IFixWizard* wizard)
{
    return CreateRepairPage<CDlgFixWizardPageNoiseImpl>(wizard);
}
