#include "guicontrols/lists/CPersistCtl.h"

#include <string>

void CPersistCtl::SetRegistryKey(MRegKey key, const wchar_t* prefix)
{
    std::wstring path;
    key.GetParams(m_root, path);
    m_path = path.c_str();
    if (prefix)
        SetValuePrefix(prefix);
}

void CPersistCtl::SetRegistryKey(HKEY root, const wchar_t* path, const wchar_t* prefix)
{
    m_root = root;
    m_path = path ? path : L"";
    if (prefix)
        SetValuePrefix(prefix);
}

void CPersistCtl::SetValuePrefix(const wchar_t* prefix)
{
    m_prefix = prefix ? prefix : L"";
}
