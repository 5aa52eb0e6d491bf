#include "ui/preferences/elements/PreferenceElements.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <cstring>
#include <cwchar>
#include <cwctype>

#include "base/settings/COXRegistry.h"
#include "common/MUserUnit.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/Printing.h"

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
        const bool more = floating && (c == '.' || c == 'e' || c == 'E' ||
                                       ((c == '-' || c == '+') && !out.empty() && (out.back() == 'e' || out.back() == 'E')));
        if (!digit && !more)
            break;
        out += c;
    }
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
    return r.ec == std::errc() ? v : T(0);
}

// scanf-style conversions from a cursor: blanks are skipped, then the longest number is
// taken; false (cursor unchanged) when none starts there.
bool ScanDouble(const std::wstring& text, size_t& pos, double& out)
{
    size_t i = pos;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t' || text[i] == L'\n' || text[i] == L'\r'))
        ++i;
    const std::string n = LeadingNumber(text.substr(i), true);
    if (n.empty())
        return false;
    const auto r = std::from_chars(n.data(), n.data() + n.size(), out);
    if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)
        return false;
    // The sign LeadingNumber dropped counts toward the consumed length.
    size_t used = size_t(r.ptr - n.data());
    if (i < text.size() && text[i] == L'+')
        ++used;
    pos = i + used;
    return true;
}

