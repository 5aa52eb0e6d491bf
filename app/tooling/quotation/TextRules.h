#pragma once
// The one letter-case rule of the quotation for names and captions (technologies,
// materials, captions): the framework's case-blind comparison.
#include <string_view>

namespace quotation {

bool EqualNoCase(std::wstring_view a, std::wstring_view b);

} // namespace quotation
