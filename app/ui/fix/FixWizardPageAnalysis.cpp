/*
 * Measures the defects of the current part's mesh and turns the counts into a recommended page, a
 * wizard state and a description. Counts come through IAnalysisCounts, either already held or
 * freshly measured, and the rows show them. Update does a run: it prepares the mesh, stores the
 * boxes in the profile, measures the rows that apply and calls Refresh, which reads the held
 * counts again and passes them to EvaluateAnalysis. Activate and Deactivate carry the boxes from
 * and to the current fix profile. One row index serves kRows, m_rows, the count source and the
 * facts, so their order must agree.
 */
#include "ui/fix/FixWizardPageAnalysis.h"

#include <new>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "dyndialog/layout/GridLayout.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/parts/Part.h"

using namespace Corvan::Fix;

namespace {

constexpr uint32_t kAnalysingText = 1551;

// How one row is built and placed. The item is constructed with its box in any case; ownBox only
// decides whether Layout puts that box on the page. A larger indent sets a row beneath the one it
// belongs to.
struct RowSpec {
    UINT baseId;
    unsigned label;
    int threshold;
    bool ownBox;
    int indent;
};

// In display order (AnalysisRowKind).
constexpr RowSpec kRows[kAnalysisRows] = {
    {1010, 36496, 0, true, 20},  {1020, 36493, 0, true, 20}, {1030, 36504, 0, false, 40},
    {1040, 36501, 0, true, 40},  {1050, 36495, 0, true, 40}, {1080, 36498, 1, true, 20},
    {1090, 36507, 0, false, 40}, {1070, 36494, 0, true, 20}, {1060, 36503, 0, true, 20},
};

// The rows whose boxes the user sees and the profile keeps.
constexpr int kVisibleBoxes[] = {kRowNormals, kRowBadEdges,       kRowNearBadEdges, kRowHoles,
                                 kRowShells,  kRowDoubleSurfaces, kRowIntersecting};

// Returns a reference, so that one mapping serves reading in Activate and writing in Deactivate. A
// row without its own case falls through to intersectingTriangles, so bad contours and noise
// shells must not be passed; both callers loop over kVisibleBoxes, which leaves them out.
bool& ProfileField(FixProfileAnalysis& analysis, int row)
{
    switch (row) {
    case kRowNormals:
        return analysis.normals;
    case kRowBadEdges:
        return analysis.badEdges;
    case kRowNearBadEdges:
        return analysis.nearBadEdges;
    case kRowHoles:
        return analysis.holes;
    case kRowShells:
        return analysis.shells;
    case kRowDoubleSurfaces:
        return analysis.doubleSurfaces;
    default:
        return analysis.intersectingTriangles;
    }
}

// The counts of the part's mesh as its analyser and shell manager hold or take them.
class MeshAnalysisCounts : public IAnalysisCounts {
public:
    bool Prepare(CorvanCore::Part* part) override
    {
        // A part kept compact or on disk is brought back first; the user may decline.
        if (!part || !DocumentHooks::GetPartMemoryStates().EnsurePartsInMemory({part}, true))
            return false;
        MStlBase* mesh = Mesh(part);
        if (!mesh)
            return false;
        // This is called on the part's own mesh and so belongs to a run. Held, which Refresh also
        // calls after a box is clicked, leaves it out.
        mesh->MergeCoincidentPoints();
        return true;
    }

