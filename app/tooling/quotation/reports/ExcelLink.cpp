/*
 * Ties a quotation's exchange file to an Excel workbook beside it and moves values between the
 * two. LinkExcelWorkbook sets existing files aside, makes the workbook from a template, fills its
 * cells and only then records the link in the quotation and its exchange file. RefreshWorkbook
 * reads the bound cells first and writes the quotation's values afterwards, while ReadLinkedValue
 * fetches one cell as a number. Contact with the user goes through ExcelLinkPrompts, and
 * automation errors travel as exceptions until one of these three functions turns them into a
 * message.
 */
#include "tooling/quotation/reports/ExcelLink.h"

#include <cwchar>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "document/tooling/ToolingFiles.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "reports/engine/bindings/ExcelIODoc.h"
#include "tooling/quotation/reports/DocGenTooling.h"
#include "tooling/quotation/tags/CustomTunedTags.h"

namespace quotation {

namespace {

std::wstring Text(UINT id)
{
    CString s;
    s.LoadString(id);
    return static_cast<LPCWSTR>(s);
}

std::wstring Formatted(UINT id, const std::wstring& argument)
{
    CString s;
    // Format takes a variable argument list, so both strings go in as raw pointers; a std::wstring
    // object cannot be passed there.
    s.Format(Text(id).c_str(), argument.c_str());
    return static_cast<LPCWSTR>(s);
}

std::filesystem::path FsPath(const std::wstring& path)
{
    return std::filesystem::path(hvn::win::ToFsPath(path));
}

std::wstring WidePath(const std::filesystem::path& path)
{
    return hvn::win::Utf8ToWide(path.string());
}

int Tell(const ExcelLinkPrompts& prompts, const std::wstring& text, unsigned type)
{
    // Without a message callback the answer is IDCANCEL, so a question nobody can see counts as
    // refused and no file is replaced on the strength of it.
    return prompts.message ? prompts.message(text, type) : IDCANCEL;
}

void TellAutomationFailure(const ExcelLinkPrompts& prompts, const reports::MOleError& error)
{
    std::wstring text = Text(33968);
    // Source and description each get a line of their own, and an empty one adds no blank line.
    if (!error.source.empty())
        text += L"\n" + error.source;
    if (!error.description.empty())
        text += L"\n" + error.description;
    Tell(prompts, text, MB_OK | MB_ICONERROR);
}

// Inside a catch block: an automation failure with its own text, anything else with 34752.
void TellFailure(const ExcelLinkPrompts& prompts)
{
    try {
        // Rethrows the exception being handled to sort it by type. Called with no exception
        // active, this would end the program.
        throw;
    } catch (const reports::MOleError& failure) {
        TellAutomationFailure(prompts, failure);
    } catch (...) {
        Tell(prompts, Text(34752), MB_OK | MB_ICONERROR);
    }
}

// The parser resolves the tags over the document's quotation; it owns no chain.
using ToolingParser = std::unique_ptr<MDocGenTooling, void (*)(MDocGenTooling*)>;
ToolingParser MakeToolingParser(ICorvanDoc* document, CorvanCore::DataSet* set)
{
    // The deleter goes through DestroyChain, which deletes the parser itself, so the pointer must
    // come from new and must not be deleted a second time.
    return ToolingParser(new MDocGenTooling(nullptr, document, set), [](MDocGenTooling* p) { p->DestroyChain(); });
}

// The link's workbook document over the quotation's stored name and bindings.
void PrepareExcel(reports::MExcelIODoc& excel, const MPricoraData& data, const ExcelLinkPrompts& prompts)
{
    excel.SetWorkbookName(MFileName(data.workbookName.c_str()));
    excel.WorkbookValues() = data.tagBindings;
    excel.QuotationValues() = data.valueBindings;
    reports::MExcelIODoc::Notices notices;
    // Both prompts and excel are captured by reference: the prompts have to outlive the workbook
    // object, and that object must stay where it is once its notices are set.
    notices.notInstalled = [&prompts, &excel] {
        Tell(prompts, Text(33968) + L"\n" + excel.GetErrorText(), MB_OK | MB_ICONERROR);
    };
    notices.tagClash = [&prompts](const std::set<std::wstring>& tags) {
        std::wstring text = Text(34752);
        for (const std::wstring& tag : tags)
            text += L"\n" + tag;
        Tell(prompts, text, MB_OK | MB_ICONERROR);
    };
    excel.SetNotices(std::move(notices));
}

// The old workbook copied to ".xlk" through Excel; an automation failure throws.
void KeepBackup(const std::filesystem::path& workbook, const ExcelLinkPrompts& prompts)
{
    reports::MExcelIODoc excel;
    // The copy needs neither bindings nor a stored name, so an empty quotation is enough; the call
    // is made for the notices.
    PrepareExcel(excel, MPricoraData(), prompts);
    std::filesystem::path backup = workbook;
    // Only the extension changes, so "q1.xls" is kept as "q1.xlk" in the same folder.
    backup.replace_extension(".xlk");
    std::error_code error;
    // An earlier backup goes first, so there is one copy per workbook name. A missing one is no
    // error here, and the error code is not looked at.
    std::filesystem::remove(backup, error);
    if (!excel.StartApplication())
        throw reports::MOleError{-1, L"Excel", excel.GetErrorText()};
    if (excel.OpenDocument(WidePath(workbook), false, false)) {
        const bool saved = excel.SaveAs(WidePath(backup));
        // The workbook is closed before the result is judged, so neither outcome leaves it open in
        // Excel.
        excel.CloseDocument(false);
        if (!saved) {
            excel.ReleaseApplication();
            throw reports::MOleError{-1, L"Excel", excel.GetErrorText()};
        }
    }
    excel.ReleaseApplication();
}

// The workbook a re-link replaces waits under another name until the new link is made: a
// cancel or a failure on the way puts it back, so that the user's typed cells are never lost
// to a link that did not happen.
class ReplacedWorkbook {
public:
    explicit ReplacedWorkbook(std::filesystem::path workbook) : m_workbook(std::move(workbook))
    {
        m_aside = m_workbook;
        // The suffix is appended, not swapped: "q1.xls" waits as "q1.xls.relink" in the same
        // folder, which keeps the rename within one volume.
        m_aside += ".relink";
        std::error_code error;
        std::filesystem::rename(m_workbook, m_aside, error);
        // When the constructor throws there is no object and no destructor run, and the workbook
        // still has its own name.
        if (error)
            throw std::runtime_error("the linked workbook cannot be moved");
    }
    // Two copies would both move or remove the same file at their end.
    ReplacedWorkbook(const ReplacedWorkbook&) = delete;
    ReplacedWorkbook& operator=(const ReplacedWorkbook&) = delete;
    // Decides the outcome: after Linked() the file set aside is removed, otherwise the new
    // workbook is undone and the old one gets its name back. Errors are swallowed because a
    // destructor must not throw.
    ~ReplacedWorkbook()
    {
        std::error_code error;
        if (m_linked) {
            std::filesystem::remove(m_aside, error);
            return;
        }
        // A new workbook under the old name needs no removal, as the rename below replaces it.
        // With the old link at "q0.xls" and the new one at "q1.xls", the unfinished "q1.xls" has
        // to be removed separately.
        if (!m_made.empty() && m_made != m_workbook)
            std::filesystem::remove(m_made, error);
        std::filesystem::rename(m_aside, m_workbook, error);
    }
    // The new workbook is written here; undone with the rest.
    void Making(const std::filesystem::path& target) { m_made = target; }
    // To be called only when nothing can fail any more, since it gives up the way back.
    void Linked() { m_linked = true; }

private:
    std::filesystem::path m_workbook, m_aside, m_made;
    bool m_linked = false;
};

} // namespace

bool LinkExcelWorkbook(MPricoraData& data, ICorvanDoc* document, CorvanCore::DataSet* set,
                       const ExcelLinkPrompts& prompts)
{
    std::error_code error;
    // The error code overload of exists reports a failed check as false instead of throwing, which
    // matters here outside the try block.
    if (data.fileName.empty() || !std::filesystem::exists(FsPath(data.fileName), error)) {
        Tell(prompts, Text(33993), MB_OK | MB_ICONWARNING);
        if (!prompts.saveExchangeFile || !prompts.saveExchangeFile())
            return false;
        // A save that reports success but leaves no file cannot carry the link.
        if (data.fileName.empty() || !std::filesystem::exists(FsPath(data.fileName), error))
            return false;
    }
    // Declared first, ended last: the file of the workbook's name that this link replaces
    // comes back when the link fails, as the linked workbook does.
    std::optional<ReplacedWorkbook> displaced;
    // Locals end in reverse order, so this one first removes the half-made target and restores the
    // old workbook; then displaced renames its file back to the target's name. The other way
    // round, the removal would hit the file just restored.
    std::optional<ReplacedWorkbook> replaced;
    try {
        if (data.excelLinked) {
            const std::filesystem::path old = FsPath(LinkedWorkbookPath(data));
            bool makeBackup = true;
            // Refusing here costs nothing, as no file has been touched yet.
            if (!prompts.confirmRelink || !prompts.confirmRelink(WidePath(old), makeBackup))
                return false;
            // The copy is made while the workbook still has its own name. If it fails, the
            // exception ends the link before the workbook is moved.
            if (makeBackup && std::filesystem::exists(old, error))
                KeepBackup(old, prompts);
            // A linked workbook that has disappeared does not stop the re-link; there is just
            // nothing to bring back.
            if (std::filesystem::exists(old, error))
                replaced.emplace(old);
        }
        std::wstring templatePath;
        if (!prompts.chooseTemplate || !prompts.chooseTemplate(templatePath))
            return false;
        const std::wstring name = WorkbookNameFor(data.fileName);
        // The workbook always lands in the exchange file's folder, wherever the template lies.
        const std::filesystem::path target = FsPath(data.fileName).parent_path() / FsPath(name);
        // On a re-link under the same name the old workbook has already been moved aside, so this
        // question does not come up a second time.
        if (std::filesystem::exists(target, error)) {
            if (Tell(prompts, Formatted(33988, WidePath(target)), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                return false;
            displaced.emplace(target);
            displaced->Making(target);
        }
        // The old workbook's guard has to know the target too, because its name may differ from
        // the one being replaced.
        if (replaced)
            replaced->Making(target);

        reports::MExcelIODoc excel;
        PrepareExcel(excel, data, prompts);
        // Replaces the stored name PrepareExcel has just set, which on a re-link is still that of
        // the old workbook.
        excel.SetWorkbookName(MFileName(name.c_str()));
        const MFileName exchangeFile(data.fileName.c_str());
        const ToolingParser parser = MakeToolingParser(document, set);
        if (!excel.LinkWorkbook(exchangeFile, templatePath, *parser))
            return false;
        // Every found cell stays bound, also those the quotation cannot fill yet.
        const reports::MExcelTagAddressList found = excel.QuotationValues();
        excel.EvaluateQuotationValues(*parser);
        // Runs after the evaluation, so that the cells receive resolved texts; the copy taken
        // before it is what the quotation keeps.
        excel.WriteQuotationValues(excel.QuotationValues(), exchangeFile);

        // The link fields are set before the exchange file is rewritten, so the earlier state is
        // kept to put all four back when the rewriting fails.
        MPricoraData before = data;
        data.excelLinked = true;
        data.workbookName = name;
        data.tagBindings = excel.WorkbookValues();
        data.valueBindings = found;
        if (!data.RewriteExcelLinkTag()) {
            Tell(prompts, Text(33974), MB_OK | MB_ICONERROR);
            data.excelLinked = before.excelLinked;
            data.workbookName = before.workbookName;
            data.tagBindings = before.tagBindings;
            data.valueBindings = before.valueBindings;
            return false;
        }
        // Only now do workbook, quotation and exchange file agree, so the files set aside may go.
        // Any return before this point brings them back.
        if (replaced)
            replaced->Linked();
        if (displaced)
            displaced->Linked();
        return true;
    } catch (...) {
        TellFailure(prompts);
    }
    return false;
}

bool RefreshWorkbook(MPricoraData& data, ICorvanDoc* document, CorvanCore::DataSet* set,
                     const ExcelLinkPrompts& prompts)
{
    if (!data.excelLinked || data.fileName.empty())
        return false;
    try {
        reports::MExcelIODoc excel;
        PrepareExcel(excel, data, prompts);
        const MFileName exchangeFile(data.fileName.c_str());
        // Cells the user has not filled yet (still "##tag##") drop out of the read values.
        data.tagBindings = excel.ReadWorkbookValues(exchangeFile);
        // The parser gives a custom tuned tag its estimate ("%.1f" of the tag's own tuning),
        // so the quotation's values already carry the tags' figures.
        const ToolingParser parser = MakeToolingParser(document, set);
        // Comes after the bound cells were read into data, so tags answered from those bindings
        // give the workbook's present values, not the previous ones.
        const reports::MExcelTagAddressList values = excel.EvaluateQuotationValues(*parser);
        excel.WriteQuotationValues(values, exchangeFile);
        return true;
    } catch (...) {
        TellFailure(prompts);
    }
    return false;
}

bool ReadLinkedValue(const MPQCustomTunedTag& tag, MPricoraData& data, float* value, const ExcelLinkPrompts& prompts)
{
    if (!data.excelLinked || !value)
        return false;
    // The tag has to be bound twice: under its own name as a cell the quotation fills, and under
    // its post-calculation name as a cell that is read.
    if (data.valueBindings.Find(reports::MExcelTagAddressBinding(tag.Name, 0, std::wstring())) ==
        data.valueBindings.End())
        return false;
    const auto cell = data.tagBindings.Find(reports::MExcelTagAddressBinding(tag.PostCalcTagName(), 0, std::wstring()));
    if (cell == data.tagBindings.End())
        return false;
    try {
        reports::MExcelIODoc excel;
        PrepareExcel(excel, data, prompts);
        // The cell is read from the workbook itself; the binding supplies only its address and
        // sheet, not the value stored with it.
        const std::wstring text = excel.ReadCellText(MFileName(data.fileName.c_str()), cell->GetAddress(), cell->GetSheet());
        // The whole text must be the number: "12 mm" or "abc" is not a value.
        wchar_t* end = nullptr;
        const float read = std::wcstof(text.c_str(), &end);
        // An end pointer still at the start means nothing was converted, as with an empty cell or
        // "abc".
        if (end == text.c_str())
            return false;
        // Trailing blanks are allowed: "2.5  " passes, while "12 mm" stops at the "m" and is
        // refused.
        while (*end == L' ')
            ++end;
        // Zero counts as no value, and *value is left untouched on each refusal.
        if (*end != L'\0' || read == 0.0f)
            return false;
        *value = read;
        return true;
    } catch (const reports::MOleError& failure) {
        TellAutomationFailure(prompts, failure);
    }
    return false;
}

void CDlgPQWarningExcelOverwrite::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Dialog data exchange runs both ways, filling the controls when the dialog opens and reading
    // them back on OK.
    DDX_Check(dx, IDC_MAKE_BACKUP, makeBackup);
    DDX_Text(dx, IDC_FILE_NAME, fileName);
}

ExcelLinkPrompts ScreenExcelLinkPrompts(ICorvanDoc* document)
{
    ExcelLinkPrompts prompts;
    // The document is held as a plain pointer, so it has to outlive the prompts.
    prompts.saveExchangeFile = [document] {
        // A null document or one of another class yields null here, which the link takes as not
        // saved.
        auto* doc = dynamic_cast<CCorvanDoc*>(document);
        return doc && doc->SaveToolingFile();
    };
    prompts.confirmRelink = [](const std::wstring& workbook, bool& makeBackup) {
        CDlgPQWarningExcelOverwrite dialog(AfxGetMainWnd());
        dialog.fileName = workbook.c_str();
        dialog.makeBackup = makeBackup ? 1 : 0;
        if (dialog.DoModal() != IDOK)
            return false;
        // The caller's flag is written only after OK, so a cancelled dialog leaves it as it was.
        makeBackup = dialog.makeBackup != 0;
        return true;
    };
    prompts.chooseTemplate = [](std::wstring& path) {
        const std::wstring filter = Text(35728);
        CFileDialogCorvan dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter.c_str(),
                                 AfxGetMainWnd());
        if (dialog.DoModal() != IDOK)
            return false;
        path = static_cast<LPCWSTR>(dialog.GetPathName());
        // An empty path counts as a cancel.
        return !path.empty();
    };
    prompts.message = [](const std::wstring& text, unsigned type) {
        return MessageBoxW(nullptr, text.c_str(), AfxGetApp() ? AfxGetApp()->m_pszAppName : L"", type);
    };
    return prompts;
}

} // namespace quotation
