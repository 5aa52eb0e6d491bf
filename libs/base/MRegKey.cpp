#include "base/settings/MRegKey.h"
#include "base/text/StringMaps.h"

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <memory>

#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/modules/Module.h"

namespace {

std::wstring Trimmed(const std::wstring& part)
{
    size_t b = part.find_first_not_of(L'\\');
    if (b == std::wstring::npos)
        return std::wstring();
    size_t e = part.find_last_not_of(L'\\');
    return part.substr(b, e - b + 1);
}

bool IsStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

} // namespace

MRegKey::MRegKey() : m_hKey(nullptr), m_root(nullptr), m_status(E_HANDLE), m_own(1) {}

MRegKey::MRegKey(HKEY key, int own) : m_hKey(key), m_root(nullptr), m_status(E_HANDLE), m_own(own) {}

MRegKey::MRegKey(const wchar_t* path, MRegKey parent) : m_hKey(nullptr), m_root(nullptr), m_status(E_HANDLE), m_own(1)
{
    std::wstring own = path ? path : L"";
    if (parent.m_hKey != nullptr) {
        // The parent's handle is owned by the object it was copied from.
        m_root = parent.m_hKey;
        m_path = own;
    } else {
        // Whether or not the parent exists, the same key lies under its root; opening the
        // chain from there keeps this object from depending on a handle nobody owns.
        m_root = parent.m_root;
        m_path = JoinPath(parent._GetSubKeyName(), own);
    }
    if (m_path.empty())
        m_own = 0;
}

MRegKey::MRegKey(const MRegKey& other)
    : m_hKey(other.m_hKey), m_path(other._GetSubKeyName()), m_root(other.m_root), m_status(other.m_status), m_own(0)
{
}

MRegKey& MRegKey::operator=(const MRegKey& other)
{
    if (this == &other)
        return *this;
    Close();
    m_hKey = other.m_hKey;
    m_path = other._GetSubKeyName();
    m_root = other.m_root;
    m_status = other.m_status;
    m_own = 0;
    return *this;
}

MRegKey::~MRegKey()
{
    Close();
}

void MRegKey::CommonInit(const wchar_t* path, HKEY root)
{
    m_status = E_HANDLE;
    m_hKey = nullptr;
    m_path = path ? path : L"";
    m_root = root;
    m_own = 1;
}

void MRegKey::Attach(HKEY key, int own)
{
    if (m_hKey && m_own)
        RegCloseKey(m_hKey);
    m_hKey = key;
    m_own = own;
    m_status = E_HANDLE;
}

std::wstring MRegKey::_GetSubKeyName() const
{
    return m_path;
}

std::wstring MRegKey::JoinPath(const std::wstring& first, const std::wstring& second)
{
    std::wstring a = Trimmed(first);
    std::wstring b = Trimmed(second);
    if (b.empty())
        return a;
    if (a.empty())
        return b;
    return a + L'\\' + b;
}

LONG MRegKey::Open(const std::wstring& path, HKEY root, int create)
{
    Close();
    if (root == nullptr)
        return m_status;
    HKEY key = nullptr;
    m_status = create ? RegCreateKeyW(root, path.c_str(), &key) : RegOpenKeyW(root, path.c_str(), &key);
    if (m_status != ERROR_SUCCESS)
        return m_status;
    m_hKey = key;
    // A handle opened here is this object's to close; an empty path gives back the root.
    if (key != root)
        m_own = 1;
    return m_status;
}

void MRegKey::Close()
{
    if (m_hKey && m_own)
        RegCloseKey(m_hKey);
    m_hKey = nullptr;
    m_status = E_HANDLE;
}

int MRegKey::ValidHandle(int create)
{
    if (m_hKey)
        return 1;
    if (m_root == nullptr)
        return 0;
    return Open(_GetSubKeyName(), m_root, create) == ERROR_SUCCESS;
}

MRegKey& MRegKey::Create()
{
    ValidHandle(1);
    return *this;
}

