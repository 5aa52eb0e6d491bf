#pragma once
// The cost page of the pricing dialog: how the calculation breaks the tool's cost down for
// the current technology (design and maker hours and costs, machining and material, the
// detailed cost lines), the surcharge and diverse costs that turn the estimate into the
// quotation, the goal price of the tuning phase and the amounts in the second currency.
#include <cstdint>

#include "tooling/quotation/ui/pricing/PricingPage.h"

class CDlgPQPricingPageCost : public CDlgPQPricingPage {
public:
    static constexpr UINT kTemplate = 114, kTitle = 34026;
    static constexpr UINT kDesignHours = 44130, kDesignWage = 44131, kDesignCost = 44132, kMakerHours = 44133,
                          kMakerWage = 44134, kMakerCost = 44135, kMachining = 44136, kDetailedTotal = 44137,
                          kEstimate = 44138, kQuotation = 44139, kEstimate2nd = 44140, kQuotation2nd = 44141,
                          kSurcharge = 44142, kDiverse = 44143, kTuningPhase = 44144, kGoal = 44145, kGoal2nd = 44146,
                          kDetailedCosts = 44147;
    // Labels: four of the main currency, three of the second; the price block's two captions;
    // the goal's caption and currency, the converted goal's caption and currency; the
    // captions of the converted estimate and quotation.
    static constexpr UINT kCurrencyLabel = 44150, kCurrency2ndLabel = 44154, kPriceCaption = 44157,
                          kGoalCaption = 44159, kGoalCurrency = 44160, kGoal2ndCaption = 44161,
                          kGoal2ndCurrency = 44162, kEstimate2ndCaption = 44163, kQuotation2ndCaption = 44164;

    explicit CDlgPQPricingPageCost(quotation::pricing::PricingSubject* subject)
        : CDlgPQPricingPage(kTemplate, -1, subject)
    {
    }
    explicit CDlgPQPricingPageCost(CPricoraTuningParameters* technology) : CDlgPQPricingPage(kTemplate, -1, technology)
    {
    }

    void UpdateControls() override;
    void Refresh() override { LoadFromData(); }
    bool Apply() override;
    // The detailed costs button: the dialog over the quotation's lines, then save and reload.
    void OnDetailedCosts();
    // The dialog the button runs; a test may replace it (it is handed the lines to edit).
    std::function<void(CPricoraCalc&)> runDetailedCosts;

    int32_t designHours = 0, makerHours = 0;
    float designWage = 0.0f, makerWage = 0.0f;
    int32_t designCost = 0, makerCost = 0, machining = 0, detailedTotal = 0, estimate = 0, quotation = 0;
    int32_t estimate2nd = 0, quotation2nd = 0, goal2nd = 0;
    int16_t surcharge = 0;
    int32_t diverse = 0;
    int tuningChoice = 0;
    int32_t goal = 0;

protected:
    BOOL OnInitDialog() override;
    bool ExchangeControls(bool read) override;
    void ReadData(CPricoraCalc& calc) override;
    void WriteData(CPricoraCalc& calc) override;
    void OnCommitAndReload();
    DECLARE_MESSAGE_MAP()

private:
    void Recompute(const CPricoraCalc& calc);
};

namespace quotation::pricing {

// The surcharge the Pricing preferences hold (the calculation's own without preferences),
// and the one stored there.
int16_t SurchargePercentage(const CPricoraCalc& calc);
void StoreSurchargePercentage(int16_t percentage);
// Reads the edit's whole text as a number; an empty text is 0. A text that is no number
// shows the controls' invalid-number message, puts the focus there and gives false.
bool ReadNumberEdit(CWnd& page, UINT id, double& value);

} // namespace quotation::pricing
