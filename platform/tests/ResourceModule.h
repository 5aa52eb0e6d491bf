#pragma once
// A module of one test's own as the framework's resource handle for the test's life: what
// the test registers there goes with it, and the program's own resources stay. Any test
// program may use it: every module links the platform.
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Resource.h"

namespace testsupport {

class ResourceModule {
public:
    ResourceModule() : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(Handle()); }
    ~ResourceModule()
    {
        hvn::win::UnregisterResources(Handle());
        AfxSetResourceHandle(m_previous);
    }
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;
    HMODULE Handle() const { return reinterpret_cast<HMODULE>(const_cast<int*>(&m_marker)); }

private:
    int m_marker = 0;
    HINSTANCE m_previous;
};

} // namespace testsupport
