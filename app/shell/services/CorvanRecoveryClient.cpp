#include "shell/services/CorvanRecoveryClient.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "document/CorvanDoc.h"
#include "document/parts/OperationImport.h"
#include "document/project/DocumentProjects.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "document/project/RecoveryCopy.h"
#include "model/operations/undo/UndoRecoveryManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "base/files/Directory.h"
#include "base/logging/MLogManager.h"
#include "model/operations/commands/PartsByMail.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/Mail.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"

namespace {

CorvanCore::Database* ApplicationDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

constexpr UINT kLogFilter = 36295;
constexpr UINT kCannotCreate = 34699;
constexpr UINT kUnreadableRecovery = 36296;

// The session log's file; empty without a log manager or a file.
std::wstring LogFile()
{
    MLogManager* log = MLogManager::GetManager();
    return log ? std::wstring(log->GetLogFileName().GET()) : std::wstring();
}

// Beside the recovery copy, named after it (the recovery manager removes it with the copy):
// the path of the project file the work was saved as, so that the recovered work comes back
// under its own name and a later Save writes there. The copy itself is a plain project
// file, which names no file of its own.
std::filesystem::path ProjectNoteOf(const std::wstring& recoveryFile)
{
    return hvn::win::ToFsPath(recoveryFile + L".project");
}

void WriteProjectNote(const std::wstring& recoveryFile)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    const std::wstring project = document ? std::wstring(document->GetPathName().GetString()) : std::wstring();
    std::error_code ignored;
    if (project.empty() || !IsProjectFileName(project)) {
        std::filesystem::remove(ProjectNoteOf(recoveryFile), ignored);
        return;
    }
    std::ofstream(ProjectNoteOf(recoveryFile), std::ios::binary | std::ios::trunc) << hvn::win::WideToUtf8(project);
}

// The project path of the note, when it names a file that is still there.
std::wstring ReadProjectNote(const std::wstring& recoveryFile)
{
    std::ifstream in(ProjectNoteOf(recoveryFile), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty())
        return std::wstring();
    const std::wstring project = hvn::win::Utf8ToWide(text);
    std::error_code ec;
    return IsProjectFileName(project) && std::filesystem::is_regular_file(hvn::win::ToFsPath(project), ec)
               ? project
               : std::wstring();
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgAutorecovery, CDialog)
ON_BN_CLICKED(CDlgAutorecovery::IDC_MAIL_LOG, OnMailLog)
ON_BN_CLICKED(CDlgAutorecovery::IDC_SAVE_LOG, OnSaveLog)
END_MESSAGE_MAP()

BOOL CDlgAutorecovery::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (HWND save = ::GetDlgItem(m_hWnd, IDC_SAVE_LOG))
        ::ShowWindow(save, SW_SHOW);
    // Mailing the log needs a mail program to hand the message to; without one the button is
    // greyed and the line below the question says why.
    CMapiMessage probe;
    const bool mail = hvn::win::GetMailTransport() != nullptr && probe.LoadMapi();
    if (HWND button = ::GetDlgItem(m_hWnd, IDC_MAIL_LOG))
        ::EnableWindow(button, mail ? TRUE : FALSE);
    if (HWND reason = ::GetDlgItem(m_hWnd, IDC_NO_MAIL))
        ::ShowWindow(reason, mail ? SW_HIDE : SW_SHOW);
    return TRUE;
}

void CDlgAutorecovery::OnMailLog()
{
    const std::wstring log = LogFile();
    if (log.empty())
        return;
    // No recipient, subject or text: the user completes the mail in the mail program.
    CMapiMessage mail;
    mail.Attachments().emplace_back(L"", log);
    CWnd* main = AfxGetMainWnd();
    mail.Send(main ? main->m_hWnd : m_hWnd);
}

