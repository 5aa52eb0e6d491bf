#include "base/settings/COXRegistry.h"

#include <algorithm>
#include <vector>

#ifndef ERROR_BAD_NETPATH
#define ERROR_BAD_NETPATH 53L
#endif

namespace {

constexpr DWORD kMaxStringBytes = 4096;

} // namespace

COXRegistry::~COXRegistry()
{
    CloseKey();
}

BOOL COXRegistry::Connect(HKEY root, LPCWSTR machine)
{
    CloseKey();
    m_root = nullptr;
    if (machine && machine[0])
        return Result(ERROR_BAD_NETPATH);
    if (root != HKEY_CLASSES_ROOT && root != HKEY_CURRENT_USER && root != HKEY_LOCAL_MACHINE && root != HKEY_USERS)
        return Result(ERROR_INVALID_HANDLE);
    m_root = root;
    return Result(ERROR_SUCCESS);
}

void COXRegistry::CloseKey()
{
    if (m_key)
        RegCloseKey(m_key);
    m_key = nullptr;
}

BOOL COXRegistry::OpenKey(LPCWSTR keyPath, REGSAM access)
{
    CloseKey();
    if (!m_root)
        return Result(ERROR_INVALID_HANDLE);
    return Result(RegOpenKeyExW(m_root, keyPath, 0, access, &m_key));
}

BOOL COXRegistry::CreateKey(LPCWSTR keyPath, LPWSTR keyClass, DWORD options, REGSAM access, void* security,
                            LPDWORD disposition)
{
    CloseKey();
    if (!m_root)
        return Result(ERROR_INVALID_HANDLE);
    return Result(RegCreateKeyExW(m_root, keyPath, 0, keyClass, options, access, security, &m_key, disposition));
}

BOOL COXRegistry::CheckAndOpenKeyForWrite(LPCWSTR keyPath)
{
    if (OpenKey(keyPath, KEY_ALL_ACCESS))
        return TRUE;
    const LONG full = m_error;
    HKEY probe = nullptr;
    if (m_root && RegOpenKeyExW(m_root, keyPath, 0, KEY_READ, &probe) == ERROR_SUCCESS) {
        // It exists, but not for writing.
        RegCloseKey(probe);
        m_error = full;
        return FALSE;
    }
    return CreateKey(keyPath, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, nullptr);
}

BOOL COXRegistry::SetStringValue(LPCWSTR name, LPCWSTR text)
{
    if (!m_key)
        return Result(ERROR_INVALID_HANDLE);
    const std::wstring value = text ? text : L"";
    return Result(RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 DWORD((value.size() + 1) * 2)));
}

BOOL COXRegistry::GetStringValue(LPCWSTR name, CString& text)
{
    text.Empty();
    if (!m_key)
        return Result(ERROR_INVALID_HANDLE);
    DWORD type = 0, bytes = 0;
    LONG error = RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &bytes);
    if (error != ERROR_SUCCESS)
        return Result(error);
    if (type != REG_SZ)
        return Result(ERROR_INVALID_DATA);
    if (bytes > kMaxStringBytes)
        return Result(ERROR_MORE_DATA);
    // Two bytes a character, as the registry calls count string values.
    std::vector<wchar_t> buffer(bytes / 2 + 1, 0);
    error = RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    if (error != ERROR_SUCCESS)
        return Result(error);
    buffer[std::min<size_t>(bytes / 2, buffer.size() - 1)] = 0;
    text = buffer.data();
    return Result(ERROR_SUCCESS);
}
