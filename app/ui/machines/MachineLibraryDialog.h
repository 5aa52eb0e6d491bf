#pragma once
// The machine library dialog: the library's machines in a tree, the user's machines in a
// list, copy from one to the other, import of configuration files, the user folder chosen.
#include <string>
#include <vector>

#include "ui/machines/MachineFiles.h"
#include "ui/machines/MachineLibraryTree.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogXPStyle.h"

namespace CorvanCore {
class IPreferences;
}

namespace machines_ui {

class CDlgMachineLibrary : public CDialogXPStyle {
public:
    enum {
        IDD = 1133,
        IDC_DESTINATION = 4848,
        IDC_BROWSE = 4849,
        IDC_LIBRARY = 5309,
        IDC_MACHINES = 5310,
        IDC_COPY = 5311,
        IDC_IMPORT = 5312,
    };
    // `names` are the caller's machine names, shown in the dialog's own list.
    CDlgMachineLibrary(CorvanCore::IPreferences& preferences, const std::vector<std::wstring>& names,
                       CWnd* parent = nullptr);

    // The list's names as the dialog left them.
    const std::vector<std::wstring>& Names() const { return m_names; }

protected:
    BOOL OnInitDialog() override;
    void OnBrowse();
    void OnCopy();
    void OnImport();
    DECLARE_MESSAGE_MAP()

private:
    void ShowNames();

    CorvanCore::IPreferences& m_preferences;
    MachineFolders m_folders;
    std::vector<std::wstring> m_names;
    CMachineLibraryCtrlDirectory m_library;
    CListBox m_list;
};

} // namespace machines_ui
