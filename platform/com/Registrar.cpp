/*
 * Writes and removes registration entries under either the machine's classes root or the user's
 * own, chosen by one flag. Both operations turn the flag into a root key and a path prefix, work
 * through their list in order, and convert the registry error into an HRESULT at the end.
 */
#include "platform/com/Registrar.h"

#include "platform/win/Errors.h"

namespace hvn::com {

namespace {

struct RegistrarClassesRoot {
    HKEY root;
    std::wstring prefix;
};

// The prefix goes in front of each key: per user, CLSID\X becomes Software\Classes\CLSID\X under
// HKEY_CURRENT_USER.
RegistrarClassesRoot RegistrarClassesRootOf(bool perUser)
{
    return perUser ? RegistrarClassesRoot{HKEY_CURRENT_USER, L"Software\\Classes\\"}
                   : RegistrarClassesRoot{HKEY_CLASSES_ROOT, L""};
}

} // namespace

// Other errors go into the low 16 bits of a Win32 HRESULT: ERROR_FILE_NOT_FOUND (2) gives
// 0x80070002.
HRESULT RegistrarResult(LONG error)
{
    return error == ERROR_SUCCESS         ? S_OK
           : error == ERROR_ACCESS_DENIED ? E_ACCESSDENIED
                                          : static_cast<HRESULT>(0x80070000u | (uint32_t(error) & 0xFFFFu));
}

LONG RegistrarSetString(HKEY key, const std::wstring& name, const std::wstring& value)
{
    return RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()), DWORD((value.size() + 1) * 2));
}

HRESULT RegistrarWriteClasses(const std::vector<RegistrarValue>& entries, bool perUser)
{
    const RegistrarClassesRoot classes = RegistrarClassesRootOf(perUser);
    LONG error = ERROR_SUCCESS;
    // Nothing is rolled back on failure: entries written before it stay. An empty list gives S_OK.
    for (const RegistrarValue& entry : entries) {
        HKEY key = nullptr;
        error = RegCreateKeyExW(classes.root, (classes.prefix + entry.key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr);
        if (error == ERROR_SUCCESS && !(entry.name.empty() && entry.value.empty()))
            error = RegistrarSetString(key, entry.name, entry.value);
        if (key)
            RegCloseKey(key);
        if (error != ERROR_SUCCESS)
            break;
    }
    return RegistrarResult(error);
}

HRESULT RegistrarRemoveClasses(const std::vector<std::wstring>& keys, bool perUser)
{
    const RegistrarClassesRoot classes = RegistrarClassesRootOf(perUser);
    LONG error = ERROR_SUCCESS;
    for (const std::wstring& key : keys) {
        const LONG removed = RegDeleteTreeW(classes.root, (classes.prefix + key).c_str());
        // The first real error is kept for the result, while the remaining keys are still deleted.
        if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND && error == ERROR_SUCCESS)
            error = removed;
    }
    return RegistrarResult(error);
}

} // namespace hvn::com
