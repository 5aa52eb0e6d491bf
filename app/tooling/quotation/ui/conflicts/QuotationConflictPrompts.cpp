// The prompter's conflict questions answered by the quotation and currency conflict dialogs.
#include "platform/mfc/CWinApp.h"
#include "tooling/quotation/ui/QuotationUi.h"
#include "tooling/quotation/ui/conflicts/DlgPQConflict.h"
#include "tooling/quotation/ui/conflicts/DlgPQConflictCurrency.h"

namespace quotation::ui {

namespace {

// The entry type selects the dialog's constructor. DoModal's result is ignored because the choice
// starts as Abort, which is also what comes back if the dialog cannot be opened.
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

// The dialog holds `own` and `keptOwn` by reference and changes them in its OK handler, so both
// are final when DoModal returns IDOK.
bool CQuotationMessagePrompts::ResolveCurrencyConflict(MCurrencyTable& own, const MCurrencyTable& read, bool& keptOwn)
{
    CDlgPQConflictCurrency dialog(keptOwn, own, read, AfxGetMainWnd());
    return dialog.DoModal() == IDOK;
}

} // namespace quotation::ui
