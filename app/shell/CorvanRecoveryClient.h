#pragma once
// The application's answers to the recovery manager: the model written as a plain project
// file (no previews, no product section, no encryption, with the part history), the
// question whether to recover (dialog 874), and a recovery file read back into the model.
#include <string>

#include "model/operations/undo/Operation.h"

class CorvanRecoveryClient : public CorvanCore::IRecoveryClient {
public:
    // A written file marks the document modified: its work is not saved yet.
    bool SaveRecoveryFile(const std::wstring& path) override;
    // True only when the dialog ends with OK.
    bool AskToRecover() override;
    // An empty active data set is cleared first; otherwise the file's parts join it.
    bool RestoreRecoveryFile(const std::wstring& path) override;
};

// Makes the operation manager hand this client to its recovery manager.
void InstallRecoveryClient();
