#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gdiplus/ImageEncode.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "reports/engine/model/OfficeDispatchIds.h"
#include "reports/engine/model/OfficeDocModel.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "reports/engine/office/package/OoxmlPackage.h"
#include "reports/engine/office/word/WordDocument.h"
#include "reports/engine/office/word/WordStandIn.h"
#include "OutsideChecks.h"
#include "OfficeReadBack.h"

using namespace reports;
using namespace reports::office;

namespace {

// A package with the content types (a template's main part, and the overrides given) and the
// package relationship to word/document.xml.
OoxmlPackage WordTestFrame(const std::string& overrides)
{
    // The frame names word/document.xml in both the content types and the package relationship but
    // does not hold it, so the caller has to set that part before writing the package. The
    // overrides text goes into the markup as it stands and must be complete Override elements. The
    // main part is typed as a template here even when a test writes the file as .docx.
    OoxmlPackage p;
    p.SetPart("[Content_Types].xml",
              "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/word/document.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/>" +
                  overrides + "</Types>");
    p.SetPart("_rels/.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    return p;
}

// A report template: a tag split by proofing marks over two runs (the second bold), a tag in
// a table cell, a text box whose text is its own story, a macro part.
void WriteWordTemplate(const std::wstring& path)
{
    // The frame's defaults cover the extensions rels and xml, so the .bin part needs an override
    // of its own to have a content type.
    OoxmlPackage p = WordTestFrame(
        "<Override PartName=\"/word/vbaProject.bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>");
    // The macro part is reached from the document through this relationship. The first test
    // expects the part to be gone after a save as .docx.
    p.SetPart("word/_rels/document.xml.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId9\" Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
              "Target=\"vbaProject.bin\"/></Relationships>");
    p.SetPart("word/vbaProject.bin", "macros");
    // The x14 prefix is bound to a made-up namespace so that an element the reader cannot know
    // stands among the body's children; the test then checks that it survives the save. The last
    // run holds a single pair of percent signs, which must not be taken for a tag, since a tag
    // needs a closing pair in the same paragraph.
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

// Word started through the model with a new document made from a template; the stand-ins
// are registered for the session's life and unregistered after the model has gone.
struct WordStandInsRegistered {
    bool ok = RegisterOfficeStandIns();
    ~WordStandInsRegistered() { UnregisterOfficeStandIns(); }
};

struct WordSession {
    // The conditions run left to right and stop at the first failure, so no template is opened in
    // a Word that did not start. A test has to assert started before it touches the document;
    // word.GetErrorText() is what it prints otherwise.
    explicit WordSession(const std::wstring& templatePath)
        : started(registration.ok && word.StartApplication() && word.CreateFromTemplate(templatePath))
    {
    }
    WordStandInsRegistered registration;
    CMSWordDocModel word;
    bool started;
};

// Reads a property whose value is an object. The callers here put the returned pointer straight
// into a COleDispatchDriver, which then holds it; a result left unwrapped would have nobody to
// release it.
IDispatch* WordGet(COleDispatchDriver& d, DISPID id)
{
    IDispatch* out = nullptr;
    d.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &out, nullptr);
    return out;
}

// Runs one wildcard search for the next tag. On a hit the range that the find object was taken
// from moves onto the match, which is why callers read the tag's text from their range and get
// just a yes or no from here. To go on, the caller collapses that range to its end before the next
// call.
bool ExecuteFind(COleDispatchDriver& find)
{
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = hvn::com::AllocBstr(L"%%*%%");
    VARIANT* f = CMSOfficeDocModel::False();
    VARIANT* t = CMSOfficeDocModel::True();
    BOOL found = FALSE;
    // The arguments are variadic, so the type string is all that says how to read them: its eleven
    // entries must match the eleven values in number and order. In Word's order the values ask for
    // no case matching, whole words, wildcards, no sounds-like, no word forms and a forward
    // search; then come wrap 0, which stops at the end and does not start over, no format, no
    // replacement text and replace 0, so the search itself changes nothing.
    find.InvokeHelper(wordid::kFindExecute, DISPATCH_METHOD, VT_BOOL, &found,
                      reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT
                                                        VTS_PVARIANT VTS_PVARIANT VTS_I4 VTS_PVARIANT VTS_PVARIANT
                                                            VTS_I4),
                      &text, f, t, t, f, f, t, 0, f, CMSOfficeDocModel::Missing(), 0);
    VariantClear(&text);
    return found != FALSE;
}

} // namespace

// Walks the body by hand through the dispatch calls, without WordFillRange, so that the range's
// extent can be checked after each replacement. Two tags are expected: the one split over two
// runs, found as if it were whole, and the one in the table cell.
TEST(WordStandIn, TagsOfTheBodyAreFoundReplacedAndSaved)
{
    testsupport::TempFolder folder;
    const std::wstring templatePath = hvn::win::Utf8ToWide(folder.Path() + "/report.dotx");
    const std::wstring outPath = hvn::win::Utf8ToWide(folder.Path() + "/report.docx");
    WriteWordTemplate(templatePath);
    ASSERT_TRUE(RegisterOfficeStandIns());
    std::vector<std::wstring> tags;
    {
        // The inner scope ends the model's life before UnregisterOfficeStandIns is called below.
        CMSWordDocModel word;
        ASSERT_TRUE(word.StartApplication()) << word.GetErrorText();
        ASSERT_TRUE(word.CreateFromTemplate(templatePath)) << word.GetErrorText();
        IDispatch* range = nullptr;
        // With both ends missing the range covers the whole main story. The text box is a story of
        // its own and is not part of it.
        word.Document().InvokeHelper(wordid::kDocRange, DISPATCH_METHOD, VT_DISPATCH, &range,
                                     reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT),
                                     CMSOfficeDocModel::Missing(), CMSOfficeDocModel::Missing());
        COleDispatchDriver r(range);
        COleDispatchDriver find(WordGet(r, wordid::kRangeFind));
        // Collapsed to its start, the range searches the story to its end.
        r.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr,
                       reinterpret_cast<const BYTE*>(VTS_I4), 1);
        // The guard bounds the walk: should the search keep finding something, the loop ends after
        // ten rounds and the comparison of the tag lists fails, where an unbounded loop would
        // hang.
        for (int guard = 0; guard < 10 && ExecuteFind(find); ++guard) {
            CString text;
            r.GetProperty(wordid::kRangeText, VT_BSTR, &text);
            tags.push_back(text.str());
            const std::wstring value = text.str() == L"%%StlName%%" ? L"part-\u00e9" : L"3";
            r.SetProperty(wordid::kRangeText, VT_BSTR, value.c_str());
            LONG start = 0, end = 0;
            r.GetProperty(wordid::kRangeStart, VT_I4, &start);
            r.GetProperty(wordid::kRangeEnd, VT_I4, &end);
            // Writing the text leaves the range over exactly what was written, whatever the length
            // of the tag it replaced. The collapse that follows depends on this.
            EXPECT_EQ(end - start, LONG(value.size()));
            // Direction 0 collapses to the end, so the next search starts behind the value just
            // written and cannot find that value again.
            r.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr,
                           reinterpret_cast<const BYTE*>(VTS_I4), 0);
        }
        // Saved in format 16, the template becomes an ordinary document: the checks below expect
        // the main part's content type to change from template to document and the macro part to
        // be left out.
        ASSERT_TRUE(word.SaveAsFormat(outPath, 16)) << word.GetErrorText();
    }
    UnregisterOfficeStandIns();
    EXPECT_EQ(tags, (std::vector<std::wstring>{L"%%StlName%%", L"%%Count%%"}));

    std::unique_ptr<WordDocument> back = WordDocument::Open(outPath, true);
    // The story reads as three paragraphs: the first one, the one in the table cell and the one
    // that carries the text box. The drawing itself adds no character here, and neither do the
    // unknown element and the section properties.
    EXPECT_EQ(hvn::win::Utf16ToWide(back->StoryText()), L"Part: part-\u00e9 done\r3\r%% not a tag\r");
    const OoxmlPackage written = OoxmlPackage::Read(outPath);
    EXPECT_FALSE(written.Has("word/vbaProject.bin"));
    EXPECT_EQ(written.ContentType("word/document.xml"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    const std::string& xml = written.Part("word/document.xml");
    // The first run takes the whole value with its own formatting; the bold run keeps the rest.
    EXPECT_NE(xml.find("<w:t xml:space=\"preserve\">Part: part-\xC3\xA9</w:t>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> done</w:t>"), std::string::npos) << xml;
    // The tag in the text box is still there because the walk ran over the body's story alone.
    EXPECT_NE(xml.find("%%Box%%"), std::string::npos);
    EXPECT_NE(xml.find("<x14:unknown a=\"b\"/>"), std::string::npos);

    CheckPackageOutside(hvn::win::WideToUtf8(outPath));
    ReadBackInOffice(hvn::win::WideToUtf8(outPath), {"Part: part-\xC3\xA9 done", "3"}, {"%% not a tag", "%%Box%%"});
}

// A blank document is one empty paragraph, so its whole text is the closing mark. Replacing
// positions 0 to 1 would write over that mark and is refused, while a search may name an end far
// past the text, here 100 for a length of 1, and simply finds nothing.
TEST(WordStandIn, FindsWithinOneParagraphAndRefusesSpansAcrossParagraphs)
{
    std::unique_ptr<WordDocument> doc = WordDocument::Blank();
    EXPECT_EQ(doc->StoryText(), u"\r");
    EXPECT_THROW(doc->ReplaceText(0, 1, u"x"), PackageError);
    int32_t s = 0, e = 0;
    EXPECT_FALSE(doc->Find(u"%%*%%", 0, 100, s, e));
    EXPECT_THROW(doc->SaveAs(L"/nowhere/x.doc", 0), PackageError);
}

// Checks the run bookkeeping against a plain string: each edit is made both to the document and to
// the string expected, and the two must agree after every step. An error in the positions then
// shows at the step that caused it and not at the end.
TEST(WordStandIn, ReplacementsInAnyOrderKeepTextAndRunsInStep)
{
    testsupport::TempFolder folder;
    OoxmlPackage p = WordTestFrame("");
    std::string body;
    // Each paragraph reads like "a5 %%Tag5%% z", with the tag cut over the first and third run and
    // an empty run between them. The empty run has no characters but still takes part when a span
    // over the tag is mapped to runs.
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
        // The closing percent signs belong to the text searched for, so looking for tag 1 cannot
        // stop at tag 10 or 11.
        const std::u16string tag = u"%%Tag" + hvn::win::WideToUtf16(std::to_wstring(order[step])) + u"%%";
        const size_t at = expected.find(tag);
        // The value depends on the step: 0 gives nothing, 1 gives "x", 2 the long text, 3 nothing
        // again. The first step turns "a5 %%Tag5%% z" into "a5  z", and the insertion below makes
        // that "a5 + z".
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
        // An empty span inserts without removing anything, here right before the value just
        // written. After an empty value this is the hard case, as the place has no text of the tag
        // left to belong to.
        doc->ReplaceText(s, s, u"+");
        expected.insert(at, u"+");
        ASSERT_EQ(doc->StoryText(), expected) << step;
    }
    doc->SaveAs(hvn::win::Utf8ToWide(folder.Path() + "/out.docx"), 16);
    // The text is compared once more from the saved file, so the markup and not just the text held
    // in memory has to have followed the edits.
    EXPECT_EQ(WordDocument::Open(hvn::win::Utf8ToWide(folder.Path() + "/out.docx"), true)->StoryText(), expected);
}

