#include "tooling/quotation/reports/QuotationReportsSetup.h"

#include "reports/office/ReportCommands.h"
#include "document/tooling/ToolingFiles.h"
#include "tooling/quotation/reports/DocGenTooling.h"

namespace quotation {

void InstallQuotationReports()
{
    reports::GetModuleReportParsers().tooling = [](reports::IDocGenPlainParser* chain, CorvanCore::DataSet* set,
                                                   ICorvanDoc* document) -> reports::IDocGenPlainParser* {
        return new MDocGenTooling(chain, document, set);
    };
    // A comparison column: a linked quotation first takes the values its workbook holds now.
    reports::GetModuleReportParsers().toolingFile = [](reports::IDocGenPlainParser* chain, CorvanCore::DataSet* set,
                                                       MPricoraData& data,
                                                       const std::wstring& path) -> reports::IDocGenPlainParser* {
        if (data.excelLinked && !data.workbookName.empty()) {
            try {
                reports::MExcelIODoc excel;
                excel.SetWorkbookName(MFileName(data.workbookName.c_str()));
                excel.WorkbookValues() = data.tagBindings;
                data.tagBindings = excel.ReadWorkbookValues(MFileName(path.c_str()));
            } catch (...) {
                // The workbook cannot be read: the values stored with the quotation stand.
            }
        }
        return new MDocGenTooling(chain, data, set);
    };
}

} // namespace quotation