    // Answers from results that are still marked valid. None makes Refresh show -1, so a count
    // that has gone out of date disappears from its row. Refresh asks for all nine rows, so any
    // measuring added here would also run on a box click.
    std::optional<int> Held(CorvanCore::Part* part, int row) override
    {
        MStlBase* mesh = Mesh(part);
        if (!mesh)
            return std::nullopt;
        MStlAnalyser& a = Analyser(mesh);
        switch (row) {
        case kRowNormals:
            return a.IsNormalsValid() ? std::optional<int>(a.invertedNormals) : std::nullopt;
        // The part's figures take in its sub-parts' meshes; they are current with the mesh's.
        // The mesh holds them as soon as anyone counted (Part information, a fix): the row
        // shows them then too.
        case kRowBadEdges:
            return BorderCountsHeld(a, mesh) ? std::optional<int>(Operations::GetPartBadEdgeCountWithSubParts(part))
                                             : std::nullopt;
        case kRowBadContours:
            return BorderCountsHeld(a, mesh) ? std::optional<int>(Operations::GetPartBadContourCountWithSubParts(part))
                                             : std::nullopt;
        case kRowNearBadEdges:
            return a.IsNearBadEdgesValid() ? std::optional<int>(a.nearBadEdges) : std::nullopt;
        case kRowHoles:
            return a.IsHolesValid() ? std::optional<int>(a.holes) : std::nullopt;
        case kRowShells: {
            // Find may give null, which here means that no shells are held. Measure uses Get
            // instead and goes straight on to Update.
            MStlShellManager* shells = MStlShellManager::Find(mesh);
            if (!shells || !shells->GetCacheSlot().IsValid())
                return std::nullopt;
            return int(MStlShellManager::GetShellCount(shells));
        }
        case kRowNoiseShells:
            // Marking noise shells is what the user asked to see, so they are counted anew.
            if (a.profile && a.profile->shells.noiseMark)
                return a.GetNoiseShellsCount();
            return a.IsNoiseShellsValid() ? std::optional<int>(a.noiseShells) : std::nullopt;
        case kRowDoubleSurfaces:
            return a.IsDoubleSurfacesValid() ? std::optional<int>(a.doubleSurfaceTriangles) : std::nullopt;
        default:
            // The valid flag alone is not enough: a negative count is treated as not held, so the
            // row does not take it for a result.
            return a.IsIntersectionsValid() && a.intersectingTriangles >= 0
                       ? std::optional<int>(a.intersectingTriangles)
                       : std::nullopt;
        }
    }

    // Takes the count of one row anew, or gives -1 without a mesh. Refresh later replaces the
    // returned value with what Held finds, so a measurement must also leave its result where Held
    // looks for it, or the row falls back to -1.
    int Measure(CorvanCore::Part* part, int row) override
    {
        MStlBase* mesh = Mesh(part);
        if (!mesh)
            return -1;
        MStlAnalyser& a = Analyser(mesh);
        switch (row) {
        case kRowNormals:
            return a.GetInvertedNormalsCount();
        case kRowBadEdges:
            // The figure returned is the part's, not the analyser's own, so the border counts have
            // to be brought up to date before it is read.
            a.UpdateBadEdgeCounts();
            return Operations::GetPartBadEdgeCountWithSubParts(part);
        case kRowBadContours:
            a.UpdateBadEdgeCounts();
            return Operations::GetPartBadContourCountWithSubParts(part);
        case kRowNearBadEdges:
            a.UpdateNearBadEdges();
            return a.nearBadEdges;
        case kRowHoles:
            return a.GetHolesCount();
        case kRowShells: {
            MStlShellManager* shells = MStlShellManager::Get(mesh);
            shells->Update();
            return int(MStlShellManager::GetShellCount(shells));
        }
        case kRowNoiseShells:
            return a.GetNoiseShellsCount();
        case kRowDoubleSurfaces:
            return a.GetDoubleSurfacesCount(false);
        default:
            return a.GetIntersectingTrianglesCount();
        }
    }

private:
    static MStlBase* Mesh(CorvanCore::Part* part) { return part ? part->GetStl() : nullptr; }
    // Either of two sources can vouch for the border counts: the analyser's flag or the mesh's
    // stored properties. The properties are consulted only in the Standard storage state, and that
    // test stands first so that they are not asked for in another one.
    static bool BorderCountsHeld(MStlAnalyser& a, MStlBase* mesh)
    {
        return a.IsBorderCountsValid() || (mesh->GetStorageState() == MStlStorageState::Standard &&
                                           mesh->GetProperties().AreBadEdgeCountsCurrent());
    }
    // Sets the current profile at every access, so a count is taken with the settings of now and
    // not those of an earlier call. The profile may be null, which is why the noise-shell case in
    // Held tests it.
    static MStlAnalyser& Analyser(MStlBase* mesh)
    {
        MStlAnalyser& analyser = GetMeshAnalyser(mesh);
        analyser.profile = GetCurrentFixProfile();
        return analyser;
    }
};

} // namespace

// The page's constructor falls back on this source when it is given none. The source keeps no
// state between calls, as the part is passed in each time.
std::unique_ptr<IAnalysisCounts> Corvan::Fix::MakeMeshAnalysisCounts()
{
    return std::make_unique<MeshAnalysisCounts>();
}

