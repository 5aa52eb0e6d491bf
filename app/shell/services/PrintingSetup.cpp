/*
 * Hooks the view's print dialog to the printing module and installs the print labels.
 */
#include "shell/services/PrintingSetup.h"

#include "reports/printing/PrintCommand.h"
#include "reports/printing/ReportSheet.h"
#include "ui/view/CorvanView.h"

void InstallViewPrinting()
{
    CCorvanView::Hooks().runPrintDialog = [](CCorvanView& view, LOGFONTW& font) { RunViewPrintDialog(view, font); };
    InstallPrintLabels();
}
