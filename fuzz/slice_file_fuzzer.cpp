// Slice files from anywhere: one target per reader, chosen at build time (SLICE_FILE_READER:
// 3 SLI, 4 SLC, 0 CLI, 44 KBL, 46 ZUV/SLM, 42 the ZUV import, 1 the ZUV build profiles). The
// file readers run the whole read sequence, then every layer again through the summary scan.
#include <cstdint>

#include "FuzzSupport.h"
#include "slicing/layers/I2DSliceIO.h"
#include "slicing/layers/M2DSliceBuildHelpers.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/formats/SliceFileFormats.h"
#include "slicing/formats/ZUVFileReader.h"
#include "slicing/formats/ZUVProfiles.h"

namespace {

struct SlicerHandler : ISAXPersistHelper {
    explicit SlicerHandler(ISAXPersist* target) : target(target) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override { return target->HandleTag(tag, r); }
    ISAXPersist* target;
};

struct Root : ISAXPersist {
    MSAXZuvSlicer* slicer;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"ZUVSlicer")
            r.PushTagHandlerHelper(new SlicerHandler(slicer));
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    const MFileName name(path.c_str());
    M2DSliceStack stack;
    stack.SetCachingStrategy(M2DSliceStack::NoTempFiles);
#if SLICE_FILE_READER == 42
    ZUVFileReader reader(&stack);
    reader.Read(name);
#elif SLICE_FILE_READER == 1
    if (fuzz::IsZipInput(data, size))
        return 0;
    MSAXZuvSlicer slicer;
    Root root;
    root.slicer = &slicer;
    fuzz::ParseInput(path, root);
#else
    RegisterSliceFileFormats();
    {
        auto reader = I2DSliceIO::Create(SLICE_FILE_READER);
        reader->convertOpenContours = size > 0 && (data[0] & 1);
        reader->bordersAsVectors = size > 0 && (data[0] & 2);
        LoadSlicesFromFile(reader.get(), stack, name);
    }
    auto reader = I2DSliceIO::Create(SLICE_FILE_READER);
    if (reader->GetFile().OPEN_READ(name) && reader->ReadHeaderStep(&stack)) {
        M2DSliceLayerSummary summary;
        for (int layer = 0; layer < 100000 && reader->ScanLayer(summary, &stack, layer % 2 == 0); ++layer) {
        }
    }
#endif
    return 0;
}
