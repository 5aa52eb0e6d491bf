#pragma once
// The base of the application's own dialogs: the kit's dialog base with the hooks where a
// tool's dialog meets its chapter under "Dialog_Settings", and whether the dialog runs
// modally, so that shared code it calls can tell a modal run from a modeless window.
#include "ui/controlkit/dialogs/CDialogXPStyle.h"

class CDialogCorvan : public CDialogXPStyle {
public:
    using CDialogXPStyle::CDialogXPStyle;

    INT_PTR DoModal() override;
    bool IsRunningModal() const { return m_runningModal; }

protected:
    // Copies the chapter's current values into the dialog's fields; a tool calls it at the
    // start of OnInitDialog. A length shown in the user's unit is divided by its factor here.
    virtual void LoadSettings() {}
    // Copies the fields back into the chapter; a tool calls it in OnOK after a successful
    // UpdateData, before EndDialog (modeless tools on close or apply). Nothing is written to
    // the preference file until the set is next saved.
    virtual void SaveSettings() {}

private:
    bool m_runningModal = false;
};
