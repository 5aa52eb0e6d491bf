// Raster operations on full-HD pictures and an OpenGL frame read into a DIB section.
#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gl/Wgl.h"
#include "platform/tests/GdiFixtures.h"
#include "platform/tests/GlFixtures.h"

namespace {

// Times raster work at one frame size. The plain memory copy moves the same 1920 * 1080 * 4 =
// 8,294,400 bytes as one BitBlt, so their byte rates compare directly. Each case makes its buffers
// before its timed loop, and the two GDI calls take their raster operation or alpha format from
// the benchmark argument.
constexpr int W = 1920, H = 1080;

// A full-HD bottom-up DIB section filled with a pattern.
struct Dib : gdi_test::Dib {
    Dib() : gdi_test::Dib(W, H, true) { std::memset(bits, 0x5A, size_t(W) * H * 4); }
};

void BM_Memcpy1080p(benchmark::State& state)
{
    std::vector<uint8_t> a(size_t(W) * H * 4, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}
BENCHMARK(BM_Memcpy1080p)->Unit(benchmark::kMillisecond);

void BM_BitBlt1080p(benchmark::State& state)
{
    Dib src, dst;
    // SRCAND reads the destination too. Both bitmaps hold 0x5A, and 0x5A & 0x5A is 0x5A, so the
    // pixels stay the same from pass to pass.
    const DWORD rop = DWORD(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BitBlt(dst.dc, 0, 0, W, H, src.dc, 0, 0, rop));
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_BitBlt1080p)->Arg(int64_t(SRCCOPY))->Arg(int64_t(SRCAND))->Unit(benchmark::kMillisecond);

void BM_AlphaBlend1080p(benchmark::State& state)
{
    Dib src, dst;
    // Format 0 blends by the constant 180 alone; AC_SRC_ALPHA also scales by the pixel's own
    // alpha, here 0x5A = 90, giving about 90 * 180 / 255 = 64.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 180, BYTE(state.range(0))};
    for (auto _ : state)
        benchmark::DoNotOptimize(AlphaBlend(dst.dc, 0, 0, W, H, src.dc, 0, 0, W, H, blend));
}
BENCHMARK(BM_AlphaBlend1080p)->Arg(0)->Arg(AC_SRC_ALPHA)->Unit(benchmark::kMillisecond);

// Clear, one triangle and the pixels into the DIB section (the release reads them back).
void BM_GlFrameIntoDib1080p(benchmark::State& state)
{
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    Dib target;
    HGLRC rc = gdi_test::CreateBitmapGlContext(target.dc);
    if (!rc) {
        state.SkipWithError("no context");
        return;
    }
    for (auto _ : state) {
        wglMakeCurrent(target.dc, rc);
        gdi_test::DrawRedTriangleOnBlue(W, H);
        SwapBuffers(target.dc);
    }
    // The context is released before it is deleted, while target and its dc still exist.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
}
BENCHMARK(BM_GlFrameIntoDib1080p)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
