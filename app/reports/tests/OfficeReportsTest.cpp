// The Word and Excel report filling over the Office stand-ins, with a small parser chain of
// the test's own: body and header tags, For Each blocks, tables repeated per item, body
// pictures, Excel cells with text around tags, loop runs down and along, moved formulas; the
// report commands' choices; where the finished files go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../model/scene/tests/SaxTestSupport.h"
#include "../../model/scene/tests/SceneTestSupport.h"
#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "document/DocumentHooks.h"
#include "document/tooling/ToolingFiles.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/gdiplus/ImageDecode.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"
#include "reports/chain/LoopParserFactory.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "reports/engine/office/package/OoxmlPackage.h"
#include "reports/engine/office/word/WordDocument.h"
#include "reports/engine/tests/OfficeReadBack.h"
#include "reports/office/ExcelReportFill.h"
#include "reports/office/ReportCommands.h"
#include "reports/office/ReportOutput.h"
#include "reports/office/WordReportFill.h"
#include "reports/pictures/SnapshotRenderer.h"
#include "reports/ReportServices.h"
#include "reports/tests/WordTemplates.h"
#include "tooling/quotation/PricoraCalc.h"

using namespace reports;
using reports::office::OoxmlPackage;

namespace {

using reports_test::ItemFactory;
using reports_test::ItemLoop;
using reports_test::Items;

// The document parser of the test: fixed texts, and "Pic" pictures written as JPEG files
// whose requested sizes it keeps.
class TestDocument : public IDocGenParserImp<IDocGenPlainParser> {
public:
    TestDocument(std::map<std::wstring, std::wstring> values, IDocGenPlainParser* next, std::string folder)
        : IDocGenParserImp(next), m_values(std::move(values)), m_folder(std::move(folder))
    {
    }
    bool FindTag(const std::wstring& name, bool& picture) override
    {
        picture = name == L"Pic";
        return picture || m_values.count(name) > 0;
    }
    bool GetTagValue(const std::wstring& name, std::wstring& value, MSViewParams& parameters) override
    {
        if (name != L"Pic") {
            value = m_values.at(name);
            return true;
        }
        sizes.push_back({parameters.width, parameters.height});
        hvn::gdiplus::DecodedImage image;
        image.width = image.height = 8;
        image.pixels.assign(64, 0xFF336699u);
        std::vector<uint8_t> bytes;
        hvn::gdiplus::EncodeJpeg(image, 90, bytes);
        const std::string path = m_folder + "/pic" + std::to_string(sizes.size()) + ".jpg";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        pictures.push_back(path);
        value = hvn::win::Utf8ToWide(path);
        return true;
    }

    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::vector<std::string> pictures;

private:
    std::map<std::wstring, std::wstring> m_values;
    std::string m_folder;
};

// The desktop's opener as it ends: at once, with its exit code.
class EndedOpener final : public hvn::win::IProcess {
public:
    explicit EndedOpener(DWORD code) : m_code(code) {}
    DWORD Id() const override { return 1; }
    bool Ended(DWORD& exitCode) override { return exitCode = m_code, true; }
    bool Wait(DWORD) override { return true; }
    bool Terminate(UINT) override { return true; }

private:
    DWORD m_code;
};

// Opening a finished report starts the desktop's opener: recorded, never run.
class RecordingLauncher : public hvn::win::ILauncher {
public:
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>& process, DWORD&) override
    {
        requests.push_back(request);
        // Without a program for the file the opener gives up with an error code.
        process = std::make_shared<EndedOpener>(opens ? 0 : 3);
        return true;
    }
    std::vector<hvn::win::LaunchRequest> requests;
    // False: the desktop has no program for the file.
    bool opens = true;
};

// The status bar's texts, as the main frame would get them.
class RecordingStatus : public DocumentHooks::IStatusMessages {
public:
    RecordingStatus() { DocumentHooks::InstallStatusMessages(this); }
    ~RecordingStatus() override { DocumentHooks::InstallStatusMessages(nullptr); }
    void BeginStatusMessage(const std::wstring& text) override { lines.push_back(text); }
    void SetStatusMessage(const std::wstring& text) override { lines.push_back(text); }
    void PostIdleStatusMessage() override {}
    void PostStatusMessage(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

class OfficeReports : public ::testing::Test {
protected:
    OfficeReports()
    {
        setenv("CORVAN_SHELL_ROOT", folder.Path().c_str(), 1);
        m_previous = hvn::win::SetLauncherForTesting(&launcher);
        registered = office::RegisterOfficeStandIns();
    }
    ~OfficeReports() override
    {
        SetWordLoopParserFactory(nullptr);
        office::UnregisterOfficeStandIns();
        hvn::win::SetLauncherForTesting(m_previous);
        unsetenv("CORVAN_SHELL_ROOT");
    }

    std::wstring Path(const std::string& name) const { return hvn::win::Utf8ToWide(folder.Path() + "/" + name); }

    // The archive and every XML part read by the outside tools.
    static void CheckOutside(const std::wstring& file)
    {
        if (std::system("command -v unzip >/dev/null 2>&1 && command -v xmllint >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "unzip or xmllint missing";
        const std::string f = hvn::win::WideToUtf8(file);
        EXPECT_EQ(std::system(("unzip -tq '" + f + "' >/dev/null").c_str()), 0) << f;
        const std::string dir = f + ".parts";
        const std::string each = "rm -rf '" + dir + "' && unzip -q '" + f + "' -d '" + dir + "' && find '" + dir +
                                 "' -type f \\( -name '*.xml' -o -name '*.rels' \\) -exec xmllint --noout {} +";
        EXPECT_EQ(std::system(each.c_str()), 0) << f;
    }

    testsupport::TempFolder folder;
    RecordingLauncher launcher;
    bool registered = false;

private:
    hvn::win::ILauncher* m_previous = nullptr;
};

using reports_test::kWordNs;
using reports_test::Para;
using reports_test::WriteWordTemplate;

std::string Table(const std::vector<std::string>& cells)
{
    std::string rows;
    for (const std::string& cell : cells)
        rows += "<w:tr><w:trPr><w:trHeight w:val=\"400\"/></w:trPr><w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/>"
                "</w:tcPr>" + Para(cell) + "</w:tc></w:tr>";
    return "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"3000\"/></w:tblGrid>" + rows + "</w:tbl>";
}

const Items kThreeParts = {
    {{L"StlName", L"gear"}, {L"StlVolume", L"1.000"}},
    {{L"StlName", L"axle"}, {L"StlVolume", L"2.000"}},
    {{L"StlName", L"cam"}, {L"StlVolume", L"3.000"}},
};

// The sizes of the pictures a written document embeds.
std::multiset<std::pair<uint32_t, uint32_t>> MediaSizes(const OoxmlPackage& written)
{
    std::multiset<std::pair<uint32_t, uint32_t>> sizes;
    for (const auto& [name, bytes] : written.Parts()) {
        if (name.rfind("word/media/", 0) != 0)
            continue;
        hvn::gdiplus::DecodedImage image;
        EXPECT_TRUE(hvn::gdiplus::DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image)) << name;
        sizes.insert({image.width, image.height});
    }
    return sizes;
}

struct WordRun {
    bool made = false;
    std::wstring output;
    std::u16string text;
};

} // namespace

// One Word report through the whole walk: body tags, a For Each block, a table whose rows 2
// and 4 hold part tags, a body picture sized to the writing area; saved in the documents
// folder under the template's name and handed to the opener.
TEST_F(OfficeReports, AWordReportFillsBlocksTablesAndPicturesAndIsLeftForTheUser)
{
    ASSERT_TRUE(registered);
    const std::wstring templatePath = Path("parts report.dotx");
    WriteWordTemplate(templatePath,
                      Para("Project %%Project%% %%Unknown%%") + Para("%%For Each:STL%%") + Para("Part %%StlName%%") +
                          Para("%%Next:STL%%") +
                          Table({"%%Header%%", "%%StlName%%", "plain", "%%StlVolume%%", "%%Project%% last"}) +
                          Para("%%Pic%%") + Para("end"));
    ItemFactory factory(kThreeParts);
    SetWordLoopParserFactory(&factory);
    auto* document = new TestDocument({{L"Project", L"demo"}}, new ItemLoop(kThreeParts, nullptr), folder.Path());
    MWordDocReport report;
    ASSERT_TRUE(report.GenerateFromTemplate(document, templatePath)) << report.GetErrorText();
    const std::wstring output = report.GetOutputPath();
    EXPECT_EQ(output, Path("Documents/parts report 1.docx"));
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0].arguments.back(), hvn::win::WideToUtf8(output));

