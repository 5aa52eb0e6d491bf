#pragma once
// The currencies of a quotation and their exchange rates against one base currency. The
// table travels in the quotation file and is written to the user's registry profile.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class MFile;

// Three upper-case letters and a terminating zero, as UTF-16 units; only the first three
// take part in comparisons.
using MCurrencyCode = std::array<char16_t, 4>;

// A currency of the quotation: its code, name and rate (units of this currency that equal
// one unit of the base currency).
struct MCurrency {
    MCurrencyCode code{};
    std::wstring name;
    float rate = 1.0f;
    // The default currency: strings 33839 (its code's first three letters) and 33840.
    MCurrency();
    MCurrency(const std::wstring& codeText, std::wstring currencyName, float currencyRate = 1.0f);
    std::wstring Code() const;
};

class MCurrencyTable {
public:
    // The four currencies of the language resources, the first one the base.
    MCurrencyTable();

    std::vector<MCurrency> items;
    int32_t baseIndex = 0;
};

namespace quotation {

// The first three characters of the text (letters a-z upper-cased), then zeros.
MCurrencyCode CurrencyCode(const std::wstring& text);
MCurrencyCode CurrencyCodeFromResource(unsigned stringId);
bool CodesDiffer(const MCurrencyCode& a, const MCurrencyCode& b);
// The code's letters up to three, without the zeros.
std::wstring CodeText(const MCurrencyCode& code);

// The index of the first currency with the code; -1 when none.
int FindCurrency(const MCurrencyTable& table, const MCurrencyCode& code);
// Appends the currency and returns its index. A rate that is not a finite positive number
// raises the framework's invalid-argument error: every conversion divides by rates.
int AddCurrency(MCurrencyTable& table, const std::wstring& codeText, const std::wstring& name, float rate);
// Index outside the table: the framework's invalid-argument error.
MCurrency GetCurrency(const MCurrencyTable& table, int index);
// Divides every rate by the new base's, which becomes 1. An index outside the table, or a
// base rate that is not a finite positive number, raises the framework's invalid-argument
// error and changes nothing.
void SetBase(MCurrencyTable& table, int index);
// Nothing when the code is not in the table.
void SetBaseByCode(MCurrencyTable& table, const MCurrencyCode& code);
// amount x rate(to) / rate(from); the amount itself when a code is missing or both are
// the same.
float Convert(const MCurrencyTable& table, const MCurrencyCode& from, const MCurrencyCode& to, float amount);
// Whether some currency of a is missing from b or has another rate there (exactly).
bool DiffersFrom(const MCurrencyTable& a, const MCurrencyTable& b);

// The user's copy under "SOFTWARE\Harrowgrove\Currency": one subkey per code with the
// rate and the name, the base's code as the key's default value. Failures go to the
// prompter one by one; the other currencies are still written.
bool SaveToRegistry(const MCurrencyTable& table);
// The record of the quotation file. On failure the error text names the field (reading
// the count or the base index leaves it as it was); a table read in part keeps its size.
bool WriteBinary(MFile& file, const MCurrencyTable& table, std::wstring& error);
bool ReadBinary(MFile& file, MCurrencyTable& table, std::wstring& error);
// String 33824 and the system's text for the code, as an error box.
void ShowRegistryError(long errorCode);

} // namespace quotation
