#include "reports/printing/PrintCommand.h"

#include "platform/mfc/CWinApp.h"
#include "reports/printing/DlgPrint.h"
#include "reports/printing/MPrintView.h"
#include "ui/view/CorvanView.h"

int RunViewPrintDialog(CCorvanView& view, LOGFONTW& labelFont)
{
    // A font never chosen is the dialog's default label font.
    if (!labelFont.lfFaceName[0]) {
        labelFont = LOGFONTW{};
        labelFont.lfHeight = -12;
        const wchar_t face[] = L"Arial";
        std::copy(std::begin(face), std::end(face), labelFont.lfFaceName);
    }
    MPrintView job(view, labelFont);
    CDlgPrintRP dialog(job, labelFont, AfxGetMainWnd());
    return int(dialog.DoModal());
}
