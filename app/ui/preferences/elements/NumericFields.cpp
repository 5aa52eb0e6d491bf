#include "ui/preferences/elements/NumericFields.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <charconv>
#include <string>

#include "platform/win/Format.h"

namespace {

std::string NarrowText(HWND window)
{
    wchar_t buffer[256] = {};
    const int length = window ? GetWindowTextW(window, buffer, 256) : 0;
    std::string text;
    for (int i = 0; i < length; ++i)
        text.push_back(buffer[i] < 128 ? char(buffer[i]) : '?');
    return text;
}

size_t SkipBlanks(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    return i;
}

void ShowMessage(unsigned id, const wchar_t* first, const wchar_t* second = nullptr)
{
    CString pattern;
    pattern.LoadString(id);
    const std::wstring text = second ? hvn::win::FormatW(pattern, first, second) : hvn::win::FormatW(pattern, first);
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
}

// The range check of every kind: `format` prints a bound ("%i" or "%g").
template <class T>
bool CheckRange(T value, bool inclusive, T minimum, T maximum, bool hasMinimum, bool hasMaximum, const wchar_t* format)
{
    wchar_t low[64], high[64];
    FormatNumberText(low, format, minimum);
    FormatNumberText(high, format, maximum);
    if (hasMinimum && hasMaximum) {
        const bool ok = inclusive ? (minimum <= value && value <= maximum) : (minimum < value && value < maximum);
        if (!ok)
            ShowMessage(inclusive ? NumberBetweenInclusive : NumberBetweenExclusive, low, high);
        return ok;
    }
    if (hasMaximum) {
        const bool ok = inclusive ? value <= maximum : value < maximum;
        if (!ok)
            ShowMessage(inclusive ? NumberAtMost : NumberBelow, high);
        return ok;
    }
    if (hasMinimum) {
        const bool ok = inclusive ? value >= minimum : value > minimum;
        if (!ok)
            ShowMessage(inclusive ? NumberAtLeast : NumberAbove, low);
        return ok;
    }
    return true;
}

bool CheckDoubleRange(double value, bool inclusive, double minimum, double maximum)
{
    return CheckRange(value, inclusive, minimum, maximum, minimum != -std::numeric_limits<double>::infinity(),
                      maximum != std::numeric_limits<double>::infinity(), L"%g");
}

} // namespace

bool ReadIntFromWindow(int& out, HWND window)
{
    const std::string text = NarrowText(window);
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // from_chars takes a '-' of its own, which would let "--5" read 5 and "+-5" read -5.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        return false;
    int base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        base = 16;
        i += 2;
    } else if (i < text.size() && text[i] == '0') {
        base = 8;
    }
    long long magnitude = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), magnitude, base);
    if (r.ec != std::errc() || r.ptr == text.data() + i)
        return false;
    const long long value = negative ? -magnitude : magnitude;
    if (value < INT_MIN || value > INT_MAX)
        return false;
    out = int(value);
    return true;
}

bool ReadDoubleFromWindow(double& out, HWND window)
{
    std::string text = NarrowText(window);
    std::replace(text.begin(), text.end(), ',', '.');
    size_t i = SkipBlanks(text);
    if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-')
        ++i;
    double value = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr == text.data() + i)
        return false;
    out = value;
    return true;
}

namespace {

// The exchange of one field: nothing while loading; a text that is no number, or a value
// the check refuses, fails it.
template <class T, class Read, class Check>
void ExchangeInRange(CDataExchange* pDX, int editId, Read read, Check check)
{
    const HWND edit = pDX->PrepareEditCtrl(editId);
    if (!pDX->m_bSaveAndValidate)
        return;
    T value = 0;
    if (!read(value, edit)) {
        AfxMessageBox(NumberMissing, MB_OK | MB_ICONERROR);
        pDX->Fail();
    }
    if (!check(value))
        pDX->Fail();
}

} // namespace

void DDX_IntInRange(CDataExchange* pDX, int editId, int minimum, int maximum)
{
    ExchangeInRange<int>(pDX, editId, ReadIntFromWindow,
                         [&](int value) { return CheckIntInRange(value, minimum, maximum); });
}

void DDX_DoubleInRange(int editId, bool inclusive, CDataExchange* pDX, double minimum, double maximum)
{
    ExchangeInRange<double>(pDX, editId, ReadDoubleFromWindow,
                            [&](double value) { return CheckDoubleRange(value, inclusive, minimum, maximum); });
}

bool CheckIntInRange(int value, int minimum, int maximum)
{
    return CheckRange(value, true, minimum, maximum, minimum != INT_MIN, maximum != INT_MAX, L"%i");
}

bool CheckDoubleInRange(double value, bool inclusive, double minimum, double maximum)
{
    return CheckDoubleRange(value, inclusive, minimum, maximum);
}

bool CheckFloatInRangeExclusive(float value, float maximum, float minimum)
{
    return CheckDoubleRange(double(value), false, double(minimum), double(maximum));
}

void FormatNumberText(wchar_t (&out)[64], const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = hvn::win::VFormatW(format, args);
    va_end(args);
    const size_t n = std::min<size_t>(text.size(), 63);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
}
