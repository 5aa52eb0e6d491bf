/*
 * Reports a part's bad edges and intersecting triangles in two rows, repairs them in a fixed
 * series of passes, and hosts the hand tools for triangles. Update runs the analysis and then
 * calls Refresh, which reads just the results the mesh's analyser holds as valid and picks the
 * description from them. The page's colour lives in m_color, the colour button and the current fix
 * profile; Activate loads it from the profile, while Deactivate and OnColor write it back. Update
 * and Fix call Deactivate first, so that the profile holds the page's current input before it is
 * used.
 */
#include "ui/fix/FixWizardPageTriangles.h"

#include <memory>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "dyndialog/layout/GridLayout.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationNoiseShells.h"
#include "model/scene/parts/Part.h"
#include "ui/fix/FixRunner.h"

using namespace Corvan::Fix;

namespace {

// Rows of the group: unify, clear marking; mark intersections, (colour), clear colours;
// mark by colour, unmark; delete marked, create, mark.
constexpr PageButton kTrianglesButtons[9] = {
    {CDlgFixWizardPageTrianglesImpl::kUnify, 36571, 28},
    {CDlgFixWizardPageTrianglesImpl::kClearMarking, 36580, 31},
    {CDlgFixWizardPageTrianglesImpl::kMarkIntersections, 36581, 32},
    {CDlgFixWizardPageTrianglesImpl::kClearColors, 36575, 9},
    {CDlgFixWizardPageTrianglesImpl::kMarkByColor, 36576, 10},
    {CDlgFixWizardPageTrianglesImpl::kUnmark, 36577, 11},
    {CDlgFixWizardPageTrianglesImpl::kDeleteMarked, 36578, 12},
    {CDlgFixWizardPageTrianglesImpl::kCreateTriangles, 36579, 6},
    {CDlgFixWizardPageTrianglesImpl::kMarkTriangles, 36450, 5},
};
constexpr uint32_t kTrianglesAnalysingText = 1551;
// Stands for the colour button in the layout table. It is negative so that it can't collide with
// an index into m_buttons.
constexpr int kColorCell = -1;

// German texts need the clear-colours column wider than the colour button's.
bool TrianglesPageInGerman()
{
    return DocumentHooks::GetProductNames().language == L"German";
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgFixWizardPageTrianglesImpl, CDlgFixWizardRepairPage)
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgFixWizardPageTrianglesImpl::kMarkTriangles, OnMarkTrianglesTool)
ON_BN_CLICKED(CDlgFixWizardPageTrianglesImpl::kCreateTriangles, OnCreateTrianglesTool)
ON_BN_CLICKED(CDlgFixWizardPageTrianglesImpl::kDeleteMarked, OnDeleteMarkedTool)
ON_BN_CLICKED(CDlgFixWizardPageTrianglesImpl::kClearMarking, OnClearMarking)
ON_BN_CLICKED(CDlgFixWizardPageTrianglesImpl::kUnify, OnUnify)
ON_BN_CLICKED(CDlgFixWizardPageTrianglesImpl::kMarkIntersections, OnMarkIntersections)
ON_BN_CLICKED(CDlgFixWizardPageTrianglesImpl::kMarkByColor, OnMarkByColorTool)
ON_BN_CLICKED(CDlgFixWizardPageTrianglesImpl::kUnmark, OnUnmarkTool)
ON_BN_CLICKED(CDlgFixWizardPageTrianglesImpl::kColor, OnColor)
ON_BN_CLICKED(CDlgFixWizardPageTrianglesImpl::kClearColors, OnClearColorsTool)
END_MESSAGE_MAP()