void CDlgAutorecovery::OnSaveLog()
{
    const std::wstring log = LogFile();
    if (log.empty())
        return;
    CString filter;
    filter.LoadString(kLogFilter);
    const size_t cut = log.find_last_of(L"\\/");
    const std::wstring name = cut == std::wstring::npos ? log : log.substr(cut + 1);
    CFileDialog dialog(FALSE, L"log", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.GetString(), this);
    if (dialog.DoModal() != IDOK)
        return;
    // The user chose where the log goes and relies on it being there: a failed copy says so.
    const std::wstring target = dialog.GetPathName().GetString();
    std::error_code failed;
    std::filesystem::copy_file(hvn::win::ToFsPath(log), hvn::win::ToFsPath(target),
                               std::filesystem::copy_options::overwrite_existing, failed);
    if (!failed)
        return;
    CString text;
    text.LoadString(kCannotCreate);
    const std::wstring message =
        hvn::win::FormatW(text.GetString(), target.c_str()) + L"\n" + hvn::win::Utf8ToWide(failed.message());
    AfxMessageBox(message.c_str(), MB_ICONERROR | MB_OK);
}

bool CorvanRecoveryClient::SaveRecoveryFile(const std::wstring& path)
{
    if (!SaveRecoveryCopy(ApplicationDatabase(), path))
        return false;
    WriteProjectNote(path);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        if (!document->IsModified())
            document->SetModifiedFlag(TRUE);
    return true;
}

CorvanCore::RecoveryAnswer CorvanRecoveryClient::AskToRecover()
{
    // A headless run has nobody to wait for: only its input script can answer.
    if (!hvn::win::PeopleAnswer() && hvn::win::Prompter::StepsLeft() == 0) {
        MLogManager::GetPlugIn().Warning(L"Auto-recovery: the work of a session that did not end was found, but "
                                         L"nothing answered the question; its files stay for the next start.");
        return CorvanCore::RecoveryAnswer::Later;
    }
    // The question stands over the main window: that is drawn first, not left black.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd && main->IsWindowVisible())
        main->UpdateWindow();
    CDlgAutorecovery dialog;
    return dialog.DoModal() == IDOK ? CorvanCore::RecoveryAnswer::Recover : CorvanCore::RecoveryAnswer::Discard;
}

void CorvanRecoveryClient::ReportUnreadableRecoveryFile(const std::wstring& keptAs)
{
    CString text;
    text.LoadString(kUnreadableRecovery);
    const std::wstring format = text.IsEmpty()
                                    ? std::wstring(L"The work of the session that did not end could not be read. "
                                                   L"The file is kept as %s.")
                                    : std::wstring(text.GetString());
    const std::wstring message = hvn::win::FormatW(format.c_str(), keptAs.c_str());
    MLogManager::GetPlugIn().Error((L"Auto-recovery: " + message).c_str());
    AfxMessageBox(message.c_str(), MB_ICONERROR | MB_OK);
}

bool CorvanRecoveryClient::RestoreRecoveryFile(const std::wstring& path)
{
    CorvanCore::Database* database = ApplicationDatabase();
    if (!database)
        return false;
    // The recovery file always holds the parts' history; while history is not recorded the
    // user says whether to take the parts without it.
    if (!Import::ConfirmFileForImport(path))
        return false;
    const CorvanCore::DataSetQuery<CorvanCore::Part> parts(database->GetActiveDataSet());
    if (!(parts.begin() != parts.end()))
        database->Clear();
    CorvanSAXProjectFile file;
    CorvanReadContext context(database);
    if (!Load(context, file, path))
        return false;
    // The recovered work is not saved yet; had it been saved as a project, it comes back
    // under that project's name and path.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent()) {
        if (const std::wstring project = ReadProjectNote(path); !project.empty())
            NameDocumentAfterProject(*document, project);
        document->SetModifiedFlag(TRUE);
    }
    return true;
}

void InstallRecoveryClient()
{
    CorvanCore::SetRecoveryClientFactory([] { return std::make_unique<CorvanRecoveryClient>(); });
}
