#include "shell/services/QuotationDialogs.h"

#include <optional>

#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CWinApp.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/Notifications.h"
#include "tooling/design/ToolingDesign.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/quotation/analysis/ComplexityEstimate.h"
#include "tooling/quotation/analysis/PricoraViews.h"
#include "tooling/quotation/reports/ExcelLink.h"
#include "tooling/quotation/ui/QuotationUi.h"
#include "tooling/quotation/ui/analysis/AnalysisPages.h"
#include "tooling/quotation/ui/analysis/DlgPQAllAnalyses.h"
#include "tooling/quotation/ui/analysis/DlgPQAnalysis.h"
#include "tooling/quotation/ui/pricing/DlgPQPricing.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/view/CorvanView.h"
#include "ui/view/ViewPictureExport.h"

namespace quotationshell {

CMainFrame* Frame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

MPricoraData* ActiveQuotation()
{
    CMainFrame* frame = Frame();
    auto* document = frame ? dynamic_cast<ICorvanDoc*>(frame->GetActiveDocument()) : nullptr;
    return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
}

} // namespace quotationshell

namespace {

constexpr UINT kFilterSharpTriangles = 33659, kTriangleReduction = 32959;

using quotationshell::ActiveQuotation;
using quotationshell::Frame;

ICorvanDoc* ActiveDocument()
{
    CMainFrame* frame = Frame();
    return frame ? dynamic_cast<ICorvanDoc*>(frame->GetActiveDocument()) : nullptr;
}

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    return db ? db->GetActiveDataSet() : nullptr;
}

bool RefreshWorkbook(MPricoraData& quotation)
{
    ICorvanDoc* document = ActiveDocument();
    return quotation::RefreshWorkbook(quotation, document, ActiveDataSet(), quotation::ScreenExcelLinkPrompts(document));
}

// The window over the quotation: it edits that quotation's calculation, so a window made over
// another one (since released) is made anew.
CWnd* PricingWindow(bool show)
{
    CMainFrame* frame = Frame();
    if (!frame)
        return nullptr;
    auto* window = dynamic_cast<CDlgPQPricing*>(frame->GetToolWindow(FrameToolWindow::QuotationPricing));
    if (!show)
        return window;
    MPricoraData* quotation = ActiveQuotation();
    if (!quotation)
        return nullptr;
    const quotation::pricing::PricingSubject* subject = window ? quotation::ui::SubjectOf(*window) : nullptr;
    if (!window || !window->GetSafeHwnd() || !subject || subject->calc != &quotation->Calculation()) {
        frame->SetToolWindow(FrameToolWindow::QuotationPricing, nullptr);
        window = dynamic_cast<CDlgPQPricing*>(frame->EnsureToolWindow(FrameToolWindow::QuotationPricing));
    }
    if (window && window->GetSafeHwnd())
        window->ShowWindow(SW_SHOW);
    return window;
}

std::unique_ptr<CWnd> MakePricingWindow(CMainFrame& frame)
{
    MPricoraData* quotation = ActiveQuotation();
    if (!quotation)
        return nullptr;
    quotation::pricing::PricingSubject subject;
    subject.calc = &quotation->Calculation();
    subject.hasPart = [quotation] { return quotation->currentPart != nullptr; };
    subject.estimate = [quotation]() -> std::optional<double> {
        MStlBase* mesh = quotation->currentPart ? quotation->currentPart->GetStl() : nullptr;
        if (!mesh)
            return std::nullopt;
        std::optional<CWaitCursorScope> wait;
        if (CMainFrame* frame = Frame())
            wait.emplace(*frame);
        return CPricoraAutoEstimate().Estimate(*mesh);
    };
    subject.changed = [quotation] { quotation->modified = true; };
    subject.partVolume = [quotation]() -> std::optional<double> {
        MStlBase* mesh = quotation->currentPart ? quotation->currentPart->GetStl() : nullptr;
        if (!mesh)
            return std::nullopt;
        return mesh->GetProperties().GetMeshVolume(UnitMillimetre);
    };
    subject.customTags = [quotation] { return &quotation->customTags; };
    subject.excelLinked = [quotation] { return quotation->excelLinked; };
    subject.linkedValue = [quotation](const MPQCustomTunedTag& tag) -> std::optional<float> {
        float value = 0.0f;
        if (!quotation::ReadLinkedValue(tag, *quotation, &value, quotation::ScreenExcelLinkPrompts(ActiveDocument())))
            return std::nullopt;
        return value;
    };
    subject.namesChanged = [] { FrameHandling::Services().Run(FrameHandling::Action::RefreshSnapshotList); };
    subject.refreshWorkbook = [quotation] { return RefreshWorkbook(*quotation); };
    return quotation::ui::MakePricingWindow(std::move(subject), &frame);
}

