#pragma once
// The one letter-case rule of the quotation for names and captions (technologies,
// materials, captions): the framework's case-blind comparison; and the language texts.
#include <string>
#include <string_view>

namespace quotation {

bool EqualNoCase(std::wstring_view a, std::wstring_view b);
// Below 0, 0 or above 0 as a comes before, with or after b by the same rule.
int CompareNoCase(std::wstring_view a, std::wstring_view b);
// The language library's string; empty when it has none.
std::wstring ResourceText(unsigned id);

} // namespace quotation
