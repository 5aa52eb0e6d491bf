#pragma once
// What the export shows when no connector machine has the platform machine's build envelope:
// the user can add the machine in the preferences or correct the machine's envelope, and the
// connector looks for matching machines again after either.
#include "platform/mfc/CDialog.h"

class MSAXMachine;

namespace Talbrook {

class TalbrookParameters;

class DlgTalbrookConnectionError : public CDialog {
public:
    static constexpr UINT IDD = 1477;
    enum : UINT { kIcon = 1001, kMessage = 1002, kPreferences = 1003, kMachineProperties = 1004 };

    // `machine` is the export's machine definition: an edit confirmed in the machine
    // properties replaces it.
    DlgTalbrookConnectionError(MSAXMachine& machine, TalbrookParameters& set, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

protected:
    void OnPreferences();
    void OnMachineProperties();
    DECLARE_MESSAGE_MAP()

private:
    MSAXMachine& m_machine;
    TalbrookParameters& m_set;
};

} // namespace Talbrook
