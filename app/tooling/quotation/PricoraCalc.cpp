// The calculation object: construction, reset, the choice of technology, currencies and
// the check of the stored quotation.
#include "tooling/quotation/PricoraCalc.h"

#include <algorithm>
#include <cmath>

#include "platform/win/Format.h"
#include "tooling/quotation/NumberText.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "ui/preferences/chapters/PricoraChapters.h"

namespace quotation {

CPricoraTuningParameters StandardTechnology(unsigned nameId,
                                            std::initializer_list<std::pair<unsigned, float>> materials)
{
    CPricoraTuningParameters technology;
    technology.Name = quotation::ResourceText(nameId);
    for (const auto& [id, factor] : materials)
        technology.AddMaterial(quotation::ResourceText(id), factor);
    technology.CurrentMaterial = 0;
    technology.MaterialInfluence = technology.Materials.front().Factor;
    return technology;
}

int32_t CalcTruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    return int32_t(std::trunc(std::clamp(value, double(INT32_MIN), double(INT32_MAX))));
}

bool TuningDataWritable()
{
    const CPreferencesRPPricora* pricora = CurrentPricoraPreferences();
    return !pricora || !pricora->tuningParameters || pricora->tuningParameters->EditingAllowed();
}

} // namespace quotation

using quotation::CalcTruncateToInt;
using quotation::StandardTechnology;

CPricoraCalc::CPricoraCalc(bool withoutStoredLists)
    : mouldingProcess(std::make_unique<CPricoraMouldingProcess>(this))
{
    technologies.technologies.clear();
    technologies.DefaultTechnology.clear();
    technologies.technologies.push_back(StandardTechnology(35249, {{34110, 100.0f}}));
    if (withoutStoredLists)
        return;
    IPropertyListFiles* files = quotation::PropertyListFiles();
    if (!files)
        return;
    if (files->ReadPropertyListFile(GetInjectionMaterialListPath(), injectionMaterials) && !injectionMaterials.empty())
        SelectInjectionMaterial(injectionMaterials.begin()->first);
    if (files->ReadPropertyListFile(GetMachineListPath(), machines) && !machines.empty())
        SelectMachine(machines.begin()->first);
}

void CPricoraCalc::AddStandardTechnologies()
{
    technologies.technologies.push_back(StandardTechnology(35253, {{35254, 60.0f}}));
    technologies.technologies.push_back(StandardTechnology(35255, {{35256, 90.0f}, {35595, 100.0f}}));
    SelectTechnology(0);
}

void CPricoraCalc::Reset()
{
    base = CPricoraBaseParameters();
    cavity = CPricoraCavityParameters();
    part.projectName.clear();
    part.productName.clear();
    part.cavityMultiplicity = 1;
    part.sizeClassMode = 1;
    part.dataChoice = 0;
    part.dataQuality = 0;
    part.partAlreadyDrafted = false;
    part.deltaX = part.deltaY = part.deltaZ = 0;
    diverseCosts = 0;
    quotationGoal = 0;
    tuningPhase = true;
    additionalPercentage = 30;
    storedQuotation = -1;
}

void CPricoraCalc::SelectTechnology(int32_t index)
{
    part.technologyIndex = index;
    if (index >= 0 && size_t(index) < technologies.technologies.size())
        part.materialIndex = int32_t(technologies.technologies[size_t(index)].CurrentMaterial);
}

void CPricoraCalc::SelectDefaultTechnology()
{
    const auto& list = technologies.technologies;
    for (size_t i = list.size(); i-- > 1;)
        if (list[i].Name == technologies.DefaultTechnology) {
            SelectTechnology(int32_t(i));
            return;
        }
    SelectTechnology(0);
}

bool CPricoraCalc::IsDefaultTechnologyName(const std::wstring& name) const
{
    return name == technologies.DefaultTechnology;
}

