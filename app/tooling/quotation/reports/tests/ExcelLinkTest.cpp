// The quotation's workbook link over the Excel stand-in: saving first, the new workbook beside
// the exchange file, the ".xlk" copy on re-linking, the bound values read back and the
// workbook following a save under a new name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"
#include "reports/office/ReportCommands.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "reports/engine/office/word/WordDocument.h"
#include "reports/tests/WordTemplates.h"
#include "tooling/quotation/reports/DocGenTooling.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/reports/ExcelLink.h"
#include "tooling/quotation/reports/QuotationReportsSetup.h"
#include "tooling/quotation/tags/CustomTunedTags.h"

namespace {

namespace fs = std::filesystem;
using reports::office::ExcelCell;
using reports::office::ExcelWorkbook;

// The cell is of the text kind even when it holds digits, so numbers written with it reach the
// link as text to be converted.
ExcelCell TextCell(const std::wstring& text)
{
    ExcelCell cell;
    cell.kind = ExcelCell::Kind::Text;
    cell.text = text;
    return cell;
}

// A document that always has a quotation. The link goes by the file name in the quotation's data,
// not by this path.
class LinkDocument : public ICorvanDoc {
public:
    bool ReadToolingExchangeFile(MFile&, const CString&) override { return false; }
    bool HasQuotationData() override { return true; }
    MPricoraData* GetQuotationData() override { return &data; }
    CString GetPathName() override { return CString(L"/tmp/linked.cor"); }
    MToolingGlobal* GetToolingGlobal() override { return nullptr; }
    MToolingDraft* GetToolingDraft() override { return nullptr; }
    bool FormatQuotationPrice(CString&, int) override { return false; }
    MPricoraData data;
};

class ExcelLink : public ::testing::Test {
protected:
    // The folder is declared first among the members, so its path is ready for the registry
    // setting.
    ExcelLink() : m_registry("CORVAN_REGISTRY_DIR", folder.Path())
    {
        reports::office::RegisterOfficeStandIns();
        // A date the link fills, a cell the user types into, and the read-back cell of a
        // custom tuned tag the quotation binds.
        auto book = ExcelWorkbook::Blank();
        // Cells are given as row and column. "%%" marks a cell the quotation fills and "##" one
        // that is read back, so this template has two of the first kind and one of the second.
        book->Sheets()[0].SetValue(1, 1, TextCell(L"%%CurrentDate%%"));
        book->Sheets()[0].SetValue(2, 1, TextCell(L"%%Insert%%"));
        book->Sheets()[0].SetValue(3, 1, TextCell(L"##Insert_postcalc##"));
        book->SaveAs(W(templatePath), reports::office::kExcelFormatOpenXml);

        // Each prompt writes a note into asked, so a test can check which questions came and in
        // what order.
        prompts.saveExchangeFile = [this] {
            asked.push_back(L"save");
            if (!saves)
                return false;
            Save(exchange);
            return true;
        };
        prompts.confirmRelink = [this](const std::wstring& workbook, bool& makeBackup) {
            // Only the file name is noted, which keeps the temporary folder's path out of the
            // expected texts.
            asked.push_back(L"relink " + fs::path(hvn::win::WideToUtf8(workbook)).filename().wstring());
            // The link has to offer the backup as its default; the case under test overrides that
            // afterwards.
            EXPECT_TRUE(makeBackup);
            makeBackup = keepBackup;
            return true;
        };
        prompts.chooseTemplate = [this](std::wstring& path) {
            asked.push_back(L"template");
            path = W(templatePath);
            return true;
        };
        prompts.message = [this](const std::wstring& text, unsigned) {
            asked.push_back(text);
            // Every message is answered with OK, so the question about replacing an existing
            // workbook counts as accepted.
            return IDOK;
        };
    }
    ~ExcelLink() override { reports::office::UnregisterOfficeStandIns(); }

