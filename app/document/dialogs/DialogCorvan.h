#pragma once
// The base of the application's own modal dialogs: a dialog knows whether it is running
// modally, so that shared code it calls can tell a modal run from a modeless window.
#include "platform/mfc/CDialog.h"

class CDialogCorvan : public CDialog {
public:
    explicit CDialogCorvan(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

    INT_PTR DoModal() override;
    bool IsRunningModal() const { return m_runningModal; }

private:
    bool m_runningModal = false;
};
