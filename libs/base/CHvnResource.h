#pragma once
// Raw resources of the module the library loads them from (null: the program).
// The bytes belong to the module and live as long as it; they are never freed here.
#include "base/BaseExport.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/Types.h"

class HVN_BASE_API CHvnResource {
public:
    CHvnResource() = default;
    CHvnResource(const CHvnResource&) = default;
    CHvnResource& operator=(const CHvnResource&) = default;

    // True when the bytes are available; otherwise empty, with the reason as the last
    // error (1 when the system gave none).
    bool Load(const wchar_t* name, const wchar_t* type);
    const void* GetData() const { return m_data; }
    DWORD GetSizeInBytes() const { return m_size; }
    void Release();

    static HINSTANCE GetResInstance() { return mh_AppInstance; }
    static void SetResInstance(HINSTANCE instance) { mh_AppInstance = instance; }

    static HINSTANCE mh_AppInstance;

protected:
    HGLOBAL m_handle = nullptr;
    const void* m_data = nullptr;
    DWORD m_size = 0;
};
