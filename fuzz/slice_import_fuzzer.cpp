// Slice files from anywhere through the import by format code: the first input byte is the
// code, the rest the file. Every route (ZUV, the slice-file classes, CLS and the format
// classes) into one stack.
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/win/CodePage.h"
#include "slicing/formats/SliceFormatImport.h"
#include "slicing/layers/M2DSliceStack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || !fuzz::WriteInput(data + 1, size - 1))
        return 0;
    M2DSliceStack stack;
    stack.SetCachingStrategy(M2DSliceStack::NoTempFiles);
    const SliceImportRequest request{hvn::win::Utf8ToWide(fuzz::InputPath()), &stack, size > 1 && (data[1] & 1) ? 4096 : -1};
    ReadSliceFileByFormat(request, int16_t(data[0]));
    return 0;
}
