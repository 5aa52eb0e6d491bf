#include "ui/preferences/pages/FileAssociations.h"

#include <iterator>
#include <string>

#include "model/operations/ApplicationFiles.h"
#include "platform/win/files/Registry.h"
#include "platform/mfc/CString.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/GeneralChapters.h"

namespace {

// The default value of the key, empty when it is missing or not a string.
bool ReadDefault(HKEY key, std::wstring& value)
{
    wchar_t buffer[512] = {};
    // The registry counts two bytes per character.
    DWORD type = 0, bytes = DWORD((std::size(buffer) - 1) * 2);
    if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    value.assign(buffer);
    return true;
}

LONG WriteDefault(HKEY key, const std::wstring& value)
{
    return RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD((value.size() + 1) * 2));
}

bool SameType(const std::wstring& a, const wchar_t* b)
{
    return CString(a.c_str()).CompareNoCase(b) == 0;
}

std::wstring ClassesKey(const wchar_t* extension)
{
    return std::wstring(L"SOFTWARE\\Classes\\") + extension;
}

// ERROR_SUCCESS when the hive holds the type now.
LONG RegisterIn(HKEY hive, const wchar_t* extension, const wchar_t* type, bool& changed)
{
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(hive, ClassesKey(extension).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    std::wstring current;
    if (!ReadDefault(key, current) || !SameType(current, type)) {
        result = WriteDefault(key, type);
        if (result == ERROR_SUCCESS)
            changed = true;
    }
    RegCloseKey(key);
    return result;
}

LONG UnregisterIn(HKEY hive, const wchar_t* extension, const wchar_t* type, bool& changed)
{
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(hive, ClassesKey(extension).c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    if (result == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (result != ERROR_SUCCESS)
        return result;
    std::wstring current;
    if (ReadDefault(key, current) && SameType(current, type)) {
        result = WriteDefault(key, L"");
        if (result == ERROR_SUCCESS)
            changed = true;
    }
    RegCloseKey(key);
    return result;
}

} // namespace

bool RegisterDocumentType(const wchar_t* extension, const wchar_t* type, bool& changed)
{
    const LONG machine = RegisterIn(HKEY_LOCAL_MACHINE, extension, type, changed);
    const LONG user = RegisterIn(HKEY_CURRENT_USER, extension, type, changed);
    return machine == ERROR_SUCCESS || machine == ERROR_ACCESS_DENIED || user == ERROR_SUCCESS;
}

bool UnregisterDocumentType(const wchar_t* extension, const wchar_t* type, bool& changed)
{
    if (UnregisterIn(HKEY_CURRENT_USER, extension, type, changed) != ERROR_SUCCESS)
        return false;
    return UnregisterIn(HKEY_LOCAL_MACHINE, extension, type, changed) == ERROR_SUCCESS;
}

bool SetDocumentAssociation(const wchar_t* extension, bool associate)
{
    bool changed = false;
    if (associate)
        RegisterDocumentType(extension, CorvanDocumentProgId, changed);
    else
        UnregisterDocumentType(extension, CorvanDocumentProgId, changed);
    return changed;
}

void ReadFileAssociationsFromRegistry()
{
    CPreferencesRP* root = CPreferencesRP::GetInstance();
    CPreferencesRPGeneral* general = root ? root->GetGeneral() : nullptr;
    if (!general || !general->fileAssociations)
        return;
    CPreferencesRPFileAssociations& associations = *general->fileAssociations;
    const std::pair<const wchar_t*, CPreferencesElementSimpleRP<bool>*> rows[] = {
        {L".cvx", &associations.AssociateCvx()},
        {L".stl", &associations.AssociateStl()},
        {L".HvnAMX", &associations.AssociateHvnamx()}};
    for (const auto& [extension, element] : rows) {
        HKEY key = nullptr;
        std::wstring value;
        bool associated = false;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, extension, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            associated = ReadDefault(key, value) && SameType(value, CorvanDocumentProgId);
            RegCloseKey(key);
        }
        element->SetValue(associated);
    }
}