    static std::wstring W(const std::string& path) { return hvn::win::Utf8ToWide(path); }
    void Save(const std::string& path)
    {
        MFileTagged file;
        // A failed ASSERT leaves only this helper, not the test that called it; the failure is
        // still recorded.
        ASSERT_TRUE(file.OPEN_WRITE(MFileName(W(path).c_str())));
        std::wstring error;
        ASSERT_TRUE(document.data.Save(file, error, W(path), false)) << hvn::win::WideToUtf8(error);
        file.CLOSE();
    }
    // Passes a null data set, as these tests do not need one.
    bool Link() { return quotation::LinkExcelWorkbook(document.data, &document, nullptr, prompts); }

    testsupport::TempFolder folder{"quotation-link-"};
    testsupport::ScopedEnvironment m_registry;
    std::string templatePath = folder.Path() + "/quote.xlsx";
    std::string exchange = folder.Path() + "/q1.mte";
    LinkDocument document;
    quotation::ExcelLinkPrompts prompts;
    std::vector<std::wstring> asked;
    bool saves = true, keepBackup = true;
};

TEST_F(ExcelLink, AnUnsavedQuotationIsSavedFirstAndReLinkingKeepsACopyWhenAsked)
{
    // With the saving refused, two entries are expected, the message that the file is missing and
    // then the save; the template is not asked for.
    saves = false;
    EXPECT_FALSE(Link());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], L"save");
    EXPECT_FALSE(document.data.excelLinked);

    saves = true;
    asked.clear();
    ASSERT_TRUE(Link());
    EXPECT_EQ(asked.size(), 3u); // told, saved, template
    EXPECT_TRUE(document.data.excelLinked);
    // The name follows the exchange file: "q1.mte" gives "q1.xls", although the template was
    // called "quote.xlsx".
    EXPECT_EQ(document.data.workbookName, L"q1.xls");
    const std::string workbook = folder.Path() + "/q1.xls";
    ASSERT_TRUE(fs::exists(workbook));
    // The workbook stands up to outside tools too.
    EXPECT_EQ(std::system(("unzip -tq '" + workbook + "' >/dev/null").c_str()), 0);
    EXPECT_EQ(std::system(("unzip -p '" + workbook + "' xl/worksheets/sheet1.xml | xmllint --noout -").c_str()), 0);
    {
        auto book = ExcelWorkbook::Open(W(workbook), true);
        // The date was filled in, while "%%Insert%%" stays as it is because the quotation has no
        // custom tag of that name yet.
        EXPECT_EQ(book->Sheets()[0].DisplayText(1, 1).find(L"%%"), std::wstring::npos);
        EXPECT_EQ(book->Sheets()[0].DisplayText(2, 1), L"%%Insert%%");
    }
    // The exchange file carries the link.
    {
        MPricoraData read;
        MFileTagged file;
        ASSERT_TRUE(file.OPEN_READ(MFileName(W(exchange).c_str())));
        std::wstring error;
        ASSERT_TRUE(read.Load(error, file, W(exchange), true, 2)) << hvn::win::WideToUtf8(error);
        file.CLOSE();
        EXPECT_TRUE(read.excelLinked);
        EXPECT_EQ(read.workbookName, L"q1.xls");
        // Two cells for the quotation to fill, the date and "Insert", the latter bound although it
        // has no value yet, and one cell to read back.
        EXPECT_EQ(read.valueBindings.Size(), 2u);
        EXPECT_EQ(read.tagBindings.Size(), 1u);
    }

    const std::string backup = folder.Path() + "/q1.xlk";
    struct Case {
        bool keep, copyLeft;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        // The copy of an earlier round must not stand in for the one this round should make.
        fs::remove(backup);
        keepBackup = c.keep;
        asked.clear();
        ASSERT_TRUE(Link());
        // The exchange file exists by now, so the question about re-linking comes first and no
        // saving is asked for.
        EXPECT_EQ(asked.front(), L"relink q1.xls");
        EXPECT_EQ(fs::exists(backup), c.copyLeft);
        EXPECT_TRUE(fs::exists(workbook));
    }
}

