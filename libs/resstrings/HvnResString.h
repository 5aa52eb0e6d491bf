#pragma once
// The string table of the libraries, and the two objects that load its texts by id: the
// wrapper for the common library's hook (SetMResStringWrapper) and the provider for the
// standard-base library's hook (SetResourceStringProvider). Both read this library's own
// table and live as long as the library is loaded. Loading installs nothing.
#include <string>

#include "common/strings/ResStringHooks.h"
#include "common/strings/ResoureStringProviderBase.h"
#include "platform/win/Types.h"
#include "resstrings/ResStringExport.h"

class MResStringWrapper : public IResStringWrapper {
public:
    // Always overwrites text: empty when the id is absent.
    bool LoadStringEx(std::wstring& text, unsigned int id) override;
    int LoadCharEx(wchar_t* buffer, int bufferChars, unsigned int id) override;
    CString LoadCString(unsigned int id) override;
    bool LoadCStringEx(CString& text, unsigned int id) override;
    using IResStringWrapper::LoadCStringEx;
};

class ResourceStringProvider : public ResoureStringProviderBase {
public:
    // Leaves text as it was when the id is absent.
    bool Load(std::wstring& text, unsigned int id) override;
};

// The library's one application object: its module and the two singletons.
class CHvnResStringApp {
public:
    CHvnResStringApp();
    ~CHvnResStringApp();
    CHvnResStringApp(const CHvnResStringApp&) = delete;
    CHvnResStringApp& operator=(const CHvnResStringApp&) = delete;

    HINSTANCE m_hInstance;
    MResStringWrapper m_wrapper;
    ResourceStringProvider m_provider;
};

extern "C" {
HVN_RESSTRINGS_API IResStringWrapper* GetHvnResStringWrapper();
HVN_RESSTRINGS_API ResoureStringProviderBase* GetHvnResStringProvider();
// Read by clients only to depend on this library at load time.
HVN_RESSTRINGS_API extern const char* explicit_export_HvnResString;
}
