/*
 * Finds a free numbered name for a finished report, saves the model's document under it and asks
 * the desktop to open the file. The open attempt comes before the message, because its outcome
 * picks both the text and the log level. An empty path or a failed save ends the chain before
 * anything is told or opened.
 */
#include "reports/office/ReportOutput.h"

#include <sys/stat.h>

#include "base/logging/MLogManager.h"
#include "document/StatusMessages.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/shell/ShellFolders.h"
#include "reports/engine/model/OfficeDocModel.h"

namespace reports {

namespace {

// Cuts the folder and the last extension: "/t/Offer.v2.dotx" gives "Offer.v2". A path that ends in
// a slash leaves nothing and falls back to "Report".
std::wstring OutTemplateStem(const std::wstring& templatePath)
{
    const size_t slash = templatePath.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? templatePath : templatePath.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    // A dot in first place stays, so ".dotx" is not cut down to an empty name.
    if (dot != std::wstring::npos && dot > 0)
        name.resize(dot);
    return name.empty() ? std::wstring(L"Report") : name;
}

bool OutExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

std::wstring ReportOutputPath(const std::wstring& templatePath, const wchar_t* extension)
{
    const std::string folder = hvn::win::SpecialFolderPath(CSIDL_PERSONAL);
    if (folder.empty())
        return {};
    std::string made;
    // Makes each missing level from the left, as mkdir makes one at a time: "/home", "/home/u",
    // "/home/u/Documents".
    for (size_t at = 1; at <= folder.size(); ++at)
        if (at == folder.size() || folder[at] == '/') {
            made = folder.substr(0, at);
            if (!OutExists(made))
                ::mkdir(made.c_str(), 0700);
        }
    const std::wstring base = hvn::win::Utf8ToWide(folder) + L"/" + OutTemplateStem(templatePath);
    // Gaps are reused: with "Offer 1" and "Offer 3" present the result is "Offer 2".
    for (int n = 1; n < 100000; ++n) {
        const std::wstring candidate = base + L" " + std::to_wstring(n) + extension;
        if (!OutExists(hvn::win::ToFsPath(candidate)))
            return candidate;
    }
    return {};
}

bool LeaveReportForUser(CMSOfficeDocModel& model, const std::wstring& templatePath, const wchar_t* extension,
                        int32_t fileFormat, std::wstring& path)
{
    path = ReportOutputPath(templatePath, extension);
    // After a failed save the path still holds the name that was tried, so callers must go by the
    // return value.
    if (path.empty() || !model.SaveAsFormat(path, fileFormat))
        return false;
    TellAndOpenReport(path);
    return true;
}

bool TellAndOpenReport(const std::wstring& path)
{
    // ShellExecuteW signals success with a value above 32; lower values are error codes.
    const bool opened =
        reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
    CString format, text;
    format.LoadString(opened ? kReportSavedText : kReportSavedNotOpenedText);
    text.Format(format.GetString(), path.c_str());
    PostStandingStatusNote(text.GetString());
    MLogPlugIn& logger = MLogManager::GetPlugIn();
    if (opened ? logger.CanInfo() : logger.CanWarning()) {
        if (opened)
            logger.Info(text.GetString());
        else
            logger.Warning(text.GetString());
    }
    return opened;
}

} // namespace reports
