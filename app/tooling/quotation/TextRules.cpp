// The quotation's letter-case rule and language texts.
#include "tooling/quotation/TextRules.h"

#include <string>

#include "platform/mfc/CString.h"

namespace quotation {

// Compares names and captions without letter case and loads language texts, all through the
// framework's CString.
bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    // CompareNoCase stops at a zero character, so without the length test "AB" and "AB" followed
    // by a zero and more text would be equal.
    if (a.size() != b.size())
        return false;
    return CompareNoCase(a, b) == 0;
}

int CompareNoCase(std::wstring_view a, std::wstring_view b)
{
    // A view need not end in a zero, so both are copied into terminated strings first.
    return CString(std::wstring(a).c_str()).CompareNoCase(std::wstring(b).c_str());
}

std::wstring ResourceText(unsigned id)
{
    CString s;
    s.LoadString(id);
    return static_cast<LPCWSTR>(s);
}

} // namespace quotation
