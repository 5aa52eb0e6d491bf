#pragma once
// Numbers as the quotation's texts hold them, always in the C locale whatever the
// program's locale: the registry values and the record texts are read on other machines.
#include <string>
#include <string_view>

namespace quotation {

// The leading number of the text (white space before it skipped, a sign allowed); 0 when
// the text does not start with one. Trailing characters are ignored.
double LeadingNumber(std::wstring_view text);
// "%.Nf": fixed notation with that many decimals and a point ("%f" is six).
std::wstring FixedText(double value, int decimals = 6);

} // namespace quotation
