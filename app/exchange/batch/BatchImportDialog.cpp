#include "exchange/batch/BatchImportDialog.h"

#include "exchange/batch/ParametersDialog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "document/dialogs/SmallDialogs.h"
#include "document/import/ConverterHolder.h"
#include "document/import/IgesVdaConversion.h"
#include "document/parts/ContainerPasswordCheck.h"
#include "document/parts/StlFileToPart.h"
#include "document/project/ProjectInformation.h"
#include "document/import/ImportFileFilter.h"
#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kDialogChapter = L"Dialog_Settings/Batch_Import";

} // namespace

BEGIN_MESSAGE_MAP(CDlgBatchImport, CDialogCorvan)
ON_BN_CLICKED(CDlgBatchImport::kAdd, OnAddFiles)
ON_BN_CLICKED(CDlgBatchImport::kRemove, OnRemoveFiles)
ON_BN_CLICKED(CDlgBatchImport::kUp, OnMoveUp)
ON_BN_CLICKED(CDlgBatchImport::kDown, OnMoveDown)
ON_BN_CLICKED(CDlgBatchImport::kIntoFolder, OnFolderChoice)
ON_BN_CLICKED(CDlgBatchImport::kIntoSourceFolder, OnFolderChoice)
ON_BN_CLICKED(CDlgBatchImport::kBrowse, OnBrowseFolder)
ON_BN_CLICKED(CDlgBatchImport::kParameters, OnParameters)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgBatchImport::kList, OnListItemChanged)
ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgBatchImport::CDlgBatchImport(CWnd* parent) : CDialogCorvan(kTemplate, parent)
{
    using CorvanCore::GetPreference;
    if (GetPreference<int32_t>(kDialogChapter, L"export_folder", 0) != 0)
        m_outputFolder = GetPreference<std::wstring>(kDialogChapter, L"export_folder_path", L"");
}

CDlgBatchImport::~CDlgBatchImport() = default;

std::wstring CDlgBatchImport::SizeText(uint64_t bytes)
{
    return hvn::win::FormatW(L"%.1f k", double(bytes) / 1024.0);
}

BOOL CDlgBatchImport::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_initialised = true;
    AddDropContainer(nullptr, kFrame, false, true, true);
    InitDropContainers();
    // A resize moves by the change against the size the dialog has now, whatever size an
    // earlier batch dialog was left at.
    CRect client;
    GetClientRect(&client);
    s_lastSize = CSize(client.Width(), client.Height());
    m_list.SubclassDlgItem(int(kList), this);
    m_list.INIT(nullptr);
    m_list.EnableMultipleSelection(true);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.ADD_COLUMN(BatchImport::TextOr(37302, L"Title").c_str(), 120, false, LVCFMT_LEFT);
    m_list.ADD_COLUMN(BatchImport::TextOr(37303, L"Fix").c_str(), 30, true, false, -1, -1, LVCFMT_CENTER)
        ->SET_TYPE(MCtrlReportColumn::CHECK);
    m_list.ADD_COLUMN(BatchImport::TextOr(37304, L"Type").c_str(), 70, false, LVCFMT_CENTER);
    m_list.ADD_COLUMN(BatchImport::TextOr(37300, L"Path").c_str(), 120, false, LVCFMT_LEFT);
    m_list.ADD_COLUMN(BatchImport::TextOr(37301, L"Size").c_str(), 80, false, LVCFMT_CENTER);
    CheckRadioButton(int(kIntoFolder), int(kIntoSourceFolder), int(kIntoFolder));
    SetDlgItemText(int(kFolder), m_outputFolder.c_str());
    UpdateRemove();
    OnFolderChoice();
    return TRUE;
}

