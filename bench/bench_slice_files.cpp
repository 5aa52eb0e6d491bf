// Slice files of 2000 layers of 10^4 points, written and read layer by layer through each
// format class (SLI, SLC, CLI long and short, KBL, ZUV/SLM), beside sequential MFile writes
// and reads of the same number of bytes in 64 KiB pieces: each format should move its bytes
// at half of the plain file's rate or better. The plain read does no work per value, so a
// like-for-like read is measured too: the same bytes read layer by layer as 32-bit x, y
// pairs into one contour of a cleared slice, bounds brought up to date, as a reader must.
// The machine formats' readers of CLI (through the slice format base: the scan, then each
// layer by its table entry) and CLS (a version 5 file of the same layers) run beside the
// slice-file classes' readers: at their speed or better.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "common/files/MFile.h"
#include "platform/win/CodePage.h"
#include "slicing/layers/I2DSliceIO.h"
#include "slicing/layers/M2DSlice.h"
#include "slicing/formats/CliFormat.h"
#include "slicing/formats/ClsFileReader.h"
#include "slicing/formats/SliceFileFormats.h"

namespace {

constexpr int LAYERS = 2000;
constexpr int POINTS = 10000;

const std::string& Folder() { return benchfolder::Folder("bench-slicefiles-").Path(); }

MFileName File(const std::string& name) { return MFileName(hvn::win::Utf8ToWide(Folder() + "/" + name).c_str()); }

// One closed contour of POINTS points on a circle, on the 16-bit grid of the short formats
// (file units of 0.01 mm).
M2DSlice& Layer()
{
    static M2DSlice slice;
    static const bool made = [] {
        M2DSliceContoursAccess c = slice.EditContours();
        M2DSliceContour* k = c->AddContour();
        for (int i = 0; i < POINTS; ++i) {
            const double a = 2 * M_PI * i / POINTS;
            k->AddPoint(100 * int32_t(32768 + 30000 * std::cos(a)), 100 * int32_t(32768 + 30000 * std::sin(a)));
        }
        return true;
    }();
    (void)made;
    return slice;
}

std::unique_ptr<I2DSliceIO> Make(int16_t code)
{
    RegisterSliceFileFormats();
    auto io = I2DSliceIO::Create(code);
    io->header.divisor = code == 4 || code == 44 || code == 46 ? 1 : 100;
    io->header.hatchSpacingX = io->header.hatchSpacingY = 1000;
    io->header.layerThickness = 1000;
    io->header.layerCount = LAYERS;
    return io;
}

std::string Name(int16_t code) { return "layers." + std::to_string(code); }

int64_t WriteFile(int16_t code)
{
    auto io = Make(code);
    const MFileName name = File(Name(code));
    io->SetFileName(name);
    io->GetFile().OPEN_WRITE(name);
    io->SetWritten(true);
    bool ok = io->WriteHeader(nullptr);
    M2DSlice* slice = &Layer();
    for (int i = 0; ok && i < LAYERS; ++i)
        ok = io->WriteLayer({true}, 1000 * (i + 1), {slice});
    ok = ok && io->WriteEnd(0) && io->CloseFinish();
    io->GetFile().CLOSE();
    return ok ? int64_t(std::filesystem::file_size(Folder() + "/" + Name(code))) : 0;
}

void BM_Write(benchmark::State& state)
{
    const int16_t code = int16_t(state.range(0));
    int64_t bytes = 0;
    for (auto _ : state)
        bytes += WriteFile(code);
    if (bytes == 0)
        state.SkipWithError("writing failed");
    state.SetBytesProcessed(bytes);
}

void BM_Read(benchmark::State& state)
{
    const int16_t code = int16_t(state.range(0));
    const int64_t size = WriteFile(code);
    int64_t bytes = 0;
    for (auto _ : state) {
        auto io = Make(code);
        const MFileName name = File(Name(code));
        int layers = 0;
        if (io->GetFile().OPEN_READ(name) && io->ReadHeaderStep(nullptr)) {
            M2DSlice slice;
            for (; layers < LAYERS + 1; ++layers) {
                slice.Clear();
                if (!io->ReadLayer(slice, nullptr, true))
                    break;
            }
        }
        if (layers != LAYERS) {
            state.SkipWithError("reading failed");
            return;
        }
        bytes += size;
    }
    state.SetBytesProcessed(bytes);
}

constexpr int64_t PLAIN_BYTES = int64_t(LAYERS) * POINTS * 8;

void BM_MFileWrite(benchmark::State& state)
{
    std::vector<unsigned char> block(65536, 7);
    for (auto _ : state) {
        MFile f;
        f.OPEN_WRITE(File("plain"));
        for (int64_t n = 0; n < PLAIN_BYTES; n += int64_t(block.size()))
            f.WRITE(block.data(), unsigned(block.size()));
        f.CLOSE();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PLAIN_BYTES);
}

// The plain file of PLAIN_BYTES, written when a read comes first (filtered runs).
void EnsurePlainFile()
{
    std::error_code error;
    if (std::filesystem::file_size(Folder() + "/plain", error) == uint64_t(PLAIN_BYTES))
        return;
    std::vector<unsigned char> block(65536, 7);
    MFile f;
    f.OPEN_WRITE(File("plain"));
    for (int64_t n = 0; n < PLAIN_BYTES; n += int64_t(block.size()))
        f.WRITE(block.data(), unsigned(block.size()));
    f.CLOSE();
}

void BM_MFileRead(benchmark::State& state)
{
    EnsurePlainFile();
    std::vector<unsigned char> block(65536);
    for (auto _ : state) {
        MFile f;
        f.OPEN_READ(File("plain"));
        while (f.READ(block.data(), unsigned(block.size())) == block.size()) {
        }
        f.CLOSE();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PLAIN_BYTES);
}

void BM_MFileReadToSlice(benchmark::State& state)
{
    EnsurePlainFile();
    std::vector<int32_t> xy(size_t(POINTS) * 2);
    M2DSlice slice;
    for (auto _ : state) {
        MFile f;
        f.OPEN_READ(File("plain"));
        int layers = 0;
        for (; f.READ(xy.data(), unsigned(xy.size())) == xy.size(); ++layers) {
            slice.Clear();
            {
                M2DSliceContoursAccess c = slice.EditContours();
                M2DSliceContour* k = c->AddContour();
                for (size_t i = 0; i < xy.size(); i += 2)
                    k->AddPoint(xy[i], xy[i + 1]);
            }
            slice.UpdateBounds();
        }
        f.CLOSE();
        if (layers != LAYERS) {
            state.SkipWithError("reading failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PLAIN_BYTES);
}

void BM_CliFormatRead(benchmark::State& state)
{
    const int16_t code = int16_t(state.range(0));
    const int64_t size = WriteFile(code);
    int64_t bytes = 0;
    for (auto _ : state) {
        CliFormat format(false, code == 35 ? 0 : 1);
        SliceLayerTable table;
        size_t layers = 0;
        if (format.OpenRead(File(Name(code))) && format.ReadLayerTable(table)) {
            M2DSlice slice;
            for (const auto& [z, entry] : table.layers) {
                slice.Clear();
                if (!format.SeekLayer(entry.position) || !format.ReadSlice(slice))
                    break;
                ++layers;
            }
        }
        format.Close();
        if (layers != size_t(LAYERS)) {
            state.SkipWithError("reading failed");
            return;
        }
        bytes += size;
    }
    state.SetBytesProcessed(bytes);
}

// A version 5 CLS file of the same layers: each one part-border contour, its other parts
// empty, the layer table in the footer.
int64_t WriteClsFile()
{
    auto i32 = [](std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    std::string layer;
    M2DSlice& slice = Layer();
    slice.LoadContours();
    const M2DSliceContour& contour = *slice.GetContours().GetLayer().head;
    std::string header = "CLSHEADER";
    std::string text = "DIVAZOZ Odire Slice File version 0005;";
    text.resize(512, '\0');
    header += text;
    const size_t footerField = header.size();
    i32(header, 0);
    i32(header, 0);
    header += "EO_HEADERPARSETS";
    i32(header, 0);
    header += "EO_PARSETSLAYERS";
    i32(header, LAYERS);
    MFile f;
    if (!f.OPEN_WRITE(File("layers.cls")))
        return 0;
    std::vector<int64_t> offsets;
    int64_t at = int64_t(header.size());
    std::string body;
    for (int i = 0; i < LAYERS; ++i) {
        offsets.push_back(at + int64_t(body.size()));
        body += "LAYER";
        i32(body, 1000 * (i + 1));
        body += "BORDER";
        i32(body, 1);
        body += "CONTOUR";
        for (int32_t v : {1, 1, 1, 8})
            i32(body, v);
        body.push_back(1);
        i32(body, int32_t(contour.pointCount));
        const M2DSliceContourPoint* p = contour.head;
        for (uint32_t k = 0; k < contour.pointCount; ++k, p = M2DSliceContour::Next(p)) {
            i32(body, p->x);
            i32(body, p->y);
        }
        body += "EO_CONTOUREO_BORDERBORDER";
        i32(body, 0);
        body += "EO_BORDERINC_OFFSETS";
        i32(body, 0);
        i32(body, 0);
        body += "EO_INC_OFFSETSSUPPORTBORDER";
        i32(body, 0);
        body += "EO_BORDEREO_SUPPORTISLANDS";
        i32(body, 0);
        body += "EO_ISLANDSDATA_BLOCKS";
        i32(body, 0);
        body += "EO_DATA_BLOCKSEO_LAYER";
    }
    body += "EO_LAYERS";
    const int64_t footer = at + int64_t(body.size());
    const int32_t low = int32_t(footer);
    std::memcpy(&header[footerField + 4], &low, 4);
    body += "FOOTERFILE_EXTENSION_TABLE";
    i32(body, 0);
    body += "EO_FILE_EXTENSION_TABLELAYER_TABLE";
    i32(body, LAYERS);
    for (int64_t o : offsets) {
        i32(body, -1);
        i32(body, int32_t(o >> 32));
        i32(body, int32_t(o));
    }
    body += "EO_LAYER_TABLEEO_FOOTEREO_CLS";
    const bool ok = f.WRITE(header.data(), unsigned(header.size())) == header.size() &&
                    f.WRITE(body.data(), unsigned(body.size())) == body.size();
    f.CLOSE();
    return ok ? int64_t(header.size() + body.size()) : 0;
}

void BM_ClsRead(benchmark::State& state)
{
    const int64_t size = WriteClsFile();
    int64_t bytes = 0;
    for (auto _ : state) {
        MFile f;
        bool ok = f.OPEN_READ(File("layers.cls"));
        if (ok) {
            // Without a stack the reader fills one slice layer by layer, as the readers
            // beside it do.
            MCLSliceFileReader reader(f, nullptr);
            ok = reader.ReadClsFile() && reader.GetLayerTable().size() == size_t(LAYERS);
        }
        f.CLOSE();
        if (!ok || size == 0) {
            state.SkipWithError("reading failed");
            return;
        }
        bytes += size;
    }
    state.SetBytesProcessed(bytes);
}

} // namespace

BENCHMARK(BM_MFileWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MFileRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MFileReadToSlice)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Write)->ArgName("code")->Arg(3)->Arg(4)->Arg(0)->Arg(35)->Arg(44)->Arg(46)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Read)->ArgName("code")->Arg(3)->Arg(4)->Arg(0)->Arg(35)->Arg(44)->Arg(46)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CliFormatRead)->ArgName("code")->Arg(0)->Arg(35)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClsRead)->Unit(benchmark::kMillisecond)->Iterations(1);
