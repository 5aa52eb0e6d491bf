#include "platform/com/ComBase.h"
#include "platform/com/ShellLink.h"

#include <cstring>
#include <mutex>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool IsEqualGUID(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

namespace hvn::com::detail {
HRESULT CreateFromClassObject(REFCLSID clsid, REFIID iid, void** object);
}

namespace {

std::mutex g_lock;
hvn::com::Creator& TheCreator()
{
    static auto* creator = new hvn::com::Creator;
    return *creator;
}

} // namespace

extern "C" HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return REGDB_E_CLASSNOTREG;
    const HRESULT registered = hvn::com::detail::CreateFromClassObject(clsid, iid, object);
    if (registered != REGDB_E_CLASSNOTREG)
        return registered;
    const HRESULT builtIn = hvn::com::detail::CreateBuiltInObject(clsid, iid, object);
    if (builtIn != REGDB_E_CLASSNOTREG)
        return builtIn;
    hvn::com::Creator creator;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        creator = TheCreator();
    }
    return creator ? creator(clsid, iid, object) : REGDB_E_CLASSNOTREG;
}

namespace hvn::com {

void SetClassCreator(Creator creator)
{
    std::lock_guard<std::mutex> guard(g_lock);
    TheCreator() = std::move(creator);
}

} // namespace hvn::com
