#include "tooling/quotation/ui/costs/PricingPagesSummary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/mfc/CString.h"
#include "tooling/quotation/MouldingProcess.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/tags/CustomTunedTags.h"
#include "tooling/quotation/ui/costs/PricingPageCost.h"
#include "tooling/quotation/ui/pricing/DlgPQPricing.h"

using namespace quotation::pricing;

namespace {

constexpr UINT kNameHeader = 33982, kEstimateHeader = 34002, kQuotedHeader = 34014;

std::wstring OneDecimal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return std::wstring(text, text + std::strlen(text));
}

std::wstring EditText(const CWnd& page, UINT id)
{
    CString text;
    page.GetDlgItemText(id, text);
    return static_cast<LPCWSTR>(text);
}

} // namespace

// General.

BEGIN_MESSAGE_MAP(CDlgPQPricingPageGeneral, CDlgPQPricingPage)
ON_EN_CHANGE(CDlgPQPricingPageGeneral::kProject, OnNameChanged)
ON_EN_CHANGE(CDlgPQPricingPageGeneral::kProduct, OnNameChanged)
ON_EN_KILLFOCUS(CDlgPQPricingPageGeneral::kCavities, OnCavitiesChanged)
END_MESSAGE_MAP()

BOOL CDlgPQPricingPageGeneral::OnInitDialog()
{
    CDlgPQPricingPage::OnInitDialog();
    if (CWnd* data = GetDlgItem(kData3D))
        for (UINT id : {43270u, 43271u}) {
            const std::wstring text = quotation::ResourceText(id);
            data->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    return TRUE;
}

void CDlgPQPricingPageGeneral::UpdateControls()
{
    if (GetSafeHwnd())
        SetEditability({kTechnology, kData3D, kCavities, kProject, kProduct});
}

void CDlgPQPricingPageGeneral::OnNameChanged()
{
    if (m_filling || !SaveToData())
        return;
    // The snapshots window heads its list with these names.
    if (m_subject && m_subject->namesChanged)
        m_subject->namesChanged();
}

void CDlgPQPricingPageGeneral::OnCavitiesChanged()
{
    if (!m_filling)
        SaveToData();
}

void CDlgPQPricingPageGeneral::ReadData(CPricoraCalc& calc)
{
    technology = calc.part.technologyIndex;
    data3D = calc.part.dataChoice == 0 ? 0 : 1;
    cavities = calc.part.cavityMultiplicity;
    project = calc.part.projectName;
    product = calc.part.productName;
}

void CDlgPQPricingPageGeneral::WriteData(CPricoraCalc& calc)
{
    if (technology >= 0 && size_t(technology) < calc.technologies.technologies.size())
        calc.SelectTechnology(technology);
    calc.part.dataChoice = data3D;
    calc.part.cavityMultiplicity = cavities;
    calc.part.projectName = project;
    calc.part.productName = product;
}

bool CDlgPQPricingPageGeneral::ExchangeControls(bool read)
{
    CWnd* list = GetDlgItem(kTechnology);
    CWnd* data = GetDlgItem(kData3D);
    if (read) {
        double typed = 0.0;
        if (!ReadNumberEdit(*this, kCavities, typed))
            return false;
        cavities = std::max(1, quotation::CalcTruncateToInt(typed));
        if (list)
            technology = int(list->SendMessage(CB_GETCURSEL, 0, 0));
        if (data)
            data3D = std::max(0, int(data->SendMessage(CB_GETCURSEL, 0, 0)));
        project = EditText(*this, kProject);
        product = EditText(*this, kProduct);
        return true;
    }
    if (list && !TechnologyMode() && m_subject && m_subject->calc) {
        list->SendMessage(CB_RESETCONTENT, 0, 0);
        for (const CPricoraTuningParameters& t : m_subject->calc->technologies.technologies)
            list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.Name.c_str()));
        list->SendMessage(CB_SETCURSEL, WPARAM(technology), 0);
    }
    if (data)
        data->SendMessage(CB_SETCURSEL, WPARAM(data3D), 0);
    SetEditCount(kCavities, uint32_t(std::max(cavities, 0)));
    SetTextIfDiffers(kProject, project);
    SetTextIfDiffers(kProduct, product);
    return true;
}

// Output.

BEGIN_MESSAGE_MAP(CDlgPQPricingPageOutput, CDlgPQPricingPage)
ON_BN_CLICKED(CDlgPQPricingPageOutput::kExcel, OnExcel)
END_MESSAGE_MAP()

