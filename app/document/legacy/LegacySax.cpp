/*
 * Converts between element text and numbers, flags and strings for the legacy readers and writers.
 * The read functions take the element's value from the reader, parse it into local storage and
 * assign the caller's variable only on success, so a default set beforehand survives bad numbers
 * or flags. Lists are separated by spaces, in writing as in reading.
 */
#include "document/legacy/readers/LegacySax.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>

#include "platform/win/Format.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace Old {

namespace {

// Each wcstoll call skips leading white space and starts where the last one stopped. Text after
// the last wanted number is not looked at: "12 34 56" with count 2 gives 12 and 34.
bool ParseInts(const std::wstring& text, int64_t* out, size_t count)
{
    const wchar_t* p = text.c_str();
    for (size_t i = 0; i < count; ++i) {
        wchar_t* end = nullptr;
        // wcstoll sets errno on overflow but does not clear it, so an old ERANGE would fail a good
        // number.
        errno = 0;
        const long long v = std::wcstoll(p, &end, 10);
        if (end == p || errno == ERANGE)
            return false;
        out[i] = v;
        p = end;
    }
    return true;
}

} // namespace

bool ReadInts(MSAXReader& reader, int32_t* values, size_t count)
{
    std::wstring text;
    reader.ReadValue(text);
    int64_t parsed[8];
    if (count > 8 || !ParseInts(text, parsed, count))
        return false;
    // All values are checked before the first is stored, so a list with one number out of range
    // changes nothing.
    for (size_t i = 0; i < count; ++i)
        if (parsed[i] < INT32_MIN || parsed[i] > INT32_MAX)
            return false;
    for (size_t i = 0; i < count; ++i)
        values[i] = int32_t(parsed[i]);
    return true;
}

bool ReadInt(MSAXReader& reader, int32_t& value)
{
    return ReadInts(reader, &value, 1);
}

bool ReadU16(MSAXReader& reader, uint16_t& value)
{
    std::wstring text;
    reader.ReadValue(text);
    int64_t v = 0;
    if (!ParseInts(text, &v, 1) || v < 0 || v > 0xFFFF)
        return false;
    value = uint16_t(v);
    return true;
}

bool ReadU32(MSAXReader& reader, uint32_t& value)
{
    std::wstring text;
    reader.ReadValue(text);
    int64_t v = 0;
    // Colours written as signed numbers come back as their bit pattern.
    if (!ParseInts(text, &v, 1) || v < INT32_MIN || v > int64_t(UINT32_MAX))
        return false;
    value = uint32_t(v);
    return true;
}

bool ReadBool(MSAXReader& reader, bool& value)
{
    std::wstring text;
    reader.ReadValue(text);
    size_t b = text.find_first_not_of(L" \t\r\n");
    if (b == std::wstring::npos)
        return false;
    // Cuts the surrounding white space: for " Yes" with a line break after it, b is 1 and the last
    // letter is at 3, so three characters remain and match "yes" once lowered.
    std::wstring word = text.substr(b, text.find_last_not_of(L" \t\r\n") - b + 1);
    for (wchar_t& c : word)
        c = wchar_t(std::towlower(c));
    if (word == L"true" || word == L"yes" || word == L"1") {
        value = true;
        return true;
    }
    if (word == L"false" || word == L"no" || word == L"0") {
        value = false;
        return true;
    }
    return false;
}

bool ReadFloat(MSAXReader& reader, float& value)
{
    double v = 0;
    if (!ReadDoubles(reader, &v, 1))
        return false;
    value = float(v);
    return true;
}

bool ReadDoubles(MSAXReader& reader, double* values, size_t count)
{
    std::wstring text;
    reader.ReadValue(text);
    double parsed[16];
    if (count > 16)
        return false;
    const wchar_t* p = text.c_str();
    for (size_t i = 0; i < count; ++i) {
        wchar_t* end = nullptr;
        parsed[i] = std::wcstod(p, &end);
        // wcstod accepts "inf" and "nan" and returns an infinite value on overflow; the finite
        // test refuses all of these.
        if (end == p || !std::isfinite(parsed[i]))
            return false;
        p = end;
    }
    for (size_t i = 0; i < count; ++i)
        values[i] = parsed[i];
    return true;
}

bool ReadText(MSAXReader& reader, std::wstring& text)
{
    return reader.ReadValue(text);
}

// The result can be read back by ReadInts for up to 8 values, its limit; an empty list writes an
// empty text.
bool WriteInts(MSAXWriter& writer, const wchar_t* tag, const int32_t* values, size_t count)
{
    std::wstring text;
    for (size_t i = 0; i < count; ++i)
        text += (i ? L" " : L"") + std::to_wstring(values[i]);
    return writer.WriteValue(tag, text);
}

bool WriteInt(MSAXWriter& writer, const wchar_t* tag, int64_t value)
{
    return writer.WriteValue(tag, std::to_wstring(value));
}

bool WriteBool(MSAXWriter& writer, const wchar_t* tag, bool value)
{
    return writer.WriteValue(tag, std::wstring(value ? L"true" : L"false"));
}

bool WriteText(MSAXWriter& writer, const wchar_t* tag, const std::wstring& text)
{
    return writer.WriteValue(tag, text);
}

bool WriteDoubles(MSAXWriter& writer, const wchar_t* tag, const double* values, size_t count)
{
    std::wstring text;
    // Seventeen significant digits bring any finite double back unchanged: 0.1 is written as
    // 0.10000000000000001 and reads as the same value.
    for (size_t i = 0; i < count; ++i)
        text += (i ? L" " : L"") + hvn::win::FormatW(L"%.17g", values[i]);
    return writer.WriteValue(tag, text);
}

} // namespace Old
