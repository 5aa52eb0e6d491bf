/*
 * Turns element texts of a profile into typed values and back. Reading goes from the reader's raw
 * text through a strict parse to the field, so a malformed number is reported instead of being
 * half taken. Writing hands the writer a finished text or boolean under the given tag.
 */
#include "ui/guiframework/GuiProfileValues.h"

#include <cwctype>

namespace guiprofile {

bool ParseNumber(const std::wstring& text, int64_t& value)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    const size_t digits = i;
    uint64_t magnitude = 0;
    for (; i < n && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        const uint64_t digit = uint64_t(text[i] - L'0');
        // Tests before multiplying, so the magnitude cannot wrap. It may reach
        // 9223372036854775808, one more than INT64_MAX, because that is the magnitude of the
        // smallest negative number; a last digit of 9 there is refused.
        if (magnitude > (uint64_t(INT64_MAX) + 1 - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    if (i == digits)
        return false;
    while (i < n && std::iswspace(text[i]))
        ++i;
    if (i != n)
        return false;
    if (!negative && magnitude > uint64_t(INT64_MAX))
        return false;
    // The unsigned subtraction also works for the smallest value, where negating a signed number
    // would overflow.
    value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

bool ReadBool(MSAXReader& reader, bool& field)
{
    return reader.ReadValue(field);
}

bool ReadText(MSAXReader& reader, std::wstring& field)
{
    return reader.ReadValue(field);
}

void WriteNumber(MSAXWriter& writer, const wchar_t* tag, int64_t value)
{
    writer.WriteValue(tag, std::to_wstring(value));
}

void WriteBool(MSAXWriter& writer, const wchar_t* tag, bool value)
{
    writer.WriteValue(tag, value);
}

void WriteText(MSAXWriter& writer, const wchar_t* tag, const std::wstring& value)
{
    writer.WriteValue(tag, value);
}

std::vector<std::wstring> SplitAtBars(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    size_t start = 0;
    while (start < text.size()) {
        const size_t bar = text.find(L'|', start);
        const size_t end = bar == std::wstring::npos ? text.size() : bar;
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        // Steps over the bar: "a||b|" gives "a" and "b", the empty stretch between the bars being
        // skipped.
        start = end + 1;
    }
    return pieces;
}

} // namespace guiprofile
