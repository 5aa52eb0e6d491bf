// The "SliceStack" reader of project XML and the kernel contour lists of support surfaces:
// hostile counts, descriptions and blobs.

#include "FuzzSupport.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "slicing/layers/M2DSliceSax.h"
#include "slicing/layers/M2DSliceStack.h"

namespace {

// Sends each known tag to a new reader that fills the object behind stack or contours. Both
// pointers start unset, so the caller assigns them before parsing.
struct Root : ISAXPersist {
    M2DSliceStack* stack;
    CONTOUR_LAYER* contours;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"SliceStack")
            r.PushTagHandlerHelper(new MSaxM2DSliceStack(stack));
        else if (tag == L"Support")
            r.PushTagHandlerHelper(new MSaxContourLayer(contours));
        // Unknown tags are accepted too, with no handler pushed for them.
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (fuzz::IsZipInput(data, size) || !fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    M2DSliceStack stack;
    // Set before parsing, so the strategy already holds when the first slice is read.
    stack.SetCachingStrategy(M2DSliceStack::NoTempFiles);
    CONTOUR_LAYER contours;
    // The layer is a plain record: it is initialised before the parse can fill it and cleared
    // afterwards.
    InitContourLayer(&contours);
    Root root;
    root.stack = &stack;
    root.contours = &contours;
    fuzz::ParseInput(path, root);
    ClearContourLayer(&contours);
    return 0;
}