// The range runs from 1011 to 1091, one above the lowest and the highest baseId in kRows. A row
// with a base above 1090 would need it widened. The run button and the check-all box, 9501 and
// 9502, lie outside it and have their own handlers.
BEGIN_MESSAGE_MAP(CDlgFixWizardPageAnalysisImpl, CDlgFixWizardPageImpl)
ON_WM_DESTROY()
ON_CONTROL_RANGE(BN_CLICKED, 1011, 1091, OnBox)
ON_BN_CLICKED(CDlgFixWizardPageAnalysisImpl::kRunButton, OnRunButton)
ON_BN_CLICKED(CDlgFixWizardPageAnalysisImpl::kCheckAll, OnCheckAll)
END_MESSAGE_MAP()

CDlgFixWizardPageAnalysisImpl::CDlgFixWizardPageAnalysisImpl(IFixWizard* wizard,
                                                             std::unique_ptr<IAnalysisCounts> counts)
    : CDlgFixWizardPageImpl(wizard), m_counts(counts ? std::move(counts) : MakeMeshAnalysisCounts())
{
}

// The window is destroyed while the object is still of this class, so WM_DESTROY reaches the
// OnDestroy below. In a base destructor this class's handler would no longer be found.
CDlgFixWizardPageAnalysisImpl::~CDlgFixWizardPageAnalysisImpl()
{
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizardPageAnalysisImpl::CreateControls()
{
    if (!CDlgFixWizardPageImpl::CreateControls())
        return false;
    for (int row = 0; row < kAnalysisRows; ++row) {
        m_rows[row] = std::make_unique<CAnalysisItem>(FixWizardText(kRows[row].label), kRows[row].baseId, this,
                                                      kRows[row].threshold, false);
        if (!m_rows[row]->IsCreated())
            return false;
    }
    // The rectangles are only placeholders, because Layout positions the controls through the
    // grid.
    const CRect none(0, 0, 0, 0);
    if (!m_group.Create(FixWizardText(36767), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, none, this, kGroup))
        return false;
    if (!m_runButton.Create(FixWizardText(36704), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                            CRect(0, 0, 75, 24), this, kRunButton))
        return false;
    m_runButton.INIT_PNG(L"BUTTONS_FIX_WIZARD", 20, 20, 1, 2);
    if (!m_checkAll.Create(FixWizardText(36553), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                           CRect(0, 0, 75, 24), this, kCheckAll))
        return false;
    for (CWnd* w : {static_cast<CWnd*>(&m_group), static_cast<CWnd*>(&m_runButton), static_cast<CWnd*>(&m_checkAll)})
        w->SetFont(m_font.get());
    return true;
}

// The base builds its grid without applying it, since rows are still added here and the whole is
// applied once at the end. Without a content row or a group window, the base's grid is applied as
// it stands.
void CDlgFixWizardPageAnalysisImpl::Layout(bool apply)
{
    CDlgFixWizardPageImpl::Layout(false);
    if (!m_contentRow || !m_group.m_hWnd) {
        if (apply)
            ApplyLayout();
        return;
    }
    CGridItem* holder = m_layout->AddRow(m_contentRow, 0, 100);
    holder->AddControl(m_group.m_hWnd);
    CGridItem* group = m_layout->AddInsets(holder, 10);
    m_layout->AddRow(group, 10, 0);
    m_layout->AddColumn(m_layout->AddRow(group, 20, 0), 0, 100)->AddControl(m_checkAll.m_hWnd);
    m_layout->AddRow(group, 10, 0);
    for (int row = 0; row < kAnalysisRows; ++row) {
        CAnalysisItem& item = *m_rows[row];
        CGridItem* line = m_layout->AddRow(group, 20, 0);
        // A width with weight 0 is fixed, and weight 100 takes what is left. With an indent of 40
        // the box starts at 40, the icon at 60, the count at 80 and, after the gap at 125, the
        // label at 135.
        m_layout->AddColumn(line, kRows[row].indent, 0);
        CGridItem* box = m_layout->AddColumn(line, 20, 0);
        // The column is added either way and stays empty without an own box, so icons, counts and
        // labels line up among rows of the same indent.
        if (kRows[row].ownBox)
            box->AddControl(item.m_checkBox.m_hWnd);
        m_layout->AddColumn(line, 20, 0)->AddControl(item.m_stateIcon.m_hWnd);
        // The count right-aligned in its own column, a gap, then its label.
        m_layout->AddColumn(line, 45, 0)->AddControl(item.m_valueText.m_hWnd);
        m_layout->AddColumn(line, 10, 0);
        m_layout->AddColumn(line, 100, 100)->AddControl(item.m_label.m_hWnd);
    }
    m_layout->AddRow(group, 8, 0);
    CGridItem* buttons = m_layout->AddRow(group, 28, 0);
    m_layout->AddColumn(buttons, 0, 90);
    m_layout->AddColumn(buttons, 79, 10)->AddControl(m_runButton.m_hWnd);
    // An empty row with the full weight takes the spare height, so the rows above keep theirs.
    m_layout->AddRow(group, 0, 100);
    if (apply)
        ApplyLayout();
}

// False for a row that does not exist, so it can be asked before the rows are built and after
// OnDestroy.
bool CDlgFixWizardPageAnalysisImpl::Checked(int row) const
{
    return m_rows[row] && m_rows[row]->IsChecked();
}

void CDlgFixWizardPageAnalysisImpl::Activate()
{
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    // The first row stands for all of them here and in the other methods: they are built in one
    // loop and released together.
    if (!profile || !m_rows[0])
        return;
    for (int row : kVisibleBoxes)
        m_rows[row]->m_checkBox.SetCheck(ProfileField(profile->analysis, row) ? BST_CHECKED : BST_UNCHECKED);
    UpdateCheckAll();
}

void CDlgFixWizardPageAnalysisImpl::Deactivate()
{
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile || !m_rows[0])
        return;
    for (int row : kVisibleBoxes)
        ProfileField(profile->analysis, row) = Checked(row);
    // After an analysis the bad-edges page starts from the stitch distance read off the mesh.
    profile->badEdges.selfEstimate = true;
}

