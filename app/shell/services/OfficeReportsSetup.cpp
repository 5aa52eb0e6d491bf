/*
 * Connects the office report functions to the view and to the measurement report page by filling
 * their hook tables with lambdas. Each lambda looks up the active view when it is called, so the
 * installation itself needs no open document. Report commands are handled here and other command
 * ids go on to the handler installed before.
 */
#include "shell/services/OfficeReportsSetup.h"

#include "measure/ui/ReportPage.h"
#include "platform/mfc/CWinApp.h"
#include "reports/office/ExcelReportFill.h"
#include "reports/office/ReportCommands.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/view/CorvanView.h"

namespace {

constexpr UINT kReportCommand = 33636;
constexpr UINT kStartTemplateCommand = 33677;
constexpr UINT kFolderReportsCommand = 33803;

// Null when the main window isn't the expected frame or its active view is of another type; the
// report objects are then built with a null view.
CCorvanView* ActiveReportView()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
}

} // namespace

void InstallOfficeReports()
{
    // Old copies are cleaned up before the start templates are provided.
    reports::CleanStartTemplateCopies();
    reports::ProvideStartTemplates();
    // The earlier handler is copied before the hook is overwritten and captured by value, which
    // keeps the chain intact. It no longer sees the three report ids.
    auto previous = CCorvanView::Hooks().delegatedCommand;
    CCorvanView::Hooks().delegatedCommand = [previous](UINT id) {
        if (id == kReportCommand) {
            reports::WordReport report(ActiveReportView());
            std::wstring path;
            // If no template is chosen, the command ends without generating anything.
            if (report.ChooseReportTemplate(path))
                report.GenerateReport(path);
        } else if (id == kFolderReportsCommand) {
            // Fetched once, so the report and the data set come from the same view.
            CCorvanView* view = ActiveReportView();
            reports::WordReport report(view);
            std::wstring path;
            if (report.ChooseReportTemplate(path))
                reports::MakeFolderReports(path, view ? view->GetDataSet() : nullptr);
        } else if (id == kStartTemplateCommand) {
            reports::WordReport(ActiveReportView()).RunOfficeTemplate();
        } else if (previous) {
            previous(id);
        }
    };
    CorvanViewHooks& hooks = CCorvanView::Hooks();
    hooks.spreadsheetAvailable = [] { return reports::SpreadsheetProgramAvailable(); };
    // An empty result means success; otherwise the failure's source and description are handed to
    // the caller. The path of the made workbook isn't passed on.
    hooks.makeQuotationSpreadsheet = [](const std::wstring& templatePath) -> std::optional<ViewReportFailure> {
        std::wstring made;
        reports::StartHereFailure failure;
        if (reports::MakeStartHereWorkbook(templatePath, made, failure))
            return std::nullopt;
        return ViewReportFailure{failure.source, failure.description};
    };
    hooks.makeToolingComparison = [](const std::wstring& templatePath) -> std::optional<ViewReportFailure> {
        CCorvanView* view = ActiveReportView();
        std::wstring made;
        reports::StartHereFailure failure;
        // A false result with both failure texts empty is returned like a success, since there is
        // nothing to show the user.
        if (reports::MakeToolingComparison(templatePath, view ? view->GetDataSet() : nullptr, made, failure) ||
            (failure.source.empty() && failure.description.empty()))
            return std::nullopt;
        return ViewReportFailure{failure.source, failure.description};
    };
    // The page gets the same report functions as the commands, each call using a fresh report
    // object for the view active at that moment.
    Measure::ReportTemplateServices& page = Measure::GetReportTemplateServices();
    page.chooseTemplate = [](std::wstring& path) { return reports::WordReport(ActiveReportView()).ChooseReportTemplate(path); };
    page.generate = [](const std::wstring& templatePath) {
        return reports::WordReport(ActiveReportView()).GenerateReport(templatePath);
    };
    page.createBlocked = [] { return reports::WordReport(ActiveReportView()).WhyNoReport(); };
}