// Re-linking without a copy: a cancel at the template or a template that cannot be read keeps
// the old workbook, typed cells and all, and the link; only a made link replaces it.
TEST_F(ExcelLink, AReLinkThatDoesNotHappenKeepsTheOldWorkbook)
{
    Save(exchange);
    // The name is set by hand so that the link finds the saved file and does not ask for it to be
    // saved.
    document.data.fileName = W(exchange);
    ASSERT_TRUE(Link());
    const std::string workbook = folder.Path() + "/q1.xls";
    // Without the ".xlk" copy, the file set aside during the link is all that can bring the typed
    // cells back.
    keepBackup = false;
    struct Case {
        const char* name;
        bool chosen;
        std::string templateFile;
        bool linked;
    } cases[] = {
        {"cancelled", false, templatePath, false},
        {"unreadable template", true, folder.Path() + "/missing.xlsx", false},
        {"linked", true, templatePath, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto book = ExcelWorkbook::Open(W(workbook), false);
            // A cell the template fills with a placeholder, so its text later tells the old
            // workbook from a new one.
            book->Sheets()[0].SetValue(2, 1, TextCell(L"typed"));
            book->Save();
        }
        const reports::MExcelTagAddressList bindings = document.data.valueBindings;
        // Replaced for each case. The template is asked for after the old workbook was set aside,
        // so the first case cancels while the file is under its waiting name.
        prompts.chooseTemplate = [&c](std::wstring& path) {
            path = W(c.templateFile);
            return c.chosen;
        };
        EXPECT_EQ(Link(), c.linked);
        // Even the failed cases stay linked, since the fields are changed only after the new
        // workbook has been made.
        EXPECT_TRUE(document.data.excelLinked);
        EXPECT_EQ(document.data.workbookName, L"q1.xls");
        ASSERT_TRUE(fs::exists(workbook)) << "the old workbook is gone";
        auto book = ExcelWorkbook::Open(W(workbook), true);
        // A made link starts from the template and shows its placeholder again; a link that did
        // not happen still shows "typed".
        EXPECT_EQ(book->Sheets()[0].DisplayText(2, 1), c.linked ? L"%%Insert%%" : L"typed");
        EXPECT_EQ(document.data.valueBindings.Size(), bindings.Size());
        std::vector<std::string> files;
        // The prefix "q1." also catches "q1.xls.relink" and "q1.xlk", so a file left aside would
        // show up in the list.
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            if (entry.path().filename().string().rfind("q1.", 0) == 0)
                files.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"q1.mte", "q1.xls"})) << "nothing left aside";
    }
}

// A first link over a workbook of the same name replaces it only when the link is made: a
// template that cannot be read leaves the user's file as it was, nothing set aside.
TEST_F(ExcelLink, AFailedFirstLinkKeepsTheWorkbookItWouldReplace)
{
    Save(exchange);
    document.data.fileName = W(exchange);
    const std::string workbook = folder.Path() + "/q1.xls";
    const struct {
        const char* name;
        std::string templateFile;
        bool linked;
    } cases[] = {
        {"unreadable template", folder.Path() + "/missing.xlsx", false},
        {"linked", templatePath, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Not a real workbook, only bytes. The link has to move it aside and back without opening
        // it, and each round writes it anew.
        std::ofstream(workbook, std::ios::binary | std::ios::trunc) << "the user's own";
        prompts.chooseTemplate = [&c](std::wstring& path) {
            path = W(c.templateFile);
            return true;
        };
        asked.clear();
        EXPECT_EQ(Link(), c.linked);
        // The question carries the target's path, so any message with the file's name in it shows
        // that the user was asked.
        EXPECT_NE(std::find_if(asked.begin(), asked.end(),
                               [](const std::wstring& text) { return text.find(L"q1.xls") != std::wstring::npos; }),
                  asked.end())
            << "the replacement is asked first";
        // The quotation was not linked before, so a failure must leave it unlinked, and only the
        // last case sets the flag.
        EXPECT_EQ(document.data.excelLinked, c.linked);
        ASSERT_TRUE(fs::exists(workbook));
        std::ifstream in(workbook, std::ios::binary);
        // Read as raw bytes, since comparing the whole content shows that the file was restored
        // and not made again.
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept == "the user's own", !c.linked);
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            if (entry.path().filename().string().rfind("q1.", 0) == 0)
                files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"q1.mte", "q1.xls"})) << "nothing left aside";
    }
}

