// The tooling project and the tooling quotation; most rules go by the project's stage.
#include <initializer_list>

#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "platform/mfc/CDocView.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameBinding.h"

namespace FrameHandling {

namespace {

const wchar_t* const kNotAtStage = L"not at this tooling stage";

IFrameServices& S() { return Services(); }
// The active document's tooling state; the services' answer without a document.
int64_t Stage(CMainFrame& frame)
{
    if (auto* document = dynamic_cast<ICorvanDoc*>(frame.GetActiveDocument()))
        if (MToolingGlobal* tooling = document->GetToolingGlobal())
            return tooling->GetMode();
    return S().GetFact(Fact::ToolingStage);
}
bool StageIn(CMainFrame& frame, std::initializer_list<int> stages)
{
    for (int stage : stages)
        if (Stage(frame) == stage)
            return true;
    return false;
}

// A rule: enabled at some stages, ticked at one (0: never).
template <int Ticked, int... Enabled>
void OnUpdateStage(CMainFrame& frame, CCmdUI& ui)
{
    EnableAndTick(ui, StageIn(frame, {Enabled...}), Ticked != 0 && Stage(frame) == Ticked, kNotAtStage);
}
void AlwaysDisabled(CMainFrame&, CCmdUI& ui) { GreyCommand(ui, L"never offered"); }

void OnUpdateProjectOrParts(CMainFrame&, CCmdUI& ui)
{
    Enable(ui, S().GetFact(Fact::ToolingProject) || PartsPresent() > 0, CommandReason::kNoPart);
}

void OnProcessToolingList(CMainFrame&)
{
    if (S().MessageBox(548, MB_YESNO | MB_ICONQUESTION) == IDYES)
        S().Run(Action::ToolingProcessList);
}

// Without tooling work (6) or with the set-up open (3) there is no step to end: ending
// one would move the work to its results with nothing behind them.
void OnUpdateEndStep(CMainFrame& frame, CCmdUI& ui)
{
    EnableAndTick(ui, StageIn(frame, {1, 2, 4, 5, 7, 8}), Stage(frame) == 4, kNotAtStage);
}

void OnTwoDEditor(CMainFrame&) { ToggleWindow(Window::TwoDToolingEditor); }
void OnUpdateTwoDEditor(CMainFrame& frame, CCmdUI& ui)
{
    EnableAndTick(ui, Stage(frame) == 5, S().IsWindowVisible(Window::TwoDToolingEditor), kNotAtStage);
}

void OnUpdateDocument(CMainFrame&, CCmdUI& ui) { Enable(ui, S().GetFact(Fact::DocumentExists) != 0, L"no document"); }
void OnUpdateExportTooling(CMainFrame& frame, CCmdUI& ui)
{
    const int64_t state = S().GetFact(Fact::FrameToolingState);
    Enable(ui, StageIn(frame, {1, 2, 4}) || state == 5 || state == 8, kNotAtStage);
}
void OnUpdate33255(CMainFrame& frame, CCmdUI& ui) { EnableAndTick(ui, StageIn(frame, {4, 8}), Stage(frame) == 8, kNotAtStage); }

template <int PageCommand>
void OnToolingPageCommand(CMainFrame& frame)
{
    if (!S().IsWindowVisible(Window::ToolingPage))
        return;
    S().Run(Action::ToolingPageCommand, PageCommand);
    if (frame.m_hWnd)
        frame.SetFocus();
}

void On33693(CMainFrame& frame, CCmdUI& ui) { EnableAndTick(ui, {{StageIn(frame, {3, 4, 6}), kNotAtStage}, PartSelected()}, Stage(frame) == 3); }

// ---- the quotation windows ---------------------------------------------------------------------

template <Window W>
void OnQuotationWindow(CMainFrame&)
{
    ToggleWindow(W);
}
// The second command of a window goes the first one's way.
template <UINT First>
void OnForward(CMainFrame& frame)
{
    if (frame.m_hWnd)
        frame.SendMessage(WM_COMMAND, First, 0);
}
// The second commands are always enabled, ticked while their window shows.
template <Window W>
void OnUpdateQuotationForward(CMainFrame&, CCmdUI& ui)
{
    EnableAndTick(ui, {}, S().IsWindowVisible(W));
}
// The snapshots and pricing windows are made over the document's quotation: without one
// they would not show, so the command waits for one, or hides the window still shown.
template <Window W>
void OnUpdateQuotationWindow(CMainFrame& frame, CCmdUI& ui)
{
    auto* document = dynamic_cast<ICorvanDoc*>(frame.GetActiveDocument());
    const bool visible = S().IsWindowVisible(W);
    EnableAndTick(ui, visible || (document && document->GetQuotationData()), visible, CommandReason::kNoQuotation);
}

template <Action A, int Argument = 0>
void OnRun(CMainFrame&)
{
    S().Run(A, Argument);
}
// What a person misses when the fact fails (the fact's own name is the log's).
constexpr const wchar_t* MissingFor(Fact fact)
{
    switch (fact) {
    case Fact::ActiveMachine:
        return CommandReason::kNoMachine;
    case Fact::QuotationLinked:
        return L"the quotation is linked to no Excel document";
    case Fact::QuotationAnalysis:
        return L"the quotation has no analysis yet";
    default:
        return L"the program is not ready for it";
    }
}
template <Fact F>
void OnUpdateFact(CMainFrame&, CCmdUI& ui)
{
    Enable(ui, S().GetFact(F) != 0, MissingFor(F));
}

// The technologies and materials edited are the quotation's: without one there is nothing.
void OnUpdateQuotationProject(CMainFrame&, CCmdUI& ui)
{
    Enable(ui, S().GetFact(Fact::QuotationProject) != 0, L"no quotation");
}

// The link is the workbook's, not the quotation's changed state: leaving the quotation
// clears that, and must not unlink it.
void OnUnlinkQuotation(CMainFrame& frame)
{
    if (S().MessageBox(33989, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    S().Run(Action::QuotationUnlink);
    frame.RefreshPricingPage();
}

// The template step may ask before it overwrites; what it wrote shows on the pricing page.
void OnExcelTemplate(CMainFrame& frame)
{
    if (S().RunExcelTemplate())
        frame.RefreshPricingPage();
}

// Until something fills the template step, the command would do nothing when clicked; the
// step links the document's quotation, so without one it is greyed too.
void OnUpdateExcelTemplate(CMainFrame& frame, CCmdUI& ui)
{
    auto* document = dynamic_cast<ICorvanDoc*>(frame.GetActiveDocument());
    if (!GetServiceSlots().runExcelTemplate)
        GreyCommand(ui, CommandReason::Pending(L"the quotation's Excel template step"));
    else
        Enable(ui, document && document->GetQuotationData(), L"no quotation");
}

// The analysis window works on the quoted part: without one it would open on nothing.
void OnUpdateAnalysisWindow(CMainFrame& frame, CCmdUI& ui)
{
    auto* document = dynamic_cast<ICorvanDoc*>(frame.GetActiveDocument());
    const MPricoraData* quotation = document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
    EnableAndTick(ui, quotation && quotation->currentPart, S().IsWindowVisible(Window::Quotation), L"no quoted part");
}

// The dialog shows the analysis window's analyses: the window is made (hidden) first.
void OnAllAnalyses(CMainFrame& frame)
{
    frame.CreateAnalysisWindow(false);
    S().Run(Action::QuotationAllAnalyses);
}

} // namespace

void BindToolingHandlers(Binder& b)
{
    b.Update(33146, &OnUpdateProjectOrParts);
    b.Both(33156, &NoAction, &NoChange);
    b.Command(33165, &OnProcessToolingList);
    b.Update(33153, &OnUpdateEndStep);
    b.Update(33236, &OnUpdateStage<2, 2, 4>);
    b.Update(33234, &OnUpdateStage<3, 3, 4>);
    b.Update(33182, &OnUpdateStage<5, 4, 5>);
    b.Both(33242, &OnTwoDEditor, &OnUpdateTwoDEditor);
    b.Update(33199, &AlwaysDisabled);
    b.Update(33248, &OnUpdateDocument);
    b.Update(33793, &OnUpdateDocument);
    b.Update(33249, &OnUpdateExportTooling);
    b.Update(33255, &OnUpdate33255);
    b.Command(33291, &OnToolingPageCommand<3184>);
    b.Command(33292, &OnToolingPageCommand<1385>);
    b.Command(33293, &OnToolingPageCommand<1386>);
    b.Command(33294, &OnToolingPageCommand<3185>);
    b.Update(33403, &OnUpdateStage<0, 4, 8>);
    b.Update(33389, &OnUpdateStage<0, 1, 2>);
    b.Update(33699, &OnUpdateStage<4, 1, 2>);
    b.Update(33688, &OnUpdateStage<2, 4>);
    b.Update(33693, &On33693);
    b.Update(33696, &OnUpdateStage<0, 4, 8>);
    b.Update(33680, &OnUpdateFact<Fact::ActiveMachine>);
    b.Update(33700, &AlwaysDisabled);
    b.Update(33519, &EnabledWhenPresent);

    b.Both(33704, &OnQuotationWindow<Window::Quotation>, &OnUpdateAnalysisWindow).Needs(Window::Quotation);
    b.Both(33745, &OnForward<33704>, &OnUpdateQuotationForward<Window::Quotation>);
    b.Both(33706, &OnQuotationWindow<Window::QuotationSnapshots>, &OnUpdateQuotationWindow<Window::QuotationSnapshots>).Needs(Window::QuotationSnapshots);
    b.Both(33748, &OnForward<33706>, &OnUpdateQuotationWindow<Window::QuotationSnapshots>);
    b.Both(33705, &OnQuotationWindow<Window::QuotationPricing>, &OnUpdateQuotationWindow<Window::QuotationPricing>).Needs(Window::QuotationPricing);
    b.Both(33747, &OnForward<33705>, &OnUpdateQuotationWindow<Window::QuotationPricing>);
    b.Command(33701, &NoAction);
    b.Both(33719, &NoAction, &NoChange);
    b.Both(38078, &OnRun<Action::QuotationTechnology>, &OnUpdateQuotationProject).Needs(Action::QuotationTechnology);
    b.Both(38079, &OnRun<Action::InjectionMaterials>, &OnUpdateQuotationProject).Needs(Action::InjectionMaterials);
    b.Both(38072, &OnExcelTemplate, &OnUpdateExcelTemplate);
    b.Command(38081, &OnRun<Action::QuotationList>).Needs(Action::QuotationList);
    b.Both(38073, &OnUnlinkQuotation, &OnUpdateFact<Fact::QuotationLinked>);
    b.Both(38074, &OnRun<Action::QuotationUpdate>, &OnUpdateFact<Fact::QuotationLinked>).Needs(Action::QuotationUpdate);
    b.Both(38075, &OnRun<Action::QuotationAnalysisRefresh, 0>, &OnUpdateFact<Fact::QuotationAnalysis>).Needs(Action::QuotationAnalysisRefresh);
    b.Both(38076, &OnRun<Action::QuotationAnalysisRefresh, 1>, &OnUpdateFact<Fact::QuotationAnalysis>).Needs(Action::QuotationAnalysisRefresh);
    b.Both(38077, &OnAllAnalyses, &OnUpdateFact<Fact::QuotationAnalysis>);
    b.Command(38080, &OnRun<Action::QuotationMachines>).Needs(Action::QuotationMachines);
}

} // namespace FrameHandling
