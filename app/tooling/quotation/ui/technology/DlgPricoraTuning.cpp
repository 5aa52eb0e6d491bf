/*
 * Edits one technology in place through a reference, with a copy kept aside for Cancel. UpdateData
 * drives DoDataExchange both ways: TakeValues moves the controls into the technology, PutValues
 * shows the technology again. The handlers that convert, tune or apply call TakeValues first and
 * stop when it refuses, so they work on checked values. The currency boxes lie outside that
 * exchange, so FillCurrencies sets their selections and TakeValues reads them back by hand.
 */
#include "tooling/quotation/ui/technology/DlgPricoraTuning.h"

#include <cwctype>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "tooling/quotation/AutoTuning.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/settings/DlgCurrencyRate.h"
#include "tooling/quotation/ui/technology/DialogText.h"
#include "tooling/quotation/ui/technology/TechnologyTexts.h"

using namespace quotation::technology;

BEGIN_MESSAGE_MAP(CDlgPricoraTuning, CDialogCorvan)
ON_BN_CLICKED(CDlgPricoraTuning::kApply, OnApply)
ON_BN_CLICKED(CDlgPricoraTuning::kCurrencyRates, OnCurrencyRates)
ON_BN_CLICKED(CDlgPricoraTuning::kAutoTune, OnAutoTune)
ON_CBN_SELCHANGE(CDlgPricoraTuning::kMainCurrency, OnMainCurrencyChanged)
END_MESSAGE_MAP()

namespace {

// The value edits, in id order from kFirstField, with whether they hold a percentage.
struct Field {
    // A pointer to member lets one loop in DoDataExchange bind the whole row of edits. The row's
    // index added to kFirstField is the control id: row 1, Cost2DData, is 44651, so reordering the
    // rows rebinds the edits.
    float CPricoraTuningParameters::*member;
    bool percentage;
};
// Members of the base are reached through the derived class's member pointers.
constexpr Field kFields[CDlgPricoraTuning::kFieldCount] = {
    {&CPricoraTuningParameters::GeneralScale, false},
    {&CPricoraTuningParameters::Cost2DData, true},
    {&CPricoraTuningParameters::Percentage2ndImpression, true},
    {&CPricoraTuningParameters::PercentageAdditionalImpression, true},
    {&CPricoraTuningParameters::SurfaceInfluence, false},
    {&CPricoraTuningParameters::PartingLineInfluence, true},
    {&CPricoraTuningParameters::Electrodes, false},
    {&CPricoraTuningParameters::CopperVsGraphite, false},
    {&CPricoraTuningParameters::SlidesInserts, false},
    {&CPricoraTuningParameters::Finishing, false},
    {&CPricoraTuningParameters::Injection, false},
    {&CPricoraTuningParameters::Ejection, false},
    {&CPricoraTuningParameters::Cooling, false},
    {&CPricoraTuningParameters::ToolMakerWages, false},
    {&CPricoraTuningParameters::ToolDesignWages, false},
    {&CPricoraTuningParameters::DivisionConstructionDrawing, true},
    {&CPricoraTuningParameters::DivisionWorkingHours, true},
};

// Stops after three characters or at the first zero, so a code that fills its three places needs
// no terminator.
std::wstring CodeText(const MCurrencyCode& code)
{
    std::wstring text;
    for (size_t i = 0; i < 3 && code[i]; ++i)
        text += wchar_t(code[i]);
    return text;
}

} // namespace

// The backup is copied here, before the dialog can change anything, so Cancel without an Apply
// returns to the state at opening. The previous main currency set here lasts until FillCurrencies
// replaces it.
CDlgPricoraTuning::CDlgPricoraTuning(CPricoraTuningParameters& technology, CPricoraCalc& calc, bool editable,
                                     CWnd* parent)
    : CDialogCorvan(kTemplate, parent),
      m_technology(technology),
      m_calc(calc),
      m_editable(editable),
      m_backup(technology),
      m_previousMain(quotation::CurrencyCodeFromResource(33839))
{
}

BOOL CDlgPricoraTuning::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // The boxes must be attached before FillCurrencies and the material loop, which fill them
    // through these objects.
    m_main.SubclassDlgItem(kMainCurrency, this);
    m_second.SubclassDlgItem(kSecondCurrency, this);
    m_materials.SubclassDlgItem(kMaterial, this);
    SetWindowText(hvn::win::FormatW(quotation::ResourceText(kTextTuningTitle).c_str(), m_technology.Name.c_str()).c_str());
    FillCurrencies();
    for (const CPricoraMaterial& m : m_technology.Materials)
        m_materials.AddString(m.Name.c_str());
    // An index outside the list falls back to the first material. With no materials the index
    // stays -1, which leaves the box without a selection.
    if (m_technology.CurrentMaterial < m_technology.Materials.size())
        m_shownMaterial = int(m_technology.CurrentMaterial);
    else if (!m_technology.Materials.empty())
        m_shownMaterial = 0;
    m_materials.SetCurSel(m_shownMaterial);
    PutValues();
    if (!m_editable) {
        for (UINT id = kFirstField; id < kFirstField + kFieldCount; ++id)
            if (CWnd* w = GetDlgItem(int(id)))
                w->EnableWindow(FALSE);
        for (UINT id : {kMaterialFactor, kMainCurrency, kSecondCurrency, kMaterial, kAutoTune, kCurrencyRates, kApply,
                        UINT(IDOK)})
            if (CWnd* w = GetDlgItem(int(id)))
                w->EnableWindow(FALSE);
    }
    return TRUE;
}

