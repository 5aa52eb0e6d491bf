#include "machines/editions/fluxmere/DesignLink.h"

#include <cwchar>
#include <filesystem>
#include <memory>

#include "document/CorvanDoc.h"
#include "document/parts/OperationImport.h"
#include "kernel/mesh/storage/MProcessSlots.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Registry.h"

namespace Fluxmere {

namespace {

// Whether the key has sub-keys; the name of the largest positive version among them.
bool SearchVersions(const std::wstring& keyText, std::wstring& best)
{
    std::wstring path = keyText;
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    bool any = false;
    double bestValue = 0.0;
    best.clear();
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        DWORD chars = DWORD(std::size(name));
        const LONG result = ::RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA) {
            any = true; // a name too long for a version is no version, but the key has one
            continue;
        }
        if (result != ERROR_SUCCESS)
            break;
        any = true;
        wchar_t* end = nullptr;
        const double value = std::wcstod(name, &end);
        if (end != name && value > bestValue) {
            bestValue = value;
            best = name;
        }
    }
    ::RegCloseKey(key);
    return any;
}

} // namespace

DesignLinkRecord LocateDesignLink()
{
    DesignLinkRecord record;
    record.found = true;
    std::wstring version;
    if (SearchVersions(kDesignLinkKey, version)) {
        record.version = version;
        record.key = kDesignLinkKey + version;
    } else if (SearchVersions(kDesignLinkKeyNative, version)) {
        record.version = version;
        record.key = kDesignLinkKeyNative + version;
    } else {
        record.found = false;
    }
    // The user's own folder, not the shared temporary one: nobody else can put a file in its
    // place for this program to read.
    const std::string folder = StlProcessSlots::PrivateTempFolder("corvan-designlink");
    if (!folder.empty())
        record.exchangeFile = (std::filesystem::path(folder) / kExchangeFileName).wstring();
    return record;
}

void RunDesignLinkImport()
{
    const DesignLinkRecord link = LocateDesignLink();
    if (!link.found) {
        AfxMessageBox(kDesignLinkMissingText, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!document)
        return;
    auto operation = std::make_unique<OperationImport>(*document, OperationImport::kKind);
    ParametersImport& p = operation->GetParameters();
    p.designLink = true;
    p.files = {link.exchangeFile};
    p.filesGiven = true;
    RunImport(std::move(operation));
}

} // namespace Fluxmere