// The document's mould tooling work starts over on the quoted part (none: on no part).
void HandQuotedPartToTooling(CorvanCore::Part* part)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    if (!tooling)
        return;
    std::optional<CWaitCursorScope> wait;
    if (CMainFrame* f = Frame())
        wait.emplace(*f);
    ToolingDesign::HandPartToTooling(*tooling, part);
}

// The analysis window over the open quotation, shown or not; one made over another
// quotation (since released), or whose window is gone, is made anew. Null without a
// quotation or when it cannot be made.
CDlgPQAnalysis* CurrentAnalysisWindow()
{
    CMainFrame* frame = Frame();
    MPricoraData* quotation = ActiveQuotation();
    if (!frame || !quotation)
        return nullptr;
    auto* window = dynamic_cast<CDlgPQAnalysis*>(frame->GetToolWindow(FrameToolWindow::QuotationAnalysis));
    if (!window || !window->GetSafeHwnd() || window->OwnerTag() != quotation) {
        frame->SetToolWindow(FrameToolWindow::QuotationAnalysis, nullptr);
        window = dynamic_cast<CDlgPQAnalysis*>(frame->EnsureToolWindow(FrameToolWindow::QuotationAnalysis));
    }
    return window && window->GetSafeHwnd() ? window : nullptr;
}

// The window kept in the frame's slot as it is; shown, the one over the open quotation.
CWnd* AnalysisWindow(bool show)
{
    CMainFrame* frame = Frame();
    if (!frame)
        return nullptr;
    if (!show)
        return frame->GetToolWindow(FrameToolWindow::QuotationAnalysis);
    CDlgPQAnalysis* window = CurrentAnalysisWindow();
    if (window)
        window->ShowWindow(SW_SHOW);
    return window;
}

std::unique_ptr<CWnd> MakeAnalysisWindow(CMainFrame& frame)
{
    MPricoraData* quotation = ActiveQuotation();
    if (!quotation)
        return nullptr;
    quotation::analysis_ui::AnalysisSubject subject;
    // The window may outlive its quotation (its object stays in the frame's slot until the
    // frame goes): the quotation is asked for anew each time, never kept.
    const auto same = [quotation]() -> MPricoraData* {
        MPricoraData* active = ActiveQuotation();
        return active == quotation ? active : nullptr;
    };
    subject.part = [same]() -> CorvanCore::Part* {
        MPricoraData* q = same();
        return q ? q->currentPart : nullptr;
    };
    subject.changed = [same] {
        if (MPricoraData* q = same())
            q->modified = true;
    };
    subject.projectedSurface = [same](double surface) {
        if (MPricoraData* q = same())
            q->projectedSurface = surface;
    };
    subject.handToTooling = [same](CorvanCore::Part* part) {
        if (same())
            HandQuotedPartToTooling(part);
    };
    subject.viewShown = [](int kind) {
        if (CMainFrame* f = Frame())
            f->OnAnalysisPageEnter(kind);
    };
    subject.viewLeft = [](int kind) {
        if (CMainFrame* f = Frame())
            f->OnAnalysisPageLeave(kind);
    };
    subject.redraw = [] { CorvanCore::RedrawAllViews(); };
    subject.fitView = [] { ViewFit::ZoomActiveViewToFit(); };
    subject.toolingStage = [] {
        return int(FrameHandling::Services().GetFact(FrameHandling::Fact::ToolingStage));
    };
    subject.progressParent = []() -> CWnd* { return Frame(); };
    subject.notifier = []() -> MNotifier* {
        CMainFrame* f = Frame();
        return f ? dynamic_cast<CCorvanDoc*>(f->GetActiveDocument()) : nullptr;
    };
    subject.scene = []() -> CorvanCore::Database* {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        return application ? application->GetDatabase() : nullptr;
    };
    subject.record = [same]() -> CPricoraViews* {
        MPricoraData* q = same();
        return q ? &q->Analyses() : nullptr;
    };
    auto window = std::make_unique<CDlgPQAnalysis>(std::move(subject), &frame);
    window->SetOwnerTag(quotation);
    if (!window->Create(&frame))
        return nullptr;
    return window;
}

} // namespace

