#pragma once
// The first and the last page of the pricing dialog: the general page chooses the technology
// and holds the names, the cavities and whether 3D data exist; the output page sums up the
// tool price, the cost of the parts and the cost per part with the tooling, in both
// currencies, and lists the custom tuned tags of the technology with their estimates.
#include <cstdint>
#include <string>

#include "platform/mfc/AfxControls.h"
#include "tooling/quotation/ui/pricing/PricingPage.h"

class CDlgPQPricing;

class CDlgPQPricingPageGeneral : public CDlgPQPricingPage {
public:
    static constexpr UINT kTemplate = 4929, kTitle = 36309;
    static constexpr UINT kTechnology = 44300, kData3D = 44301, kCavities = 44302, kProject = 44303, kProduct = 44304;

    explicit CDlgPQPricingPageGeneral(quotation::pricing::PricingSubject* subject)
        : CDlgPQPricingPage(kTemplate, -1, subject)
    {
    }
    explicit CDlgPQPricingPageGeneral(CPricoraTuningParameters* technology)
        : CDlgPQPricingPage(kTemplate, -1, technology)
    {
    }
    void UpdateControls() override;

    int technology = -1, data3D = 0;
    int32_t cavities = 1;
    std::wstring project, product;

protected:
    BOOL OnInitDialog() override;
    bool ExchangeControls(bool read) override;
    void ReadData(CPricoraCalc& calc) override;
    void WriteData(CPricoraCalc& calc) override;
    void OnNameChanged();
    void OnCavitiesChanged();
    DECLARE_MESSAGE_MAP()
};

class CDlgPQPricingPageOutput : public CDlgPQPricingPage {
public:
    static constexpr UINT kTemplate = 4930, kTitle = 36317;
    static constexpr UINT kToolPrice = 44320, kPartsCost = 44321, kTotal = 44322, kPerPart = 44323,
                          kToolPrice2nd = 44324, kTechnologyName = 44328, kTags = 44329, kExcel = 44330,
                          kCurrencyLabel = 44331, kCurrency2ndLabel = 44335, kCaption2nd = 44339;

    explicit CDlgPQPricingPageOutput(quotation::pricing::PricingSubject* subject)
        : CDlgPQPricingPage(kTemplate, -1, subject)
    {
    }
    explicit CDlgPQPricingPageOutput(CPricoraTuningParameters* technology)
        : CDlgPQPricingPage(kTemplate, -1, technology)
    {
    }
    // Where the cost and injection part pages are found.
    void SetDialog(CDlgPQPricing* dialog) { m_dialog = dialog; }
    void UpdateControls() override;
    void Refresh() override { LoadFromData(); }
    // The Excel button: the linked workbook takes the quotation's values, the page reads the
    // quoted ones again.
    void OnExcel();

    // Tool price, parts cost, total and cost per part, then the same in the second currency.
    float values[8] = {};
    std::wstring technologyName;
    struct TagRow {
        std::wstring name, estimate, quoted;
    };
    std::vector<TagRow> tags;

protected:
    BOOL OnInitDialog() override;
    bool ExchangeControls(bool read) override;
    void ReadData(CPricoraCalc& calc) override;
    void WriteData(CPricoraCalc&) override {}
    DECLARE_MESSAGE_MAP()

private:
    CDlgPQPricing* m_dialog = nullptr;
    CListCtrl m_tagList;
};
