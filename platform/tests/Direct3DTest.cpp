/*
 * Checks the Direct3D layer in its two states: with nothing installed, loading d3d9 and creating
 * DirectDraw classes fail; with the fake installed, a scripted device answers and writes a log.
 * The second test takes the route of a real caller, from LoadLibraryW through Direct3DCreate9 to a
 * device, and then reads the log. The third gets its devices straight from the fake's helpers to
 * try buffers and requested failures. The fake, its log and the class creator are set through free
 * functions, not owned by a test object, so a test that installs one has to remove it before it
 * ends.
 */
#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/d3d/D3D7.h"
#include "platform/d3d/D3D9.h"
#include "platform/d3d/Direct3D.h"
#include "platform/win/Errors.h"
#include "platform/win/modules/Module.h"

namespace {

TEST(Direct3D, IsAbsentSoCallersTakeTheOpenGlPath)
{
    // Cleared first, so that the error code read on the first pass comes from LoadLibraryW and not
    // from an earlier call.
    SetLastError(0);
    for (const wchar_t* name : {L"d3d9", L"d3d9.dll", L"D3D9.DLL"}) {
        EXPECT_EQ(LoadLibraryW(name), nullptr) << "absent";
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    }
    // Starts as a non-null value, so the null check below proves that the failing call wrote to
    // the out parameter.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw7, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    // A test may answer for a class; the hook goes away again.
    hvn::com::SetClassCreator([](REFCLSID clsid, REFIID, void** out) {
        *out = nullptr;
        // E_NOINTERFACE differs from the answer given without a hook, which is how the next check
        // can tell that the hook was asked.
        return IsEqualGUID(clsid, CLSID_DirectDraw7) ? E_NOINTERFACE : REGDB_E_CLASSNOTREG;
    });
    EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw7, nullptr, CLSCTX_ALL, IID_IDirectDraw7, &object), E_NOINTERFACE);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw7, &object), REGDB_E_CLASSNOTREG);
    hvn::com::SetClassCreator(nullptr);
    // The same request that gave E_NOINTERFACE a moment ago falls back to the unregistered answer
    // once the hook is null.
    EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw7, nullptr, CLSCTX_ALL, IID_IDirectDraw7, &object), REGDB_E_CLASSNOTREG);
}

} // namespace

namespace {

TEST(Direct3D, TheScriptedFakeLoadsRecordsAndAnswersInTurn)
{
    hvn::d3d::FakeDirect3D9Script script;
    script.caps.MaxUserClipPlanes = 3;
    // The answers are used up one per call, in order: the first CreateDevice below fails as lost
    // and the second succeeds. Of the TestCooperativeLevel calls, three take the listed values and
    // the fourth gets D3D_OK because the list is empty.
    script.createDevice = {D3DERR_DEVICELOST, D3D_OK};
    script.cooperativeLevel = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3D_OK};
    hvn::d3d::InstallFakeDirect3D9(script);
    HMODULE d3d9 = LoadLibraryW(L"d3d9");
    ASSERT_NE(d3d9, nullptr);
    auto create = reinterpret_cast<PFN_Direct3DCreate9>(GetProcAddress(d3d9, "Direct3DCreate9"));
    ASSERT_NE(create, nullptr);
    // D3D_SDK_VERSION is 32, so 31 must give no object.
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
    // Non-null on purpose: the scripted failure must reset it to null.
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
    // The device goes before the object that made it; the 0 from the second Release then shows
    // that no reference is left over. This order also makes the Direct3D object's release the last
    // log entry.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);

    const std::vector<std::string> log = hvn::d3d::FakeDirect3D9Log();
    // Guards the indexing below, since log[0] and back() need a log that is not empty.
    ASSERT_GE(log.size(), 10u);
    // The refused request for version 31 came earlier, yet the first entry is the one for 32.
    EXPECT_EQ(log[0], "Direct3DCreate9 32");
    // The behaviour is hardware vertex processing 0x40 plus FPU preserve 0x2, giving 0x42; the
    // result is D3DERR_DEVICELOST in hex. The text has to match exactly, as std::find compares
    // whole entries.
    EXPECT_NE(std::find(log.begin(), log.end(), "CreateDevice 0 1 behaviour=0x42 -> 0x88760868"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "SetRenderState 22 1"), log.end());
    EXPECT_EQ(log.back(), "Release direct3d 0");