    // The page is 595.3 by 841.9 points with margins of 50, 50, 72 and 36.
    ASSERT_EQ(document->sizes.size(), 1u);
    EXPECT_EQ(document->sizes[0], (std::pair<int32_t, int32_t>{495, 734}));
    EXPECT_FALSE(std::ifstream(document->pictures[0]).good()) << "the picture file goes once inserted";
    document->DestroyChain();

    const std::u16string text = office::WordDocument::Open(output, true)->StoryText();
    EXPECT_NE(text.find(u"Project demo %%Unknown%%"), std::u16string::npos) << hvn::win::Utf16ToWide(text).c_str();
    for (const char16_t* piece : {u"Part gear", u"Part axle", u"Part cam"})
        EXPECT_NE(text.find(piece), std::u16string::npos) << hvn::win::WideToUtf8(hvn::win::Utf16ToWide(text));
    EXPECT_EQ(text.find(u"For Each"), std::u16string::npos);
    // Row 1 stays as written; rows 2-4 repeat per part; row 5 once, with the first part.
    EXPECT_NE(text.find(u"%%Header%%\rgear\rplain\r1.000\raxle\rplain\r2.000\rcam\rplain\r3.000\rdemo last\r"),
              std::u16string::npos)
        << hvn::win::WideToUtf8(hvn::win::Utf16ToWide(text));
    const OoxmlPackage written = OoxmlPackage::Read(output);
    EXPECT_TRUE(written.Has("word/media/image1.jpeg"));
    CheckOutside(output);
    ReadBackInOffice(hvn::win::WideToUtf8(output), {"Project demo", "Part gear", "Part axle", "Part cam", "gear plain 1.000 axle plain 2.000 cam plain 3.000 demo last"}, {"%%Unknown%%", "%%Header%%"});

    // A second report from the same template takes the next free number.
    auto* again = new TestDocument({{L"Project", L"demo"}}, new ItemLoop(kThreeParts, nullptr), folder.Path());
    MWordDocReport second;
    ASSERT_TRUE(second.GenerateFromTemplate(again, templatePath));
    again->DestroyChain();
    EXPECT_EQ(second.GetOutputPath(), Path("Documents/parts report 2.docx"));
}

// Tables that touch, with no paragraph between them, are filled as they are when a paragraph
// stands between them: plain tags in each, the part rows repeated in their own table.
TEST_F(OfficeReports, AdjacentWordTablesAreFilledAsSeparateOnes)
{
    ASSERT_TRUE(registered);
    for (const std::string between : {std::string(), Para("between")}) {
        SCOPED_TRACE(between.empty() ? "adjacent" : "separated");
        const std::wstring templatePath = Path(between.empty() ? "adjacent.dotx" : "separated.dotx");
        WriteWordTemplate(templatePath, Para("start") + Table({"first %%Project%%"}) + between +
                                            Table({"%%StlName%%", "after %%Project%%"}) + Table({"third %%Project%%"}) +
                                            Para("end %%Project%%"));
        ItemFactory factory(kThreeParts);
        SetWordLoopParserFactory(&factory);
        auto* document = new TestDocument({{L"Project", L"demo"}}, new ItemLoop(kThreeParts, nullptr), folder.Path());
        MWordDocReport report;
        ASSERT_TRUE(report.GenerateFromTemplate(document, templatePath)) << report.GetErrorText();
        document->DestroyChain();
        const std::wstring output = report.GetOutputPath();
        const std::u16string text = office::WordDocument::Open(output, true)->StoryText();
        const std::string shown = hvn::win::WideToUtf8(hvn::win::Utf16ToWide(text));
        EXPECT_EQ(text.find(u"%%"), std::u16string::npos) << shown;
        EXPECT_NE(text.find(u"gear\raxle\rcam\rafter demo\rthird demo\rend demo"), std::u16string::npos) << shown;
        EXPECT_NE(text.find(u"first demo\r"), std::u16string::npos) << shown;
        CheckOutside(output);
        ReadBackInOffice(hvn::win::WideToUtf8(output), {"first demo", "gear axle cam after demo third demo end demo"});
    }
}

