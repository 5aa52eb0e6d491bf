// Print surfaces of an A5 and an A4 page at 600 dpi with resolution 0.5 (half the pixels
// and all of them): making the page bitmap, its grey preview and its halftone blit onto the
// printer. The time of each grows with the pixels, not faster. Each run checks its result
// before it is timed.
#include <benchmark/benchmark.h>

#include "guicontrols/printing/MPrintInfo.h"
#include "guicontrols/printing/MPrintSurface.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/Printing.h"

namespace {

// The page in points at 600 dpi: A5 for 0, A4 for 1.
CSize Page(int which)
{
    return which ? CSize(4960, 7016) : CSize(3508, 4960);
}

struct Job {
    MPrintInfo info;
    explicit Job(int which)
    {
        const CSize page = Page(which);
        hvn::win::InstallPrinterForTesting(L"Bench", page.cx, page.cy, 600);
        info.SetDevNames(hvn::win::CreateDevNames(L"winspool", L"Bench", L""));
        info.SetDevMode(hvn::win::CreateDevMode(L"Bench", DMORIENT_PORTRAIT, DMPAPER_A4, DMCOLOR_MONOCHROME));
        info.SetPrinterDC(CreateDCW(L"winspool", L"Bench", nullptr, nullptr));
        info.SetResolution(0.5f);
    }
};

void Paint(MPrintSurface& surface)
{
    const RECT all{0, 0, 1 << 20, 1 << 20};
    HBRUSH red = CreateSolidBrush(RGB(250, 100, 10));
    FillRect(surface.GetDC(), &all, red);
    DeleteObject(red);
}

void BM_Create(benchmark::State& state)
{
    Job job(int(state.range(0)));
    job.info.SetTargetDC(job.info.GetPrinterDC());
    MPrintSurface surface(&job.info);
    const CSize page = Page(int(state.range(0)));
    if (!surface.Create(page) || surface.GetHeader().biWidth != page.cx / 2) {
        state.SkipWithError("the page bitmap is not half the page's points");
        return;
    }
    for (auto _ : state)
        surface.Create(page);
    state.SetItemsProcessed(int64_t(state.iterations()) * surface.GetHeader().biWidth * surface.GetHeader().biHeight);
}
BENCHMARK(BM_Create)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GreyPreview(benchmark::State& state)
{
    Job job(int(state.range(0)));
    job.info.SetUseHalftoning(false);
    const CSize page = Page(int(state.range(0)));
    // The preview target shows the page one to one.
    const HDC preview = hvn::win::CreatePrinterDC(page.cx / 2, page.cy / 2, 96);
    job.info.SetTargetDC(preview);
    MPrintSurface surface(&job.info);
    surface.Create(page);
    Paint(surface);
    const CRect to(0, 0, page.cx / 2, page.cy / 2);
    surface.Draw(to);
    if (GetPixel(preview, 10, 10) != RGB(135, 135, 135)) {
        state.SkipWithError("the preview is not the page in grey");
        DeleteDC(preview);
        return;
    }
    for (auto _ : state)
        surface.Draw(to);
    state.SetItemsProcessed(int64_t(state.iterations()) * to.Width() * to.Height());
    DeleteDC(preview);
}
BENCHMARK(BM_GreyPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HalftoneBlit(benchmark::State& state)
{
    Job job(int(state.range(0)));
    job.info.SetTargetDC(job.info.GetPrinterDC());
    const CSize page = Page(int(state.range(0)));
    MPrintSurface surface(&job.info);
    surface.Create(page);
    Paint(surface);
    const CRect to(0, 0, page.cx, page.cy);
    surface.Draw(to);
    if (GetPixel(job.info.GetPrinterDC(), 100, 100) != RGB(255, 102, 0)) {
        state.SkipWithError("the halftone page is not the palette's nearest colour");
        return;
    }
    for (auto _ : state)
        surface.Draw(to);
    state.SetItemsProcessed(int64_t(state.iterations()) * to.Width() * to.Height());
}
BENCHMARK(BM_HalftoneBlit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
