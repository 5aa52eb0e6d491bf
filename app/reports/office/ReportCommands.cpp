/*
 * Turns a chosen template into a report: ".dot", ".dotx" and ".dotm" paths go to the Word classes,
 * other paths to the Excel class. Each run starts the office program, builds a parser chain over
 * the current data set, hands both to the report object and destroys the chain when the run's
 * scope ends. The choosers and module parsers live in two process-wide registries, and an entry
 * left empty there falls back to the standard dialog or the general parser. The remaining
 * functions copy the supplied templates, name the start template for the active module, and run
 * the two folder jobs, one comparison workbook or one Word report per tooling file.
 */
#include "reports/office/ReportCommands.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <exception>
#include <memory>
#include <mutex>

#include "base/files/Directory.h"
#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/commands/CommandReasons.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/ShellNamespace.h"
#include "platform/win/window/Prompter.h"
#include "reports/ReportServices.h"
#include "reports/chain/LoopParserFactory.h"
#include "reports/chain/ToolingFileDocument.h"
#include "reports/office/ExcelReportFill.h"
#include "reports/office/WordReportFill.h"
#include "reports/tags/BuildEstimates.h"
#include "reports/tags/DocumentTags.h"
#include "ui/view/CorvanView.h"

namespace reports {

namespace {

bool CmdEndsWithNoCase(const std::wstring& text, const wchar_t* end)
{
    const std::wstring_view e(end);
    // The length test must come first: with a text shorter than the ending, the unsigned
    // subtraction would wrap and substr would throw.
    return text.size() >= e.size() && tags::EqualNoCase(std::wstring_view(text).substr(text.size() - e.size()), e);
}

// The report-template folder of the preferences; empty when none is set.
std::wstring CmdTemplateFolder()
{
    std::wstring folder =
        CorvanCore::GetPreference<std::wstring>(L"General/Working_Folders", L"doc_gen_folder", std::wstring());
    // Trailing separators are stripped because callers add their own, so "D:\Forms\" becomes
    // "D:\Forms" and the proposal built from it has a single backslash before the file name.
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    return folder;
}

// Both template choosers open in the report-template folder, where the templates are kept.
bool CmdFileDialog(bool mustExist, const std::wstring& proposed, unsigned title, unsigned filter, CWnd* parent,
                std::wstring& path)
{
    // These strings need to outlive DoModal, since the dialog structure below stores bare pointers
    // into them.
    const std::wstring titleText = ReportText(title), filterText = ReportText(filter);
    const std::wstring folder = CmdTemplateFolder();
    DWORD flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (mustExist)
        flags |= OFN_FILEMUSTEXIST;
    // TRUE makes this an open dialog for both choosers; mustExist only decides whether a typed
    // name has to be an existing file. An empty proposal is passed as null, which leaves the name
    // field blank.
    CFileDialog dialog(TRUE, L"dot", proposed.empty() ? nullptr : proposed.c_str(), flags, filterText.c_str(),
                       parent);
    dialog.m_ofn.lpstrTitle = titleText.c_str();
    if (!folder.empty())
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName().GetString();
    return !path.empty();
}

// A GDI colour from the view's background, each channel rounded from 0..1 to 0..255.
uint32_t CmdPictureBackground(CCorvanView* view)
{
    return view ? uint32_t(view->GetBackgroundColour()) : GetDefaultPictureBackground();
}

// Scope guard for a parser chain: DestroyChain runs on every way out, early returns and exceptions
// included. Declare it after the objects the parsers read, because locals are destroyed in reverse
// order and the chain has to go first.
struct CmdParserChain {
    IDocGenPlainParser* parser = nullptr;
    ~CmdParserChain()
    {
        if (parser)
            parser->DestroyChain();
    }
};

// Picks the outermost parser and puts it in front of the loop parsers. In this file outputMode is
// 0 for Word and 1 for Excel. A module's own parser is used only if it has been registered;
// otherwise MDocGen takes the tags. The caller has to destroy the returned chain.
IDocGenPlainParser* CmdMakeParser(int32_t mode, int32_t outputMode, CorvanCore::DataSet* set, ICorvanDoc* document)
{
    const ModuleReportParsers& modules = GetModuleReportParsers();
    // Fixture mode gets the loop parsers of output mode 0 even for a workbook: mode 4 with
    // outputMode 1 builds chain 0, while mode 0 with outputMode 1 builds chain 1.
    IDocGenPlainParser* chain = BuildLoopParserChain(mode == 4 ? 0 : outputMode);
    if (mode == 6 && modules.tooling && outputMode == 0)
        return modules.tooling(chain, set, document);
    if (mode == 4 && modules.fixture)
        return modules.fixture(chain, set, document);
    return new MDocGen(chain, document, set, outputMode);
}

// Shared by GenerateReport and MakeFolderReports, so the cleanup runs once per process, ahead of
// whichever report comes first, and does not run again between later reports.
std::once_flag g_staleFilesCleaned;

// A workbook report run: true with the workbook left for the user, else false with the
// failure Excel recorded.
bool RunWorkbookReport(const std::function<bool(MExcelDocReport&)>& run, const std::wstring& templatePath,
                       std::wstring& made, StartHereFailure& failure)
{
    try {
        MExcelDocReport report;
        // Success needs both a true result and an output path; a run that returns true but leaves
        // no path is handled as a failure, so a true result guarantees that made is filled.
        if (run(report) && !report.GetOutputPath().empty()) {
            made = report.GetOutputPath();
            return true;
        }
        // Copied inside the try block because the report object, which holds the error texts, is
        // gone once the block ends.
        failure.source = report.GetErrorSource();
        failure.description = report.GetErrorDescription();
    } catch (...) {
    }
    // A failure Excel did not describe still gets a text: the template is named.
    if (failure.source.empty() && failure.description.empty())
        failure.source = templatePath;
    return false;
}

} // namespace

// Copies the regular files directly inside one folder to another, without descending into
// subfolders. Returns the number newly copied, 0 when a path is empty or the source is no folder,
// and -1 when the target folder cannot be made. With five templates of which two already exist in
// the target, the result is 3.
int ProvideStartTemplates(const std::wstring& from, const std::wstring& to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path source = hvn::win::ToFsPath(from), target = hvn::win::ToFsPath(to);
    if (from.empty() || to.empty() || !fs::is_directory(source, error))
        return 0;
    // The error code is not tested here; the directory check that follows decides, and it also
    // accepts a target that existed before.
    fs::create_directories(target, error);
    if (!fs::is_directory(target, error))
        return -1;
    int copied = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
        if (!entry.is_regular_file(error))
            continue;
        // skip_existing: a template the user changed stays as it is.
        if (fs::copy_file(entry.path(), target / entry.path().filename(), fs::copy_options::skip_existing, error))
            ++copied;
    }
    return copied;
}

