#include "shell/startup/MProductDefinition.h"

#include <cstdlib>

#include "platform/win/Format.h"
#include "shell/startup/LanguageLibrary.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

struct ProductRow {
    const wchar_t* line;
    const wchar_t* product;
    int32_t lineCode;
    int32_t productCode;
};

// The maker's product lines this program knows: its own, with its editions, and the
// maker's development kit, whose definition files this program must refuse.
const ProductRow kProducts[] = {
    {L"HvnSDK", L"HvnSDK", 1, 1},
    {L"Corvan", L"Corvan", MProductDefinition::CorvanProductLine, 1},
    {L"Corvan", L"Corvan Light", MProductDefinition::CorvanProductLine, 2},
    {L"Corvan", L"Corvan Professional", MProductDefinition::CorvanProductLine, 3},
    {L"Corvan", L"Corvan Meridex", MProductDefinition::CorvanProductLine, 4},
    {L"Corvan", L"Corvan Kyvern", MProductDefinition::CorvanProductLine, 5},
    {L"Corvan Jewelry", L"Corvan Jewelry", MProductDefinition::JewelleryProductLine, 1},
};

constexpr size_t kTitleRoom = 255;

std::wstring Fit(std::wstring text)
{
    if (text.size() > kTitleRoom)
        text.resize(kTitleRoom);
    return text;
}

std::wstring From(const std::wstring& text, size_t position)
{
    return position < text.size() ? text.substr(position) : std::wstring();
}

// A decimal integer of 32 bits; false for anything else.
bool ParseInt(const std::wstring& text, int32_t& value)
{
    if (text.empty() || text.size() > 11)
        return false;
    wchar_t* end = nullptr;
    const long long v = std::wcstoll(text.c_str(), &end, 10);
    if (!end || *end != 0 || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}

} // namespace

MProductDefinition& MProductDefinition::GetInstance()
{
    static MProductDefinition instance;
    return instance;
}

MProductDefinition::MProductDefinition()
{
    Clear();
}

void MProductDefinition::Clear()
{
    m_productLineCode = m_productCode = m_languageCode = 0;
    m_productLine.clear();
    m_product.clear();
    m_title.clear();
    for (int32_t& v : m_distributionVersion)
        v = 0;
    for (int32_t& v : m_buildVersion)
        v = 0;
    m_section = 0;
}

void MProductDefinition::SetProduct(const std::wstring& line, const std::wstring& product)
{
    m_productLine = line;
    m_product = product;
}

void MProductDefinition::SetDistributionVersion(int32_t major, int32_t minor, int32_t fixed)
{
    m_distributionVersion[0] = major;
    m_distributionVersion[1] = minor;
    m_distributionVersion[2] = fixed;
}

void MProductDefinition::SetBuildVersion(int32_t major, int32_t minor, int32_t fixed, int32_t build)
{
    m_buildVersion[0] = major;
    m_buildVersion[1] = minor;
    m_buildVersion[2] = fixed;
    m_buildVersion[3] = build;
}

int32_t MProductDefinition::GetLanguageName(std::wstring& name) const
{
    name = ::GetLanguageName(m_languageCode);
    return m_languageCode;
}

bool MProductDefinition::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"ProductDefinition")
        return true;
    if (tag == L"BuildVersion" || tag == L"DistrVersion") {
        m_section = tag == L"BuildVersion" ? 1 : 2;
        return true;
    }
    if (tag == L"ProductLine" || tag == L"Product" || tag == L"Title") {
        std::wstring text;
        if (!reader.ReadValue(text))
            return false;
        (tag == L"ProductLine" ? m_productLine : tag == L"Product" ? m_product : m_title) = text;
        return true;
    }
    if (tag == L"Language") {
        m_languageCode = 0;
        std::wstring text;
        if (!reader.ReadValue(text))
            return false;
        const int32_t code = FindLanguageCode(text);
        if (code < 0)
            return false;
        m_languageCode = code;
        return true;
    }
    int32_t index = -1;
    if (tag == L"Major")
        index = 0;
    else if (tag == L"Minor")
        index = 1;
    else if (tag == L"Fixed")
        index = 2;
    else if (tag == L"Build" && m_section == 1)
        index = 3;
    if (index < 0 || m_section == 0)
        return false;
    std::wstring text;
    int32_t value = 0;
    if (!reader.ReadValue(text) || !ParseInt(text, value))
        return false;
    (m_section == 1 ? m_buildVersion : m_distributionVersion)[index] = value;
    return true;
}