CDlgFixWizardPageTrianglesImpl::~CDlgFixWizardPageTrianglesImpl()
{
    // Destroyed here rather than in the base destructor, where message dispatch would no longer
    // reach this class's OnDestroy and the group state would not be stored.
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizardPageTrianglesImpl::CreateControls()
{
    if (!CDlgFixWizardRepairPage::CreateControls())
        return false;
    if (!m_group.Create(FixWizardText(36476), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(0, 0, 0, 0), this, kGroup))
        return false;
    m_group.SetFont(m_font.get());
    return CreateColorButton(m_colorButton, kColor, m_color) && CreateBitmapButtons(m_buttons, kTrianglesButtons, 9);
}

void CDlgFixWizardPageTrianglesImpl::Layout(bool apply)
{
    CDlgFixWizardRepairPage::Layout(false);
    if (CGridItem* group = AddGroupLayout(m_group)) {
        m_layout->AddRow(group, 28, 0);
        struct Cell {
            int button;
            long size;
            float weight;
        };
        const bool german = TrianglesPageInGerman();
        // A cell is a button index, a size and a weight. The indexes follow the order of
        // kTrianglesButtons, so reordering that table moves the buttons here too. The weights of a
        // row add up to 100: the second row has 50 + 20 + 30 in German and 50 + 25 + 25 otherwise.
        const std::vector<std::vector<Cell>> rows = {{{0, 0, 50}, {1, 0, 50}},
                                                     {{2, 0, 50}, {kColorCell, 0, german ? 20.0f : 25.0f},
                                                      {3, 0, german ? 30.0f : 25.0f}},
                                                     {{4, 75, 50}, {5, 75, 50}},
                                                     {{6, 0, 50}, {7, 0, 25}, {8, 0, 25}}};
        for (const auto& row : rows) {
            CGridItem* line = m_layout->AddRow(group, 28, 0);
            for (const Cell& c : row)
                m_layout->AddColumn(line, c.size, c.weight)
                    ->AddControl(c.button == kColorCell ? m_colorButton.m_hWnd : m_buttons[c.button].m_hWnd);
        }
    }
    if (apply)
        ApplyLayout();
}

void CDlgFixWizardPageTrianglesImpl::Activate()
{
    // Without a profile the page keeps the colour it had, and the button is still brought in line
    // with it.
    if (const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile())
        m_color = profile->triangles.color;
    if (m_colorButton.m_hWnd)
        m_colorButton.SetColor(m_color, true);
    UpdateData(FALSE);
}

void CDlgFixWizardPageTrianglesImpl::Deactivate()
{
    UpdateData(TRUE);
    // The button is asked only while its window exists; before creation or after teardown the last
    // known m_color goes to the profile instead.
    if (m_colorButton.m_hWnd)
        m_color = m_colorButton.GetColor();
    if (MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile())
        profile->triangles.color = m_color;
}

void CDlgFixWizardPageTrianglesImpl::OnColor()
{
    // Written to the profile at once, so code that reads the colour from there need not wait for
    // the page to be deactivated.
    m_color = m_colorButton.GetColor();
    if (MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile())
        profile->triangles.color = m_color;
}

void CDlgFixWizardPageTrianglesImpl::Update()
{
    CWaitCursorScope wait(*this);
    CorvanCore::Part* part = GetCurrentPart();
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    // Both rows are addressed by index below, so fewer than two items means the page is not ready.
    if (!mesh || m_items.size() < 2)
        return;
    if (!DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, 0, true))
        return;
    // Page input goes into the profile before the analyser is given that profile and starts
    // counting.
    Deactivate();
    MStlAnalyser& analyser = GetMeshAnalyser(mesh);
    analyser.profile = GetCurrentFixProfile();
    {
        // The inner block ends the status message before Refresh runs.
        DocumentHooks::ScopedStatusMessage status(kTrianglesAnalysingText);
        // badEdges is a stored count, so it has to be brought up to date before the next line
        // reads it.
        analyser.UpdateBadEdgeCounts();
        m_items[0]->SetValue(analyser.badEdges);
        m_items[0]->ShowBold();
        const int32_t crossing = analyser.GetIntersectingTrianglesCount();
        // Any negative count is folded into -1, the value Refresh also uses for an unknown result.
        m_items[1]->SetValue(crossing < 0 ? -1 : crossing);
        m_items[1]->ShowBold();
    }
    Refresh();
}

