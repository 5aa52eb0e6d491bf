#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

const MColor kUnset(-1, -1, -1, -1);

// Every element's text read as a colour over a target that starts unset.
struct Root : ISAXPersist {
    std::map<std::wstring, bool> ok;
    std::map<std::wstring, MColor> colors;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        MColor c = kUnset;
        ok[tag] = SaxReadValue(r, c);
        colors[tag] = c;
        return true;
    }
};

class ColorText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        m_file = m_folder.File("c.xml");
    }

    std::wstring Path() const { return hvn::win::Utf8ToWide(m_file); }
    std::string Text() const
    {
        std::ifstream in(m_file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    testsupport::TempFolder m_folder{"color-"};
    std::string m_file;
};

} // namespace

TEST_F(ColorText, WritesFourComponentsAndReadsThemBack)
{
    {
        MSAXWriter w;
        w.SetXMLEncoding(XML_ENCODING_UTF8);
        w.SetProjectTag(L"P");
        w.SetProjectNamespaceName(L"");
        ASSERT_TRUE(w.OpenXMLBase64(Path().c_str()));
        w.WriteStartTag(L"C");
        EXPECT_TRUE(SaxWriteValue(w, MColor(0.5f, 0.25f, 1.0f, -1.0f)));
        w.WriteEndTag(L"C");
        w.WriteStartTag(L"Fine");
        EXPECT_TRUE(SaxWriteValue(w, MColor(127.0f / 255.0f, 0, 0, 1)));
        w.WriteEndTag(L"Fine");
        ASSERT_TRUE(w.Close());
    }
    const std::string xml = Text();
    EXPECT_NE(xml.find("<C>0.5 0.25 1 -1</C>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Fine>0.498039 0 0 1</Fine>"), std::string::npos) << xml;

    Root root;
    MSAXReader reader;
    reader.Parse(Path().c_str(), &root);
    EXPECT_TRUE(root.ok[L"C"]);
    EXPECT_EQ(root.colors[L"C"], MColor(0.5f, 0.25f, 1.0f, -1.0f));
}

TEST_F(ColorText, PackedIntegerOrFourFloats)
{
    {
        std::ofstream out(m_file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<P>"
               "<Packed>4278190335</Packed>"           // 0xFF0000FF: red and alpha
               "<PackedBlank> 16744448</PackedBlank>"   // 0x00FF8000, one blank
               "<PackedTwoBlanks> 16744448 </PackedTwoBlanks>" // two blanks: four floats wanted
               "<Floats>0.5 0.25 1 0</Floats>"
               "<Spaced>  0.5   0.25 1 0 </Spaced>"
               "<Empty></Empty>"
               "<Three>0.5 0.25 1</Three>"
               "<Word>red green blue alpha</Word>"
               "<Negative>-1</Negative>"
               "<TooBig>4294967296</TooBig>"
               "<TwoNumbers>1 2</TwoNumbers>"
               "</P>";
    }
    Root root;
    MSAXReader reader;
    reader.Parse(Path().c_str(), &root);

    struct Case {
        const wchar_t* tag;
        bool ok;
        MColor color;
    };
    const Case cases[] = {
        {L"Packed", true, MColor(1, 0, 0, 1)},
        {L"PackedBlank", true, MColor(0, 128.0f / 255.0f, 1, 0)},
        {L"PackedTwoBlanks", false, kUnset},
        {L"Floats", true, MColor(0.5f, 0.25f, 1, 0)},
        {L"Spaced", true, MColor(0.5f, 0.25f, 1, 0)},
        {L"Empty", false, kUnset},
        {L"Three", false, kUnset},
        {L"Word", false, kUnset},
        {L"Negative", false, kUnset},
        {L"TooBig", false, kUnset},
        {L"TwoNumbers", false, kUnset},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(root.ok[c.tag], c.ok) << hvn::win::WideToUtf8(c.tag);
        EXPECT_EQ(root.colors[c.tag], c.color) << hvn::win::WideToUtf8(c.tag);
    }
}
