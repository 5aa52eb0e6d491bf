// Whole report runs on the Office stand-ins, as the report commands make them: a Word template
// with a For Each block and a table row of part tags, and an Excel template with a loop tag
// running down a column, each filled for 1k, 4k and 16k parts and saved. Items per second is
// the per-part rate. Each size's output is read back and checked before it is timed.
//
// Beside them, LibreOffice (when soffice is installed) opening and saving a finished report
// headless: the work a user's office suite does on a document of that size, and what a report
// filled through it could not go below.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Process.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "reports/engine/office/package/OoxmlPackage.h"
#include "reports/engine/office/word/WordDocument.h"
#include "reports/chain/LoopParserFactory.h"
#include "reports/engine/template/DocGenParser.h"
#include "reports/office/ExcelReportFill.h"
#include "reports/office/WordReportFill.h"

namespace {

using namespace reports;
using namespace reports::office;

using Items = std::vector<std::map<std::wstring, std::wstring>>;

// The parts of a report as the part loop gives them: a name and a volume each.
const Items& PartItems(int count)
{
    static std::map<int, Items> made;
    Items& items = made[count];
    if (items.empty())
        for (int i = 0; i < count; ++i)
            items.push_back({{L"StlName", L"part-" + std::to_wstring(i)}, {L"StlVolume", std::to_wstring(i) + L".000"}});
    return items;
}

class PartLoop : public IDocGenLoopParserImp<Items::const_iterator, 1> {
public:
    PartLoop(const Items& items, IDocGenPlainParser* next)
        : IDocGenLoopParserImp(items.begin(), items.end(), next), m_items(items)
    {
    }
    bool FindTag(const std::wstring& name, bool& picture) override
    {
        picture = false;
        return !m_items.empty() && m_items.front().count(name) > 0;
    }
    bool GetTagValue(const std::wstring& name, std::wstring& value, MSViewParams&) override
    {
        if (AtEnd())
            return false;
        value = m_current->at(name);
        return true;
    }

private:
    const Items& m_items;
};

class PartLoops : public IDocGenLoopParserFactory {
public:
    explicit PartLoops(const Items& items) : m_items(items) {}
    IDocGenLoopParser* CreateLoopParser(int32_t kind, IDocGenPlainParser* next) override
    {
        return kind == 1 ? new PartLoop(m_items, next) : nullptr;
    }
    IDocGenLoopParser* CreateLoopParserByName(const std::wstring& section, IDocGenPlainParser* next) override
    {
        return CreateLoopParser(LoopKindOfSection(section), next);
    }

private:
    const Items& m_items;
};

// The document parser in front of the part loop, as the program's chain has one; it knows no
// tag of its own here.
class Document : public IDocGenParserImp<IDocGenPlainParser> {
public:
    explicit Document(IDocGenPlainParser* next) : IDocGenParserImp(next) {}
    bool FindTag(const std::wstring&, bool& picture) override { return picture = false; }
    bool GetTagValue(const std::wstring&, std::wstring&, MSViewParams&) override { return false; }
};

// Finished reports are handed to the desktop's opener: counted, never run.
class NoLauncher : public hvn::win::ILauncher {
public:
    bool Launch(const hvn::win::LaunchRequest&, std::shared_ptr<hvn::win::IProcess>&, DWORD&) override { return true; }
};

// One folder for the run: the templates, and the documents folder the reports go to.
struct Bench {
    Bench()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvan-bench-report-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        ::setenv("CORVAN_SHELL_ROOT", folder.c_str(), 1);
        hvn::win::SetLauncherForTesting(&launcher);
        registered = RegisterOfficeStandIns();
        WriteWord();
        WriteExcel();
    }
    ~Bench()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::string Para(const std::string& text) const
    {
        return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
    }
    void WriteWord()
    {
        word = hvn::win::Utf8ToWide(folder + "/parts.dotx");
        OoxmlPackage p;
        p.SetPart("[Content_Types].xml",
                  "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/word/document.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/>"
                  "</Types>");
        p.SetPart("_rels/.rels",
                  "<?xml version=\"1.0\"?><Relationships "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                  "Target=\"word/document.xml\"/></Relationships>");
        const std::string cell = "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>";
        const std::string table = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/>"
                                  "</w:tblGrid><w:tr>" + cell + Para("Name") + "</w:tc>" + cell + Para("Volume") +
                                  "</w:tc></w:tr><w:tr>" + cell + Para("%%StlName%%") + "</w:tc>" + cell +
                                  Para("%%StlVolume%%") + "</w:tc></w:tr></w:tbl>";
        p.SetPart("word/document.xml",
                  "<?xml version=\"1.0\"?><w:document "
                  "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                      Para("Parts report") + Para("%%For Each:STL%%") + Para("Part %%StlName%% of %%StlVolume%%") +
                      Para("%%Next:STL%%") + table + Para("end") +
                      "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>");
        p.Write(word);
    }
    void WriteExcel()
    {
        excel = hvn::win::Utf8ToWide(folder + "/parts.xlsx");
        std::unique_ptr<ExcelWorkbook> book = ExcelWorkbook::Blank();
        const std::pair<int, const wchar_t*> cells[] = {{1, L"Parts"}, {2, L"%%StlName%%"}, {3, L"end"}};
        for (const auto& [row, text] : cells) {
            ExcelCell cell;
            cell.kind = ExcelCell::Kind::Text;
            cell.text = text;
            book->Sheets()[0].SetValue(row, 1, cell);
        }
        ExcelCell volume;
        volume.kind = ExcelCell::Kind::Text;
        volume.text = L"%%StlVolume%%";
        book->Sheets()[0].SetValue(2, 2, volume);
        book->SaveAs(excel, kExcelFormatOpenXml);
    }