void MProductDefinition::HandleEndTag(const std::wstring& tag)
{
    if (tag == L"BuildVersion" || tag == L"DistrVersion")
        m_section = 0;
}

MProductDefinition::FrontEnd MProductDefinition::GetFrontEnd() const
{
    if (m_productLineCode != CorvanProductLine)
        return FrontEnd::None;
    switch (m_productCode) {
    case 2:
        return FrontEnd::Light;
    case 4:
        return FrontEnd::Meridex;
    case 5:
        return FrontEnd::Kyvern;
    default:
        return FrontEnd::None;
    }
}

bool MProductDefinition::LookUpProduct()
{
    for (const ProductRow& row : kProducts) {
        if (m_productLine == row.line && m_product == row.product) {
            m_productLineCode = row.lineCode;
            m_productCode = row.productCode;
            m_productLine = row.line;
            m_product = row.product;
            return true;
        }
    }
    return false;
}

bool MProductDefinition::Load(const std::wstring& path)
{
    try {
        MSAXReader reader;
        reader.Parse(path.c_str(), this);
    } catch (...) {
        // A missing or damaged file; start-up tells the user.
        return false;
    }
    return LookUpProduct();
}

bool MProductDefinition::Write(const std::wstring& path) const
{
    try {
        MSAXWriter writer;
        writer.SetXMLEncoding(XML_ENCODING_UTF8);
        writer.SetProjectTag(L"ProductDefinition");
        writer.SetProjectNamespaceName(L"");
        if (!writer.OpenXMLBase64(path.c_str()))
            return false;
        writer.WriteValue(L"ProductLine", m_productLine);
        writer.WriteValue(L"Product", m_product);
        writer.WriteValue(L"Title", m_title);
        writer.WriteValue(L"Language", std::wstring(::GetLanguageName(m_languageCode)));
        const wchar_t* names[4] = {L"Major", L"Minor", L"Fixed", L"Build"};
        writer.WriteStartTag(L"BuildVersion");
        for (int i = 0; i < 4; ++i)
            writer.WriteValue(names[i], std::to_wstring(m_buildVersion[i]));
        writer.WriteEndTag(L"BuildVersion");
        writer.WriteStartTag(L"DistrVersion");
        for (int i = 0; i < 3; ++i)
            writer.WriteValue(names[i], std::to_wstring(m_distributionVersion[i]));
        writer.WriteEndTag(L"DistrVersion");
        return writer.Close();
    } catch (...) {
        return false;
    }
}

std::wstring MProductDefinition::GetVersionText() const
{
    const int32_t* v = m_distributionVersion;
    if (v[2] != 0)
        return hvn::win::FormatW(L"%i.%i%i", v[0], v[1], v[2]);
    if (v[0] != 0 || v[1] != 0)
        return hvn::win::FormatW(L"%i.%i", v[0], v[1]);
    return std::wstring();
}

std::wstring MProductDefinition::GetTitle() const
{
    const std::wstring& t = m_title;
    const size_t k = t.find(L"%v");
    if (k == std::wstring::npos)
        return Fit(t);
    if (k + 2 == t.size())
        return Fit(t.substr(0, k));
    if (k > 0)
        return Fit(t.substr(0, k) + L" " + From(t, k + 3));
    return Fit(From(t, 2));
}

std::wstring MProductDefinition::GetTitleWithVersion() const
{
    const std::wstring& t = m_title;
    const std::wstring v = GetVersionText();
    const size_t k = t.find(L"%v");
    if (k == std::wstring::npos)
        return Fit(t + L" " + v);
    if (k + 2 == t.size())
        return Fit(t.substr(0, k) + L" " + v);
    if (k > 0)
        return Fit(t.substr(0, k) + L" " + v + L" " + From(t, k + 2));
    return Fit(v + L" " + From(t, 2));
}
