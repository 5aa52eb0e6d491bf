#include <gtest/gtest.h>

#include "platform/d3d/Direct3D.h"
#include "platform/win/Errors.h"
#include "platform/win/Module.h"

namespace {

TEST(Direct3D, IsAbsentSoCallersTakeTheOpenGlPath)
{
    SetLastError(0);
    for (const wchar_t* name : {L"d3d9", L"d3d9.dll", L"D3D9.DLL"}) {
        EXPECT_EQ(LoadLibraryW(name), nullptr) << "absent";
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    }
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw7, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    // A test may answer for a class; the hook goes away again.
    hvn::com::SetClassCreator([](REFCLSID clsid, REFIID, void** out) {
        *out = nullptr;
        return IsEqualGUID(clsid, CLSID_DirectDraw7) ? E_NOINTERFACE : REGDB_E_CLASSNOTREG;
    });
    EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw7, nullptr, CLSCTX_ALL, IID_IDirectDraw7, &object), E_NOINTERFACE);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw7, &object), REGDB_E_CLASSNOTREG);
    hvn::com::SetClassCreator(nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw7, nullptr, CLSCTX_ALL, IID_IDirectDraw7, &object), REGDB_E_CLASSNOTREG);
}

} // namespace
