/*
 * Checks the validator by its verdict and by the exact lines of the report it writes. The fixture
 * puts a schema and a matching document in a scratch folder, and Run validates one pair and
 * returns both results. A report's first line and its number of lines tell the kinds of failure
 * apart: five for an unreadable document or a general error, four for an unreadable schema, three
 * for a document that breaks the schema. Every test but ErrorBlockForm asks Available first and
 * skips when no validator can run.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "xmlpersist/xml/MXMLValidate.h"

using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {

// With qualified elements Count belongs to the target namespace too, so the documents must write
// hvn:Count and not plain Count.
const char* kSchema = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:harrowgrove"
           xmlns="urn:harrowgrove" elementFormDefault="qualified">
  <xs:element name="ProjectFile">
    <xs:complexType><xs:sequence>
      <xs:element name="Count" type="xs:int"/>
    </xs:sequence></xs:complexType>
  </xs:element>
</xs:schema>)";

// A newline at the end of the text adds no empty last line, and empty text gives no lines, so the
// expected counts hold either way.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::wistringstream in(text);
    std::wstring line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

class XMLValidate : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteAll(dir.Path("s.xsd"), kSchema);
        WriteAll(dir.Path("good.xml"),
                 "<hvn:ProjectFile xmlns:hvn=\"urn:harrowgrove\"><hvn:Count>3</hvn:Count></hvn:ProjectFile>");
    }
    // Both names are relative to the scratch folder and need not exist. Each call builds its own
    // validator, so one run leaves nothing to the next.
    std::pair<bool, std::vector<std::wstring>> Run(const std::string& doc, const std::string& schema,
                                                  const std::wstring& ns = L"urn:harrowgrove")
    {
        MXMLValidate v(dir.WPath(doc), dir.WPath(schema), ns);
        std::wostringstream out;
        const bool ok = v.Validate(out);
        return {ok, Lines(out.str())};
    }
    // Only the five-line block headed Error counts as unavailable. Any other outcome, even a
    // failed validation, lets the tests run and report it.
    bool Available()
    {
        const auto r = Run("good.xml", "s.xsd");
        return !(r.second.size() == 5 && r.second[0] == L"Error");
    }
    ScratchFolder dir;
};

TEST_F(XMLValidate, ErrorBlockForm)
{
    std::wostringstream out;
    // 0x80040154 does not fit a positive int32_t and prints as 2147746132 - 4294967296 =
    // -2147221164. Empty source and description become [Unknown].
    MXMLValidate::WriteFailure(out, static_cast<int32_t>(0x80040154u), L"", L"");
    EXPECT_EQ(Lines(out.str()),
              (std::vector<std::wstring>{L"Error", L"\u0007\tCode = -2147221164", L"\u0007\tCode meaning = Class not registered",
                                         L"\u0007\tSource = [Unknown]", L"\u0007\tDescription = [Unknown]"}));
    EXPECT_EQ(MXMLValidate::CodeMeaning(static_cast<int32_t>(0x80040203u)), L"IDispatch error #3");
    EXPECT_EQ(MXMLValidate::CodeMeaning(static_cast<int32_t>(0xA1B2C3D4u)), L"Unknown error 0xA1B2C3D4");
}

TEST_F(XMLValidate, ValidDocument)
{
    if (!Available())
        GTEST_SKIP() << "built without the schema validator";
    const auto r = Run("good.xml", "s.xsd");
    EXPECT_TRUE(r.first);
    EXPECT_EQ(r.second, std::vector<std::wstring>{L"Validation Succeeded"});
}

TEST_F(XMLValidate, MissingDocument)
{
    if (!Available())
        GTEST_SKIP() << "built without the schema validator";
    // Both files are missing, yet the report names the document: its failure comes before the
    // schema's.
    const auto r = Run("missing.xml", "also-missing.xsd");
    EXPECT_FALSE(r.first);
    ASSERT_EQ(r.second.size(), 5u);
    EXPECT_EQ(r.second[0], L"Error while parsing XML file");
    EXPECT_EQ(r.second[1], L"Parse Error reading file: " + dir.WPath("missing.xml") + L" !");
    EXPECT_EQ(r.second[2], L"Parse Error!");
    // rfind with position 0 matches only at the start, so this is a prefix test that leaves the
    // parser's own wording open.
    EXPECT_EQ(r.second[3].rfind(L"Line: ", 0), 0u);
    EXPECT_EQ(r.second[4].rfind(L"Reason: ", 0), 0u);
}

TEST_F(XMLValidate, BrokenDocumentGivesItsLine)
{
    if (!Available())
        GTEST_SKIP() << "built without the schema validator";
    // The mismatch shows at </a> on the third line, where <b> is still open.
    WriteAll(dir.Path("broken.xml"), "<a>\n<b>\n</a>");
    const auto r = Run("broken.xml", "s.xsd");
    ASSERT_EQ(r.second.size(), 5u);
    EXPECT_EQ(r.second[3], L"Line: 3");
    // "Reason: " is 8 characters long, so a longer line carries some text.
    EXPECT_GT(r.second[4].size(), 8u);
}

TEST_F(XMLValidate, BadSchema)
{
    if (!Available())
        GTEST_SKIP() << "built without the schema validator";
    WriteAll(dir.Path("bad.xsd"), "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n<oops>");
    const auto r = Run("good.xml", "bad.xsd");
    EXPECT_FALSE(r.first);
    ASSERT_EQ(r.second.size(), 4u);
    EXPECT_EQ(r.second[0], L"Error while parsing XSD file");
    EXPECT_EQ(r.second[1], L"Parse Error in file: " + dir.WPath("bad.xsd") + L" !");
    EXPECT_EQ(r.second[2].rfind(L"Line: ", 0), 0u);
    EXPECT_EQ(r.second[3].rfind(L"Reason: ", 0), 0u);

    // Well-formed but no schema, or another namespace: the schema cannot be added.
    WriteAll(dir.Path("notxsd.xsd"), "<root/>");
    // The document is good in both runs, so the general Error block can only come from the schema
    // or its namespace.
    const auto n = Run("good.xml", "notxsd.xsd");
    ASSERT_EQ(n.second.size(), 5u);
    EXPECT_EQ(n.second[0], L"Error");
    const auto ns = Run("good.xml", "s.xsd", L"urn:other");
    ASSERT_EQ(ns.second.size(), 5u);
    EXPECT_EQ(ns.second[0], L"Error");
}

TEST_F(XMLValidate, InvalidDocument)
{
    if (!Available())
        GTEST_SKIP() << "built without the schema validator";
    // Well-formed, so it passes parsing, but "three" is no xs:int.
    WriteAll(dir.Path("invalid.xml"),
             "<hvn:ProjectFile xmlns:hvn=\"urn:harrowgrove\"><hvn:Count>three</hvn:Count></hvn:ProjectFile>");
    const auto r = Run("invalid.xml", "s.xsd");
    EXPECT_FALSE(r.first);
    ASSERT_EQ(r.second.size(), 3u);
    EXPECT_EQ(r.second[0], L"Error while validating!");
    EXPECT_EQ(r.second[1].rfind(L"Code: ", 0), 0u);
    EXPECT_NE(r.second[1], L"Code: 0");
    EXPECT_EQ(r.second[2].rfind(L"Reason: ", 0), 0u);
    EXPECT_NE(r.second[2].find(L"three"), std::wstring::npos);
}

TEST_F(XMLValidate, SchemasFromLocalFilesOnly)
{
    if (!Available())
        GTEST_SKIP() << "built without the schema validator";
    WriteAll(dir.Path("net.xsd"), R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:harrowgrove">
  <xs:include schemaLocation="http://192.0.2.1/never.xsd"/></xs:schema>)");
    const auto r = Run("good.xml", "net.xsd");
    EXPECT_FALSE(r.first);
}

} // namespace