    hvn::d3d::RemoveFakeDirect3D9();
    EXPECT_EQ(LoadLibraryW(L"d3d9"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

} // namespace

namespace {

TEST(Direct3D, FakeBuffersLockIntoHeapMemoryAndFailOnRequest)
{
    hvn::d3d::InstallFakeDirect3D9({});
    IDirect3DDevice9* device = hvn::d3d::CreateFakeDirect3DDevice9();
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(24, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    // Byte 23 is the last of the 24. Reading it back after Unlock shows that Lock hands out the
    // buffer's own memory.
    static_cast<unsigned char*>(data)[23] = 7;
    void* again = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &again, 0), D3DERR_INVALIDCALL) << "locked already";
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    size_t size = 0;
    EXPECT_EQ(hvn::d3d::FakeDirect3DBufferData(vb, &size)[23], 7);
    EXPECT_EQ(size, 24u);
    // Offset 20 plus 8 bytes ends at 28, past the 24 the buffer holds.
    EXPECT_EQ(vb->Lock(20, 8, &data, 0), D3DERR_INVALIDCALL) << "beyond the end";
    // A device is not a buffer, so there is no data to point at.
    EXPECT_EQ(hvn::d3d::FakeDirect3DBufferData(device), nullptr);

    // The failure is requested by method name and spent by the next call of that method, so the
    // second CreateIndexBuffer succeeds.
    hvn::d3d::FailFakeDirect3DCall("CreateIndexBuffer", E_OUTOFMEMORY);
    IDirect3DIndexBuffer9* ib = nullptr;
    EXPECT_EQ(device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, 0, &ib, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(ib, nullptr);
    EXPECT_EQ(device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, 0, &ib, nullptr), D3D_OK) << "once only";
    hvn::d3d::ThrowFromFakeDirect3DCall("DrawPrimitive");
    EXPECT_THROW(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), std::runtime_error);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    const auto log = hvn::d3d::FakeDirect3D9Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "CreateVertexBuffer 24 0x8 0x2 0 -> vb1"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "CreateIndexBuffer 6 0x0 101 0 -> 0x8007000e"), log.end());
    ib->Release();
    vb->Release();
    device->Release();

    IDirect3D7* d3d7 = nullptr;
    IDirect3DDevice7* device7 = nullptr;
    hvn::d3d::CreateFakeDirect3D7(&d3d7, &device7);
    // A vertex here is 12 bytes of position and 4 of colour, so three of them make the 48 bytes
    // that Lock reports.
    D3DVERTEXBUFFERDESC desc{sizeof desc, D3DVBCAPS_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE, 3};
    IDirect3DVertexBuffer7* vb7 = nullptr;
    ASSERT_EQ(d3d7->CreateVertexBuffer(&desc, &vb7, 0), D3D_OK);
    DWORD bytes = 0;
    ASSERT_EQ(vb7->Lock(DDLOCK_WRITEONLY, &data, &bytes), D3D_OK);
    EXPECT_EQ(bytes, 48u);
    EXPECT_EQ(vb7->Optimize(device7, 0), D3DERR_INVALIDCALL) << "still locked";
    vb7->Unlock();
    EXPECT_EQ(vb7->Optimize(device7, 0), D3D_OK);
    // dwSize has to be the size of the structure; 12 is less than its four DWORDs, and the
    // creation is refused.
    desc.dwSize = 12;
    IDirect3DVertexBuffer7* refused = nullptr;
    EXPECT_EQ(d3d7->CreateVertexBuffer(&desc, &refused, 0), D3DERR_INVALIDCALL);
    vb7->Release();
    device7->Release();
    d3d7->Release();
    hvn::d3d::RemoveFakeDirect3D9();
}

} // namespace
