#pragma once
// Puts the quotation's tag parser in front of the reports of the tooling quotation module.
// Called once at start-up.
namespace quotation {
void InstallQuotationReports();
}