    std::string folder;
    NoLauncher launcher;
    bool registered = false;
    std::wstring word, excel;
};

Bench& TheBench()
{
    static Bench bench;
    return bench;
}

std::wstring RunWord(const Items& items)
{
    PartLoops factory(items);
    SetWordLoopParserFactory(&factory);
    auto* parser = new Document(new PartLoop(items, nullptr));
    MWordDocReport report;
    const bool made = report.GenerateFromTemplate(parser, TheBench().word);
    parser->DestroyChain();
    SetWordLoopParserFactory(nullptr);
    return made ? report.GetOutputPath() : std::wstring();
}

std::wstring RunExcel(const Items& items)
{
    PartLoops factory(items);
    auto* parser = new Document(new PartLoop(items, nullptr));
    MExcelDocReport report;
    report.SetLoopParserFactory(&factory);
    const bool made = report.EnsureApplication() && report.GenerateFromTemplate(parser, TheBench().excel);
    parser->DestroyChain();
    return made ? report.GetOutputPath() : std::wstring();
}

void Remove(const std::wstring& path)
{
    std::error_code ec;
    std::filesystem::remove(hvn::win::ToFsPath(path), ec);
}

bool WordReportHolds(const std::wstring& path, const Items& items)
{
    std::unique_ptr<WordDocument> doc = WordDocument::Open(path, true);
    if (!doc)
        return false;
    const std::wstring text = hvn::win::Utf16ToWide(doc->StoryText());
    const std::wstring& last = items.back().at(L"StlName");
    return text.find(L"%%") == std::wstring::npos && text.find(L"Part " + last + L" of ") != std::wstring::npos &&
           text.find(L"\r" + last + L"\r") != std::wstring::npos;
}

bool WorkbookHolds(const std::wstring& path, const Items& items)
{
    std::unique_ptr<ExcelWorkbook> book = ExcelWorkbook::Open(path, true);
    if (!book)
        return false;
    const ExcelSheet& sheet = book->Sheets().at(0);
    const int32_t n = int32_t(items.size());
    return sheet.DisplayText(1 + n, 1) == items.back().at(L"StlName") &&
           sheet.DisplayText(1 + n, 2) == items.back().at(L"StlVolume") && sheet.DisplayText(2 + n, 1) == L"end";
}

template <std::wstring (*Run)(const Items&), bool (*Holds)(const std::wstring&, const Items&)>
void ReportFill(benchmark::State& state)
{
    if (!TheBench().registered) {
        state.SkipWithError("the Office stand-ins are not served");
        return;
    }
    const Items& items = PartItems(int(state.range(0)));
    {
        const std::wstring output = Run(items);
        const bool holds = !output.empty() && Holds(output, items);
        Remove(output);
        if (!holds) {
            state.SkipWithError("the report lacks parts or keeps tags");
            return;
        }
    }
    for (auto _ : state) {
        const std::wstring output = Run(items);
        state.PauseTiming();
        Remove(output);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(items.size()));
}

// LibreOffice opening the finished report and writing it again, headless, with a profile of
// its own; the first run also makes the profile and is not timed.
void LibreOfficeOpenAndSave(benchmark::State& state, bool workbook)
{
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    // The stand-ins are served before the first report object is made.
    if (!TheBench().registered) {
        state.SkipWithError("the Office stand-ins are not served");
        return;
    }
    const Items& items = PartItems(int(state.range(0)));
    const std::wstring output = workbook ? RunExcel(items) : RunWord(items);
    if (output.empty()) {
        state.SkipWithError("no report to open");
        return;
    }
    const std::string folder = TheBench().folder;
    const std::string source = hvn::win::WideToUtf8(output);
    const std::string command = "LANG=C.UTF-8 soffice -env:UserInstallation=file://" + folder +
                                "/profile --headless --norestore --convert-to " + (workbook ? "xlsx" : "docx") +
                                " --outdir '" + folder + "/converted' '" + source + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("soffice did not convert the report");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int code = std::system(command.c_str());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (code != 0) {
            state.SkipWithError("soffice failed");
            break;
        }
    }
    Remove(output);
    state.SetItemsProcessed(state.iterations() * int64_t(items.size()));
}

void WordReportFill(benchmark::State& state) { ReportFill<&RunWord, &WordReportHolds>(state); }
void ExcelReportFill(benchmark::State& state) { ReportFill<&RunExcel, &WorkbookHolds>(state); }
void LibreOfficeWordOpenAndSave(benchmark::State& state) { LibreOfficeOpenAndSave(state, false); }
void LibreOfficeExcelOpenAndSave(benchmark::State& state) { LibreOfficeOpenAndSave(state, true); }

} // namespace

BENCHMARK(WordReportFill)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExcelReportFill)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(LibreOfficeWordOpenAndSave)->Arg(1000)->Arg(4000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LibreOfficeExcelOpenAndSave)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
