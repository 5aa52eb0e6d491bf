/*
 * Shows the library's machines beside the user's and passes copying and importing on to
 * CopyLibraryMachine and ImportConfigurationFiles. The dialog works on its own copy of the names,
 * which those functions extend; the caller collects the result through Names. After each such
 * operation ShowNames refills the list box from that copy. The folders are read in OnInitDialog,
 * so the handlers depend on it having run.
 */
#include "ui/machines/MachineLibraryDialog.h"

#include <filesystem>
#include <system_error>

#include "document/dialogs/FileDialogCorvan.h"
#include "document/dialogs/SmallDialogs.h"
#include "ui/machines/MachineLibrary.h"
#include "ui/machines/MachineTexts.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Window.h"

namespace machines_ui {

BEGIN_MESSAGE_MAP(CDlgMachineLibrary, CDialogXPStyle)
ON_BN_CLICKED(CDlgMachineLibrary::IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(CDlgMachineLibrary::IDC_COPY, OnCopy)
ON_BN_CLICKED(CDlgMachineLibrary::IDC_IMPORT, OnImport)
END_MESSAGE_MAP()

CDlgMachineLibrary::CDlgMachineLibrary(CorvanCore::IPreferences& preferences, const std::vector<std::wstring>& names,
                                       CWnd* parent)
    : CDialogXPStyle(IDD, parent), m_preferences(preferences), m_names(names)
{
}

BOOL CDlgMachineLibrary::OnInitDialog()
{
    CDialogXPStyle::OnInitDialog();
    // The folders come first because both the tree and the destination field are filled from them.
    m_folders = FoldersFromPreferences(m_preferences);
    m_library.SetLibraryFolder(m_folders.libraryFolder);
    m_library.SubclassDlgItem(IDC_LIBRARY, this);
    m_list.SubclassDlgItem(IDC_MACHINES, this);
    ::SetDlgItemTextW(GetSafeHwnd(), IDC_DESTINATION, m_folders.userFolder.c_str());
    ShowNames();
    return TRUE;
}

void CDlgMachineLibrary::ShowNames()
{
    // The list box is emptied and rebuilt, so it needs no knowledge of which names an operation
    // added.
    m_list.ResetContent();
    for (const std::wstring& name : m_names)
        m_list.AddString(name.c_str());
}

void CDlgMachineLibrary::OnBrowse()
{
    CDlgDirectory picker(CString(m_folders.userFolder.c_str()), true, CString(), nullptr, this);
    if (picker.DoModal() != IDOK)
        return;
    m_folders.userFolder = picker.m_selected.GetString();
    ::SetDlgItemTextW(GetSafeHwnd(), IDC_DESTINATION, m_folders.userFolder.c_str());
    // Stored at once rather than when the dialog closes, so leaving it by Cancel does not bring
    // the old folder back. Later copies and imports use the new folder through m_folders, while
    // m_names stays as it is.
    StoreUserFolder(m_preferences, m_folders.userFolder);
}

void CDlgMachineLibrary::OnCopy()
{
    // The placeholder of an unreadable library folder names no file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(hvn::win::ToFsPath(m_library.GetSelectedPath().GetString()), error))
        return;
    // The result is not needed: messages are shown by the function itself, and a refused or failed
    // copy leaves m_names as it was.
    CopyLibraryMachine(m_folders, std::wstring(m_library.GetSelectedText().GetString()), m_names);
    ShowNames();
}

void CDlgMachineLibrary::OnImport()
{
    std::wstring filter = LoadText(kTextImportFilter);
    CFileDialogCorvan dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
                             filter.c_str(), this);
    if (dialog.DoModal() != IDOK)
        return;
    std::vector<std::wstring> paths;
    // The position turns null after the last chosen file, which ends the loop.
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        paths.emplace_back(dialog.GetNextPathName(pos).GetString());
    ImportConfigurationFiles(m_folders, paths, m_names);
    ShowNames();
}

} // namespace machines_ui
