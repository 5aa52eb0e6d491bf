#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "reports/engine/model/OfficeDispatchIds.h"
#include "reports/engine/model/OfficeDocModel.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "reports/engine/office/package/OoxmlPackage.h"
#include "reports/engine/office/word/WordDocument.h"
#include "OutsideChecks.h"

using namespace reports;
using namespace reports::office;

namespace {

// A report template: a tag split by proofing marks over two runs (the second bold), a tag in
// a table cell, a text box whose text is its own story, a macro part.
void WriteWordTemplate(const std::wstring& path)
{
    OoxmlPackage p;
    p.SetPart("[Content_Types].xml",
              "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/word/document.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/>"
              "<Override PartName=\"/word/vbaProject.bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
              "</Types>");
    p.SetPart("_rels/.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    p.SetPart("word/_rels/document.xml.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId9\" Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
              "Target=\"vbaProject.bin\"/></Relationships>");
    p.SetPart("word/vbaProject.bin", "macros");
    p.SetPart("word/document.xml",
              "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
              "xmlns:x14=\"urn:example:kept\"><w:body>"
              "<w:p><w:r><w:t xml:space=\"preserve\">Part: %%Stl</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
              "<w:r><w:rPr><w:b/></w:rPr><w:t>Name%% done</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>"
              "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>%%Count%%</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
              "<w:p><w:r><w:drawing><w:txbxContent><w:p><w:r><w:t>%%Box%%</w:t></w:r></w:p></w:txbxContent>"
              "</w:drawing></w:r><w:r><w:t>%% not a tag</w:t></w:r></w:p>"
              "<x14:unknown a=\"b\"/><w:sectPr/></w:body></w:document>");
    p.Write(path);
}

IDispatch* WordGet(COleDispatchDriver& d, DISPID id)
{
    IDispatch* out = nullptr;
    d.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &out, nullptr);
    return out;
}

bool ExecuteFind(COleDispatchDriver& find)
{
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = hvn::com::AllocBstr(L"%%*%%");
    VARIANT* f = CMSOfficeDocModel::False();
    VARIANT* t = CMSOfficeDocModel::True();
    BOOL found = FALSE;
    find.InvokeHelper(wordid::kFindExecute, DISPATCH_METHOD, VT_BOOL, &found,
                      reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT
                                                        VTS_PVARIANT VTS_PVARIANT VTS_I4 VTS_PVARIANT VTS_PVARIANT
                                                            VTS_I4),
                      &text, f, t, t, f, f, t, 0, f, CMSOfficeDocModel::Missing(), 0);
    VariantClear(&text);
    return found != FALSE;
}

} // namespace

