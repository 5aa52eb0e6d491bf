/*
 * Shows the cost breakdown of a calculation and takes the surcharge, diverse costs, goal and phase
 * from the user. ExchangeControls moves values between the controls and the members, ReadData and
 * WriteData between the members and the calculation, and both of the latter end in Recompute,
 * which derives the remaining amounts. The handlers save first and then reload, so the derived
 * figures follow each edit. The surcharge also lives in the preferences, which win over the
 * calculation's own value when they exist.
 */
#include "tooling/quotation/ui/costs/PricingPageCost.h"

#include <algorithm>
#include <cmath>

#include "guicontrols/frame/MessageBox.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CString.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/costs/DlgPricoraDetailedCosts.h"
#include "tooling/quotation/ui/settings/TypedNumber.h"
#include "ui/preferences/chapters/PricoraChapters.h"

using namespace quotation::pricing;

namespace {

constexpr UINT kInvalidNumber = 455;
constexpr UINT kTuningCaptions[2] = {34443, 34444}, kQuotationCaptions[2] = {34445, 34446};
constexpr UINT kPhaseItems[2] = {44170, 44171};

int32_t Clamped32(double value)
{
    return quotation::CalcTruncateToInt(value);
}

} // namespace

namespace quotation::pricing {

// The preference value is limited to 16 bits before the cast: 40000 becomes 32767 instead of
// wrapping to a negative number.
int16_t SurchargePercentage(const CPricoraCalc& calc)
{
    if (CPreferencesRPPricora* preferences = CurrentPricoraPreferences(); preferences && preferences->pricing)
        return int16_t(std::clamp<int32_t>(preferences->pricing->addPercentage->GetValue(), INT16_MIN, INT16_MAX));
    return calc.additionalPercentage;
}

// Without preferences nothing is stored, which is why WriteData also puts the percentage into the
// calculation.
void StoreSurchargePercentage(int16_t percentage)
{
    if (CPreferencesRPPricora* preferences = CurrentPricoraPreferences(); preferences && preferences->pricing)
        preferences->pricing->addPercentage->SetValue(percentage);
}

bool ReadNumberEdit(CWnd& page, UINT id, double& value)
{
    CString text;
    page.GetDlgItemText(id, text);
    std::wstring typed = static_cast<LPCWSTR>(text);
    // Spaces inside the text go as well, so "1 250" is read as 1250. A text of nothing but spaces
    // counts as empty.
    typed.erase(std::remove_if(typed.begin(), typed.end(), [](wchar_t c) { return c == L' '; }), typed.end());
    if (typed.empty()) {
        value = 0.0;
        return true;
    }
    if (quotation::settings::ParseTypedNumber(typed, value))
        return true;
    MESSAGE_BOX(MB_OK | MB_ICONEXCLAMATION, kInvalidNumber);
    // The focus is set after the message box has closed, because the box takes the focus while it
    // is open.
    if (CWnd* edit = page.GetDlgItem(id))
        edit->SetFocus();
    return false;
}

} // namespace quotation::pricing

BEGIN_MESSAGE_MAP(CDlgPQPricingPageCost, CDlgPQPricingPage)
ON_EN_KILLFOCUS(CDlgPQPricingPageCost::kSurcharge, OnCommitAndReload)
ON_EN_KILLFOCUS(CDlgPQPricingPageCost::kDiverse, OnCommitAndReload)
ON_EN_KILLFOCUS(CDlgPQPricingPageCost::kGoal, OnCommitAndReload)
ON_CBN_SELCHANGE(CDlgPQPricingPageCost::kTuningPhase, OnCommitAndReload)
ON_BN_CLICKED(CDlgPQPricingPageCost::kDetailedCosts, OnDetailedCosts)
END_MESSAGE_MAP()