TEST_F(ExcelLink, OnlyANonZeroNumberIsALinkedValue)
{
    Save(exchange);
    document.data.fileName = W(exchange);
    ASSERT_TRUE(Link());
    const std::string workbook = folder.Path() + "/q1.xls";
    // The template has cells for "Insert" and "Insert_postcalc" but none for "Other", so only the
    // first tag can give a value.
    MPQCustomTunedTag bound(L"Insert"), unbound(L"Other");
    struct Case {
        const wchar_t* cell;
        bool read;
        float value;
    } cases[] = {{L"2.5", true, 2.5f}, {L"0", false, 0}, {L"abc", false, 0}, {L"12 mm", false, 0}, {L"", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(hvn::win::WideToUtf8(c.cell));
        {
            auto book = ExcelWorkbook::Open(W(workbook), false);
            // Row 3 is the "_postcalc" cell. Its binding was stored when the link was made, so
            // changing the text does not change where it is read.
            book->Sheets()[0].SetValue(3, 1, TextCell(c.cell));
            book->Save();
        }
        float value = 0;
        EXPECT_EQ(quotation::ReadLinkedValue(bound, document.data, &value, prompts), c.read);
        // The refused texts expect 0, the value set before the call, which shows that a refusal
        // does not write to it.
        EXPECT_EQ(value, c.value);
        EXPECT_FALSE(quotation::ReadLinkedValue(unbound, document.data, &value, prompts));
    }
    // The bindings stay in place and only the flag goes, so the refusal below can come from
    // nothing else.
    document.data.excelLinked = false;
    float value = 0;
    EXPECT_FALSE(quotation::ReadLinkedValue(bound, document.data, &value, prompts));
}

TEST_F(ExcelLink, SavingUnderANewNameTakesTheWorkbookAlong)
{
    Save(exchange);
    document.data.fileName = W(exchange);
    ASSERT_TRUE(Link());
    const std::string renamed = folder.Path() + "/Renamed.mte";
    // Called before the saving, so that the exchange file is written with the workbook's new name
    // already in it.
    ASSERT_TRUE(FollowLinkedWorkbook(document.data, W(renamed)));
    Save(renamed);
    EXPECT_EQ(document.data.workbookName, L"Renamed.xls");
    EXPECT_TRUE(fs::exists(folder.Path() + "/Renamed.xls"));
    // The workbook is copied, not moved, so the first exchange file keeps its own.
    EXPECT_TRUE(fs::exists(folder.Path() + "/q1.xls"));

    MPricoraData read;
    MFileTagged file;
    ASSERT_TRUE(file.OPEN_READ(MFileName(W(renamed).c_str())));
    std::wstring error;
    ASSERT_TRUE(read.Load(error, file, W(renamed), true, 0));
    file.CLOSE();
    EXPECT_TRUE(read.excelLinked);
    // Found beside it: no question, nothing changes.
    EXPECT_TRUE(FollowLinkedWorkbook(read, W(renamed)));
    EXPECT_EQ(read.workbookName, L"Renamed.xls");
    EXPECT_TRUE(read.excelLinked);

    // Renamed outside the program: the load says so and copies the workbook to the new name.
    const std::string outside = folder.Path() + "/Outside.mte";
    // Only the exchange file is renamed. The name stored in the quotation is still "Renamed.xls",
    // which no longer fits.
    fs::rename(renamed, outside);
    read.fileName = W(outside);
    hvn::win::Prompter::ClearLog();
    EXPECT_TRUE(FollowLinkedWorkbook(read, W(outside), false));
    // One message is expected, and it has to name both workbooks, the one found and the one made
    // from it.
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"Renamed.xls"), std::wstring::npos);
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"Outside.xls"), std::wstring::npos);
    EXPECT_EQ(read.workbookName, L"Outside.xls");
    EXPECT_TRUE(fs::exists(folder.Path() + "/Outside.xls"));
    EXPECT_TRUE(read.excelLinked);
}

} // namespace