namespace quotationshell {

// While the analysis window is up, only its design-study page, whose steps make the planes,
// hands out the parting-planes page.
bool AnalysisWindowAllowsPartingPlanes()
{
    auto* window = dynamic_cast<CDlgPQAnalysis*>(AnalysisWindow(false));
    if (!window || !window->GetSafeHwnd())
        return true;
    CString designStudy;
    designStudy.LoadString(CDlgPQAnalysisPageDesignStudy::kTitle);
    return window->ActivePageTitle() == designStudy;
}

} // namespace quotationshell

void RegisterQuotationDialogs()
{
    quotation::ui::InstallQuotationUi();
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::QuotationPricing, &MakePricingWindow);
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::QuotationPricing, &PricingWindow);
    FrameHandling::RegisterFrameAction(FrameHandling::Action::RefreshPricingPage, [](int64_t, int64_t, int64_t) {
        if (auto* window = dynamic_cast<CDlgPQPricing*>(PricingWindow(false)); window && window->GetSafeHwnd())
            window->RefreshPages();
    });
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::QuotationAnalysis, &MakeAnalysisWindow);
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::Quotation, &AnalysisWindow);
    FrameHandling::RegisterFrameAction(FrameHandling::Action::MakeAnalysisWindow, [](int64_t show, int64_t, int64_t) {
        if (show)
            AnalysisWindow(true);
        else
            CurrentAnalysisWindow();
    });
    // A quotation read from a file brings its analyses: the window takes them first; then it
    // follows the part the quotation is bound to now.
    FrameHandling::RegisterFrameAction(FrameHandling::Action::RefreshAnalysisPage, [](int64_t, int64_t, int64_t) {
        if (auto* window = dynamic_cast<CDlgPQAnalysis*>(AnalysisWindow(false)); window && window->GetSafeHwnd()) {
            window->Views().TakeRecord();
            window->Views().PartBound();
            window->RefreshActivePage();
        }
    });
    // Before the quotation is written: what the active page holds goes into its record.
    FrameHandling::GetServiceSlots().storeAnalyses = [] {
        if (auto* window = dynamic_cast<CDlgPQAnalysis*>(AnalysisWindow(false)); window && window->GetSafeHwnd()) {
            if (CDlgPQAnalysisPage* page = window->ActivePage())
                page->SaveToData();
            window->Views().StoreRecord();
        }
    };
    // The analyses run from one dialog: they need the quoted part.
    FrameHandling::RegisterFrameFact(FrameHandling::Fact::QuotationAnalysis, []() -> int64_t {
        MPricoraData* quotation = ActiveQuotation();
        return quotation && quotation->currentPart ? 1 : 0;
    });
    // The quoted mesh cleaned (0: sharp triangles filtered, 1: the reduction window) with what
    // the analysis page holds kept first; the quotation then measures the part again.
    FrameHandling::RegisterFrameAction(
        FrameHandling::Action::QuotationAnalysisRefresh, [](int64_t reduced, int64_t, int64_t) {
            CMainFrame* frame = Frame();
            if (!frame || !ActiveQuotation())
                return;
            if (auto* window = dynamic_cast<CDlgPQAnalysis*>(AnalysisWindow(false)); window && window->GetSafeHwnd())
                if (CDlgPQAnalysisPage* page = window->ActivePage())
                    page->SaveToData();
            frame->SendMessage(WM_COMMAND, reduced ? kTriangleReduction : kFilterSharpTriangles, 0);
            // The command may have left the quotation: asked again.
            if (MPricoraData* quotation = ActiveQuotation()) {
                quotation->RefreshPartData();
                FrameHandling::Services().Run(FrameHandling::Action::RefreshPricingPage);
            }
        });
    FrameHandling::RegisterFrameAction(FrameHandling::Action::QuotationAllAnalyses, [](int64_t, int64_t, int64_t) {
        // The window left by an earlier quotation has no analyses of this one to list.
        CDlgPQAnalysis* window = CurrentAnalysisWindow();
        if (!window)
            return;
        CDlgPQAllAnalyses dialog(window, Frame());
        dialog.DoModal();
    });
    // The snapshot's default name: the analysis page shown, empty without the window.
    FrameHandling::GetServiceSlots().analysisPageTitle = []() -> std::wstring {
        auto* window = dynamic_cast<CDlgPQAnalysis*>(AnalysisWindow(false));
        if (!window || !window->GetSafeHwnd())
            return {};
        return static_cast<LPCWSTR>(window->ActivePageTitle());
    };
    FrameHandling::GetServiceSlots().editCurrencies = [](FrameHandling::CurrencyEdit edit) {
        MPricoraData* quotation = ActiveQuotation();
        CPricoraCalc* calc = quotation ? &quotation->Calculation() : nullptr;
        return quotation::ui::EditCurrencies(edit.currencies, edit.selected, calc, Frame());
    };
    // The snapshot dialog: shell/services/QuotationTechnologySetup.
    FrameHandling::GetServiceSlots().runExcelTemplate = [] {
        MPricoraData* quotation = ActiveQuotation();
        if (!quotation)
            return false;
        ICorvanDoc* document = ActiveDocument();
        return quotation::LinkExcelWorkbook(*quotation, document, ActiveDataSet(),
                                            quotation::ScreenExcelLinkPrompts(document));
    };
    // The workbook link: its commands work while there is one; unlinking keeps the workbook
    // file and marks the quotation for saving.
    FrameHandling::RegisterFrameFact(FrameHandling::Fact::QuotationLinked, []() -> int64_t {
        MPricoraData* quotation = ActiveQuotation();
        return quotation && quotation->excelLinked ? 1 : 0;
    });
    FrameHandling::RegisterFrameAction(FrameHandling::Action::QuotationUnlink, [](int64_t, int64_t, int64_t) {
        if (MPricoraData* quotation = ActiveQuotation(); quotation && quotation->excelLinked) {
            quotation->excelLinked = false;
            quotation->modified = true;
        }
    });
    // The linked workbook brought up to date; the pricing page shows the values read back.
    FrameHandling::RegisterFrameAction(FrameHandling::Action::QuotationUpdate, [](int64_t, int64_t, int64_t) {
        MPricoraData* quotation = ActiveQuotation();
        if (quotation && RefreshWorkbook(*quotation))
            FrameHandling::Services().Run(FrameHandling::Action::RefreshPricingPage);
    });
    // The active view drawn again on white; an option other than 0 copies the screen instead.
    FrameHandling::GetServiceSlots().saveViewPicture = [](const std::wstring& path, int32_t option) {
        CMainFrame* frame = Frame();
        auto* view = frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
        return view && RenderViewImage(*view, path, RGB(255, 255, 255), option != 0);
    };
}

namespace quotationshell {

void QuotedPartRebound(const CorvanCore::Part* before)
{
    MPricoraData* quotation = ActiveQuotation();
    if (!quotation)
        return;
    // Any binding, the same part's too, leaves the document's tooling work to be saved again.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedFlag(TRUE);
    if (quotation->currentPart == before)
        return;
    if (auto* window = dynamic_cast<CDlgPQAnalysis*>(AnalysisWindow(false)); window && window->GetSafeHwnd())
        return;
    HandQuotedPartToTooling(quotation->currentPart);
}

} // namespace quotationshell
