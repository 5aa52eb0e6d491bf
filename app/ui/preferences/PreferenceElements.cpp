/*
 * Turns preference values into text and back, and gives chapters their reset and ownership.
 * Reading a number takes two steps: LeadingNumber cuts out the characters that can belong to it,
 * then from_chars converts them, so trailing text is dropped and the locale plays no part.
 * Chapters reach their children through the tree's maps of plain pointers, while separate vectors
 * own them.
 */
#include "ui/preferences/PreferenceElements.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/MUserUnit.h"
#include "platform/win/Format.h"

namespace preferencetext {

namespace {

// The number at the start of the text (after blanks) in the C locale: sign, digits and, for
// floating values, fraction and exponent; the rest is ignored.
std::string LeadingNumber(const std::wstring& text, bool floating)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t' || text[i] == L'\n' || text[i] == L'\r'))
        ++i;
    std::string out;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        out += char(text[i++]);
    for (; i < text.size() && text[i] < 128; ++i) {
        const char c = char(text[i]);
        const bool digit = c >= '0' && c <= '9';
        // A sign inside the number counts only right behind the exponent letter: "1.5e-3mm" gives
        // "1.5e-3", while "10-3" stops at "10".
        const bool more = floating && (c == '.' || c == 'e' || c == 'E' ||
                                       ((c == '-' || c == '+') && !out.empty() && (out.back() == 'e' || out.back() == 'E')));
        if (!digit && !more)
            break;
        out += c;
    }
    // from_chars refuses a leading plus, so "+5" has to become "5" first.
    if (!out.empty() && out[0] == '+')
        out.erase(0, 1);
    return out;
}

template <class T>
T ParseInteger(const std::wstring& text)
{
    const std::string n = LeadingNumber(text, false);
    int64_t v = 0;
    const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
    // Overflow saturates: past 64 bits the sign picks the limit, then the limits of T apply. For
    // uint32_t "-5" gives 0 and "5000000000" gives 4294967295.
    if (r.ec == std::errc::result_out_of_range)
        v = n[0] == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    else if (r.ec != std::errc())
        return 0;
    if (v < int64_t(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v > int64_t(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(v);
}

template <class T>
T ParseFloating(const std::wstring& text)
{
    const std::string n = LeadingNumber(text, true);
    T v = 0;
    const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
    // Unlike the integers, a value out of range such as "1e999" gives 0, not the limit.
    return r.ec == std::errc() ? v : T(0);
}

} // namespace

std::wstring ToText(bool v)
{
    return v ? L"true" : L"false";
}

std::wstring ToText(int32_t v)
{
    return hvn::win::FormatW(L"%d", v);
}

std::wstring ToText(uint32_t v)
{
    return hvn::win::FormatW(L"%u", v);
}

std::wstring ToText(float v)
{
    return hvn::win::FormatW(L"%f", double(v));
}

std::wstring ToText(double v)
{
    return hvn::win::FormatW(L"%f", v);
}

std::wstring ToText(const std::wstring& v)
{
    return v;
}

void FromText(const std::wstring& text, bool& v)
{
    // The words must match exactly: "True" has no leading number and so reads as false, while "2"
    // reads as true.
    if (text == L"true")
        v = true;
    else if (text == L"false")
        v = false;
    else
        v = ParseInteger<int32_t>(text) != 0;
}

void FromText(const std::wstring& text, int32_t& v)
{
    v = ParseInteger<int32_t>(text);
}

void FromText(const std::wstring& text, uint32_t& v)
{
    v = ParseInteger<uint32_t>(text);
}

void FromText(const std::wstring& text, float& v)
{
    v = ParseFloating<float>(text);
}

void FromText(const std::wstring& text, double& v)
{
    v = ParseFloating<double>(text);
}

void FromText(const std::wstring& text, std::wstring& v)
{
    v = text;
}

bool InchesAreCurrent()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

} // namespace preferencetext

CPreferencesChapterRP::~CPreferencesChapterRP() = default;

void CPreferencesChapterRP::ResetToDefaults()
{
    // Only children that carry the application's interfaces are reset; others found in the maps
    // keep their values.
    for (auto& [tag, chapter] : m_chapters)
        if (auto* rp = dynamic_cast<CPreferencesChapterRP*>(chapter))
            rp->ResetToDefaults();
    for (auto& [tag, element] : m_elements)
        if (auto* rp = dynamic_cast<IPreferenceItemRP*>(element))
            rp->ResetToDefault();
}

CPreferencesChapterRP* CPreferencesChapterRP::AddChapter(std::unique_ptr<CPreferencesChapterRP> chapter)
{
    if (!chapter)
        return nullptr;
    CPreferencesChapterRP* raw = chapter.get();
    // The tree gets the plain pointer, the vector the ownership. Moving the unique_ptr leaves the
    // chapter where it is, so raw stays valid.
    _Insert(raw);
    m_ownedChapters.push_back(std::move(chapter));
    return raw;
}
