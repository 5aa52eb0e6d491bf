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
#include <memory>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Process.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "reports/engine/office/word/WordDocument.h"
#include "reports/chain/LoopParserFactory.h"
#include "reports/engine/template/DocGenParser.h"
#include "reports/office/ExcelReportFill.h"
#include "reports/office/WordReportFill.h"
#include "reports/tests/WordTemplates.h"

namespace {

using namespace reports;
using namespace reports::office;

using reports_test::Items;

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

using reports_test::ItemFactory;
using reports_test::ItemLoop;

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

    void WriteWord()
    {
        using reports_test::Para;
        word = hvn::win::Utf8ToWide(folder + "/parts.dotx");
        const std::string cell = "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>";
        const std::string table = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/>"
                                  "</w:tblGrid><w:tr>" + cell + Para("Name") + "</w:tc>" + cell + Para("Volume") +
                                  "</w:tc></w:tr><w:tr>" + cell + Para("%%StlName%%") + "</w:tc>" + cell +
                                  Para("%%StlVolume%%") + "</w:tc></w:tr></w:tbl>";
        reports_test::WriteWordTemplate(word, Para("Parts report") + Para("%%For Each:STL%%") +
                                                  Para("Part %%StlName%% of %%StlVolume%%") + Para("%%Next:STL%%") +
                                                  table + Para("end"));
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
    ItemFactory factory(items);
    SetWordLoopParserFactory(&factory);
    auto* parser = new Document(new ItemLoop(items, nullptr));
    MWordDocReport report;
    const bool made = report.GenerateFromTemplate(parser, TheBench().word);
    parser->DestroyChain();
    SetWordLoopParserFactory(nullptr);
    return made ? report.GetOutputPath() : std::wstring();
}

std::wstring RunExcel(const Items& items)
{
    ItemFactory factory(items);
    auto* parser = new Document(new ItemLoop(items, nullptr));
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
