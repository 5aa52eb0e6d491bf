#include "tooling/quotation/reports/QuotationReportsSetup.h"

#include "reports/office/ReportCommands.h"
#include "tooling/quotation/reports/DocGenTooling.h"

namespace quotation {

void InstallQuotationReports()
{
    reports::GetModuleReportParsers().tooling = [](reports::IDocGenPlainParser* chain, CorvanCore::DataSet* set,
                                                   ICorvanDoc* document) -> reports::IDocGenPlainParser* {
        return new MDocGenTooling(chain, document, set);
    };
}

} // namespace quotation
