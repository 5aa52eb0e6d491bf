#pragma once
// File > Batch import: the list of files to bring in unattended, where the results go, and
// OK to run them; the report of the run follows.
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/batch/BatchRun.h"
#include "guicontrols/lists/MCtrlReport.h"
#include "platform/mfc/CDialog.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgBatchImportParameters;

class CDlgBatchImport : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1340;
    static constexpr UINT kList = 1340, kAdd = 1384, kRemove = 5742, kUp = 5707, kDown = 5708, kParameters = 5706,
                          kIntoFolder = 5875, kIntoSourceFolder = 5876, kFolder = 4848, kBrowse = 3426,
                          kFrame = 5580, kRule = 5917, kSign = 57670;
    static constexpr UINT kCommand = 38669;
    // The list's columns.
    enum Column { kTitle, kFix, kType, kPath, kSize };

    // A file the checks before adding refuse, or whose password the person did not give.
    class NotAddFileToListException : public std::exception {
    public:
        const char* what() const noexcept override { return "the file is not added"; }
    };

    explicit CDlgBatchImport(CWnd* parent = nullptr);
    ~CDlgBatchImport() override;

    // Appends a row per file, in order: a password-protected compressed mesh only once its
    // password is given, an STL file only when it can be read (else a message). The add
    // button calls it with the chosen files.
    void AddFiles(const std::vector<std::wstring>& paths);
    // A protected ".cvx" asks for its password until one opens it; Cancel throws.
    void AskPasswordIfNeeded(const std::wstring& path);
    // An STL file that cannot be read is refused with message 40162.
    void CheckStlFileBeforeAdding(const std::wstring& path);
    // The type column's text; `cache` by extension, shared by the files of one adding.
    std::wstring GetFileTypeText(const std::wstring& path, std::map<std::wstring, std::wstring>& cache);
    std::vector<BatchImport::SourceFile> Rows() const;
    // The folder the results go into; empty: each source file's own folder.
    std::wstring ChosenOutputFolder() const;

    // The outcome of the run OK started; null before.
    const BatchImport::RunOutcome* Outcome() const { return m_outcome ? &*m_outcome : nullptr; }
    static void ShowReport(const BatchImport::RunOutcome& outcome, CWnd* parent);

    // The file size cell: kilobytes with one decimal and " k".
    static std::wstring SizeText(uint64_t bytes);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnAddFiles();
    void OnRemoveFiles();
    void OnMoveUp();
    void OnMoveDown();
    void OnFolderChoice();
    void OnBrowseFolder();
    void OnParameters();
    void OnListItemChanged(NMHDR* header, LRESULT* result);
    // The list and the folder edit take the change of the dialog's size, the controls under
    // them follow its lower edge, the folder's browse button and the run buttons its corner.
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateRemove();

    bool m_initialised = false;
    // The client size of the last resize of any batch dialog: the next one moves by the change.
    static inline CSize s_lastSize{0, 0};

    MCtrlReport m_list;
    // The password of each protected compressed mesh of the list (empty: none needed); held
    // in memory for the dialog's life only, never written or logged.
    std::map<std::wstring, std::wstring> m_passwords;
    std::wstring m_outputFolder;
    std::optional<BatchImport::RunOutcome> m_outcome;
    std::unique_ptr<CDlgBatchImportParameters> m_parameters;
};

// Asks the password of one protected compressed mesh file.
class CDlgPasswordForFile : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 166, kPrompt = 6101, kPassword = 4960;
    static constexpr UINT kPromptText = 40017, kTitleText = 40018;

    // The file's name with its extension.
    explicit CDlgPasswordForFile(const std::wstring& fileName, CWnd* parent = nullptr);
    std::wstring GetPassword() const { return static_cast<LPCWSTR>(m_password); }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::wstring m_fileName;
    CString m_prompt;
    CString m_password;
};

class CDlgBatchImportReport : public CDialog {
public:
    static constexpr UINT kTemplate = 158;
    static constexpr UINT kIcon = 5915, kSummary = 1066, kDetails = 4828;

    CDlgBatchImportReport(bool allSucceeded, const std::wstring& summary, const std::wstring& details,
                          CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;

private:
    bool m_allSucceeded;
    const std::wstring& m_summary;
    const std::wstring& m_details;
};

namespace BatchImport {
// Fills the command's slot: the command opens the dialog, always available.
void RegisterBatchImportCommand();
} // namespace BatchImport
