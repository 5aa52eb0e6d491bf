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

CCorvanView* ActiveReportView()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
}

} // namespace

void InstallOfficeReports()
{
    reports::CleanStartTemplateCopies();
    auto previous = CCorvanView::Hooks().delegatedCommand;
    CCorvanView::Hooks().delegatedCommand = [previous](UINT id) {
        if (id == kReportCommand) {
            reports::WordReport report(ActiveReportView());
            std::wstring path;
            if (report.ChooseReportTemplate(path))
                report.GenerateReport(path);
        } else if (id == kStartTemplateCommand) {
            reports::WordReport(ActiveReportView()).RunOfficeTemplate();
        } else if (previous) {
            previous(id);
        }
    };
    Measure::ReportTemplateServices& page = Measure::GetReportTemplateServices();
    page.chooseTemplate = [](std::wstring& path) { return reports::WordReport(ActiveReportView()).ChooseReportTemplate(path); };
    page.generate = [](const std::wstring& templatePath) {
        return reports::WordReport(ActiveReportView()).GenerateReport(templatePath);
    };
}
