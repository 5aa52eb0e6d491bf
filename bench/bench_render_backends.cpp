// Texture uploads of the Direct3D back-ends: 1000 x 1000 and 2000 x 2000 0xAARRGGBB images into
// their padded levels (1024 and 2048 square) on the recording Direct3D 9 device (its log off)
// and on the memory DirectDraw's Direct3D 7 (in its own format and in one that swaps red and
// blue), beside a plain copy of the same source rows into
// the same locked level (the bound: no conversion, no edge texels) and Mesa's own
// glTexSubImage2D of the same bytes into a texture of the padded size, finished each time.
// Before timing, each upload is checked texel by texel at the corners and the padded edge.
// Items are source texels.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/d3d/D3D7.h"
#include "platform/d3d/D3D9.h"
#include "platform/d3d/DDraw.h"
#include "render/RenderFactory.h"
#include "render/d3d/D3D7Engine.h"
#include "render/d3d/D3D9Engine.h"
#include "render/d3d/TextureD3D.h"

#include "PlainGlPeer.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace {

std::vector<uint32_t> Image(int side)
{
    std::vector<uint32_t> pixels(size_t(side) * size_t(side));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0x80000000u | uint32_t(i * 2654435761u >> 8);
    return pixels;
}

void Fail(benchmark::State& state, const char* what)
{
    state.SkipWithError(what);
}

// Both corners of the source and the repeated edge texel of the last row, in a level of
// padded rows whose pitch is `pitch` bytes.
bool Checked(const unsigned char* level, ptrdiff_t pitch, const std::vector<uint32_t>& image, int side, int padded)
{
    auto at = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, level + ptrdiff_t(y) * pitch + ptrdiff_t(x) * 4, 4);
        return v;
    };
    const size_t last = size_t(side) * size_t(side) - 1;
    return at(0, 0) == image[0] && at(side - 1, side - 1) == image[last] && at(padded - 1, side - 1) == image[last];
}

template <class Texture> void Upload(benchmark::State& state, Texture& texture, const std::vector<uint32_t>& image)
{
    for (auto _ : state) {
        const bool ok = texture.UploadRGBA(image.data(), int(image.size()), {});
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

void BM_UploadD3D9(benchmark::State& state)
{
    const int side = int(state.range(0));
    hvn::d3d::FakeDirect3D9Script script;
    script.caps.MaxTextureWidth = script.caps.MaxTextureHeight = 4096;
    hvn::d3d::InstallFakeDirect3D9(script);
    if (!SelectRenderBackEnd(kRenderDirect3D9Hardware))
        return Fail(state, "no Direct3D 9 back-end");
    hvn::d3d::SetFakeDirect3DLogging(false);
    {
        IVTextureD3D9 texture;
        const auto image = Image(side);
        if (!texture.Create(side, side, kTexture2D) || !texture.UploadRGBA(image.data(), int(image.size()), {}))
            return Fail(state, "no texture");
        const auto* level = hvn::d3d::FakeDirect3DBufferData(texture.GetDeviceTexture());
        if (!Checked(level, texture.GetPaddedWidth() * 4, image, side, texture.GetPaddedWidth()))
            return Fail(state, "texels differ");
        Upload(state, texture, image);
    }
    TeardownRenderBackEnds();
    hvn::d3d::RemoveFakeDirect3D9();
}

// range(1) 1: a device whose only 32-bit format with alpha keeps blue high, so every texel
// is converted channel by channel.
void BM_UploadD3D7(benchmark::State& state)
{
    const int side = int(state.range(0));
    hvn::d3d::InstallFakeDirect3D9({});
    hvn::d3d::SetFakeDirect3DLogging(false);
    hvn::d3d::InstallMemoryDirectDraw({});
    hvn::d3d::FakeDirect3D7Script script;
    if (state.range(1))
        script.textureFormats = {{sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0x000000FF, 0x0000FF00,
                                  0x00FF0000, 0xFF000000}};
    hvn::d3d::SetFakeDirect3D7Script(script);
    if (!SelectRenderBackEnd(kRenderDirect3D7Hardware))
        return Fail(state, "no Direct3D 7 back-end");
    {
        IVTextureD3D7 texture;
        const auto image = Image(side);
        if (!texture.Create(side, side, kTexture2D) || !texture.UploadRGBA(image.data(), int(image.size()), {}))
            return Fail(state, "no texture");
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        texture.GetDeviceTexture()->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
        std::vector<uint32_t> expected = image;
        if (state.range(1))
            for (uint32_t& p : expected)
                p = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
        const bool same = Checked(static_cast<unsigned char*>(desc.lpSurface), desc.lPitch, expected, side,
                                  texture.GetPaddedWidth());
        texture.GetDeviceTexture()->Unlock(nullptr);
        if (!same)
            return Fail(state, "texels differ");
        Upload(state, texture, image);
    }
    TeardownRenderBackEnds();
    hvn::d3d::SetFakeDirect3D7Script({});
    hvn::d3d::UninstallMemoryDirectDraw();
    hvn::d3d::RemoveFakeDirect3D9();
}

// The same rows copied as they are into a level of the padded size.
void BM_PlainRowCopy(benchmark::State& state)
{
    const int side = int(state.range(0)), padded = PaddedTextureSize(side);
    const auto image = Image(side);
    std::vector<uint32_t> level(size_t(padded) * size_t(padded));
    for (auto _ : state) {
        for (int y = 0; y < side; ++y)
            std::memcpy(level.data() + size_t(y) * size_t(padded), image.data() + size_t(y) * size_t(side),
                        size_t(side) * 4);
        benchmark::DoNotOptimize(level.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

// Mesa's upload of the same bytes (BGRA in memory) into a texture of the padded size.
void BM_MesaTexSubImage(benchmark::State& state)
{
    const int side = int(state.range(0)), padded = PaddedTextureSize(side);
    benchgl::Rig rig(16, 16);
    if (!rig.render)
        return Fail(state, "no OpenGL back-end");
    const auto image = Image(side);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, padded, padded, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    for (auto _ : state) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_BGRA, GL_UNSIGNED_BYTE, image.data());
        glFinish();
    }
    glDeleteTextures(1, &name);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

} // namespace

BENCHMARK(BM_UploadD3D9)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadD3D7)->ArgsProduct({{1000, 2000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRowCopy)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MesaTexSubImage)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
