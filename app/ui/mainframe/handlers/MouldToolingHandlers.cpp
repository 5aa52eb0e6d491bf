// The mould-tooling module's steps, driven by the document's tooling state: 1 parting line
// found, 2 planes edited, 3 setup open, 4 results (the resting state), 5 feature edit,
// 6 inactive, 7 loaded without a stored step, 8 draft.
#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include <cmath>

#include "base/files/MTag.h"
#include "common/MInternalUnits.h"
#include "model/scene/core/IPreferences.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"
#include "common/files/MFileName.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "platform/mfc/CDocView.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/mainframe/tooling/MouldToolingDesign.h"

namespace ToolingPages {
namespace {
IMouldToolingDesign* g_design = nullptr;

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
    void ResetPartingPlanesPage() override {}
    void ClearFeatures() override {}
    bool RunSetupDialog(MouldSetup&) override { return false; }
    IToolingField* BuildField(int32_t, double) override { return nullptr; }
    void SearchPartingLine(const MouldSetup&) override {}
    double ReportedVolume() const override { return 0; }
    double PartVolume() const override { return 0; }
    void BuildPlanes(int32_t, double) override {}
    void UpdateCurrentPlane() override {}
    void ShowParts(const std::array<bool, 5>&) override {}
};

} // namespace
void InstallMouldToolingDesign(IMouldToolingDesign* design) { g_design = design; }
IMouldToolingDesign* GetMouldToolingDesign() { return g_design; }
IMouldToolingDesign& Design()
{
    static NoDesign none;
    return g_design ? *g_design : none;
}
} // namespace ToolingPages

