/*
 * Saves the active data set's parts as a jewellery job file, from the question whether to save
 * down to the written project. SaveJewelleryJobAs drives the sequence: it asks, offers a file
 * dialog, remembers the chosen folder in the preferences and hands the path to SaveJewelleryJob,
 * which makes the folders, writes the project and then records its name. That recorded name is the
 * state kept between calls, and it seeds the next dialog. FolderOfPath leaves the trailing
 * separator on a folder, while the preference holds the folder without it.
 */
#include "machines/editions/pages/jewellery/JewelleryJobs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <vector>

#include <sys/stat.h>

#include "common/strings/LoadResourceText.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "document/project/ProjectFile.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/GeneralChapters.h"

namespace Corvan::Editions {

namespace {

// The dot has to stay the first character: code that needs the bare extension uses kJobExtension +
// 1.
constexpr const wchar_t* kJobExtension = L".cjp";

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, PagesActiveDataSet());
    return parts;
}

// Null when a link of the preference chain is missing, so the caller tests the result before
// reading or writing it.
PreferenceText* JewelleryProjectFolder()
{
    CPreferencesRP* preferences = CPreferencesRP::GetInstance();
    CPreferencesRPGeneral* general = preferences ? preferences->GetGeneral() : nullptr;
    return general && general->workingFolders ? general->workingFolders->jewelryProjectFolder : nullptr;
}

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return text;
}

} // namespace

const std::wstring& DefaultSliceFileName()
{
    static const std::wstring name = L"Untitled";
    return name;
}

const std::wstring& DefaultJobFileName()
{
    static const std::wstring name = DefaultSliceFileName() + kJobExtension;
    return name;
}

std::wstring& CurrentJobFileName()
{
    static std::wstring name;
    return name;
}

int AskSaveJewelleryChanges()
{
    const std::vector<CorvanCore::Part*> parts = ActiveParts();
    // A part without a file record counts as unchanged, so a data set made up of such parts asks
    // nothing.
    const bool changed = std::any_of(parts.begin(), parts.end(), [](CorvanCore::Part* part) {
        CorvanCore::OriginalFileInfo* record = part->GetOriginalFileInfo();
        return record && record->DiffersFromFile();
    });
    if (!changed)
        return IDNO;
    return AfxMessageBox(LoadResourceText(kSaveJewelleryChangesText).c_str(), MB_YESNOCANCEL | MB_ICONINFORMATION);
}

std::wstring WithJobExtension(const std::wstring& path)
{
    if (!path.empty() && path.back() == L'.')
        return path + (kJobExtension + 1);
    std::size_t nameStart = path.size();
    while (nameStart > 0 && !IsSeparator(path[nameStart - 1]))
        --nameStart;
    // Only a dot inside the name counts, hence the search for where the name starts. "ring.CJP" is
    // kept, and "ring.v2" becomes "ring.v2.cjp".
    const std::size_t dot = path.rfind(L'.');
    if (dot != std::wstring::npos && dot >= nameStart && Lower(path.substr(dot)) == kJobExtension)
        return path;
    return path + kJobExtension;
}

std::wstring FolderOfPath(const std::wstring& path)
{
    std::size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1]))
        --end;
    return path.substr(0, end);
}

bool ChooseJewelleryJobFile(std::wstring& folder, CWnd* parent, std::wstring& path)
{
    const std::wstring initialName = path.empty() ? DefaultJobFileName() : path.substr(FolderOfPath(path).size());
    const std::wstring initialFolder = path.empty() ? folder : FolderOfPath(path);
    CFileDialogCorvan dialog(FALSE, kJobExtension + 1, initialName.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
        LoadResourceText(kJewelleryJobFilterText).c_str(), parent);
    // The dialog structure holds just this pointer, so initialFolder has to live until DoModal
    // returns.
    if (!initialFolder.empty())
        dialog.m_ofn.lpstrInitialDir = initialFolder.c_str();
    if (dialog.DoModal() != IDOK)
        return false;
    path = WithJobExtension(dialog.GetPathName().GetString());
    folder = FolderOfPath(path);
    return true;
}

bool CreateFoldersOfPath(const std::wstring& path)
{
    // Each folder from the first below the root on; the last part is the file.
    for (std::size_t at = 1; at < path.size(); ++at) {
        // Starting at 1 passes over a leading separator, and the second test passes over doubled
        // ones. For C:\Jobs\New\ring.cjp the loop looks at C:, C:\Jobs and C:\Jobs\New.
        if (!IsSeparator(path[at]) || IsSeparator(path[at - 1]))
            continue;
        const std::wstring folder = path.substr(0, at);
        if (folder.size() == 2 && folder[1] == L':')
            continue; // a drive
        if (hvn::win::IsFolder(folder))
            continue;
        // EEXIST is no failure: the folder may have appeared between the check above and this
        // call.
        if (::mkdir(hvn::win::ToFsPath(folder).c_str(), 0777) != 0 && errno != EEXIST) {
            const std::wstring why = hvn::win::Utf8ToWide(std::strerror(errno));
            AfxMessageBox((LoadResourceText(kFolderNotMadeText) + L"\n" + folder + L"\n" + why).c_str(),
                MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

bool SaveJewelleryJob(std::wstring path, const std::wstring& folder)
{
    if (std::none_of(path.begin(), path.end(), IsSeparator)) {
        path = folder + path;
        // The separator goes in where the folder ended: C:\Jobs and ring.cjp are first joined as
        // C:\Jobsring.cjp, and the insert at 7 gives C:\Jobs\ring.cjp.
        if (!folder.empty() && !IsSeparator(folder.back()))
            path.insert(folder.size(), 1, L'\\');
    }
    if (!CreateFoldersOfPath(path))
        return false;
    if (!WritePartListProjectFile(ActiveParts(), path)) {
        AfxMessageBox((LoadResourceText(kJobNotWrittenText) + L"\n" + path).c_str(), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Set only after a successful write, so a failed save leaves the earlier name to be offered
    // next time.
    CurrentJobFileName() = path.substr(FolderOfPath(path).size());
    return true;
}

bool SaveJewelleryJobAs(bool noAsk)
{
    if (!noAsk) {
        const int answer = AskSaveJewelleryChanges();
        if (answer == IDNO)
            return true;
        if (answer != IDYES)
            return false;
    }
    PreferenceText* remembered = JewelleryProjectFolder();
    std::wstring folder = remembered ? remembered->GetValue() : std::wstring();
    if (!folder.empty())
        folder += L'\\';
    std::wstring path = folder + (CurrentJobFileName().empty() ? DefaultJobFileName() : CurrentJobFileName());
    if (!ChooseJewelleryJobFile(folder, AfxGetMainWnd(), path))
        return false;
    if (remembered) {
        std::wstring chosen = FolderOfPath(path);
        // Drops the trailing separator that the next call adds back. A lone separator stays, since
        // stripping it would leave an empty folder. The folder is remembered even when the write
        // below fails.
        if (chosen.size() > 1)
            chosen.pop_back();
        remembered->SetValue(chosen);
    }
    return SaveJewelleryJob(path, folder);
}

} // namespace Corvan::Editions