void CDlgPricoraTuning::FillCurrencies()
{
    // While this is set OnMainCurrencyChanged returns at once, so refilling the boxes cannot ask
    // about converting wages.
    m_filling = true;
    for (CComboBox* box : {&m_main, &m_second}) {
        box->ResetContent();
        // TakeValues turns the text of the chosen entry back into a code, so this format and that
        // reading belong together.
        for (const MCurrency& c : m_calc.currencies.items)
            box->AddString((c.Code() + L" " + c.name).c_str());
    }
    m_main.SetCurSel(quotation::FindCurrency(m_calc.currencies, m_technology.Currency));
    m_second.SetCurSel(quotation::FindCurrency(m_calc.currencies, m_technology.Currency2nd));
    m_previousMain = m_technology.Currency;
    m_filling = false;
}

// Looks the material up from its index on each call; the index may be -1 or past the end, and both
// give null.
CPricoraMaterial* CDlgPricoraTuning::ShownMaterial()
{
    if (m_shownMaterial < 0 || size_t(m_shownMaterial) >= m_technology.Materials.size())
        return nullptr;
    return &m_technology.Materials[size_t(m_shownMaterial)];
}

void CDlgPricoraTuning::DoDataExchange(CDataExchange* dx)
{
    for (UINT i = 0; i < kFieldCount; ++i) {
        float& value = m_technology.*kFields[i].member;
        DDX_Text(dx, int(kFirstField + i), value);
        // The range check has to follow its own field's DDX_Text, because a refusal puts the focus
        // on the control exchanged last.
        if (kFields[i].percentage)
            DDV_MinMaxFloat(dx, value, 0.0f, 100.0f);
    }
    // A technology without materials has no factor to show; the field stays empty and greyed.
    if (CPricoraMaterial* m = ShownMaterial())
        DDX_Text(dx, int(kMaterialFactor), m->Factor);
}

bool CDlgPricoraTuning::TakeValues()
{
    // Every value is checked before any is stored: a refused one leaves the technology whole.
    const CPricoraTuningParameters before(m_technology);
    // The exchange writes the members one after another. A refusal at the sixth edit finds the
    // first five already changed, and the copy undoes them.
    if (!UpdateData(TRUE)) {
        m_technology = before;
        return false;
    }
    auto take = [&](CComboBox& box, MCurrencyCode& code) {
        const int at = box.GetCurSel();
        if (at < 0)
            return; // a code the table lacks stays the technology's
        code = quotation::CurrencyCode(ComboText(box, at));
    };
    take(m_main, m_technology.Currency);
    take(m_second, m_technology.Currency2nd);
    m_previousMain = m_technology.Currency;
    // The shown index moves after the exchange, so the factor just read went to the material shown
    // until now.
    const int chosen = m_materials.GetSafeHwnd() ? m_materials.GetCurSel() : -1;
    if (chosen >= 0)
        m_shownMaterial = chosen;
    return true;
}

void CDlgPricoraTuning::PutValues()
{
    UpdateData(FALSE);
    const bool material = ShownMaterial() != nullptr;
    if (!material)
        SetDlgItemText(int(kMaterialFactor), L"");
    if (CWnd* factor = GetDlgItem(int(kMaterialFactor)))
        factor->EnableWindow(material && m_editable);
    // Both wage units carry the main currency's code, so a change of that currency needs PutValues
    // afterwards.
    const std::wstring unit = CodeText(m_technology.Currency);
    SetDlgItemText(int(kMakerUnit), unit.c_str());
    SetDlgItemText(int(kDesignUnit), unit.c_str());
}

// The technology still holds the old currencies while the question is open. An answer other than
// Yes therefore only needs FillCurrencies to put the boxes back.
void CDlgPricoraTuning::OnMainCurrencyChanged()
{
    if (m_filling || !m_editable)
        return;
    if (quotation::Prompts().Ask(quotation::ResourceText(kTextConvertWages), false) != PromptAnswer::Yes) {
        FillCurrencies();
        return;
    }
    // Kept before TakeValues, which overwrites m_previousMain with the new currency; read later,
    // the conversion would run from a currency to itself.
    const MCurrencyCode from = m_previousMain;
    if (!TakeValues()) {
        FillCurrencies();
        return;
    }
    m_technology.ConvertWages(m_calc.currencies, from, m_technology.Currency);
    PutValues();
}

void CDlgPricoraTuning::OnCurrencyRates()
{
    if (!m_editable || !TakeValues())
        return;
    CDlgCurrencyRate rates(&m_calc, this);
    // The rates dialog edits a copy, so leaving it without OK changes no rate. After OK the boxes
    // are refilled, because their entries come from the table.
    rates.table = m_calc.currencies;
    if (rates.DoModal() == IDOK) {
        m_calc.SetCurrencies(rates.table);
        FillCurrencies();
    }
    PutValues();
}

void CDlgPricoraTuning::OnAutoTune()
{
    if (!m_editable || !TakeValues())
        return;
    // The targets compare in the main currency of the quotation's own technology.
    const CPricoraTuningParameters* current = m_calc.CurrentTechnology();
    ::AutoTune(m_technology, current ? current->Currency : m_technology.Currency, quotation::Prompts());
    PutValues();
}

// Moves the backup forward: a later Cancel returns to the values applied here, not to those at
// opening.
void CDlgPricoraTuning::OnApply()
{
    if (!m_editable || !TakeValues())
        return;
    m_backup = m_technology;
}

void CDlgPricoraTuning::OnOK()
{
    if (!m_editable || !TakeValues())
        return;
    m_backup = m_technology;
    EndDialog(IDOK);
}

void CDlgPricoraTuning::OnCancel()
{
    m_technology = m_backup;
    EndDialog(IDCANCEL);
}
