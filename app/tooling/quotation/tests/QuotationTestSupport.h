#pragma once
// Shared bits of the quotation tests: a private registry, XML written and read back
// through one element, and binary records in memory under either byte order.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "common/files/MFileMemory.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "tooling/quotation/PropertyRecords.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXPersist.h"

namespace quotationtest {

// A material with every field set, its numbers longer than the text form keeps.
inline MPQPropertyInjMaterial SampleMaterial()
{
    MPQPropertyInjMaterial m(L"PA 6 GF30 black");
    m.extraText = L"kept";
    m.Density = 1.3612345678;
    m.Cost = 2.5;
    m.Currency = L"USD";
    m.MeltingTemperature = 220.0;
    m.DemoldingTemperature = 90.5;
    m.MoldingTemperature = 80.0;
    m.Diffusivity = 0.000123456789;
    return m;
}

// Every registry call of the test goes to a folder of its own.
class PrivateRegistry {
public:
    PrivateRegistry() : m_environment("CORVAN_REGISTRY_DIR", m_folder.Path()) {}

private:
    testsupport::TempFolder m_folder{"quotation-registry-"};
    testsupport::ScopedEnvironment m_environment;
};

// Installs a recording prompter for one test.
class RecordedPrompts {
public:
    RecordedPrompts() { quotation::SetPrompts(&prompts); }
    ~RecordedPrompts() { quotation::SetPrompts(nullptr); }
    RecordedPrompts(const RecordedPrompts&) = delete;
    RecordedPrompts& operator=(const RecordedPrompts&) = delete;
    MScriptedQuotationPrompts prompts;
};

// Hands the content of the element "Item" to the object.
class ItemRoot : public ISAXPersist {
public:
    explicit ItemRoot(ISAXPersist& item) : m_item(item) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"Quotation")
            return true;
        if (tag == L"Item") {
            reader.PushTagHandler(&m_item);
            return true;
        }
        return false;
    }

private:
    ISAXPersist& m_item;
};

class XmlFile {
public:
    XmlFile() : m_path(m_folder.File("item.xml")) {}
    const std::string& Path() const { return m_path; }
    // Writes the object as the content of "Item"; the writer's result.
    bool Write(const ISAXPersist& item)
    {
        MSAXWriter writer;
        writer.SetXMLEncoding(XML_ENCODING_UTF8);
        writer.SetProjectTag(L"Quotation");
        if (!writer.OpenXMLBase64(hvn::win::Utf8ToWide(m_path).c_str()))
            return false;
        writer.WriteStartTag(L"Item");
        const bool written = item.Write(writer);
        writer.WriteEndTag(L"Item");
        return writer.Close() && written;
    }
    void Read(ISAXPersist& item)
    {
        ItemRoot root(item);
        MSAXReader reader;
        reader.Parse(hvn::win::Utf8ToWide(m_path).c_str(), &root);
    }
    std::string Text() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void SetText(const std::string& text)
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    testsupport::TempFolder m_folder{"quotation-xml-"};
    std::string m_path;
};

// The two byte orders a quotation file can have: this machine's and the other.
constexpr unsigned char kQuotationByteOrders[] = {MSwap::MACHINE_ORDER, 0};

// A memory file written in the order and reopened for reading in the same order.
inline void Reopen(MFileMemory& file, unsigned char order)
{
    ASSERT_TRUE(file.OPEN_READ(0, nullptr));
    file.SET_FILESWAP(order);
}

} // namespace quotationtest
