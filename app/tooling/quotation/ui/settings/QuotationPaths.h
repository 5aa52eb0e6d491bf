#pragma once
// Where the quotation's technology file lives, and whether this user may change it. The
// folders lie in the user's own configuration folder: a file in a folder shared by every user
// would be guarded only by a setting, not by the system.
#include <string>

class CPreferencesRPPricoraTuningParameters;

namespace quotation::settings {

// The longest user name the private file name takes; a longer one is cut there.
constexpr size_t kMaxUserName = 256;

// "<configuration folder>/Pricora/", with its trailing separator.
std::wstring GetPricoraSettingsFolder();
// The settings folder followed by "Shared/".
std::wstring GetPricoraSharedFolder();
// The settings folder followed by the user name (at most kMaxUserName characters, any
// separator in it replaced by '_'); "user" when the system names none.
std::wstring GetPricoraPrivateTechnologyFile();
// The same for a given user name.
std::wstring PrivateTechnologyFileFor(const std::wstring& userName);
// The "Filename" that names no shared file (the chapter's default).
inline constexpr const wchar_t* kNoSharedFile = L"<none>";
// The shared folder followed by the chapter's "Filename"; empty when it names no file (empty
// or kNoSharedFile).
std::wstring GetPricoraSharedTechnologyFile(const CPreferencesRPPricoraTuningParameters& chapter);
// The private file while "UsePrivate" holds, else the shared one (empty without one).
std::wstring GetTechnologyFilePath(const CPreferencesRPPricoraTuningParameters& chapter);
// Technologies, their materials and tuning values may be changed.
bool TechnologiesEditable(const CPreferencesRPPricoraTuningParameters& chapter);

} // namespace quotation::settings