TEST_F(ExcelLink, RefreshingReadsTheTypedCellsAndWritesTheTagsEstimates)
{
    // The quotation is neither linked nor saved here, so the refusal comes before any workbook is
    // opened.
    EXPECT_FALSE(quotation::RefreshWorkbook(document.data, &document, nullptr, prompts)) << "not linked";
    Save(exchange);
    document.data.fileName = W(exchange);
    ASSERT_TRUE(Link());
    EXPECT_EQ(document.data.tagBindings.Size(), 1u);
    // Added after the link was made: the cell was bound without a value then, and from now on the
    // parser can answer it.
    document.data.customTags.Insert(MPQCustomTunedTag(L"Insert"));
    std::wstring estimate;
    // Made with new because DestroyChain deletes it. The expected estimate comes from the same
    // parser class the refresh uses.
    auto* parser = new quotation::MDocGenTooling(nullptr, &document, nullptr);
    const bool parsed = parser->ParseTag(estimate, L"Insert", nullptr);
    parser->DestroyChain();
    ASSERT_TRUE(parsed);
    const std::string workbook = folder.Path() + "/q1.xls";
    {
        auto book = ExcelWorkbook::Open(W(workbook), false);
        // A wrong text in the cell the quotation fills, so the refresh has to overwrite it; the
        // cell below takes the number a user would type.
        book->Sheets()[0].SetValue(2, 1, TextCell(L"stale"));
        book->Sheets()[0].SetValue(3, 1, TextCell(L"7.5"));
        book->Save();
    }
    ASSERT_TRUE(quotation::RefreshWorkbook(document.data, &document, nullptr, prompts));
    auto book = ExcelWorkbook::Open(W(workbook), true);
    EXPECT_EQ(book->Sheets()[0].DisplayText(2, 1), estimate);
    EXPECT_EQ(book->Sheets()[0].DisplayText(3, 1), L"7.5") << "the user's cell is left alone";
    ASSERT_EQ(document.data.tagBindings.Size(), 1u);
    // The typed number has also reached the quotation's own bindings, so it can be saved with the
    // quotation.
    EXPECT_EQ(document.data.tagBindings.Begin()->GetValue(), L"7.5");
}

namespace {

// The finished comparison goes to the desktop's opener: recorded, never run.
class RecordingLauncher : public hvn::win::ILauncher {
public:
    // Reports success without starting anything and leaves the process pointer unset; the count is
    // what the tests look at.
    bool Launch(const hvn::win::LaunchRequest&, std::shared_ptr<hvn::win::IProcess>&, DWORD&) override
    {
        ++launches;
        return true;
    }
    int launches = 0;
};

// One report run of a test: the quotation's reports installed and the finished files handed to
// a recording opener; the hooks and the opener put back afterwards.
class ReportRun {
public:
    // The launcher is declared before m_previous, so it is fully built when its address is handed
    // over. The opener used until then is kept for the destructor.
    ReportRun() : m_previous(hvn::win::SetLauncherForTesting(&launcher)) { quotation::InstallQuotationReports(); }
    ~ReportRun()
    {
        // All three are global, and the launcher would be left pointing into an object that is
        // gone if it were not put back.
        reports::GetReportTemplateDialogs() = {};
        reports::GetModuleReportParsers() = {};
        hvn::win::SetLauncherForTesting(m_previous);
    }
    // A copy would put the opener back twice and leave it pointing at the wrong launcher.
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    RecordingLauncher launcher;

private:
    hvn::win::ILauncher* m_previous;
};

} // namespace

