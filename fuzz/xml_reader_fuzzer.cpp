// The reader front end over the plain XML container: expat wrapper, dispatch, base64 blobs.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Anything starting with a zip signature goes to the zip fuzzer.
    if (fuzz::IsZipInput(data, size) || !fuzz::WriteInput(data, size))
        return 0;
    fuzz::AnyHandler root;
    fuzz::ParseInput(hvn::win::Utf8ToWide(fuzz::InputPath()), root);
    return 0;
}
