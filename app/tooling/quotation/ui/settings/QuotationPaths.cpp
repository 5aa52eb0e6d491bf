/*
 * Builds the technology file's path as text under one per-user configuration folder: a private
 * file named after the Windows user, or a shared one named in the preferences chapter. Nothing
 * here creates a folder or checks that a file exists.
 */
#include "tooling/quotation/ui/settings/QuotationPaths.h"

#include "platform/win/files/Paths.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/SystemNames.h"
#include "ui/preferences/chapters/PricoraChapters.h"

namespace quotation::settings {

std::wstring GetPricoraSettingsFolder()
{
    return hvn::win::Utf8ToWide(hvn::win::UserConfigFolder()) + L"/Pricora/";
}

std::wstring GetPricoraSharedFolder()
{
    return GetPricoraSettingsFolder() + L"Shared/";
}

std::wstring PrivateTechnologyFileFor(const std::wstring& userName)
{
    // The cut comes first, so the checks below see the final name; "a/b" becomes "a_b".
    std::wstring name = userName.substr(0, kMaxUserName);
    for (wchar_t& c : name)
        if (c == L'/' || c == L'\\')
            c = L'_';
    // "." and ".." would lead to the folder itself or its parent, not to a file in it.
    if (name.empty() || name == L"." || name == L"..")
        name = L"user";
    return GetPricoraSettingsFolder() + name;
}

std::wstring GetPricoraPrivateTechnologyFile()
{
    wchar_t user[kMaxUserName + 1] = {};
    // The size counts the terminating null. A failed call empties the name, which then becomes
    // "user".
    DWORD size = DWORD(kMaxUserName + 1);
    if (!GetUserNameW(user, &size))
        user[0] = 0;
    return PrivateTechnologyFileFor(user);
}

std::wstring GetPricoraSharedTechnologyFile(const CPreferencesRPPricoraTuningParameters& chapter)
{
    const std::wstring name = chapter.fileName->GetValue();
    if (name.empty() || name == kNoSharedFile)
        return {};
    return GetPricoraSharedFolder() + name;
}

std::wstring GetTechnologyFilePath(const CPreferencesRPPricoraTuningParameters& chapter)
{
    return chapter.usePrivate->GetValue() ? GetPricoraPrivateTechnologyFile() : GetPricoraSharedTechnologyFile(chapter);
}

bool TechnologiesEditable(const CPreferencesRPPricoraTuningParameters& chapter)
{
    return chapter.EditingAllowed();
}

} // namespace quotation::settings
