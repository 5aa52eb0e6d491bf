#include "base/text/CHvnResource.h"

#include "platform/win/Errors.h"

HINSTANCE CHvnResource::mh_AppInstance = nullptr;

bool CHvnResource::Load(const wchar_t* name, const wchar_t* type)
{
    Release();
    HRSRC found = FindResourceW(mh_AppInstance, name, type);
    if (found) {
        HGLOBAL loaded = LoadResource(mh_AppInstance, found);
        const DWORD size = SizeofResource(mh_AppInstance, found);
        const void* data = size ? LockResource(loaded) : nullptr;
        if (loaded && data) {
            m_handle = loaded;
            m_data = data;
            m_size = size;
            return true;
        }
    }
    if (GetLastError() == 0)
        SetLastError(1);
    return false;
}

void CHvnResource::Release()
{
    m_handle = nullptr;
    m_data = nullptr;
    m_size = 0;
}
