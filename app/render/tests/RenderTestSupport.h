#pragma once
// The recording fake device of the platform set up as the process-wide Direct3D 9 device
// (and a Direct3D 7 pair), a render that records its drawing-state calls, and helpers that
// read the fake's log and buffers.
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/d3d/D3D7.h"
#include "platform/d3d/D3D9.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "render/ColorBuffer.h"
#include "render/d3d/RendersD3D.h"
#include "render/d3d/StreamsD3D9.h"

namespace rendertest {

struct FakeD3D9 {
    IDirect3DDevice9* device = nullptr;
    FakeD3D9()
    {
        hvn::d3d::InstallFakeDirect3D9({});
        device = hvn::d3d::CreateFakeDirect3DDevice9();
        SetProcessDirect3DDevice9(device);
        hvn::d3d::ClearFakeDirect3D9Log();
    }
    ~FakeD3D9()
    {
        SetProcessDirect3DDevice9(nullptr);
        device->Release();
        hvn::d3d::RemoveFakeDirect3D9();
    }
};

struct FakeD3D7 {
    IDirect3D7* direct3d = nullptr;
    IDirect3DDevice7* device = nullptr;
    FakeD3D7()
    {
        hvn::d3d::InstallFakeDirect3D9({});
        hvn::d3d::CreateFakeDirect3D7(&direct3d, &device);
    }
    ~FakeD3D7()
    {
        device->Release();
        direct3d->Release();
        hvn::d3d::RemoveFakeDirect3D9();
    }
};

// The fake's log lines that start with `prefix`.
inline std::vector<std::string> Calls(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : hvn::d3d::FakeDirect3D9Log())
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

// Records the drawing-state calls the streams make.
class RecordingRender : public IVRenderD3DBase {
public:
    RecordingRender() : IVRenderD3DBase(kRenderDirect3D9Hardware) {}
    void SetColorSource(bool colours, bool lit) override
    {
        Note("ColorSource " + std::to_string(colours) + " " + std::to_string(lit));
    }
    void SelectFaceSide(bool back) override { Note(back ? "Face back" : "Face front"); }
    void SetProjectionDepthBias(bool on) override { Note(on ? "Bias on" : "Bias off"); }
    void BeginWireOverlay(IVMaterial*, DWORD*, uint32_t colour) override
    {
        Note("WireBegin " + std::to_string(colour));
    }
    void EndWireOverlay(const IVMaterial&, DWORD) override { Note("WireEnd"); }

    std::vector<std::string> calls;

private:
    void Note(const std::string& call) { calls.push_back(call); }
};

template <class V> struct PlainDynamicBuffers {
    PlainDynamicBuffers() { IVVertexBufferDynamicSharedD3D9<V>::CreateShared(IVVertexBufferDynamicSharedD3D9<V>::plain); }
    ~PlainDynamicBuffers() { IVVertexBufferDynamicSharedD3D9<V>::ReleaseShared(IVVertexBufferDynamicSharedD3D9<V>::plain); }
};

inline IVVertexP P(float x, float y = 0, float z = 0)
{
    return {{x, y, z}};
}

// The vertices a Direct3D buffer of the fake holds.
template <class V> std::vector<V> BufferVertices(IUnknown* buffer, size_t count)
{
    size_t size = 0;
    const unsigned char* data = hvn::d3d::FakeDirect3DBufferData(buffer, &size);
    std::vector<V> out(count);
    if (data && count * sizeof(V) <= size)
        std::memcpy(out.data(), data, count * sizeof(V));
    return out;
}

inline std::vector<uint16_t> BufferIndices(IUnknown* buffer)
{
    size_t size = 0;
    const unsigned char* data = hvn::d3d::FakeDirect3DBufferData(buffer, &size);
    std::vector<uint16_t> out(size / 2);
    if (data && size)
        std::memcpy(out.data(), data, out.size() * 2);
    return out;
}

// The pixel at (x, y) of a read-back copy, copied out whole into a width × height memory
// context.
inline COLORREF PixelThroughCopy(IVColorBufferCopy& copy, int width, int height, int x, int y)
{
    HDC memory = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = TopDownInfo32(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    copy.BitBltTo(memory, 0, 0, width, height, 0, 0, SRCCOPY);
    const COLORREF pixel = GetPixel(memory, x, y);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixel;
}

} // namespace rendertest