void ProvideStartTemplates()
{
    // The folder name is appended without a separator, so this relies on the application path
    // ending in one. With no template folder set in the preferences the target is empty and
    // nothing is copied.
    ProvideStartTemplates(MDirectory::GetApplication() + L"Templates", CmdTemplateFolder());
}

ModuleReportParsers& GetModuleReportParsers()
{
    // A function-local static gives all callers the same object, created on first use. Parsers
    // registered through the returned reference are seen by every later run, and references to it
    // stay valid until the program exits.
    static ModuleReportParsers parsers;
    return parsers;
}

ReportTemplateDialogs& GetReportTemplateDialogs()
{
    static ReportTemplateDialogs dialogs;
    return dialogs;
}

bool SpreadsheetProgramAvailable()
{
    try {
        // The report object is a temporary that lives only for this test. An exception counts as
        // "not available", so callers need no handler of their own.
        return MExcelDocReport().EnsureApplication();
    } catch (...) {
        return false;
    }
}

bool MakeStartHereWorkbook(const std::wstring& templatePath, std::wstring& made, StartHereFailure& failure)
{
    // Both outputs are reset first, so results of an earlier call cannot be taken for this one's.
    made.clear();
    failure = {};
    return RunWorkbookReport([&](MExcelDocReport& report) { return report.RunStartTemplate(templatePath); },
                             templatePath, made, failure);
}