namespace {

// Declared once for the parts built below: any prefix used in a body, header or footer has to be
// bound on that part's root element, or the part is not readable as namespaced XML. A new prefix
// in a test's markup needs its entry here.
constexpr const char* kWordNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\"";

// A template whose tags lie in every story the reports walk: the body (one tag in a table
// row), the text box of an anchored shape (written as a compatibility choice with its VML
// fallback), the default header and footer and a first-page header of the first section
// (which the second section inherits) and an even-page footer of the second.
void WriteStoriesTemplate(const std::wstring& path)
{
    OoxmlPackage p = WordTestFrame("");
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The ids tie the parts to the section properties in the document: rId2 and rId4 are the first
    // section's default and first-page headers, rId3 is its default footer, and rId5 is the second
    // section's even-page footer.
    p.SetPart(
        "word/_rels/document.xml.rels",
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId2\" Type=\"" +
            rel +
            "header\" Target=\"header1.xml\"/>"
            "<Relationship Id=\"rId3\" Type=\"" +
            rel +
            "footer\" Target=\"footer1.xml\"/>"
            "<Relationship Id=\"rId4\" Type=\"" +
            rel +
            "header\" Target=\"header2.xml\"/>"
            "<Relationship Id=\"rId5\" Type=\"" +
            rel + "footer\" Target=\"footer2.xml\"/></Relationships>");
    p.SetPart("word/header1.xml",
              std::string("<?xml version=\"1.0\"?><w:hdr ") + kWordNamespaces +
                  "><w:p><w:r><w:t xml:space=\"preserve\">Head %%Title%%</w:t></w:r></w:p></w:hdr>");
    p.SetPart("word/footer1.xml", std::string("<?xml version=\"1.0\"?><w:ftr ") + kWordNamespaces +
                                      "><w:p><w:r><w:t>%%Page%%</w:t></w:r></w:p></w:ftr>");
    p.SetPart("word/header2.xml", std::string("<?xml version=\"1.0\"?><w:hdr ") + kWordNamespaces +
                                      "><w:p><w:r><w:t>%%First%%</w:t></w:r></w:p></w:hdr>");
    p.SetPart("word/footer2.xml", std::string("<?xml version=\"1.0\"?><w:ftr ") + kWordNamespaces +
                                      "><w:p><w:r><w:t>%%Even%%</w:t></w:r></w:p></w:ftr>");
    // The same text box content is written twice below, once in the choice and once in the
    // fallback, as compatibility markup does. Just one of the copies counts as a story, so a tag
    // here is met once.
    const std::string box = "<w:txbxContent><w:p><w:r><w:t>%%Box%%</w:t></w:r></w:p></w:txbxContent>";
    // The sizes are chosen to come out as round points. Drawing units are 12700 to a point, so the
    // shape is 100 by 50 points with insets of 10 on the left and 20 on the right; page measures
    // are in twentieths of a point, so a top margin of 1440 is 72 points. The bottom inset is left
    // out on purpose to ask for the default, and the second section names just an even-page footer
    // so that the rest has to be inherited.
    p.SetPart(
        "word/document.xml",
        std::string("<?xml version=\"1.0\"?><w:document ") + kWordNamespaces +
            "><w:body>"
            "<w:p><w:r><w:t xml:space=\"preserve\">Part: %%Stl</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
            "<w:r><w:rPr><w:b/></w:rPr><w:t>Name%% done</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>"
            "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>%%Count%%</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
            "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor>"
            "<wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"7\" name=\"View1:Top\"/><a:graphic>"
            "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>"
            "<wps:spPr><a:xfrm/><a:prstGeom prst=\"rect\"/><a:solidFill/><a:ln/></wps:spPr><wps:txbx>" +
            box +
            "</wps:txbx><wps:bodyPr lIns=\"127000\" tIns=\"0\" rIns=\"254000\"/></wps:wsp>"
            "</a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape>"
            "<v:textbox>" +
            box +
            "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>"
            "<w:r><w:t xml:space=\"preserve\">see %%Picture%% here</w:t></w:r></w:p>"
            "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/>"
            "<w:footerReference w:type=\"default\" r:id=\"rId3\"/><w:headerReference w:type=\"first\" r:id=\"rId4\"/>"
            "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:bottom=\"720\" w:left=\"1000\" "
            "w:right=\"1000\"/></w:sectPr></w:pPr></w:p>"
            "<w:p><w:r><w:t>second section</w:t></w:r></w:p>"
            "<w:sectPr><w:footerReference w:type=\"even\" r:id=\"rId5\"/></w:sectPr></w:body></w:document>");
    p.Write(path);
}

// A JPEG of the pixel size whose JFIF header names the density (units 0: none, 1: per inch,
// 2: per centimetre).
std::string WordTestJpeg(uint32_t width, uint32_t height, uint8_t units, uint16_t x, uint16_t y)
{
    // The encoder is given pixels of one colour, as the tests look at the size, the density and
    // the bytes, not at the image. The same arguments are used again later to rebuild a file's
    // bytes for comparison, which relies on the encoder giving equal output for equal input.
    hvn::gdiplus::DecodedImage image;
    image.width = width;
    image.height = height;
    // One factor is widened before the multiplication so that the product is not worked out in 32
    // bits.
    image.pixels.assign(size_t(width) * height, 0xFF3366CCu);
    std::vector<uint8_t> bytes;
    // The checks here are EXPECT and not ASSERT because a function that returns a value cannot use
    // the ASSERT forms, which return without one.
    EXPECT_TRUE(hvn::gdiplus::EncodeJpeg(image, 90, bytes));
    // SOI, then APP0: length, "JFIF\0", version, units, x and y density.
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 11), std::string("JFIF\0", 5));
    // The density is patched in after encoding, at fixed offsets that hold as long as the JFIF
    // segment comes first, as checked above. Each density is two bytes, high byte first: 300 is
    // stored as 1 and 44.
    bytes[13] = units;
    bytes[14] = uint8_t(x >> 8);
    bytes[15] = uint8_t(x);
    bytes[16] = uint8_t(y >> 8);
    bytes[17] = uint8_t(y);
    return std::string(bytes.begin(), bytes.end());
}

void WordWriteFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps newline bytes inside a picture as they are. The stream is a temporary that
    // is closed at the end of the statement, so the file is complete when the caller hands its
    // path on.
    std::ofstream(path, std::ios::binary) << bytes;
}

LONG WordLong(COleDispatchDriver& d, DISPID id)
{
    LONG v = 0;
    d.GetProperty(id, VT_I4, &v);
    return v;
}

float WordFloat(COleDispatchDriver& d, DISPID id)
{
    float v = 0;
    d.GetProperty(id, VT_R4, &v);
    return v;
}

// Items are numbered from 1, as in Word's collections, so callers count from 1 up to and including
// the count. As with WordGet, the caller wraps the result.
IDispatch* WordItem(COleDispatchDriver& collection, LONG index)
{
    IDispatch* out = nullptr;
    collection.InvokeHelper(wordid::kCollectionItem, DISPATCH_METHOD, VT_DISPATCH, &out,
                            reinterpret_cast<const BYTE*>(VTS_I4), index);
    return out;
}

// Walks the tags of a range as the Word report does: each found tag is replaced by its value
// (a value starting with "jpeg:" puts that picture file there instead); returns the tags met
// and, for each, whether it lay in a table.
std::vector<std::wstring> WordFillRange(IDispatch* rangeDispatch, const std::map<std::wstring, std::wstring>& values,
                                        std::vector<bool>* inTable = nullptr)
{
    // The function takes over the range passed in: the driver below holds it from here on and the
    // walk moves it about. A caller that still needs its range passes a duplicate.
    std::vector<std::wstring> tags;
    COleDispatchDriver r(rangeDispatch);
    COleDispatchDriver find(WordGet(r, wordid::kRangeFind));
    // Once collapsed, the range no longer remembers where it ended, so the walk runs from its
    // start to the end of the story and not to the old end of the range. The table test depends on
    // this: a tag behind the rows it hands in is filled as well.
    r.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_I4),
                   1);
    for (int guard = 0; guard < 20 && ExecuteFind(find); ++guard) {
        CString text;
        r.GetProperty(wordid::kRangeText, VT_BSTR, &text);
        tags.push_back(text.str());
        // Asked before the replacement, while the range still covers the tag. A count above zero
        // means that the range lies in a table.
        if (inTable) {
            COleDispatchDriver tables(WordGet(r, wordid::kRangeTables));
            inTable->push_back(WordLong(tables, wordid::kCollectionCount) > 0);
        }
        const auto value = values.find(text.str());
        // Looking backwards from position 0 makes rfind a test for a prefix. A tag without an
        // entry in values stays in the text, is still listed in the result, and is passed over by
        // the collapse below.
        if (value != values.end() && value->second.rfind(L"jpeg:", 0) == 0) {
            // The tag is removed first, so that the range is an empty place and the picture goes
            // in where the tag stood instead of beside it.
            r.SetProperty(wordid::kRangeText, VT_BSTR, L"");
            COleDispatchDriver shapes(WordGet(r, wordid::kRangeInlineShapes));
            IDispatch* picture = nullptr;
            VARIANT* f = CMSOfficeDocModel::False();
            VARIANT* t = CMSOfficeDocModel::True();
            // The picture is not linked to its file but saved with the document, and with no range
            // given it goes where the inline shapes were taken from. The five characters of
            // "jpeg:" are cut off to get the path.
            shapes.InvokeHelper(wordid::kInlineShapesAddPicture, DISPATCH_METHOD, VT_DISPATCH, &picture,
                                reinterpret_cast<const BYTE*>(VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT),
                                value->second.substr(5).c_str(), f, t, CMSOfficeDocModel::Missing());
            // The call returns the new picture as an object; wrapping it in a temporary driver
            // gives the reference back, as nothing more is asked of it.
            COleDispatchDriver(picture).ReleaseDispatch();
        } else if (value != values.end()) {
            r.SetProperty(wordid::kRangeText, VT_BSTR, value->second.c_str());
        }
        r.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr,
                       reinterpret_cast<const BYTE*>(VTS_I4), 0);
    }
    return tags;
}

} // namespace

