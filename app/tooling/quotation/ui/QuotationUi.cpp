/*
 * Puts the questions, messages and editing dialogs of the quotation code on the screen.
 * InstallQuotationUi registers one prompter and one workbook handler, and the quotation code
 * reaches the user through these from then on. The Edit functions build a dialog on the stack and
 * run it modally, so they return once it is closed. EditCurrencies works on a copy of the table
 * and hands it back on OK. A pricing window is made together with the subject it shows, and
 * SubjectOf finds that subject again from the window.
 */
#include "tooling/quotation/ui/QuotationUi.h"

#include "dyndialog/topics/MControlChoosers.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "platform/mfc/CWinApp.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/PropertyListFiles.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/pricing/DlgPQPricing.h"
#include "tooling/quotation/ui/settings/DlgCurrencyRate.h"
#include "tooling/quotation/ui/settings/PropertyListWorkbooks.h"
#include "tooling/quotation/ui/technology/DlgPQCatalogueManagers.h"
#include "tooling/quotation/ui/technology/DlgPQCustomTunedTags.h"
#include "tooling/quotation/ui/technology/DlgPricoraPickTechnology.h"

namespace quotation::ui {

namespace {

HWND Owner()
{
    // Without a main window the result is null, which MessageBoxW takes as a box without an owner.
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

// The window keeps its subject: the pages point into it.
class CPricingWindow : public CDlgPQPricing {
public:
    // The base class is initialised before m_subject, so it has to take the raw pointer from the
    // parameter. The move that follows changes the owner but not the address, and the pointer
    // given to the base stays good.
    CPricingWindow(std::unique_ptr<pricing::PricingSubject> subject, CWnd* parent)
        : CDlgPQPricing(subject.get(), parent), m_subject(std::move(subject))
    {
    }
    const pricing::PricingSubject& Subject() const { return *m_subject; }

private:
    std::unique_ptr<pricing::PricingSubject> m_subject;
};

} // namespace

void CQuotationMessagePrompts::ShowError(const std::wstring& text)
{
    MessageBoxW(Owner(), text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

void CQuotationMessagePrompts::ShowMessage(const std::wstring& text)
{
    MessageBoxW(Owner(), text.c_str(), nullptr, MB_OK | MB_ICONINFORMATION);
}

PromptAnswer CQuotationMessagePrompts::Ask(const std::wstring& text, bool withCancel)
{
    // With withCancel, Escape or the close button gives Cancel. Without it the box has no cancel
    // button, and an unexpected result such as 0 from a box that could not be shown counts as No.
    switch (MessageBoxW(Owner(), text.c_str(), nullptr, (withCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONEXCLAMATION)) {
    case IDYES:
        return PromptAnswer::Yes;
    case IDNO:
        return PromptAnswer::No;
    default:
        return withCancel ? PromptAnswer::Cancel : PromptAnswer::No;
    }
}

bool CQuotationMessagePrompts::ChooseFolder(const std::wstring& title, std::wstring& folder)
{
    CString chosen;
    // Cancelling leaves the caller's folder as it was. An empty choice does overwrite it, but is
    // still reported as false.
    if (!MControls::BrowseForFolder(Owner(), CString(title.c_str()), CString(folder.c_str()), chosen))
        return false;
    folder = static_cast<LPCWSTR>(chosen);
    return !folder.empty();
}

bool CQuotationMessagePrompts::Confirm(const std::wstring& text)
{
    return MessageBoxW(Owner(), text.c_str(), nullptr, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

bool CQuotationMessagePrompts::ChooseTechnologyName(std::wstring& name, const MPQTechnologyList& list)
{
    CDlgPricoraNewTechName dialog(name, list, AfxGetMainWnd());
    const bool accepted = dialog.DoModal() == IDOK;
    name = dialog.Name();
    return accepted;
}

bool CQuotationMessagePrompts::AskText(const std::wstring& prompt, std::wstring& text)
{
    CDlgPQTextEntry dialog(prompt, text, AfxGetMainWnd());
    // Unlike ChooseTechnologyName, a cancel here leaves the caller's text untouched.
    if (dialog.DoModal() != IDOK)
        return false;
    text = dialog.Text();
    return true;
}

// The result of the dialog is dropped, so the caller cannot tell how it was closed. The same holds
// for the three managers below.
void EditInjectionMaterials(CPricoraCalc& calc, CWnd* parent)
{
    CDlgPQInjMaterialManager dialog(calc, parent);
    dialog.DoModal();
}

void EditMachines(CPricoraCalc& calc, CWnd* parent)
{
    CDlgPQMachineManager dialog(calc, parent);
    dialog.DoModal();
}

void EditCustomTags(const MPQTechnologyList& technologies, MPQCustomTunedTagList& tags, std::function<bool()> save,
                    CWnd* parent)
{
    // The write permission is asked for at each opening and passed in as a plain value.
    CDlgPQCustomTunedTagManager dialog(technologies, tags, std::move(save), quotation::TuningDataWritable(), parent);
    dialog.DoModal();
}

void EditTechnologies(CPricoraCalc& calc, quotation::technology::TechnologyFrame frame, CWnd* parent)
{
    CDlgPricoraTechSettings dialog(calc, std::move(frame), quotation::TuningDataWritable(), parent);
    dialog.DoModal();
}

void InstallQuotationUi()
{
    // Plain addresses are registered below, so both objects must outlive this call. As statics
    // they are built on the first call and last until the program ends.
    static CQuotationMessagePrompts prompts;
    static settings::CPropertyListWorkbooks workbooks;
    quotation::SetPrompts(&prompts);
    quotation::SetPropertyListFiles(&workbooks);
}

bool EditCurrencies(std::vector<MCurrency>& currencies, int32_t& baseIndex, CPricoraCalc* calc, CWnd* parent)
{
    CDlgCurrencyRate dialog(calc, parent);
    // A quotation that never had its currencies edited prices in its calculation's table.
    if (!currencies.empty()) {
        // The dialog gets a copy, so edits reach the caller's list on OK and are otherwise
        // dropped. With an empty list and no calculation it keeps the table it was built with.
        dialog.table.items = currencies;
        dialog.table.baseIndex = baseIndex;
    } else if (calc) {
        dialog.table = calc->currencies;
    }
    if (dialog.DoModal() != IDOK)
        return false;
    currencies = dialog.table.items;
    baseIndex = dialog.table.baseIndex;
    // The calculation is told last, and with the same table the caller has just received, so the
    // two agree after OK.
    if (calc)
        calc->SetCurrencies(dialog.table);
    return true;
}

std::unique_ptr<CDlgPQPricing> MakePricingWindow(pricing::PricingSubject subject, CWnd* parent)
{
    // The subject is moved to the heap first, which gives it an address that stays the same for as
    // long as the window owns it.
    auto window = std::make_unique<CPricingWindow>(std::make_unique<pricing::PricingSubject>(std::move(subject)), parent);
    window->Create(parent);
    return window;
}

const pricing::PricingSubject* SubjectOf(const CDlgPQPricing& window)
{
    // A pricing window that did not come from MakePricingWindow gives null. The pointer returned
    // is good as long as the window lives.
    const auto* made = dynamic_cast<const CPricingWindow*>(&window);
    return made ? &made->Subject() : nullptr;
}

} // namespace quotation::ui
