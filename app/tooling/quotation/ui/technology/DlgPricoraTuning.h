#pragma once
// The tuning dialog: one technology's factors, currencies, wages, divisions and the factor
// of one of its materials, edited in place; Apply and OK keep a backup of what was taken,
// Cancel puts the backup back. A change of the main currency offers to convert the wages.
#include <string>

#include "platform/mfc/AfxControls.h"
#include "tooling/quotation/Technology.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CPricoraCalc;

class CDlgPricoraTuning : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 44640;
    // The value edits in the order of kFields (TuningDialog.cpp); the material factor last.
    static constexpr UINT kFirstField = 44650, kFieldCount = 17, kMaterialFactor = 44667;
    static constexpr UINT kMainCurrency = 44670, kSecondCurrency = 44671, kMaterial = 44672, kMakerUnit = 44674,
                          kDesignUnit = 44675, kAutoTune = 44676, kCurrencyRates = 44677, kApply = 44678;

    // Works on the technology itself; the calculation gives the currency table.
    CDlgPricoraTuning(CPricoraTuningParameters& technology, CPricoraCalc& calc, bool editable,
                      CWnd* parent = nullptr);

    // The dialog's values into the technology; false (with the range message) when one is
    // refused.
    bool TakeValues();
    void PutValues();
    void OnApply();
    void OnMainCurrencyChanged();
    void OnCurrencyRates();
    // The tuning run over the values shown; they are shown again after it.
    void OnAutoTune();
    const CPricoraTuningParameters& Backup() const { return m_backup; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    void FillCurrencies();
    CPricoraMaterial* ShownMaterial();

    CPricoraTuningParameters& m_technology;
    CPricoraCalc& m_calc;
    bool m_editable;
    // A copy: the backup keeps every working value of the technology.
    CPricoraTuningParameters m_backup;
    CComboBox m_main, m_second, m_materials;
    int m_shownMaterial = -1;
    MCurrencyCode m_previousMain{};
    bool m_filling = false;
};