// Fills every story of the template in turn: the text box, the body, then the headers and footers
// of both sections. The lists collected show which tags each story yields, and the saved parts
// show that each value was written into its own part.
TEST(WordStandIn, ShapesHeadersFootersAndTablesAreStoriesOfTheirOwn)
{
    testsupport::TempFolder folder;
    const std::wstring templatePath = hvn::win::Utf8ToWide(folder.Path() + "/stories.dotx");
    const std::wstring outPath = hvn::win::Utf8ToWide(folder.Path() + "/stories.docx");
    const std::string jpeg = folder.Path() + "/view.jpg";
    WriteStoriesTemplate(templatePath);
    // 300 by 150 pixels at 150 to the inch are 2 by 1 inches, or 1828800 by 914400 drawing units
    // at 914400 to the inch. That is the extent looked for in the saved markup.
    WordWriteFile(jpeg, WordTestJpeg(300, 150, 1, 150, 150)); // 2 by 1 inches
    const std::map<std::wstring, std::wstring> values{{L"%%StlName%%", L"gear"},
                                                      {L"%%Count%%", L"3"},
                                                      {L"%%Box%%", L"in the box"},
                                                      {L"%%Title%%", L"Report"},
                                                      {L"%%Page%%", L"page one"},
                                                      {L"%%First%%", L"first page"},
                                                      {L"%%Even%%", L"even page"},
                                                      {L"%%Picture%%", L"jpeg:" + hvn::win::Utf8ToWide(jpeg)}};
    ASSERT_TRUE(RegisterOfficeStandIns());
    std::vector<std::wstring> body, box, headers, footers, without;
    std::vector<bool> inTable;
    {
        CMSWordDocModel word;
        ASSERT_TRUE(word.StartApplication()) << word.GetErrorText();
        ASSERT_TRUE(word.CreateFromTemplate(templatePath)) << word.GetErrorText();
        COleDispatchDriver& doc = word.Document();
        try {
            // The page measures are those of the first section, in points: a width of 11906
            // twentieths is 595.3, a bottom margin of 720 is 36, a left margin of 1000 is 50.
            COleDispatchDriver page(WordGet(doc, wordid::kDocPageSetup));
            EXPECT_FLOAT_EQ(WordFloat(page, wordid::kPageWidth), 595.3f);
            EXPECT_FLOAT_EQ(WordFloat(page, wordid::kPageHeight), 841.9f);
            EXPECT_FLOAT_EQ(WordFloat(page, wordid::kPageTopMargin), 72.0f);
            EXPECT_FLOAT_EQ(WordFloat(page, wordid::kPageBottomMargin), 36.0f);
            EXPECT_FLOAT_EQ(WordFloat(page, wordid::kPageLeftMargin), 50.0f);

            // The compatibility choice and its fallback describe the same shape, so the document
            // has to count one shape and not two.
            COleDispatchDriver shapes(WordGet(doc, wordid::kDocShapes));
            ASSERT_EQ(WordLong(shapes, wordid::kCollectionCount), 1);
            COleDispatchDriver shape(WordItem(shapes, 1));
            CString name;
            shape.GetProperty(wordid::kShapeName, VT_BSTR, &name);
            EXPECT_EQ(name.str(), L"View1:Top");
            EXPECT_FLOAT_EQ(WordFloat(shape, wordid::kShapeWidth), 100.0f);
            EXPECT_FLOAT_EQ(WordFloat(shape, wordid::kShapeHeight), 50.0f);
            COleDispatchDriver frame(WordGet(shape, wordid::kShapeTextFrame));
            EXPECT_NE(WordLong(frame, wordid::kTextFrameHasText), 0);
            EXPECT_FLOAT_EQ(WordFloat(frame, wordid::kTextFrameMarginLeft), 10.0f);
            EXPECT_FLOAT_EQ(WordFloat(frame, wordid::kTextFrameMarginRight), 20.0f);
            EXPECT_FLOAT_EQ(WordFloat(frame, wordid::kTextFrameMarginTop), 0.0f);
            EXPECT_FLOAT_EQ(WordFloat(frame, wordid::kTextFrameMarginBottom), 3.6f); // left out: Word's inset
            // The box is filled through its own text range before the body is walked. The body's
            // list of tags below then shows that the walk of the body does not enter the box.
            box = WordFillRange(WordGet(frame, wordid::kTextFrameTextRange), values);

            IDispatch* whole = nullptr;
            doc.InvokeHelper(wordid::kDocRange, DISPATCH_METHOD, VT_DISPATCH, &whole,
                             reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT), CMSOfficeDocModel::Missing(),
                             CMSOfficeDocModel::Missing());
            body = WordFillRange(whole, values, &inTable);

            COleDispatchDriver sections(WordGet(doc, wordid::kDocSections));
            ASSERT_EQ(WordLong(sections, wordid::kCollectionCount), 2);
            // Sections, like other collections, count from 1. A section answers for three headers
            // and three footers whether or not it has them; what is missing shows when the range
            // is asked for.
            for (LONG s = 1; s <= 2; ++s) {
                COleDispatchDriver section(WordItem(sections, s));
                for (DISPID which : {wordid::kSectionHeaders, wordid::kSectionFooters}) {
                    COleDispatchDriver collection(WordGet(section, which));
                    ASSERT_EQ(WordLong(collection, wordid::kCollectionCount), 3);
                    // Primary, first page, even pages; the ranges of those the sections have
                    // not (nor inherit) fail with words.
                    for (LONG kind = 1; kind <= 3; ++kind) {
                        COleDispatchDriver headerFooter(WordItem(collection, kind));
                        COleDispatchDriver inner(WordGet(headerFooter, wordid::kHeaderShapes));
                        EXPECT_EQ(WordLong(inner, wordid::kCollectionCount), 0);
                        IDispatch* range = nullptr;
                        // Just the request for the range is expected to fail, so it alone stands
                        // in this inner try. A failure while filling goes to the outer handler and
                        // fails the test with the message.
                        try {
                            range = WordGet(headerFooter, wordid::kItemRange);
                        } catch (const COleDispatchException& e) {
                            EXPECT_NE(e.m_strDescription.str().find(L"no header or footer"), std::wstring::npos);
                            // The place is noted as section, h or f, and kind: "1h3" is the
                            // even-page header of the first section.
                            without.push_back(std::to_wstring(s) + (which == wordid::kSectionHeaders ? L"h" : L"f") +
                                              std::to_wstring(kind));
                            continue;
                        }
                        const std::vector<std::wstring> met = WordFillRange(range, values);
                        auto& into = which == wordid::kSectionHeaders ? headers : footers;
                        into.insert(into.end(), met.begin(), met.end());
                    }
                }
            }
        } catch (const COleDispatchException& e) {
            FAIL() << hvn::win::WideToUtf8(e.m_strDescription.str());
        }
        ASSERT_TRUE(word.SaveAsFormat(outPath, 16)) << word.GetErrorText();
    }
    UnregisterOfficeStandIns();
    EXPECT_EQ(box, (std::vector<std::wstring>{L"%%Box%%"}));
    EXPECT_EQ(body, (std::vector<std::wstring>{L"%%StlName%%", L"%%Count%%", L"%%Picture%%"}));
    EXPECT_EQ(inTable, (std::vector<bool>{false, true, false}));
    // The second section inherits the first one's headers and footer: their tags are gone by then.
    EXPECT_EQ(headers, (std::vector<std::wstring>{L"%%Title%%", L"%%First%%"}));
    EXPECT_EQ(footers, (std::vector<std::wstring>{L"%%Page%%", L"%%Even%%"}));
    // The first section has default and first-page headers but one footer, so 1h3, 1f2 and 1f3 are
    // missing. The second inherits what the first has and adds an even-page footer, which leaves
    // 2h3 and 2f2.
    EXPECT_EQ(without, (std::vector<std::wstring>{L"1h3", L"1f2", L"1f3", L"2h3", L"2f2"}));

    // The inline picture is one character of the text, as Word counts it.
    std::unique_ptr<WordDocument> back = WordDocument::Open(outPath, true);
    EXPECT_EQ(hvn::win::Utf16ToWide(back->StoryText()), L"Part: gear done\r3\rsee \x01 here\r\rsecond section\r");
    const OoxmlPackage written = OoxmlPackage::Read(outPath);
    EXPECT_NE(written.Part("word/header1.xml").find("Head Report"), std::string::npos);
    EXPECT_NE(written.Part("word/footer1.xml").find("page one"), std::string::npos);
    EXPECT_NE(written.Part("word/header2.xml").find(">first page<"), std::string::npos);
    EXPECT_NE(written.Part("word/footer2.xml").find(">even page<"), std::string::npos);
    const std::string& xml = written.Part("word/document.xml");
    EXPECT_NE(xml.find(">in the box</w:t>"), std::string::npos) << xml;
    // The stale fallback copy of the text box is gone; the choice stays as written around it.
    EXPECT_EQ(xml.find("Fallback"), std::string::npos);
    // In this test every tag of the body part has a value, so no percent pair may be left anywhere
    // in it. A leftover copy of the box would show here.
    EXPECT_EQ(xml.find("%%"), std::string::npos) << xml;
    // The picture: embedded beside the document, sized from its density, between the texts.
    ASSERT_TRUE(written.Has("word/media/image1.jpeg"));
    EXPECT_EQ(written.Part("word/media/image1.jpeg"), WordTestJpeg(300, 150, 1, 150, 150));
    EXPECT_EQ(written.ContentType("word/media/image1.jpeg"), "image/jpeg");
    const size_t picture = xml.find("<wp:extent cx=\"1828800\" cy=\"914400\"/>");
    ASSERT_NE(picture, std::string::npos) << xml;
    EXPECT_LT(xml.find(">see </w:t>"), picture);
    EXPECT_GT(xml.find("> here</w:t>"), picture);
    // The template's shape already has drawing id 7, so the new picture is expected to take 8.
    EXPECT_NE(xml.find("<wp:docPr id=\"8\""), std::string::npos) << "a drawing id no other drawing has";
    std::map<std::string, std::string> rels = written.Relationships("word/document.xml");
    const size_t embed = xml.find("r:embed=\"");
    ASSERT_NE(embed, std::string::npos);
    // Cuts out the relationship id between the quotes; 9 is the length of the searched text up to
    // and including the opening quote. The id is then followed through the part's relationships to
    // the media part.
    const std::string id = xml.substr(embed + 9, xml.find('"', embed + 9) - embed - 9);
    EXPECT_EQ(rels[id], "word/media/image1.jpeg");

    CheckPackageOutside(hvn::win::WideToUtf8(outPath));
    ReadBackInOffice(hvn::win::WideToUtf8(outPath), {"Part: gear done", "3", "in the box", "Head Report", "page one", "second section"});
}