void CDlgBatchImport::OnSize(UINT type, int cx, int cy)
{
    CDialogCorvan::OnSize(type, cx, cy);
    const int dx = cx - s_lastSize.cx, dy = cy - s_lastSize.cy;
    s_lastSize = CSize(cx, cy);
    if (!m_initialised || type == SIZE_MINIMIZED || (dx == 0 && dy == 0))
        return;
    auto change = [this](UINT id, int moveX, int moveY, int growX, int growY) {
        CWnd* control = GetDlgItem(int(id));
        if (!control)
            return;
        CRect r;
        control->GetWindowRect(&r);
        ScreenToClient(&r);
        control->SetWindowPos(nullptr, r.left + moveX, r.top + moveY, std::max(0, r.Width() + growX),
                              std::max(0, r.Height() + growY), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (UINT id : {kBrowse, kSign, UINT(IDCANCEL), UINT(IDOK)})
        change(id, dx, dy, 0, 0);
    for (UINT id : {kAdd, kRemove, kParameters, kUp, kDown, kRule, kIntoFolder, kIntoSourceFolder})
        change(id, 0, dy, 0, 0);
    // The container follows the dialog's width itself; its height follows the list's.
    change(kFrame, 0, 0, 0, dy);
    change(kList, 0, 0, dx, dy);
    change(kFolder, 0, dy, dx, 0);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CDlgBatchImport::AskPasswordIfNeeded(const std::wstring& path)
{
    if (BatchImport::LowerCase(fs::path(path).extension().wstring()) != L".cvx")
        return;
    bool locked = false;
    try {
        locked = IsPasswordProtectedContainer(path);
    } catch (const BadFileException&) {
        // No container the test can examine: added as it is, the run tells how it went.
    }
    if (!locked) {
        m_passwords[path].clear();
        return;
    }
    const std::wstring name = fs::path(path).filename().wstring();
    for (;;) {
        CDlgPasswordForFile dialog(name, this);
        if (dialog.DoModal() != IDOK)
            throw NotAddFileToListException();
        const std::wstring password = dialog.GetPassword();
        // A wrong password was told by the check; the question comes again.
        if (CheckContainerPassword(password, path)) {
            m_passwords[path] = password;
            return;
        }
    }
}

void CDlgBatchImport::CheckStlFileBeforeAdding(const std::wstring& path)
{
    const fs::path p(path);
    if (BatchImport::LowerCase(p.extension().wstring()) != L".stl")
        return;
    try {
        ReadStlBounds(StlImportFile{path});
    } catch (...) {
        const std::wstring name = L"\"" + p.filename().wstring() + L"\"";
        AfxMessageBox(hvn::win::FormatW(BatchImport::TextOr(40162, L"The file %s is no readable STL file.").c_str(),
                                        name.c_str())
                          .c_str(),
                      MB_OK | MB_ICONWARNING);
        throw NotAddFileToListException();
    }
}

std::wstring CDlgBatchImport::GetFileTypeText(const std::wstring& path, std::map<std::wstring, std::wstring>& cache)
{
    std::wstring key = fs::path(path).extension().wstring();
    if (!key.empty())
        key.erase(0, 1);
    if (auto found = cache.find(key); found != cache.end() && !found->second.empty())
        return found->second;
    const std::wstring lower = BatchImport::LowerCase(key);
    std::wstring text;
    if (lower == L"cvx" || lower == L"ndo")
        text = BatchImport::TextOr(1414, L"Compressed mesh");
    else if (lower == L"corvan")
        text = BatchImport::TextOr(1415, L"Project");
    else if (IsPartFile(path))
        text = BatchImport::TextOr(1416, L"Part file");
    else if (lower == L"qvkn")
        text = BatchImport::TextOr(1417, L"Exchange file");
    else if (lower == L"stl")
        text = L"STL";
    else {
        if (!m_parameters)
            m_parameters = std::make_unique<CDlgBatchImportParameters>(this);
        text = m_parameters->GetPages().GetFormatName(path);
        if (text.empty())
            text = IsBuiltInCadRoute(path) ? BatchImport::UpperCase(key) : BatchImport::TextOr(34637, L"None");
    }
    cache[key] = text;
    return text;
}

void CDlgBatchImport::AddFiles(const std::vector<std::wstring>& paths)
{
    std::map<std::wstring, std::wstring> types;
    for (const std::wstring& path : paths) {
        const fs::path p(path);
        try {
            AskPasswordIfNeeded(path);
            CheckStlFileBeforeAdding(path);
        } catch (const std::exception&) {
            continue;
        }
        std::error_code error;
        const uintmax_t bytes = fs::file_size(p, error);
        MCtrlReportRow* row = m_list.ADD_ROW(nullptr, true);
        if (!row)
            break;
        row->ADD_CELL(p.stem().wstring().c_str(), false);
        row->ADD_CELL(false);
        row->ADD_CELL(GetFileTypeText(path, types).c_str(), false);
        row->ADD_CELL(path.c_str(), false);
        row->ADD_CELL(SizeText(error ? 0 : bytes).c_str(), false);
    }
    UpdateRemove();
}

std::vector<BatchImport::SourceFile> CDlgBatchImport::Rows() const
{
    std::vector<BatchImport::SourceFile> rows;
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
        const MCtrlReportCell* path = m_list.GET_CELL(i, kPath);
        const MCtrlReportCell* fix = m_list.GET_CELL(i, kFix);
        if (!path)
            continue;
        const std::wstring file = path->GetText().C_STR();
        const auto password = m_passwords.find(file);
        rows.push_back({file, fix && fix->GetFlag(), password == m_passwords.end() ? std::wstring() : password->second});
    }
    return rows;
}

std::wstring CDlgBatchImport::ChosenOutputFolder() const
{
    if (GetCheckedRadioButton(int(kIntoFolder), int(kIntoSourceFolder)) != int(kIntoFolder))
        return std::wstring();
    CString text;
    GetDlgItemText(int(kFolder), text);
    return static_cast<LPCWSTR>(text);
}

void CDlgBatchImport::OnAddFiles()
{
    // Projects, meshes and compressed meshes the run reads itself, then the CAD formats.
    std::wstring filter;
    for (UINT id : {35668u, 2264u, 35756u}) {
        CString entry;
        entry.LoadString(id);
        if (std::wstring(entry.GetString()).find(L'|') != std::wstring::npos)
            filter += std::wstring(entry.GetString()) + L"|";
    }
    filter += L"|";
    // The CAD formats the converter reads come in through it.
    if (ConverterHolder* holder = ConverterHolder::Get(); holder && filter.size() > 1 && filter.back() == L'|')
        filter.insert(filter.size() - 1, holder->FilterEntries(filter));
    // IGES and VDA-FS files the program's own converters take, when the converter above does not.
    if (filter.size() > 1 && filter.back() == L'|')
        filter.insert(filter.size() - 1, BuiltInCadFilterEntries(filter));
    filter = AddAllFilesEntry(filter);
    filter.insert(filter.size() - 1, BatchImport::TextOr(37305, L"All files (*.*)|*.*|"));
    CFileDialogCorvan dialog(TRUE, nullptr, nullptr,
                             OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_ENABLESIZING,
                             filter.c_str(), this);
    if (dialog.DoModal() != IDOK)
        return;
    std::vector<std::wstring> paths;
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        paths.emplace_back(dialog.GetNextPathName(pos).GetString());
    AddFiles(paths);
}

void CDlgBatchImport::OnRemoveFiles()
{
    std::vector<int> selected;
    m_list.GetSelectedIndices(selected);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        m_list.DeleteItem(*it);
    UpdateRemove();
}

void CDlgBatchImport::OnMoveUp()
{
    m_list.MoveSelectedRowsUp();
    m_list.SetFocus();
}

void CDlgBatchImport::OnMoveDown()
{
    m_list.MoveSelectedRowsDown();
    m_list.SetFocus();
}

void CDlgBatchImport::OnFolderChoice()
{
    const bool own = GetCheckedRadioButton(int(kIntoFolder), int(kIntoSourceFolder)) == int(kIntoFolder);
    for (UINT id : {kFolder, kBrowse})
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(own);
}

void CDlgBatchImport::OnBrowseFolder()
{
    CString current;
    GetDlgItemText(int(kFolder), current);
    CDlgDirectory picker(current, true, CString(), nullptr, this);
    if (picker.DoModal() == IDOK)
        SetDlgItemText(int(kFolder), picker.m_selected);
}

void CDlgBatchImport::OnParameters()
{
    if (!m_parameters)
        m_parameters = std::make_unique<CDlgBatchImportParameters>(this);
    m_parameters->DoModal();
}

void CDlgBatchImport::OnListItemChanged(NMHDR*, LRESULT* result)
{
    UpdateRemove();
    if (result)
        *result = 0;
}

void CDlgBatchImport::UpdateRemove()
{
    std::vector<int> selected;
    if (m_list.GetSafeHwnd())
        m_list.GetSelectedIndices(selected);
    if (CWnd* remove = GetDlgItem(int(kRemove)))
        remove->EnableWindow(!selected.empty());
}

void CDlgBatchImport::OnOK()
{
    BatchImport::Run run(BatchImport::RunSettings::FromPreferences(), ChosenOutputFolder());
    // The progress window's Cancel raises the manager's abort flag, which the run looks at
    // before each file and part; the window's messages are handled at each step.
    CString caption;
    GetWindowText(caption);
    MProgressManager::ResetAbortFlag();
    MProgressController window(caption.GetString(), false, false, true, true, this, false);
    {
        MProgress bar(0.0, 100.0);
        run.progress = [&](double at, const std::wstring& text) {
            bar.SetText(text.c_str());
            bar.SetCurrentPosition(at);
            window.Refresh();
        };
        run.aborted = [&] {
            window.Refresh();
            return MProgressManager::GetAbortFlag();
        };
        // CAD files go through the converter with the parameters of the batch settings.
        run.convert = [this](const std::wstring& path) {
            if (!m_parameters)
                m_parameters = std::make_unique<CDlgBatchImportParameters>(this);
            return m_parameters->GetPages().ConvertFile(path);
        };
        m_outcome = run.Execute(Rows());
    }
    window.Stop();
    MProgressManager::ResetAbortFlag();
    EndDialog(IDOK);
}

void CDlgBatchImport::ShowReport(const BatchImport::RunOutcome& outcome, CWnd* parent)
{
    const std::wstring summary = BatchImport::ReportSummary(outcome);
    const std::wstring details = BatchImport::ReportDetails(outcome);
    CDlgBatchImportReport report(outcome.allSucceeded, summary, details, parent);
    report.DoModal();
}

CDlgPasswordForFile::CDlgPasswordForFile(const std::wstring& fileName, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_fileName(fileName)
{
    m_prompt = hvn::win::FormatW(BatchImport::TextOr(kPromptText, L"The file %s is protected by a password.").c_str(),
                                 m_fileName.c_str())
                   .c_str();
}

BOOL CDlgPasswordForFile::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    SetWindowText(
        hvn::win::FormatW(BatchImport::TextOr(kTitleText, L"Password for %s").c_str(), m_fileName.c_str()).c_str());
    return TRUE;
}

void CDlgPasswordForFile::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Text(dx, int(kPrompt), m_prompt);
    DDX_Text(dx, int(kPassword), m_password);
}

CDlgBatchImportReport::CDlgBatchImportReport(bool allSucceeded, const std::wstring& summary,
                                             const std::wstring& details, CWnd* parent)
    : CDialog(kTemplate, parent), m_allSucceeded(allSucceeded), m_summary(summary), m_details(details)
{
}

BOOL CDlgBatchImportReport::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* icon = GetDlgItem(int(kIcon)))
        icon->SendMessage(STM_SETICON, WPARAM(::LoadIconW(nullptr, m_allSucceeded ? IDI_INFORMATION : IDI_EXCLAMATION)),
                          0);
    SetDlgItemText(int(kSummary), m_summary.c_str());
    // Lone line feeds as the box's line ends.
    std::wstring details;
    for (size_t i = 0; i < m_details.size(); ++i) {
        if (m_details[i] == L'\n' && (i == 0 || m_details[i - 1] != L'\r'))
            details += L'\r';
        details += m_details[i];
    }
    SetDlgItemText(int(kDetails), details.c_str());
    return TRUE;
}

namespace BatchImport {

void RegisterBatchImportCommand()
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(CDlgBatchImport::kCommand);
    command.run = [] {
        CDlgBatchImport dialog(AfxGetMainWnd());
        // The report follows once the batch dialog has gone from the screen.
        if (dialog.DoModal() == IDOK && dialog.Outcome())
            CDlgBatchImport::ShowReport(*dialog.Outcome(), AfxGetMainWnd());
    };
    command.enabled = [] { return true; };
}

} // namespace BatchImport