CPricoraTuningParameters* CPricoraCalc::CurrentTechnology()
{
    const int32_t index = part.technologyIndex;
    if (index < 0 || size_t(index) >= technologies.technologies.size())
        return nullptr;
    return &technologies.technologies[size_t(index)];
}

const CPricoraTuningParameters* CPricoraCalc::CurrentTechnology() const
{
    return const_cast<CPricoraCalc*>(this)->CurrentTechnology();
}

void CPricoraCalc::CheckStoredQuotation(bool silent)
{
    if (storedQuotation == -1)
        return;
    const float quotation = GetQuotation();
    const float d = float(double(storedQuotation) - double(quotation));
    if (std::fabs(d) > 1.0f && !silent)
        quotation::Prompts().ShowMessage(hvn::win::FormatW(quotation::ResourceText(35258).c_str(),
                                                           CalcTruncateToInt(quotation), storedQuotation));
}

void CPricoraCalc::SetCurrencies(const MCurrencyTable& list)
{
    CPricoraTuningParameters* current = CurrentTechnology();
    if (current) {
        const bool secondMissing = quotation::FindCurrency(list, current->Currency2nd) < 0;
        const bool mainMissing = quotation::FindCurrency(list, current->Currency) < 0;
        if (secondMissing || mainMissing) {
            // Raises the invalid-argument error on an empty list before anything changes.
            const MCurrencyCode first = quotation::GetCurrency(list, 0).code;
            if (secondMissing) {
                CPricoraTuningParameters copy = *current;
                copy.Currency2nd = first;
                ChangeMainCurrency(copy);
            }
            if (mainMissing) {
                current = CurrentTechnology();
                current->ConvertWages(currencies, current->Currency, first);
                CPricoraTuningParameters copy = *current;
                copy.Currency = first;
                ChangeMainCurrency(copy);
            }
        }
    }
    if (&list != &currencies)
        currencies = list;
}

void CPricoraCalc::MoveMoneyToCurrency(const MCurrencyCode& code, bool withGoal)
{
    const CPricoraTuningParameters* current = CurrentTechnology();
    if (!current || !quotation::CodesDiffer(current->Currency, code))
        return;
    const MCurrencyCode from = current->Currency;
    for (CPricoraDetailedCost& line : detailedCosts) {
        const float v = float(quotation::LeadingNumber(line.unitPrice));
        if (v != 0.0f)
            line.unitPrice = quotation::FixedText(quotation::Convert(currencies, from, code, v));
    }
    diverseCosts = CalcTruncateToInt(quotation::Convert(currencies, from, code, float(diverseCosts)));
    if (withGoal)
        quotationGoal = CalcTruncateToInt(quotation::Convert(currencies, from, code, float(quotationGoal)));
}

void CPricoraCalc::ChangeMainCurrency(CPricoraTuningParameters technology)
{
    CPricoraTuningParameters* current = CurrentTechnology();
    if (!current)
        return;
    MoveMoneyToCurrency(technology.Currency, true);
    *current = technology;
}

void CPricoraCalc::ApplyTunedTechnology(const CPricoraTuningParameters& technology)
{
    CPricoraTuningParameters* current = CurrentTechnology();
    if (!current)
        return;
    MoveMoneyToCurrency(technology.Currency, false);
    current->AdoptValues(technology);
}

void CPricoraCalc::UpdateMouldingCaptions()
{
    const CPricoraTuningParameters* current = CurrentTechnology();
    if (!current)
        return;
    const auto& labels = current->Labels.captions;
    auto& captions = mouldingProcess->captions;
    // Labels 91-94 to captions 1, 3, 4, 5 and 95-108 to 7-20 (numbered from 1).
    constexpr int kFirstFour[4] = {1, 3, 4, 5};
    for (int i = 0; i < 4; ++i)
        captions[size_t(kFirstFour[i] - 1)] = labels[size_t(91 + i)];
    for (int i = 0; i < 14; ++i)
        captions[size_t(6 + i)] = labels[size_t(95 + i)];
}
