#pragma once
// The injection part page of the pricing dialog: what producing the parts themselves costs
// (number of parts and batches, material, machine, times, wages, waste and extra costs), with
// the cost per part and the total in the technology's two currencies, and the cooling time
// dialog that computes a wall's cooling time from the material.
#include <optional>

#include "tooling/quotation/MouldingProcess.h"
#include "tooling/quotation/ui/pricing/PricingPage.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgPQCoolingTime : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 821, kThickness = 44250, kUnit = 44251, kRefused = 44260;

    CDlgPQCoolingTime(CPricoraMouldingProcess& process, CWnd* parent = nullptr);
    // The time computed at OK.
    std::optional<double> result;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CPricoraMouldingProcess& m_process;
};

class CDlgPQPricingPageInjPart : public CDlgPQPricingPage {
public:
    static constexpr UINT kTemplate = 761, kTitle = 33955, kShotTooSmall = 35630;
    static constexpr UINT kParts = 44210, kBatch = 44211, kMaterial = 44212, kMachine = 44213, kSetup = 44214,
                          kBatchSetup = 44215, kWages = 44216, kInjection = 44217, kCooling = 44218,
                          kCoolingButton = 44219, kEjection = 44220, kCycle = 44221, kFinishing = 44222,
                          kExtra = 44223, kExtraMode = 44224, kVolume = 44225, kWaste = 44226, kWasteMode = 44227,
                          kAdditional = 44228, kAdditionalMode = 44229, kCostPerPart = 44230, kTotal = 44231,
                          kCostPerPart2nd = 44232, kTotal2nd = 44233, kVolumeUnit = 44234, kCurrencyLabel = 44235,
                          kCurrency2ndLabel = 44238, kCostPerPart2ndCaption = quotation::pricing::kCaptionEdit + 107,
                          kTotal2ndCaption = quotation::pricing::kCaptionEdit + 108;

    explicit CDlgPQPricingPageInjPart(quotation::pricing::PricingSubject* subject)
        : CDlgPQPricingPage(kTemplate, 5, subject)
    {
    }
    explicit CDlgPQPricingPageInjPart(CPricoraTuningParameters* technology)
        : CDlgPQPricingPage(kTemplate, 5, technology)
    {
    }

    void UpdateControls() override;
    void Refresh() override { LoadFromData(); }
    bool Apply() override;
    bool Activate() override;
    void UpdateFromAnalysis();
    // The shot capacity check: a message when the machine's shot is too small.
    void CheckShot();
    void OnCoolingTime();
    // The dialog the cooling button runs; a test may replace it.
    std::function<std::optional<double>(CPricoraMouldingProcess&)> runCoolingTime;

    // The values the page holds, the record's between loads.
    CPricoraMouldingProcess held{nullptr};

protected:
    BOOL OnInitDialog() override;
    bool ExchangeControls(bool read) override;
    void ReadData(CPricoraCalc& calc) override;
    void WriteData(CPricoraCalc& calc) override;
    void OnCommitAndReload();
    void OnEditLeft(UINT);
    void OnMaterialChosen();
    void OnMachineChosen();
    DECLARE_MESSAGE_MAP()

private:
    void FillModes();
    void FillNames(UINT id, const std::vector<std::wstring>& names, const std::wstring& current);
    bool HasPart() const;
    // The part's volume when the quotation has a part and the program gives it.
    std::optional<double> PartVolume() const;
};
