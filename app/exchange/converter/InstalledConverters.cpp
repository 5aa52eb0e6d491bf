#include "exchange/converter/InstalledConverters.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "platform/win/files/Registry.h"

namespace {

constexpr wchar_t kConverterKey[] = L"Software\\Harrowgrove\\HvnConvert.32";
// The interface generation of the converter this client speaks to.
constexpr wchar_t kInterfaceKey[] = L"Interface.3";

// A REG_SZ value alone; other types and missing values read as empty. Sizes count two
// bytes a character, as the registry's callers expect.
std::wstring ReadPlainString(HKEY key, const wchar_t* name)
{
    wchar_t buffer[1024] = {};
    DWORD type = 0;
    DWORD bytes = 1024 * 2;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    size_t length = std::min<size_t>(bytes / 2, 1024);
    if (length > 0 && buffer[length - 1] == L'\0')
        --length;
    return std::wstring(buffer, length);
}

// One piece of a version name: digits after an optional plus sign.
bool ReadNumber(const std::wstring& piece, unsigned& value)
{
    size_t at = piece.size() > 0 && piece[0] == L'+' ? 1 : 0;
    if (at >= piece.size() || piece.size() - at > 9)
        return false;
    value = 0;
    for (; at < piece.size(); ++at) {
        if (piece[at] < L'0' || piece[at] > L'9')
            return false;
        value = value * 10 + static_cast<unsigned>(piece[at] - L'0');
    }
    return true;
}

// The leading runs of digits of a version text.
std::vector<unsigned> DigitRuns(const std::wstring& text)
{
    std::vector<unsigned> runs;
    for (size_t at = 0; at < text.size();) {
        if (text[at] < L'0' || text[at] > L'9') {
            ++at;
            continue;
        }
        unsigned long long value = 0;
        for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
            value = std::min<unsigned long long>(value * 10 + static_cast<unsigned>(text[at] - L'0'), 0xFFFFFFFFull);
        runs.push_back(static_cast<unsigned>(value));
    }
    return runs;
}

} // namespace

std::vector<MCADImportFunctions::MConverterInstallation> MCADImportFunctions::GetInstalledConverters()
{
    std::vector<MConverterInstallation> installations;
    std::set<std::wstring> seen;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        HKEY converters = nullptr;
        if (RegOpenKeyExW(root, kConverterKey, 0, KEY_READ, &converters) != ERROR_SUCCESS)
            continue;
        for (DWORD index = 0;; ++index) {
            wchar_t name[1024] = {};
            DWORD chars = 1024;
            const LONG status = RegEnumKeyExW(converters, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_MORE_DATA)
                continue;
            if (status != ERROR_SUCCESS)
                break;
            if (seen.count(name))
                continue;
            HKEY version = nullptr;
            if (RegOpenKeyExW(converters, name, 0, KEY_READ, &version) != ERROR_SUCCESS)
                continue;
            HKEY interfaceKey = nullptr;
            if (RegOpenKeyExW(version, kInterfaceKey, 0, KEY_READ, &interfaceKey) == ERROR_SUCCESS) {
                installations.push_back({name, ReadPlainString(interfaceKey, L"ExecutablePath")});
                seen.insert(name);
                RegCloseKey(interfaceKey);
            }
            RegCloseKey(version);
        }
        RegCloseKey(converters);
    }
    return installations;
}

std::wstring MInstalledConverter::VersionText() const
{
    return std::to_wstring(major) + L"." + std::to_wstring(minor) + L"." + std::to_wstring(build);
}

std::vector<MInstalledConverter>
ListInstalledVersions(const std::vector<MCADImportFunctions::MConverterInstallation>& installations)
{
    std::vector<MInstalledConverter> installed;
    for (const auto& installation : installations) {
        std::wstring name = installation.Name;
        if (!name.empty() && name.back() == L'.')
            name.pop_back();
        std::vector<unsigned> numbers;
        bool valid = true;
        for (size_t start = 0; valid && start <= name.size();) {
            const size_t dot = std::min(name.find(L'.', start), name.size());
            unsigned value = 0;
            valid = ReadNumber(name.substr(start, dot - start), value);
            numbers.push_back(value);
            start = dot + 1;
        }
        if (valid && numbers.size() == 3)
            installed.push_back({numbers[0], numbers[1], numbers[2], installation.ExecutablePath});
    }
    std::stable_sort(installed.begin(), installed.end(),
                     [](const MInstalledConverter& a, const MInstalledConverter& b) {
                         return std::tie(a.major, a.minor, a.build) < std::tie(b.major, b.minor, b.build);
                     });
    return installed;
}

const MInstalledConverter* ChooseInstalledConverter(const std::vector<MInstalledConverter>& installed,
                                                    const std::wstring& chosenVersion)
{
    if (installed.empty())
        return nullptr;
    // A version the user picked by its full name is the one used, even beside a newer build.
    for (const MInstalledConverter& entry : installed)
        if (entry.VersionText() == chosenVersion)
            return &entry;
    const std::vector<unsigned> runs = DigitRuns(chosenVersion);
    const unsigned major = runs.size() > 0 ? runs[0] : 0;
    const unsigned minor = runs.size() > 1 ? runs[1] : 0;
    for (auto it = installed.rbegin(); it != installed.rend(); ++it)
        if (it->major == major && it->minor == minor)
            return &*it;
    return &installed.back();
}
