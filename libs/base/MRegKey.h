#pragma once
// Registry key objects: a key remembers its root and path, opens lazily (readers never
// create, writers create the whole chain), reads and writes typed values and closes its
// handle when destroyed. Numbers other than DWORDs are stored as decimal text.
// Every operation reports through its result and GetLastError (0 on success, else the
// registry's error, E_HANDLE without a handle, E_FAIL for a wrong type or unparsable
// text, E_UNEXPECTED for a structure of the wrong size).
#include <string>
#include <vector>

#include "base/BaseExport.h"
#include "platform/win/files/Registry.h"

#ifndef E_HANDLE
#define E_HANDLE static_cast<LONG>(0x80070006u)
#endif
#ifndef E_FAIL
#define E_FAIL static_cast<LONG>(0x80004005u)
#endif
#ifndef E_UNEXPECTED
#define E_UNEXPECTED static_cast<LONG>(0x8000FFFFu)
#endif

class HVN_BASE_API MRegKey {
public:
    MRegKey();
    MRegKey(HKEY key, int own);
    // A child of parent; when the parent does not exist yet, the child's path runs from
    // the parent's root, so a write creates the whole chain.
    MRegKey(const wchar_t* path, MRegKey parent);
    // A copy shares the open handle and never closes it.
    MRegKey(const MRegKey& other);
    MRegKey& operator=(const MRegKey& other);
    virtual ~MRegKey();

    void Attach(HKEY key, int own);
    MRegKey& Create();
    operator HKEY();
    bool operator!();
    void GetParams(HKEY& root, std::wstring& path) const;
    LONG GetLastError() const { return m_status; }

    int GetRegStr(const wchar_t* name, std::wstring& value);
    std::wstring GetRegStrD(const wchar_t* name, const wchar_t* def);
    int SetRegStr(const wchar_t* name, const wchar_t* value, int del = 0);
    int SetRegStrE(const wchar_t* name, const wchar_t* value);
    int UpdRegStr(const wchar_t* name, const wchar_t* value, int del = 0);
    int UpdRegStrE(const wchar_t* name, const wchar_t* value);

    int GetRegDWORD(const wchar_t* name, DWORD& value);
    DWORD GetRegDWORDD(const wchar_t* name, DWORD def);
    int SetRegDWORD(const wchar_t* name, DWORD value, int del = 0);

    int GetRegLong(const wchar_t* name, LONG& value);
    LONG GetRegLongD(const wchar_t* name, LONG def);
    int SetRegLong(const wchar_t* name, LONG value, int del = 0);
    int GetRegInt(const wchar_t* name, int& value);
    int GetRegIntD(const wchar_t* name, int def);
    int SetRegInt(const wchar_t* name, int value, int del = 0);
    int GetRegULong(const wchar_t* name, ULONG& value);
    ULONG GetRegULongD(const wchar_t* name, ULONG def);
    int SetRegULong(const wchar_t* name, ULONG value, int del = 0);

    // The caller frees data with delete[]; null unless the read succeeded.
    int GetRegBinary(const wchar_t* name, BYTE*& data, DWORD& size);
    int GetRegBinary(const wchar_t* name, std::vector<BYTE>& data);
    int SetRegBinary(const wchar_t* name, const void* data, DWORD size, int del = 0);
    int SetRegBinary(const wchar_t* name, const std::vector<BYTE>& data, int del = 0);
    // Fails unless the stored binary value has exactly size bytes; a null buf only checks.
    int GetRegStruct(const wchar_t* name, void* buf, DWORD size);
    int SetRegStruct(const wchar_t* name, const void* buf, DWORD size, int del = 0);
    int DeleteValue(const wchar_t* name);

    int GetSubKeyName(DWORD index, std::wstring& name);
    void GetSubKeyNames(std::vector<std::wstring>& names);
    // Deletes the sub-key with everything below it; the class root's vital keys are refused.
    int DeleteSubKey(const wchar_t* name);

    // Joins two key paths, dropping the parts' leading and trailing backslashes.
    static std::wstring JoinPath(const std::wstring& first, const std::wstring& second);

protected:
    void CommonInit(const wchar_t* path, HKEY root);
    virtual std::wstring _GetSubKeyName() const;
    LONG Open(const std::wstring& path, HKEY root, int create);
    void Close();
    int ValidHandle(int create);
    int _DeleteSubKey(const wchar_t* name);
    bool IsVeryImportantSubKey(const wchar_t* name);

    int _SetRegStr(const wchar_t* name, const wchar_t* value);
    int _SetRegDWORD(const wchar_t* name, DWORD value);
    int _SetRegBinary(const wchar_t* name, const void* data, DWORD size);
    int _SetRegLong(const wchar_t* name, LONG value);
    int _SetRegULong(const wchar_t* name, ULONG value);

    // Type and byte size of a value without reading it.
    int _QueryValue(const wchar_t* name, DWORD& type, DWORD& size);
    int _ReadNumberText(const wchar_t* name, bool isSigned, int64_t& out);

    HKEY m_hKey;
    std::wstring m_path;
    HKEY m_root;
    LONG m_status;
    int m_own;
};

// A key under the application's branch: "software", company, product, version, path.
class HVN_BASE_API MSoftKey : public MRegKey {
public:
    MSoftKey(const wchar_t* path, HKEY root);
    MSoftKey(const MSoftKey& other);
    MSoftKey& operator=(const MSoftKey& other);

    // Company "!TestCompany" and the executable's name stand in for null texts.
    static void Init(const wchar_t* product, const wchar_t* version, const wchar_t* company);

    static std::wstring m_CompanyName;
    static std::wstring m_ProductName;
    static std::wstring m_ProductVersion;

protected:
    std::wstring _GetSubKeyName() const override;
    static std::wstring GetDefaultProductName();
    // The file name of a program path without folder and without the text from the last dot.
    static std::wstring _ProductNameFromPath(const std::wstring& path);
};

class HVN_BASE_API MSoftKeyCU : public MSoftKey {
public:
    explicit MSoftKeyCU(const wchar_t* path = nullptr) : MSoftKey(path, HKEY_CURRENT_USER) {}
};

class HVN_BASE_API MSoftKeyLM : public MSoftKey {
public:
    explicit MSoftKeyLM(const wchar_t* path = nullptr) : MSoftKey(path, HKEY_LOCAL_MACHINE) {}
};

// One-call saves and loads of single values under HKEY_CURRENT_USER.
namespace CRegUtils {
HVN_BASE_API bool SaveRegKey(const wchar_t* keyPath, const wchar_t* valueName, const void* data, DWORD size);
HVN_BASE_API bool SaveRegKey(const wchar_t* keyPath, const wchar_t* valueName, const std::wstring& text);
HVN_BASE_API bool LoadRegKey(const wchar_t* keyPath, const wchar_t* valueName, void* buf, DWORD size);
// At most 259 characters.
HVN_BASE_API bool LoadRegKey(const wchar_t* keyPath, const wchar_t* valueName, std::wstring& text);
// Bytes of the value, -1 when the key or value is missing.
HVN_BASE_API LONG GetRegKeySize(const wchar_t* keyPath, const wchar_t* valueName);
} // namespace CRegUtils