void CDlgFixWizardPageTrianglesImpl::Refresh()
{
    CorvanCore::Part* part = GetCurrentPart();
    MStlAnalyser* analyser = AnalyserOfPart(part);
    if (!analyser || m_items.size() < 2) {
        for (auto& row : m_items) {
            row->SetValue(-1);
            row->ShowLight();
        }
        return;
    }
    // A stored count is shown only while the analyser calls it valid. The intersection count must
    // also be non-negative, since a negative one means no result even when the flag is set.
    const bool edgesKnown = analyser->IsBorderCountsValid();
    const bool crossingKnown = analyser->IsIntersectionsValid() && analyser->intersectingTriangles >= 0;
    const std::pair<bool, int> rows[2] = {{edgesKnown, analyser->badEdges},
                                          {crossingKnown, analyser->intersectingTriangles}};
    for (size_t i = 0; i < 2; ++i) {
        m_items[i]->SetValue(rows[i].first ? rows[i].second : -1);
        if (rows[i].first)
            m_items[i]->ShowBold();
        else
            m_items[i]->ShowLight();
    }
    // This text stays unless both counts are known. After that bad edges take precedence: 3 bad
    // edges with 5 intersections give 36547, 0 with 5 give 36546, and 0 with 0 give 36481.
    unsigned id = 36699;
    if (edgesKnown && crossingKnown)
        id = analyser->badEdges > 0 ? 36547 : analyser->intersectingTriangles > 0 ? 36546 : 36481;
    SetDescription(id);
    if (m_wizard)
        m_wizard->UpdateGoButton();
}

void CDlgFixWizardPageTrianglesImpl::Fix()
{
    CorvanCore::Part* part = GetCurrentPart();
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!part || !part->GetStl() || !profile)
        return;
    // Brings the colour in the profile up to date before the passes receive it.
    Deactivate();
    // Both passes and the noise shell removal: one press, one undo step.
    CorvanCore::OneUndoStep oneStep(GetGlobalOperationManager());
    // Sets the whole group of automatic steps, so steps left on by another page are switched off
    // here. The changes go into the current profile itself and are still there after the fix.
    SetAutomaticSteps(*profile, kStepUnify | kStepSharpTriangles);
    profile->triangles.conditionalUnify = true;
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (document)
        document->RunFixProfileOnPart(95, *profile, part);
    // The second pass unifies again with the sharp triangle filter off, on the mesh the first pass
    // left behind.
    profile->automatic.sharpTriangles = false;
    if (document)
        document->RunFixProfileOnPart(95, *profile, part);
    auto operation = std::make_unique<OperationNoiseShells>();
    // The mesh is asked for after both passes, so the operation gets the one the part has by then.
    operation->SetMesh(part->GetStl());
    // ExecuteOperation takes a reference to an owning pointer of the base type, so ownership moves
    // from the concrete pointer into one of that type first.
    std::unique_ptr<CorvanCore::IOperation> owned(operation.release());
    ExecuteOperation(owned);
}

void CDlgFixWizardPageTrianglesImpl::OnClearMarking()
{
    UpdateData(TRUE);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->UnmarkParts();
    Refresh();
}

void CDlgFixWizardPageTrianglesImpl::OnUnify()
{
    if (m_wizard)
        m_wizard->UnifySelectedPart();
}

void CDlgFixWizardPageTrianglesImpl::OnMarkIntersections()
{
    // Marking covers the parts selected for fixing, which can be more than the one part whose
    // counts Refresh shows.
    std::vector<CorvanCore::Part*> parts;
    GetSelectedPartsForFix(parts);
    UpdateData(TRUE);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->MarkIntersections(parts, true);
    Refresh();
}

void CDlgFixWizardPageTrianglesImpl::OnDestroy()
{
    // Read while the group still exists; after the windows are destroyed there is no state left to
    // store.
    StoreGroupState(kGroup, kManualGroupTriangles);
    // Handles are tested one by one because CreateControls may have stopped halfway, leaving later
    // buttons without a window.
    for (MButtonBitmap& b : m_buttons)
        if (b.m_hWnd)
            b.DestroyWindow();
    if (m_colorButton.m_hWnd)
        m_colorButton.DestroyWindow();
    if (m_group.m_hWnd)
        m_group.DestroyWindow();
    CDlgFixWizardRepairPage::OnDestroy();
}

CDlgFixWizardPage* Corvan::Fix::CreateTrianglesPage(IFixWizard* wizard)
{
    return CreateRepairPage<CDlgFixWizardPageTrianglesImpl>(wizard);
}
