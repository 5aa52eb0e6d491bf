// The mould-tooling module's steps, driven by the document's tooling state: 1 parting line
// found, 2 planes edited, 3 setup open, 4 results (the resting state), 5 feature edit,
// 6 inactive, 7 loaded without a stored step, 8 draft.
#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "model/operations/manager/OperationManager.h"
#include "platform/mfc/CDocView.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/mainframe/tooling/MouldToolingDesign.h"

namespace ToolingPages {
namespace {
IMouldToolingDesign* g_design = nullptr;
}
void InstallMouldToolingDesign(IMouldToolingDesign* design) { g_design = design; }
IMouldToolingDesign* GetMouldToolingDesign() { return g_design; }
} // namespace ToolingPages

namespace FrameHandling {

namespace {

using ToolingPages::IMouldToolingDesign;
using ToolingPages::ToolingPage;

IFrameServices& S() { return Services(); }

// Steps without a design still keep the state right; the calls below go nowhere.
class NoDesign : public IMouldToolingDesign {
public:
    bool FieldHasResults() const override { return false; }
    void ClearFieldResults() override {}
    void FinishPlaneEditing() override {}
    void ComputeOutputs() override {}
    void RefreshResults(bool) override {}
    void ResetDraftValue() override {}
    void MarkPartingEdit() override {}
    void ShowReferencePart() override {}
    void ShowPartingLine() override {}
    void CancelProjectionDialog() override {}
    void KeepEditWindowLink() override {}
    void BuildProjectionViews() override {}
    void ShowEditWindow(bool) override {}
    bool PrepareDraft() override { return false; }
    bool EndDraft() override { return false; }
    void ShowPage(ToolingPage, bool) override {}
};

IMouldToolingDesign& Design()
{
    static NoDesign none;
    IMouldToolingDesign* design = ToolingPages::GetMouldToolingDesign();
    return design ? *design : none;
}

MToolingGlobal* ToolingOf(CMainFrame& frame)
{
    auto* document = dynamic_cast<ICorvanDoc*>(frame.GetActiveDocument());
    return document ? document->GetToolingGlobal() : nullptr;
}

bool QuotationActive() { return S().GetFact(Fact::QuotationProject) != 0; }

void ClearUndoHistory()
{
    if (OperationManager* manager = GetGlobalOperationManager())
        manager->ClearUndoHistory();
}

// From a found parting line or edited planes to the results.
void ComputeResults(MToolingGlobal& tooling)
{
    IMouldToolingDesign& design = Design();
    design.FinishPlaneEditing();
    if (tooling.GetMode() == 1)
        design.ComputeOutputs();
    design.RefreshResults(true);
    tooling.SetMode(4);
}

void OnEndStep(CMainFrame& frame)
{
    MToolingGlobal* tooling = ToolingOf(frame);
    if (!tooling)
        return;
    IMouldToolingDesign& design = Design();
    switch (tooling->GetMode()) {
    case 1:
        ComputeResults(*tooling);
        design.CancelProjectionDialog();
        design.KeepEditWindowLink();
        design.ShowPage(ToolingPage::PartingPlanes, false);
        break;
    case 2:
        ComputeResults(*tooling);
        design.CancelProjectionDialog();
        design.ShowPage(ToolingPage::PartingPlanes, false);
        break;
    case 4:
        return;
    case 5:
        design.ShowEditWindow(false);
        design.ShowPage(ToolingPage::Features, false);
        break;
    case 7:
        design.ShowPage(ToolingPage::PartingPlanes, false);
        break;
    case 8:
        design.ShowPage(ToolingPage::Draft, false);
        design.EndDraft();
        break;
    default:
        break;
    }
    tooling->SetMode(4);
    ClearUndoHistory();
    design.ResetDraftValue();
    design.RefreshResults(true);
}

void OnPartingPlanes(CMainFrame& frame)
{
    MToolingGlobal* tooling = ToolingOf(frame);
    if (!tooling || tooling->GetMode() == 2)
        return;
    IMouldToolingDesign& design = Design();
    if (design.FieldHasResults()) {
        if (!QuotationActive() && S().MessageBox(3345, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        design.ClearFieldResults();
    }
    if (QuotationActive())
        return;
    if (tooling->GetMode() == 4)
        design.ResetDraftValue();
    tooling->SetMode(2);
    design.MarkPartingEdit();
    design.ShowReferencePart();
    design.RefreshResults(true);
    design.ShowPartingLine();
    design.ShowPage(ToolingPage::PartingPlanes, true);
}

void OnFeatureEdit(CMainFrame& frame)
{
    MToolingGlobal* tooling = ToolingOf(frame);
    if (!tooling || tooling->GetMode() == 5)
        return;
    IMouldToolingDesign& design = Design();
    if (tooling->GetMode() == 4)
        design.ResetDraftValue();
    design.RefreshResults(true);
    design.BuildProjectionViews();
    tooling->SetMode(5);
    design.ShowEditWindow(true);
    design.ShowPage(ToolingPage::Features, true);
}

void OnDraft(CMainFrame& frame)
{
    MToolingGlobal* tooling = ToolingOf(frame);
    if (!tooling || tooling->GetMode() != 4)
        return;
    IMouldToolingDesign& design = Design();
    if (!design.PrepareDraft())
        return;
    tooling->SetMode(8);
    design.ShowPage(ToolingPage::Draft, true);
    design.RefreshResults(true);
}

} // namespace

void BindMouldToolingHandlers(Binder& b)
{
    b.Command(33153, &OnEndStep);
    b.Command(33236, &OnPartingPlanes);
    b.Command(33182, &OnFeatureEdit);
    b.Command(33255, &OnDraft);
}

} // namespace FrameHandling
