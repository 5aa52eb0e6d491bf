#pragma once
// Reading and writing single legacy objects through the persistence library, and the
// preferences the legacy defaults come from.
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/model/LegacyPreferences.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "ui/preferences/CPreferencesRP.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXPersist.h"

namespace legacytest {

// The registered preferences with the legacy elements, for one test.
struct Preferences {
    CPreferencesRP root;
    Preferences() { Old::AddLegacyPreferences(root); }
    template <class T>
    void Set(const wchar_t* chapter, const wchar_t* name, T value)
    {
        root.SetValue(chapter, name, CorvanCore::PreferenceValue(value));
    }
};

// Hands the element `tag` (and its subtree) to `target`, pushed as tag handler.
struct Pusher : ISAXPersist {
    std::wstring tag;
    ISAXPersist* target;
    Pusher(std::wstring t, ISAXPersist* object) : tag(std::move(t)), target(object) {}
    bool HandleTag(const std::wstring& name, MSAXReader& reader) override
    {
        if (name == tag)
            reader.PushTagHandler(target);
        return true;
    }
};

// Lets an object that reads its own children but is no tag handler (features, the older
// drawing model) stand where a handler is pushed.
template <class T>
struct Forwarder : ISAXPersist {
    T& object;
    explicit Forwarder(T& o) : object(o) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override { return object.HandleTag(tag, reader); }
};

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parses `body` inside a project root into `root`.
inline void Parse(const std::string& body, ISAXPersist& root)
{
    testsupport::TempFolder folder;
    const std::string path = folder.File("legacy.xml");
    std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProjectFile>" << body
                                          << "</ProjectFile>";
    MSAXReader reader;
    reader.Parse(hvn::win::Utf8ToWide(path).c_str(), &root);
}

// Reads `body` with `object` pushed for the element `tag`.
inline void ReadInto(const std::wstring& tag, const std::string& body, ISAXPersist& object)
{
    Pusher root(tag, &object);
    Parse(body, root);
}

// The XML text that `write` produces.
inline std::string Written(const std::function<void(MSAXWriter&)>& write)
{
    testsupport::TempFolder folder;
    const std::string path = folder.File("written.xml");
    {
        MSAXWriter w;
        w.SetXMLEncoding(XML_ENCODING_UTF8);
        if (!w.OpenXMLBase64(hvn::win::Utf8ToWide(path).c_str()))
            return std::string();
        write(w);
        w.Close();
    }
    return ReadAll(path);
}

} // namespace legacytest