namespace FrameHandling {

namespace {

using ToolingPages::Design;
using ToolingPages::IMouldToolingDesign;
using ToolingPages::ToolingPage;

IFrameServices& S() { return Services(); }
constexpr int32_t kToolingModuleNumber = 2;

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

int32_t ToInternal(double millimetres) { return int32_t(std::lround(millimetres * StdBase::MInternalUnits::Get())); }

// The setup's values become the work's choices; the field is built and its parting line
// searched, and the module starts at the found line.
void RunSetup(MToolingGlobal& tooling, CorvanCore::Part* part, const ToolingPages::MouldSetup& v)
{
    IMouldToolingDesign& design = Design();
    tooling.SetMainPart(part);
    tooling.setup = {v.searchA, v.searchB, v.searchC, false, v.lengthOn ? ToInternal(v.length) : 0, v.last};
    tooling.displayFlags = {true, v.searchA, v.searchB, v.searchC, v.further};
    if (!v.searchA && !v.searchB) {
        S().MessageBox(35449, MB_ICONINFORMATION);
        return;
    }
    ToolingPages::IToolingField* field = design.BuildField(ToInternal(v.resolution), v.angle);
    if (field)
        ToolingPages::SetMinimumGap(*field, ToInternal(CorvanCore::GetPreference<double>(L"Tooling", L"MinimumGap", 0.0)));
    design.SearchPartingLine(v);
    const double partVolume = design.PartVolume();
    if (design.ReportedVolume() > 0.001 * partVolume && !v.searchC)
        S().MessageBox(35451, MB_ICONINFORMATION);
    tooling.SetMode(1);
    MainFrameHooks::FrameHost().SwitchModule(0, kToolingModuleNumber);
    design.ShowPartingLine();
    design.BuildPlanes(ToInternal(v.resolution), v.angle);
    ClearUndoHistory();
    S().Run(Action::ResetViewInteraction);
    S().Run(Action::UpdateAllViews);
    if (v.last)
        design.UpdateCurrentPlane();
    design.ShowPage(ToolingPage::PartingPlanes, true);
}

void OnEnterModule(CMainFrame& frame)
{
    MToolingGlobal* tooling = ToolingOf(frame);
    if (SelectedParts() != 1) {
        S().MessageBox(36702, MB_ICONINFORMATION);
        return;
    }
    if (!tooling || !S().CheckContract(Contract::StandardMode))
        return;
    if (S().GetFact(Fact::SelectedPartMeshErrors) > 0 && S().MessageBox(35448, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ToolingPages::MouldSetup values;
    if (Design().RunSetupDialog(values))
        RunSetup(*tooling, FirstSelectedPart(), values);
}

void OnLeaveModule(CMainFrame& frame)
{
    // A tooling handed over by another instance ends with the program.
    if (S().GetFact(Fact::ToolingHandOver)) {
        if (frame.m_hWnd)
            frame.PostMessage(WM_CLOSE);
        return;
    }
    if (S().MessageBox(3349, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CWaitCursorScope wait(frame);
    IMouldToolingDesign& design = Design();
    design.ShowPage(ToolingPage::Draft, false);
    design.ResetPartingPlanesPage();
    design.ClearFeatures();
    ClearUndoHistory();
    if (CorvanCore::IMouseManager* mice = CorvanCore::IMouseManager::GetInstance())
        mice->PopMode(false);
    if (MToolingGlobal* tooling = ToolingOf(frame))
        tooling->SetMode(MToolingGlobal::NO_WORK);
    MainFrameHooks::FrameHost().SwitchModule(2, 0);
}

} // namespace

void BindMouldToolingHandlers(Binder& b)
{
    b.Command(33146, &OnEnterModule);
    b.Command(33154, &OnLeaveModule);
    b.Command(33153, &OnEndStep);
    b.Command(33236, &OnPartingPlanes);
    b.Command(33182, &OnFeatureEdit);
    b.Command(33255, &OnDraft);
}

} // namespace FrameHandling

// ---- tooling files ------------------------------------------------------------------------------

namespace FrameHandling {

namespace {

constexpr int32_t kToolingModule = 2;

// The document's reader restores a step through these, each ending in its own state.
class ToolingSteps : public IToolingFrame {
public:
    explicit ToolingSteps(CMainFrame& frame) : m_frame(frame) {}
    void RefreshToolingToolSheet() override { Design().ShowPartingLine(); }
    void PartingPlaneStep() override { OnPartingPlanes(m_frame); }
    void SetupStep() override { OnEndStep(m_frame); }
    void FeatureEditingStep() override
    {
        Design().ShowPage(ToolingPage::PartingPlanes, false);
        OnFeatureEdit(m_frame);
    }
    void DraftStep() override
    {
        Design().ShowPage(ToolingPage::PartingPlanes, false);
        OnDraft(m_frame);
    }
    void SwitchToToolingModule() override
    {
        MainFrameHooks::FrameHost().SwitchModule(0, kToolingModule);
    }

private:
    CMainFrame& m_frame;
};

std::wstring Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return static_cast<LPCWSTR>(text);
}

void OnLoadToolingFile(CMainFrame& frame)
{
    auto* document = dynamic_cast<CCorvanDoc*>(frame.GetActiveDocument());
    if (!document)
        return;
    if (MPricoraData* quotation = document->GetQuotationData();
        quotation && quotation->modified && !document->SaveToolingFileIfModified())
        return;
    const std::wstring filter = Text(35720), title = Text(35453);
    CFileDialogCorvan dialog(TRUE, L"mtl", nullptr, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                             filter.c_str());
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() == IDOK)
        frame.LoadToolingFile(static_cast<LPCWSTR>(dialog.GetPathName()));
}

// The file carries the work itself, not only an empty frame of tags: its part, the parts'
// flags and the step it stands at.
void OnSaveToolingFile(CMainFrame& frame)
{
    auto* document = dynamic_cast<CCorvanDoc*>(frame.GetActiveDocument());
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    if (!tooling)
        return;
    const std::wstring filter = Text(35720), title = Text(35454);
    std::wstring initial;
    if (CorvanCore::Part* part = tooling->GetMainPart())
        initial = part->GetName();
    CFileDialogCorvan dialog(FALSE, L"mtl", initial.c_str(), OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                             filter.c_str());
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    const std::wstring path = static_cast<LPCWSTR>(dialog.GetPathName());
    MFileTagged file;
    if (!file.OPEN_WRITE(MFileName(path.c_str()))) {
        S().MessageBox(35455, MB_ICONERROR);
        return;
    }
    const bool written = document->WriteToolingWork(file);
    file.CLOSE();
    if (file.GET_RESULT() == 29)
        S().MessageBox(563, MB_ICONERROR);
    else if (!written || file.GET_RESULT() != 0)
        S().MessageBox(35455, MB_ICONERROR);
}

} // namespace

std::unique_ptr<IToolingFrame> MakeToolingSteps(CMainFrame& frame) { return std::make_unique<ToolingSteps>(frame); }

void BindToolingFileHandlers(Binder& b)
{
    b.Command(33248, &OnLoadToolingFile);
    b.Command(33793, &OnLoadToolingFile);
    b.Command(33249, &OnSaveToolingFile);
}

} // namespace FrameHandling

// The file opens and its step is read before anything of a running quotation is dropped.
bool CMainFrame::LoadToolingFile(const std::wstring& path)
{
    auto* document = dynamic_cast<CCorvanDoc*>(GetActiveDocument());
    if (!document)
        return false;
    MFileTagged file;
    if (!file.OPEN_READ(MFileName(path.c_str())))
        return false;
    MPricoraData* quotation = document->GetQuotationData();
    if (quotation) {
        quotation->loading = true;
        quotation->currentPart = nullptr;
        FrameHandling::Services().Run(FrameHandling::Action::ClearDatabase);
    }
    document->ReadToolingWorkPart(file);
    document->ReadToolingMode(file);
    file.CLOSE();
    if (quotation) {
        FrameHandling::Services().Run(FrameHandling::Action::MakeAnalysisWindow, 0);
        quotation->workflowStep = 8;
        quotation->loading = false;
        if (MToolingGlobal* tooling = document->GetToolingGlobal())
            quotation->currentPart = tooling->GetMainPart();
    }
    return true;
}
