/*
 * Counts, removes and colours the triangles of double surfaces. A full repair depends on the order
 * of its stages: the sharp-triangle filter runs on the part through the document, then the unify
 * step, then a noise-shell operation on the part's mesh. The group's buttons run the filter alone,
 * colour overlaps or reach tools inherited from the base. The colour button, the profile and the
 * overlap detection share m_color, which Activate loads and Deactivate stores. Refresh shows a
 * count only while the analyser holds a valid one; counting is left to Update.
 */
#include "ui/fix/FixWizardPageDoubleSurfaces.h"

#include <memory>

#include "document/CorvanDoc.h"
#include "dyndialog/layout/GridLayout.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/ColorOperations.h"
#include "model/operations/parts/OperationNoiseShells.h"
#include "model/scene/parts/Part.h"
#include "ui/fix/dialogs/FixDoubleSurfacesParameters.h"

using namespace Corvan::Fix;

namespace {

// The position in this table is also the index into m_buttons, by which Layout places the buttons:
// index 2 is kRemove and index 7 is kDeleteMarked. A new order here needs new numbers in Layout's
// rows, and the length must match m_buttons.
constexpr PageButton kDoubleSurfacesButtons[8] = {
    {CDlgFixWizardPageDoubleSurfacesImpl::kMarkTriangles, 36450, 5},
    {CDlgFixWizardPageDoubleSurfacesImpl::kCreateTriangles, 36579, 6},
    {CDlgFixWizardPageDoubleSurfacesImpl::kRemove, 36573, 7},
    {CDlgFixWizardPageDoubleSurfacesImpl::kColorOverlaps, 36574, 8},
    {CDlgFixWizardPageDoubleSurfacesImpl::kClearColors, 36575, 9},
    {CDlgFixWizardPageDoubleSurfacesImpl::kMarkByColor, 36576, 10},
    {CDlgFixWizardPageDoubleSurfacesImpl::kUnmark, 36577, 11},
    {CDlgFixWizardPageDoubleSurfacesImpl::kDeleteMarked, 36578, 12},
};

// Layout cells that are no bitmap button.
constexpr int kEmptyCell = -1, kParametersCell = -2, kColorCell = -3;

} // namespace

// The handlers whose names end in Tool are inherited from the repair page; the others are this
// class's own.
BEGIN_MESSAGE_MAP(CDlgFixWizardPageDoubleSurfacesImpl, CDlgFixWizardRepairPage)
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgFixWizardPageDoubleSurfacesImpl::kRemove, OnRemove)
ON_BN_CLICKED(CDlgFixWizardPageDoubleSurfacesImpl::kMarkByColor, OnMarkByColorTool)
ON_BN_CLICKED(CDlgFixWizardPageDoubleSurfacesImpl::kUnmark, OnUnmarkTool)
ON_BN_CLICKED(CDlgFixWizardPageDoubleSurfacesImpl::kDeleteMarked, OnDeleteMarkedTool)
ON_BN_CLICKED(CDlgFixWizardPageDoubleSurfacesImpl::kMarkTriangles, OnMarkTrianglesTool)
ON_BN_CLICKED(CDlgFixWizardPageDoubleSurfacesImpl::kCreateTriangles, OnCreateTrianglesTool)
ON_BN_CLICKED(CDlgFixWizardPageDoubleSurfacesImpl::kColorOverlaps, OnColorOverlaps)
ON_BN_CLICKED(CDlgFixWizardPageDoubleSurfacesImpl::kColor, OnColor)
ON_BN_CLICKED(CDlgFixWizardPageDoubleSurfacesImpl::kClearColors, OnClearColorsTool)
ON_BN_CLICKED(CDlgFixWizardPageDoubleSurfacesImpl::kParameters, OnParameters)
END_MESSAGE_MAP()

CDlgFixWizardPageDoubleSurfacesImpl::~CDlgFixWizardPageDoubleSurfacesImpl()
{
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizardPageDoubleSurfacesImpl::CreateControls()
{
    if (!CDlgFixWizardRepairPage::CreateControls())
        return false;
    if (!m_group.Create(FixWizardText(36476), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(0, 0, 0, 0), this, kGroup))
        return false;
    m_group.SetFont(m_font.get());
    if (!CreateColorButton(m_colorButton, kColor, m_color))
        return false;
    if (!m_parametersButton.Create(FixWizardText(36572), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                   CRect(0, 0, 75, 24), this, kParameters))
        return false;
    m_parametersButton.SetFont(m_font.get());
    return CreateBitmapButtons(m_buttons, kDoubleSurfacesButtons, 8);
}

void CDlgFixWizardPageDoubleSurfacesImpl::Layout(bool apply)
{
    CDlgFixWizardRepairPage::Layout(false);
    if (CGridItem* group = AddGroupLayout(m_group)) {
        m_layout->AddRow(group, 28, 0);
        // Rows of three: remove, parameters; colour overlaps, colour, clear colours; mark by
        // colour, unmark; delete marked, create, mark.
        const int rows[4][3] = {{2, kParametersCell, kEmptyCell},
                                {3, kColorCell, 4},
                                {5, 6, kEmptyCell},
                                {7, 1, 0}};
        // The weights add up to 100 and are the same for each line, so the columns stand under
        // each other.
        const float weights[3] = {42, 29, 29};
        for (const auto& row : rows) {
            CGridItem* line = m_layout->AddRow(group, 28, 0);
            for (int c = 0; c < 3; ++c) {
                // An empty cell still gets its column. In the row {5, 6, kEmptyCell} the two
                // buttons thus keep their shares of 42 and 29 instead of dividing the whole width
                // between them.
                CGridItem* cell = m_layout->AddColumn(line, 0, weights[c]);
                if (row[c] >= 0)
                    cell->AddControl(m_buttons[row[c]].m_hWnd);
                else if (row[c] == kParametersCell)
                    cell->AddControl(m_parametersButton.m_hWnd);
                else if (row[c] == kColorCell)
                    cell->AddControl(m_colorButton.m_hWnd);
            }
        }
    }
    if (apply)
        ApplyLayout();
}

void CDlgFixWizardPageDoubleSurfacesImpl::Activate()
{
    if (const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile())
        m_color = profile->doubleSurfaces.color;
    if (m_colorButton.m_hWnd)
        m_colorButton.SetColor(m_color, true);
    UpdateData(FALSE);
}

void CDlgFixWizardPageDoubleSurfacesImpl::Deactivate()
{
    UpdateData(TRUE);
    if (m_colorButton.m_hWnd)
        m_color = m_colorButton.GetColor();
    if (MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile()) {
        // The mode is reset with each store, so OnRemove, which stores the page first, prepares
        // its run from mode 0 whatever value the profile held before.
        profile->sharpTriangles.mode = 0;
        profile->doubleSurfaces.color = m_color;
    }
}

void CDlgFixWizardPageDoubleSurfacesImpl::OnRemove()
{
    CorvanCore::Part* part = GetCurrentPart();
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile)
        return;
    // This comes before the test for a part, so the page's settings reach the profile even when
    // there is nothing to repair.
    Deactivate();
    if (!part)
        return;
    SetAutomaticSteps(*profile, kStepSharpTriangles);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->RunFixProfileOnPart(95, *profile, part);
    Refresh();
}