namespace {

constexpr unsigned kComparisonFolderTitle = 35401;
constexpr unsigned kReportFolderTitle = 35397;
constexpr unsigned kNoReportFiles = 35398;

// Gets a folder from the registered answer if there is one, else from the shell's folder dialog.
// False means that the user cancelled or that the choice has no file system path.
bool ChooseFolder(const std::function<bool(std::wstring&)>& answer, unsigned titleId, std::wstring& folder)
{
    if (answer)
        return answer(folder);
    const std::wstring title = ReportText(titleId);
    BROWSEINFOW info{};
    CWnd* main = AfxGetMainWnd();
    info.hwndOwner = main ? main->m_hWnd : nullptr;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen)
        return false;
    wchar_t path[MAX_PATH] = {};
    const bool hasPath = SHGetPathFromIDListW(chosen, path) != FALSE;
    // The shell allocated the item list and leaves it to the caller to free; the path has been
    // copied out by now, so it can be released whether or not the conversion worked.
    CoTaskMemFree(chosen);
    folder = hasPath ? path : L"";
    return !folder.empty();
}

} // namespace

bool MakeToolingComparison(const std::wstring& templatePath, CorvanCore::DataSet* set, std::wstring& made,
                           StartHereFailure& failure)
{
    made.clear();
    failure = {};
    std::wstring folder;
    // Cancelling returns false with both failure texts empty, whereas a failed run names at least
    // the template. A caller can therefore tell a cancelled choice from an error.
    if (!ChooseFolder(GetReportTemplateDialogs().chooseComparisonFolder, kComparisonFolderTitle, folder))
        return false;
    const ModuleReportParsers& modules = GetModuleReportParsers();
    // Called for each tooling file to build a fresh chain over that file's quotation. The registry
    // is captured by reference, which is fine as it is a static; the set pointer has to stay valid
    // for the whole run.
    auto parserFor = [&modules, set](MDocGenCorvanDoc& file, const std::wstring& path) -> IDocGenPlainParser* {
        IDocGenPlainParser* chain = BuildLoopParserChain(1);
        if (modules.toolingFile)
            return modules.toolingFile(chain, set, file.GetQuotation(), path);
        return new MDocGen(chain, nullptr, set, 1);
    };
    return RunWorkbookReport(
        [&](MExcelDocReport& report) { return report.MakeToolingComparison(templatePath, folder, parserFor); },
        templatePath, made, failure);
}

