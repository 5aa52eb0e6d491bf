// Report filling through the Office stand-ins' documents: every tag of a .docx body of 5k,
// 20k and 80k tags found and replaced, and 5k-80k single-cell inserts in a sheet above a
// footer (the rows a report adds per item). Items per second is the per-tag (per-insert)
// rate; each run checks its result before it is timed. No Office library is installed here to
// measure beside.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/CodePage.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "reports/engine/office/package/OoxmlPackage.h"
#include "reports/engine/office/word/WordDocument.h"

namespace {

using namespace reports::office;

// Two report workloads are timed: replacing every tag in a generated Word template, and inserting
// single cells above a sheet's footer. Each first does the work once on a fresh document and
// checks the outcome, then repeats it in the timed loop. Since the work uses up its input, every
// iteration starts from a newly made document, prepared while the clock is paused. Word templates
// are written once per tag count into a temporary folder created on first use.
std::string OfficeBenchFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvan-bench-office-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

std::wstring WordTemplateWithTags(int tags)
{
    // The tag count is part of the name, so each size has its own template and later calls find it
    // on disk.
    const std::string path = OfficeBenchFolder() + "/tags" + std::to_string(tags) + ".dotx";
    if (!std::filesystem::exists(path)) {
        OoxmlPackage p;
        p.SetPart("[Content_Types].xml",
                  "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
        // The root relationship is what marks word/document.xml as the main document of the
        // package.
        p.SetPart("_rels/.rels",
                  "<?xml version=\"1.0\"?><Relationships "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                  "Target=\"word/document.xml\"/></Relationships>");
        std::string body;
        // Each pass adds one paragraph of two runs, reading for example "Item 7: %%StlName%% done"
        // with the last word bold. The tag lies whole within the first run, and there is exactly
        // one per paragraph, so the number of replacements must equal the tag count.
        for (int i = 0; i < tags; ++i)
            body += "<w:p><w:r><w:t xml:space=\"preserve\">Item " + std::to_string(i) +
                    ": %%StlName%%</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t> done</w:t></w:r></w:p>";
        p.SetPart("word/document.xml",
                  "<?xml version=\"1.0\"?><w:document "
                  "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                      body + "</w:body></w:document>");
        p.Write(hvn::win::Utf8ToWide(path));
    }
    return hvn::win::Utf8ToWide(path);
}

int FillWordTags(WordDocument& doc)
{
    int replaced = 0;
    int32_t at = 0, start = 0, end = 0;
    const std::u16string value = u"part-1";
    while (doc.Find(u"%%*%%", at, INT32_MAX, start, end)) {
        doc.ReplaceText(start, end, value);
        // The search resumes just behind the inserted value: a tag found at 8 continues at 14, as
        // the value has 6 characters. The old end no longer fits, because the 11-character tag has
        // shrunk and the text behind it has moved up. Starting again from 0 would rescan all the
        // text already filled.
        at = start + int32_t(value.size());
        ++replaced;
    }
    return replaced;
}

void WordTagFill(benchmark::State& state)
{
    const int tags = int(state.range(0));
    const std::wstring path = WordTemplateWithTags(tags);
    {
        std::unique_ptr<WordDocument> doc = WordDocument::FromTemplate(path);
        // The count alone could hide a damaged or half-replaced tag, so the text is also searched
        // for leftover percent pairs. The block releases this document before timing starts.
        if (FillWordTags(*doc) != tags || doc->StoryText().find(u"%%") != std::u16string::npos) {
            state.SkipWithError("the fill missed tags");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Loading is kept out of the figure, but the document is released at the end of the
        // iteration, with the clock running.
        std::unique_ptr<WordDocument> doc = WordDocument::FromTemplate(path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(FillWordTags(*doc));
    }
    state.SetItemsProcessed(state.iterations() * tags);
}

// A header row, then `inserts` rows pushed in above a ten-row footer, one cell each.
int InsertRows(ExcelSheet& sheet, int inserts)
{
    for (int i = 0; i < inserts; ++i) {
        // The insertion row moves down with i, so new rows keep their order and the footer shifts
        // one row each time. After 3 inserts the new cells are in rows 2 to 4 and the footer in
        // rows 5 to 14.
        sheet.Insert(2 + i, 1, 2 + i, 1, true);
        ExcelCell cell;
        cell.kind = ExcelCell::Kind::Number;
        cell.number = i;
        sheet.SetValue(2 + i, 1, cell);
    }
    // The number of stored cells: one header, ten footer cells and one per insert, if none was
    // lost or overwritten.
    return int(sheet.cells.size());
}

std::unique_ptr<ExcelWorkbook> SheetWithFooter()
{
    std::unique_ptr<ExcelWorkbook> book = ExcelWorkbook::Blank();
    ExcelSheet& sheet = book->Sheets()[0];
    ExcelCell text;
    text.kind = ExcelCell::Kind::Text;
    text.text = L"Header";
    sheet.SetValue(1, 1, text);
    for (int r = 0; r < 10; ++r) {
        ExcelCell footer;
        // A formula tells a footer cell apart from the inserted numbers, which the check after the
        // inserts depends on.
        footer.formula = L"=A1";
        sheet.SetValue(2 + r, 1, footer);
    }
    return book;
}

void ExcelSingleCellInserts(benchmark::State& state)
{
    const int inserts = int(state.range(0));
    {
        std::unique_ptr<ExcelWorkbook> book = SheetWithFooter();
        ExcelSheet& sheet = book->Sheets()[0];
        // The footer starts in rows 2 to 11, so its last cell must end up at row inserts + 11, for
        // example 5011 after 5000. The cell is looked up before its formula is read, since a null
        // result must not be dereferenced.
        if (InsertRows(sheet, inserts) != inserts + 11 || !sheet.Find(inserts + 11, 1) ||
            sheet.Find(inserts + 11, 1)->formula.empty()) {
            state.SkipWithError("the inserts lost cells");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ExcelWorkbook> book = SheetWithFooter();
        state.ResumeTiming();
        benchmark::DoNotOptimize(InsertRows(book->Sheets()[0], inserts));
    }
    state.SetItemsProcessed(state.iterations() * inserts);
}

} // namespace

// Each size is four times the one before, so a falling item rate shows work that grows faster than
// the tag count.
BENCHMARK(WordTagFill)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExcelSingleCellInserts)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