// The first half checks how pixels and density become points, the second that a file that cannot
// be used is refused and leaves the document as it was.
TEST(WordStandIn, PicturesAreSizedFromTheirDensityAndOthersRefused)
{
    testsupport::TempFolder folder;
    struct Case {
        const char* what;
        uint32_t width, height;
        uint8_t units;
        uint16_t x, y;
        double points[2];
    };
    // A size in points is pixels divided by density times 72. With no density 96 to the inch is
    // taken, so 96 pixels give 72 points. 300 pixels at 300 and 150 to the inch give 72 and 144.
    // 254 pixels at 100 to the centimetre are 2.54 centimetres, which is one inch or 72 points. A
    // density of zero falls back to 96, so 192 pixels give 144 and nothing is divided by zero.
    const Case cases[] = {
        {"no density: 96 dpi", 96, 48, 0, 1, 1, {72, 36}},
        {"per inch", 300, 300, 1, 300, 150, {72, 144}},
        {"per centimetre", 254, 127, 2, 100, 100, {72, 36}},
        {"a density of zero is none", 192, 96, 1, 0, 0, {144, 72}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<WordDocument> doc = WordDocument::Blank();
        const std::string file = folder.Path() + "/p.jpg";
        WordWriteFile(file, WordTestJpeg(c.width, c.height, c.units, c.x, c.y));
        const std::pair<double, double> size = doc->AddPicture(WordDocument::kBody, 0, hvn::win::Utf8ToWide(file));
        EXPECT_DOUBLE_EQ(size.first, c.points[0]) << c.what;
        EXPECT_DOUBLE_EQ(size.second, c.points[1]) << c.what;
        // The picture is one character before the paragraph's mark.
        EXPECT_EQ(doc->StoryText(), u"\x01\r") << c.what;
    }

    struct Bad {
        const char* what;
        std::string bytes; // none: the file does not exist
        const wchar_t* words;
    };
    const std::string good = WordTestJpeg(8, 8, 0, 1, 1);
    // The inputs stop the reader at different places: no file, a wrong signature, a file that ends
    // after its first 20 bytes, and a segment that claims 32767 bytes in a file of 6.
    const Bad bad[] = {
        {"missing file", "", L"cannot be read"},
        {"a PNG", "\x89PNG\r\n\x1a\n0000", L"no JPEG"},
        {"cut short before its frame header", good.substr(0, 20), L"no JPEG"},
        {"a segment running past the end", std::string("\xFF\xD8\xFF\xE0\x7F\xFF", 6), L"no JPEG"},
    };
    for (const Bad& b : bad) {
        std::unique_ptr<WordDocument> doc = WordDocument::Blank();
        // The entry's index gives each case a file name of its own, so the case with a missing
        // file cannot pick up one written for another case.
        const std::string file = folder.Path() + "/bad" + std::to_string(&b - bad) + ".jpg";
        if (!b.bytes.empty())
            WordWriteFile(file, b.bytes);
        try {
            doc->AddPicture(WordDocument::kBody, 0, hvn::win::Utf8ToWide(file));
            // Reached when the call returned, which means that the bad file was accepted.
            ADD_FAILURE() << b.what;
        } catch (const PackageError& e) {
            EXPECT_NE(e.Message().find(b.words), std::wstring::npos) << b.what;
        }
        const std::wstring out = hvn::win::Utf8ToWide(folder.Path() + "/bad.docx");
        // After the refusal the document must still save, with neither a media part nor a
        // relationship left over from the attempt.
        doc->SaveAs(out, 16);
        EXPECT_FALSE(OoxmlPackage::Read(out).Has("word/media/image1.jpeg")) << b.what;
        EXPECT_TRUE(OoxmlPackage::Read(out).Relationships("word/document.xml").empty()) << b.what;
    }
}

namespace {

// A document of the body markup given, written as `name` and opened as a template.
std::unique_ptr<WordDocument> WordBodyDocument(testsupport::TempFolder& folder, const std::string& name,
                                               const std::string& body)
{
    // The markup is written to disk and read back, so a test starts from what the reader makes of
    // it. The body's closing section properties are added here and must not be part of the markup
    // passed in. A repeated name overwrites the earlier file, which the loops below do on purpose.
    OoxmlPackage p = WordTestFrame("");
    p.SetPart("word/document.xml", std::string("<?xml version=\"1.0\"?><w:document ") + kWordNamespaces +
                                       "><w:body>" + body + "<w:sectPr/></w:body></w:document>");
    const std::wstring path = hvn::win::Utf8ToWide(folder.Path() + "/" + name);
    p.Write(path);
    return WordDocument::FromTemplate(path);
}

// "ab\r" (a bold "a"), "cd\r", a table of one cell "x\r", "ef\r": positions 0-3, 3-6, 6-8, 8-11.
std::unique_ptr<WordDocument> WordEditDocument(testsupport::TempFolder& folder)
{
    // The formats differ so that a later check can tell whose formatting text has taken: "a" is
    // bold and "b" is not, the first paragraph is aligned left and the second centred. The
    // bookmark before "cd" puts an element into the paragraph that is not text.
    return WordBodyDocument(folder, "edit.docx",
                            "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r>"
                            "<w:r><w:t>b</w:t></w:r></w:p>"
                            "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:bookmarkStart w:id=\"1\"/><w:r><w:t>cd</w:t></w:r></w:p>"
                            "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                            "<w:p><w:r><w:t>ef</w:t></w:r></w:p>");
}

// The document's text after a save and a fresh read, so the markup itself is checked.
std::u16string WordTextAfterSave(WordDocument& doc, testsupport::TempFolder& folder)
{
    // The file name is fixed: tests that also look at the markup read edited.docx from the folder
    // after this call, and the next call overwrites it.
    const std::wstring path = hvn::win::Utf8ToWide(folder.Path() + "/edited.docx");
    doc.SaveAs(path, 16);
    return WordDocument::Open(path, true)->StoryText();
}

} // namespace

// Tabs, breaks, special hyphens and inline pictures are one character each, as Word counts
// them: a tag after them is found where Word would find it, text put over them takes their
// place, and their markup stays what it was around the edits.
TEST(WordStandIn, TabsBreaksAndPicturesAreOneCharacterEach)
{
    testsupport::TempFolder folder;
    struct Case {
        const char* markup; // in a run between "a" and "%%T%%"
        const char16_t* text; // the story's text
    };
    // In the last entry the rendered page break and the field character add nothing to the text,
    // so the tag follows "a" directly. In the others each element counts as one character, and the
    // two hyphens as two.
    const Case cases[] = {
        {"<w:tab/>", u"a\t%%T%%\r"},
        {"<w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/>", u"a\t%%T%%\r"},
        {"<w:br/>", u"a\v%%T%%\r"},
        {"<w:cr/>", u"a\v%%T%%\r"},
        {"<w:br w:type=\"page\"/>", u"a\f%%T%%\r"},
        {"<w:br w:type=\"column\"/>", u"a\x0e%%T%%\r"},
        {"<w:noBreakHyphen/><w:softHyphen/>", u"a\x1e\x1f%%T%%\r"},
        {"<w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"3\" name=\"p\"/>"
         "</wp:inline></w:drawing>",
         u"a\x01%%T%%\r"},
        {"<w:lastRenderedPageBreak/><w:fldChar w:fldCharType=\"begin\"/>", u"a%%T%%\r"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<WordDocument> doc = WordBodyDocument(
            folder, "units.docx", std::string("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>a</w:t>") + c.markup + "<w:t>%%T%%</w:t></w:r></w:p>");
        const std::u16string text = c.text;
        EXPECT_EQ(doc->StoryText(), text) << c.markup;
        int32_t s = 0, e = 0;
        ASSERT_TRUE(doc->Find(u"%%*%%", 0, INT32_MAX, s, e)) << c.markup;
        // Finding the tag at the position of the first percent sign shows that the units before it
        // are counted alike in the text and in the search. For one unit that is 2, for the two
        // hyphens 3.
        EXPECT_EQ(s, int32_t(text.find(u'%'))) << c.markup;
        // The tag is replaced before the units in front of it, since the second edit uses s, which
        // the first one leaves valid. With one tab the text goes from "a\t%%T%%" over "a\tv" to
        // "a-v".
        doc->ReplaceText(s, e, u"v");
        // Written over, the units go and the text takes the run's formatting.
        doc->ReplaceText(1, s, u"-");
        EXPECT_EQ(WordTextAfterSave(*doc, folder), u"a-v\r") << c.markup;
        const std::string xml =
            OoxmlPackage::Read(hvn::win::Utf8ToWide(folder.Path() + "/edited.docx")).Part("word/document.xml");
        // With s at 1 there was no unit to write over and the dash was merely inserted, so the
        // exact markup is checked just for the cases that had one.
        if (s > 1)
            EXPECT_NE(xml.find("<w:rPr><w:i/></w:rPr><w:t>a</w:t><w:t xml:space=\"preserve\">-</w:t>"),
                      std::string::npos)
                << xml;
    }

    // Every span of a paragraph mixing text and units, written over or into, reads back as
    // the same edit of its text.
    const std::u16string mixed = u"a\tb\vc\x01" u"d\r";
    // Both ends stay below 7, so the paragraph mark is never written over. Equal ends are included
    // and insert instead of replacing, which gives 28 spans in all.
    for (int32_t from = 0; from < 7; ++from)
        for (int32_t to = from; to < 7; ++to) {
            std::unique_ptr<WordDocument> doc = WordBodyDocument(
                folder, "mixed.docx",
                "<w:p><w:r><w:t>a</w:t><w:tab/></w:r><w:r><w:t>b</w:t><w:br/><w:t>c</w:t>"
                "<w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"3\" name=\"p\"/>"
                "</wp:inline></w:drawing><w:t>d</w:t></w:r></w:p>");
            ASSERT_EQ(doc->StoryText(), mixed);
            doc->WriteText(WordDocument::kBody, from, to, u"Z");
            std::u16string expected = mixed;
            expected.replace(size_t(from), size_t(to - from), u"Z");
            ASSERT_EQ(doc->StoryText(), expected) << from << "-" << to;
            ASSERT_EQ(WordTextAfterSave(*doc, folder), expected) << from << "-" << to;
            // The picture stands at 5 and is gone exactly when the span covers that position. 9 is
            // the longest the text can get, the 8 characters and one inserted Z, so the question
            // reaches over the whole story.
            EXPECT_EQ(doc->Story(WordDocument::kBody).InlinesWithin(0, 9).size(), from <= 5 && 5 < to ? 0u : 1u);
        }

    // Copied and pasted, deleted around, written next to: the units stay one character each.
    std::unique_ptr<WordDocument> doc = WordBodyDocument(folder, "edits.docx",
                                                         "<w:p><w:r><w:t>x</w:t><w:tab/><w:t>y</w:t></w:r></w:p>"
                                                         "<w:p><w:r><w:t>z</w:t><w:tab/></w:r></w:p>"
                                                         "<w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr></w:p>");
    ASSERT_EQ(doc->StoryText(), u"x\ty\rz\t\r\r");
    // The clip of the first paragraph with its mark, positions 0 to 4, goes in front of "z". The
    // delete that follows takes the tab out of the copy at 5, and the tab in the original stays.
    doc->PasteClip(WordDocument::kBody, 4, doc->CopySpan(WordDocument::kBody, 0, 4));
    EXPECT_EQ(doc->StoryText(), u"x\ty\rx\ty\rz\t\r\r");
    doc->DeleteSpan(WordDocument::kBody, 5, 6);
    EXPECT_EQ(doc->StoryText(), u"x\ty\rxy\rz\t\r\r");
    // Text at a place without a run of text (the empty paragraph; after the closing tab) goes
    // in as a run of its own, formatted like the mark or the run beside it.
    doc->WriteText(WordDocument::kBody, 10, 10, u"new");
    doc->WriteText(WordDocument::kBody, 9, 9, u"+");
    EXPECT_EQ(doc->StoryText(), u"x\ty\rxy\rz\t+\rnew\r");
    // A picture put before the tab: one more character, the tab still after it.
    const std::string jpeg = folder.Path() + "/p.jpg";
    WordWriteFile(jpeg, WordTestJpeg(8, 8, 0, 1, 1));
    doc->AddPicture(WordDocument::kBody, 1, hvn::win::Utf8ToWide(jpeg));
    EXPECT_EQ(doc->Story(WordDocument::kBody).InlinesWithin(0, 20), (std::vector<int32_t>{1}));
    EXPECT_EQ(WordTextAfterSave(*doc, folder), u"x\x01\ty\rxy\rz\t+\rnew\r");
    const std::string xml =
        OoxmlPackage::Read(hvn::win::Utf8ToWide(folder.Path() + "/edited.docx")).Part("word/document.xml");
    EXPECT_NE(xml.find("<w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">new</w:t>"), std::string::npos) << xml;
    CheckPackageOutside(folder.Path() + "/edited.docx");
    ReadBackInOffice(folder.Path() + "/edited.docx", {"x y", "xy", "z +", "new"});
}

// A picture copied into another document comes along: its id there names its own media
// part; pasted again into its own document it keeps the one it has.
TEST(WordStandIn, APastedPictureBringsItsMediaAlong)
{
    // The same clip is pasted into a document that lacks its picture and into the one it came
    // from. The clip carries the picture's bytes along, since the relationship id in its markup
    // means nothing in another document.
    testsupport::TempFolder folder;
    const std::string file = folder.Path() + "/p.jpg";
    const std::string jpeg = WordTestJpeg(16, 8, 0, 1, 1);
    WordWriteFile(file, jpeg);
    std::unique_ptr<WordDocument> source = WordDocument::Blank();
    source->AddPicture(WordDocument::kBody, 0, hvn::win::Utf8ToWide(file));
    const WordClip clip = source->CopySpan(WordDocument::kBody, 0, source->StoryLength());
    ASSERT_EQ(clip.media.size(), 1u);
    // Saves the document and answers two things: the bytes that each picture reference in the
    // markup leads to, and how many media parts the package holds. The two together tell a shared
    // part from a copied one.
    const auto media = [&](WordDocument& doc, const char* name) {
        const std::string path = folder.Path() + "/" + name;
        doc.SaveAs(hvn::win::Utf8ToWide(path), 16);
        const OoxmlPackage saved = OoxmlPackage::Read(hvn::win::Utf8ToWide(path));
        const std::map<std::string, std::string> targets = saved.Relationships("word/document.xml");
        std::vector<std::string> embedded;
        const std::string& xml = saved.Part("word/document.xml");
        for (size_t at = xml.find("r:embed=\""); at != std::string::npos; at = xml.find("r:embed=\"", at + 1)) {
            const size_t from = at + 9;
            const auto target = targets.find(xml.substr(from, xml.find('"', from) - from));
            // A reference that leads nowhere is recorded as empty bytes, so it fails the
            // comparison instead of dropping out of the list.
            embedded.push_back(target != targets.end() && saved.Has(target->second) ? saved.Part(target->second) : "");
        }
        size_t parts = 0;
        for (const auto& [part, bytes] : saved.Parts())
            parts += part.rfind("word/media/", 0) == 0;
        return std::make_pair(embedded, parts);
    };
    std::unique_ptr<WordDocument> other = WordDocument::Blank();
    other->PasteClip(WordDocument::kBody, 0, clip);
    EXPECT_EQ(media(*other, "other.docx"), std::make_pair(std::vector<std::string>{jpeg}, size_t(1)));
    source->PasteClip(WordDocument::kBody, 0, clip);
    // Two references and one part: the second picture points at the media that the document
    // already had. In the other document above, one reference comes with one part of its own.
    EXPECT_EQ(media(*source, "source.docx"), std::make_pair(std::vector<std::string>{jpeg, jpeg}, size_t(1)));
}

TEST(WordStandIn, DeletesOverParagraphsAndWholeTables)
{
    testsupport::TempFolder folder;
    struct Case {
        int32_t start, end;
        const char16_t* text; // null: refused (the span cuts into the table)
    };
    // In "ab\rcd\rx\ref\r" the table is positions 6 to 8. A span over a mark joins what is left on
    // both sides: 1 to 4 removes "b\rc" and leaves "ad". A table goes when the span covers all of
    // it, as 4 to 8 does, and a span with one end inside it is refused. The story's last mark
    // stays even when the span covers it, so 0 to 11 leaves "\r", and an empty span changes
    // nothing.
    const Case cases[] = {
        {1, 2, u"a\rcd\rx\ref\r"},
        {1, 4, u"ad\rx\ref\r"},
        {0, 3, u"cd\rx\ref\r"},
        {3, 8, u"ab\ref\r"},
        {4, 8, u"ab\rcef\r"},
        {2, 9, u"abf\r"},
        {0, 11, u"\r"},
        {9, 11, u"ab\rcd\rx\re\r"},
        {7, 9, nullptr},
        {3, 7, nullptr},
        {5, 5, u"ab\rcd\rx\ref\r"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<WordDocument> doc = WordEditDocument(folder);
        ASSERT_EQ(doc->StoryText(), u"ab\rcd\rx\ref\r");
        if (!c.text) {
            EXPECT_THROW(doc->DeleteSpan(WordDocument::kBody, c.start, c.end), PackageError) << c.start;
            // A refused delete must have changed nothing, so the check of the span has to come
            // before the first change.
            EXPECT_EQ(doc->StoryText(), u"ab\rcd\rx\ref\r") << c.start;
            continue;
        }
        doc->DeleteSpan(WordDocument::kBody, c.start, c.end);
        EXPECT_EQ(doc->StoryText(), c.text) << c.start << "-" << c.end;
        EXPECT_EQ(WordTextAfterSave(*doc, folder), c.text) << c.start << "-" << c.end;
    }
}

TEST(WordStandIn, CopiedContentPastesAsItsTextWherePasted)
{
    testsupport::TempFolder folder;
    const std::u16string original = u"ab\rcd\rx\ref\r";
    // The ends leave out 7, which lies between the cell's text and its mark: a clip cut there
    // would hold part of a table. The places include the start and the middle of a paragraph, the
    // place after the table, and 10, right before the last mark.
    const int32_t ends[] = {0, 1, 2, 3, 4, 6, 8, 9, 11};
    const int32_t places[] = {0, 1, 3, 5, 8, 10};
    for (int32_t s : ends)
        for (int32_t e : ends)
            for (int32_t p : places) {
                // A clip that starts with the table and goes into a paragraph's middle makes the
                // text before it a paragraph of its own; that case is checked below.
                if (e <= s || (s == 6 && p != 0 && p != 3 && p != 8))
                    continue;
                // Each combination starts from a document of its own, since a paste changes the
                // positions that the others are counted in.
                std::unique_ptr<WordDocument> doc = WordEditDocument(folder);
                const WordClip clip = doc->Story(WordDocument::kBody).Copy(s, e);
                doc->PasteClip(WordDocument::kBody, p, clip);
                std::u16string expected = original;
                expected.insert(size_t(p), original.substr(size_t(s), size_t(e - s)));
                ASSERT_EQ(doc->StoryText(), expected) << s << "-" << e << " at " << p;
                ASSERT_EQ(WordTextAfterSave(*doc, folder), expected) << s << "-" << e << " at " << p;
            }

    std::unique_ptr<WordDocument> doc = WordEditDocument(folder);
    // The table into the middle of "cd": "c" keeps a paragraph before it.
    doc->PasteClip(WordDocument::kBody, 4, doc->Story(WordDocument::kBody).Copy(6, 8));
    EXPECT_EQ(doc->StoryText(), u"ab\rc\rx\rd\rx\ref\r");
    // The end of the story is the place before its last mark.
    doc->PasteClip(WordDocument::kBody, doc->StoryLength(), doc->Story(WordDocument::kBody).Copy(0, 2));
    EXPECT_EQ(doc->StoryText(), u"ab\rc\rx\rd\rx\refab\r");
    // A mark at 1 splits "ab" between its bold and its plain run. The first of the markup pieces
    // below shows that both halves keep the paragraph's formatting and that each run keeps its
    // own.
    doc->InsertParagraphMark(WordDocument::kBody, 1);
    EXPECT_EQ(doc->StoryText(), u"a\rb\rc\rx\rd\rx\refab\r");
    // Copies keep their runs' formatting and a pasted mark brings its paragraph's.
    const std::string path = folder.Path() + "/formats.docx";
    doc->SaveAs(hvn::win::Utf8ToWide(path), 16);
    const std::string xml = OoxmlPackage::Read(hvn::win::Utf8ToWide(path)).Part("word/document.xml");
    const char* expected[] = {
        // the split paragraph: both halves formatted as it was
        ("<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:t>b</w:t></w:r></w:p>"),
        // the text after the pasted table goes on formatted as its paragraph was
        "</w:tbl><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t xml:space=\"preserve\">d</w:t>",
        // the copy at the end keeps the bold run
        "<w:r><w:t>ef</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p><w:sectPr/>",
    };
    for (const char* piece : expected)
        EXPECT_NE(xml.find(piece), std::string::npos) << piece << "\n" << xml;
}

namespace {

IDispatch* WordWholeRange(COleDispatchDriver& doc)
{
    IDispatch* range = nullptr;
    doc.InvokeHelper(wordid::kDocRange, DISPATCH_METHOD, VT_DISPATCH, &range,
                     reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT), CMSOfficeDocModel::Missing(),
                     CMSOfficeDocModel::Missing());
    return range;
}

// A blank document added to the Word of a range or table, as the reports make scratch copies.
IDispatch* WordScratchDocument(COleDispatchDriver& rangeOrTable)
{
    // The application is reached from the object itself, so the scratch document opens in the same
    // Word and shares its copy buffer. The property id is used for ranges and for tables alike.
    COleDispatchDriver application(WordGet(rangeOrTable, wordid::kRangeApplication));
    COleDispatchDriver documents(WordGet(application, wordid::kAppDocuments));
    IDispatch* scratch = nullptr;
    documents.InvokeHelper(wordid::kDocumentsAdd, DISPATCH_METHOD, VT_DISPATCH, &scratch,
                           reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT), CMSOfficeDocModel::Missing(),
                           CMSOfficeDocModel::Missing());
    return scratch;
}

// For methods that take nothing and whose result, if there is one, is not needed, such as copy,
// cut, paste and activate.
void WordCall(COleDispatchDriver& d, DISPID id)
{
    d.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_NONE));
}

} // namespace

// A For Each block repeated as the Word report repeats it: the block copied into a scratch
// document of the same Word, pasted there once per item with its tags resolved, and the
// whole scratch document pasted back over the block; the copies go through the stand-in's
// own buffer, which the model's ClearClipboard empties.
TEST(WordStandIn, BlocksRepeatThroughAScratchDocumentAndTheStandInsBuffer)
{
    testsupport::TempFolder folder;
    OoxmlPackage p = WordTestFrame("");
    p.SetPart("word/document.xml",
              std::string("<?xml version=\"1.0\"?><w:document ") + kWordNamespaces +
                  "><w:body>"
                  "<w:p><w:r><w:t>Parts:</w:t></w:r></w:p><w:p><w:r><w:t>%%For Each:STL%%</w:t></w:r></w:p>"
                  "<w:p><w:r><w:t xml:space=\"preserve\">Name: %%StlName%%</w:t></w:r></w:p>"
                  "<w:p><w:r><w:t>%%Next:STL%%</w:t></w:r></w:p><w:p><w:r><w:t>end</w:t></w:r></w:p>"
                  "<w:sectPr/></w:body></w:document>");
    const std::wstring templatePath = hvn::win::Utf8ToWide(folder.Path() + "/loop.dotx");
    const std::wstring outPath = hvn::win::Utf8ToWide(folder.Path() + "/loop.docx");
    p.Write(templatePath);
    {
        // The inner scope ends the session before the saved file is read back at the end of the
        // test.
        WordSession session(templatePath);
        ASSERT_TRUE(session.started) << session.word.GetErrorText();
        CMSWordDocModel& word = session.word;
        try {
            COleDispatchDriver block(WordWholeRange(word.Document()));
            COleDispatchDriver find(WordGet(block, wordid::kRangeFind));
            block.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr,
                               reinterpret_cast<const BYTE*>(VTS_I4), 1);
            ASSERT_TRUE(ExecuteFind(find));
            // The duplicate stays on the For Each tag while block itself moves on with the
            // following searches.
            COleDispatchDriver forEach(WordGet(block, wordid::kRangeDuplicate));
            // The block's end: the next Next tag of its section.
            for (CString text; text.str() != L"%%Next:STL%%";) {
                block.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                   reinterpret_cast<const BYTE*>(VTS_I4), 0);
                ASSERT_TRUE(ExecuteFind(find));
                block.GetProperty(wordid::kRangeText, VT_BSTR, &text);
            }
            // Both tags are emptied before the range is widened, so the block that gets copied
            // holds neither. Their paragraphs stay, which makes the block "\rName: %%StlName%%\r":
            // the empty For Each paragraph and the name's paragraph, up to the empty Next
            // paragraph.
            forEach.SetProperty(wordid::kRangeText, VT_BSTR, L"");
            block.SetProperty(wordid::kRangeText, VT_BSTR, L"");
            block.SetProperty(wordid::kRangeStart, VT_I4, WordLong(forEach, wordid::kRangeStart));

            COleDispatchDriver scratch(WordScratchDocument(block));
            // One copy serves both items: the second paste further down takes the same block
            // again, with its tag still unresolved, because filling the scratch document does not
            // touch the buffer.
            WordCall(block, wordid::kRangeCopy);
            COleDispatchDriver current(WordWholeRange(scratch));
            WordCall(current, wordid::kRangePaste);
            const std::wstring items[] = {L"gear", L"axle"};
            for (size_t i = 0; i < 2; ++i) {
                // The walk moves the range it is given, so it gets a duplicate and current stays
                // over the pasted block.
                WordFillRange(WordGet(current, wordid::kRangeDuplicate), {{L"%%StlName%%", items[i]}});
                // The last item needs no further copy, so the loop ends before a new block is put
                // after it.
                if (i + 1 == 2)
                    break;
                COleDispatchDriver whole(WordWholeRange(scratch));
                // The added paragraph keeps the next copy apart from the one before it. The
                // collapse to the end then moves the range behind it, so the paste adds to the
                // text and does not replace it.
                WordCall(whole, wordid::kRangeInsertParagraphAfter);
                whole.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                   reinterpret_cast<const BYTE*>(VTS_I4), 0);
                WordCall(whole, wordid::kRangePaste);
                // Detaching hands the reference over without releasing it, so that current and
                // whole do not both release the same object. The next round fills from the block
                // just pasted.
                current.AttachDispatch(whole.DetachDispatch());
            }
            COleDispatchDriver all(WordWholeRange(scratch));
            WordCall(all, wordid::kRangeCopy);
            WordCall(block, wordid::kRangePaste);
        } catch (const COleDispatchException& e) {
            FAIL() << hvn::win::WideToUtf8(e.m_strDescription.str());
        }
        // The buffer still holds the last copy after the pastes, and it is emptied by the model's
        // call and not by pasting.
        EXPECT_TRUE(WordCopyBufferHolds());
        word.ClearClipboard();
        EXPECT_FALSE(WordCopyBufferHolds());
        ASSERT_TRUE(word.SaveAsFormat(outPath, 16)) << word.GetErrorText();
    }
    // Word's way leaves the blank paragraphs the block's tags stood in and those put between
    // the copies.
    EXPECT_EQ(WordDocument::Open(outPath, true)->StoryText(), u"Parts:\r\rName: gear\r\r\rName: axle\r\r\rend\r");
    CheckPackageOutside(hvn::win::WideToUtf8(outPath));
    ReadBackInOffice(hvn::win::WideToUtf8(outPath), {"Parts: Name: gear Name: axle end"});
}

