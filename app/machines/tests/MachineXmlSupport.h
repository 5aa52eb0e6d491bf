#pragma once
// Machine-definition blocks in plain XML for the tests: a document whose root "P" holds
// what a test writes, a reader root that hands one element to a test's handler, and a scope
// that sets the internal-unit scale.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/MInternalUnits.h"
#include "platform/tests/TempFolder.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace machinetest {

class Xml {
public:
    // The file's bytes; `ok` takes what the body answered.
    std::string Write(const std::function<bool(MSAXWriter&)>& body, bool* ok = nullptr)
    {
        {
            MSAXWriter w;
            w.SetXMLEncoding(XML_ENCODING_UTF8);
            w.SetProjectTag(L"P");
            w.SetProjectNamespaceName(L"");
            EXPECT_TRUE(w.OpenXMLBase64(m_folder.WFile("m.xml").c_str()));
            const bool answer = body(w);
            if (ok)
                *ok = answer;
            EXPECT_TRUE(w.Close());
        }
        return m_folder.Read("m.xml");
    }

    // Reads `text` (the body inside "P"); every element `element` met calls `push`.
    void Read(const std::string& text, const std::wstring& element, const std::function<void(MSAXReader&)>& push)
    {
        m_folder.Write("r.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<P>" + text + "</P>\n");
        Root root(element, push);
        MSAXReader reader;
        reader.Parse(m_folder.WFile("r.xml").c_str(), &root);
        reader.InitHelpersAfterLoading();
    }

    // Reads a file written by Write.
    void ReadBack(const std::string& file, const std::wstring& element, const std::function<void(MSAXReader&)>& push)
    {
        m_folder.Write("r.xml", file);
        Root root(element, push);
        MSAXReader reader;
        reader.Parse(m_folder.WFile("r.xml").c_str(), &root);
        reader.InitHelpersAfterLoading();
    }

    // The part of a written file inside "P".
    static std::string Body(const std::string& file)
    {
        const size_t b = file.find("<P>"), e = file.rfind("</P>");
        if (b == std::string::npos || e == std::string::npos || e < b)
            return file;
        return file.substr(b + 3, e - b - 3);
    }

private:
    class Root : public ISAXPersist {
    public:
        Root(const std::wstring& element, const std::function<void(MSAXReader&)>& push)
            : m_element(element), m_push(push)
        {
        }
        bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
        {
            if (tag == L"P")
                return true;
            if (tag != m_element)
                return false;
            m_push(reader);
            return true;
        }

    private:
        const std::wstring& m_element;
        const std::function<void(MSAXReader&)>& m_push;
    };

    testsupport::TempFolder m_folder{"corvan-machines-"};
};

// As a machine holds a block: pushed for its element, written inside it.
template <class B>
void ReadMachineBlock(Xml& xml, const std::string& element, const std::string& content, B& block)
{
    const std::wstring tag(element.begin(), element.end());
    xml.Read("<" + element + ">" + content + "</" + element + ">", tag,
             [&](MSAXReader& r) { r.PushTagHandler(&block); });
}

template <class B>
std::string WriteMachineBlock(Xml& xml, const B& block, bool* ok = nullptr)
{
    return Xml::Body(xml.Write([&](MSAXWriter& w) { return block.Write(w); }, ok));
}

// The names of the outermost elements of an XML fragment, in order.
inline std::vector<std::string> TopTags(const std::string& body)
{
    std::vector<std::string> tags;
    int depth = 0;
    for (size_t i = body.find('<'); i != std::string::npos; i = body.find('<', i + 1)) {
        const size_t end = body.find_first_of(" />", i + 1);
        if (body[i + 1] == '/') {
            --depth;
            continue;
        }
        if (depth == 0)
            tags.push_back(body.substr(i + 1, end - i - 1));
        const size_t close = body.find('>', i);
        if (close != std::string::npos && body[close - 1] != '/')
            ++depth;
    }
    return tags;
}

using Tags = std::vector<std::string>;

// Writes `changed` (which must succeed with its elements in the order `tags`), reads that
// into `other` and expects the two equal; answers what was written.
template <class B>
std::string ExpectRoundTrip(Xml& xml, const std::string& element, const B& changed, B other, const Tags& tags)
{
    bool ok = false;
    const std::string body = WriteMachineBlock(xml, changed, &ok);
    EXPECT_TRUE(ok) << element;
    EXPECT_EQ(TopTags(body), tags) << element;
    EXPECT_FALSE(other == changed) << element;
    ReadMachineBlock(xml, element, body, other);
    EXPECT_TRUE(other == changed) << element;
    return body;
}

// Sets the internal-unit scale for its lifetime.
class Scale {
public:
    explicit Scale(double unitsPerMm) { EXPECT_TRUE(StdBase::MInternalUnits::GetInstance().Set(unitsPerMm)); }
    ~Scale() { StdBase::MInternalUnits::GetInstance().Set(StdBase::MInternalUnits::m_value_default); }
    Scale(const Scale&) = delete;
    Scale& operator=(const Scale&) = delete;
};

} // namespace machinetest
