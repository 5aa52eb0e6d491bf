#pragma once
// What the quotation interface offers the program around it: the message boxes behind the
// quotation data's prompter, the catalogue workbooks behind its list files, the currency
// rates dialog over a quotation's table and the pricing window of a quotation.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tooling/quotation/CurrencyTable.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/ui/pricing/PricingPage.h"
#include "tooling/quotation/ui/technology/DlgPricoraTechSettings.h"

class CDlgPQAutoTuneProgress;
class CDlgPQPricing;
class CPricoraCalc;
class CWnd;

namespace quotation::ui {

// Message and question boxes; the choices only dialogs of the interface can put (conflicts,
// names, texts) answer cancel until those dialogs exist.
class CQuotationMessagePrompts : public IQuotationPrompts {
public:
    void ShowError(const std::wstring& text) override;
    void ShowMessage(const std::wstring& text) override;
    // The quotation conflict dialog (conflicts/QuotationConflictPrompts.cpp).
    int ChoosePropertyConflict(const MPQProperty& read, const MPQProperty& present) override;
    PromptAnswer Ask(const std::wstring& text, bool withCancel) override;
    bool Confirm(const std::wstring& text) override;
    // The new-name dialog; the name typed is taken whichever button closed it.
    bool ChooseTechnologyName(std::wstring& name, const MPQTechnologyList& list) override;
    // The currency conflict dialog (conflicts/QuotationConflictPrompts.cpp).
    bool ResolveCurrencyConflict(MCurrencyTable& own, const MCurrencyTable& read, bool& keptOwn) override;
    int ChooseTagConflict(const MPQCustomTunedTag& read, const MPQCustomTunedTag& present) override;
    bool AskText(const std::wstring& prompt, std::wstring& text) override;
    bool ChooseFolder(const std::wstring& title, std::wstring& folder) override;
    // The tuning run's dialogs (technology/DlgPQAutoTune.cpp).
    CQuotationMessagePrompts();
    ~CQuotationMessagePrompts() override;
    void OpenTuningProgress() override;
    void ShowTuningProgress(const std::wstring& fileName) override;
    void CloseTuningProgress() override;
    bool ChooseTuningTechnologies(std::set<std::wstring, NoCaseLess>& names, const std::wstring& current) override;
    void ShowTuningReport(const TuningReport& report) override;

private:
    std::unique_ptr<CDlgPQAutoTuneProgress> m_tuningProgress;
};

// Installs the prompter and the catalogue workbooks into the quotation data. Once at start-up.
void InstallQuotationUi();

// The currency rates dialog over the currencies and base index; on OK they take the edited
// table (and the calculation, when given, applies it). True on OK.
bool EditCurrencies(std::vector<MCurrency>& currencies, int32_t& baseIndex, CPricoraCalc* calc, CWnd* parent);

// A document-mode pricing window of its own subject, made modeless (hidden) under the parent.
std::unique_ptr<CDlgPQPricing> MakePricingWindow(pricing::PricingSubject subject, CWnd* parent);
// The subject a window was made over.
const pricing::PricingSubject* SubjectOf(const CDlgPQPricing& window);

// The technology settings dialog over the calculation's technologies, run modally; the frame
// writes and reads back the tuning-data file. Editing as the preferences allow.
void EditTechnologies(CPricoraCalc& calc, quotation::technology::TechnologyFrame frame, CWnd* parent);
// The injection material and machine managers over the calculation's catalogues, modal.
void EditInjectionMaterials(CPricoraCalc& calc, CWnd* parent);
void EditMachines(CPricoraCalc& calc, CWnd* parent);
// The custom tuned tag manager over the tags, their technologies offered from the list;
// `save` writes where the tags are kept. Editing as the preferences allow.
void EditCustomTags(const MPQTechnologyList& technologies, MPQCustomTunedTagList& tags, std::function<bool()> save,
                    CWnd* parent);

} // namespace quotation::ui