namespace {

// The ends are passed as variants that hold plain numbers, so there is nothing to clear
// afterwards. The two missing arguments of WordWholeRange take the same places.
IDispatch* WordRangeOf(COleDispatchDriver& doc, LONG start, LONG end)
{
    VARIANT s, e;
    VariantInit(&s);
    VariantInit(&e);
    s.vt = e.vt = VT_I4;
    s.lVal = start;
    e.lVal = end;
    IDispatch* range = nullptr;
    doc.InvokeHelper(wordid::kDocRange, DISPATCH_METHOD, VT_DISPATCH, &range,
                     reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT), &s, &e);
    return range;
}

CString WordText(COleDispatchDriver& range)
{
    CString text;
    range.GetProperty(wordid::kRangeText, VT_BSTR, &text);
    return text;
}

} // namespace

// A table whose rows 2 and 4 hold tags of a loop repeated as the Word report repeats it: the
// table copied into a scratch document, rows 2 to 4 pasted once more per further item, tags
// from there on resolved, and the table put back in place of the report's.
TEST(WordStandIn, TableRowsRepeatPerItemAndTheTableGoesBack)
{
    testsupport::TempFolder folder;
    OoxmlPackage p = WordTestFrame("");
    // One cell to a row, so that each row is one paragraph in the story. The loop's tags stand in
    // rows 2 and 4 with a plain row between them that has to be repeated too; the header and tail
    // rows stand outside the loop. A width of 3000 and a height of 400 twentieths are the 150 and
    // 20 points checked below.
    std::string rows;
    const char* cells[] = {"%%Header%%", "%%StlName%%", "plain", "%%StlVolume%%", "%%Tail%%"};
    for (const char* cell : cells)
        rows += std::string("<w:tr><w:trPr><w:trHeight w:val=\"400\"/></w:trPr><w:tc><w:tcPr><w:tcW w:w=\"3000\" "
                            "w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>") +
                cell + "</w:t></w:r></w:p></w:tc></w:tr>";
    p.SetPart("word/document.xml",
              std::string("<?xml version=\"1.0\"?><w:document ") + kWordNamespaces +
                  "><w:body><w:p><w:r><w:t>Before</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid><w:gridCol "
                  "w:w=\"3000\"/></w:tblGrid>" +
                  rows + "</w:tbl><w:p><w:r><w:t>After</w:t></w:r></w:p><w:sectPr/></w:body></w:document>");
    const std::wstring templatePath = hvn::win::Utf8ToWide(folder.Path() + "/table.dotx");
    const std::wstring outPath = hvn::win::Utf8ToWide(folder.Path() + "/table.docx");
    p.Write(templatePath);
    // The tail tag has a value in both maps to show when it is filled: the first pass runs on to
    // the end of the story and writes "last", so the second finds no tail tag left and its value
    // must not appear.
    const std::map<std::wstring, std::wstring> items[] = {
        {{L"%%StlName%%", L"gear"}, {L"%%StlVolume%%", L"1"}, {L"%%Tail%%", L"last"}},
        {{L"%%StlName%%", L"axle"}, {L"%%StlVolume%%", L"2"}, {L"%%Tail%%", L"never"}},
    };
    {
        WordSession session(templatePath);
        ASSERT_TRUE(session.started) << session.word.GetErrorText();
        CMSWordDocModel& word = session.word;
        try {
            COleDispatchDriver body(WordWholeRange(word.Document()));
            COleDispatchDriver bodyTables(WordGet(body, wordid::kRangeTables));
            COleDispatchDriver reportTable(WordItem(bodyTables, 1));
            COleDispatchDriver reportTableRange(WordGet(reportTable, wordid::kItemRange));
            EXPECT_EQ(WordText(reportTableRange).str(), L"%%Header%%\r%%StlName%%\rplain\r%%StlVolume%%\r%%Tail%%\r");

            COleDispatchDriver scratch(WordScratchDocument(reportTable));
            WordCall(reportTableRange, wordid::kRangeCopy);
            COleDispatchDriver pasted(WordWholeRange(scratch));
            WordCall(pasted, wordid::kRangePaste);
            COleDispatchDriver pastedTables(WordGet(pasted, wordid::kRangeTables));
            COleDispatchDriver tableCopy(WordItem(pastedTables, 1));

            // The loop rows: from the first to the last row holding a tag of the loop.
            LONG first = -1, last = -1;
            {
                COleDispatchDriver walk(WordWholeRange(scratch));
                COleDispatchDriver find(WordGet(walk, wordid::kRangeFind));
                walk.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                  reinterpret_cast<const BYTE*>(VTS_I4), 1);
                // The walk replaces nothing and needs no guard: the collapse to the end after each
                // hit moves it forward, and the search does not wrap around.
                while (ExecuteFind(find)) {
                    const std::wstring tag = WordText(walk).str();
                    if (tag == L"%%StlName%%" || tag == L"%%StlVolume%%") {
                        COleDispatchDriver cellsOfTag(WordGet(walk, wordid::kRangeCells));
                        COleDispatchDriver cell(WordItem(cellsOfTag, 1));
                        last = WordLong(cell, wordid::kCellRowIndex);
                        first = first < 0 ? last : first;
                        EXPECT_FLOAT_EQ(WordFloat(cell, wordid::kCellWidth), 150.0f);
                        EXPECT_FLOAT_EQ(WordFloat(cell, wordid::kCellHeight), 20.0f);
                        COleDispatchDriver padding(WordGet(cell, wordid::kCellRowObject));
                        EXPECT_FLOAT_EQ(WordFloat(padding, wordid::kCellWidth), 10.8f);
                    }
                    walk.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                      reinterpret_cast<const BYTE*>(VTS_I4), 0);
                }
            }
            ASSERT_EQ(first, 2);
            ASSERT_EQ(last, 4);
            COleDispatchDriver tableRows(WordGet(tableCopy, wordid::kTableRows));
            EXPECT_EQ(WordLong(tableRows, wordid::kCollectionCount), 5);
            COleDispatchDriver firstRow(WordItem(tableRows, first));
            COleDispatchDriver lastRow(WordItem(tableRows, last));
            COleDispatchDriver firstRange(WordGet(firstRow, wordid::kItemRange));
            COleDispatchDriver lastRange(WordGet(lastRow, wordid::kItemRange));
            // Reaches from the start of row 2 to the end of row 4 and so covers whole rows, which
            // is what lets the paste add rows to the table.
            COleDispatchDriver current(WordRangeOf(scratch, WordLong(firstRange, wordid::kRangeStart),
                                                   WordLong(lastRange, wordid::kRangeEnd)));
            // Copied before anything is filled, so the buffer holds the rows with their tags and
            // can be pasted for the next item.
            WordCall(current, wordid::kRangeCopy);
            for (size_t i = 0; i < 2; ++i) {
                // This second range is taken before the filling and follows the edits made through
                // the other, so its end is still the end of the rows when their text has become
                // shorter. Collapsed there, it marks the place for the next copy.
                COleDispatchDriver kept(WordGet(current, wordid::kRangeDuplicate));
                WordFillRange(WordGet(current, wordid::kRangeDuplicate), items[i]);
                if (i + 1 == 2)
                    break;
                kept.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                  reinterpret_cast<const BYTE*>(VTS_I4), 0);
                WordCall(kept, wordid::kRangePaste);
                current.AttachDispatch(kept.DetachDispatch());
            }
            // The collection was taken before the paste and keeps its count. A caller that needs
            // the new rows has to ask the table again, which then gives 5 and the 3 pasted ones.
            EXPECT_EQ(WordLong(tableRows, wordid::kCollectionCount), 5) << "a collection as it was when taken";
            COleDispatchDriver rowsNow(WordGet(tableCopy, wordid::kTableRows));
            EXPECT_EQ(WordLong(rowsNow, wordid::kCollectionCount), 8);

            // The cut comes before the copy from the scratch document because cutting fills the
            // same buffer. It leaves the range as an empty place between "Before" and "After",
            // where the finished table is pasted.
            WordCall(reportTableRange, wordid::kRangeCut);
            COleDispatchDriver scratchAll(WordWholeRange(scratch));
            // The end is taken one short to leave out the scratch document's own last paragraph
            // mark. Without that, an empty paragraph would follow the table into the report.
            COleDispatchDriver scratchTable(WordRangeOf(scratch, 0, WordLong(scratchAll, wordid::kRangeEnd) - 1));
            WordCall(scratchTable, wordid::kRangeCopy);
            WordCall(reportTableRange, wordid::kRangePaste);
            word.ClearClipboard();
        } catch (const COleDispatchException& e) {
            FAIL() << hvn::win::WideToUtf8(e.m_strDescription.str());
        }
        ASSERT_TRUE(word.SaveAsFormat(outPath, 16)) << word.GetErrorText();
    }
    std::unique_ptr<WordDocument> back = WordDocument::Open(outPath, true);
    // The header tag is left because the filling started at row 2 and has no value for it. The
    // rows of both items stand in order before the tail.
    EXPECT_EQ(back->StoryText(), u"Before\r%%Header%%\rgear\rplain\r1\raxle\rplain\r2\rlast\rAfter\r");
    WordTableLayout layout;
    // "Before" and its mark take 7 characters, so the table starts at 7. Eight rows are the
    // header, two times three and the tail.
    ASSERT_TRUE(back->Story(WordDocument::kBody).TableAt(7, layout));
    EXPECT_EQ(layout.rows.size(), 8u);
    CheckPackageOutside(hvn::win::WideToUtf8(outPath));
    ReadBackInOffice(hvn::win::WideToUtf8(outPath), {"Before", "gear plain 1 axle plain 2 last", "After"}, {"%%Header%%"});
}

