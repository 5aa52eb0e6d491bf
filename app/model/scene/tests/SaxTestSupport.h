#pragma once
// Project-XML round trips for the scene tests: a private folder, a writer that puts a body
// inside a project element, a reader root that hands one element to a handler, and
// preferences kept in a map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "model/scene/core/IPreferences.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace saxtest {

class TempDir {
public:
    std::string File(const char* name) const { return m_folder.File(name); }

private:
    testsupport::TempFolder m_folder{"corvan-model-"};
};

// The body inside the project element "P": plain XML, or the zip container.
inline bool WriteXml(const std::string& file, const std::function<bool(MSAXWriter&)>& body, bool zip = false)
{
    MSAXWriter w;
    w.SetXMLEncoding(XML_ENCODING_UTF8);
    w.SetProjectTag(L"P");
    w.SetProjectNamespaceName(L"");
    const std::wstring path = hvn::win::Utf8ToWide(file);
    if (!(zip ? w.Open(path.c_str(), ESAXEncryptionLevel(0), ESAXCompressionLevel(-1), false)
              : w.OpenXMLBase64(path.c_str())))
        return false;
    const bool ok = body(w);
    return w.Close() && ok;
}

inline std::string ReadText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Accepts the project element and hands the element `tag` to `push`.
class Root : public ISAXPersist {
public:
    Root(std::wstring tag, std::function<void(MSAXReader&)> push) : m_tag(std::move(tag)), m_push(std::move(push)) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"P")
            return true;
        if (tag != m_tag)
            return false;
        m_push(reader);
        return true;
    }

private:
    std::wstring m_tag;
    std::function<void(MSAXReader&)> m_push;
};

// Parses, resolves and finishes the helpers, as a document load does.
inline void ReadXml(const std::string& file, ISAXPersist& root, MSAXReader& reader)
{
    reader.Parse(hvn::win::Utf8ToWide(file).c_str(), &root);
    reader.InitHelpersAfterLoading();
}

// Values by "chapter|name".
class MapPreferences : public CorvanCore::IPreferences {
public:
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter, const std::wstring& name) const override
    {
        const auto it = values.find(chapter + L"|" + name);
        return it == values.end() ? std::nullopt : std::optional<CorvanCore::PreferenceValue>(it->second);
    }
    bool SetValue(const std::wstring& chapter, const std::wstring& name, const CorvanCore::PreferenceValue& value) override
    {
        values[chapter + L"|" + name] = value;
        return true;
    }
    std::optional<MMaterial> GetCurrentPartMaterial() const override { return partMaterial; }

    std::map<std::wstring, CorvanCore::PreferenceValue> values;
    std::optional<MMaterial> partMaterial;
};

} // namespace saxtest
