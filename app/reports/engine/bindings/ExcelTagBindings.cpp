/*
 * Stores the tag bindings of a workbook in the quotation file, orders them by tag and turns cell
 * values into text. Saving and loading go through a pair of text helpers that prefix UTF-8 bytes
 * with a 16-bit length, and loading checks each length or count against the bytes left in the
 * stream. The list order rests on CompareTagsNoCase, which insertion, lookup and removal all
 * share. The two Variant functions differ in ownership: VariantToText clears its argument,
 * VariantToDisplayText does not.
 */
#include "reports/engine/bindings/ExcelTagBindings.h"

#include <cmath>
#include <cstdio>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "common/files/MFile.h"
#include "platform/win/CodePage.h"

namespace reports {

namespace {

// Bytes left to read in the stream; a negative size or position counts as nothing left.
int64_t BindingBytesLeft(MFile& stream)
{
    const int64_t size = stream.SIZE();
    const int64_t at = stream.TELL();
    return (size < 0 || at < 0 || at > size) ? 0 : size - at;
}

bool SaveBindingText(MFile& stream, const std::wstring& text)
{
    const std::string utf8 = hvn::win::WideToUtf8(text);
    // The length field has 16 bits and counts UTF-8 bytes, not characters.
    if (utf8.size() > 0xFFFF)
        return false;
    const uint16_t length = uint16_t(utf8.size());
    if (stream.WRITE(&length, 1) != 1)
        return false;
    return utf8.empty() || stream.WRITE(utf8.data(), unsigned(utf8.size())) == utf8.size();
}

bool LoadBindingText(MFile& stream, std::wstring& text)
{
    uint16_t length = 0;
    // Checked before the buffer is allocated; text keeps its old content on every failure.
    if (stream.READ(&length, 1) != 1 || BindingBytesLeft(stream) < length)
        return false;
    std::string utf8(length, '\0');
    if (length && stream.READ(utf8.data(), length) != length)
        return false;
    text = hvn::win::Utf8ToWide(utf8);
    return true;
}

std::wstring BindingWide(const char* narrow)
{
    std::wstring out;
    for (const char* p = narrow; *p; ++p)
        out += wchar_t(static_cast<unsigned char>(*p));
    return out;
}

// The date parts of an automation date; false outside years 100 to 9999.
bool BindingDateParts(double date, int parts[6])
{
    if (!std::isfinite(date) || date < -657434.0 || date >= 2958466.0)
        return false;
    // Whole seconds, rounded; the fraction counts away from the day for dates before 1900.
    double day = std::floor(date);
    // The fraction of a negative date still runs forward in the day. For -1.25, floor gives -2 and
    // 0.75; the correction gives day -1 and 0.25, which is 6:00 on 29 December 1899.
    double fraction = date - day;
    if (date < 0 && fraction > 0) {
        day = std::ceil(date);
        fraction = day - date;
    }
    int64_t seconds = int64_t(std::llround(fraction * 86400.0));
    int64_t days = int64_t(day);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += date < 0 ? -1 : 1;
    }
    // Days since 1899-12-30 to a civil date (proleptic Gregorian).
    int64_t z = days + 693594 + 306 - 1; // days since 0000-03-01
    // An era is 400 years of 146097 days. Day 0 gives z 693899, era 4 and doe 109511, then yoe 299
    // and doy 304, which ends as 30 December 1899.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Years start on 1 March here, which puts the leap day last. Month 0 is March and 11 is
    // February, so January and February belong to the next civil year.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    parts[0] = int(d);
    parts[1] = int(m);
    parts[2] = int(y);
    parts[3] = int(seconds / 3600);
    parts[4] = int(seconds / 60 % 60);
    parts[5] = int(seconds % 60);
    return true;
}

// Currency in the C locale: the ten-thousandths without trailing zeros.
std::wstring BindingCurrencyText(int64_t tenThousandths)
{
    const bool negative = tenThousandths < 0;
    // Negated as unsigned, because the smallest 64-bit value has no positive signed counterpart.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(tenThousandths) : uint64_t(tenThousandths);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 10000), static_cast<unsigned long long>(magnitude % 10000));
    std::string text = buffer;
    // 12500 prints as "1.2500" and becomes "1.25"; 20000 becomes "2." and then "2". The point
    // stops the loop, so zeros of the whole part stay.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return BindingWide(text.c_str());
}

// Letter case folded as Unicode defines it, whatever locale the process runs in.
wint_t BindingFold(char16_t unit)
{
    // Created once and kept for the life of the process. If the locale is unavailable, folding
    // falls back to the process locale.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    if (unit < 0x80)
        return (unit >= u'A' && unit <= u'Z') ? wint_t(unit - u'A' + u'a') : wint_t(unit);
    // Surrogates stay themselves: a pair compares by its units.
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return wint_t(unit);
    return utf8 ? towlower_l(wint_t(unit), utf8) : std::towlower(wint_t(unit));
}

} // namespace