// A shape named as a picture tag is filled with the picture; the shapes placed in a range and
// whether one range lies in another are what the reports ask for their blocks and pictures.
TEST(WordStandIn, ShapesOfARangeAndPicturesFillingThem)
{
    testsupport::TempFolder folder;
    const std::wstring templatePath = hvn::win::Utf8ToWide(folder.Path() + "/shapes.dotx");
    const std::wstring outPath = hvn::win::Utf8ToWide(folder.Path() + "/shapes.docx");
    const std::string jpeg = folder.Path() + "/fill.jpg", notJpeg = folder.Path() + "/fill.png";
    WriteStoriesTemplate(templatePath);
    WordWriteFile(jpeg, WordTestJpeg(64, 32, 0, 1, 1));
    // The file holds a PNG signature and nothing else, which is enough to be told apart from a
    // JPEG.
    WordWriteFile(notJpeg, "\x89PNG\r\n\x1a\n");
    {
        WordSession session(templatePath);
        ASSERT_TRUE(session.started) << session.word.GetErrorText();
        CMSWordDocModel& word = session.word;
        try {
            COleDispatchDriver body(WordWholeRange(word.Document()));
            COleDispatchDriver inBody(WordGet(body, wordid::kRangeShapeRange));
            EXPECT_EQ(WordLong(inBody, wordid::kCollectionCount), 1);
            // "Part: gear done\r" and the table hold no shape; the shape's paragraph does.
            COleDispatchDriver start(WordRangeOf(word.Document(), 0, 5));
            COleDispatchDriver none(WordGet(start, wordid::kRangeShapeRange));
            EXPECT_EQ(WordLong(none, wordid::kCollectionCount), 0);

            COleDispatchDriver shape(WordItem(inBody, 1));
            COleDispatchDriver frame(WordGet(shape, wordid::kShapeTextFrame));
            COleDispatchDriver boxText(WordGet(frame, wordid::kTextFrameTextRange));
            auto inRange = [](COleDispatchDriver& inner, COleDispatchDriver& outer) {
                BOOL answer = FALSE;
                // The outer range is passed as its bare pointer and is still held by its driver. A
                // range lies in another just when both belong to one story, which the text box's
                // range shows: its positions alone would fit within the body.
                inner.InvokeHelper(wordid::kRangeInRange, DISPATCH_METHOD, VT_BOOL, &answer,
                                   reinterpret_cast<const BYTE*>(VTS_DISPATCH), outer.m_lpDispatch);
                return answer != FALSE;
            };
            EXPECT_TRUE(inRange(start, body));
            EXPECT_FALSE(inRange(body, start));
            EXPECT_FALSE(inRange(boxText, body)) << "another story";

            // Short values go into the shape's name, long ones into its alternative text.
            shape.SetProperty(wordid::kShapeName, VT_BSTR, L"View2:Iso");
            // The ampersand tests the writing of attributes: in the saved markup it has to appear
            // as an entity.
            shape.SetProperty(wordid::kShapeLongText, VT_BSTR, L"a value longer than a name should hold & more");
            WordCall(word.Document(), wordid::kDocActivate);
            WordCall(word.Application(), wordid::kAppActivate);
            word.Document().SetProperty(wordid::kDocProperty40, VT_BOOL, FALSE);
            // Starts as TRUE, so that the check below passes only if the property call has written
            // FALSE into it.
            BOOL saved = TRUE;
            word.Document().GetProperty(wordid::kDocProperty40, VT_BOOL, &saved);
            EXPECT_FALSE(saved);
            COleDispatchDriver fill(WordGet(shape, wordid::kShapeFill));
            try {
                // The refused picture is tried first and the good one after it. Should the refusal
                // leave a part behind, the good picture would get the second number, which the
                // last checks on the package rule out.
                fill.InvokeHelper(wordid::kFillUserPicture, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                  reinterpret_cast<const BYTE*>(VTS_BSTR), hvn::win::Utf8ToWide(notJpeg).c_str());
                ADD_FAILURE() << "a PNG filled the shape";
            } catch (const COleDispatchException& e) {
                EXPECT_NE(e.m_strDescription.str().find(L"no JPEG"), std::wstring::npos);
            }
            fill.InvokeHelper(wordid::kFillUserPicture, DISPATCH_METHOD, VT_EMPTY, nullptr,
                              reinterpret_cast<const BYTE*>(VTS_BSTR), hvn::win::Utf8ToWide(jpeg).c_str());
        } catch (const COleDispatchException& e) {
            FAIL() << hvn::win::WideToUtf8(e.m_strDescription.str());
        }
        ASSERT_TRUE(word.SaveAsFormat(outPath, 16)) << word.GetErrorText();
    }
    const OoxmlPackage written = OoxmlPackage::Read(outPath);
    const std::string& xml = written.Part("word/document.xml");
    EXPECT_NE(xml.find("name=\"View2:Iso\" descr=\"a value longer than a name should hold &amp; more\""),
              std::string::npos)
        << xml;
    const size_t fill = xml.find("<a:blipFill");
    ASSERT_NE(fill, std::string::npos) << xml;
    // The shape's own fill gives way to the picture, in the schema's place after the geometry.
    EXPECT_NE(xml.find("<a:prstGeom prst=\"rect\"/><a:blipFill"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("solidFill"), std::string::npos);
    EXPECT_NE(xml.find("</a:blipFill><a:ln/></wps:spPr>"), std::string::npos);
    // The search starts at the fill, so the id found is that of the shape's picture.
    const size_t embed = xml.find("r:embed=\"", fill) + 9;
    const std::string id = xml.substr(embed, xml.find('"', embed) - embed);
    EXPECT_EQ(written.Relationships("word/document.xml")[id], "word/media/image1.jpeg");
    EXPECT_FALSE(written.Has("word/media/image2.jpeg")) << "the refused picture left nothing behind";
    CheckPackageOutside(hvn::win::WideToUtf8(outPath));
    ReadBackInOffice(hvn::win::WideToUtf8(outPath), {"second section"}, {"%%Title%%", "%%StlName%%", "%%Count%%", "%%Box%%", "%%Picture%%", "%%Page%%"});
}

TEST(WordStandIn, HeadersThatAreBrokenOrMissingAreNamedOrLeftOut)
{
    testsupport::TempFolder folder;
    struct Case {
        const char* what;
        bool withPart;
        const char* header; // the header part's bytes
        const wchar_t* error; // null: the document reads, without a header
    };
    // A header that is there but cannot be read stops the whole document from opening, with the
    // part's name or the reason in the message. A reference whose part is absent is milder: the
    // document opens and the section just has no header.
    const Case cases[] = {
        {"a header that is no XML", true, "<w:hdr><w:p>", L"header1.xml"},
        {"a header with a document type", true, "<!DOCTYPE x [<!ENTITY a \"b\">]><w:hdr/>", L"refused"},
        {"a relationship to a part the package lacks", false, "", nullptr},
    };
    for (const Case& c : cases) {
        OoxmlPackage p = WordTestFrame("");
        p.SetPart("word/_rels/document.xml.rels",
                  "<?xml version=\"1.0\"?><Relationships "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId2\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
                  "Target=\"header1.xml\"/></Relationships>");
        // In the last case the part is left out while its relationship and the reference in the
        // section stay, so the missing part is met when the reference is followed.
        if (c.withPart)
            p.SetPart("word/header1.xml", c.header);
        p.SetPart("word/document.xml", std::string("<?xml version=\"1.0\"?><w:document ") + kWordNamespaces +
                                           "><w:body><w:p/><w:sectPr><w:headerReference w:type=\"default\" "
                                           "r:id=\"rId2\"/></w:sectPr></w:body></w:document>");
        const std::wstring path = hvn::win::Utf8ToWide(folder.Path() + "/header.dotx");
        p.Write(path);
        try {
            std::unique_ptr<WordDocument> doc = WordDocument::FromTemplate(path);
            // Reaching this line means that the document was read, which is right only for the
            // case without an expected error. The handler below checks the opposite.
            EXPECT_EQ(c.error, nullptr) << c.what;
            EXPECT_EQ(doc->HeaderFooterStory(0, false), WordDocument::kNoStory) << c.what;
        } catch (const PackageError& e) {
            ASSERT_NE(c.error, nullptr) << c.what << ": " << hvn::win::WideToUtf8(e.Message());
            EXPECT_NE(e.Message().find(c.error), std::wstring::npos) << hvn::win::WideToUtf8(e.Message());
        }
    }
}

TEST(WordStandIn, ATextBoxDeletedWithItsParagraphLeavesAnEmptyStory)
{
    testsupport::TempFolder folder;
    const std::wstring path = hvn::win::Utf8ToWide(folder.Path() + "/gone.dotx");
    WriteStoriesTemplate(path);
    std::unique_ptr<WordDocument> doc = WordDocument::FromTemplate(path);
    ASSERT_EQ(doc->Shapes(doc->MainPart()).size(), 1u);
    const size_t box = doc->Shapes(doc->MainPart()).front().story;
    // The box holds "%%Box%%", 7 characters before its mark. Writing to it first shows that the
    // story was in use before its place was deleted.
    doc->Story(box).ReplaceText(0, 7, u"written");
    const std::u16string body = doc->StoryText();
    const size_t paragraph = body.find(u"see ");
    // The first paragraph takes 23 characters with its mark and the cell 10, so the paragraph that
    // carries the shape starts at 33. The anchored shape has no character of its own.
    ASSERT_EQ(paragraph, 33u);
    // The end is one past the mark, so the whole paragraph goes and with it the drawing anchored
    // there.
    doc->DeleteSpan(WordDocument::kBody, 33, int32_t(body.find(u'\r', paragraph)) + 1);
    EXPECT_TRUE(doc->Shapes(doc->MainPart()).empty());
    // The number of the story stays valid after its box is gone: reading gives an empty text
    // without even a mark, while writing and pasting are refused.
    EXPECT_EQ(doc->Story(box).Text(), u"");
    EXPECT_THROW(doc->Story(box).ReplaceText(0, 0, u"x"), PackageError);
    EXPECT_THROW(doc->PasteClip(box, 0, doc->Story(WordDocument::kBody).Copy(0, 3)), PackageError);
    const std::wstring out = hvn::win::Utf8ToWide(folder.Path() + "/gone.docx");
    doc->SaveAs(out, 16);
    EXPECT_EQ(WordDocument::Open(out, true)->StoryText(), u"Part: %%StlName%% done\r%%Count%%\r\rsecond section\r");
}

// A story kept over a place the document no longer has refuses with a message, whatever
// step of its way is missing.
TEST(WordStandIn, AStoryOverAPlaceThatIsGoneRefusesWithAMessage)
{
    XmlNode root;
    root.name = "w:document";
    XmlNode body;
    body.name = "w:body";
    XmlNode paragraph;
    paragraph.name = "w:p";
    // The child is copied into its parent, so the tree has to be built from the inside out: a
    // change made to paragraph or body after this would not reach the root.
    body.children.push_back(paragraph);
    root.children.push_back(body);
    EXPECT_NO_THROW(WordStory(&root, {0, 0}));
    // A container is a path of child positions down from the root: {0, 0} is the body's first
    // paragraph. The paths here fail at different steps: no second child of the root, no second
    // paragraph, no child in the empty paragraph, and a first step far out of range.
    const std::vector<std::vector<size_t>> gone{{1}, {0, 1}, {0, 0, 0}, {7, 0}};
    for (const std::vector<size_t>& container : gone)
        EXPECT_THROW(WordStory(&root, container), PackageError) << container.size();
    WordStory story(&root, {0});
    // The story was made while the body still had its paragraph, and it refers to the tree instead
    // of holding a copy. Emptying the body leaves the path {0, 0, 0} without its second step,
    // which has to be noticed when it is used and not when the story was made.
    root.children[0].children.clear();
    EXPECT_THROW(story.RemoveDrawingOf({0, 0, 0}), PackageError);
}

// Ranges a client holds move with the edits of their story as Word's do: before the edit they
// stay, after it they move by the change, and a range over the replaced text closes onto it.
TEST(WordStandIn, HeldRangesFollowTheEditsOfTheirStory)
{
    testsupport::TempFolder folder;
    OoxmlPackage p = WordTestFrame("");
    p.SetPart("word/document.xml", std::string("<?xml version=\"1.0\"?><w:document ") + kWordNamespaces +
                                       "><w:body><w:p><w:r><w:t>0123456789</w:t></w:r></w:p>"
                                       "<w:p><w:r><w:t>abc</w:t></w:r></w:p><w:sectPr/></w:body></w:document>");
    const std::wstring templatePath = hvn::win::Utf8ToWide(folder.Path() + "/held.dotx");
    p.Write(templatePath);
    struct Case {
        const char* what;
        LONG editStart, editEnd;
        const wchar_t* text; // put over the edit's span; null: a paragraph after it
        LONG heldStart, heldEnd;
        LONG movedStart, movedEnd;
    };
    // The first paragraph is positions 0 to 10 with its mark at 10, and "abc" starts at 11.
    // Removing 2 to 4 moves a range at 6 to 8 back by 2, to 4 to 6. Text inserted at 4 does not
    // stretch a range that ends at 4. A range at 3 to 5 within the replaced 2 to 8 becomes 2 to 4,
    // the new "xy". The added paragraph moves what follows by its one mark, from 11 to 12.
    const Case cases[] = {
        {"before the edit", 5, 7, L"xyz", 1, 3, 1, 3},
        {"after the edit", 2, 4, L"", 6, 8, 4, 6},
        {"touching the edit's end", 2, 4, L"wxyz", 4, 6, 6, 8},
        {"ending where an insertion goes", 4, 4, L"ab", 1, 4, 1, 4},
        {"around the edit", 3, 5, L"a", 2, 8, 2, 7},
        {"inside the replaced text", 2, 8, L"xy", 3, 5, 2, 4},
        {"in the next paragraph, a paragraph put after", 0, 4, nullptr, 11, 13, 12, 14},
    };
    for (const Case& c : cases) {
        WordSession session(templatePath);
        ASSERT_TRUE(session.started) << session.word.GetErrorText();
        // The held range has to exist before the edit: one made afterwards would simply have the
        // positions it was given. Both ranges are counted in the text as it was before the edit.
        COleDispatchDriver held(WordRangeOf(session.word.Document(), c.heldStart, c.heldEnd));
        COleDispatchDriver edit(WordRangeOf(session.word.Document(), c.editStart, c.editEnd));
        if (c.text)
            edit.SetProperty(wordid::kRangeText, VT_BSTR, c.text);
        else
            WordCall(edit, wordid::kRangeInsertParagraphAfter);
        EXPECT_EQ(WordLong(held, wordid::kRangeStart), c.movedStart) << c.what;
        EXPECT_EQ(WordLong(held, wordid::kRangeEnd), c.movedEnd) << c.what;
    }
}

// An inline picture made a floating shape, selected and deleted, and a picture put in its
// place through the selection: the way the reports replace an inline shape by a picture.
TEST(WordStandIn, InlinePicturesBecomeShapesAndTheSelectionReplacesThem)
{
    testsupport::TempFolder folder;
    const std::wstring templatePath = hvn::win::Utf8ToWide(folder.Path() + "/inline.dotx");
    const std::wstring outPath = hvn::win::Utf8ToWide(folder.Path() + "/inline.docx");
    const std::string jpeg = folder.Path() + "/inline.jpg";
    WriteStoriesTemplate(templatePath);
    WordWriteFile(jpeg, WordTestJpeg(96, 96, 0, 1, 1));
    {
        WordSession session(templatePath);
        ASSERT_TRUE(session.started) << session.word.GetErrorText();
        CMSWordDocModel& word = session.word;
        try {
            auto addPicture = [&](COleDispatchDriver& shapes) {
                IDispatch* picture = nullptr;
                shapes.InvokeHelper(wordid::kInlineShapesAddPicture, DISPATCH_METHOD, VT_DISPATCH, &picture,
                                    reinterpret_cast<const BYTE*>(VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT),
                                    hvn::win::Utf8ToWide(jpeg).c_str(), CMSOfficeDocModel::False(),
                                    CMSOfficeDocModel::True(), CMSOfficeDocModel::Missing());
                COleDispatchDriver(picture).ReleaseDispatch();
            };
            // Fetches the collection anew for each count, since one taken earlier may keep its old
            // count. Shapes that float are asked of the document, and inline ones of a range over
            // the whole body.
            auto count = [&](DISPID collection, DISPID countId) {
                COleDispatchDriver body(WordWholeRange(word.Document()));
                COleDispatchDriver shapes(collection == wordid::kDocShapes ? WordGet(word.Document(), collection)
                                                                           : WordGet(body, collection));
                return WordLong(shapes, countId);
            };
            // An empty range behind "Par" splits the first run, and the picture stands between
            // that and the rest of the word.
            COleDispatchDriver place(WordRangeOf(word.Document(), 3, 3));
            COleDispatchDriver inlineShapes(WordGet(place, wordid::kRangeInlineShapes));
            addPicture(inlineShapes);
            EXPECT_EQ(count(wordid::kRangeInlineShapes, wordid::kInlineShapesCount), 1);
            // The one shape is the template's text box: an inline picture does not count among the
            // floating shapes until it is converted.
            EXPECT_EQ(count(wordid::kDocShapes, wordid::kCollectionCount), 1);

            COleDispatchDriver all(WordWholeRange(word.Document()));
            COleDispatchDriver inBody(WordGet(all, wordid::kRangeInlineShapes));
            COleDispatchDriver picture(WordItem(inBody, 1));
            IDispatch* shapeDispatch = nullptr;
            picture.InvokeHelper(wordid::kInlineConvertToShape, DISPATCH_METHOD, VT_DISPATCH, &shapeDispatch,
                                 reinterpret_cast<const BYTE*>(VTS_NONE));
            COleDispatchDriver shape(shapeDispatch);
            // 96 pixels without a density are one inch, so the converted shape has kept its 72
            // points. The picture has moved from one collection to the other, as the two counts
            // below show.
            EXPECT_FLOAT_EQ(WordFloat(shape, wordid::kShapeWidth), 72.0f);
            EXPECT_EQ(count(wordid::kRangeInlineShapes, wordid::kInlineShapesCount), 0);
            EXPECT_EQ(count(wordid::kDocShapes, wordid::kCollectionCount), 2);

            shape.InvokeHelper(wordid::kShapeSelect, DISPATCH_METHOD, VT_EMPTY, nullptr,
                               reinterpret_cast<const BYTE*>(VTS_PVARIANT), CMSOfficeDocModel::True());
            COleDispatchDriver selection(WordGet(word.Application(), wordid::kAppSelection));
            LONG deleted = 0;
            // The same variant serves as the unit and as the count: one character, once. The call
            // returns how many units it deleted, and with the shape selected it is the shape that
            // goes.
            VARIANT one;
            VariantInit(&one);
            one.vt = VT_I4;
            one.lVal = 1;
            selection.InvokeHelper(wordid::kSelectionDelete, DISPATCH_METHOD, VT_I4, &deleted,
                                   reinterpret_cast<const BYTE*>(VTS_PVARIANT VTS_PVARIANT), &one, &one);
            EXPECT_EQ(deleted, 1);
            EXPECT_EQ(count(wordid::kDocShapes, wordid::kCollectionCount), 1);
            // After the delete the selection still stands where the shape was, so the new picture
            // goes into the same place in the first paragraph.
            COleDispatchDriver atSelection(WordGet(selection, wordid::kSelectionInlineShapes));
            addPicture(atSelection);
            EXPECT_EQ(count(wordid::kRangeInlineShapes, wordid::kInlineShapesCount), 1);
        } catch (const COleDispatchException& e) {
            FAIL() << hvn::win::WideToUtf8(e.m_strDescription.str());
        }
        ASSERT_TRUE(word.SaveAsFormat(outPath, 16)) << word.GetErrorText();
    }
    const std::string xml = OoxmlPackage::Read(outPath).Part("word/document.xml");
    // The picture stands inline at its place, in the first paragraph after "Par".
    const size_t picture = xml.find("<wp:inline");
    ASSERT_NE(picture, std::string::npos) << xml;
    EXPECT_LT(xml.find(">Par</w:t>"), picture);
    EXPECT_GT(xml.find("t: %%StlName%%", picture), picture);
    // Only the text box floats: the converted picture went with the selection's delete.
    const size_t anchor = xml.find("<wp:anchor");
    EXPECT_NE(anchor, std::string::npos);
    EXPECT_EQ(xml.find("<wp:anchor", anchor + 1), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<wp:inline", picture + 1), std::string::npos) << xml;
    CheckPackageOutside(hvn::win::WideToUtf8(outPath));
    ReadBackInOffice(hvn::win::WideToUtf8(outPath), {"Par t: "}, {"%%Title%%", "%%StlName%%", "%%Count%%", "%%Box%%", "%%Picture%%", "%%Page%%"});
}

namespace {

// What the story's index answers, over all of it: its text, its tables with their rows and
// cells, where its shapes and inline pictures stand, and each shape's text box.
std::vector<std::u16string> WordIndexAnswers(const WordDocument& doc)
{
    // Puts all answers into a list of strings, so that two documents can be compared with one
    // equality check and a difference is printed readably. The first entry is the text and the
    // second all positions; from the third on there is one entry for each shape.
    const WordStory& body = doc.Story(WordDocument::kBody);
    const int32_t length = body.Length();
    std::vector<std::u16string> out{body.Text()};
    std::u16string spans;
    // The comma after each number keeps neighbours apart: without it, 1 and 23 would read the same
    // as 12 and 3.
    const auto add = [&spans](int32_t value) { spans += hvn::win::WideToUtf16(std::to_wstring(value) + L","); };
    for (const auto& [start, end] : body.TablesMeeting(0, length)) {
        add(start);
        add(end);
        WordTableLayout layout;
        if (body.TableAt(start, layout))
            for (const WordTableLayout::Row& row : layout.rows) {
                add(row.start);
                add(row.end);
                for (const WordTableLayout::Cell& cell : row.cells)
                    add(cell.start), add(cell.end);
            }
        spans += u";";
    }
    for (size_t k = 0; k < body.AnchorCount(); ++k)
        add(body.AnchorPosition(k));
    spans += u";";
    for (int32_t at : body.InlinesWithin(0, length))
        add(at);
    out.push_back(spans);
    // A shape is written as its name and its box's text. A dash stands for a shape without a text
    // box, which so stays different from one whose box is empty.
    for (const WordShape& shape : doc.ShapesWithin(WordDocument::kBody, 0, length))
        out.push_back(hvn::win::WideToUtf16(hvn::win::Utf8ToWide(doc.ShapeName(shape))) + u":" +
                      (shape.story == WordDocument::kNoStory ? std::u16string(u"-") : doc.Story(shape.story).Text()));
    return out;
}

} // namespace

// Reports paste blocks and rows thousands of times, and the stand-in follows each edit in its
// index rather than reading the story again: after every kind of edit, before, between and
// after a table, a shape with a text box and inline pictures, the index answers as one read
// from the saved document does, and the text box is still written where it is.
TEST(WordStandIn, TheIndexFollowsEachEditAsAFreshReadingOfTheDocument)
{
    testsupport::TempFolder folder;
    const std::string inlinePicture =
        "<w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"3\" name=\"p\"/></wp:inline></w:drawing>";
    const std::string cell = "<w:tc><w:p><w:r><w:t>";
    // Positions in the resulting text: the first paragraph 0 to 3, the table 3 to 12 with its
    // second row from 7, then the paragraph with the shape, which adds no character, and last the
    // one with an inline picture between e and f.
    std::unique_ptr<WordDocument> doc = WordBodyDocument(
        folder, "index.docx",
        "<w:p><w:r><w:t>ab</w:t></w:r></w:p>"
        "<w:tbl><w:tr>" + cell + "h</w:t></w:r></w:p></w:tc>" + cell + "i</w:t></w:r></w:p></w:tc></w:tr><w:tr>" + cell +
            "r</w:t>" + inlinePicture + "</w:r></w:p></w:tc>" + cell + "s</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
            "<w:p><w:r><w:t>cd</w:t></w:r><w:r><w:drawing><wp:anchor><wp:extent cx=\"12700\" cy=\"12700\"/>"
            "<wp:docPr id=\"7\" name=\"View1:Top\"/><a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent>"
            "<w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic>"
            "</wp:anchor></w:drawing></w:r><w:r><w:t>gh</w:t></w:r></w:p>"
            "<w:p><w:r><w:t>e</w:t>" + inlinePicture + "<w:t>f</w:t></w:r></w:p>");
    ASSERT_EQ(doc->StoryText(), u"ab\rh\ri\rr\x01\rs\rcdgh\re\x01" u"f\r");
    // The clips are taken once, before the first edit, and pasted by several steps. Those of the
    // row and the table carry the inline picture from the row's first cell, so pasting them adds
    // to the pictures the index has to follow.
    const size_t kBody = WordDocument::kBody;
    const WordClip paragraph = doc->CopySpan(kBody, 0, 3);
    const WordClip row = doc->CopySpan(kBody, 7, 12);
    const WordClip table = doc->CopySpan(kBody, 3, 12);
    // A clip of positions 7 to 12 covers a whole row and is marked as rows. That is what lets it
    // be pasted as rows of a table and not as a table of its own.
    ASSERT_TRUE(row.rows);
    // Looks the first table up again at each use, because the steps before have moved it. A layout
    // kept from earlier would give positions of the text as it was then.
    const auto tableAt = [&] {
        WordTableLayout layout;
        EXPECT_TRUE(doc->Story(kBody).TableAt(doc->Story(kBody).TablesMeeting(0, doc->StoryLength()).at(0).first, layout));
        return layout;
    };
    const auto tableEnd = [&] { return tableAt().end; };
    struct Step {
        const char* what;
        std::function<void()> edit;
    };
    // The steps build on each other and run in this order on one document. Each is a function so
    // that its positions are worked out when it runs, after the edits before it, and not when the
    // list is made.
    const Step steps[] = {
        {"paragraph at the end", [&] { doc->PasteClip(kBody, doc->StoryLength() - 1, paragraph); }},
        {"paragraph at the start", [&] { doc->PasteClip(kBody, 0, paragraph); }},
        {"paragraph inside a paragraph", [&] { doc->PasteClip(kBody, 1, paragraph); }},
        {"paragraph before the table", [&] { doc->PasteClip(kBody, tableAt().start, paragraph); }},
        {"row after the last", [&] { doc->PasteClip(kBody, tableEnd(), row); }},
        {"row before the second", [&] { doc->PasteClip(kBody, tableAt().rows.at(1).start, row); }},
        {"table where the table ends", [&] { doc->PasteClip(kBody, tableEnd(), table); }},
        {"paragraph mark inside a paragraph", [&] { doc->InsertParagraphMark(kBody, 1); }},
        {"paragraph mark at the end", [&] { doc->InsertParagraphMark(kBody, doc->StoryLength()); }},
        {"text after the edits", [&] {
             // Searches from the end, as the f wanted is the one in the last of the original
             // paragraphs. The pasted clips hold no f.
             const int32_t f = int32_t(doc->StoryText().rfind(u'f'));
             doc->WriteText(kBody, f, f + 1, u"F");
         }},
        // The text box and the pictures moved with the edits before them: their markup is
        // reached where it now is.
        {"text box written", [&] { doc->WriteText(doc->Shapes(doc->MainPart()).at(0).story, 0, 3, u"moved"); }},
        {"inline picture made a shape",
         [&] { doc->ConvertInlineToShape(kBody, doc->Story(kBody).InlinesWithin(0, doc->StoryLength()).back()); }},
        {"paragraph deleted", [&] { doc->DeleteSpan(kBody, 0, 3); }},
    };
    // The comparison comes after each single step, so a failure names the edit that put the index
    // out of step. The reread document builds its index from the saved markup and serves as the
    // measure.
    for (const Step& step : steps) {
        step.edit();
        const std::wstring path = hvn::win::Utf8ToWide(folder.Path() + "/reread.docx");
        doc->SaveAs(path, 16);
        std::unique_ptr<WordDocument> reread = WordDocument::Open(path, true);
        ASSERT_EQ(WordIndexAnswers(*doc), WordIndexAnswers(*reread)) << step.what;
    }
    // The third entry is the first shape: its name, which itself holds a colon, then the box's
    // text with its mark. The second shape counted below is the inline picture that was converted.
    EXPECT_EQ(WordIndexAnswers(*doc).at(2), u"View1:Top:moved\r");
    EXPECT_EQ(doc->Shapes(doc->MainPart()).size(), 2u);
}
