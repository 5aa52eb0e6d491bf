// The mould-tooling module's steps, driven by the document's tooling state: 1 parting line
// found, 2 planes edited, 3 setup open, 4 results (the resting state), 5 feature edit,
// 6 inactive, 7 loaded without a stored step, 8 draft.
#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include <cmath>
#include <vector>

#include "base/files/MTag.h"
#include "common/MInternalUnits.h"
#include "model/scene/core/IPreferences.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"
#include "common/files/MFileName.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "document/DocumentHooks.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/IMouseManager.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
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
} // namespace
void InstallMouldToolingDesign(IMouldToolingDesign* design) { g_design = design; }
IMouldToolingDesign* GetMouldToolingDesign() { return g_design; }
IMouldToolingDesign& Design()
{
    static DefaultMouldToolingDesign none;
    return g_design ? *g_design : none;
}
} // namespace ToolingPages

namespace FrameHandling {

namespace {

using ToolingPages::Design;
using ToolingPages::LengthToInternal;
using ToolingPages::IMouldToolingDesign;
using ToolingPages::ToolingPage;

IFrameServices& S() { return Services(); }
constexpr int32_t kToolingModuleNumber = 2;

// The module comes back with its tool boxes as they stood when it was last left, and it
// may have been left in the draft step (by the program's close, say): the draft page
// belongs to that step alone, which shows it itself. Left standing, its box takes a column
// of the view's width in every other step.
void EnterToolingModule()
{
    MainFrameHooks::FrameHost().SwitchModule(0, kToolingModuleNumber);
    Design().ShowPage(ToolingPage::Draft, false);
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

// From a found parting line or edited planes to the results. Edited planes whose results
// were cleared when their editing began get them anew, or the step would end on no
// cavities at all.
void ComputeResults(MToolingGlobal& tooling)
{
    IMouldToolingDesign& design = Design();
    design.FinishPlaneEditing();
    if (tooling.GetMode() == 1 || !design.FieldHasResults())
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
    // The steps recorded on the planes no longer apply to the results; the results' own
    // step, recorded meanwhile, stays for Edit > Undo.
    const bool computes = tooling->GetMode() == 1 || tooling->GetMode() == 2;
    if (computes)
        ClearUndoHistory();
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
    if (!computes)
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


// Marks the quotation busy (its pages wait) for the scope; nothing without one.
class BusyQuotation {
public:
    explicit BusyQuotation(MPricoraData* quotation) : m_quotation(quotation)
    {
        if (m_quotation)
            m_quotation->loading = true;
    }
    ~BusyQuotation()
    {
        if (m_quotation)
            m_quotation->loading = false;
    }
    BusyQuotation(const BusyQuotation&) = delete;
    BusyQuotation& operator=(const BusyQuotation&) = delete;

private:
    MPricoraData* m_quotation;
};

MPricoraData* QuotationOf(CMainFrame& frame)
{
    auto* document = dynamic_cast<ICorvanDoc*>(frame.GetActiveDocument());
    return document ? document->GetQuotationData() : nullptr;
}

void MarkQuotationModified(CMainFrame& frame)
{
    if (MPricoraData* quotation = QuotationOf(frame))
        quotation->modified = true;
}

// The setup's values become the work's choices; the field is built and its parting line
// searched, and the work starts at the found line (in the tooling module unless a
// quotation runs it). False when no search side was chosen.
bool RunSetup(MToolingGlobal& tooling, CorvanCore::Part* part, const ToolingPages::MouldSetup& v, bool switchModule)
{
    IMouldToolingDesign& design = Design();
    tooling.SetMainPart(part);
    tooling.setup = {v.searchA, v.searchB, v.searchC, false, v.lengthOn ? LengthToInternal(v.length) : 0, v.last};
    tooling.displayFlags = {true, v.searchA, v.searchB, v.searchC, v.further};
    if (!v.searchA && !v.searchB) {
        S().MessageBox(35449, MB_ICONINFORMATION);
        return false;
    }
    S().Run(Action::ProgressBegin, 35450);
    ToolingPages::IToolingField* field = design.BuildField(LengthToInternal(v.resolution), v.angle);
    // The preference answers in the user's unit, millimetres or inches.
    if (field) {
        const double gap = CorvanCore::GetPreference<double>(L"Module_Settings/Tooling", L"minimum_gap", 0.0);
        ToolingPages::SetMinimumGap(*field, int32_t(std::lround(gap * StdBase::MInternalUnits::GetUserUnits())));
    }
    try {
        design.SearchPartingLine(v);
    } catch (...) {
        // The frame's command dispatch tells the user why (not enough memory, say); the
        // progress begun here ends first.
        S().Run(Action::ProgressEnd);
        throw;
    }
    S().Run(Action::ProgressEnd);
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    // The field reports the undercut area: it is measured against the part's surface.
    const double partArea = mesh ? mesh->GetProperties().GetMeshSurfaceArea(UnitInternal) : 0;
    const double reported = design.ReportedVolume();
    if (reported > 0.001 * partArea && !v.searchC)
        S().MessageBoxWithValue(35451, reported * 100.0 / partArea, MB_ICONINFORMATION);
    tooling.SetMode(1);
    if (switchModule)
        EnterToolingModule();
    design.ShowPartingLine();
    design.BuildPlanes(LengthToInternal(v.resolution), v.angle);
    ClearUndoHistory();
    S().Run(Action::ResetViewInteraction);
    S().Run(Action::UpdateAllViews);
    if (v.last)
        design.UpdateCurrentPlane();
    design.ShowPage(ToolingPage::PartingPlanes, true);
    return true;
}

// Yes goes on despite the part's mesh errors.
bool AcceptMeshErrors(int64_t errors)
{
    return errors <= 0 || S().MessageBox(35448, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void OnEnterModule(CMainFrame& frame)
{
    MToolingGlobal* tooling = ToolingOf(frame);
    if (SelectedParts() != 1) {
        S().MessageBox(36702, MB_ICONINFORMATION);
        return;
    }
    CorvanCore::Part* part = FirstSelectedPart();
    if (!tooling || !part || !S().CheckContract(Contract::StandardMode))
        return;
    CWaitCursorScope wait(frame);
    if (!AcceptMeshErrors(S().GetFact(Fact::SelectedPartMeshErrors)))
        return;
    ToolingPages::MouldSetup values;
    if (Design().RunSetupDialog(*part, values))
        RunSetup(*tooling, part, values, true);
}

// The setup dialog again on the work's own part; the quotation, when it runs the work, is
// busy while the results follow the new choices.
void SetupCurrentPart(CMainFrame& frame, MPricoraData* busy)
{
    MToolingGlobal* tooling = ToolingOf(frame);
    if (!tooling || tooling->GetMode() == 3)
        return;
    IMouldToolingDesign& design = Design();
    if (design.FieldHasResults() && !QuotationActive() && S().MessageBox(3350, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    tooling->SetMode(3);
    ToolingPages::MouldSetup v;
    if (design.EditCurrentSetup(v)) {
        if (v.newField)
            design.RebuildField(LengthToInternal(v.resolution), v.angle);
        design.HandOverData(v.data);
        tooling->setup.further = v.further;
        tooling->displayFlags[4] = v.further;
        tooling->setup.length = v.lengthOn ? LengthToInternal(v.length) : 0;
        tooling->setup.last = v.last;
        BusyQuotation scope(busy);
        design.RefreshResults(true);
    }
    tooling->SetMode(4);
}

void OnSetupCurrentPart(CMainFrame& frame) { SetupCurrentPart(frame, nullptr); }

// Inside a quotation: a setup per selected part while none is open, each with its own
// questions; else the setup of the current part.
void OnQuotationSetup(CMainFrame& frame)
{
    MToolingGlobal* tooling = ToolingOf(frame);
    if (!tooling)
        return;
    if (tooling->GetMode() != MToolingGlobal::NO_WORK) {
        SetupCurrentPart(frame, QuotationOf(frame));
    } else {
        const std::vector<CorvanCore::Part*> parts = SelectedPartList();
        for (CorvanCore::Part* part : parts) {
            if (!AcceptMeshErrors(S().GetMeshErrors(*part)))
                break;
            ToolingPages::MouldSetup values;
            values.withOtherParts = parts.size() > 1;
            if (!Design().RunSetupDialog(*part, values))
                continue;
            if (!RunSetup(*tooling, part, values, false))
                break;
        }
    }
    MarkQuotationModified(frame);
}

void OnQuotationPartingPlanes(CMainFrame& frame)
{
    MToolingGlobal* tooling = ToolingOf(frame);
    if (!tooling || tooling->GetMode() == 2)
        return;
    IMouldToolingDesign& design = Design();
    if (tooling->GetMode() == 4)
        design.ResetDraftValue();
    tooling->SetMode(2);
    design.RefreshResults(true);
    design.ShowReferencePart();
    {
        BusyQuotation busy(QuotationOf(frame));
        design.RefreshResults(true);
    }
    design.ShowPartingLine();
    design.ShowPage(ToolingPage::PartingPlanes, true);
    MarkQuotationModified(frame);
}

void OnQuotationPreview(CMainFrame& frame)
{
    MToolingGlobal* tooling = ToolingOf(frame);
    if (!tooling || tooling->GetMode() == 4)
        return;
    IMouldToolingDesign& design = Design();
    if (tooling->GetMode() == 1 || tooling->GetMode() == 2) {
        BusyQuotation busy(QuotationOf(frame));
        ComputeResults(*tooling);
    }
    tooling->SetMode(4);
    design.ResetDraftValue();
    design.RefreshResults(true);
    design.HideResultParts(3);
    MarkQuotationModified(frame);
}

void PreviewSettings(CMainFrame& frame, MPricoraData* busy)
{
    MToolingGlobal* tooling = ToolingOf(frame);
    if (!tooling)
        return;
    IMouldToolingDesign& design = Design();
    bool accepted = false;
    {
        BusyQuotation scope(busy);
        accepted = design.RunPreviewSettings();
    }
    if (accepted && tooling->GetMode() == 8 && design.DraftAwaitsResults())
        design.RefreshResults(true);
}

void OnPreviewSettings(CMainFrame& frame) { PreviewSettings(frame, nullptr); }

void OnQuotationPreviewSettings(CMainFrame& frame)
{
    PreviewSettings(frame, QuotationOf(frame));
    Design().HideResultParts(4);
}

void OnOffsets(CMainFrame& frame)
{
    MToolingGlobal* tooling = ToolingOf(frame);
    if (!tooling)
        return;
    const double units = StdBase::MInternalUnits::Get();
    double millimetres[2] = {tooling->offsets[0] / units, tooling->offsets[1] / units};
    if (!Design().EditOffsets(millimetres))
        return;
    tooling->offsets = {LengthToInternal(millimetres[0]), LengthToInternal(millimetres[1]), 0};
    Design().RefreshResults(true);
}

constexpr int32_t kPreprocessorAction = 52;

void OnPreprocessor(CMainFrame& frame)
{
    CorvanCore::Part* part = FirstSelectedPart();
    if (!part || !S().CheckContract(Contract::StandardMode))
        return;
    if (!AcceptMeshErrors(S().GetMeshErrors(*part)))
        return;
    IMouldToolingDesign& design = Design();
    ToolingPages::PreprocessorChoices choices;
    if (!design.RunPreprocessorDialog(choices))
        return;
    {
        CorvanCore::UndoableActionScope action(kPreprocessorAction);
        DocumentHooks::ScopedStatusMessage status(35459);
        design.RunPreprocessor(*part, choices, LengthToInternal(choices.length), std::sin(choices.angle * M_PI / 180.0));
    }
    auto* document = dynamic_cast<CCorvanDoc*>(frame.GetActiveDocument());
    PostDocumentNotification(13, document, part);
    S().Run(Action::UpdateAllViews);
    if (document)
        document->SetModifiedFlag(TRUE);
}

void OnLeaveModule(CMainFrame& frame)
{
    // A tooling handed over by another instance ends with the program.
    MToolingGlobal* tooling = ToolingOf(frame);
    if (tooling && tooling->handOver) {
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
    if (tooling)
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
    b.Command(33234, &OnSetupCurrentPart);
    b.Command(33199, &OnOffsets);
    b.Command(33403, &OnPreviewSettings);
    b.Command(33519, &OnPreprocessor);
    b.Command(33693, &OnQuotationSetup);
    b.Command(33688, &OnQuotationPartingPlanes);
    b.Command(33699, &OnQuotationPreview);
    b.Command(33696, &OnQuotationPreviewSettings);
}

} // namespace FrameHandling

// ---- tooling files ------------------------------------------------------------------------------

namespace FrameHandling {

namespace {

// The document's reader restores a step through these, each ending in its own state.
class ToolingSteps : public IToolingFrame {
public:
    explicit ToolingSteps(CMainFrame& frame) : m_frame(frame) {}
    void RefreshToolingToolSheet() override { Design().ShowPartingLine(); }
    // The quoted part moved or was measured again: the open analysis and pricing windows
    // show what the quotation holds now.
    void RefreshQuotationPages() override
    {
        FrameHandling::Services().Run(FrameHandling::Action::RefreshAnalysisPage);
        m_frame.RefreshPricingPage();
    }
    void ForgetQuotationToolSheets() override { m_frame.ForgetQuotationToolSheets(); }
    void StoreAnalyses() override
    {
        if (FrameHandling::GetServiceSlots().storeAnalyses)
            FrameHandling::GetServiceSlots().storeAnalyses();
    }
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
    void SwitchToToolingModule() override { EnterToolingModule(); }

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
        quotation->Link(nullptr);
        FrameHandling::Services().Run(FrameHandling::Action::ClearDatabase);
    }
    document->ReadToolingWorkPart(file);
    // The work goes on with the 2D edit window the frame has.
    ToolingPages::Design().KeepEditWindowLink();
    document->ReadToolingMode(file);
    file.CLOSE();
    if (quotation) {
        FrameHandling::Services().Run(FrameHandling::Action::MakeAnalysisWindow, 0);
        quotation->workflowStep = 8;
        quotation->loading = false;
        if (MToolingGlobal* tooling = document->GetToolingGlobal())
            quotation->Link(tooling->GetMainPart());
    }
    return true;
}