// One unticked visible box is enough to clear check-all. Near-bad edges and holes depend on bad
// edges: without it their boxes are disabled but not unticked, so the choice is still there when
// the parent comes back.
void CDlgFixWizardPageAnalysisImpl::UpdateCheckAll()
{
    if (!m_checkAll.m_hWnd)
        return;
    bool all = true;
    for (int row : kVisibleBoxes)
        all = all && Checked(row);
    m_checkAll.SetCheck(all ? BST_CHECKED : BST_UNCHECKED);
    const BOOL underBadEdges = Checked(kRowBadEdges) ? TRUE : FALSE;
    m_rows[kRowNearBadEdges]->m_checkBox.EnableWindow(underBadEdges);
    m_rows[kRowHoles]->m_checkBox.EnableWindow(underBadEdges);
}

void CDlgFixWizardPageAnalysisImpl::UpdateIndicators()
{
    // Bad contours is passed over because its look follows the bad-edges box and not a box of its
    // own.
    for (int row = 0; row < kAnalysisRows; ++row)
        if (row != kRowBadContours)
            m_rows[row]->ShowState();
    if (!Checked(kRowBadEdges))
        m_rows[kRowBadContours]->ShowLight();
}

// Refresh comes last so that the decision is made from the new ticks. Nothing is measured through
// Update, so a newly ticked row shows a number only if one is held.
void CDlgFixWizardPageAnalysisImpl::OnBox(UINT)
{
    UpdateCheckAll();
    UpdateIndicators();
    Refresh();
}

void CDlgFixWizardPageAnalysisImpl::OnCheckAll()
{
    const int state = m_checkAll.GetCheck() == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
    for (auto& row : m_rows)
        row->m_checkBox.SetCheck(state);
    // SetCheck sends no click notice, so the handler is called by hand, once, after all the boxes
    // are set.
    OnBox(kCheckAll);
}