// The comparison's columns are the quotation's own tags over each file's quotation, once the
// quotation reports are installed.
TEST_F(ExcelLink, TheComparisonReadsEachFilesQuotationTags)
{
    testsupport::ScopedEnvironment root("CORVAN_SHELL_ROOT", folder.Path());
    ReportRun run;
    RecordingLauncher& launcher = run.launcher;
    auto book = ExcelWorkbook::Blank();
    book->Sheets()[0].SetValue(3, 1, TextCell(L"Project"));
    // The second column holds the tag. In the result it gives way to the columns of the files, the
    // first of them taking its place.
    book->Sheets()[0].SetValue(3, 2, TextCell(L"PEProjectName"));
    // Here the tags stand inside a sentence: the known one has to be replaced and the unknown one
    // left in the text as it is.
    book->Sheets()[0].SetValue(4, 2, TextCell(L"made %%CurrentDate%%, %%NoSuchTag%%"));
    const std::string compare = folder.Path() + "/compare.xlsx";
    book->SaveAs(W(compare), reports::office::kExcelFormatOpenXml);
    const std::string quotes = folder.Path() + "/quotes";
    fs::create_directories(quotes);
    for (const char* name : {"one", "two"}) {
        // The same quotation is saved twice with only the project name changed, so a column filled
        // from the wrong file would show.
        document.data.Calculation().part.projectName = W(std::string("project ") + name);
        Save(quotes + "/" + name + ".mte");
    }
    reports::GetReportTemplateDialogs().chooseComparisonFolder = [&](std::wstring& chosen) {
        chosen = W(quotes);
        return true;
    };
    std::wstring made;
    reports::StartHereFailure failure;
    const bool ok = reports::MakeToolingComparison(W(compare), nullptr, made, failure);
    ASSERT_TRUE(ok) << hvn::win::WideToUtf8(failure.source + L" " + failure.description);
    EXPECT_EQ(launcher.launches, 1);
    auto written = ExcelWorkbook::Open(made, true);
    const reports::office::ExcelSheet& sheet = written->Sheets()[0];
    // The heads are the file names without extension. With two files the columns are 2 and 3,
    // which leaves column 4 empty.
    EXPECT_EQ(sheet.DisplayText(1, 2), L"one");
    EXPECT_EQ(sheet.DisplayText(1, 3), L"two");
    EXPECT_EQ(sheet.DisplayText(3, 1), L"Project");
    EXPECT_EQ(sheet.DisplayText(3, 2), L"project one");
    EXPECT_EQ(sheet.DisplayText(3, 3), L"project two");
    const std::wstring dated = sheet.DisplayText(4, 2);
    EXPECT_EQ(dated.rfind(L"made ", 0), 0u);
    // The date itself varies, so the test checks that the placeholder is gone and the words before
    // it are kept.
    EXPECT_EQ(dated.find(L"%%CurrentDate%%"), std::wstring::npos) << hvn::win::WideToUtf8(dated);
    EXPECT_NE(dated.find(L"%%NoSuchTag%%"), std::wstring::npos) << hvn::win::WideToUtf8(dated);
    EXPECT_EQ(sheet.DisplayText(3, 4), L"") << "the tag column is gone";
}

