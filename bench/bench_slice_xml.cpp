// Saving and loading a stack of 5000 parked slices in a project container, beside writing
// and reading the same number of bytes as one raw blob of that container: the stack's
// bytes per second should stay within half of the raw ones, with no slice loaded.
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>
#include "BenchFolder.h"
#include "platform/win/CodePage.h"
#include "slicing/layers/M2DSliceSax.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

// Builds a stack of slices, writes it through the SAX writer and reads it back into a second
// stack, then times a plain blob of equal size through the same writer and reader. Both benchmarks
// open their container with the same settings and report the same byte count per round, so their
// rates compare directly. Correctness is checked after the timed loop, and the order matters
// there: the counts of loaded components come first, because comparing contents loads slices.
constexpr int SLICES = 5000;
constexpr int POINTS = 400; // per slice: one contour of 400 points, 100 vectors

const std::string& Folder() { return benchfolder::Folder("bench-slicexml-").Path(); }

// Heights run upwards from 30 to 150000 in steps of 30, so no two slices share one. Coordinates
// depend on the slice number i, so a slice restored in the wrong place would show up in the
// comparison.
std::unique_ptr<M2DSliceStack> MakeStack()
{
    auto stack = std::make_unique<M2DSliceStack>();
    stack->SetCachingStrategy(M2DSliceStack::SingleTempFile);
    for (int i = 1; i <= SLICES; ++i) {
        M2DSlice s(M2DSliceZRange(i * 30));
        {
            M2DSliceContoursAccess c = s.EditContours();
            M2DSliceContour* k = c->AddContour();
            for (int p = 0; p < POINTS; ++p)
                k->AddPoint(p * 10 + i, (p * 7919) % 100000);
        }
        {
            M2DSliceVectorsAccess v = s.EditVectors();
            M2DSliceVectorBlock* b = v->AddBlock();
            for (int p = 0; p < POINTS / 4; ++p)
                b->push_back({p, i, p + 1000, i + 5});
        }
        stack->AddSlice(s, true);
    }
    return stack;
}

// Payload of one pass: 400 points of 8 bytes and 100 vectors of 16 make 4800 bytes a slice,
// 24,000,000 in all. Heights and container overhead are not counted.
constexpr int64_t BYTES = int64_t(SLICES) * (POINTS * 8 + POINTS / 4 * 16);

bool Open(MSAXWriter& w, const std::wstring& path)
{
    w.SetXMLEncoding(XML_ENCODING_UTF8);
    w.SetProjectTag(L"P");
    w.SetProjectNamespaceName(L"");
    return w.Open(path.c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_NONE, false);
}

// Counts components, not slices: one slice with both contours and vectors in memory adds 2.
// Components that are loaded but empty are left out, such as the points and additional contours
// that MakeStack never fills.
int LoadedComponents(M2DSliceStack& stack)
{
    int n = 0;
    for (uint32_t i = 0; i < stack.GetSliceCount(); ++i) {
        auto& s = *static_cast<M2DSliceStackSlice*>(stack.GetSlice(i));
        for (auto k : {M2DSliceStackSlice::Contours, M2DSliceStackSlice::Vectors, M2DSliceStackSlice::Points,
                       M2DSliceStackSlice::AdditionalContours})
            n += s.IsLoaded(k) && !s.IsEmpty(k);
    }
    return n;
}

// A slice's height, contour points and vectors as one list of numbers (loads the slice).
std::vector<int64_t> Flat(M2DSlice& s)
{
    std::vector<int64_t> out{s.GetHeight()};
    s.LoadContours();
    s.LoadVectors();
    for (const M2DSliceContour* c = s.GetContours().GetLayer().head; c; c = c->next) {
        // The count goes in front of the points so that two contours cannot pass for one longer
        // contour. It also bounds the walk, since the points form a ring with no null at its end.
        out.push_back(c->pointCount);
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p))
            out.insert(out.end(), {p->x, p->y});
    }
    for (const M2DSliceVectorBlock* b = s.GetVectors().GetLayer().head; b; b = b->next)
        for (const M2DSliceVector& v : *b)
            out.insert(out.end(), {v.x1, v.y1, v.x2, v.y2});
    return out;
}

