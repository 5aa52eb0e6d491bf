/*
 * Turns table defaults into numbers and moves single member values between records and XML. The
 * field tables call these overloads by member type, after resetting the record through Evaluate.
 * Number and flag readers parse into a local and assign on success, so an unusable text leaves the
 * default or earlier value standing.
 */
#include "machines/fields/ParameterFields.h"

#include <cwctype>
#include <cmath>
#include <limits>

#include "common/MInternalUnits.h"
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "xmlpersist/MStreamText.h"

namespace MachineLayer::Fields {

// The scale loses its fraction first. With a scale of 1000.7, a default of 0.0016 mm becomes 1.6,
// which an integral member gets as 1; the rounded kind gives 2.
double Evaluate(const Default& d, bool integral)
{
    const double scale = std::trunc(StdBase::MInternalUnits::Get());
    double v = d.value;
    switch (d.kind) {
    case Default::Fixed:
        break;
    case Default::Millimetres:
        v = scale * d.value;
        break;
    case Default::SquareMm:
        v = scale * scale * d.value;
        break;
    case Default::RoundedMm:
        v = std::round(scale * d.value);
        break;
    }
    if (!integral)
        return v;
    // A scale far beyond any machine's must not make an integer default undefined.
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // NaN fails both comparisons, so it needs its own test and becomes 0. At a scale of 100000000,
    // 30 mm would be 3000000000 and is held at 2147483647.
    v = std::trunc(v);
    return std::isnan(v) ? 0 : v < lo ? lo : v > hi ? hi : v;
}

bool ReadMember(MSAXReader& r, bool& v)
{
    // The stream reads any unknown word as false; a flag keeps its value unless the text
    // names one.
    std::wstring text;
    if (!r.ReadValue(text))
        return false;
    std::wstring word;
    // Drops blanks anywhere in the text and ignores case, so " TRUE " matches "true", while "2"
    // matches nothing and leaves the flag.
    for (const wchar_t c : text)
        if (!std::iswspace(c))
            word += static_cast<wchar_t>(std::towlower(c));
    if (word == L"true" || word == L"1" || word == L"yes")
        v = true;
    else if (word == L"false" || word == L"0" || word == L"no")
        v = false;
    else
        return false;
    return true;
}

bool ReadMember(MSAXReader& r, int32_t& v)
{
    int x = 0;
    if (!r.ReadValue(x))
        return false;
    v = x;
    return true;
}

bool ReadMember(MSAXReader& r, uint16_t& v)
{
    int x = 0;
    // The range is checked before narrowing, since the cast would turn 70000 into 4464 and -1 into
    // 65535.
    if (!r.ReadValue(x) || x < 0 || x > std::numeric_limits<uint16_t>::max())
        return false;
    v = uint16_t(x);
    return true;
}

bool ReadMember(MSAXReader& r, float& v)
{
    return r.ReadValue(v);
}

bool ReadMember(MSAXReader& r, double& v)
{
    std::wstring text;
    r.ReadValue(text);
    if (text.empty())
        return false;
    MStreamTextIn in(text);
    double x = 0;
    in >> x;
    // Infinity and NaN are refused along with text that does not parse.
    if (in.fail() || !std::isfinite(x))
        return false;
    v = x;
    return true;
}

bool ReadMember(MSAXReader& r, std::wstring& v)
{
    return r.ReadValue(v);
}

bool ReadMember(MSAXReader& r, std::array<int32_t, 3>& v)
{
    return ReadPointValue(r, v);
}

bool ReadMember(MSAXReader& r, MColor& v)
{
    return ReadColorValue(r, v);
}

bool WriteMember(MSAXWriter& w, const wchar_t* tag, bool v)
{
    return w.WriteValue(tag, v);
}

bool WriteMember(MSAXWriter& w, const wchar_t* tag, int32_t v)
{
    return w.WriteValue(tag, std::to_wstring(v));
}

bool WriteMember(MSAXWriter& w, const wchar_t* tag, uint16_t v)
{
    return w.WriteValue(tag, static_cast<unsigned int>(v));
}

bool WriteMember(MSAXWriter& w, const wchar_t* tag, float v)
{
    return w.WriteValue(tag, v, 8, false);
}

bool WriteMember(MSAXWriter& w, const wchar_t* tag, double v)
{
    // Seventeen significant digits are enough for a double to read back as the same value.
    return w.WriteValue(tag, v, 17, false);
}

bool WriteMember(MSAXWriter& w, const wchar_t* tag, const std::wstring& v)
{
    return w.WriteValue(tag, v);
}

bool WriteMember(MSAXWriter& w, const wchar_t* tag, const std::array<int32_t, 3>& v)
{
    w.WriteStartTag(tag);
    const bool ok = WritePointValue(w, v);
    // The end tag is written first in the expression: with `ok` in front, failed content would
    // skip it and leave the element open.
    return w.WriteEndTag(tag) && ok;
}

bool WriteMember(MSAXWriter& w, const wchar_t* tag, const MColor& v)
{
    w.WriteStartTag(tag);
    const bool ok = WriteColorValue(w, v);
    // Same order as for points, so the colour's element closes even when its content fails.
    return w.WriteEndTag(tag) && ok;
}

} // namespace MachineLayer::Fields