int CompareTagsNoCase(const std::wstring& a, const std::wstring& b)
{
    // Compared as UTF-16 units, so the order does not depend on the width of wchar_t.
    const std::u16string x = hvn::win::WideToUtf16(a), y = hvn::win::WideToUtf16(b);
    const size_t n = x.size() < y.size() ? x.size() : y.size();
    for (size_t i = 0; i < n; ++i) {
        const wint_t p = BindingFold(x[i]), q = BindingFold(y[i]);
        if (p != q)
            return p < q ? -1 : 1;
    }
    // With an equal common part the shorter tag comes first: "AB" sorts before "abc".
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

bool MExcelTagAddressBinding::operator<(const MExcelTagAddressBinding& other) const
{
    // Sheet and address do not count, so one tag on several cells gives equivalent bindings, which
    // the multiset keeps side by side.
    return CompareTagsNoCase(m_tag, other.m_tag) < 0;
}

bool MExcelTagAddressBinding::Save(MFile& stream) const
{
    // Both lengths are checked first; otherwise a too long address would show up after the tag and
    // sheet were already written.
    if (hvn::win::WideToUtf8(m_tag).size() > 0xFFFF || hvn::win::WideToUtf8(m_address).size() > 0xFFFF)
        return false;
    const int32_t sheet = m_sheet;
    return SaveBindingText(stream, m_tag) && stream.WRITE(&sheet, 1) == 1 && SaveBindingText(stream, m_address);
}

bool MExcelTagAddressBinding::Load(MFile& stream)
{
    std::wstring tag, address;
    int32_t sheet = 0;
    if (!LoadBindingText(stream, tag) || stream.READ(&sheet, 1) != 1 || !LoadBindingText(stream, address))
        return false;
    m_tag = std::move(tag);
    m_sheet = sheet;
    m_address = std::move(address);
    // The stream holds no value, so one left from earlier content must not survive.
    m_value.clear();
    return true;
}

size_t MExcelTagAddressList::Remove(const std::wstring& tag)
{
    // The order looks at the tag alone, so sheet 0 and an empty address are enough for the key.
    const MExcelTagAddressBinding key(tag, 0, {});
    const auto range = m_items.equal_range(key);
    // Counted before the erase, which invalidates the range.
    const size_t removed = size_t(std::distance(range.first, range.second));
    m_items.erase(range.first, range.second);
    return removed;
}

bool SaveBindingCount(MFile& stream, uint32_t count)
{
    return stream.WRITE(&count, 1) == 1;
}

// The size test multiplies in 64 bits, since a large 32-bit count times 8 would wrap round and
// pass.
bool LoadBindingCount(MFile& stream, uint32_t& count)
{
    if (stream.READ(&count, 1) != 1)
        return false;
    // Each binding takes at least its two lengths and its sheet.
    return int64_t(count) * 8 <= BindingBytesLeft(stream);
}

std::wstring VariantToText(VARIANT& value)
{
    std::wstring text;
    const VARTYPE type = VARTYPE(value.vt & ~VT_BYREF);
    if (type != VT_EMPTY && type != VT_NULL && type != VT_ERROR) {
        // Currency held directly is formatted here, which keeps the decimal separator independent
        // of the locale. A by-reference one goes through the conversion, as its amount is not
        // stored in the variant itself.
        if (type == VT_CY && !(value.vt & VT_BYREF)) {
            text = BindingCurrencyText(value.cyVal.int64);
        } else {
            VARIANT converted;
            VariantInit(&converted);
            if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_BSTR)))
                text = hvn::com::BstrToWide(converted.bstrVal);
            VariantClear(&converted);
        }
    }
    VariantClear(&value);
    return text;
}

std::wstring VariantToDisplayText(const VARIANT& value)
{
    char buffer[96];
    // The type is matched exactly, so by-reference values end in the default case.
    switch (value.vt) {
    case VT_EMPTY:
        return L"<Empty>";
    case VT_I4:
        std::snprintf(buffer, sizeof buffer, "%d", int(value.lVal));
        return BindingWide(buffer);
    case VT_R8:
        std::snprintf(buffer, sizeof buffer, "%f", value.dblVal);
        return BindingWide(buffer);
    case VT_CY:
        return BindingCurrencyText(value.cyVal.int64);
    case VT_DATE: {
        int p[6] = {-1, -1, -1, -1, -1, -1};
        if (!BindingDateParts(value.date, p))
            for (int& x : p)
                x = -1;
        // Parts are not padded: a date value of 1.5 reads "31-12-1899 12h0m0s".
        std::snprintf(buffer, sizeof buffer, "%d-%d-%d %dh%dm%ds", p[0], p[1], p[2], p[3], p[4], p[5]);
        return BindingWide(buffer);
    }
    case VT_BSTR:
        return hvn::com::BstrToWide(value.bstrVal);
    default:
        std::snprintf(buffer, sizeof buffer, "<Unknown: %d>", int(value.vt));
        return BindingWide(buffer);
    }
}

} // namespace reports
