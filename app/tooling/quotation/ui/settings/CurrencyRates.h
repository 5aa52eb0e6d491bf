#pragma once
// The editing rules of the currency rates dialog, apart from its window: a table of at most
// 24 currencies whose codes are three letters, whose rates are positive numbers and of which
// the one the quotation prices in may not be removed.
#include <string>

#include "tooling/quotation/CurrencyTable.h"

class CPricoraCalc;

namespace quotation::settings {

constexpr int kMaxCurrencies = 24;
// The first rows hold the default currencies and cannot be removed.
constexpr int kFixedCurrencies = 4;

// Why a currency may not be removed, in the order the message names the first that holds.
enum class CurrencyUse { None, MainCurrency, SecondCurrency, InjectionMaterial, Machine };
// Null calculation: nothing uses any currency.
CurrencyUse FindCurrencyUse(const CPricoraCalc* calc, const std::wstring& code);
// The text of the reason (after the common text 43260); 0 for None.
unsigned CurrencyUseText(CurrencyUse use);

// "%.4f" in the C locale.
std::wstring RateText(float rate);
// The absolute value of a decimal number (C locale, with a point or a comma); false for a
// text that is not wholly a finite number, and for 0, which no rate may be: every
// conversion divides by rates.
bool ParseRate(const std::wstring& text, float& rate);

// The row's code from the typed text: exactly three characters, stored upper-cased; false
// (table unchanged) otherwise.
bool SetCode(MCurrencyTable& table, int row, const std::wstring& text);
// False (rate kept) for a text ParseRate refuses.
bool SetRate(MCurrencyTable& table, int row, const std::wstring& text);
// Divides the rates by the row's; false (nothing changed) for a row outside the table.
bool ChooseBase(MCurrencyTable& table, int row);
// Appends the default currency; false when the table is full.
bool AddDefaultCurrency(MCurrencyTable& table);
// Removes the row unless something uses its currency (the use is returned) or it is one of
// the fixed rows; the base keeps designating the same currency (the first when the base
// itself went).
CurrencyUse RemoveCurrency(MCurrencyTable& table, int row, const CPricoraCalc* calc);

} // namespace quotation::settings