MRegKey::operator HKEY()
{
    ValidHandle(0);
    return m_hKey;
}

bool MRegKey::operator!()
{
    return !ValidHandle(0);
}

void MRegKey::GetParams(HKEY& root, std::wstring& path) const
{
    root = m_root;
    path = _GetSubKeyName();
}

int MRegKey::_QueryValue(const wchar_t* name, DWORD& type, DWORD& size)
{
    if (!ValidHandle(0))
        return 0;
    type = REG_NONE;
    size = 0;
    m_status = RegQueryValueExW(m_hKey, name, nullptr, &type, nullptr, &size);
    return m_status == ERROR_SUCCESS;
}

int MRegKey::GetRegStr(const wchar_t* name, std::wstring& value)
{
    DWORD type, size;
    if (!_QueryValue(name, type, size))
        return 0;
    if (type != REG_SZ) {
        m_status = E_FAIL;
        return 0;
    }
    std::vector<wchar_t> buf(size / 2 + 1, L'\0');
    DWORD bytes = size;
    m_status = RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &bytes);
    if (m_status != ERROR_SUCCESS)
        return 0;
    if (type != REG_SZ) {
        m_status = E_FAIL;
        return 0;
    }
    buf[std::min<size_t>(bytes / 2, buf.size() - 1)] = L'\0';
    value = buf.data();
    return 1;
}

std::wstring MRegKey::GetRegStrD(const wchar_t* name, const wchar_t* def)
{
    std::wstring value;
    if (GetRegStr(name, value))
        return value;
    return def ? def : L"";
}

int MRegKey::_SetRegStr(const wchar_t* name, const wchar_t* value)
{
    if (!ValidHandle(1))
        return 0;
    std::wstring text = value ? value : L"";
    m_status = RegSetValueExW(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              DWORD(text.size() * 2 + 2));
    return m_status == ERROR_SUCCESS;
}

int MRegKey::SetRegStr(const wchar_t* name, const wchar_t* value, int del)
{
    return del ? DeleteValue(name) : _SetRegStr(name, value);
}

int MRegKey::SetRegStrE(const wchar_t* name, const wchar_t* value)
{
    return SetRegStr(name, value, value == nullptr || *value == 0);
}

int MRegKey::UpdRegStr(const wchar_t* name, const wchar_t* value, int del)
{
    if (del)
        return DeleteValue(name);
    std::wstring current;
    if (GetRegStr(name, current) && EqualNoCase(current, value ? value : L""))
        return 1;
    return _SetRegStr(name, value);
}

int MRegKey::UpdRegStrE(const wchar_t* name, const wchar_t* value)
{
    return UpdRegStr(name, value, value == nullptr || *value == 0);
}

int MRegKey::GetRegDWORD(const wchar_t* name, DWORD& value)
{
    DWORD type, size;
    if (!_QueryValue(name, type, size))
        return 0;
    if (type != REG_DWORD || size != 4) {
        m_status = E_FAIL;
        return 0;
    }
    DWORD v = 0, bytes = 4;
    m_status = RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &bytes);
    if (m_status != ERROR_SUCCESS)
        return 0;
    value = v;
    return 1;
}

DWORD MRegKey::GetRegDWORDD(const wchar_t* name, DWORD def)
{
    DWORD v;
    return GetRegDWORD(name, v) ? v : def;
}