void CDlgFixWizardPageDoubleSurfacesImpl::OnColor()
{
    // The colour goes to the profile at once, so code that reads the profile before the next
    // Deactivate finds the new one.
    m_color = m_colorButton.GetColor();
    if (MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile())
        profile->doubleSurfaces.color = m_color;
}

void CDlgFixWizardPageDoubleSurfacesImpl::OnColorOverlaps()
{
    UpdateData(TRUE);
    DetectOverlapsParameters parameters;
    parameters.color_result = true;
    parameters.color = m_color;
    parameters.keep_marking = true;
    CorvanCore::ExecuteDetectOverlaps(parameters);
    Refresh();
}

void CDlgFixWizardPageDoubleSurfacesImpl::OnParameters()
{
    CorvanCore::Part* part = GetCurrentPart();
    CDlgFixWizardPageDoubleSurfacesParameters dialog(this);
    // The dialog edits tolerances the count depends on, so OK makes the cached count invalid.
    // Refresh then has no number to show until Update counts again; after Cancel the old count
    // stands.
    if (dialog.DoModal() == IDOK && part && part->GetStl())
        GetMeshAnalyser(part->GetStl()).InvalidateDoubleSurfaces();
    Refresh();
}

void CDlgFixWizardPageDoubleSurfacesImpl::Fix()
{
    CorvanCore::Part* part = GetCurrentPart();
    Deactivate();
    if (!part || !part->GetStl())
        return;
    // The run is counted here, once for both stages below, as the step leaves countsRuns unset.
    // This also affects the display, since Refresh tests for a run count of zero.
    CountFixRun();
    GetMeshAnalyser(part->GetStl());
    // OnRemove runs the filter and refreshes the page; only then does the unify step start on what
    // remains.
    OnRemove();
    FixStep step;
    step.flags = kStepUnify | kStepNoiseShellsAfterFilter;
    step.fields = [](MStlBaseOperatorFixerProfile& p) { p.triangles.conditionalUnify = true; };
    step.historyType = 12;
    step.stepName = 50505;
    RunFixStep(step, [part] {
        // This runs as the step's follow-up and asks the part for its mesh at that moment, not
        // before the step. SetMesh is called on the concrete type, before ownership passes to the
        // base pointer handed to ExecuteOperation.
        auto operation = std::make_unique<OperationNoiseShells>();
        operation->SetMesh(part->GetStl());
        std::unique_ptr<CorvanCore::IOperation> owned(operation.release());
        ExecuteOperation(owned);
    });
}

void CDlgFixWizardPageDoubleSurfacesImpl::Update()
{
    const bool counted =
        RunAnalysisStep({}, [](MStlAnalyser& a) { return int(a.GetDoubleSurfacesCount(false)); });
    if (counted)
        Refresh();
}

void CDlgFixWizardPageDoubleSurfacesImpl::Refresh()
{
    ShowResult([](MStlAnalyser& a) {
        return a.IsDoubleSurfacesValid() ? std::optional<int>(a.doubleSurfaceTriangles) : std::nullopt;
    },
               {36697, 36537, 36535, 36481}, GetFixRunCount() == 0);
}

void CDlgFixWizardPageDoubleSurfacesImpl::OnDestroy()
{
    StoreGroupState(kGroup, kManualGroupOverlaps);
    for (MButtonBitmap& b : m_buttons)
        if (b.m_hWnd)
            b.DestroyWindow();
    for (CButton* b : {static_cast<CButton*>(&m_colorButton), &m_parametersButton})
        if (b->m_hWnd)
            b->DestroyWindow();
    if (m_group.m_hWnd)
        m_group.DestroyWindow();
    CDlgFixWizardRepairPage::OnDestroy();
}

CDlgFixWizardPage* Corvan::Fix::CreateDoubleSurfacesPage(IFixWizard* wizard)
{
    return CreateRepairPage<CDlgFixWizardPageDoubleSurfacesImpl>(wizard);
}