// Makes one Word report for each tooling file of a chosen folder and returns how many succeeded.
// The result is 0 for a template that is not Word's, a cancelled choice or a folder without
// tooling files.
int MakeFolderReports(const std::wstring& templatePath, CorvanCore::DataSet* set)
{
    if (!WordReport::IsWordTemplate(templatePath))
        return 0;
    std::wstring folder;
    if (!ChooseFolder(GetReportTemplateDialogs().chooseReportFolder, kReportFolderTitle, folder))
        return 0;
    const std::vector<std::wstring> files = ToolingFilesOf(folder);
    if (files.empty()) {
        std::wstring text = ReportText(kNoReportFiles);
        const size_t at = text.find(L"%s");
        // The folder is put in by plain replacement rather than by a format call, so a percent
        // sign in its name is kept as written. A text without the placeholder gets the folder
        // appended.
        if (at != std::wstring::npos)
            text.replace(at, 2, folder);
        else
            text += L" " + folder;
        const std::wstring caption = ReportText(WordReport::kOfficeMissingCaption);
        CWnd* main = AfxGetMainWnd();
        MessageBoxW(main ? main->m_hWnd : nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    std::call_once(g_staleFilesCleaned, [] { CleanupStaleStlOnDiskFiles(); });
    const ModuleReportParsers& modules = GetModuleReportParsers();
    MDocGenLoopParserFactory factory;
    // Sets the Word loop parser factory for this run and resets it to null on every return. It is
    // declared after the factory, so the pointer is withdrawn before the factory is destroyed.
    struct FactoryScope {
        explicit FactoryScope(IDocGenLoopParserFactory* f) { SetWordLoopParserFactory(f); }
        ~FactoryScope() { SetWordLoopParserFactory(nullptr); }
    } factoryScope(&factory);
    int made = 0;
    for (const std::wstring& path : files) {
        // Document, file and report are new in each pass, so nothing from one tooling file carries
        // over into the next report.
        MDocGenCorvanDoc document;
        MFileTagged file;
        // A file that is no tagged file is passed over; the loader tells about the others.
        if (!file.OPEN_READ(MFileName(path.c_str())) || !LoadToolingFile(path, document, file))
            continue;
        MWordDocPEReport report(nullptr);
        if (!report.HasOleShare() || !(report.IsApplicationStarted() || report.StartApplication())) {
            MessageBoxW(nullptr, ReportText(WordReport::kOfficeMissingText).c_str(),
                        ReportText(WordReport::kOfficeMissingCaption).c_str(), MB_OK | MB_ICONEXCLAMATION);
            // Without Word the remaining files would fail in the same way, so the loop ends after
            // one message and returns the count reached so far.
            return made;
        }
        // Declared after the document, so the chain, which may read its quotation, is destroyed
        // before it at the end of the pass.
        CmdParserChain chain;
        chain.parser = modules.toolingFile ? modules.toolingFile(BuildLoopParserChain(0), set, document.GetQuotation(), path)
                                           : new MDocGen(BuildLoopParserChain(0), nullptr, set, 0);
        // A report that fails has shown its error; the next file still gets its own.
        if (report.GenerateFromTemplate(chain.parser, templatePath))
            ++made;
    }
    return made;
}

int32_t ReportApplicationMode()
{
    // The fixture design module keeps the program's application mode at 0, so the module
    // itself decides: only the fixture (4) and tooling quotation (6) modules report their own way.
    const CorvanCore::Application* application = CorvanCore::Application::Instance();
    const int32_t module = application ? application->GetActiveModule() : 0;
    // Every other module, and a missing application object, gives 0: module 5 yields 0, module 6
    // yields 6.
    return module == 4 || module == 6 ? module : 0;
}

std::wstring WordReport::StartTemplateName(int32_t mode)
{
    if (mode == 4)
        return L"start here HJ.dot";
    if (mode == 6)
        return L"start here PE.dot";
    return L"start here.dot";
}

bool WordReport::IsWordTemplate(const std::wstring& path)
{
    // Each extension needs its own test because the comparison looks at the end of the path:
    // "a.dotx" does not end in ".dot".
    return CmdEndsWithNoCase(path, L".dot") || CmdEndsWithNoCase(path, L".dotx") || CmdEndsWithNoCase(path, L".dotm");
}

// The view's data set has priority; without a view, or when the view has none, the report-wide set
// is used. The result may still be null, which WhyNoReport checks for.
CorvanCore::DataSet* WordReport::DataSet() const
{
    if (m_view)
        if (CorvanCore::DataSet* set = m_view->GetDataSet())
            return set;
    return ReportDataSet();
}

std::wstring WordReport::WhyNoReport() const
{
    const CorvanCore::DataSet* set = DataSet();
    // An empty text means that a report can be made. A missing data set and one without parts give
    // the same reason.
    return set && CorvanCore::DataSet::CountParts(set, false) > 0 ? std::wstring() : CommandReason::kNoPart;
}

ICorvanDoc* WordReport::Document() const
{
    return m_view ? dynamic_cast<ICorvanDoc*>(m_view->GetDocument()) : nullptr;
}

void WordReport::ShowOfficeMissing()
{
    const std::wstring text = ReportText(kOfficeMissingText), caption = ReportText(kOfficeMissingCaption);
    MessageBoxW(m_view ? m_view->GetSafeHwnd() : nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

bool WordReport::ChooseReportTemplate(std::wstring& path)
{
    if (const auto& answer = GetReportTemplateDialogs().chooseReportTemplate)
        return answer(path);
    return CmdFileDialog(false, {}, kReportTitle, kReportFilter, m_view, path);
}

void WordReport::RunOfficeTemplate()
{
    try {
        const std::wstring folder = CmdTemplateFolder();
        const std::wstring name = StartTemplateName(ReportApplicationMode());
        const std::wstring proposed = folder.empty() ? name : folder + L"\\" + name;
        std::wstring path;
        const auto& answer = GetReportTemplateDialogs().chooseStartTemplate;
        if (!(answer ? answer(proposed, path) : CmdFileDialog(true, proposed, kStartTitle, kStartFilter, nullptr, path)))
            return;
        // The chosen file's extension decides which program opens it, not the proposed name, as
        // the user may pick a workbook template instead.
        if (IsWordTemplate(path)) {
            MWordDocReport report;
            if (report.HasOleShare() && (report.IsApplicationStarted() || report.StartApplication()))
                report.ShowDocument(path);
            else
                ShowOfficeMissing();
            return;
        }
        MExcelDocReport report;
        if (report.EnsureApplication())
            report.RunStartTemplate(path);
        else
            ShowOfficeMissing();
    } catch (...) {
    }
}

bool WordReport::GenerateReport(const std::wstring& templatePath)
{
    std::call_once(g_staleFilesCleaned, [] { CleanupStaleStlOnDiskFiles(); });
    // An unregistered service is skipped; a registered one that returns false stops the report
    // before any office program is started.
    if (const auto& ensure = GetReportServices().ensurePartsInMemory; ensure && !ensure())
        return false;
    if (!IsWordTemplate(templatePath))
        return GenerateExcelReport(templatePath);

    const int32_t mode = ReportApplicationMode();
    // Has to be set before generation, so that pictures made without a background of their own can
    // use the view's colour.
    SetDefaultPictureBackground(CmdPictureBackground(m_view));
    MDocGenLoopParserFactory factory;
    struct FactoryScope {
        explicit FactoryScope(IDocGenLoopParserFactory* f) { SetWordLoopParserFactory(f); }
        ~FactoryScope() { SetWordLoopParserFactory(nullptr); }
    } factoryScope(&factory);

    std::unique_ptr<MWordDocReport> report =
        mode == 6 ? std::make_unique<MWordDocPEReport>(Document()) : std::make_unique<MWordDocReport>();
    if (!report->HasOleShare()) {
        ShowOfficeMissing();
        return false;
    }
    CmdParserChain chain;
    // The chain is created after the report and the factory scope, and is therefore destroyed
    // before either of them.
    chain.parser = CmdMakeParser(mode, 0, DataSet(), Document());
    if (!(report->IsApplicationStarted() || report->StartApplication())) {
        ShowOfficeMissing();
        return false;
    }
    const bool made = report->GenerateFromTemplate(chain.parser, templatePath);
    // Stored whether or not the report succeeded, so m_output always belongs to the latest
    // generation that got this far; the earlier returns leave the old value.
    m_output = report->GetOutputPath();
    return made;
}

bool WordReport::GenerateExcelReport(const std::wstring& templatePath)
{
    // Tooling quotation mode makes no workbook here and returns false without a message.
    if (ReportApplicationMode() == 6)
        return false;
    try {
        MExcelDocReport report;
        if (!report.EnsureApplication()) {
            ShowOfficeMissing();
            return false;
        }
        MDocGenLoopParserFactory factory;
        report.SetLoopParserFactory(&factory);
        CmdParserChain chain;
        chain.parser = CmdMakeParser(ReportApplicationMode(), 1, DataSet(), Document());
        if (!report.EnsureApplication()) {
            ShowOfficeMissing();
            return false;
        }
        const bool made = report.GenerateFromTemplate(chain.parser, templatePath);
        m_output = report.GetOutputPath();
        return made;
    } catch (...) {
        return false;
    }
}

} // namespace reports