void CDlgFixWizardPageAnalysisImpl::Update()
{
    if (!m_rows[0])
        return;
    CWaitCursorScope wait(*this);
    CorvanCore::Part* part = GetCurrentPart();
    // Prepare can fail or be declined, so it stands before Deactivate: a run that does not start
    // leaves the profile and the rows as they were.
    if (!part || !m_counts->Prepare(part))
        return;
    Deactivate();
    DocumentHooks::ScopedStatusMessage status(kAnalysingText);
    const bool badEdges = Checked(kRowBadEdges), shells = Checked(kRowShells);
    // Bad contours and noise shells follow their parent's box alone, while near-bad edges and
    // holes need their own box and the parent's. With holes ticked and bad edges off, holes is not
    // measured.
    const std::pair<int, bool> runs[] = {
        {kRowNormals, Checked(kRowNormals)},
        {kRowBadEdges, badEdges},
        {kRowBadContours, badEdges},
        {kRowNearBadEdges, badEdges && Checked(kRowNearBadEdges)},
        {kRowHoles, badEdges && Checked(kRowHoles)},
        {kRowShells, shells},
        {kRowNoiseShells, shells},
        {kRowDoubleSurfaces, Checked(kRowDoubleSurfaces)},
        {kRowIntersecting, Checked(kRowIntersecting)},
    };
    for (const auto& [row, applies] : runs) {
        if (!applies)
            continue;
        const int count = m_counts->Measure(part, row);
        m_rows[row]->SetValue(count);
        // A count of 0 is a result and is shown bold like any other; only the -1 of a failed
        // measurement is not.
        if (count != -1)
            m_rows[row]->ShowBold();
    }
    // The new recommended page and state must be set before the wizard refreshes its current page,
    // which would otherwise work from the old ones.
    Refresh();
    if (m_wizard)
        m_wizard->RefreshCurrentPage();
    UpdateIndicators();
    Refresh();
    if (m_description)
        m_description->ShowWindow(SW_SHOW);
    // Ends the status message ahead of the notification instead of leaving it to the end of the
    // scope.
    status.End();
    PostCurrentDocumentNotification(24, nullptr);
}

void CDlgFixWizardPageAnalysisImpl::Refresh()
{
    if (!m_rows[0])
        return;
    CorvanCore::Part* part = GetCurrentPart();
    if (!part) {
        for (auto& row : m_rows)
            row->SetValue(-1);
        return;
    }
    for (int row = 0; row < kAnalysisRows; ++row) {
        const std::optional<int> held = m_counts->Held(part, row);
        // A held 0 stays 0 and only a missing count becomes -1, so "none found" and "not known"
        // remain apart.
        m_rows[row]->SetValue(held ? *held : -1);
    }
    // Refilling a row shows its state again, which would undo the grey of a switched-off
    // parent.
    if (!Checked(kRowBadEdges))
        m_rows[kRowBadContours]->ShowLight();
    AnalysisRowFacts facts[kAnalysisRows];
    for (int row = 0; row < kAnalysisRows; ++row) {
        const CAnalysisItem& item = *m_rows[row];
        // The facts are read back from the rows, so the decision rests on what the user sees. The
        // third one is true for a row without a value and for a stale one alike, so neither passes
        // for a current count.
        facts[row] = {item.IsChecked(), item.GetValue(), !item.HasValue() || item.IsStale()};
    }
    const AnalysisDecision decision = EvaluateAnalysis(facts);
    SetDescription(decision.description);
    if (m_wizard) {
        m_wizard->SetRecommendedPage(decision.recommendedPage);
        m_wizard->SetState(decision.wizardState);
    }
    // The go button is updated last, when the recommended page, the state and the boxes are all in
    // place.
    UpdateCheckAll();
    if (m_wizard)
        m_wizard->UpdateGoButton();
}

void CDlgFixWizardPageAnalysisImpl::OnDestroy()
{
    // Resetting leaves null pointers, and these make a later Refresh or Update return at once.
    for (auto& row : m_rows)
        row.reset();
    for (CWnd* w : {static_cast<CWnd*>(&m_group), static_cast<CWnd*>(&m_runButton), static_cast<CWnd*>(&m_checkAll)})
        if (w->m_hWnd)
            w->DestroyWindow();
    CDlgFixWizardPageImpl::OnDestroy();
}

// The nothrow form gives null instead of an exception, which leaves room to free the wizard face.
// The caller has given it up in both outcomes and has to test the result.
CDlgFixWizardPage* Corvan::Fix::CreateAnalysisPage(IFixWizard* wizard, std::unique_ptr<IAnalysisCounts> counts)
{
    // The page owns its wizard face from its construction on; without a page nobody does.
    auto* page = new (std::nothrow) CDlgFixWizardPageAdapter<CDlgFixWizardPageAnalysisImpl>(wizard, std::move(counts));
    if (!page)
        delete wizard;
    return page;
}