TEST(WordStandIn, TagsOfTheBodyAreFoundReplacedAndSaved)
{
    testsupport::TempFolder folder;
    const std::wstring templatePath = hvn::win::Utf8ToWide(folder.Path() + "/report.dotx");
    const std::wstring outPath = hvn::win::Utf8ToWide(folder.Path() + "/report.docx");
    WriteWordTemplate(templatePath);
    ASSERT_TRUE(RegisterOfficeStandIns());
    std::vector<std::wstring> tags;
    {
        CMSWordDocModel word;
        ASSERT_TRUE(word.StartApplication()) << word.GetErrorText();
        ASSERT_TRUE(word.CreateFromTemplate(templatePath)) << word.GetErrorText();
        IDispatch* range = nullptr;
        word.Document().InvokeHelper(wordid::kDocRange, DISPATCH_METHOD, VT_DISPATCH, &range,
                                     reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT),
                                     CMSOfficeDocModel::Missing(), CMSOfficeDocModel::Missing());
        COleDispatchDriver r(range);
        COleDispatchDriver find(WordGet(r, wordid::kRangeFind));
        // Collapsed to its start, the range searches the story to its end.
        r.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr,
                       reinterpret_cast<const BYTE*>(VTS_I4), 1);
        for (int guard = 0; guard < 10 && ExecuteFind(find); ++guard) {
            CString text;
            r.GetProperty(wordid::kRangeText, VT_BSTR, &text);
            tags.push_back(text.str());
            const std::wstring value = text.str() == L"%%StlName%%" ? L"part-\u00e9" : L"3";
            r.SetProperty(wordid::kRangeText, VT_BSTR, value.c_str());
            LONG start = 0, end = 0;
            r.GetProperty(wordid::kRangeStart, VT_I4, &start);
            r.GetProperty(wordid::kRangeEnd, VT_I4, &end);
            EXPECT_EQ(end - start, LONG(value.size()));
            r.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr,
                           reinterpret_cast<const BYTE*>(VTS_I4), 0);
        }
        ASSERT_TRUE(word.SaveAsFormat(outPath, 16)) << word.GetErrorText();
    }
    UnregisterOfficeStandIns();
    EXPECT_EQ(tags, (std::vector<std::wstring>{L"%%StlName%%", L"%%Count%%"}));

    std::unique_ptr<WordDocument> back = WordDocument::Open(outPath, true);
    EXPECT_EQ(hvn::win::Utf16ToWide(back->StoryText()), L"Part: part-\u00e9 done\r3\r%% not a tag\r");
    const OoxmlPackage written = OoxmlPackage::Read(outPath);
    EXPECT_FALSE(written.Has("word/vbaProject.bin"));
    EXPECT_EQ(written.ContentType("word/document.xml"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    const std::string& xml = written.Part("word/document.xml");
    // The first run takes the whole value with its own formatting; the bold run keeps the rest.
    EXPECT_NE(xml.find("<w:t xml:space=\"preserve\">Part: part-\xC3\xA9</w:t>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> done</w:t>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("%%Box%%"), std::string::npos);
    EXPECT_NE(xml.find("<x14:unknown a=\"b\"/>"), std::string::npos);

    CheckPackageOutside(hvn::win::WideToUtf8(outPath));
}

TEST(WordStandIn, FindsWithinOneParagraphAndRefusesSpansAcrossParagraphs)
{
    std::unique_ptr<WordDocument> doc = WordDocument::Blank();
    EXPECT_EQ(doc->StoryText(), u"\r");
    EXPECT_THROW(doc->ReplaceText(0, 1, u"x"), PackageError);
    int32_t s = 0, e = 0;
    EXPECT_FALSE(doc->Find(u"%%*%%", 0, 100, s, e));
    EXPECT_THROW(doc->SaveAs(L"/nowhere/x.doc", 0), PackageError);
}

TEST(WordStandIn, ReplacementsInAnyOrderKeepTextAndRunsInStep)
{
    testsupport::TempFolder folder;
    OoxmlPackage p;
    p.SetPart("[Content_Types].xml",
              "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    p.SetPart("_rels/.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    std::string body;
    for (int i = 0; i < 12; ++i)
        body += "<w:p><w:r><w:t>a" + std::to_string(i) + " %%T</w:t></w:r><w:r><w:t></w:t></w:r><w:r><w:t>ag" +
                std::to_string(i) + "%% z</w:t></w:r></w:p>";
    p.SetPart("word/document.xml",
              "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
              "<w:body>" + body + "</w:body></w:document>");
    const std::wstring path = hvn::win::Utf8ToWide(folder.Path() + "/many.docx");
    p.Write(path);
    std::unique_ptr<WordDocument> doc = WordDocument::FromTemplate(path);
    std::u16string expected = doc->StoryText();
    // Tags in a scattered order, replaced by texts shorter, longer and empty; then insertions.
    const int order[] = {5, 0, 11, 3, 3, 7, 1, 10, 2, 9, 4, 6, 8};
    for (size_t step = 0; step < sizeof order / sizeof order[0]; ++step) {
        const std::u16string tag = u"%%Tag" + hvn::win::WideToUtf16(std::to_wstring(order[step])) + u"%%";
        const size_t at = expected.find(tag);
        const std::u16string value = step % 3 == 0 ? u"" : (step % 3 == 1 ? u"x" : u"a much longer value");
        int32_t s = 0, e = 0;
        const bool found = doc->Find(tag, 0, INT32_MAX, s, e);
        ASSERT_EQ(found, at != std::u16string::npos) << step;
        if (!found)
            continue;
        EXPECT_EQ(size_t(s), at);
        doc->ReplaceText(s, e, value);
        expected.replace(at, tag.size(), value);
        ASSERT_EQ(doc->StoryText(), expected) << step;
        doc->ReplaceText(s, s, u"+");
        expected.insert(at, u"+");
        ASSERT_EQ(doc->StoryText(), expected) << step;
    }
    doc->SaveAs(hvn::win::Utf8ToWide(folder.Path() + "/out.docx"), 16);
    EXPECT_EQ(WordDocument::Open(hvn::win::Utf8ToWide(folder.Path() + "/out.docx"), true)->StoryText(), expected);
}