int MRegKey::_SetRegDWORD(const wchar_t* name, DWORD value)
{
    if (!ValidHandle(1))
        return 0;
    m_status = RegSetValueExW(m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    return m_status == ERROR_SUCCESS;
}

int MRegKey::SetRegDWORD(const wchar_t* name, DWORD value, int del)
{
    return del ? DeleteValue(name) : _SetRegDWORD(name, value);
}

int MRegKey::_ReadNumberText(const wchar_t* name, bool isSigned, int64_t& out)
{
    std::wstring text;
    if (!GetRegStr(name, text))
        return 0;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    bool ok;
    if (isSigned) {
        long long v = std::wcstoll(begin, &end, 10);
        ok = errno == 0 && v >= INT32_MIN && v <= INT32_MAX;
        out = v;
    } else {
        // As the unsigned conversion reads it: a leading minus wraps.
        unsigned long long v = std::wcstoull(begin, &end, 10);
        const long long asSigned = static_cast<long long>(v);
        ok = errno == 0 && (v <= UINT32_MAX || (asSigned < 0 && asSigned >= -static_cast<long long>(UINT32_MAX)));
        out = static_cast<int64_t>(static_cast<uint32_t>(v));
    }
    if (!ok || end == begin || *end != L'\0') {
        m_status = E_FAIL;
        return 0;
    }
    return 1;
}

int MRegKey::GetRegLong(const wchar_t* name, LONG& value)
{
    int64_t v;
    if (!_ReadNumberText(name, true, v))
        return 0;
    value = static_cast<LONG>(v);
    return 1;
}

LONG MRegKey::GetRegLongD(const wchar_t* name, LONG def)
{
    LONG v;
    return GetRegLong(name, v) ? v : def;
}

int MRegKey::_SetRegLong(const wchar_t* name, LONG value)
{
    return _SetRegStr(name, hvn::win::FormatW(L"%d", value).c_str());
}

int MRegKey::SetRegLong(const wchar_t* name, LONG value, int del)
{
    return del ? DeleteValue(name) : _SetRegLong(name, value);
}

int MRegKey::GetRegInt(const wchar_t* name, int& value)
{
    LONG v;
    if (!GetRegLong(name, v))
        return 0;
    value = v;
    return 1;
}

int MRegKey::GetRegIntD(const wchar_t* name, int def)
{
    return GetRegLongD(name, def);
}

int MRegKey::SetRegInt(const wchar_t* name, int value, int del)
{
    return SetRegLong(name, value, del);
}

int MRegKey::GetRegULong(const wchar_t* name, ULONG& value)
{
    int64_t v;
    if (!_ReadNumberText(name, false, v))
        return 0;
    value = static_cast<ULONG>(v);
    return 1;
}

ULONG MRegKey::GetRegULongD(const wchar_t* name, ULONG def)
{
    ULONG v;
    return GetRegULong(name, v) ? v : def;
}

int MRegKey::_SetRegULong(const wchar_t* name, ULONG value)
{
    return _SetRegStr(name, hvn::win::FormatW(L"%u", value).c_str());
}

int MRegKey::SetRegULong(const wchar_t* name, ULONG value, int del)
{
    return del ? DeleteValue(name) : _SetRegULong(name, value);
}

int MRegKey::GetRegBinary(const wchar_t* name, BYTE*& data, DWORD& size)
{
    data = nullptr;
    std::vector<BYTE> bytes;
    if (!GetRegBinary(name, bytes))
        return 0;
    size = DWORD(bytes.size());
    data = new BYTE[bytes.empty() ? 1 : bytes.size()];
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    return 1;
}

int MRegKey::GetRegBinary(const wchar_t* name, std::vector<BYTE>& data)
{
    data.clear();
    DWORD type, size;
    if (!_QueryValue(name, type, size))
        return 0;
    if (type != REG_BINARY) {
        m_status = E_FAIL;
        return 0;
    }
    std::vector<BYTE> buf(size);
    DWORD bytes = size;
    m_status = RegQueryValueExW(m_hKey, name, nullptr, &type, buf.empty() ? nullptr : buf.data(), &bytes);
    if (m_status != ERROR_SUCCESS)
        return 0;
    buf.resize(std::min<size_t>(bytes, buf.size()));
    data.swap(buf);
    return 1;
}

int MRegKey::_SetRegBinary(const wchar_t* name, const void* data, DWORD size)
{
    if (!ValidHandle(1))
        return 0;
    m_status = RegSetValueExW(m_hKey, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
    return m_status == ERROR_SUCCESS;
}

int MRegKey::SetRegBinary(const wchar_t* name, const void* data, DWORD size, int del)
{
    return del ? DeleteValue(name) : _SetRegBinary(name, data, size);
}

int MRegKey::SetRegBinary(const wchar_t* name, const std::vector<BYTE>& data, int del)
{
    return SetRegBinary(name, data.data(), DWORD(data.size()), del);
}

int MRegKey::GetRegStruct(const wchar_t* name, void* buf, DWORD size)
{
    DWORD type, stored;
    if (!_QueryValue(name, type, stored))
        return 0;
    if (type != REG_BINARY || stored != size) {
        m_status = E_UNEXPECTED;
        return 0;
    }
    if (buf == nullptr)
        return 1;
    std::memset(buf, 0, size);
    DWORD bytes = size;
    m_status = RegQueryValueExW(m_hKey, name, nullptr, &type, static_cast<BYTE*>(buf), &bytes);
    return m_status == ERROR_SUCCESS;
}

int MRegKey::SetRegStruct(const wchar_t* name, const void* buf, DWORD size, int del)
{
    return SetRegBinary(name, buf, size, del);
}

int MRegKey::DeleteValue(const wchar_t* name)
{
    if (!ValidHandle(0))
        return 0;
    m_status = RegDeleteValueW(m_hKey, name);
    if (m_status == ERROR_FILE_NOT_FOUND)
        m_status = ERROR_SUCCESS;
    return m_status == ERROR_SUCCESS;
}

int MRegKey::GetSubKeyName(DWORD index, std::wstring& name)
{
    name.clear();
    if (!ValidHandle(0))
        return 0;
    wchar_t buf[MAX_PATH + 1] = {};
    DWORD chars = MAX_PATH + 1;
    m_status = RegEnumKeyExW(m_hKey, index, buf, &chars, nullptr, nullptr, nullptr, nullptr);
    if (m_status != ERROR_SUCCESS)
        return 0;
    name.assign(buf, std::min<DWORD>(chars, MAX_PATH));
    return 1;
}

void MRegKey::GetSubKeyNames(std::vector<std::wstring>& names)
{
    names.clear();
    std::wstring name;
    for (DWORD i = 0; GetSubKeyName(i, name); ++i)
        names.push_back(name);
}

int MRegKey::_DeleteSubKey(const wchar_t* name)
{
    if (!ValidHandle(0))
        return 0;
    m_status = RegDeleteKeyW(m_hKey, name);
    return m_status == ERROR_SUCCESS;
}

bool MRegKey::IsVeryImportantSubKey(const wchar_t* name)
{
    if (m_hKey != HKEY_CLASSES_ROOT)
        return false;
    std::wstring joined = JoinPath(_GetSubKeyName(), name ? name : L"");
    if (joined.empty())
        return false;
    for (const wchar_t* vital : {L"CLSID", L"AppID", L"TypeLib", L"Interface"})
        if (EqualNoCase(joined, vital))
            return true;
    return false;
}

int MRegKey::DeleteSubKey(const wchar_t* name)
{
    if (name == nullptr || *name == 0 || !ValidHandle(0))
        return 0;
    MRegKey self(m_hKey, 0);
    MRegKey child(name, self);
    child.m_status = m_status;
    if (!child.ValidHandle(0)) {
        m_status = child.m_status;
        return 0;
    }
    if (IsVeryImportantSubKey(name))
        return 0;
    std::vector<std::wstring> names;
    child.GetSubKeyNames(names);
    for (const std::wstring& sub : names) {
        if (!child.DeleteSubKey(sub.c_str())) {
            m_status = child.m_status;
            return 0;
        }
    }
    child.Close();
    m_status = RegDeleteKeyW(m_hKey, name);
    return m_status == ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------------------
std::wstring MSoftKey::m_CompanyName;
std::wstring MSoftKey::m_ProductName;
std::wstring MSoftKey::m_ProductVersion;

MSoftKey::MSoftKey(const wchar_t* path, HKEY root)
{
    CommonInit(path, root);
}

MSoftKey::MSoftKey(const MSoftKey& other) : MRegKey(other)
{
    m_path = other.m_path;
}

MSoftKey& MSoftKey::operator=(const MSoftKey& other)
{
    if (this != &other) {
        MRegKey::operator=(other);
        m_path = other.m_path;
    }
    return *this;
}

void MSoftKey::Init(const wchar_t* product, const wchar_t* version, const wchar_t* company)
{
    m_CompanyName = company ? company : L"!TestCompany";
    m_ProductName = product ? product : GetDefaultProductName();
    m_ProductVersion = version ? version : L"";
}

std::wstring MSoftKey::_GetSubKeyName() const
{
    std::wstring path = JoinPath(L"software", m_CompanyName);
    path = JoinPath(path, m_ProductName);
    path = JoinPath(path, m_ProductVersion);
    return JoinPath(path, m_path);
}

std::wstring MSoftKey::_ProductNameFromPath(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring MSoftKey::GetDefaultProductName()
{
    wchar_t buf[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, buf, MAX_PATH);
    return _ProductNameFromPath(buf);
}

// ---------------------------------------------------------------------------------------
namespace CRegUtils {

bool SaveRegKey(const wchar_t* keyPath, const wchar_t* valueName, const void* data, DWORD size)
{
    HKEY key = nullptr;
    if (RegCreateKeyW(HKEY_CURRENT_USER, keyPath, &key) != ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExW(key, valueName, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool SaveRegKey(const wchar_t* keyPath, const wchar_t* valueName, const std::wstring& text)
{
    HKEY key = nullptr;
    if (RegCreateKeyW(HKEY_CURRENT_USER, keyPath, &key) != ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             DWORD(text.size() * 2 + 2)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool LoadRegKey(const wchar_t* keyPath, const wchar_t* valueName, void* buf, DWORD size)
{
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_CURRENT_USER, keyPath, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE, stored = 0;
    bool ok = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &stored) == ERROR_SUCCESS && stored <= size;
    if (ok && IsStringType(type)) {
        // Text comes back as UTF-16 bytes, as the caller's buffer holds it on Windows.
        std::vector<wchar_t> text(stored / 2 + 1, L'\0');
        DWORD bytes = stored;
        ok = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) ==
             ERROR_SUCCESS;
        if (ok) {
            std::string utf16 = hvn::win::WideToUtf16LE(std::wstring(text.data(), bytes / 2));
            std::memcpy(buf, utf16.data(), std::min<size_t>(utf16.size(), size));
        }
    } else if (ok) {
        DWORD bytes = size;
        ok = RegQueryValueExW(key, valueName, nullptr, &type, static_cast<BYTE*>(buf), &bytes) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

bool LoadRegKey(const wchar_t* keyPath, const wchar_t* valueName, std::wstring& text)
{
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_CURRENT_USER, keyPath, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE, stored = 0;
    bool ok = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &stored) == ERROR_SUCCESS && stored <= 520;
    if (ok) {
        // Room for 260 units as the byte count says, and for binary data of 520 bytes.
        wchar_t buf[261] = {};
        DWORD bytes = 520;
        ok = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buf), &bytes) == ERROR_SUCCESS;
        if (ok)
            text.assign(buf, wcsnlen(buf, 260));
    }
    RegCloseKey(key);
    return ok;
}

LONG GetRegKeySize(const wchar_t* keyPath, const wchar_t* valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_CURRENT_USER, keyPath, &key) != ERROR_SUCCESS)
        return -1;
    DWORD type = REG_NONE, size = 0;
    LONG result = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS ? LONG(size) : -1;
    RegCloseKey(key);
    return result;
}

} // namespace CRegUtils
