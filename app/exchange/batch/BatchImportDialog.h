#pragma once
// File > Batch import: the list of files to bring in unattended, where the results go, and
// OK to run them; the report of the run follows.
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
                          kIntoFolder = 5875, kIntoSourceFolder = 5876, kFolder = 4848, kBrowse = 3426;
    static constexpr UINT kCommand = 38669;
    // The list's columns.
    enum Column { kTitle, kFix, kType, kPath, kSize };

    explicit CDlgBatchImport(CWnd* parent = nullptr);
    ~CDlgBatchImport() override;

    // Appends a row per readable file, in order; an STL file that cannot be read is refused
    // with a message. The add button calls it with the chosen files.
    void AddFiles(const std::vector<std::wstring>& paths);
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
    DECLARE_MESSAGE_MAP()

private:
    void UpdateRemove();

    MCtrlReport m_list;
    std::wstring m_outputFolder;
    std::optional<BatchImport::RunOutcome> m_outcome;
    std::unique_ptr<CDlgBatchImportParameters> m_parameters;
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