// The stack pointer must be set before parsing, and the stack must live until parsing ends.
struct StackRoot : ISAXPersist {
    M2DSliceStack* stack = nullptr;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"SliceStack")
            r.PushTagHandlerHelper(new MSaxM2DSliceStack(stack));
        return true;
    }
};

void BM_SaveLoadParkedStack(benchmark::State& state)
{
    auto stack = MakeStack();
    std::unique_ptr<M2DSliceStack> back;
    // The strategy keeps a few recent slices loaded; saving must not add to them.
    const int loadedBefore = LoadedComponents(*stack);
    const std::wstring path = hvn::win::Utf8ToWide(Folder() + "/stack.corvan");
    for (auto _ : state) {
        {
            MSAXWriter w;
            if (!Open(w, path))
                state.SkipWithError("open");
            w.WriteStartTag(L"SliceStack");
            MSaxM2DSliceStack(stack.get()).Write(w);
            w.WriteEndTag(L"SliceStack");
            w.Close();
        }
        // Each round replaces the previous result, so the checks below see the stack of the last
        // round only.
        back = std::make_unique<M2DSliceStack>();
        back->SetCachingStrategy(M2DSliceStack::SingleTempFile);
        StackRoot root;
        root.stack = back.get();
        MSAXReader reader;
        reader.Parse(path.c_str(), &root);
        benchmark::DoNotOptimize(back->GetSliceCount());
    }
    // The payload is counted once per round although it is both written and read.
    state.SetBytesProcessed(int64_t(state.iterations()) * BYTES);
    // Outside the timing: every slice came back, none of them was loaded to get there,
    // and a sample of them holds what was saved.
    if (!back || back->GetSliceCount() != uint32_t(SLICES)) {
        state.SkipWithError("slices lost");
        return;
    }
    if (LoadedComponents(*stack) != loadedBefore) {
        state.SkipWithError("saving loaded slices");
        return;
    }
    state.counters["loaded_before"] = double(loadedBefore);
    state.counters["loaded_back"] = double(LoadedComponents(*back));
    // Steps of 251 pick 20 slices, from index 0 to 4769.
    for (uint32_t i = 0; i < uint32_t(SLICES); i += 251)
        if (Flat(*back->GetSlice(i)) != Flat(*stack->GetSlice(i))) {
            state.SkipWithError("content differs");
            return;
        }
}
BENCHMARK(BM_SaveLoadParkedStack)->Unit(benchmark::kMillisecond)->Iterations(3);

struct BlobRoot : ISAXPersist {
    std::vector<int32_t> buffer = std::vector<int32_t>(1 << 16);
    int64_t read = 0;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag != L"Data")
            return true;
        // The blob is drained inside the handler, each call overwriting the buffer, until a read
        // returns 0.
        ISAXBlobRead* blob = nullptr;
        if (r.ReadValue(blob) && blob && blob->GetStream())
            while (int n = blob->GetStream()->ReadBuffer(buffer.data(), int(buffer.size())))
                read += n;
        return true;
    }
};

void BM_RawBlob(benchmark::State& state)
{
    const std::wstring path = hvn::win::Utf8ToWide(Folder() + "/raw.corvan");
    // 1200 numbers of 4 bytes are 4800 bytes, the payload of one slice, so SLICES chunks add up to
    // BYTES.
    std::vector<int32_t> chunk(POINTS * 2 + POINTS);
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = int32_t(i * 31);
    for (auto _ : state) {
        {
            MSAXWriter w;
            if (!Open(w, path))
                state.SkipWithError("open");
            // The blob's stream is filled first, and the blob is then written as the value of the
            // Data tag that BlobRoot looks for.
            ISAXBlobWrite* blob = w.GetBlob("raw");
            for (int i = 0; i < SLICES; ++i)
                blob->GetStream()->WriteBuffer(chunk.data(), int(chunk.size()));
            w.WriteValue(L"Data", blob);
            w.Close();
        }
        BlobRoot root;
        MSAXReader reader;
        reader.Parse(path.c_str(), &root);
        benchmark::DoNotOptimize(root.read);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * BYTES);
}
BENCHMARK(BM_RawBlob)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
