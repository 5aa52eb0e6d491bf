/*
 * Starts a file dialog in a folder taken from the preferences and, once the user confirms, writes
 * the chosen folder back to them. The folder mode steers both ends: the constructor reads it to
 * pick the start folder, and DoModal reads it again to decide which preference receives the
 * result. The title and start folder are kept as members because the dialog structure holds bare
 * pointers to them.
 */
#include "document/dialogs/FileDialogCorvan.h"

#include <sys/stat.h>

#include "model/scene/core/IPreferences.h"
#include "platform/win/files/Paths.h"

namespace {

// False for a path that names a plain file as well as for one that cannot be queried.
bool FolderExists(const std::wstring& path)
{
    struct stat info{};
    return ::stat(hvn::win::ToFsPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

CFileDialogCorvan::CFileDialogCorvan(BOOL openDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags,
                                     LPCWSTR filter, CWnd* parent)
    : CFileDialogEx(openDialog, defaultExt, fileName, flags, filter, parent)
{
    using namespace filedialogprefs;
    const std::wstring last = CorvanCore::GetPreference<std::wstring>(CHAPTER, LAST_FOLDER, std::wstring());
    const int32_t mode = CorvanCore::GetPreference<int32_t>(CHAPTER, FOLDER_MODE, 1);
    // Mode 0 starts in the default folder; the other modes prefer the last folder and take the
    // default only while none is remembered.
    const std::wstring start =
        !last.empty() && mode != 0 ? last : CorvanCore::GetPreference<std::wstring>(CHAPTER, DEFAULT_FOLDER, std::wstring());
    if (!start.empty() && FolderExists(start)) {
        m_initialFolder = start;
        m_ofn.lpstrInitialDir = m_initialFolder.c_str();
    }
}

std::unique_ptr<CFileDialogCorvan> CFileDialogCorvan::CreateInstance(BOOL openDialog, const std::wstring& title,
                                                                     CWnd* parent, DWORD flags,
                                                                     const std::wstring& defaultExt,
                                                                     const std::wstring& filter,
                                                                     const std::wstring& fileName)
{
    auto dialog = std::make_unique<CFileDialogCorvan>(openDialog, defaultExt.empty() ? nullptr : defaultExt.c_str(),
                                                      fileName.empty() ? nullptr : fileName.c_str(), flags,
                                                      filter.empty() ? nullptr : filter.c_str(), parent);
    dialog->m_title = title;
    // The pointer must lead into the member, since the parameter may be gone by the time DoModal
    // runs. An empty title passes null, which gives the system's own caption.
    dialog->m_ofn.lpstrTitle = dialog->m_title.empty() ? nullptr : dialog->m_title.c_str();
    return dialog;
}

INT_PTR CFileDialogCorvan::DoModal()
{
    const INT_PTR result = CFileDialogEx::DoModal();
    // A selection too long for the name buffer ends without IDOK although the user did choose, so
    // it goes on as a confirmed one and IDOK is returned.
    if (result != IDOK && CommDlgExtendedError() != FNERR_BUFFERTOOSMALL)
        return result;
    using namespace filedialogprefs;
    const std::wstring folder = GetSelectedFolder();
    switch (CorvanCore::GetPreference<int32_t>(CHAPTER, FOLDER_MODE, 1)) {
    case 1:
        if (auto* preferences = CorvanCore::IPreferences::GetInstance())
            preferences->SetValue(CHAPTER, LAST_FOLDER, folder);
        break;
    case 2:
        if (auto* preferences = CorvanCore::IPreferences::GetInstance()) {
            preferences->SetValue(CHAPTER, WORKING_FOLDER, folder);
            // Emptied along with the folder change, so that an earlier file name is not paired
            // with the new folder.
            preferences->SetValue(CHAPTER, WORKING_FILE, std::wstring());
        }
        break;
    default:
        break;
    }
    return IDOK;
}

void CFileDialogCorvan::OnTypeChange()
{
    if (m_extensions.empty())
        return;
    // The filter index counts from 1; 0 is taken as the first entry.
    const size_t index = m_ofn.nFilterIndex == 0 ? 0 : size_t(m_ofn.nFilterIndex - 1);
    if (index >= m_extensions.size())
        return;
    const std::wstring& extension = m_extensions[index];
    // The default extension is set without its dot: filter index 3 with ".stl" as the third entry
    // gives "stl".
    SetDefaultExtension(extension.empty() || extension[0] != L'.' ? extension : extension.substr(1));
}