BOOL CDlgPQPricingPageOutput::OnInitDialog()
{
    CDlgPQPricingPage::OnInitDialog();
    m_tagList.SubclassDlgItem(kTags, this);
    if (m_tagList.GetSafeHwnd()) {
        m_tagList.SetExtendedStyle(m_tagList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        CRect client;
        m_tagList.GetClientRect(&client);
        const int w = client.Width();
        m_tagList.InsertColumn(0, quotation::ResourceText(kNameHeader).c_str(), LVCFMT_LEFT, w / 2);
        m_tagList.InsertColumn(1, quotation::ResourceText(kEstimateHeader).c_str(), LVCFMT_RIGHT, w / 4);
        m_tagList.InsertColumn(2, quotation::ResourceText(kQuotedHeader).c_str(), LVCFMT_RIGHT, w - w / 2 - w / 4);
    }
    return TRUE;
}

void CDlgPQPricingPageOutput::ReadData(CPricoraCalc& calc)
{
    // The cost page's price is current first: the surcharge is the preference's.
    calc.additionalPercentage = SurchargePercentage(calc);
    if (m_dialog)
        for (CDlgPQPricingPage* page : m_dialog->Pages())
            if (auto* cost = dynamic_cast<CDlgPQPricingPageCost*>(page); cost && cost->GetSafeHwnd())
                cost->LoadFromData();
    const CPricoraTuningParameters* t = calc.CurrentTechnology();
    technologyName = t ? t->Name : std::wstring();
    float parts = 0.0f;
    uint32_t count = 0;
    if (calc.mouldingProcess) {
        quotation::ComputeCostPerPart(*calc.mouldingProcess, std::nullopt);
        parts = calc.mouldingProcess->totalCost;
        count = calc.mouldingProcess->numberOfParts;
    }
    const float tool = float(quotation::CalcTruncateToInt(calc.GetQuotation()));
    values[0] = tool;
    values[1] = parts;
    values[2] = tool + parts;
    values[3] = count > 0 ? values[2] / float(count) : 0.0f;
    for (int i = 0; i < 4; ++i)
        values[4 + i] = t ? quotation::Convert(calc.currencies, t->Currency, t->Currency2nd, values[i]) : 0.0f;
    tags.clear();
    const MPQCustomTunedTagList* list = m_subject && m_subject->customTags ? m_subject->customTags() : nullptr;
    const bool linked = m_subject && m_subject->excelLinked && m_subject->excelLinked();
    if (list && t)
        for (const MPQCustomTunedTag& tag : list->tags) {
            if (!tag.IsRelevantTo(t->Name))
                continue;
            // The tag prices its hours at its own wages, as the workbook and the reports do.
            const MPQCustomTunedTagTuningParameters& tuning = tag.TuningParameters;
            TagRow row{tag.Name, OneDecimal(calc.GetCustomTagEstimate(tuning, tuning.Reproduction1, tuning.Reproduction2)),
                       {}};
            if (linked && m_subject->linkedValue)
                if (const std::optional<float> quoted = m_subject->linkedValue(tag); quoted && *quoted != 0.0f)
                    row.quoted = OneDecimal(*quoted);
            tags.push_back(std::move(row));
        }
}

bool CDlgPQPricingPageOutput::ExchangeControls(bool read)
{
    if (read || TechnologyMode())
        return true;
    for (UINT i = 0; i < 8; ++i)
        SetEditNumber(kToolPrice + i, values[i]);
    SetTextIfDiffers(kTechnologyName, technologyName);
    if (m_tagList.GetSafeHwnd()) {
        m_tagList.DeleteAllItems();
        for (size_t i = 0; i < tags.size(); ++i) {
            const int item = m_tagList.InsertItem(int(i), tags[i].name.c_str());
            m_tagList.SetItemText(item, 1, tags[i].estimate.c_str());
            m_tagList.SetItemText(item, 2, tags[i].quoted.c_str());
        }
    }
    return true;
}

void CDlgPQPricingPageOutput::OnExcel()
{
    if (TechnologyMode() || !m_subject || !m_subject->refreshWorkbook || !m_subject->excelLinked ||
        !m_subject->excelLinked())
        return;
    if (m_subject->refreshWorkbook())
        LoadFromData();
}

void CDlgPQPricingPageOutput::UpdateControls()
{
    if (!GetSafeHwnd())
        return;
    SetEditability({kTags});
    // Only a quotation linked to a workbook has one to bring up to date.
    if (CWnd* excel = GetDlgItem(kExcel))
        excel->EnableWindow(!TechnologyMode() && m_subject && m_subject->refreshWorkbook && m_subject->excelLinked &&
                            m_subject->excelLinked());
    if (TechnologyMode() || !m_subject || !m_subject->calc)
        return;
    const CPricoraTuningParameters* t = m_subject->calc->CurrentTechnology();
    const MCurrencyCode first = t ? t->Currency : MCurrencyCode{}, second = t ? t->Currency2nd : MCurrencyCode{};
    const bool differ = t && quotation::CodesDiffer(first, second);
    for (UINT i = 0; i < 4; ++i) {
        SetTextIfDiffers(kCurrencyLabel + i, quotation::CodeText(first));
        SetTextIfDiffers(kCurrency2ndLabel + i, quotation::CodeText(second));
        for (UINT id : {kToolPrice2nd + i, kCurrency2ndLabel + i, kCaption2nd + i})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(differ ? SW_SHOW : SW_HIDE);
    }
}
