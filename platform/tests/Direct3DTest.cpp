#include <algorithm>

#include <gtest/gtest.h>

#include "platform/d3d/D3D9.h"
#include "platform/d3d/Direct3D.h"
#include "platform/win/Errors.h"
#include "platform/win/modules/Module.h"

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

namespace {

TEST(Direct3D, TheScriptedFakeLoadsRecordsAndAnswersInTurn)
{
    hvn::d3d::FakeDirect3D9Script script;
    script.caps.MaxUserClipPlanes = 3;
    script.createDevice = {D3DERR_DEVICELOST, D3D_OK};
    script.cooperativeLevel = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3D_OK};
    hvn::d3d::InstallFakeDirect3D9(script);
    HMODULE d3d9 = LoadLibraryW(L"d3d9");
    ASSERT_NE(d3d9, nullptr);
    auto create = reinterpret_cast<PFN_Direct3DCreate9>(GetProcAddress(d3d9, "Direct3DCreate9"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create(31), nullptr) << "another SDK version";
    IDirect3D9* d3d = create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);

    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxUserClipPlanes, 3u);
    DWORD quality = 0;
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE, 16, &quality),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE, 4, &quality), D3D_OK);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferFormat = mode.Format;
    p.Windowed = TRUE;
    IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(1);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE,
                                &p, &device),
              D3DERR_DEVICELOST);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK) << "the script ran dry";
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);

    const std::vector<std::string> log = hvn::d3d::FakeDirect3D9Log();
    ASSERT_GE(log.size(), 10u);
    EXPECT_EQ(log[0], "Direct3DCreate9 32");
    EXPECT_NE(std::find(log.begin(), log.end(), "CreateDevice 0 1 behaviour=0x42 -> 0x88760868"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "SetRenderState 22 1"), log.end());
    EXPECT_EQ(log.back(), "Release direct3d 0");

    hvn::d3d::RemoveFakeDirect3D9();
    EXPECT_EQ(LoadLibraryW(L"d3d9"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

} // namespace
