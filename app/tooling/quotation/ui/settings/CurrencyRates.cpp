#include "tooling/quotation/ui/settings/CurrencyRates.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/ui/settings/TypedNumber.h"

namespace quotation::settings {

CurrencyUse FindCurrencyUse(const CPricoraCalc* calc, const std::wstring& code)
{
    if (!calc)
        return CurrencyUse::None;
    const MCurrencyCode key = quotation::CurrencyCode(code);
    if (const CPricoraTuningParameters* t = calc->CurrentTechnology()) {
        if (!quotation::CodesDiffer(t->Currency, key))
            return CurrencyUse::MainCurrency;
        if (!quotation::CodesDiffer(t->Currency2nd, key))
            return CurrencyUse::SecondCurrency;
    }
    for (const auto& [name, material] : calc->injectionMaterials)
        if (material && !quotation::CodesDiffer(quotation::CurrencyCode(material->Currency), key))
            return CurrencyUse::InjectionMaterial;
    for (const auto& [name, machine] : calc->machines)
        if (machine && !quotation::CodesDiffer(quotation::CurrencyCode(machine->MachineCurrency), key))
            return CurrencyUse::Machine;
    return CurrencyUse::None;
}

unsigned CurrencyUseText(CurrencyUse use)
{
    switch (use) {
    case CurrencyUse::MainCurrency:
        return 43261;
    case CurrencyUse::SecondCurrency:
        return 43262;
    case CurrencyUse::InjectionMaterial:
        return 43263;
    case CurrencyUse::Machine:
        return 43264;
    case CurrencyUse::None:
        break;
    }
    return 0;
}

std::wstring RateText(float rate)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", double(rate));
    return std::wstring(text, text + std::strlen(text));
}

bool ParseRate(const std::wstring& text, float& rate)
{
    double value = 0.0;
    if (!ParseTypedNumber(text, value))
        return false;
    const float magnitude = float(std::fabs(value));
    if (!(magnitude > 0.0f) || !std::isfinite(magnitude))
        return false;
    rate = magnitude;
    return true;
}

namespace {

bool InTable(const MCurrencyTable& table, int row)
{
    return row >= 0 && size_t(row) < table.items.size();
}

} // namespace

bool SetCode(MCurrencyTable& table, int row, const std::wstring& text)
{
    if (!InTable(table, row) || text.size() != 3)
        return false;
    MCurrencyCode code{};
    for (size_t i = 0; i < 3; ++i)
        code[i] = char16_t(std::towupper(wint_t(text[i])));
    table.items[size_t(row)].code = code;
    return true;
}

bool SetRate(MCurrencyTable& table, int row, const std::wstring& text)
{
    float rate = 0.0f;
    if (!InTable(table, row) || !ParseRate(text, rate))
        return false;
    table.items[size_t(row)].rate = rate;
    return true;
}

bool ChooseBase(MCurrencyTable& table, int row)
{
    if (!InTable(table, row))
        return false;
    const float rate = table.items[size_t(row)].rate;
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return false;
    quotation::SetBase(table, row);
    return true;
}

bool AddDefaultCurrency(MCurrencyTable& table)
{
    if (table.items.size() >= size_t(kMaxCurrencies))
        return false;
    table.items.push_back(MCurrency());
    return true;
}

CurrencyUse RemoveCurrency(MCurrencyTable& table, int row, const CPricoraCalc* calc)
{
    if (!InTable(table, row) || row < kFixedCurrencies)
        return CurrencyUse::None;
    const CurrencyUse use = FindCurrencyUse(calc, table.items[size_t(row)].Code());
    if (use != CurrencyUse::None)
        return use;
    table.items.erase(table.items.begin() + row);
    if (table.baseIndex > row)
        --table.baseIndex;
    else if (table.baseIndex == row)
        table.baseIndex = 0;
    return CurrencyUse::None;
}

} // namespace quotation::settings