bool ScanUnsigned(const std::wstring& text, size_t& pos, uint32_t& out)
{
    size_t i = pos;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t' || text[i] == L'\n' || text[i] == L'\r'))
        ++i;
    size_t j = i;
    uint64_t v = 0;
    while (j < text.size() && text[j] >= L'0' && text[j] <= L'9') {
        v = v * 10 + uint64_t(text[j] - L'0');
        if (v > 0xFFFFFFFFull)
            v = 0xFFFFFFFFull;
        ++j;
    }
    if (j == i)
        return false;
    out = uint32_t(v);
    pos = j;
    return true;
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

std::wstring ToText(int64_t v)
{
    return hvn::win::FormatW(L"%I64d", static_cast<long long>(v));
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

void FromText(const std::wstring& text, int64_t& v)
{
    v = ParseInteger<int64_t>(text);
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

std::wstring ToText(const MColor& v)
{
    return hvn::win::FormatW(L"%f %f %f %f", double(v.red), double(v.green), double(v.blue), double(v.alpha));
}

void FromText(const std::wstring& text, MColor& v)
{
    double c[4] = {0, 0, 0, 1};
    size_t pos = 0;
    int n = 0;
    while (n < 4 && ScanDouble(text, pos, c[n]))
        ++n;
    if (n < 3) {
        v = MColor(0, 0, 0, -1);
        return;
    }
    if (n == 3)
        c[3] = 1;
    for (double& x : c)
        if (x > 1.0)
            x /= 255.0;
    v = MColor(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
}

std::wstring ToText(const MMaterial& v)
{
    return hvn::win::FormatW(L"%u %u %u %u %f", uint32_t(v.GetAmbient()), uint32_t(v.GetDiffuse()),
                             uint32_t(v.GetSpecular()), uint32_t(v.GetEmissive()), double(v.GetShininess()));
}

void FromText(const std::wstring& text, MMaterial& v)
{
    size_t pos = 0;
    uint32_t packed[4];
    double shininess = 0;
    if (ScanUnsigned(text, pos, packed[0]) && ScanUnsigned(text, pos, packed[1]) && ScanUnsigned(text, pos, packed[2]) &&
        ScanUnsigned(text, pos, packed[3]) && ScanDouble(text, pos, shininess)) {
        v.SetAmbient(packed[0]);
        v.SetDiffuse(packed[1]);
        v.SetSpecular(packed[2], float(shininess));
        v.SetEmissive(packed[3]);
        return;
    }
    double f[17];
    pos = 0;
    int n = 0;
    while (n < 17 && ScanDouble(text, pos, f[n]))
        ++n;
    if (n == 17) {
        const auto at = [&f](int i) { return float(f[i]); };
        v.SetAmbient(at(0), at(1), at(2), at(3));
        v.SetDiffuse(at(4), at(5), at(6), at(7));
        v.SetSpecular(at(8), at(9), at(10), at(11), at(16));
        v.SetEmissive(at(12), at(13), at(14), at(15));
        return;
    }
    v.SetAmbient(0, 0, 0, 0);
    v.SetDiffuse(0, 0, 0, 0);
    v.SetSpecular(0, 0, 0, 0, 0);
    v.SetEmissive(0, 0, 0, 0);
}

namespace {

// scanf's "%u" and "%i" from a cursor: blanks skipped, a sign, then decimal digits (for "%i"
// also 0x hexadecimal and 0 octal); "%u" wraps a negative number as the C library does.
bool ScanUnsignedField(const std::wstring& text, size_t& pos, uint32_t& out)
{
    const wchar_t* start = text.c_str() + pos;
    wchar_t* end = nullptr;
    const unsigned long long v = std::wcstoull(start, &end, 10);
    if (end == start)
        return false;
    out = uint32_t(v);
    pos += size_t(end - start);
    return true;
}

bool ScanSignedField(const std::wstring& text, size_t& pos, int32_t& out)
{
    const wchar_t* start = text.c_str() + pos;
    wchar_t* end = nullptr;
    const long long v = std::wcstoll(start, &end, 0);
    if (end == start)
        return false;
    out = int32_t(v);
    pos += size_t(end - start);
    return true;
}

// scanf's "%31s": blanks skipped, then at most 31 characters up to the next blank.
bool ScanWord(const std::wstring& text, size_t& pos, std::wstring& out)
{
    size_t i = pos;
    while (i < text.size() && std::iswspace(wint_t(text[i])))
        ++i;
    size_t j = i;
    while (j < text.size() && j - i < 31 && !std::iswspace(wint_t(text[j])))
        ++j;
    if (j == i)
        return false;
    out = text.substr(i, j - i);
    pos = j;
    return true;
}

int NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

} // namespace

bool DisplayHasFace(const std::wstring& face)
{
    HDC dc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!dc)
        return false;
    LOGFONTW wanted{};
    MLogFont::SetFaceName(wanted, face);
    // An empty face would enumerate every family.
    bool found = false;
    if (wanted.lfFaceName[0] != 0)
        EnumFontFamiliesExW(dc, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    DeleteDC(dc);
    return found;
}

std::wstring ToText(const MFontMillimeters& v)
{
    const LOGFONTW f = v.GetLogFont();
    return hvn::win::FormatW(L"%u %u %i %i %u %i %u %u %u %u %u %i %i %f %s", unsigned(f.lfCharSet),
                             unsigned(f.lfClipPrecision), int(f.lfEscapement), int(f.lfHeight), unsigned(f.lfItalic),
                             int(f.lfOrientation), unsigned(f.lfOutPrecision), unsigned(f.lfPitchAndFamily),
                             unsigned(f.lfQuality), unsigned(f.lfStrikeOut), unsigned(f.lfUnderline), int(f.lfWeight),
                             int(f.lfWidth), double(v.GetSize()), std::wstring(f.lfFaceName, wcsnlen(f.lfFaceName, 32)).c_str());
}

void FromText(const std::wstring& text, MFontMillimeters& v)
{
    v = MFontMillimeters();
    LOGFONTW f{};
    // The thirteen in the written order; a byte field keeps the low byte of its number.
    struct Field {
        BYTE* byte;
        LONG* number;
    };
    const Field fields[] = {{&f.lfCharSet, nullptr},     {&f.lfClipPrecision, nullptr}, {nullptr, &f.lfEscapement},
                            {nullptr, &f.lfHeight},      {&f.lfItalic, nullptr},        {nullptr, &f.lfOrientation},
                            {&f.lfOutPrecision, nullptr}, {&f.lfPitchAndFamily, nullptr}, {&f.lfQuality, nullptr},
                            {&f.lfStrikeOut, nullptr},   {&f.lfUnderline, nullptr},     {nullptr, &f.lfWeight},
                            {nullptr, &f.lfWidth}};
    size_t pos = 0;
    for (const Field& field : fields) {
        if (field.byte) {
            uint32_t n = 0;
            if (!ScanUnsignedField(text, pos, n))
                return;
            *field.byte = BYTE(n);
        } else {
            int32_t n = 0;
            if (!ScanSignedField(text, pos, n))
                return;
            *field.number = LONG(n);
        }
    }
    double size = 0;
    std::wstring face, word;
    if (!ScanDouble(text, pos, size) || !ScanWord(text, pos, face))
        return;
    for (int w = 0; w < 2 && ScanWord(text, pos, word); ++w)
        face += L" " + word;
    if (DisplayHasFace(face)) {
        MLogFont::SetFaceName(f, face);
    } else {
        f = LOGFONTW{};
        MLogFont::SetFaceName(f, L"Arial");
        f.lfHeight = -13;
    }
    v.SetLogFont(f);
    v.SetSize(float(size));
}

namespace {
template <class T>
void AppendRaw(std::string& out, T v)
{
    static_assert(std::is_trivially_copyable_v<T>);
    std::make_unsigned_t<std::conditional_t<std::is_integral_v<T>, T,
                                            std::conditional_t<sizeof(T) == 4, int32_t, int64_t>>>
        bits;
    static_assert(sizeof(bits) == sizeof(T));
    std::memcpy(&bits, &v, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        out += char(uint8_t(bits >> (8 * i)));
}

void AppendColour(std::string& out, float r, float g, float b, float a)
{
    for (float c : {r, g, b, a})
        AppendRaw(out, c);
}
} // namespace

void AppendBytes(std::string& out, bool v)
{
    out += char(v ? 1 : 0);
}
void AppendBytes(std::string& out, int32_t v)
{
    AppendRaw(out, v);
}
void AppendBytes(std::string& out, uint32_t v)
{
    AppendRaw(out, v);
}
void AppendBytes(std::string& out, int64_t v)
{
    AppendRaw(out, v);
}
void AppendBytes(std::string& out, float v)
{
    AppendRaw(out, v);
}
void AppendBytes(std::string& out, double v)
{
    AppendRaw(out, v);
}
void AppendBytes(std::string& out, const std::wstring& v)
{
    out += hvn::win::WideToUtf16LE(v);
}
void AppendBytes(std::string& out, const MColor& v)
{
    AppendColour(out, v.red, v.green, v.blue, v.alpha);
}
void AppendBytes(std::string& out, const MFontMillimeters& v)
{
    uint8_t packed[hvn::win::kLogFontBytes];
    hvn::win::PackLogFont(v.GetLogFont(), packed);
    out.append(reinterpret_cast<const char*>(packed), sizeof packed);
    const MColor colour = v.GetColor();
    AppendColour(out, colour.red, colour.green, colour.blue, colour.alpha);
    AppendRaw(out, v.GetSize());
}
void AppendBytes(std::string& out, const MMaterial& v)
{
    float c[4];
    v.GetAmbient(c[0], c[1], c[2], c[3]);
    AppendColour(out, c[0], c[1], c[2], c[3]);
    v.GetDiffuse(c[0], c[1], c[2], c[3]);
    AppendColour(out, c[0], c[1], c[2], c[3]);
    v.GetSpecular(c[0], c[1], c[2], c[3]);
    AppendColour(out, c[0], c[1], c[2], c[3]);
    AppendRaw(out, v.GetShininess());
    v.GetEmissive(c[0], c[1], c[2], c[3]);
    AppendColour(out, c[0], c[1], c[2], c[3]);
}

uint8_t XorBytes(const std::string& bytes)
{
    uint8_t x = 0;
    for (char c : bytes)
        x ^= uint8_t(c);
    return x;
}

std::optional<std::wstring> RegistryText(COXRegistry& registry, const std::wstring& ownKey,
                                         const std::wstring& ownName, int32_t ownIndex, const wchar_t* key,
                                         const wchar_t* name, int32_t fieldIndex)
{
    const bool own = !ownKey.empty() && !ownName.empty();
    const bool given = key && name;
    if (!own && !given)
        return std::nullopt;
    const std::wstring k = key ? std::wstring(key) : ownKey;
    const std::wstring n = name ? std::wstring(name) : ownName;
    if (k.empty() || n.empty())
        return std::nullopt;
    if (fieldIndex == -1)
        fieldIndex = ownIndex;
    if (!registry.OpenKey(k.c_str(), KEY_READ))
        return std::nullopt;
    CString value;
    const bool read = registry.GetStringValue(n.c_str(), value);
    registry.CloseKey();
    if (!read)
        return std::nullopt;
    std::wstring text(value.GetString());
    size_t at = 0;
    for (int32_t i = 0; i < fieldIndex; ++i) {
        const size_t blank = text.find(L' ', at);
        if (blank == std::wstring::npos)
            return std::nullopt;
        at = blank + 1;
    }
    return text.substr(at);
}

bool InchesAreCurrent()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

} // namespace preferencetext

CPreferencesChapterRP::~CPreferencesChapterRP() = default;

void CPreferencesChapterRP::ResetToDefaults()
{
    for (auto& [tag, chapter] : m_chapters)
        if (auto* rp = dynamic_cast<CPreferencesChapterRP*>(chapter))
            rp->ResetToDefaults();
    for (auto& [tag, element] : m_elements)
        if (auto* rp = dynamic_cast<IPreferenceItemRP*>(element))
            rp->ResetToDefault();
}

bool CPreferencesChapterRP::ReadFromRegistry(COXRegistry& registry, const wchar_t*, const wchar_t*, int32_t)
{
    for (auto& [tag, chapter] : m_chapters)
        if (auto* rp = dynamic_cast<CPreferencesChapterRP*>(chapter))
            rp->ReadFromRegistry(registry, nullptr, nullptr, -1);
    for (auto& [tag, element] : m_elements)
        if (auto* rp = dynamic_cast<IRegistryElement*>(element))
            rp->ReadFromRegistry(registry, nullptr, nullptr, -1);
    OnRegistryRead();
    return true;
}

void CPreferencesChapterRP::TakeMonitorSnapshot()
{
    for (auto& [tag, chapter] : m_chapters)
        if (auto* rp = dynamic_cast<CPreferencesChapterRP*>(chapter))
            rp->TakeMonitorSnapshot();
    for (auto& [tag, element] : m_elements)
        if (auto* m = dynamic_cast<CPreferencesElementMonitorableMix*>(element))
            m->TakeMonitorSnapshot();
}

bool CPreferencesChapterRP::HasMonitoredChanges(const wchar_t* filter) const
{
    for (const auto& [tag, chapter] : m_chapters)
        if (auto* rp = dynamic_cast<CPreferencesChapterRP*>(chapter); rp && rp->HasMonitoredChanges(filter))
            return true;
    for (const auto& [tag, element] : m_elements) {
        if (filter && tag.find(filter) == std::wstring::npos)
            continue;
        if (auto* m = dynamic_cast<CPreferencesElementMonitorableMix*>(element); m && m->HasMonitoredChange())
            return true;
    }
    return false;
}

namespace {

// Read-only: a load finds the current elements under the former tags; nothing is written.
class FormerPreferenceChapter : public CPreferenceChapter {
public:
    FormerPreferenceChapter(const wchar_t* tag,
                            std::initializer_list<std::pair<const wchar_t*, CPreferenceElement*>> elements)
        : CPreferenceChapter(tag)
    {
        for (const auto& [former, element] : elements)
            if (element)
                m_elements[former] = element;
    }
    bool Save(MSAXWriter&) override { return true; }
    bool Save(MXMLWriter&) override { return true; }
    void Dump(int&) override {}
};

} // namespace

void CPreferencesChapterRP::AddFormerChapter(
    const wchar_t* formerTag, std::initializer_list<std::pair<const wchar_t*, CPreferenceElement*>> elements)
{
    auto chapter = std::make_unique<FormerPreferenceChapter>(formerTag, elements);
    if (_Insert(chapter.get()))
        m_formerChapters.push_back(std::move(chapter));
}

CPreferencesChapterRP* CPreferencesChapterRP::AddChapter(std::unique_ptr<CPreferencesChapterRP> chapter)
{
    if (!chapter)
        return nullptr;
    CPreferencesChapterRP* raw = chapter.get();
    _Insert(raw);
    m_ownedChapters.push_back(std::move(chapter));
    return raw;
}
