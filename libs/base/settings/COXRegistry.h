#pragma once
// A registry access object: connected to one root key of this machine, it holds at most one
// open key below that root and reads and writes string values of it. Every call reports by
// its result; the registry's error of the last call stays readable.
#include "base/BaseExport.h"
#include "platform/mfc/CString.h"
#include "platform/win/files/Registry.h"

class HVN_BASE_API COXRegistry {
public:
    COXRegistry() = default;
    ~COXRegistry();
    COXRegistry(const COXRegistry&) = delete;
    COXRegistry& operator=(const COXRegistry&) = delete;

    // The root keys of this machine only: another machine's name is refused
    // (ERROR_BAD_NETPATH), as there is no remote registry.
    BOOL Connect(HKEY root, LPCWSTR machine = nullptr);
    // Opens the key with full access. A key that exists but opens only for reading gives
    // FALSE; a missing key is created with full access.
    BOOL CheckAndOpenKeyForWrite(LPCWSTR keyPath);
    BOOL CreateKey(LPCWSTR keyPath, LPWSTR keyClass = nullptr, DWORD options = REG_OPTION_NON_VOLATILE,
                   REGSAM access = KEY_ALL_ACCESS, void* security = nullptr, LPDWORD disposition = nullptr);
    // Closes the key held and opens the given one below the connected root.
    BOOL OpenKey(LPCWSTR keyPath, REGSAM access = KEY_ALL_ACCESS);
    void CloseKey();
    BOOL SetStringValue(LPCWSTR name, LPCWSTR text);
    // A REG_SZ value of at most 4096 bytes; otherwise the text is emptied and FALSE.
    BOOL GetStringValue(LPCWSTR name, CString& text);

    HKEY GetRoot() const { return m_root; }
    HKEY GetKey() const { return m_key; }
    LONG GetLastError() const { return m_error; }

private:
    BOOL Result(LONG error)
    {
        m_error = error;
        return error == ERROR_SUCCESS;
    }

    HKEY m_root = nullptr;
    HKEY m_key = nullptr;
    LONG m_error = ERROR_SUCCESS;
};
