/*
 * Counts the inverted normals of a part, repairs them through the fix runner, and lets the user
 * mark triangles or shells and invert normals by hand. Update and Fix use the same step flag, one
 * to analyse and one to repair. Refresh does not count: it only shows the analyser's stored
 * result, and the marking and inverting handlers end with it. The four buttons are driven by one
 * table, whose order also sets their places in the group.
 */
#include "ui/fix/FixWizardPageNormals.h"

#include "document/CorvanDoc.h"
#include "dyndialog/layout/GridLayout.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/undo/UndoableAction.h"

using namespace Corvan::Fix;

namespace {

struct NormalsButton {
    UINT id;
    unsigned text;
    int image;
};
// The index here is also the index into m_buttons and the position in the grid, so reordering the
// rows moves the buttons. The loops in CreateControls and Layout expect exactly four entries.
constexpr NormalsButton kNormalsButtons[4] = {
    {CDlgFixWizardPageNormalsImpl::kMarkTriangles, 36558, 20},
    {CDlgFixWizardPageNormalsImpl::kInvertMarked, 36559, 21},
    {CDlgFixWizardPageNormalsImpl::kMarkShells, 36560, 22},
    {CDlgFixWizardPageNormalsImpl::kInvertPart, 36561, 23},
};

} // namespace

BEGIN_MESSAGE_MAP(CDlgFixWizardPageNormalsImpl, CDlgFixWizardRepairPage)
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgFixWizardPageNormalsImpl::kMarkTriangles, OnMarkTriangles)
ON_BN_CLICKED(CDlgFixWizardPageNormalsImpl::kInvertMarked, OnInvertMarked)
ON_BN_CLICKED(CDlgFixWizardPageNormalsImpl::kMarkShells, OnMarkShells)
ON_BN_CLICKED(CDlgFixWizardPageNormalsImpl::kInvertPart, OnInvertPart)
END_MESSAGE_MAP()

CDlgFixWizardPageNormalsImpl::~CDlgFixWizardPageNormalsImpl()
{
    // Destroying the window here, and not in a base destructor, lets WM_DESTROY still reach this
    // class's OnDestroy.
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizardPageNormalsImpl::CreateControls()
{
    if (!CDlgFixWizardRepairPage::CreateControls())
        return false;
    if (!m_group.Create(FixWizardText(36476), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(0, 0, 0, 0), this, kGroup))
        return false;
    m_group.SetFont(m_font.get());
    for (int i = 0; i < 4; ++i) {
        const NormalsButton& b = kNormalsButtons[i];
        // A failure returns at once and leaves the earlier controls in place; OnDestroy therefore
        // tests each handle before destroying it.
        if (!m_buttons[i].Create(FixWizardText(b.text), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                                 CRect(0, 0, 125, 28), this, b.id))
            return false;
        m_buttons[i].INIT_PNG(L"BUTTONS_FIX_WIZARD", 20, 20, b.image, 2);
        m_buttons[i].SetFont(m_font.get());
    }
    return true;
}

void CDlgFixWizardPageNormalsImpl::Layout(bool apply)
{
    CDlgFixWizardRepairPage::Layout(false);
    // Without a group item the buttons are not laid out, but the rest of the page is still applied
    // below.
    if (CGridItem* group = AddGroupLayout(m_group)) {
        m_layout->AddRow(group, 28, 0);
        for (int row = 0; row < 2; ++row) {
            CGridItem* line = m_layout->AddRow(group, 28, 0);
            // Fills row by row: row 1, column 0 gives index 2, so the shell marking button stands
            // below the triangle marking button.
            for (int column = 0; column < 2; ++column)
                m_layout->AddColumn(line, 125, 50)->AddControl(m_buttons[row * 2 + column].m_hWnd);
        }
        m_layout->AddRow(group, 0, 100);
    }
    if (apply)
        ApplyLayout();
}

void CDlgFixWizardPageNormalsImpl::Fix()
{
    FixStep step;
    step.flags = kStepNormals;
    step.countsRuns = true;
    step.historyType = 7;
    step.stepName = 35120;
    // The page's own undo step: the runner opens none (kind 0), and the log of the action
    // ends with the scope, also when the run leaves by an exception.
    step.run = [](CorvanCore::Part& part, MStlBaseOperatorFixerProfile& profile) {
        // The scope must exist before the action is registered with it, and both come before the
        // run, so that the changes fall inside the undo step. The lambda captures nothing and
        // works only on the part and profile it is handed.
        CorvanCore::LogUtilities::ScopedLogOperation scope(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
        CorvanCore::RegisterUndoableAction(85, scope);
        RunFixThroughDocument(0, profile, part);
    };
    RunFixStep(step);
}

void CDlgFixWizardPageNormalsImpl::Update()
{
    // Sets the profile to the normals step before the analyser counts; the display is refreshed
    // only if the count succeeded.
    const bool counted = RunAnalysisStep([](MStlBaseOperatorFixerProfile& p) { SetAutomaticSteps(p, kStepNormals); },
                                         [](MStlAnalyser& a) { return int(a.GetInvertedNormalsCount()); });
    if (counted)
        Refresh();
}

void CDlgFixWizardPageNormalsImpl::Refresh()
{
    // An invalid count is passed on as no value, not as 0. The last argument is true for a run
    // count of 0 or 1 and turns false from 2 on.
    ShowResult([](MStlAnalyser& a) { return a.IsNormalsValid() ? std::optional<int>(a.invertedNormals) : std::nullopt; },
               {36694, 36530, 36700, 36481}, GetFixRunCount() < 2);
}

void CDlgFixWizardPageNormalsImpl::OnMarkTriangles()
{
    // The two marking handlers differ only in the task number, 3 here and 4 for shells.
    StartMarkingTask(3);
    Refresh();
}

void CDlgFixWizardPageNormalsImpl::OnMarkShells()
{
    StartMarkingTask(4);
    Refresh();
}

void CDlgFixWizardPageNormalsImpl::OnInvertMarked()
{
    // With no current document the inversion is skipped, but the result row is still refreshed.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->InvertMarkedTriangles();
    Refresh();
}

void CDlgFixWizardPageNormalsImpl::OnInvertPart()
{
    // Goes through the document and names no part, unlike the fix step, whose run is handed one.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->InvertNormalsOfParts();
    Refresh();
}

void CDlgFixWizardPageNormalsImpl::OnDestroy()
{
    // Stores the group's state while the group window still exists, then destroys the controls,
    // and leaves the base class until last.
    StoreGroupState(kGroup, kManualGroupNormals);
    for (MButtonBitmap& b : m_buttons)
        if (b.m_hWnd)
            b.DestroyWindow();
    if (m_group.m_hWnd)
        m_group.DestroyWindow();
    CDlgFixWizardRepairPage::OnDestroy();
}

CDlgFixWizardPage* Corvan::Fix::CreateNormalsPage(IFixWizard* wizard)
{
    return CreateRepairPage<CDlgFixWizardPageNormalsImpl>(wizard);
}