// Blocks that cannot repeat: over an empty list the block stays with its tags; without its
// Next the block's tags resolve once, as ordinary tags; a template without tags is copied.
TEST_F(OfficeReports, WordBlocksOverNothingOrWithoutTheirEndStayOrResolveOnce)
{
    ASSERT_TRUE(registered);
    const Items none;
    const struct {
        std::string body;
        const Items& items;
        const char16_t* expected;
    } cases[] = {
        {Para("%%For Each:STL%%") + Para("Part %%StlName%%") + Para("%%Next:STL%%"), none,
         u"%%For Each:STL%%\rPart %%StlName%%\r%%Next:STL%%\r"},
        {Para("%%For Each:STL%%") + Para("Part %%StlName%%"), kThreeParts, u"%%For Each:STL%%\rPart gear\r"},
        {Para("No tags here."), kThreeParts, u"No tags here.\r"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::wstring templatePath = Path("case" + std::to_string(++n) + ".dotx");
        WriteWordTemplate(templatePath, c.body);
        ItemFactory factory(c.items);
        SetWordLoopParserFactory(&factory);
        auto* document = new TestDocument({}, new ItemLoop(c.items, nullptr), folder.Path());
        MWordDocReport report;
        ASSERT_TRUE(report.GenerateFromTemplate(document, templatePath)) << report.GetErrorText();
        document->DestroyChain();
        EXPECT_EQ(office::WordDocument::Open(report.GetOutputPath(), true)->StoryText(), c.expected) << n;
    }
}

// A template that gives its first page and its even pages headers and footers of their own
// has their tags filled as well as the primary ones'.
TEST_F(OfficeReports, WordFirstAndEvenPageHeadersAndFootersAreFilled)
{
    ASSERT_TRUE(registered);
    const std::wstring templatePath = Path("title page.dotx");
    WriteWordTemplate(templatePath, Para("Body %%Project%%"));
    OoxmlPackage p = OoxmlPackage::Read(templatePath);
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string references;
    const struct {
        const char* part;
        const char* kind;
        const char* text;
    } parts[] = {
        {"header1.xml", "default", "Every page %%Project%%"},
        {"header2.xml", "first", "Title page %%Project%%"},
        {"footer1.xml", "even", "Even page %%Project%%"},
    };
    for (const auto& part : parts) {
        const bool footer = std::string(part.part).rfind("footer", 0) == 0;
        const char* root = footer ? "w:ftr" : "w:hdr";
        p.SetPart(std::string("word/") + part.part, std::string("<?xml version=\"1.0\"?><") + root + " " + kWordNs +
                                                        ">" + Para(part.text) + "</" + root + ">");
        p.SetContentTypeOverride(std::string("word/") + part.part,
                                 std::string("application/vnd.openxmlformats-officedocument.wordprocessingml.") +
                                     (footer ? "footer" : "header") + "+xml");
        const std::string id = p.AddRelationship("word/document.xml", rel + (footer ? "footer" : "header"), part.part);
        references += std::string(footer ? "<w:footerReference" : "<w:headerReference") + " w:type=\"" + part.kind +
                      "\" r:id=\"" + id + "\"/>";
    }
    std::string document = p.Part("word/document.xml");
    document.replace(document.find("<w:sectPr>"), 10, "<w:sectPr>" + references);
    document.replace(document.find("</w:sectPr>"), 11, "<w:titlePg/></w:sectPr>");
    p.SetPart("word/document.xml", document);
    p.Write(templatePath);

    auto* parser = new TestDocument({{L"Project", L"demo"}}, nullptr, folder.Path());
    MWordDocReport report;
    ASSERT_TRUE(report.GenerateFromTemplate(parser, templatePath)) << report.GetErrorText();
    parser->DestroyChain();
    const OoxmlPackage written = OoxmlPackage::Read(report.GetOutputPath());
    EXPECT_NE(written.Part("word/header1.xml").find(">Every page demo<"), std::string::npos);
    EXPECT_NE(written.Part("word/header2.xml").find(">Title page demo<"), std::string::npos);
    EXPECT_NE(written.Part("word/footer1.xml").find(">Even page demo<"), std::string::npos);
    EXPECT_EQ(office::WordDocument::Open(report.GetOutputPath(), true)->StoryText(), u"Body demo\r");
    CheckOutside(report.GetOutputPath());
    ReadBackInOffice(hvn::win::WideToUtf8(report.GetOutputPath()), {"Title page demo", "Body demo"});
}

namespace {

// `columns` goes before the cell data (a <cols> element); with `styles` the workbook has two
// cell formats, 0 plain and 1 bold.
void WriteExcelTemplate(const std::wstring& path, const std::string& rows, const std::string& columns = "",
                        bool styles = false)
{
    OoxmlPackage p;
    p.SetPart("[Content_Types].xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/xl/workbook.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml\"/>"
              "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>" +
                  std::string(styles ? "<Override PartName=\"/xl/styles.xml\" "
                                       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                                     : "") +
                  "</Types>");
    p.SetPart("_rels/.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    p.SetPart("xl/workbook.xml",
              "<?xml version=\"1.0\"?><x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<x:sheets><x:sheet name=\"Parts\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>");
    p.SetPart("xl/_rels/workbook.xml.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "worksheet\" Target=\"worksheets/sheet1.xml\"/>" +
                  std::string(styles ? "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/"
                                       "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                                     : "") +
                  "</Relationships>");
    if (styles)
        p.SetPart("xl/styles.xml",
                  "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                  "<fonts count=\"2\"><font><sz val=\"11\"/></font><font><b/><sz val=\"11\"/></font></fonts>"
                  "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                  "<borders count=\"1\"><border/></borders>"
                  "<cellStyleXfs count=\"1\"><xf fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                  "<cellXfs count=\"2\"><xf fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                  "<xf fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs></styleSheet>");
    p.SetPart("xl/worksheets/sheet1.xml",
              "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                  columns + "<x:sheetData>" + rows + "</x:sheetData></x:worksheet>");
    p.Write(path);
}

std::string Cell(const char* ref, const std::string& text, const char* style = nullptr)
{
    return std::string("<x:c r=\"") + ref + "\"" + (style ? std::string(" s=\"") + style + "\"" : std::string()) +
           " t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\">" + text + "</x:t></x:is></x:c>";
}

} // namespace

// An Excel report: text around tags kept, a part loop down a column pushing only its own
// column, one along a row, a formula moved per item, a formula Excel refuses written as the
// error text; saved as a workbook in the documents folder.
TEST_F(OfficeReports, AnExcelReportFillsCellsRunsLoopsAndMovesFormulas)
{
    ASSERT_TRUE(registered);
    const std::wstring templatePath = Path("parts.xltx");
    WriteExcelTemplate(templatePath,
                       "<x:row r=\"1\">" + Cell("A1", "Made by %%UserName%% on %%CurrentDate%%") + "</x:row>"
                       "<x:row r=\"3\">" + Cell("B3", "%%StlName%%") + "</x:row>"
                       "<x:row r=\"4\">" + Cell("B4", "below") + Cell("C4", "beside") + "</x:row>"
                       "<x:row r=\"8\">" + Cell("B8", "%%StlName,col%%") + "</x:row>"
                       "<x:row r=\"10\">" + Cell("A10", "%%StlFormula%%") + "</x:row>"
                       "<x:row r=\"20\">" + Cell("A20", "%%Bad%%") + "</x:row>");
    const Items parts = {
        {{L"StlName", L"gear"}, {L"StlFormula", L"=SUM(A1:A3)"}},
        {{L"StlName", L"axle"}, {L"StlFormula", L"=SUM(A1:A3)"}},
        {{L"StlName", L"cam"}, {L"StlFormula", L"=SUM(A1:A3)"}},
    };
    ItemFactory factory(parts);
    auto* document = new TestDocument({{L"UserName", L"Ann"}, {L"CurrentDate", L"today"}, {L"Bad", L"=SUM(("}},
                                      new ItemLoop(parts, nullptr), folder.Path());
    MExcelDocReport report;
    ASSERT_TRUE(report.EnsureApplication());
    report.SetLoopParserFactory(&factory);
    ASSERT_TRUE(report.GenerateFromTemplate(document, templatePath)) << report.GetErrorText();
    document->DestroyChain();
    const std::wstring output = report.GetOutputPath();
    EXPECT_EQ(output, Path("Documents/parts 1.xlsx"));
    ASSERT_EQ(launcher.requests.size(), 1u);

    std::unique_ptr<office::ExcelWorkbook> book = office::ExcelWorkbook::Open(output, true);
    office::ExcelSheet& sheet = book->Sheets().at(0);
    EXPECT_EQ(sheet.DisplayText(1, 1), L"Made by Ann on today");
    EXPECT_EQ(sheet.DisplayText(3, 2), L"gear");
    EXPECT_EQ(sheet.DisplayText(4, 2), L"axle");
    EXPECT_EQ(sheet.DisplayText(5, 2), L"cam");
    EXPECT_EQ(sheet.DisplayText(6, 2), L"below");
    EXPECT_EQ(sheet.DisplayText(4, 3), L"beside") << "only the loop's own column moves";
    // Along the row, in the rows the column loop pushed down by two.
    EXPECT_EQ(sheet.DisplayText(10, 2), L"gear");
    EXPECT_EQ(sheet.DisplayText(10, 3), L"axle");
    EXPECT_EQ(sheet.DisplayText(10, 4), L"cam");
    // Column A was not pushed: the formula runs from A10 down.
    for (int32_t row = 10; row <= 12; ++row)
        ASSERT_NE(sheet.Find(row, 1), nullptr) << row;
    EXPECT_EQ(sheet.Find(10, 1)->formula, L"=SUM(A1:A3)");
    EXPECT_EQ(sheet.Find(11, 1)->formula, L"=SUM(A2:A4)");
    EXPECT_EQ(sheet.Find(12, 1)->formula, L"=SUM(A3:A5)");
    const std::wstring bad = sheet.DisplayText(22, 1);
    EXPECT_EQ(bad.rfind(L"ERROR: ", 0), 0u) << bad;
    EXPECT_NE(bad.find(L" in formula \"=SUM((\""), std::wstring::npos) << bad;
    CheckOutside(output);
    ReadBackInOffice(hvn::win::WideToUtf8(output), {"Made by Ann on today", ",gear,, ,axle,beside, ,cam,, ,below,,", "0,gear,axle,cam"});
}

// A written report is told in the status bar with its path, then handed to the desktop's
// opener; without an opener the text says it was not opened. Word and Excel alike.
TEST_F(OfficeReports, AWrittenReportSaysWhereItWentAndOpensOnlyWithAViewer)
{
    ASSERT_TRUE(registered);
    const std::wstring word = Path("told.dotx");
    WriteWordTemplate(word, Para("%%Project%%"));
    const std::wstring excel = Path("told sheet.xltx");
    WriteExcelTemplate(excel, "<x:row r=\"1\">" + Cell("A1", "%%Project%%") + "</x:row>");
    ItemFactory factory(kThreeParts);
    std::vector<std::string> opened;
    for (bool opens : {true, false}) {
        for (const std::wstring& templatePath : {word, excel}) {
            launcher.opens = opens;
            launcher.requests.clear();
            RecordingStatus status;
            auto* document =
                new TestDocument({{L"Project", L"demo"}}, new ItemLoop(kThreeParts, nullptr), folder.Path());
            std::wstring output;
            if (templatePath == word) {
                MWordDocReport report;
                ASSERT_TRUE(report.GenerateFromTemplate(document, templatePath)) << report.GetErrorText();
                output = report.GetOutputPath();
            } else {
                MExcelDocReport report;
                ASSERT_TRUE(report.EnsureApplication());
                report.SetLoopParserFactory(&factory);
                ASSERT_TRUE(report.GenerateFromTemplate(document, templatePath)) << report.GetErrorText();
                output = report.GetOutputPath();
            }
            document->DestroyChain();
            ASSERT_FALSE(output.empty());
            EXPECT_TRUE(std::filesystem::is_regular_file(hvn::win::ToFsPath(output)));
            ASSERT_EQ(launcher.requests.size(), 1u) << "the opener is asked once";
            ASSERT_FALSE(status.lines.empty());
            const std::wstring& told = status.lines.back();
            EXPECT_NE(told.find(output), std::wstring::npos) << hvn::win::WideToUtf8(told);
            EXPECT_EQ(told.find(L"not opened") != std::wstring::npos, !opens) << hvn::win::WideToUtf8(told);
            if (opens)
                opened.push_back(hvn::win::WideToUtf8(output));
        }
    }
    // LibreOffice, run headless, prints both to PDF with the value where the tag stood.
    if (!office_readback::SofficePresent() || std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "soffice or pdftotext missing: the reports are not printed by LibreOffice";
    const std::string pdfs = folder.Path() + "/pdf";
    std::string convert = "soffice -env:UserInstallation=file://" + folder.Path() +
                          "/office-profile --headless --convert-to pdf --outdir '" + pdfs + "'";
    for (const std::string& file : opened)
        convert += " '" + file + "'";
    ASSERT_EQ(std::system((convert + " >/dev/null 2>&1").c_str()), 0);
    for (const std::string& file : opened) {
        const std::string stem = std::filesystem::path(file).stem().string();
        const std::string text = folder.Path() + "/" + stem + ".txt";
        ASSERT_EQ(std::system(("pdftotext '" + pdfs + "/" + stem + ".pdf' '" + text + "'").c_str()), 0) << file;
        std::ifstream in(text);
        const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(printed.find("demo"), std::string::npos) << file << ": " << printed;
        EXPECT_EQ(printed.find("%%"), std::string::npos) << file << ": " << printed;
    }
}

TEST(OfficeReportFormulas, RelativeReferencesMoveAndNamesAndTextStay)
{
    const struct {
        const wchar_t* formula;
        bool down;
        const wchar_t* moved;
    } cases[] = {
        {L"=SUM(A1:A3)", true, L"=SUM(A2:A4)"},
        {L"=$A$1+B1", true, L"=$A$1+B2"},
        {L"=A$1+B9", true, L"=A$1+B10"},
        {L"=Z3", false, L"=AA3"},
        {L"=LOG10(B1)", true, L"=LOG10(B2)"},
        {L"=\"A1\"&B1", true, L"=\"A1\"&B2"},
        {L"='Sheet A1'!C3", false, L"='Sheet A1'!D3"},
        {L"=ROUND(C7,2)", false, L"=ROUND(D7,2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShiftFormulaReferences(c.formula, c.down), c.moved) << hvn::win::WideToUtf8(c.formula);
}

TEST(OfficeReportCommands, TemplatesChooseWordOrExcelAndModulesProposeTheirStartTemplate)
{
    EXPECT_EQ(WordReport::StartTemplateName(4), L"start here HJ.dot");
    EXPECT_EQ(WordReport::StartTemplateName(6), L"start here PE.dot");
    EXPECT_EQ(WordReport::StartTemplateName(0), L"start here.dot");
    for (const wchar_t* word : {L"report.DOTM", L"a/b.dot", L"x.Dotx"})
        EXPECT_TRUE(WordReport::IsWordTemplate(word)) << hvn::win::WideToUtf8(word);
    for (const wchar_t* excel : {L"report.xltx", L"r.xltm", L"dot", L"r.docx"})
        EXPECT_FALSE(WordReport::IsWordTemplate(excel)) << hvn::win::WideToUtf8(excel);
}

// Without Office (the stand-ins withdrawn) every command says so once, and nothing else.
TEST_F(OfficeReports, WithoutOfficeTheCommandsShowTheOfficeMissingMessageOnly)
{
    office::UnregisterOfficeStandIns();
    const std::wstring word = Path("r.dotx"), excel = Path("r.xltx");
    WriteWordTemplate(word, Para("x"));
    WriteExcelTemplate(excel, "");
    for (const std::wstring& path : {word, excel}) {
        hvn::win::Prompter::ClearLog();
        WordReport command(nullptr);
        EXPECT_FALSE(command.GenerateReport(path));
        const std::vector<hvn::win::Prompt> log = hvn::win::Prompter::Log();
        ASSERT_EQ(log.size(), 1u) << hvn::win::WideToUtf8(path);
        EXPECT_EQ(log[0].kind, L"MessageBox");
        EXPECT_EQ(log[0].caption, L"Office reports");
        EXPECT_FALSE(log[0].text.empty());
    }
    EXPECT_TRUE(launcher.requests.empty());
}

// The quotation's start-here workbook: a copy of the template under the next free name in the
// per-user start folder, handed to the opener; a template that cannot be read is a failure
// with a text, and nothing is opened.
TEST_F(OfficeReports, TheStartHereWorkbookTakesTheNextFreeNameAndIsOpened)
{
    ASSERT_TRUE(registered);
    ASSERT_TRUE(SpreadsheetProgramAvailable());
    const std::wstring templatePath = Path("start_here.xlt");
    WriteExcelTemplate(templatePath, "<x:row r=\"1\">" + Cell("A1", "Quotation") + "</x:row>");
    const std::wstring copies = StartTemplateCopyFolder();
    ASSERT_FALSE(copies.empty());
    CleanStartTemplateCopies();
    std::filesystem::create_directories(hvn::win::ToFsPath(copies));
    for (const char* taken : {"Start template.xlsx", "Start template 1.xlsx"})
        std::ofstream(hvn::win::ToFsPath(copies) + "/" + taken) << "taken";

    std::wstring made;
    StartHereFailure failure;
    ASSERT_TRUE(MakeStartHereWorkbook(templatePath, made, failure)) << hvn::win::WideToUtf8(failure.source);
    EXPECT_EQ(made, copies + L"/Start template 2.xlsx");
    ASSERT_EQ(launcher.requests.size(), 1u);
    std::unique_ptr<office::ExcelWorkbook> book = office::ExcelWorkbook::Open(made, true);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Sheets().at(0).DisplayText(1, 1), L"Quotation");
    CheckOutside(made);
    ReadBackInOffice(hvn::win::WideToUtf8(made), {"Quotation"});

    EXPECT_FALSE(MakeStartHereWorkbook(Path("missing.xlt"), made, failure));
    EXPECT_TRUE(made.empty());
    EXPECT_FALSE(failure.source.empty() && failure.description.empty());
    EXPECT_EQ(launcher.requests.size(), 1u);
    CleanStartTemplateCopies();
}

// The comparison's cell texts: the text around tags stays, unknown tags stay as written, a
// text without delimiters is one tag.
TEST(ToolingComparisonCells, TagsAreEvaluatedInPlace)
{
    TestDocument parser({{L"A", L"10"}, {L"B", L"20"}}, nullptr, "");
    const struct {
        const wchar_t* text;
        bool evaluated;
        const wchar_t* result;
    } cases[] = {
        {L"cost %%A%% / %%B%% EUR", true, L"cost 10 / 20 EUR"},
        {L"cost %%X%% / %%B%%", true, L"cost %%X%% / 20"},
        {L"cost %%X%% / %%Y%%", false, L"cost %%X%% / %%Y%%"},
        {L"%%A%%%%B%%", true, L"1020"},
        {L"%%A", false, L"%%A"},
        {L"A", true, L"10"},
        {L"Not a tag", false, L"Not a tag"},
        {L"", false, L""},
    };
    for (const auto& c : cases) {
        std::wstring result;
        EXPECT_EQ(ExpandCellTags(parser, c.text, result), c.evaluated) << hvn::win::WideToUtf8(c.text);
        EXPECT_EQ(result, c.result) << hvn::win::WideToUtf8(c.text);
    }
}

namespace {

// A quotation file of the kind (".mte" or ".mts") whose project is `project`.
void WriteQuotationFile(const std::wstring& path, const std::wstring& project, bool standAlone)
{
    MFileTagged file;
    ASSERT_TRUE(file.OPEN_WRITE(MFileName(path.c_str())));
    MPricoraData data;
    data.Calculation().part.projectName = project;
    std::wstring error;
    ASSERT_TRUE(data.Save(file, error, path, standAlone)) << hvn::win::WideToUtf8(error);
    file.CLOSE();
}

} // namespace

// Two ".mte" files and one ".mts" give columns B to D (".mte" first), each headed by its
// file's name and filled by the parser over its own quotation; a tag in row 1 moves the tags
// one row down; the tag column's formats go to the values and the column itself goes; column
// A and rows 1-2 stay frozen and are printed on every page.
TEST_F(OfficeReports, TheToolingComparisonGivesEachQuotationFileAColumn)
{
    ASSERT_TRUE(registered);
    saxtest::MapPreferences prefs;
    CorvanCore::Application app;
    const std::wstring templatePath = Path("compare.xltx");
    WriteExcelTemplate(templatePath,
                       "<x:row r=\"1\">" + Cell("A1", "Project") + Cell("B1", "%%Name%%", "1") + "</x:row>"
                       "<x:row r=\"2\">" + Cell("A2", "Price") + Cell("B2", "about %%Price%% / %%Unknown%% EUR") +
                           "</x:row>"
                       "<x:row r=\"5\">" + Cell("A5", "Material") + Cell("B5", "Material", "1") + "</x:row>"
                       "<x:row r=\"6\">" + Cell("B6", "Not a tag") + "</x:row>",
                       "<x:cols><x:col min=\"2\" max=\"2\" width=\"30\" customWidth=\"1\"/></x:cols>", true);
    const std::wstring quotes = Path("quotes");
    std::filesystem::create_directories(hvn::win::ToFsPath(quotes));
    WriteQuotationFile(quotes + L"/beta.MTE", L"second", false);
    WriteQuotationFile(quotes + L"/alpha.mte", L"first", false);
    WriteQuotationFile(quotes + L"/gamma.mts", L"third", true);
    std::ofstream(hvn::win::ToFsPath(quotes + L"/notes.txt")) << "not a quotation";

    // The slots go back to empty however the test ends.
    struct Slots {
        ~Slots()
        {
            GetReportTemplateDialogs().chooseComparisonFolder = nullptr;
            GetModuleReportParsers().toolingFile = nullptr;
        }
    } slots;
    GetReportTemplateDialogs().chooseComparisonFolder = [&quotes](std::wstring& folder) {
        folder = quotes;
        return true;
    };
    std::vector<std::wstring> paths;
    GetModuleReportParsers().toolingFile = [&](IDocGenPlainParser* chain, CorvanCore::DataSet*, MPricoraData& data,
                                               const std::wstring& path) -> IDocGenPlainParser* {
        paths.push_back(path);
        return new TestDocument({{L"Name", data.Calculation().part.projectName}, {L"Price", L"12"}, {L"Material", L"ABS"}},
                                chain, folder.Path());
    };
    std::wstring made;
    StartHereFailure failure;
    const bool ok = MakeToolingComparison(templatePath, nullptr, made, failure);
    ASSERT_TRUE(ok) << hvn::win::WideToUtf8(failure.source + L" " + failure.description);
    EXPECT_EQ(paths, (std::vector<std::wstring>{quotes + L"/alpha.mte", quotes + L"/beta.MTE", quotes + L"/gamma.mts"}));
    EXPECT_EQ(made, Path("Documents/compare 1.xlsx"));
    ASSERT_EQ(launcher.requests.size(), 1u);

    std::unique_ptr<office::ExcelWorkbook> book = office::ExcelWorkbook::Open(made, true);
    office::ExcelSheet& sheet = book->Sheets().at(0);
    const std::vector<std::vector<std::wstring>> expected = {
        {L"", L"alpha", L"beta", L"gamma"},
        {L"Project", L"first", L"second", L"third"},
        {L"Price", L"about 12 / %%Unknown%% EUR", L"about 12 / %%Unknown%% EUR", L"about 12 / %%Unknown%% EUR"},
        {L"", L"", L"", L""},
        {L"", L"", L"", L""},
        {L"Material", L"ABS", L"ABS", L"ABS"},
        {L"", L"Not a tag", L"Not a tag", L"Not a tag"},
    };
    for (int32_t r = 1; r <= int32_t(expected.size()); ++r) {
        for (int32_t c = 1; c <= 4; ++c)
            EXPECT_EQ(sheet.DisplayText(r, c), expected[size_t(r - 1)][size_t(c - 1)]) << r << "," << c;
        EXPECT_EQ(sheet.DisplayText(r, 5), L"") << "the tag column is gone, row " << r;
    }
    for (int32_t c = 2; c <= 4; ++c) {
        ASSERT_NE(sheet.Style(2, c), nullptr) << c;
        EXPECT_EQ(*sheet.Style(2, c), "1") << c;
        EXPECT_EQ(sheet.Style(3, c), nullptr) << c;
        EXPECT_EQ(*sheet.Style(6, c), "1") << c;
        ASSERT_TRUE(sheet.columns.count(c)) << c;
        EXPECT_EQ(*sheet.columns[c].Attribute("bestFit"), "1") << c;
        EXPECT_NE(sheet.ColumnWidth(c), 30.0) << "fitted, column " << c;
    }
    const OoxmlPackage written = OoxmlPackage::Read(made);
    const std::string& part = written.Part("xl/worksheets/sheet1.xml");
    EXPECT_NE(part.find("<x:pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" activePane=\"bottomRight\" state=\"frozen\"/>"),
              std::string::npos)
        << part;
    EXPECT_LT(part.find("<x:sheetViews>"), part.find("<x:cols>"));
    EXPECT_LT(part.find("<x:cols>"), part.find("<x:sheetData>"));
    EXPECT_NE(written.Part("xl/workbook.xml")
                  .find("<x:definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'Parts'!$A:$A,'Parts'!$1:$2"
                        "</x:definedName>"),
              std::string::npos)
        << written.Part("xl/workbook.xml");
    CheckOutside(made);
    ReadBackInOffice(hvn::win::WideToUtf8(made), {",alpha,beta,gamma", "Project,first,second,third", "Price,about 12 / %%Unknown%% EUR", "Material,ABS,ABS,ABS"}, {"%%Unknown%%"});

    // A folder without quotation files: the error names it, nothing is written or opened.
    const std::wstring empty = Path("empty");
    std::filesystem::create_directories(hvn::win::ToFsPath(empty));
    GetReportTemplateDialogs().chooseComparisonFolder = [&empty](std::wstring& folder) {
        folder = empty;
        return true;
    };
    EXPECT_FALSE(MakeToolingComparison(templatePath, nullptr, made, failure));
    EXPECT_NE(failure.source.find(empty), std::wstring::npos) << hvn::win::WideToUtf8(failure.source);
    // A cancelled folder choice is no failure.
    GetReportTemplateDialogs().chooseComparisonFolder = [](std::wstring&) { return false; };
    EXPECT_FALSE(MakeToolingComparison(templatePath, nullptr, made, failure));
    EXPECT_TRUE(failure.source.empty() && failure.description.empty());
    EXPECT_EQ(launcher.requests.size(), 1u);
}

namespace {

// Two real parts on the active platform, reported through the program's own parser chain
// and the part pictures' renderer, as the report command makes them.
class PartsReport : public OfficeReports {
protected:
    PartsReport()
    {
        GetReportServices() = ReportServices();
        InstallReportPictures();
        CorvanCore::Database& db = *app.GetDatabase();
        constexpr int32_t kMm = 10000;
        const std::pair<const wchar_t*, int32_t> parts[] = {{L"gear", 10 * kMm}, {L"axle", 20 * kMm}};
        int32_t x = 0;
        for (const auto& [name, size] : parts) {
            auto* part = new CorvanCore::Part(scenetest::Cube(size, x, 0, 0));
            part->SetName(name);
            db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
            x += 2 * size;
        }
    }
    ~PartsReport() override { GetReportServices() = ReportServices(); }

    // The report pictures of this process still lying in the temporary folder.
    static int LeftPictures()
    {
        const std::string prefix = "crp" + std::to_string(::getpid()) + "-";
        int left = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            left += entry.path().filename().string().rfind(prefix, 0) == 0;
        return left;
    }

    saxtest::MapPreferences prefs;
    CorvanCore::Application app;
};

} // namespace

// A Word report: document tags over both parts, the For Each block and the table row once per
// part with that part's tags, the platform's picture and each block's part picture embedded
// as JPEGs of their writing areas; no picture file is left behind.
TEST_F(PartsReport, AWordReportOfThePartsHoldsTheirTagsAndPictures)
{
    ASSERT_TRUE(registered);
    const int before = LeftPictures();
    const std::wstring templatePath = Path("platform.dotx");
    WriteWordTemplate(templatePath, Para("%%NumOfStl%% parts, %%DimXmm%% mm wide") + Para("%%View:Top%%") +
                                        Para("%%For Each:STL%%") + Para("Part %%StlName%% of %%StlDimXmm%% mm") +
                                        Para("%%StlView:Front%%") + Para("%%Next:STL%%") +
                                        Table({"Name", "%%StlName%% %%StlVolumeMM%%"}));
    WordReport command(nullptr);
    EXPECT_EQ(command.WhyNoReport(), L"");
    ASSERT_TRUE(command.GenerateReport(templatePath));
    const std::wstring output = command.GetOutputPath();
    EXPECT_EQ(output, Path("Documents/platform 1.docx"));

    const std::string text = hvn::win::WideToUtf8(hvn::win::Utf16ToWide(office::WordDocument::Open(output, true)->StoryText()));
    for (const char* piece : {"2 parts, 40.000 mm wide", "Part gear of 10.000 mm", "Part axle of 20.000 mm",
                              "Name\rgear 1000.000\raxle 8000.000\r"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " in " << text;
    EXPECT_EQ(text.find("%%"), std::string::npos) << text;

    const OoxmlPackage written = OoxmlPackage::Read(output);
    const std::multiset<std::pair<uint32_t, uint32_t>> sizes = MediaSizes(written);
    // The platform's picture takes the template's A4 page less its margins, in points. A For
    // Each block is filled in a blank document of Word's own, so its pictures take that
    // document's letter-sized page less inch margins.
    EXPECT_EQ(sizes, (std::multiset<std::pair<uint32_t, uint32_t>>{{495, 734}, {468, 648}, {468, 648}}));
    EXPECT_EQ(LeftPictures(), before) << "the run's picture files go";
    CheckOutside(output);
    ReadBackInOffice(hvn::win::WideToUtf8(output), {"2 parts, 40.000 mm wide", "Part gear of 10.000 mm", "Part axle of 20.000 mm", "gear 1000.000", "axle 8000.000"});
}

// An Excel report of the same parts: the loop cells run down once per part. A report needs
// parts: without them the command names that reason.
TEST_F(PartsReport, AnExcelReportRunsItsLoopPerPartAndNeedsParts)
{
    ASSERT_TRUE(registered);
    const std::wstring templatePath = Path("platform.xltx");
    WriteExcelTemplate(templatePath, "<x:row r=\"1\">" + Cell("A1", "Parts: %%NumOfStl%%") + "</x:row>"
                                     "<x:row r=\"2\">" + Cell("A2", "%%StlName%%") + Cell("B2", "%%StlDimYmm%%") +
                                     "</x:row>");
    WordReport command(nullptr);
    ASSERT_TRUE(command.GenerateReport(templatePath));
    std::unique_ptr<office::ExcelWorkbook> book = office::ExcelWorkbook::Open(command.GetOutputPath(), true);
    office::ExcelSheet& sheet = book->Sheets().at(0);
    const struct {
        int32_t row, column;
        const wchar_t* text;
    } cells[] = {{1, 1, L"Parts: 2"}, {2, 1, L"gear"}, {3, 1, L"axle"}, {2, 2, L"10.000"}, {3, 2, L"20.000"}};
    for (const auto& c : cells)
        EXPECT_EQ(sheet.DisplayText(c.row, c.column), c.text) << c.row << "," << c.column;
    CheckOutside(command.GetOutputPath());
    ReadBackInOffice(hvn::win::WideToUtf8(command.GetOutputPath()), {"Parts: 2,", "gear,10.000", "axle,20.000"});

    CorvanCore::Database& db = *app.GetDatabase();
    std::vector<CorvanCore::Part*> parts;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(db.GetActiveDataSet()))
        parts.push_back(part);
    for (CorvanCore::Part* part : parts)
        db.RemoveItem(part, false);
    EXPECT_EQ(command.WhyNoReport(), L"no part");
}

// The start template that comes with the program goes into the report-template folder, where
// a report of the parts is made from it with nothing left unresolved; the user's own copy is
// never replaced, and a folder that cannot be made is told.
TEST_F(PartsReport, TheStartTemplateIsProvidedOnceAndReportsThePlatform)
{
    ASSERT_TRUE(registered);
    const std::wstring templates = Path("templates");
    // The program's, the fixture module's and the tooling quotation's.
    ASSERT_EQ(ProvideStartTemplates(hvn::win::Utf8ToWide(CORVAN_START_TEMPLATES), templates), 3);
    for (int32_t mode : {4, 6})
        EXPECT_TRUE(std::filesystem::is_regular_file(hvn::win::ToFsPath(templates + L"/" + WordReport::StartTemplateName(mode))))
            << mode;
    const std::wstring start = templates + L"/" + WordReport::StartTemplateName(0);
    WordReport command(nullptr);
    ASSERT_TRUE(command.GenerateReport(start));
    const std::wstring output = command.GetOutputPath();
    const std::string text = hvn::win::WideToUtf8(hvn::win::Utf16ToWide(office::WordDocument::Open(output, true)->StoryText()));
    EXPECT_EQ(text.find("%%"), std::string::npos) << text;
    for (const char* piece : {"2 parts", "Part gear", "Part axle"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " in " << text;
    int pictures = 0;
    const OoxmlPackage written = OoxmlPackage::Read(output);
    for (const auto& [name, bytes] : written.Parts())
        pictures += name.rfind("word/media/", 0) == 0;
    EXPECT_EQ(pictures, 3) << "the platform and each part";
    // Each part's caption stands under its own picture: picture, caption, picture, caption.
    const size_t platform = text.find('\x01'), first = text.find('\x01', platform + 1),
                 second = text.find('\x01', first + 1);
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, text.find("Part gear"));
    EXPECT_LT(text.find("Part gear"), second);
    EXPECT_LT(second, text.find("Part axle"));
    CheckOutside(output);
    // LibreOffice lays the report out on the template's A4 pages (595.3 by 841.9 points, drawn
    // whole at 72 dots per inch), the pictures within them.
    std::string missing;
    const std::vector<std::pair<int, int>> pages = PageSizesInOffice(hvn::win::WideToUtf8(output), missing);
    if (missing.empty()) {
        EXPECT_GE(pages.size(), 2u) << "three pictures of the writing area's width";
        for (const auto& [width, height] : pages)
            EXPECT_TRUE(width == 596 && height == 842) << width << " x " << height;
    }
    ReadBackInOffice(hvn::win::WideToUtf8(output), {"Platform report", "Project: Untitled", "Part gear", "Part axle"});

    std::ofstream(hvn::win::ToFsPath(start), std::ios::trunc) << "mine";
    EXPECT_EQ(ProvideStartTemplates(hvn::win::Utf8ToWide(CORVAN_START_TEMPLATES), templates), 0);
    std::ifstream kept(hvn::win::ToFsPath(start));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
    std::ofstream(folder.Path() + "/plain") << "a file";
    EXPECT_EQ(ProvideStartTemplates(hvn::win::Utf8ToWide(CORVAN_START_TEMPLATES), Path("plain/templates")), -1);
}

namespace {

// A floating shape of the given size in points, with a text box holding `text` when it is not
// empty, its insets 10, 5, 20 and 10 points.
std::string FloatingShape(int id, const std::string& name, int width, int height, const std::string& text)
{
    const std::string box = text.empty() ? std::string()
                                         : "<wps:txbx><w:txbxContent>" + Para(text) + "</w:txbxContent></wps:txbx>";
    return "<w:p><w:r><w:drawing><wp:anchor><wp:extent cx=\"" + std::to_string(width * 12700) + "\" cy=\"" +
           std::to_string(height * 12700) + "\"/><wp:docPr id=\"" + std::to_string(id) + "\" name=\"" + name +
           "\"/><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
           "<wps:wsp><wps:spPr><a:xfrm/><a:prstGeom prst=\"rect\"/><a:solidFill/><a:ln/></wps:spPr>" + box +
           "<wps:bodyPr lIns=\"127000\" tIns=\"63500\" rIns=\"254000\" bIns=\"127000\"/></wps:wsp></a:graphicData>"
           "</a:graphic></wp:anchor></w:drawing></w:r></w:p>";
}

} // namespace

// Shapes named for a view become pictures of the platform: one without text takes its whole
// size, one with text its size less the text box's insets.
TEST_F(PartsReport, ShapesNamedForAViewBecomePicturesOfTheirSize)
{
    ASSERT_TRUE(registered);
    const std::wstring templatePath = Path("shapes.dotx");
    WriteWordTemplate(templatePath, FloatingShape(7, "View1:Top", 100, 50, "") +
                                        FloatingShape(8, "View2:Iso", 200, 120, "caption") + Para("end"));
    OoxmlPackage p = OoxmlPackage::Read(templatePath);
    std::string xml = p.Part("word/document.xml");
    xml.replace(xml.find("<w:document ") + 12, 0,
                "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" ");
    p.SetPart("word/document.xml", xml);
    p.Write(templatePath);

    WordReport command(nullptr);
    ASSERT_TRUE(command.GenerateReport(templatePath));
    const OoxmlPackage written = OoxmlPackage::Read(command.GetOutputPath());
    const std::multiset<std::pair<uint32_t, uint32_t>> sizes = MediaSizes(written);
    EXPECT_EQ(sizes, (std::multiset<std::pair<uint32_t, uint32_t>>{{100, 50}, {170, 105}}));
    CheckOutside(command.GetOutputPath());
}

// A shape of a workbook's drawing named for a view becomes a picture of the shape's size, its
// name read up to the first full stop ("View:Iso.2" is the view "View:Iso"); other shapes
// keep their fill.
TEST_F(PartsReport, WorkbookShapesNamedForAViewBecomePicturesOfTheirSize)
{
    ASSERT_TRUE(registered);
    const std::wstring templatePath = Path("shapes.xltx");
    WriteExcelTemplate(templatePath, "<x:row r=\"1\">" + Cell("A1", "Parts: %%NumOfStl%%") + "</x:row>");
    OoxmlPackage p = OoxmlPackage::Read(templatePath);
    std::string sheet = p.Part("xl/worksheets/sheet1.xml");
    sheet.replace(sheet.rfind("</"), 0, "<x:drawing r:id=\"rId9\"/>");
    if (sheet.find("xmlns:r=") == std::string::npos)
        sheet.replace(sheet.find("<x:worksheet ") + 13, 0,
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" ");
    p.SetPart("xl/worksheets/sheet1.xml", sheet);
    p.SetPart("xl/worksheets/_rels/sheet1.xml.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>");
    p.SetContentTypeOverride("xl/drawings/drawing1.xml", "application/vnd.openxmlformats-officedocument.drawing+xml");
    const auto shape = [](int id, const char* name, int cx, int cy) {
        return "<xdr:oneCellAnchor><xdr:from><xdr:col>2</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>2</xdr:row>"
               "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"" + std::to_string(cx) + "\" cy=\"" +
               std::to_string(cy) + "\"/><xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"" +
               name + "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
               std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
               "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/>"
               "</a:solidFill></xdr:spPr></xdr:sp><xdr:clientData/></xdr:oneCellAnchor>";
    };
    p.SetPart("xl/drawings/drawing1.xml",
              "<?xml version=\"1.0\"?><xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
              "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" +
                  shape(2, "View:Iso.2", 1270000, 635000) + shape(3, "Box", 254000, 254000) + "</xdr:wsDr>");
    p.Write(templatePath);

    WordReport command(nullptr);
    ASSERT_TRUE(command.GenerateReport(templatePath));
    const OoxmlPackage written = OoxmlPackage::Read(command.GetOutputPath());
    std::multiset<std::pair<uint32_t, uint32_t>> sizes;
    for (const auto& [name, bytes] : written.Parts())
        if (name.rfind("xl/media/", 0) == 0) {
            hvn::gdiplus::DecodedImage image;
            EXPECT_TRUE(hvn::gdiplus::DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image));
            sizes.insert({image.width, image.height});
        }
    EXPECT_EQ(sizes, (std::multiset<std::pair<uint32_t, uint32_t>>{{100, 50}}));
    const std::string drawing = written.Part("xl/drawings/drawing1.xml");
    const size_t fill = drawing.find("<a:blipFill");
    ASSERT_NE(fill, std::string::npos) << drawing;
    EXPECT_LT(fill, drawing.find("name=\"Box\"")) << drawing;
    EXPECT_EQ(drawing.find("FF0000"), drawing.rfind("FF0000")) << drawing;
    const size_t embed = drawing.find("r:embed=\"", fill) + 9;
    const std::map<std::string, std::string> targets = written.Relationships("xl/drawings/drawing1.xml");
    const auto target = targets.find(drawing.substr(embed, drawing.find('"', embed) - embed));
    ASSERT_NE(target, targets.end());
    EXPECT_TRUE(written.Has(target->second)) << target->second;
    CheckOutside(command.GetOutputPath());
    ReadBackInOffice(hvn::win::WideToUtf8(command.GetOutputPath()), {"Parts: 2"});
}

// The module the program is in picks the start template proposed and the document parser: the
// fixture module's and the tooling quotation's own tags answer in their reports only, and the
// tooling quotation makes no Excel report.
TEST_F(PartsReport, TheActiveModulePicksTheStartTemplateAndTheParser)
{
    ASSERT_TRUE(registered);
    struct ModuleTags {
        ~ModuleTags()
        {
            GetModuleReportParsers() = {};
            GetReportTemplateDialogs() = {};
        }
    } restore;
    auto moduleParser = [this](const wchar_t* value) {
        return [this, value](IDocGenPlainParser* chain, CorvanCore::DataSet* set,
                             ICorvanDoc* document) -> IDocGenPlainParser* {
            return new TestDocument({{L"ModuleTag", value}}, new MDocGen(chain, document, set, 0), folder.Path());
        };
    };
    GetModuleReportParsers().fixture = moduleParser(L"fixture");
    GetModuleReportParsers().tooling = moduleParser(L"tooling");
    std::wstring proposed;
    GetReportTemplateDialogs().chooseStartTemplate = [&proposed](const std::wstring& name, std::wstring&) {
        proposed = name;
        return false;
    };
    const std::wstring word = Path("module.dotx"), excel = Path("module.xltx");
    WriteWordTemplate(word, Para("Module %%ModuleTag%% of %%NumOfStl%%"));
    WriteExcelTemplate(excel, "<x:row r=\"1\">" + Cell("A1", "%%NumOfStl%%") + "</x:row>");
    const struct {
        int32_t module;
        const wchar_t* start;
        const char* text;
        bool workbook;
    } cases[] = {
        {0, L"start here.dot", "Module %%ModuleTag%% of 2", true},
        {4, L"start here HJ.dot", "Module fixture of 2", true},
        {6, L"start here PE.dot", "Module tooling of 2", false},
        {2, L"start here.dot", "Module %%ModuleTag%% of 2", true},
    };
    for (const auto& c : cases) {
        app.SetActiveModule(c.module);
        WordReport command(nullptr);
        command.RunOfficeTemplate();
        ASSERT_GE(proposed.size(), std::wstring(c.start).size()) << c.module;
        EXPECT_EQ(proposed.substr(proposed.size() - std::wstring(c.start).size()), c.start) << c.module;
        ASSERT_TRUE(command.GenerateReport(word)) << c.module;
        const std::string text = hvn::win::WideToUtf8(
            hvn::win::Utf16ToWide(office::WordDocument::Open(command.GetOutputPath(), true)->StoryText()));
        EXPECT_NE(text.find(c.text), std::string::npos) << c.module << ": " << text;
        WordReport sheet(nullptr);
        EXPECT_EQ(sheet.GenerateExcelReport(excel), c.workbook) << c.module;
        EXPECT_EQ(sheet.GetOutputPath().empty(), !c.workbook) << c.module;
    }
    app.SetActiveModule(0);
}

// Tables: a part picture in a repeated row takes its cell's size, and a cell taller than the
// page's writing area gives a square picture; a table inside a For Each block is not repeated
// per part, its tags take the block's part.
TEST_F(PartsReport, TablePicturesTakeTheirCellAndBlocksKeepTheirTables)
{
    ASSERT_TRUE(registered);
    const std::wstring templatePath = Path("tables.dotx");
    std::string tall = Table({"%%StlView:Iso%%"});
    tall.replace(tall.find("w:val=\"400\""), 11, "w:val=\"16000\"");
    WriteWordTemplate(templatePath, Table({"%%StlName%%", "%%StlView:Top%%"}) + Para("") + tall + Para("%%For Each:STL%%") +
                                        Table({"in block %%StlName%%"}) + Para("%%Next:STL%%"));
    WordReport command(nullptr);
    ASSERT_TRUE(command.GenerateReport(templatePath));
    const OoxmlPackage written = OoxmlPackage::Read(command.GetOutputPath());
    const std::multiset<std::pair<uint32_t, uint32_t>> sizes = MediaSizes(written);
    // The cells are 150 points wide less their padding of 5.4 points a side; the rows 20 points
    // high, the tall one 800, more than a page holds. The rows of every part stay one table.
    EXPECT_EQ(sizes, (std::multiset<std::pair<uint32_t, uint32_t>>{{139, 20}, {139, 20}, {139, 139}, {139, 139}}));
    const std::string& body = written.Part("word/document.xml");
    int tables = 0;
    for (size_t at = body.find("<w:tbl>"); at != std::string::npos; at = body.find("<w:tbl>", at + 1))
        ++tables;
    EXPECT_EQ(tables, 4) << "the two repeated tables and one in each block";
    const std::string text = hvn::win::WideToUtf8(
        hvn::win::Utf16ToWide(office::WordDocument::Open(command.GetOutputPath(), true)->StoryText()));
    EXPECT_NE(text.find("gear\r"), std::string::npos) << text;
    EXPECT_NE(text.find("axle\r"), std::string::npos) << text;
    EXPECT_NE(text.find("in block gear\r"), std::string::npos) << text;
    EXPECT_NE(text.find("in block axle\r"), std::string::npos) << text;
    EXPECT_EQ(text.find("in block gear\rin block axle"), std::string::npos) << "one row per block: " << text;
    EXPECT_EQ(text.find("%%"), std::string::npos) << text;
    CheckOutside(command.GetOutputPath());
}
