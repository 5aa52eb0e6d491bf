#pragma once
// A property set written into a plain project document and read back from one, for the
// tests of the properties and of the modules whose values travel as properties.
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/CodePage.h"
#include "slicing/properties/PersistentProperties.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace propertiestest {

// The document's text; false in `written` when the writer refused.
inline std::string WritePropertiesXml(const PersistentProperties& set, const std::string& path, bool elementForm,
                                      bool& written)
{
    MSAXWriter w;
    w.SetXMLEncoding(XML_ENCODING_UTF8);
    w.SetProjectTag(L"P");
    w.SetProjectNamespaceName(L"");
    written = w.OpenXMLBase64(hvn::win::Utf8ToWide(path).c_str());
    w.WriteStartTag(L"Props");
    written = PersistentPropertiesSax(const_cast<PersistentProperties*>(&set), elementForm).Write(w) && written;
    w.WriteEndTag(L"Props");
    written = w.Close() && written;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline PersistentProperties ReadPropertiesXml(const std::string& xml, const std::string& path)
{
    std::ofstream(path, std::ios::binary) << xml;
    struct Root : ISAXPersist {
        PersistentProperties* target = nullptr;
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            if (tag == L"Props")
                r.PushTagHandlerHelper(new PersistentPropertiesSax(target));
            return true;
        }
    };
    PersistentProperties set;
    Root root;
    root.target = &set;
    MSAXReader reader;
    reader.Parse(hvn::win::Utf8ToWide(path).c_str(), &root);
    return set;
}

} // namespace propertiestest