// The reports of a folder: every quotation file gets its own Word report over its own
// quotation, the ".mte" files first, each under the template's next number; a folder without
// quotation files says so.
TEST_F(ExcelLink, EachQuotationFileOfAFolderGetsAReportOfItsOwn)
{
    testsupport::ScopedEnvironment root("CORVAN_SHELL_ROOT", folder.Path());
    ReportRun run;
    RecordingLauncher& launcher = run.launcher;
    const std::string report = folder.Path() + "/quote report.dotx";
    reports_test::WriteWordTemplate(W(report), reports_test::Para("Project %%PEProjectName%% %%NoSuchTag%%"));
    const std::string quotes = folder.Path() + "/quotes";
    fs::create_directories(quotes);
    // By name alone "a.mts" would come first, so the order of the reports shows that the extension
    // decides. The capitals show that its case does not matter.
    for (const char* name : {"b.MTE", "a.mts"}) {
        document.data.Calculation().part.projectName = W(std::string("project ") + name);
        Save(quotes + "/" + name);
    }
    // Lies among the quotations to be passed over; a count of 3 below would mean it had been taken
    // for one.
    std::ofstream(quotes + "/notes.txt") << "not a quotation";
    // Held outside the hook and captured by reference, so the later steps can change the folder
    // without a new hook.
    std::wstring chosen = W(quotes);
    reports::GetReportTemplateDialogs().chooseReportFolder = [&chosen](std::wstring& folderPath) {
        folderPath = chosen;
        return true;
    };
    hvn::win::Prompter::ClearLog();
    EXPECT_EQ(reports::MakeFolderReports(W(report), nullptr), 2);
    EXPECT_EQ(launcher.launches, 2);
    // The numbers 1 and 2 follow the order in which the files were taken. The space at the end of
    // each text is the one before the unknown tag.
    const std::pair<const char*, const char16_t*> made[] = {{"/Documents/quote report 1.docx", u"Project project b.MTE "},
                                                            {"/Documents/quote report 2.docx", u"Project project a.mts "}};
    for (const auto& [file, text] : made) {
        auto written = reports::office::WordDocument::Open(W(folder.Path() + file), true);
        ASSERT_TRUE(written) << file;
        const std::u16string story = written->StoryText();
        EXPECT_NE(story.find(text), std::u16string::npos) << file;
        EXPECT_NE(story.find(u"%%NoSuchTag%%"), std::u16string::npos) << file;
    }
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());

    // An empty folder: one message naming it, no report; an Excel template makes none either.
    const std::string empty = folder.Path() + "/empty";
    fs::create_directories(empty);
    chosen = W(empty);
    // The launch count checked at the end stays at 2, so neither this call nor the one with the
    // Excel template opens a file.
    EXPECT_EQ(reports::MakeFolderReports(W(report), nullptr), 0);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(W(empty)), std::wstring::npos);
    // Back to the folder with two quotations, so the 0 below is due to the template and not to an
    // empty folder.
    chosen = W(quotes);
    EXPECT_EQ(reports::MakeFolderReports(W(templatePath), nullptr), 0);
    EXPECT_EQ(launcher.launches, 2);
}

// The tooling quotation's start template that comes with the program reports a quotation file
// with every tag of it answered.
TEST_F(ExcelLink, TheModulesStartTemplateReportsAQuotationFileCompletely)
{
    testsupport::ScopedEnvironment root("CORVAN_SHELL_ROOT", folder.Path());
    ReportRun run;
    const std::wstring templates = W(folder.Path() + "/templates");
    // The templates are copied into the test's own folder first, and the number of copies is
    // checked before one of them is used.
    ASSERT_EQ(reports::ProvideStartTemplates(W(CORVAN_START_TEMPLATES), templates), 3);
    const std::string quotes = folder.Path() + "/quotes";
    fs::create_directories(quotes);
    // The one value set by hand; it returns below as "Project: Lid".
    document.data.Calculation().part.projectName = L"Lid";
    Save(quotes + "/lid.mte");
    reports::GetReportTemplateDialogs().chooseReportFolder = [&quotes](std::wstring& chosen) {
        chosen = W(quotes);
        return true;
    };
    ASSERT_EQ(reports::MakeFolderReports(templates + L"/" + reports::WordReport::StartTemplateName(6), nullptr), 1);
    EXPECT_EQ(run.launcher.launches, 1);
    auto written = reports::office::WordDocument::Open(W(folder.Path() + "/Documents/start here PE 1.docx"), true);
    ASSERT_TRUE(written);
    const std::string story = hvn::win::WideToUtf8(hvn::win::Utf16ToWide(written->StoryText()));
    // No "%%" anywhere in the text means that no placeholder was left, which a search for single
    // tags would not prove.
    EXPECT_EQ(story.find("%%"), std::string::npos) << story;
    for (const char* piece : {"Mould quotation", "Project: Lid", "Quotation: "})
        EXPECT_NE(story.find(piece), std::string::npos) << piece << " in " << story;
}
