// The prompter's conflict questions answered by the quotation conflict dialog.
#include "platform/mfc/CWinApp.h"
#include "tooling/quotation/ui/QuotationUi.h"
#include "tooling/quotation/ui/conflicts/DlgPQConflict.h"

namespace quotation::ui {

namespace {

template <class Entry>
int RunConflict(const Entry& read, const Entry& present)
{
    CDlgPQConflict dialog(read, present, AfxGetMainWnd());
    dialog.DoModal();
    return dialog.Choice();
}

} // namespace

int CQuotationMessagePrompts::ChoosePropertyConflict(const MPQProperty& read, const MPQProperty& present)
{
    return RunConflict(read, present);
}

int CQuotationMessagePrompts::ChooseTagConflict(const MPQCustomTunedTag& read, const MPQCustomTunedTag& present)
{
    return RunConflict(read, present);
}

} // namespace quotation::ui
