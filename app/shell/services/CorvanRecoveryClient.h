#pragma once
// The application's answers to the recovery manager: the model written as a plain project
// file (no previews, no product section, no encryption, with the part history), the
// question whether to recover (dialog 874), and a recovery file read back into the model.
#include <string>

#include "model/operations/undo/Operation.h"
#include "platform/mfc/CDialog.h"

// The question whether to recover the work of a session that did not end (template 874),
// with two services for that session's log: mailing the log file and saving a copy.
class CDlgAutorecovery : public CDialog {
public:
    enum : int { IDD = 874, IDC_MAIL_LOG = 3, IDC_SAVE_LOG = 4, IDC_NO_MAIL = 1001 };
    explicit CDlgAutorecovery(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

protected:
    BOOL OnInitDialog() override;
    // Both do nothing when the log manager has no file.
    void OnMailLog();
    void OnSaveLog();

    DECLARE_MESSAGE_MAP()
};

class CorvanRecoveryClient : public CorvanCore::IRecoveryClient {
public:
    // A written file marks the document modified: its work is not saved yet. The path of
    // the document's project, when it has one, is noted beside the file.
    bool SaveRecoveryFile(const std::wstring& path) override;
    // Recover only when the dialog ends with OK, else Discard. Where nobody can answer (no
    // person before the screen, and the script holds no answer for it) the question is not
    // shown: Later, and the session log says that the files stay.
    CorvanCore::RecoveryAnswer AskToRecover() override;
    // An empty active data set is cleared first; otherwise the file's parts join it. Work
    // that had been saved as a project comes back under that project's name and path.
    bool RestoreRecoveryFile(const std::wstring& path) override;
    // Tells the user (message 36296) and the log.
    void ReportUnreadableRecoveryFile(const std::wstring& keptAs) override;
};

// Makes the operation manager hand this client to its recovery manager.
void InstallRecoveryClient();