BOOL CDlgPQPricingPageCost::OnInitDialog()
{
    CDlgPQPricingPage::OnInitDialog();
    if (CWnd* phase = GetDlgItem(kTuningPhase)) {
        phase->SendMessage(CB_RESETCONTENT, 0, 0);
        // The order gives the index its meaning: ReadData and WriteData treat index 1 as the
        // tuning phase.
        for (UINT id : kPhaseItems) {
            const std::wstring text = quotation::ResourceText(id);
            phase->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    if (m_subject && m_subject->calc) {
        surcharge = SurchargePercentage(*m_subject->calc);
        // The edit takes an unsigned count, so a negative surcharge is shown as 0; without the
        // limit -5 would turn into 4294967291. The member keeps the negative value.
        SetEditCount(kSurcharge, uint32_t(std::max<int16_t>(surcharge, 0)));
    }
    return TRUE;
}

void CDlgPQPricingPageCost::OnCommitAndReload()
{
    // Notifications that arrive while the page fills its own controls are not user input and must
    // not be saved.
    if (m_filling)
        return;
    SaveToData();
    LoadFromData();
}

bool CDlgPQPricingPageCost::Apply()
{
    // The surcharge is stored ahead of the general save, so it is kept even if ExchangeControls
    // then stops at a bad diverse or goal text. The cast drops the fraction: 12.7 is stored as 12.
    // The result is true even when a text was refused.
    if (!TechnologyMode() && GetSafeHwnd()) {
        double typed = 0.0;
        if (ReadNumberEdit(*this, kSurcharge, typed))
            StoreSurchargePercentage(int16_t(std::clamp(typed, -32768.0, 32767.0)));
    }
    SaveToData();
    LoadFromData();
    return true;
}

void CDlgPQPricingPageCost::OnDetailedCosts()
{
    if (TechnologyMode() || !m_subject || !m_subject->calc)
        return;
    CPricoraCalc& calc = *m_subject->calc;
    if (runDetailedCosts) {
        runDetailedCosts(calc);
    } else {
        const CPricoraTuningParameters* technology = calc.CurrentTechnology();
        // Without a current technology the dialog works in the currency of a default MCurrency.
        const MCurrencyCode code = technology ? technology->Currency : MCurrency().code;
        CDlgPricoraDetailedCosts dialog(calc, calc.detailedCosts, code, this);
        dialog.DoModal();
    }
    // The lines changed in place, whatever closed the dialog.
    if (m_subject->changed)
        m_subject->changed();
    // The amounts depend on the edited lines, so the page goes through the calculation again to
    // renew the detailed total, the estimate and the quotation.
    SaveToData();
    LoadFromData();
}

void CDlgPQPricingPageCost::Recompute(const CPricoraCalc& calc)
{
    const CPricoraTuningParameters* t = calc.CurrentTechnology();
    // Without a technology the derived figures become zero, so none of an earlier technology stay
    // on the page. The user's own inputs are left alone.
    if (!t) {
        designHours = makerHours = designCost = makerCost = machining = detailedTotal = estimate = quotation = 0;
        estimate2nd = quotation2nd = goal2nd = 0;
        designWage = makerWage = 0.0f;
        return;
    }
    const float design = calc.GetToolDesignHours(*t), maker = calc.GetToolMakerHours(*t);
    designHours = Clamped32(design);
    makerHours = Clamped32(maker);
    designWage = t->ToolDesignWages;
    makerWage = t->ToolMakerWages;
    // The cost uses the hours with their fraction, not the whole number in designHours: 10.5 hours
    // at a wage of 40 give 420. The maker's cost below works the same way.
    designCost = Clamped32(float(design * designWage));
    makerCost = Clamped32(float(maker * makerWage));
    // The sum is formed in double and narrowed to float before it becomes a whole number. Above
    // 16777216 a float cannot hold every whole number, so another type here can change the amount
    // shown.
    machining = Clamped32(float((double(calc.GetBlockCost(*t)) + calc.GetMachiningCost(*t)) + calc.GetSizeCost(*t)));
    detailedTotal = Clamped32(calc.GetDetailedCostsTotal());
    estimate = Clamped32(calc.GetCostEstimate());
    quotation = Clamped32(calc.GetQuotation());
    estimate2nd = Clamped32(calc.GetSecondCurrencyCost());
    quotation2nd = Clamped32(calc.GetSecondCurrencyQuotation());
    // The goal is taken from the member, not from the calculation, so ReadData has to set it
    // before it calls Recompute.
    goal2nd = Clamped32(quotation::Convert(calc.currencies, t->Currency, t->Currency2nd, float(goal)));
}

void CDlgPQPricingPageCost::ReadData(CPricoraCalc& calc)
{
    surcharge = SurchargePercentage(calc);
    // Loading also changes the calculation: its percentage is overwritten with the one from the
    // preferences, so that the amounts below are worked out with it.
    calc.additionalPercentage = surcharge;
    diverse = calc.diverseCosts;
    goal = calc.quotationGoal;
    tuningChoice = calc.tuningPhase ? 1 : 0;
    Recompute(calc);
}

void CDlgPQPricingPageCost::WriteData(CPricoraCalc& calc)
{
    StoreSurchargePercentage(surcharge);
    calc.additionalPercentage = surcharge;
    calc.diverseCosts = diverse;
    calc.quotationGoal = goal;
    calc.tuningPhase = tuningChoice == 1;
    // The inputs have to be in the calculation by now, because Recompute asks it for the estimate
    // and the quotation.
    Recompute(calc);
}

bool CDlgPQPricingPageCost::ExchangeControls(bool read)
{
    if (read) {
        // The texts go into locals first, so a bad one leaves the members as they were. The chain
        // of tests stops at the first bad text, and the user gets a single message.
        double typedSurcharge = 0.0, typedDiverse = 0.0, typedGoal = 0.0;
        if (!ReadNumberEdit(*this, kSurcharge, typedSurcharge) || !ReadNumberEdit(*this, kDiverse, typedDiverse) ||
            !ReadNumberEdit(*this, kGoal, typedGoal))
            return false;
        // The fraction is dropped and the range limited before the cast: 12.9 gives 12 and 99999
        // gives 32767.
        surcharge = int16_t(std::clamp(std::trunc(typedSurcharge), -32768.0, 32767.0));
        diverse = Clamped32(typedDiverse);
        goal = Clamped32(typedGoal);
        // With no selection the combo box answers -1, which is taken as index 0.
        if (CWnd* phase = GetDlgItem(kTuningPhase))
            tuningChoice = std::max(0, int(phase->SendMessage(CB_GETCURSEL, 0, 0)));
        return true;
    }
    // The surcharge, diverse costs and goal are read back by the branch above; the other entries
    // are results and go one way, to the screen. The surcharge is widened so that all the pairs
    // have the same type.
    for (const auto& [id, value] : {std::pair{kDesignHours, designHours}, {kDesignCost, designCost},
                                    {kMakerHours, makerHours}, {kMakerCost, makerCost}, {kMachining, machining},
                                    {kDetailedTotal, detailedTotal}, {kEstimate, estimate}, {kQuotation, quotation},
                                    {kEstimate2nd, estimate2nd}, {kQuotation2nd, quotation2nd}, {kDiverse, diverse},
                                    {kGoal, goal}, {kGoal2nd, goal2nd}, {kSurcharge, int32_t(surcharge)}})
        SetTextIfDiffers(id, std::to_wstring(value));
    SetEditNumber(kDesignWage, designWage);
    SetEditNumber(kMakerWage, makerWage);
    if (CWnd* phase = GetDlgItem(kTuningPhase); phase && int(phase->SendMessage(CB_GETCURSEL, 0, 0)) != tuningChoice)
        phase->SendMessage(CB_SETCURSEL, WPARAM(tuningChoice), 0);
    return true;
}

void CDlgPQPricingPageCost::UpdateControls()
{
    if (!GetSafeHwnd())
        return;
    // Editability is set before the return below, so it is also applied in technology mode.
    SetEditability({kSurcharge, kDiverse, kTuningPhase, kGoal, kDetailedCosts});
    if (TechnologyMode() || !m_subject || !m_subject->calc)
        return;
    const CPricoraTuningParameters* t = m_subject->calc->CurrentTechnology();
    const MCurrencyCode first = t ? t->Currency : MCurrencyCode{}, second = t ? t->Currency2nd : MCurrencyCode{};
    // The labels are reached by counting up from the first identifier, so the identifiers of each
    // group must stay consecutive: 44150 to 44153 here and 44154 to 44156 in the next loop.
    for (UINT i = 0; i < 4; ++i)
        SetTextIfDiffers(kCurrencyLabel + i, quotation::CodeText(first));
    for (UINT i = 0; i < 3; ++i)
        SetTextIfDiffers(kCurrency2ndLabel + i, quotation::CodeText(second));
    SetTextIfDiffers(kGoalCurrency, quotation::CodeText(first));
    SetTextIfDiffers(kGoal2ndCurrency, quotation::CodeText(second));
    // The choice the user just made counts, before it reached the members.
    int phase = tuningChoice;
    if (CWnd* list = GetDlgItem(kTuningPhase); list && int(list->SendMessage(CB_GETCURSEL, 0, 0)) >= 0)
        phase = int(list->SendMessage(CB_GETCURSEL, 0, 0));
    const bool tuning = phase == 1;
    for (UINT i = 0; i < 2; ++i)
        SetTextIfDiffers(kPriceCaption + i, quotation::ResourceText(tuning ? kTuningCaptions[i] : kQuotationCaptions[i]));
    const auto show = [this](UINT id, bool visible) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    };
    for (UINT id : {kGoal, kGoalCaption, kGoalCurrency})
        show(id, tuning);
    // Amounts in the second currency appear only if there is a technology and its two currencies
    // differ. The converted goal needs the tuning phase as well: with equal currencies in that
    // phase the goal shows and its conversion stays hidden.
    const bool differ = t && quotation::CodesDiffer(first, second);
    for (UINT id : {kEstimate2nd, kQuotation2nd, kEstimate2ndCaption, kQuotation2ndCaption, kCurrency2ndLabel,
                    kCurrency2ndLabel + 1, kCurrency2ndLabel + 2})
        show(id, differ);
    for (UINT id : {kGoal2nd, kGoal2ndCaption, kGoal2ndCurrency})
        show(id, differ && tuning);
}
